// The lobby state machine: hosting, searching and joining platform lobbies.
#include "online/session/SessionProperties.h"

#include <cstring>

#include "core/Text.h"
#include "core/data/Strings.h"
#include "gap/Core.h"
#include "input/Input.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/net/GameServer.h"
#include "online/net/NetManager.h"
#include "online/net/P2PAuth.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetLobbyMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// The wrapper's lock for the length of a scope.
class CLobbyLock
{
  public:
    // StepSearching calls EnterLobby while its own lock is still held, so the wrapper's Lock has
    // to allow nesting on one thread.
    explicit CLobbyLock(ISteamWrapper& wrapper) : m_wrapper(wrapper) { m_wrapper.Lock(); }
    ~CLobbyLock() { m_wrapper.Unlock(); }
    // A copy would call Unlock a second time for a single Lock.
    CLobbyLock(const CLobbyLock&) = delete;
    CLobbyLock& operator=(const CLobbyLock&) = delete;

  private:
    ISteamWrapper& m_wrapper;
};

void ShowFailure(int32_t text)
{
    const char* shown = GetStrings().Get(text);
    CPopupDialog& popup = GetPopupDialog();
    // A text that is missing from the string table shows as an empty popup, so the player still
    // gets the OK button and its script.
    popup.ShowTimed(shown ? shown : "", 2.0f, 1, true);
    popup.SetScriptOk("mainMenuExit()");
}

// Bitwise reflected CRC-32 that returns the register without the usual final inversion:
// "123456789" gives 0x340BC6D9, not the standard 0xCBF43926. Hosts publish this value and
// searchers filter on it, so both sides must compute it in the same way.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // Zero minus the low bit is either 0 or all ones, so the polynomial is mixed in only when
        // the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void CopyName(char* out, size_t size, const char* name)
{
    // The whole buffer is cleared first, so no bytes of an earlier, longer name stay behind the
    // terminator.
    std::memset(out, 0, size);
    strcpy_Safe(out, name ? name : "", int32_t(size));
}

// The player limit of the current game description, with anything outside 1 to kMaxPlayers read as
// kMaxPlayers. Lobby creation, the published "MaxPlayers" key and the search filter all use it, so
// they follow the same rule.
int32_t SessionLimit()
{
    const int8_t limit = GetNetPlayManager().GetGameDesc().m_iPlayerLimit;
    return limit > 0 && limit <= CNetPlayManager::kMaxPlayers ? limit : CNetPlayManager::kMaxPlayers;
}
} // namespace

CSessionProperties& GetSessionProperties()
{
    static CSessionProperties properties;
    return properties;
}

ISteamWrapper& CSessionProperties::Wrapper() const
{
    return m_pWrapper ? *m_pWrapper : static_cast<ISteamWrapper&>(GetSteamWrapper());
}

void CSessionProperties::ResetForTest()
{
    // The assignment below resets every field, the wrapper pointer included, so the pointer is
    // saved and put back.
    ISteamWrapper* wrapper = m_pWrapper;
    *this = CSessionProperties();
    m_pWrapper = wrapper;
}

// Hashes the part of a session name that tells the progress: what follows the last " - ", cut at
// "(" or 96 characters, without trailing blanks. "Bob - Act 2 (Hard)" is first cut to "Act 2 " and
// then trimmed to "Act 2". The result 0 stands for no progress text.
int32_t CSessionProperties::GetProgressCode(const char* name)
{
    if (!name || !name[0]) return 0;
    const char* start = name;
    for (const char* found = std::strstr(name, " - "); found; found = std::strstr(found + 1, " - "))
        start = found + 3;
    size_t length = 0;
    while (start[length] && start[length] != '(' && length < 96)
        ++length;
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t'))
        --length;
    // A name such as "Bob - (Hard)" has nothing left to hash and gives 0, as a null or empty name
    // does.
    if (length == 0) return 0;
    return int32_t(Crc32(reinterpret_cast<const uint8_t*>(start), length));
}

int32_t CSessionProperties::GetMemberCount() const
{
    int32_t n = 0;
    for (const SMember& member : m_aMembers)
        n += member.m_bUsed ? 1 : 0;
    return n;
}

