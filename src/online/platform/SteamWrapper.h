// The game's gateway to the platform client: start-up, the per-frame callbacks and
// shut-down, the signed-in user and the folders for saves and settings, lobbies and
// matchmaking, peer-to-peer packets and the client's link to the lobby's game server,
// statistics and achievements, cloud files and the controller actions.
#pragma once
#include <cstdint>

#include "os/Os.h"
#include "steam/Steam.h"

// Declares the abstract gateway that game code calls and the one class that implements it on
// Steam. Callers run Init once, RunCallbacks each frame and Shutdown at the end; between those,
// Steam's events arrive in private handlers that update the lobby, server and statistics fields,
// and the getters read those fields back. Lobby records sit in a fixed array guarded by a
// recursive lock, so pointers to them are good only while it is held. The callback objects are
// members bound to the wrapper's address, which is why it cannot be copied.
class CGameServer;
class CP2PAuthSet;

// The defaults describe an empty slot: not present, id 0, empty name.
struct SLobbyMember
{
    uint8_t m_bPresent = 0;
    uint64_t m_uId = 0;
    // Room for 255 bytes of text and a terminator.
    char m_szName[256] = {};
};

// Everything is stored inline, with no pointers to own, so a record can be copied as a plain
// value. The price is size: 32 records with 5 names of 256 bytes each take 40,960 bytes for names
// alone.
struct SLobbyRecord
{
    static constexpr int kMembers = 4;
    uint8_t m_bCreatedHere = 0;
    uint64_t m_uLobbyId = 0;
    char m_szName[256] = {};
    SLobbyMember m_members[kMembers];
    // Starts equal to kMembers, but it is a separate number. Loops over m_members must be bounded
    // by kMembers, since the array does not grow with the limit.
    uint32_t m_uMemberLimit = 4;
    uint8_t m_bMembersValid = 0;
};

// Holds no state of its own, so code that knows only this interface does not depend on the Steam
// fields below. Most calls may be made before Init or after Shutdown and then return a neutral
// answer such as 0, false or null.
class ISteamWrapper
{
  public:
    // Lets an implementation be destroyed correctly through a pointer to this interface.
    virtual ~ISteamWrapper() = default;
    // Starts the platform; false when it is not available.
    virtual bool Init() = 0;
    // Does nothing when the platform is not running, so it may be called after a failed Init or a
    // second time.
    virtual void Shutdown() = 0;
    // Per frame, before the application's update.
    virtual void RunCallbacks() = 0;
    // Sets "ACHIEVEMENT_<name>" once the statistics arrived and asks for a store.
    virtual void UnlockAchievement(const char* name) = 0;
    // 0 without the platform, 2 when the user is logged on, else 1.
    virtual uint32_t GetSignInState() = 0;
    // 0 without the platform, a value that IsValidPlatformId rejects.
    virtual uint64_t GetUserId() = 0;
    // Null without the platform. The text is not the caller's to free.
    virtual const char* GetPersonaName() = 0;
    // Null both without the platform and when no nickname is set, so callers need a fallback name.
    virtual const char* GetOwnNickname() = 0;
    virtual void ShowUserOverlay(uint64_t user) = 0;
    // The per-user data folder, or null.
    virtual const char* GetUserDataFolder() = 0;
    // The installation folder, the user data folder when the game is not installed, or null.
    virtual const char* GetInstallDir() = 0;
    // False without the platform, for sizes above the signed 32-bit maximum, or when Steam refuses
    // the write.
    virtual bool CloudFileWrite(const char* name, const void* data, uint32_t size) = 0;
    // True when exactly size bytes were read.
    virtual bool CloudFileRead(const char* name, void* buffer, uint32_t size) = 0;
    // Gives 0 without the platform, so 0 alone does not tell an empty file from an unavailable
    // store.
    virtual int32_t CloudFileSize(const char* name) = 0;
    // Sets the "status" key of the user's rich presence; without the platform the text is dropped,
    // not kept for later.
    virtual void SetStatusPresence(const char* text) = 0;

