// The network menu flow of an online game: while a player has the team menu or the pause
// menu open every machine holds its game (the network-wide menu pause), the team menu's
// choices go to the other machines, the host collects every player's hero sheet before
// play resumes, and a few menu actions (portal, simulator summary, recall) run everywhere.
// It registers its handlers on the session's module while the session is in the network
// menu state. Built in src/online/net/NetMenuManager.cpp.
#pragma once
#include <cstdint>

class CNetModule;
class CNetMsgHandler;
class CNetPlayer;
class CMenuTeam;
struct SCharacterRecord;
struct SNetMsgArgs;

namespace netmenu
{
// Message ids of the flow.
constexpr uint8_t kMsgNone40 = 40;
constexpr uint8_t kMsgPlayerDone = 41;
constexpr uint8_t kMsgNone56 = 56;
constexpr uint8_t kMsgNone57 = 57;
constexpr uint8_t kMsgClosePopup = 58;
constexpr uint8_t kMsgOutfit = 62;
constexpr uint8_t kMsgHeroLockAsk = 63;
constexpr uint8_t kMsgHeroLockAnswer = 64;
constexpr uint8_t kMsgHeroChoice = 65;
constexpr uint8_t kMsgTeamCommand = 66;
constexpr uint8_t kMsgEquipLockAsk = 67;
constexpr uint8_t kMsgEquipLockAnswer = 68;
constexpr uint8_t kMsgHeroSheet = 69;
constexpr uint8_t kMsgItemCommand = 70;
constexpr uint8_t kMsgPlayerReady = 71;
constexpr uint8_t kMsgLeftPause = 76;
constexpr uint8_t kMsgEndPause = 77;
constexpr uint8_t kMsgBackInPause = 78;
constexpr uint8_t kMsgSpawnPortal = 79;
constexpr uint8_t kMsgSimSummary = 80;
constexpr uint8_t kMsgSimSummaryRequest = 81;
constexpr uint8_t kMsgOpenTeamMenu = 82;
constexpr uint8_t kMsgFramesMode = 83;
constexpr uint8_t kMsgReleasePopup = 91;
constexpr uint8_t kMsgRecall = 94;
constexpr uint8_t kMsgMoney = 109;
constexpr uint8_t kMsgHeroRequest = 110;
constexpr uint8_t kMsgHeroRefused = 111;
constexpr uint8_t kMsgReadyToHost = 112;
constexpr uint8_t kMsgMenuData = 115;

constexpr int32_t kHandlers = 30;
constexpr int32_t kNameChars = 48;
constexpr int32_t kSheetTalents = 32;
constexpr int32_t kSheetPowerChars = 16;
constexpr int32_t kMenuDataBytes = 52;

// A hero choice (65, 110, 111), 56 bytes.
struct SHeroChoice
{
    uint32_t m_uSlot = 0;
    char m_szName[kNameChars] = {};
    uint8_t m_uSkinLocked = 0;
    uint8_t m_auReserved[3] = {};
};
static_assert(sizeof(SHeroChoice) == 56);

// A roster edit of the saved team record (66), 100 bytes.
struct STeamCommand
{
    uint32_t m_uKind = 0;
    char m_szName[kNameChars] = {};
    char m_szSecond[kNameChars] = {};
};
static_assert(sizeof(STeamCommand) == 100);

// An item action on the team menu (70), 56 bytes.
struct SItemCommand
{
    char m_szName[kNameChars] = {};
    uint32_t m_uAction = 0;
    uint8_t m_uRow = 0;
    uint8_t m_auReserved[3] = {};
};
static_assert(sizeof(SItemCommand) == 56);

// A hero sheet (69), 288 bytes, little-endian, packed by byte offsets.
struct SHeroSheet
{
    static constexpr int32_t kBytes = 288;
    uint8_t m_uPlayer = 0;
    uint8_t m_uSlot = 0;
    char m_szName[kNameChars] = {};
    uint16_t m_uStatPoints = 0;
    uint8_t m_auBonus[3] = {};
    uint8_t m_uTalentPoints = 0;
    struct STalent
    {
        uint16_t m_uId = 0;
        uint8_t m_uLevel = 0;
        uint8_t m_uReserved = 0;
    } m_aTalents[kSheetTalents];
    uint8_t m_uTalentCount = 0;
    char m_aszPowers[4][kSheetPowerChars] = {};
    uint8_t m_uLevel = 0;
    uint8_t m_uNetMode = 0;
    uint8_t m_uAiLevel = 0;
    char m_szSettingsName[16] = {};
    uint8_t m_auSettings[3] = {};
    uint32_t m_auSettingsValues[2] = {};
    uint8_t m_uDone = 0;
    float m_fGameTime = 0.0f;

