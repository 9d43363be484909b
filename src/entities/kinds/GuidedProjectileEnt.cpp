// The guided missile: its keys, the launch, the target search and the steering step.
#include "entities/kinds/GuidedProjectileEnt.h"

#include <cmath>

#include "actors/Actor.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

// Flies a projectile toward a target it finds itself. The constructor reads the definition's keys
// into the inherited projectile data; Launch then sets the start time, speed and first target.
// From there each MoveWithGravity step turns the angles, rebuilds the velocity along them and
// passes on to the base step. SelectTarget serves both launch and flight and leaves its choice in
// m_uGuidedTarget, a handle that is resolved anew at each step because the target may vanish. The
// launch time must be set before a search, since the targeting window is measured from it.
CEntityFactory<CGuidedProjectileEntity, CProjectileEntity> CGuidedProjectileEntity::s_factory("guidedprojectileent",
                                                                                              "projectileent");

namespace
{
float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
SVec3 Normalized(const SVec3& v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? SVec3{v.x / l, v.y / l, v.z / l} : v;
}
// An entity that is no actor counts as alive for as long as it exists; an actor needs health left
// or the undying state.
bool CountsAsAlive(CEntity* entity)
{
    CActor* actor = AsActor(entity);
    if (!entity) return false;
    return !actor || actor->GetHealth() > 0.0f || actor->IsUndying();
}
} // namespace

void GuidedTurnShares(float rate, float crazyTime, float secondsToTarget, float elapsed, float& home, float& wander)
{
    home = rate;
    wander = 0.0f;
    if (!(crazyTime > 0.0f)) return;
    const float c = crazyTime < secondsToTarget ? crazyTime : secondsToTarget;
    float k = c > 0.0f ? elapsed / c : 1.0f;
    k = k < 0.05f ? 0.05f : (k > 1.0f ? 1.0f : k);
    wander = (1.0f - k) * rate;
    home = k * rate;
}

CGuidedProjectileEntity::CGuidedProjectileEntity(uint32_t handle, const char* name, IEntityDef* def,
                                                 const SVec3& origin, const SVec3& angles)
    : CProjectileEntity(handle, name, def, origin, angles)
{
    if (m_pData && def) ReadGuidedKeys(def);
}

void CGuidedProjectileEntity::ReadGuidedKeys(IEntityDef* def)
{
    SProjectileData& d = *m_pData;
    // The result of the read is kept, as TakeLaunchSpeed lets the launcher's speed in only when
    // the definition named none.
    d.m_bOwnMaxSpeed = def->GetShort("maxSpeed", d.m_sMaxSpeed);
    if (def->GetShort("accel", d.m_sAcceleration)) d.Set(2, SProjectileData::kAccelGiven, true);
    bool force = d.Test(2, SProjectileData::kForceTargetSel);
    def->GetBool("force_target_sel", force);
    d.Set(2, SProjectileData::kForceTargetSel, force);
    float degrees = 0.0f;
    if (def->GetFloat("maxTurnRate", degrees)) d.m_fMaxTurnRate = degrees * 3.14159265f / 180.0f;
    def->GetShort("maxTargetingDist", d.m_sMaxTargetingDistance);
    // The key is the full width of the cone, stored as the cosine of its half so that SelectTarget
    // can compare it with a dot product directly: 90 degrees becomes cos 45, about 0.707. A wider
    // cone has a smaller cosine.
    if (def->GetFloat("maxTargetingAngle", degrees)) d.m_fTargetingCone = std::cos(0.5f * degrees * 3.14159265f / 180.0f);
    int16_t crazy = 0;
    // Negative times become 0 before the unsigned cast, which would turn -1 into 65535.
    if (def->GetShort("crazyMovementTime", crazy)) d.m_uCrazyMovementTime = uint16_t(crazy < 0 ? 0 : crazy);
    float targetTime = 0.0f;
    // The key is a delay; it is stored as a point in game time, which Launch and MoveWithGravity
    // compare with the clock.
    if (def->GetFloat("targettime", targetTime)) d.m_fTargetTime = targetTime + GetGameTime();
    if (def->GetBoolDefault("launchedfromscript", false))
    {
        d.Set(2, SProjectileData::kLaunchedFromScript, true);
        d.m_fLaunchTime = GetGameTime();
        SetVelocity({300.0f, 0.0f, 0.0f});
        // Set after the targeting angle was read, so it replaces that key. A half-angle of 3
        // radians is about 172 degrees, which leaves out just the directions almost straight
        // behind.
        d.m_fTargetingCone = std::cos(3.0f);
        ScheduleFxSpawn(0.0f);
        TimedUpdate(-1.0f, false);
    }
    d.Set(2, SProjectileData::kRandomTargets, def->GetBoolDefault("randomtargets", false));
    d.Set(3, SProjectileData::kUseVictim, def->GetBoolDefault("usevictim", false));
}