// Returns true only when creation starts now. A busy machine keeps the description and one pending
// action, so a later request of any kind replaces the earlier action; Leave then promotes it and
// the idle state calls Host again.
bool CSessionProperties::Host(const CNetGameDesc& desc)
{
    if (m_uState != kIdle)
    {
        // Kept for the idle state; the running action stays what it is.
        m_pending = desc;
        m_uPendingAction = kActionHost;
        return false;
    }
    m_uAction = kActionHost;
    m_bCreatedLobby = true;
    // The description is copied before the lobby exists because PublishKeys later reads the
    // difficulty, game types, name and visibility from m_own.
    m_own.Copy(desc);
    {
        CLobbyLock lock(Wrapper());
        Wrapper().CreateLobby(m_own.m_szName, SessionLimit(), m_own.m_uVisibility);
    }
    m_uState = kCreating;
    m_fTimer = kActionSeconds;
    return true;
}

bool CSessionProperties::Search(bool quickMatch, bool filterLess)
{
    // The flags are stored even when the machine is busy, since the idle state starts a waiting
    // search from these two fields.
    m_bQuickMatch = quickMatch;
    m_bFilterLess = filterLess;
    if (m_uState != kIdle)
    {
        m_uPendingAction = kActionSearch;
        return false;
    }
    m_uAction = kActionSearch;
    StartSearch();
    m_fTimer = kActionSeconds;
    return true;
}

void CSessionProperties::StartSearch()
{
    m_iResultCount = 0;
    m_iSelected = -1;
    const CNetLobbyMgr& lobby = GetNetLobbyMgr();
    const CNetGameDesc& session = GetNetPlayManager().GetGameDesc();
    ISteamWrapper& wrapper = Wrapper();
    // One lock covers the filters and the request, so no other user of the lock can get between
    // them.
    CLobbyLock lock(wrapper);
    // This filter applies even to a filterless search. The key names here must match those in
    // PublishKeys letter for letter.
    wrapper.AddLobbyNumberFilter("NetGroup", kNetGroup);
    const bool typed = m_bQuickMatch && lobby.GetGameType() != 0;
    if (typed) wrapper.AddLobbyNumberFilter("GameType", int32_t(lobby.GetGameType()));
    if (!m_bFilterLess)
    {
        if (lobby.GetDifficulty() != CNetLobbyMgr::kAnyDifficulty)
            wrapper.AddLobbyNumberFilter("Difficulty", int32_t(lobby.GetDifficulty()));
        wrapper.AddLobbyNumberFilter("SubGametype", session.m_uSubGameType);
        const int32_t code = GetProgressCode(session.m_szName);
        // The progress filter needs a quick match with a known game type and a name that yields a
        // code; a code of 0 adds no filter.
        if (typed && code != 0) wrapper.AddLobbyNumberFilter("GameProgress", code);
        wrapper.AddLobbyNumberFilter("MaxPlayers", SessionLimit());
    }
    wrapper.RequestLobbyList();
    m_uState = kSearching;
}

bool CSessionProperties::JoinById(uint64_t lobby)
{
    if (m_uState != kIdle)
    {
        // An id of 0 means the lobby remembered from before, so it must not overwrite the stored
        // one.
        if (lobby != 0) m_uPendingLobby = lobby;
        m_uPendingAction = kActionJoin;
        return false;
    }
    m_uAction = kActionJoin;
    // Only the id and a limit of 4 are known at this point; StepEntering reads the rest from the
    // lobby once it is entered.
    m_pending.Reset();
    m_pending.m_iPlayerLimit = 4;
    m_pending.m_uLobbyId = lobby != 0 ? lobby : m_uPendingLobby;
    m_uPendingLobby = m_pending.m_uLobbyId;
    EnterLobby(m_pending);
    m_fTimer = kActionSeconds;
    return true;
}

