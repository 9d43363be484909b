// The swimming handlers.
#include "combat/handlers/SwimHandlers.h"

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/ActionEntity.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

using namespace handlers;

namespace
{
// Request bits that restart the node's animation when the same node is chosen again.
constexpr uint32_t kRequestReEnter = 12;

bool EnteringNonCombat(CActor* actor, const SNodeStartParams* params)
{
    // The node in the start parameters takes precedence over the actor's entering node. The actor
    // is used without a check, so callers test it first.
    const CCombatNode* node = params && params->m_pNode ? params->m_pNode : actor->GetEnteringNode();
    return node && node->IsNonCombat();
}
} // namespace

void ApplySwimBuoyancy(CActor* actor, const SActorControl* control)
{
    if (!actor) return;
    // Full gravity is the starting point of each call, so a scale left by the previous update
    // never lingers; the cases below override it in order of precedence, sinking first.
    actor->SetGravityScale(1.0f);
    if (CCombatNodeHandler::IsActionHeld(control, kActGuard))
    {
        actor->SetGravityScale(kSinkGravity);
        return;
    }
    CCombatNode* node = actor->GetCurrentNode();
    // A missing node is treated like a combat node and floats.
    if (!node || !node->IsNonCombat())
    {
        actor->SetGravityScale(0.0f);
        return;
    }
    const bool holding = control && (control->m_uHeld & (kActAttack | kActSmash | kActMove));
    // While the actor still rises, gravity stays on and slows the climb; the float begins once the
    // upward speed is used up.
    if (holding && !(actor->GetVelocity().z > 0.0f)) actor->SetGravityScale(0.0f);
}

void AddRootMotionVelocity(CActor* actor)
{
    if (!actor) return;
    SVec3 delta;
    // Each call adds the offset once more, so it is used when a node is entered and not on every
    // update.
    actor->GetRootMotionDelta(delta);
    actor->SetVelocity(Add(actor->GetVelocity(), delta));
}

void LeaveSwim(CActor* actor, bool clearSupport)
{
    if (!actor) return;
    // The two ways out do not overlap: restoring gravity leaves support and flight alone, and
    // clearing those leaves the gravity scale alone.
    if (!clearSupport)
    {
        actor->SetGravityScale(1.0f);
        return;
    }
    actor->SetSupport(0);
    actor->SetFlying(false);
}

void CCHSwim::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    actor->SetSupport(0);
    actor->SetFlying(false);
    // Combat nodes keep the animation they came with and get no push from root motion.
    if (!EnteringNonCombat(actor, params)) return;
    const float stick = control ? control->m_fStick : 0.0f;
    if (stick > kSwimStick)
    {
        if (params) params->m_iAnim = kAnimSwimInPlace;
    }
    else
        AddRootMotionVelocity(actor);
}

void CCHSwim::OnExit(CActor* actor)
{
    if (!actor) return;
    actor->SetFlying(false);
    // ApplySwimBuoyancy may have left the scale at 0 or 2; without this reset the actor would keep
    // floating or sinking outside the node.
    actor->SetGravityScale(1.0f);
}

void CCHSwim::Update(CActor* actor, const SActorControl* control)
{
    if (!actor) return;
    ApplySwimBuoyancy(actor, control);
    SVec3 target;
    actor->GetRootMotionTarget(target);
    // Ground contact does not end the swim while the root motion points upward, so a stroke can
    // push off from the bottom.
    if (HasLanded(actor) && !(target.z > 0.0f))
    {
        CCombatNode* next = actor->GetChainedNode(kChainSpecial);
        if (!next) next = actor->GetChainedNode(kChainIdle);
        if (next) actor->ChangeNode(next, true, -1);
    }
    if (WasActionPressed(control, kActGuard)) UseSearchedObject(actor);
}

