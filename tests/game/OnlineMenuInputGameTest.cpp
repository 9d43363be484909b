// Menu input in an online game: this copy joined (player 1) a game that a bare peer
// module hosts (player 0) over the in-memory pipe. Host-answered input comes from the
// host's controller on every machine; under the network menu pause the menus look only at
// this machine's own controller.
#include "game/GameFixture.h"
#include "game/PipeSession.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online_net/NetPipe.h"
#include "ui/menus/MenuMgr.h"

using namespace nettest;

namespace
{
constexpr uint32_t kAccept = 1u << 4;

// A fresh accept press on a player's controller, as the input queue applies one.
void Press(int32_t player)
{
    GetInput().SetPlayerInput(player, 0, nullptr);
    GetInput().SetPlayerInput(player, kAccept, nullptr);
}
} // namespace

TEST_F(GameTest, OnlineMenusTakeTheHostsPressForTheHostAndOnlyTheirOwnInTheMenuPause)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    COnlineGame online;
    ASSERT_TRUE(online.Start(false));
    CInput& input = GetInput();
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_NE(input.GetControllerIndex(0), input.GetControllerIndex(1));

    // What the host answers for everyone: the host's press, on this machine too.
    input.ResetControllers();
    Press(0);
    EXPECT_TRUE(menus.PollMenuActions(1, -1) & kAccept);
    EXPECT_EQ(menus.GetControllingPlayer(), 0) << "the host's id";
    EXPECT_FALSE(menus.GetOnlineLocalActions() & kAccept) << "not this machine's press";
    input.ResetControllers();
    Press(1);
    EXPECT_FALSE(menus.PollMenuActions(1, -1) & kAccept) << "a client's press answers nothing the host answers";
    EXPECT_TRUE(menus.GetOnlineLocalActions() & kAccept);

    // In the menu pause (no primary controller) only this machine's player's controller is
    // looked at.
    CNetMenuManager& flow = GetNetMenuManager();
    flow.SetMenuPause(true);
    ASSERT_EQ(input.GetPrimaryController(), -1);
    Press(0);
    EXPECT_FALSE(menus.PollMenuActions(0, -1) & kAccept) << "the host's controller";
    input.ResetControllers();
    Press(1);
    EXPECT_TRUE(menus.PollMenuActions(0, -1) & kAccept);
    EXPECT_EQ(menus.GetControllingPlayer(), input.GetControllerIndex(1));
    flow.SetMenuPause(false);
}