// The index counts only valid results: with entries valid, invalid, valid, index 1 picks entry 2.
// An index out of range falls back to the first valid entry, and with none the machine stays in
// kResults.
void CSessionProperties::JoinResult(int32_t visibleIndex)
{
    if (m_uState != kResults) return;
    int32_t chosen = -1, first = -1, visible = 0;
    for (int32_t i = 0; i < m_iResultCount; ++i)
    {
        if (!m_aResults[i].m_uValid) continue;
        if (first < 0) first = i;
        if (visible++ == visibleIndex) chosen = i;
    }
    if (chosen < 0) chosen = first;
    if (chosen < 0) return;
    m_iSelected = chosen;
    EnterLobby(m_aResults[chosen]);
    // StepSearching stopped the timer while the list was on show, so entering the chosen lobby
    // gets a full new period.
    m_fTimer = kActionSeconds;
}

void CSessionProperties::EnterLobby(const CNetGameDesc& desc)
{
    ISteamWrapper& wrapper = Wrapper();
    CLobbyLock lock(wrapper);
    // State 4 is what the waiting states treat as a server failure. It is cleared before joining
    // so that kWaitServer does not fail on an old one.
    if (wrapper.GetServerState() == 4) wrapper.StopGameServer();
    wrapper.JoinLobby(desc.m_uLobbyId);
    m_uState = kEntering;
}

void CSessionProperties::RequestLeave()
{
    // Only a flag is set here: kResults and the in-lobby states act on it, other states carry it
    // along, and kIdle drops it.
    if (m_uAction != kActionNone) m_bLeaveRequest = true;
}

// Takes the hosted lobby off the platform while the state stays kHosting and the game server keeps
// running. With the id at 0, StepInLobby stops syncing members and a later Leave has no lobby left
// to close; clearing m_bCreatedLobby makes a second call do nothing.
void CSessionProperties::CloseHostedLobby()
{
    if (m_uState != kHosting || !m_bCreatedLobby) return;
    {
        CLobbyLock lock(Wrapper());
        Wrapper().LeaveLobby(m_own.m_uLobbyId);
    }
    m_own.m_uLobbyId = 0;
    m_bCreatedLobby = false;
}

// The common way out of every action. It picks the next state by what is still up: a server goes
// to kStoppingServer, a lobby alone is left at once, and with neither the machine heads back to
// idle.
void CSessionProperties::Leave()
{
    // A request made while busy is what the idle state takes up next.
    m_uAction = m_uPendingAction;
    m_uPendingAction = kActionNone;
    m_bLeaveRequest = false;
    CInput& input = GetInput();
    input.SetPrimaryController(input.GetSecondaryController());
    input.ResetPlayerMap();
    GetProfileInfo().DestroyAll();
    GetProfileInfo().RefreshAll();
    // Both tests are needed: the id is stored only once the server is up, while the server state
    // also shows one that is still starting.
    if (m_uServerId == 0 && Wrapper().GetServerState() == 0)
    {
        if (m_own.m_uLobbyId == 0)
            m_uState = kBackToIdle;
        else
            LeaveLobby();
    }
    else
        m_uState = kStoppingServer;
}

void CSessionProperties::LeaveLobby()
{
    {
        CLobbyLock lock(Wrapper());
        Wrapper().LeaveLobby(m_own.m_uLobbyId);
    }
    // The id is cleared only after the platform call that needs it. The member slots are freed one
    // step later, in kClearingMembers.
    m_own.m_uLobbyId = 0;
    m_uState = kClearingMembers;
    m_own.Reset();
}

void CSessionProperties::StopServer()
{
    if (m_uServerId == 0 && Wrapper().GetServerState() == 0) return;
    Wrapper().StopGameServer();
    m_uServerId = 0;
    m_bServer = false;
}

void CSessionProperties::InstallCallbacks()
{
    SetPingReplyHook(OnPeerSession);
    // With the time taken here, the first Step measures from this call instead of counting as zero
    // seconds.
    m_iLastStep = Gap::Core::igTimer::now();
}

// Runs when a peer answers the ping sent by AddMember. The ready mark on the host's slot is what
// kWaitPeer waits for; a user without a slot changes nothing.
void CSessionProperties::OnPeerSession(uint64_t user)
{
    CSessionProperties& self = GetSessionProperties();
    CLobbyLock lock(self.Wrapper());
    for (SMember& member : self.m_aMembers)
        if (member.m_bUsed && member.m_uUserId == user) member.m_bPeerReady = 1;
}

