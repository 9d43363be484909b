// The bosses' tactics: the circling fliers' corners, ceiling and cornered phases, the power
// sets of boss 12, the heals of boss 4, the bolt speed of boss 14, the waypoint pick of
// boss 9, the hooks of a waiting boss brain, and tactics whose props are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "characters/CharacterRecord.h"
#include "combat/AttackInfo.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFactory.h"
#include "entities/PhysicalEntity.h"
#include "fx/FxManager.h"

namespace
{
constexpr uint32_t kPower = 1u << 7, kAttack = 1u << 4, kSmash = 1u << 5, kMove = 1u << 6, kGuard = 1u << 8;

class CCountingFx final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_last = request;
        ++m_iPlays;
    }
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    uint32_t GetEffectId(const char* name, uint32_t) override { return name && name[0] ? 17u : 0u; }
    float GetLoopTime(uint32_t, bool) override { return 2.0f; }
    uint32_t m_iPlays = 0;
    SFxPlayParams m_last = {};
};

// A box body that sweeps meet.
class CCrate final : public CEntity
{
  public:
    static IEntityFactory& Factory()
    {
        static CEntityFactory<CCrate, CEntity> s_factory("test_crate", "ent");
        return s_factory;
    }
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
    const char* GetTypeName() const override { return "test_crate"; }
    int32_t GetBodyKind() const override { return 2; }
    void GetHalfExtents(SVec3& out) const override { out = {30.0f, 30.0f, 30.0f}; }
    SBox GetLocalBounds() const override { return {{-30.0f, -30.0f, -30.0f}, {30.0f, 30.0f, 30.0f}}; }
    void UpdateBounds() override
    {
        m_worldBox = {{m_vOrigin.x - 30.0f, m_vOrigin.y - 30.0f, m_vOrigin.z - 30.0f},
                      {m_vOrigin.x + 30.0f, m_vOrigin.y + 30.0f, m_vOrigin.z + 30.0f}};
        m_secondBox = m_worldBox;
    }
};

class BossTacticsTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        CCrate::Factory();
        WalkerBrainFixture::SetUp();
        LinkEntityFactories();
        ResetBossRecord();
        GetEntityDefinitions()->AddCharacterDef("prop", "actionent", "", 12, "none", true, nullptr);
        GetEntityDefinitions()->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
        GetEntityDefinitions()->AddCharacterDef("body", "physent", "", 12, "none", true, nullptr);
        SetFxManager(&m_fx);
    }
    void TearDown() override
    {
        SetFxManager(nullptr);
        WalkerBrainFixture::TearDown();
    }
    // A think of the boss brain, not waiting.
    bool Think()
    {
        m_control = SActorControl();
        m_pBrain->mFlagsD = uint8_t(m_pBrain->mFlagsD & ~1u);
        return m_pBrain->BossStep(&m_control);
    }
    void At(float t)
    {
        m_pBrain->mTimeNow = t;
        m_game.m_fTime = t;
    }
    CActor* Player(SVec3 at)
    {
        CActor* hero = PlayerHero(0, at);
        if (hero) hero->SetAiControlled(false);
        return hero;
    }
    // Faces the boss toward a point.
    void Face(const SVec3& p)
    {
        const SVec3& a = m_pActor->GetOrigin();
        m_pActor->TeleportTo(a, {0.0f, 0.0f, std::atan2(p.y - a.y, p.x - a.x)});
    }

    CCountingFx m_fx;
};

struct SFlier
{
    uint32_t m_uState;
    int32_t m_iGoalZ;  // the word of the goal's height
    float m_fAdd;      // the goal height over the hero
    int32_t m_iCorner; // the word of the corner index
};
const SFlier kFliers[] = {{34, 15, 90.0f, 2}, {36, 15, 70.0f, 2}, {40, 31, 70.0f, 4}};
} // namespace