void CGuidedProjectileEntity::Launch()
{
    if (!m_pData) return;
    SProjectileData& d = *m_pData;
    const float now = GetGameTime();
    d.m_fLaunchTime = now;
    const SVec3 aim = AnglesToDirection(m_vAngles);
    // With an acceleration given the missile starts at rest and MoveWithGravity builds the speed
    // up; otherwise it has full speed at once.
    const float speed = d.Test(2, SProjectileData::kAccelGiven) ? 0.0f : float(d.m_sMaxSpeed);
    SetVelocity({aim.x * speed, aim.y * speed, aim.z * speed});
    CActor* owner = GetActor(m_uOwner);
    // The owner's living target is taken over unless the definition forces a search of its own.
    // That search waits for the target time, while the takeover does not.
    if (!d.Test(2, SProjectileData::kForceTargetSel) && owner && CountsAsAlive(owner) &&
        CountsAsAlive(GetEntity(owner->GetTarget())))
        d.m_uGuidedTarget = owner->GetTarget();
    else if (now >= d.m_fTargetTime)
        SelectTarget();
    if (CEntity* target = GetEntity(d.m_uGuidedTarget); CountsAsAlive(target))
    {
        SVec3 from, to;
        GetCenter(from);
        target->GetCenter(to);
        const SVec3 toTarget = Normalized({to.x - from.x, to.y - from.y, to.z - from.z});
        // Only a target within 10 degrees of the aim (0.1745 radians) is faced at once; a wider
        // angle is left to the turn rate. The velocity still follows the old aim until the next
        // motion step rebuilds it.
        if (Dot(toTarget, aim) > std::cos(0.17453294f)) SetAngles(DirectionToEuler(toTarget));
    }
}

// An early exit leaves the old target in place, but a search that runs always overwrites it, with
// 0 when nobody fits.
bool CGuidedProjectileEntity::SelectTarget()
{
    if (!m_pData) return false;
    SProjectileData& d = *m_pData;
    CActor* owner = GetActor(m_uOwner);
    const bool heroes = d.Test(2, SProjectileData::kLaunchedFromScript) || (owner && owner->TestFlag(kFlagTeamEnemy));
    const int32_t wanted = heroes ? kFlagTeamHero : kFlagTeamEnemy;
    // The entity the owner holds is taken without any test of window, distance or cone.
    if (d.Test(3, SProjectileData::kUseVictim) && owner && CountsAsAlive(GetEntity(owner->GetHeldEntity())))
    {
        d.m_uGuidedTarget = owner->GetHeldEntity();
        return true;
    }
    // Time left in the targeting window: a window of 5 opened at 100 has 3 left at 102. The same
    // value bounds the search sphere, as nothing beyond speed times that time is considered.
    const float t = float(d.m_sTargetingWindow) + d.m_fLaunchTime - GetGameTime();
    if (t <= 0.0f) return false;
    CStaticQuery* query = CreateQueryOfClassName("actor");
    if (!query) return false;
    if (m_uOwner) query->CombineEntity(kQueryRemove, m_uOwner);
    if (!GetGameSwitches().bFriendlyFire) query->CombineTypeBits(kQueryKeep, wanted);
    // The current living target is taken out, so a new search has to settle on somebody else.
    if (CountsAsAlive(GetEntity(d.m_uGuidedTarget))) query->CombineEntity(kQueryRemove, d.m_uGuidedTarget);
    SVec3 centre;
    GetCenter(centre);
    query->FilterSphere(centre, float(d.m_sMaxSpeed) * t, 0, true);
    const SVec3 aim = AnglesToDirection(m_vAngles);
    uint32_t first = 0, best = 0;
    float bestDistance = 999999.9f;
    if (CStaticOrder* order = CreateOrder(*query, CSortByDotProduct(centre, aim, 7)))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CActor* candidate = AsActor(order->GetEntity(i));
            if (!candidate || !CountsAsAlive(candidate) || candidate->IsDead()) continue;
            SVec3 at;
            candidate->GetCenter(at);
            const SVec3 to = {at.x - centre.x, at.y - centre.y, at.z - centre.z};
            const float distance = std::sqrt(Dot(to, to));
            if (distance > float(d.m_sMaxTargetingDistance) || Dot(Normalized(to), aim) < d.m_fTargetingCone) continue;
            // Keeps the first candidate that passed distance and cone, in the sorted order, as the
            // fallback when none of them is on the screen.
            if (!first) first = candidate->GetHandle();
            // Only candidates on the screen compete; each draws 0 or 1, and a draw of 1 lets a
            // "randomtargets" missile take it at once.
            SVec3 screen;
            if (!GetCamera().ProjectPoint(candidate->GetOrigin(), 40.0f, &screen)) continue;
            const int32_t draw = RandomInt(0, 1, true);
            if (d.Test(2, SProjectileData::kRandomTargets) && draw == 1)
            {
                best = candidate->GetHandle();
                break;
            }
            if (!best || distance < bestDistance)
            {
                best = candidate->GetHandle();
                bestDistance = distance;
            }
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    d.m_uGuidedTarget = best ? best : first;
    return d.m_uGuidedTarget != 0;
}

