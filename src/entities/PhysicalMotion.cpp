// The physical entity's motion step and impacts: gravity scaled by its factor, the sweep,
// impact damage, effects, momentum exchange, bounce by the surface's restitution,
// friction, the push away from what it sticks to and the spin after a glancing hit.
#include <cmath>

#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "entities/PhysicalEntity.h"
#include "collision/pelox/VecOps.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"

using namespace Pelox;

// Carries the entity through one motion step and turns what it hits into damage and a new
// velocity. The step sweeps the offset, commits the new place, adds gravity, and on a hit calls
// OnImpact before reworking the velocity by momentum exchange, bounce, unsticking push, friction
// and spin. OnImpact takes its damage from the thrower's stored attack while a throw is live,
// otherwise from GetImpactDamageScale. The steps share the last-step-hit bit, the stuck count and
// the time of the last impact kept in the throw record.
SVec3 CPhysicalEntity::MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds)
{
    CStaticQuery* query = CreateQueryAll(0);
    const float r = GetMaterialRestitution(m_uMaterial);
    const float f = GetMaterialFriction(m_uMaterial);
    SVec3 moved = offset;
    SVec3 away = {0.0f, 0.0f, 0.0f}, normal = {0.0f, 0.0f, 0.0f};
    SCollisionHit hit = {};
    uint32_t hitEntity = 0;
    const bool live = IsThrowLive();
    // With no sweep the whole offset is taken, and the cleared hit bit sends the step down the
    // no-hit path below.
    if (TestFlag(kFlagNoClip) || !query)
    {
        SetBitA(kALastStepHit, false);
        m_sStuckCount = 0;
    }
    else
    {
        if (m_uStateB & kBIgnoreActorsOnMove)
        {
            // Actors are physical entities that say so; filter them one by one.
            for (int32_t i = 0; i < 256; ++i)
            {
                CPhysicalEntity* other = AsPhysicalEntity(GetWorld()->GetEntityByIndex(i));
                if (other && other->IsActor()) query->CombineEntity(kQueryRemove, other->GetHandle());
            }
        }
        if (m_uStateB & kBPushed) query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
        if ((m_thrown.m_uFlags & SThrownAttack::kDamageTilesSkipThrower) && live)
            query->CombineEntity(kQueryRemove, m_thrown.m_attack.hAttacker);
        else
            WakeStackedEntities();
        const bool struck =
            SweepMove(m_vOrigin, offset, moved, away, hitEntity, query, &normal, nullptr, &hit);
        SetBitA(kALastStepHit, struck);
        // Only steps blocked within the first 5% of the move count as stuck; a freer step resets
        // the count.
        m_sStuckCount =
            static_cast<int16_t>(struck && CollisionHitGetFraction(&hit) < 0.05f ? m_sStuckCount + 1 : 0);
    }
    ReleaseQuery(query);
    // The place is committed before gravity is added, so the speed gained below does not change
    // this step's distance.
    SetOriginAndAngles(Add(m_vOrigin, moved), Add(m_vAngles, angles));
    ProbeGround();
    // On a motion path the stored velocity stays untouched and no impact is dealt.
    if (IsOnMotionPath())
    {
        m_sStuckCount = 0;
        return normal;
    }
    SVec3 v = m_vVelocity;
    if (!TestFlag(kFlagNoGravity))
    {
        const float* g = GetMap().GetGravityVector();
        // Until the throw time runs out, a gravity factor above 0.5 is held at 0.5: 1.0 becomes
        // 0.5, while 0.3 stays 0.3.
        const float k =
            (GetGameTime() < m_thrown.m_fUntil && m_fGravityFactor > 0.5f) ? 0.5f : m_fGravityFactor;
        v = Add(v, Scale({g[0] * k, g[1] * k, g[2] * k}, seconds));
    }
    if (!(m_uStateA & kALastStepHit))
    {
        SetVelocity(v);
        return {0.0f, 0.0f, 0.0f};
    }

    // The impact must see the incoming velocity, gravity included, before the bounce and friction
    // below change it.
    OnImpact(hitEntity, v, 0);
    // Every hit stamps the impact-effect time; the surface effects themselves wait for
    // the sound subsystem's material table.
    m_fLastImpactFxTime = GetGameTime();

    CPhysicalEntity* other = GetPhysicalEntity(hitEntity);
    bool bounce = true;
    if (other && (other->GetState2() & kS2SpinFits) && other->GetHeaviness() != 3 &&
        !other->TestFlag(kFlagNoPush))
    {
        if (!(Length(other->GetVelocity()) > 100.0f) && !(Length(v) > 100.0f))
            bounce = false;
        else
        {
            // Elastic collision with heaviness times box area as mass. With masses 1 and 3, 200
            // against a resting body becomes 200 * (1 - 3) / 4 = -100. Only this entity's velocity
            // is changed here.
            const float mA = static_cast<float>(m_uHeaviness) * m_fBoxArea;
            const float mB = static_cast<float>(other->GetHeaviness()) * other->GetBoxArea();
            if (mA + mB > 0.0f)
                v = Add(Scale(other->GetVelocity(), 2.0f * mB / (mA + mB)), Scale(v, (mA - mB) / (mA + mB)));
        }
    }
    if (bounce && Length(v) > 100.0f)
    {
        // Reflects about the surface direction. With away (0, 0, 1), (300, 0, -400) gives k = -400
        // and (300, 0, 400) before restitution. The cap keeps k negative, so a velocity already
        // leaving the surface is not turned back into it.
        const float k = std::fmin(Dot(away, v), -0.001f * Length(v));
        v = Scale(Sub(v, Scale(away, 2.0f * k)), r);
    }
    // An unsupported entity that is stuck for a fourth step, or slow, gets a sideways push of 400
    // so it slides off. When the centres line up vertically, the x axis stands in and avoids a
    // division by zero.
    if (!GetSupport() && !TestFlag(kFlagNoGravity) && (m_sStuckCount > 3 || Length(v) < 200.0f))
    {
        SVec3 centre, from;
        GetCenter(centre);
        if (other)
            other->GetCenter(from);
        else
            from = hit.m_vPoint;
        SVec3 d = {centre.x - from.x, centre.y - from.y, 0.0f};
        const float d2 = Dot(d, d);
        d = d2 > 1e-6f ? Scale(d, 1.0f / std::sqrt(d2)) : SVec3{1.0f, 0.0f, 0.0f};
        v = Add(v, {d.x * 400.0f, d.y * 400.0f, 0.0f});
    }
    if (f > 0.0f) v = Scale(v, 1.0f - f);
    const float speed = Length(v);
    // The speed variable keeps its value from before this stop. Between 60 and 100 the spin branch
    // therefore sees a zero vector, finds no axis and stops the spin.
    if (speed < 100.0f) v = {0.0f, 0.0f, 0.0f};
    if ((m_uState2 & kS2SpinPossible) && speed > 60.0f)
    {
        // Near 0 for a head-on direction and 1 for a grazing one: speed 500 with 300 along away
        // gives 0.4, so a spin value of 4.
        const float q = (speed - std::fabs(Dot(away, v))) / speed;
        SVec3 axis = Cross(Scale(v, 1.0f / speed), away);
        const float axisLength = Length(axis);
        if (q > 0.1f && axisLength > 1e-6f)
        {
            axis = Scale(axis, 1.0f / axisLength);
            StartSpin(q * 10.0f, &axis, true, false);
        }
        else if (IsSpinning())
            StopSpin(false, false);
    }
    else if (IsSpinning())
        StopSpin(false, false);
    SetVelocity(v);
    return normal;
}

