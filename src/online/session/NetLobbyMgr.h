// The lobby of online play: hosting a session, connecting a joiner to a found one and
// admitting it through a handshake on the session's module, the found games, the ready
// marks, and the transfer of the host's saved game to the joiners before play. The
// online screens hear what happened through one event callback.
#pragma once
#include <cstdint>

#include "online/net/NetMessage.h"
#include "online/session/NetPlayManager.h"

struct NetProcess;
struct SNetMsgArgs;
class CNetMsgHandler;
class CNetPlayManager;

// A fresh description: connect flag 1, valid, difficulty 1, game type 1, all else 0.
CNetGameDesc InitSessionInfo();

class CNetLobbyMgr
{
  public:
    static constexpr uint32_t kVersion = 0x10010;
    static constexpr int32_t kMaxGames = 100;
    static constexpr int32_t kSaveBytes = 235520;
    static constexpr int32_t kChunkBytes = 200;
    static constexpr int32_t kChunksPerFrame = 5;
    static constexpr float kJoinSeconds = 15.0f;
    static constexpr uint32_t kAnyDifficulty = 3;
    static constexpr uint32_t kDefaultGameType = 4;
    static constexpr uint32_t kPlayerRecordSize = 120;
    static constexpr uint32_t kGameDescMsgSize = 176;
    static constexpr uint32_t kNameBlockSize = 72;

    // Message ids of the lobby.
    enum : uint8_t
    {
        kMsgJoinRequest = 20,
        kMsgJoinAccepted = 22,
        kMsgLobbyClosed = 23,
        kMsgGameDesc = 24,
        kMsgGameQuery = 25,
        kMsgPlayerBlock = 26,
        kMsgJoinConfirmed = 27,
        kMsgNotMember = 28,
        kMsgBadVersion = 29,
        kMsgJoinerReady = 30,
        kMsgPlayerRecord = 31,
        kMsgReady = 44,
        kMsgSaveHeader = 72,
        kMsgSaveChunk = 73,
        kMsgSaveAckJ = 74,
        kMsgSaveAck = 75,
        kMsgLobbyMessage = 92,
        kMsgPairingReset = 97,
        kMsgSavedGameRunning = 107,
    };

    // Events given to the callback.
    enum : uint32_t
    {
        kEventPlayerAdded = 1,
        kEventPlayerLost = 2,
        kEventReady = 3,
        kEventGamesChanged = 6,
        kEventSaveHeader = 7,
        kEventJoinAccepted = 8,
        kEventJoinRefused = 9,
        kEventLobbyClosed = 10,
        kEventLobbyMessage = 11,
    };

    using EventFn = uint32_t (*)(uint32_t event, void* context, const void* data);
    // Whether a platform user may be admitted to the hosted game.
    using AdmissionFn = bool (*)(uint64_t user);

    CNetLobbyMgr();
    CNetLobbyMgr(const CNetLobbyMgr&) = delete;
    CNetLobbyMgr& operator=(const CNetLobbyMgr&) = delete;

    bool Start();
    void Reset(bool freeSave);
    void Stop();
    void ResetSearch(bool keepPlayers);
    void Shutdown();
    bool IsRunning() const { return m_bRunning; }
    bool IsHosting() const { return m_bHostHandlers; }
    bool IsJoining() const { return m_bJoinerHandlers; }
    // The lobby runs for a game this machine is to host (not joining, play not started).
    bool IsSettingUpHost() const;

    bool HostGame();
    bool ConnectToSession(const CNetGameDesc& desc);
    bool ConnectToHost(NetAddress address, uint16_t port);
    // The fields of the session description that "setuphost" starts from: no lobby, no
    // players, the default limits, difficulty and game type, no saved game.
    void ResetHostSettings();

    // Found games.
    void DeliverSearchResults(const CNetGameDesc* results, int32_t count);
    int32_t GetGameCount() const { return m_iGameCount; }
    // The n-th found game in arrival order, or null.
    const CNetGameDesc* GetGame(int32_t index) const;
    void ClearGames();
    void SetGameType(uint32_t type);
    uint32_t GetGameType() const { return m_uGameTypeFilter; }
    void SetDifficulty(uint32_t difficulty);
    uint32_t GetDifficulty() const { return m_uDifficultyFilter; }
    bool IsSearchDirty() const { return m_bSearchDirty; }
    void ClearSearchDirty() { m_bSearchDirty = false; }

    // Regions: hooks that this program leaves empty.
    void RequestRegions() {}
    void SelectRegion(int32_t) {}
    void ClearRegions() {}

    void SetEventCallback(EventFn function, void* context);
    bool HasEventCallback() const { return m_pEvent != nullptr; }
    const void* GetEventContext() const { return m_pEventContext; }
    uint32_t PostEvent(uint32_t event, const void* data);

