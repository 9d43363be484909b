// The projectile's motion step: orbiting, sticking, homing, gravity, the sweep, contact,
// bouncing and passing through, the threat warning and the trail.
#include <cmath>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "collision/pelox/VecOps.h"
#include "core/Random.h"
#include "entities/GameEntity.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "render/Model.h"
#include "render/scenelib/BoneQueries.h"

namespace
{
using Pelox::Add;
using Pelox::Cross;
using Pelox::Dot;
using Pelox::Scale;
using Pelox::Sub;

// The bones a projectile sticks at: pelvis, the two spine bones, the neck and the toes.
constexpr int32_t kStickBones[] = {2, 3, 4, 5, 9, 10};

// The victim's bone in world space: its skeleton's answer, else the bone's fixed offset
// on the victim's model.
bool VictimBoneMatrix(const CEntity& victim, int32_t bone, Gap::Math::igMatrix44f& out)
{
    // The model reference can be null, in which case the victim has no bones and the answer is
    // false; callers then fall back to the victim's centre.
    const CSafePtr<IModel>* model = GetEntityModelRef(victim.GetHandle());
    return model && (GetBoneMatrixById(*model, uint32_t(bone), out, 0, 0) ||
                     GetBoneMatrixById(*model, uint32_t(bone), out, 1, 1));
}

Gap::Math::igMatrix44f PoseMatrix(const SVec3& origin, const SVec3& angles)
{
    // The same pose is later expressed relative to a bone, so its angles and origin must describe
    // the same moment.
    Gap::Math::igMatrix44f m;
    m.makeEulerRotation(angles.x, angles.y, angles.z);
    m.setTranslation({origin.x, origin.y, origin.z});
    return m;
}

// The aim laid into the plane of a contact whose normal is at most 60 degrees from up; false
// for a steeper contact or an aim straight into it.
bool SlopeAlong(const SVec3& aim, const SVec3& normal, SVec3& out)
{
    // The normal need not be unit length, but a zero one answers false before the division. The
    // double cross product removes the part of the aim along n: aim (0.8, 0, -0.6) on flat ground,
    // n (0, 0, 1), leaves (0.8, 0, 0) and gives (1, 0, 0). The output is written only on success.
    const float length = std::sqrt(Dot(normal, normal));
    if (length <= 0.0f) return false;
    const SVec3 n = Scale(normal, 1.0f / length);
    if (n.z < 0.5f) return false;
    const SVec3 along = Cross(n, Cross(aim, n));
    const float size = std::sqrt(Dot(along, along));
    if (size < 1e-4f) return false;
    out = Scale(along, 1.0f / size);
    return true;
}

// Compared with the speed from before the contact: above it a projectile may bounce, at or below
// it a contact that does not end the shot sets its velocity to zero.
constexpr float kBounceSpeed = 75.0f;

// A vector of almost no length gives zero instead of a division by zero, so a projectile at rest
// adds no heading of its own when it homes.
SVec3 Unit3(const SVec3& v)
{
    const float length = VecLength(v);
    return length > 1e-12f ? Scale(v, 1.0f / length) : SVec3{0.0f, 0.0f, 0.0f};
}
// v mirrored about the unit normal n.
SVec3 Mirror(const SVec3& v, const SVec3& n)
{
    return Sub(v, Scale(n, 2.0f * Dot(v, n)));
}
bool IsLiveActor(const CActor* actor)
{
    return actor && !actor->IsDead();
}
constexpr int32_t kAffectDeflectProjectiles = 105;
// A game entity whose powerups deflect projectiles turns the shot back by chance; two
// entities without a team never deflect each other's shots.
bool Deflects(const CEntity* touched, uint32_t owner)
{
    // Both team checks come before the roll. If the shooter no longer resolves, the rule about two
    // teamless entities cannot apply and the roll decides.
    const CGameEntity* target = touched ? GetGameEntity(touched->GetHandle()) : nullptr;
    if (!target) return false;
    const CEntity* shooter = GetEntity(owner);
    if (target->GetTeam() == kFlagTeamNone && shooter && shooter->GetTeam() == kFlagTeamNone) return false;
    return GetPowerupSystem()->RollAffectChance(target, kAffectDeflectProjectiles, nullptr);
}
} // namespace

