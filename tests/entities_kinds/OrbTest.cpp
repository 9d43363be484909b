// Orbs: who receives one, the simulator course share, experience when nobody needs it,
// and the curved flight that turns straight before it is collected.
#include <cmath>

#include "KindsTestSupport.h"
#include "entities/kinds/OrbEnt.h"
#include "ui/hud/Hud.h"


// Puts health orbs among heroes of known health and checks who gets the healing. Most tests hand
// the orb a collector through Act; one asks ChooseTarget alone, and the flight test runs the world
// until the orb collects itself. Heroes have a maximum of 100 health and start with full energy,
// so health is the one need that differs between them. The loot host is global, so the fixture
// clears it after each test.
class Orb : public KindsFixture
{
  protected:
    // The restore test installs a host that is a local of its own body. A failed ASSERT there
    // returns early and would leave the global pointer on a dead object, so it is cleared before
    // the base teardown runs.
    void TearDown() override
    {
        SetLootHost(nullptr);
        KindsFixture::TearDown();
    }
    CActor* Hero(int32_t player, float health, bool ai = false, SVec3 at = {0, 0, 0})
    {
        CActor* hero = SpawnHero(player, at, ai);
        hero->SetMaxHealth(100.0f);
        hero->SetMaxEnergy(50.0f);
        hero->SetHealth(health);
        hero->SetEnergy(50.0f);
        return hero;
    }
    COrbEntity* HealthOrb(SVec3 at = {0, 0, 0})
    {
        return Spawn<COrbEntity>("orbent", "orbtype=\"Health\"", at, {0, 0, 0}, {-5, -5, -5}, {5, 5, 5});
    }
};

