// The platform client layer: start-up, per-frame callbacks and shut-down, the signed-in
// user, the application's id and install folder. The null backend works without any
// client: start-up succeeds unless the environment variable QZT_STEAM_INIT is "fail";
// the user data folder is $QZT_USER_DATA, else $XDG_DATA_HOME/qzt, else
// ~/.local/share/qzt; the game counts as installed in $QZT_INSTALL_DIR when that is set.
#pragma once
#include <cstdint>

bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Runs the callbacks registered with the layer (none in the null backend).
void SteamAPI_RunCallbacks();
bool SteamAPI_IsRunning();

class ISteamUser
{
  public:
    virtual ~ISteamUser() = default;
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetSteamID() = 0;
    // Writes the per-user data folder (created if missing); false when it does not fit.
    virtual bool GetUserDataFolder(char* buffer, int size) = 0;
};

class ISteamUtils
{
  public:
    virtual ~ISteamUtils() = default;
    virtual uint32_t GetAppID() = 0;
};

class ISteamApps
{
  public:
    virtual ~ISteamApps() = default;
    virtual bool BIsAppInstalled(uint32_t appId) = 0;
    // Writes the install folder; returns its length, 0 when there is none or it does not fit.
    virtual uint32_t GetAppInstallDir(uint32_t appId, char* buffer, uint32_t size) = 0;
};

// Null while the layer is not running.
ISteamUser* SteamUser();
ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
