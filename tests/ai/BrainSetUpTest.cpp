// Brain set-up: the class a brain is built as, its AI class, ranges and handlers from the
// character's statistics and the definition's keys, the aggression levels, the power
// summary and the hero power shuffle.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "ai/AiTestSupport.h"
#include "core/Random.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"

namespace
{
class BrainSetUpTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SCharacterRecord* plain = Record("plain_grunt");
        ASSERT_NE(plain, nullptr);
        plain->m_uAlertRadius = 310;
        plain->m_uAttackRange = 77;
        Record("far_lurker")->m_uFlagsB |= kFlagB_AiForceRanged;
        Record("blink_thing")->m_uAiClassType = 9;
        Record("drift_thing")->m_uAiClassType = 5;
        SCharacterRecord* flyer = Record("marsh_wisp");
        flyer->m_uFlagsB |= kFlagB_AiForceRanged;
        flyer->m_uFlagsA |= kFlagA_CanFly;
        Record("reed_gunner");
        Record("old_mortar");
    }
};
} // namespace

TEST_F(BrainSetUpTest, ClassAndSetUpFollowRecordAndKeys)
{
    Define("tele7", "blink_thing", "enemy", {{"aitype", "7"}});
    Define("drifter", "drift_thing", "enemy");
    Define("protect8", "plain_grunt", "enemy", {{"aitype", "8"}});
    Define("protect7", "plain_grunt", "enemy", {{"aitype", "7"}});
    Define("pack6", "plain_grunt", "enemy", {{"aitype", "6"}});
    Define("plain", "plain_grunt", "enemy");
    Define("wisp", "marsh_wisp", "enemy");
    Define("forced", "far_lurker", "enemy");
    Define("unforced", "far_lurker", "enemy", {{"aiforceranged", "false"}});
    Define("alerted", "far_lurker", "enemy", {{"aialertrange", "444"}});
    Define("alerted_brawler", "plain_grunt", "enemy", {{"aialertrange", "123"}});
    Define("gunner", "reed_gunner", "enemy", {{"aiforceranged", "true"}});
    Define("mortar", "old_mortar", "enemy");
    Define("companion", "far_lurker", "hero");

    const struct
    {
        const char* m_pszDef;
        const char* m_pszInstance;
        const std::type_info& m_brainType;
        uint32_t m_uClass;
        float m_fAlert;
        float m_fAttack;
        const std::type_info& m_handlerType;
    } cases[] = {
        // The record's teleporter class wins over "aitype" 7.
        {"tele7", "tele_1", typeid(CAITeleporter), 0, 660.0f, 70.0f, typeid(CAITeleporterAttackHandler)},
        // No name marks the flier without navigation: its record's class does.
        {"drifter", "drift_1", typeid(CActorAIDecision), 5, 660.0f, 90.0f, typeid(CAIFlyNoNavAttackHandler)},
        {"protect8", "prot_1", typeid(CAIProtect), 0, 660.0f, 90.0f, typeid(CAIStandardAttackHandler)},
        {"protect7", "prot_2", typeid(CAIProtect), 0, 660.0f, 90.0f, typeid(CAIStandardAttackHandler)},
        {"pack6", "pack_1", typeid(CAIPackHunt), 0, 660.0f, 90.0f, typeid(CAIStandardAttackHandler)},
        {"plain", "plain_1", typeid(CActorAIDecision), 0, 660.0f, 90.0f, typeid(CAIStandardAttackHandler)},
        // The flying fragment in the entity name; flight keeps the range at 180 or less.
        {"wisp", "marsh_wisp_1", typeid(CAIFlyingCreatures), 8, 660.0f, 180.0f,
         typeid(CAIEnemyRangedAttackHandler)},
        {"forced", "lurk_1", typeid(CActorAIDecision), 8, 660.0f, 550.0f,
         typeid(CAIEnemyRangedAttackHandler)},
        {"unforced", "lurk_2", typeid(CActorAIDecision), 0, 660.0f, 90.0f, typeid(CAIStandardAttackHandler)},
        // The definition's alert range overrides class, weapon and aggression alike.
        {"alerted", "lurk_3", typeid(CActorAIDecision), 8, 444.0f, 550.0f,
         typeid(CAIEnemyRangedAttackHandler)},
        {"alerted_brawler", "plain_2", typeid(CActorAIDecision), 0, 123.0f, 90.0f,
         typeid(CAIStandardAttackHandler)},
        {"gunner", "gun_1", typeid(CActorAIDecision), 8, 660.0f, 550.0f, typeid(CAIEnemyGunAttackHandler)},
        {"mortar", "mortar_1", typeid(CActorAIDecision), 1, 660.0f, 90.0f, typeid(CAIArtilleryAttackHandler)},
        // On the hero side forced ranged is cleared and no aggression applies.
        {"companion", "comp_1", typeid(CActorAIDecision), 0, 350.0f, 90.0f, typeid(CAIStandardAttackHandler)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszDef);
        CActor* actor = Spawn(c.m_pszDef, c.m_pszInstance);
        ASSERT_NE(actor, nullptr);
        CActorAIDecision* brain = BrainOf(actor);
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(typeid(*brain), c.m_brainType);
        EXPECT_EQ(brain->mAIClass, c.m_uClass);
        EXPECT_EQ(GetAi().GetBrainAIClass(actor->GetBrain()), c.m_uClass);
        EXPECT_FLOAT_EQ(brain->mAlertRange, c.m_fAlert);
        EXPECT_FLOAT_EQ(brain->mAttackRange, c.m_fAttack);
        ASSERT_NE(brain->GetAttackHandler(), nullptr);
        EXPECT_EQ(typeid(*brain->GetAttackHandler()), c.m_handlerType);
        ASSERT_NE(brain->GetIdleHandler(), nullptr);
        EXPECT_EQ(brain->mActor, actor);
        EXPECT_EQ(brain->mState, 1u);
        EXPECT_EQ(brain->GetMachine().GetCurrentId(), 1);
        // No power node: every slot empty, the no-power bit set, cool-downs at 5.
        EXPECT_TRUE(brain->mFlagsH & (1u << 6));
        EXPECT_EQ(brain->mPowerCooldown[2], 5.0f);
        // Bits that no routine sets stay clear.
        EXPECT_FALSE(brain->mFlagsD & (1u << 3));
        EXPECT_FALSE(brain->mFlagsF & (1u << 3));
        // The set-up leaves the power summary as a fresh refresh makes it.
        const uint32_t mask = brain->mCapabilityMask, aiClass = brain->mAIClass;
        const uint8_t flagsG = brain->mFlagsG, flagsH = brain->mFlagsH, flagsI = brain->mFlagsI;
        const float attack = brain->mAttackRange;
        brain->RefreshPowerInfo();
        EXPECT_EQ(brain->mCapabilityMask, mask);
        EXPECT_EQ(brain->mAIClass, aiClass);
        EXPECT_EQ(brain->mFlagsG, flagsG);
        EXPECT_EQ(brain->mFlagsH, flagsH);
        EXPECT_EQ(brain->mFlagsI, flagsI);
        EXPECT_EQ(brain->mAttackRange, attack);
    }
}

