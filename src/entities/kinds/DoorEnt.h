// The door: a physical entity that opens or closes when activated, by its model's
// animation, by sliding, or by swinging about its vertical axis away from its opener.
#pragma once
#include <cstdint>

#include "entities/PhysicalEntity.h"

struct EStop
{
};

class CDoorEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CDoorEntity, CPhysicalEntity> s_factory;

    enum EDoorKind : uint8_t
    {
        kAnimated = 0,
        kSliding = 1,
        kSwinging = 2,
    };
    static constexpr uint8_t kDoorUpDown = 1u << 0;

    CDoorEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "doorent"; }
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    // The end of motion: snaps to the target pose.
    void OnEvent(const EStop&);

    // Open while the toggled-state flag is clear.
    bool IsOpen() const { return !TestFlag(kFlagToggleState); }
    uint8_t GetDoorKind() const { return m_uDoorKind; }
    uint16_t GetOpenDurationCode() const { return m_uOpenDuration; }
    float GetOpenDuration() const;
    float GetAutoCloseDelay() const;
    float GetClosedYaw() const { return m_fClosedYaw; }
    const SVec3& GetTargetOrigin() const { return m_vTargetOrigin; }
    const SVec3& GetTargetAngles() const { return m_vTargetAngles; }

  private:
    void ReadDefinition(IEntityDef* def);
    // The target pose for the current toggled state.
    void ComputePose(const CEntity* activator);
    bool IsMoving() const;
    void SetCollisionFlag(int bit, bool on);

    SVec3 m_vTargetOrigin;
    SVec3 m_vTargetAngles;
    float m_fOpenPosition;
    float m_fOpenAngle;
    float m_fClosedYaw;
    uint16_t m_uOpenDuration;
    uint16_t m_uAutoCloseDelay;
    uint8_t m_uDoorKind;
    uint8_t m_uDoorFlags;
};
