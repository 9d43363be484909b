// The actor's physics step: one swept move per control pass from its velocity, its root
// motion and a running move-target slide, with a 14-unit step-up and slides along walls
// and creases, then a ground probe of 200 units that starts falls and lands the actor.
#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "collision/pelox/VecOps.h"
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/MathUtils.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/hud/AutoMap.h"
#include "powerups/PowerupSystem.h"

using namespace Pelox;

namespace
{
constexpr float kStepHeight = 14.0f;
constexpr float kProbeDepth = 200.0f;
constexpr float kNoGround = -100000.0f;
constexpr float kProbeLift = 1.0f;
// The sweeps stop one unit short of what they hit: a resting actor's feet are that far
// below its origin.
constexpr float kContactSkin = 1.0f;
// The combat system's effect and sound entries of a crash landing and of the two impacts.
constexpr int32_t kCombatCrash = 2;
constexpr int32_t kCombatWallImpact = 8;
constexpr int32_t kCombatHardLanding = 11;
constexpr int32_t kCombatEntityImpact = 9;
constexpr int32_t kAffectDefKnockback = 26;
// The tuning value that caps the impact damage one team's knocked body deals another.
constexpr int32_t kValueImpactLimit = 1;

bool IsNodeNamed(const CCombatNode* node, const char* name)
{
    return node && *node->GetName() == handle_str<3>(name);
}

// The entity a hit names; 0 for the zone's static geometry, which nothing touches.
uint32_t HitEntity(const SCollisionHit& hit)
{
    return !CollisionHitIsEntity(&hit) && IsEntityHandleValid(hit.m_uEntity) ? hit.m_uEntity : 0;
}

// What an actor stands on after a probe hit: the entity, or the zone's world entity for
// its static geometry.
uint32_t GroundEntity(const SCollisionHit& hit)
{
    if (CollisionHitIsEntity(&hit)) return hit.m_uEntity;
    return HitEntity(hit);
}

bool IsWorldEntity(uint32_t handle)
{
    uint32_t world = 0;
    GetWorld()->GetWorldEntityHandle(world);
    return handle && handle == world;
}

SVec3 Horizontal(const SVec3& v) { return {v.x, v.y, 0.0f}; }

SVec3 Unit(const SVec3& v)
{
    const float length = Length(v);
    return length > 1e-6f ? Scale(v, 1.0f / length) : SVec3{0.0f, 0.0f, 0.0f};
}
} // namespace

bool CActor::SweepMove(const SVec3& start, const SVec3& move, bool walking, SVec3& allowed, SCollisionHit* hitOut)
{
    // The support moves with the actor and is left out, but the zone's static geometry,
    // which the world entity stands for, is always in the way.
    const uint32_t support = IsWorldEntity(GetSupport()) ? 0 : GetSupport();
    // Two bodies that overlap side by side (placed too close, an actor spawned where its
    // spawner stands) stop every trace at once: a move that does not lead into such a body
    // looks past it, so that the bodies can part and the ground probe does not lift one
    // onto the others a unit every frame. A body may start inside several at once.
    constexpr int32_t kMaxInside = 4;
    uint32_t ignored[kMaxInside + 1] = {support};
    int32_t count = 1;
    SCollisionHit hit = {};
    bool found = SweepMoveIgnoring(start, move, walking, ignored, count, allowed, &hit);
    while (found && count <= kMaxInside && hit.m_fFraction <= 0.0f && hit.m_uEntity != m_uHandle)
    {
        CActor* inside = GetActor(hit.m_uEntity);
        if (!inside || Dot(Horizontal(move), Horizontal(Sub(inside->GetOrigin(), m_vOrigin))) > 0.0f) break;
        ignored[count++] = inside->GetHandle();
        found = SweepMoveIgnoring(start, move, walking, ignored, count, allowed, &hit);
    }
    if (found && hitOut) *hitOut = hit;
    return found;
}

int32_t CActor::SideStopFlag() const
{
    // A switched side swaps hero and enemy.
    const bool switched = TestFlag(kFlagTeamSwitched);
    if (TestFlag(kFlagTeamHero)) return switched ? kFlagStopNpcAltEnemy : kFlagStopHero;
    if (TestFlag(kFlagTeamEnemy) || TestFlag(kFlagTeamAltEnemy))
        return switched ? kFlagStopHero : TestFlag(kFlagTeamEnemy) ? kFlagStopNpcEnemy : kFlagStopNpcAltEnemy;
    return kFlagStopNpcNeutral;
}

bool CActor::SweepMoveIgnoring(const SVec3& start, const SVec3& move, bool walking, uint32_t ignored, SVec3& allowed,
                               SCollisionHit* hitOut)
{
    return SweepMoveIgnoring(start, move, walking, &ignored, 1, allowed, hitOut);
}

