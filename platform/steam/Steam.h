// The platform client layer: start-up, per-frame callbacks and shut-down, the signed-in
// user and their friends, the application's id and install folder, lobbies and
// matchmaking, peer-to-peer packets, the game server, statistics, remote files and
// controller input.
//
// The null backend works without any client: start-up succeeds unless the environment
// variable QZT_STEAM_INIT is "fail"; the user data folder is $QZT_USER_DATA, else
// $XDG_DATA_HOME/qzt, else ~/.local/share/qzt; the game counts as installed in
// $QZT_INSTALL_DIR when that is set; the account number is $QZT_STEAM_ACCOUNT (1 when
// unset) and the persona name $QZT_STEAM_NAME ("Player" when unset). The user is alone:
// lobbies it creates exist only for it, searches find nothing, packets to anyone but the
// process's own game server are recorded and never arrive, and statistics arrive at once.
//
// The LAN backend (QZT_STEAM_BACKEND=lan) lets several copies on one machine or a LAN play
// together: lobbies go through a directory over UDP (QZT_STEAM_DIRECTORY, "ip[:port]",
// 127.0.0.1:27210 by default; a broadcast address reaches a directory on the LAN), held by
// the first copy that binds its port; peer-to-peer packets go over ENet links. The user
// data folder is the null backend's with "/lan-<account>" added, one per identity, and
// statistics, achievements and remote files are files there. Each setting may also come
// from a settings file: QZT_STEAM_SETTINGS names it and QZT_STEAM_IDENTITY its section
// ("[name]" lines start sections, "KEY=value" lines set the settings of that name).
#pragma once
#include <cstddef>
#include <cstdint>

using SteamAPICall_t = uint64_t;
using HAuthTicket = uint32_t;
constexpr SteamAPICall_t k_uAPICallInvalid = 0;
constexpr HAuthTicket k_HAuthTicketInvalid = 0;

// ---------------------------------------------------------------------------------
// Callbacks. A callback object registered for a callback number receives every event of
// that number; one registered for a call result receives the answer of that call once.
// Everything is delivered inside SteamAPI_RunCallbacks (client) or
// SteamGameServer_RunCallbacks (game server), on the calling thread.

class CCallbackBase
{
  public:
    virtual ~CCallbackBase() = default;
    virtual void Run(const void* param, uint32_t size) = 0;
    bool m_bGameServer = false;
};

