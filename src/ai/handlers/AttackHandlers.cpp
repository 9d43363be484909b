// The attack handler classes' construction and the answers the brain set-up reads.
#include "ai/handlers/AttackHandlers.h"

#include <cstring>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "core/Random.h"

int32_t CAIArtilleryAttackHandler::IsRanged()
{
    // With no brain set yet there are no power slots to read, so it answers not ranged.
    if (!mBrain) return 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        // Held unsigned so that one upper-bound test also rejects a negative kind before it
        // indexes the range table.
        const uint32_t kind = mBrain->mPowerKind[slot];
        if (mBrain->mPowerFlags[slot] && kind < uint32_t(kAIPowerKinds) && AIPowerRangeTable[kind][1] > 99.0f)
            return 1;
    }
    return 0;
}

void CAIWardrixAttackHandler::SetBrain(CActorAIDecision* brain)
{
    CAIArtilleryAttackHandler::SetBrain(brain);
    const char* character = brain && brain->mActor ? brain->mActor->GetCharacter().c_str() : "";
    // strstr is case-sensitive; leaving out the first letter matches both "Advance" and "advance".
    mTurnInPlace = std::strstr(character, "dvance") ? 0 : 1;
}

CAITeleporterAttackHandler::CAITeleporterAttackHandler()
{
    // Clears the waiting bit (1) and the hold-back bit (2), keeping the rest.
    mFlags = uint8_t(mFlags & ~3u);
}

CAIShadesWingAttackHandler::CAIShadesWingAttackHandler()
{
    // A draw of exactly 0.5 still makes it shooter-only.
    mShooterOnly = RandomFloat(true) <= 0.5f ? 1 : 0;
}
