// Game entity movement: velocities and the move step with friction, sweeps through the
// entity queries, gravity and the ground probe, move targets, the navigation floor a
// resting entity lays, dropping to the floor and the kill height.
#include <cmath>
#include <cstring>

#include "collision/Query.h"
#include "collision/PathGrid.h"
#include "combat/AttackInfo.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "collision/pelox/VecOps.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "script/ScriptSystem.h"
#include "simulator/Simulator.h"

using namespace Pelox;

namespace
{
// Moves game entities in timed steps. TimedUpdate schedules a step unless the entity rests, and
// the step event takes its offset from a reached target, a motion path or the step velocities,
// gives it to MoveWithGravity and asks for the next step. SweepMove shortens a move at what it
// hits, and ProbeGround then finds the support that keeps gravity off. Timed moves store a target,
// set velocities and end through a halt event or HasReachedMoveTarget. Setting a velocity on a
// resting entity lifts its area from the path grid, and Halt lays it again.
constexpr float kRestSquared = 5e-7f;

bool IsNone(const SVec3& v)
{
    const SVec3 none = NoMoveTarget();
    // Compared byte by byte, so nothing but the exact marker counts as no target; a target at zero
    // is a real one.
    return std::memcmp(&v, &none, sizeof(v)) == 0;
}
} // namespace

SVec3 NoMoveTarget()
{
    // The smallest normal float, about 1.18e-38, which a real coordinate is very unlikely to be.
    const uint32_t bits = 0x00800000u;
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return {f, f, f};
}

float GetKillZ()
{
    IGame* game = GetGame();
    // Without a game the height is so low that the fixed -10000 in IsBelowKillHeight decides
    // alone.
    return game ? game->GetReviveValue() : -1e30f;
}

// A flat area level with the box top plus the adjustment, reaching 20 past the box on the high
// sides: a box from 0 to 40 covers 0 to 60.
void GetNavFloorCorners(const CGameEntity& entity, SVec3& low, SVec3& high)
{
    const SBox* box = entity.GetBounds();
    const float top = box->m_vMax.z + entity.GetNavHeightAdjustment();
    low = {box->m_vMin.x, box->m_vMin.y, top};
    high = {box->m_vMax.x + 20.0f, box->m_vMax.y + 20.0f, top};
}

void ApplyFriction(SVec3& out, const SVec3& v, float factor, float minimumSpeed, float seconds)
{
    const float s = Length(v);
    if (s == 0.0f)
    {
        out = v;
        return;
    }
    // Slow movers lose speed as if they went at minimumSpeed, so they come to a full stop. With a
    // factor of 0.5, a minimum of 50 and 0.1 seconds, 100 drops by 5 to 95 and 10 drops by 2.5 to
    // 7.5. The clamp at 0 keeps friction from reversing the motion.
    const float kept = std::fmax(s - std::fmax(s, minimumSpeed) * factor * seconds, 0.0f);
    out = Scale(v, kept / s);
}

void CGameEntity::SetVelocity(const SVec3& velocity)
{
    // Tests the velocity held so far, not the new one: setting zero on a resting entity lifts its
    // area as well, and Halt has to lay it again.
    if (Dot(m_vStepVelocity, m_vStepVelocity) < kRestSquared && !TestFlag(kFlagNoStep) && IsRegistered())
    {
        SVec3 low, high;
        GetNavFloorCorners(*this, low, high);
        GetPathGrid().UnblockArea(low, high);
    }
    // The step velocity is what the next step moves by; each step then reloads it from
    // m_vVelocity, so both are set for the change to count at once.
    m_vVelocity = m_vStepVelocity = velocity;
}

void CGameEntity::SetAngularVelocity(const SVec3& velocity)
{
    if (Dot(m_vStepAngularVelocity, m_vStepAngularVelocity) < kRestSquared && !TestFlag(kFlagNoStep) &&
        IsRegistered())
    {
        SVec3 low, high;
        GetNavFloorCorners(*this, low, high);
        GetPathGrid().UnblockArea(low, high);
    }
    m_vAngularVelocity = m_vStepAngularVelocity = velocity;
}

