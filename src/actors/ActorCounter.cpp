// Two small actor operations of the seizing and steering handlers: whether the actor can
// be countered, and the yaw message that turns it.
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"

bool CActor::CanCounter() const
{
    if (IsStunned() || TestFlag(kFlagNoPush) || m_iCounter <= 0) return false;
    const SCharacterRecord* record = GetStatRecord();
    return !(record && (record->m_uFlagsA & kFlagA_Large));
}

void CActor::SendFloatMessage(float yaw)
{
    SetYaw(yaw);
}
