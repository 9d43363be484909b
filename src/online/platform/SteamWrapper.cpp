// The platform client wrapper: start-up, the per-frame step, the user and folder
// queries, the overlay, the pending lobby join, statistics, cloud files and controllers.
#include "online/platform/SteamWrapper.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Client.h"
#include "app/Display.h"
#include "app/engine/Win32Window.h"
#include "core/Report.h"
#include "gap/Core.h"
#include "gap/Window.h"
#include "input/Input.h"
#include "online/net/GameServer.h"
#include "online/net/P2PAuth.h"

namespace
{
// Keeps one Steam session running from Init to Shutdown and answers the game's queries through it.
// RunCallbacks drives each frame: it advances the millisecond clock, lets Steam deliver its events
// to the On... handlers, then runs the statistics, lobby, server and controller steps. The
// handlers mostly set flags or ids that a later step or caller picks up, such as the pending lobby
// join or the store request. Most queries test m_bInitialised first and return an empty answer
// without the platform; the controller calls test the Steam pipe instead, so they also work while
// Init is still running.
constexpr uint32_t kOverlayInputBit = 64;

// Installed by Init as Steam's warning hook. Texts that start with "P2P::" are routed to the debug
// output; the rest goes to the engine report, which is flushed at once so that the line is not
// left in a buffer.
void OnPlatformWarning(int32_t severity, const char* text)
{
    (void)severity;
    if (text && strncmp(text, "P2P::", 5) == 0)
    {
        // The peer link's own notes go to the debug output (the log), like the transport's.
        char line[512];
        // snprintf cuts a long note to 511 characters plus the terminator, so the line break is
        // lost when the text fills the buffer.
        snprintf(line, sizeof(line), "%s\n", text);
        os::DebugOutput(line);
        return;
    }
    Gap::Core::igReportPrintf("%s\n", text ? text : "");
    Gap::Core::igReportFlush();
}

// The first "+connect_lobby" of a text: the decimal id after it and one separator, or 0.
uint64_t FindConnectLobby(const char* text)
{
    // sizeof counts the terminator, hence the - 1 below: the key is 14 characters long. For
    // "+connect_lobby 123" the pointer lands on the space, then on '1', and the result is 123.
    static const char kKey[] = "+connect_lobby";
    const char* at = text ? strstr(text, kKey) : nullptr;
    if (!at) return 0;
    at += sizeof(kKey) - 1;
    if (*at == 0) return 0;
    ++at; // the separator
    // strtoull would itself skip blanks and accept a sign, so the first character must already be
    // a digit. Two separators in a row therefore give 0.
    if (*at < '0' || *at > '9') return 0;
    char* end = nullptr;
    const unsigned long long value = strtoull(at, &end, 10);
    // The number must end at the end of the text, a blank, a tab or a quote: "12x" gives 0 instead
    // of 12. A number too large for 64 bits comes back as the maximum value, which
    // IsValidPlatformId then refuses because its top byte is 255.
    if (end == at || (*end && *end != ' ' && *end != '\t' && *end != '"')) return 0;
    return uint64_t(value);
}
} // namespace

// Splits the id into account (low 32 bits), instance (20 bits), type (4 bits) and universe (top 8
// bits) and checks their ranges. 0x0110000100000001 gives universe 1, type 1, instance 1, account
// 1 and passes; 0 has type 0 and fails, so callers can pass a "none" value straight in. Types
// other than 1, 3 and 7 pass with any account and instance.
bool IsValidPlatformId(uint64_t id)
{
    const uint32_t account = uint32_t(id & 0xFFFFFFFFu);
    const uint32_t instance = uint32_t((id >> 32) & 0xFFFFFu);
    const uint32_t type = uint32_t((id >> 52) & 0xFu);
    const uint32_t universe = uint32_t(id >> 56);
    if (type < 1 || type > 10 || universe < 1 || universe > 4) return false;
    if (type == 1) return account != 0 && instance <= 4;
    if (type == 7) return account != 0 && instance == 0;
    if (type == 3) return account != 0;
    return true;
}

// Gives the ping answer object its way back to the wrapper. The callback members register
// themselves through their initialisers in the header, before this body runs.
CSteamWrapper::CSteamWrapper()
{
    m_serverPing.m_pWrapper = this;
}