void CGameEntity::AddAngularVelocity(const SVec3& velocity)
{
    SetAngularVelocity(Add(m_vAngularVelocity, velocity));
}

// Returns true when a step was scheduled by this call, false when the entity rests or a pending
// step is soon enough. A negative delay means the usual interval scaled by game time.
bool CGameEntity::TimedUpdate(float delay, bool force)
{
    const float now = GetGameTime();
    if (delay < 0.0f) delay = GetGame()->GetEffectiveTimeScale() * m_fStepInterval;
    const bool onPath = m_pMotionPath && m_fPathStart > 0.0f;
    // A path is sampled without delay, so a step waiting for later is dropped.
    if (onPath)
    {
        delay = 0.0f;
        m_moveEvent.Cancel();
    }
    // Both pairs must be near zero, since the step velocities run one step behind the others.
    const bool resting = Dot(m_vVelocity, m_vVelocity) < kRestSquared &&
                         Dot(m_vAngularVelocity, m_vAngularVelocity) < kRestSquared &&
                         Dot(m_vStepVelocity, m_vStepVelocity) < kRestSquared &&
                         Dot(m_vStepAngularVelocity, m_vStepAngularVelocity) < kRestSquared;
    // An unsupported entity under gravity is not at rest even with no velocity, as it has yet to
    // fall.
    if (!force && !onPath && resting && (TestFlag(kFlagNoGravity) || GetSupport()))
    {
        if (!(m_uState2 & kS2SpinHeld) && IsSpinning() && m_fSpinEnd < 0.0f) StopSpin(false, false);
        return false;
    }
    if (Dot(m_vStepAngularVelocity, m_vStepAngularVelocity) > kRestSquared)
    {
        delay = 0.0f;
        m_moveEvent.Cancel();
    }
    // A pending step that comes no later than the wanted one is kept. At time 10 with a delay of
    // 0.2, one due at 10.1 stays and one due at 10.5 is replaced.
    if (m_moveEvent.IsPending() && m_moveEvent.GetPendingTime() - (now + delay) <= 1e-6f) return false;
    // The next step measures its time from here, so time spent at rest does not turn into
    // distance.
    m_fLastStepTime = now;
    // A later call supersedes the pending step.
    return RescheduleEntityEvent(this, &m_moveEvent, delay);
}

void CGameEntity::OnEvent(const EMoveOne&)
{
    const float now = GetGameTime();
    const float dt = now - m_fLastStepTime;
    // Without an earlier step time there is no duration to move by; the step just notes the time
    // and goes on.
    if (dt > 0.0f && m_fLastStepTime > 0.0f)
    {
        if (!TestFlag(kFlagNoGravity))
            ApplyFriction(m_vVelocity, m_vVelocity, GetMap().GetAirFriction(), 50.0f, dt);
        SVec3 offset, turn;
        if (HasReachedMoveTarget())
        {
            Halt();
            if (m_arrivalSignal.value()) GetPythonGameInterface().Signal(m_arrivalSignal.c_str());
            // Closes the remaining distance in this step. It must be read before the target is
            // reset below, and it is still swept, so an obstacle can stop it short.
            offset = Sub(m_vMoveTargetPosition, m_vOrigin);
            turn = Sub(m_vMoveTargetAngles, m_vAngles);
            m_vMoveTargetPosition = m_vMoveTargetAngles = NoMoveTarget();
            m_fMovePositionTolerance = m_fMoveAngleTolerance = 0.0f;
        }
        else if (IsOnMotionPath())
        {
            // The path places the entity itself; the mover only probes and stores.
            SampleMotionPath();
            offset = turn = {0.0f, 0.0f, 0.0f};
        }
        else
        {
            // Uses the velocity from before this step's friction; the slowed one takes over in the
            // lines below.
            offset = Scale(m_vStepVelocity, dt);
            turn = Scale(m_vStepAngularVelocity, dt);
        }
        m_vStepVelocity = m_vVelocity;
        m_vStepAngularVelocity = m_vAngularVelocity;
        MoveWithGravity(offset, turn, dt);
    }
    m_fLastStepTime = now;
    TimedUpdate(-1.0f, false);
}

