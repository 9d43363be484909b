// Health, energy and the special meter; the limits that follow the record; the death
// check of the settle; the stat cache's multipliers and size factor.
#include <string>

#include "ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "render/Model.h"

namespace
{
// Records the definitions whose powerups were removed.
class CRecordingPowerups final : public IPowerupSystem
{
  public:
    // Each name is stored with a ";" after it, so comparing the whole string shows both which
    // definition went and that it was asked for exactly once.
    void RemovePowerupsByDef(CGameEntity*, const char* name) override { m_removed += std::string(name) + ";"; }
    std::string m_removed;
};
} // namespace

TEST_F(ActorTest, SettersClampAndLimitsCutButNeverRaise)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    actor->SetMaxHealth(100.0f);
    actor->SetMaxEnergy(50.0f);
    const struct
    {
        // Health is cut only from above: 150 becomes 100 but -20 stays -20, so a body can lie
        // below zero. Energy is held at both ends: 80 becomes 50 and -5 becomes 0.
        float m_fHealthIn, m_fHealth, m_fEnergyIn, m_fEnergy;
    } cases[] = {{150.0f, 100.0f, 80.0f, 50.0f}, {-20.0f, -20.0f, -5.0f, 0.0f}, {40.0f, 40.0f, 10.0f, 10.0f}};
    for (const auto& c : cases)
    {
        actor->SetHealth(c.m_fHealthIn);
        actor->SetEnergy(c.m_fEnergyIn);
        EXPECT_FLOAT_EQ(actor->GetHealth(), c.m_fHealth);
        EXPECT_FLOAT_EQ(actor->GetEnergy(), c.m_fEnergy);
    }
    // One damage class feeds two readings: 7 reads back as structure 2 and also makes the actor
    // ignore damage. Heaviness is capped too, 200 reading back as 3.
    actor->SetDamageClass(7);
    EXPECT_EQ(actor->GetStructure(), 2);
    EXPECT_TRUE(actor->IgnoresDamage());
    actor->SetHeaviness(200);
    EXPECT_EQ(actor->GetHeaviness(), 3);

    // The record's limits: a lower one cuts the current values, a higher one keeps them.
    actor->SetMaxHealth(1e6f);
    actor->SetMaxEnergy(1e6f);
    // The maxima were raised to a million first because the setters clamp; with the old ones in
    // force 5000 would not be stored and the refresh would have nothing to cut.
    actor->SetHealth(5000.0f);
    actor->SetEnergy(5000.0f);
    actor->RefreshHealthEnergyLimits();
    const float maxHealth = actor->GetMaxHealth();
    EXPECT_LT(maxHealth, 5000.0f);
    EXPECT_FLOAT_EQ(actor->GetHealth(), maxHealth);
    EXPECT_FLOAT_EQ(actor->GetEnergy(), actor->GetMaxEnergy());
    // Health goes in before the maximum drops to 1, since the setter would cut it afterwards.
    // Neither the lower maximum nor the refresh, which puts the record's higher limit back, moves
    // the 3.
    actor->SetHealth(3.0f);
    actor->SetMaxHealth(1.0f);
    actor->RefreshHealthEnergyLimits();
    EXPECT_FLOAT_EQ(actor->GetHealth(), 3.0f);
}

