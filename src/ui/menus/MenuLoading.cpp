// The loading screen's steps. Only the tip look exists: the results look with its stat
// board, the tips themselves and the status items come with the menu screens.
#include "ui/menus/MenuLoading.h"

#include "game/map/Map.h"
#include "ui/menus/MenuMgr.h"

void CMenuLoading::OnOpen(const SMenuHistoryRecord* record)
{
    CMenu::OnOpen(record);
    m_iStep = kResults;
    CMenuMgr& menus = GetMenuMgr();
    // TODO(ui/menus): the results look (PrepareResults) and the tip chosen for the zone.
    GoOn(menus);
}

void CMenuLoading::GoOn(CMenuMgr& menus)
{
    const char* zone = menus.GetPendingZone();
    if (zone[0])
    {
        char name[CMenuMgr::kNameSize];
        int32_t n = 0;
        for (; zone[n] && n < CMenuMgr::kNameSize - 1; ++n)
            name[n] = zone[n];
        name[n] = 0;
        // Cleared first: the change may show the loading screen again.
        menus.SetPendingZoneName("");
        GetMap().OnZoneChange(name);
    }
    m_iStep = kGoingOn;
}

void CMenuLoading::HandleInput()
{
    Step(GetMenuMgr());
}

void CMenuLoading::Step(CMenuMgr& menus)
{
    if (GetMap().IsLoading()) return;
    if (m_iStep == kGoingOn) m_iStep = kFinishing;
    if (m_iStep != kFinishing) return;
    // TODO(ui/menus): in a session of more than one player, wait for the host's continue
    // signal; with a results title set, wait for the player's accept.
    // The last thing the screen does: closing every menu destroys it.
    menus.CloseAllMenus();
}