TEST_F(BossTacticsTest, CirclingFliersNeverAimAboveTheCeilingAndTestAtMostThreeCorners)
{
    for (const SFlier& f : kFliers)
    {
        SCOPED_TRACE(f.m_uState);
        ResetBossRecord();
        At(10.0f);
        m_pActor->TeleportTo({100.0f, 100.0f, 50.0f}, {0, 0, 0});
        m_pActor->SetFlying(true);
        CActor* hero = Player({400.0f, 400.0f, 20.0f});
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(m_pBrain->SetState(f.m_uState));
        EXPECT_TRUE(Think());
        // A low hero: the goal is its height plus the flier's lift.
        EXPECT_FLOAT_EQ(GetBossFloat(f.m_iGoalZ), 20.0f + f.m_fAdd);
        // A high hero that moves on: the new goal above it stops at 190, and the flier rises.
        hero->TeleportTo({600.0f, 400.0f, 160.0f}, {0, 0, 0});
        EXPECT_TRUE(Think());
        EXPECT_FLOAT_EQ(GetBossFloat(f.m_iGoalZ), 190.0f);
        EXPECT_TRUE(m_control.m_uPressed & kMove);
        EXPECT_FALSE(m_control.m_uPressed & kPower);
        hero->Kill();
        m_pBrain->SetState(1);
    }
}

TEST_F(BossTacticsTest, AFlierTestsAtMostThreeCornersAndWithoutAFreeOneIsCornered)
{
    // The corner time moves the flier on to corner 1; corners 1 to 3 around the hero are
    // walled off by crates, corner 0 is free but is not tested in the same think.
    CActor* hero = Player({240.0f, 240.0f, -90.0f});
    ASSERT_NE(hero, nullptr);
    m_pActor->TeleportTo({60.0f, 60.0f, 0.0f}, {0, 0, 0});
    m_pActor->SetFlying(true);
    const SVec3 crates[3] = {{440, 240, 0}, {40, 240, 0}, {240, 440, 0}};
    for (const SVec3& c : crates)
    {
        CEntity* crate = CCrate::Factory().Create("crate", nullptr, c, {0, 0, 0});
        ASSERT_NE(crate, nullptr);
        crate->Register();
    }
    ASSERT_TRUE(m_pBrain->SetState(34));
    EXPECT_TRUE(Think());
    EXPECT_EQ(gBossWords[1], 1u) << "no free corner among three: cornered";
    EXPECT_EQ(gBossWords[2], 0u) << "each blocked corner advanced the index once";
    // Out of the cornered phase the free corner 0 is taken.
    gBossWords[1] = 0;
    EXPECT_TRUE(Think());
    EXPECT_EQ(gBossWords[0], 1u);
    EXPECT_FLOAT_EQ(GetBossFloat(14), 40.0f);
}

TEST_F(BossTacticsTest, ACorneredFlierWaitsForItsCorneredTimeAndItsSmash)
{
    CActor* hero = Player({400.0f, 400.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pActor->SetFlying(true);
    ASSERT_TRUE(m_pBrain->SetState(34));
    gBossWords[1] = 1; // no corner was free
    SetBossFloat(9, 30.0f);
    m_queries.Chain(6);
    At(20.0f);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_control.m_uPressed, 0u) << "before its cornered time it neither smashes nor flies on";
    EXPECT_EQ(gBossWords[1], 1u);
    EXPECT_EQ(gBossWords[0], 0u);
    At(30.5f);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_control.m_uPressed, kPower | kSmash);
    EXPECT_EQ(gBossWords[1], 0u);
    // Free again, the next think chooses a corner.
    EXPECT_TRUE(Think());
    EXPECT_EQ(gBossWords[0], 1u);
}

