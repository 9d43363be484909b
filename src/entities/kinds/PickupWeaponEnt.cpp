// The weapon pickup: its keys, the pick-up interaction, the owner check, the discard, the
// drop script and the respawn of a copy.
#include "entities/kinds/PickupWeaponEnt.h"

#include <strings.h>

#include "actors/Actor.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "entities/World.h"
#include "fx/FxManager.h"

namespace
{
// Carries a weapon pickup from its definition through being held, let go, discarded or destroyed.
// ReadDefinition loads the weapon and starts the sparkle, which then reschedules itself.
// BeginInteraction ties pickup and actor together as owners and starts an owner check that repeats
// while the actor holds the pickup, then makes it usable again. The weapon index is -1 when there
// is no weapon, both before loading and after Discard.
constexpr int32_t kEffectSparkle = 16;
} // namespace

CEntityFactory<CPickupWeaponEntity, CInteractEntity> CPickupWeaponEntity::s_factory("pickupweaponent",
                                                                                     "interactent");

// The class is checked before the cast; null or an entity of another class gives null.
CPickupWeaponEntity* AsPickupWeapon(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CPickupWeaponEntity::s_factory)
               ? static_cast<CPickupWeaponEntity*>(entity)
               : nullptr;
}

CPickupWeaponEntity::CPickupWeaponEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                         const SVec3& angles)
    : CInteractEntity(handle, name, def, origin, angles), m_dropScript(), m_respawnTarget(), m_uWeaponFlags(0),
      m_checkOwnerEvent(), m_sparkleEvent(), m_iWeapon(-1), m_afWear{0.0f, 0.0f}
{
    if (def) ReadDefinition(def);
    if (!TestFlag(kFlagActOnUse)) SetOption(kOptLoopFxOn, false);
    m_flags.Assign(kFlagNoPush, true);
    PublishFlags();
}

// Must read the same key as ReadDefinition and build the name in the same way, or the file read
// ahead is not the one loaded.
void CPickupWeaponEntity::QueueSpawnReads(CFileSetReadAhead& set, IEntityDef* def)
{
    const char* weapon = def ? def->GetString("weapon", "") : nullptr;
    if (weapon && *weapon) QueueWeaponLoadReadAhead(set, handle_str<3>(weapon));
}

void CPickupWeaponEntity::ReadDefinition(IEntityDef* def)
{
    const char* weapon = def->GetString("weapon", "");
    if (weapon && *weapon)
    {
        m_iWeapon = GetWeapons().LoadWeapon(handle_str<3>(weapon), handle_str<3>());
        // A weapon with a fight style replaces the interaction name with it; an empty style leaves
        // the name as it was.
        if (CWeaponInfo* info = GetWeapons().GetWeapon(m_iWeapon))
            if (!info->GetFightStyle().empty()) SetInteractionName(info->GetFightStyle());
    }
    if (const char* script = def->GetString("dropscript", nullptr)) m_dropScript.Assign(script);
    if (const char* target = def->GetString("respawnent", nullptr)) m_respawnTarget.Assign(target);
    if (const char* critical = def->GetString("puzzle_critical", nullptr))
    {
        // The key's presence alone sets kNoSmart, while only "true" in any case sets
        // kPuzzleCritical: from zero, "TRUE" gives flags 5 and "false" gives 4.
        SetPuzzleCritical(strcasecmp(critical, "true") == 0);
        m_uWeaponFlags |= kNoSmart;
    }
    // The present bit serves as the default, so a definition without the key leaves it unchanged.
    const bool keep = def->GetBoolDefault("noautoremove", (m_uWeaponFlags & kNoAutoRemove) != 0);
    m_uWeaponFlags = uint8_t(keep ? (m_uWeaponFlags | kNoAutoRemove) : (m_uWeaponFlags & ~kNoAutoRemove));
    ScheduleEntityEvent(this, &m_sparkleEvent, 1.0f);
}