    void Write(uint8_t (&out)[kBytes]) const;
    // False when the talent count is above the table's 32 entries; every name is
    // terminated.
    bool Read(const uint8_t* data, uint32_t size);
};
} // namespace netmenu

class CNetMenuManager
{
  public:
    // Lock states: granted, waiting for answers, refused, idle.
    static constexpr uint32_t kLockGranted = 0;
    static constexpr uint32_t kLockWaiting = 1;
    static constexpr uint32_t kLockRefused = 2;
    static constexpr uint32_t kLockIdle = 3;
    static constexpr float kLockTimeout = 2.5f;
    static constexpr float kPortalInterval = 5.0f;
    static constexpr int32_t kPlayers = 4;
    static constexpr int32_t kSheets = 5; // four team slots and the team character

    CNetMenuManager();
    virtual ~CNetMenuManager();
    CNetMenuManager(const CNetMenuManager&) = delete;
    CNetMenuManager& operator=(const CNetMenuManager&) = delete;

    // Registers the flow's handlers on the module (110 and 112 only on the host); false
    // when already active or without a module.
    bool Start(CNetModule* module);
    void Stop();
    bool IsActive() const { return m_bActive; }
    bool IsMenuPaused() const { return m_bPaused; }
    int32_t GetPauseNesting() const { return m_iNesting; }
    // Some session player still carries the menu-pause flag (16).
    bool AnyPlayerLoaded() const;
    int32_t GetPlayerMenuState(int32_t id) const { return IsPlayerId(id) ? int32_t(m_auStates[id]) : 0; }
    bool HasPlayerState(int32_t id) const { return GetPlayerMenuState(id) != 0; }
    void SetPlayerMenuState(int32_t id, int32_t state)
    {
        if (IsPlayerId(id)) m_auStates[id] = uint32_t(state);
    }
    bool AllPlayersReady() const;
    void MarkAllPlayersPaused();
    bool HasRequestedLeave() const { return m_bLeaveRequested; }
    uint8_t GetGameType() const;
    void SetGameType(uint8_t type);
    // The host's upkeep has injected its menu buttons for this pause.
    bool IsPauseEnded() const { return m_bPauseEnded; }
    void ClearPauseEnded() { m_bPauseEnded = false; }
    uint32_t GetReadyCount() const { return m_uReadyCount; }
    bool IsSheetReceived(int32_t i) const { return i >= 0 && i < kSheets && m_abSheets[i]; }
    bool IsHeroRequestPending() const { return m_bHeroRequestPending; }
    int32_t CountHandlers() const;

    // The network-wide menu pause; a request for the state in force changes the nesting.
    void SetMenuPause(bool on);
    // The lock-step input's end of the pause: the wait popup goes, then the pause ends (or
    // its nesting drops).
    void EndMenuPause();
    void UpdateWaitPopup(bool force);
    // The host, once per pause when no player is left in it: the team menu sends the team,
    // any other menu gets the injected buttons that end the pause on every machine.
    void HostMenuUpkeep();

    // Sends.
    void CheckPlayersLoaded(bool send);
    void ResumeFromPause();
    void BroadcastReleasePopup();
    void RequestRecall(bool flag);
    void SendReadyToHost();
    void SendHeroSheet(int32_t slot, const char* hero, bool toAll, bool done);
    void SendOutfitChange(int32_t slot, int32_t outfit);
    void SendHeroChoice(int32_t slot, const char* hero, bool skinLocked);
    void SendItemCommand(const char* name, int32_t action, int32_t row);
    void SendReady();
    void SendTeamCommand(int32_t kind, const char* name, const char* second);
    void SendMoney(int32_t player);
    void RequestHero(int32_t slot, const char* hero, bool skinLocked);
    // The team menu emptied a slot: the host tells everyone (65 with an empty name), a
    // client asks the host (110).
    void ReleaseHeroSlot(int32_t slot);
    // The pause menu's "open the team menu for everyone" (82) to the other players.
    void SendOpenTeamMenu();

