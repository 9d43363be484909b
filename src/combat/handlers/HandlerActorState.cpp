// The side records of the interaction, telekinesis and thrown-weapon handlers.
#include "combat/handlers/HandlerActorState.h"

#include "actors/Actor.h"
#include "entities/World.h"

namespace
{
SHandlerActorSideState g_aSideStates[CWorld::kSlots];
} // namespace

SHandlerActorSideState* GetHandlerSideState(const CActor* actor)
{
    if (!actor) return nullptr;
    SHandlerActorSideState& state = g_aSideStates[actor->GetHandle() & CWorld::kIndexMask];
    // The slot index is only part of the handle. An actor that takes over a slot brings a
    // different handle, fails this match and starts from defaults instead of inheriting the
    // previous actor's push lock or projectile.
    if (state.m_uOwner != actor->GetHandle())
    {
        state = SHandlerActorSideState();
        state.m_uOwner = actor->GetHandle();
    }
    return &state;
}

bool IsPushLocked(const CActor* actor)
{
    const SHandlerActorSideState* state = GetHandlerSideState(actor);
    return state && state->m_bPushLock;
}
