// Damage over time and deferred damage: "harming" hurts its carrier in ticks for as long
// as it is attached (with the attached class CAPHarming), "add_harming" puts a harming
// powerup on the victims of its carrier's hits, and "delayed_damage" hits its carrier once
// shortly after it is removed.
#pragma once
#include <cstdint>

#include "powerups/AttachedPowerup.h"
#include "powerups/Powerup.h"

// The attached class of "harming": the next tick's game time (the class float) and the
// damage of this attachment.
class CAPHarming : public CAttachedPowerup
{
  public:
    void SetClassFloat(float value) override { m_fNextTick = value; }
    float GetClassFloat() const override { return m_fNextTick; }
    const STalentValueParam& GetDamage() const { return m_damage; }
    void SetDamage(const STalentValueParam& damage) { m_damage = damage; }

  private:
    float m_fNextTick = 0.0f;
    STalentValueParam m_damage;
};

class CPUHarming : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassHarming;
    static constexpr uint32_t kTintFire = 512, kTintRadiation = 16;

    CPUHarming();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    bool CanApplyTo(uint32_t target) override;
    void CopyFrom(IPowerup& other) override;
    uint32_t GetStatusFlags() const override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    // Seconds between two ticks.
    float GetInterval() const { return m_uAttacksPerSecond ? 1.0f / float(m_uAttacksPerSecond) : 0.33f; }
    const STalentValueParam& GetDamage() const { return m_damage; }
    // The attachment as a CAPHarming when it is one (its definition is a harming powerup).
    static CAPHarming* AttachedOf(const TAttachedRef& attached);

  private:
    STalentValueParam m_damage;
    uint32_t m_uDamageType = 4;
    uint32_t m_uDamageMods = 0x180000u;
    float m_fDamageScale = 1.0f;
    uint8_t m_uAttacksPerSecond = 3;
    bool m_bUseTint = true;
    bool m_bUseTraitScale = false;
    bool m_bHurtAi = true;
};

class CPUAddHarming : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassAddHarming;

    CPUAddHarming();
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    STalentValueParam m_damage;
    STalentValueParam m_time;
    STalentValueParam m_damagePercent;
    STalentValueParam m_chance;
    handle_str<3> m_harmingTag;
    bool m_bRadiation = false;
};

class CPUDelayedDamage : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassDelayedDamage;

    CPUDelayedDamage() { EnableTrigger(kPowerupDeactivate); }
    void OnDeactivate(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    uint32_t m_uDamageAmount = 0;
    uint32_t m_uDamageType = 0x10000000u;
};
