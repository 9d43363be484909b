// The platform-lobby side of an online session: a host creates the lobby, publishes the
// session's properties as lobby data and starts the lobby's game server; a searcher lists
// matching lobbies as found games; a joiner enters the chosen lobby, reads the host's
// properties, waits for the connection to the host and hands over to the lobby manager.
// One state machine, stepped once a frame.
#pragma once
#include <cstdint>

#include "online/session/NetPlayManager.h"

class ISteamWrapper;

class CSessionProperties
{
  public:
    static constexpr int32_t kMaxResults = 50;
    static constexpr int32_t kMembers = 4;
    static constexpr float kActionSeconds = 60.0f;
    static constexpr int32_t kNetGroup = 5;

    enum EState : uint32_t
    {
        kIdle = 0,
        kCreating = 1,
        kStartingServer = 2,
        kHosting = 3,
        kSearching = 4,
        kResults = 5,
        kEntering = 6,
        kWaitServer = 7,
        kWaitPeer = 8,
        kHandOver = 9,
        kInSearchedLobby = 10,
        kInLobbyById = 11,
        kStoppingServer = 12,
        kClearingMembers = 13,
        kNothingFound = 14,
        kBackToIdle = 15,
        kFailed = 16,
        kFailedJoined = 17,
    };
    enum EAction : uint32_t
    {
        kActionNone = 0,
        kActionHost = 3,
        kActionSearch = 10,
        kActionJoin = 11,
    };

    struct SMember
    {
        uint8_t m_bUsed = 0;
        uint8_t m_bThisMachine = 0;
        uint8_t m_bPacketSent = 0;
        uint8_t m_bPeerReady = 0;
        uint64_t m_uUserId = 0;
        uint32_t m_uIndex = 0;
    };

    void Step();
    // The step with a given elapsed time (the engine timer measures it in Step).
    void StepWith(float elapsed);

    bool Host(const CNetGameDesc& desc);
    bool Search(bool quickMatch, bool filterLess);
    bool JoinById(uint64_t lobby);
    void JoinResult(int32_t visibleIndex);
    void EnterLobby(const CNetGameDesc& desc);
    void RequestLeave();
    void CloseHostedLobby();
    void Leave();
    void ReportJoin(bool success);
    // Installs the peer-ping hook and starts the step timer.
    void InstallCallbacks();
    static void OnPeerSession(uint64_t user);

    // A member of the lobby this machine is in whose platform ticket was accepted by the
    // lobby's game server or the peer tickets.
    bool IsAdmittedMember(uint64_t user) const;

    static int32_t GetProgressCode(const char* name);

    uint32_t GetState() const { return m_uState; }
    uint32_t GetAction() const { return m_uAction; }
    int32_t GetResultCount() const { return m_iResultCount; }
    const CNetGameDesc& GetResult(int32_t i) const { return m_aResults[i < 0 || i >= kMaxResults ? 0 : i]; }
    const CNetGameDesc& GetOwnDescription() const { return m_own; }
    const SMember& GetMember(int32_t i) const { return m_aMembers[i < 0 || i >= kMembers ? 0 : i]; }
    int32_t GetMemberCount() const;
    int32_t GetHostMember() const { return m_iHostMember; }
    uint64_t GetPendingLobbyId() const { return m_uPendingLobby; }
    float GetTimer() const { return m_fTimer; }
    bool IsQuickMatch() const { return m_bQuickMatch; }

    // Tests: the wrapper the machine works through (null: the process's own).
    void SetWrapper(ISteamWrapper* wrapper) { m_pWrapper = wrapper; }
    // Tests: back to the first state.
    void ResetForTest();

  private:
    ISteamWrapper& Wrapper() const;
    void StartSearch();
    void AddMember(uint32_t index, uint64_t user);
    void FreeMember(SMember& member);
    void RefreshMembers(uint64_t lobby);
    void ReadLobbyInfo(uint64_t lobby);
    void LeaveLobby();
    void StopServer();
    void PublishKeys();
    void StepSearching();
    void StepEntering();
    void StepInLobby();
    void Fail(uint32_t failedState);

    uint32_t m_uState = kIdle;
    uint32_t m_uAction = kActionNone;
    uint32_t m_uPendingAction = kActionNone;
    bool m_bMember = false;
    bool m_bServer = false;
    CNetGameDesc m_aResults[kMaxResults];
    int32_t m_iResultCount = 0;
    int32_t m_iSelected = -1;
    CNetGameDesc m_own;
    SMember m_aMembers[kMembers];
    int32_t m_iHostMember = -1;
    bool m_bFilterLess = false;
    uint64_t m_uServerId = 0;
    bool m_bCreatedLobby = false;
    bool m_bLeaveRequest = false;
    bool m_bError = false;
    CNetGameDesc m_pending;
    uint64_t m_uPendingLobby = 0;
    float m_fTimer = 0.0f;
    bool m_bTimerExpired = false;
    int64_t m_iLastStep = -1;
    uint32_t m_uDepth = 0;
    bool m_bQuickMatch = true;
    ISteamWrapper* m_pWrapper = nullptr;
};

CSessionProperties& GetSessionProperties();
