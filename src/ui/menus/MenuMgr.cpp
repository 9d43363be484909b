// The menu manager's live and pending menus.
#include "ui/menus/MenuMgr.h"

#include <strings.h>

#include "core/Text.h"
#include "game/map/Map.h"
#include "ui/menus/UICommands.h"

void CMenuMgr::Init()
{
    RegisterUICommands();
    LoadColorTable();
    m_bInitialised = true;
}

void CMenuMgr::Shutdown()
{
    m_szLive[0] = 0;
    m_bHasPending = false;
    m_bInitialised = false;
}

void CMenuMgr::RequestMenu(const char* name, const char*)
{
    strcpy_Safe(m_szPending, name ? name : "", kNameSize);
    m_bHasPending = true;
}

void CMenuMgr::SetPendingZone(const char* zone)
{
    strcpy_Safe(m_szPendingZone, zone ? zone : "", kNameSize);
    // The loading screen for the change is chosen now and kept for the load that follows.
    if (zone && zone[0]) GetMap().ShowLoadingScreen(zone, true);
}

void CMenuMgr::SetPendingZoneName(const char* zone)
{
    strcpy_Safe(m_szPendingZone, zone ? zone : "", kNameSize);
}

namespace
{
bool IsLoadingScreen(const char* name)
{
    return strcasecmp(name, "loading") == 0;
}
} // namespace

void CMenuMgr::ProcessPendingMenu()
{
    if (!m_bHasPending) return;
    strcpy_Safe(m_szLive, m_szPending, kNameSize);
    m_bHasPending = false;
    if (m_szLive[0]) m_bOpenedMenu = true;
    if (IsLoadingScreen(m_szLive)) m_loading.OnOpen(*this);
}

void CMenuMgr::Update(float seconds)
{
    m_fMenuTime = seconds;
    // The loading screen is the one menu screen there is: a request for it opens it here.
    // TODO(ui/menus): open every requested menu once the menu screens exist.
    if (m_bHasPending && IsLoadingScreen(m_szPending)) ProcessPendingMenu();
    if (IsLoadingScreen(m_szLive)) m_loading.HandleInput(*this);
}

void CMenuMgr::KillMenus(bool)
{
    m_szLive[0] = 0;
}

void CMenuMgr::CloseAllMenus()
{
    m_bHasPending = false;
    m_szLive[0] = 0;
}

CMenuMgr& GetMenuMgr()
{
    static CMenuMgr s_menus;
    return s_menus;
}

void DestroyMenuMgr() {}
void DestroyTextItemStore() {}
