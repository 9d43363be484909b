// The health or energy orb: shortly after it appears it picks the hero who needs it most,
// flies to that hero on a curved, accelerating path and restores a share of the maximum;
// when no hero needs it, it gives experience instead.
#pragma once
#include <cstdint>

#include "entities/PhysicalEntity.h"

class CActor;

struct EOrbEnable
{
};
struct EOrbThink
{
};

class COrbEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<COrbEntity, CPhysicalEntity> s_factory;
    enum EOrbType : uint32_t
    {
        kNone = 0,
        kHealth = 1,
        kEnergy = 2
    };
    // The distance (squared) within which the orb is collected.
    static constexpr float kCollectSquared = 225.0f;

    COrbEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "orbent"; }
    // The collection by the activator (null or a non-actor counts as none).
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    virtual bool ScheduleThink(float delay);
    virtual bool ScheduleEnable(float delay);

    void OnEvent(const EOrbEnable&) { Enable(); }
    void OnEvent(const EOrbThink&) { Think(); }
    void Think();
    // The hero who needs the orb most; null when none.
    CActor* ChooseTarget() const;

    uint32_t GetOrbType() const { return m_uOrbType; }
    uint32_t GetTarget() const { return m_uTarget; }
    uint16_t GetCurveSide() const { return m_uCurveSide; }
    bool IsCollected() const { return m_bCollected; }

  private:
    float Fraction(const CActor* hero) const;
    void Restore(CActor* receiver);

    uint32_t m_uOrbType;
    uint32_t m_uTarget;
    SVec3 m_vDrift;
    SVec3 m_vCurveOffset;
    uint16_t m_uCurveSide;
    float m_fStartTime;
    bool m_bCollected;
};