bool CActor::SweepMoveIgnoring(const SVec3& start, const SVec3& move, bool walking, const uint32_t* ignored,
                               int32_t count, SVec3& allowed, SCollisionHit* hitOut)
{
    allowed = move;
    CStaticQuery* query = CreateQueryAll(m_uHandle);
    if (!query) return false;
    query->CombineTypeBits(kQueryKeep, walking ? kFlagStopWalk : kFlagStopFly);
    query->CombineTypeBits(kQueryKeep, SideStopFlag());
    for (int32_t i = 0; i < count; ++i)
        if (IsEntityHandleValid(ignored[i])) query->CombineEntity(kQueryRemove, ignored[i]);
    SVec3 centre;
    GetCenter(centre);
    const SVec3 from = Add(start, Sub(centre, m_vOrigin));
    SCollisionHit* hit = nullptr;
    const bool found = RunQueryTrace(m_uHandle, 0, from, move, hit, query) && hit;
    SCollisionHit record = {};
    if (found) record = *hit;
    ReleaseQuery(query);
    if (!found) return false;
    allowed = Sub(record.m_vPosition, from);
    if (hitOut) *hitOut = record;
    return true;
}

bool CActor::SetMoveTarget(const SVec3& offset, float duration, uint32_t entity, float stopDistance, bool noGravity,
                           bool unlimited)
{
    if (!m_pCombatState) return false;
    SCombatState& state = *m_pCombatState;
    state.m_vMoveTargetOffset = offset;
    state.m_fMoveTargetEnd = GetGameTime() + duration;
    state.m_bMoveTargetNoGravity = noGravity;
    state.m_fMoveTargetStop = stopDistance;
    state.m_uMoveTargetEntity = entity;
    CEntity* target = GetEntityChecked(entity);
    if (!target)
        state.m_fMoveTargetRange = 0.0f;
    else if (unlimited)
        state.m_fMoveTargetRange = -1.0f;
    else
    {
        SVec3 a, b;
        GetCenter(a);
        target->GetCenter(b);
        state.m_fMoveTargetRange = 1.1f * Length(Sub(b, a));
    }
    return true;
}

bool CActor::IsMoveTargetRunning() const
{
    return m_pCombatState && m_pCombatState->m_fMoveTargetEnd > 0.0f &&
           GetGameTime() <= m_pCombatState->m_fMoveTargetEnd;
}

int32_t CActor::ClassifyTurn(SVec3 a, const SVec3& b, float threshold)
{
    const float d = Dot(a, b);
    if (d <= -0.707f) return 99;
    if (d > threshold) return 0;
    a = Unit(a);
    SVec3 side, up;
    BuildBasisFromForward(a, side, up);
    return Dot(side, b) >= 0.0f ? -1 : 1;
}

