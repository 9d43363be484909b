// The game's gateway to the platform client: start-up, the per-frame callbacks,
// shut-down, the signed-in user and the folders for saves and settings.
#pragma once
#include <cstdint>

class ISteamWrapper
{
  public:
    virtual ~ISteamWrapper() = default;
    // Starts the platform; false when it is not available.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Per frame, before the application's update.
    virtual void RunCallbacks() = 0;
    // 0 without the platform, 2 when the user is logged on, else 1.
    virtual uint32_t GetSignInState() = 0;
    virtual uint64_t GetUserId() = 0;
    // The per-user data folder, or null.
    virtual const char* GetUserDataFolder() = 0;
    // The installation folder, the user data folder when the game is not installed, or null.
    virtual const char* GetInstallDir() = 0;
    virtual bool IsInitialised() const = 0;
};

class CSteamWrapper final : public ISteamWrapper
{
  public:
    bool Init() override;
    void Shutdown() override;
    void RunCallbacks() override;
    uint32_t GetSignInState() override;
    uint64_t GetUserId() override;
    const char* GetUserDataFolder() override;
    const char* GetInstallDir() override;
    bool IsInitialised() const override { return m_bInitialised; }

    // Controller input: the number of connected controllers (0 without the platform),
    // digital action 0..14 of a controller (0 when not active), and analog action 0 or 1
    // (x and y left unchanged when not active).
    int32_t GetControllerCount();
    uint32_t GetDigitalAction(int32_t controller, int32_t action);
    void GetAnalogAction(int32_t controller, int32_t action, float& x, float& y);

    // Milliseconds since Init, advanced by RunCallbacks.
    uint64_t GetMilliseconds() const { return m_uMilliseconds; }

  private:
    bool m_bInitialised = false;
    uint64_t m_uGameId = 0;
    bool m_bStatsRequestPending = false;
    int64_t m_iStartNanoseconds = 0;
    uint64_t m_uMilliseconds = 0;
    char m_szUserDataFolder[256] = {};
    char m_szInstallDir[1024] = {};
};

CSteamWrapper& GetSteamWrapper();
// The platform millisecond clock.
uint64_t GetPlatformMilliseconds();
