// The zone link: its next zone completed with the current zone's folder, and the use that
// asks the map for the zone change.
#include "entities/kinds/ZoneLinkEnt.h"

#include "actors/Actor.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/ZoneFolder.h"
#include "game/map/Map.h"
#include "game/session/Loot.h"

CEntityFactory<CZoneLinkEntity, CGameEntity> CZoneLinkEntity::s_factory("zonelinkent", "gameent");

namespace
{
constexpr int32_t kTeamNone = 28;

bool IsCourseActive()
{
    return GetLootHost().IsCourseActive();
}
} // namespace

CZoneLinkEntity::CZoneLinkEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_nextZone()
{
    if (GetTeam() == kTeamNone)
    {
        SetFlagBit(kFlagTeamHero, true);
        PublishFlags();
    }
    SetOption(kOptIgnoreTelekinesis, true);
    m_uState2 |= kS2QuickUse;
    if (def) ReadDefinition(def);
    // No zone link stays in a simulator course.
    if (IsCourseActive()) Remove(this, 0.01f, false);
}

void CZoneLinkEntity::ReadDefinition(IEntityDef* def)
{
    const char* next = def->GetString("nextzone", GetNextZone());
    if (!next || !*next)
    {
        m_nextZone = handle_str<3>();
        return;
    }
    char joined[256];
    switch (PlaceInZoneFolder(next, GetMap().GetZoneName(), joined))
    {
    case kZoneNameJoined:
        m_nextZone.Assign(joined);
        break;
    case kZoneNameTooLong:
        // A cut name would lead elsewhere: the link leads nowhere.
        m_nextZone = handle_str<3>();
        break;
    case kZoneNameKept:
        m_nextZone.Assign(next);
        break;
    }
}

bool CZoneLinkEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (const CActor* actor = AsActor(activator); actor && actor->IsAiControlled()) return false;
    if (!CGameEntity::Act(activator, silent, cause)) return false;
    if (IsCourseActive()) return false;
    if (!m_nextZone.value()) return true;
    GetMap().LinkToZone(GetName().c_str(), GetNextZone(), nullptr);
    return true;
}