void CActor::ExecuteControl(SActorControl& control, bool gravity)
{
    const float dt = control.m_fDt;
    const float now = GetGameTime();
    SVec3 position = m_vOrigin;
    const SVec3 start = position;
    SVec3 root = {0.0f, 0.0f, 0.0f};
    if (m_bRootMotion)
    {
        GetRootMotionDelta(root);
        if (std::fabs(root.z) > 0.001f) gravity = false;
    }
    SVec3 m = Scale(Add(root, Scale(GetVelocity(), dt)), GetScale());
    // A character whose bounds ignore its scale factor moves as its unscaled self.
    if (m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_IgnoreBoundsScaling))
        m = Scale(m, 1.0f / GetCharacterScaleFactor());
    const bool fallingFast = GetVelocity().z < -60.0f && m.z < -6.0f;

    // The move-target slide.
    if (IsMoveTargetRunning())
    {
        SCombatState& state = *m_pCombatState;
        SVec3 offset = state.m_vMoveTargetOffset;
        float distance = 0.0f;
        if (CEntity* target = GetEntityChecked(state.m_uMoveTargetEntity))
        {
            offset = Sub(target->GetOrigin(), m_vOrigin);
            distance = Length(offset);
            const SVec3 unit = distance >= 0.1f ? Scale(offset, 1.0f / distance)
                                                : AnglesToDirection({0.0f, 0.0f, m_vAngles.z});
            offset = Sub(offset, Scale(unit, state.m_fMoveTargetStop));
        }
        const float remaining = state.m_fMoveTargetEnd - now;
        float f = 1.0f;
        if (remaining <= dt)
            state.m_fMoveTargetEnd = 0.0f;
        else
            f = dt / remaining;
        if (state.m_fMoveTargetRange >= 0.0f && state.m_fMoveTargetRange < distance)
        {
            // The entity got away.
            f = 1.0f;
            state.m_fMoveTargetEnd = 0.0f;
            offset = {0.0f, 0.0f, 0.0f};
        }
        m = Add(m, Scale(offset, f));
        state.m_vMoveTargetOffset = Scale(offset, 1.0f - f);
        if (state.m_bMoveTargetNoGravity) gravity = false;
    }

    float gravityAmount = 0.0f;
    bool moved = true;
    uint32_t touched = 0;
    SVec3 remainder = {0.0f, 0.0f, 0.0f};
    bool ground = false;
    // An actor at rest stays put unless its physics pass was asked for (its timed update with
    // the force flag, a placement): then it sweeps and probes, and drops onto the floor below.
    if ((GetSupport() || TestFlag(kFlagNoGravity)) && Dot(m, m) <= 1e-6f && !TestState(kSTimedUpdate))
        moved = false;
    else if (TestFlag(kFlagNoClip))
        position = Add(position, m);
    else
    {
        if (std::fabs(m.z) < 0.001f) m.z = 0.001f;
        SVec3 allowed;
        SCollisionHit hit = {};
        bool hitSomething = SweepMove(position, m, gravity, allowed, &hit);
        position = Add(position, allowed);
        remainder = Sub(m, allowed);
        // How far above the swept box's centre the first sweep was stopped (a wall meets it
        // level, a ceiling above), and whether by an actor.
        const float blockedRise = hitSomething ? hit.m_vPoint.z - hit.m_vPosition.z : 1e30f;
        bool hitActor = false;
        float climbed = 0.0f;
        bool stepped = false;
        if (hitSomething)
        {
            CEntity* struck = GetEntityChecked(HitEntity(hit));
            // An AI actor's brain hears what its movement ran into; a player's hero that runs
            // onto a lift calls its AI team onto it.
            if (struck && IsAiControlled())
                GetAi().OnBrainCollide(m_uBrain, struck->GetHandle());
            else if (struck && m_uBrain)
                GetAi().SetBrainElevator(m_uBrain, struck->GetHandle());
            if (struck && struck != this)
            {
                struck->OnTouch(this);
                OnContact(struck, &hit);
                touched = struck->GetHandle();
            }
            else if (!struck)
                OnContact(hit);
            CActor* struckActor = struck ? AsActor(struck) : nullptr;
            hitActor = struckActor && struckActor != this;
            if ((struck && AsPhysicalEntity(struck)) || (m_bFlying && hit.m_fFraction != 1.0f)) CrashLand(&hit);
            // A struck actor's brain hears which actor bumped it.
            if (struckActor && struckActor != this) GetAi().OnBrainBumped(struckActor->GetBrain(), m_uHandle);
            // A big actor shoves what it bumps: a big character, or one grown to half as
            // large again as its character's base scale.
            const bool big = m_pRecord
                                 ? m_pRecord->IsLarge() || GetScale() >= 1.5f * m_pRecord->GetBaseScale()
                                 : GetScale() >= 1.5f;
            if (struck && struck != this && big) ShoveEntity(remainder, struck);
            if (now <= m_fSlowedUntil && m_pCombatState)
            {
                SCombatState& state = *m_pCombatState;
                bool destroyed = false;
                if (state.m_fLastBump + 0.5f < now &&
                    KnockInto(HitEntity(hit), Add(GetVelocity(), root), &destroyed))
                    state.m_fLastBump = now;
                const SVec3 n = hit.m_vAway;
                // Nothing, or what cannot be pushed, counts as a wall.
                const bool wall = !struck || struck->TestFlag(kFlagNoPush);
                if (((state.m_uKnockState & 0x0C) || (m_pNode && (m_pNode->GetFlagsC() & CCombatNode::kCRebound))) &&
                    (CollisionHitIsEntity(&hit) || !destroyed))
                {
                    SVec3 v = GetVelocity();
                    const float speed = Length(v);
                    const int32_t speedClass = speed > 500.0f ? 3 : speed > 200.0f ? 2 : speed > 50.0f ? 1 : 0;
                    const float d = Dot(Unit(v), n);
                    const uint8_t surface = CollisionHitGetSurface(&hit);
                    const bool took = wall ? ReactToWallImpact(n, hit.m_vPosition, d, surface, speedClass)
                                           : ReactToEntityImpact(n, hit.m_vPosition, d, surface, speedClass);
                    CGameEntity* other = wall ? nullptr : AsPhysicalEntity(struck);
                    auto scaleSlide = [&state, now](float k)
                    {
                        if (state.m_fSlideEnd > now) state.m_fSlideEnd = now + (state.m_fSlideEnd - now) * k;
                    };
                    if (!took)
                    {
                        if (wall)
                            v = Sub(v, Scale(n, Dot(v, n)));
                        else
                        {
                            v = Scale(Add(v, Scale(n, -1.6f * Dot(n, v))), 0.5f);
                            if (other)
                            {
                                other->SetVelocity(Add(other->GetVelocity(), Scale(n, 0.4f * Dot(n, v))));
                                other->TimedUpdate(-1.0f, false);
                            }
                        }
                        if (std::fabs(n.z) < 0.5f) scaleSlide(0.75f);
                    }
                    else
                    {
                        state.m_fLastBump = now;
                        if (wall && d < -0.85f)
                        {
                            // Head-on: it stops dead.
                            v = {0.0f, 0.0f, 0.0f};
                            state.m_fSlideEnd = 0.0f;
                            m_fSlowedUntil = 0.0f;
                        }
                        else if (wall)
                        {
                            v = Scale(Sub(v, Scale(n, Dot(v, n))), 0.5f);
                            scaleSlide(0.5f);
                        }
                        else
                        {
                            v = Scale(Add(v, Scale(n, -1.6f * Dot(n, v))), 0.25f);
                            if (CPhysicalEntity* body = AsPhysicalEntity(struck))
                                HitWithImpact(*body, std::floor(speed * 0.25f));
                            scaleSlide(0.5f);
                        }
                    }
                    SetVelocity(v);
                    remainder = {0.0f, 0.0f, 0.0f};
                }
            }
            if (hit.m_vAway.z > 0.7f) ground = true;
            // Step-up onto what is less than a step high.
            const SVec3 flat = Horizontal(m);
            if (!struckActor && m.z > 0.0f && Dot(flat, flat) > 1e-6f && hit.m_vPoint.z - (position.z - kContactSkin) < kStepHeight &&
                Dot(remainder, remainder) > 1e-6f)
            {
                SVec3 up;
                SweepMove(position, {0.0f, 0.0f, kStepHeight + kContactSkin}, gravity, up, nullptr);
                climbed = up.z;
                stepped = climbed > 0.0f;
                position = Add(position, up);
                hitSomething = SweepMove(position, remainder, gravity, allowed, &hit);
                position = Add(position, allowed);
                remainder = Sub(remainder, allowed);
            }
            // Slide along the wall, then along the crease of two walls.
            if (hitSomething && Dot(remainder, remainder) > 1e-6f)
            {
                const SVec3 p = hit.m_vAway;
                SVec3 along;
                // Only in the air does the slide follow the surface; on the ground it
                // stays level.
                if (gravity && !GetSupport())
                    along = Unit(Sub(remainder, Scale(hit.m_vNormal, Dot(remainder, hit.m_vNormal))));
                else
                    along = Unit(Horizontal(Cross({0.0f, 0.0f, -1.0f}, p)));
                SVec3 slide = Scale(along, Dot(remainder, along));
                if (fallingFast) slide = Add(slide, Scale(p, 0.25f));
                SCollisionHit second = {};
                if (SweepMove(position, slide, gravity, allowed, &second))
                {
                    position = Add(position, allowed);
                    remainder = Sub(remainder, allowed);
                    const SVec3 q = second.m_vAway;
                    if (fallingFast)
                    {
                        const SVec3 sum = Add(p, q);
                        SVec3 v = GetVelocity();
                        v.x += sum.x * 20.0f;
                        v.y += sum.y * 20.0f;
                        SetVelocity(v);
                    }
                    const SVec3 crease = Unit(Cross(p, q));
                    SVec3 move = Add(Scale(crease, Dot(remainder, crease)), Scale(Add(p, q), 0.25f));
                    SweepMove(position, move, gravity, allowed, nullptr);
                    position = Add(position, allowed);
                }
                else
                {
                    position = Add(position, allowed);
                    remainder = Sub(remainder, allowed);
                }
            }
        }

        // The ground probe. It starts a unit up: a trace that starts in contact with the
        // floor is stopped at once in every direction.
        SVec3 probe;
        SCollisionHit groundHit = {};
        const SVec3 probeStart = {position.x, position.y, position.z + kProbeLift};
        const bool found = SweepMove(probeStart, {0.0f, 0.0f, -kProbeDepth - kProbeLift}, true, probe, &groundHit);
        // Ground within the lift lifts the actor onto the trace's contact skin.
        probe.z += kProbeLift;
        const float groundDistance = found ? probe.z : kNoGround;
        bool airborne;
        if (stepped)
        {
            airborne = -groundDistance > climbed + 0.001f;
            if (airborne)
                position.z -= climbed;
            else
                position = Add(position, probe);
        }
        else
        {
            airborne = -groundDistance > (ground ? 1.0f : 0.5f);
            if (!airborne) position = Add(position, probe);
        }
        uint32_t groundEntity = 0;
        if (airborne || (!ground && GetVelocity().z >= 10.0f))
        {
            StartFalling(groundDistance);
            if (gravity && !TestFlag(kFlagNoGravity)) gravityAmount = GetGravityFactor() * dt;
            // A long fall starts the superdrop yell (its "said" bit keeps it to one line).
            if (gravityAmount > 0.0f && !m_bFlying && -groundDistance > 180.0f && GetCategorySound(9) != -1)
                SaySuperDropYell(false);
            SetState(kSOnGround, false);
        }
        else
        {
            LandOnGround(groundHit, Add(GetVelocity(), root));
            groundEntity = GroundEntity(groundHit);
            SetState(kSOnGround, true);
        }
        if (groundEntity)
        {
            if (CActor* below = GetActor(groundEntity))
            {
                SlideOffActor(*below);
                groundEntity = 0;
            }
            if (m_pCombatState)
            {
                m_pCombatState->m_fAirStart = 0.0f;
                m_pCombatState->m_bScreamPlayed = false;
            }
        }
        SetSupport(groundEntity);
        const uint8_t surface = CollisionHitGetSurface(found ? &groundHit : nullptr);
        SetGroundInfo(-groundDistance, groundHit.m_vNormal, &surface);
        // A hero pushing against what stops it (not an actor, not a step) complains.
        const SVec3 went = Sub(position, start);
        if (blockedRise < kStepHeight && !hitActor && !IsAiControlled() && IsHeroSide() &&
            2.0f * Dot(went, went) < Dot(m, m))
            SayCantGo();
    }

    const SVec3 travelled = Sub(position, start);
    if (IsAiControlled() && m_pCombatState && control.m_fStick > 0.0f && Dot(remainder, remainder) > 1e-6f &&
        Dot(travelled, travelled) < 0.008f)
        ++m_pCombatState->m_iStuck;
    const float dz = position.z - start.z;
    if (!IsAiControlled())
    {
        GetMultiplayer().ClampMoveToSharedView(start, position);
        const SVec3 kept = Sub(position, start);
        moved = Dot(kept, kept) > 1e-6f;
    }
    if (gravityAmount > 0.0f)
    {
        if (fallingFast && m.z != 0.0f)
        {
            float ratio = dz / m.z;
            ratio = ratio > 1.0f ? 1.0f : ratio;
            gravityAmount = ratio < 0.1f ? 0.0f : gravityAmount * ratio;
        }
        if (gravityAmount > 0.0f)
        {
            const float* g = GetMap().GetGravityVector();
            SetVelocity(Add(GetVelocity(), Scale({g[0], g[1], g[2]}, gravityAmount)));
            if (!IsAiControlled()) SetState(kSOnGround, false);
        }
    }
    if (moved)
    {
        SetState(kSTimedUpdate, false);
        SetOrigin(position);
    }
    // A player's hero uncovers the automap around where it now stands.
    if (moved && !IsAiControlled() && GetPlayerIndex() >= 0)
        GetAutoMap().RevealAt(GetOrigin(), CAutoMap::kHeroRevealRadius);
    // What the move reached is touched once the actor stands where the move took it, so
    // that a plate or a volume that acts on touch finds the actor on it.
    const SVec3 went = Sub(GetOrigin(), start);
    if (Dot(went, went) > 0.0001f) TouchSweptEntities(start, GetOrigin(), touched, gravity);
}

