// The rope: an interact entity grabbed without the use action. Every scheduler pass it
// looks for a player's hero near the "grab1" marker of its model, hangs that hero on the
// rope in its interaction style, and then carries the hero with the marker.
#pragma once
#include <cstdint>

#include "entities/kinds/InteractEnt.h"

struct ECheckPotentialUsers
{
};

class CRopeEntity final : public CInteractEntity
{
  public:
    static CEntityFactory<CRopeEntity, CInteractEntity> s_factory;
    static constexpr uint8_t kReversed = 1u << 0;
    // A hero grabs within this squared distance of the grab point (64 units).
    static constexpr float kGrabDistanceSq = 4096.0f;

    CRopeEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "ropeent"; }

    // One pass: a grab, a release, or the carry of the hanging hero.
    void CheckPotentialUsers();
    void OnEvent(const ECheckPotentialUsers&) { CheckPotentialUsers(); }

    bool IsReversed() const { return (m_uRopeFlags & kReversed) != 0; }
    const SVec3& GetLastGrabPoint() const { return m_vLastGrab; }

  private:
    void Grab(CActor* hero);
    // The rope's interaction style on the user's override layer.
    void ApplyStyle(CActor* user);
    // The node of the rope's interaction record in the user's styles, or null.
    class CCombatNode* FindRopeNode(CActor* user) const;

    COnlyOneEvent<CRopeEntity, ECheckPotentialUsers> m_checkEvent;
    SVec3 m_vLastGrab;
    uint8_t m_uRopeFlags;
};