bool CSessionProperties::IsAdmittedMember(uint64_t user) const
{
    bool member = false;
    // This machine's own slot does not count, so the local user is never reported as admitted
    // here.
    for (const SMember& slot : m_aMembers)
        member = member || (slot.m_bUsed && !slot.m_bThisMachine && slot.m_uUserId == user);
    if (!member) return false;
    const CSteamWrapper& steam = GetSteamWrapper();
    // An active client of the game server is admitted without looking at the peer tickets;
    // otherwise the first peer entry with this id decides.
    if (const CGameServer* server = steam.GetGameServer(); server && server->IsClientActive(user))
        return true;
    if (const CP2PAuthSet* peers = steam.GetAuthSet())
        for (int32_t i = 0; i < CP2PAuthSet::kPlayers; ++i)
            if (const CP2PAuthPlayer* peer = peers->GetPlayer(i); peer && peer->GetPeerId() == user)
                return peer->HasReceivedTicket();
    return false;
}

void CSessionProperties::FreeMember(SMember& member)
{
    if (member.m_bThisMachine) m_bMember = false;
    member = SMember();
}

// Gives a lobby member a slot. The index is the place in the platform's record, which can differ
// from the slot number and is what StepInLobby later checks against. A user who already has a slot
// is left as is, and with all slots taken a new one is ignored.
void CSessionProperties::AddMember(uint32_t index, uint64_t user)
{
    SMember* free = nullptr;
    for (SMember& member : m_aMembers)
    {
        // The scan goes on after a free slot is found, because the same user may sit in a later
        // one.
        if (member.m_bUsed && member.m_uUserId == user) return;
        if (!member.m_bUsed && !free) free = &member;
    }
    if (!free) return;
    free->m_bUsed = 1;
    free->m_uUserId = user;
    free->m_uIndex = index;
    ISteamWrapper& wrapper = Wrapper();
    // This machine needs no ping to itself and is ready at once.
    if (user == wrapper.GetUserId())
    {
        free->m_bThisMachine = 1;
        free->m_bPeerReady = 1;
        m_bMember = true;
        return;
    }
    free->m_bPeerReady = 0;
    const uint32_t ping = CSteamWrapper::kPeerPing;
    free->m_bPacketSent = wrapper.SendPacket(user, &ping, 4, 0, true) ? 1 : 0;
    // The peer's ticket exchange: the host admits it only once its ticket was accepted.
    if (!m_pWrapper)
        if (CP2PAuthSet* peers = GetSteamWrapper().GetAuthSet())
            peers->StartAuthPlayer(int32_t(free - m_aMembers), user, true);
}

// Rebuilds the slots from nothing on entering a lobby, so every peer is pinged afresh and has to
// answer again.
void CSessionProperties::RefreshMembers(uint64_t lobby)
{
    SLobbyRecord* record = Wrapper().FindLobby(lobby);
    if (!record) return;
    // StepInLobby compares the members only when this flag is set, so clearing it marks the
    // current list as taken.
    record->m_bMembersValid = 0;
    for (SMember& member : m_aMembers)
        if (member.m_bUsed) FreeMember(member);
    m_iHostMember = -1;
    for (uint32_t i = 0; i < uint32_t(SLobbyRecord::kMembers); ++i)
        if (record->m_members[i].m_bPresent) AddMember(i, record->m_members[i].m_uId);
    // The owner is looked up after the slots are filled, since m_iHostMember is a slot number. It
    // stays -1 when the owner has no slot.
    const uint64_t owner = Wrapper().GetLobbyOwner(lobby);
    for (int32_t i = 0; i < kMembers; ++i)
        if (m_aMembers[i].m_bUsed && m_aMembers[i].m_uUserId == owner) m_iHostMember = i;
}

// Changes only the id and the player count of m_own, so the properties that Host stored survive
// until PublishKeys sends them.
void CSessionProperties::ReadLobbyInfo(uint64_t lobby)
{
    SLobbyRecord* record = Wrapper().FindLobby(lobby);
    if (!record) return;
    m_own.m_uLobbyId = record->m_uLobbyId;
    uint8_t present = 0;
    for (uint32_t i = 0; i < record->m_uMemberLimit && i < uint32_t(SLobbyRecord::kMembers); ++i)
        present += record->m_members[i].m_bPresent ? 1 : 0;
    m_own.m_uPlayerCount = present;
}