bool CGameEntity::IsMoveScheduled() const
{
    return m_moveEvent.IsPending() && m_moveEvent.GetPendingTime() >= GetGameTime();
}

// Stops the motion and cancels a pending halt, but leaves target, tolerances and signal alone;
// those who finish a move clear the target themselves.
void CGameEntity::Halt()
{
    m_haltEvent.Cancel();
    m_uState1 = static_cast<uint8_t>(m_uState1 & ~kS1MovingToTarget);
    SetVelocity({0.0f, 0.0f, 0.0f});
    SetAngularVelocity({0.0f, 0.0f, 0.0f});
    if (!TestFlag(kFlagNoStep) && IsRegistered())
    {
        SVec3 low, high;
        GetNavFloorCorners(*this, low, high);
        // The setters lift the area just for an entity that was resting, so it is lifted here in
        // any case before being laid at the present place.
        GetPathGrid().UnblockArea(low, high);
        GetPathGrid().BlockArea(low, high);
    }
}

bool CGameEntity::ScheduleHalt(float delay)
{
    return RescheduleEntityEvent(this, &m_haltEvent, delay < 0.0f ? 0.0f : delay);
}

void CGameEntity::OnEvent(const EHaltOne&)
{
    Halt();
}

// Tells whether the move hit something and how far it may go. normal, contact and hitOut are
// written on a hit alone, so a caller must not read them after false.
bool CGameEntity::SweepMove(const SVec3& start, const SVec3& delta, SVec3& allowed, SVec3& away,
                            uint32_t& hitEntity, CStaticQuery* query, SVec3* normal, SVec3* contact,
                            SCollisionHit* hitOut)
{
    SVec3 centre;
    GetCenter(centre);
    // start is an origin but the trace runs from the centre. With the origin at height 0 and the
    // centre at 36, a start at 16 traces from 52.
    const SVec3 from = Add(start, Sub(centre, m_vOrigin));
    SCollisionHit* hit = nullptr;
    bool found;
    if (query)
    {
        PrepareSweepQuery(query);
        found = TraceEntityQuery(m_uHandle, m_uOwner, from, delta, hit, *query);
    }
    else
        found = TraceEntityQueryFiltered(m_uHandle, m_uOwner, from, delta, hit, true);
    if (!found || !hit)
    {
        allowed = delta;
        away = {0.0f, 0.0f, 0.0f};
        hitEntity = 0;
        return false;
    }
    const SCollisionHit record = *hit;
    allowed = Sub(record.m_vPosition, from);
    away = CollisionHitGetPoint2(&record);
    // A hit can return true with entity 0, when the record names no valid entity.
    hitEntity = IsEntityHandleValid(record.m_uEntity) ? record.m_uEntity : 0;
    if (normal) *normal = CollisionHitGetNormal(&record);
    if (contact) *contact = CollisionHitGetPosition(&record);
    if (hitOut) *hitOut = record;
    return true;
}

// Returns the share of the offset covered: stopped after 4 of 10 gives 0.4. The angles are added
// without a sweep.
float CGameEntity::Move(const SVec3& offset, const SVec3& angles, CStaticQuery* query)
{
    float fraction = 1.0f;
    SVec3 allowed = offset;
    if (!TestFlag(kFlagNoClip))
    {
        SVec3 away;
        uint32_t hit = 0;
        SweepMove(m_vOrigin, offset, allowed, away, hit, query);
        // The tiny term avoids dividing by zero; a swept zero offset therefore returns 0, while
        // with no clip it returns 1.
        fraction = Length(allowed) / (Length(offset) + 1e-16f);
    }
    SetOriginAndAngles(Add(m_vOrigin, allowed), Add(m_vAngles, angles));
    return fraction;
}

