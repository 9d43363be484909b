// The platform client layer: start-up, per-frame callbacks and shut-down, the signed-in
// user, the application's id and install folder, controller input. The null backend works without any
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

// Controller input: the connected controllers, each with 15 digital and 2 analog
// actions. The null backend has none connected; tests connect and set them.
class ISteamController
{
  public:
    static constexpr int kMaxControllers = 16;
    static constexpr int kDigitalActions = 15;
    static constexpr int kAnalogActions = 2;
    struct AnalogActionData
    {
        float x;
        float y;
        bool bActive;
    };
    virtual ~ISteamController() = default;
    virtual int GetConnectedControllerCount() = 0;
    // False for an inactive action or one outside the ranges.
    virtual bool GetDigitalActionData(int controller, int action) = 0;
    virtual AnalogActionData GetAnalogActionData(int controller, int action) = 0;
};

// The null backend's controllers (tests): the connected count (0..16) and the states.
void SteamNullController_SetCount(int count);
void SteamNullController_SetDigital(int controller, int action, bool on);
void SteamNullController_SetAnalog(int controller, int action, float x, float y);
// Disconnects every controller and clears every state.
void SteamNullController_Reset();

// The signed-in user's achievements and statistics. The null backend keeps them in
// memory and counts every unlock request, so that tests see each award.
class ISteamUserStats
{
  public:
    static constexpr int kMaxAchievements = 64;
    virtual ~ISteamUserStats() = default;
    // False for a null or overlong name, or when the table is full.
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool StoreStats() = 0;
};

// The null backend's record (tests): how often an achievement was asked to unlock (0 when
// never), and a reset to none.
int SteamNullUserStats_GetUnlockRequests(const char* name);
void SteamNullUserStats_Reset();

// Null while the layer is not running.
ISteamController* SteamController();
ISteamUser* SteamUser();
ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
ISteamUserStats* SteamUserStats();
