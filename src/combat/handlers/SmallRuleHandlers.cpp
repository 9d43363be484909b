// The small node-rule handlers.
#include "combat/handlers/SmallRuleHandlers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/ChargeHandlers.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

using namespace handlers;

namespace
{
// Two bits, 4 and 8, that are set together; CCHRequireOwner raises them in m_uPlayFlags along with
// its new next node.
constexpr uint32_t kRequestRestart = 12;
constexpr float kDegreesPerRadian = 57.29577951f;

// Reports a choice whatever the node is, null included, so a roll press in CCHStrafe ends the
// decision there and the base rule is not asked.
bool Choose(CActor* actor, CCombatNode* node)
{
    actor->SetNextNode(node);
    return true;
}

// Turns the actor toward the entity in the horizontal plane.
void FaceHorizontally(CActor* actor, const CEntity* target)
{
    // The height difference is dropped before the angles are taken and only the z angle is written
    // back, so a target above or below leaves the actor's other two angles as they were.
    const SVec3 d = Sub(target->GetOrigin(), actor->GetOrigin());
    SVec3 angles = actor->GetAngles();
    angles.z = DirectionToAngles({d.x, d.y, 0.0f}).z;
    actor->SetAngles(angles);
}
} // namespace

int32_t ChooseLockStrafeChain(const SVec3& facing, const SVec3& move)
{
    // The lower bound on the product keeps a zero-length vector from dividing by zero; such a move
    // gives cosine 0, or 90 degrees. The clamp keeps rounding from pushing the value outside the
    // range acos accepts.
    const float cosine = std::clamp(Dot(move, facing) / std::max(Length(move) * Length(facing), 1e-6f), -1.0f, 1.0f);
    const float degrees = std::acos(cosine) * kDegreesPerRadian;
    // The lower limit is exclusive and the upper one inclusive: 30 degrees advances, 45 and 90
    // strafe, 135 and 170 retreat.
    if (degrees < 45.0f) return kChainAdvance;
    if (degrees >= 135.0f) return kChainRetreat;
    SVec3 side, up;
    BuildBasisFromForward(facing, side, up);
    return Dot(move, side) > 0.0f ? kChainStrafeRight : kChainStrafeLeft;
}

// --- Strafing.

void CCHStrafe::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    // Works on the stick value alone and does not run the base OnEnter. Forward or back input
    // decides the gait before sideways input does, and 5 also covers no input at all.
    if (!actor || !control) return;
    const int32_t gait = control->m_fAdvance > 0.0f   ? 3
                         : control->m_fAdvance < 0.0f ? 4
                         : control->m_fStrafe > 0.0f  ? 6
                                                      : 5;
    // The stick is scaled by the gait's table value and then by the play speed: a stick of 0.5
    // with a table value of 2 and a play speed of 1.5 becomes 1.5.
    float stick = control->m_fStick * actor->GetAnimTableParam(gait);
    if (params) stick *= params->m_fPlaySpeed;
    // Written through the const control, so whatever reads this control afterwards sees the scaled
    // stick.
    MutableControl(control)->m_fStick = stick;
}

bool CCHStrafe::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // Rolls come before the base rule, and left wins when both are pressed in the same think.
    if (control->m_uPressed & kActRollLeft) return Choose(actor, actor->GetChainedNode(kChainRollLeft));
    if (control->m_uPressed & kActRollRight) return Choose(actor, actor->GetChainedNode(kChainRollRight));
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

void CCHLockStrafe::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor) return;
    // The entry time runs on across lock-strafe nodes.
    CCombatNode* current = actor->GetCurrentNode();
    // Handler objects are compared, not nodes, so moving between two different lock-strafe nodes
    // that share this handler also skips the base entry.
    if (current && current->GetHandler() == this) return;
    CCombatNodeHandler::OnEnter(actor, control, params);
}

bool CCHLockStrafe::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // While the power is held and the use test passes, this turns the actor to its target and
    // picks a strafe or the hold node; otherwise it heads for idle. Without a hold node it changes
    // nothing.
    if (!actor || !control) return false;
    CCombatNode* hold = actor->GetChainedNode(kChainSamePowerHold);
    if (!hold) return false;
    CCombatNode* current = actor->GetCurrentNode();
    if (PassesUseTest(current, actor) && IsSamePowerHeld(actor, control))
    {
        CActor* target = GetActor(actor->GetTarget());
        if (target && target->IsAlive())
        {
            const SVec3 d = Sub(target->GetOrigin(), actor->GetOrigin());
            // The limit is a squared distance, so within 0.1 units the actor keeps its angles, as
            // the direction to the target means little there. The turn comes before the chain
            // choice because that choice measures the move against the new facing.
            if (Dot(d, d) > 0.01f) FaceHorizontally(actor, target);
        }
        if (control->m_fStick >= kLockStrafeStick)
            actor->SetNextNode(actor->GetChainedNode(
                ChooseLockStrafeChain(AnglesToDirection(actor->GetAngles()), control->m_vMoveDir)));
        else
            actor->SetNextNode(hold);
        // A different node is taken at once, but the same node only when its animation is
        // practically over; otherwise each think would choose the running node again.
        return actor->GetAnimTime(nullptr, false) > 0.99f || actor->GetNextNode() != current;
    }
    // The power let go: idle once the running animation has played its length.
    actor->SetNextNode(actor->GetChainedNode(kChainIdle));
    // Without an animated model there is no motion length to wait for.
    if (!actor->HasAnimatedModel()) return true;
    const float length = actor->GetMotionDuration(actor->GetCurrentMotion());
    return GetGameTime() - actor->GetNodeEntryTime() >= length;
}

