// Zone statistics: counting only while a zone is active, bounds of characters and players.
#include <gtest/gtest.h>

#include "game/map/ZoneStats.h"

// Feeds combat events to a CZoneStats and reads the totals back by stat number, per player and per
// character. Start opens counting and Reset closes it and clears the totals, while team combos
// count in either state. Character and player are checked separately, so an event with one of them
// out of range can still count for the other.
TEST(ZoneStats, WhileInactiveOnlyCombosCount)
{
    CZoneStats stats;
    EXPECT_FALSE(stats.IsActive());
    stats.AddDamageDealt(3, 0, 50.0f);
    stats.AddDamageTaken(3, 0, 10.0f);
    stats.AddDefeat(3, 0, 1);
    stats.AddSecret(3, 0);
    stats.AddFinishingMove(3, 0);
    stats.AddTeamCombo(3, 0, 4, 1);
    for (int stat = 0; stat <= 13; ++stat)
    {
        // Stat 5 holds team combos, the one kind that counts without Start.
        if (stat == 5) continue;
        EXPECT_EQ(stats.GetPlayerStat(stat, 0), 0.0f) << stat;
    }
    // One call credits both partners: players 0 and 1, characters 3 and 4.
    EXPECT_EQ(stats.GetPlayerStat(5, 0), 1.0f);
    EXPECT_EQ(stats.GetPlayerStat(5, 1), 1.0f);
    EXPECT_EQ(stats.GetCharacterStat(5, 3), 1.0f);
    EXPECT_EQ(stats.GetCharacterStat(5, 4), 1.0f);
}

TEST(ZoneStats, CountsWhileActive)
{
    CZoneStats stats;
    stats.Start(7);
    ASSERT_TRUE(stats.IsActive());
    stats.AddDamageDealt(3, 0, 20.0f);
    stats.AddDamageDealt(3, 0, 20.0f); // equal to the largest: unchanged
    stats.AddDamageDealt(3, 0, 0.0f);  // nothing
    stats.AddDamageDealt(3, 0, -5.0f); // nothing
    stats.AddDamageDealt(3, -1, 5.0f); // the character only
    stats.AddDamageTaken(3, 0, 15.0f);
    stats.AddDefeat(3, 0, 1);
    stats.AddDefeat(3, 0, 2);
    stats.AddDefeat(3, 0, 5);
    stats.AddDefeat(40, 0, 1); // no such character
    stats.AddFinishingMove(99, 2);
    stats.AddOrbPickup(36, 1);
    stats.AddOrbPickup(37, 1);

    // Player 0 dealt 20 + 20 = 40. Character 3 also gets the 5 dealt with player -1, which makes
    // 45.
    EXPECT_EQ(stats.GetPlayerStat(1, 0), 40.0f);
    EXPECT_EQ(stats.GetCharacterStat(1, 3), 45.0f);
    // Equals the 40 dealt less the 15 taken.
    EXPECT_EQ(stats.GetPlayerStat(4, 0), 25.0f);
    EXPECT_EQ(stats.GetPlayerStat(2, 0), 0.0f); // no game time has passed
    EXPECT_EQ(stats.GetPlayerStat(3, 0), 0.0f);
    // The defeat by character 40 is dropped for the player too, so three remain.
    EXPECT_EQ(stats.GetPlayerStat(0, 0), 3.0f);
    EXPECT_EQ(stats.GetPlayerStat(9, 0), 1.0f);
    EXPECT_EQ(stats.GetPlayerStat(10, 0), 1.0f);
    EXPECT_EQ(stats.GetCharacterStat(0, 3), 3.0f);
    // Unlike a defeat, a finishing move by character 99 still counts for its player.
    EXPECT_EQ(stats.GetPlayerStat(12, 2), 1.0f);
    // Character 36 is accepted and 37 is not, so one pickup counts.
    EXPECT_EQ(stats.GetPlayerStat(8, 1), 1.0f);
    // Reading a stat, player or character out of range gives 0.
    EXPECT_EQ(stats.GetPlayerStat(14, 0), 0.0f);
    EXPECT_EQ(stats.GetPlayerStat(1, 4), 0.0f);
    EXPECT_EQ(stats.GetCharacterStat(1, 37), 0.0f);

    stats.Reset();
    EXPECT_FALSE(stats.IsActive());
    EXPECT_EQ(stats.GetPlayerStat(1, 0), 0.0f);
}

TEST(ZoneStats, TeamComboRefusesCharactersOutOfRange)
{
    CZoneStats stats;
    stats.AddTeamCombo(-1, 0, 3, 1);
    stats.AddTeamCombo(3, 0, -1, 1);
    stats.AddTeamCombo(3, 0, 37, 1);
    // Both players are out of range here, yet the characters are valid and still get their combo.
    stats.AddTeamCombo(3, -1, 4, 9);
    EXPECT_EQ(stats.GetCharacterStat(5, 3), 1.0f);
    EXPECT_EQ(stats.GetPlayerStat(5, 0), 0.0f);
    EXPECT_EQ(stats.GetPlayerStat(5, 1), 0.0f);
}