TEST_F(BossTacticsTest, TheDiverCornersItselfForEightSecondsAfterADive)
{
    // Hero 100 away and 60 below: slope 0.6, facing.
    CActor* hero = Player({200.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pActor->TeleportTo({100.0f, 100.0f, 60.0f}, {0, 0, 0});
    m_pActor->SetFlying(true);
    ASSERT_TRUE(m_pBrain->SetState(36));
    SetBossFloat(8, 0.0f); // the dive is due
    m_queries.Chain(1);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_control.m_uPressed, 0u) << "the dive holds its buttons only";
    EXPECT_EQ(m_control.m_uHeld, kSmash | (1u << 11));
    EXPECT_EQ(gBossWords[1], 1u);
    EXPECT_FLOAT_EQ(GetBossFloat(9), 18.0f);
    EXPECT_FLOAT_EQ(GetBossFloat(8), 28.0f);
    m_queries.Chain(6);
    At(17.5f);
    Think();
    EXPECT_EQ(gBossWords[1], 1u) << "still cornered at 7.5 s";
    At(18.5f);
    Think();
    EXPECT_EQ(m_control.m_uPressed, kPower | kSmash);
    EXPECT_EQ(gBossWords[1], 0u);
    // Without its permission bit the diver does nothing.
    m_pBrain->mAllowFlags = uint8_t(m_pBrain->mAllowFlags & ~2u);
    EXPECT_FALSE(Think());
}

TEST_F(BossTacticsTest, ThePairSharesTheRecordWithAHalfOfTheWordsEach)
{
    Record("durmak_char");
    Define("partner", "durmak_char", "enemy");
    CActor* partner = Spawn("partner", "durmak_1", {100.0f, -200.0f, 50.0f});
    ASSERT_NE(partner, nullptr);
    CActorAIDecision* partnerBrain = BrainOf(partner);
    ASSERT_NE(partnerBrain, nullptr);
    partnerBrain->mTimeNow = 10.0f;
    CActor* hero = Player({400.0f, 400.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pActor->TeleportTo({100.0f, 100.0f, 50.0f}, {0, 0, 0});
    m_pActor->SetFlying(true);
    partner->SetFlying(true);
    ASSERT_TRUE(m_pBrain->SetState(40));
    ASSERT_TRUE(partnerBrain->SetState(41));
    EXPECT_EQ(gBossId, 11);
    EXPECT_FLOAT_EQ(GetBossFloat(19), -60.0f);
    EXPECT_FLOAT_EQ(GetBossFloat(20), -20.0f);
    EXPECT_TRUE(Think());
    SActorControl other;
    EXPECT_TRUE(partnerBrain->BossStep(&other));
    // Both moved on to their corner 1: slot 0 the side (300, 0), slot 1 the diagonal
    // (300, -300), each in its own words.
    EXPECT_EQ(gBossWords[0], 1u);
    EXPECT_EQ(gBossWords[1], 1u);
    EXPECT_EQ(gBossWords[4], 1u);
    EXPECT_EQ(gBossWords[5], 1u);
    EXPECT_FLOAT_EQ(GetBossFloat(27), 700.0f);
    EXPECT_FLOAT_EQ(GetBossFloat(29), 400.0f);
    EXPECT_FLOAT_EQ(GetBossFloat(28), 700.0f);
    EXPECT_FLOAT_EQ(GetBossFloat(30), 100.0f);
    // Each slot's flow flag sends only its own flier at the hero.
    SetBossByte(kBossInflowWord, 3, 1);
    partnerBrain->mFlagsD = 0;
    other = SActorControl();
    partnerBrain->BossStep(&other);
    EXPECT_GT(other.m_fStick, 0.0f);
    EXPECT_TRUE(Think());
    EXPECT_EQ(gBossWords[0], 1u) << "slot 0 keeps circling";
}

TEST_F(BossTacticsTest, TheSplitterChangesItsPowersOncePerPhaseCodeAndItsCopiesCloseIn)
{
    CActor* hero = Player({500.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(m_pBrain->SetState(45));
    m_pBrain->GetMachine().GetState(45)->Update(&m_control);
    ASSERT_EQ(gBossId, 12);
    SCharacterRecord* record = m_pActor->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const struct
    {
        uint32_t m_uSet;
        const char* m_apszNames[4];
    } sets[] = {{1, {"power1", "power2", "power3", ""}},
                {2, {"power4", "power5", "", ""}},
                {3, {"power6", "power7", "power3", "power8"}}};
    for (const auto& s : sets)
    {
        SCOPED_TRACE(s.m_uSet);
        gBossWords[1] = s.m_uSet;
        SetBossByte(3, 0, 1); // "quellan_N"
        EXPECT_FALSE(Think());
        for (int32_t slot = 0; slot < 4; ++slot)
            EXPECT_STREQ(record->GetPowerName(slot), s.m_apszNames[slot]);
        EXPECT_EQ(GetBossByte(3, 0), 0u);
        // Without a new code the names stay as they are.
        record->SetPowerName(0, "kept");
        Think();
        EXPECT_STREQ(record->GetPowerName(0), "kept");
    }
    // A copy walks at the hero and, within 60, acts and waits.
    CActor* copy = Spawn("walker", "copy_1", {100.0f, 100.0f, 0.0f});
    CActorAIDecision* copyBrain = BrainOf(copy);
    ASSERT_NE(copyBrain, nullptr);
    copyBrain->mTimeNow = 10.0f;
    copyBrain->mFlagsH = uint8_t(copyBrain->mFlagsH | (1u << 5));
    SActorControl c;
    EXPECT_TRUE(copyBrain->BossStep(&c));
    EXPECT_FLOAT_EQ(c.m_vMoveDir.x, 1.0f);
    EXPECT_FLOAT_EQ(c.m_fStick, 1.0f);
    copy->TeleportTo({450.0f, 100.0f, 0.0f}, {0, 0, 0});
    c = SActorControl();
    copyBrain->BossStep(&c);
    EXPECT_EQ(c.m_fStick, 0.0f);
    EXPECT_FLOAT_EQ(copyBrain->mWaitUntil, 20.0f);
}

TEST_F(BossTacticsTest, TheHealerStartsAtMostTenHealsAndAFinishingHitEndsOne)
{
    Record("marrock_char");
    Define("marrock", "marrock_char", "enemy");
    CActor* partner = Spawn("marrock", "Marrock", {300.0f, 100.0f, 0.0f});
    ASSERT_NE(partner, nullptr);
    partner->SetMaxHealth(100.0f);
    partner->SetHealth(100.0f);
    ASSERT_TRUE(Player({100.0f, 500.0f, 0.0f}));
    ASSERT_TRUE(m_pBrain->SetState(37));
    EXPECT_EQ(gBossWords[2], 10u);
    m_queries.Chain(7);
    // At full health (step 11) no heal starts.
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_control.m_uPressed & kGuard, 0u);
    int heals = 0;
    for (int round = 0; round < 14; ++round)
    {
        partner->SetHealth(5.0f);
        SetBossByte(3, 0, 0); // the last heal ended
        Think();
        heals += (m_control.m_uPressed & kGuard) != 0;
    }
    // The step k is 1 at the least, so the tenth charge, which needs k below 1, stays.
    EXPECT_EQ(heals, 9);
    EXPECT_EQ(gBossWords[2], 1u);
    EXPECT_TRUE(m_pActor->TestAiBit(CActor::kAiFinisherGuard)) << "guarded while it heals";
    // A heal in progress: the beam links boss and partner and the partner gains health.
    SetBossByte(3, 0, 1);
    m_fx.m_iPlays = 0;
    At(11.0f);
    Think();
    EXPECT_EQ(m_fx.m_iPlays, 3u);
    EXPECT_FLOAT_EQ(partner->GetHealth(), 10.0f);
    // A finishing hit (its node name in any case) ends the heal at once: the hit reaction
    // sets the finisher byte and frees the partner, and the next think ends the heal.
    CActorAIDecision* partnerBrain = BrainOf(partner);
    ASSERT_NE(partnerBrain, nullptr);
    EXPECT_EQ(partnerBrain->mActivity, 2u) << "the partner's brain is off while it is healed";
    SAttackInfo plain;
    plain.hNodeName = handle_str<3>("power_smash").value();
    GetAiSystem().FeedBossHit(plain);
    EXPECT_EQ(GetBossByte(3, 1), 0u);
    SAttackInfo finisher;
    finisher.hNodeName = handle_str<3>("PopupAttack2").value();
    GetAiSystem().FeedBossHit(finisher);
    EXPECT_EQ(GetBossByte(3, 1), 1u);
    EXPECT_EQ(partnerBrain->mActivity, 0u);
    EXPECT_FALSE(partner->IsInvulnerable());
    EXPECT_TRUE(Think());
    EXPECT_EQ(GetBossByte(3, 0), 0u);
    EXPECT_EQ(GetBossByte(3, 1), 0u);
    EXPECT_FALSE(m_pActor->TestAiBit(CActor::kAiFinisherGuard));
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 12.0f);
}

TEST_F(BossTacticsTest, TheBoltsSpeedCapTriplesForAnAirborneHero)
{
    const float dt = 1.0f / 60.0f;
    const struct
    {
        bool m_bAirborne;
        float m_fCap;
    } cases[] = {{false, dt * 22.0f * 220.0f * 0.9090909f}, {true, 3.0f * dt * 22.0f * 220.0f * 0.9090909f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_bAirborne);
        EXPECT_FLOAT_EQ(VantrokBoltSpeedCap(dt, c.m_bAirborne), c.m_fCap);
        gVantrokBoltVelocity = {0.0f, 0.0f, 0.0f};
        SVec3 point = {0.0f, 0.0f, 50.0f};
        float fastest = 0.0f;
        for (int step = 0; step < 40; ++step)
        {
            StepVantrokBolt(point, {5000.0f, 3000.0f, 0.0f}, c.m_bAirborne, dt);
            fastest = std::fmax(fastest, std::hypot(gVantrokBoltVelocity.x, gVantrokBoltVelocity.y));
        }
        EXPECT_NEAR(fastest, c.m_fCap, c.m_fCap * 1e-4f) << "the bolt reaches its cap and keeps to it";
        EXPECT_EQ(point.z, 0.0f);
        EXPECT_GT(point.x, 0.0f);
    }
}

TEST_F(BossTacticsTest, TheDeckFlierComesInFromAnEnabledWaypointOrStaysPut)
{
    CActor* hero = Player({400.0f, 400.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(m_pBrain->SetState(39));
    // No "wp_ghorrat" waypoint: nothing to pick, the step stays 0.
    ASSERT_NE(SpawnEntity("wp", "wp_other1", {0, 0, 0}, {0, 0, 0}, -1), nullptr);
    EXPECT_TRUE(Think());
    EXPECT_EQ(gBossWords[0], 0u);
    EXPECT_FLOAT_EQ(m_pActor->GetOrigin().x, 100.0f);
    // One of kind 0: the boss comes up from 1500 below the hero.
    ASSERT_NE(SpawnEntity("wp", "wp_ghorrat1", {50, 50, 0}, {0, 0, 0}, -1), nullptr);
    EXPECT_TRUE(Think());
    EXPECT_EQ(gBossWords[0], 1u);
    EXPECT_FLOAT_EQ(m_pActor->GetOrigin().x, 400.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetOrigin().z, -1500.0f);
    // The next steps press at the hero through their chains.
    m_queries.Chain(5);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_control.m_uPressed, kPower | kAttack);
    EXPECT_EQ(gBossWords[0], 2u);
}

TEST_F(BossTacticsTest, AWaitingBossBrainRunsItsHook)
{
    CEntity* laser = SpawnEntity("prop", "brasko_laser", {0, 300, 0}, {0, 0, 0}, -1);
    ASSERT_NE(laser, nullptr);
    ASSERT_TRUE(m_pBrain->SetState(34));
    EXPECT_EQ(gBossWords[17], 17u) << "the beam's effect id";
    gBossWords[3] = 1; // "brasko_weak"
    m_pBrain->mActivity = 1;
    m_pBrain->WaitFor(5.0f);
    bool result = false;
    uint32_t team = 0;
    EXPECT_TRUE(m_pBrain->PreStep(result, &m_control, team));
    EXPECT_EQ(m_fx.m_iPlays, 3u) << "the beam, its unit form and its end";
    EXPECT_FLOAT_EQ(GetBossFloat(16), 12.0f) << "again after the effect's loop time";
    EXPECT_TRUE(m_pBrain->PreStep(result, &m_control, team));
    EXPECT_EQ(m_fx.m_iPlays, 3u);
}

TEST_F(BossTacticsTest, ATacticWhosePropIsMissingSkipsThatStep)
{
    ASSERT_TRUE(Player({300.0f, 100.0f, 0.0f}));
    m_queries.Chain(5);
    m_queries.Chain(6);
    m_queries.Chain(7);
    m_queries.Chain(8);
    const struct
    {
        const char* m_pszName;
        uint32_t m_uState;
        std::function<void()> m_set;
        std::function<void()> m_check;
    } cases[] = {
        {"the challenge without its smash prop", 42, [] { gBossWords[1] = 1; },
         [this]
         {
             EXPECT_EQ(m_control.m_uPressed, 0u);
             EXPECT_EQ(gBossWords[1], 1u);
         }},
        {"a shot without its blast prop", 44, [] { gBossWords[9] = 2; },
         [this]
         {
             EXPECT_EQ(m_control.m_uPressed & (kAttack | kMove), 0u);
             EXPECT_EQ(gBossWords[9], 0u);
         }},
        {"a destroy step without its target", 35,
         []
         {
             gBossWords[0] = 2;
             gBossWords[1] = 4;
         },
         [this] { EXPECT_EQ(m_control.m_uPressed, 0u); }},
        {"the shield's shock without its shield", 47, [] { SetBossFloat(14, 0.0f); },
         [] { EXPECT_FLOAT_EQ(GetBossFloat(14), 0.0f); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        ResetBossRecord();
        m_pBrain->SetState(1);
        ASSERT_TRUE(m_pBrain->SetState(c.m_uState));
        m_pBrain->GetMachine().GetState(int32_t(c.m_uState))->Update(&m_control);
        c.m_set();
        Think();
        c.m_check();
    }
}

TEST_F(BossTacticsTest, TacticsPressTheirPowersAtTheHero)
{
    CActor* hero = Player({400.0f, 100.0f, 0.0f}); // 300 ahead of the boss, which faces it
    ASSERT_NE(hero, nullptr);
    hero->SetMaxHealth(100.0f);
    for (int32_t action = 5; action <= 8; ++action)
        m_queries.Chain(action);
    CEntity* target = SpawnEntity("body", "krogath_target01", {150, 100, 0}, {0, 0, 0}, -1);
    CEntity* shield = SpawnEntity("prop", "vantrok_shield", {100, 100, 0}, {0, 0, 0}, -1);
    CEntity* deck = SpawnEntity("prop", "wp_deckland", {0, 250, 30}, {0, 0, 1}, -1);
    ASSERT_TRUE(target && shield && deck);
    // Two pieces of the hall that the shield's collapse brings down, sturdy until then.
    CPhysicalEntity* pillars[2] = {
        AsPhysicalEntity(SpawnEntity("body", "pillar_small_bvantrok", {-300, 0, 0}, {0, 0, 0}, -1)),
        AsPhysicalEntity(SpawnEntity("body", "pillar_small_bvantrok", {-300, 200, 0}, {0, 0, 0}, -1))};
    ASSERT_TRUE(pillars[0] && pillars[1]);
    for (CPhysicalEntity* pillar : pillars)
        pillar->SetStructure(2);
    const struct
    {
        const char* m_pszName;
        uint32_t m_uState;
        std::function<void()> m_set;
        uint32_t m_uPressed;
        std::function<void()> m_check;
    } cases[] = {
        {"the leaping giant leaps at a hero out of its reach", 38,
         [&]
         {
             hero->TeleportTo({600.0f, 100.0f, 0.0f}, {0, 0, 0});
             SetBossFloat(4, 5.0f); // aimed
         },
         kPower | kGuard, [] { EXPECT_FLOAT_EQ(GetBossFloat(2), 25.0f) << "no second leap for 15 s"; }},
        {"the turning giant sweeps after 8 s without facing", 42, [] { SetBossFloat(2, 1.0f); },
         kPower | kAttack, [] { EXPECT_FLOAT_EQ(GetBossFloat(5), 25.0f); }},
        {"the destroyer smashes the target it is sent to", 35,
         []
         {
             gBossWords[0] = 2;
             gBossWords[1] = 1;
         },
         kPower | kSmash, [&] { EXPECT_EQ(m_pBrain->mTarget, target->GetHandle()); }},
        {"the deck flier lands on its deck", 39, [] { gBossWords[1] = 1; }, kPower | kMove,
         [&]
         {
             EXPECT_FLOAT_EQ(m_pActor->GetOrigin().z, 30.0f);
             EXPECT_EQ(gBossWords[0], 1u);
         }},
        {"the shield shocks a player's hero close by", 47,
         [&] {
             hero->TeleportTo({150.0f, 100.0f, 0.0f}, {0, 0, 0});
         },
         0u, [&] { EXPECT_FLOAT_EQ(GetBossFloat(14), 10.5f) << "the next shock"; }},
        {"the shield's collapse weakens every piece of the hall", 47,
         []
         {
             gBossWords[2] = 3; // the collapse phase, started
             SetBossByte(0, 0, 1);
         },
         0u,
         [&]
         {
             for (CPhysicalEntity* pillar : pillars)
                 EXPECT_EQ(pillar->GetStructure(), 1);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        ResetBossRecord();
        At(10.0f);
        m_pActor->TeleportTo({100.0f, 100.0f, 0.0f}, {0, 0, 0});
        hero->TeleportTo({400.0f, 100.0f, 0.0f}, {0, 0, 0});
        m_pBrain->SetState(1);
        ASSERT_TRUE(m_pBrain->SetState(c.m_uState));
        c.m_set();
        Think();
        EXPECT_EQ(m_control.m_uPressed, c.m_uPressed);
        c.m_check();
    }
}

TEST_F(BossTacticsTest, TheGrabbersFirstGrabStepPlaysItsEffectAtItsHand)
{
    CActor* hero = Player({400.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(m_pBrain->SetState(44));
    gBossWords[0] = 1; // grab step 1
    m_fx.m_iPlays = 0;
    Think();
    EXPECT_EQ(gBossWords[0], 3u);
    ASSERT_EQ(m_fx.m_iPlays, 1u);
    // A headless boss has no skeleton: its bone is its origin.
    EXPECT_FLOAT_EQ(m_fx.m_last.m_vPosition.x, m_pActor->GetOrigin().x);
    EXPECT_FLOAT_EQ(m_fx.m_last.m_vPosition.y, m_pActor->GetOrigin().y);
}

TEST_F(BossTacticsTest, TheSwordBossGuardHoldsInItsStateAndLiftsWhenThePatternMovesOn)
{
    ASSERT_TRUE(Player({300.0f, 100.0f, 0.0f}));
    CActor* other = PlayerHero(1, {-300.0f, 100.0f, 0.0f});
    ASSERT_NE(other, nullptr);
    other->SetInvulnerable(-1.0f); // a guard that the sword state never set
    ASSERT_TRUE(m_pBrain->SetState(49));
    gBossWords[4] = 1; // the shield step that a heal request starts
    Think();
    EXPECT_TRUE(m_pActor->IsInvulnerable());
    Think();
    EXPECT_TRUE(m_pActor->IsInvulnerable()) << "the guard holds for as long as the state runs";
    // Re-entering the same state keeps the guard until the tactic's next think decides.
    ASSERT_TRUE(m_pBrain->SetState(49));
    EXPECT_TRUE(m_pActor->IsInvulnerable());
    // The pattern's next phase is another boss state: the guard goes with the old one.
    ASSERT_TRUE(m_pBrain->SetState(47));
    EXPECT_EQ(gBossId, 14);
    EXPECT_FALSE(m_pActor->IsInvulnerable());
    EXPECT_TRUE(other->IsInvulnerable());
    // Without its guard the sword state leaves the boss open from its first think.
    ASSERT_TRUE(m_pBrain->SetState(49));
    Think();
    EXPECT_FALSE(m_pActor->IsInvulnerable());
    ASSERT_TRUE(m_pBrain->SetState(48));
    EXPECT_FALSE(m_pActor->IsInvulnerable());
}