bool CCHSwim::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // A node plays to its end before a new choice is made, and only an attack or smash press cuts
    // it short.
    if (!(control->m_uPressed & (kActAttack | kActSmash)) && actor->GetAnimTime(nullptr, false) < 1.0f) return false;
    const bool result = CCombatNodeHandler::ChooseNextNode(actor, control);
    // Choosing the running node again would not by itself start its animation over, so the restart
    // bits are added.
    if (result && actor->GetNextNode() == actor->GetCurrentNode()) MutableControl(control)->m_uPlayFlags |= kRequestReEnter;
    return result;
}

void CCHMoveSwim::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor) return;
    if (EnteringNonCombat(actor, params))
    {
        const float stick = control ? control->m_fStick : 0.0f;
        if (stick > kSwimStick)
        {
            if (params) params->m_iAnim = kAnimSwimStroke;
        }
        else
        {
            // With a weak stick the actor gets the root-motion push, and the glide is used only
            // when the move button is not held; a held button keeps the node's own animation.
            AddRootMotionVelocity(actor);
            if (params && !IsActionHeld(control, kActMove)) params->m_iAnim = kAnimSwimGlide;
        }
    }
    // The base entry comes last, so it already sees the animation chosen above.
    CCombatNodeHandler::OnEnter(actor, control, params);
}

bool CCHMoveSwim::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    CCombatNode* move = actor->GetChainedNode(kChainMove);
    // A press of the move button is settled before the base rule: it either restarts the stroke
    // or, when the use test fails, reports the lack of power and ends this think without a choice.
    if ((control->m_uPressed & kActMove) && move)
    {
        if (PassesUseTest(move, actor))
        {
            actor->SetNextNode(move);
            MutableControl(control)->m_uPlayFlags |= kRequestReEnter;
            return true;
        }
        actor->SayNoPower();
        PlayPowerErrorSound();
        return false;
    }
    const bool result = CCombatNodeHandler::ChooseNextNode(actor, control);
    // The stroke starts over only after a full play-through, so a base choice of the same node
    // halfway does not cut it.
    if (result && actor->GetNextNode() == actor->GetCurrentNode() && actor->GetAnimTime(nullptr, false) >= 1.0f)
        MutableControl(control)->m_uPlayFlags |= kRequestReEnter;
    return result;
}

bool CCHMoveSwimLand::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // Walking, running or sprinting may take over at any point of the landing; only the plain end
    // has to wait for the end-action time.
    if (ChooseWalkRunSprint(actor, control)) return true;
    CCombatNode* current = actor->GetCurrentNode();
    // Without a current node the limit is -1, which any normal animation time exceeds, so the
    // landing ends at once.
    const float end = current ? current->GetEndActionTime() : -1.0f;
    if (!(actor->GetAnimTime(nullptr, false) > end)) return false;
    // No next node: the actor's own end-of-node rule takes over.
    actor->SetNextNode(nullptr);
    return true;
}

void CCHSwimCharge::Update(CActor* actor, const SActorControl* control)
{
    if (!actor) return;
    ApplySwimBuoyancy(actor, control);
    const float elapsed = GetGameTime() - actor->GetNodeEntryTime();
    const float length = actor->GetMotionDuration(actor->GetCurrentMotion());
    const float charge = actor->GetChargeProgress();
    // The push lasts for 0.2 of the animation plus up to 0.5 more with charge: for a 1 second
    // motion, 0.2 s uncharged and 0.7 s at full charge.
    if (elapsed >= length * 0.5f * charge + length * 0.2f) return;
    const float speed = kSwimChargeSpeed + kSwimChargeBonus * charge;
    // An actor that is already faster keeps its velocity. Target speed runs from 150 without
    // charge to 250 at full charge.
    if (Length(actor->GetVelocity()) >= speed) return;
    actor->SetVelocity(Scale(GetModelForward(actor), speed));
}

void CCHSwimCharge::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    // The swim charge's attack fires even on entities that ignore damage.
    HandleChargeContact(actor, GetEntity(other), contact, true);
}

void CCHSwimHoldSmash::Update(CActor* actor, const SActorControl* control)
{
    // Only the buoyancy is added; the rules for holding and releasing the smash are the inherited
    // ones.
    ApplySwimBuoyancy(actor, control);
}