float CGameEntity::MoveBy(const SVec3& offset, CStaticQuery* query)
{
    return Move(offset, {0.0f, 0.0f, 0.0f}, query);
}

float CGameEntity::TestMove(const SVec3& delta)
{
    if (TestFlag(kFlagNoClip)) return 1.0f;
    SVec3 allowed, away;
    uint32_t hit = 0;
    SweepMove(m_vOrigin, delta, allowed, away, hit, nullptr);
    return Length(allowed) / (Length(delta) + 1e-16f);
}

bool CGameEntity::OnlyTurnsInPlace(const SVec3& offset)
{
    // Nothing moves it but the turn, and it rests on something that is still there: the
    // sweep would allow the zero move and the probe would find the same ground.
    return offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f &&
           Dot(m_vVelocity, m_vVelocity) < kRestSquared &&
           Dot(m_vStepVelocity, m_vStepVelocity) < kRestSquared && !IsOnMotionPath() && GetSupport() &&
           IsEntityHandleValid(GetSupport());
}

SVec3 CGameEntity::MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds)
{
    SVec3 origin = m_vOrigin;
    SVec3 away = {0.0f, 0.0f, 0.0f};
    if (OnlyTurnsInPlace(offset))
    {
        SetOriginAndAngles(origin, Add(m_vAngles, angles));
        return away;
    }
    if (TestFlag(kFlagNoClip))
        origin = Add(origin, offset);
    else
    {
        CStaticQuery* query = CreateQueryAll(m_uHandle);
        SVec3 allowed = offset;
        uint32_t hit = 0;
        if (SweepMove(m_vOrigin, offset, allowed, away, hit, query))
        {
            // What was hit ends the motion, and the spin too unless it is held. The turn for this
            // step is still applied below.
            if (!(m_uState2 & kS2SpinHeld)) StopSpin(true, false);
            Halt();
        }
        ReleaseQuery(query);
        origin = Add(origin, allowed);
    }
    SetOriginAndAngles(origin, Add(m_vAngles, angles));
    // Probed after the placing, because the support at the new place decides about gravity.
    ProbeGround();
    if (IsOnMotionPath() || TestFlag(kFlagNoGravity) || GetSupport()) return away;
    const float* g = GetMap().GetGravityVector();
    // Takes effect from the next step on: a pull of -100 over 0.1 seconds adds -10 to the
    // velocity.
    SetVelocity(Add(m_vVelocity, Scale({g[0], g[1], g[2]}, seconds)));
    return away;
}

bool CGameEntity::ProbeGround()
{
    SVec3 centre, half;
    GetCenter(centre);
    GetHalfExtents(half);
    // Reaches 5 below the bottom of the box, so a half height of 36 probes 41 down from the
    // centre.
    const SVec3 below = {centre.x, centre.y, centre.z - (half.z + 5.0f)};
    SCollisionHit* hit = nullptr;
    if (TraceOneShot(m_uHandle, centre, below, {0.0f, 0.0f, 0.0f}, hit) && hit)
    {
        const SCollisionHit record = *hit;
        SetSupport(IsEntityHandleValid(record.m_uEntity) ? record.m_uEntity : 0);
        const uint8_t surface = CollisionHitGetSurface(&record);
        SetGroundInfo(m_vOrigin.z - record.m_vPosition.z, record.m_vNormal, &surface);
        return true;
    }
    SetSupport(0);
    // -10000 stands for no ground found, with a normal pointing straight up.
    SetGroundInfo(-10000.0f, {0.0f, 0.0f, 1.0f}, nullptr);
    return false;
}

void CGameEntity::SetGroundInfo(float height, const SVec3& normal, const uint8_t* surface)
{
    m_uGroundMaterial = surface ? *surface : 0;
    m_vGroundNormal = normal;
    m_fHeightAboveGround = height;
}

