// Thrown, knocked-down and fastball handlers, and the pop-up family that builds on them.
// They watch the actor's ground contact and speed, set its gravity modifier and timed
// factor while it flies and restore both whenever it leaves a flight node.
#include "combat/handlers/ThrownHandlers.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "collision/Query.h"
#include "combat/handlers/JumpHandlers.h"
#include "combat/handlers/ReactionHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"

namespace
{
// Both values go to SetFrictionOverride: 2 during the thrown flight, 3 once the actor has landed.
// An override of 0 is what EndFlightFactors and CCHThrownLand::OnExit write to drop it again.
constexpr float kThrownTimedFactor = 2.0f, kLandTimedFactor = 3.0f;
constexpr float kFastballGravity = 0.3f, kWallLungeGravity = 0.2f, kWallLungeLift = 100.0f;
constexpr float kWallLungeRange = 360.0f, kWallLungeCone = 0.866f;
// A lying actor still held by its thrower waits at most this long for it to let go.
constexpr float kOwnerWait = 2.0f;
constexpr float kPopupGravity = 0.2f;
constexpr int32_t kPopupMashBase = 4;
constexpr uint32_t kMashButtons = kActAttack | kActSmash | kActMove | kActGuard;
constexpr float kPopupAttackDelay = 0.8f;
// The thrown-collision bits of the knock state that a throw sets.
constexpr uint8_t kThrownCollision = (1u << 2) | (1u << 3);

// Squared, so that callers compare with a squared limit and need no square root.
float Speed2(const CActor* actor)
{
    const SVec3& v = actor->GetVelocity();
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Writes fixed values, so running it twice is harmless. The handlers rely on that when
// ChooseNextNode or a motion mark calls OnExit early.
void EndFlightFactors(CActor* actor)
{
    actor->SetGravityModifier(1.0f);
    actor->SetFrictionOverride(0.0f);
}

void ClearThrower(CActor* actor)
{
    actor->SetLastKnockedBy(0);
}

// Always returns true, so a ChooseNextNode can return its result directly. The looked-up node is
// passed on unchecked; where a chain is optional, as with the attack out of CCHThrownLand, the
// caller looks it up first.
bool Choose(CActor* actor, int32_t action)
{
    actor->SetNextNode(actor->GetChainedNode(action));
    return true;
}

SVec3 Facing(const CActor* actor)
{
    return AnglesToDirection(actor->GetAngles());
}
} // namespace

// Returns 0 for a null actor or one without combat state, which callers can't tell from an actor
// with no bits set.
uint8_t GetKnockedDownBits(const CActor* actor)
{
    const SCombatState* state = actor ? actor->GetCombatState() : nullptr;
    return state ? state->m_handler.m_uKnockedDown : 0;
}

// Clears before it sets, so a bit given in both masks ends up set. With bits 0b10, set 0b01 and
// clear 0b10 the result is 0b01. Without combat state the call does nothing.
void SetKnockedDownBits(CActor* actor, uint8_t set, uint8_t clear)
{
    SCombatState* state = actor ? actor->GetCombatState() : nullptr;
    if (state) state->m_handler.m_uKnockedDown = uint8_t((state->m_handler.m_uKnockedDown & ~clear) | set);
}

// A negative player index counts as computer-controlled.
float GetUpDelay(const CActor* actor)
{
    return actor->GetPlayerIndex() >= 0 ? kGetUpDelayPlayer : kGetUpDelayAi;
}

// Number of presses that break a pop-up: 2 at difficulty 0, 6 at difficulty 2, and 4 otherwise.
// With no game object the difficulty is taken as 1, which gives 4.
int32_t GetPopupMashThreshold()
{
    switch (GetGame() ? GetGame()->GetDifficulty() : 1)
    {
    case 0:
        return kPopupMashBase / 2;
    case 2:
        return kPopupMashBase + kPopupMashBase / 2;
    default:
        return kPopupMashBase;
    }
}

// Gives 0.2 normally and 0.4 underwater.
float GetPopupGravity()
{
    // The zone's swimming flag is its underwater state.
    return kPopupGravity * (GetMap().IsUnderwater() ? 2.0f : 1.0f);
}

// --- Thrown.

void CCHThrownLoop::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    actor->SetGravityModifier(1.0f);
    actor->SetFrictionOverride(kThrownTimedFactor);
}

