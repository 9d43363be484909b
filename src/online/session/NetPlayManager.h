// The online session of this machine: its message module, the (at most four) players of
// the session, the session's state bits and the sends to the other players.
#pragma once
#include <cstdint>

#include "online/net/LinkedList.h"
#include "online/net/NetMessage.h"

class CNetModule;
class CNetNode;
struct NetProcess;
struct SNetMsgArgs;
class CNetMsgHandler;

// The description of a session as hosted and published (104 bytes, copied whole into
// messages).
struct CNetGameDesc
{
    uint64_t m_uLobbyId = 0;
    uint32_t m_uRankingKey = 0;
    uint32_t m_uReserved12 = 0;
    uint8_t m_uConnect = 1;
    uint8_t m_uAnswer = 0;
    uint8_t m_uValid = 1;
    char m_szName[48] = {};
    uint8_t m_uReserved67 = 0;
    uint32_t m_uReserved68 = 0;
    uint8_t m_uVisibility = 0;
    uint8_t m_auReserved73[7] = {};
    NetAddress m_uHostAddress = 0;
    uint16_t m_uHostPort = 0;
    uint8_t m_uReserved90 = 0;
    uint8_t m_uPlayerCount = 0;
    int8_t m_iPlayerLimit = 0;
    int8_t m_iWantedPlayers = 0;
    uint8_t m_uDifficulty = 1;
    uint8_t m_uGameType = 1; // 1 campaign, 2 training room, 4 campaign with all content
    uint8_t m_uSubGameType = 0;
    uint8_t m_uSavedGame = 0;
    uint8_t m_auReserved98[6] = {};

    void Reset() { *this = CNetGameDesc(); }
    // Copies every field but the reserved ones.
    void Copy(const CNetGameDesc& from);
    // Forces the name's terminator (descriptions read from other machines).
    void TerminateName() { m_szName[sizeof(m_szName) - 1] = '\0'; }
};
static_assert(sizeof(CNetGameDesc) == 104);

// The name block of a player, copied whole between machines.
struct SNetNameBlock
{
    char m_szName[48] = "Default";
    uint32_t m_uPairingMask = 0;
    uint32_t m_uReserved = 0;
    uint64_t m_uUserId = 0;
    uint8_t m_auReserved[8] = {};
};
static_assert(sizeof(SNetNameBlock) == 72);

// A join record (message 114, 80 bytes): a request to join during play, the host's
// refusal, its announcement of the join to the others, or a pairing confirmation.
struct SNetJoinRecord
{
    static constexpr uint32_t kRequest = 0;
    static constexpr uint32_t kRefusal = 1;
    static constexpr uint32_t kAnnounced = 2;
    static constexpr uint32_t kPairing = 3;

    uint32_t m_uPlayerId = 0;
    uint32_t m_uController = 0;
    uint8_t m_uGuest = 0;
    uint8_t m_auReserved9[3] = {};
    float m_fStartTime = 0.0f; // game seconds: when an announced join expires
    char m_szName[48] = {};
    uint64_t m_uUserId = 0;
    uint32_t m_uType = 0;
    uint32_t m_uReason = 0; // refusals only
};
static_assert(sizeof(SNetJoinRecord) == 80);

class CNetPlayer
{
  public:
    static constexpr uint32_t kFlagLocal = 1;
    static constexpr uint32_t kFlagHost = 2;
    static constexpr uint32_t kFlagReady = 4;
    static constexpr uint32_t kFlagLobby = 8;
    static constexpr uint32_t kFlagMenuPause = 16;
    static constexpr uint32_t kFlagGuest = 32;
    static constexpr uint32_t kFlag128 = 128;
    static constexpr uint32_t kFlagBack = 1024;
    static constexpr uint32_t kFlagSilenceReported = 4096;
    static constexpr uint32_t kFlagHasSave = 8192;
    static constexpr uint32_t kFlagSaving = 16384;

    CNetPlayer() = default;
    virtual ~CNetPlayer() = default;
    CNetPlayer(const CNetPlayer&) = delete;
    CNetPlayer& operator=(const CNetPlayer&) = delete;

