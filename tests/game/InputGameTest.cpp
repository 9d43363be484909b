// Input in the running game: the demo zone loaded, the null pad's A button read as a
// press and then a hold, the keyboard driving player 0's pad while its device idles, and
// a loading tip's prompt for that keyboard player.
#include <cstring>

#include "app/engine/InputContext.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/tips/TipSystem.h"
#include "input/Input.h"

namespace
{
constexpr int32_t kSignalA = 5, kAttack = 4;
} // namespace

TEST_F(GameTest, PadAndKeyboardReachPlayerZerosController)
{
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMap().IsZoneActive());
    CInput& input = GetInput();
    ASSERT_TRUE(input.IsInitialized());
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(input.GetEngineInputManager()->findDevice(0), pad);

    pad->setSignal(kSignalA, 1.0f);
    ASSERT_TRUE(Frame());
    IController* controller = input.GetController(0);
    EXPECT_TRUE(controller->IsActionDown(kAttack));
    EXPECT_TRUE(controller->WasActionPressed(kAttack));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(controller->IsActionDown(kAttack));
    EXPECT_FALSE(controller->WasActionPressed(kAttack)); // held
    pad->setSignal(kSignalA, 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(controller->WasActionReleased(kAttack));

    // The keyboard serves player 0: its '1' is ATTACK on gamepad 0, whose device is idle.
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    Gap::Display::igKeyboardInputDevice* keyboard = input.GetEngineInputManager()->getKeyboard();
    ASSERT_NE(keyboard, nullptr);
    keyboard->setKey('1', true);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(pad->getSignal(kSignalA), 0.0f);
    EXPECT_TRUE(input.GetController(0)->IsActionDown(kAttack));
    EXPECT_TRUE(input.GetController(0)->WasActionPressed(kAttack));
    EXPECT_EQ(input.GetKeyboardPlayer(), 0);
    keyboard->setKey('1', false);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(input.GetController(0)->IsActionDown(kAttack));

    // With the keyboard on the primary player, a loading tip's pad prompt becomes the
    // four arrow prompts.
    GetMultiplayer().SetPrimaryController(0);
    bool found = false;
    for (int i = 0; i < 400 && !found; ++i)
    {
        char line[256];
        GetTipSystem().PickLoadingTip(line, int32_t(sizeof(line)));
        if (!strstr(line, "$DPAD_UP")) continue;
        found = true;
        EXPECT_NE(strstr(line, "Press $DPAD_UP $DPAD_DN $DPAD_LF $DPAD_RT to take"), nullptr) << line;
    }
    EXPECT_TRUE(found);
}

// The zone load polls the devices without releasing a scheduled enable and without
// feeding a disabled input: input disabled before a load stays so through it, the pads
// keep their state, and the game's next frame opens the gate.
TEST_F(GameTest, AZoneLoadKeepsDisabledInputUntilTheNextFrame)
{
    ASSERT_TRUE(Frame());
    CInput& input = GetInput();
    ASSERT_TRUE(input.IsInitialized());
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    input.Disable();
    input.ScheduleEnable();
    pad->setSignal(kSignalA, 1.0f);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    EXPECT_FALSE(input.IsEnabled());
    EXPECT_FALSE(input.GetController(0)->IsActionDown(kAttack));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(input.IsEnabled());
    EXPECT_TRUE(input.GetController(0)->IsActionDown(kAttack));
    pad->setSignal(kSignalA, 0.0f);
}