void CGameEntity::MoveTo(const SVec3& position, const char* signal, float positionTolerance)
{
    MoveToPose(position, m_vAngles, signal, positionTolerance, 0.0f);
}

// Stores the target without starting any motion. With both tolerances zero, HasReachedMoveTarget
// never reports an arrival; a null or empty signal clears the former one.
void CGameEntity::MoveToPose(const SVec3& position, const SVec3& angles, const char* signal,
                             float positionTolerance, float angleTolerance)
{
    m_vMoveTargetPosition = position;
    m_vMoveTargetAngles = angles;
    m_fMovePositionTolerance = positionTolerance;
    m_fMoveAngleTolerance = angleTolerance;
    m_arrivalSignal = signal && *signal ? handle_str<0>(signal) : handle_str<0>();
}

void CGameEntity::MoveOverTime(const SVec3& position, float duration, const char* signal,
                               float positionTolerance)
{
    MoveTo(position, signal, positionTolerance);
    // A move with no time to take arrives at once rather than divide by the duration.
    if (!(duration > 0.0f)) return ArriveNow();
    m_uState1 |= kS1MovingToTarget;
    // 100 units in 4 seconds give a velocity of 25. It must be set before TimedUpdate, which would
    // otherwise find the entity at rest and schedule nothing.
    SetVelocity(Scale(Sub(position, m_vOrigin), 1.0f / duration));
    TimedUpdate(-1.0f, false);
    // Stops the entity when the time is up, even if the target's tolerance was not met.
    ScheduleHalt(duration);
}

void CGameEntity::MoveToPoseOverTime(const SVec3& position, const SVec3& angles, float duration,
                                     const char* signal, float positionTolerance, float angleTolerance)
{
    MoveToPose(position, angles, signal, positionTolerance, angleTolerance);
    if (!(duration > 0.0f)) return ArriveNow();
    SetVelocity(Scale(Sub(position, m_vOrigin), 1.0f / duration));
    // A plain difference, so going from 0 to 6 turns through all 6 and not the shorter way round.
    SetAngularVelocity(Scale(Sub(angles, m_vAngles), 1.0f / duration));
    m_uState1 |= kS1MovingToTarget;
    TimedUpdate(-1.0f, false);
    ScheduleHalt(duration);
}

void CGameEntity::TurnOverTime(const SVec3& angles, float duration, const char* signal, float angleTolerance)
{
    MoveToPose(m_vOrigin, angles, signal, 0.0f, angleTolerance);
    if (!(duration > 0.0f)) return ArriveNow();
    m_uState1 |= kS1MovingToTarget;
    SetAngularVelocity(Scale(Sub(angles, m_vAngles), 1.0f / duration));
    TimedUpdate(-1.0f, false);
    ScheduleHalt(duration);
}

// Goes to the target without a sweep, so obstacles do not hold it back, unlike an arrival in the
// step event.
void CGameEntity::ArriveNow()
{
    const SVec3 position = m_vMoveTargetPosition, angles = m_vMoveTargetAngles;
    Halt();
    SetOriginAndAngles(position, angles);
    if (m_arrivalSignal.value()) GetPythonGameInterface().Signal(m_arrivalSignal.c_str());
    m_vMoveTargetPosition = m_vMoveTargetAngles = NoMoveTarget();
    m_fMovePositionTolerance = m_fMoveAngleTolerance = 0.0f;
}

bool CGameEntity::HasMoveTarget() const
{
    return !IsNone(m_vMoveTargetPosition);
}