// Outside a course an orb gives 15, so the lowest hero goes from 30 to 45, although it is AI held
// and was not the one who touched the orb. The hero at 50 gets nothing, as the share is not split.
TEST_F(Orb, AFullCollectorPassesTheOrbToTheLowestHero)
{
    CActor* full = Hero(0, 100.0f);
    CActor* half = Hero(1, 50.0f);
    CActor* low = Hero(2, 30.0f, true);
    COrbEntity* orb = HealthOrb();
    EXPECT_EQ(orb->GetOrbType(), COrbEntity::kHealth);
    ASSERT_TRUE(orb->Act(full, false, nullptr));
    EXPECT_FLOAT_EQ(full->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(half->GetHealth(), 50.0f);
    EXPECT_FLOAT_EQ(low->GetHealth(), 45.0f);
    EXPECT_FALSE(orb->Act(full, false, nullptr)) << "an orb is collected once";
}

// The share is 15 without a course and 20 during one: 40 becomes 55 or 60. In the last row 90 + 15
// would be 105 and is held at 100.
TEST_F(Orb, RestoresMoreDuringACourseAndClampsToTheMaximum)
{
    struct SCase
    {
        bool m_bCourse;
        float m_fHealth;
        float m_fAfter;
    };
    CKindsLootHost course;
    course.m_bCourse = true;
    const SCase cases[] = {{false, 40.0f, 55.0f}, {true, 40.0f, 60.0f}, {false, 90.0f, 100.0f}};
    for (const SCase& c : cases)
    {
        // Two rows share the health 40, so the course adds 1000 to tell them apart in a failure:
        // 40 and 1040.
        SCOPED_TRACE(c.m_fHealth + (c.m_bCourse ? 1000.0f : 0.0f));
        SetLootHost(c.m_bCourse ? &course : nullptr);
        CActor* hero = Hero(0, c.m_fHealth);
        ASSERT_TRUE(HealthOrb()->Act(hero, false, nullptr));
        EXPECT_FLOAT_EQ(hero->GetHealth(), c.m_fAfter);
    }
}

TEST_F(Orb, GivesExperienceWhenEveryHeroIsFull)
{
    CActor* a = Hero(0, 100.0f);
    Hero(1, 100.0f, true);
    // The HUD is global and may already hold a reward, so the test compares the difference.
    const int32_t before = GetHud().GetFrames().heroes[0].reward;
    ASSERT_TRUE(HealthOrb()->Act(a, false, nullptr));
    // A collector without a character record counts as level 1.
    EXPECT_EQ(GetHud().GetFrames().heroes[0].reward - before, 5);
    EXPECT_FLOAT_EQ(a->GetHealth(), 100.0f);
}

// A hero with 10 health is present, so the refusal comes from the collector and not from a lack of
// need.
TEST_F(Orb, ARefusedCollectorIsNotOfTheHeroTeam)
{
    CActor* enemy = SpawnActor({0, 0, 0});
    Hero(0, 10.0f);
    EXPECT_FALSE(HealthOrb()->Act(enemy, false, nullptr));
}

TEST_F(Orb, TheTargetChoiceWeighsPlayerAndAiNeeds)
{
    struct SCase
    {
        float m_fPlayer;
        float m_fAi;
        int32_t m_iChosen; // 0 the player hero, 1 the AI hero
    };
    // Thresholds are shares of the 100 maximum. In the first row the player at 40 wins over an AI
    // hero at 20, so this is not a plain search for the lowest. In the last row neither hero is
    // below 0.95 and the player is chosen.
    const SCase cases[] = {
        {40.0f, 20.0f, 0}, // a player below half comes first
        {70.0f, 60.0f, 0}, // below 3/4 with the AI hero above half
        {70.0f, 20.0f, 1}, // the AI hero at 1/4 or below
        {90.0f, 80.0f, 0}, // below 0.95 with the AI hero above 3/4
        {90.0f, 60.0f, 1}, // no player hero is low
        {100.0f, 96.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fPlayer * 1000.0f + c.m_fAi);
        // Both heroes stand 30 units from the orb, so distance cannot decide.
        CActor* player = Hero(0, c.m_fPlayer, false, {30, 0, 0});
        CActor* ai = Hero(1, c.m_fAi, true, {-30, 0, 0});
        const CActor* chosen = HealthOrb()->ChooseTarget();
        EXPECT_EQ(chosen, c.m_iChosen == 0 ? player : ai);
        // Both heroes must be gone before the next row spawns its own, or the orb could choose an
        // old one.
        GetWorld()->RemoveEntity(player->GetHandle());
        GetWorld()->RemoveEntity(ai->GetHandle());
        RunFor(0.02f);
    }
}

TEST_F(Orb, FliesACurveThenStraightAndIsCollectedWithin15Units)
{
    m_hints.m_fFrameTime = 0.01f;
    CActor* hero = Hero(0, 20.0f, false, {150, 0, 0});
    COrbEntity* orb = HealthOrb();
    bool curved = false, straight = false;
    float lastDistance = 1e9f;
    // The limit of 800 steps of 0.01 s gives the orb 8 seconds and keeps a miss from looping
    // forever.
    for (int32_t i = 0; i < 800 && !orb->IsCollected(); ++i)
    {
        SVec3 c;
        hero->GetCenter(c);
        const SVec3& o = orb->GetOrigin();
        // Measured before the world steps, so after the loop it holds the distance at the start of
        // the step that collected the orb.
        lastDistance = std::sqrt((c.x - o.x) * (c.x - o.x) + (c.y - o.y) * (c.y - o.y) + (c.z - o.z) * (c.z - o.z));
        if (orb->GetCurveSide() != 0) curved = true;
        // Side 0 counts as straight only once a curve was seen, since an orb that never curved
        // would report 0 as well.
        if (curved && orb->GetCurveSide() == 0) straight = true;
        RunFor(0.01f);
    }
    EXPECT_TRUE(curved);
    EXPECT_TRUE(straight);
    ASSERT_TRUE(orb->IsCollected());
    EXPECT_LT(lastDistance, 15.0f);
    EXPECT_FLOAT_EQ(hero->GetHealth(), 35.0f);
}
