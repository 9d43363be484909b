// The platform wrapper in the running game: started by the program's start-up with a
// "+connect_lobby" argument, stepped each frame before the update, it receives the
// user's statistics and holds the lobby as the pending join.
#include <cstdio>
#include <string>

#include "GameFixture.h"
#include "online/net/P2PAuth.h"
#include "online/platform/SteamWrapper.h"
#include "os/Os.h"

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
} // namespace

TEST_F(SteamWrapperGameTest, StartUpTakesTheConnectLobbyAndTheFramesBringTheStatistics)
{
    CSteamWrapper& wrapper = GetSteamWrapper();
    ASSERT_TRUE(wrapper.IsInitialised());
    EXPECT_EQ(wrapper.GetSignInState(), 2u);
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(LoopFrame());
    EXPECT_TRUE(wrapper.AreStatsValid());
    uint64_t lobby = 0;
    ASSERT_TRUE(wrapper.GetPendingLobbyJoin(&lobby));
    EXPECT_EQ(lobby, kLobby);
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