bool CGameEntity::HasReachedMoveTarget()
{
    if (m_fMovePositionTolerance == 0.0f && m_fMoveAngleTolerance == 0.0f) return false;
    // A squared distance: a move without a position tolerance still has to be within 100 units of
    // its target.
    float limit = 10000.0f;
    if (m_fMovePositionTolerance != 0.0f)
    {
        limit = m_fMovePositionTolerance;
        if (!TestFlag(kFlagNoClip))
        {
            SVec3 half;
            GetHalfExtents(half);
            // The tolerance is in squared units as well. A tolerance of 4 with half extents 3, 4
            // and 0 gives 4 + 25 = 29, so the entity arrives within about 5.4 units.
            limit += Dot(half, half);
        }
    }
    const SVec3 apart = Sub(m_vOrigin, m_vMoveTargetPosition);
    if (!(Dot(apart, apart) < limit)) return false;
    if (m_fMoveAngleTolerance != 0.0f &&
        !(Length(Sub(m_vAngles, m_vMoveTargetAngles)) < m_fMoveAngleTolerance))
        return false;
    m_uState1 = static_cast<uint8_t>(m_uState1 & ~kS1MovingToTarget);
    // Cleared so that one arrival is reported once.
    m_fMovePositionTolerance = m_fMoveAngleTolerance = 0.0f;
    return true;
}

void CGameEntity::SetLocalBox(const SVec3& minimum, const SVec3& maximum)
{
    m_localBox = {minimum, maximum};
    m_uState2 = static_cast<uint8_t>(m_uState2 & ~kS2SpinFits);
    const float v[6] = {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z};
    // Crossed corners or a value that is not finite make the box unusable.
    bool bad = minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z;
    for (float f : v)
        bad = bad || !std::isfinite(f);
    if (bad)
    {
        // Far away, so that the entity neither spins nor collides where it stands.
        m_localBox = {{1e28f, 1e28f, 1e28f}, {1.1e28f, 1.1e28f, 1.1e28f}};
        m_uState2 = static_cast<uint8_t>(m_uState2 & ~kS2SpinPossible);
    }
    else
    {
        const float dx = maximum.x - minimum.x, dy = maximum.y - minimum.y, dz = maximum.z - minimum.z;
        m_uState2 |= kS2SpinFits;
        m_fBoxArea = dy * dz + dz * dx + dy * dx;
        const float half = m_fBoxArea * 0.5f;
        // A box may spin when no edge exceeds 72 and no face is larger than the other two
        // together. 40 by 40 by 10 has faces of 1600, 400 and 400, and 1600 is over half of 2400,
        // so it is too flat; a cube of 40 passes.
        if (dx > 72.0f || dy > 72.0f || dz > 72.0f || dz * dx > half || dy * dx > half || dy * dz > half)
            m_uState2 = static_cast<uint8_t>(m_uState2 & ~(kS2SpinFits | kS2SpinPossible));
    }
    CommitOrigin();
    if (m_fActDistance == 0.0f)
    {
        SVec3 h;
        GetHalfExtents(h);
        m_fActDistance = 1.5f * std::fmax(h.x, h.y);
    }
}

void CGameEntity::OnSpawned()
{
    if (TestFlag(kFlagNoStep)) return;
    SVec3 low, high;
    GetNavFloorCorners(*this, low, high);
    const char* name = m_name.c_str();
    if (name &&
        (std::strstr(name, "icebridge") || std::strstr(name, "magmabridge") || std::strstr(name, "tkbridge")))
    {
        // Entities with these names cover just the box itself, without the extra 20 on the high
        // sides.
        const SBox* box = GetBounds();
        low = {box->m_vMin.x, box->m_vMin.y, high.z};
        high = {box->m_vMax.x, box->m_vMax.y, high.z};
    }
    GetPathGrid().BlockArea(low, high);
}