void CActor::StartFalling(float probeFree)
{
    // An underwater zone falls from 6 units.
    const float threshold = GetMap().IsUnderwater() ? -6.0f : -48.0f;
    if (!(probeFree < threshold) || !m_pNode) return;
    const bool locomotion = IsNodeNamed(m_pNode, "idle") || IsNodeNamed(m_pNode, "walk") ||
                            IsNodeNamed(m_pNode, "run") || IsNodeNamed(m_pNode, "sprint");
    if (!locomotion) return;
    CCombatNode* node = FindNode(m_bFlying ? "flying" : "jumploop");
    if (!node) return;
    if (m_pLockedNode && m_pLockedNode == m_pNode && m_pLockedNode != node) return;
    ChangeNode(node, true, -1);
}

void CActor::LandOnGround(const SCollisionHit& hit, const SVec3& velocity)
{
    const uint32_t ground = HitEntity(hit);
    // An actor landed on hears of it through its brain, as of a bump.
    if (CActor* under = AsActor(GetEntityChecked(ground)); under && under != this)
        GetAi().OnBrainBumped(under->GetBrain(), m_uHandle);
    if (!TestFlag(kFlagNoGravity) && !GetSupport())
    {
        HandleLanding(ground, hit, velocity);
        const bool world = CollisionHitIsEntity(&hit);
        const bool noSliding = world && m_pNode && (m_pNode->GetFlagsA() & CCombatNode::kANoSlidingAgainstWorld);
        if (noSliding || (m_pCombatState && m_pCombatState->m_bThrownLanding && hit.m_fFraction != 1.0f))
        {
            CrashLand(&hit);
            SetVelocity({0.0f, 0.0f, 0.0f});
        }
    }
    SVec3 v = GetVelocity();
    v.z = 0.0f;
    SetVelocity(v);
}