// The mark changes nothing here, so the flight factors last until the node is left.
void CCHThrownLoop::OnMotionMark(CActor*) {}

void CCHThrownLoop::OnExit(CActor* actor)
{
    if (actor) EndFlightFactors(actor);
}

bool CCHThrownLoop::ChooseNextNode(CActor* actor, const SActorControl*)
{
    if (!actor) return false;
    // The flight goes on only while both hold: the actor is off the ground and still fast enough.
    // Touching down, or losing speed in mid-air, ends it.
    if (IsAirborne(actor) && Speed2(actor) >= kThrownStopSpeed * kThrownStopSpeed) return false;
    OnExit(actor);
    return Choose(actor, kChainSpecial);
}

void CCHThrownLand::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    // Swaps one knocked-down bit for the other; CCHThrownGetup later clears both.
    SetKnockedDownBits(actor, kKnockedDown, kKnockedDownB);
    actor->SetFrictionOverride(kLandTimedFactor);
    // Starts the slide effect's clock at the landing; Update hands this time to PlaySlideDust.
    if (SCombatState* state = actor->GetCombatState()) state->m_handler.m_fSlideEffectTime = GetGameTime();
}

void CCHThrownLand::Update(CActor* actor, const SActorControl*)
{
    if (SCombatState* state = actor ? actor->GetCombatState() : nullptr)
        PlaySlideDust(actor, state->m_handler.m_fSlideEffectTime);
}

void CCHThrownLand::OnMotionMark(CActor* actor)
{
    if (!actor) return;
    const uint32_t owner = actor->GetOwner();
    // While a valid owner still holds the actor, the friction override and the thrower record stay
    // as they are.
    if (owner && IsEntityHandleValid(owner)) return;
    OnExit(actor);
}

void CCHThrownLand::OnExit(CActor* actor)
{
    if (!actor) return;
    actor->SetFrictionOverride(0.0f);
    ClearThrower(actor);
}

// A dead actor never leaves through here. For a living one the order is: wait for the owner to let
// go, then take a held attack, then wait out the get-up delay.
bool CCHThrownLand::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || actor->IsDead()) return false;
    const float since = GetGameTime() - actor->GetNodeEntryTime();
    if (GetActor(actor->GetOwner()) && since > kOwnerWait)
    {
        // The owner has had more than kOwnerWait seconds, so the link is cut by force; any
        // clearing of the owner still pending is cancelled first.
        actor->CancelClearOwner();
        actor->SetOwner(0);
    }
    // Read again because the timeout above may just have set the owner to 0, in which case the
    // actor can move on in this same call.
    const uint32_t owner = actor->GetOwner();
    if (owner && IsEntityHandleValid(owner)) return false;
    CCombatNode* attack = actor->GetChainedNode(kChainAttack);
    // Tests held buttons, so a button pressed before the landing counts too. This way out skips
    // the get-up delay but exists only when the node has an attack chain.
    if (attack && control && (control->m_uHeld & (kActAttack | kActSmash)))
    {
        OnExit(actor);
        actor->SetNextNode(attack);
        return true;
    }
    if (!(since > GetUpDelay(actor))) return false;
    OnExit(actor);
    return Choose(actor, kChainSpecial);
}

void CCHThrownGetup::OnMotionMark(CActor* actor)
{
    if (!actor) return;
    SetKnockedDownBits(actor, 0, kKnockedDown | kKnockedDownB);
    ClearThrower(actor);
}

void CCHThrownGetup::OnExit(CActor* actor)
{
    // Repeats the mark's clean-up, so a get-up cut short before its mark still clears the
    // knocked-down bits and the thrower.
    OnMotionMark(actor);
}

bool CCHThrownHitWall::ChooseNextNode(CActor* actor, const SActorControl*)
{
    if (!actor || IsAirborne(actor)) return false;
    Choose(actor, kChainIdle);
    // Drops just bits 2 and 3 and keeps the rest of the knock state: 0x0F becomes 0x03.
    if (SCombatState* state = actor->GetCombatState()) state->m_uKnockState &= uint8_t(~kThrownCollision);
    return true;
}

// --- Fastball and wall lunge.

