// The thrown weapon: what it carries of the weapon, and the pickup it turns back into.
#include "entities/kinds/ThrownWeaponEnt.h"

#include "entities/EntityDefinitions.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "characters/weapons/Weapons.h"

CEntityFactory<CProjectileThrownWeaponEntity, CProjectileEntity>
    CProjectileThrownWeaponEntity::s_factory("projectilethrownweaponent", "projectileent");

void CProjectileThrownWeaponEntity::SetThrownWeapon(const char* pickup, handle_str<3> style, int32_t weapon,
                                                    float firstWear, float secondWear, bool puzzleCritical)
{
    m_pickup.Assign(pickup && *pickup ? pickup : "dummy_pickupweapon");
    m_style = style;
    m_iWeapon = weapon;
    m_afWear[0] = firstWear;
    m_afWear[1] = secondWear;
    m_uThrowFlags = puzzleCritical ? 1 : 0;
}

void CProjectileThrownWeaponEntity::Remove(CEntity* activator, float delay, bool skipAct)
{
    // A removal due now (the landing, a hit) turns the weapon back at once; one set for
    // later (the life timer) does it when it comes, where the weapon then lies.
    if (!(delay > 0.0f)) TurnBack();
    CProjectileEntity::Remove(activator, delay, skipAct);
}

void CProjectileThrownWeaponEntity::RemoveNow()
{
    TurnBack();
    CProjectileEntity::RemoveNow();
}

void CProjectileThrownWeaponEntity::TurnBack()
{
    if (m_pickup.empty()) return;
    const bool critical = (m_uThrowFlags & 1) != 0;
    // A weapon needed by a puzzle always comes back.
    const float wear = critical ? m_afWear[0] : m_afWear[0] - 0.1f * m_afWear[1];
    if (wear > 0.0f || critical)
    {
        CEntity* spawned = SpawnEntity(m_pickup.c_str(), "", m_vOrigin, m_vAngles, 0);
        if (CPickupWeaponEntity* weapon = AsPickupWeapon(spawned))
        {
            m_uSpawned = weapon->GetHandle();
            weapon->SetWear(wear, m_afWear[1]);
            weapon->SetPuzzleCritical(critical);
            if (m_iWeapon != -1) weapon->SetWeapon(m_iWeapon);
            if (!m_style.empty()) weapon->SetInteractionName(m_style);
            // The weapon's model flies on as the pickup's, placed where the pickup lies.
            if (IModel* model = TakeModelInstance())
            {
                weapon->SetModelInstance(model);
                weapon->AttachModelToPlayfield();
            }
            // Out of a victim it was stuck in, the weapon drops to the ground.
            if (GetData() && GetData()->m_uStuckVictim)
            {
                SEntityFlags flags = weapon->GetFlags();
                flags.Assign(kFlagNoGravity, false);
                weapon->SetFlagWords(flags);
                weapon->PublishFlags();
                weapon->SetVelocity({0.0f, 0.0f, 0.0f});
                weapon->TimedUpdate(-1.0f, false);
            }
        }
    }
    else
    {
        // The weapon used up shows its broken effect and sound.
        if (CWeaponInfo* info = GetWeapons().GetWeapon(m_iWeapon)) info->PlayBrokenEffect(this);
    }
    // Turned back once: a later removal call spawns nothing more.
    m_pickup = handle_str<3>();
}