    void SetLocalReady(uint8_t value);

    // The save system hands over a loaded saved game (at most 235,520 bytes are kept).
    void SetSaveGame(const uint8_t* data, int32_t size, bool kind5);
    void SetSaveName(const char* text);
    const char* GetSaveName() const { return m_szSaveName; }
    bool SendSave();
    // The host's start of play: message 38 (difficulty, co-op mode, 0, game type) to every
    // player, flushed, then the game starts here.
    void SendStartGame();
    // Drops the lobby's message handlers of both sides.
    void UnregisterAll();
    // Reads the received (or handed over) saved game into the game; false when there is
    // none or the game refused it.
    bool ApplyReceivedSave();
    bool HasResultBuffer() const { return m_bHaveSave; }
    void FreeResultBuffer();
    bool IsBusy() const { return m_bKind5; }
    const uint8_t* GetSaveBuffer() const { return m_auSave; }
    int32_t GetReceivedChunks() const { return m_iChunkCount; }

    void Renegotiate(bool reconnect, bool leave);
    void StartTick();
    uint32_t GetRenegotiationAttempts() const { return m_uAttempts; }

    // The processes, once a frame (public for tests that step them by hand).
    void LobbyProcess();
    void JoinTimeout();
    void SendSaveChunks();

    // Tests: the session the lobby works on and the admission rule.
    void SetSession(CNetPlayManager* session) { m_pSession = session; }
    void SetAdmission(AdmissionFn function) { m_pAdmission = function; }

  private:
    CNetPlayManager& Session() const;
    bool FromHostNode(const SNetMsgArgs& args) const;
    void RegisterOne(uint8_t id, uint32_t (*function)(SNetMsgArgs&, CNetMsgHandler&), uint32_t mask);
    void UnregisterOne(uint8_t id);
    void RegisterHostSide();
    void UnregisterHostSide();
    void RegisterJoinerSide();
    void UnregisterJoinerSide();
    void UnregisterSave();
    void RemoveProcess(NetProcess*& process);
    void AdmitPlayer(CNetPlayer& player);
    void FillRecord(uint8_t* out, const CNetPlayer& player, bool withNode) const;
    bool EveryoneHasSave();
    void ClaimController(int32_t id);
    CNetGameDesc* NewGame();

    static uint32_t OnJoinRequest(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnJoinAccepted(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPlayerBlock(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnJoinConfirmed(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnJoinerReady(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPlayerRecord(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnJoinRefused(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnLobbyClosed(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnReady(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnGameDescription(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnGameQuery(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnSaveData(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnSaveAck(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnLobbyMessage(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPairingReset(SNetMsgArgs& args, CNetMsgHandler& handler);
    static void LobbyProcessFn(void* context);
    static void JoinTimeoutFn(void* context);
    static void SaveSenderFn(void* context);
    static void RenegotiateFn(void* context);

    bool m_bRunning = false;
    CNetPlayManager* m_pSession = nullptr;
    AdmissionFn m_pAdmission = nullptr;
    CNetGameDesc m_aGames[kMaxGames];
    int32_t m_aiOrder[kMaxGames] = {}; // pool indices in arrival order
    bool m_abGameUsed[kMaxGames] = {};
    int32_t m_iGameCount = 0;
    float m_fRetryTime = 0.0f;
    uint32_t m_uAttempts = 0;
    float m_fRenegotiateDeadline = 0.0f;
    int32_t m_aiCursor[CNetPlayManager::kMaxPlayers] = {};
    bool m_bHaveSave = false;
    uint8_t m_auSave[kSaveBytes] = {};
    char m_szSaveName[65] = {};
    bool m_bKind5 = false;
    // Joiner side of the transfer: a header came, the answer went.
    bool m_bSaveHeader = false;
    bool m_bSaveAnswered = false;
    int32_t m_iChunkCount = 0;
    EventFn m_pEvent = nullptr;
    void* m_pEventContext = nullptr;
    uint32_t m_uGameTypeFilter = 0;
    uint32_t m_uDifficultyFilter = kAnyDifficulty;
    bool m_bSearchDirty = false;
    NetProcess* m_pLobbyProcess = nullptr;
    NetProcess* m_pRenegotiateProcess = nullptr;
    NetProcess* m_pSaveSender = nullptr;
    NetProcess* m_pJoinTimeout = nullptr;
    float m_fRenegotiateTimer = 0.0f;
    float m_fJoinDeadline = 0.0f;
    // The node this machine connected to as a joiner; joiner-side messages come only from it.
    uint32_t m_uHostNode = UINT32_MAX;
    bool m_bHostHandlers = false;
    bool m_bJoinerHandlers = false;
    CNetMsgHandler* m_apHandlers[netmsg::kIds] = {};
};

CNetLobbyMgr& GetNetLobbyMgr();
