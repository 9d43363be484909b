// The world entity: scene root, zone bounds and the hull body.
#include "entities/kinds/WorldEnt.h"

#include <cstdio>
#include <cstring>

#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "gap/Math.h"

CEntityFactory<CWorldEntity, CEntity> CWorldEntity::s_factory("worldent", "ent");

CWorldEntity::CWorldEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                           const SVec3& angles)
    : CEntity(handle, name, def, origin, angles)
{
    if (!def) return;
    if (const char* texture = def->GetString("automap_texture", nullptr))
    {
        // The picture is a PNG file; a name without ".png" gets it. A name that does not
        // fit the field with its ".png" is refused rather than cut.
        const bool hasPng = std::strstr(texture, ".png") != nullptr;
        const size_t length = std::strlen(texture) + (hasPng ? 0 : 4);
        if (length < sizeof(m_szAutomapTexture))
            std::snprintf(m_szAutomapTexture, sizeof(m_szAutomapTexture), "%s%s", texture,
                          hasPng ? "" : ".png");
        else
            ReportError("worldent: \"automap_texture\" is longer than %d characters; no automap picture\n",
                        int(sizeof(m_szAutomapTexture) - 1));
    }
    if (const char* offset = def->GetString("automap_offset", nullptr))
        std::sscanf(offset, "%f %f", &m_afAutomapOffset[0], &m_afAutomapOffset[1]);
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
