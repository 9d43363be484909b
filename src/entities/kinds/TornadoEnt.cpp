// The tornado: its keys, the pull every 0.1 s, the held, released and wandering steps and
// the wall turn.
#include "entities/kinds/TornadoEnt.h"

#include <cmath>

#include "actors/Actor.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

// Works on two clocks that share the projectile data and the flag byte. An event that schedules
// itself again every 0.1 s gathers nearby entities, hits actors and, with the wind flag, flings
// actors and loose objects around the centre. The movement step keeps a sticking tornado on its
// owner while held, starts the stored removal on the first step after release, and steers a
// wandering one. Contacts feed that steering by leaving a heading for the movement step to turn
// towards. Removal and detonation requests on a sticking tornado are turned into a delay that the
// movement step picks up.
CEntityFactory<CProjectileTornadoEntity, CProjectileEntity> CProjectileTornadoEntity::s_factory(
    "projectiletornadoent", "projectileent");

namespace
{
// An actor made a victim more recently than this is not hit again.
constexpr float kRehitTime = 0.33f;

float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

CProjectileTornadoEntity::CProjectileTornadoEntity(uint32_t handle, const char* name, IEntityDef* def,
                                                   const SVec3& origin, const SVec3& angles)
    : CProjectileEntity(handle, name, def, origin, angles), m_throwEvent(), m_fRemoveAfterRelease(0.0f),
      m_uTornadoFlags(0)
{
    // Without projectile data or a definition the first pull is not scheduled here, so the 0.1 s
    // chain does not start.
    if (!m_pData || !def) return;
    SProjectileData& d = *m_pData;
    // This scales the stored direct damage; ThrowStuff applies a 0.33 of its own to the attack it
    // builds.
    d.m_direct.fDamage *= 0.33f;
    d.m_sTornadoRadius = 72;
    def->GetShort("tornadoradius", d.m_sTornadoRadius);
    d.Set(3, SProjectileData::kTornadoWander, def->GetBoolDefault("tornadowander", false));
    d.Set(3, SProjectileData::kTornadoWind, def->GetBoolDefault("tornadowind", false));
    if (def->GetBoolDefault("sticktoowneruntilreleased", false)) m_uTornadoFlags |= kStickToOwner;
    ScheduleEntityEvent(this, &m_throwEvent, 0.1f);
}

bool CProjectileTornadoEntity::IsHeldByOwner() const
{
    // The spawn that makes the tornado its owner's victim holds it.
    CActor* owner = GetActor(m_uOwner);
    // Either link counts as held. An owner handle that no longer gives an actor counts as
    // released.
    return owner && (owner->GetHeldEntity() == m_uHandle || owner->GetVictim() == m_uHandle);
}

void CProjectileTornadoEntity::OnEvent(const EThrowStuff&)
{
    ThrowStuff();
    // Scheduled again whatever ThrowStuff did, so a pull that returned early costs one beat and
    // does not end the chain.
    ScheduleEntityEvent(this, &m_throwEvent, 0.1f);
}

void CProjectileTornadoEntity::ThrowStuff()
{
    if (!m_pData) return;
    SProjectileData& d = *m_pData;
    // The strength is kept as a percentage: full strength pulls over the whole radius.
    const float radius = GetStrengthPercent() / 100.0f * float(d.m_sTornadoRadius);
    SVec3 centre;
    GetCenter(centre);
    CStaticQuery* query = CreateQueryOfClassName("physent");
    if (!query) return;
    query->CombineEntity(kQueryRemove, m_uHandle);
    query->FilterSphere(centre, radius, 0, true);
    for (int32_t bit : {int32_t(kFlagNoCollide), int32_t(kFlagNoPickup), int32_t(kFlagNoPush)})
        query->CombineTypeBits(kQueryRemove, bit);
    CCombatSystem::AddAttackTargetFilters(*query, this);
    // One attack is built before the loop and shared by the victims; its id is renewed for each
    // hit.
    SAttackInfo attack;
    BuildDirectAttack(attack);
    attack.fDamage *= 0.33f;
    CEntity* attacker = GetEntity(attack.hAttacker);
    const bool wind = d.Test(3, SProjectileData::kTornadoWind);
    bool hit = false;
    // The loop drains the query: the entity in hand is taken out before any test, so each continue
    // below moves on. Without that removal GetFirst would keep giving the same entity.
    while (CEntity* entity = query->GetFirst())
    {
        query->CombineEntity(kQueryRemove, entity->GetHandle());
        if (entity == attacker || AsProjectileEntity(entity)) continue;
        SVec3 at;
        entity->GetCenter(at);
        SVec3 angles = DirectionToEuler({at.x - centre.x, at.y - centre.y, at.z - centre.z});
        // Turns the outward direction by 2 radians, about 115 degrees, which makes the fling
        // mostly sideways and partly inward. For an entity level with the centre, cos 2 is about
        // -0.42 and sin 2 about 0.91, so the factor 50 adds roughly 21 towards the centre and 45
        // around it.
        angles.z += 2.0f;
        const SVec3 fling = AnglesToDirection(angles);
        CGameEntity* game = static_cast<CGameEntity*>(entity);
        if (CActor* actor = AsActor(entity))
        {
            // An actor that holds or is held by another is spared.
            if (actor->IsHoldingValid()) continue;
            // The lift needs a living actor, but the hit below does not ask for that or for wind.
            if (wind && actor->IsAlive())
            {
                const SVec3& v = actor->GetVelocity();
                actor->SetVelocity({v.x + 50.0f * fling.x, v.y + 50.0f * fling.y, v.z + 200.0f});
                // An actor already in the spin node is left there, so the pulls every 0.1 s do not
                // restart it.
                if (CCombatNode* spin = actor->FindNode("airspin"); spin && spin != actor->GetCurrentNode())
                {
                    actor->SetSupport(0);
                    actor->TryEnterNode(spin, -1, -1.0f, 0, false, false, 0);
                }
            }
            // A victim is hit again once its victim time is 0.33 s old.
            if (AsActor(attacker) && !actor->WasVictimisedWithin(kRehitTime))
            {
                attack.iAttackId = GetCombatSystem().NextAttackId();
                // HitVictim stands left of the || on purpose: with the operands swapped, the first
                // success would short-circuit the call for later victims.
                hit = GetCombatSystem().HitVictim(attacker, actor, attack, true) || hit;
            }
            continue;
        }
        CPhysicalEntity* loose = AsPhysicalEntity(entity);
        // Loose objects move only with wind. Health of exactly 0 still passes; below 0 is skipped.
        if (!wind || !loose || loose->GetHealth() < 0.0f) continue;
        const SVec3& v = game->GetVelocity();
        game->SetVelocity({v.x + 50.0f * fling.x, v.y + 50.0f * fling.y, v.z + 150.0f});
        if (!game->IsShaking()) game->StartShake(2.0f, 0.0f, nullptr);
        game->TimedUpdate(-1.0f, false);
        SEntityFlags flags = game->GetFlags();
        // The flags are changed in a copy and take effect with SetFlagWords.
        flags.Clear(kFlagNoCollide);
        flags.Clear(kFlagNoClip);
        game->SetFlagWords(flags);
        game->ClearOwnerAfter(0.0f);
    }
    // The loop leaves by continue or by running empty, so the query is released on each path. A
    // return added inside the loop would skip this.
    ReleaseQuery(query);
    // One sound per pull, however many victims were hit; a negative id means none.
    if (hit && d.m_iContactSound >= 0) PlaySound(d.m_iContactSound, 1.0f);
}

SVec3 CProjectileTornadoEntity::MoveWithGravity(const SVec3& offset, const SVec3& turn, float dt)
{
    if (!m_pData) return CProjectileEntity::MoveWithGravity(offset, turn, dt);
    SProjectileData& d = *m_pData;
    const bool sticks = (m_uTornadoFlags & kStickToOwner) != 0;
    if (sticks && IsHeldByOwner())
    {
        // Repeated on each held step; the wanted delay survives in m_fRemoveAfterRelease.
        CancelRemove();
        CActor* owner = GetActor(m_uOwner);
        Teleport(owner->GetOrigin(), m_vAngles);
        // Its strength grows with the owner's charge.
        SetStrengthPercent(owner->GetChargeProgress());
        return {0.0f, 0.0f, 0.0f};
    }
    // First step after the release. The delay starts at 0, so a tornado that got no Remove call
    // while held is removed with delay 0; one that got 3 s is removed with 3 s. Setting -1
    // afterwards makes this run once.
    if (sticks && m_fRemoveAfterRelease >= 0.0f)
    {
        CProjectileEntity::Remove(nullptr, m_fRemoveAfterRelease, false);
        m_fRemoveAfterRelease = -1.0f;
    }
    const SVec3 normal = CProjectileEntity::MoveWithGravity(offset, turn, dt);
    if (d.Test(3, SProjectileData::kTornadoWander))
    {
        // Wandering changes the direction and keeps the speed. The base step has already moved the
        // tornado, so the new velocity counts from the next step.
        const float s = std::sqrt(Dot(m_vVelocity, m_vVelocity));
        // At a speed of 0.1 or less the velocity gives no dependable direction, so the current
        // angles are used.
        SVec3 heading = s > 0.1f ? DirectionToEuler(m_vVelocity) : m_vAngles;
        // A near zero heading means no turn is pending; the tornado then sways by a sine of the
        // game time.
        if (Dot(d.m_vWanderHeading, d.m_vWanderHeading) > 0.01f)
        {
            const float gap = WrapAngle(d.m_vWanderHeading.z - heading.z);
            // The turn rate equals the remaining gap, at most 3 radians a second, so it eases out:
            // a gap of 1.5 with dt 0.02 turns by 0.03. Within 0.1 the turn is finished and the
            // heading goes back to zero.
            if (std::fabs(gap) > 0.1f)
                heading.z += dt * (gap < -3.0f ? -3.0f : (gap > 3.0f ? 3.0f : gap));
            else
                d.m_vWanderHeading = {0.0f, 0.0f, 0.0f};
        }
        else
            heading.z += dt * std::sin(3.0f * GetGameTime());
        SetAngles(heading);
        const SVec3 along = AnglesToDirection(heading);
        SetVelocity({along.x * s, along.y * s, along.z * s});
    }
    SetOption(kOptLoopFxOn, true);
    return normal;
}

void CProjectileTornadoEntity::OnContact(CEntity* touched, const SCollisionHit* hit)
{
    CProjectileEntity::OnContact(touched, hit);
    if (!m_pData) return;
    SetVelocity({m_vVelocity.x, m_vVelocity.y, 0.0f});
    SProjectileData& d = *m_pData;
    const float now = GetGameTime();
    CEntity* wall = CollisionHitGetEntity(hit);
    const SVec3 point = CollisionHitGetPosition(hit);
    // The contact must lie at least 14 above the origin, which keeps floor contacts from counting
    // as walls, and 2 s must have passed since the last turn.
    if (hit && wall && !wall->IsRemovePending() && point.z - m_vOrigin.z >= 14.0f && !AsActor(touched) &&
        now - d.m_fLastWallTurn > 2.0f)
    {
        SVec3 heading = DirectionToEuler(CollisionHitGetNormal(hit));
        // 1.57 is about a quarter turn, so the new heading stays within the half circle that the
        // wall normal points into.
        heading.z += RandomFloatRange(-1.57f, 1.57f, true);
        d.m_vWanderHeading = heading;
        d.m_fLastWallTurn = now;
    }
    // Contact switches wandering on even when the key left it off.
    d.Set(3, SProjectileData::kTornadoWander, true);
}

void CProjectileTornadoEntity::Remove(CEntity* activator, float delay, bool skipAct)
{
    if (m_uTornadoFlags & kStickToOwner)
    {
        // Kept for the release; nothing is removed while the owner holds it.
        m_fRemoveAfterRelease = delay;
        // The delay is already stored, so the movement step can use it after the release.
        if (IsHeldByOwner()) return;
    }
    CProjectileEntity::Remove(activator, delay, skipAct);
}

// A sticking tornado does not detonate by this route: the delay becomes a removal, which waits
// while the owner holds it.
void CProjectileTornadoEntity::ScheduleDetonate(float delay)
{
    if (m_uTornadoFlags & kStickToOwner)
        Remove(nullptr, delay, false);
    else
        CProjectileEntity::ScheduleDetonate(delay);
}