void CActor::HandleLanding(uint32_t ground, const SCollisionHit& hit, const SVec3& velocity)
{
    const float now = GetGameTime();
    CEntity* below = GetEntityChecked(ground);
    if (now <= m_fSlowedUntil && below && below != this)
    {
        CActor* actor = AsActor(below);
        const bool ally = actor && !GetGameSwitches().bFriendlyFire && actor->GetTeam() == GetTeam();
        if (!ally)
        {
            KnockInto(ground, velocity, nullptr);
            return;
        }
    }
    const int16_t damage = !m_pNode || m_pNode->TakesImpactDamage() ? ComputeFallDamage(velocity) : int16_t(0);
    if (damage != 0) ApplyFallDamage(damage);
    PlayLandingEffects(damage, hit, velocity);
    if (damage == 0 && velocity.z < -600.0f)
    {
        const int32_t land = GetCategorySound(2);
        if (land != -1) PlaySound(land, 1.0f);
    }
    if (damage != 0 && below && AsActor(below) && m_pCombatState)
    {
        m_pCombatState->m_uKnockState |= 0x03;
        m_fSlowedUntil = now + 0.01f;
        m_pCombatState->m_fKnockDamage = damage;
        OnImpact(ground, velocity, m_pCombatState->m_uThrower);
    }
}

// Landings faster than 150: a player's footstep on the ground material, or the material's hit
// sound where a damaging landing struck; below -600 also the combat system's landing effect.
void CActor::PlayLandingEffects(int16_t damage, const SCollisionHit& hit, const SVec3& velocity)
{
    if (!(velocity.z < -150.0f)) return;
    if (damage == 0 && !IsAiControlled())
        PlayFootstepSound(GetGroundMaterial(), GetOrigin(), 1.0f, 1300.0f);
    else if (damage != 0)
        PlayMaterialHitSound(GetGroundMaterial(), kDmgPhysical, hit.m_vPoint, 1.0f, 1300.0f);
    if (velocity.z < -600.0f) GetDefaultCombatSystem().PlayEffectAt(kCombatHardLanding, hit.m_vPoint, hit.m_vNormal, 0);
}

