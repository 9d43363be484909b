// The grab state of a body beside the hold link (the holder's victim handle and the held
// body's owner handle): the grabbed bit of a held actor, the victim-as-model bit of a
// holder, the carried bits of a carried body, the thrown-object bit and the levitated
// bit. One record per world slot, claimed by the entity whose handle it carries.
#pragma once
#include <cstdint>

namespace grab_state
{
constexpr uint8_t kGrabbed = 1u << 0;
constexpr uint8_t kVictimAsModel = 1u << 1;
constexpr uint8_t kCarried = 3u << 2;
constexpr uint8_t kThrownObject = 1u << 4;
constexpr uint8_t kLevitated = 1u << 5;
} // namespace grab_state

// The bits of the entity's record; 0 for a record of another handle.
uint8_t GetGrabBits(uint32_t entity);
void SetGrabBits(uint32_t entity, uint8_t bits, bool on);
