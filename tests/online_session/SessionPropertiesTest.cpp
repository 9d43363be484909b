// The lobby state machine over a scripted stand-in of the platform wrapper that lists
// chosen lobbies, and the progress code of a session name.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/data/Strings.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Drives the session state machine one step at a time against an in-memory platform wrapper and
// checks the state reached after each step. A test adds lobbies, starts a search, a host or a
// join, then sets the wrapper's lobby and server states by hand to stand for the platform's
// progress. Calls made by the state machine land in a list of strings and published lobby numbers
// in a map, which the tests read back. The fixture installs the wrapper before each test and
// removes it afterwards, because the session object is reached through a global accessor. Progress
// codes are checked against a checksum computed here.
uint32_t Crc(const char* text)
{
    // The register starts at all ones and is returned without the usual final inversion, so the
    // results differ from those of a standard CRC-32 routine. Empty text would give 0xFFFFFFFF,
    // not 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* c = text; *c; ++c)
    {
        // The cast stops a negative char from being sign-extended into the upper 24 bits.
        crc ^= uint8_t(*c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

// The wrapper's lobby side as a script: lobbies listed by a search, the lobby and server
// states the test sets, and the calls it saw.
class CScriptedWrapper final : public ISteamWrapper
{
  public:
    struct SLobby
    {
        SLobbyRecord record;
        uint64_t owner = 0;
        std::map<std::string, int32_t> numbers;
    };
    // FindLobby and GetLobbyByIndex hand out pointers into this vector, so a later Add may leave
    // them dangling.
    std::vector<SLobby> lobbies;
    uint64_t user = 1000;
    // The calls below set 1 for create, 2 for join, 3 for list and 0 for leave. No call sets 4: a
    // test assigns it to say the lobby has been entered.
    uint32_t lobbyState = 0;
    // StartGameServer only brings this to 1; a test sets 3 to let the state machine move past its
    // wait for the server.
    uint32_t serverState = 0;
    uint64_t current = 0;
    bool listChanged = false;
    std::vector<std::string> calls;
    std::map<std::string, int32_t> published;
    // Lock adds one and Unlock takes one away, so 0 after a run means the two were balanced.
    int32_t locks = 0;

    // The returned reference holds only until the next Add, as push_back may move the elements.
    // Members must fit the record's array. Owner 2000 with three members gives the ids 2000, 2001
    // and 2002; with 0 members no slot is marked present.
    SLobby& Add(uint64_t id, uint64_t owner, int32_t gameType = 4, int32_t members = 1)
    {
        SLobby lobby;
        lobby.record.m_uLobbyId = id;
        lobby.owner = owner;
        std::snprintf(lobby.record.m_szName, sizeof(lobby.record.m_szName), "Lobby %llu",
                      static_cast<unsigned long long>(id));
        for (int32_t i = 0; i < members; ++i)
        {
            lobby.record.m_members[i].m_bPresent = 1;
            lobby.record.m_members[i].m_uId = i == 0 ? owner : owner + uint64_t(i);
        }
        lobby.numbers["GameType"] = gameType;
        lobby.numbers["Difficulty"] = 1;
        lobbies.push_back(lobby);
        return lobbies.back();
    }
    SLobby* Find(uint64_t id)
    {
        for (SLobby& lobby : lobbies)
            if (lobby.record.m_uLobbyId == id) return &lobby;
        return nullptr;
    }

    bool Init() override { return true; }
    void Shutdown() override {}
    void RunCallbacks() override {}
    void UnlockAchievement(const char*) override {}
    uint32_t GetSignInState() override { return 2; }
    uint64_t GetUserId() override { return user; }
    const char* GetPersonaName() override { return "Me"; }
    const char* GetOwnNickname() override { return "Me"; }
    void ShowUserOverlay(uint64_t) override {}
    const char* GetUserDataFolder() override { return nullptr; }
    const char* GetInstallDir() override { return nullptr; }
    bool CloudFileWrite(const char*, const void*, uint32_t) override { return false; }
    bool CloudFileRead(const char*, void*, uint32_t) override { return false; }
    int32_t CloudFileSize(const char*) override { return -1; }
    void SetStatusPresence(const char*) override {}
    uint32_t GetLobbyState() override { return lobbyState; }
    // Only the request is scripted: the test itself must then set current and add the lobby's
    // record before the state machine can find it.
    void CreateLobby(const char* name, int32_t, int32_t) override
    {
        calls.push_back(std::string("create ") + name);
        lobbyState = 1;
    }
    // The lobby need not be in the list; current then names an id for which GetCurrentLobby
    // returns null.
    void JoinLobby(uint64_t lobby) override
    {
        calls.push_back("join " + std::to_string(lobby));
        lobbyState = 2;
        current = lobby;
    }
    void LeaveLobby(uint64_t lobby) override
    {
        calls.push_back("leave " + std::to_string(lobby));
        lobbyState = 0;
        current = 0;
    }
    void AddLobbyStringFilter(const char*, const char*) override {}
    void AddLobbyNumberFilter(const char* key, int32_t) override
    {
        calls.push_back(std::string("filter ") + key);
    }
    void RequestLobbyList() override
    {
        calls.push_back("list");
        lobbyState = 3;
        // The results count as arrived at once, so the next step can already act on them.
        listChanged = true;
    }
    void StopLobbySearch() override {}
    bool IsSearchingLobbies() override { return false; }
    bool TakeLobbyListChanged() override
    {
        // Reading the flag clears it, so one search is reported once.
        const bool was = listChanged;
        listChanged = false;
        return was;
    }
    uint32_t GetLobbyCount() override { return uint32_t(lobbies.size()); }
    SLobbyRecord* FindLobby(uint64_t lobby) override
    {
        SLobby* found = Find(lobby);
        return found ? &found->record : nullptr;
    }
    SLobbyRecord* GetLobbyByIndex(uint32_t index) override
    {
        return index < lobbies.size() ? &lobbies[index].record : nullptr;
    }
    int32_t GetLobbyMemberCount(uint32_t index) override
    {
        int32_t n = 0;
        if (index < lobbies.size())
            for (const SLobbyMember& m : lobbies[index].record.m_members)
                n += m.m_bPresent ? 1 : 0;
        return n;
    }
    void Lock() override { ++locks; }
    void Unlock() override { --locks; }
    uint64_t GetLobbyOwner(uint64_t lobby) override
    {
        SLobby* found = Find(lobby);
        return found ? found->owner : 0;
    }
    uint64_t GetCurrentLobbyId() override { return current; }
    SLobbyRecord* GetCurrentLobby() override { return FindLobby(current); }
    bool SetLobbyString(const char*, const char*) override { return true; }
    bool SetLobbyNumber(const char* key, int32_t value) override
    {
        // Kept apart from the lobbies' own numbers: a published value is not seen by
        // GetLobbyNumber.
        published[key] = value;
        return true;
    }
    bool GetLobbyString(uint64_t, const char*, char*, uint32_t) override { return false; }
    bool GetLobbyNumber(uint64_t lobby, const char* key, int32_t* out) override
    {
        SLobby* found = Find(lobby);
        // The key is checked first because operator[] would insert a missing one as 0. On failure
        // the output is left untouched.
        if (!found || !found->numbers.count(key)) return false;
        *out = found->numbers[key];
        return true;
    }
    bool GetCurrentLobbyString(const char*, char*, uint32_t) override { return false; }
    bool GetCurrentLobbyNumber(const char* key, int32_t* out) override
    {
        return GetLobbyNumber(current, key, out);
    }
    void SetLobbyType(int32_t) override {}
    void ShowInviteOverlay() override {}
    bool GetPendingLobbyJoin(uint64_t*) override { return false; }
    void ClearPendingLobbyJoin() override {}
    uint32_t GetServerState() override { return serverState; }
    void StartGameServer() override
    {
        calls.push_back("server");
        serverState = 1;
    }
    void StopGameServer() override
    {
        calls.push_back("stop server");
        serverState = 0;
    }
    bool ReceivePackets(uint8_t*, uint32_t& size, uint64_t&) override
    {
        size = 0;
        return true;
    }
    bool SendToServer(const void*, uint32_t) override { return true; }
    bool SendPacket(uint64_t target, const void*, uint32_t, uint32_t, bool) override
    {
        // Every packet is noted as a ping by its target alone; the contents are ignored.
        calls.push_back("ping " + std::to_string(target));
        return true;
    }
    uint64_t GetServerSteamId() override { return 777; }
    uint32_t GetServerAddress() override { return 0; }
    uint16_t GetServerPort() override { return 0; }
    void LookupActionHandles() override {}
    void ShutdownController() override {}
    void UpdateControllers() override {}
    int32_t GetControllerCount() override { return 0; }
    bool GetDigitalAction(int32_t, int32_t) override { return false; }
    void GetAnalogAction(int32_t, int32_t, float& x, float& y) override { x = y = 0.0f; }
};

struct PropertiesFixture : ::testing::Test
{
    CScriptedWrapper wrapper;
    CSessionProperties& props = GetSessionProperties();

    void SetUp() override
    {
        props.SetWrapper(&wrapper);
        props.ResetForTest();
        GetPopupDialog().CloseAll();
        GetNetLobbyMgr().ClearGames();
    }
    void TearDown() override
    {
        props.ResetForTest();
        // The wrapper dies with the fixture, so the pointer to it must be dropped here, after the
        // reset that may still use it.
        props.SetWrapper(nullptr);
        GetPopupDialog().CloseAll();
    }
    void Steps(int n, float elapsed = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            props.StepWith(elapsed);
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : wrapper.calls)
            if (c == call) return true;
        return false;
    }
    std::string Text(int32_t id) const
    {
        const char* text = GetStrings().Get(id);
        // Building a std::string from a null pointer is undefined, so a missing text becomes an
        // empty one.
        return text ? text : "";
    }
};
} // namespace

TEST(ProgressCode, TakesTheChapterTitle)
{
    struct SCase
    {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"Bob - Chapter Two (note)", Crc("Chapter Two")},
        {"A - B - Chapter Two", Crc("Chapter Two")},
        {"Plain name   ", Crc("Plain name")},
        {"", 0},
        {"Bob - (note)", 0},
    };
    // The title follows the last " - ", without a closing note in brackets or trailing spaces.
    // When nothing is left the code is 0, not the checksum of empty text.
    for (const SCase& c : cases)
        EXPECT_EQ(uint32_t(CSessionProperties::GetProgressCode(c.name)), c.code) << c.name;
}