    int32_t GetId() const { return m_iId; }
    void SetId(int32_t id) { m_iId = id; }
    uint32_t* GetFlagsPtr() { return &m_uFlags; }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint32_t flags) { m_uFlags = flags; }
    void AddFlags(uint32_t bits) { m_uFlags |= bits; }
    void ClearFlags(uint32_t bits) { m_uFlags &= ~bits; }
    bool IsLocal() const { return (m_uFlags & kFlagLocal) != 0; }
    bool IsHost() const { return (m_uFlags & kFlagHost) != 0; }
    bool IsReady() const { return (m_uFlags & kFlagReady) != 0; }
    void SetReady(bool on) { on ? AddFlags(kFlagReady) : ClearFlags(kFlagReady); }
    bool IsGuest() const { return (m_uFlags & kFlagGuest) != 0; }
    bool HasSave() const { return (m_uFlags & kFlagHasSave) != 0; }
    void SetHasSave(bool on) { on ? AddFlags(kFlagHasSave) : ClearFlags(kFlagHasSave); }
    bool IsInGame() const { return m_uInGame != 0; }
    void SetInGame(bool on) { m_uInGame = on ? 1 : 0; }
    CNetNode* GetNode() const { return m_pNode; }
    // Setting a node marks it accepted.
    void SetNode(CNetNode* node);
    int32_t GetGameSlot() const { return m_iGameSlot; }
    void SetGameSlot(int32_t slot) { m_iGameSlot = slot; }
    const SNetNameBlock& GetName() const { return m_name; }
    const char* GetNameText() const { return m_name.m_szName; }
    // Copies a whole name block; the name is always terminated.
    void SetNameBlock(const void* block);
    void SetName(const char* name);
    uint16_t GetPort() const { return m_uPort; }
    void SetPort(uint16_t port) { m_uPort = port; }
    uint32_t GetContentWord() const { return m_uContent; }
    void SetContentWord(uint32_t word) { m_uContent = word; }
    // For a remote player, its node's mean round trip; 0 for a local one.
    float GetRoundTrip() const;
    float GetDropTime() const { return m_fDropTime; }
    void SetDropTime(float time) { m_fDropTime = time; }
    uint32_t GetWaitNotices() const { return m_uWaitNotices; }
    // A wait notice from (or, local, for) the player: the first two post text 4353 with
    // the player's name for 60 s; from the third on the player is due to be dropped, at
    // once when local, 3 s later when remote.
    void OnWaitNotice();
    // The player is heard again: its wait notice goes and it is no longer due to drop.
    void ClearWaitMessage();
    // The player is back after a missing controller: the same as a cleared wait notice.
    void PostJoinMessage() { ClearWaitMessage(); }
    // Text 4353 filled with the player's name as the font shows it.
    void FormatWaitText(char* out, int32_t size) const;

  private:
    friend class CNetPlayManager;
    CNetNode* m_pNode = nullptr;
    uint32_t m_uInGame = 0;
    int32_t m_iId = -1;
    uint32_t m_uFlags = 0;
    int32_t m_iGameSlot = -1;
    uint16_t m_uPort = 0;
    float m_fDropTime = 0.0f;
    uint32_t m_uWaitNotices = 0;
    uint32_t m_uContent = 0;
    SNetNameBlock m_name;
};

class CNetPlayManager
{
  public:
    static constexpr int32_t kMaxPlayers = 4;
    static constexpr uint16_t kPort = 5165;
    static constexpr uint32_t kSeed = 8675309;
    static constexpr float kTimeout = 21.0f;
    static constexpr float kRestartTimeout = 60.0f;
    // Message ids the session itself sends.
    static constexpr uint8_t kMsgDropNotice = 43;
    static constexpr uint8_t kMsgBackAfterHalt = 87;
    static constexpr uint8_t kMsgSaving = 95;
    static constexpr uint8_t kMsgSaved = 96;
    static constexpr uint8_t kMsgWaitNotice = 93;
    static constexpr uint8_t kMsgStartGame = 38;
    static constexpr uint8_t kMsgInputControl = 88;
    static constexpr uint8_t kMsgInputResend = 89;
    static constexpr uint8_t kMsgInput90 = 90;
    static constexpr uint8_t kMsgLateJoin = 20;
    static constexpr uint8_t kMsgJoinRefused = 28;
    static constexpr uint8_t kMsgPlayerMask = 86;
    static constexpr uint8_t kMsgSilenceReport = 9;
    static constexpr uint8_t kMsgJoinRecord = 114;
    static constexpr int32_t kJoinQueueSize = 3;