// Cancels the outstanding call results so that no late answer reaches a destroyed object.
// SteamAPI_Shutdown is called only by Shutdown, which the application must run itself.
CSteamWrapper::~CSteamWrapper()
{
    m_createdResult.Cancel();
    m_enteredResult.Cancel();
    m_listResult.Cancel();
}

// A second call while running returns true and changes nothing. After a failure the flag stays
// false, so Init can be tried again.
bool CSteamWrapper::Init()
{
    if (m_bInitialised) return true;
    if (!SteamAPI_Init())
    {
        Gap::Core::igReportPrintf("SteamAPI_Init() failed\n");
        Gap::Core::igReportFlush();
        // The engine's channel may be silenced: the refusal also reaches the error sink.
        ReportError("SteamAPI_Init() failed");
        return false;
    }
    SteamAPI_SetWarningMessageHook(OnPlatformWarning);
    m_bInitialised = true;
    ISteamUtils* utils = SteamUtils();
    // Keeps the low 24 bits, the part of a Steam game id that holds the app id, so that the
    // statistics handlers can compare it with the id in their events.
    m_uGameId = utils ? (utils->GetAppID() & 0xFFFFFFu) : 0;
    m_bStatsRequestPending = true;
    m_bStatsValid = false;
    m_bStatsStorePending = false;
    // The clock restarts here, so the state times set to 0 below agree with it.
    m_iStartNanoseconds = Gap::Core::igTimer::now();
    m_uMilliseconds = 0;
    // A failed allocation leaves null and start-up still succeeds, so users of the set must test
    // the pointer.
    m_pAuthSet = new (std::nothrow) CP2PAuthSet();
    m_uLobbyStateTime = 0;
    m_uServerStateTime = 0;
    // Must come before the command line is parsed, otherwise it would wipe out the lobby id found
    // there.
    m_uPendingLobbyJoin = 0;
    ParseConnectText(os::GetProcessCommandLine());
    LookupActionHandles();
    return true;
}

// Takes things down in dependency order: the game server, the auth set, the controller interface
// and the call results go while Steam is still up, and only then is the API closed. The state is
// reset afterwards so that a later Init starts from idle.
void CSteamWrapper::Shutdown()
{
    if (!m_bInitialised) return;
    delete m_pGameServer;
    m_pGameServer = nullptr;
    delete m_pAuthSet;
    m_pAuthSet = nullptr;
    m_uGameId = 0;
    ShutdownController();
    m_createdResult.Cancel();
    m_enteredResult.Cancel();
    m_listResult.Cancel();
    SteamAPI_Shutdown();
    m_bInitialised = false;
    m_uLobbyState = 0;
    m_uCurrentLobby = 0;
    m_uRecordCount = 0;
    m_bListInFlight = m_bLobbyDataChanged = m_bSearchCancelled = false;
    m_uServerState = 0;
    m_uServerId = 0;
    m_uAuthTicket = 0;
    m_bServerSetupPending = false;
    m_serverPing.m_iQuery = -1;
    m_bShutdownSeen = m_bIPCFailureSeen = false;
    m_iControllerCount = 0;
}

void CSteamWrapper::RunCallbacks()
{
    if (!m_bInitialised) return;
    // Nanoseconds to milliseconds: 2,500,000,000 becomes 2500. The clock is updated before the
    // callbacks so that handlers reading it see this frame's time.
    m_uMilliseconds = uint64_t(Gap::Core::igTimer::now() - m_iStartNanoseconds) / 1000000u;
    SteamAPI_RunCallbacks();
    // A handler may have led to Shutdown during the callbacks; the steps below must not run on a
    // closed platform.
    if (!m_bInitialised) return;
    if (m_bStatsRequestPending)
    {
        ISteamUser* user = SteamUser();
        ISteamUserStats* stats = SteamUserStats();
        // The request is repeated each frame until the user is logged on and Steam accepts it.
        // Acceptance is not arrival: m_bStatsValid waits for OnUserStatsReceived.
        if (user && stats && user->BLoggedOn() && stats->RequestCurrentStats())
            m_bStatsRequestPending = false;
    }
    StoreStatsIfPending();
    RunLobbyFrame();
    RunServerFrame();
    UpdateControllers();
}

