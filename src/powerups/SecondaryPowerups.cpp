// The powerups that put a secondary definition on their carrier.
#include "powerups/SecondaryPowerups.h"

#include <strings.h>

#include "actors/Actor.h"
#include "combat/CombatActors.h"
#include "combat/nodes/CombatNode.h"
#include "core/data/XmlbDocument.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupParse.h"

namespace
{
// Lets a powerup own a second definition and puts it on the carrier or takes it off as the
// carrier's state changes. The holder creates the definition from the nested block or as a copy of
// another owner's, and hands it back to the allocator on release; owners forward parsing,
// precaching and clearing to it. One owner checks the carrier's current node on each update, the
// other reacts to activation, deactivation and weapon changes. The holder keeps no record of
// whether its secondary is on an entity.
constexpr int16_t kPainPriority = 4;

CGameEntity* CarrierOf(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return nullptr;
    CEntity* entity = GetEntity(attached.Get()->GetTarget());
    return entity ? combat::AsGame(entity) : nullptr;
}

CActor* LivingCarrierActor(const TAttachedRef& attached)
{
    CActor* actor = attached.IsValid() ? GetActor(attached.Get()->GetTarget()) : nullptr;
    return actor && actor->IsAlive() ? actor : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------
// The secondary an owner holds.

void CSecondaryHolder::Parse(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    const XmlbNode* child = element ? element->FindChild("powerup") : nullptr;
    if (!child) return;
    // A further block read into the same holder goes into the definition that already exists, so
    // its class attribute then has no effect.
    if (!m_secondary.IsValid())
    {
        const char* className = powerup_parse::Attribute(child, "class");
        m_secondary = GetPowerupAllocation().CreatePowerupDef(
            handle_str<0>(className && className[0] ? className : "default"));
    }
    if (m_secondary.IsValid()) m_secondary.Get()->ParseBlock(child, inheritFrom, extra);
}

void CSecondaryHolder::CopyFrom(const TPowerupRef& other)
{
    if (!other.IsValid() || m_secondary.IsValid()) return;
    const char* className = other.Get()->GetClassName()->c_str();
    // A new definition of the same class is filled from the other's, not shared: each holder
    // releases its own, and a shared one would be released twice.
    m_secondary = GetPowerupAllocation().CreatePowerupDef(handle_str<0>(className[0] ? className : "default"));
    if (m_secondary.IsValid()) m_secondary.Get()->CopyFrom(*other.Get());
}

void CSecondaryHolder::Precache(int32_t category)
{
    if (m_secondary.IsValid()) m_secondary.Get()->Precache(category);
}

void CSecondaryHolder::Release()
{
    if (m_secondary.IsValid()) GetPowerupAllocation().ReleasePowerupDef(m_secondary);
    // Clearing the reference makes a second Release do nothing and lets Parse or CopyFrom create a
    // definition again.
    m_secondary = {};
}

void CSecondaryHolder::Attach(CGameEntity* entity) const
{
    if (entity && m_secondary.IsValid())
        entity->ScheduleAttachPowerup(PowerupHandleFromRef(m_secondary), kNoneEntityHandle, 0, false, 0.0f);
}

void CSecondaryHolder::Remove(CGameEntity* entity) const
{
    if (entity && m_secondary.IsValid()) RemovePowerupsByDef(entity, m_secondary, true);
}

// ---------------------------------------------------------------------------------------
// Owners.

bool CSecondaryOwner::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    // The outcome of the nested block is not passed on: only the base parse decides whether the
    // owner is accepted.
    m_secondary.Parse(element, inheritFrom, extra);
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

void CSecondaryOwner::Precache(int32_t category)
{
    m_secondary.Precache(category);
    CPowerup::Precache(category);
}

void CSecondaryOwner::ClearAll()
{
    m_secondary.Release();
    CPowerup::ClearAll();
}

void CPUSecondaryPowerup::CopyFrom(IPowerup& other)
{
    if (CPUSecondaryPowerup* source = PowerupCast<CPUSecondaryPowerup>(other); source && source != this)
        m_secondary.CopyFrom(source->m_secondary.Get());
    CPowerup::CopyFrom(other);
}

void CPUSecondaryPowerup::AttachSecondary(const TAttachedRef& attached, CGameEntity* entity)
{
    // A null entity stands for the carrier, so callers may name another entity to receive the
    // secondary.
    m_secondary.Attach(entity ? entity : CarrierOf(attached));
}

void CPUSecondaryPowerup::RemoveSecondary(const TAttachedRef& attached)
{
    m_secondary.Remove(CarrierOf(attached));
}

// ---------------------------------------------------------------------------------------
// On while the carrier attacks.

bool CPUVulnerableWhileAttacking::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "detachnode")) return CPUSecondaryPowerup::ParseKey(key, value);
    m_detachNode.Assign(value ? value : "");
    return true;
}