// The order matters: homing and wandering change the angles first, then a lost target is replaced,
// and last the velocity is rebuilt from the angles for the base step.
SVec3 CGuidedProjectileEntity::MoveWithGravity(const SVec3& offset, const SVec3& turn, float dt)
{
    if (!m_pData) return CProjectileEntity::MoveWithGravity(offset, turn, dt);
    SProjectileData& d = *m_pData;
    const float now = GetGameTime();
    float home = d.m_fMaxTurnRate, wander = 0.0f;
    CEntity* target = GetEntity(d.m_uGuidedTarget);
    const bool live = CountsAsAlive(target);
    if (live)
    {
        SVec3 v = m_vVelocity;
        // A missile nearly at rest has no usable speed, so its unit heading stands in and the
        // speed counts as 1, which keeps the time to the target finite.
        if (Dot(v, v) < 0.001f) v = AnglesToDirection(m_vAngles);
        const float s = std::sqrt(Dot(v, v));
        SVec3 from, to;
        GetCenter(from);
        target->GetCenter(to);
        const SVec3 gap = {to.x - from.x, to.y - from.y, to.z - from.z};
        const float seconds = s > 0.0f ? std::sqrt(Dot(gap, gap)) / s : 0.0f;
        GuidedTurnShares(d.m_fMaxTurnRate, float(d.m_uCrazyMovementTime), seconds, now - d.m_fLaunchTime, home, wander);
        // Aim where the target will be when the missile gets there.
        SVec3 lead = to;
        if (CGameEntity* moving = AsGameEntity(target) ? static_cast<CGameEntity*>(target) : nullptr)
        {
            const SVec3& tv = moving->GetVelocity();
            // Takes the target's velocity as constant: at distance 600 and speed 300 the flight
            // lasts 2 seconds, so a target moving at 50 is aimed at 100 units ahead.
            lead = {to.x + tv.x * seconds, to.y + tv.y * seconds, to.z + tv.z * seconds};
        }
        const SVec3 desired = DirectionToEuler({lead.x - from.x, lead.y - from.y, lead.z - from.z});
        SVec3 angles;
        SteerAnglesToward(angles, m_vAngles, desired, {home, home, home}, dt, {0.0f, 0.0f, 0.0f});
        SetAngles(angles);
    }
    else
        wander = d.m_fMaxTurnRate;
    // Without a crazy time a missile that lost its target flies straight on; with one, it spends
    // the whole turn rate on wandering.
    if (d.m_uCrazyMovementTime > 0)
    {
        SVec3 random = {RandomSigned(true), RandomSigned(true), RandomFloatRange(0.0f, 0.1f, true)};
        // A draw of length 0.1 or less gives no clear direction, so x is set to 1 instead.
        random = Dot(random, random) > 0.01f ? Normalized(random) : SVec3{1.0f, random.y, random.z};
        SVec3 angles;
        SteerAnglesToward(angles, m_vAngles, DirectionToEuler(random), {wander, wander, wander}, dt,
                          {0.0f, 0.0f, 0.0f});
        SetAngles(angles);
    }
    if (!live)
    {
        // The dead handle is dropped even when no new search is allowed. A target found here is
        // steered at from the next step on, since this step's turning is done.
        d.m_uGuidedTarget = 0;
        if (d.Test(2, SProjectileData::kRetarget) && now > d.m_fTargetTime) SelectTarget();
    }
    float s = std::sqrt(Dot(m_vVelocity, m_vVelocity));
    if (d.Test(2, SProjectileData::kAccelGiven))
    {
        s += float(d.m_sAcceleration) * dt;
        if (s > float(d.m_sMaxSpeed)) s = float(d.m_sMaxSpeed);
    }
    const SVec3 along = AnglesToDirection(m_vAngles);
    // Without this the missile would turn its body but keep its old path.
    SetVelocity({along.x * s, along.y * s, along.z * s});
    return CProjectileEntity::MoveWithGravity(offset, turn, dt);
}
