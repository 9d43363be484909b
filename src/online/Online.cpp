// Accessors and the small behaviour of the online services the application shell uses.
#include <cstdio>

#include "core/Text.h"
#include "online/Achievements.h"
#include "online/NetInputQueue.h"
#include "online/NetManager.h"
#include "online/NetMenuManager.h"
#include "online/NetPlayManager.h"
#include "online/NetWaitState.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "online/SteamWrapper.h"

void CNotifications::Update()
{
    if (m_bEnabled) ++m_iUpdates;
}

void CX64Notifications::Init()
{
    m_bEnabled = true;
    m_bStartMenuExit = false;
}

void CNetManager::PostTimedMessage(const char* text, int32_t, float, bool)
{
    snprintf(m_szMessage, sizeof(m_szMessage), "%s", text ? text : "");
}

bool CProfileInfo::IsSignedIn(int32_t slot) const
{
    if (slot < 0 || slot >= kSlots) return false;
    return m_abSignedIn[slot] || (slot == 0 && GetSteamWrapper().GetSignInState() != 0);
}

void CProfileInfo::SetName(int32_t slot, const char* name)
{
    if (slot < 0 || slot >= kSlots) return;
    strcpy_Safe(m_aszNames[slot], name ? name : "", kNameSize);
}

float CProfileInfo::GetPlayerFloat(int32_t slot, int32_t statistic) const
{
    if (slot < 0 || slot >= kSlots || statistic < 0 || statistic >= kStatistics) return 0.0f;
    return m_afStats[slot][statistic];
}

void CProfileInfo::SetPlayerFloat(int32_t slot, int32_t statistic, float value)
{
    if (slot < 0 || slot >= kSlots || statistic < 0 || statistic >= kStatistics) return;
    m_afStats[slot][statistic] = value;
}

CX64Notifications& GetX64Notifications()
{
    static CX64Notifications s_object;
    return s_object;
}
CNetManager& GetNetManager()
{
    static CNetManager s_object;
    return s_object;
}
CNetPlayManager& GetNetPlayManager()
{
    static CNetPlayManager s_object;
    return s_object;
}
CNetWaitState& GetNetWaitState()
{
    static CNetWaitState s_object;
    return s_object;
}
CNetInputQueue& GetNetInputQueue()
{
    static CNetInputQueue s_object;
    return s_object;
}
CNetMenuManager& GetNetMenuManager()
{
    static CNetMenuManager s_object;
    return s_object;
}
CAchievements& GetAchievements()
{
    static CAchievements s_object;
    return s_object;
}
CRichPresence& GetRichPresence()
{
    static CRichPresence s_object;
    return s_object;
}
CProfileInfo& GetProfileInfo()
{
    static CProfileInfo s_object;
    return s_object;
}