TEST_F(PropertiesFixture, ASearchListingOnlyTheOwnLobbyFindsNothing)
{
    // Each lobby is unfit for a different reason; this one is owned by the searching user, id
    // 1000.
    wrapper.Add(50, wrapper.user);
    wrapper.Add(51, 2000, 4, 0); // no members
    wrapper.Add(52, 3000, 9);    // an unknown game type
    ASSERT_TRUE(props.Search(true, false));
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kSearching));
    EXPECT_TRUE(Called("filter NetGroup"));
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kNothingFound));
    // The popup is raised by the step after the one that reaches kNothingFound.
    Steps(1);
    EXPECT_EQ(std::string(GetPopupDialog().GetText()), Text(10041));
    EXPECT_STREQ(GetPopupDialog().GetScriptOk(), "mainMenuExit()");
    EXPECT_EQ(wrapper.locks, 0);
}

TEST_F(PropertiesFixture, AQuickMatchEntersTheFirstListedAndJoins)
{
    wrapper.Add(60, 2000).numbers["Difficulty"] = 7; // read as 1
    wrapper.Add(61, 3000);
    wrapper.Add(62, 4000);
    ASSERT_TRUE(props.Search(true, false));
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kEntering));
    EXPECT_TRUE(Called("join 60"));
    EXPECT_EQ(props.GetResult(0).m_uDifficulty, 1);
    // Entered: the lobby's data is read and the members are pinged.
    wrapper.lobbyState = 4;
    // With the server still at 1 the state machine has to stop in kWaitServer.
    wrapper.serverState = 1;
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kWaitServer));
    EXPECT_TRUE(Called("ping 2000"));
    EXPECT_EQ(props.GetOwnDescription().m_uGameType, 4);
    wrapper.serverState = 3;
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kWaitPeer));
    // Further steps alone must not end the wait; only the session reported for the host's id,
    // 2000, does.
    Steps(3);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kWaitPeer));
    CSessionProperties::OnPeerSession(2000);
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kHandOver));
    EXPECT_EQ(props.GetOwnDescription().m_uHostAddress, 2000u);
}

