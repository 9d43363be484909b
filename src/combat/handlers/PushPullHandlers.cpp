// The push and pull handlers, the stick's choice of move and the couple's drag.
#include "combat/handlers/PushPullHandlers.h"

#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatHandlerData.h"
#include "combat/handlers/HandlerActorState.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/InteractEnt.h"
#include "entities/kinds/InventoryEnt.h"
#include "game/session/Game.h"
#include "gap/Math.h"
#include "powerups/StatCache.h"

using namespace handlers;

namespace
{
// World units per second before SpeedFactor. DragPair multiplies it by the frame time, so at
// factor 1 a 0.05 s frame asks for 2 units.
constexpr float kMoveSpeed = 40.0f;
constexpr float kBreakoutSlide = 200.0f;
constexpr float kStickDead = 0.3f;
// Compared with the stick direction's share along the forward and side axes. Forward is tested
// first, so a direction with 0.7 on both axes pushes and does not slide.
constexpr float kAxisLimit = 0.5f;
constexpr float kStepHeight = 1.0f;
// A displacement for one call, not a speed: unlike the moves in DragPair it is not multiplied by
// the frame time.
constexpr float kSettleDrop = -50.0f;
constexpr float kAnchorSlack = 3.0f;
// Applied to squared lengths, so the pair may stand about 1.118 times the offset length apart: an
// offset of 40 holds up to roughly 44.7.
constexpr float kTogetherSlack = 1.25f;

float FrameTime()
{
    IGame* game = GetGame();
    return game ? game->GetFrameTime() : 0.0f;
}

CPhysicalEntity* HeldObject(CActor* actor)
{
    return actor ? GetPhysicalEntity(actor->GetHeldEntity()) : nullptr;
}

float ExtentLength(CEntity* entity)
{
    SVec3 extents;
    entity->GetHalfExtents(extents);
    return Length(extents);
}

float SpeedFactor(CActor* actor)
{
    StatCache* cache = actor->GetStatCache();
    const float factor = cache ? cache->GetSpeedFactor() : 1.0f;
    // The lower bound keeps a negative factor from turning a push into a pull; the upper one caps
    // a move at twice its base speed.
    return std::clamp(factor, 0.0f, 2.0f);
}

void SetBrainFollow(CActor* actor, bool on)
{
    if (actor->GetBrain()) GetAi().SetBrainTeamFollow(actor->GetBrain(), on);
}

// The node the current node chains for the action, stored as the next; true when one.
bool ChainTo(CActor* actor, int32_t action)
{
    CCombatNode* node = actor->GetChainedNode(action);
    if (!node) return false;
    actor->SetNextNode(node);
    return true;
}

// The horizontal move in the object's own frame, normalized.
SVec3 IntoObjectFrame(CEntity* object, const SVec3& move)
{
    // Rotates by minus the yaw. With the object turned 90 degrees, c is 0 and s is 1, so a world
    // move of (0, 1) becomes (1, 0) in its frame.
    const float yaw = object->GetAngles().z;
    const float c = std::cos(yaw), s = std::sin(yaw);
    return UnitOr({move.x * c + move.y * s, -move.x * s + move.y * c, 0.0f}, {1.0f, 0.0f, 0.0f});
}
} // namespace

void MoveEntityStepped(CPhysicalEntity* entity, const SVec3& vector, float h)
{
    if (!entity) return;
    const SVec3 start = entity->GetOrigin();
    const SVec3 angles = entity->GetAngles();
    const float dt = FrameTime();
    // Lifting first lets the sideways move clear a ledge lower than h; the equal drop afterwards
    // sets the entity down on it or back on the floor.
    entity->PhysicsMove({0.0f, 0.0f, h}, dt);
    entity->PhysicsMove(vector, dt);
    entity->PhysicsMove({0.0f, 0.0f, -h}, dt);
    // Only a net rise is tested. From z 10 with h 1, ending at 10.8 stands and ending at 11.5
    // returns to the start, while a drop of any depth is kept, which the settling move in
    // CCHPushPullMoving::Update relies on.
    if (entity->GetOrigin().z - start.z > h)
    {
        entity->SetOriginAndAngles(start, angles);
        entity->UpdatePhysics();
    }
    // Runs on both paths, so a turn picked up during the three physics moves never stays on the
    // entity.
    entity->SetAngles(angles);
}

