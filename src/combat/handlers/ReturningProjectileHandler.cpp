// The returning projectile handler: finding the thrower's projectile, steering, homing
// and the catch.
#include "combat/handlers/ReturningProjectileHandler.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatHandlerData.h"
#include "combat/handlers/HandlerActorState.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/ReturningProjectileEnt.h"
#include "game/session/Game.h"

using namespace handlers;

namespace
{
constexpr float kCos45 = 0.70710678f;
constexpr float kStickSteer = 0.1f;

CReturningProjectileEntity* AsReturning(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CReturningProjectileEntity::s_factory)
               ? static_cast<CReturningProjectileEntity*>(entity)
               : nullptr;
}

// The actor's projectile when it is a returning projectile with attack data.
CReturningProjectileEntity* OwnProjectile(CActor* actor)
{
    const SHandlerActorSideState* state = GetHandlerSideState(actor);
    CReturningProjectileEntity* projectile = state ? AsReturning(GetEntity(state->m_uProjectile)) : nullptr;
    return projectile && projectile->HasAttackInfo() ? projectile : nullptr;
}

// Dereferences without a check, so call it only once HasAttackInfo has been confirmed, as
// OwnProjectile and FindOwnProjectile do.
SProjectileData& Data(CReturningProjectileEntity* projectile)
{
    return *projectile->GetData();
}
} // namespace

bool FindOwnProjectile(CActor* actor, CReturningProjectileData* record)
{
    if (!actor || !record) return false;
    CStaticQuery* query = CreateQueryOfClassName("returningprojectileent");
    if (!query) return false;
    CStaticOrder* order = CreateOrder(*query, CSortOrder());
    CReturningProjectileEntity* newest = nullptr;
    float newestLaunch = 0.0f;
    for (int32_t i = 0; order && i < order->GetCount(); ++i)
    {
        CReturningProjectileEntity* projectile = AsReturning(order->GetEntity(i));
        if (!projectile || projectile->GetOwner() != actor->GetHandle()) continue;
        // A projectile without attack data counts as launched at 0, so one with a later launch
        // time wins over it.
        const float launch = projectile->HasAttackInfo() ? Data(projectile).m_fLaunchTime : 0.0f;
        // On equal times the later entry wins: launches of 4.0, 6.5 and 6.5 select the third.
        if (!newest || launch >= newestLaunch)
        {
            newest = projectile;
            newestLaunch = launch;
        }
    }
    ReleaseOrder(order);
    ReleaseQuery(query);
    // Failure leaves the record, the side state and the victim untouched, so Update simply
    // searches again on its next call.
    if (!newest) return false;
    if (SHandlerActorSideState* state = GetHandlerSideState(actor))
        state->m_uProjectile = newest->GetHandle();
    actor->SetVictim(newest->GetHandle());
    record->m_fMaxSpeed = newest->GetReturnSpeed();
    return true;
}

