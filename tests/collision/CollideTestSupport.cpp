// The collision fixture: the body entity class and the wall hull of the world entity.
#include "CollideTestSupport.h"

#include "collision/HullBuilder.h"

// The factory is built on the first call and shared afterwards. Its name is the one that class
// name queries match.
IEntityFactory& CBodyEntity::Factory()
{
    static CEntityFactory<CBodyEntity, CEntity> s_factory("test_body", "ent");
    return s_factory;
}

void CollideFixture::SetUp()
{
    // Called for its side effect: the factory has to exist before LinkEntityFactories runs.
    CBodyEntity::Factory();
    EntityFixture::SetUp();
    LinkEntityFactories();
    // Starts each test without a world entity; only MakeWorld registers one.
    GetWorld()->SetWorldEntityHandle(0);
    // The plane x = 10, solid beyond: stored normals point into the solid (+x).
    m_wallTriangles = {{{10, -100, -100}, 0, {10, 100, -100}, 1, {10, -100, 100}, 7},
                       {{10, 100, 100}, 0, {10, -100, 100}, 1, {10, 100, -100}, 7}};
    // The builder writes into raw storage, so the nodes are sized from the triangle count first.
    m_wallNodes.resize(Pelox::HullNodeCountFor(static_cast<int32_t>(m_wallTriangles.size())));
    Pelox::BuildHullTree(m_wallTriangles.data(), static_cast<int32_t>(m_wallTriangles.size()),
                         m_wallNodes.data(), static_cast<int32_t>(m_wallNodes.size()));
    m_wall.SetData({static_cast<int32_t>(m_wallNodes.size()), static_cast<int32_t>(m_wallTriangles.size()),
                    m_wallNodes.data(), m_wallTriangles.data()},
                   static_cast<int32_t>(m_wallNodes.size()));
}

CBodyEntity* CollideFixture::MakeBody(const char* name, SVec3 origin, int32_t kind, SVec3 half)
{
    auto* body = static_cast<CBodyEntity*>(CBodyEntity::Factory().Create(name, nullptr, origin, {0, 0, 0}));
    if (!body) return nullptr;
    body->m_iKind = kind;
    body->m_vHalf = half;
    // Set again after the extents, because UpdateBounds derives the world box from m_vHalf, which
    // was still zero during creation.
    body->SetOrigin(origin);
    return body;
}

CBodyEntity* CollideFixture::MakeWorld()
{
    // The half extents of 100 enclose the whole wall.
    CBodyEntity* world = MakeBody("world", {0, 0, 0}, 1, {100, 100, 100});
    world->m_pHull = &m_wall;
    GetWorld()->SetWorldEntityHandle(world->GetHandle());
    return world;
}