bool DragPair(const SVec3& move, const SVec3& offset, CPhysicalEntity* leader, CPhysicalEntity* follower,
              bool reversed, bool* moved)
{
    // Cleared before the null checks, so a caller that gets false back still reads a defined
    // value.
    if (moved) *moved = false;
    if (!leader || !follower) return false;
    const SVec3 before = leader->GetOrigin();
    // A move this small skips all motion, but the distance test at the end still decides whether
    // the couple holds.
    if (move.x * move.x + move.y * move.y > 0.001f)
    {
        GetAi().RegisterThreat(leader->GetHandle(), 2.0f * ExtentLength(leader), 2.0f * FrameTime());
        const float dt = FrameTime();
        MoveEntityStepped(leader, {move.x * dt, move.y * dt, 0.0f}, kStepHeight);
        if (!reversed)
        {
            // The follower is sent to its place beside the leader's actual new position, not moved
            // by the same step. A blocked leader therefore does not get overrun, and a gap left by
            // earlier frames is closed. Height is left out, so each body keeps its own footing.
            const SVec3 target = Add(leader->GetOrigin(), offset);
            const SVec3 toTarget = Sub(target, follower->GetOrigin());
            MoveEntityStepped(follower, {toTarget.x, toTarget.y, 0.0f}, kStepHeight);
            // The leader gives back what the follower's collision did not cover.
            const SVec3 back = Sub(follower->GetOrigin(), target);
            // Example: the leader goes from x 0 to 2 with an offset of -40, so the target is -38.
            // If the follower stops at -39, back is -1 and the leader returns to 1, which restores
            // the 40 between them.
            MoveEntityStepped(leader, {back.x, back.y, 0.0f}, kStepHeight);
        }
    }
    const SVec3 shift = Sub(leader->GetOrigin(), before);
    // Measured after the give-back, so a pair whose follower is fully blocked counts as not moved.
    // The squared limit means a net shift of more than 0.1 units.
    if (moved) *moved = Dot(shift, shift) > 0.01f;
    // The follower was not moved in this mode and may be far away, so the distance test would not
    // apply.
    if (reversed) return true;
    const SVec3 apart = Sub(leader->GetOrigin(), follower->GetOrigin());
    return Dot(apart, apart) <= kTogetherSlack * Dot(offset, offset);
}