TEST_F(ActorTest, TheSettleKillsDeadActorsAndTakesDeadPartyHeroesOutOfTheScene)
{
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(enemy, nullptr);
    // The undying flag overrides health in the death test: at -10 the actor counts as dead only
    // once the flag is off, which the settle below depends on.
    enemy->SetUndyingFlag(true);
    enemy->SetHealth(-10.0f);
    EXPECT_FALSE(enemy->IsDead());
    enemy->SetUndyingFlag(false);
    EXPECT_TRUE(enemy->IsDead());
    ASSERT_NE(enemy->GetModel(), nullptr);
    // The model is placed first so that the check after the settle means something: an enemy's
    // model stays in the scene, while the party hero's, placed the same way below, is taken out.
    AddModelToMainPlayfield(enemy->GetModel());
    enemy->Settle(3);
    EXPECT_NE(enemy->GetStateB() & CPhysicalEntity::kBDeathFired, 0);
    EXPECT_FALSE(enemy->TestFlag(15));
    EXPECT_TRUE(enemy->GetModel()->IsPlaced());

    GetGameObject().ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetModel(), nullptr);
    AddModelToMainPlayfield(hero->GetModel());
    // Exactly zero is enough for death; health need not be negative.
    hero->SetHealth(0.0f);
    hero->Settle(3);
    EXPECT_FALSE(hero->TestFlag(16));
    EXPECT_FALSE(hero->GetModel()->IsPlaced());

    // A living actor only settles.
    CActor* alive = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(alive, nullptr);
    alive->Settle(0);
    EXPECT_EQ(alive->GetStateB() & CPhysicalEntity::kBDeathFired, 0);
}

TEST_F(ActorTest, LeavingAFullSpecialMeterEndsTheMeterFullEffect)
{
    CRecordingPowerups powerups;
    IPowerupSystem* previous = GetPowerupSystem();
    SetPowerupSystem(&powerups);
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    const struct
    {
        // Only a fall from a full meter removes the effect, so 0.999 to 0.99 does nothing. 1.5 is
        // stored as 1.0 and therefore counts as full when it drops to 0.
        float m_fFrom, m_fTo;
        bool m_bRemoves;
    } cases[] = {{1.0f, 0.99f, true},  {0.999f, 0.99f, false}, {1.0f, 1.0f, false},
                 {0.5f, 1.0f, false},  {1.5f, 0.0f, true},     {-0.5f, 0.2f, false}};
    for (const auto& c : cases)
    {
        actor->SetSpecialMeter(c.m_fFrom);
        // Setting the start value can itself leave a full meter: the third case ends at 1.0 and
        // the fourth starts at 0.5. Clearing here keeps that removal out of the result.
        powerups.m_removed.clear();
        // A value beyond either end is kept at that end.
        const float stored = c.m_fFrom < 0.0f ? 0.0f : c.m_fFrom > 1.0f ? 1.0f : c.m_fFrom;
        // The setter returns the value held before the call, which shows how the start value was
        // clamped.
        EXPECT_FLOAT_EQ(actor->SetSpecialMeter(c.m_fTo), stored);
        EXPECT_EQ(powerups.m_removed == "shared_momentum_full;", c.m_bRemoves) << c.m_fFrom << " -> " << c.m_fTo;
    }
    // The recorder is a local of this test, so the earlier system goes back before it is
    // destroyed.
    SetPowerupSystem(previous);
}

