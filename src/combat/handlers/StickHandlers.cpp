// The spinning top, stick press, repeat attack and twirl loop handlers.
#include "combat/handlers/StickHandlers.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "collision/CollisionHit.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/ChargeHandlers.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "core/MathUtils.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "game/session/Game.h"

using namespace handlers;

namespace
{
// Update renews the expiry each time, so the touch attack lapses by itself half a second after the
// last update of the spin.
constexpr float kSpinTouchLife = 0.5f;
constexpr int16_t kSpinKnockback = 500;
constexpr uint32_t kAttackKick = 2;
constexpr uint32_t kSpinDamageMods = 0x21000;
constexpr int32_t kSpinDamageValue = 1;
constexpr uint8_t kRepeatEvent = 100;
constexpr float kStickDeadZone = 0.3f;
constexpr float kTwirlMinStick = 0.5f, kTwirlMoveDistance = 0.1f;

SVec3 Flat(const SVec3& v)
{
    return {v.x, v.y, 0.0f};
}
} // namespace

void SetSpinHeading(CActor* actor, const SVec3& direction)
{
    if (!actor) return;
    // A direction of (3, 4, 9) has length 5 and gives heading (0.6, 0.8, 0), which is a slide of
    // (300, 400) with the vertical speed kept as it was.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    SVec3 heading = {direction.x / length, direction.y / length, 0.0f};
    // A direction without a horizontal part divides zero by zero; the result is not finite and is
    // caught here instead of reaching the angles and the velocity.
    if (!std::isfinite(heading.x) || !std::isfinite(heading.y)) heading = {1.0f, 0.0f, 0.0f};
    actor->SetAngles(DirectionToAngles(heading));
    actor->SetVelocity({heading.x * kSpinTopSpeed, heading.y * kSpinTopSpeed, actor->GetVelocity().z});
}

// --- Spinning top ------------------------------------------------------------------------

void CCHMorwickSpinningTop::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor || !actor->GetCurrentNode()) return;
    // A spin that chains into another spin node goes on as it is.
    if (!actor->IsReEntered() && actor->GetCurrentNode()->GetHandler() == this) return;
    CCombatNodeHandler::OnEnter(actor, control, params);
    STouchAttack& touch = actor->GetTouchAttack();
    // Cleared first, so that with no valid owner the touch attack does not keep an attacker from
    // earlier use.
    touch.m_attack.hAttacker = 0;
    touch.m_uFlags |= 1u;
    // The hits count for whoever set the top spinning.
    if (IsEntityHandleValid(actor->GetOwner())) touch.m_attack.hAttacker = actor->GetOwner();
    const SVec3 facing = AnglesToDirection(actor->GetAngles());
    // The top starts off against the way the actor was facing, and the actor is turned to match.
    SetSpinHeading(actor, {-facing.x, -facing.y, -facing.z});
    // Update counts the spin time from here. A spin that chains into another returns before this
    // line, so the time limit covers the whole chain.
    actor->SetNodeEntryTime(GetGameTime());
    actor->SetLastKnockedBy(0);
}

void CCHMorwickSpinningTop::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    // The heading follows the velocity, which brings the horizontal speed back to the full value
    // on each update, whatever slowed or turned the top in between.
    SetSpinHeading(actor, actor->GetVelocity());
    STouchAttack& touch = actor->GetTouchAttack();
    SAttackInfo& attack = touch.m_attack;
    attack.uDamageScale = 0;
    touch.m_uFlags &= uint8_t(~2u);
    attack.iAttackType = kAttackKick;
    attack.uDamageType = kDmgPhysical;
    touch.m_fExpiry = GetGameTime() + kSpinTouchLife;
    float high = 0.0f;
    // The damage stays 0 if the lookup does not fill the variable.
    GetValues().GetByIndex(kSpinDamageValue, &high);
    attack.fDamage = high;
    attack.uDamageMods = kSpinDamageMods;
    attack.sKnockback = kSpinKnockback;
    // A new id on each update makes every update's touch a separate attack, so a victim already
    // hit can be hit again.
    attack.iAttackId = GetCombatSystem().NextAttackId();
    if (GetGameTime() - actor->GetNodeEntryTime() < kSpinTopSeconds) return;
    // Without a special node the spin goes on past its time, still sliding and hitting.
    if (CCombatNode* special = actor->GetChainedNode(kChainSpecial))
    {
        actor->SetNextNode(special);
        actor->ChangeNode(special, true, -1);
    }
}

void CCHMorwickSpinningTop::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (actor && contact)
    {
        // The top bounces off: its facing mirrored about the contact normal.
        const SVec3 d = AnglesToDirection(actor->GetAngles());
        const SVec3& n = contact->m_vNormal;
        // For a unit normal this is the usual reflection: heading (1, 0) against normal (-1, 0)
        // gives k = -2 and a new heading of (-1, 0). The speed is restored by SetSpinHeading.
        const float k = 2.0f * Dot(d, n);
        SetSpinHeading(actor, {d.x - k * n.x, d.y - k * n.y, 0.0f});
    }
    CCombatNodeHandler::OnTouch(actor, other, contact);
}

