// The returning projectile: a thrown object that flies back to its thrower once it is
// stuck, comes to rest or is about to run out of time, passing walls on the way back and
// hitting again what it hits; its thrower catches it.
#pragma once
#include <cstdint>

#include "entities/kinds/ProjectileEnt.h"

class CReturningProjectileEntity final : public CProjectileEntity
{
  public:
    static CEntityFactory<CReturningProjectileEntity, CProjectileEntity> s_factory;
    static constexpr float kDefaultReturnSpeed = 500.0f;

    CReturningProjectileEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                               const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "returningprojectileent"; }
    void Remove(CEntity* activator, float delay, bool skipAct) override;
    SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds) override;
    void OnContact(CEntity* touched, const SCollisionHit* hit) override;
    void OnStopped() override;
    void ScheduleDetonate(float delay) override;

    void StartReturn(CEntity* owner);
    void SteerTowards(CEntity* entity);
    // "speed" of its own definition; 500 when the definition or the key is missing, or the
    // value is not above 0 (a speed it could not return at).
    float GetReturnSpeed() const;
    bool IsReturning() const { return m_pData && m_pData->Test(3, SProjectileData::kReturning); }
    float GetSmoothedSpeed() const { return m_fSmoothedSpeed; }

  private:
    float m_fSmoothedSpeed;
};