    // Lobbies: state 0 idle, 1 creating, 2 joining, 3 browsing, 4 in a lobby, 5 failed.
    virtual uint32_t GetLobbyState() = 0;
    virtual void CreateLobby(const char* name, int32_t maxMembers, int32_t visibility) = 0;
    virtual void JoinLobby(uint64_t lobby) = 0;
    virtual void LeaveLobby(uint64_t lobby) = 0;
    virtual void AddLobbyStringFilter(const char* key, const char* value) = 0;
    virtual void AddLobbyNumberFilter(const char* key, int32_t value) = 0;
    virtual void RequestLobbyList() = 0;
    virtual void StopLobbySearch() = 0;
    virtual bool IsSearchingLobbies() = 0;
    virtual bool TakeLobbyListChanged() = 0;
    virtual uint32_t GetLobbyCount() = 0;
    // Records stay valid only while the caller holds the lock.
    virtual SLobbyRecord* FindLobby(uint64_t lobby) = 0;
    virtual SLobbyRecord* GetLobbyByIndex(uint32_t index) = 0;
    virtual int32_t GetLobbyMemberCount(uint32_t index) = 0;
    // Take this before fetching a record and keep it until the last use of the pointer. The lock
    // is recursive, so the holding thread may take it again, with one Unlock for each Lock.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual uint64_t GetLobbyOwner(uint64_t lobby) = 0;
    virtual uint64_t GetCurrentLobbyId() = 0;
    virtual SLobbyRecord* GetCurrentLobby() = 0;
    virtual bool SetLobbyString(const char* key, const char* value) = 0;
    virtual bool SetLobbyNumber(const char* key, int32_t value) = 0;
    // Copies the value into out (cut to size); false when the platform gives no text.
    virtual bool GetLobbyString(uint64_t lobby, const char* key, char* out, uint32_t size) = 0;
    virtual bool GetLobbyNumber(uint64_t lobby, const char* key, int32_t* out) = 0;
    virtual bool GetCurrentLobbyString(const char* key, char* out, uint32_t size) = 0;
    virtual bool GetCurrentLobbyNumber(const char* key, int32_t* out) = 0;
    virtual void SetLobbyType(int32_t visibility) = 0;
    // Invites to the current lobby, so a lobby should have been entered first; otherwise the id
    // passed on is 0.
    virtual void ShowInviteOverlay() = 0;
    // True while a join request waits. The pointer may be null when only the answer matters, and
    // the id is written only on true.
    virtual bool GetPendingLobbyJoin(uint64_t* lobby) = 0;
    // Call this once the request has been acted on, or the same lobby is offered again on the next
    // query.
    virtual void ClearPendingLobbyJoin() = 0;

    // The game server and packets: server state 0 not connected, 1 connecting,
    // 2 authenticating, 3 connected, 4 disconnected or failed.
    virtual uint32_t GetServerState() = 0;
    virtual void StartGameServer() = 0;
    virtual void StopGameServer() = 0;
    // Handles every channel-0 packet, then reads at most one game packet (channel 1) of
    // at most size bytes: true with size 0 when none waits, false when a read failed.
    virtual bool ReceivePackets(uint8_t* buffer, uint32_t& size, uint64_t& sender) = 0;
    virtual bool SendToServer(const void* data, uint32_t size) = 0;
    virtual bool SendPacket(uint64_t target, const void* data, uint32_t size, uint32_t channel,
                            bool reliable) = 0;
    virtual uint64_t GetServerSteamId() = 0;
    virtual uint32_t GetServerAddress() = 0;
    virtual uint16_t GetServerPort() = 0;

    // Controller actions (these do not test the initialised flag).
    virtual void LookupActionHandles() = 0;
    // Shutdown calls this before it closes the API, because the controller interface can be
    // reached only while the pipe exists.
    virtual void ShutdownController() = 0;
    // Part of RunCallbacks; the handles and the count that the reads below depend on are refreshed
    // here.
    virtual void UpdateControllers() = 0;
    // At most 16. Controller indices for the two reads below run from 0 to this count minus 1.
    virtual int32_t GetControllerCount() = 0;
    // True only when the action is both active and pressed. Indices outside 0 to 15 for the
    // controller or 0 to 14 for the action give false.
    virtual bool GetDigitalAction(int32_t controller, int32_t action) = 0;
    // Writes x and y only for an active action; the action is 0 or 1.
    virtual void GetAnalogAction(int32_t controller, int32_t action, float& x, float& y) = 0;
};