// Does more than choose: it turns the actor, moves the pair for this frame and updates the
// object's sound and effect. Calling it twice in a frame would move the pair twice.
int32_t ChoosePushPullAction(CActor* actor, const SActorControl* control, EPushPullMode mode)
{
    // The telekinesis slide moves the actor's victim; the couple the object it holds.
    CPhysicalEntity* object =
        mode == EPushPullMode::kReversed && actor ? GetPhysicalEntity(actor->GetVictim()) : HeldObject(actor);
    CPushPullData* record = object ? g_pushPullData.Get(actor->GetHandle()) : nullptr;
    // Without an object, a lock-on record or input, the neutral action comes back and nothing is
    // turned or moved.
    if (!object || !record || !control) return kChainSpecial;

    // The actor faces the object along the nearest world axis.
    const SVec3 axis = SnapToAxisDirection(Sub(object->GetOrigin(), actor->GetOrigin()));
    // Must come before the transform is read, because forward and side below are taken from the
    // snapped facing.
    actor->SetAngles(DirectionToAngles(axis));

    Gap::Math::igMatrix44f transform;
    actor->GetTransform(transform);
    const Gap::Math::igVec3f row = transform.getRow(0);
    const SVec3 forward = UnitOr({row.x, row.y, 0.0f}, axis);
    // Forward turned a quarter counterclockwise: (1, 0) gives (0, 1). A positive s therefore
    // slides toward this side.
    const SVec3 side = {-forward.y, forward.x, 0.0f};
    const float f = Dot(control->m_vMoveDir, forward);
    const float s = Dot(control->m_vMoveDir, side);
    const bool breakout = mode == EPushPullMode::kBreakout;
    const bool pushOnly = mode == EPushPullMode::kPushOnly;
    const float slide = breakout ? kBreakoutSlide : kMoveSpeed;

    int32_t action = kChainSpecial;
    SVec3 move = {0.0f, 0.0f, 0.0f};
    // Recorded at lock-on as actor minus object, so as it stands it gives the actor's place when
    // the object leads.
    SVec3 offset = {record->m_vLockOffset.x, record->m_vLockOffset.y, 0.0f};
    bool actorLeads = false;
    if (control->m_fStick > kStickDead)
    {
        if (f >= kAxisLimit && !breakout)
        {
            move = Scale(forward, kMoveSpeed);
            action = kChainSpecial2;
        }
        else if (f <= -kAxisLimit && !breakout && !pushOnly)
        {
            move = Scale(forward, -kMoveSpeed);
            action = kChainSpecial3;
            // In a pull the actor leads, so the offset must point from actor to object. A lock
            // offset of (-40, 0) becomes (40, 0); unturned, it would send the object to the
            // actor's other side.
            offset = Scale(offset, -1.0f);
            actorLeads = true;
        }
        else if (s > kAxisLimit && !pushOnly)
        {
            move = Scale(side, slide);
            action = kChainSpecial4;
        }
        else if (s < -kAxisLimit && !pushOnly)
        {
            move = Scale(side, -slide);
            action = kChainSpecial5;
        }
    }
    // A factor of 0 leaves the chosen action in place but gives DragPair a zero move, so the pair
    // stands still.
    move = Scale(move, SpeedFactor(actor));

    // The reach of the block's face holds for an actor at the block; a telekinesis slide
    // moves it from afar.
    CInteractEntity* interact = AsInteractEntity(object);
    SVec3 anchor, anchorDir;
    if (interact && mode != EPushPullMode::kReversed &&
        interact->GetInteractionPoint(anchor, anchorDir, actor->GetHandle()))
    {
        SVec3 extents;
        actor->GetHalfExtents(extents);
        const SVec3 d = Sub(actor->GetOrigin(), anchor);
        const float reach = extents.y + kAnchorSlack;
        // Leaves before anything moves once the actor is out of reach of the face. With extents.y
        // of 12 the limit is 15 units from the anchor.
        if (Dot(d, d) > reach * reach) return kChainIdle;
    }

    bool moved = false;
    // The neutral action skips the drag, so moved stays false and the sound and effect are stopped
    // below.
    if (action != kChainSpecial)
    {
        if (interact) interact->SpawnInteractEffect(object->GetOrigin());
        const bool reversed = mode == EPushPullMode::kReversed;
        CPhysicalEntity* leader = actorLeads ? static_cast<CPhysicalEntity*>(actor) : object;
        CPhysicalEntity* follower = actorLeads ? object : static_cast<CPhysicalEntity*>(actor);
        // A couple that has come apart ends in the idle action, although this frame's movement has
        // already been applied.
        if (!DragPair(move, offset, leader, follower, reversed, &moved)) action = kChainIdle;
    }
    if (interact)
    {
        if (moved)
        {
            interact->StartLoopSound(object->GetOrigin());
            if (Dot(move, move) > 0.001f && interact->GetRecord())
                interact->GetRecord()->m_vOffsetDir = IntoObjectFrame(object, move);
        }
        else
        {
            interact->StopLoopSound();
            interact->StopInteractEffect();
        }
    }
    return action;
}

// --- The handlers.

bool CCHPushPull::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    if (!IsActionHeld(control, kActGuard)) return CCombatNodeHandler::ChooseNextNode(actor, control);
    return ChainTo(actor, kChainSpecial);
}

