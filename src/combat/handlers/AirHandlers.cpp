// The air attacks and dives, the bounce roll and dash, and the held leap.
#include "combat/handlers/AirHandlers.h"

#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "characters/TalentValues.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/handlers/JumpHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"

using namespace handlers;

namespace
{
constexpr SVec3 kDown = {0.0f, 0.0f, -1.0f};
constexpr SVec3 kZero = {0.0f, 0.0f, 0.0f};
// The dash turns toward an actor ahead within this cone and range.
constexpr float kDashConeAngle = 0.5235988f, kDashTargetRange = 120.0f;
constexpr uint32_t kModTrip = 0x20u, kModAutoKnockback = 0x8u;
constexpr uint32_t kRollDamageMods = 0x21000u;
constexpr float kRollAttackLife = 0.5f;
constexpr float kRollFullCharge = 0.75f;

// Gives null for an empty or stale target handle, so the dives can test the result alone to choose
// between homing and an untargeted dive.
CEntity* TargetOf(CActor* actor)
{
    const uint32_t target = actor->GetTarget();
    return target && IsEntityHandleValid(target) ? GetEntity(target) : nullptr;
}

// The unit direction from the actor to the point, straight down when they coincide.
SVec3 DirectionTo(CActor* actor, const SVec3& point)
{
    return UnitOr(Sub(point, actor->GetOrigin()), kDown);
}

// The facing tilted down by the untargeted dive's slope, unit length.
SVec3 DiveDirection(const SVec3& f)
{
    // The horizontal part of f is kept as it is and only the vertical part is replaced. With no
    // horizontal part, as with a neutral stick, the result is purely vertical.
    const float length = std::sqrt(f.x * f.x + f.y * f.y + kUntargetedDiveDown * kUntargetedDiveDown);
    return {f.x / length, f.y / length, kUntargetedDiveDown / length};
}

// The chained node may be null. Callers that must not report a change without a node check
// GetNextNode afterwards.
void ChooseChain(CActor* actor, int32_t action)
{
    actor->SetNextNode(actor->GetChainedNode(action));
}
} // namespace

// --- Jump punch: low gravity and a capped drift while it floats.

void CCHJumpPunch::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    actor->SetGravityScale(kJumpPunchGravity);
    SVec3 v = actor->GetVelocity();
    // The cap scales x and y by the same factor, so the direction of the drift is kept. A drift of
    // twice the limit is halved, and the vertical speed is untouched.
    const float drift = std::sqrt(v.x * v.x + v.y * v.y);
    if (drift > kJumpPunchDrift)
    {
        v.x *= kJumpPunchDrift / drift;
        v.y *= kJumpPunchDrift / drift;
        actor->SetVelocity(v);
    }
}

void CCHJumpPunch::OnMotionMark(CActor* actor)
{
    // Normal gravity returns at the motion mark, so the float ends before the node does. OnExit
    // calls this too, for a node left before the mark.
    if (actor) actor->SetGravityScale(1.0f);
}

void CCHJumpPunch::OnExit(CActor* actor)
{
    OnMotionMark(actor);
}

bool CCHJumpPunch::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // In the air the base class decides, and gravity is restored only if it picks a node. On the
    // ground the punch goes on to its special chain.
    if (IsAirborne(actor))
    {
        if (!CCombatNodeHandler::ChooseNextNode(actor, control)) return false;
        actor->SetGravityScale(1.0f);
        return true;
    }
    ChooseChain(actor, kChainSpecial);
    actor->SetGravityScale(1.0f);
    return true;
}

// --- The smash held in the air and its slam.

void CCHJumpHoldSmash::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    // The charge is reset here and raised only in ChooseNextNode, so a smash released early cannot
    // inherit a full charge from the one before.
    actor->SetSmashCharged(0.0f);
    actor->SetFlying(false);
    SVec3 v = actor->GetVelocity();
    v.z = 0.0f;
    actor->SetVelocity(v);
    actor->SetGravityScale(kSmashHangGravity);
}