// Publishes what searchers filter on and what StepSearching and StepEntering read back. A key
// renamed or added here has to change there as well.
void CSessionProperties::PublishKeys()
{
    ISteamWrapper& wrapper = Wrapper();
    wrapper.SetLobbyNumber("NetGroup", kNetGroup);
    wrapper.SetLobbyNumber("Difficulty", m_own.m_uDifficulty);
    wrapper.SetLobbyNumber("GameType", m_own.m_uGameType);
    wrapper.SetLobbyNumber("SubGametype", m_own.m_uSubGameType);
    wrapper.SetLobbyNumber("SavedGame", GetNetLobbyMgr().HasResultBuffer() ? 1 : 0);
    wrapper.SetLobbyNumber("GameProgress", GetProgressCode(m_own.m_szName));
    wrapper.SetLobbyNumber("MaxPlayers", SessionLimit());
    wrapper.SetLobbyNumber("Visibility", m_own.m_uVisibility);
    wrapper.SetLobbyType(m_own.m_uVisibility);
}

void CSessionProperties::ReportJoin(bool success)
{
    if (!success)
    {
        ShowFailure(m_uAction == kActionJoin ? 10040 : 10041);
        return;
    }
    // The steps below are for a join by id only; a successful join from a search needs nothing
    // more from this method.
    if (m_uAction != kActionJoin) return;
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    GetNetPlayManager().StartSession();
    lobby.Start();
    lobby.SetEventCallback(nullptr, nullptr);
    GetNetManager().SetFlag(1);
    GetNetPlayManager().SetOptionFlags(2);
    lobby.StartTick();
    CPopupDialog& popup = GetPopupDialog();
    const char* waiting = GetStrings().Get(10018);
    // The popup closes only if layer 1 still shows the waiting text, so another message that has
    // taken its place stays open.
    if (popup.IsLayerOpen(1) && popup.SetLayer(1) && waiting && std::strcmp(popup.GetText(), waiting) == 0)
        popup.Close(1);
}

void CSessionProperties::Step()
{
    const int64_t now = Gap::Core::igTimer::now();
    // The timer difference is scaled from nanoseconds as a double before it is narrowed to float.
    // Without an earlier time the step counts as zero seconds.
    const float elapsed = m_iLastStep < 0 ? 0.0f : float(double(now - m_iLastStep) * 1e-9);
    m_iLastStep = now;
    StepWith(elapsed);
}

// Only the state changes, so the popup and the leaving happen in the next step, after the caller's
// lock has been released.
void CSessionProperties::Fail(uint32_t failedState)
{
    m_uState = failedState;
}

