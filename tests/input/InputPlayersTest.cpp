// The player map: the default map, binding remote and local players, the joining
// search, the players needed, the disable gate and the keyboard's player.
#include "input/InputFixture.h"
#include "online/ProfileInfo.h"

namespace
{
// The pad signal behind button A. The default pad table binds action 4 to A, so raising this
// signal makes IsActionDown(4) true.
constexpr int32_t kSignalA = 5;

// Each case is a captureless lambda run on the shared input system under its own trace, so a
// failure names the rule that broke.
TEST_F(InputTest, PlayerMapCases)
{
    CInput& input = GetInput();
    struct SCase
    {
        const char* m_pszName;
        void (*m_pfnRun)(CInput&);
    };
    const SCase kCases[] = {
        {"the default map is the identity; an unknown player gets gamepad 0",
         [](CInput& in)
         {
             for (int32_t p = 0; p < 4; ++p)
             {
                 EXPECT_EQ(in.GetPlayerForController(p), p);
                 EXPECT_EQ(in.GetController(p), static_cast<IController*>(in.GetGamepad(p)));
             }
             // Player 7 is outside the map: GetController falls back to gamepad 0, while
             // GetMappedController hands the number back unchanged.
             EXPECT_EQ(in.GetController(7), static_cast<IController*>(in.GetGamepad(0)));
             EXPECT_EQ(in.GetMappedController(7), 7);
             EXPECT_TRUE(in.IsPlayerLocal(-1));
         }},
        {"a remote player takes the first free slot; with all four taken it gets none",
         [](CInput& in)
         {
             // A slot held only through the default map counts as free, so remote player 2 gets
             // slot 0 although player 0 held it. The two swap entries, which keeps the map one to
             // one.
             EXPECT_EQ(in.AssignController(2, false, -1), 0);
             EXPECT_EQ(in.GetControllerIndex(2), 0);
             EXPECT_EQ(in.GetControllerIndex(0), 2); // the slot's player took 2's old entry
             EXPECT_FALSE(in.IsPlayerLocal(2));
             // Binding also renumbers the pad: the one in slot 0 now carries its new player's
             // index.
             EXPECT_EQ(in.GetGamepad(0)->GetIndex(), 2);
             EXPECT_EQ(in.AssignController(1, false, -1), 1);
             // Slots 0 and 1 are taken by remote players 2 and 1 by now, so player 0 gets slot 2,
             // where the first swap had left it.
             EXPECT_EQ(in.AssignController(0, false, -1), 2);
             EXPECT_EQ(in.AssignController(3, false, -1), 3);
             // Asking again when all four slots are remote does not return the slot player 3
             // already has: the answer is -1 and the player loses its entry, so it has no active
             // controller.
             EXPECT_EQ(in.AssignController(3, false, -1), -1);
             EXPECT_EQ(in.GetControllerIndex(3), -1);
             EXPECT_FALSE(in.IsPlayerControllerActive(3));
         }},
        {"a local player binding a remote player's slot moves it to the old slot, still remote",
         [](CInput& in)
         {
             ASSERT_EQ(in.AssignController(3, false, -1), 0); // remote player 3 on slot 0
             ASSERT_EQ(in.GetControllerIndex(0), 3);
             // Player 0 sits on slot 3 after the swap above. Claiming slot 0 by number swaps once
             // more, so remote player 3 lands on slot 3 and its pad is renumbered to match.
             EXPECT_EQ(in.AssignController(0, true, 0), 0);
             EXPECT_EQ(in.GetControllerIndex(0), 0);
             EXPECT_TRUE(in.IsPlayerLocal(0));
             EXPECT_EQ(in.GetControllerIndex(3), 3);
             EXPECT_FALSE(in.IsPlayerLocal(3));
             EXPECT_EQ(in.GetGamepad(3)->GetIndex(), 3);
             // A slot taken by a local player refuses a given controller.
             EXPECT_EQ(in.AssignController(1, true, 0), -1);
         }},
        {"releasing a local player resets the whole map",
         [](CInput& in)
         {
             in.AssignController(2, false, -1);
             // Player 1 was never rebound, yet releasing it also discards remote player 2's
             // binding, and player 2 counts as local again.
             in.ReleasePlayer(1);
             for (int32_t p = 0; p < 4; ++p)
                 EXPECT_EQ(in.GetControllerIndex(p), p);
             EXPECT_TRUE(in.IsPlayerLocal(2));
         }},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.m_pszName);
        input.ResetPlayerMap();
        // AssignController changes the pads' indices as well as the map, so both are put back
        // before each case.
        for (int32_t i = 0; i < 4; ++i)
            input.GetGamepad(i)->SetIndex(i);
        c.m_pfnRun(input);
    }
    input.ResetPlayerMap();
}