void CCHSpin::OnMotionMark(CActor* actor)
{
    if (!actor) return;
    CCombatNode* node = actor->GetCurrentNode();
    // Every other node name, and a missing node, turns the opposite way by the same 45 degrees.
    const bool left = node && std::strcmp(node->GetName()->c_str(), "spinleft") == 0;
    SVec3 angles = actor->GetAngles();
    angles.z += left ? 0.25f * kPi : -0.25f * kPi;
    actor->SetAnglesNow(angles);
}

// --- The held smash.

bool CCHHoldSmash::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // Held, the smash waits for its animation to end and then goes to the special node. Released
    // at a time of 0.6 it tries the ground finisher and then idle; released at 1.0 or later it
    // still gets the special node.
    if (!actor || !control) return false;
    const float t = actor->GetAnimTime(nullptr, false);
    CCombatNode* next;
    if (control->m_uHeld & kActSmash)
    {
        if (t < 1.0f) return false;
        next = actor->GetChainedNode(kChainSpecial);
    }
    else if (t < 1.0f)
    {
        next = GroundAttack(actor, control);
        if (!next) next = actor->GetChainedNode(kChainIdle);
    }
    else
        next = actor->GetChainedNode(kChainSpecial);
    actor->SetNextNode(next);
    // With no node found, the next node has been set to null and the answer is false.
    return next != nullptr;
}

CCombatNode* CCHHoldSmash::GroundAttack(CActor* actor, const SActorControl*)
{
    // Only a player-controlled actor whose weapon index is negative looks for a ground target; for
    // others the caller falls back to idle.
    if (!actor || actor->IsAiControlled() || actor->GetCurrentWeapon() >= 0) return nullptr;
    return ChooseGroundTargetNode(actor, kChainGroundSmash);
}

// --- Small rules.

void CCHStuck::OnMotionMark(CActor* actor)
{
    if (!actor) return;
    // Telekinesis refuses entities that carry either of these two flags, so clearing them makes
    // the actor open to a lift again.
    actor->SetEntityFlag(kFlagNoPickup, false);
    actor->SetEntityFlag(kFlagNoPush, false);
    actor->SetControlFlag(0, uint8_t(1u << 7), false);
}

void CCHStuck::OnExit(CActor* actor)
{
    // An interrupted node may never reach its mark, so leaving clears the same flags. After a mark
    // this only clears bits that are already clear.
    OnMotionMark(actor);
}

bool CCHRequireOwner::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    CActor* owner = GetActor(actor->GetOwner());
    if (owner)
    {
        CCombatNode* special2 = actor->GetChainedNode(kChainSpecial2);
        // As long as the owner still holds this actor, or there is no second special to go to, the
        // node runs under the base rule.
        if (owner->GetHeldEntity() == actor->GetHandle() || !special2)
            return CCombatNodeHandler::ChooseNextNode(actor, control);
        actor->SetNextNode(special2);
    }
    else
    {
        CCombatNode* special = actor->GetChainedNode(kChainSpecial);
        // With the owner gone, the first special is preferred and the node named "idle" is the
        // fallback.
        actor->SetNextNode(special ? special : actor->FindNode("idle"));
    }
    // The current node is exited here, after the next one is set, and the restart bits go into the
    // shared control.
    actor->ExitCurrentNode();
    MutableControl(control)->m_uPlayFlags |= kRequestRestart;
    return true;
}

bool CCHTeamVorkan::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    CCombatNode* special = actor->GetChainedNode(kChainSpecial);
    const uint32_t lead = GetGameObject().GetVorkanChainLead(actor->GetHandle());
    // Only the actor that the game object names as lead starts the special; the others in the
    // chain, and a lead without a special node, follow the base rule.
    if (lead != actor->GetHandle() || !special) return CCombatNodeHandler::ChooseNextNode(actor, control);
    actor->SetNextNode(special);
    actor->SayVorkan(false);
    // Each team-special event among the first 30 of the current node sets the world speed
    // for 999 s.
    if (CCombatNode* current = actor->GetCurrentNode())
        for (int32_t i = 0; i < 30 && i < current->GetEventCount(); ++i)
            if (CCombatNodeEvent* event = current->GetEvent(i); event && event->IsA(EEventKind::CCEVorkan))
                GetGameObject().SetGameSpeed(static_cast<CCEVorkan*>(event)->GetWorldSpeed(), 999.0f);
    return true;
}

void CCHTeamVorkan::OnExit(CActor* actor)
{
    // Runs for each actor that leaves such a node, not just for the lead.
    if (actor) GetGameObject().VorkanModeHelper(actor->GetHandle());
}

void CCHRestoreVisibleOnInterrupt::OnExit(CActor* actor)
{
    if (actor) actor->SetModelHidden(false);
}

void CCHAbortNode::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor || !params) return;
    // The flag goes into the start parameters, so without them there is nothing to do and the
    // buffered presses are kept as well.
    params->m_uFlags |= SNodeStartParams::kNoMotion;
    actor->SetBufferedPresses(0);
}