// Latched, so that repeated events ask the application to quit only once. OnIPCFailure has its own
// latch, and either event can come first.
void CSteamWrapper::OnSteamShutdown(const SteamShutdown_t*)
{
    if (m_bShutdownSeen) return;
    m_bShutdownSeen = true;
    QuitApplication();
}

void CSteamWrapper::OnIPCFailure(const IPCFailure_t*)
{
    if (m_bIPCFailureSeen) return;
    m_bIPCFailureSeen = true;
    QuitApplication();
}

// Treats the overlay as a loss of focus: opening it sets the overlay's input mode bit and posts a
// kill-focus message, closing it clears the bit and posts set-focus. Both halves must stay paired
// or the input mode would remain switched.
void CSteamWrapper::OnOverlayActivated(const GameOverlayActivated_t* event)
{
    const Gap::igSmartPointer<Gap::Display::igWin32Window> window = GetDisplay().GetWindow();
    const Gap::Display::igWindowHandle handle = window ? window->getHandle() : 0;
    Gap::Display::igMessage message;
    if (event->m_bActive)
    {
        GetInput().SetInputModeBits(kOverlayInputBit, true);
        message.m_message = Gap::Display::kMsgKillFocus;
    }
    else
    {
        GetInput().SetInputModeBits(kOverlayInputBit, false);
        message.m_message = Gap::Display::kMsgSetFocus;
    }
    Gap::Display::igPostWindowMessage(handle, message);
}

void CSteamWrapper::ParseConnectText(const char* text)
{
    const uint64_t lobby = FindConnectLobby(text);
    // Text without a usable lobby gives 0, which fails the test, so an earlier pending join is
    // kept. A valid id replaces it.
    if (IsValidPlatformId(lobby)) m_uPendingLobbyJoin = lobby;
}

void CSteamWrapper::OnGameLobbyJoinRequested(const GameLobbyJoinRequested_t* event)
{
    if (m_bInitialised && IsValidPlatformId(event->m_steamIDLobby))
        m_uPendingLobbyJoin = event->m_steamIDLobby;
}

void CSteamWrapper::OnRichPresenceJoinRequested(const GameRichPresenceJoinRequested_t* event)
{
    if (!m_bInitialised) return;
    // The event's 256 bytes need not end in a terminator; the extra byte guarantees one before
    // strstr and strtoull read the text.
    char text[257];
    memcpy(text, event->m_rgchConnect, 256);
    text[256] = 0;
    ParseConnectText(text);
}

uint32_t CSteamWrapper::GetSignInState()
{
    ISteamUser* user = m_bInitialised && SteamAPI_GetHSteamPipe() ? SteamUser() : nullptr;
    if (!user) return 0;
    return user->BLoggedOn() ? 2 : 1;
}

uint64_t CSteamWrapper::GetUserId()
{
    ISteamUser* user = m_bInitialised ? SteamUser() : nullptr;
    return user ? user->GetSteamID() : 0;
}

const char* CSteamWrapper::GetPersonaName()
{
    ISteamFriends* friends = m_bInitialised && SteamUser() ? SteamFriends() : nullptr;
    return friends ? friends->GetPersonaName() : nullptr;
}

const char* CSteamWrapper::GetOwnNickname()
{
    // Asks for the nickname recorded for the user's own id. Steam returns null when none is set,
    // so null does not prove that the platform is missing.
    ISteamUser* user = m_bInitialised ? SteamUser() : nullptr;
    ISteamFriends* friends = user ? SteamFriends() : nullptr;
    return friends ? friends->GetPlayerNickname(user->GetSteamID()) : nullptr;
}

void CSteamWrapper::ShowUserOverlay(uint64_t user)
{
    ISteamFriends* friends = m_bInitialised ? SteamFriends() : nullptr;
    if (friends) friends->ActivateGameOverlayToUser("steamid", user);
}