TEST_F(InputTest, PlayersNeededAreCappedByDevicesNotByPlayers)
{
    CInput& input = GetInput();
    Gap::Display::igNullInputBackend& backend = Gap::Display::igGetNullInputBackend();
    EXPECT_EQ(input.CountPlayersNeeded(), 4); // four pads + 1, capped at 4
    backend.setPadConnected(1, false);
    backend.setPadConnected(2, false);
    backend.setPadConnected(3, false);
    const int32_t active = GetMultiplayer().GetActivePlayerCount();
    // One pad is left, so the devices give 1 + 1 = 2. A larger number of active players wins over
    // that.
    EXPECT_EQ(input.CountPlayersNeeded(), active > 2 ? active : 2);
    // With all controllers in use the answer is 4, however few pads are connected.
    input.SetUseAllControllers(true);
    EXPECT_EQ(input.CountPlayersNeeded(), 4);
    EXPECT_EQ(input.GetControllerCount(), 4);
}

TEST_F(InputTest, TheEnableGateOpensOnTheNextArmedUpdate)
{
    CInput& input = GetInput();
    input.Disable();
    input.ScheduleEnable();
    // ScheduleEnable only asks for the gate to open. An update without the release armed leaves it
    // shut, and the request waits for the next armed one.
    input.Update(0, false, false);
    EXPECT_FALSE(input.IsEnabled());
    input.Update(0, true, true);
    EXPECT_TRUE(input.IsEnabled());

    // While disabled the pads keep their last state.
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    input.Disable();
    // The button goes up while input is disabled, so the frame does not see it and action 4 still
    // reads down.
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();
    EXPECT_TRUE(input.GetController(0)->IsActionDown(4));
    input.ScheduleEnable();
    // One frame is enough both to open the gate and to replace the stale press with the pad's real
    // state.
    Frame();
    EXPECT_FALSE(input.GetController(0)->IsActionDown(4));
}

TEST_F(InputTest, FindingNoJoiningControllerAnswersFalse)
{
    // Starts at a value other than -1, so the check below shows that a failed search still writes
    // its out argument.
    int32_t controller = 5;
    EXPECT_FALSE(GetInput().FindJoiningController(controller));
    EXPECT_EQ(controller, -1);
}

TEST_F(InputTest, TheKeyboardsPlayerDrivesThatPlayersPad)
{
    CInput& input = GetInput();
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    EXPECT_EQ(input.GetKeyboardPlayer(), 0);
    EXPECT_EQ(input.GetMousePlayer(), 0);
    EXPECT_FALSE(input.IsKeyboardOffFirstPlayer());
    Keyboard()->setKey('1', true);
    // The pad's own A is held at zero, so action 4 can only come from key '1', its default
    // binding.
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();
    EXPECT_TRUE(input.GetController(0)->IsActionDown(4));
    EXPECT_TRUE(input.GetController(0)->WasActionPressed(4));
    // The mask has one bit for each action: action 4 alone gives 1 << 4 = 16.
    EXPECT_EQ(input.GetKeyboardActionMask(), 1u << 4);
    EXPECT_TRUE(input.IsKeyDown('1'));
    EXPECT_EQ(input.GetFirstPressedKey(), '1');
    EXPECT_TRUE(input.IsPlayerControllerActive(0));
    // Menus' queued presses reach the mouse player's pad as fresh presses.
    input.LatchActions(-1);
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kOnline);
    input.QueueActionPress(20);
    // Applying the queue also empties it, so a press is delivered once.
    input.ApplyQueuedPresses();
    EXPECT_TRUE(input.GetController(0)->WasActionPressed(20));
    EXPECT_EQ(input.GetQueuedPresses(), 0u);
    // The fixture does not reset the profile, so the sign-in state is put back here for the tests
    // that follow.
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kSignedOut);
    Keyboard()->setKey('1', false);
    input.SetKeyboardPlayer(-1);
    EXPECT_EQ(input.GetKeyboardPlayer(), -1);
}
TEST_F(InputTest, TheKeyboardFollowsItsControllerWhenAnOnlineSessionBindsThePlayersAnew)
{
    CInput& input = GetInput();
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    // A joiner's session: this machine's player becomes player 1 on controller 0, and the
    // remote host takes player 0 on controller 1.
    ASSERT_EQ(input.AssignController(1, true, 0), 0);
    // Slot 0 now belongs to a local player bound on purpose, so the search for a free slot passes
    // it and gives the remote host slot 1.
    ASSERT_EQ(input.AssignController(0, false, -1), 1);
    ASSERT_FALSE(input.IsPlayerLocal(0));
    Keyboard()->setKey('1', true);
    Frame();
    // The keyboard was given to player 0 but stays with controller 0, so after a frame its player
    // is 1, the one now bound there.
    EXPECT_EQ(input.GetKeyboardPlayer(), 1);
    // GetController takes a player, not a slot: player 1 here means the pad in slot 0.
    EXPECT_TRUE(input.GetController(1)->IsActionDown(4)) << "the key reaches this machine's player";
    EXPECT_FALSE(input.GetController(0)->IsActionDown(4)) << "not the remote host's slot";
    Keyboard()->setKey('1', false);
    input.ResetPlayerMap();
    input.SetKeyboardPlayer(-1);
}
} // namespace