TEST_F(PropertiesFixture, ACustomSearchDeliversTheResults)
{
    wrapper.Add(70, 2000, 1);
    wrapper.Add(71, 3000, 2);
    ASSERT_TRUE(props.Search(false, false));
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kResults));
    EXPECT_EQ(GetNetLobbyMgr().GetGameCount(), 2);
    // Results keep the order of the list, so index 1 is the second lobby added, and JoinResult
    // takes the same index.
    EXPECT_EQ(GetNetLobbyMgr().GetGame(1)->m_uLobbyId, 71u);
    props.JoinResult(1);
    EXPECT_TRUE(Called("join 71"));
}

TEST_F(PropertiesFixture, AHostRequestDuringASearchWaitsForIdle)
{
    ASSERT_TRUE(props.Search(true, false));
    CNetGameDesc desc = InitSessionInfo();
    std::snprintf(desc.m_szName, sizeof(desc.m_szName), "Bob - Chapter Two");
    // False means not started yet, but the request is kept: the create call appears once the
    // search has been wound up.
    EXPECT_FALSE(props.Host(desc));
    Steps(1); // nothing found
    Steps(4); // report, leave, back to idle, then the host request
    EXPECT_TRUE(Called("create Bob - Chapter Two"));
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kCreating));
    wrapper.lobbyState = 4;
    wrapper.current = 90;
    wrapper.Add(90, wrapper.user);
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kStartingServer));
    EXPECT_EQ(wrapper.published["NetGroup"], 5);
    // The bare title gives the same code as the full name "Bob - Chapter Two".
    EXPECT_EQ(wrapper.published["GameProgress"], CSessionProperties::GetProgressCode("Chapter Two"));
    EXPECT_EQ(props.GetMemberCount(), 1);
    wrapper.serverState = 3;
    Steps(1);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kHosting));
    // A member arrives.
    CScriptedWrapper::SLobby* own = wrapper.Find(90);
    // Slot 0 already holds the owner, put there by Add.
    own->record.m_members[1].m_bPresent = 1;
    own->record.m_members[1].m_uId = 5000;
    own->record.m_bMembersValid = 1;
    Steps(1);
    EXPECT_EQ(props.GetMemberCount(), 2);
}