    CNetPlayManager();
    virtual ~CNetPlayManager();
    CNetPlayManager(const CNetPlayManager&) = delete;
    CNetPlayManager& operator=(const CNetPlayManager&) = delete;

    // Session ------------------------------------------------------------------------
    bool StartSession();
    void EndSession(bool releaseModule, bool notify);
    bool IsSessionActive() const { return m_bActive; }
    bool IsHost() const { return m_bHost; }
    void SetHost(bool on);
    // Requests state bits (1 zone loading, 2 online game running, 4 network menu flow, 16
    // session lost); only while a session is active.
    void SetSessionState(uint32_t bits);
    bool HasState(uint32_t mask) const { return (m_uState & mask) != 0; }
    uint32_t GetState() const { return m_uState; }
    // Tests of other folders: the state word as a running session would have it, without
    // the session's side effects.
    void SetStateForTest(uint32_t state) { m_uState = state; }
    void RestartTimeout(float seconds);
    void SetTimeout(float seconds, bool refresh);
    float GetTimeout() const { return m_fTimeout; }
    float GetLostDeadline() const { return m_fLostDeadline; }
    bool IsRefreshPending() const { return m_bRefresh; }
    void BroadcastReadyState();
    void SetOptionFlags(uint32_t bits) { m_uOptions |= bits; }
    void ClearOptionFlags(uint32_t bits) { m_uOptions &= ~bits; }
    bool HasOptions(uint32_t mask) const { return (m_uOptions & mask) == mask; }
    bool SetMaxPlayers(int8_t n);
    void SetNameA(const char* text);
    void SetNameB(const char* text);
    void SetSubGametype(uint8_t type) { m_desc.m_uSubGameType = type; }
    const CNetGameDesc& GetGameDesc() const { return m_desc; }
    CNetGameDesc& GetGameDesc() { return m_desc; }
    const SNetNameBlock& GetLocalNameBlock() const { return m_localName; }
    uint32_t GetPlayersAtStart() const { return m_uPlayersAtStart; }
    void SetPlayersAtStart(uint32_t n) { m_uPlayersAtStart = n; }
    // The game-started flag: set while a game started from the menus runs.
    bool IsGameStartedFromMenus() const { return m_bGameStarted; }
    void SetGameStartedFromMenus(bool on) { m_bGameStarted = on; }
    bool AreSyncHandlersRegistered() const { return m_bSyncRegistered; }

    CNetMsgHandler* RegisterHandler(uint8_t id, uint32_t (*function)(SNetMsgArgs&, CNetMsgHandler&),
                                    void* context, uint32_t mask);
    void UnregisterHandler(uint8_t id, CNetMsgHandler* handle);
    // The joiner's handler of the host's start of play (38), registered once admitted.
    void RegisterStartGameHandler();
    CNetModule* GetModule() const { return m_pModule; }
    // Tests: the session's module (one a test made and owns).
    void SetModule(CNetModule* module) { m_pModule = module; }

