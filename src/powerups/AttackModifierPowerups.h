// Powerups that change the hits made by or on their carrier: "add_attack" (an extra
// amount, or a second hit), "atk_instant_pct" (a share of the victim's health),
// "on_critical" (tags and a secondary on critical hits), "boost_when_shared" (an extra
// powerup when the carrier shares its own) and "hurt_attacker" (a strike back).
#pragma once
#include <cstdint>

#include "powerups/ActorChangePowerups.h"
#include "powerups/SecondaryPowerups.h"

class CActor;

class CPUAtkAdd : public CPUTrailReplace
{
  public:
    static constexpr int32_t kClassId = kClassAtkAdd;

    CPUAtkAdd() { EnableTrigger(kPowerupDamage); }
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUTrailReplace::CastTo(id); }

  private:
    STalentValueParam m_damagePercent;
    uint32_t m_uDamageSum = 0;
    uint32_t m_uDamageType = 0x10000000u;
    uint32_t m_uMaxDistance = 0;
    bool m_bMirror = false;
};

class CPUAtkInstantPercent : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassAtkInstantPercent;

    CPUAtkInstantPercent();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    // The percent when the effect fires on the victim for the attacker, else a negative.
    float Roll(CActor* attacker, CActor* victim) const;

    STalentValueParam m_chance;
    STalentValueParam m_percent;
    uint32_t m_uDamageMods = 0;
    bool m_bSelfOnly = false;
};

class CPUOnCritical : public CPUSecondaryPowerup
{
  public:
    static constexpr int32_t kClassId = kClassOnCritical;

    CPUOnCritical();
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUSecondaryPowerup::CastTo(id); }

  private:
    void React(const TAttachedRef& attached, uint32_t tagged, const SAttackInfo* attack);

    uint8_t m_uOwnerTag = 0;
    uint8_t m_uVictimTag = 0;
    bool m_bOnDamage = false;
};

class CPUBoostWhenShared : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassBoostWhenShared;

    void OnShared(const TAttachedRef& attached) override;
    TPowerupRef GetSecondaryPowerup() override { return m_extra; }
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    TPowerupRef m_extra;
};

class CPUHurtAttacker : public CPUTrailReplace
{
  public:
    static constexpr int32_t kClassId = kClassHurtAttacker;

    CPUHurtAttacker();
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) override;
    TPowerupRef GetSecondaryPowerup() override { return m_secondary.Get(); }
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    void Precache(int32_t category) override;
    void ClearAll() override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUTrailReplace::CastTo(id); }

  private:
    void React(const TAttachedRef& attached, const SAttackInfo* attack);

    CSecondaryHolder m_secondary;
    STalentValueParam m_damagePercent;
    uint32_t m_uDamageSum = 0;
    uint32_t m_uDamageType = 0x10000000u;
    // Shared by every carrier of the definition: whom it answered last and when it may
    // answer that attacker again.
    uint32_t m_uLastAttacker = 0xFFFFFFFFu;
    float m_fNextAllowed = 0.0f;
    bool m_bCallOnHurt = false;
    bool m_bOnlyHurtMelee = false;
    bool m_bHurtOwner = false;
};