void CCHJumpHoldSmash::Update(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return;
    const SVec3 v = actor->GetVelocity();
    // Horizontal speed shrinks on every update, a little more on long frames. Vertical speed is
    // held at zero, so the actor hangs while the smash is held.
    const float keep = kSmashDriftDamping * (1.0f - control->m_fDt);
    actor->SetVelocity({v.x * keep, v.y * keep, 0.0f});
}

void CCHJumpHoldSmash::OnExit(CActor* actor)
{
    if (actor) actor->SetGravityScale(1.0f);
}

// Waits while smash or attack is held and the animation still runs, then throws the actor down and
// forward. Letting go at 0.6 of the animation leaves the charge at 0 and takes the idle chain;
// reaching 1.0 sets the charge to 1 and takes the special chain.
bool CCHJumpHoldSmash::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    const bool done = actor->GetAnimTime(nullptr, true) >= 1.0f;
    if ((control->m_uHeld & (kActSmash | kActAttack)) && !done) return false;
    actor->SetGravityScale(1.0f);
    const SVec3 v = actor->GetVelocity(), m = GetModelForward(actor);
    actor->SetVelocity({v.x + kSmashSlamForward * m.x, v.y + kSmashSlamForward * m.y, kSmashSlamDown});
    if (done) actor->SetSmashCharged(1.0f);
    ChooseChain(actor, done ? kChainSpecial : kChainIdle);
    return actor->GetNextNode() != nullptr;
}

bool CCHJumpSmashRelease::ChooseNextNode(CActor* actor, const SActorControl*)
{
    // Landing is handled as a touch without a partner or contact. OnTouch changes the node itself,
    // so this returns false and leaves no second change to the caller.
    if (HasLanded(actor)) OnTouch(actor, 0, nullptr);
    return false;
}

void CCHJumpSmashRelease::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (!actor) return;
    CCombatNodeHandler::OnTouch(actor, other, contact);
    // The charge set by the held smash selects the landing: below 1 the first special chain, at 1
    // the second.
    CCombatNode* next = actor->GetChainedNode(actor->GetSmashCharged() < 1.0f ? kChainSpecial : kChainSpecial2);
    if (next) actor->ChangeNode(next, true, -1);
}

void CCHJumpLiftAttack::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    const SVec3 v = actor->GetVelocity();
    // The vertical speed is replaced, not added to, so the lift is the same whether the actor was
    // rising or falling.
    actor->SetVelocity({v.x, v.y, kLiftAttackSpeed});
}

// --- Dives: the jump attack and the dive kick home on the target.

void CCHJumpAttack::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    // The node before may have set the entry time ahead: the attack starts that early.
    const float early = (actor->GetNodeEntryTime() - GetGameTime()) * kJumpAttackEarlyRate;
    actor->SetDiving(true);
    // The touch attack is armed before the early start is handled, because the factor below scales
    // the damage that arming has filled in.
    ArmTouchAttack(actor);
    if (early > kJumpAttackEarlyLimit)
    {
        // Started more than 0.9 s early the attack would heal: it deals nothing instead.
        const float factor = std::max(0.0f, 1.0f - early) * 0.75f;
        actor->GetTouchAttack().m_attack.fDamage *= factor;
    }
    SVec3 direction;
    if (CEntity* target = TargetOf(actor))
        direction = DirectionTo(actor, target->GetOrigin());
    else
        direction = DiveDirection(AnglesToDirection(actor->GetAngles()));
    actor->SetVelocity(Scale(direction, kDiveAttackSpeed));
}

