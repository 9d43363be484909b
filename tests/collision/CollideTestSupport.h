// Fixture of the collision service and query tests: an entity class with a chosen body,
// a zone world entity whose hull is a wall across the x axis at x = 10.
#pragma once
#include <vector>

#include "collision/CollideHull.h"
#include "entities/EntityTestSupport.h"

class CBodyEntity : public CEntity
{
  public:
    static IEntityFactory& Factory();
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
    const char* GetTypeName() const override { return "test_body"; }
    int32_t GetBodyKind() const override { return m_iKind; }
    void GetHalfExtents(SVec3& out) const override { out = m_vHalf; }
    ICollideHull* GetCollisionHull() const override { return m_pHull; }
    SBox GetLocalBounds() const override { return {{-m_vHalf.x, -m_vHalf.y, -m_vHalf.z}, m_vHalf}; }
    void UpdateBounds() override
    {
        m_worldBox = {{m_vOrigin.x - m_vHalf.x, m_vOrigin.y - m_vHalf.y, m_vOrigin.z - m_vHalf.z},
                      {m_vOrigin.x + m_vHalf.x, m_vOrigin.y + m_vHalf.y, m_vOrigin.z + m_vHalf.z}};
        m_secondBox = m_worldBox;
    }

    int32_t m_iKind = 0;
    SVec3 m_vHalf = {0.0f, 0.0f, 0.0f};
    ICollideHull* m_pHull = nullptr;
};

class CollideFixture : public EntityFixture
{
  protected:
    void SetUp() override;
    // A body entity of the kind and half extents at the point, filed in the grid.
    CBodyEntity* MakeBody(const char* name, SVec3 origin, int32_t kind, SVec3 half);
    // The wall world entity, registered as the zone's world entity.
    CBodyEntity* MakeWorld();
    static int Slot(const CEntity* entity) { return static_cast<int>(entity->GetHandle() & 255u); }

    std::vector<Pelox::STriangleRecord> m_wallTriangles;
    std::vector<Pelox::SNodeRecord> m_wallNodes;
    CCollideHull m_wall;
};