TEST_F(ActorTest, TheStatCacheScalesMaximaAndClampsTheSizeFactor)
{
    CActor* actor = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(actor, nullptr);
    SCharacterRecord* record = actor->GetStatRecord();
    ASSERT_NE(record, nullptr);
    // Level 3 and body 20: 25 + 15 + 60 = 100 before the actor's effects.
    const SCharacterRecord saved = *record;
    record->m_attributes.SetLevel(3);
    record->m_attributes.SetAttribute(1, 20);
    // Pending and bonus points are zeroed so that body counts as exactly 20, giving 3 x 20 = 60 of
    // the health.
    record->m_attributes.SetAttributePending(1, 0);
    record->m_attributes.SetAttributeBonusPart(1, 0);
    StatCache* cache = actor->GetStatCache();
    ASSERT_TRUE(actor->HasStatCacheSlot());
    ASSERT_FLOAT_EQ(record->ComputeMaxHealth(false, nullptr, nullptr), 100.0f);
    const struct
    {
        // The scaled maximum is rounded to a whole number: 100 x 1.105 = 110.5 gives 111, and the
        // bonus reported is the difference from the unscaled 100, here 11.
        float m_fScale, m_fHealth;
    } cases[] = {{1.1f, 110.0f}, {1.105f, 111.0f}, {1.0f, 100.0f}};
    for (const auto& c : cases)
    {
        cache->maxHealthScale = c.m_fScale;
        int32_t bonus = 0;
        EXPECT_FLOAT_EQ(record->ComputeMaxHealth(false, actor, &bonus), c.m_fHealth) << c.m_fScale;
        EXPECT_EQ(bonus, int32_t(c.m_fHealth) - 100) << c.m_fScale;
    }
    const struct
    {
        // The size factor is kept between 0.3 and 2.5; 1.5 lies inside and passes unchanged.
        float m_fFactor, m_fSize;
    } sizes[] = {{5.0f, 2.5f}, {0.1f, 0.3f}, {1.5f, 1.5f}};
    for (const auto& s : sizes)
    {
        cache->scaleFactor = s.m_fFactor;
        EXPECT_FLOAT_EQ(actor->GetSizeFactor(), s.m_fSize) << s.m_fFactor;
    }
    // Back to 1 so that the scale target alone accounts for the 2.0 read next.
    cache->scaleFactor = 1.0f;
    actor->SetScaleTarget(2.0f);
    EXPECT_FLOAT_EQ(actor->GetSizeFactor(), 2.0f);
    record->m_attributes = saved.m_attributes;
}

TEST_F(ActorTest, FourPlayersRaiseANonHerosHealthByThreeQuarters)
{
    SCharacterRecord r;
    r.m_uTeam = 28;
    // The stats must exist before a specific health can be set through them; the release at the
    // end gives them up again.
    r.ReplaceStats(1);
    r.m_pStats->SetSpecificHealth(500);
    SCharacterRecord hero;
    hero.m_uTeam = 29;
    GetGameObject().SetDifficulty(1);
    for (int32_t slot = 0; slot < 4; ++slot)
        GetMultiplayer().CommitPlayer(slot);
    ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 4);
    // With four players 500 x 1.75 = 875. The hero record keeps its plain 33, whatever the number
    // of players.
    EXPECT_FLOAT_EQ(r.ComputeMaxHealth(false, nullptr, nullptr), 875.0f);
    EXPECT_FLOAT_EQ(hero.ComputeMaxHealth(false, nullptr, nullptr), 25.0f + 5.0f + 3.0f);
    for (int32_t slot = 0; slot < 4; ++slot)
        GetMultiplayer().CancelPlayer(slot);
    r.ReleaseStats();
}

TEST_F(ActorTest, TheLimitRefreshBitKeepsLimitsThroughAChangeOfStats)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    for (const bool off : {true, false})
    {
        actor->SetState(CActor::kSLimitRefreshOff, off);
        EXPECT_EQ(actor->IsLimitRefreshOff(), off);
        actor->SetMaxHealth(1e6f);
        actor->SetHealth(5000.0f);
        // The argument picks the path: 1 applies the limits within the call, 0 further down only
        // marks a check as pending. The bit blocks both.
        actor->OnStatsChanged(1); // a record applied: the limits at once
        if (off)
            EXPECT_FLOAT_EQ(actor->GetHealth(), 5000.0f);
        else
            EXPECT_LT(actor->GetHealth(), 5000.0f);
    }
    // A summed cache with the bit set schedules no check either.
    actor->SetState(CActor::kSLimitRefreshOff, true);
    actor->SetState(CActor::kSHealthCheckPending, false);
    if (StatCache* cache = actor->GetStatCache()) cache->maxHealthScale = 1.5f;
    actor->OnStatsChanged(0);
    EXPECT_FALSE(actor->TestState(CActor::kSHealthCheckPending));
    actor->SetState(CActor::kSLimitRefreshOff, false);
    // A value different from the 1.5 above, because a check is scheduled only when an input of the
    // maxima has changed since the last look.
    if (StatCache* cache = actor->GetStatCache()) cache->maxHealthScale = 1.7f;
    actor->OnStatsChanged(0);
    EXPECT_TRUE(actor->TestState(CActor::kSHealthCheckPending));
}