void CPUVulnerableWhileAttacking::CopyFrom(IPowerup& other)
{
    if (CPUVulnerableWhileAttacking* source = PowerupCast<CPUVulnerableWhileAttacking>(other);
        source && source != this)
        m_detachNode = source->m_detachNode;
    CPUSecondaryPowerup::CopyFrom(other);
}

void CPUVulnerableWhileAttacking::Update(const TAttachedRef& attached)
{
    if (!attached.IsValid() || !attached.Get()->GetDefinition().IsValid()) return;
    const TPowerupRef secondary = m_secondary.Get();
    CActor* carrier = GetActor(attached.Get()->GetTarget());
    CCombatNode* node = carrier ? carrier->GetCurrentNode() : nullptr;
    // Without a current node there is nothing to judge by, so the secondary stays as it is, on or
    // off.
    if (!secondary.IsValid() || !node) return;
    const char* secondaryName = secondary.Get()->GetName()->c_str();
    TAttachedRef found;
    // The lookup keeps repeated updates from attaching the secondary again while it is on. It goes
    // by name, so a powerup of that name from elsewhere counts as carried too.
    const bool carried = FindPowerupByName(carrier, secondaryName, &found) && found.IsValid();
    // The secondary comes off in nodes of priority 4 and in the named detach node, and is put on
    // in every other node, whether an attack or not.
    const bool detaching =
        node->GetPriority() == kPainPriority ||
        (!m_detachNode.empty() && strcasecmp(node->GetName()->c_str(), m_detachNode.c_str()) == 0);
    if (!detaching)
    {
        if (!carried) m_secondary.Attach(carrier);
    }
    else if (carried)
        carrier->ScheduleDetachPowerup(AttachedHandleFromRef(found), 0.01f);
}

// ---------------------------------------------------------------------------------------
// On while the carrier holds a weapon.

CPUWeaponPowerup::CPUWeaponPowerup()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupChangeWeapon);
}

void CPUWeaponPowerup::CopyFrom(IPowerup& other)
{
    if (CPUWeaponPowerup* source = PowerupCast<CPUWeaponPowerup>(other); source && source != this)
        m_secondary.CopyFrom(source->m_secondary.Get());
    CPowerup::CopyFrom(other);
}

void CPUWeaponPowerup::Attach(const TAttachedRef& attached)
{
    // Only a living actor gets the secondary, while Remove also takes it off a dead one.
    if (CActor* carrier = LivingCarrierActor(attached)) m_secondary.Attach(carrier);
}

void CPUWeaponPowerup::Remove(const TAttachedRef& attached)
{
    CActor* carrier = attached.IsValid() ? GetActor(attached.Get()->GetTarget()) : nullptr;
    m_secondary.Remove(carrier);
}

void CPUWeaponPowerup::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = attached.IsValid() ? GetActor(attached.Get()->GetTarget()) : nullptr;
    // Weapon 0 counts as held; only a negative index means none, and then the secondary waits for
    // a weapon change.
    if (carrier && carrier->GetCurrentWeapon() >= 0) Attach(attached);
}

void CPUWeaponPowerup::OnDeactivate(const TAttachedRef& attached)
{
    Remove(attached);
}

void CPUWeaponPowerup::OnChangeWeapon(const TAttachedRef& attached)
{
    CActor* carrier = attached.IsValid() ? GetActor(attached.Get()->GetTarget()) : nullptr;
    if (carrier && carrier->GetCurrentWeapon() >= 0)
        Attach(attached);
    else
        Remove(attached);
}
