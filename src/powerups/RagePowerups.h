// Rage: "berserker_rage" fills a hero's rage meter as it lands cutting or physical hits
// and, once full, starts a timed rage through a tagged event of a rage node; "feral_rage"
// is a sound powerup that also starts its custom effects as its carrier attacks and hits.
#pragma once
#include <cstdint>

#include "powerups/AttachedPowerup.h"
#include "powerups/SoundPowerup.h"

class CActor;

class CPUBerserkerRage : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassBerserkerRage;

    CPUBerserkerRage();
    void OnActivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    uint16_t GetRageTime() const { return m_uRageTime; }

  private:
    uint16_t m_uRageTime = 0;
    handle_str<3> m_rageNode;
    uint32_t m_uRageTag = 0;
};

// The rage duration handed over at activation (a 16-bit value reference).
class CAPBerserkerRage : public CAttachedPowerup
{
  public:
    uint16_t GetClassPair() const override { return m_uRageTime; }
    void SetClassPair(uint16_t pair) override { m_uRageTime = pair; }

  private:
    uint16_t m_uRageTime = 0;
};

class CPUFeralRage : public CPUSound
{
  public:
    static constexpr int32_t kClassId = kClassFeralRage;

    CPUFeralRage();
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUSound::CastTo(id); }
};

// The rage of the attachment's carrier: 0 when it is no actor or has no stat data.
float GetCarrierRage(const TAttachedRef& attached);