const char* CSteamWrapper::GetUserDataFolder()
{
    ISteamUser* user = m_bInitialised ? SteamUser() : nullptr;
    // The text is written to a member buffer, so the returned pointer outlives the call but the
    // next call overwrites it.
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
    // Steam returns the number of bytes copied, so 0 means there is no path to hand out.
    if (apps->GetAppInstallDir(appId, m_szInstallDir, uint32_t(sizeof(m_szInstallDir))) == 0) return nullptr;
    return m_szInstallDir;
}

bool CSteamWrapper::CloudFileWrite(const char* name, const void* data, uint32_t size)
{
    ISteamRemoteStorage* storage = m_bInitialised ? SteamRemoteStorage() : nullptr;
    // Steam takes a signed 32-bit size; anything above 2,147,483,647 is refused here, since the
    // cast would make it negative.
    return storage && size <= uint32_t(INT32_MAX) && storage->FileWrite(name, data, int32_t(size));
}

bool CSteamWrapper::CloudFileRead(const char* name, void* buffer, uint32_t size)
{
    ISteamRemoteStorage* storage = m_bInitialised ? SteamRemoteStorage() : nullptr;
    // A short read counts as failure, although the buffer may already hold part of the file.
    return storage && size <= uint32_t(INT32_MAX) &&
           storage->FileRead(name, buffer, int32_t(size)) == int32_t(size);
}

int32_t CSteamWrapper::CloudFileSize(const char* name)
{
    ISteamRemoteStorage* storage = m_bInitialised ? SteamRemoteStorage() : nullptr;
    return storage ? storage->GetFileSize(name) : 0;
}

void CSteamWrapper::SetStatusPresence(const char* text)
{
    ISteamFriends* friends = m_bInitialised ? SteamFriends() : nullptr;
    if (friends) friends->SetRichPresence("status", text);
}

void CSteamWrapper::Lock()
{
    // Unlock tests the same flag, so a Lock and its Unlock must both fall between Init and
    // Shutdown to stay balanced.
    if (m_bInitialised) m_lock.Enter();
}

void CSteamWrapper::Unlock()
{
    if (m_bInitialised) m_lock.Leave();
}

void CSteamWrapper::ShowInviteOverlay()
{
    ISteamFriends* friends = m_bInitialised ? SteamFriends() : nullptr;
    if (friends) friends->ActivateGameOverlayInviteDialog(m_uCurrentLobby);
}

bool CSteamWrapper::GetPendingLobbyJoin(uint64_t* lobby)
{
    // Reading does not consume the request: it is reported again until ClearPendingLobbyJoin is
    // called or a newer one replaces it.
    if (!m_bInitialised || m_uPendingLobbyJoin == 0) return false;
    if (lobby) *lobby = m_uPendingLobbyJoin;
    return true;
}

void CSteamWrapper::ClearPendingLobbyJoin()
{
    m_uPendingLobbyJoin = 0;
}

// ---------------------------------------------------------------------------------
// Statistics and achievements

void CSteamWrapper::UnlockAchievement(const char* name)
{
    if (!m_bInitialised || !m_bStatsValid || !name) return;
    ISteamUserStats* stats = SteamUserStats();
    if (!stats) return;
    char platformName[256] = {};
    // The prefix takes 12 of the 255 usable characters, so names longer than 243 are cut.
    snprintf(platformName, sizeof(platformName), "ACHIEVEMENT_%s", name);
    // Starts false so that a failed query counts as not yet achieved and the unlock is still
    // attempted.
    bool achieved = false;
    stats->GetAchievement(platformName, &achieved);
    if (achieved) return;
    stats->SetAchievement(platformName);
    // The store itself waits for StoreStatsIfPending, so several unlocks in one frame share one
    // request.
    m_bStatsStorePending = true;
}

void CSteamWrapper::StoreStatsIfPending()
{
    if (!m_bStatsValid || !m_bStatsStorePending) return;
    ISteamUserStats* stats = SteamUserStats();
    // If Steam refuses the request, the flag stays set and the next frame tries again.
    if (stats && stats->StoreStats()) m_bStatsStorePending = false;
}

void CSteamWrapper::OnUserStatsReceived(const UserStatsReceived_t* event)
{
    // Events for another game id are ignored. Result 1 is Steam's success code; with another
    // result the statistics stay invalid and achievement unlocks are dropped.
    if (event->m_nGameID == m_uGameId && event->m_eResult == 1) m_bStatsValid = true;
}

