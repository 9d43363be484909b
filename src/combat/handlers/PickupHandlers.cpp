// Pickup and carry. The object is the actor's held victim; its carried marks are the grab
// state's carried bits, the second of which makes another pickup refuse it. Every member
// lets go of the object (CActor::ReleaseHeldActor) when its node is left by force.
#include "combat/handlers/PickupHandlers.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "combat/events/GrabSupport.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"

namespace
{
// Scaled by the actor, this height above its origin is used when either hand bone is unavailable.
constexpr float kCarryHeight = 65.0f;
constexpr int32_t kLeftHandBone = 7, kRightHandBone = 8;
constexpr int32_t kPickupSound = 5;
// The carried marks: held, and held by an actor.
constexpr uint8_t kHeldMark = 1u << 2, kHeldByActorMark = 1u << 3;

// Without a style set or an "idle" node the actor stays in its current node.
void ReturnToIdle(CActor* actor)
{
    SStyleSet* set = actor->GetStyleSet();
    CCombatNode* idle = set ? FindNodeByName(*set, handle_str<3>("idle"), actor, nullptr) : nullptr;
    if (idle) actor->ChangeNode(idle, true, -1);
}

void MarkCarried(CEntity* object)
{
    // The shake is stopped only on game entities, but the marks are set on whatever object was
    // passed.
    if (CGameEntity* body = static_cast<CGameEntity*>(AsGameEntity(object))) body->StopShake(true);
    SetGrabBits(object->GetHandle(), kHeldMark | kHeldByActorMark, true);
}

void SetObjectFlag(CEntity* object, int bit)
{
    // The flag words are read, changed in one bit and written back, so the object's other flags
    // survive.
    SEntityFlags flags = object->GetFlags();
    flags.Assign(bit, true);
    object->SetFlagWords(flags);
}

// Places the object while it is there; sends the actor to "idle" when it is gone.
void CarryOrIdle(CActor* actor, float t)
{
    if (CEntity* object = GetCarriedObject(actor))
        PlaceCarriedObject(actor, object, t);
    else
        ReturnToIdle(actor);
}
} // namespace

// Filters by class: a victim that is not a "physent", such as an actor, counts as nothing carried.
// The handlers here find their object through this test, so a destroyed or foreign victim sends
// them to "idle" or makes them skip their work.
CEntity* GetCarriedObject(CActor* actor)
{
    CEntity* object = actor ? GetEntity(actor->GetVictim()) : nullptr;
    return object && IsEntityOfClass(object, "physent") ? object : nullptr;
}

void PlaceCarriedObject(CActor* actor, CEntity* object, float t)
{
    if (!actor || !object) return;
    const SVec3& origin = actor->GetOrigin();
    SVec3 carry = {origin.x, origin.y, origin.z + kCarryHeight * actor->GetScale()};
    SVec3 left, right;
    // Both hands must resolve; the object then hangs from the midpoint between them.
    if (actor->GetBonePosition(kLeftHandBone, left, false, false) &&
        actor->GetBonePosition(kRightHandBone, right, false, false))
        carry = handlers::Scale(handlers::Add(left, right), 0.5f);
    const float now = GetGameTime();
    const SVec3 facing = actor->GetAngles();
    // t runs the lift: 0 is level, 0.5 tilts by about -0.785 and 1 by a quarter turn. The sine and
    // cosine run at different rates, about 2.1 and 3.1 seconds a cycle, so the two sways drift
    // against each other.
    const SVec3 angles = {facing.x, -1.5707963f * t + kPickupSway * std::sin(3.0f * now),
                          facing.z + kPickupSway * std::cos(2.0f * now)};
    SVec3 half;
    object->GetHalfExtents(half);
    // Pushes the object out along its own tilted direction by half its diagonal, so large objects
    // sit further from the hands. Half extents of 3, 4 and 12 give 13 units.
    carry = handlers::Add(carry, handlers::Scale(AnglesToDirection(angles), handlers::Length(half)));
    SVec3 centre;
    object->GetCenter(centre);
    // The point so far is meant for the centre, but SetOrigin takes the origin. If the centre lies
    // 10 above the origin, the origin goes 10 below the point. Both must be read before the object
    // is moved.
    carry = handlers::Add(carry, handlers::Sub(object->GetOrigin(), centre));
    object->SetOrigin(carry);
    if (CGameEntity* body = static_cast<CGameEntity*>(AsGameEntity(object)))
    {
        // Left-over speed would pull the object away from the hands between two placements.
        body->SetVelocity({0.0f, 0.0f, 0.0f});
        body->SetAngles(angles);
        // Carried, it runs no timed move of its own.
        body->ClearMovingToTarget();
    }
}

// --- The grab.

void CCHPickupStart::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    CEntity* object = GetCarriedObject(actor);
    if (!object) return;
    if (GetGrabBits(object->GetHandle()) & kHeldByActorMark)
    {
        // Someone else carries it: the grab plays out without its animation.
        if (params) params->m_uFlags |= SNodeStartParams::kNoMotion;
        // Dropping the victim keeps this actor from acting on the other carrier's object, and
        // makes ChooseNextNode fall back to "idle".
        actor->SetVictim(0);
        actor->SetBufferedPresses(0);
        return;
    }
    // Marked already at the grab, before the lift, so a second actor is refused from this moment.
    MarkCarried(object);
}