// Speed 300 at launch gives 10 x 1 = 10, which is at least 2, so the share is 0.5; speed 30 gives
// 1 and a share of 0.01. The share jumps about fivefold where the product crosses 2, and reaches
// the 1.5 cap at a product of 30, for example speed 300 after 20 seconds.
float HomingFactor(float speed, float secondsInFlight)
{
    // The turn is slow for a slow projectile and grows with its time in flight.
    float f = (10.0f + secondsInFlight) * (speed * 0.0033333334f);
    f = f >= 2.0f ? f * 0.05f : f * 0.01f;
    return f < 0.001f ? 0.001f : (f > 1.5f ? 1.5f : f);
}

// Changes the direction of the velocity and keeps its speed. A target handle, once set, is not
// chosen again here: when it stops resolving, the projectile simply flies on unsteered.
void CProjectileEntity::Home()
{
    SProjectileData& d = *m_pData;
    CEntity* owner = GetEntity(m_uOwner);
    if (!d.m_uHomingTarget &&
        (d.Test(1, SProjectileData::kHomeTarget) || d.Test(1, SProjectileData::kHoming)) && AsActor(owner))
    {
        // "hometarget" follows the owner's target while it lives; "homing" the actor the
        // owner holds.
        const CActor* shooter = AsActor(owner);
        // "hometarget" is tried first. If the owner's target does not resolve, the flag is dropped
        // for good, which lets "homing" choose in this same step and in later ones.
        if (d.Test(1, SProjectileData::kHomeTarget))
        {
            if (GetEntity(shooter->GetTarget()))
                d.m_uHomingTarget = shooter->GetTarget();
            else
                d.Set(1, SProjectileData::kHomeTarget, false);
        }
        if (!d.m_uHomingTarget && d.Test(1, SProjectileData::kHoming) && AsActor(GetEntity(shooter->GetHeldEntity())))
            d.m_uHomingTarget = shooter->GetHeldEntity();
    }
    CEntity* target = d.m_uHomingTarget ? GetEntity(d.m_uHomingTarget) : nullptr;
    // A piercing shot may have picked a target above but is not steered toward it.
    if (!target || d.Test(0, SProjectileData::kPierce)) return;
    SVec3 from, to;
    GetCenter(from);
    target->GetCenter(to);
    const SVec3 toward = Unit3(Sub(to, from));
    const float speed = VecLength(m_vVelocity);
    SVec3 heading = Unit3(m_vVelocity);
    const float f = HomingFactor(speed, GetGameTime() - d.m_fLaunchTime);
    // With heading (1, 0, 0), target direction (0, 1, 0) and a share of 0.5 the sum is (1, 0.5,
    // 0), a turn of about 27 degrees in one step.
    heading = Add(heading, Scale(toward, f));
    // Flattened before it is normalised, so the full speed goes into the horizontal direction.
    // Gravity is added after homing and can still pull the shot down.
    if (d.Test(1, SProjectileData::kNoZHoming)) heading.z = 0.0f;
    SetVelocity(Scale(Unit3(heading), speed));
}

