// The wrapper's start-up, the pending lobby join, sign-in, folders, the overlay, the
// platform's shut-down notices, statistics and controllers, and its neutral answers
// while it is not running.
#include <string>

#include "SteamFixture.h"
#include "app/Client.h"
#include "gap/Core.h"
#include "gap/Window.h"
#include "input/Input.h"

namespace
{
// Stands in for the game's client and only counts the quit requests. It draws nothing.
class CCountingClient final : public IClient
{
  public:
    void RenderFrame(int) override {}
    void RequestQuit() override { ++m_quits; }
    int m_quits = 0;
};
} // namespace

TEST_F(SteamTest, ConnectLobbyOnTheCommandLineBecomesThePendingJoinOnlyWithAValidId)
{
    struct SCase
    {
        std::string m_line;
        uint64_t m_expected; // 0: no pending join
    };
    const SCase cases[] = {
        {"qzt --headless +connect_lobby " + std::to_string(LobbyId(77)), LobbyId(77)},
        {"qzt +connect_lobby " + std::to_string(LobbyId(5)) + " --seconds 3", LobbyId(5)},
        {"qzt --headless +connect_lobby", 0},
        {"qzt +connect_lobby 123", 0},   // not a valid platform id
        {"qzt +connect_lobby lobby", 0}, // not a number
        {"qzt --headless", 0},
    };
    for (const SCase& c : cases)
    {
        // The line has to be set before Init, which is where the wrapper looks for the lobby. That
        // is why each case starts and shuts down the wrapper anew.
        SetCommandLine(c.m_line.c_str());
        ASSERT_TRUE(Wrapper().Init());
        // Starts at 0, which is also the expected value of the cases without a join: a refused id
        // must not leak out through the pointer.
        uint64_t lobby = 0;
        EXPECT_EQ(Wrapper().GetPendingLobbyJoin(&lobby), c.m_expected != 0) << c.m_line;
        EXPECT_EQ(lobby, c.m_expected) << c.m_line;
        Wrapper().ClearPendingLobbyJoin();
        // A null pointer is allowed and just asks whether a join is pending.
        EXPECT_FALSE(Wrapper().GetPendingLobbyJoin(nullptr));
        Wrapper().Shutdown();
    }
}

TEST_F(SteamTest, JoinRequestsFromFriendsSetThePendingJoin)
{
    Start();
    GameRichPresenceJoinRequested_t presence{UserIdOf(9), {}};
    // The presence route carries the id as text and goes through the same form as the command
    // line; the lobby request below carries it as a number.
    snprintf(presence.m_rgchConnect, sizeof(presence.m_rgchConnect), "+connect_lobby %llu",
             static_cast<unsigned long long>(LobbyId(31)));
    SteamNull_PostCallback(GameRichPresenceJoinRequested_t::k_iCallback, &presence, sizeof(presence));
    Wrapper().RunCallbacks();
    uint64_t lobby = 0;
    ASSERT_TRUE(Wrapper().GetPendingLobbyJoin(&lobby));
    EXPECT_EQ(lobby, LobbyId(31));

    // A bad id leaves the earlier join standing instead of clearing it. Asking for the pending
    // join does not use it up either: 31 was already read once above.
    const GameLobbyJoinRequested_t bad{123, UserIdOf(9)};
    SteamNull_PostCallback(GameLobbyJoinRequested_t::k_iCallback, &bad, sizeof(bad));
    Wrapper().RunCallbacks();
    ASSERT_TRUE(Wrapper().GetPendingLobbyJoin(&lobby));
    EXPECT_EQ(lobby, LobbyId(31)) << "an invalid id is ignored";
    // A later valid request replaces the earlier one, 31 by 32. There is one pending join, not a
    // queue.
    const GameLobbyJoinRequested_t good{LobbyId(32), UserIdOf(9)};
    SteamNull_PostCallback(GameLobbyJoinRequested_t::k_iCallback, &good, sizeof(good));
    Wrapper().RunCallbacks();
    ASSERT_TRUE(Wrapper().GetPendingLobbyJoin(&lobby));
    EXPECT_EQ(lobby, LobbyId(32));
}

