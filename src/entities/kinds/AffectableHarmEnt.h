// The harmful area: a power trigger that damages what enters it or what it is aimed at,
// by a radius, a box or a direct hit; it may fire on its own at enemies in range, blink on
// and off on a timer, warn the AI of the danger and be put out by the matching power. Its
// attack and settings live in a record of a pool of 24 shared by every harm area.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "entities/kinds/PowerTriggerEnt.h"

struct EAIAnnounce
{
};
struct ETimer
{
};
struct ESmartPulse
{
};

struct SHarmRecord
{
    enum EFlag : uint8_t
    {
        kRadiusDamage = 1u << 0,
        kBoxDamage = 1u << 1,
        kInformAi = 1u << 2,
        kSmartFire = 1u << 3,
        kDieOnTrigger = 1u << 4,
        kConversationOff = 1u << 5,
        kAllowCombatLocked = 1u << 6,
    };
    SAttackInfo m_attack;
    uint8_t m_uFlags = kInformAi;
    uint16_t m_uOnTime = 0;
    uint16_t m_uOffTime = 0;
    uint16_t m_uPulseRate = 0;
};

// The shared pool of harm records with generation-tested handles: (generation << 5) | slot.
namespace HarmRecordPool
{
constexpr int32_t kCapacity = 24;
constexpr uint32_t kHandleMask = 31;
// A fresh record for the owner; 0 when every slot is taken.
uint32_t Acquire(uint32_t owner);
void Release(uint32_t handle);
// The record of a live handle, else null.
SHarmRecord* Find(uint32_t handle);
int32_t CountInUse();
} // namespace HarmRecordPool

class CAffectableHarmEntity final : public CPowerTriggerEntity
{
  public:
    static CEntityFactory<CAffectableHarmEntity, CPowerTriggerEntity> s_factory;
    // Damage from here on is treated as lethal and never announced to the AI.
    static constexpr float kUnannouncedDamage = 1000000.0f;

    CAffectableHarmEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                          const SVec3& angles);
    ~CAffectableHarmEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "affectableharment"; }
    using CPowerTriggerEntity::ReceiveDamage;
    void ReceiveDamage(SAttackInfo& attack, bool playEffects, bool flag, bool computeAttacker) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    void Enable() override;
    void Disable() override;
    // The attack base fields of a spawning actor's attack, keeping the area's hit effect.
    virtual void SetAttack(const SAttackInfo& attack);
    virtual void GetAttack(SAttackInfo& out);

    void AcquireRecord();
    void ReleaseRecord();
    void OnAIAnnounce();
    void OnTimer();
    void OnSmartPulse();
    using CPowerTriggerEntity::OnEvent;
    void OnEvent(const EAIAnnounce&) { OnAIAnnounce(); }
    void OnEvent(const ETimer&) { OnTimer(); }
    void OnEvent(const ESmartPulse&) { OnSmartPulse(); }

    SHarmRecord* GetRecord() const { return m_pRecord; }
    uint32_t GetRecordHandle() const { return m_uRecordHandle; }
    bool HasHarmFlag(uint8_t bit) const { return m_pRecord && (m_pRecord->m_uFlags & bit) != 0; }
    // How many entities the latest firing hit (radius or box).
    int32_t GetLastHitCount() const { return m_iLastHits; }

  private:
    void ReadDefinition(IEntityDef* def);
    float Radius() const;
    void SetHarmFlag(uint8_t bit, bool on);

    SHarmRecord* m_pRecord;
    uint32_t m_uRecordHandle;
    int32_t m_iLastHits;
};
