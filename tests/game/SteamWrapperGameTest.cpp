// The platform wrapper in the running game: started by the program's start-up with a
// "+connect_lobby" argument, stepped each frame before the update, it receives the
// user's statistics and holds the lobby as the pending join.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "GameFixture.h"
#include "online/net/P2PAuth.h"
#include "online/Notifications.h"
#include "online/platform/SteamWrapper.h"
#include "os/Os.h"
#include "support/FreePort.h"

namespace
{
constexpr uint64_t kLobby = (1ull << 56) | (8ull << 52) | (0x40000ull << 32) | 4711;

class SteamWrapperGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        static std::string s_lobby = std::to_string(kLobby);
        static char arg0[] = "qzt", headless[] = "--headless", connect[] = "+connect_lobby";
        char* argv[] = {arg0, headless, connect, s_lobby.data()};
        os::SetProcessCommandLine(4, argv);
        GameTest::SetUp();
    }
    // One frame as the main loop runs it: the platform's step, then the update.
    bool LoopFrame()
    {
        GetSteamWrapper().RunCallbacks();
        return Frame();
    }
};

// The same start-up with the LAN backend chosen by the sample settings' first identity.
class SteamLanGameTest : public SteamWrapperGameTest
{
  protected:
    void SetUp() override
    {
        setenv("QZT_STEAM_SETTINGS", QZT_SOURCE_DIR "/platform/steam/lan_two_identities.ini", 1);
        setenv("QZT_STEAM_IDENTITY", "alpha", 1);
        // A directory port of this test's own, so that runs side by side do not meet.
        const std::string directory =
            "127.0.0.1:" + std::to_string(testsupport::FreeDirectoryPortForThisProcess());
        setenv("QZT_STEAM_DIRECTORY", directory.c_str(), 1);
        SteamWrapperGameTest::SetUp();
    }
    void TearDown() override
    {
        SteamWrapperGameTest::TearDown();
        for (const char* name : {"QZT_STEAM_SETTINGS", "QZT_STEAM_IDENTITY", "QZT_STEAM_DIRECTORY"})
            unsetenv(name);
    }
};
} // namespace

TEST_F(SteamLanGameTest, TheLanBackendStartsTheWrapperWithTheIdentityAndHoldsTheConnectLobby)
{
    CSteamWrapper& wrapper = GetSteamWrapper();
    ASSERT_TRUE(wrapper.IsInitialised());
    EXPECT_EQ(wrapper.GetUserId(), (1ull << 56) | (1ull << 52) | (1ull << 32) | 101);
    EXPECT_STREQ(wrapper.GetPersonaName(), "Alpha");
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(LoopFrame());
    EXPECT_TRUE(wrapper.AreStatsValid());
    EXPECT_TRUE(SteamLan_IsDirectoryHolder()) << "the only copy on the port holds the directory";
    // The notifications took the command line's lobby as a pending join.
    uint64_t lobby = 0;
    EXPECT_FALSE(wrapper.GetPendingLobbyJoin(&lobby));
    EXPECT_TRUE(GetX64Notifications().IsJoinPending());
    EXPECT_EQ(GetX64Notifications().GetJoinLobby(), kLobby);
    // The identity's own folder, where the statistics are stored as a whole file.
    const std::string folder = wrapper.GetUserDataFolder();
    EXPECT_EQ(folder.substr(folder.size() - 8), "/lan-101");
    wrapper.UnlockAchievement("GAME_TEST");
    ASSERT_TRUE(LoopFrame());
    EXPECT_FALSE(wrapper.IsStatsStorePending());
    FILE* stats = fopen((folder + "/stats.txt").c_str(), "r");
    ASSERT_NE(stats, nullptr);
    char line[64] = {};
    EXPECT_NE(fgets(line, sizeof(line), stats), nullptr);
    fclose(stats);
    EXPECT_STREQ(line, "ACHIEVEMENT_GAME_TEST\n");
}

TEST_F(SteamWrapperGameTest, StartUpTakesTheConnectLobbyAndTheFramesBringTheStatistics)
{
    CSteamWrapper& wrapper = GetSteamWrapper();
    ASSERT_TRUE(wrapper.IsInitialised());
    EXPECT_EQ(wrapper.GetSignInState(), 2u);
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(LoopFrame());
    EXPECT_TRUE(wrapper.AreStatsValid());
    // The notifications took the command line's lobby as a pending join.
    uint64_t lobby = 0;
    EXPECT_FALSE(wrapper.GetPendingLobbyJoin(&lobby));
    EXPECT_TRUE(GetX64Notifications().IsJoinPending());
    EXPECT_EQ(GetX64Notifications().GetJoinLobby(), kLobby);
    // An achievement awarded now reaches the platform and is stored at the next frame.
    wrapper.UnlockAchievement("GAME_TEST");
    EXPECT_TRUE(wrapper.IsStatsStorePending());
    ASSERT_TRUE(LoopFrame());
    EXPECT_FALSE(wrapper.IsStatsStorePending());
}

TEST_F(SteamWrapperGameTest, PeerCheckTextsGoToTheLogInTheUserDataFolder)
{
    CSteamWrapper& wrapper = GetSteamWrapper();
    ASSERT_NE(wrapper.GetAuthSet(), nullptr);
    CP2PAuthPlayer stranger(123, 0, &wrapper.GetAuthSet()->GetTransport());
    EXPECT_FALSE(stranger.Check(0));
    const std::string log = std::string(wrapper.GetUserDataFolder()) + "/qzt.log";
    std::string text;
    if (FILE* file = fopen(log.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    EXPECT_NE(text.find("P2P:: Invalid peer id for account=123"), std::string::npos) << text;
}