TEST_F(SteamTest, SignInStateUserAndFolders)
{
    // The three answers: 0 while the wrapper is not running, 1 when it runs but the user is logged
    // off, 2 when logged on. The state follows the platform at once, with no callbacks run
    // between.
    EXPECT_EQ(Wrapper().GetSignInState(), 0u);
    Start();
    EXPECT_EQ(Wrapper().GetSignInState(), 2u);
    SteamNull_SetLoggedOn(false);
    EXPECT_EQ(Wrapper().GetSignInState(), 1u);
    SteamNull_SetLoggedOn(true);
    EXPECT_EQ(Wrapper().GetUserId(), UserIdOf(1));
    EXPECT_STREQ(Wrapper().GetPersonaName(), "Ann");
    // Null, not an empty string, although the persona name is there. Callers have to check it
    // before use.
    EXPECT_EQ(Wrapper().GetOwnNickname(), nullptr);
    ASSERT_NE(Wrapper().GetUserDataFolder(), nullptr);
    EXPECT_EQ(std::string(Wrapper().GetUserDataFolder()), m_folder);
    // Not reported installed: the install folder is the user data folder.
    ASSERT_NE(Wrapper().GetInstallDir(), nullptr);
    EXPECT_EQ(std::string(Wrapper().GetInstallDir()), m_folder);
}

TEST_F(SteamTest, OverlaySetsInputModeBit64AndPostsKillFocusThenSetFocus)
{
    Start();
    // The message list and the input bits belong to the whole process, so both are put in a known
    // state first. A message left by another test would upset the count of 2 below.
    Gap::Display::igClearUnownedMessages();
    GetInput().SetInputModeBits(64, false);
    const GameOverlayActivated_t open{1};
    SteamNull_PostCallback(GameOverlayActivated_t::k_iCallback, &open, sizeof(open));
    Wrapper().RunCallbacks();
    EXPECT_TRUE(GetInput().HasInputModeBits(64));
    const GameOverlayActivated_t close{0};
    SteamNull_PostCallback(GameOverlayActivated_t::k_iCallback, &close, sizeof(close));
    Wrapper().RunCallbacks();
    EXPECT_FALSE(GetInput().HasInputModeBits(64));
    // Opening posts message 8 and closing posts 7, the window codes for losing and gaining the
    // focus, so the game reacts to the overlay as to a switch of windows.
    ASSERT_EQ(Gap::Display::igGetUnownedMessageCount(), 2u);
    EXPECT_EQ(Gap::Display::igGetUnownedMessage(0)->m_message, 8u);
    EXPECT_EQ(Gap::Display::igGetUnownedMessage(1)->m_message, 7u);
}

TEST_F(SteamTest, TwoShutdownNoticesQuitOnceAndAnIPCFailureOnceMore)
{
    CCountingClient client;
    // The installed client is a plain pointer to an object on this test's stack. It has to be set
    // back to null before the test returns.
    client_detail::InstalledClient() = &client;
    Start();
    const SteamShutdown_t notice{0};
    // Both notices wait before the callbacks run, so they are handled in the same pass and must
    // give one quit request.
    SteamNull_PostCallback(SteamShutdown_t::k_iCallback, &notice, sizeof(notice));
    SteamNull_PostCallback(SteamShutdown_t::k_iCallback, &notice, sizeof(notice));
    Wrapper().RunCallbacks();
    EXPECT_EQ(client.m_quits, 1);
    // The two kinds of notice are held to one request each, separately: two shut-downs make 1, two
    // failures add one more, which makes 2.
    const IPCFailure_t failure{0};
    SteamNull_PostCallback(IPCFailure_t::k_iCallback, &failure, sizeof(failure));
    SteamNull_PostCallback(IPCFailure_t::k_iCallback, &failure, sizeof(failure));
    Wrapper().RunCallbacks();
    EXPECT_EQ(client.m_quits, 2);
    client_detail::InstalledClient() = nullptr;
}

