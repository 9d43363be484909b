// The mover: a physical entity that travels by a fixed offset and rotation and back on
// alternate activations, carrying the entities resting on it and pushing those in its way.
#pragma once
#include <cstdint>

#include "entities/PhysicalEntity.h"

class CMoverEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CMoverEntity, CPhysicalEntity> s_factory;

    CMoverEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                 const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    // A save during a trip holds the mover at the trip's end.
    bool SaveState(EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "moverent"; }
    void OnContact(CEntity*) override {}
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    // One step of the trip: riders, the sweep and push, and the trip's end.
    SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds) override;
    bool CanCrush() override { return false; }

    bool IsOnTrip() const { return m_bOnTrip; }
    const SVec3& GetTargetOrigin() const { return m_vTargetOrigin; }
    const SVec3& GetTargetAngles() const { return m_vTargetAngles; }
    float GetMoveDuration() const;

  private:
    // Moves by the step and turn, ending the trip when ended is set.
    void Step(const SVec3& step, const SVec3& turn, bool ended);
    void EndTrip();
    // The share of the turn the tiles within reach allow (at most 1).
    float TileTurnFraction(const SVec3& turn);

    SVec3 m_vMoveOffset;
    SVec3 m_vRotateOffset;
    SVec3 m_vTargetOrigin;
    SVec3 m_vTargetAngles;
    SVec3 m_vTripVelocity;
    SVec3 m_vTripAngularVelocity;
    uint16_t m_uMoveDuration;
    bool m_bOnTrip;
};
