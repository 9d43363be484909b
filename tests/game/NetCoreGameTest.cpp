// The network core in the running game: the frame runs it once after input polling,
// with no module its layer callbacks do nothing, a timed network message leaves when its
// time is up, and the core's online flag keeps a rejoin's empty slots.
#include <chrono>
#include <thread>

#include "app/engine/InputContext.h"
#include "core/HandleStr.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/net/NetManager.h"
#include "online/platform/SteamWrapper.h"

namespace
{
constexpr int32_t kSignalA = 5, kAttack = 4;

struct SProbe
{
    int runs = 0;
    int sawPress = 0;
};
void Probe(void* context)
{
    SProbe* probe = static_cast<SProbe*>(context);
    ++probe->runs;
    IController* controller = GetInput().GetController(0);
    if (controller && controller->IsActionDown(kAttack)) ++probe->sawPress;
}
} // namespace

TEST_F(GameTest, TheFrameRunsTheNetworkCoreOnceAfterInputPolling)
{
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CNetManager& core = GetNetManager();
    // Start-up sets the status from the platform's sign-in.
    EXPECT_EQ(core.GetStatus(), GetSteamWrapper().GetSignInState() == 2 ? CNetManager::kStatusOnline
                                                                         : CNetManager::kStatusNotSignedIn);
    EXPECT_EQ(core.GetPacketFrequency(), 1) << "start-up clamps the unset packet frequency to 1";
    // The core comes up as the main menu brings it up; its probe counts its frames.
    ASSERT_TRUE(core.Init());
    SProbe probe;
    NetProcess* handle = core.RegisterNetProcess(Probe, &probe, 1);
    ASSERT_NE(handle, nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(probe.runs, 10);
    EXPECT_EQ(core.GetModule(), nullptr) << "no session: the layer callbacks had nothing to do";

    // A press polled this frame is already there when the core runs.
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    pad->setSignal(kSignalA, 1.0f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(probe.sawPress, 1);
    pad->setSignal(kSignalA, 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(probe.runs, 12);
    EXPECT_EQ(probe.sawPress, 1);
    core.UnregisterNetProcess(handle);
    EXPECT_TRUE(GetMap().IsZoneActive());

    // Shut-down resets the connection: the core lets go of its processes.
    ShutDownProgram();
    EXPECT_FALSE(core.IsInitialized());
    EXPECT_EQ(core.CountProcesses(), 0u);
}

TEST_F(GameTest, ATimedNetworkMessageLeavesWhenItsTimeIsUp)
{
    ASSERT_TRUE(Frame());
    CNetManager& core = GetNetManager();
    char text[64] = "A player joined";
    core.PostTimedMessage(text, 10, 0.2f, false);
    text[0] = 0; // the core keeps its own copy
    ASSERT_TRUE(Frame());
    ASSERT_NE(core.GetCurrentMessage(), nullptr);
    EXPECT_STREQ(core.GetCurrentMessage(), "A player joined");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
    {
        ASSERT_TRUE(Frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(core.GetCurrentMessage(), nullptr);
}

TEST_F(GameTest, OnlineARejoinKeepsAnEmptySlotThatIsPlayed)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CGame& game = GetGameObject();
    ASSERT_TRUE(GetMultiplayer().IsControllerActive(0));
    game.ChangeActivatingHero(1, handle_str<0>());
    // Slot 0's hero lives but nobody plays it; slot 1 has no hero and controller 0 plays it.
    struct SCase
    {
        uint32_t flag;
        bool slotKept;
    };
    for (const SCase c : {SCase{0, false}, SCase{1, true}})
    {
        SCOPED_TRACE(c.flag);
        GetNetManager().SetFlag(c.flag);
        game.SetSlotPlayer(0, -1);
        game.SetSlotPlayer(1, 0);
        game.SpawnHeroes(false, true);
        EXPECT_EQ(game.GetPlayerSlotHuman(1), c.slotKept);
        EXPECT_EQ(game.GetPlayerSlotIndex(1), c.slotKept ? 0 : -1);
    }
    GetNetManager().SetFlag(0);
}
