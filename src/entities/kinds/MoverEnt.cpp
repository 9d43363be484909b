// The mover: trips out and back, the step that carries riders and pushes what is in the
// way, and the save that finishes a running trip.
#include "entities/kinds/MoverEnt.h"

#include <cmath>

#include "collision/Query.h"
#include "collision/pelox/VecOps.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/Percent16.h"
#include "entities/kinds/TileEnt.h"
#include "entities/World.h"

CEntityFactory<CMoverEntity, CPhysicalEntity> CMoverEntity::s_factory("moverent", "physent");

namespace
{
using Pelox::Add;
using Pelox::Dot;
using Pelox::Scale;
using Pelox::Sub;

constexpr float kDegToRadians = kPi / 180.0f;
constexpr int32_t kMaxRiders = 32;

bool IsZero(const SVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
// The frame's step when it heads for the target and falls short of it; else the rest of
// the way, which ends the trip.
SVec3 ClampStep(const SVec3& step, const SVec3& remaining, bool& ended)
{
    if (Dot(step, remaining) > 0.0f && Dot(step, step) < Dot(remaining, remaining)) return step;
    ended = true;
    return remaining;
}
} // namespace

CMoverEntity::CMoverEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                           const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_vMoveOffset{0.0f, 0.0f, 0.0f},
      m_vRotateOffset{0.0f, 0.0f, 0.0f}, m_vTargetOrigin(m_vOrigin),
      m_vTargetAngles(m_vAngles), m_vTripVelocity{0.0f, 0.0f, 0.0f}, m_vTripAngularVelocity{0.0f, 0.0f, 0.0f},
      m_uMoveDuration(PackPercent16(1.0f)), m_bOnTrip(false)
{
    m_fInactiveDelay = 1.0f;
    m_fStepInterval = 0.0167f;
    SetFlagBit(kFlagSmartEnt, false);
    // Every accepted activation flips the toggled state: set at the start pose.
    SetFlagBit(kFlagToggleOnAct, true);
    // The trip's velocity carries the mover; gravity and air friction take no part.
    SetFlagBit(kFlagNoGravity, true);
    if (def)
    {
        float duration = 1.0f;
        def->GetFloat("moveduration", duration);
        m_uMoveDuration = PackPercent16(duration);
        def->GetVec3("move", m_vMoveOffset.x, m_vMoveOffset.y, m_vMoveOffset.z);
        SVec3 degrees = {0.0f, 0.0f, 0.0f};
        if (def->GetVec3("rotate", degrees.x, degrees.y, degrees.z))
            m_vRotateOffset = Scale(degrees, kDegToRadians);
    }
    m_vTargetOrigin = m_vOrigin;
    m_vTargetAngles = m_vAngles;
}

float CMoverEntity::GetMoveDuration() const
{
    return UnpackPercent16(m_uMoveDuration);
}

bool CMoverEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (m_bOnTrip || !IsZero(m_vVelocity) || !IsZero(m_vAngularVelocity)) return false;
    if (!CPhysicalEntity::Act(activator, silent, cause)) return false;
    const float sign = TestFlag(kFlagToggleState) ? -1.0f : 1.0f;
    const SVec3 m = Scale(m_vMoveOffset, sign);
    const SVec3 r = Scale(m_vRotateOffset, sign);
    m_vTargetOrigin = Add(m_vOrigin, m);
    m_vTargetAngles = Add(m_vAngles, r);
    SetInvulnerable(-1.0f);
    m_bOnTrip = true;
    const float duration = GetMoveDuration();
    // Without a duration the trip ends at once.
    if (!(duration > 0.0f))
    {
        Step(m, r, true);
        return true;
    }
    m_vTripVelocity = Scale(m, 1.0f / duration);
    m_vTripAngularVelocity = Scale(r, 1.0f / duration);
    SetVelocity(m_vTripVelocity);
    SetAngularVelocity(m_vTripAngularVelocity);
    TimedUpdate(-1.0f, false);
    return true;
}

SVec3 CMoverEntity::MoveWithGravity(const SVec3&, const SVec3&, float seconds)
{
    if (!m_bOnTrip) return {0.0f, 0.0f, 0.0f};
    bool ended = false;
    bool turnEnded = false;
    const SVec3 step = ClampStep(Scale(m_vTripVelocity, seconds), Sub(m_vTargetOrigin, m_vOrigin), ended);
    const SVec3 turn =
        ClampStep(Scale(m_vTripAngularVelocity, seconds), Sub(m_vTargetAngles, m_vAngles), turnEnded);
    Step(step, turn, ended && turnEnded);
    // The framework's step keeps the trip velocity; friction never slows a mover.
    if (m_bOnTrip)
    {
        SetVelocity(m_vTripVelocity);
        SetAngularVelocity(m_vTripAngularVelocity);
    }
    return {0.0f, 0.0f, 0.0f};
}

