// The actors road (actors.txt) played in the program from the start screen: in the fen east
// of the landing gate the hero takes up a throwing stick, steps on over the pilferer's lair,
// and the pilferer's bite snatches the stick from her hands into its own; its bite done, it
// swells to half again its size, and a brood it brings up grows from half its size to full.
#include <cstring>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/BoltOn.h"
#include "characters/CharacterRecord.h"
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

TEST_F(ActorsRoadGameTest, ThePilfererSwellsOverASecondAndFightsOnAtThatSize)
{
    float base = -1.0f;         // the pilferer's entity scale as it comes up
    float baseHeight = -1.0f;   // and its box's height then
    float last = -1.0f, lastHeight = -1.0f;
    float firstGrown = -1.0f;   // the road's second when it first stood larger
    float fullSize = -1.0f;     // and when it reached its full size
    bool shrank = false, overshot = false;
    const auto look = [&](uint32_t frame)
    {
        if (PlayingZone() != "demo_fen") return;
        IWorld* world = GetWorld();
        CActor* pilferer = world ? AsActor(world->FindEntityByName("pilferer_grub_1")) : nullptr;
        if (!pilferer || !pilferer->IsAlive()) return;
        const float s = pilferer->GetScale();
        const SBox box = pilferer->GetLocalBounds();
        const float height = box.m_vMax.z - box.m_vMin.z;
        const float t = frame / 120.0f; // the fixed step runs 120 frames a second
        if (base < 0.0f)
        {
            base = s;
            baseHeight = height;
        }
        if (last > 0.0f && s < last - 1e-4f) shrank = true;
        if (s > base * 1.5f + 1e-3f) overshot = true;
        if (firstGrown < 0.0f && s > base * 1.001f) firstGrown = t;
        if (fullSize < 0.0f && s >= base * 1.5f - 1e-3f) fullSize = t;
        last = s;
        lastHeight = height;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "actors.txt", look));
    ASSERT_GT(base, 0.0f) << "no pilferer came up";
    ASSERT_GE(firstGrown, 0.0f) << "the pilferer never grew";
    ASSERT_GE(fullSize, 0.0f) << "the pilferer never reached half again its size";
    // Over about a second, not at once.
    EXPECT_GT(fullSize - firstGrown, 0.7f);
    EXPECT_LT(fullSize - firstGrown, 1.3f);
    EXPECT_FALSE(shrank) << "the pilferer's size went back on its way up";
    EXPECT_FALSE(overshot) << "the pilferer grew past its target";
    EXPECT_NEAR(last, base * 1.5f, 1e-3f) << "the pilferer did not keep its new size";
    // Its box grows with it.
    EXPECT_NEAR(lastHeight, baseHeight * 1.5f, baseHeight * 0.01f);
}

// The pilferer's bite brings up a brood pilferer, owned by its parent for two seconds: it
// comes up at half its parent's size and, its parent's hold gone, grows to its own full size
// (its size change toward the owner, once reached, still ends when the owner link does).
TEST_F(ActorsRoadGameTest, TheBroodComesUpAtHalfItsParentsSizeAndGrowsOnceOnItsOwn)
{
    uint32_t parentHandle = 0, brood = 0;
    bool ownedByParent = false;
    float first = -1.0f, firstHeight = -1.0f, parentAtSpawn = -1.0f;
    float smallest = 1e9f, grownWhileOwned = -1.0f, last = -1.0f, lastHeight = -1.0f;
    bool released = false;
    const auto look = [&](uint32_t)
    {
        if (PlayingZone() != "demo_fen") return;
        IWorld* world = GetWorld();
        if (!world) return;
        CActor* parent = AsActor(world->FindEntityByName("pilferer_grub_1"));
        if (parent) parentHandle = parent->GetHandle();
        if (!brood && parent)
            for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            {
                CActor* a = AsActor(world->GetEntityByIndex(slot));
                const SCharacterRecord* r = a ? a->GetStatRecord() : nullptr;
                if (!a || a == parent || !r || std::strcmp(r->m_name.c_str(), "grub_pilferer") != 0) continue;
                brood = a->GetHandle();
                ownedByParent = a->GetOwner() == parent->GetHandle();
                first = a->GetScale();
                firstHeight = a->GetLocalBounds().m_vMax.z;
                parentAtSpawn = parent->GetScale();
            }
        CActor* b = GetActor(brood);
        if (!b || !b->IsAlive()) return;
        const float s = b->GetScale();
        const bool owned = parentHandle && b->GetOwner() == parentHandle;
        if (!owned) released = true;
        if (owned && s > smallest + 1e-3f) grownWhileOwned = s;
        if (s < smallest) smallest = s;
        last = s;
        lastHeight = b->GetLocalBounds().m_vMax.z;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "actors.txt", look));
    ASSERT_NE(brood, 0u) << "no brood came up";
    EXPECT_TRUE(ownedByParent) << "the brood came up without its parent as its owner";
    EXPECT_NEAR(smallest, parentAtSpawn * 0.5f, 1e-3f) << "the brood never stood at half its parent's size";
    EXPECT_LT(grownWhileOwned, 0.0f) << "the brood grew while still at its parent's side";
    ASSERT_TRUE(released) << "the parent's hold on the brood never ended";
    EXPECT_NEAR(last, first, 1e-3f) << "the brood kept its half size after its parent let it go";
    EXPECT_NEAR(lastHeight, firstHeight, firstHeight * 0.01f) << "the brood's box did not grow back with it";
}
