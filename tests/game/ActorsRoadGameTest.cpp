// The actors road (actors.txt) played in the program from the start screen: in the fen east
// of the landing gate the hero takes up a throwing stick, steps on over the pilferer's lair,
// and the pilferer's bite snatches the stick from her hands into its own.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/BoltOn.h"
#include "characters/weapons/Weapons.h"
#include "entities/World.h"

namespace
{
class ActorsRoadGameTest : public StartingGameTest
{
};

IModel* WeaponModel(CActor* actor)
{
    CBoltOn* bolt = actor ? actor->GetBoltOn(CActor::kWeaponSlot) : nullptr;
    return bolt ? bolt->GetModel() : nullptr;
}
} // namespace

TEST_F(ActorsRoadGameTest, ThePilfererSnatchesTheStickFromTheHerosHands)
{
    int32_t stick = -1;
    bool heroHeld = false;      // the stick in the leader's hands, its model on her
    IModel* stickModel = nullptr;
    float healthBefore = -1.0f; // the leader's health as the pilferer comes up
    bool bitten = false;
    bool taken = false;         // the pilferer holds the stick and the leader's hands are empty
    bool modelMoved = false;    // the stick's model went from her hand to the pilferer's
    bool emptiedWhileHeld = false;
    bool stolenBeforeHeld = false;
    const auto look = [&](uint32_t)
    {
        if (PlayingZone() != "demo_fen") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        IWorld* world = GetWorld();
        if (!hero || !world) return;
        if (stick < 0) stick = GetWeapons().FindWeapon("demo_throwing_stick");
        CActor* pilferer = AsActor(world->FindEntityByName("pilferer_grub_1"));
        if (hero->GetCurrentWeapon() == stick && !taken)
        {
            heroHeld = true;
            if (WeaponModel(hero)) stickModel = WeaponModel(hero);
        }
        if (!pilferer) return;
        if (healthBefore < 0.0f) healthBefore = hero->GetHealth();
        if (hero->GetHealth() < healthBefore) bitten = true;
        if (pilferer->GetCurrentWeapon() == stick)
        {
            if (!heroHeld) stolenBeforeHeld = true;
            if (hero->GetCurrentWeapon() == stick) emptiedWhileHeld = true;
            if (hero->GetCurrentWeapon() == -1 && !taken)
            {
                taken = true;
                modelMoved = stickModel && WeaponModel(pilferer) == stickModel && !WeaponModel(hero);
            }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "actors.txt", look));
    EXPECT_TRUE(heroHeld) << "the stick was not taken up";
    ASSERT_GE(healthBefore, 0.0f) << "no pilferer came up";
    EXPECT_TRUE(bitten) << "the pilferer's bite never landed";
    EXPECT_FALSE(stolenBeforeHeld) << "the pilferer held the stick before the hero did";
    EXPECT_TRUE(taken) << "the pilferer never took the stick from her hands";
    EXPECT_TRUE(modelMoved) << "the stick's model did not go with it into the pilferer's hand";
    EXPECT_FALSE(emptiedWhileHeld) << "the stick was in both pairs of hands at once";
    CActor* hero = GetActor(GetPlayerActor(0));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->IsAlive()) << "the road ends with the leader fallen";
}
