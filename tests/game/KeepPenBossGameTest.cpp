// A boss of the keep woken in its pen fights the party that stands by it: it takes a hero
// as its target within a second, holds a hero as its target from then on, and its blows
// take health from the heroes.
#include <algorithm>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
bool IsHero(uint32_t handle)
{
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (game.GetHero(i) == handle) return true;
    return false;
}

float PartyHealth()
{
    CGame& game = GetGameObject();
    float sum = 0.0f;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (const CActor* hero = GetActor(game.GetHero(i))) sum += hero->GetHealth();
    return sum;
}
} // namespace

TEST_F(GameTest, AKeepBossWokenInItsPenTakesAHeroKeepsItAndStrikes)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_keep"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_keep"));
    CGame& game = GetGameObject();
    CActor* lead = GetActor(game.GetHero(0));
    ASSERT_NE(lead, nullptr);
    // The lead steps onto the gap of Krogath's pen, which wakes the boss at its mark.
    lead->TeleportTo({245.0f, -400.0f, 0.0f}, lead->GetAngles());
    CActor* boss = nullptr;
    for (int32_t i = 0; i < 240 && !boss; ++i)
    {
        ASSERT_TRUE(Frame());
        boss = AsActor(GetWorld()->FindEntityByName("keep_krogath_1"));
    }
    ASSERT_NE(boss, nullptr) << "the pen woke no boss";
    // The party stands in the pen 100 to 220 units from the boss, well within the 400 of
    // its pattern's attack; the player touches nothing.
    const SVec3 mark = boss->GetOrigin();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = GetActor(game.GetHero(i)))
            hero->TeleportTo({mark.x - 100.0f - 40.0f * float(i), mark.y + 20.0f * float(i), mark.z},
                             hero->GetAngles());
    const float health = PartyHealth();
    const float start = GameSeconds();
    float took = -1.0f, lowest = health;
    for (int32_t frame = 0; GameSeconds() < start + 15.0f && boss->IsAlive(); ++frame)
    {
        ASSERT_TRUE(Frame());
        const CActorAIDecision* brain = GetActorAIDecision(boss->GetBrain());
        ASSERT_NE(brain, nullptr);
        lowest = std::min(lowest, PartyHealth());
        if (frame % 12 != 0 || !boss->IsAlive()) continue;
        const bool hasHero = IsHero(brain->mTarget);
        if (took < 0.0f && hasHero) took = GameSeconds() - start;
        if (took >= 0.0f)
            EXPECT_TRUE(hasHero) << "at " << GameSeconds() - start << " s the boss holds " << brain->mTarget;
    }
    EXPECT_GE(took, 0.0f) << "the boss never took a hero as its target";
    EXPECT_LT(took, 1.0f);
    EXPECT_LT(lowest, health) << "no blow of the boss took health from the party";
}