void CCHFastball::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (actor) actor->SetGravityModifier(kFastballGravity);
}

void CCHFastball::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    const SVec3 f = Facing(actor);
    // Horizontal speed is rewritten on each update, so neither friction nor a bump slows the
    // flight for long. The vertical part is kept, which lets the reduced gravity bend the path.
    actor->SetVelocity({f.x * kFastballSpeed, f.y * kFastballSpeed, actor->GetVelocity().z});
}

void CCHFastball::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (!actor) return;
    if (CActor* victim = GetActor(other))
        if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(1, actor, victim);
    if (!contact) return;
    const SVec3 normal = CollisionHitGetPoint2(contact);
    const SVec3 f = Facing(actor);
    // The dot product of the facing and the surface normal is -1 when flying straight into a wall
    // and 0 when sliding along it. A value not below kFastballHeadOn is a graze, and the flight
    // continues.
    if (!(f.x * normal.x + f.y * normal.y + f.z * normal.z < kFastballHeadOn)) return;
    // The rebound follows the surface normal and not a mirrored path, so the incoming angle has no
    // effect on it.
    actor->SetVelocity({normal.x * kFastballBounce, normal.y * kFastballBounce, normal.z * kFastballBounce});
    if (CCombatNode* touch = actor->GetChainedNode(kChainTouch)) actor->ChangeNode(touch, true, -1);
}

void CCHFastball::OnMotionMark(CActor* actor)
{
    OnExit(actor);
}

void CCHFastball::OnExit(CActor* actor)
{
    if (actor) EndFlightFactors(actor);
}

bool CCHFastball::ChooseNextNode(CActor* actor, const SActorControl*)
{
    if (!actor || IsAirborne(actor)) return false;
    OnExit(actor);
    return Choose(actor, kChainIdle);
}

void CCHWallLunge::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    actor->SetGravityModifier(kWallLungeGravity);
    const SVec3& v = actor->GetVelocity();
    // Adds lift to the current vertical speed and leaves the horizontal speed alone, so the run-up
    // carries into the lunge.
    actor->SetVelocity({v.x, v.y, v.z + kWallLungeLift});
}

// Turns the actor round at the mark. It searches for a target in the direction opposite to its
// facing, then faces that target, or straight backwards if there is none.
void CCHWallLunge::OnMotionMark(CActor* actor)
{
    if (!actor) return;
    SVec3 reverse = actor->GetAngles();
    reverse.z = WrapAngle(reverse.z + 3.14159265f);
    actor->AcquireTarget(kWallLungeCone, kWallLungeRange, false, true, AnglesToDirection(reverse), actor->GetOrigin(),
                         false);
    CEntity* target = GetEntityChecked(actor->GetAcquiredTarget());
    SVec3 d = target ? SVec3{target->GetOrigin().x - actor->GetOrigin().x, target->GetOrigin().y - actor->GetOrigin().y,
                             target->GetOrigin().z - actor->GetOrigin().z}
                     : SVec3{0.0f, 0.0f, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The length test also guards the division when the target stands exactly at the actor's
    // origin.
    if (target && length > 0.0f)
        actor->SetAnglesNow(DirectionToAngles({d.x / length, d.y / length, d.z / length}));
    else
        actor->SetAnglesNow(reverse);
    OnExit(actor);
}

void CCHWallLunge::Update(CActor*, const SActorControl*) {}

void CCHWallLunge::OnTouch(CActor* actor, uint32_t other, const SCollisionHit*)
{
    if (!actor) return;
    if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(1, actor, GetActor(other));
}

bool CCHWallLunge::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

// --- Pop-ups.

void CCHPopupBase::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    actor->SetFlying(false, false);
    // The counter holds the mash presses of this pop-up; without the reset, a count left from an
    // earlier node would shorten the escape.
    actor->SetCounter(0);
    actor->SetGravityModifier(GetPopupGravity());
}

void CCHPopupBase::Update(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return;
    const SVec3& v = actor->GetVelocity();
    // Pulls down only while the actor is still rising above the ceiling, so a fall is never sped
    // up. Scaling by m_fDt keeps the pull independent of the frame rate.
    if (v.z > 0.0f && actor->GetHeightAboveGround() > kPopupCeiling)
        actor->SetVelocity({v.x, v.y, v.z - kPopupPull * control->m_fDt});
}

