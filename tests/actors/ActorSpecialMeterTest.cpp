// Momentum added to the special meter, when a full meter is ready, and the energy a
// power reads.
#include "ActorTestSupport.h"
#include "app/Cheats.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/StatCache.h"

// Follows the special meter from the momentum that fills it to the readiness and powerup of a full
// one, and checks the energy an actor reports under a cheat. AddSpecialMeter applies the team,
// control and stat cache rules, whereas the tests use SetSpecialMeter to put the meter at a chosen
// value first. The momentum tip flag and the cheats are game-wide, so the tests that change them
// put them back at their end.
TEST_F(ActorTest, MomentumReachesOnlyAPlayersHeroAndFollowsTheStatCache)
{
    const struct
    {
        const char* m_pTeam;
        int32_t m_iSlot;
        bool m_bAiControl;
        // m_fReturned is the meter before the change and m_fAfter the meter once it is applied:
        // 0.9 plus 0.2 returns 0.9 and leaves 1.0.
        float m_fMeter, m_fBonus, m_fScale, m_fAmount, m_fReturned, m_fAfter;
    } cases[] = {
        {"enemy", 0, false, 0.0f, 0.0f, 1.0f, 0.2f, 0.0f, 0.0f},  // an enemy gains nothing
        {"hero", -1, true, 0.0f, 0.0f, 1.0f, 0.2f, 0.0f, 0.0f},   // nor a hero nobody controls
        {"hero", 0, false, 0.9f, 0.0f, 1.0f, 0.2f, 0.9f, 1.0f},   // clamped at a full meter
        {"hero", 0, false, 1.0f, 0.0f, 1.0f, 0.2f, 1.0f, 1.0f},   // a full meter gains nothing
        {"hero", 0, false, 1.0f, 0.0f, 1.0f, -0.3f, 1.0f, 0.7f},  // a negative amount lowers it
        {"enemy", -1, true, 0.2f, 0.0f, 1.0f, -0.5f, 0.2f, 0.0f}, // any actor's, down to 0
        {"hero", 0, false, 0.2f, 0.1f, 2.0f, 0.05f, 0.2f, 0.5f},  // (0.05 + 0.1) x 2
        {"hero", 0, true, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.1f},    // a quarter under AI control
        {"hero", 0, false, 0.5f, 0.1f, 2.0f, -0.1f, 0.5f, 0.4f},  // a loss is not scaled
    };
    for (const auto& c : cases)
    {
        CActor* actor = Spawn({{"character", "tavi"}, {"team", c.m_pTeam}});
        ASSERT_NE(actor, nullptr);
        actor->SetPlayerIndex(c.m_iSlot);
        actor->SetAiControlled(c.m_bAiControl);
        // Allowed in every row, so that a row without a gain is decided by team, slot, control or
        // a full meter; the case after the loop leaves it out.
        actor->SetState(CActor::kSSpecialAllowed, true);
        StatCache* cache = actor->GetStatCache();
        ASSERT_NE(cache, nullptr);
        // Bonus and scale are written straight into the cache, and no game time runs before the
        // add, so the row's own values are the ones in force.
        cache->momentumBonus = c.m_fBonus;
        cache->momentumScale = c.m_fScale;
        actor->SetSpecialMeter(c.m_fMeter);
        EXPECT_NEAR(actor->AddSpecialMeter(c.m_fAmount), c.m_fReturned, 1e-6f) << c.m_pTeam << " " << c.m_fAmount;
        EXPECT_NEAR(actor->GetSpecialMeter(), c.m_fAfter, 1e-6f) << c.m_pTeam << " " << c.m_fAmount;
    }

    // Without the meter allowed, a player's hero gains nothing either.
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(0);
    hero->SetSpecialMeter(0.5f);
    EXPECT_FLOAT_EQ(hero->AddSpecialMeter(0.2f), 0.5f);
    EXPECT_FLOAT_EQ(hero->GetSpecialMeter(), 0.5f);
}

TEST_F(ActorTest, TheFirstMomentumTipComesOnceAtTheFirstReadyMeter)
{
    // The flag outlives an actor, so it is cleared first to keep an earlier tip from suppressing
    // this one.
    SetFirstMomentumTipShown(false);
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(0);
    hero->SetState(CActor::kSSpecialAllowed, true);
    hero->AddSpecialMeter(0.5f);
    EXPECT_FALSE(hero->IsFirstMomentumPending());
    EXPECT_FALSE(IsFirstMomentumTipShown());
    // 0.5 and 0.6 together pass 1.0, so the meter stops at full and this is the add that makes it
    // ready.
    hero->AddSpecialMeter(0.6f);
    EXPECT_TRUE(hero->IsFirstMomentumPending());
    EXPECT_TRUE(IsFirstMomentumTipShown());
    // The pending state is timed: it is set at once by the add and has to be over after 1.5 s of
    // game time.
    ASSERT_TRUE(RunFor(1.5f));
    EXPECT_FALSE(hero->IsFirstMomentumPending());

    // Emptied and filled again, the meter schedules no second tip.
    hero->AddSpecialMeter(-1.0f);
    // The loss of 1.0 took the meter from full to exactly 0, so this is a real second filling. The
    // shown flag is still set, and that is what keeps a new tip from being scheduled.
    hero->AddSpecialMeter(1.0f);
    EXPECT_FLOAT_EQ(hero->GetSpecialMeter(), 1.0f);
    EXPECT_FALSE(hero->IsFirstMomentumPending());
    SetFirstMomentumTipShown(false);
}

