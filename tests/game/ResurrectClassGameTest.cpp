// Resurrect classes in the headless game: the demo zone's warden is a master (its data says
// "resurrect" "master") and raises the minion corpses beside it when it fidgets; a plain
// grunt's corpse fades and stays down; the arena adept carries an attack pattern in its data
// and is no reviver for it.
#include "GameFixture.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "entities/World.h"

namespace
{
CActor* FindActor(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}

void Kill(CActor* actor)
{
    actor->SetHealth(-1.0f);
    actor->Die(0, false);
}
} // namespace

TEST_F(GameTest, TheDemoWardenRaisesMinionsBesideItAndPlainCorpsesStayDown)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* warden = FindActor("warden_1");
    CActor* grunt = FindActor("grunt_1");
    CActor* other = FindActor("grunt_2");
    ASSERT_TRUE(warden && grunt && other);
    EXPECT_EQ(warden->GetPatternStat(), 2);
    EXPECT_NE(warden->GetStatRecord()->m_pStats->GetAiPattern(), 0u) << "it runs its pattern besides";
    EXPECT_EQ(grunt->GetPatternStat(), 0);
    EXPECT_EQ(FindActor("grub_sentry_1")->GetPatternStat(), 0);

    // A plain grunt's corpse fades and the warden's fidgets leave it down.
    Kill(grunt);
    ASSERT_TRUE(RunUntil(GameSeconds() + 12.0f));
    ASSERT_EQ(FindActor("grunt_1"), grunt);
    EXPECT_TRUE(grunt->IsDead());
    EXPECT_FALSE(grunt->TestFlag(33));
    EXPECT_FLOAT_EQ(grunt->GetBaseAlpha(), 0.6f);

    // Made a minion, the other grunt's corpse is marked, and a fidget brings it back.
    grunt->GetStatRecord()->m_pStats->SetResurrectClass(1);
    Kill(other);
    // Marked once its death motion ran out (a fidget may raise it at once after that).
    const float until = GameSeconds() + 5.0f;
    while (!other->TestFlag(33) && other->IsDead() && GameSeconds() < until)
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_TRUE(other->TestFlag(33) || other->IsAlive());
    EXPECT_FLOAT_EQ(other->GetBaseAlpha(), 1.0f) << "a marked corpse does not fade";
    ASSERT_TRUE(RunUntil(GameSeconds() + 12.0f));
    EXPECT_TRUE(other->IsAlive());
    EXPECT_NEAR(other->GetHealth(), 0.5f * other->GetMaxHealth(), 1.0f);
    EXPECT_TRUE(grunt->IsDead()) << "its corpse was never marked";
    grunt->GetStatRecord()->m_pStats->SetResurrectClass(0);

    // The warden's own corpse is a master's: marked, for a supermaster to raise.
    Kill(warden);
    ASSERT_TRUE(RunUntil(GameSeconds() + 4.0f));
    EXPECT_TRUE(warden->TestFlag(33));
}

TEST_F(GameTest, TheArenaAdeptsOwnPatternMakesItNoReviver)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_arena"));
    ASSERT_TRUE(Frame());
    CActor* adept = FindActor("arena_adept_1");
    ASSERT_TRUE(adept);
    EXPECT_NE(adept->GetStatRecord()->m_pStats->GetAiPattern(), 0u);
    EXPECT_EQ(adept->GetPatternStat(), 0);
    Kill(adept);
    ASSERT_TRUE(RunUntil(GameSeconds() + 4.0f));
    EXPECT_FALSE(adept->TestFlag(33));
    EXPECT_FLOAT_EQ(adept->GetBaseAlpha(), 0.6f);
}