// --- Stick press ---------------------------------------------------------------------------

bool CCHPelloraStickPress::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // Cleared so that the node read after the base rule is that rule's own choice and not one left
    // from an earlier think.
    actor->SetNextNode(nullptr);
    const bool chose = CCombatNodeHandler::ChooseNextNode(actor, control);
    if (!chose) return false;
    CCombatNode* idle = actor->GetChainedNode(kChainIdle);
    // Only an end in idle with the stick pushed is redirected; attacks and other choices of the
    // base rule stand.
    if (actor->GetNextNode() != idle || !(control->m_fStick > kStickDeadZone)) return chose;
    // A model that faces straight up or down gives a zero vector, hence a dot of 0 and plain idle.
    const SVec3 forward = UnitOr(Flat(GetModelForward(actor)), {0.0f, 0.0f, 0.0f});
    const float p = Dot(forward, Flat(control->m_vMoveDir));
    // With a full-length move direction, 30 degrees off the facing gives about 0.87 and the
    // forward move, 60 degrees gives 0.5 and idle, and 180 degrees gives -1 and the back move.
    const int32_t action = p > kStickPressDot    ? kChainSpecial
                           : p < -kStickPressDot ? kChainSpecial2
                                                 : kChainIdle;
    actor->SetNextNode(actor->GetChainedNode(action));
    return true;
}

// --- Repeat attack ---------------------------------------------------------------------------

bool CCHRepeatAttack::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    if (IsSamePowerPressedNow(actor, control))
    {
        const float now = GetGameTime();
        // The node entry time serves here as the earliest time for the next repeat. A press at
        // 10.00 fires and sets it to 10.10; one at 10.05 is only added to the buffered presses;
        // one at 10.12 fires again.
        if (now > actor->GetNodeEntryTime())
        {
            actor->SetBufferedPresses(0);
            actor->SetNodeEntryTime(now + kRepeatAttackInterval);
            actor->StampCombatTick();
            if (CCombatNode* node = actor->GetCurrentNode())
                node->FireTaggedEvent(kRepeatEvent, actor, actor);
        }
        else
            actor->SetBufferedPresses(actor->GetBufferedPresses() | control->m_uPressed);
    }
    // The base rule runs after a repeat too, so the node can still end or chain in the same think.
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

// --- Twirl loops ---------------------------------------------------------------------------

bool UpdateTwirlState(CTwirlStateData& record, const SActorControl& control, bool clockwise)
{
    const SVec3& d = control.m_vMoveDir;
    if (Length(d) < kTwirlMinStick) return false;
    const SVec3 p = {record.fPreviousX, record.fPreviousY, 0.0f};
    // The stored point moves only on a step of more than 0.1, so small steps add up against the
    // same point until they count as movement. Until then the still time grows.
    if (Length(Sub(d, p)) > kTwirlMoveDistance)
    {
        // From (1, 0) to (0, 1), a counter-clockwise quarter turn, c is -1: the counter-clockwise
        // loop accepts it and the clockwise one ends. Zero passes for both.
        const float c = d.x * p.y - d.y * p.x;
        if (clockwise ? c < 0.0f : c > 0.0f) return false;
        record.fPreviousX = d.x;
        record.fPreviousY = d.y;
        record.fStillTime = 0.0f;
    }
    else
        record.fStillTime += control.m_fDt;
    return record.fStillTime <= kTwirlStillSeconds;
}

bool CCHTwirlStickLoop::ChooseTwirl(CActor* actor, const SActorControl* control, bool clockwise)
{
    if (!actor || !control) return false;
    // An actor without a record cannot go on twirling and is sent to idle.
    CTwirlStateData* record = g_twirlStateData.Get(actor->GetHandle());
    if (record && UpdateTwirlState(*record, *control, clockwise) &&
        PassesUseTest(actor->GetCurrentNode(), actor))
        return CCombatNodeHandler::ChooseNextNode(actor, control);
    // The loop ends; the next loop starts from a fresh record.
    g_twirlStateData.Remove(actor->GetHandle());
    actor->SetNextNode(actor->GetChainedNode(kChainIdle));
    return true;
}

bool CCHTwirlStickLoop::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return ChooseTwirl(actor, control, false);
}

bool CCHTwirlStickLoop2::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return ChooseTwirl(actor, control, true);
}

void CCHTwirlStickLoop::OnExit(CActor* actor)
{
    // Covers an exit that ChooseTwirl did not decide, such as an interruption, so no old stick
    // point carries over. The second loop class inherits this.
    if (actor) g_twirlStateData.Remove(actor->GetHandle());
}