void CSteamWrapper::OnUserStatsStored(const UserStatsStored_t* event)
{
    if (event->m_nGameID == m_uGameId && event->m_eResult == 8) m_bStatsValid = true;
}

// ---------------------------------------------------------------------------------
// Controllers

namespace
{
// The position in this table is the action number that GetDigitalAction takes: 3 is "Jump", 14 is
// "Map". Reordering it changes what callers read, and each name must match the controller
// configuration.
const char* const kDigitalActionNames[15] = {"Attack", "Smash", "Use",   "Jump",      "Details",
                                             "Powers", "Call",  "Block", "ScrollMap", "Pause",
                                             "Hero1",  "Hero2", "Hero3", "Hero4",     "Map"};
const char* const kAnalogActionNames[2] = {"Move", "Camera"};
} // namespace

// Resolves names to handles once, so that the per-frame reads need no text lookup. Without a pipe
// or controller interface the handles keep their earlier values, 0 at first.
void CSteamWrapper::LookupActionHandles()
{
    ISteamController* controller = SteamAPI_GetHSteamPipe() ? SteamController() : nullptr;
    if (!controller) return;
    controller->Init();
    m_auActionSets[0] = controller->GetActionSetHandle("InGameControls");
    m_auActionSets[1] = controller->GetActionSetHandle("MenuControls");
    for (int i = 0; i < 15; ++i)
        m_auDigital[i] = controller->GetDigitalActionHandle(kDigitalActionNames[i]);
    for (int i = 0; i < 2; ++i)
        m_auAnalog[i] = controller->GetAnalogActionHandle(kAnalogActionNames[i]);
}

void CSteamWrapper::ShutdownController()
{
    ISteamController* controller = SteamAPI_GetHSteamPipe() ? SteamController() : nullptr;
    if (controller) controller->Shutdown();
}

void CSteamWrapper::UpdateControllers()
{
    ISteamController* controller = SteamAPI_GetHSteamPipe() ? SteamController() : nullptr;
    if (!controller) return;
    // Refreshes the controller state first, so the handle list and the action reads that follow
    // belong to this frame.
    controller->RunFrame();
    const int count = controller->GetConnectedControllers(m_auControllers);
    // Keeps the count within the 16-entry handle table, whatever Steam returns: -1 becomes 0, 20
    // becomes 16.
    m_iControllerCount = count < 0 ? 0 : (count > 16 ? 16 : count);
}

int32_t CSteamWrapper::GetControllerCount()
{
    return SteamAPI_GetHSteamPipe() ? m_iControllerCount : 0;
}

bool CSteamWrapper::GetDigitalAction(int32_t controller, int32_t action)
{
    ISteamController* steam = SteamAPI_GetHSteamPipe() ? SteamController() : nullptr;
    // The bounds are those of the two handle tables, checked before either is indexed.
    if (!steam || controller < 0 || controller >= 16 || action < 0 || action >= 15) return false;
    const ISteamController::DigitalActionData data =
        steam->GetDigitalActionData(m_auControllers[controller], m_auDigital[action]);
    return data.bActive && data.bState;
}

void CSteamWrapper::GetAnalogAction(int32_t controller, int32_t action, float& x, float& y)
{
    ISteamController* steam = SteamAPI_GetHSteamPipe() ? SteamController() : nullptr;
    if (!steam || controller < 0 || controller >= 16 || action < 0 || action >= 2) return;
    const ISteamController::AnalogActionData data =
        steam->GetAnalogActionData(m_auControllers[controller], m_auAnalog[action]);
    // An inactive action leaves x and y as the caller set them, as do bad indices and a missing
    // platform, so callers should give them a neutral value first.
    if (!data.bActive) return;
    x = data.x;
    y = data.y;
}

CSteamWrapper& GetSteamWrapper()
{
    // Built on the first call, which also registers the callback objects. Steam itself is not
    // started until Init.
    static CSteamWrapper s_wrapper;
    return s_wrapper;
}

// The value moves only in RunCallbacks, so all readings between two of those calls are equal;
// before the first one it is 0.
uint64_t GetPlatformMilliseconds()
{
    return GetSteamWrapper().GetMilliseconds();
}