void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t number);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// A callback bound to an object's member function, registered while it lives.
template <class T, class P, bool GameServer = false> class CCallback final : public CCallbackBase
{
  public:
    using Fn = void (T::*)(const P*);
    CCallback(T* object, Fn fn) : m_pObject(object), m_fn(fn)
    {
        m_bGameServer = GameServer;
        SteamAPI_RegisterCallback(this, P::k_iCallback);
    }
    ~CCallback() override { SteamAPI_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;
    void Run(const void* param, uint32_t size) override
    {
        if (size == sizeof(P)) (m_pObject->*m_fn)(static_cast<const P*>(param));
    }

  private:
    T* m_pObject;
    Fn m_fn;
};

// A call result: Set binds the answer of one call (a new Set replaces the old binding).
template <class T, class P> class CCallResult final : public CCallbackBase
{
  public:
    using Fn = void (T::*)(const P*, bool ioFailure);
    ~CCallResult() override { Cancel(); }
    void Set(SteamAPICall_t call, T* object, Fn fn)
    {
        Cancel();
        m_call = call;
        m_pObject = object;
        m_fn = fn;
        if (call != k_uAPICallInvalid) SteamAPI_RegisterCallResult(this, call);
    }
    void Cancel()
    {
        if (m_call != k_uAPICallInvalid) SteamAPI_UnregisterCallResult(this, m_call);
        m_call = k_uAPICallInvalid;
    }
    bool IsActive() const { return m_call != k_uAPICallInvalid; }
    void Run(const void* param, uint32_t size) override
    {
        m_call = k_uAPICallInvalid;
        if (m_pObject && size == sizeof(P)) (m_pObject->*m_fn)(static_cast<const P*>(param), false);
    }

  private:
    SteamAPICall_t m_call = k_uAPICallInvalid;
    T* m_pObject = nullptr;
    Fn m_fn = nullptr;
};

// The events, with their callback numbers.
struct SteamServersConnected_t
{
    static constexpr int32_t k_iCallback = 101;
    uint8_t m_unused;
};
struct SteamServerConnectFailure_t
{
    static constexpr int32_t k_iCallback = 102;
    int32_t m_eResult;
};
struct SteamServersDisconnected_t
{
    static constexpr int32_t k_iCallback = 103;
    int32_t m_eResult;
};
struct GSPolicyResponse_t
{
    static constexpr int32_t k_iCallback = 115;
    uint8_t m_bSecure;
};
struct IPCFailure_t
{
    static constexpr int32_t k_iCallback = 117;
    uint8_t m_eFailureType;
};
struct ValidateAuthTicketResponse_t
{
    static constexpr int32_t k_iCallback = 143;
    uint64_t m_SteamID;
    int32_t m_eAuthSessionResponse; // 0 OK
};
struct PersonaStateChange_t
{
    static constexpr int32_t k_iCallback = 304;
    uint64_t m_ulSteamID;
    int32_t m_nChangeFlags;
};
struct GameOverlayActivated_t
{
    static constexpr int32_t k_iCallback = 331;
    uint8_t m_bActive;
};
struct GameLobbyJoinRequested_t
{
    static constexpr int32_t k_iCallback = 333;
    uint64_t m_steamIDLobby;
    uint64_t m_steamIDFriend;
};
struct GameRichPresenceJoinRequested_t
{
    static constexpr int32_t k_iCallback = 337;
    uint64_t m_steamIDFriend;
    char m_rgchConnect[256];
};
struct LobbyEnter_t
{
    static constexpr int32_t k_iCallback = 504;
    uint64_t m_ulSteamIDLobby;
    uint32_t m_rgfChatPermissions;
    uint8_t m_bLocked;
    uint32_t m_EChatRoomEnterResponse; // 1 success
};
struct LobbyDataUpdate_t
{
    static constexpr int32_t k_iCallback = 505;
    uint64_t m_ulSteamIDLobby;
    uint64_t m_ulSteamIDMember;
    uint8_t m_bSuccess;
};
struct LobbyChatUpdate_t
{
    static constexpr int32_t k_iCallback = 506;
    uint64_t m_ulSteamIDLobby;
    uint64_t m_ulSteamIDUserChanged;
    uint64_t m_ulSteamIDMakingChange;
    uint32_t m_rgfChatMemberStateChange;
};
struct LobbyGameCreated_t
{
    static constexpr int32_t k_iCallback = 509;
    uint64_t m_ulSteamIDLobby;
    uint64_t m_ulSteamIDGameServer;
    uint32_t m_unIP;
    uint16_t m_usPort;
};
struct LobbyMatchList_t
{
    static constexpr int32_t k_iCallback = 510;
    uint32_t m_nLobbiesMatching;
};
struct LobbyCreated_t
{
    static constexpr int32_t k_iCallback = 513;
    int32_t m_eResult; // 1 OK
    uint64_t m_ulSteamIDLobby;
};
struct SteamShutdown_t
{
    static constexpr int32_t k_iCallback = 704;
    uint8_t m_unused;
};
struct UserStatsReceived_t
{
    static constexpr int32_t k_iCallback = 1101;
    uint64_t m_nGameID;
    int32_t m_eResult;
    uint64_t m_steamIDUser;
};
struct UserStatsStored_t
{
    static constexpr int32_t k_iCallback = 1102;
    uint64_t m_nGameID;
    int32_t m_eResult;
};
struct UserAchievementStored_t
{
    static constexpr int32_t k_iCallback = 1103;
    uint64_t m_nGameID;
};
struct P2PSessionRequest_t
{
    static constexpr int32_t k_iCallback = 1202;
    uint64_t m_steamIDRemote;
};
struct P2PSessionConnectFail_t
{
    static constexpr int32_t k_iCallback = 1203;
    uint64_t m_steamIDRemote;
    uint8_t m_eP2PSessionError;
};

bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Delivers the waiting client events and call results.
void SteamAPI_RunCallbacks();
bool SteamAPI_IsRunning();
// The client pipe: 0 while the layer is not running.
int32_t SteamAPI_GetHSteamPipe();
// The warning hook: receives each platform warning (severity, text).
using SteamAPIWarningMessageHook_t = void (*)(int32_t severity, const char* text);
void SteamAPI_SetWarningMessageHook(SteamAPIWarningMessageHook_t hook);

// ---------------------------------------------------------------------------------
// Interfaces

class ISteamUser
{
  public:
    virtual ~ISteamUser() = default;
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetSteamID() = 0;
    // Writes the per-user data folder (created if missing); false when it does not fit.
    virtual bool GetUserDataFolder(char* buffer, int size) = 0;
    // A ticket naming this user, written into the buffer; its handle (0 when it does not fit).
    virtual HAuthTicket GetAuthSessionTicket(void* ticket, int32_t capacity, uint32_t* length) = 0;
    virtual void CancelAuthTicket(HAuthTicket ticket) = 0;
    // Starts a session with a peer's ticket: 0 accepted; non-zero refused.
    virtual int32_t BeginAuthSession(const void* ticket, int32_t length, uint64_t steamId) = 0;
    virtual void EndAuthSession(uint64_t steamId) = 0;
};

class ISteamFriends
{
  public:
    virtual ~ISteamFriends() = default;
    virtual const char* GetPersonaName() = 0;
    // The nickname the user gave a player; null when none.
    virtual const char* GetPlayerNickname(uint64_t steamId) = 0;
    virtual const char* GetFriendPersonaName(uint64_t steamId) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, uint64_t steamId) = 0;
    virtual void ActivateGameOverlayInviteDialog(uint64_t lobbyId) = 0;
    virtual bool SetRichPresence(const char* key, const char* value) = 0;
    // The rich presence of the user (tests, the wrapper's own reads); "" when unset.
    virtual const char* GetOwnRichPresence(const char* key) = 0;
    virtual bool IsUserInSource(uint64_t user, uint64_t source) = 0;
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

// Lobby types and list filter comparisons.
constexpr int32_t k_ELobbyTypePrivate = 0, k_ELobbyTypeFriendsOnly = 1, k_ELobbyTypePublic = 2;
constexpr int32_t k_ELobbyComparisonEqualToOrLessThan = -2, k_ELobbyComparisonLessThan = -1,
                  k_ELobbyComparisonEqual = 0, k_ELobbyComparisonGreaterThan = 1,
                  k_ELobbyComparisonEqualToOrGreaterThan = 2, k_ELobbyComparisonNotEqual = 3;

class ISteamMatchmaking
{
  public:
    virtual ~ISteamMatchmaking() = default;
    virtual SteamAPICall_t CreateLobby(int32_t type, int32_t maxMembers) = 0;
    virtual SteamAPICall_t JoinLobby(uint64_t lobby) = 0;
    virtual void LeaveLobby(uint64_t lobby) = 0;
    virtual void AddRequestLobbyListStringFilter(const char* key, const char* value, int32_t comparison) = 0;
    virtual void AddRequestLobbyListNumericalFilter(const char* key, int32_t value, int32_t comparison) = 0;
    virtual SteamAPICall_t RequestLobbyList() = 0;
    // The lobby at an index of the last list result (0 past its end).
    virtual uint64_t GetLobbyByIndex(int32_t index) = 0;
    virtual int32_t GetNumLobbyMembers(uint64_t lobby) = 0;
    virtual uint64_t GetLobbyMemberByIndex(uint64_t lobby, int32_t index) = 0;
    virtual int32_t GetLobbyMemberLimit(uint64_t lobby) = 0;
    virtual uint64_t GetLobbyOwner(uint64_t lobby) = 0;
    // "" when the key is unset or the lobby unknown.
    virtual const char* GetLobbyData(uint64_t lobby, const char* key) = 0;
    virtual bool SetLobbyData(uint64_t lobby, const char* key, const char* value) = 0;
    virtual bool RequestLobbyData(uint64_t lobby) = 0;
    virtual bool SetLobbyType(uint64_t lobby, int32_t type) = 0;
    virtual void SetLobbyGameServer(uint64_t lobby, uint32_t ip, uint16_t port, uint64_t server) = 0;
    // False when the lobby has no game server.
    virtual bool GetLobbyGameServer(uint64_t lobby, uint32_t* ip, uint16_t* port, uint64_t* server) = 0;
};

// The answer object of a server ping.
class ISteamMatchmakingPingResponse
{
  public:
    virtual ~ISteamMatchmakingPingResponse() = default;
    virtual void ServerResponded(uint64_t serverId) = 0;
    virtual void ServerFailedToRespond() = 0;
};

class ISteamMatchmakingServers
{
  public:
    virtual ~ISteamMatchmakingServers() = default;
    // The query handle; the answer comes during a later SteamAPI_RunCallbacks.
    virtual int32_t PingServer(uint32_t ip, uint16_t port, ISteamMatchmakingPingResponse* response) = 0;
    virtual void CancelServerQuery(int32_t query) = 0;
};

// Send types.
constexpr int32_t k_EP2PSendUnreliable = 0, k_EP2PSendReliable = 2;

struct P2PSessionState_t
{
    uint8_t m_bConnectionActive;
    uint32_t m_nRemoteIP;
    uint16_t m_nRemotePort;
};

// Peer-to-peer packets, for the user and for the game server.
class ISteamNetworking
{
  public:
    static constexpr uint32_t kMaxPacket = 4096;
    virtual ~ISteamNetworking() = default;
    virtual bool SendP2PPacket(uint64_t target, const void* data, uint32_t size, int32_t sendType,
                               int32_t channel) = 0;
    virtual bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) = 0;
    // Takes the next packet of the channel: copies at most capacity bytes and reports the
    // packet's whole size, so that a caller sees a packet that did not fit.
    virtual bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender,
                               int32_t channel) = 0;
    virtual bool AcceptP2PSessionWithUser(uint64_t remote) = 0;
    virtual bool CloseP2PSessionWithUser(uint64_t remote) = 0;
    virtual bool GetP2PSessionState(uint64_t remote, P2PSessionState_t* state) = 0;
};