// The valid-platform-id test used for every id taken from outside.
bool IsValidPlatformId(uint64_t id);

// The function the lobby code installs to hear each peer's ping reply (sender's id).
using PingReplyHook = void (*)(uint64_t sender);
// The hook is a bare function pointer that receives only the sender's id, so any other state it
// needs must be reachable without a context argument.
void SetPingReplyHook(PingReplyHook hook);

// Final and used through the single object that GetSteamWrapper returns. Its state falls into
// groups for statistics, lobbies, the server link and controllers, which RunCallbacks serves in
// that order each frame.
class CSteamWrapper final : public ISteamWrapper
{
  public:
    // The length of m_records; m_uRecordCount must never exceed it.
    static constexpr uint32_t kMaxLobbyRecords = 32;
    // Thirty seconds, in the same unit as GetMilliseconds.
    static constexpr uint64_t kTimeoutMs = 30000;
    // Channel-0 message types.
    static constexpr uint32_t kServerInfo = 1, kServerAuthFailed = 2, kServerAuthPassed = 3,
                              kServerExiting = 5, kServerPingReply = 6, kClientHello = 501,
                              kClientAuthTicket = 502, kClientLeaving = 504, kClientPing = 505,
                              kPeerPing = 1000, kPeerPingReply = 1001;
    // The ticket message is 1040 bytes: the 1024 of kTicketBytes and 16 more. A change to the
    // ticket size has to be carried into this number by hand.
    static constexpr uint32_t kServerInfoSize = 141, kServerAuthPassedSize = 8, kClientAuthTicketSize = 1040;
    static constexpr uint32_t kTicketBytes = 1024;

    CSteamWrapper();
    ~CSteamWrapper() override;
    // A copy would leave the callback objects and the ping object pointing at the original
    // wrapper.
    CSteamWrapper(const CSteamWrapper&) = delete;
    CSteamWrapper& operator=(const CSteamWrapper&) = delete;

    bool Init() override;
    void Shutdown() override;
    void RunCallbacks() override;
    void UnlockAchievement(const char* name) override;
    uint32_t GetSignInState() override;
    uint64_t GetUserId() override;
    const char* GetPersonaName() override;
    const char* GetOwnNickname() override;
    void ShowUserOverlay(uint64_t user) override;
    const char* GetUserDataFolder() override;
    const char* GetInstallDir() override;
    bool CloudFileWrite(const char* name, const void* data, uint32_t size) override;
    bool CloudFileRead(const char* name, void* buffer, uint32_t size) override;
    int32_t CloudFileSize(const char* name) override;
    void SetStatusPresence(const char* text) override;
    uint32_t GetLobbyState() override;
    void CreateLobby(const char* name, int32_t maxMembers, int32_t visibility) override;
    void JoinLobby(uint64_t lobby) override;
    void LeaveLobby(uint64_t lobby) override;
    void AddLobbyStringFilter(const char* key, const char* value) override;
    void AddLobbyNumberFilter(const char* key, int32_t value) override;
    void RequestLobbyList() override;
    void StopLobbySearch() override;
    bool IsSearchingLobbies() override;
    bool TakeLobbyListChanged() override;
    uint32_t GetLobbyCount() override;
    SLobbyRecord* FindLobby(uint64_t lobby) override;
    SLobbyRecord* GetLobbyByIndex(uint32_t index) override;
    int32_t GetLobbyMemberCount(uint32_t index) override;
    void Lock() override;
    void Unlock() override;
    uint64_t GetLobbyOwner(uint64_t lobby) override;
    uint64_t GetCurrentLobbyId() override;
    SLobbyRecord* GetCurrentLobby() override;
    bool SetLobbyString(const char* key, const char* value) override;
    bool SetLobbyNumber(const char* key, int32_t value) override;
    bool GetLobbyString(uint64_t lobby, const char* key, char* out, uint32_t size) override;
    bool GetLobbyNumber(uint64_t lobby, const char* key, int32_t* out) override;
    bool GetCurrentLobbyString(const char* key, char* out, uint32_t size) override;
    bool GetCurrentLobbyNumber(const char* key, int32_t* out) override;
    void SetLobbyType(int32_t visibility) override;
    void ShowInviteOverlay() override;
    bool GetPendingLobbyJoin(uint64_t* lobby) override;
    void ClearPendingLobbyJoin() override;
    uint32_t GetServerState() override;
    void StartGameServer() override;
    void StopGameServer() override;
    bool ReceivePackets(uint8_t* buffer, uint32_t& size, uint64_t& sender) override;
    bool SendToServer(const void* data, uint32_t size) override;
    bool SendPacket(uint64_t target, const void* data, uint32_t size, uint32_t channel,
                    bool reliable) override;
    uint64_t GetServerSteamId() override;
    uint32_t GetServerAddress() override;
    uint16_t GetServerPort() override;
    void LookupActionHandles() override;
    void ShutdownController() override;
    void UpdateControllers() override;
    int32_t GetControllerCount() override;
    bool GetDigitalAction(int32_t controller, int32_t action) override;
    void GetAnalogAction(int32_t controller, int32_t action, float& x, float& y) override;