void CCHReturningProjectile::Update(CActor* actor, const SActorControl* control)
{
    CReturningProjectileData* record = actor ? g_returningProjectileData.Get(actor->GetHandle()) : nullptr;
    if (!record || !control) return;
    const SHandlerActorSideState* state = GetHandlerSideState(actor);
    // A fresh record (a new throw, or the old record given to another actor) knows no
    // speed yet: steering with it would stop the projectile dead.
    if (!state->m_uProjectile || !IsEntityHandleValid(state->m_uProjectile) || !(record->m_fMaxSpeed > 0.0f))
        FindOwnProjectile(actor, record);
    // Looked up after the search, which may just have changed the stored handle.
    CReturningProjectileEntity* projectile = OwnProjectile(actor);
    if (!projectile) return;
    SProjectileData& data = Data(projectile);
    // Only the outward flight is steered; once the projectile is returning, its velocity is left
    // alone here and the actor is not turned either.
    if (!data.Test(3, SProjectileData::kSteerable) || data.Test(3, SProjectileData::kReturning)) return;

    const float now = GetGameTime();
    const SVec3 velocity = projectile->GetVelocity();
    // The stick's deflection stays in the length, so half a stick gives half the acceleration:
    // 3000 * 0.5 over 0.02 s adds 30 to the speed.
    SVec3 direction = Scale(control->m_vMoveDir, control->m_fStick);
    float acceleration = kSteerAcceleration;
    // With the stick at rest, or during the pause, the thrust follows the current heading and
    // brings the projectile up to speed. One that has almost stopped has no heading to normalize
    // and keeps the stick's direction.
    if ((control->m_fStick < kStickSteer || now < record->m_fSteerPauseEnd) &&
        Dot(velocity, velocity) > 0.01f)
        direction = Scale(velocity, 1.0f / Length(velocity));

    if (data.Test(3, SProjectileData::kTouched))
    {
        data.Set(3, SProjectileData::kTouched, false);
        // Only a contact that cost more than half the speed pauses steering: with a maximum of
        // 1000, 400 pauses and 600 does not. The direction for this frame is already chosen, so
        // the pause takes effect from the next update and lets the rebound carry on.
        if (Length(velocity) < 0.5f * record->m_fMaxSpeed) record->m_fSteerPauseEnd = now + kSteerPause;
    }
    SVec3 centre;
    projectile->GetCenter(centre);
    // The search starts at the projectile and looks along its steering direction; the result is
    // then read back from the actor.
    actor->AcquireTarget(kCos45, kHomingRange, false, true, direction, projectile->GetOrigin(), false);
    CEntity* target = GetEntity(actor->GetAcquiredTarget());
    if (target && target->GetHandle() != projectile->GetOwner())
    {
        SVec3 extents, targetCentre;
        projectile->GetHalfExtents(extents);
        target->GetCenter(targetCentre);
        SCollisionHit* hit = nullptr;
        // The sweep uses the projectile's own extents and must hit the target itself. Anything
        // else in between leaves the stick in control.
        if (TraceOneShot(projectile->GetHandle(), centre, targetCentre, extents, hit) &&
            CollisionHitGetEntity(hit) == target)
        {
            direction = UnitOr(Sub(targetCentre, centre), direction);
            // Large enough to bend the path almost at once. Over 0.02 s it adds 2000, so a
            // velocity of (1000, 0) with the target along y becomes (1000, 2000), which the cap of
            // 1000 below cuts to about (447, 894).
            acceleration = kHomingAcceleration;
        }
    }

    SVec3 next = Add(velocity, Scale(direction, acceleration * control->m_fDt));
    const float speed = Length(next);
    // Limits the length and keeps the direction; a slower projectile is not raised to the maximum
    // here.
    if (speed > record->m_fMaxSpeed && speed > 0.0f) next = Scale(next, record->m_fMaxSpeed / speed);
    projectile->SetVelocity(next);

    // A node that locks the actor's angles keeps it from turning toward the projectile.
    if (actor->GetCurrentNode() && actor->GetCurrentNode()->IsLockAngles()) return;
    SVec3 offset = Sub(projectile->GetOrigin(), actor->GetOrigin());
    // Within one unit the direction to the projectile means little, so the actor keeps its facing.
    if (Dot(offset, offset) <= 1.0f) return;
    actor->SendFloatMessage(DirectionToAngles(offset).z);
}

bool CCHReturningProjectile::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    CReturningProjectileData* record = g_returningProjectileData.Get(actor->GetHandle());
    CReturningProjectileEntity* projectile = record ? OwnProjectile(actor) : nullptr;
    // The projectile is gone or was never found: there is nothing to wait for, so the node ends
    // without regard to its animation.
    if (!projectile)
    {
        CCombatNode* next = actor->GetChainedNode(kChainSpecial);
        actor->SetNextNode(next ? next : actor->FindNode("idle"));
        actor->SetVictim(0);
        return true;
    }
    CCombatNode* catchNode = actor->GetChainedNode(kChainSpecial);
    if (catchNode && projectile->IsReturning())
    {
        const SVec3 v = projectile->GetVelocity();
        const float speed = Length(v);
        const SVec3 d = Sub(projectile->GetOrigin(), actor->GetOrigin());
        const float flat = std::sqrt(d.x * d.x + d.y * d.y);
        // Flat distance over full speed estimates the time to arrival. At 80 units and speed 1000
        // that is 0.08 s, under kCatchTime, so the catch starts; at 150 units it waits.
        if (speed > 0.0f && flat / speed < kCatchTime)
        {
            actor->SetNextNode(catchNode);
            actor->SetVictim(0);
            return true;
        }
    }
    // Until the animation has played through, only the catch or a lost projectile can end the
    // node.
    if (actor->GetAnimTime(nullptr, false) < 1.0f) return false;
    if (!CCombatNodeHandler::ChooseNextNode(actor, control)) return false;
    const SVec3 v = projectile->GetVelocity();
    // Steering ends with this node, so the projectile is sent on at its full speed along its
    // present heading. The test avoids dividing by a zero length.
    if (Dot(v, v) > 0.0f) projectile->SetVelocity(Scale(v, record->m_fMaxSpeed / Length(v)));
    actor->SetVictim(0);
    return true;
}

void CCHReturningProjectile::OnExit(CActor* actor)
{
    // FindOwnProjectile made the projectile the actor's victim. Clearing it here too covers exits
    // that did not go through ChooseNextNode.
    if (actor) actor->SetVictim(0);
}