// A character of the general class takes the class of the first fragment its name holds,
// also where a later fragment is in it too or an earlier one's letters all are.
TEST_F(BrainSetUpTest, TheFirstNameFragmentGivesTheClass)
{
    const struct
    {
        const char* m_pszCharacter;
        uint32_t m_uClass;
    } cases[] = {
        {"cursed_archer", 6}, // "archer" comes before "cursed"
        {"grey_shade_wing", 10},
        {"wing_shade", 11},    // the letters of "shade_wing", not the fragment
        {"gnu_mortar_x", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszCharacter);
        ASSERT_NE(Record(c.m_pszCharacter), nullptr);
        const std::string def = std::string("frag_") + c.m_pszCharacter;
        Define(def.c_str(), c.m_pszCharacter, "enemy");
        CActor* actor = Spawn(def.c_str(), (def + "_1").c_str());
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(BrainOf(actor), nullptr);
        EXPECT_EQ(BrainOf(actor)->mAIClass, c.m_uClass);
    }
}

TEST_F(BrainSetUpTest, StatisticsAndKeysReachTheBrain)
{
    Define("guard", "plain_grunt", "enemy",
           {{"guarddistance", "300"}, {"willflee", "true"}, {"fleedistance", "150"}, {"covergoto", "4"}});
    CActor* actor = Spawn("guard", "guard_1", {40.0f, 80.0f, 0.0f});
    CActorAIDecision* brain = BrainOf(actor);
    ASSERT_NE(brain, nullptr);
    EXPECT_FLOAT_EQ(brain->mGuardRadius, 150.0f);
    EXPECT_EQ(brain->mFleeMode, 1);
    EXPECT_FLOAT_EQ(brain->mFleeDistance, 150.0f);
    EXPECT_EQ(brain->mCoverGoto, 4u);
    EXPECT_EQ(brain->mHomePosition.x, 40.0f);
    EXPECT_EQ(brain->mAggression, 3u);
    EXPECT_FLOAT_EQ(brain->mDangerRating, 20.0f);
    EXPECT_FLOAT_EQ(brain->mGrabChance, 0.2f);
    // Set up once: the first-set-up bit keeps the statistics from being copied again.
    EXPECT_TRUE(brain->mFlagsC & (1u << 5));
    // Freed with its actor.
    const AIBrainHandle handle = actor->GetBrain();
    GetWorld()->RemoveEntity(actor->GetHandle());
    EXPECT_EQ(GetActorAIDecision(handle), nullptr);
}

