// The platform wrapper's lobbies: create, join, leave and browse, the lobby records and
// their members, lobby data keys, the connect text of the rich presence, and the lobby
// step that finds the lobby's game server.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "online/net/GameServer.h"
#include "online/platform/SteamWrapper.h"

namespace
{
// Copies at most size - 1 bytes and terminates the result: "Lobby" into 4 bytes gives "Lob". A
// null text gives an empty string; a null or zero-sized target is left alone.
void CopyCut(char* out, size_t size, const char* text)
{
    if (!out || size == 0) return;
    const size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) memcpy(out, text, n);
    out[n] = 0;
}

// Every value other than 1 and 2, negative ones included, means a public lobby.
int32_t LobbyTypeOf(int32_t visibility)
{
    if (visibility == 1) return k_ELobbyTypeFriendsOnly;
    if (visibility == 2) return k_ELobbyTypePrivate;
    return k_ELobbyTypePublic;
}

// Holds the wrapper's lock for a scope.
class CHold
{
  public:
    // Holds nest: CreateLobby keeps one while LeaveCurrentLobby and SetLobbyState take their own,
    // so Lock must allow the same thread to enter again. Early returns release it through the
    // destructor.
    explicit CHold(CSteamWrapper& wrapper) : m_wrapper(wrapper) { m_wrapper.Lock(); }
    ~CHold() { m_wrapper.Unlock(); }
    // A copy would unlock a second time for a single Lock.
    CHold(const CHold&) = delete;
    CHold& operator=(const CHold&) = delete;

  private:
    CSteamWrapper& m_wrapper;
};
} // namespace

// As the code uses them: 0 no lobby activity, 1 create sent, 2 join sent, 3 list requested, 4 in a
// lobby, 5 failed.
void CSteamWrapper::SetLobbyState(uint32_t state)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    // The time marks the entry into a state; setting the same state again does not restart the
    // time-out that RunLobbyFrame measures from it.
    if (state != m_uLobbyState) m_uLobbyStateTime = m_uMilliseconds;
    m_uLobbyState = state;
}

uint32_t CSteamWrapper::GetLobbyState()
{
    if (!m_bInitialised) return 0;
    CHold hold(*this);
    return m_uLobbyState;
}

// Gives null when the array is full, which callers must expect. The pointer names a slot in the
// array, not a lobby: after RemoveRecord or a new list the same slot can hold another one.
SLobbyRecord* CSteamWrapper::AddRecord(uint64_t lobby)
{
    if (m_uRecordCount >= kMaxLobbyRecords) return nullptr;
    SLobbyRecord& record = m_records[m_uRecordCount++];
    // Lists are emptied by zeroing the count alone, so the slot may still hold an earlier lobby's
    // name and members.
    record = SLobbyRecord{};
    record.m_uLobbyId = lobby;
    return &record;
}

void CSteamWrapper::RemoveRecord(SLobbyRecord* record)
{
    const uint32_t index = uint32_t(record - m_records);
    if (index >= m_uRecordCount) return;
    // Closes the gap and keeps the order: removing index 1 of 4 moves 2 to 1 and 3 to 2. Pointers
    // to later records then name their neighbour.
    for (uint32_t i = index + 1; i < m_uRecordCount; ++i)
        m_records[i - 1] = m_records[i];
    --m_uRecordCount;
}

void CSteamWrapper::LeaveCurrentLobby()
{
    // Ends a running search first, so its answer cannot refill the records emptied below.
    if (IsSearchingLobbies()) StopLobbySearch();
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    if (m_uLobbyState == 5)
    {
        if (matchmaking && m_uCurrentLobby) matchmaking->LeaveLobby(m_uCurrentLobby);
        m_uCurrentLobby = 0;
        SetLobbyState(0);
    }
    m_uRecordCount = 0;
}

void CSteamWrapper::CreateLobby(const char* name, int32_t maxMembers, int32_t visibility)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    LeaveCurrentLobby();
    // Kept in the wrapper because the lobby is named only when OnLobbyCreated runs, after the
    // caller's text may be gone.
    CopyCut(m_szLobbyName, sizeof(m_szLobbyName), name);
    // One create at a time. A call made while another is unanswered sends nothing, but it has
    // already emptied the records and replaced the name that the pending answer will use.
    if (m_createdResult.IsActive()) return;
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    if (!matchmaking) return;
    // Remembered beyond the call: PublishConnectPresence reads it to decide whether the lobby may
    // be shown.
    m_uLobbyType = uint32_t(LobbyTypeOf(visibility));
    const SteamAPICall_t call = matchmaking->CreateLobby(int32_t(m_uLobbyType), maxMembers);
    m_createdResult.Set(call, this, &CSteamWrapper::OnLobbyCreated);
    SetLobbyState(1);
}

