// The block, pain and trip handlers.
#include "combat/handlers/ReactionHandlers.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "simulator/Simulator.h"

namespace
{
// The request bit of a node start that leaves a block.
constexpr uint32_t kRequestLeaveBlock = 1u << 2;
} // namespace

void SetBlocking(CActor* actor, bool on)
{
    if (actor) actor->SetState(CActor::kSBlocking, on);
}

void CCHBlock::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    // In a simulator course an enemy that has not switched sides does not block.
    if (GetSimulator().IsCourseActive() && actor->GetTeam() == kFlagTeamEnemy && !actor->TestFlag(kFlagTeamSwitched))
    {
        // The node still starts, but with the no-motion flag and without the blocking state being
        // raised here.
        if (params) params->m_uFlags |= SNodeStartParams::kNoMotion;
        return;
    }
    SetBlocking(actor, true);
    CCombatNode* current = actor->GetCurrentNode();
    // The time is stamped only when coming from another handler. ChooseNextNode can restart the
    // same block after a hit, and stamping then would reopen the quick step window.
    if (!current || current->GetHandler() != this) actor->SetNodeEntryTime(GetGameTime());
}

void CCHBlock::OnMotionMark(CActor* actor)
{
    SetBlocking(actor, false);
}

void CCHBlock::OnExit(CActor* actor)
{
    OnMotionMark(actor);
}

bool CCHBlock::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // Raised again on each call because the motion mark may have cleared it; the branches that
    // leave the block lower it again.
    SetBlocking(actor, true);
    if (!IsActionHeld(control, kActBlock))
    {
        // Counted from entry into the block, not from the release. Entered at 10.0, a release at
        // 10.2 with the stick at 0.8 steps; the same release at 10.4 just leaves.
        const bool late = GetGameTime() - actor->GetNodeEntryTime() >= kBlockStepWindow;
        if (actor->IsAiControlled() || !(control->m_fStick > kBlockStepStick) || late)
        {
            MutableControl(control)->m_uPlayFlags |= kRequestLeaveBlock;
            actor->SetNextNode(actor->GetChainedNode(kChainSpecial));
            SetBlocking(actor, false);
            return true;
        }
        // With no advance node chained, control falls through to the checks below and the actor is
        // still blocking, though BLOCK is up.
        if (CCombatNode* advance = actor->GetChainedNode(kChainAdvance))
        {
            actor->SetNextNode(advance);
            actor->SetAngles(DirectionToAngles(control->m_vMoveDir));
            SetBlocking(actor, false);
            return true;
        }
    }
    CCombatNode* current = actor->GetCurrentNode();
    // A block that can no longer be paid for ends even while BLOCK is held, provided a special
    // node is chained to go to.
    if (current && !current->CanAfford(actor))
    {
        MutableControl(control)->m_uPlayFlags |= kRequestLeaveBlock;
        CCombatNode* special = actor->GetChainedNode(kChainSpecial);
        actor->SetNextNode(special);
        if (special)
        {
            SetBlocking(actor, false);
            return true;
        }
    }
    // The base choice may itself pick the advance node. That result is refused, so a step out of
    // the block comes only from the release branch above.
    if (CCombatNodeHandler::ChooseNextNode(actor, control) &&
        actor->GetNextNode() != actor->GetChainedNode(kChainAdvance))
    {
        SetBlocking(actor, false);
        return true;
    }
    // Another animation than the node's own (a blocked hit) restarts the block once it has
    // played to 0.99. A node without an animation starts animation 0.
    const int32_t own = current && current->GetAnimId() >= 0 ? current->GetAnimId() : 0;
    if (current && actor->GetLastAnimEnum() != own && actor->GetAnimTime(nullptr, true) > 0.99f)
    {
        actor->SetNextNode(current);
        return true;
    }
    // Drops a refused advance node that the base choice may have left as the next one.
    actor->SetNextNode(nullptr);
    return false;
}

bool PlaySlideDust(CActor* actor, float& nextTime)
{
    const float now = GetGameTime();
    const SVec3& v = actor->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const uint32_t support = actor->GetSupport();
    // The speed test also keeps the division below away from zero.
    if (now < nextTime || !support || !IsEntityHandleValid(support) || !(speed > kPainSlideSpeed)) return false;
    if (const uint32_t effect = GetCombatSystem().GetEffectId(kPainSlideEffect))
        actor->PlayEffect(effect, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f, 1.0f);
    // Faster slides puff more often: 0.05 s apart at speed 200, 0.1 s at 100. The time moves on
    // even when the effect has no id.
    nextTime = now + 10.0f / speed;
    return true;
}

void CCHPain::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    // The node's entry time doubles as the time of the next puff. After the first puff it lies in
    // the future, so in this node it must not be read as the moment of entry.
    float next = actor->GetNodeEntryTime();
    if (PlaySlideDust(actor, next)) actor->SetNodeEntryTime(next);
    if (actor->IsDead())
        if (CCombatNode* fall = actor->FindNode("thrownbackhitwall")) actor->ChangeNode(fall, true, -1);
}

bool CCHTrip::ChooseNextNode(CActor*, const SActorControl*)
{
    // No next node: a trip runs to its end whatever is pressed.
    return true;
}