void CPickupWeaponEntity::OnEvent(const ESparkleFX&)
{
    // The combat system's weapon sparkle at the "fx" bone, again after each of its loops;
    // without the effect the sparkle stops.
    const uint32_t effect = GetCombatSystem().GetEffectId(kEffectSparkle);
    if (!effect) return;
    const float loop = GetFxManager()->GetLoopTime(effect, true);
    const uint32_t self = m_uHandle;
    PlayEffect(effect, 0, nullptr, nullptr, nullptr, 0, nullptr, &self, -1, "fx", 0.0f, -1.0f);
    // A loop time of zero or less falls back to 1 s, so the event does not fire again without a
    // pause.
    ScheduleEntityEvent(this, &m_sparkleEvent, loop > 0.0f ? loop : 1.0f);
}

void CPickupWeaponEntity::PrepareSweepQuery(CStaticQuery* query)
{
    if (query) query->CombineClassName(kQueryRemove, "actor");
}

bool CPickupWeaponEntity::BeginInteraction(uint32_t userHandle, int32_t, bool)
{
    // A refusal by the base class returns before any owner or event is touched.
    if (!CInteractEntity::BeginInteraction(userHandle, -1, false)) return false;
    SetOwner(userHandle);
    // Clearing left over from an earlier holder would otherwise break the new link; the same is
    // done on the actor's side.
    CancelClearOwner();
    if (CActor* actor = GetActor(userHandle))
    {
        actor->SetOwner(m_uHandle);
        actor->CancelClearOwner();
        // A weapon already held is dropped first.
        if (actor->GetCurrentWeapon() != -1) actor->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    }
    ScheduleEntityEvent(this, &m_checkOwnerEvent, 0.0f);
    ClearOwnerAfter(10.0f);
    return true;
}

// Polls with no delay while the owner's held entity is this one. A missing owner, or one holding
// something else, ends the polling and opens the pickup to use until the next BeginInteraction.
void CPickupWeaponEntity::OnEvent(const ECheckOwner&)
{
    CActor* owner = GetActor(GetOwner());
    if (owner && owner->GetHeldEntity() == m_uHandle)
    {
        ScheduleEntityEvent(this, &m_checkOwnerEvent, 0.0f);
        return;
    }
    Enable();
    m_flags.Assign(kFlagActOnUse, true);
    PublishFlags();
}

void CPickupWeaponEntity::Discard()
{
    m_flags.Assign(kFlagActOnUse, false);
    PublishFlags();
    m_sparkleEvent.Cancel();
    CancelFade();
    FadeOut(5.0f, 2.0f);
    Remove(nullptr, 8.0f, false);
    // The entity stays in the world for the 8 s of its removal delay, but from here on GetWeapon
    // reports no weapon.
    m_iWeapon = -1;
}

void CPickupWeaponEntity::RunDropScript(uint32_t dropper)
{
    if (m_dropScript.empty()) return;
    IEntityScript* script = GetEntityScript();
    // The script is given the addresses of this local and of the parameter, so both must be
    // cleared before the method returns; that also keeps the next script from running with this
    // owner and activator.
    const uint32_t owner = m_uHandle;
    script->SetOwner(&owner);
    script->SetActivator(&dropper);
    script->RunScript(m_dropScript.c_str(), true);
    script->ClearOwner();
    script->ClearActivator();
}

void CPickupWeaponEntity::OnKilled(uint32_t attacker)
{
    // The copy needs both a target name and an entity found under it. It is made before the base
    // class handles the kill, at the target's place and angles, with this pickup's definition and
    // name.
    if (!m_respawnTarget.empty())
        if (CEntity* target = GetWorld()->FindEntityByName(m_respawnTarget.c_str()))
            SpawnEntity(m_defName.c_str(), m_name.c_str(), target->GetOrigin(), target->GetAngles(), 0);
    CInteractEntity::OnKilled(attacker);
}