// Checks in order: landing, a regular choice once the animation has finished, the mash escape, and
// the time limit. Each way out restores normal gravity first.
bool CCHPopupBase::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    if (!IsAirborne(actor))
    {
        actor->SetGravityModifier(1.0f);
        return Choose(actor, kChainSpecial);
    }
    const float t = actor->GetAnimTime(nullptr, true);
    // The base handler isn't asked before the animation has ended, and its yes counts only if a
    // next node was really set.
    if (t >= 1.0f && CCombatNodeHandler::ChooseNextNode(actor, control) && actor->GetNextNode())
    {
        actor->SetGravityModifier(1.0f);
        return true;
    }
    // Counts new presses and not held buttons, and at most one per call however many buttons go
    // down together. Stunned and computer-controlled actors can't mash free.
    if (t < kPopupMashWindow && control && !actor->IsStunned() && !actor->IsAiControlled() &&
        (control->m_uPressed & kMashButtons))
    {
        actor->SetCounter(actor->GetCounter() + 1);
        actor->SetBufferedPresses(0);
        if (actor->GetCounter() >= GetPopupMashThreshold())
        {
            actor->SetGravityModifier(1.0f);
            return Choose(actor, kChainSpecial2);
        }
    }
    // A node with a time limit pushes the actor out once the limit has run out.
    const CCombatNode* node = actor->GetCurrentNode();
    const float limit = node ? node->GetAbortTime() : 0.0f;
    // A limit of 0 means none. Once it has passed, the actor is shoved off along its facing with
    // extra lift: a level facing of (1, 0, 0) gives (200, 0, 120).
    if (limit > 0.0f && actor->GetNodeStartTime() + limit < GetGameTime())
    {
        const SVec3 f = Facing(actor);
        actor->SetVelocity({f.x * 200.0f, f.y * 200.0f, f.z * 200.0f + 120.0f});
        actor->SetGravityModifier(1.0f);
        return Choose(actor, kChainSpecial);
    }
    return false;
}

void CCHPopupBase::OnExit(CActor* actor)
{
    if (actor) actor->SetGravityModifier(1.0f);
}

void CCHAirSpin::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    actor->SetFlying(false, false);
    actor->SetGravityModifier(GetPopupGravity());
}

bool CCHAirSpin::ChooseNextNode(CActor* actor, const SActorControl*)
{
    if (!actor) return false;
    actor->SetGravityModifier(1.0f);
    // In the air the spin goes on, except underwater, where sinking below kAirSpinWaterEnd already
    // counts as landing.
    if (IsAirborne(actor) && (!GetMap().IsUnderwater() || actor->GetHeightAboveGround() >= kAirSpinWaterEnd))
        return false;
    return Choose(actor, kChainSpecial);
}

void CCHPopupLand::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    actor->SetGravityModifier(1.0f);
    SetKnockedDownBits(actor, kKnockedDown, kKnockedDownB);
}

bool CCHPopupLand::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || actor->IsDead()) return false;
    // Needs a fresh press, unlike CCHThrownLand, which accepts a held button. It skips the get-up
    // delay.
    if (control && (control->m_uPressed & (kActAttack | kActSmash))) return Choose(actor, kChainAttack);
    if (!(GetGameTime() - actor->GetNodeEntryTime() > GetUpDelay(actor))) return false;
    return Choose(actor, kChainSpecial);
}

// Move is tested before smash, so holding both gives the move. Neither waits for the delay; other
// choices do.
bool CCHPopupAttack::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    if (control->m_uHeld & kActMove) return Choose(actor, kChainMove);
    // Without a smash chain a held smash is ignored here, and the check falls through to the timed
    // choice below.
    if (control->m_uHeld & kActSmash)
        if (CCombatNode* smash = actor->GetChainedNode(kChainSmash))
        {
            actor->SetNextNode(smash);
            return true;
        }
    CModelActor* model = actor->GetModelActor();
    const float elapsed = model ? model->GetAnimTime(GetGameTime()) : 0.0f;
    // Without a model the elapsed time stays 0, so the base handler is never asked.
    return elapsed > kPopupAttackDelay && CCombatNodeHandler::ChooseNextNode(actor, control);
}
