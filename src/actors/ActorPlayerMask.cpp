// The shared player-mask record and its reset.
#include "actors/ActorPlayerMask.h"

SActorPlayerMask& GetActorPlayerMask()
{
    static SActorPlayerMask s_record;
    return s_record;
}

uint32_t FindFirstPlayerBit(uint32_t mask)
{
    // Adding 1 to the complement negates the mask, and only the lowest set bit survives the AND:
    // 12 (1100) gives 4 (0100). Zero wraps back to zero.
    return mask & (~mask + 1u);
}

void ResetActorPlayerMask()
{
    SActorPlayerMask& record = GetActorPlayerMask();
    record.m_uMask = FindFirstPlayerBit(record.m_uMask);
    record.m_uFlags = uint8_t(record.m_uFlags | 1u);
    for (uint32_t& counter : record.m_auCounters)
        counter = 5;
    record.m_uCounter64 = 5;
    record.m_iPlayer = -1;
}