void CMoverEntity::Step(const SVec3& step, const SVec3& turn, bool ended)
{
    if (TestFlag(kFlagNoClip))
        SetOriginAndAngles(Add(m_vOrigin, step), Add(m_vAngles, turn));
    else
    {
        CEntity* riders[kMaxRiders];
        int32_t riderCount = 0;
        uint32_t resting = 0;
        for (GetWorld()->FirstResting(resting, 0, m_uHandle); resting && riderCount < kMaxRiders;
             GetWorld()->NextResting(resting, 0))
            if (CActionEntity* rider = GetActionEntity(resting)) riders[riderCount++] = rider;
        const bool rotates = Dot(turn, turn) > 1e-7f;
        const SVec3 pivot = m_vOrigin;
        auto carry = [&]()
        {
            for (int32_t i = 0; i < riderCount; ++i)
            {
                SVec3 offset = step;
                if (rotates)
                {
                    // The rider's place turns with the mover about its origin; the turn
                    // never pulls a rider down.
                    const SVec3 relative = Scale(Sub(riders[i]->GetOrigin(), pivot), GetScale());
                    SVec3 moved = Sub(RotateByAngles(relative, turn), relative);
                    if (moved.z < 0.0f) moved.z = 0.0f;
                    offset = Add(offset, moved);
                }
                riders[i]->SetOrigin(Add(riders[i]->GetOrigin(), offset));
                riders[i]->OnSupportMoved(this);
            }
        };
        // Riders move first on the way up, so the mover never lifts into them, and after it
        // on the way down, so they never sink into it.
        if (step.z >= 0.0f) carry();
        if (Dot(step, step) > 0.0001f)
        {
            SVec3 actual = step;
            if (CStaticQuery* query = CreateQueryAll(m_uHandle))
            {
                // An entity trace: the zone's floor the mover stands on never blocks it.
                query->CombineWorldEntity(kQueryRemove);
                for (int32_t i = 0; i < riderCount; ++i)
                    query->CombineEntity(kQueryRemove, riders[i]->GetHandle());
                SVec3 allowed, away;
                uint32_t hit = 0;
                if (SweepMove(m_vOrigin, step, allowed, away, hit, query))
                {
                    CActionEntity* blocker = GetActionEntity(hit);
                    if (blocker && !blocker->TestFlag(kFlagNoPush))
                    {
                        if (CGameEntity* pushed = ToGameEntity(blocker))
                            pushed->MoveBy(Sub(step, allowed), nullptr);
                        if (!SweepMove(m_vOrigin, step, allowed, away, hit, query)) allowed = step;
                    }
                    actual = allowed;
                    // A blocked sweep keeps the trip going.
                    ended = false;
                }
                ReleaseQuery(query);
            }
            SetOrigin(Add(m_vOrigin, actual));
        }
        if (rotates)
        {
            // The tiles within reach may hold the turn back; a held turn keeps the trip going.
            const float fraction = TileTurnFraction(turn);
            if (fraction < 0.99f) ended = false;
            SetAngles(Add(m_vAngles, Scale(turn, fraction)));
        }
        if (step.z < 0.0f) carry();
    }
    if (ended) EndTrip();
}

float CMoverEntity::TileTurnFraction(const SVec3& turn)
{
    // The reach is the farthest corner of the mover's box from its origin.
    const SBox& box = *GetBounds();
    float reach = 0.0f;
    for (int32_t corner = 0; corner < 8; ++corner)
    {
        const SVec3 p = {(corner & 1) ? box.m_vMax.x : box.m_vMin.x,
                         (corner & 2) ? box.m_vMax.y : box.m_vMin.y,
                         (corner & 4) ? box.m_vMax.z : box.m_vMin.z};
        const SVec3 d = Sub(p, m_vOrigin);
        reach = std::fmax(reach, Dot(d, d));
    }
    reach = std::sqrt(reach);
    // Every tile whose box lies within the reach.
    uint32_t handles[CWorld::kSlots];
    int32_t count = 0;
    IWorld* world = GetWorld();
    for (int32_t slot = 0; world && slot < CWorld::kSlots; ++slot)
    {
        CEntity* e = world->GetEntityByIndex(slot);
        if (!e || e == this || !IsEntityOfClass(e, CTileEntity::s_factory)) continue;
        const SBox& b = *e->GetBounds();
        bool inside = true;
        for (int32_t corner = 0; corner < 8 && inside; ++corner)
        {
            const SVec3 p = {(corner & 1) ? b.m_vMax.x : b.m_vMin.x, (corner & 2) ? b.m_vMax.y : b.m_vMin.y,
                             (corner & 4) ? b.m_vMax.z : b.m_vMin.z};
            const SVec3 d = Sub(p, m_vOrigin);
            inside = Dot(d, d) <= reach * reach;
        }
        if (inside) handles[count++] = e->GetHandle();
    }
    float fraction = 1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        CGameEntity* tile = ToGameEntity(GetEntity(handles[i]));
        if (!tile || tile == this) continue;
        // Where the turn would take the tile, drawn a little toward the mover's origin.
        const SVec3 relative = Scale(Sub(tile->GetOrigin(), m_vOrigin), GetScale());
        const SVec3 turned = Add(m_vOrigin, RotateByAngles(relative, turn));
        const SVec3 target = Add(Scale(turned, 0.95f), Scale(m_vOrigin, 0.05f));
        const SVec3 move = Scale(Sub(target, tile->GetOrigin()), 1.1f);
        if (Dot(move, move) < 1e-8f) continue;
        const float allowed = tile->TestMove(move);
        if (allowed < fraction) fraction = allowed;
    }
    return fraction < 0.0f ? 0.0f : fraction;
}

void CMoverEntity::EndTrip()
{
    m_bOnTrip = false;
    m_vTripVelocity = m_vTripAngularVelocity = {0.0f, 0.0f, 0.0f};
    Halt();
    SetInvulnerable(0.1f);
}

bool CMoverEntity::SaveState(EntityStateRecord& record)
{
    // The rest of the trip is taken at once, so the save holds its end; nothing is
    // divided by the trip's length, which may be 0.
    if (m_bOnTrip) Step(Sub(m_vTargetOrigin, m_vOrigin), Sub(m_vTargetAngles, m_vAngles), true);
    return CPhysicalEntity::SaveState(record);
}