TEST_F(SteamTest, EveryOperationButTheControllerOnesIsNeutralWhileNotInitialised)
{
    CSteamWrapper& w = Wrapper();
    ASSERT_FALSE(w.IsInitialised());
    uint8_t buffer[16] = {};
    // The text and the number below are markers: a getter that fails must leave the caller's "x"
    // and 7 as they were.
    char text[8] = "x";
    int32_t number = 7;
    uint32_t size = sizeof(buffer);
    uint64_t sender = 0;
    // These calls return nothing to check. They have to come back without touching the platform,
    // and the checks that follow show that they left no server, lobby or search behind.
    w.RunCallbacks();
    w.UnlockAchievement("A");
    w.CreateLobby("n", 4, 0);
    w.JoinLobby(LobbyId(1));
    w.RequestLobbyList();
    w.StartGameServer();
    EXPECT_EQ(w.GetGameServer(), nullptr);
    EXPECT_EQ(w.GetSignInState(), 0u);
    EXPECT_EQ(w.GetUserId(), 0u);
    EXPECT_EQ(w.GetPersonaName(), nullptr);
    EXPECT_EQ(w.GetOwnNickname(), nullptr);
    EXPECT_EQ(w.GetUserDataFolder(), nullptr);
    EXPECT_EQ(w.GetInstallDir(), nullptr);
    EXPECT_FALSE(w.CloudFileWrite("f", buffer, 4));
    EXPECT_FALSE(w.CloudFileRead("f", buffer, 4));
    EXPECT_EQ(w.CloudFileSize("f"), 0);
    EXPECT_EQ(w.GetLobbyState(), 0u);
    EXPECT_FALSE(w.IsSearchingLobbies());
    EXPECT_FALSE(w.TakeLobbyListChanged());
    EXPECT_EQ(w.GetLobbyCount(), 0u);
    EXPECT_EQ(w.FindLobby(LobbyId(1)), nullptr);
    EXPECT_EQ(w.GetLobbyByIndex(0), nullptr);
    EXPECT_EQ(w.GetLobbyMemberCount(0), 0);
    EXPECT_EQ(w.GetLobbyOwner(LobbyId(1)), 0u);
    EXPECT_EQ(w.GetCurrentLobbyId(), 0u);
    EXPECT_EQ(w.GetCurrentLobby(), nullptr);
    EXPECT_FALSE(w.SetLobbyString("k", "v"));
    EXPECT_FALSE(w.SetLobbyNumber("k", 1));
    EXPECT_FALSE(w.GetLobbyString(LobbyId(1), "k", text, sizeof(text)));
    EXPECT_STREQ(text, "x");
    EXPECT_FALSE(w.GetLobbyNumber(LobbyId(1), "k", &number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(w.GetCurrentLobbyString("k", text, sizeof(text)));
    EXPECT_FALSE(w.GetCurrentLobbyNumber("k", &number));
    EXPECT_FALSE(w.GetPendingLobbyJoin(nullptr));
    EXPECT_EQ(w.GetServerState(), 0u);
    // False here, unlike the running wrapper with nothing waiting, which answers true. The size
    // still goes from 16 to 0, so a caller that looks only at the size does not read stale bytes.
    EXPECT_FALSE(w.ReceivePackets(buffer, size, sender));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(w.SendToServer(buffer, 4));
    EXPECT_FALSE(w.SendPacket(UserIdOf(2), buffer, 4, 1, false));
    EXPECT_EQ(w.GetServerSteamId(), 0u);
    EXPECT_EQ(w.GetServerAddress(), 0u);
    EXPECT_EQ(w.GetServerPort(), 0u);
}

TEST_F(SteamTest, StatisticsArriveAndAnAchievementIsSetOnceAndStored)
{
    // Init alone, with no callbacks run yet, so that the first unlock comes before the statistics
    // do.
    ASSERT_TRUE(Wrapper().Init());
    Wrapper().UnlockAchievement("EARLY");
    // The platform is asked under the name with "ACHIEVEMENT_" put in front; callers of the
    // wrapper pass the short name. An unlock that comes too early is not kept for later.
    EXPECT_EQ(SteamNullUserStats_GetUnlockRequests("ACHIEVEMENT_EARLY"), 0)
        << "before the statistics: dropped";
    Wrapper().RunCallbacks(); // requests them
    Wrapper().RunCallbacks(); // they arrive
    ASSERT_TRUE(Wrapper().AreStatsValid());
    Wrapper().UnlockAchievement("FIRST");
    EXPECT_EQ(SteamNullUserStats_GetUnlockRequests("ACHIEVEMENT_FIRST"), 1);
    // Setting the achievement only marks a store as due; the next run of the callbacks clears the
    // mark.
    EXPECT_TRUE(Wrapper().IsStatsStorePending());
    Wrapper().RunCallbacks();
    EXPECT_FALSE(Wrapper().IsStatsStorePending());
    // Already achieved: nothing set, no store pending.
    Wrapper().UnlockAchievement("FIRST");
    EXPECT_EQ(SteamNullUserStats_GetUnlockRequests("ACHIEVEMENT_FIRST"), 1);
    EXPECT_FALSE(Wrapper().IsStatsStorePending());
}

TEST_F(SteamTest, CloudFilesRoundTrip)
{
    Start();
    const char data[] = "saved bytes";
    // The size counts the terminator: 11 characters and the zero make 12 bytes, so the copy read
    // back can be compared as a string.
    ASSERT_TRUE(Wrapper().CloudFileWrite("slot.bin", data, sizeof(data)));
    EXPECT_EQ(Wrapper().CloudFileSize("slot.bin"), int32_t(sizeof(data)));
    char back[sizeof(data)] = {};
    EXPECT_TRUE(Wrapper().CloudFileRead("slot.bin", back, sizeof(back)));
    EXPECT_STREQ(back, data);
    // Asks for 13 bytes of a 12-byte file. The read must be refused as a whole, since the buffer
    // holds only 12.
    EXPECT_FALSE(Wrapper().CloudFileRead("slot.bin", back, sizeof(back) + 1)) << "not exactly the size";
    // A missing file has size 0 and gives no error, so the size alone does not tell whether a file
    // exists.
    EXPECT_EQ(Wrapper().CloudFileSize("missing"), 0);
}

TEST_F(SteamTest, ControllerActionsReadThroughTheHandlesAndRefuseIndexesOutOfRange)
{
    Start();
    SteamNullController_SetCount(2);
    SteamNullController_SetDigital(1, 14, true);
    SteamNullController_SetDigitalInactive(0, 3, true);
    SteamNullController_SetAnalog(1, 1, 0.5f, -0.25f);
    // The two controllers are already connected in the backend, but the wrapper reports the count
    // it took in its last RunCallbacks.
    EXPECT_EQ(Wrapper().GetControllerCount(), 0) << "the count is taken each frame";
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetControllerCount(), 2);
    EXPECT_TRUE(Wrapper().GetDigitalAction(1, 14));
    EXPECT_FALSE(Wrapper().GetDigitalAction(0, 3)) << "inactive, even with its state bit set";
    float x = 9.0f, y = 9.0f;
    Wrapper().GetAnalogAction(1, 1, x, y);
    // An exact comparison is fine: 0.5 and -0.25 have exact binary forms.
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.25f);
    // One step past each end. Controllers run from 0 to 15 and digital actions from 0 to 14;
    // action 14, read above, is the last that works.
    const int bad[][2] = {{-1, 0}, {16, 0}, {0, -1}, {0, 15}};
    for (const auto& b : bad)
        EXPECT_FALSE(Wrapper().GetDigitalAction(b[0], b[1])) << b[0] << "," << b[1];
    // Analog actions stop at 1, so 2 is refused, as are controller 16 and action -1. A refused
    // read leaves both values at 9 and does not set them to zero.
    x = y = 9.0f;
    Wrapper().GetAnalogAction(1, 2, x, y);
    Wrapper().GetAnalogAction(16, 0, x, y);
    Wrapper().GetAnalogAction(1, -1, x, y);
    EXPECT_EQ(x, 9.0f);
    EXPECT_EQ(y, 9.0f);
}

