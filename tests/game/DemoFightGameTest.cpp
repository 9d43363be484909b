// The demo zone's fight with nobody at the pad: the team seated by "builddefaultteam" meets
// the brutes by the causeway start, and every hit reaction ends with its motion instead of
// holding its victim for the rest of the fight.
#include <algorithm>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
bool InReaction(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    const char* name = node ? node->GetName()->c_str() : "";
    return std::strcmp(name, "pain") == 0 || std::strcmp(name, "knockbackstart") == 0;
}

int32_t LivingEnemies(IWorld* world)
{
    int32_t count = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        const CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (actor && actor->GetTeam() == 30 && !actor->IsDead()) ++count;
    }
    return count;
}

const CActor* FindActor(IWorld* world, const char* name)
{
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        const CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (actor && std::strcmp(actor->GetName().c_str(), name) == 0) return actor;
    }
    return nullptr;
}
} // namespace

TEST_F(GameTest, WithNobodyAtThePadEveryHitReactionEnds)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    ASSERT_EQ(GetGameObject().GetHeroCount(), 4);

    // The longest stay in one reaction, counted from its last entry (a blow that lands
    // during a reaction starts it again).
    IWorld* world = GetWorld();
    std::vector<float> since(CWorld::kSlots, -1.0f);
    float longest = 0.0f;
    int32_t reactions = 0;
    const float start = GameSeconds();
    while (GameSeconds() < start + 120.0f)
    {
        ASSERT_TRUE(Frame());
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor || actor->IsDead() || !InReaction(actor))
            {
                since[i] = -1.0f;
                continue;
            }
            if (since[i] < 0.0f) ++reactions;
            if (since[i] < 0.0f || actor->GetNodeEntryTime() > since[i]) since[i] = actor->GetNodeEntryTime();
            longest = std::max(longest, GameSeconds() - since[i]);
        }
    }
    EXPECT_GT(reactions, 2);
    EXPECT_LT(longest, 5.0f);
}

// A new game left to itself: the player's hero stands at the start while the AI-driven heroes
// take on the marsh brutes that come at the team; both brutes fall, every kill counts for
// player 0 in the zone statistics, and the experience they pay lifts the heroes a level.
TEST_F(GameTest, ANewGameLeftToItselfWinsTheBruteFightAndLevelsTheTeam)
{
    ASSERT_TRUE(Exec("newgame 1"));
    ASSERT_TRUE(RunUntil(1.0f));
    IWorld* world = GetWorld();
    ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    const int32_t enemiesAtStart = LivingEnemies(world);
    ASSERT_GT(enemiesAtStart, 2);
    std::vector<uint32_t> levelsAtStart;
    for (int32_t h = 0; h < 4; ++h)
    {
        const CActor* hero = AsActor(world->GetEntity(GetGameObject().GetHero(h)));
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->GetStatRecord(), nullptr);
        levelsAtStart.push_back(hero->GetStatRecord()->GetEffectiveLevel());
    }
    const float defeatsAtStart = GetMap().GetZoneStats().GetPlayerStat(0, 0);

    for (float until = 60.0f; until <= 180.0f; until += 60.0f)
        ASSERT_TRUE(RunUntil(until));

    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
    {
        const CActor* brute = FindActor(world, name);
        EXPECT_TRUE(brute == nullptr || brute->IsDead()) << name << " still stands";
    }
    const int32_t fallen = enemiesAtStart - LivingEnemies(world);
    EXPECT_GE(fallen, 2);
    EXPECT_EQ(GetMap().GetZoneStats().GetPlayerStat(0, 0) - defeatsAtStart, float(fallen));

    int32_t levelledUp = 0;
    for (int32_t h = 0; h < 4; ++h)
    {
        const CActor* hero = AsActor(world->GetEntity(GetGameObject().GetHero(h)));
        ASSERT_NE(hero, nullptr);
        const SCharacterRecord* record = hero->GetStatRecord();
        EXPECT_GT(record->GetExperience(), 0u) << hero->GetName().c_str();
        EXPECT_FALSE(hero->IsDead()) << hero->GetName().c_str();
        if (record->GetEffectiveLevel() > levelsAtStart[h]) ++levelledUp;
    }
    EXPECT_GE(levelledUp, 1);
}
