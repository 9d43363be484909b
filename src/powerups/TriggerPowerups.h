// Powerups that turn events on their carrier into reactions: "health_trigger" holds a hit
// at a health threshold and, at or below it, keeps its secondary on the carrier and sends
// it into a combat node; "interaction" switches the carrier's interaction style and node
// on named triggers; "chance_of_new_powerup" gives its secondary to victims by chance.
#pragma once
#include <cstdint>

#include "powerups/AttachedPowerup.h"
#include "powerups/SecondaryPowerups.h"

class CActor;

// The event number of an interaction event name (any case); 0 for none or an unknown name.
int32_t ParseTriggerName(const char* text);

class CPUHealthTrigger : public CPUSecondaryPowerup
{
  public:
    static constexpr int32_t kClassId = kClassHealthTrigger;

    CPUHealthTrigger();
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    // The hurt stage hands over the hit's live record: a hit that would reach the
    // threshold is held 0.1 below it.
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUSecondaryPowerup::CastTo(id); }

    float GetThreshold() const { return m_fHealth; }
    bool Stuns() const { return m_bStun; }

  private:
    handle_str<3> m_combatNode;
    float m_fHealth = 0.0f;
    bool m_bStun = false;
};

// The triggered flag.
class CAPHealthTrigger : public CAttachedPowerup
{
  public:
    uint8_t GetClassByte() const override { return m_uTriggered; }
    void SetClassByte(uint8_t value) override { m_uTriggered = value; }

  private:
    uint8_t m_uTriggered = 0;
};

class CPUInteraction : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassInteraction;
    static constexpr int32_t kRecords = 3;
    // Flags.
    static constexpr uint8_t kClearToIdleOnDeactivate = 1u << 0, kClearToIdleOnActivate = 1u << 1,
                             kSearchInteractionLayerOnly = 1u << 2, kResetSearchOnDeactivate = 1u << 3,
                             kResetSearchOnDeath = 1u << 4, kIgnoreOnDeactivateIfDead = 1u << 5;
    // Record bits.
    static constexpr uint8_t kForceKillPowerup = 1u << 0, kClearInteractionLayer = 1u << 1;

    struct SEventRecord
    {
        int32_t m_iEvent = 0;
        handle_str<3> m_interaction;
        handle_str<3> m_node;
        uint8_t m_uBits = 0;
    };

    CPUInteraction();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) override;
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    int32_t GetRecordCount() const { return m_uRecords; }
    const SEventRecord& GetRecord(int32_t i) const { return m_aRecords[i < 0 || i >= kRecords ? 0 : i]; }
    uint8_t GetFlags() const { return m_uFlags; }

  private:
    bool Has(uint8_t flag) const { return (m_uFlags & flag) != 0; }
    void RunEvent(const TAttachedRef& attached, int32_t event, bool layerOnly);
    void StartRecord(const TAttachedRef& attached, CActor* carrier, const SEventRecord& record,
                     bool layerOnly);
    void SetSearchLayer(CActor* carrier, bool layerOnly);
    void ClearToIdle(CActor* carrier);

    SEventRecord m_aRecords[kRecords];
    uint8_t m_uRecords = 0;
    uint8_t m_uFlags = kResetSearchOnDeactivate | kResetSearchOnDeath;
};

// The killed flag: set by a record that removes the powerup, it silences the deactivation.
class CAPInteraction : public CAttachedPowerup
{
  public:
    void SetClassFlag2(bool on) override { m_bKilled = on; }
    bool GetClassFlag2() const override { return m_bKilled; }

  private:
    bool m_bKilled = false;
};

class CPUChanceOfNewPowerup : public CPUSecondaryPowerup
{
  public:
    static constexpr int32_t kClassId = kClassChanceOfNewPowerup;

    CPUChanceOfNewPowerup() { EnableTrigger(kPowerupDamage); }
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUSecondaryPowerup::CastTo(id); }

    float GetChance() const { return m_fChance; }

  private:
    float m_fChance = 1.0f;
};