void CSteamWrapper::OnLobbyCreated(const LobbyCreated_t* result, bool)
{
    CHold hold(*this);
    // An answer counts only while the create is still awaited.
    if (m_uLobbyState != 1) return;
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    // Result 1 is Steam's OK code.
    if (result->m_eResult != 1 || !matchmaking)
    {
        SetLobbyState(5);
        return;
    }
    // A full array only costs the record and the published name; the lobby still becomes the
    // current one below.
    SLobbyRecord* record = AddRecord(result->m_ulSteamIDLobby);
    if (record)
    {
        // LeaveLobby drops a record with this mark, while one that came from a list stays.
        record->m_bCreatedHere = 1;
        record->m_uMemberLimit = uint32_t(matchmaking->GetLobbyMemberLimit(result->m_ulSteamIDLobby));
        if (m_szLobbyName[0])
            CopyCut(record->m_szName, sizeof(record->m_szName), m_szLobbyName);
        else
        {
            const char* persona = GetPersonaName();
            snprintf(record->m_szName, sizeof(record->m_szName), "%s's lobby", persona ? persona : "");
        }
        // Other clients read this key for their lists, in OnLobbyMatchList.
        matchmaking->SetLobbyData(result->m_ulSteamIDLobby, "name", record->m_szName);
        RefreshLobbyMembers(*record);
    }
    m_bLobbyDataChanged = true;
    m_uCurrentLobby = result->m_ulSteamIDLobby;
    SetLobbyState(4);
    // Leaves finding the game server to RunLobbyFrame, which may need many frames for it.
    m_bServerSetupPending = true;
}

void CSteamWrapper::JoinLobby(uint64_t lobby)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    // One join at a time; a second request is ignored until the first is answered or cancelled.
    // The records are kept, so a lobby picked from the list finds its record again on entry.
    if (!matchmaking || m_enteredResult.IsActive()) return;
    m_enteredResult.Set(matchmaking->JoinLobby(lobby), this, &CSteamWrapper::OnLobbyEntered);
    // Entering state 2 starts the time-out that RunLobbyFrame checks.
    SetLobbyState(2);
}

void CSteamWrapper::OnLobbyEntered(const LobbyEnter_t* result, bool)
{
    CHold hold(*this);
    if (m_uLobbyState != 2) return;
    // Response 1 is Steam's success code for entering; anything else ends in state 5.
    if (result->m_EChatRoomEnterResponse != 1)
    {
        SetLobbyState(5);
        return;
    }
    m_uCurrentLobby = result->m_ulSteamIDLobby;
    // A lobby entered by its id alone (no list named it) gets its record here: its data
    // may have come before the entry was answered.
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    SLobbyRecord* record = FindLobby(m_uCurrentLobby);
    // AddRecord gives null when the array is full; the entry then still succeeds, only without a
    // record.
    if (!record && matchmaking && (record = AddRecord(m_uCurrentLobby)) != nullptr)
    {
        record->m_uMemberLimit = uint32_t(matchmaking->GetLobbyMemberLimit(m_uCurrentLobby));
        const char* name = matchmaking->GetLobbyData(m_uCurrentLobby, "name");
        if (name && *name) CopyCut(record->m_szName, sizeof(record->m_szName), name);
        m_bLobbyDataChanged = true;
    }
    if (record) RefreshLobbyMembers(*record);
    SetLobbyState(4);
    m_bServerSetupPending = true;
}

void CSteamWrapper::LeaveLobby(uint64_t lobby)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    // The current lobby is left on the platform even when a list request emptied the
    // records; any other lobby only when it has a record.
    SLobbyRecord* record = FindLobby(lobby);
    if (!record && (lobby == 0 || lobby != m_uCurrentLobby)) return;
    if (ISteamMatchmaking* matchmaking = SteamMatchmaking()) matchmaking->LeaveLobby(lobby);
    // A record from a list stays, so the lobby can still be shown and joined again.
    if (record && record->m_bCreatedHere) RemoveRecord(record);
    m_uCurrentLobby = 0;
    SetLobbyState(0);
}

// Steam applies filters to the next list request only, so they have to be added before each
// RequestLobbyList.
void CSteamWrapper::AddLobbyStringFilter(const char* key, const char* value)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    if (ISteamMatchmaking* matchmaking = SteamMatchmaking())
        matchmaking->AddRequestLobbyListStringFilter(key, value, k_ELobbyComparisonEqual);
}