// Needs no fixture: the check looks only at the bits of the id, with no platform running.
TEST(PlatformIdTest, ValidIdsFollowTypeUniverseAccountAndInstance)
{
    struct SCase
    {
        uint64_t m_id;
        bool m_valid;
    };
    // An id holds the universe in bits 56 and up, the type in the four bits from 52, the instance
    // in the twenty from 32 and the account in the low 32. The third case reads as universe 1,
    // type 1, instance 5, account 1 and fails on the instance alone.
    const SCase cases[] = {
        {UserIdOf(1), true},
        {UserIdOf(0), false},                                    // individual without account
        {(1ull << 56) | (1ull << 52) | (5ull << 32) | 1, false}, // instance above 4
        {ServerIdOf(4), true},
        {ServerIdOf(0), false},
        {(1ull << 56) | (7ull << 52) | 9, true},                 // clan, instance 0
        {(1ull << 56) | (7ull << 52) | (1ull << 32) | 9, false}, // clan with an instance
        {LobbyId(3), true},
        {123, false},                                            // no type, no universe
        {(5ull << 56) | (1ull << 52) | (1ull << 32) | 1, false}, // universe 5
        {(1ull << 56) | (11ull << 52) | 1, false},               // type 11
    };
    for (const SCase& c : cases)
        EXPECT_EQ(IsValidPlatformId(c.m_id), c.m_valid) << std::hex << c.m_id;
}

TEST_F(SteamTest, AFailedStartReportsOnTheEngineChannelAndSetsNothing)
{
    static std::string s_reported;
    s_reported.clear();
    Gap::Core::igReportSetListener([](const char* text) { s_reported += text; });
    // Makes the start fail. The variable belongs to the process, so it is removed right after
    // Init, or the later tests could not start.
    setenv("QZT_STEAM_INIT", "fail", 1);
    EXPECT_FALSE(Wrapper().Init());
    unsetenv("QZT_STEAM_INIT");
    Gap::Core::igReportSetListener(nullptr);
    // The whole text is compared, so a second report or a missing line end would fail too.
    EXPECT_EQ(s_reported, "SteamAPI_Init() failed\n");
    EXPECT_FALSE(Wrapper().IsInitialised());
    EXPECT_EQ(Wrapper().GetAuthSet(), nullptr);
    EXPECT_EQ(Wrapper().GetSignInState(), 0u);
}
