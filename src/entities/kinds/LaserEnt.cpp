// The laser: keys, the think that traces the beam and damages what enters it, and the
// beam effect re-played along it.
#include "entities/kinds/LaserEnt.h"

#include "characters/DamageTypes.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/AttackInfo.h"
#include "entities/EntityDefinitions.h"
#include "entities/PhysicalEntity.h"
#include "fx/FxManager.h"

// Two separate timers run a laser. Think finds the beam's end, stores it in m_vBeamEnd and hits a
// victim when it newly becomes the nearest one; OnFxSpawn plays the effect from the origin towards
// that stored end. Each timer re-arms itself only while the laser is enabled, so Enable has to
// start both again.
CEntityFactory<CLaserEntity, CGameEntity> CLaserEntity::s_factory("laserent", "gameent");

namespace
{
CEvent<CLaserEntity, EThink> g_laserThink;
} // namespace

CLaserEntity::CLaserEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                           const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_effectEvent(), m_uLastVictim(0), m_fDamage(0.0f),
      m_fKnockback(0.0f), m_uDamageMods(0), m_uDamageType(0), m_uAttackType(6), m_beamEffectName(),
      m_targetName(), m_fBeamRadius(0.0f), m_fBeamMaxLength(300.0f), m_uBeamEffect(0),
      m_uLaserBits(0), m_vBeamEnd{0.0f, 0.0f, 0.0f}
{
    if (def) ReadDefinition(def);
}

void CLaserEntity::ReadDefinition(IEntityDef* def)
{
    def->GetFloat("damage", m_fDamage);
    def->GetFloat("knockback", m_fKnockback);
    def->GetFloat("beamradius", m_fBeamRadius);
    def->GetFloat("beammaxlength", m_fBeamMaxLength);
    // The current bit serves as the default, so a definition without the key leaves the mode
    // unchanged.
    const bool beamOnly = def->GetBoolDefault("beamonly", (m_uLaserBits & kBeamOnly) != 0);
    m_uLaserBits = uint8_t(beamOnly ? (m_uLaserBits | kBeamOnly) : (m_uLaserBits & ~kBeamOnly));
    m_beamEffectName.Assign(def->GetString("beamfx", m_beamEffectName.c_str()));
    m_targetName.Assign(def->GetString("targetent", m_targetName.c_str()));
    if (const char* mods = def->GetString("damagemods", nullptr)) m_uDamageMods = ParseDamageModWords(mods);
    if (const char* type = def->GetString("damagetype", nullptr)) m_uDamageType = ParseDamageType(type);
    if (const char* attack = def->GetString("attacktype", nullptr)) m_uAttackType = ParseAttackType(attack);
    m_uBeamEffect = GetFxManager()->GetEffectId(m_beamEffectName.c_str(), GetPoolId());
    // The think is due at once and the effect one interval later, so that a traced end can replace
    // the initial zero vector before the first effect.
    if (IsEnabled())
    {
        ScheduleThink(0.0f);
        if (!m_effectEvent.IsPending()) ScheduleEntityEvent(this, &m_effectEvent, kThinkInterval);
    }
}

void CLaserEntity::SetTargetName(const char* text)
{
    m_targetName.Assign(text);
}

void CLaserEntity::Enable()
{
    CGameEntity::Enable();
    ScheduleThink(kThinkInterval);
    if (!m_effectEvent.IsPending()) ScheduleEntityEvent(this, &m_effectEvent, 0.0f);
}

bool CLaserEntity::ScheduleThink(float delay)
{
    ScheduleEvent(&g_laserThink, delay);
    return true;
}