bool CCHJumpAttack::ChooseNextNode(CActor* actor, const SActorControl*)
{
    if (!actor) return false;
    // In the air the dive passes to the idle chain if there is one, and the touch attack is not
    // ended on that path. On landing the attack ends and the special chain follows.
    if (IsAirborne(actor))
    {
        CCombatNode* idle = actor->GetChainedNode(kChainIdle);
        if (!idle) return false;
        actor->SetDiving(false);
        actor->SetNextNode(idle);
        return true;
    }
    EndTouchAttack(actor);
    actor->SetDiving(false);
    ChooseChain(actor, kChainSpecial);
    return true;
}

void CCHDiveKick::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor || !control || !params) return;
    actor->SetDiving(true);
    // A search is made only when the actor has no target yet, and a find becomes its target, so
    // TargetOf below sees it.
    if (!actor->GetTarget())
    {
        actor->AcquireTarget(std::cos(kDiveKickConeAngle), kDiveKickRange, false, false, kZero, kZero, false);
        const uint32_t found = actor->GetAcquiredTarget();
        if (found && IsEntityHandleValid(found)) actor->SetTarget(found);
    }
    const SVec3 v = actor->GetVelocity();
    if (CEntity* target = TargetOf(actor))
    {
        SVec3 centre;
        target->GetCenter(centre);
        // Half of the old velocity is kept beside the push toward the target's centre, so the kick
        // bends toward the target instead of snapping onto it.
        actor->SetVelocity(Add(Scale(v, 0.5f), Scale(DirectionTo(actor, centre), kDiveKickSpeed)));
        return;
    }
    // Without a target the dive follows the stick, and the whole old velocity is kept.
    const SVec3 push = Scale(DiveDirection(control->m_vMoveDir), kDiveKickSpeed);
    actor->SetVelocity(Add(v, push));
    // A push that is almost vertical has no usable heading, so the actor keeps its angles.
    if (push.x * push.x + push.y * push.y >= 0.01f)
        actor->SetAngles(DirectionToAngles(UnitOr({push.x, push.y, 0.0f}, {1.0f, 0.0f, 0.0f})));
}

bool CCHDiveKick::ChooseNextNode(CActor* actor, const SActorControl*)
{
    if (!actor || IsAirborne(actor)) return false;
    EndTouchAttack(actor);
    ChooseChain(actor, kChainSpecial);
    actor->SetDiving(false);
    return true;
}

// --- The flying ram: what it touches ends it, except a ceiling.

void CCHFlyCharge::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    ArmTouchAttack(actor);
    // Without a target the ram keeps the velocity it came with.
    if (CEntity* target = TargetOf(actor))
        actor->SetVelocity(Scale(DirectionTo(actor, target->GetOrigin()), kDiveAttackSpeed));
}

// Touching an actor takes the touch chain and any other contact the special chain. Either way the
// ram stops dead and flying ends.
void CCHFlyCharge::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (!actor) return;
    int32_t next = kChainSpecial;
    if (CActor* victim = GetActor(other))
    {
        // The tagged event fires before the node changes, because it has to come from the ram's
        // own node.
        if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(1, actor, victim);
        next = kChainTouch;
    }
    else if (contact && contact->m_vNormal.z < -0.9f)
        return;
    if (CCombatNode* node = actor->GetChainedNode(next)) actor->ChangeNode(node, true, -1);
    actor->SetVelocity({0.0f, 0.0f, 0.0f});
    actor->SetFlying(false, true);
}

// The floor never reaches OnTouch (the actor's physics takes it as support, not as a
// contact), so a ram that comes down on it would hang in its node for good: landed, it
// ends as a touch of the floor does.
bool CCHFlyCharge::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // While the actor is airborne or still marked as flying the base class decides. Both must be
    // over before the ram counts as landed.
    if (IsAirborne(actor) || actor->IsFlying()) return CCombatNodeHandler::ChooseNextNode(actor, control);
    actor->SetNextNode(actor->GetChainedNode(kChainSpecial));
    actor->SetVelocity({0.0f, 0.0f, 0.0f});
    return true;
}

// --- The bounce roll and dash.

