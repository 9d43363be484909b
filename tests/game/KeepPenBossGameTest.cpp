// A boss of the keep woken in its pen fights the party that stands by it: it takes a hero
// as its target within a second, holds a hero as its target from then on, and its blows
// take health from the heroes. The table wakes the wings' bosses pen by pen, each wing
// loaded once: the fliers take to the air and every boss's own moves reach the party.
#include <algorithm>
#include <string>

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
        {
            EXPECT_TRUE(hasHero) << "at " << GameSeconds() - start << " s the boss holds " << brain->mTarget;
        }
    }
    EXPECT_GE(took, 0.0f) << "the boss never took a hero as its target";
    EXPECT_LT(took, 1.0f);
    EXPECT_LT(lowest, health) << "no blow of the boss took health from the party";
}

namespace
{
struct SPenBoss
{
    const char* m_pName; // the pen's boss spawns as "keep_<name>_1"
    int32_t m_iPen;      // 0..3: the pens at (-x, -y), (+x, -y), (-x, +y), (+x, +y)
    bool m_bFlies;       // a flier takes to the air to fight
};

struct SPenWing
{
    const char* m_pZone;
    SPenBoss m_aBosses[4];
    int32_t m_iCount;
};

void PrintTo(const SPenWing& wing, std::ostream* out)
{
    *out << wing.m_pZone;
}

// The bosses whose tactics strike through their own moves; Skellow, Ghorrat and Thessiq,
// whose tactics fly them out of the party's reach, are not among them yet.
const SPenWing kPenWings[] = {
    {"demo_keep", {{"brasko", 0, true}, {"krogath", 1, false}, {"sylquine", 3, false}}, 3},
    {"demo_keep_hall",
     {{"vesk", 0, false}, {"haldrun", 1, false}, {"nhollow", 2, false}, {"umbrath", 3, false}},
     4},
    {"demo_keep_crypt", {{"durmak", 2, false}, {"quellan", 3, false}}, 2},
    {"demo_keep_tower",
     {{"orrisa", 0, false}, {"vantrok", 1, false}, {"jevvetbot", 2, false}, {"zarquil", 3, false}},
     4},
};

class KeepPenBossTable : public GameTest, public ::testing::WithParamInterface<SPenWing>
{
};
} // namespace

TEST_P(KeepPenBossTable, EachWokenBossTakesAHeroAndItsBlowsLand)
{
    const SPenWing& wing = GetParam();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec((std::string("loadmap ") + wing.m_pZone).c_str()));
    ASSERT_TRUE(UntilZonePlaysWithHero(wing.m_pZone));
    CGame& game = GetGameObject();
    float full[8] = {};
    for (int32_t i = 0; i < game.GetHeroCount() && i < 8; ++i)
        if (const CActor* hero = GetActor(game.GetHero(i))) full[i] = hero->GetHealth();
    for (int32_t b = 0; b < wing.m_iCount; ++b)
    {
        const SPenBoss& pen = wing.m_aBosses[b];
        SCOPED_TRACE(pen.m_pName);
        const float side = (pen.m_iPen & 1) ? 1.0f : -1.0f, row = (pen.m_iPen & 2) ? 400.0f : -400.0f;
        // The party comes back whole from the last pen; the lead steps onto this pen's gap.
        for (int32_t i = 0; i < game.GetHeroCount() && i < 8; ++i)
            if (CActor* hero = GetActor(game.GetHero(i)); hero && b > 0) hero->SetHealth(full[i]);
        CActor* lead = GetActor(game.GetHero(0));
        ASSERT_NE(lead, nullptr);
        // Set down in the gap, it steps on into the pen: the trigger wakes to what moves in it.
        lead->TeleportTo({235.0f * side, row, 0.0f}, lead->GetAngles());
        lead->SetVelocity({120.0f * side, 0.0f, 0.0f});
        const std::string name = std::string("keep_") + pen.m_pName + "_1";
        CActor* boss = nullptr;
        for (int32_t i = 0; i < 240 && !boss; ++i)
        {
            ASSERT_TRUE(Frame());
            boss = AsActor(GetWorld()->FindEntityByName(name.c_str()));
        }
        ASSERT_NE(boss, nullptr) << "the pen woke no boss";
        const SVec3 mark = boss->GetOrigin();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = GetActor(game.GetHero(i)))
                hero->TeleportTo(
                    {mark.x - side * (100.0f + 40.0f * float(i)), mark.y + 20.0f * float(i), mark.z},
                    hero->GetAngles());
        const float health = PartyHealth();
        const float start = GameSeconds();
        float took = -1.0f, struck = -1.0f;
        bool flew = false;
        for (int32_t frame = 0; GameSeconds() < start + 15.0f && boss->IsAlive(); ++frame)
        {
            ASSERT_TRUE(Frame());
            const CActorAIDecision* brain = GetActorAIDecision(boss->GetBrain());
            ASSERT_NE(brain, nullptr);
            flew = flew || boss->IsFlying();
            if (took < 0.0f && IsHero(brain->mTarget)) took = GameSeconds() - start;
            if (struck < 0.0f && PartyHealth() < health) struck = GameSeconds() - start;
            if (took >= 0.0f && struck >= 0.0f && (flew || !pen.m_bFlies)) break;
        }
        EXPECT_GE(took, 0.0f) << "the boss never took a hero as its target";
        EXPECT_LT(took, 1.0f);
        EXPECT_GE(struck, 0.0f) << "no blow of the boss took health from the party";
        EXPECT_EQ(flew, pen.m_bFlies) << "the flier takes to the air, the others keep to the ground";
        // Off the field before the next pen wakes: one boss runs at a time.
        boss->SetUndyingFlag(false);
        boss->SetBossUndying(false);
        boss->Kill();
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(Wings, KeepPenBossTable, ::testing::ValuesIn(kPenWings),
                         [](const ::testing::TestParamInfo<SPenWing>& info)
                         { return std::string(info.param.m_pZone); });
