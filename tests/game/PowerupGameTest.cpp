// Powerups in the headless game: a zone's package list hands the demo powerup file to the
// powerup manager, and a zone change releases the definitions before reading them again.
#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"

TEST_F(GameTest, TheDemoZoneReadsItsPowerupsAndAZoneChangeReadsThemAgain)
{
    ASSERT_TRUE(Frame());
    CPowerupAllocation& manager = GetPowerupAllocation();
    EXPECT_EQ(manager.GetPowerupClassCount(), 46);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());

    EXPECT_TRUE(manager.ArePowerupsLoaded());
    for (uint32_t i = 0; i < 10; ++i)
    {
        const TPowerupRef shared = manager.GetSharedPowerup(i);
        ASSERT_TRUE(shared.IsValid()) << manager.GetSharedPowerupName(i);
        EXPECT_STREQ(shared.Get()->GetName()->c_str(), manager.GetSharedPowerupName(i));
    }
    const TPowerupRef ward = manager.FindPowerupDef("demo_emberward");
    ASSERT_TRUE(ward.IsValid());
    EXPECT_EQ(ward.Get()->GetApplyAlly(), kRangeTeam);
    EXPECT_TRUE(ward.Get()->FindAffecter(22).IsValid());
    // The resistance lines read the demo's texts.
    EXPECT_STREQ(manager.DescribeResistance(nullptr, 22, nullptr, nullptr), "Resists fire");
    const int32_t firstCount = GetPowerupDefPool()->GetPool().GetUsedCount();
    EXPECT_EQ(firstCount, 14);

    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(manager.ArePowerupsLoaded());
    EXPECT_EQ(GetPowerupDefPool()->GetPool().GetUsedCount(), firstCount);
    EXPECT_TRUE(manager.GetSharedPowerup(9).IsValid());
    // The definitions of the first load are gone; the new ones answer by the same names.
    EXPECT_FALSE(ward.IsValid());
    EXPECT_TRUE(manager.FindPowerupDef("demo_emberward").IsValid());
}