TEST_F(PropertiesFixture, AJoinByIdWhileHostingJoinsAfterLeaving)
{
    ASSERT_TRUE(props.Host(InitSessionInfo()));
    wrapper.lobbyState = 4;
    wrapper.current = 90;
    wrapper.Add(90, wrapper.user);
    Steps(1);
    wrapper.serverState = 3;
    Steps(1);
    ASSERT_EQ(props.GetState(), uint32_t(CSessionProperties::kHosting));
    // As with Host during a search, the call returns false while the id is kept as pending.
    EXPECT_FALSE(props.JoinById(1234));
    EXPECT_EQ(props.GetPendingLobbyId(), 1234u);
    props.RequestLeave();
    // Enough steps to leave lobby 90, return to idle and start the pending join.
    Steps(6);
    EXPECT_TRUE(Called("leave 90"));
    EXPECT_TRUE(Called("join 1234"));
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kEntering));
}

TEST_F(PropertiesFixture, AnActionNotReachedIn60SecondsLeaves)
{
    wrapper.Add(60, 2000);
    ASSERT_TRUE(props.Search(true, false));
    Steps(1);
    wrapper.lobbyState = 4;
    wrapper.serverState = 1;
    Steps(1);
    ASSERT_EQ(props.GetState(), uint32_t(CSessionProperties::kWaitServer));
    // Five steps of 10 seconds make 50, still under the limit; the next two bring the wait to 70
    // and past it.
    Steps(5, 10.0f);
    EXPECT_EQ(props.GetState(), uint32_t(CSessionProperties::kWaitServer));
    Steps(2, 10.0f);
    EXPECT_EQ(props.GetAction(), uint32_t(CSessionProperties::kActionNone));
    EXPECT_TRUE(Called("leave 60"));
}
