// The power trigger: a physical entity that acts when the one kind of hero power it reacts
// to reaches it (welding, moving, extinguishing, charging, discharging, bridging, a
// special attack) or when an actor with super strength or acrobatics uses it; otherwise a
// player is told why nothing happened.
#pragma once
#include <cstdint>

#include "entities/PhysicalEntity.h"

class CActor;

enum EReactPower : int32_t
{
    kReactNone = 0,
    kReactWeld = 1,
    kReactMove = 2,
    kReactExtinguish = 3,
    kReactCharge = 4,
    kReactDischarge = 5,
    kReactBridge = 6,
    kReactPush = 7,
    kReactAcrobat = 8,
    kReactSpecial = 9,
};

class CPowerTriggerEntity : public CPhysicalEntity
{
  public:
    static CEntityFactory<CPowerTriggerEntity, CPhysicalEntity> s_factory;
    static constexpr int32_t kMinLength = 20;
    static constexpr int32_t kMaxLength = 40;

    CPowerTriggerEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                        const SVec3& angles);
    ~CPowerTriggerEntity() override = default;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "powertriggerent"; }
    using CPhysicalEntity::ReceiveDamage;
    void ReceiveDamage(SAttackInfo& attack, bool playEffects, bool flag, bool computeAttacker) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    // The kind of a "reactpower" name (any case); an unknown name keeps the kind.
    void SetReactPower(const char* name);
    // Whether the actor may use the trigger: push and acrobat kinds only.
    bool CanUse(CActor* actor, bool allowAi);
    bool HasAcrobatAbility(CActor* actor, bool allowAi);
    void ShowFailMessage();
    // The kind's combat test for the attack: above 0 when the power reaches the trigger.
    static int32_t PowerLevel(int32_t kind, const SAttackInfo& attack);
    // The bridge definition of the attack's damage type and the length; empty for none.
    static void BridgeDefinition(const SAttackInfo& attack, int32_t length, char (&out)[64]);

    int32_t GetReactPower() const { return m_iReactPower; }
    int32_t GetLength() const { return m_iLength; }
    handle_str<3> GetFailMessage() const { return m_failMessage; }
    uint32_t GetMessageHandle() const { return m_uMessageHandle; }

  protected:
    void ReadDefinition(IEntityDef* def);
    // Super strength: a non-zero strength level of the actor's stat cache.
    static bool HasSuperStrength(CActor* actor);

    int32_t m_iReactPower;
    int32_t m_iLength;
    handle_str<3> m_failMessage;
    uint32_t m_uMessageHandle;
};