    // Players --------------------------------------------------------------------------
    int32_t AllocatePlayerId() const;
    CNetPlayer* AddPlayer(int32_t id);
    CNetPlayer* AddPlayerWithNode(int32_t id, NetAddress address, uint16_t port, bool accepted);
    void RemovePlayer(CNetPlayer* player, bool notify);
    void RemoveAllPlayers(bool keepLocal);
    void DropPlayer(CNetPlayer* player, int32_t noticeText, int32_t lossText, int32_t othersText, bool flag);
    void SendDropNotice(int32_t id, int32_t ownText, int32_t othersText, uint32_t flag);
    // The host ends its hosting for the clients: each is told (text 4358) and every player
    // goes; the local controllers and the lobby state machine go back to their own.
    void CloseHostedSession();
    // Removes a lost player; when this machine's own player or the host is lost, the whole
    // session goes. Returns 2 (the nodes may be gone).
    uint32_t LosePlayer(CNetPlayer* player, int32_t text, uint32_t flag);
    CNetPlayer* FindPlayer(int32_t id);
    const CNetPlayer* FindPlayer(int32_t id) const;
    CNetPlayer* FindPlayerByNode(const CNetNode* node);
    CNetPlayer* GetLocalPlayer(bool skipGuests);
    int32_t GetLocalPlayerId(bool skipGuests = true);
    CNetPlayer* GetHostPlayer();
    int32_t GetHostPlayerId();
    int32_t GetPlayerCount() const { return int32_t(m_players.Count()); }
    // Whether every remote player has told this machine that it came back from the halt
    // that restarted the input queues (the first load of a game; later loads keep the
    // queues running, so they never hold the input back).
    bool AllPlayersBack();
    int32_t GetRemotePlayerCount() const;
    CNetPlayer* FirstPlayer() { return m_players.FirstElement(); }
    CLinkedList<CNetPlayer>& GetPlayerList() { return m_players; }
    // The n-th player in id order (no cursor used), or null.
    const CNetPlayer* PlayerAt(int32_t index) const;

    // Join records --------------------------------------------------------------------
    // The host's answer to a join request from a node: refused, ignored (the same user
    // is already in), made the pending join and announced, or queued.
    void HandleJoinRequest(const SNetJoinRecord& record, uint32_t nodeId);
    bool IsJoinBusy() const { return m_uJoinState != 0; }
    // The pending-join flag: a join record is being handled (an announced join, until it is
    // refused or done).
    bool IsJoinPending() const { return m_uJoinState != 0; }
    bool QueueJoinRecord(const SNetJoinRecord& record, uint32_t nodeId);
    int32_t GetJoinQueueCount() const { return m_iJoinQueued; }
    const SNetJoinRecord& GetPendingJoin() const { return m_join; }
    // Sends the record to every remote player that is not a guest, as the given type.
    void BroadcastJoinRecord(const SNetJoinRecord& record, uint32_t type, uint32_t reason);
    // Shows why a join was refused (reason 0 or show false: nothing).
    void ReportJoinRefusal(uint32_t reason, bool show);
    // The text of the last loss report (empty when it had none).
    const char* GetLossText() const { return m_szLossText; }

    // The session watch: once a frame, the players' silence; every 15 s, the platform.
    void CheckConnections();
    void CheckPlatform();
    // The platform gave up the link to the user: its player counts as silent beyond the
    // time-out, so the next connection check runs the lost-player step for it at once.
    void OnLinkFailed(uint64_t user);
    // The host's count of silence reports about a player (one per reporting player).
    int32_t GetSilenceVotes(int32_t id) const;
    float GetGraceDeadline() const { return m_fGraceDeadline; }

    // Sending ------------------------------------------------------------------------
    // Modes: 0 queued, 1 direct, 2 queued and flushed in this frame.
    bool SendToPlayers(const CNetMessage& message, int32_t excludedId, bool inGameOnly, int32_t mode,
                       bool skipGuests);
    bool SendToPlayer(uint32_t nodeId, const CNetMessage& message, int32_t mode);
    bool SendDirect(NetAddress address, uint16_t port, const CNetMessage& message);
    // Assembles and sends what is queued for the player's node.
    void FlushNode(int32_t playerId);