    bool IsInitialised() const { return m_bInitialised; }
    // Milliseconds since Init, advanced by RunCallbacks.
    uint64_t GetMilliseconds() const { return m_uMilliseconds; }
    // Turns true only after Steam has delivered the statistics; until then UnlockAchievement
    // ignores its calls.
    bool AreStatsValid() const { return m_bStatsValid; }
    bool IsStatsStorePending() const { return m_bStatsStorePending; }
    // Still owned by the wrapper, which deletes it in Shutdown: do not keep the pointer past that,
    // and expect null when there is no server object.
    CGameServer* GetGameServer() const { return m_pGameServer; }
    // Owned by the wrapper in the same way. Null before Init, after Shutdown, or when the
    // allocation in Init failed.
    CP2PAuthSet* GetAuthSet() const { return m_pAuthSet; }

    // The server ping's answer object.
    class CGameServerPing final : public ISteamMatchmakingPingResponse
    {
      public:
        void ServerResponded(uint64_t serverId) override;
        void ServerFailedToRespond() override;
        // Set by the wrapper's constructor, so it is valid before a ping can be sent.
        CSteamWrapper* m_pWrapper = nullptr;
        // The handle of the query under way; -1 stands for none, and Shutdown puts it back to
        // that.
        int32_t m_iQuery = -1;
    };

    // The lobby and server steps of RunCallbacks, the connect text and the server links.
    void RunLobbyFrame();
    // Runs after RunLobbyFrame, so it sees lobby changes made in the same frame.
    void RunServerFrame();
    void PublishConnectPresence();
    void ConnectToServerId(uint64_t server);
    void ConnectToServerAddress(uint32_t ip, uint16_t port);
    void DisconnectFromServer();

  private:
    // Callbacks.
    void OnSteamShutdown(const SteamShutdown_t*);
    void OnIPCFailure(const IPCFailure_t*);
    // Four overloads with empty bodies. Each callback object picks the one that matches its event
    // type, so these events are received and change nothing.
    void OnNoEffect(const SteamServersConnected_t*) {}
    void OnNoEffect(const SteamServersDisconnected_t*) {}
    void OnNoEffect(const SteamServerConnectFailure_t*) {}
    void OnNoEffect(const UserAchievementStored_t*) {}
    void OnOverlayActivated(const GameOverlayActivated_t* event);
    void OnUserStatsReceived(const UserStatsReceived_t* event);
    void OnUserStatsStored(const UserStatsStored_t* event);
    void OnPersonaStateChange(const PersonaStateChange_t* event);
    void OnLobbyDataUpdate(const LobbyDataUpdate_t* event);
    void OnLobbyChatUpdate(const LobbyChatUpdate_t* event);
    void OnLobbyGameCreated(const LobbyGameCreated_t* event);
    void OnGameLobbyJoinRequested(const GameLobbyJoinRequested_t* event);
    void OnRichPresenceJoinRequested(const GameRichPresenceJoinRequested_t* event);
    void OnP2PSessionConnectFail(const P2PSessionConnectFail_t* event);
    // Answers to one particular request, unlike the broadcast events above. When ioFailure is true
    // the call itself failed, and the result must not be relied on.
    void OnLobbyCreated(const LobbyCreated_t* result, bool ioFailure);
    void OnLobbyEntered(const LobbyEnter_t* result, bool ioFailure);
    void OnLobbyMatchList(const LobbyMatchList_t* result, bool ioFailure);