TEST_F(ActorTest, AFullMeterIsReadyOnlyForALivingActorAllowedIt)
{
    const struct
    {
        // Each refused row differs from the first in a single value: health 0, the meter not
        // allowed, or 0.99 in place of 1.0. The undying row shows that the flag outweighs even
        // health below 0.
        bool m_bUndying, m_bAllowed;
        float m_fHealth, m_fMeter;
        bool m_bReady;
    } cases[] = {
        {false, true, 10.0f, 1.0f, true},    {false, true, 0.0f, 1.0f, false}, // a dead hero is not
        {true, true, -5.0f, 1.0f, true},                                       // an undying one is
        {false, false, 10.0f, 1.0f, false}, {false, true, 10.0f, 0.99f, false},
    };
    for (const auto& c : cases)
    {
        CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(hero, nullptr);
        hero->SetUndyingFlag(c.m_bUndying);
        hero->SetMaxHealth(100.0f);
        hero->SetHealth(c.m_fHealth);
        hero->SetState(CActor::kSSpecialAllowed, c.m_bAllowed);
        hero->SetSpecialMeter(c.m_fMeter);
        EXPECT_EQ(hero->IsSpecialMeterReady(), c.m_bReady) << c.m_bUndying << c.m_fHealth << c.m_bAllowed;
    }
}

TEST_F(ActorTest, CheatOneGivesHeroesTheirMaximumEnergyAndLeavesEnemiesReal)
{
    CCheats& cheats = GetCheats();
    // The cheat has two switches, enabled and active, and the loop below runs with both on.
    cheats.SetCheatEnabled(1, true);
    cheats.SetCheatActive(1, true);
    const struct
    {
        const char* m_pTeam;
        bool m_bSwitched;
        // 50 is the maximum and 20 the energy set below. A team switch inverts the outcome: a
        // switched enemy reads 50 like a hero, and a switched hero reads its real 20.
        float m_fEnergy;
    } cases[] = {{"hero", false, 50.0f}, {"enemy", false, 20.0f}, {"enemy", true, 50.0f}, {"hero", true, 20.0f}};
    for (const auto& c : cases)
    {
        CActor* actor = Spawn({{"character", "tavi"}, {"team", c.m_pTeam}});
        ASSERT_NE(actor, nullptr);
        actor->SetMaxEnergy(50.0f);
        actor->SetEnergy(20.0f);
        actor->SetTeamSwitched(c.m_bSwitched);
        EXPECT_FLOAT_EQ(actor->GetEnergy(), c.m_fEnergy) << c.m_pTeam << c.m_bSwitched;
    }
    // Only the enabled switch is cleared. Active stays on, so the hero reading 20 shows that
    // active alone gives nothing.
    cheats.SetCheatEnabled(1, false);
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    hero->SetMaxEnergy(50.0f);
    hero->SetEnergy(20.0f);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 20.0f);
    // Clears the second switch as well, so that later tests start without the cheat.
    cheats.SetCheatActive(1, false);
}

TEST_F(ActorTest, AReadyMeterCarriesTheMeterFullPowerupOnce)
{
    // Index 1 is the shared powerup for a full meter; the count at the end uses the same index to
    // recognise its definition.
    const char* name = GetPowerupAllocation().GetSharedPowerupName(1);
    ASSERT_NE(name, nullptr);
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(0);
    hero->SetState(CActor::kSSpecialAllowed, true);
    hero->SetSpecialMeter(0.9f);
    hero->UpdateSpecialMeterPowerup();
    EXPECT_FALSE(FindPowerupByName(hero, name, nullptr)) << "not before the meter is full";
    hero->SetSpecialMeter(1.0f);
    hero->UpdateSpecialMeterPowerup();
    // The repeated call is the point of the test: an update with the powerup already attached must
    // not add another.
    hero->UpdateSpecialMeterPowerup();
    int32_t carried = 0;
    // Finding the powerup by name could not tell one copy from two, so the attached list is walked
    // from its head and the entries with this definition are counted. The count stops at 8.
    for (TAttachedRef at = GetAttachedHead(hero); at.IsValid() && carried < 8; at = at.Get()->GetNextLink())
        if (at.Get()->GetDefinition().Get() == GetPowerupAllocation().GetSharedPowerup(1).Get()) ++carried;
    EXPECT_EQ(carried, 1);
}
