// The tornado: a projectile that drags and hits what is around it every 0.1 s, may wander,
// and may stay at its owner until the owner lets it go.
#pragma once
#include <cstdint>

#include "entities/kinds/ProjectileEnt.h"

struct EThrowStuff
{
};

class CProjectileTornadoEntity final : public CProjectileEntity
{
  public:
    static CEntityFactory<CProjectileTornadoEntity, CProjectileEntity> s_factory;
    static constexpr uint8_t kStickToOwner = 1u << 0;

    CProjectileTornadoEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                             const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "projectiletornadoent"; }
    // While it sticks to its owner the removal waits for the release.
    void Remove(CEntity* activator, float delay, bool skipAct) override;
    SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds) override;
    void OnContact(CEntity* touched, const SCollisionHit* hit) override;
    void ScheduleDetonate(float delay) override;

    // Pulls and hits what is within its radius; run every 0.1 s.
    void ThrowStuff();
    void OnEvent(const EThrowStuff&);
    // "sticktoowneruntilreleased": it stays with its owner until the owner lets it go.
    bool SticksToOwner() const { return (m_uTornadoFlags & kStickToOwner) != 0; }

  private:
    bool IsHeldByOwner() const;

    COnlyOneEvent<CProjectileTornadoEntity, EThrowStuff> m_throwEvent;
    float m_fRemoveAfterRelease;
    uint8_t m_uTornadoFlags;
};
