// The world entity: scene root, zone bounds and the hull body.
#include "entities/kinds/WorldEnt.h"

#include "gap/Math.h"

CEntityFactory<CWorldEntity, CEntity> CWorldEntity::s_factory("worldent", "ent");

CWorldEntity::CWorldEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                           const SVec3& angles)
    : CEntity(handle, name, def, origin, angles)
{
}

ICollideHull* CWorldEntity::GetCollisionHull() const
{
    return m_bHasHull ? &m_hull : nullptr;
}

void CWorldEntity::GetCollisionTransform(Gap::Math::igMatrix44f& out) const
{
    out.makeIdentity();
}

void CWorldEntity::SetSceneRoot(Gap::Core::igObject* root, Tolan::VyrnSharedODL::igCollideHull* hull)
{
    m_pSceneRoot = root;
    m_hull.SetHull(hull);
    m_bHasHull = hull != nullptr;
}

void CWorldEntity::SetZoneBounds(const SVec3& minimum, const SVec3& maximum)
{
    m_zoneBounds = {minimum, maximum};
}