// Undoes what begin and lock-on set up: the push lock, the no-push flag, the record and the
// brain's team following. CCHPushPullEnd also calls it at its motion mark; from then on
// ChoosePushPullAction finds no record and stays neutral.
void CCHPushPull::OnExit(CActor* actor)
{
    if (!actor) return;
    if (CPhysicalEntity* object = HeldObject(actor)) object->SetVelocity({0.0f, 0.0f, 0.0f});
    if (SHandlerActorSideState* state = GetHandlerSideState(actor)) state->m_bPushLock = false;
    actor->SetVictim(0);
    actor->SetEntityFlag(kFlagNoPush, false);
    g_pushPullData.Remove(actor->GetHandle());
    if (CInteractEntity* interact = AsInteractEntity(GetEntity(actor->GetHeldEntity())))
        interact->StopLoopSound();
    SetBrainFollow(actor, true);
}

void CCHPushPullBegin::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    GetAi().RegisterThreat(actor->GetHandle(), 2.0f * ExtentLength(actor), 0.2f);
    // Turned off for the length of the interaction; OnExit turns it on again.
    SetBrainFollow(actor, false);
}

void CCHPushPullLockon::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    CPushPullData* record = g_pushPullData.Get(actor->GetHandle());
    CPhysicalEntity* object = HeldObject(actor);
    // Lock-on does not create the record. Without one, or without a held object, neither the flags
    // nor the offset are set.
    if (!record || !object) return;
    if (SHandlerActorSideState* state = GetHandlerSideState(actor)) state->m_bPushLock = true;
    actor->SetEntityFlag(kFlagNoPush, true);
    record->m_vLockOffset = Sub(actor->GetOrigin(), object->GetOrigin());
}

// Shared by the three moving handlers, which differ only in the mode they pass. Releasing GUARD
// gives the choice to the base class, and no pair is moved.
bool CCHPushPullMoving::ChooseMoving(CActor* actor, const SActorControl* control, EPushPullMode mode)
{
    if (!actor) return false;
    if (!IsActionHeld(control, kActGuard)) return CCombatNodeHandler::ChooseNextNode(actor, control);
    return ChainTo(actor, ChoosePushPullAction(actor, control, mode));
}

bool CCHPushPullMoving::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return ChooseMoving(actor, control, EPushPullMode::kNormal);
}

bool CCHPushPullBreakoutMoving::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return ChooseMoving(actor, control, EPushPullMode::kBreakout);
}

bool CCHPushMoving::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return ChooseMoving(actor, control, EPushPullMode::kPushOnly);
}

void CCHPushPullMoving::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    if (CPhysicalEntity* object = HeldObject(actor))
    {
        // Lets the object sink to the ground each update, for instance after being pushed over an
        // edge, since the drag itself has no vertical part.
        MoveEntityStepped(object, {0.0f, 0.0f, kSettleDrop}, kStepHeight);
    }
    else if (CCombatNode* idle = actor->FindNode("idle"))
    {
        // The held object is gone, so the node is left at once. The return matters because the
        // rest of the update belongs to a node that is no longer current.
        actor->ChangeNode(idle, true, -1);
        return;
    }
    // What lies underfoot is picked up by the actor walking over it.
    const SBox bounds = actor->GetLocalBounds();
    // Half the width along x: bounds from -16 to 16 give a radius of 16.
    const float radius = 0.5f * (bounds.m_vMax.x - bounds.m_vMin.x);
    CStaticQuery* query = CreateQueryOfClassName("inventoryent");
    if (!query) return;
    query->FilterSphere(actor->GetOrigin(), radius, 0, false);
    CStaticOrder* order = CreateOrder(*query, CSortOrder());
    for (int32_t i = 0; order && i < order->GetCount(); ++i)
        if (CPhysicalEntity* item = AsPhysicalEntity(order->GetEntity(i))) item->OnTouch(actor);
    // The order was built from the query, so it is released first.
    ReleaseOrder(order);
    ReleaseQuery(query);
}
