// The thrown weapon: a projectile that turns back into a weapon pickup where it lands, or
// is used up when its wear runs out.
#pragma once
#include <cstdint>

#include "entities/kinds/ProjectileEnt.h"

class CProjectileThrownWeaponEntity final : public CProjectileEntity
{
  public:
    static CEntityFactory<CProjectileThrownWeaponEntity, CProjectileEntity> s_factory;

    using CProjectileEntity::CProjectileEntity;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "projectilethrownweaponent"; }
    // Landing: the pickup comes back unless the weapon is used up, when the removal comes
    // (at once for a removal due now, else when its time is up).
    void Remove(CEntity* activator, float delay, bool skipAct) override;
    void RemoveNow() override;

    // Run by the throwing combat event with the values of the weapon the actor carries.
    void SetThrownWeapon(const char* pickup, handle_str<3> style, int32_t weapon, float firstWear,
                         float secondWear, bool puzzleCritical);
    // The pickup it spawned at its removal, 0 for none.
    uint32_t GetSpawnedPickup() const { return m_uSpawned; }

  private:
    // The pickup spawned back (or the weapon used up), once.
    void TurnBack();

    handle_str<3> m_pickup;
    handle_str<3> m_style;
    int32_t m_iWeapon = -1;
    float m_afWear[2] = {0.0f, 0.0f};
    uint8_t m_uThrowFlags = 0;
    uint32_t m_uSpawned = 0;
};
