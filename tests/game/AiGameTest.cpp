// The AI in the headless game: the demo zone's enemies and companion think through live
// brains set up from their records and keys, the heroes stand around the all-in-one start,
// and a second zone load leaves no brain of the first zone and empty trails.
#include <cmath>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "entities/kinds/WorldEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
CActor* FindActor(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}
} // namespace

TEST_F(GameTest, DemoZoneActorsThinkThroughTheirBrains)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));

    const struct
    {
        const char* m_pszName;
        uint32_t m_uClass;
        float m_fAlert;
        float m_fAttack;
    } cases[] = {
        {"grub_scout_1", 0, 660.0f, 90.0f},  {"grub_pack_1", 0, 660.0f, 90.0f},
        {"grub_guard_1", 0, 660.0f, 90.0f},  {"mire_mortar_1", 1, 660.0f, 90.0f},
        {"bog_lurker_1", 8, 500.0f, 550.0f}, {"bog_lurker_2", 0, 660.0f, 90.0f},
        {"fen_wisp_1", 8, 660.0f, 180.0f},   {"reed_gunner_1", 8, 660.0f, 550.0f},
        {"blink_imp_1", 0, 660.0f, 70.0f},   {"hedge_knight_1", 0, 350.0f, 90.0f},
    };
    std::vector<AIBrainHandle> handles;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CActor* actor = FindActor(c.m_pszName);
        ASSERT_NE(actor, nullptr);
        const AIBrainHandle brain = actor->GetBrain();
        ASSERT_NE(GetActorAIDecision(brain), nullptr);
        EXPECT_EQ(GetAi().GetBrainAIClass(brain), c.m_uClass);
        EXPECT_FLOAT_EQ(GetAi().GetBrainRanges(brain)[0], c.m_fAlert);
        EXPECT_FLOAT_EQ(GetAi().GetBrainAttackRange(brain), c.m_fAttack);
        handles.push_back(brain);
    }
    CActorAIDecision* guard = GetActorAIDecision(FindActor("grub_guard_1")->GetBrain());
    EXPECT_EQ(guard->mFleeMode, 1);
    EXPECT_FLOAT_EQ(guard->mFleeDistance, 150.0f);
    EXPECT_FLOAT_EQ(GetActorAIDecision(FindActor("grub_pack_1")->GetBrain())->mGuardRadius, 250.0f);

    // The wisp's glow keeps itself at the wisp.
    CEntity* glow = GetWorld()->FindEntityByName("wisp_glow_1");
    ASSERT_NE(glow, nullptr);
    FindActor("fen_wisp_1")->TeleportTo({40.0f, 320.0f, 70.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FLOAT_EQ(glow->GetOrigin().x, 40.0f);
    EXPECT_FLOAT_EQ(glow->GetOrigin().z, 70.0f);

    // The heroes stand around the all-in-one start, 60 out and 6 up.
    CEntity* start = GetWorld()->FindEntityByName("start_causeway");
    ASSERT_NE(start, nullptr);
    CGame& game = GetGameObject();
    game.ClearHeroes();
    const char* const party[] = {"tavi", "brannoc", "sela", "odro"};
    for (int32_t i = 0; i < 4; ++i)
        game.ChangeActivatingHero(i, handle_str<0>(party[i]));
    game.SpawnHeroes(true, false);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_NE(game.CreateHero(party[i], i), nullptr);
    EXPECT_EQ(game.PlaceHeroesAtStart("", ""), 4);
    ASSERT_EQ(game.GetHeroCount(), 4);
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        CEntity* hero = GetEntity(game.GetHero(i));
        ASSERT_NE(hero, nullptr);
        const float dx = hero->GetOrigin().x - start->GetOrigin().x;
        const float dy = hero->GetOrigin().y - start->GetOrigin().y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 60.0f, 0.5f);
        EXPECT_NEAR(hero->GetOrigin().z, start->GetOrigin().z + 6.0f, 0.5f);
    }

    uint32_t worldHandle = 0;
    CEntity* world = GetWorld()->GetEntity(GetWorld()->GetWorldEntityHandle(worldHandle));
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(static_cast<CWorldEntity*>(world)->GetAutomapTexture(), "automap/demo_zone.png");

    // A second zone load: no brain of the first zone resolves, the trails are empty.
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    for (AIBrainHandle brain : handles)
        EXPECT_EQ(GetActorAIDecision(brain), nullptr);
    for (int32_t i = 0; i < CAi::kTrails; ++i)
        EXPECT_EQ(GetAiSystem().GetTrail(i).CountValid(), 0);
}