float CPhysicalEntity::GetImpactDamageScale(float speed, uint32_t other, bool scaleBySpeed)
{
    if (m_uHeaviness > 2) return 0.0f;
    // The index is how much heavier this entity is, never below 0. Heaviness 2 against 0 at speed
    // 240 gives 240 / 480 * 200 = 100; hitting something that is no physical entity uses 25.
    int32_t i = 0;
    if (CPhysicalEntity* o = GetPhysicalEntity(other))
        if (o->GetHeaviness() < 3)
            i = static_cast<int32_t>(m_uHeaviness) - static_cast<int32_t>(o->GetHeaviness());
    if (i < 0) i = 0;
    static const float kScale[3] = {25.0f, 50.0f, 200.0f};
    return (scaleBySpeed ? speed / 480.0f : 1.0f) * kScale[i > 2 ? 2 : i];
}

void CPhysicalEntity::OnImpact(uint32_t otherHandle, const SVec3& velocity, uint32_t owner)
{
    if (m_uStateA & kANoMoveDamage) return;
    CPhysicalEntity* o = GetPhysicalEntity(otherHandle);
    CPhysicalEntity* tile = o && o->IsTile() ? o : nullptr;
    const float s = Length(velocity);
    SAttackInfo a;
    const bool live = IsThrowLive();
    const bool x = live && (m_thrown.m_uFlags & SThrownAttack::kDamageTilesSkipThrower);
    const bool y = live && (m_thrown.m_uFlags & SThrownAttack::kDamageTiles);
    const float now = GetGameTime();
    float window;
    if (live)
    {
        if (s > 1.0f)
        {
            InitAttackInfoUntagged(a, m_thrown.m_attack);
            if (!IsEntityHandleValid(a.hAttacker)) a.hAttacker = m_uHandle;
        }
        else
            a.fDamage = 0.0f;
        window = m_thrown.m_fLastImpact + 0.3f;
    }
    else
    {
        if (s <= 1.0f) return;
        a.fDamage = GetImpactDamageScale(s, otherHandle, true);
        // Weak knocks do no harm: at equal heaviness the speed must exceed 96 to pass 5.
        if (!(a.fDamage > 5.0f)) a.fDamage = 0.0f;
        a.vDirection = {velocity.x / s, velocity.y / s, velocity.z / s + 0.3f};
        a.uDamageScale = 0;
        window = m_thrown.m_fLastImpact + 1.0f;
    }
    if (now < window) a.fDamage = 0.0f;
    // Stamped even when the damage was just zeroed, so repeated contact keeps extending the wait.
    m_thrown.m_fLastImpact = now;
    if (a.fDamage == 0.0f) return;

    if (IsEntityHandleValid(owner)) a.hAttacker = owner;
    SVec3 d = {0.0f, 0.0f, 0.0f};
    if (CEntity* other = GetEntity(otherHandle))
    {
        SVec3 mine, theirs;
        GetCenter(mine);
        other->GetCenter(theirs);
        d = Sub(mine, theirs);
        if (Dot(d, d) > 0.01f) d = Scale(d, 1.0f / Length(d));
    }
    CPhysicalEntity* attackerActor = GetPhysicalEntity(a.hAttacker);
    if (attackerActor && !attackerActor->IsActor()) attackerActor = nullptr;
    if (!(m_thrown.m_uFlags & SThrownAttack::kNoSelfDamage))
    {
        // Works on a copy, leaving the record for the other party intact. A vulnerable non-actor
        // with an actor as attacker takes lethal damage, and the level is raised above its own
        // structure.
        SAttackInfo b = a;
        if (!IsActor() && attackerActor && !IsInvulnerable()) b.fDamage = kLethalDamage;
        if (b.uDamageLevel <= m_uStructure) b.uDamageLevel = static_cast<uint8_t>(m_uStructure + 1);
        b.vDirection = d;
        b.uDamageMods = (b.uDamageMods & ~kModStun) | kModNoPain;
        if (!IsDead())
        {
            if (attackerActor)
                GetCombatSystem().HitVictim(attackerActor, this, b, false);
            else
                ReceiveDamage(b, false, false, true);
        }
    }
    if (tile && !tile->IgnoresDamage() && tile->GetHealth() > 0.0f && !tile->TestFlag(kFlagNoCollide) &&
        (x || y))
    {
        // The direction is flipped to point from this entity to the tile; returning here skips the
        // crush rules.
        SAttackInfo c = a;
        c.vDirection = Scale(d, -1.0f);
        c.fDamage *= 100.0f;
        tile->ReceiveDamage(c, false, false, true);
        return;
    }
    if (!o || o->IgnoresDamage() || !(o->GetHealth() > 0.0f) || o->TestFlag(kFlagNoCollide)) return;
    SVec3 mine, theirs;
    GetHalfExtents(mine);
    o->GetHalfExtents(theirs);
    const float s2 = mine.x + mine.y, o2 = theirs.x + theirs.y;
    bool crushed = false;
    // Sizes are half extents summed over x and y: 60 against 25 crushes, since 60 exceeds 50.
    if (o->CanCrush() && (s2 > 2.0f * o2 || (!o->IsTile() && m_uHeaviness > 2 * o->GetHeaviness()) ||
                          s2 > 70.0f || m_uHeaviness > 2))
    {
        a.fDamage = kLethalDamage;
        crushed = true;
    }
    if (!crushed && o->CanCrush() && !CanCrush()) a.fDamage *= 5.0f;
    CPhysicalEntity* thrower = GetPhysicalEntity(m_thrown.m_attack.hAttacker);
    // A hero's throw under the team rule spares other heroes, though the thrown object has already
    // taken its own damage above.
    if (thrower && thrower->IsActor() && (m_thrown.m_uFlags & SThrownAttack::kTeamRule) && o->IsActor() &&
        o->GetTeam() == kFlagTeamHero && thrower->GetTeam() == kFlagTeamHero)
        return;
    a.sKnockback = 0;
    if (thrower && thrower->IsActor())
        GetCombatSystem().HitVictim(thrower, o, a, false);
    else
        o->ReceiveDamage(a, false, false, true);
}

float CPhysicalEntity::PhysicsMove(const SVec3& move, float)
{
    return Move(move, {0.0f, 0.0f, 0.0f}, nullptr);
}
