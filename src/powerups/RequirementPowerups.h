// Powerups gated on requirements of their carrier: "requirements" holds only while its
// carrier meets them, and "remove_on_events" is a mark that a chosen kind of hit removes,
// the hit turning into a finishing blow of three times its damage 0.1 s later.
#pragma once
#include <cstdint>

#include "characters/Requirements.h"
#include "powerups/Powerup.h"

class CActor;
class CGameEntity;

class CPUWeaponRequire : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassWeaponRequire;

    CPUWeaponRequire();
    ~CPUWeaponRequire() override { m_requirements.Clear(); }
    void OnActivate(const TAttachedRef& attached) override;
    void OnChangeWeapon(const TAttachedRef& attached) override;
    // Refused without a "require" child.
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool CanApplyTo(uint32_t target) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    const CRequirements& GetRequirements() const { return m_requirements; }

  protected:
    // Posts the removal of the attached powerup when its carrier actor fails them.
    void RemoveWhenUnmet(const TAttachedRef& attached);

  private:
    CRequirements m_requirements;
};

class CPURemoveOnEvents : public CPUWeaponRequire
{
  public:
    static constexpr int32_t kClassId = kClassRemoveOnEvents;
    static constexpr uint8_t kNoRemove = 1u << 0, kRandomFinisher = 1u << 1, kInstantDeath = 1u << 2,
                             kSpawnGoodies = 1u << 3, kEndOfTeamSpecial = 1u << 4, kEndOfFlight = 1u << 5;

    CPURemoveOnEvents();
    void Update(const TAttachedRef& attached) override;
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    int32_t GetDescription(const TAttachedRef& attached, char* buffer, int32_t size, bool* outFlag) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUWeaponRequire::CastTo(id); }

    uint32_t GetDamageTypeMask() const { return m_uDamageTypes; }
    uint32_t GetAttackTypeMask() const { return m_uAttackTypes; }
    uint32_t GetDamageModMask() const { return m_uDamageMods; }
    uint8_t GetFlags() const { return m_uFlags; }
    uint8_t GetRemoveEventTag() const { return m_uRemoveEventTag; }
    handle_str<0> GetCombatNodeName() const { return m_combatNode; }
    handle_str<0> GetSharedPowerupName() const { return m_sharedPowerup; }

    // Whether the hit on the carrier removes the mark.
    bool Matches(CGameEntity* carrier, const SAttackInfo& attack);

  private:
    void Remove(const TAttachedRef& attached, CGameEntity* carrier);
    void DeliverFinishingBlow(CActor* carrier, SAttackInfo& attack);

    uint32_t m_uDamageTypes = 0;
    uint32_t m_uAttackTypes = 0;
    handle_str<0> m_combatNode;
    handle_str<0> m_sharedPowerup;
    uint32_t m_uDamageMods = 0;
    uint8_t m_uRemoveEventTag = 0;
    uint8_t m_uFlags = 0;
};