// The level picks the work: below 3 the entity is moved down, from 2 up the support and ground are
// recorded, so 2 does both and 3 merely looks 5 down without moving.
void CGameEntity::DropToFloor(int32_t level)
{
    if (TestFlag(kFlagNoClip) || TestFlag(kFlagNoGravity) || GetSupport()) return;
    SVec3 centre;
    GetCenter(centre);
    // Starts a little higher, so that a floor the entity already touches lies under the sweep.
    SVec3 start = {m_vOrigin.x, m_vOrigin.y, m_vOrigin.z + 1.5f};
    SVec3 allowed, away, normal, contact;
    uint32_t hit = 0;
    CStaticQuery* query = CreateQueryAll(m_uHandle);
    bool found = SweepMove(start, {0.0f, 0.0f, level < 3 ? -125.0f : -5.0f}, allowed, away, hit, query,
                           &normal, &contact);
    // allowed.z is negative on the way down. No floor within 120 calls for a long sweep of 1250,
    // and none within 1200 of that removes the entity.
    if (level < 3 && (!found || -allowed.z > 120.0f))
    {
        // Kept in start, because the final place is start plus the allowed move.
        start = {m_vOrigin.x, m_vOrigin.y, m_vOrigin.z + 5.0f};
        found = SweepMove(start, {0.0f, 0.0f, -1250.0f}, allowed, away, hit, query, &normal, &contact);
        if (!found || -allowed.z > 1200.0f)
        {
            ReleaseQuery(query);
            Remove(nullptr, 0.0f, false);
            SetFlag(kFlagNoClip, true);
            MoveAttached();
            SetFlag(kFlagNoCollide, true);
            MoveAttached();
            return;
        }
    }
    ReleaseQuery(query);
    if (level < 3) SetOriginNow(Add(start, allowed));
    if (level >= 2 && found)
    {
        SetSupport(hit);
        SetGroundInfo(m_vOrigin.z - contact.z, normal, nullptr);
    }
}

uint32_t& CGameEntity::GetRecentAttacker(uint32_t& out, float)
{
    out = 0;
    return out;
}

uint32_t* CGameEntity::GetCreditRef()
{
    static uint32_t s_none;
    // Reset at each call, so a value written through the pointer does not reach the next caller.
    s_none = 0;
    return &s_none;
}

void CGameEntity::KillByFall()
{
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.fDamage = 1000000.0f;
    attack.uDamageMods = 0xE0200000u;
    // A fall during a simulator course is never survived.
    if (GetSimulator().IsCourseActive()) OnFellOut(false);
    uint32_t attacker = 0;
    // The kill is credited to an attacker of the last 2 seconds, then to the credit reference,
    // then to one of the last 30 seconds. The entity itself does not count and leaves no attacker.
    GetRecentAttacker(attacker, 2.0f);
    if (!IsEntityHandleValid(attacker)) attacker = *GetCreditRef();
    if (!IsEntityHandleValid(attacker)) GetRecentAttacker(attacker, 30.0f);
    if (attacker == m_uHandle) attacker = 0;
    attack.hAttacker = attacker;
    if (CPhysicalEntity* physical = AsPhysicalEntity(this))
        physical->ReceiveDamage(attack, false, true, true);
    else
        ReceiveDamage(&attack);
}

bool CGameEntity::IsBelowKillHeight(const SVec3& position)
{
    return position.z < -10000.0f || position.z < GetKillZ();
}

// Position changes just for a deep fall. With a kill height of -500, anything under -860 is held
// at -860 over the present x and y with its velocity cleared; shallower positions pass unchanged.
void CGameEntity::ApplyKillHeight(SVec3& position)
{
    if (!IsBelowKillHeight(position)) return;
    const float killZ = GetKillZ();
    IEntityFactory* inventoryType = FindRegisteredFactory("inventoryent");
    const bool inventory = inventoryType && IsEntityOfClass(this, *inventoryType);
    if (inventory) Act(nullptr, false, nullptr);
    if (position.z < killZ - 360.0f)
    {
        CPhysicalEntity* physical = AsPhysicalEntity(this);
        // A hero without health that has fallen this deep is taken out of view.
        if (physical && GetTeam() == kFlagTeamHero && TestFlag(kFlagInView) &&
            physical->GetHealth() <= 0.0f && !(m_uState1 & kS1DetachedActor))
        {
            SetFlag(kFlagDistanceCull, false);
            SetFlag(kFlagInView, false);
            SetVisible(false);
        }
        m_vVelocity = m_vStepVelocity = {0.0f, 0.0f, 0.0f};
        position = {m_vOrigin.x, m_vOrigin.y, killZ - 360.0f};
    }
    // Registered entities die of the fall through the damage path, while inventory and
    // unregistered ones are simply removed.
    if (IsRegistered() && !inventory)
        KillByFall();
    else
        Remove(nullptr, 0.0f, false);
}