void CSessionProperties::StepWith(float elapsed)
{
    // A call that comes in while a step is running returns without effect. Each path through the
    // switch must reach the decrement at the end; a return inside it would block all later steps.
    if (++m_uDepth != 1)
    {
        --m_uDepth;
        return;
    }
    // A timeout found in one step becomes an error in the next, where it takes the same way out as
    // other errors.
    if (m_bTimerExpired)
    {
        m_bError = true;
        m_bTimerExpired = false;
    }
    if (m_fTimer > 0.0f)
    {
        // The action values equal the states they aim for: hosting is 3 in both enums, so the
        // timer runs in states 1 and 2 and stops in 3. Renumbering either enum would break this
        // and the places that set the state from the action.
        if (m_uState != m_uAction && m_uAction != kActionNone)
        {
            m_fTimer -= elapsed;
            if (m_fTimer <= 0.0f) m_bTimerExpired = true;
        }
        else
            m_fTimer = 0.0f;
    }
    if (m_bError)
    {
        m_bError = false;
        GetX64Notifications().RequestOfflineTransition();
        // Leave sets a new state, and the switch below already works on that state in this same
        // step.
        Leave();
    }
    ISteamWrapper& wrapper = Wrapper();
    switch (m_uState)
    {
    // Starts whatever Leave promoted from the pending slot. Host and Search accept the call
    // because the state is kIdle here.
    case kIdle:
        m_bLeaveRequest = false;
        if (m_uAction == kActionHost)
            Host(m_pending);
        else if (m_uAction == kActionSearch)
            Search(m_bQuickMatch, m_bFilterLess);
        else if (m_uAction == kActionJoin)
        {
            m_pending.Reset();
            m_pending.m_iPlayerLimit = 4;
            m_pending.m_uLobbyId = m_uPendingLobby;
            EnterLobby(m_pending);
            m_fTimer = kActionSeconds;
        }
        break;
    case kCreating:
    {
        CLobbyLock lock(wrapper);
        const uint32_t lobbyState = wrapper.GetLobbyState();
        if (lobbyState == 5)
            m_bError = true;
        else if (lobbyState == 4)
        {
            const uint64_t id = wrapper.GetCurrentLobbyId();
            ReadLobbyInfo(id);
            RefreshMembers(id);
            PublishKeys();
            m_uState = kStartingServer;
            // The server is started only after the keys are published, and kStartingServer then
            // polls it.
            wrapper.StartGameServer();
        }
        break;
    }
    case kStartingServer:
    {
        CLobbyLock lock(wrapper);
        const uint32_t server = wrapper.GetServerState();
        if (server == 4)
            m_bError = true;
        else if (server == 3)
        {
            m_uServerId = wrapper.GetServerSteamId();
            m_own.m_uHostAddress = wrapper.GetUserId();
            m_own.m_uHostPort = 0;
            m_bServer = true;
            m_uState = m_uAction;
        }
        break;
    }
    case kHosting:
    case kInSearchedLobby:
    case kInLobbyById:
        StepInLobby();
        break;
    case kSearching:
        StepSearching();
        break;
    case kResults:
        if (m_bLeaveRequest) Leave();
        break;
    case kEntering:
        StepEntering();
        break;
    case kWaitServer:
    {
        CLobbyLock lock(wrapper);
        const uint32_t server = wrapper.GetServerState();
        // For a joiner, state 0 is a failure as well, whereas the host's kStartingServer simply
        // keeps waiting on it.
        if (server == 4 || server == 0)
            Fail(kFailed);
        else if (server == 3)
        {
            m_uServerId = wrapper.GetServerSteamId();
            // The host is addressed by platform user id, with port 0; without a known host slot
            // the address is 0 until kWaitPeer fills it in.
            m_own.m_uHostAddress = m_iHostMember >= 0 ? m_aMembers[m_iHostMember].m_uUserId : 0;
            m_own.m_uHostPort = 0;
            m_bServer = true;
            m_uState = kWaitPeer;
        }
        break;
    }
    case kWaitPeer:
    {
        CLobbyLock lock(wrapper);
        const uint32_t server = wrapper.GetServerState();
        if (server == 4 || server == 0)
            Fail(kFailed);
        else if (m_iHostMember >= 0 && m_aMembers[m_iHostMember].m_bPeerReady)
        {
            m_own.m_uHostAddress = m_aMembers[m_iHostMember].m_uUserId;
            m_own.m_uHostPort = 0;
            m_uState = kHandOver;
        }
        break;
    }
    case kHandOver:
    {
        const uint32_t server = wrapper.GetServerState();
        if (server == 4 || server == 0)
        {
            Fail(kFailed);
            break;
        }
        // A join by id comes without the online screens: the session and the lobby
        // manager start here, so the connection has a module to go over.
        if (m_uAction == kActionJoin)
        {
            GetNetPlayManager().StartSession();
            GetNetLobbyMgr().Start();
        }
        GetNetLobbyMgr().ConnectToSession(m_own);
        ReportJoin(true);
        // The action's value is the in-lobby state it leads to, 10 after a search or 11 after a
        // join by id, which also ends the timer.
        m_uState = m_uAction;
        break;
    }
    case kStoppingServer:
        StopServer();
        // The id can already be 0 here, for instance after CloseHostedLobby, and then there is no
        // lobby to leave.
        if (m_own.m_uLobbyId == 0)
            m_uState = kBackToIdle;
        else
            LeaveLobby();
        break;
    case kClearingMembers:
        for (SMember& member : m_aMembers)
            if (member.m_bUsed) FreeMember(member);
        m_iHostMember = -1;
        m_uState = kBackToIdle;
        break;
    case kNothingFound:
        // The report comes before Leave because it picks its text by m_uAction, which Leave
        // overwrites.
        ReportJoin(false);
        Leave();
        break;
    case kBackToIdle:
        m_uState = kIdle;
        break;
    case kFailed:
        ShowFailure(10030);
        Leave();
        break;
    case kFailedJoined:
        // The connection was already handed over, so while online the local player is dropped from
        // the session; when no longer online, the error path makes the offline transition instead.
        if (GetNetManager().GetStatus() != CNetManager::kStatusOnline)
            m_bError = true;
        else
        {
            CNetPlayManager& session = GetNetPlayManager();
            if (CNetPlayer* local = session.GetLocalPlayer(true))
                session.DropPlayer(local, 4300, 4301, 4359, false);
            Leave();
        }
        break;
    default:
        break;
    }
    --m_uDepth;
}