void CLaserEntity::Think()
{
    // Looked up by name at each think, so the beam follows a moving target and falls back to the
    // laser's angles when none is found.
    CEntity* target = m_targetName.empty() ? nullptr : GetWorld()->FindEntityByName(m_targetName.c_str());
    SVec3 start;
    GetCenter(start);
    SVec3 end;
    if (target)
        target->GetCenter(end);
    else
    {
        // Only the free beam is limited by the maximum length: direction (0, 1, 0) and length 300
        // end it 300 units along y. A beam to a target reaches the target's center at any
        // distance.
        const SVec3 d = AnglesToDirection({0.0f, m_vAngles.y, m_vAngles.z});
        end = {start.x + d.x * m_fBeamMaxLength, start.y + d.y * m_fBeamMaxLength,
               start.z + d.z * m_fBeamMaxLength};
    }
    if (m_uLaserBits & kBeamOnly)
    {
        m_vBeamEnd = end;
        if (IsEnabled()) ScheduleThink(kThinkInterval);
        return;
    }

    CPhysicalEntity* victim = nullptr;
    SVec3 beamEnd = end;
    if (CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, m_uHandle))
    {
        // The target marks the beam's end, so it is taken out of the query and cannot become the
        // victim.
        if (target) query->CombineEntity(kQueryRemove, target->GetHandle());
        query->TraceSegment(start, end, {m_fBeamRadius, m_fBeamRadius, m_fBeamRadius});
        if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
        {
            // Nearest first. Entities without health that are not undying let the beam through:
            // with a dead one at fraction 0.3 and a live one at 0.6, the live one is the victim
            // and the beam ends at its hit.
            for (int32_t i = 0; i < order->GetCount() && !victim; ++i)
            {
                CPhysicalEntity* e = AsPhysicalEntity(order->GetEntity(i));
                if (const SCollisionHit* hit = order->GetHit(i)) beamEnd = CollisionHitGetPosition(hit);
                if (e && (e->GetHealth() > 0.0f || e->IsUndying())) victim = e;
            }
            ReleaseOrder(order);
        }
        ReleaseQuery(query);
    }

    if (victim)
    {
        m_vBeamEnd = beamEnd;
        // Damage falls on entry, not at every think. Whoever stays in the beam is spared until a
        // think finds no victim or a different one.
        if (victim->GetHandle() != m_uLastVictim)
        {
            m_uLastVictim = victim->GetHandle();
            const uint32_t handle = m_uLastVictim;
            // The laser's own activation comes first, with the victim as activator; the damage
            // follows only if the handle still resolves.
            CGameEntity::Act(victim, false, nullptr);
            // The act may have removed the victim.
            if (CPhysicalEntity* still = GetPhysicalEntity(handle))
            {
                SAttackInfo attack;
                ClearAttackInfo(attack);
                attack.hAttacker = m_uHandle;
                attack.fDamage = m_fDamage;
                // The fraction is cut off: 12.7 becomes 12.
                attack.sKnockback = int16_t(m_fKnockback);
                attack.iAttackType = m_uAttackType;
                attack.uDamageType = m_uDamageType;
                attack.uDamageMods = m_uDamageMods;
                still->ReceiveDamage(attack, false, true, true);
            }
        }
    }
    else
    {
        m_uLastVictim = 0;
        m_vBeamEnd = end;
    }
    // Tested after the activation, so a laser disabled by it stops thinking.
    if (IsEnabled()) ScheduleThink(kThinkInterval);
}

void CLaserEntity::OnFxSpawn()
{
    // Not normalized: the vector carries the beam's length as well as its direction. Origin (0, 0,
    // 10) and end (0, 300, 10) give (0, 300, 0).
    const SVec3 along = {m_vBeamEnd.x - m_vOrigin.x, m_vBeamEnd.y - m_vOrigin.y, m_vBeamEnd.z - m_vOrigin.z};
    if (m_uBeamEffect)
        PlayEffect(m_uBeamEffect, 0, nullptr, &m_vOrigin, &along, 0, nullptr, nullptr, -1, nullptr, 0.0f,
                   1.0f);
    // The wait is the effect's own loop time, so each play follows on the last. The timer goes on
    // even without an effect.
    if (IsEnabled())
        ScheduleEntityEvent(this, &m_effectEvent, GetFxManager()->GetLoopTime(m_uBeamEffect, true));
}