// Sets the origin directly, without a sweep, so an orbiting projectile meets no contacts here.
// When the owner is dead or gone the orbit flag is cleared, and the false answer lets the caller
// carry on with ordinary motion in the same step.
bool CProjectileEntity::UpdateOrbit()
{
    SProjectileData& d = *m_pData;
    CActor* owner = GetActor(m_uOwner);
    if (!IsLiveActor(owner))
    {
        d.Set(3, SProjectileData::kOrbitOwner, false);
        return false;
    }
    // The orbit speed is in degrees per second: 600 over a frame of 0.01 seconds turns it 6
    // degrees.
    const float angle = GetGame()->GetFrameTime() * d.m_fOrbitSpeed * 0.017453292f;
    SVec3 centre, ownerCentre;
    GetCenter(centre);
    owner->GetCenter(ownerCentre);
    const SVec3& axis = d.m_vOrbitAxis;
    // For a unit axis this leaves the part of the offset perpendicular to it, so the projectile is
    // drawn into the plane through the owner's centre.
    SVec3 offset = Cross(Cross(axis, Sub(centre, ownerCentre)), axis);
    // A projectile on the axis itself has no perpendicular part to normalise, so a fixed direction
    // starts the circle.
    if (Dot(offset, offset) < 1e-12f) offset = {1.0f, 0.0f, 0.0f};
    offset = Scale(Unit3(offset), d.m_fOrbitDistance);
    // Rodrigues' rotation about the axis.
    const float c = std::cos(angle), s = std::sin(angle);
    offset = Add(Add(Scale(offset, c), Scale(Cross(axis, offset), s)),
                 Scale(axis, Dot(axis, offset) * (1.0f - c)));
    SetOrigin(Add(ownerCentre, offset));
    return true;
}

void CProjectileEntity::PlayTrail(const SVec3& from, const SVec3& to)
{
    SProjectileData& d = *m_pData;
    // Written as a negated comparison so that the default spacing of -1, zero and NaN all switch
    // the trail off before the division below.
    if (!d.m_uTrailFx || !(d.m_fTrailSpacing > 0.01f)) return;
    const SVec3 path = Sub(to, from);
    const float length = VecLength(path);
    if (!(length > 0.01f)) return;
    const float count = length / d.m_fTrailSpacing;
    int32_t n = static_cast<int32_t>(count);
    const float fraction = count - static_cast<float>(n);
    // The fraction becomes a chance of one more effect, which keeps the average density right for
    // short steps: length 25 at spacing 10 gives 2 effects, and a third half the time.
    if (fraction > 0.0f && RandomFloatRange(0.0f, 1.0f, true) < fraction) ++n;
    const SVec3 unit = Scale(path, 1.0f / length);
    // At most 64 effects are played per step, however long the path or small the spacing.
    for (int32_t i = 0; i < n && i < 64; ++i)
    {
        const SVec3 at = Add(from, Scale(unit, RandomFloatRange(0.0f, length, true)));
        PlayEffect(d.m_uTrailFx, 0, nullptr, &at, nullptr, m_uEffectLevel, nullptr, nullptr, -1, nullptr,
                   -1.0f, 1.0f);
    }
}

