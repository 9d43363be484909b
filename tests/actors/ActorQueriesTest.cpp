// The actor's small queries and switches: the stat cache's invisible and nullify states,
// the boss-undying bit against a lethal blow, the stat data's capture of the actor, the
// style set reloaded from the character, the current animation's playback factor and the
// motion layers of another character.
#include "ActorTestSupport.h"
#include "actors/ActorCombatQueries.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "powerups/StatCache.h"
#include "render/ActorMotion.h"

// The cases write the state byte of the actor's stat cache directly, so the two queries are tested
// without any powerup running. Each flag must drive its own query only, and the "both" row shows
// that neither hides the other.
TEST_F(ActorTest, TheStatCacheStatesAnswerTheInvisibleAndNullifyQueries)
{
    struct SCase
    {
        const char* m_pszName;
        uint8_t m_uFlags;
        bool m_bInvisible, m_bNullified;
    };
    const SCase cases[] = {{"none", 0, false, false},
                           {"invisible", StatCache::kStateInvisible, true, false},
                           {"nullify", StatCache::kStateNullify, false, true},
                           {"both", StatCache::kStateInvisible | StatCache::kStateNullify, true, true}};
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    // The loop dereferences the cache entry without a null check, so the actor has to hold a slot
    // first.
    ASSERT_TRUE(actor->HasStatCacheSlot());
    for (const SCase& c : cases)
    {
        // Plain assignment replaces the whole byte, so no bit of the previous row carries over
        // into this one.
        actor->GetStatCache()->stateFlags = c.m_uFlags;
        EXPECT_EQ(actor->HasInvisibleAffect(), c.m_bInvisible) << c.m_pszName;
        EXPECT_EQ(actor->IsNullified(), c.m_bNullified) << c.m_pszName;
        // Neither state counts as possession, so this answer stays false in all four rows.
        EXPECT_FALSE(actor->HasPossessionPartner()) << c.m_pszName;
    }
}

TEST_F(ActorTest, ABossUndyingActorOutlivesALethalBlowUntilTheBitIsCleared)
{
    CActor* boss = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(boss, nullptr);
    // Both blows come from this one lambda, so the undying bit is the only setting changed between
    // them. The attack is cleared before its three fields are filled in.
    const auto lethal = [boss]()
    {
        SAttackInfo attack;
        ClearAttackInfo(attack);
        attack.fDamage = CPhysicalEntity::kLethalDamage;
        attack.iAttackType = 1;
        attack.uDamageLevel = 1;
        boss->ReceiveDamage(attack, false, false, false);
    };
    boss->SetBossUndying(true);
    lethal();
    // The blow is not ignored: it takes health down to exactly 1, and the actor stays alive there.
    EXPECT_FLOAT_EQ(boss->GetHealth(), 1.0f);
    EXPECT_FALSE(boss->IsDead());
    boss->SetBossUndying(false);
    lethal();
    EXPECT_TRUE(boss->IsDead());
}

TEST_F(ActorTest, TheRecordCapturesTheActorsState)
{
    CActor* hero = Spawn({{"character", "sela"}});
    ASSERT_NE(hero, nullptr);
    SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    // Any earlier capture is dropped first, so the stored state found below can only come from
    // this capture.
    record->m_pStats->ClearStoredState(false);
    hero->SetHealth(hero->GetMaxHealth() * 0.5f, true);
    // Health is read back instead of computed, so the comparison uses what the actor really holds
    // after the set.
    const float health = hero->GetHealth();
    ASSERT_TRUE(hero->CaptureStatsState());
    EXPECT_TRUE(record->m_pStats->HasStoredState());
    EXPECT_FLOAT_EQ(record->m_pStats->GetStoredHealth(), health);
}

TEST_F(ActorTest, ReloadingTheFightStyleDropsTheOverrideAndRestoresTheCharactersLayers)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(actor && actor->GetStyleSet());
    SStyleSet& styles = *actor->GetStyleSet();
    CFightStyle* own = GetStyleLayer(styles, 3);
    actor->SetNodeSetName(12, handle_str<3>("data/fightstyles/grubling"), false);
    // The override has to be present in layer 5 before the reload, or finding that layer empty
    // afterwards would prove nothing.
    ASSERT_NE(GetStyleLayer(styles, 5), nullptr);
    // Layer 3 is emptied so that the reload has something to restore; the last check compares
    // pointers, so it must be the same style object again.
    SetStyleLayer(styles, 3, nullptr);
    actor->ReloadFightStyle();
    EXPECT_EQ(GetStyleLayer(styles, 5), nullptr);
    EXPECT_EQ(GetStyleLayer(styles, 3), own);
}

TEST_F(ActorTest, TheAnimDurationIsTheModelsPlaybackFactorOfTheCurrentAnimation)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    CModelActor* model = actor->GetModelActor();
    ASSERT_NE(model, nullptr);
    // The powerup scopes ask it through the combat queries ("slowed" is below 1).
    IActorCombatQueries& queries = GetActorCombatQueries();
    ASSERT_TRUE(actor->PlayAnimById(0, 0, 1.0f, 0.0f, false));
    model->SetSpeed(0.5f, 0.0f);
    // Despite its name the result is a speed factor, not a time: speed 0.5 gives 0.5.
    EXPECT_FLOAT_EQ(actor->GetAnimDuration(), 0.5f);
    EXPECT_FLOAT_EQ(queries.GetAnimDuration(actor), 0.5f);
    model->SetSpeed(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(queries.GetAnimDuration(actor), 1.0f);
}

TEST_F(ActorTest, AnotherCharactersMotionSetsGoIntoTheCharacterLayers)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    // Layer 3 is emptied first, so a motion found there later was put there by the load.
    actor->SetAnimLayer(3, nullptr, 24);
    EXPECT_EQ(actor->GetMotionLayer(3), nullptr);
    // The hero's set ("hero_light") is in the motion cache; its combat set is not.
    EXPECT_TRUE(actor->LoadCharacterAnimLayers("tavi"));
    EXPECT_NE(actor->GetAnimLayer(3), CActor::kNoAnimLayer);
    EXPECT_NE(actor->GetMotionLayer(3), nullptr);
    // The load reports success although layer 8 stays empty, so true does not mean that every
    // layer was filled.
    EXPECT_EQ(actor->GetMotionLayer(8), nullptr);
    // A name the roster does not know loads nothing.
    EXPECT_FALSE(actor->LoadCharacterAnimLayers("nobody_at_all"));
    EXPECT_FALSE(actor->LoadCharacterAnimLayers(""));
}