    // The two locks: request, poll (0 granted, 1 waiting, 2 refused), end.
    void RequestHeroChoice() { RequestLock(m_heroLock, netmenu::kMsgHeroLockAsk); }
    int32_t PollHeroChoiceAnswer() { return PollLock(m_heroLock); }
    void EndHeroChoice() { EndLock(m_heroLock); }
    void RequestEquipment() { RequestLock(m_equipLock, netmenu::kMsgEquipLockAsk); }
    int32_t PollEquipmentAnswer() { return PollLock(m_equipLock); }
    void EndEquipment() { EndLock(m_equipLock); }
    bool IsHeroChoiceHeld() const { return m_heroLock.m_bHeld; }
    bool IsEquipmentHeld() const { return m_equipLock.m_bHeld; }

    // The sheet of a hero record, and its write-back into a record (the power names that
    // are "none" are left as they are).
    static bool BuildHeroSheet(const SCharacterRecord& record, int32_t player, int32_t slot, const char* name,
                               bool done, netmenu::SHeroSheet& out);
    static void ApplyHeroSheet(const netmenu::SHeroSheet& sheet, SCharacterRecord& record);

    // The player of an online game was asked whether to leave it ("mainmenuexit" without a
    // mode); cleared when the game is left. Kept apart from the flow's fields: a new menu
    // pause or a restart of the flow does not touch it.
    bool IsExitAsked() const { return m_bExitAsked; }
    void SetExitAsked(bool on) { m_bExitAsked = on; }
    // Set whenever the host opens the list of players it can remove ("kickPlayerDialog").
    bool IsKickDialogMarked() const { return m_bKickDialogMark; }
    void MarkKickDialog() { m_bKickDialogMark = true; }

    // The platform lobby a join asked for from outside goes to once online play restarts.
    uint64_t GetLobbyToJoin() const { return m_uLobbyToJoin; }
    void SetLobbyToJoin(uint64_t lobby) { m_uLobbyToJoin = lobby; }

  private:
    struct SLock
    {
        bool m_bHeld = false;
        uint32_t m_uAnswers = 0;
        uint32_t m_uState = kLockIdle;
        float m_fStart = 0.0f;
        uint8_t m_uAnswered = 0; // player ids that answered this request
    };
    static bool IsPlayerId(int32_t id) { return id >= 0 && id < kPlayers; }
    static uint32_t Dispatch(SNetMsgArgs& args, CNetMsgHandler& handler);
    uint32_t Handle(SNetMsgArgs& args);
    void OnLockAnswer(SLock& lock, const SNetMsgArgs& args, const CNetPlayer* sender);
    void OnHeroSheet(const SNetMsgArgs& args, const CNetPlayer* sender);
    void OnHeroRequest(const SNetMsgArgs& args, const CNetPlayer* sender);
    void OnTeamCommand(const SNetMsgArgs& args);
    void OnReadyToHost(const CNetPlayer* sender);
    void RequestLock(SLock& lock, uint8_t id);
    int32_t PollLock(SLock& lock);
    void EndLock(SLock& lock);
    CMenuTeam* TeamMenu();
    bool CurrentMenuIs(const char* name) const;
    void SendToAll(uint8_t id, const void* data, uint16_t size);
    void SendToHost(uint8_t id, const void* data, uint16_t size);
    void ApplyHeroChoice(const netmenu::SHeroChoice& choice);
    void ResetFields();

    CNetMsgHandler* m_apHandlers[netmenu::kHandlers] = {};
    uint8_t m_auHandlerIds[netmenu::kHandlers] = {};
    CNetModule* m_pModule = nullptr;
    bool m_bActive = false;
    bool m_bPaused = false;
    bool m_bUpkeepDone = false;
    CMenuTeam* m_pTeamMenu = nullptr;
    SLock m_heroLock;
    SLock m_equipLock;
    bool m_bHeroRequestPending = false;
    bool m_abSheets[kSheets] = {};
    uint32_t m_uReadyCount = 0;
    uint8_t m_uReadyMask = 0; // player ids counted in the ready count
    uint32_t m_auStates[kPlayers] = {};
    bool m_bLeaveRequested = false;
    bool m_bPauseEnded = false;
    int32_t m_iNesting = 0;
    float m_fNextPortal = 0.0f;
    uint64_t m_uLobbyToJoin = 0;
    bool m_bExitAsked = false;
    bool m_bKickDialogMark = false;
};

CNetMenuManager& GetNetMenuManager();
