// The push volume: a trigger volume that pushes the actors inside along a direction or,
// as a black hole, toward a target; a launch pad fires once per landing, a level push
// every other pass, and with "pushreapply" it pushes continuously.
#pragma once
#include <cstdint>

#include "entities/kinds/ScriptTriggerEnt.h"

class CActor;

struct ESetupEvent
{
};
struct EAIAnnounceEvent
{
};

class CPushEntity final : public CScriptTriggerEntity
{
  public:
    static CEntityFactory<CPushEntity, CScriptTriggerEntity> s_factory;

    enum EPushFlag : uint8_t
    {
        kPushReapply = 1u << 0,
        kInformAi = 1u << 1,
        kBlackHole = 1u << 2,
        kApplyOnGround = 1u << 3,
        kApplyFly = 1u << 4,
        kApplyJump = 1u << 5,
        kApplyClimb = 1u << 6,
        kApplySwim = 1u << 7,
    };
    static constexpr uint8_t kApplyPushPull = 1u << 0;

    CPushEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "pushent"; }
    void OnEntityInside(uint32_t handle) override;
    void OnEntityOutside(uint32_t handle) override;
    void OnOccupied() override;
    bool Deactivate() override;

    // Whether the push applies to the actor in its movement state.
    bool CanPush(const CActor& actor) const;
    // The push of the speed: along the direction, or with "blackhole" toward the target
    // while the actor stands more than 1 unit from it.
    SVec3 GetPushVector(const CActor& actor, float speed) const;
    // The one-off push; false when it did not push, with continuous set when the caller
    // should push continuously instead.
    bool PushOnce(uint32_t handle, bool& continuous);

    void OnEvent(const ESetupEvent&);
    void OnEvent(const EAIAnnounceEvent&);

    const SVec3& GetDirection() const { return m_vDirection; }
    float GetPushSpeed() const { return m_fPushSpeed; }
    uint8_t GetPushFlags() const { return m_uPushFlags; }
    float GetOccupiedTime() const { return m_fOccupiedTime; }

  private:
    void ReadDefinition(IEntityDef* def);
    void Announce();

    COnlyOneEvent<CPushEntity, ESetupEvent> m_setupEvent;
    COnlyOneEvent<CPushEntity, EAIAnnounceEvent> m_announceEvent;
    SVec3 m_vDirection;
    float m_fPushSpeed;
    float m_fOccupiedTime;
    handle_str<3> m_targetName;
    uint8_t m_uPushFlags;
    uint8_t m_uPushFlags2;
};