    void OnServerInfo(uint64_t server);
    void OnServerAuthResult(bool passed);
    void OnServerExiting();
    void SetServerState(uint32_t state);
    void SetLobbyState(uint32_t state);
    // Needs valid statistics and a pending change; otherwise it returns without calling Steam.
    void StoreStatsIfPending();
    void LeaveCurrentLobby();
    void RefreshLobbyMembers(SLobbyRecord& record);
    SLobbyRecord* AddRecord(uint64_t lobby);
    void RemoveRecord(SLobbyRecord* record);
    // Shared by the command line at start-up and the rich presence join event, so both accept the
    // same text form.
    void ParseConnectText(const char* text);
    void SendSmall(uint64_t target, uint32_t type, bool reliable);
    void EndAllPeerAuth();

    // The gate for nearly every public call. It is set only after SteamAPI_Init succeeds and
    // cleared after SteamAPI_Shutdown.
    bool m_bInitialised = false;
    // The app id cut to 24 bits, or 0 when not running; statistics events for another id are
    // ignored.
    uint64_t m_uGameId = 0;
    // These three flags form a chain: request pending until Steam accepts it, valid once the
    // values arrive, store pending from an unlock until a store request is accepted.
    bool m_bStatsRequestPending = false;
    bool m_bStatsValid = false;
    bool m_bStatsStorePending = false;
    uint32_t m_uLobbyState = 0;
    // A time on the wrapper's own clock. Init sets it to 0 together with that clock, so
    // differences stay meaningful after a restart.
    uint64_t m_uLobbyStateTime = 0;
    // 0 means no lobby.
    uint64_t m_uCurrentLobby = 0;
    char m_szLobbyName[128] = {};
    uint32_t m_uLobbyType = 2;
    // One slot, not a queue: 0 means none, and the latest valid request replaces an earlier one.
    uint64_t m_uPendingLobbyJoin = 0;
    SLobbyRecord m_records[kMaxLobbyRecords];
    // Only the entries below this count are in use. Shutdown empties the table by zeroing the
    // count, so entries beyond it may still hold old contents.
    uint32_t m_uRecordCount = 0;
    // Guards the records. Because it is recursive, a method that locks can be called by code that
    // already holds it.
    os::CRecursiveLock m_lock;
    bool m_bListInFlight = false;
    bool m_bLobbyDataChanged = false;
    bool m_bSearchCancelled = false;
    // One object for each kind of lobby request. Shutdown and the destructor cancel all three so
    // that no answer arrives after the state it would change is gone.
    CCallResult<CSteamWrapper, LobbyCreated_t> m_createdResult;
    CCallResult<CSteamWrapper, LobbyEnter_t> m_enteredResult;
    CCallResult<CSteamWrapper, LobbyMatchList_t> m_listResult;
    uint32_t m_uServerState = 0;
    uint64_t m_uServerStateTime = 0;
    // Owned. It is deleted before the API closes, while Steam calls from its destructor can still
    // work.
    CGameServer* m_pGameServer = nullptr;
    bool m_bServerSetupPending = false;
    // Owned, and possibly null even while running, since Init carries on when the allocation
    // fails.
    CP2PAuthSet* m_pAuthSet = nullptr;
    uint64_t m_uServerId = 0;
    uint32_t m_uServerAddress = 0;
    uint16_t m_uServerPort = 0;
    // 0 means no ticket is held.
    HAuthTicket m_uAuthTicket = 0;
    CGameServerPing m_serverPing;
    uint64_t m_uLastSendTime = 0;
    uint64_t m_uLastReceiveTime = 0;
    uint64_t m_uPingSentTime = 0;
    // Latches that let each of the two events ask for a quit once; Shutdown clears them for the
    // next session.
    bool m_bShutdownSeen = false;
    bool m_bIPCFailureSeen = false;
    // The timer reading taken by Init; the elapsed time is measured from it.
    int64_t m_iStartNanoseconds = 0;
    // Stored once per frame instead of being read from the timer on demand, so all code in one
    // frame sees the same time.
    uint64_t m_uMilliseconds = 0;
    // The getters return pointers into these two buffers, so their text lasts as long as the
    // wrapper but changes with the next call.
    char m_szUserDataFolder[256] = {};
    char m_szInstallDir[1024] = {};
    // Controller tables.
    uint64_t m_auControllers[16] = {};
    // The number of leading entries of the handle table that were filled by the last update.
    int32_t m_iControllerCount = 0;
    // Index 0 is the "InGameControls" set, index 1 "MenuControls".
    uint64_t m_auActionSets[2] = {};
    // Filled in the order of kDigitalActionNames. The length 15 is repeated in the lookup loop and
    // the range check, so a new action must change all of them.
    uint64_t m_auDigital[15] = {};
    // Index 0 is "Move", index 1 "Camera".
    uint64_t m_auAnalog[2] = {};