void CSteamWrapper::AddLobbyNumberFilter(const char* key, int32_t value)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    if (ISteamMatchmaking* matchmaking = SteamMatchmaking())
        matchmaking->AddRequestLobbyListNumericalFilter(key, value, k_ELobbyComparisonEqual);
}

void CSteamWrapper::RequestLobbyList()
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    LeaveCurrentLobby();
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    // LeaveCurrentLobby has just stopped a search still in state 3 and cleared this flag, so
    // asking again restarts the search. The flag is still set here only when the state left 3
    // before the answer came.
    if (m_bListInFlight || !matchmaking) return;
    m_bListInFlight = true;
    // Forgets earlier changes, so the next true from TakeLobbyListChanged belongs to this request.
    m_bLobbyDataChanged = false;
    m_bSearchCancelled = false;
    m_listResult.Set(matchmaking->RequestLobbyList(), this, &CSteamWrapper::OnLobbyMatchList);
    SetLobbyState(3);
}

void CSteamWrapper::OnLobbyMatchList(const LobbyMatchList_t* result, bool)
{
    CHold hold(*this);
    // Leaves the records alone when the search was stopped.
    if (m_bSearchCancelled) return;
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    // The answer replaces the list instead of adding to it. The state stays 3, so
    // IsSearchingLobbies remains true after the results are in.
    m_uRecordCount = 0;
    m_bListInFlight = false;
    for (uint32_t i = 0; matchmaking && i < result->m_nLobbiesMatching; ++i)
    {
        const uint64_t lobby = matchmaking->GetLobbyByIndex(int32_t(i));
        SLobbyRecord* record = AddRecord(lobby);
        // Matches beyond the array's capacity are dropped.
        if (!record) break;
        record->m_uMemberLimit = uint32_t(matchmaking->GetLobbyMemberLimit(lobby));
        const char* name = matchmaking->GetLobbyData(lobby, "name");
        if (name && *name)
            CopyCut(record->m_szName, sizeof(record->m_szName), name);
        else
        {
            // The name is not known yet: the data is requested and OnLobbyDataUpdate later
            // replaces the placeholder. That shows the low 32 bits of the id as a signed number,
            // so a low half of 0xFFFFFFFF reads "Lobby -1".
            matchmaking->RequestLobbyData(lobby);
            snprintf(record->m_szName, sizeof(record->m_szName), "Lobby %d", int32_t(uint32_t(lobby)));
        }
    }
    // Set for an empty result too, so a polling caller learns that the search has been answered.
    m_bLobbyDataChanged = true;
}

void CSteamWrapper::StopLobbySearch()
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    // Does nothing outside state 3, so a late stop cannot disturb a join or a lobby already
    // entered.
    if (m_uLobbyState != 3) return;
    m_bSearchCancelled = true;
    m_bListInFlight = false;
    m_listResult.Cancel();
    SetLobbyState(0);
}

bool CSteamWrapper::IsSearchingLobbies()
{
    if (!m_bInitialised) return false;
    CHold hold(*this);
    return m_uLobbyState == 3 && !m_bSearchCancelled;
}

bool CSteamWrapper::TakeLobbyListChanged()
{
    if (!m_bInitialised) return false;
    CHold hold(*this);
    // Read and cleared under one hold, so a change arriving in between is not lost. Each change is
    // reported once, which suits a single polling caller.
    const bool changed = m_bLobbyDataChanged;
    m_bLobbyDataChanged = false;
    return changed;
}

uint32_t CSteamWrapper::GetLobbyCount()
{
    if (!m_bInitialised) return 0;
    CHold hold(*this);
    return m_uRecordCount;
}

// The hold taken here ends on return. A caller that goes on using the pointer needs its own hold
// around both, as the callbacks here do.
SLobbyRecord* CSteamWrapper::FindLobby(uint64_t lobby)
{
    if (!m_bInitialised) return nullptr;
    CHold hold(*this);
    for (uint32_t i = 0; i < m_uRecordCount; ++i)
        if (m_records[i].m_uLobbyId == lobby) return &m_records[i];
    return nullptr;
}

SLobbyRecord* CSteamWrapper::GetLobbyByIndex(uint32_t index)
{
    if (!m_bInitialised) return nullptr;
    CHold hold(*this);
    return index < m_uRecordCount ? &m_records[index] : nullptr;
}

int32_t CSteamWrapper::GetLobbyMemberCount(uint32_t index)
{
    if (!m_bInitialised) return 0;
    CHold hold(*this);
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    // Asks the platform for the current number instead of counting the record's members, which
    // stop at kMembers.
    return matchmaking && index < m_uRecordCount
               ? matchmaking->GetNumLobbyMembers(m_records[index].m_uLobbyId)
               : 0;
}