int16_t CActor::ComputeFallDamage(const SVec3& velocity) const
{
    // A maximum of 0 leaves no fraction to judge the damage by: no fall damage.
    if (!(m_fMaxHealth > 0.0f)) return 0;
    const bool switched = TestFlag(kFlagTeamSwitched);
    const bool hero = switched ? (TestFlag(kFlagTeamEnemy) || TestFlag(kFlagTeamAltEnemy)) : TestFlag(kFlagTeamHero);
    const float x = std::fabs(velocity.z) / (hero ? 1017.5f : 550.0f);
    const float damage = 7.5f * x * x * x;
    if (damage / m_fMaxHealth < 0.15f) return 0;
    return damage >= 32767.0f ? int16_t(32767) : int16_t(damage);
}

void CActor::ApplyFallDamage(int16_t damage)
{
    SAttackInfo attack;
    attack.hAttacker = 0;
    attack.iAttackType = 1;
    attack.uDamageType = 128;
    attack.fDamage = damage;
    ReceiveDamage(attack, true, false, false);
}

void CActor::CrashLand(const SCollisionHit* hit)
{
    if (!m_pCombatState || !m_pCombatState->m_bThrownLanding) return;
    SCombatState& state = *m_pCombatState;
    const float knock = state.m_fKnockDamage;
    const uint32_t size = knock >= 100.0f ? 3u : knock > 34.0f ? 2u : 1u;
    const SVec3 facing = AnglesToDirection(m_vAngles);
    const SVec3 at = Add(m_vOrigin, Scale(facing, 24.0f));
    const SVec3 normal = hit ? hit->m_vNormal : SVec3{0.0f, 0.0f, 1.0f};
    CCombatSystem& combat = GetDefaultCombatSystem();
    combat.PlayEffectAt(kCombatCrash, at, normal, size);
    combat.PlayHitSound(kCombatCrash, nullptr, at, 0.0f, 1.0f);
    if (!IsAiControlled() && GetOptions().GetViewShake()) GetCamera().Shake(4.0f, 0.6f, 1.0f);
    CEntity* struck = hit ? GetEntityChecked(HitEntity(*hit)) : nullptr;
    CPhysicalEntity* physical = struck && struck != this ? AsPhysicalEntity(struck) : nullptr;
    if (physical)
    {
        m_fSlowedUntil = GetGameTime() + 1.5f;
        // The actor's own knock carries the crash into what it hit.
        SAttackInfo record;
        record.hAttacker = m_uHandle;
        record.fDamage = KnockImpactDamage(m_uHandle, 200.0f);
        record.sKnockback = 200;
        record.uDamageType = kDmgPhysical;
        record.uDamageMods = 0x20000u;
        record.iAttackId = GetCombatSystem().NextAttackId();
        SetKnockRecord(record);
        state.m_uKnockState |= 0x01;
        OnImpact(physical->GetHandle(), GetVelocity(), m_uHandle);
    }
    if (physical || m_bFlying)
    {
        struct SFollow
        {
            const char* from;
            const char* to;
            float factor;
        };
        static const SFollow kFollow[] = {
            {"jumpattackloop", "jumpbounceloop", -0.4f}, {"divekick", "backflip", 1.0f}, {"flycharge", "jumploop", -0.4f}};
        for (const SFollow& follow : kFollow)
            if (IsNodeNamed(m_pNode, follow.from))
            {
                if (CCombatNode* node = FindNode(follow.to))
                {
                    ChangeNode(node, true, -1);
                    SetVelocity(Scale(GetVelocity(), follow.factor));
                }
                break;
            }
    }
    state.m_bThrownLanding = false;
}

void CActor::HitWithImpact(CPhysicalEntity& body, float damage)
{
    // The knock's attacker deals it, or the actor itself without one.
    const uint32_t knocker = GetKnockRecord().hAttacker;
    CEntity* attacker = knocker && IsEntityHandleValid(knocker) ? GetEntity(knocker) : this;
    if (body.GetTeam() != attacker->GetTeam())
        damage = std::clamp(damage, 0.0f, GetValues().GetByIndex(kValueImpactLimit, nullptr));
    SAttackInfo impact;
    impact.hAttacker = attacker->GetHandle();
    impact.fDamage = damage;
    impact.sKnockback = int16_t(std::clamp(damage, -32768.0f, 32767.0f));
    impact.iAttackType = 0;
    impact.uDamageType = kDmgPhysical;
    impact.uDamageMods = damage > 50.0f ? kModAutoKnockback : 0u;
    body.ReceiveDamage(impact, true, false, false);
}

