// The AI waypoint and cover point ("waypointent"): its speed, change distance, field of
// view, cover entity and group, grenade chance, preferred action and flags, with the
// cover search's usability test.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/ActionEntity.h"

class CWaypointEntity final : public CActionEntity
{
  public:
    static CEntityFactory<CWaypointEntity, CActionEntity> s_factory;
    enum : uint8_t
    {
        kFlyHere = 1u << 0,
        kDirtyOnUse = 1u << 1,
        kAvailable = 1u << 2,
        kCoverCrouch = 1u << 3,
        kOneFlee = 1u << 4,
        kBeeline = 1u << 5,
        kBackwards = 1u << 6,
    };

    CWaypointEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                    const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "waypointent"; }
    virtual float GetSpeed() const { return m_fSpeed; }
    virtual bool IsFlyHere() const { return (m_uFlags & kFlyHere) != 0; }

    // Whether the AI may take cover here against the entity (null: any direction). A
    // cover entity that no longer exists makes the point unavailable for good.
    bool IsUsableFrom(const CEntity* entity);
    // A "dirtyonuse" point stops being available once taken.
    void MarkUsed();

    float GetChangeDistance() const { return m_fChangeDistance; }
    float GetFieldOfView() const { return m_fFieldOfView; }
    handle_str<3> GetCoverEntity() const { return m_coverEntity; }
    uint32_t GetCoverGroup() const { return m_uCoverGroup; }
    float GetGrenadeChance() const { return m_fGrenadeChance; }
    int32_t GetPreferredAction() const { return m_iPreferredAction; }
    uint32_t GetUser() const { return m_uUser; }
    void SetUser(uint32_t user) { m_uUser = user; }
    uint8_t GetWaypointFlags() const { return m_uFlags; }
    bool IsBeeline() const { return (m_uFlags & kBeeline) != 0; }
    bool IsAvailable() const { return (m_uFlags & kAvailable) != 0; }

  private:
    void ReadDefinition(IEntityDef* def);

    float m_fSpeed = 0.5f;
    float m_fChangeDistance = 120.0f;
    float m_fFieldOfView;
    handle_str<3> m_coverEntity;
    uint32_t m_uCoverGroup = 0;
    float m_fGrenadeChance = 0.2f;
    int32_t m_iPreferredAction = 0;
    uint32_t m_uUser = 0;
    uint8_t m_uFlags = kAvailable | kCoverCrouch;
};

CWaypointEntity* AsWaypoint(CEntity* entity);