class ISteamUserStats
{
  public:
    static constexpr int kMaxAchievements = 64;
    virtual ~ISteamUserStats() = default;
    // Asks for the user's statistics: UserStatsReceived_t follows.
    virtual bool RequestCurrentStats() = 0;
    // False for a null or overlong name, or when the table is full.
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool StoreStats() = 0;
};

class ISteamRemoteStorage
{
  public:
    static constexpr int32_t kMaxFileSize = 65536;
    virtual ~ISteamRemoteStorage() = default;
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // The bytes read (at most size).
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    // 0 for a missing file.
    virtual int32_t GetFileSize(const char* name) = 0;
};

// Controller input: up to 16 connected controllers, each with 15 digital and 2 analog
// actions found by name. The null backend has none connected; tests connect and set
// them. Controller handles are 1..16 in connection order; action handles 1..n.
class ISteamController
{
  public:
    static constexpr int kMaxControllers = 16;
    static constexpr int kDigitalActions = 15;
    static constexpr int kAnalogActions = 2;
    struct DigitalActionData
    {
        bool bState;
        bool bActive;
    };
    struct AnalogActionData
    {
        float x;
        float y;
        bool bActive;
    };
    virtual ~ISteamController() = default;
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual void RunFrame() = 0;
    // Writes the connected handles (at most 16); their count.
    virtual int GetConnectedControllers(uint64_t* handles) = 0;
    virtual uint64_t GetActionSetHandle(const char* name) = 0;
    virtual uint64_t GetDigitalActionHandle(const char* name) = 0;
    virtual uint64_t GetAnalogActionHandle(const char* name) = 0;
    virtual DigitalActionData GetDigitalActionData(uint64_t controller, uint64_t action) = 0;
    virtual AnalogActionData GetAnalogActionData(uint64_t controller, uint64_t action) = 0;
};