uint64_t CSteamWrapper::GetLobbyOwner(uint64_t lobby)
{
    ISteamMatchmaking* matchmaking = m_bInitialised ? SteamMatchmaking() : nullptr;
    return matchmaking ? matchmaking->GetLobbyOwner(lobby) : 0;
}

uint64_t CSteamWrapper::GetCurrentLobbyId()
{
    if (!m_bInitialised) return 0;
    CHold hold(*this);
    return m_uCurrentLobby;
}

SLobbyRecord* CSteamWrapper::GetCurrentLobby()
{
    if (!m_bInitialised) return nullptr;
    CHold hold(*this);
    // Null has two meanings: no current lobby, or a current one whose record is gone, for instance
    // after the list was emptied.
    return m_uCurrentLobby ? FindLobby(m_uCurrentLobby) : nullptr;
}

bool CSteamWrapper::SetLobbyString(const char* key, const char* value)
{
    if (!m_bInitialised) return false;
    CHold hold(*this);
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    return matchmaking && matchmaking->SetLobbyData(m_uCurrentLobby, key, value);
}

bool CSteamWrapper::SetLobbyNumber(const char* key, int32_t value)
{
    char text[256] = {};
    // Numbers travel as decimal text, -12 as "-12", and GetLobbyNumber turns them back.
    snprintf(text, sizeof(text), "%d", value);
    return SetLobbyString(key, text);
}

bool CSteamWrapper::GetLobbyString(uint64_t lobby, const char* key, char* out, uint32_t size)
{
    if (!m_bInitialised) return false;
    CHold hold(*this);
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    const char* value = matchmaking ? matchmaking->GetLobbyData(lobby, key) : nullptr;
    // Steam answers an unset key with an empty string, so true does not prove that the key exists.
    if (!value) return false;
    CopyCut(out, size, value);
    return true;
}

bool CSteamWrapper::GetLobbyNumber(uint64_t lobby, const char* key, int32_t* out)
{
    if (!m_bInitialised) return false;
    CHold hold(*this);
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    if (!matchmaking) return false;
    const char* value = matchmaking->GetLobbyData(lobby, key);
    // A missing or non-numeric value reads as 0 and "12abc" as 12; the result is still true.
    if (out) *out = value ? int32_t(strtol(value, nullptr, 10)) : 0;
    return true;
}

bool CSteamWrapper::GetCurrentLobbyString(const char* key, char* out, uint32_t size)
{
    // Takes the id under one hold and reads the data under another, so the answer belongs to the
    // lobby that was current at the first step.
    return GetLobbyString(GetCurrentLobbyId(), key, out, size);
}

bool CSteamWrapper::GetCurrentLobbyNumber(const char* key, int32_t* out)
{
    return GetLobbyNumber(GetCurrentLobbyId(), key, out);
}

void CSteamWrapper::SetLobbyType(int32_t visibility)
{
    if (!m_bInitialised) return;
    CHold hold(*this);
    // Stored even when the platform interface is absent.
    m_uLobbyType = uint32_t(LobbyTypeOf(visibility));
    if (ISteamMatchmaking* matchmaking = SteamMatchmaking())
        matchmaking->SetLobbyType(m_uCurrentLobby, int32_t(m_uLobbyType));
}

void CSteamWrapper::RefreshLobbyMembers(SLobbyRecord& record)
{
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    ISteamFriends* friends = SteamFriends();
    // Wipes every place first; otherwise members who left would remain behind a shorter list.
    for (SLobbyMember& member : record.m_members)
    {
        member.m_bPresent = 0;
        member.m_uId = 0;
        member.m_szName[0] = 0;
    }
    const int32_t count = matchmaking ? matchmaking->GetNumLobbyMembers(record.m_uLobbyId) : 0;
    // Members beyond kMembers are ignored.
    for (int32_t i = 0; i < count && i < SLobbyRecord::kMembers; ++i)
    {
        SLobbyMember& member = record.m_members[i];
        member.m_bPresent = 1;
        member.m_uId = matchmaking->GetLobbyMemberByIndex(record.m_uLobbyId, i);
        const char* name = friends ? friends->GetFriendPersonaName(member.m_uId) : nullptr;
        // A name not known yet stays empty; OnPersonaStateChange refreshes the record when the
        // name arrives.
        if (name && *name) CopyCut(member.m_szName, sizeof(member.m_szName), name);
    }
    record.m_bMembersValid = 1;
}