  private:
    static uint32_t OnDropNotice(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnBackAfterHalt(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnSaving(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnWaitNotice(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnSyncInput(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnInputControl(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnLateJoinRequest(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPlayerMask(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnStartGame(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnSilenceReport(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnJoinRecord(SNetMsgArgs& args, CNetMsgHandler& handler);
    void SendJoinRefusal(const SNetJoinRecord& record, uint32_t nodeId, uint32_t reason);
    // What a loss notes before the player goes, and what its report is to do.
    struct SLoss
    {
        int32_t m_iText = 0;
        char m_szName[64] = {};
        bool m_bLostLocal = false;
        bool m_bWasHost = false;
        bool m_bGameStarted = false;
        uint8_t m_uGameType = 0;
        // A remote host lost during play while a lobby screen listens.
        bool m_bLostHostHeard = false;
        // The report is due (the lobby's event callback may take it) and its flag.
        bool m_bDue = false;
        bool m_bFlag = false;
        // The lobby's own popup told the user already.
        bool m_bPopupShown = false;
    };
    // During play: a remote client of a larger session leaves alone; anything else ends
    // the session for this machine.
    void LosePlayingPlayer(CNetPlayer* player, SLoss& loss);
    // In the lobby: a remote player leaves alone; anything else empties the lobby here.
    void LoseLobbyPlayer(CNetPlayer* player, SLoss& loss);
    // The text filled with the lost player's name, then the one report that shows it.
    void ReportLoss(const SLoss& loss);
    // The local controllers run the game or the menus alone again (during play the
    // primary player comes back too).
    void RestoreLocalControllers(bool duringPlay);
    static void ConnectionProcess(void* context);
    static void PlatformProcess(void* context);
    void ResolveSilenceVotes();
    void LostPlayerStep(CNetPlayer* player);
    void Register(uint8_t id, uint32_t (*function)(SNetMsgArgs&, CNetMsgHandler&));
    void UnregisterAll();
    void RegisterSyncHandlers();
    void ReseedStreams();
    void BindPlayersToSlots();

    CNetMsgHandler* m_apHandlers[netmsg::kIds] = {};
    CNetPlayer* m_pLocal = nullptr;
    CNetPlayer* m_pHost = nullptr;
    alignas(CNetPlayer) unsigned char m_aPool[kMaxPlayers][sizeof(CNetPlayer)];
    bool m_abUsed[kMaxPlayers] = {};
    CLinkedList<CNetPlayer> m_players;
    CNetGameDesc m_desc;
    SNetNameBlock m_localName;
    CNetModule* m_pModule = nullptr;
    bool m_bOwnModule = false;
    bool m_bActive = false;
    bool m_bHost = false;
    uint32_t m_uState = 0;
    uint32_t m_uOptions = 0;
    uint32_t m_uPlayersAtStart = 0;
    float m_fLostDeadline = 0.0f;
    float m_fTimeout = kTimeout;
    float m_fGraceDeadline = 0.0f;
    uint8_t m_uSilenceVotes = 0;
    // Player ids whose link the platform gave up: silent beyond the time-out whatever their
    // node's last receive (a refresh after a halt does not bring them back).
    uint8_t m_uLinksLost = 0;
    uint8_t m_auVoters[kMaxPlayers] = {}; // per reported player, the bits of who reported
    NetProcess* m_pConnectionProcess = nullptr;
    NetProcess* m_pPlatformProcess = nullptr;
    float m_fLastPlatformCheck = 0.0f;
    char m_szWarning[256] = {};
    char m_szLossText[256] = {};
    struct SJoinQueueEntry
    {
        uint8_t m_auRecord[72] = {};
        uint8_t m_uMark = 0;
        uint32_t m_uNodeId = 0;
    };
    SNetJoinRecord m_join;
    uint32_t m_uJoinState = 0; // 2 while a join is pending
    SJoinQueueEntry m_aJoinQueue[kJoinQueueSize];
    int32_t m_iJoinQueued = 0;
    bool m_bRefresh = false;
    // The halt emptied the input queues: input waits until every machine's queue runs.
    bool m_bQueuesRestarting = false;
    bool m_bSyncRegistered = false;
    bool m_bGameStarted = false;
};

CNetPlayManager& GetNetPlayManager();

// Copies the text with its first "%s" replaced by the name; any other "%" is kept as it
// stands (the text comes from data and is never a format). Cut to the size.
void FillNameText(char* out, int32_t size, const char* text, const char* name);
