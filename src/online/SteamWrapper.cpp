// The platform client wrapper over the platform layer.
#include "online/SteamWrapper.h"

#include "gap/Core.h"
#include "steam/Steam.h"

// SteamAPI_Init comes first and a failure returns before any member is written, so on a fresh
// wrapper m_bInitialised stays false and the getters below answer 0 or null without asking for an
// interface.
bool CSteamWrapper::Init()
{
    if (!SteamAPI_Init())
    {
        Gap::Core::igReportPrintf("SteamAPI_Init() failed\n");
        Gap::Core::igReportFlush();
        return false;
    }
    m_bInitialised = true;
    ISteamUtils* utils = SteamUtils();
    // Keeps only the low 24 bits of the application id; 0 stands for a missing utils interface.
    m_uGameId = utils ? (utils->GetAppID() & 0xFFFFFFu) : 0;
    m_bStatsRequestPending = true;
    m_iStartNanoseconds = Gap::Core::igTimer::now();
    m_uMilliseconds = 0;
    return true;
}

void CSteamWrapper::Shutdown()
{
    // A second call, or one after a failed Init, ends here, so SteamAPI_Shutdown runs once for
    // each successful start.
    if (!m_bInitialised) return;
    m_uGameId = 0;
    SteamAPI_Shutdown();
    m_bInitialised = false;
}

void CSteamWrapper::RunCallbacks()
{
    if (!m_bInitialised) return;
    // The clock moves before the callbacks are dispatched, so a handler that reads GetMilliseconds
    // gets this frame's time. Nanoseconds are cut down to whole milliseconds: 2,500,900,000 ns
    // after Init gives 2500.
    m_uMilliseconds = uint64_t(Gap::Core::igTimer::now() - m_iStartNanoseconds) / 1000000u;
    SteamAPI_RunCallbacks();
    ISteamUser* user = SteamUser();
    if (m_bStatsRequestPending && user && user->BLoggedOn())
        m_bStatsRequestPending = false; // the null platform has its statistics at once
}

uint32_t CSteamWrapper::GetSignInState()
{
    ISteamUser* user = m_bInitialised ? SteamUser() : nullptr;
    if (!user) return 0;
    return user->BLoggedOn() ? 2 : 1;
}

uint64_t CSteamWrapper::GetUserId()
{
    ISteamUser* user = m_bInitialised ? SteamUser() : nullptr;
    return user ? user->GetSteamID() : 0;
}

// The result points into a member buffer that the next call writes again, so a caller that keeps
// the path has to copy it.
const char* CSteamWrapper::GetUserDataFolder()
{
    ISteamUser* user = m_bInitialised ? SteamUser() : nullptr;
    if (!user || !user->GetUserDataFolder(m_szUserDataFolder, int(sizeof(m_szUserDataFolder))))
        return nullptr;
    return m_szUserDataFolder;
}

const char* CSteamWrapper::GetInstallDir()
{
    ISteamApps* apps = m_bInitialised ? SteamApps() : nullptr;
    ISteamUtils* utils = m_bInitialised ? SteamUtils() : nullptr;
    if (!apps || !utils) return nullptr;
    uint32_t appId = utils->GetAppID();
    if (!apps->BIsAppInstalled(appId)) return GetUserDataFolder();
    // A length of 0 means no path was written, so the buffer is not handed out.
    if (apps->GetAppInstallDir(appId, m_szInstallDir, uint32_t(sizeof(m_szInstallDir))) == 0) return nullptr;
    return m_szInstallDir;
}

int32_t CSteamWrapper::GetControllerCount()
{
    ISteamController* controller = m_bInitialised ? SteamController() : nullptr;
    return controller ? controller->GetConnectedControllerCount() : 0;
}

uint32_t CSteamWrapper::GetDigitalAction(int32_t controller, int32_t action)
{
    ISteamController* steam = m_bInitialised ? SteamController() : nullptr;
    return steam && steam->GetDigitalActionData(controller, action) ? 1u : 0u;
}

void CSteamWrapper::GetAnalogAction(int32_t controller, int32_t action, float& x, float& y)
{
    ISteamController* steam = m_bInitialised ? SteamController() : nullptr;
    if (!steam) return;
    const ISteamController::AnalogActionData data = steam->GetAnalogActionData(controller, action);
    // An inactive action returns before x and y are written, so the caller must give both a value
    // beforehand.
    if (!data.bActive) return;
    x = data.x;
    y = data.y;
}

CSteamWrapper& GetSteamWrapper()
{
    // Built on the first call and shared by every caller after that.
    static CSteamWrapper s_wrapper;
    return s_wrapper;
}

uint64_t GetPlatformMilliseconds()
{
    return GetSteamWrapper().GetMilliseconds();
}
