// The guided missile: a projectile that picks its own target and turns toward where the
// target will be, optionally speeding up from rest and wandering at first.
#pragma once
#include <cstdint>

#include "entities/kinds/ProjectileEnt.h"

class CGuidedProjectileEntity final : public CProjectileEntity
{
  public:
    static CEntityFactory<CGuidedProjectileEntity, CProjectileEntity> s_factory;

    CGuidedProjectileEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                            const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "guidedprojectileent"; }
    // One motion step: steer, wander, look for a target, speed up, then the projectile's step.
    SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds) override;

    // Run by the launcher once it has aimed the missile.
    void Launch();
    // The launcher's speed, unless the definition named the missile's own ("maxSpeed").
    void TakeLaunchSpeed(int16_t speed)
    {
        if (m_pData && !m_pData->m_bOwnMaxSpeed) m_pData->m_sMaxSpeed = speed;
    }
    // True when it found a target.
    bool SelectTarget();
    uint32_t GetGuidedTarget() const { return m_pData ? m_pData->m_uGuidedTarget : 0; }

  private:
    void ReadGuidedKeys(IEntityDef* def);
};

// The shares of the turn rate r that home and that wander, a given time after launch, for
// a crazy movement time c0 and a target T seconds away: k = elapsed / min(c0, T) held to
// [0.05, 1]; home = k r, wander = (1 - k) r. Without a crazy time everything homes.
void GuidedTurnShares(float rate, float crazyTime, float secondsToTarget, float elapsed, float& home,
                      float& wander);