bool CActor::KnockInto(uint32_t entity, const SVec3& velocity, bool* destroyed)
{
    if (destroyed) *destroyed = false;
    CEntity* target = GetEntityChecked(entity);
    if (!target || target == this || entity == m_uHeld) return false;
    if (CActor* actor = AsActor(target))
    {
        if (actor->TestFlag(kFlagTeamNone)) return false;
        if (m_pCombatState && (m_pCombatState->m_uKnockState & 1) && !GetGameSwitches().bFriendlyFire &&
            actor->GetTeam() == GetTeam())
            return false;
    }
    const uint32_t thrower = m_pCombatState ? m_pCombatState->m_uThrower : 0;
    CPhysicalEntity* physical = AsPhysicalEntity(target);
    if (!physical)
    {
        // Only a levitated actor knocks into what has no body, with no struck entity.
        if (!(GetGrabBits(m_uHandle) & grab_state::kLevitated)) return false;
        OnImpact(0, velocity, thrower);
        return true;
    }
    OnImpact(entity, velocity, thrower);
    if (destroyed) *destroyed = physical->GetHealth() <= 0.0f;
    return true;
}

void CActor::SlideOffActor(CActor& other)
{
    if (m_bFlying) return;
    SVec3 direction = Horizontal(Sub(m_vOrigin, other.GetOrigin()));
    const float d = Length(direction);
    float push;
    if (d > 1e-4f)
    {
        direction = Scale(direction, 1.0f / d);
        push = 20.0f - 15.0f * (d < 36.0f ? d : 36.0f) / 36.0f;
    }
    else
    {
        // Coinciding centres: slide off along this actor's facing.
        direction = AnglesToDirection({0.0f, 0.0f, m_vAngles.z});
        push = 15.0f;
    }
    if (CanBeShoved()) AddVelocity(Scale(direction, push));
    if (other.CanBeShoved()) other.SetVelocity(Sub(other.GetVelocity(), Scale(direction, push * 1.5f)));
}

bool CActor::CanBeShoved() const
{
    if ((m_pNode && m_pNode->IsAINoPush()) || TestFlag(kFlagTeamNone) || TestFlag(kFlagNoPush)) return false;
    // The knockback defence's two parts leave some push.
    float add = 0.0f, scale = 1.0f;
    IPowerupSystem* powerups = GetPowerupSystem();
    powerups->GetAffectValue(this, kAffectDefKnockback, add, nullptr, AFFECT_ADD);
    powerups->GetAffectValue(this, kAffectDefKnockback, scale, nullptr, AFFECT_SCALE);
    return (1.0f - add) * scale > 0.0f;
}

bool CActor::ReactToWallImpact(const SVec3& n, const SVec3& position, float d, uint8_t surface, int32_t speedClass)
{
    const bool everyImpact = m_pCombatState && (m_pCombatState->m_uKnockState & 0x10);
    const bool floorLike = std::fabs(n.z) > 0.85f;
    const bool glancing = d > -0.85f || std::fabs(GetVelocity().z) < 350.0f;
    if ((!everyImpact && floorLike && glancing) || speedClass == 0 || d >= -0.5f) return false;
    OnImpact(0, GetVelocity(), m_pCombatState ? m_pCombatState->m_uThrower : 0);
    CCombatNode* chained = GetChainedNode(25);
    if (floorLike)
    {
        CCombatNode* node = FindNode("thrownbackland");
        if (!node || !TryEnterNode(node, -1, -1.0f, 0, false, false, 0)) return false;
    }
    else if (chained)
        ChangeNode(chained, true, -1);
    else
    {
        CCombatNode* node = FindNode("thrownbackhitwall");
        if (!node || !TryEnterNode(node, -1, -1.0f, 0, false, false, 0)) return false;
    }
    // Its back to the wall, or its face for the moves that play the other way round.
    SVec3 angles = DirectionToAngles(n);
    const int32_t anim = m_pNode ? m_pNode->GetAnimId() : -1;
    if (anim == 66 || anim == 59) angles.z = WrapAngle(angles.z + 3.14159265f);
    // A big character only turns its yaw.
    if (m_pRecord && m_pRecord->IsLarge())
        SetYaw(angles.z);
    else
        SetAngles(angles);
    GetDefaultCombatSystem().PlayEffectAt(kCombatWallImpact, position, n, uint32_t(speedClass));
    PlayMaterialHitSound(surface, kDmgPhysical, position, 1.0f, 1300.0f);
    return true;
}

bool CActor::ReactToEntityImpact(const SVec3& n, const SVec3& position, float d, uint8_t surface, int32_t speedClass)
{
    const bool floorLike = std::fabs(n.z) > 0.85f;
    const bool glancing = d > -0.85f || std::fabs(GetVelocity().z) < 350.0f;
    if ((floorLike && glancing) || d >= -0.5f) return false;
    OnImpact(0, GetVelocity(), m_pCombatState ? m_pCombatState->m_uThrower : 0);
    CCombatNode* node = floorLike ? nullptr : GetChainedNode(25);
    if (!node) node = FindNode(floorLike ? "groundbounce" : "thrownbackhitwall");
    // Any node but the ground bounce gives way to what its idle chain names.
    if (node && !IsNodeNamed(node, "groundbounce"))
    {
        SStyleSet* set = GetStyleSet();
        node = set ? FindChainedNode(*set, node, 0, this) : nullptr;
    }
    if (!node || !TryEnterNode(node, -1, -1.0f, 0, false, false, 0)) return false;
    SVec3 angles = GetAngles();
    angles.z = DirectionToAngles(n).z;
    if (m_pNode && m_pNode->GetAnimId() == 66) angles.z = WrapAngle(angles.z + 3.14159265f);
    SetAngles(angles);
    if (speedClass > 0)
    {
        GetDefaultCombatSystem().PlayEffectAt(kCombatEntityImpact, position, n, uint32_t(speedClass));
        PlayMaterialHitSound(surface, kDmgPhysical, position, 1.0f, 1300.0f);
    }
    return true;
}