float CCHBounceRoll::GetRollSpeed(CActor*)
{
    return kRollSpeed;
}

float CCHBounceDash::GetRollSpeed(CActor* actor)
{
    // A null actor gets an age past the slowdown, and so the plain roll speed.
    const float e = actor ? GetGameTime() - actor->GetNodeEntryTime() : kDashSlowdown + 1.0f;
    if (e > kDashSlowdown) return kRollSpeed;
    // Blends from dash speed to roll speed as the dash ages. At 0.125 s, if the slowdown is still
    // running, the result is halfway between the two; the blend reaches roll speed at 0.25 s.
    return (1.0f - 4.0f * e) * kDashSpeed + 4.0f * e * kRollSpeed;
}

void CCHBounceRoll::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    // A roll chosen from a roll keeps its running animation.
    CCombatNode* current = actor->GetCurrentNode();
    if (current && current->GetHandler() == this && params && params->m_iAnim == actor->GetLastAnimEnum())
        params->m_uFlags |= SNodeStartParams::kNoMotion;
    // The override is set only for a roll that starts on the ground. OnExit resets it in both
    // cases.
    if (!IsAirborne(actor)) actor->SetFrictionOverride(kRollFriction);
    actor->SetBallState(true);
}

void CCHBounceRoll::OnExit(CActor* actor)
{
    if (!actor) return;
    actor->SetBallState(false);
    actor->SetFrictionOverride(0.0f);
}

namespace
{
// Fills in the actor's touch attack from its present speed and node. Update calls this again on
// each frame that qualifies, which moves the expiry forward, so the attack outlasts the last such
// frame by half a second.
void ArmRollAttack(CActor* actor, bool airborne)
{
    STouchAttack& touch = actor->GetTouchAttack();
    SAttackInfo& attack = touch.m_attack;
    attack.iAttackType = 2;
    touch.m_fExpiry = GetGameTime() + kRollAttackLife;
    touch.m_uFlags = 3;
    attack.uDamageScale = 0;
    CTalentValues& values = GetTalentValues();
    const uint16_t id = values.FindValueId("bounce_roll_dmg");
    attack.fDamage = values.GetValue(actor->GetStatRecord(), &id, nullptr, 0.0f);
    attack.hAttacker = actor->GetHandle();
    attack.uDamageType = kDmgPhysical;
    attack.uDamageMods = kRollDamageMods;
    attack.uSelfEventTag = 2;
    // Knockback equals the speed cut to a whole number, so a roll at 350.7 hits with 350.
    attack.sKnockback = int16_t(Length(actor->GetVelocity()));
    CCombatNode* node = actor->GetCurrentNode();
    attack.hNodeName = node ? node->GetName()->value() : 0u;
    attack.hStyleName = node && node->GetStyle() ? node->GetStyle()->GetPathName()->value() : 0u;
    // Above this charge the two modifiers exclude each other: an airborne roll gets automatic
    // knockback, one on the ground trips. Update sets the charge before arming, so this is the
    // value of the same frame.
    if (actor->GetChargeProgress() > kRollFullCharge)
    {
        if (airborne)
            attack.uDamageMods = (attack.uDamageMods | kModAutoKnockback) & ~kModTrip;
        else
            attack.uDamageMods = (attack.uDamageMods | kModTrip) & ~kModAutoKnockback;
    }
    attack.iAttackId = GetCombatSystem().NextAttackId();
    actor->SetLastKnockedBy(0);
}
} // namespace

