// The player-mask record the actor code shares across actors: a mask of player bits, a
// flag byte, three 32-bit counters, a 64-bit counter and a player index. A new game and
// each zone tear-down reset it.
#pragma once
#include <cstdint>

struct SActorPlayerMask
{
    uint32_t m_uMask = 0;
    uint8_t m_uFlags = 0;
    uint32_t m_auCounters[3] = {};
    uint64_t m_uCounter64 = 0;
    int32_t m_iPlayer = -1;
};

SActorPlayerMask& GetActorPlayerMask();
// The lowest set bit of the mask alone; 0 for an empty mask.
uint32_t FindFirstPlayerBit(uint32_t mask);
// The mask keeps only its first player bit, flag bit 0 is set, every counter becomes 5
// and the player index -1.
void ResetActorPlayerMask();