void CActor::ShoveEntity(const SVec3& remainder, CEntity* entity)
{
    CGameEntity* target = static_cast<CGameEntity*>(AsGameEntity(entity));
    if (!target) return;
    // A crusher smashes a breakable object it bumps instead of shoving it.
    CPhysicalEntity* breakable = AsPhysicalEntity(entity);
    if (m_bCrusher && breakable && !AsActor(entity) && breakable->GetHealth() > 0.0f &&
        !breakable->IgnoresDamage())
    {
        breakable->SetHealth(1.0f, false);
        SAttackInfo smash;
        ClearAttackInfo(smash);
        smash.hAttacker = m_uHandle;
        smash.hVictim = breakable->GetHandle();
        smash.fDamage = 9999.0f;
        smash.iAttackType = 0;
        smash.uDamageType = 0x10000000u;
        GetCombatSystem().HitVictim(this, breakable, smash, true);
        return;
    }
    if (target->TestFlag(kFlagNoPush) || target->TestFlag(kFlagNoPickup)) return;
    SVec3 a, b;
    GetCenter(a);
    target->GetCenter(b);
    SVec3 direction = Horizontal(Sub(b, a));
    const float length = Length(direction);
    if (length > 1e-4f)
        direction = Scale(direction, 1.0f / length);
    else
    {
        const float yaw = RandomFloatRange(-3.14159265f, 3.14159265f, true);
        direction = {std::cos(yaw), std::sin(yaw), 0.0f};
    }
    target->SetVelocity(Add(Scale(direction, 100.0f), remainder));
    target->TimedUpdate(-1.0f, false);
}

void CActor::PushAway(CEntity* other)
{
    CPhysicalEntity* physical = AsPhysicalEntity(other);
    if (!physical || physical == this) return;
    const float r1 = RandomFloat(true), r2 = RandomFloat(true), r3 = RandomFloat(true);
    physical->SetVelocity(Add(physical->GetVelocity(), {r3 * 50.0f, r2 * 50.0f, (r1 + 1.0f) * 50.0f}));
}

void CActor::TouchSweptEntities(const SVec3& from, const SVec3& to, uint32_t alreadyTouched, bool walking)
{
    CStaticQuery* query = CreateQueryOfType(&CActionEntity::s_factory, m_uHandle);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagActOnTouch);
    if (alreadyTouched) query->CombineEntity(kQueryRemove, alreadyTouched);
    query->CombineWorldEntity(kQueryRemove);
    query->SetTraceOption3(0);
    SVec3 centre;
    GetCenter(centre);
    const SVec3 offset = Sub(centre, m_vOrigin);
    query->TraceEntityShape(Add(from, offset), Add(to, offset), m_uHandle);
    if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
    {
        // By handle: a touch may remove what the next one would reach.
        uint32_t handles[CWorld::kSlots];
        int32_t count = 0;
        // The trace reaches a little past the move's end. What the actor walks through is
        // touched only once the actor's box, somewhere on its way, meets its box; what
        // stops the actor is touched on contact.
        const SBox* box = GetCollisionBounds();
        const SVec3 back = Sub(from, to);
        const SVec3 lo = Add(box->m_vMin, {std::fmin(back.x, 0.0f), std::fmin(back.y, 0.0f), std::fmin(back.z, 0.0f)});
        const SVec3 hi = Add(box->m_vMax, {std::fmax(back.x, 0.0f), std::fmax(back.y, 0.0f), std::fmax(back.z, 0.0f)});
        const int32_t stop = walking ? kFlagStopWalk : kFlagStopFly;
        for (int32_t i = 0; i < order->GetCount() && count < CWorld::kSlots; ++i)
        {
            CEntity* e = order->GetEntity(i);
            if (!e) continue;
            const SBox* other = e->GetCollisionBounds();
            const bool solid = e->TestFlag(stop) && e->TestFlag(SideStopFlag());
            const bool meets = other && other->m_vMin.x <= hi.x && other->m_vMax.x >= lo.x &&
                               other->m_vMin.y <= hi.y && other->m_vMax.y >= lo.y &&
                               other->m_vMin.z <= hi.z && other->m_vMax.z >= lo.z;
            if (solid || meets) handles[count++] = e->GetHandle();
        }
        ReleaseOrder(order);
        for (int32_t i = 0; i < count; ++i)
        {
            CEntity* other = GetEntity(handles[i]);
            if (!other || other == this) continue;
            other->OnTouch(this);
            if (IsEntityHandleValid(m_uHandle)) OnTouch(other);
        }
    }
    ReleaseQuery(query);
}