void CCHPickupStart::OnExit(CActor* actor)
{
    if (actor) actor->ReleaseHeldActor();
}

bool CCHPickupStart::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    if (!GetCarriedObject(actor))
    {
        ReturnToIdle(actor);
        return false;
    }
    int32_t action = kChainIdle;
    // Reads held buttons, not fresh presses, so a button kept down through the grab still counts.
    // Guard wins over attack, and the stick is looked at only when neither is down.
    const uint32_t held = control ? control->m_uHeld : 0;
    if (held & kActGuard)
        action = kChainGuard;
    else if (held & kActAttack)
        action = kChainAttack;
    else if (control)
    {
        // Uses the yaw alone, so the facing stays flat. Facing along x, the side vector is (0, -1,
        // 0).
        const SVec3 f = AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z});
        const SVec3 side = grab::Cross(f, {0.0f, 0.0f, 1.0f});
        const SVec3 stick = handlers::Add(handlers::Scale(f, control->m_fAdvance), handlers::Scale(side, control->m_fStrafe));
        // The threshold is compared with the squared length: an advance of 0.6 and a strafe of 0.8
        // give 0.36 + 0.64 = 1.
        if (handlers::Dot(stick, stick) > kPickupStickAttack) action = kChainAttack;
    }
    actor->SetNextNode(actor->GetChainedNode(action));
    return true;
}

// --- The lift.

void CCHPickupEasy::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor) return;
    if (CEntity* object = GetCarriedObject(actor))
    {
        // Setting the same marks again changes nothing after a normal grab, and covers an entry
        // that did not come through it.
        MarkCarried(object);
        // With these flags the object neither falls nor collides while it is placed by hand each
        // update.
        SetObjectFlag(object, kFlagNoCollide);
        SetObjectFlag(object, kFlagNoClip);
        SetObjectFlag(object, kFlagNoGravity);
        object->MoveAttached();
    }
    CCombatNodeHandler::OnEnter(actor, control, params);
    grab::PlayDebouncedSound(actor, kPickupSound);
}

void CCHPickupEasy::OnMotionMark(CActor* actor)
{
    CEntity* object = GetCarriedObject(actor);
    CGameEntity* body = object ? static_cast<CGameEntity*>(AsGameEntity(object)) : nullptr;
    if (!body || !body->GetModel()) return;
    body->AttachModelToPlayfield();
    // Passing 1 puts the object straight into its fully lifted pose.
    PlaceCarriedObject(actor, object, 1.0f);
}

void CCHPickupEasy::Update(CActor* actor, const SActorControl*)
{
    // The elapsed share of the lift time is the tilt, so half the time gives half the quarter
    // turn.
    if (actor) CarryOrIdle(actor, (GetGameTime() - actor->GetNodeEntryTime()) / kPickupLiftTime);
}

void CCHPickupEasy::OnExit(CActor* actor)
{
    if (actor) actor->ReleaseHeldActor();
}

// --- Standing and walking with it.

void CCHPickupIdle::OnEnter(CActor*, const SActorControl*, SNodeStartParams*) {}

void CCHPickupIdle::Update(CActor* actor, const SActorControl*)
{
    // Placed anew on each update, since the hands move with the animation.
    if (actor) CarryOrIdle(actor, 1.0f);
}

void CCHPickupIdle::OnExit(CActor* actor)
{
    if (actor) actor->ReleaseHeldActor();
}

void CCHPickupWalk::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor || !control || !params) return;
    uint16_t motion = 0;
    // An index of 255 or more means no table has the animation; the motion id is used only past
    // this test.
    if (actor->FindAnimInTables(params->m_iAnim, &motion) >= 255) return;
    // The motion's natural speed: the distance its root travels over its length.
    float natural = 0.0f;
    if (CModelActor* model = actor->GetModelActor())
    {
        SVec3 root;
        model->GetRootMotionVector(root, motion);
        const float length = model->GetAnimDuration(motion);
        // A root that travels 120 units in 1.5 seconds gives 80 units per second.
        if (length > 0.0f) natural = handlers::Length(root) / length;
    }
    // A motion without root travel walks at the animation table's walk speed.
    if (!(natural > 0.0f)) natural = actor->GetAnimTableParam(0);
    // Must run before the stick is scaled, because the rate is the raw stick amount.
    ApplyMoveAnimRate(actor, control, params, control->m_fStick);
    // Turns the stick from a share into a speed: 0.5 at a natural speed of 80 becomes 40. The
    // caller's control itself is changed, so later readers see the speed.
    MutableControl(control)->m_fStick *= natural;
}

// --- The throw.

void CCHPickupThrow::OnExit(CActor* actor)
{
    if (actor) actor->ReleaseHeldActor();
}