void CSteamWrapper::OnLobbyDataUpdate(const LobbyDataUpdate_t* event)
{
    CHold hold(*this);
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    if (!matchmaking) return;
    const uint64_t lobby = event->m_ulSteamIDLobby;
    const char* name = matchmaking->GetLobbyData(lobby, "name");
    SLobbyRecord* record = FindLobby(lobby);
    if (record)
    {
        // An empty name keeps the one already shown, such as the "Lobby" placeholder.
        if (name && *name)
        {
            CopyCut(record->m_szName, sizeof(record->m_szName), name);
            m_bLobbyDataChanged = true;
        }
    }
    else if (lobby && lobby == m_uCurrentLobby && (record = AddRecord(lobby)) != nullptr)
    {
        // The current lobby has lost its record, so it is built anew; updates for other unlisted
        // lobbies are ignored.
        record->m_uMemberLimit = uint32_t(matchmaking->GetLobbyMemberLimit(lobby));
        if (name && *name) CopyCut(record->m_szName, sizeof(record->m_szName), name);
        m_bLobbyDataChanged = true;
    }
    if (record) RefreshLobbyMembers(*record);
}

void CSteamWrapper::OnLobbyChatUpdate(const LobbyChatUpdate_t* event)
{
    CHold hold(*this);
    // Someone entered or left: the whole member table is rebuilt instead of applying the single
    // change.
    if (SLobbyRecord* record = FindLobby(event->m_ulSteamIDLobby)) RefreshLobbyMembers(*record);
}

void CSteamWrapper::OnPersonaStateChange(const PersonaStateChange_t* event)
{
    CHold hold(*this);
    ISteamFriends* friends = SteamFriends();
    // Stops at the first record whose lobby holds the user; later records are not refreshed by
    // this event.
    for (uint32_t i = 0; friends && i < m_uRecordCount; ++i)
        if (friends->IsUserInSource(event->m_ulSteamID, m_records[i].m_uLobbyId))
        {
            RefreshLobbyMembers(m_records[i]);
            return;
        }
}

void CSteamWrapper::OnLobbyGameCreated(const LobbyGameCreated_t* event)
{
    CHold hold(*this);
    // RunLobbyFrame may find the same server as well; ConnectToServerId ignores a server it
    // already has, so the order of the two does not matter.
    if (m_uLobbyState == 4 && IsValidPlatformId(event->m_ulSteamIDGameServer))
        ConnectToServerId(event->m_ulSteamIDGameServer);
}

void CSteamWrapper::RunLobbyFrame()
{
    CHold hold(*this);
    if (m_uLobbyState == 2 && m_uMilliseconds - m_uLobbyStateTime > kTimeoutMs)
    {
        // Cancelled before the state changes, so a late answer is not delivered and JoinLobby can
        // be used again.
        m_enteredResult.Cancel();
        SetLobbyState(5);
    }
    if (m_uLobbyState != 4 || !m_bServerSetupPending) return;
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    if (!matchmaking) return;
    // This side hosts: it waits, frame by frame, until its server is logged on and has an id, then
    // announces it to the lobby and connects to it like any client.
    if (m_pGameServer)
    {
        if (!m_pGameServer->IsLoggedOn()) return;
        const uint64_t server = m_pGameServer->GetSteamID();
        // Address and port stay 0 because members reach the server by its id.
        matchmaking->SetLobbyGameServer(m_uCurrentLobby, 0, 0, server);
        ConnectToServerId(server);
        m_bServerSetupPending = false;
        return;
    }
    uint32_t ip = 0;
    uint16_t port = 0;
    uint64_t server = 0;
    // No server announced yet: the pending flag stays set and the next frame asks again.
    if (!matchmaking->GetLobbyGameServer(m_uCurrentLobby, &ip, &port, &server)) return;
    // The id is preferred; with an address alone, the server must first be pinged to learn its id.
    if (IsValidPlatformId(server))
        ConnectToServerId(server);
    else
        ConnectToServerAddress(ip, port);
    m_bServerSetupPending = false;
}

void CSteamWrapper::PublishConnectPresence()
{
    ISteamFriends* friends = m_bInitialised ? SteamFriends() : nullptr;
    if (!friends) return;
    char text[128] = {};
    // Without a valid lobby the text stays empty, which removes the key on Steam. The longest text
    // has 35 characters: 15 of prefix and 20 digits.
    if (IsValidPlatformId(m_uCurrentLobby))
        snprintf(text, sizeof(text), "+connect_lobby %" PRIu64, m_uCurrentLobby);
    // A private lobby publishes the empty text, so friends are not offered a way in.
    friends->SetRichPresence("connect", m_uLobbyType != uint32_t(k_ELobbyTypePrivate) ? text : "");
}