// Steers the roll by adding a push along the stick, limits the speed, and derives the charge, the
// animation speed and the touch attack from the result.
void CCHBounceRoll::Update(CActor* actor, const SActorControl* control)
{
    if (!actor || !control || !(control->m_fDt > 0.0f)) return;
    const float limit = GetRollSpeed(actor);
    const float now = GetGameTime();
    const bool early = now - actor->GetNodeEntryTime() < kRollEarly;
    const bool airborne = IsAirborne(actor);
    float s = control->m_fStick;
    SVec3 d = control->m_vMoveDir;
    // Just after entry the stick is ignored and the roll is pushed the way the model faces, so it
    // starts even with a neutral stick.
    if (early)
    {
        s = 1.0f;
        d = GetModelForward(actor);
    }
    // This comes after the early case and so overrides its full stick for an actor in the air.
    if (airborne) s = kRollAirStick;
    SVec3 a = Scale(d, s * control->m_fDt * kRollAcceleration);
    const float pushed = Length(a);
    // The push is limited by itself first, so a long frame cannot add more than the speed limit in
    // one step.
    if (pushed > limit) a = Scale(a, limit / pushed);
    const SVec3 v = actor->GetVelocity();
    SVec3 w = {v.x + a.x, v.y + a.y, a.z};
    const float speed = Length(w);
    if (speed > limit)
    {
        w.x *= limit / speed;
        w.y *= limit / speed;
    }
    // Only the horizontal velocity is steered; the old vertical speed is written back, which
    // leaves falls and hops alone.
    actor->SetVelocity({w.x, w.y, v.z});
    const float measured = actor->GetMeasuredSpeed();
    // An actor that has barely moved also counts its vertical speed.
    const float q = Length({w.x, w.y, measured <= 5.0f ? v.z : 0.0f});
    // At dash speed f is 2.5. The charge is therefore full from 0.4 of dash speed on, and passes
    // the 0.75 needed for the stronger roll attack at 0.3 of it.
    const float f = q * 2.5f * (1.0f / kDashSpeed);
    actor->SetChargeProgress(std::clamp(f, 0.01f, 1.0f));
    if (CModelActor* model = actor->GetModelActor()) model->SetSpeed(std::clamp(f, 0.01f, 2.5f), now);
    if (early || measured > kRollAttackSpeed) ArmRollAttack(actor, airborne);
}

bool CCHBounceRoll::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    const float now = GetGameTime();
    // The attack press is noted here but acted on only at the end, so a node chosen by the rules
    // in between comes first.
    const bool attack =
        now - actor->GetNodeEntryTime() >= kRollFollowUpTime && (control->m_uPressed & (kActAttack | kActSmash));
    // A move press hops only on the ground and only while the power button is not held. The hop is
    // added to the present vertical speed.
    if (!(control->m_uHeld & kActPower) && !IsAirborne(actor) && (control->m_uPressed & kActMove))
    {
        SVec3 v = actor->GetVelocity();
        v.z += kRollHop;
        actor->SetVelocity(v);
    }
    const bool guard = (control->m_uPressed & kActGuard) != 0;
    // These presses are taken out of the buffer because the roll has dealt with them itself; left
    // there, they could act again later.
    actor->SetBufferedPresses(actor->GetBufferedPresses() & ~(kActAttack | kActSmash | kActMove | kActGuard));
    CCombatNode* current = actor->GetCurrentNode();
    bool chosen;
    // When the actor no longer meets the node's requirements, the roll ends through the special
    // chain without asking the base class.
    if (current && !current->MeetsRequirements(actor, true))
    {
        ChooseChain(actor, kChainSpecial);
        chosen = actor->GetNextNode() != nullptr;
    }
    else
        chosen = CCombatNodeHandler::ChooseNextNode(actor, control) && !IsSamePowerPressedNow(actor, control);
    if (chosen)
    {
        if (current) current->Exit(actor);
        // A negative entry time is a mark: the test below sends a roll that carries it straight to
        // the special chain.
        if (guard) actor->SetNodeEntryTime(-1.0f);
        return true;
    }
    if (actor->GetNodeEntryTime() < 0.0f)
    {
        ChooseChain(actor, kChainSpecial);
        return true;
    }
    if (!attack) return false;
    ChooseChain(actor, kChainSpecial2);
    return actor->GetNextNode() != nullptr;
}