// The displacement comes from the velocity and dt, not from the offset argument; turn is added to
// the angles when the step's placement is set. The early returns for orbiting, stuck and deflected
// projectiles also skip the threat warning and the trail.
SVec3 CProjectileEntity::MoveWithGravity(const SVec3& offset, const SVec3& turn, float dt)
{
    const SVec3 none = {0.0f, 0.0f, 0.0f};
    if (!m_pData) return none;
    SProjectileData& d = *m_pData;
    if (d.Test(1, SProjectileData::kFinished)) return none;
    if (d.Test(3, SProjectileData::kOrbitOwner) && UpdateOrbit()) return none;

    // Three cases: the victim still resolves and carries the projectile; the stored handle is 0,
    // so it sits still in something that was not an actor; or the handle no longer resolves and it
    // is released.
    if (d.Test(2, SProjectileData::kStuck))
    {
        CEntity* victim = d.m_uStuckVictim ? GetEntity(d.m_uStuckVictim) : nullptr;
        if (victim)
        {
            SetFlagBit(kFlagNoCollide, true);
            // Held at its bone as the victim moves and turns, else at the victim's centre.
            Gap::Math::igMatrix44f bone;
            if (d.m_iStuckBone >= 0 && VictimBoneMatrix(*victim, d.m_iStuckBone, bone))
            {
                Gap::Math::igMatrix44f placed;
                // The stored matrix is the old pose times the inverse of the old bone, so
                // multiplying by the current bone gives the pose moved along with it. The order of
                // the factors must match the one used when sticking.
                Gap::Math::igMatrix44f::multiply(placed, d.m_stuckRelative, bone);
                Gap::Math::igVec3f scale, angles, origin;
                placed.decompose(scale, angles, origin);
                SetOriginAndAngles({origin.x, origin.y, origin.z}, {angles.x, angles.y, angles.z});
                return none;
            }
            SVec3 centre;
            victim->GetCenter(centre);
            SetOrigin(centre);
            return none;
        }
        if (!d.m_uStuckVictim) return none;
        // The actor it was stuck in is gone: it comes loose and falls.
        d.m_uStuckVictim = 0;
        // All of the stuck state is undone together, collision included, and the step then
        // continues below. The velocity was zeroed on sticking, so gravity starts the fall from
        // rest.
        d.m_iStuckBone = -1;
        d.Set(2, SProjectileData::kStuck, false);
        SetFlagBit(kFlagNoCollide, false);
        EndVictimEffect();
        m_fxOnOtherEvent.Cancel();
    }

    // Homing comes before gravity, and both before the facing update, so the angles show the
    // velocity actually used for this step's move.
    Home();

    const bool suspended = TestFlag(kFlagNoGravity);
    if (!suspended && !GetSupport())
    {
        const float* g = GetMap().GetGravityVector();
        const float k = m_fGravityFactor * dt;
        if (!(d.m_fFriction == 0.0f && suspended))
            SetVelocity(Add(m_vVelocity, {g[0] * k, g[1] * k, g[2] * k}));
    }
    if (FacesVelocity()) m_vAngles = DirectionToEuler(m_vVelocity);

    SVec3 newOrigin = m_vOrigin;
    SVec3 contactNormal = none;
    // Taken after homing and gravity but before any contact. Friction may change the velocity
    // later, yet the slide and bounce decisions still use this speed.
    const float s = VecLength(m_vVelocity);
    const SVec3 move = Scale(m_vVelocity, dt);
    (void)offset;
    // With friction the projectile counts as stopped at speed 5, without it only at 1. No sweep is
    // made then, so the origin stays where it is.
    if (s <= 1.0f || (s <= 5.0f && d.m_fFriction != 0.0f))
        OnStopped();
    else if (CStaticQuery* query = CreateQueryAll(0))
    {
        // The order matters: the set is narrowed first, then the projectile and its owner are
        // taken out so the shot does not hit itself or its launcher, and the world is added after
        // the narrowing.
        query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
        query->CombineEntity(kQueryRemove, m_uHandle);
        if (m_uOwner) query->CombineEntity(kQueryRemove, m_uOwner);
        uint32_t world = 0;
        GetWorld()->GetWorldEntityHandle(world);
        if (world) query->CombineEntity(kQueryAdd, world);
        // Without friendly fire an actor's shot keeps only what its owner may attack.
        CActor* shooter = GetActor(m_uOwner);
        if (shooter && !GetGameSwitches().bFriendlyFire)
            CCombatSystem::AddAttackTargetFilters(*query, shooter);
        SVec3 allowed, away, normal = none, contact = none;
        uint32_t touched = 0;
        SCollisionHit hit = {};
        const bool found = SweepMove(m_vOrigin, move, allowed, away, touched, query, &normal, &contact, &hit);
        // Released right after the sweep because several branches below return early.
        ReleaseQuery(query);
        SVec3 slope;
        // A contact that names no entity counts as the world.
        const bool onWorld = found && (touched == 0 || touched == world);
        if (onWorld && d.Test(4, SProjectileData::kSlideOnGround) &&
            SlopeAlong(AnglesToDirection(m_vAngles), normal, slope))
        {
            // Along the ground rather than into it, lifted clear of it by its own size.
            SVec3 half;
            // Half extents of (2, 3, 1) lift it by 3. Sliding keeps the full speed and does not
            // call OnContact, so neither dying on contact nor friction applies, and the returned
            // normal stays zero.
            GetHalfExtents(half);
            const float lift = std::fmax(half.x, std::fmax(half.y, half.z));
            newOrigin = Add(Add(m_vOrigin, allowed), {0.0f, 0.0f, lift});
            m_vAngles = DirectionToEuler(slope);
            SetVelocity(Scale(slope, s));
        }
        else if (!found)
            newOrigin = Add(m_vOrigin, move);
        else
        {
            contactNormal = normal;
            CEntity* other = GetEntity(touched);
            if (!other && touched == 0) other = GetEntity(world);
            if (Deflects(other, m_uOwner))
            {
                // Turned back off the deflector, the shot now fights on its side.
                newOrigin = Add(m_vOrigin, allowed);
                // Velocity (300, 0, -50) against a wall with normal (-1, 0, 0) becomes (-300, 0,
                // -50). A projectile without gravity loses its vertical part so that it flies on
                // level.
                SVec3 v = Mirror(m_vVelocity, Unit3(normal));
                if (suspended) v.z = 0.0f;
                SetVelocity(v);
                m_vAngles = DirectionToEuler(v);
                StopLoopFx(true);
                ScheduleFxSpawn(0.0f);
                const CGameEntity* deflector = GetGameEntity(other->GetHandle());
                CEntity* side =
                    deflector && deflector->GetOwner() ? GetEntity(deflector->GetOwner()) : nullptr;
                // The deflector's own owner takes over the shot if it has one that resolves,
                // otherwise the deflector does. Owner and both attackers change together, because
                // later sweeps leave out the owner and filter targets by it.
                const uint32_t handle = side ? side->GetHandle() : other->GetHandle();
                SetOwner(handle);
                d.m_direct.hAttacker = handle;
                d.m_explosion.hAttacker = handle;
                CancelClearOwner();
                // The flag is up only during this OnContact call, marking the contact as a
                // deflection; left set, it would mark later ordinary contacts too.
                d.Set(3, SProjectileData::kDeflected, true);
                OnContact(other, &hit);
                d.Set(3, SProjectileData::kDeflected, false);
                SetOriginAndAngles(newOrigin, Add(m_vAngles, turn));
                return contactNormal;
            }
            OnContact(other, &hit);
            // OnContact can finish the projectile, and then nothing below may move it or change
            // its velocity.
            if (d.Test(1, SProjectileData::kFinished)) return contactNormal;
            CActor* actor = AsActor(other);
            // Piercing applies to actors only; against the world or another entity, a piercing
            // shot follows its die-on-contact flag like the rest.
            const bool piercing = d.Test(0, SProjectileData::kPierce) && actor;
            if (!d.Test(0, SProjectileData::kDieOnContact) || piercing)
            {
                // Friction slows the whole velocity, not just the part along the surface, and
                // comes before the bounce factor: 200 with friction 0.5 and bounce 0.6 leaves 100,
                // then 60.
                if (!piercing) SetVelocity(Scale(m_vVelocity, 1.0f - d.m_fFriction));
                if (d.Test(2, SProjectileData::kStickInTarget))
                {
                    // Zero records that it stuck in something other than an actor, which the stuck
                    // branch above reads as staying put.
                    d.m_uStuckVictim = actor ? actor->GetHandle() : 0;
                    SetVelocity(none);
                    SetFlagBit(kFlagNoCollide, true);
                    d.Set(2, SProjectileData::kStuck, true);
                    if (actor)
                    {
                        StopLoopFx(true);
                        SetOption(kOptLoopFxOn, false);
                        const SVec3 angles = Add(m_vAngles, turn);
                        // The nearest of the victim's bones holds the projectile where it
                        // struck, turned as it was; without bones it sits at the centre.
                        d.m_iStuckBone = -1;
                        float nearest = 0.0f;
                        Gap::Math::igMatrix44f bone;
                        for (const int32_t candidate : kStickBones)
                        {
                            if (!VictimBoneMatrix(*actor, candidate, bone)) continue;
                            const Gap::Math::igVec3f at = bone.getTranslation();
                            const SVec3 apart = Sub(m_vOrigin, {at.x, at.y, at.z});
                            const float distance = Dot(apart, apart);
                            // The first bone found is accepted whatever its distance, and a tie
                            // keeps the earlier one in the list. Squared distances are enough for
                            // the comparison.
                            if (d.m_iStuckBone >= 0 && distance >= nearest) continue;
                            d.m_iStuckBone = candidate;
                            nearest = distance;
                        }
                        // The bone matrix is fetched again because the loop leaves it holding the
                        // last candidate tried, not the nearest. If it cannot be fetched or
                        // inverted, the projectile is held at the victim's centre instead.
                        Gap::Math::igMatrix44f inverse;
                        if (d.m_iStuckBone >= 0 && VictimBoneMatrix(*actor, d.m_iStuckBone, bone) &&
                            bone.invert(inverse))
                            Gap::Math::igMatrix44f::multiply(d.m_stuckRelative, PoseMatrix(m_vOrigin, angles),
                                                             inverse);
                        else
                            d.m_iStuckBone = -1;
                        ScheduleEntityEvent(this, &m_fxOnOtherEvent, 0.0f);
                        if (d.m_iStuckBone < 0)
                        {
                            SVec3 centre;
                            actor->GetCenter(centre);
                            SetOriginAndAngles(centre, angles);
                        }
                        else
                            SetAngles(angles);
                    }
                    return contactNormal;
                }
                // A piercing shot makes its full move through the actor, while a bounce or a plain
                // stop ends at the contact point.
                if (piercing)
                    newOrigin = Add(m_vOrigin, move);
                else if (d.m_fBounce > 0.0f && s > kBounceSpeed &&
                         (d.m_sBouncesLeft == -1 || d.m_sBouncesLeft > 0))
                {
                    // A count of 2 allows two bounces: the second brings it to 0 and turns on
                    // dying at the next contact. -1 is never counted down, so it bounces without
                    // limit.
                    if (d.m_sBouncesLeft > 0 && --d.m_sBouncesLeft == 0)
                        d.Set(0, SProjectileData::kDieOnContact, true);
                    newOrigin = Add(m_vOrigin, allowed);
                    SVec3 n = Unit3(normal);
                    if (suspended)
                    {
                        // Without gravity the normal is flattened to keep the bounce level.
                        // Against a floor or ceiling almost nothing remains of it; it is then left
                        // unnormalised, and the mirror hardly changes the velocity.
                        n.z = 0.0f;
                        n = Dot(n, n) > 0.01f ? Unit3(n) : n;
                    }
                    SetVelocity(Scale(Mirror(m_vVelocity, n), d.m_fBounce));
                    if (FacesVelocity()) m_vAngles = DirectionToEuler(m_vVelocity);
                    StopLoopFx(true);
                    ScheduleFxSpawn(0.0f);
                }
                else
                    newOrigin = Add(m_vOrigin, allowed);
                // Tests the speed from before friction, so a shot that arrived at 80 and was
                // slowed to 40 keeps moving. It also applies to a piercing shot.
                if (s <= kBounceSpeed) SetVelocity(none);
            }
            else
                newOrigin = Add(m_vOrigin, allowed);
        }
    }

    // The threat warning, only while a detonation is pending.
    const float horizontal = std::sqrt(m_vVelocity.x * m_vVelocity.x + m_vVelocity.y * m_vVelocity.y);
    // Only a projectile that explodes and is nearly still horizontally gives the warning, and the
    // flag limits it to one.
    if (horizontal < 50.0f && !d.Test(0, SProjectileData::kThreatRegistered) && d.m_fExplodeRadius > 0.0f &&
        m_detonateEvent.IsPending())
    {
        // With 0.4 seconds left and a radius of 100, the threat is registered with a reach of 175
        // for 0.6 seconds, a little past the blast.
        const float left = m_detonateEvent.GetPendingTime() - GetGameTime();
        if (left < 0.5f)
        {
            // AI actors step aside from the coming blast.
            GetAi().RegisterThreat(m_uHandle, 1.75f * d.m_fExplodeRadius, left + 0.2f);
            d.Set(0, SProjectileData::kThreatRegistered, true);
        }
    }
    // Saved before the placement below overwrites the origin, since the trail needs both ends of
    // the step.
    const SVec3 from = m_vOrigin;
    SetOriginAndAngles(newOrigin, Add(m_vAngles, turn));
    PlayTrail(from, newOrigin);
    return contactNormal;
}