void CSessionProperties::StepInLobby()
{
    if (m_bLeaveRequest)
    {
        Leave();
        return;
    }
    ISteamWrapper& wrapper = Wrapper();
    CLobbyLock lock(wrapper);
    const uint32_t server = wrapper.GetServerState();
    if (wrapper.GetLobbyState() == 5 || server == 4 || server == 0)
    {
        // A host gets the plain failure message, while a joiner already has a running session that
        // must be ended.
        Fail(m_uState == kHosting ? kFailed : kFailedJoined);
        return;
    }
    if (m_own.m_uLobbyId == 0) return;
    SLobbyRecord* record = wrapper.FindLobby(m_own.m_uLobbyId);
    if (!record || !record->m_bMembersValid) return;
    record->m_bMembersValid = 0;
    // Members who left are freed before new ones are added, which makes room in the four slots.
    // Those who stayed keep their slot and ready mark and are not pinged again.
    for (SMember& member : m_aMembers)
    {
        if (!member.m_bUsed) continue;
        // The id is compared too, because another user may have taken the same place in the
        // record: if B replaces A at index 2, A is freed here and B added below.
        const bool present = member.m_uIndex < uint32_t(SLobbyRecord::kMembers) &&
                             record->m_members[member.m_uIndex].m_bPresent &&
                             record->m_members[member.m_uIndex].m_uId == member.m_uUserId;
        if (!present) FreeMember(member);
    }
    for (uint32_t i = 0; i < uint32_t(SLobbyRecord::kMembers); ++i)
        if (record->m_members[i].m_bPresent) AddMember(i, record->m_members[i].m_uId);
}

void CSessionProperties::StepSearching()
{
    ISteamWrapper& wrapper = Wrapper();
    CLobbyLock lock(wrapper);
    if (wrapper.GetLobbyState() == 5)
    {
        m_bError = true;
        return;
    }
    if (wrapper.GetLobbyState() != 3 || !wrapper.TakeLobbyListChanged()) return;
    const uint32_t count = wrapper.GetLobbyCount();
    m_iResultCount = 0;
    const uint64_t self = wrapper.GetUserId();
    for (uint32_t i = 0; i < count && m_iResultCount < kMaxResults; ++i)
    {
        SLobbyRecord* record = wrapper.GetLobbyByIndex(i);
        if (!record) continue;
        record->m_bMembersValid = 0;
        // Each lobby is written straight into the next free entry, and the count moves on only at
        // the end, so a lobby skipped on the way leaves its entry to the next one.
        CNetGameDesc& result = m_aResults[m_iResultCount];
        result.Reset();
        const uint64_t id = record->m_uLobbyId;
        const int32_t members = wrapper.GetLobbyMemberCount(i);
        if (members <= 0 || wrapper.GetLobbyOwner(id) == self) continue;
        int32_t difficulty = 1, type = 0, sub = 0, saved = 0;
        wrapper.GetLobbyNumber(id, "Difficulty", &difficulty);
        wrapper.GetLobbyNumber(id, "GameType", &type);
        wrapper.GetLobbyNumber(id, "SubGametype", &sub);
        wrapper.GetLobbyNumber(id, "SavedGame", &saved);
        // Numbers from another machine's lobby: a game type this program does not know
        // drops the lobby, an unknown difficulty reads as the normal one.
        if (type != 1 && type != 2 && type != 4) continue;
        if (difficulty < 0 || difficulty > 2) difficulty = 1;
        result.m_uLobbyId = id;
        result.m_uRankingKey = 0;
        result.m_uValid = 1;
        result.m_uDifficulty = uint8_t(difficulty);
        result.m_uGameType = uint8_t(type);
        result.m_uSubGameType = sub != 0 ? 1 : 0;
        result.m_uSavedGame = saved > 0 ? 1 : 0;
        CopyName(result.m_szName, sizeof(result.m_szName), record->m_szName);
        result.m_iPlayerLimit = int8_t(record->m_uMemberLimit <= 4 ? record->m_uMemberLimit : 4);
        result.m_uPlayerCount = uint8_t(members <= 4 ? members : 4);
        ++m_iResultCount;
    }
    if (m_iResultCount == 0)
    {
        m_uState = kNothingFound;
        return;
    }
    if (m_bQuickMatch)
    {
        m_iSelected = 0;
        for (int32_t i = 1; i < m_iResultCount; ++i)
        {
            const uint32_t key = m_aResults[i].m_uRankingKey;
            // The lowest key above 0 wins and 0 counts as unranked: keys 0, 7, 3 select entry 1
            // and then entry 2. Entries filled above carry 0, so the first one found is taken.
            if (key != 0 &&
                (m_aResults[m_iSelected].m_uRankingKey == 0 || key < m_aResults[m_iSelected].m_uRankingKey))
                m_iSelected = i;
        }
        EnterLobby(m_aResults[m_iSelected]);
        return;
    }
    GetNetLobbyMgr().DeliverSearchResults(m_aResults, m_iResultCount);
    m_uState = kResults;
    // The player may look at the list for as long as they like; JoinResult starts the timer again.
    m_fTimer = 0.0f;
}