// The game server's own interface.
class ISteamGameServer
{
  public:
    virtual ~ISteamGameServer() = default;
    virtual void SetModDir(const char* dir) = 0;
    virtual void SetProduct(const char* product) = 0;
    virtual void SetGameDescription(const char* description) = 0;
    virtual void LogOnAnonymous() = 0;
    virtual void LogOff() = 0;
    virtual bool BLoggedOn() = 0;
    virtual bool BSecure() = 0;
    virtual uint64_t GetSteamID() = 0;
    virtual void EnableHeartbeats(bool on) = 0;
    virtual void SetMaxPlayerCount(int32_t count) = 0;
    virtual void SetPasswordProtected(bool on) = 0;
    virtual void SetServerName(const char* name) = 0;
    virtual void SetBotPlayerCount(int32_t count) = 0;
    virtual void SetMapName(const char* name) = 0;
    virtual bool BUpdateUserData(uint64_t user, const char* name, uint32_t score) = 0;
    // 0 when the check started; ValidateAuthTicketResponse_t follows.
    virtual int32_t BeginAuthSession(const void* ticket, int32_t length, uint64_t steamId) = 0;
    virtual void EndAuthSession(uint64_t steamId) = 0;
    virtual void SendUserDisconnect(uint64_t steamId) = 0;
};