void CCHBounceDash::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams*)
{
    if (!actor) return;
    // A dash chosen from a dash keeps the first launch and its timing.
    CCombatNode* current = actor->GetCurrentNode();
    // Returning early also leaves the entry time alone, so chaining dashes cannot put off the
    // slowdown.
    if (!current || current->GetHandler() == this) return;
    actor->SetNodeEntryTime(GetGameTime());
    const SVec3 v = actor->GetVelocity();
    SVec3 d;
    // The direction comes from the stick if it is pushed far enough, else from the present motion
    // if that is at least 1, else from the facing. A target found below replaces any of them.
    if (control && double(control->m_fStick) >= 0.3)
        d = control->m_vMoveDir;
    else if (Dot(v, v) >= 1.0f)
        d = v;
    else
        d = AnglesToDirection(actor->GetAngles());
    actor->AcquireTarget(std::cos(kDashConeAngle), kDashTargetRange, true, false, v, kZero, false);
    if (CActor* target = GetActor(actor->GetAcquiredTarget()))
    {
        // The direction to the target includes height, so the dash can climb or dive toward it. A
        // target at almost the same spot gives no direction and is passed over.
        const SVec3 to = Sub(target->GetOrigin(), actor->GetOrigin());
        if (Dot(to, to) > 0.01f) d = to;
    }
    if (Dot(d, d) > 0.01f)
    {
        d = UnitOr(d, d);
        actor->SetAngles(DirectionToAngles(d));
        actor->SetVelocity(Scale(d, kDashSpeed));
    }
}

bool CCHBounceDash::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // The time limit is checked before the roll's own rules, so once the slowdown is over the dash
    // leaves by its second special chain whatever is pressed.
    if (GetGameTime() - actor->GetNodeEntryTime() > kDashSlowdown)
    {
        ChooseChain(actor, kChainSpecial2);
        return true;
    }
    return CCHBounceRoll::ChooseNextNode(actor, control);
}

// --- The held leap steers toward the facing while the power is held.

void CCHHoldLeap::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (actor) actor->SetFrictionOverride(kLeapFriction);
}

void CCHHoldLeap::OnExit(CActor* actor)
{
    if (actor) actor->SetFrictionOverride(0.0f);
}

void CCHHoldLeap::Update(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return;
    // The lower edge of the bounds is added to the height of the origin to give the gap under the
    // actor. With the origin 40 up and the lower edge at -40 the gap is 0, and there is no
    // steering so close to the ground.
    if (actor->GetHeightAboveGround() + actor->GetLocalBounds().m_vMin.z < 1.0f) return;
    const SVec3 f = GetModelForward(actor);
    // Steering is full once the stick direction agrees with the facing by a third, and fades to
    // none when they are at right angles or opposed. A dot product of 0.2 gives 0.6.
    const float k = std::clamp(3.0f * Dot(f, control->m_vMoveDir), 0.0f, 1.0f);
    SVec3 v = Add(actor->GetVelocity(), Scale(f, control->m_fStick * k * kLeapSteer));
    // The cap covers all three axes, so a fast fall is slowed along with the forward motion while
    // the direction is kept.
    if (Dot(v, v) > kLeapSteer * kLeapSteer) v = Scale(v, kLeapSteer / Length(v));
    actor->SetVelocity(v);
}

bool CCHHoldLeap::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // Holding the power keeps the leap going only until its animation ends; after that, or on
    // release, the base class chooses.
    if (IsSamePowerHeld(actor, control) && actor->GetAnimTime(nullptr, true) < 1.0f) return false;
    const bool result = CCombatNodeHandler::ChooseNextNode(actor, control);
    CCombatNode* next = actor->GetNextNode();
    // The friction is reset as soon as another handler takes over. A leap that follows a leap
    // keeps its override here.
    if (result && next && next->GetHandler() != this) actor->SetFrictionOverride(0.0f);
    return result;
}