void CGameEntity::PushOutOf(CEntity* other)
{
    if (!other) return;
    CGameEntity* held = ToGameEntity(other);
    if (held && (held->GetState2() & kS2Telekinesis)) return;
    CStaticQuery* query = CreateQueryAll(m_uHandle);
    const SVec3 entry = m_vOrigin;
    SVec3 mine, theirs;
    GetCenter(mine);
    other->GetCenter(theirs);
    // Jumps to the other's centre and sweeps back toward its own, so that it ends on the near side
    // of whatever the sweep meets.
    SetOrigin(Add(m_vOrigin, Sub(theirs, mine)));
    Move(Sub(mine, theirs), {0.0f, 0.0f, 0.0f}, query);
    SVec3 a, b;
    GetHalfExtents(a);
    other->GetHalfExtents(b);
    const float e = std::fmax(a.x, a.y);
    // An entity wider than the other also feels its way along x and y. With e at 20 and a wall 5
    // away on the low side, it goes to -5, 35 and 15, which leaves room to the wall. The last
    // sweep heads back to the entry point.
    if (e > std::fmax(b.x, b.y))
    {
        const SVec3 zero = {0.0f, 0.0f, 0.0f};
        Move({-e, 0.0f, 0.0f}, zero, query);
        Move({2.0f * e, 0.0f, 0.0f}, zero, query);
        Move({-e, 0.0f, 0.0f}, zero, query);
        Move({0.0f, -e, 0.0f}, zero, query);
        Move({0.0f, 2.0f * e, 0.0f}, zero, query);
        Move(Sub(entry, m_vOrigin), zero, query);
    }
    ReleaseQuery(query);
}

void CGameEntity::RaiseBoxTop()
{
    // The room above is swept from 16 over the origin, as the lowering sweeps: an entity
    // standing on the floor would find the floor under it in the way. The sweep ends with
    // the top 30 above where it is.
    const SVec3 start = {m_vOrigin.x, m_vOrigin.y, m_vOrigin.z + 16.0f};
    SVec3 allowed, away;
    uint32_t hit = 0;
    // Something overhead keeps the box as it was and ends the motion instead.
    if (SweepMove(start, {0.0f, 0.0f, 14.0f}, allowed, away, hit, nullptr))
    {
        if (!(m_uState2 & kS2SpinHeld)) StopSpin(true, false);
        Halt();
        return;
    }
    m_localBox.m_vMax.z += 30.0f;
    m_uState2 |= kS2BoxRaised;
    CommitOrigin();
}

void CGameEntity::LowerBoxTop()
{
    // Without the bit there are no 30 units to take off.
    if (!(m_uState2 & kS2BoxRaised)) return;
    m_localBox.m_vMax.z -= 30.0f;
    m_uState2 = static_cast<uint8_t>(m_uState2 & ~kS2BoxRaised);
    // Committed before the sweep, so that it runs with the lower box.
    CommitOrigin();
    const SVec3 start = {m_vOrigin.x, m_vOrigin.y, m_vOrigin.z + 16.0f};
    SVec3 allowed, away;
    uint32_t hit = 0;
    // Sweeps from 16 above to 14 below the origin, so an entity with nothing beneath it is set
    // down by up to 14.
    if (SweepMove(start, {0.0f, 0.0f, -30.0f}, allowed, away, hit, nullptr))
    {
        if (!(m_uState2 & kS2SpinHeld)) StopSpin(true, false);
        Halt();
    }
    SetOrigin(Add(start, allowed));
    // The entity may have come down, so its support and ground height are found anew.
    ProbeGround();
}

void CGameEntity::UpdatePhysics()
{
    ProbeGround();
    CommitOrigin();
}
