// Powerups that act on the entities around their carrier: "touch_damage" hurts every
// enemy actor that touches it, at most once every 0.5 s per toucher, and "vacuum" pulls
// the light actors within reach towards it and runs an event of the applying node on
// those that come close.
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CPUTouchDamage : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassTouchDamage;
    static constexpr float kTouchInterval = 0.5f;

    CPUTouchDamage();
    void OnTouch(const TAttachedRef& attached, uint32_t other) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    uint32_t GetDamageRange() const { return m_uDamage; }
    uint32_t GetDamageType() const { return m_uDamageType; }

  private:
    uint32_t m_uDamage;
    uint32_t m_uDamageType;
};

class CPUVacuum : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassVacuum;
    static constexpr float kRadius = 144.0f, kPull = 300.0f, kCloseDistance = 60.0f, kLowAboveGround = 36.0f;
    static constexpr float kRecentlyHit = 3.0f;
    static constexpr uint8_t kCloseEventTag = 100;

    CPUVacuum() { EnableTrigger(kPowerupThink); }
    void Update(const TAttachedRef& attached) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }
};
