// Accessors and the small behaviour of the online services the application shell uses.
#include "online/NetMenuManager.h"
#include "online/Notifications.h"

void CNotifications::Update()
{
    if (m_bEnabled) ++m_iUpdates;
}

void CX64Notifications::Init()
{
    m_bEnabled = true;
    m_bStartMenuExit = false;
}

CX64Notifications& GetX64Notifications()
{
    static CX64Notifications s_object;
    return s_object;
}
CNetMenuManager& GetNetMenuManager()
{
    static CNetMenuManager s_object;
    return s_object;
}