TEST_F(ActorTest, ASummedCacheSchedulesTheLimitCheckOnlyWhenAFieldOfTheMaximaChanged)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    StatCache* cache = actor->GetStatCache();
    ASSERT_NE(cache, nullptr);
    actor->SetState(CActor::kSLimitRefreshOff, false);
    float StatCache::* const inputs[] = {&StatCache::maxHealthBonus, &StatCache::maxHealthScale,
                                         &StatCache::maxEnergyBonus, &StatCache::maxEnergyScale,
                                         &StatCache::bodyBonus,      &StatCache::bodyScale,
                                         &StatCache::mindBonus,      &StatCache::mindScale,
                                         &StatCache::traitsBonus,    &StatCache::traitsScale};
    auto schedules = [&]()
    {
        // Clearing the bit first makes the answer belong to this call alone, not to a check left
        // pending earlier.
        actor->SetState(CActor::kSHealthCheckPending, false);
        actor->OnStatsChanged(0);
        return actor->TestState(CActor::kSHealthCheckPending);
    };
    // The result is dropped on purpose: this call brings the remembered inputs up to date, so the
    // first check in the loop starts from no change.
    schedules();
    for (float StatCache::* field : inputs)
    {
        // From the second field on, this also proves that the previous field's change was taken in
        // and is not reported twice.
        EXPECT_FALSE(schedules()); // nothing changed since the last
        cache->*field += 0.25f;
        EXPECT_TRUE(schedules());
    }
    // A field the maxima are not made of changes nothing.
    cache->moveBonus += 0.25f;
    EXPECT_FALSE(schedules());
}

// Health and energy still to come never lie past the maxima, and while they are ahead the
// regeneration runs at its fast rate; a kill reward leaves them so.
TEST_F(ActorTest, PendingHealthAndEnergyStopAtTheMaximaAndRestartTheRegeneration)
{
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    CActor* grunt = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
    ASSERT_TRUE(hero && grunt);
    hero->SetMaxHealth(100.0f);
    hero->SetHealth(40.0f);
    hero->SetMaxEnergy(80.0f);
    hero->SetEnergy(10.0f);
    // Both targets start well past the maxima, 500.5 against 100 and 300 against 80, so the cut to
    // 100 and 80 at the end is visible.
    hero->SetHealthBonusTarget(500.5f);
    hero->SetEnergyReserve(300.0f);
    StatCache& cache = *hero->GetRawStatCache();
    // With the dirty and reset bits off the cache counts as current, so the 5 written next is not
    // lost to a fresh sum.
    cache.statusFlags &= uint8_t(~(StatCache::kStatusDirty | StatCache::kStatusReset));
    cache.healthPerKill = 5;

    SAttackInfo blow;
    ClearAttackInfo(blow);
    // The reward goes to the attacker named in the blow; without this handle the hero would gain
    // nothing.
    blow.hAttacker = hero->GetHandle();
    blow.fDamage = CPhysicalEntity::kLethalDamage;
    blow.iAttackType = 1;
    blow.uDamageLevel = 1;
    grunt->ReceiveDamage(blow, false, false, false);
    ASSERT_TRUE(grunt->IsDead());
    // 40 + 5 for the kill. The reward adds to current health, while the target stays at the
    // maximum of 100.
    EXPECT_FLOAT_EQ(hero->GetHealth(), 45.0f);
    EXPECT_FLOAT_EQ(hero->Extras().m_fHealthBonusTarget, 100.0f);
    EXPECT_FLOAT_EQ(hero->Extras().m_fEnergyReserve, 80.0f);
    // Health at 45 is still short of its target of 100, so the fast rate applies.
    EXPECT_GE(hero->GetHealthRegenRate(), 75.0f);
}
