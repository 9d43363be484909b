// Player slots: joins and leaves carried out between frames and the player tags.
#include <gtest/gtest.h>

#include <cstring>

#include "game/players/Multiplayer.h"
#include "input/Input.h"

TEST(PlayerSlots, JoinAndLeaveRequests)
{
    GetInput().Initialize();
    GetInput().SetPrimaryController(0);    // the controller that started the game
    GetInput().SetSecondaryController(-1); // and no main controller, so slot 0 may leave
    CMultiplayer players;
    players.Init();
    EXPECT_EQ(players.GetActivePlayerCount(), 1);
    EXPECT_TRUE(players.IsControllerActive(0));
    players.Init(); // joining a joined slot counts it once
    EXPECT_EQ(players.GetActivePlayerCount(), 1);
    EXPECT_EQ(players.GetNthActiveController(1), 0);
    EXPECT_EQ(players.GetNthActiveController(2), -1);

    // Slots beyond the input service's controllers are refused.
    players.RequestJoin(GetInput().GetControllerCount(), false);
    EXPECT_FALSE(players.IsJoinRequested(GetInput().GetControllerCount()));
    players.RequestJoin(-1, false);

    players.RequestLeave(0);
    EXPECT_TRUE(players.IsLeaveRequested(0));
    players.UpdatePlayerSlots();
    EXPECT_EQ(players.GetActivePlayerCount(), 0);
    EXPECT_FALSE(players.IsLeaveRequested(0));
    players.CommitPlayer(0);
    EXPECT_EQ(players.GetActivePlayerCount(), 1);
}

TEST(PlayerSlots, TagsEscapeNameCodes)
{
    char out[64];
    EscapeMenuName("A~01b^ref\x01z", out, sizeof(out));
    EXPECT_STREQ(out, "A 01b ref z");
    EscapeMenuName("abcdef", out, 4);
    EXPECT_STREQ(out, "abc");

    GetInput().Initialize();
    CMultiplayer players;
    players.Init();
    std::strcpy(out, "kept");
    EXPECT_EQ(players.GetPlayerTag(out, sizeof(out), 0), 4); // one player: untouched
}
