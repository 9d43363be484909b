// The player start's keys and the placement of a hero at it.
#include "entities/kinds/PlayerStart.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "core/Text.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/ZoneFolder.h"
#include "game/map/Map.h"

// Reads where a hero must come from to use this start, then places heroes that match. The
// constructor stores the previous zone, link, slot and flags, and PlaceHero tests them in turn,
// moves the hero, marks the start used and runs the start's own act with the hero as activator. A
// normal start serves one hero until ClearUsed is called. An all-in-one start stays open and uses
// m_iSlot as a running count to spread heroes around itself.
CEntityFactory<CPlayerStartEntity, CActionEntity> CPlayerStartEntity::s_factory("playerstartent",
                                                                                "actionent");

namespace
{
constexpr float kRaise = 6.0f;
constexpr float kAllInOneDistance = 60.0f;
constexpr float kQuarterTurn = 1.5707964f;
} // namespace

CPlayerStartEntity::CPlayerStartEntity(uint32_t handle, const char* name, IEntityDef* def,
                                       const SVec3& origin, const SVec3& angles)
    : CActionEntity(handle, name, def, origin, angles)
{
    if (def)
    {
        const char* zone = def->GetString("prevzone", nullptr);
        if (zone) m_previousZone.Assign(zone);
        const char* link = def->GetString("prevlink", nullptr);
        if (link) m_previousLink.Assign(link);
        if (def->GetBoolDefault("allinone", false)) m_uFlags |= kAllInOne;
        int32_t slot = 0;
        // The all-in-one flag has to be read before this: such a start ignores the "slot" key,
        // because its m_iSlot must begin at 0 to count the heroes placed.
        if (!(m_uFlags & kAllInOne) && def->GetInt("slot", slot)) m_iSlot = int16_t(slot);
        // A previous zone without a folder is in the folder of the current zone.
        char joined[256];
        if (!m_previousZone.empty() &&
            PlaceInZoneFolder(m_previousZone.c_str(), GetMap().GetZoneName(), joined) == kZoneNameJoined)
            m_previousZone.Assign(joined);
        if (def->GetBoolDefault("default", false)) m_uFlags |= kDefault;
    }
    SetFlagBit(kFlagNoCollide, true);
    PublishFlags();
}

bool CPlayerStartEntity::PlaceHero(CEntity* hero, int32_t slot, handle_str<3>& previousZone,
                                   handle_str<3>& previousLink, int32_t mode)
{
    if (!hero || (m_uFlags & kUsed) || !TestFlag(kFlagEnabled)) return false;
    const bool allInOne = (m_uFlags & kAllInOne) != 0;
    if (mode == 0)
    {
        // Slot 0 on the start takes a hero of any slot; a start with slot 2 refuses a hero of slot
        // 1.
        if (!allInOne && m_iSlot != 0 && m_iSlot != slot) return false;
        // A default start takes a party with no previous zone without comparing texts. Once a
        // previous zone is given, even a default start must match it.
        if (!(m_uFlags & kDefault) || !previousZone.empty())
        {
            if (strcasecmp(m_previousZone.c_str(), previousZone.c_str()) != 0) return false;
            // An empty link on the start accepts any link, so only the zone decides.
            if (!m_previousLink.empty() && strcasecmp(m_previousLink.c_str(), previousLink.c_str()) != 0)
                return false;
        }
    }
    else if (!(m_uFlags & kDefault))
        return false;

    SVec3 position = GetOrigin();
    position.z += kRaise;
    if (allInOne)
    {
        SVec3 turned = GetAngles();
        // The first hero stands 45 degrees from the start's heading (count 0), the second at 135
        // (count 1), each 60 units out. Only the offset turns: all of them face the start's own
        // angles.
        turned.z += float(m_iSlot) * kQuarterTurn + kQuarterTurn * 0.5f;
        const SVec3 direction = AnglesToDirection(turned);
        position.x += direction.x * kAllInOneDistance;
        position.y += direction.y * kAllInOneDistance;
        position.z += direction.z * kAllInOneDistance;
        ++m_iSlot;
    }
    if (CActor* actor = AsActor(hero))
        actor->TeleportTo(position, GetAngles());
    else
        hero->SetOriginAndAngles(position, GetAngles());
    if (!allInOne) m_uFlags |= kUsed;
    if (mode == 1)
    {
        if (previousZone.empty()) previousZone = m_previousZone;
        if (previousLink.empty()) previousLink = m_previousLink;
    }
    if (CActor* actor = AsActor(hero)) actor->TimedUpdate(0.1f, true);
    TryAct(hero, 0.0f, false, nullptr);
    return true;
}

CPlayerStartEntity* AsPlayerStart(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CPlayerStartEntity::s_factory)
               ? static_cast<CPlayerStartEntity*>(entity)
               : nullptr;
}
