#include "combat/handlers/TeleportHandlers.h"

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/events/CombatNodeEvent.h"
#include "core/Random.h"
#include "entities/Entity.h"

namespace
{
// Bit 2 of the entity flags: the actor is kept out of gravity's reach.
constexpr int kStompHangFlag = kFlagNoGravity;

// Lets gravity and the ground take the actor again.
void EndStompHang(CActor* actor)
{
    actor->SetEntityFlag(kStompHangFlag, false);
    actor->SetGravityModifier(1.0f);
    actor->SetSupport(0);
}
} // namespace

// --- Dash start: a dash that has not yet counted a target goes straight on.

bool CCHTeleportDashStart::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (actor && actor->GetCounter() < 1)
    {
        actor->SetNextNode(actor->GetChainedNode(kChainSpecial));
        return true;
    }
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

// --- Frenzy dash: passes through what it meets, with one of three power animations.

void CCHTeleportFrenzyDash::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    actor->SetEntityFlag(kFlagNoCollide, true);
    // The synchronised stream: every machine of an online game picks the same animation.
    const int32_t pick = RandomInt(0, 2, true);
    if (params) params->m_iAnim = kFrenzyDashAnims[pick < 0 ? 0 : pick > 2 ? 2 : pick];
}

void CCHTeleportFrenzyDash::OnMotionMark(CActor* actor)
{
    if (actor) actor->SetEntityFlag(kFlagNoCollide, false);
}

void CCHTeleportFrenzyDash::OnExit(CActor* actor)
{
    if (actor) actor->SetEntityFlag(kFlagNoCollide, false);
}

bool CCHTeleportFrenzyDash::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!CCombatNodeHandler::ChooseNextNode(actor, control)) return false;
    if (actor) actor->SetEntityFlag(kFlagNoCollide, false);
    return true;
}

// --- Stomp: hangs in the air on the target until the strike's pending node or a chain.

void CCHTeleportStomp::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    actor->SetEntityFlag(kStompHangFlag, true);
    actor->SetGravityModifier(0.0f);
}

void CCHTeleportStomp::OnMotionMark(CActor* actor)
{
    if (actor) EndStompHang(actor);
}

void CCHTeleportStomp::OnExit(CActor* actor)
{
    if (!actor) return;
    EndStompHang(actor);
    // A strike that hid the actor gives back its model and its input.
    ReleaseTeleportHiding(actor);
    if (actor->TestState(CActor::kSInputIgnored))
    {
        actor->SetModelHidden(false);
        actor->SetNoInput(false);
    }
}

bool CCHTeleportStomp::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    STeleportMark& mark = GetTeleportMark(actor);
    if (mark.pResumeNode)
    {
        actor->SetNextNode(mark.pResumeNode);
        mark.pResumeNode = nullptr;
    }
    else if (!CCombatNodeHandler::ChooseNextNode(actor, control))
        return false;
    EndStompHang(actor);
    return true;
}
