// Accessors and the small behaviour of the online services the application shell uses.
#include <cstdio>

#include "core/Text.h"
#include "online/Achievements.h"
#include "online/NetMenuManager.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "online/platform/SteamWrapper.h"
#include "steam/Steam.h"

void CAchievements::Award(const char* name, int32_t player)
{
    // TODO(online): the name must be one of the achievements of "data/achievements.xmlb",
    // no cheats may have been used and the player's controller must be active.
    const CProfileInfo& profiles = GetProfileInfo();
    if (!name || !name[0] || !profiles.IsSignedIn(player) || !profiles.HasController(player)) return;
    char key[128];
    if (snprintf(key, sizeof(key), "ACHIEVEMENT_%s", name) >= int(sizeof(key))) return;
    if (ISteamUserStats* stats = SteamUserStats()) stats->SetAchievement(key);
}

void CProfileInfo::ShowGamercard(int32_t, int32_t slot) const
{
    if (slot < 0 || slot >= kSlots) return;
    // A local profile holds the platform user's id, as a refresh from the platform gives it.
    uint64_t user = m_auUserId[slot];
    if (!user && m_aiController[slot] != -1 && IsSignedIn(slot)) user = GetSteamWrapper().GetUserId();
    if (user) GetSteamWrapper().ShowUserOverlay(user);
}

bool CProfileInfo::IsSignedIn(int32_t slot) const
{
    if (slot < 0 || slot >= kSlots) return false;
    // A local profile (one on a pad) shares the platform user's sign-in, as a refresh of
    // the profile from the platform gives it; a destroyed profile sits on no pad.
    return m_abSignedIn[slot] || (m_aiController[slot] != -1 && GetSteamWrapper().GetSignInState() != 0);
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