    // The callback objects, registered for the wrapper's life.
    CCallback<CSteamWrapper, SteamShutdown_t> m_cbShutdown{this, &CSteamWrapper::OnSteamShutdown};
    // These members stay last on purpose of order: they are built after the state their handlers
    // use and destroyed before it, so no event can meet a half-built or half-destroyed wrapper.
    CCallback<CSteamWrapper, IPCFailure_t> m_cbIPCFailure{this, &CSteamWrapper::OnIPCFailure};
    CCallback<CSteamWrapper, SteamServersConnected_t> m_cbConnected{this, &CSteamWrapper::OnNoEffect};
    CCallback<CSteamWrapper, SteamServersDisconnected_t> m_cbDisconnected{this, &CSteamWrapper::OnNoEffect};
    CCallback<CSteamWrapper, SteamServerConnectFailure_t> m_cbConnectFailure{this,
                                                                             &CSteamWrapper::OnNoEffect};
    CCallback<CSteamWrapper, GameOverlayActivated_t> m_cbOverlay{this, &CSteamWrapper::OnOverlayActivated};
    CCallback<CSteamWrapper, UserStatsReceived_t> m_cbStatsReceived{this,
                                                                    &CSteamWrapper::OnUserStatsReceived};
    CCallback<CSteamWrapper, UserStatsStored_t> m_cbStatsStored{this, &CSteamWrapper::OnUserStatsStored};
    CCallback<CSteamWrapper, UserAchievementStored_t> m_cbAchievementStored{this, &CSteamWrapper::OnNoEffect};
    CCallback<CSteamWrapper, PersonaStateChange_t> m_cbPersona{this, &CSteamWrapper::OnPersonaStateChange};
    CCallback<CSteamWrapper, LobbyDataUpdate_t> m_cbLobbyData{this, &CSteamWrapper::OnLobbyDataUpdate};
    CCallback<CSteamWrapper, LobbyChatUpdate_t> m_cbLobbyChat{this, &CSteamWrapper::OnLobbyChatUpdate};
    CCallback<CSteamWrapper, LobbyGameCreated_t> m_cbGameCreated{this, &CSteamWrapper::OnLobbyGameCreated};
    // This event carries a lobby id directly, while the rich presence event below carries text to
    // be parsed. Both end in m_uPendingLobbyJoin.
    CCallback<CSteamWrapper, GameLobbyJoinRequested_t> m_cbJoinRequested{
        this, &CSteamWrapper::OnGameLobbyJoinRequested};
    CCallback<CSteamWrapper, GameRichPresenceJoinRequested_t> m_cbPresenceJoin{
        this, &CSteamWrapper::OnRichPresenceJoinRequested};
    CCallback<CSteamWrapper, P2PSessionConnectFail_t> m_cbConnectFail{
        this, &CSteamWrapper::OnP2PSessionConnectFail};
};

// The first call creates the wrapper; every later call returns the same object.
CSteamWrapper& GetSteamWrapper();
// The platform millisecond clock.
uint64_t GetPlatformMilliseconds();