bool SteamGameServer_Init(uint32_t ip, uint16_t steamPort, uint16_t gamePort, uint16_t queryPort,
                          int32_t mode, const char* version);
void SteamGameServer_Shutdown();
void SteamGameServer_RunCallbacks();

// Null while the layer (or the game server) is not running.
ISteamController* SteamController();
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
ISteamMatchmaking* SteamMatchmaking();
ISteamMatchmakingServers* SteamMatchmakingServers();
ISteamNetworking* SteamNetworking();
ISteamUserStats* SteamUserStats();
ISteamRemoteStorage* SteamRemoteStorage();
ISteamGameServer* SteamGameServer();
ISteamNetworking* SteamGameServerNetworking();

// ---------------------------------------------------------------------------------
// The null backend's test seams.

// The controllers: the connected count (0..16) and the states (an action set here is
// active, its digital state the given one).
void SteamNullController_SetCount(int count);
void SteamNullController_SetDigital(int controller, int action, bool on);
// Marks a digital action inactive while keeping its state bit.
void SteamNullController_SetDigitalInactive(int controller, int action, bool state);
void SteamNullController_SetAnalog(int controller, int action, float x, float y);
// Disconnects every controller and clears every state.
void SteamNullController_Reset();

// How often an achievement was asked to unlock (0 when never), and a reset to none.
int SteamNullUserStats_GetUnlockRequests(const char* name);
void SteamNullUserStats_Reset();

// The overlay pages asked for: how many, and the dialog and user of the last one (false
// when none was asked for since the reset).
uint32_t SteamNullFriends_GetOverlayCount();
bool SteamNullFriends_GetLastOverlay(const char** dialog, uint64_t* user);
void SteamNullFriends_Reset();

// Queues a client event (delivered at the next SteamAPI_RunCallbacks), or a game-server
// event (delivered at the next SteamGameServer_RunCallbacks).
void SteamNull_PostCallback(int32_t number, const void* data, uint32_t size);
void SteamNull_PostServerCallback(int32_t number, const void* data, uint32_t size);
// The user offline (BLoggedOn false) or back on.
void SteamNull_SetLoggedOn(bool on);
// A packet from another user arrives for this user on a channel.
void SteamNullNetworking_Deliver(uint64_t sender, int32_t channel, const void* data, uint32_t size);
// A packet from another user arrives for the process's game server.
void SteamNullNetworking_DeliverToServer(uint64_t sender, int32_t channel, const void* data, uint32_t size);
// The packets this user sent that went nowhere: their count, and the one at an index
// (false past the end). Cleared by Reset, which also empties every incoming queue.
struct SSteamNullSentPacket
{
    uint64_t m_target;
    int32_t m_sendType;
    int32_t m_channel;
    uint32_t m_size;
    uint8_t m_data[ISteamNetworking::kMaxPacket];
};
uint32_t SteamNullNetworking_GetSentCount();
const SSteamNullSentPacket* SteamNullNetworking_GetSent(uint32_t index);
void SteamNullNetworking_Reset();
// The accepted peer-to-peer sessions of the user: whether one with that remote is open.
bool SteamNullNetworking_IsSessionAccepted(uint64_t remote);
bool SteamNullNetworking_IsServerSessionAccepted(uint64_t remote);
// Adds another member (id, persona name) to a lobby this user is in.
void SteamNullMatchmaking_AddMember(uint64_t lobby, uint64_t member, const char* name);
// Makes the next list result hold these lobbies (owned by others, no data).
void SteamNullMatchmaking_SetListResult(const uint64_t* lobbies, uint32_t count);
// Sets a data key of any known lobby.
void SteamNullMatchmaking_SetData(uint64_t lobby, const char* key, const char* value);
// Forgets every lobby and filter.
void SteamNullMatchmaking_Reset();

// The LAN backend's test seams: whether this copy holds the directory; how many packets
// and links were dropped for a sender that was not the peer they came from; and a packet
// sent through the real link to target with a forged claimed sender.
bool SteamLan_IsDirectoryHolder();
// The local port of this copy's peer links (0 while the LAN backend is not running).
uint16_t SteamLan_GetLinkPort();
uint32_t SteamLan_GetDroppedCount();
bool SteamLan_SendForged(uint64_t target, uint64_t claimedSender, int32_t channel, const void* data,
                         uint32_t size);