void CSessionProperties::StepEntering()
{
    ISteamWrapper& wrapper = Wrapper();
    CLobbyLock lock(wrapper);
    const uint32_t lobbyState = wrapper.GetLobbyState();
    if (lobbyState == 5)
    {
        Fail(kFailed);
        return;
    }
    if (lobbyState != 4) return;
    // A join by id looks for the lobby it asked for, a search for the one the wrapper is now in.
    // If the record is not there yet, the state stays and the next step tries again.
    const uint64_t id = m_uAction == kActionJoin ? m_pending.m_uLobbyId : wrapper.GetCurrentLobbyId();
    SLobbyRecord* record = wrapper.FindLobby(id);
    if (!record) return;
    // The reset must come before ReadLobbyInfo, which fills in the id and player count.
    m_own.Reset();
    ReadLobbyInfo(id);
    RefreshMembers(id);
    int32_t difficulty = 1, type = 1, sub = 0, visibility = 0, maxPlayers = 0, saved = 0;
    wrapper.GetCurrentLobbyNumber("Difficulty", &difficulty);
    // A joiner's session says, as the games list did, that the lobby plays a saved game.
    wrapper.GetCurrentLobbyNumber("SavedGame", &saved);
    wrapper.GetCurrentLobbyNumber("GameType", &type);
    wrapper.GetCurrentLobbyNumber("SubGametype", &sub);
    wrapper.GetCurrentLobbyNumber("Visibility", &visibility);
    wrapper.GetCurrentLobbyNumber("MaxPlayers", &maxPlayers);
    if (difficulty < 0 || difficulty > 2) difficulty = 1;
    // The lobby is already entered, so an unknown game type falls back to 1 here, where the search
    // list would have dropped it.
    if (type != 1 && type != 2 && type != 4) type = 1;
    m_own.m_uDifficulty = uint8_t(difficulty);
    m_own.m_uGameType = uint8_t(type);
    m_own.m_uSubGameType = sub != 0 ? 1 : 0;
    m_own.m_uSavedGame = saved > 0 ? 1 : 0;
    // The value has to fit a byte: 300 becomes 0 instead of wrapping to 44.
    m_own.m_uVisibility = uint8_t(visibility >= 0 && visibility <= 255 ? visibility : 0);
    m_own.m_iPlayerLimit = int8_t(record->m_uMemberLimit <= 4 ? record->m_uMemberLimit : 4);
    CopyName(m_own.m_szName, sizeof(m_own.m_szName), record->m_szName);
    m_uState = kWaitServer;
}
