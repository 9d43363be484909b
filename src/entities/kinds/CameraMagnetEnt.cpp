// The camera magnet: its keys, the camera data they fill and its registration.
#include "entities/kinds/CameraMagnetEnt.h"

#include "entities/EntityDefinitions.h"
#include "game/camera/Camera.h"

// Builds a camera magnet from its definition and hands it to the camera. The constructor reads the
// keys into the entity, copies them into the SCameraMagnetData block and only then registers the
// handle. GetCameraMagnetData leads from an entity back to that same block. Without a definition
// nothing is read and the magnet stays unregistered.
CEntityFactory<CCameraMagnetEntity, CGameEntity> CCameraMagnetEntity::s_factory("cameramagnetent", "gameent");

SCameraMagnetData* GetCameraMagnetData(CEntity* entity)
{
    if (!entity || !IsEntityOfClass(entity, CCameraMagnetEntity::s_factory)) return nullptr;
    return &static_cast<CCameraMagnetEntity*>(entity)->GetMagnetData();
}

CCameraMagnetEntity::CCameraMagnetEntity(uint32_t handle, const char* name, IEntityDef* def,
                                         const SVec3& origin, const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_sMagnetType(-1), m_uMaxZoomIn(0), m_uMaxZoomOut(0),
      m_uMagnetBits(0), m_bRegistered(false), m_magnet()
{
    if (def) ReadDefinition(def);
}

void CCameraMagnetEntity::ReadDefinition(IEntityDef* def)
{
    int32_t type = 65535;
    def->GetInt("cameramagtype", type);
    // 65535 counts as no type, just like a missing key. Only -1 to 3 get through: 2 stays 2, while
    // 4 or -7 becomes -1.
    if (type == 65535) type = -1;
    m_sMagnetType = int16_t(type >= -1 && type <= 3 ? type : -1);
    const bool world = def->GetBoolDefault("worldcenter", false);
    m_actTargets.Assign(def->GetString("cameratarget", m_actTargets.c_str()));
    float roll = 0.0f;
    // Degrees to radians, so 90 is stored as about 1.571.
    if (def->GetFloat("cameraroll", roll)) m_magnet.m_fRoll = roll * 3.1415927f * 0.0055555557f;
    int32_t zoom = 0;
    if (def->GetInt("max_zoom_in", zoom)) m_uMaxZoomIn = uint16_t(zoom);
    if (def->GetInt("max_zoom_out", zoom)) m_uMaxZoomOut = uint16_t(zoom);
    def->GetVec3("focus_offset", m_magnet.m_vFocusOffset.x, m_magnet.m_vFocusOffset.y,
                 m_magnet.m_vFocusOffset.z);
    const bool zChange = def->GetBoolDefault("allow_z_change", false);
    m_uMagnetBits = uint8_t((world ? kWorldCenter : 0) | (zChange ? kAllowZChange : 0));

    m_magnet.m_iKind = m_sMagnetType;
    m_magnet.m_hTargetName = m_actTargets;
    m_magnet.m_iSlideIn = int16_t(m_uMaxZoomIn);
    m_magnet.m_iSlideOut = int16_t(m_uMaxZoomOut);
    m_magnet.m_uFlags = uint8_t(zChange ? 2u : 0u);
    // Comes last so that the data block is already filled when the camera learns the handle.
    m_bRegistered = GetCamera().AddMagnet(m_uHandle);
}