TEST_F(BrainSetUpTest, WeakEnemiesStartHiddenUntilAPlayersHeroSeesThem)
{
    // Flag 15 is the shown flag; an entity out of distance culling ("alwaysvisible") is
    // never hidden.
    Record("weak_grub")->m_fDangerRating = 12.0f;
    Define("weak", "weak_grub", "enemy");
    Define("weak_seen", "weak_grub", "enemy", {{"alwaysvisible", "true"}});
    Define("weak_friend", "weak_grub", "hero");
    Define("strong", "plain_grunt", "enemy");
    CActor* hidden = Spawn("weak", "weak_1");
    CActor* seen = Spawn("weak_seen", "weak_2");
    CActor* friendly = Spawn("weak_friend", "weak_3");
    CActor* shown = Spawn("strong", "strong_1");
    ASSERT_TRUE(hidden && seen && friendly && shown);
    EXPECT_FALSE(hidden->TestFlag(kFlagDistanceCull));
    EXPECT_FALSE(hidden->TestFlag(kFlagInView));
    EXPECT_TRUE(seen->TestFlag(kFlagInView));
    EXPECT_TRUE(friendly->TestFlag(kFlagDistanceCull));
    EXPECT_TRUE(shown->TestFlag(kFlagDistanceCull));
    // Hidden is not removed: the weak enemy is still in the zone.
    EXPECT_EQ(GetEntity(hidden->GetHandle()), hidden);
    GetGameSwitches().bAiActive = false;
    CActor* inactive = Spawn("weak", "weak_4");
    EXPECT_TRUE(inactive->TestFlag(kFlagDistanceCull));
    GetGameSwitches().bAiActive = true;
    // Nor while a simulator course runs.
    struct CNoStats final : ISimulatorStats
    {
        void AddDamageDealt(uint16_t, uint32_t, float) override {}
        void AddDamageTaken(uint16_t, uint32_t, float) override {}
        void AddEnemyDefeated(uint16_t, uint32_t) override {}
        void AddEnemyTeamEvent(uint16_t, uint32_t) override {}
    } course;
    GetSimulator().ActivateCourseForTest(0, &course);
    CActor* inCourse = Spawn("weak", "weak_5");
    GetSimulator().DeactivateForTest();
    EXPECT_TRUE(inCourse->TestFlag(kFlagDistanceCull));

    // A player's hero with a clear line shows it; one 1,000 away or more does not, and a
    // script's hide stays.
    CTestPlayerSlots slots;
    SetActorPlayerSlots(&slots);
    Record("hero_char");
    Define("hero", "hero_char", "hero");
    CActor* hero = Spawn("hero", "hero_1", {1000.0f, 0.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(0);
    hero->SetHealth(100.0f);
    slots.m_auHero[0] = hero->GetHandle();
    CActorAIDecision* brain = BrainOf(hidden);
    ASSERT_NE(brain, nullptr);
    m_game.m_fTime += 1.0f;
    brain->RevealCheck(50);
    EXPECT_FALSE(hidden->TestFlag(kFlagDistanceCull)) << "too far";
    hero->TeleportTo({300.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    hidden->SetState(CActor::kSInvisible, true);
    m_game.m_fTime += 1.0f;
    brain->RevealCheck(50);
    EXPECT_FALSE(hidden->TestFlag(kFlagDistanceCull)) << "hidden by the script";
    hidden->SetState(CActor::kSInvisible, false);
    m_game.m_fTime += 1.0f;
    brain->RevealCheck(50);
    EXPECT_TRUE(hidden->TestFlag(kFlagDistanceCull));
    EXPECT_TRUE(hidden->TestFlag(kFlagInView));
    SetActorPlayerSlots(nullptr);
}

TEST_F(BrainSetUpTest, AggressionLevels)
{
    Define("plain", "plain_grunt", "enemy");
    Define("forced", "far_lurker", "enemy");
    CActorAIDecision* melee = BrainOf(Spawn("plain", "plain_1"));
    CActorAIDecision* ranged = BrainOf(Spawn("forced", "lurk_1"));
    ASSERT_TRUE(melee && ranged);
    const struct
    {
        CActorAIDecision* m_pBrain;
        uint32_t m_uLevel;
        float m_fAlert;
        uint8_t m_uBits; // aggression bits 0..2
    } cases[] = {
        {melee, 1, 100.0f, 1}, {melee, 2, 250.0f, 0}, {melee, 3, 660.0f, 0},  {melee, 4, 720.0f, 0},
        {melee, 5, 850.0f, 0}, {melee, 6, 660.0f, 0}, {melee, 7, 650.0f, 1},  {melee, 8, 650.0f, 7},
        {melee, 9, 660.0f, 0}, {melee, 0, 660.0f, 0}, {ranged, 6, 650.0f, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uLevel);
        c.m_pBrain->SetAggressionLevel(c.m_uLevel);
        EXPECT_EQ(c.m_pBrain->mAggression, c.m_uLevel);
        EXPECT_FLOAT_EQ(c.m_pBrain->mAlertRange, c.m_fAlert);
        EXPECT_EQ(c.m_pBrain->mAggressionFlags & 7u, c.m_uBits);
        EXPECT_FALSE(c.m_pBrain->mModeFlags & (1u << 2));
    }
    // An override replaces every level given.
    GetAiSystem().CycleAggressionOverride();
    melee->SetAggressionLevel(4);
    EXPECT_EQ(melee->mAggression, 1u);
    EXPECT_FLOAT_EQ(melee->mAlertRange, 100.0f);
    GetAiSystem().Init();

    melee->SetLongRange(true);
    EXPECT_FLOAT_EQ(melee->mAlertRange, 1000.0f);
    EXPECT_TRUE(melee->mModeFlags & (1u << 2));
    melee->SetLongRange(false);
    EXPECT_FLOAT_EQ(melee->mAlertRange, 450.0f);
}

TEST_F(BrainSetUpTest, PowerSummary)
{
    Define("plain", "plain_grunt", "enemy");
    Define("companion", "far_lurker", "hero");
    CActorAIDecision* brain = BrainOf(Spawn("plain", "plain_1"));
    ASSERT_NE(brain, nullptr);
    SAIPowerNode nodes[4] = {};
    nodes[0] = {true, 0, true, false, 3, 4, 0x21, true};  // projectile, combo start, ranged far
    nodes[1] = {true, 0, true, true, 7, 4, 0, true};      // blocking: does not count
    nodes[2] = {true, 600, true, false, 7, 4, 0, true};   // reuse 600: does not count
    nodes[3] = {true, 0, true, false, 7, -6, 0x12, true}; // health, starts cooling down
    brain->ApplyPowerSummary(nodes);
    EXPECT_EQ(brain->mCapabilityMask, 20u | 1u);
    EXPECT_EQ(brain->mPowerFlags[0], 20u);
    EXPECT_EQ(brain->mPowerFlags[1], 0u);
    EXPECT_EQ(brain->mPowerCooldown[1], 5.0f);
    EXPECT_EQ(brain->mPowerCooldown[3], 6.0f);
    EXPECT_GT(brain->mPowerReadyTime[3], 0.0f);
    EXPECT_EQ(brain->mPowerComboType[0], 1u);
    EXPECT_EQ(brain->mPowerComboRange[0], 2u);
    EXPECT_TRUE(brain->mFlagsI & 1u);
    EXPECT_FALSE(brain->mFlagsH & (1u << 6));
    EXPECT_EQ(GetAi().GetBrainPowerButton(0, 16, 0), 30);

    // A ranged handler on the hero side falls back to the brawler's class and range.
    CActorAIDecision* companion = BrainOf(Spawn("companion", "comp_1"));
    ASSERT_NE(companion, nullptr);
    companion->mAIClass = 6;
    companion->ChooseAttackHandler(-1);
    EXPECT_EQ(companion->mAIClass, 0u);
    EXPECT_FLOAT_EQ(companion->mAttackRange, 90.0f);
}

TEST(HeroPowerShuffle, DrawsOnlyWithinTheCandidates)
{
    for (int32_t count : {1, 2, 3, 9})
    {
        SCOPED_TRACE(count);
        for (uint32_t seed = 1; seed < 60; ++seed)
        {
            SeedRandom(seed, true);
            const char* names[9] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
            const char* candidates[10] = {};
            for (int32_t i = 0; i < count; ++i)
                candidates[i] = names[i];
            candidates[count] = "sentinel";
            ShuffleHeroPowerCandidates(candidates, count);
            // Only the candidates are moved; the entry past them stays.
            EXPECT_STREQ(candidates[count], "sentinel");
            for (int32_t i = 0; i < count; ++i)
                ASSERT_NE(candidates[i], nullptr);
            if (count == 1)
            {
                EXPECT_STREQ(candidates[0], "a");
            }
        }
    }
}
