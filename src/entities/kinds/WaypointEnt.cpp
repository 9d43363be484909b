// The waypoint's keys and its cover usability.
#include "entities/kinds/WaypointEnt.h"

#include <cmath>
#include <cstring>

#include "entities/EntityDefinitions.h"
#include "entities/World.h"

// Fills a waypoint's settings from its definition at construction, then answers whether the point
// can serve as cover against an entity. The available bit in m_uFlags links the calls:
// IsUsableFrom tests it first, both IsUsableFrom and MarkUsed can clear it, and nothing here sets
// it again. AsWaypoint gives other code a class-checked cast that passes null through.
CEntityFactory<CWaypointEntity, CActionEntity> CWaypointEntity::s_factory("waypointent", "actionent");

namespace
{
void ReadFlag(IEntityDef* def, const char* key, uint8_t bit, uint8_t& flags)
{
    bool on = false;
    // An absent key leaves the bit as it was, so the crouching-cover default holds unless the
    // definition overrides it.
    if (def->GetBool(key, on)) flags = uint8_t(on ? (flags | bit) : (flags & ~bit));
}
} // namespace

CWaypointEntity::CWaypointEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
    : CActionEntity(handle, name, def, origin, angles), m_fFieldOfView(kPi)
{
    if (def) ReadDefinition(def);
}

void CWaypointEntity::ReadDefinition(IEntityDef* def)
{
    def->GetFloat("speed", m_fSpeed);
    def->GetFloat("changedistance", m_fChangeDistance);
    float degrees = 0.0f;
    // The key is the full cone in degrees; the field keeps half of it in radians, so 90 becomes
    // about 0.785.
    if (def->GetFloat("fieldofview", degrees)) m_fFieldOfView = degrees * 0.5f * kPi / 180.0f;
    if (const char* cover = def->GetString("coverentity", nullptr))
        m_coverEntity = std::strcmp(cover, "none") == 0 ? handle_str<3>() : handle_str<3>(cover);
    int32_t group = 0;
    if (def->GetInt("covergroup", group)) m_uCoverGroup = uint32_t(group);
    def->GetFloat("grenadechance", m_fGrenadeChance);
    int32_t preferred = 1;
    def->GetInt("prefferedaction", preferred);
    // The key counts from 1 and the field from 0: a 3 is stored as 2.
    m_iPreferredAction = preferred - 1;
    ReadFlag(def, "flyhere", kFlyHere, m_uFlags);
    ReadFlag(def, "dirtyonuse", kDirtyOnUse, m_uFlags);
    ReadFlag(def, "covercrouch", kCoverCrouch, m_uFlags);
    ReadFlag(def, "oneflee", kOneFlee, m_uFlags);
    ReadFlag(def, "beeline", kBeeline, m_uFlags);
    ReadFlag(def, "backwards", kBackwards, m_uFlags);
}

bool CWaypointEntity::IsUsableFrom(const CEntity* entity)
{
    if (!(m_uFlags & kAvailable)) return false;
    if (entity && m_fFieldOfView < kPi)
    {
        SVec3 d = {entity->GetOrigin().x - m_vOrigin.x, entity->GetOrigin().y - m_vOrigin.y,
                   entity->GetOrigin().z - m_vOrigin.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
        const SVec3 f = AnglesToDirection(m_vAngles);
        // Both vectors are unit length, so the dot product is the cosine of the angle off the
        // facing. With a 90 degree field the limit is about 0.707, and an entity 60 degrees off
        // gives 0.5 and is refused.
        if (f.x * d.x + f.y * d.y + f.z * d.z <= std::cos(m_fFieldOfView)) return false;
    }
    if (m_coverEntity.empty()) return true;
    IWorld* world = GetWorld();
    if (world && world->FindEntityByName(m_coverEntity.c_str())) return true;
    m_uFlags = uint8_t(m_uFlags & ~kAvailable);
    return false;
}

void CWaypointEntity::MarkUsed()
{
    if (m_uFlags & kDirtyOnUse) m_uFlags = uint8_t(m_uFlags & ~kAvailable);
}

CWaypointEntity* AsWaypoint(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CWaypointEntity::s_factory)
               ? static_cast<CWaypointEntity*>(entity)
               : nullptr;
}
