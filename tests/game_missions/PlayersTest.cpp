// The player slots' characters: names kept lower-case, the lowest slot found first, and
// the package category a character's assets belong to.
#include <gtest/gtest.h>

#include "game/session/GameObject.h"

TEST(PlayerSlots, CharactersAreFoundLowestSlotFirstAndClassified)
{
    CGame game;
    game.ChangeActivatingHero(1, handle_str<0>("Brannoc"));
    game.ChangeActivatingHero(3, handle_str<0>("brannoc"));
    game.ChangeActivatingHero(2, handle_str<0>("sela"));
    game.ChangeActivatingHero(4, handle_str<0>("odo")); // no such slot
    game.SetPendingCharacter(0, handle_str<0>("TAVI"));
    EXPECT_STREQ(game.GetPlayerCharacter(1).c_str(), "brannoc");
    EXPECT_STREQ(game.GetPendingCharacter(0).c_str(), "tavi");
    EXPECT_EQ(game.FindPlayerByName("BRANNOC"), 1);
    EXPECT_EQ(game.FindPlayerByName("odo"), -1);
    EXPECT_EQ(game.FindPlayerByName(nullptr), -1);

    const struct
    {
        const char* name;
        int32_t category;
    } cases[] = {{"team_character", 3}, {"brannoc", 9}, {"Sela", 10}, {"odo", 12}, {"", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(game.ClassifyName(c.name), c.category) << c.name;
}

TEST(PlayerSlots, BuildingTheTeamMovesCharactersAndTheirPlayersDown)
{
    CGame game;
    const char* names[] = {"", "b", "", "d"};
    for (int32_t i = 0; i < 4; ++i)
    {
        game.ChangeActivatingHero(i, handle_str<0>(names[i]));
        game.SetSlotPlayer(i, 10 + i);
    }
    game.BuildTeam();
    const char* expected[] = {"b", "d", "", ""};
    const int32_t players[] = {11, 13, 12, 10};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(game.GetPlayerCharacter(i).c_str(), expected[i]) << i;
        EXPECT_EQ(game.GetSlotPlayer(i), players[i]) << i;
    }

    // A character without a player takes the player of an empty slot (the empty slots'
    // players having turned over once more).
    game.SetSlotPlayer(1, -1);
    game.BuildTeam();
    EXPECT_EQ(game.GetSlotPlayer(1), 10);
    EXPECT_EQ(game.GetSlotPlayer(2), -1);
}
