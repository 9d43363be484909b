// Null backend of the platform client layer.
#include "steam/Steam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr uint32_t kAppId = 480100;
constexpr uint64_t kUserId = 0x0110000100000001ull; // individual account 1, public universe
bool g_running = false;

bool CopyOut(const char* text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    size_t length = strlen(text);
    if (length + 1 > size)
    {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer, text, length + 1);
    return true;
}

// Creates each folder of the path in turn; existing folders are fine.
void MakeFolders(const char* path)
{
    char partial[1024];
    size_t length = strlen(path);
    if (length >= sizeof(partial))
        return;
    for (size_t i = 1; i <= length; ++i)
    {
        if (path[i] == '/' || path[i] == 0)
        {
            memcpy(partial, path, i);
            partial[i] = 0;
            mkdir(partial, 0755);
        }
    }
}

class CNullUser final : public ISteamUser
{
  public:
    bool BLoggedOn() override { return true; }
    uint64_t GetSteamID() override { return kUserId; }
    bool GetUserDataFolder(char* buffer, int size) override
    {
        char folder[1024];
        const char* own = getenv("QZT_USER_DATA");
        const char* xdg = getenv("XDG_DATA_HOME");
        const char* home = getenv("HOME");
        int written;
        if (own && *own)
            written = snprintf(folder, sizeof(folder), "%s", own);
        else if (xdg && *xdg)
            written = snprintf(folder, sizeof(folder), "%s/qzt", xdg);
        else
            written = snprintf(folder, sizeof(folder), "%s/.local/share/qzt", home && *home ? home : "/tmp");
        if (written < 0 || size_t(written) >= sizeof(folder) || size <= 0)
            return false;
        MakeFolders(folder);
        return CopyOut(folder, buffer, size_t(size));
    }
};

class CNullUtils final : public ISteamUtils
{
  public:
    uint32_t GetAppID() override { return kAppId; }
};

class CNullApps final : public ISteamApps
{
  public:
    bool BIsAppInstalled(uint32_t appId) override
    {
        const char* dir = getenv("QZT_INSTALL_DIR");
        return appId == kAppId && dir && *dir;
    }
    uint32_t GetAppInstallDir(uint32_t appId, char* buffer, uint32_t size) override
    {
        if (!BIsAppInstalled(appId) || !CopyOut(getenv("QZT_INSTALL_DIR"), buffer, size))
            return 0;
        return uint32_t(strlen(buffer));
    }
};

class CNullController final : public ISteamController
{
  public:
    int GetConnectedControllerCount() override { return m_count; }
    bool GetDigitalActionData(int controller, int action) override
    {
        return InRange(controller, action, kDigitalActions) && m_digital[controller][action];
    }
    AnalogActionData GetAnalogActionData(int controller, int action) override
    {
        if (!InRange(controller, action, kAnalogActions)) return {0.0f, 0.0f, false};
        return {m_analog[controller][action][0], m_analog[controller][action][1], true};
    }
    bool InRange(int controller, int action, int actions) const
    {
        return controller >= 0 && controller < m_count && action >= 0 && action < actions;
    }

    int m_count = 0;
    bool m_digital[kMaxControllers][kDigitalActions] = {};
    float m_analog[kMaxControllers][kAnalogActions][2] = {};
};

class CNullUserStats final : public ISteamUserStats
{
  public:
    static constexpr int kNameSize = 128;
    bool SetAchievement(const char* name) override
    {
        const int i = Find(name, true);
        if (i < 0) return false;
        m_achieved[i] = true;
        ++m_requests[i];
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        const int i = Find(name, false);
        if (achieved) *achieved = i >= 0 && m_achieved[i];
        return name && strlen(name) < size_t(kNameSize);
    }
    bool StoreStats() override { return true; }
    // The slot of a name; with add a new slot for a name not held yet. -1 when none.
    int Find(const char* name, bool add)
    {
        if (!name || strlen(name) >= size_t(kNameSize)) return -1;
        for (int i = 0; i < m_count; ++i)
            if (strcmp(m_names[i], name) == 0) return i;
        if (!add || m_count >= kMaxAchievements) return -1;
        strcpy(m_names[m_count], name);
        m_achieved[m_count] = false;
        m_requests[m_count] = 0;
        return m_count++;
    }

    char m_names[kMaxAchievements][kNameSize] = {};
    bool m_achieved[kMaxAchievements] = {};
    int m_requests[kMaxAchievements] = {};
    int m_count = 0;
};

CNullUserStats g_userStats;
CNullUser g_user;
CNullController g_controller;
CNullUtils g_utils;
CNullApps g_apps;
} // namespace

bool SteamAPI_Init()
{
    const char* mode = getenv("QZT_STEAM_INIT");
    if (mode && strcmp(mode, "fail") == 0)
        return false;
    g_running = true;
    return true;
}

void SteamAPI_Shutdown() { g_running = false; }
void SteamAPI_RunCallbacks() {}
bool SteamAPI_IsRunning() { return g_running; }

ISteamUser* SteamUser() { return g_running ? &g_user : nullptr; }
ISteamUtils* SteamUtils() { return g_running ? &g_utils : nullptr; }
ISteamApps* SteamApps() { return g_running ? &g_apps : nullptr; }
ISteamUserStats* SteamUserStats() { return g_running ? &g_userStats : nullptr; }

int SteamNullUserStats_GetUnlockRequests(const char* name)
{
    const int i = g_userStats.Find(name, false);
    return i >= 0 ? g_userStats.m_requests[i] : 0;
}

void SteamNullUserStats_Reset() { g_userStats.m_count = 0; }

ISteamController* SteamController()
{
    return g_running ? &g_controller : nullptr;
}

void SteamNullController_SetCount(int count)
{
    g_controller.m_count =
        count < 0 ? 0
                  : (count > ISteamController::kMaxControllers ? ISteamController::kMaxControllers : count);
}

void SteamNullController_SetDigital(int controller, int action, bool on)
{
    if (controller >= 0 && controller < ISteamController::kMaxControllers && action >= 0 &&
        action < ISteamController::kDigitalActions)
        g_controller.m_digital[controller][action] = on;
}

void SteamNullController_SetAnalog(int controller, int action, float x, float y)
{
    if (controller >= 0 && controller < ISteamController::kMaxControllers && action >= 0 &&
        action < ISteamController::kAnalogActions)
    {
        g_controller.m_analog[controller][action][0] = x;
        g_controller.m_analog[controller][action][1] = y;
    }
}

void SteamNullController_Reset()
{
    g_controller = CNullController{};
}
