// The actors road (actors.txt) played in the program from the start screen: at the
// landing's east side the hero takes up a throwing stick and the pilferer's bite snatches it
// from her hands into its own.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/weapons/Weapons.h"
#include "entities/World.h"

namespace
{
class ActorsRoadGameTest : public StartingGameTest
{
};
} // namespace

TEST_F(ActorsRoadGameTest, ThePilfererSnatchesTheStickFromTheHerosHands)
{
    int32_t stick = -1;
    bool heroHeld = false;    // the stick in the leader's hands
    bool pilfererSeen = false;
    bool taken = false;       // the pilferer holds the stick and the leader's hands are empty
    bool emptiedWhileHeld = false;
    const auto look = [&](uint32_t)
    {
        if (PlayingZone() != "demo_zone2") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        IWorld* world = GetWorld();
        if (!hero || !world) return;
        if (stick < 0) stick = GetWeapons().FindWeapon("demo_throwing_stick");
        CActor* pilferer = AsActor(world->FindEntityByName("pilferer_grub_1"));
        if (pilferer) pilfererSeen = true;
        if (hero->GetCurrentWeapon() == stick && !taken) heroHeld = true;
        if (pilferer && heroHeld && pilferer->GetCurrentWeapon() == stick)
        {
            if (hero->GetCurrentWeapon() == -1) taken = true;
            if (hero->GetCurrentWeapon() == stick) emptiedWhileHeld = true;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "actors.txt", look));
    EXPECT_TRUE(heroHeld) << "the stick was not taken up";
    ASSERT_TRUE(pilfererSeen) << "no pilferer came up";
    EXPECT_TRUE(taken) << "the pilferer never took the stick";
    EXPECT_FALSE(emptiedWhileHeld) << "the stick was in both pairs of hands at once";
}
