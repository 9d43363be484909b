// The channelled and the tapped chain lightning on a demo hero playing a small test style,
// with grunts and crates standing in an empty corner of the demo zone. The node events
// the chains fire are counters: the head (or first) victim's adds 1, the others' 100, so
// a victim's counter tells which events it took and how often.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ActorControl.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/CombatHandlerData.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/ChainLightningHandlers.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/PhysicalEntity.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "HandlerStyleTest.h"

namespace
{
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="power_smash_chain3" Handler="ch_calvane_chain_lightning" lockchaining="false">
    <trigger name="cl_data3" type="ce_lightning_data" numtargets="3" tag="1" time="-1"/>
    <trigger name="cl_head" type="ce_count" count="add" value="1" tag="100" time="-1"/>
    <trigger name="cl_link" type="ce_count" count="add" value="100" tag="101" time="-1"/>
    <trigger name="cl_bolt" type="ce_effect" effect="fx/lightning" tag="102" time="-1"/>
  </FightMove>
  <FightMove Name="power_smash_chain12" Handler="ch_calvane_chain_lightning" lockchaining="false">
    <trigger name="cl_data12" type="ce_lightning_data" numtargets="12" tag="1" time="-1"/>
    <trigger name="cl_head12" type="ce_count" count="add" value="1" tag="100" time="-1"/>
  </FightMove>
  <FightMove Name="power_smash_tap" Handler="ch_brannoc_lightning" lockchaining="false">
    <trigger name="bl_init" type="ce_brannoc_lightning_init" numtargets="2" time="-1" tag="1"/>
    <trigger name="bl_first" type="ce_count" count="add" value="1" tag="50" time="-1"/>
    <trigger name="bl_strike" type="ce_count" count="add" value="100" tag="60" time="-1"/>
    <trigger name="bl_loop" type="ce_effect" effect="fx/lightning" tag="100" time="-1"/>
  </FightMove>
  <FightMove Name="power_smash_tap_actors" Handler="ch_brannoc_lightning" lockchaining="false">
    <trigger name="bl_init_actors" type="ce_brannoc_lightning_init" numtargets="2" targetactorsonly="true"
             time="-1" tag="1"/>
  </FightMove>
</FightingStyle>)";

constexpr uint32_t kSamePower = kActPower | kActSmash;
const SVec3 kHeroAt = {400.0f, 900.0f, 0.0f};

// Knows one effect and keeps every request of it; its loop lasts half a second.
class CLightningFx final : public IFxManager
{
  public:
    static constexpr uint32_t kBolt = 77;
    void PlayEffect(const SFxPlayParams& request) override
    {
        if (request.m_uTemplateId == kBolt) m_requests.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        return std::string(name) == "fx/lightning" ? kBolt : 0;
    }
    float GetLoopTime(uint32_t, bool) override { return 0.5f; }
    std::vector<SFxPlayParams> m_requests;
};

class ChainLightningTest : public HandlerStyleTest
{
  protected:
    void SetUp() override
    {
        HandlerStyleTest::SetUp();
        SetFxManager(&m_fx);
        ASSERT_TRUE(LoadStyle("t_lightning", kStyle));
        for (const char* node : {"power_smash_chain3", "power_smash_chain12", "power_smash_tap"})
            Node(node)->Precache(false);
        m_pHero = Hero(kHeroAt);
        ASSERT_NE(m_pHero, nullptr);
        ASSERT_TRUE(RunFor(0.2f));
    }
    void TearDown() override
    {
        GetGameSwitches().bFriendlyFire = false;
        g_chainLightningData.Clear();
        g_brannocChainLightningData.Clear();
        SetFxManager(nullptr);
        HandlerStyleTest::TearDown();
    }
    CActor* Hero(const SVec3& at)
    {
        CActor* hero = StyledHero("tavi", at);
        if (!hero) return nullptr;
        hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        // The style's chains answer to the second power slot under its default name,
        // whatever power the demo's hero has there.
        if (SCharacterRecord* record = GetCharacterRecordOf(hero)) record->SetPowerName(1, "power_smash");
        return hero;
    }
    // A still foe of the character standing at the offset from the hero.
    CActor* Foe(float dx, float dy, const char* character = "ash_grunt")
    {
        CActor* foe = Spawn({{"character", character}});
        EXPECT_NE(foe, nullptr);
        if (!foe) return nullptr;
        foe->CancelThink();
        foe->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        Put(foe, dx, dy);
        return foe;
    }
    void Put(CEntity* entity, float dx, float dy)
    {
        entity->SetOriginAndAngles({kHeroAt.x + dx, kHeroAt.y + dy, 0.0f}, {0.0f, 0.0f, 0.0f});
        entity->CommitOrigin();
    }
    // A crate at the offset; `stops` sets or clears its stopping of projectiles.
    CPhysicalEntity* Crate(float dx, float dy, bool stops = false)
    {
        CTestDef def("cl_crate", {{"health", "40"}, {"team", "none"}});
        const std::string name = "cl_crate_" + std::to_string(++m_iCrates);
        CPhysicalEntity* crate =
            AsPhysicalEntity(CreateEntityByClassName("physent", name.c_str(), &def, kHeroAt, {}));
        EXPECT_NE(crate, nullptr);
        if (!crate) return nullptr;
        crate->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 40.0f});
        SEntityFlags flags = crate->GetFlags();
        flags.Assign(kFlagStopProjectile, stops);
        crate->SetFlagWords(flags);
        Put(crate, dx, dy);
        return crate;
    }
    // One tick of the channel: the last one more than a quarter second ago.
    void Tick(CActor* hero)
    {
        if (CChainLightningData* record = g_chainLightningData.Get(hero->GetHandle()))
            record->m_uFlags |= CChainLightningData::kStarted;
        hero->SetNodeEntryTime(GetGameTime() - 0.3f);
        SActorControl control;
        control.m_uHeld = kSamePower;
        hero->GetCurrentNode()->GetHandler()->Update(hero, &control);
    }
    int32_t Links(CActor* hero)
    {
        const CChainLightningData* record = g_chainLightningData.Find(hero->GetHandle());
        return record ? record->m_chain.GetCount() : -1;
    }
    uint32_t Head(CActor* hero)
    {
        const CChainLightningData* record = g_chainLightningData.Find(hero->GetHandle());
        return record ? record->m_chain.TargetAt(record->m_chain.First()) : 0;
    }
    // A press of the tapped power; `gap` seconds after the last strike.
    void Press(float gap, uint32_t pressed = kSamePower)
    {
        m_pHero->SetNodeEntryTime(GetGameTime() - gap);
        SActorControl control;
        control.m_uHeld = kSamePower;
        control.m_uPressed = pressed;
        m_pHero->GetCurrentNode()->GetHandler()->ChooseNextNode(m_pHero, &control);
    }
    void StartTap(const char* node)
    {
        Play(m_pHero, node);
        // Before its chain window the node takes presses.
        m_pHero->SetFirstAndThirdTimeMarks(0.9f);
        Node(node)->FindEventByTag(1)->Execute(m_pHero, m_pHero);
    }
    int32_t TapLinks()
    {
        const CBrannocChainLightningData* record = g_brannocChainLightningData.Find(m_pHero->GetHandle());
        return record ? record->m_chain.GetCount() : -1;
    }

    CLightningFx m_fx;
    CActor* m_pHero = nullptr;
    int32_t m_iCrates = 0;
};
} // namespace

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class ChainLightningCrowdTest : public ChainLightningTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(ChainLightningCrowdTest, TheChannelAddsOneLinkATickUpToItsCountAndNineAtMost)
{
    std::vector<CActor*> foes;
    for (int32_t i = 0; i < 10; ++i)
        foes.push_back(Foe(60.0f + 40.0f * float(i), 0.0f));

    // "numtargets" 3: one link a tick, the fourth tick adds none; every tick fires the
    // head's event on the first foe and the others' on the rest.
    Play(m_pHero, "power_smash_chain3");
    for (int32_t tick = 1; tick <= 4; ++tick)
    {
        Tick(m_pHero);
        EXPECT_EQ(Links(m_pHero), tick < 3 ? tick : 3) << tick;
    }
    EXPECT_EQ(Head(m_pHero), foes[0]->GetHandle()) << "the nearest foe ahead leads";
    EXPECT_EQ(foes[0]->GetCounter(), 4);
    EXPECT_EQ(foes[1]->GetCounter(), 300);
    EXPECT_EQ(foes[2]->GetCounter(), 200);
    EXPECT_EQ(foes[3]->GetCounter(), 0);
    // A bolt along every link each tick: 1 + 2 + 3 + 3.
    EXPECT_EQ(m_fx.m_requests.size(), 9u);

    // A count above the chain's 9 links makes a full chain rather than none.
    g_chainLightningData.Clear();
    Play(m_pHero, "power_smash_chain12");
    for (int32_t tick = 1; tick <= 11; ++tick)
        Tick(m_pHero);
    EXPECT_EQ(Links(m_pHero), 9);
}

TEST_F(ChainLightningTest, AHeadThatFallsBehindIsDroppedAndTheNextLinkLeads)
{
    CActor* first = Foe(60.0f, 0.0f);
    CActor* second = Foe(100.0f, 0.0f);
    Play(m_pHero, "power_smash_chain3");
    Tick(m_pHero);
    Tick(m_pHero);
    ASSERT_EQ(Links(m_pHero), 2);
    ASSERT_EQ(Head(m_pHero), first->GetHandle());

    // The head walks behind the point 40 units ahead of the hero, out of the second's reach.
    Put(first, -150.0f, 0.0f);
    const int32_t before = second->GetCounter();
    Tick(m_pHero);
    EXPECT_EQ(Links(m_pHero), 1);
    EXPECT_EQ(Head(m_pHero), second->GetHandle());
    EXPECT_EQ(second->GetCounter(), before + 1) << "the new head takes the head's event";

    // Just ahead of the point it would still count as in front.
    EXPECT_TRUE(IsLightningTargetInFront(m_pHero, second));
    Put(first, 30.0f, 0.0f);
    EXPECT_FALSE(IsLightningTargetInFront(m_pHero, first));
    Put(first, 45.0f, 0.0f);
    EXPECT_TRUE(IsLightningTargetInFront(m_pHero, first));
}

TEST_F(ChainLightningTest, AlliesAreChainedOnlyWithFriendlyFire)
{
    CActor* ally = Hero({kHeroAt.x + 60.0f, kHeroAt.y, 0.0f});
    ASSERT_NE(ally, nullptr);
    Play(m_pHero, "power_smash_chain3");
    Tick(m_pHero);
    EXPECT_EQ(Links(m_pHero), 0);
    GetGameSwitches().bFriendlyFire = true;
    Tick(m_pHero);
    EXPECT_EQ(Links(m_pHero), 1);
    EXPECT_EQ(Head(m_pHero), ally->GetHandle());
}

TEST_F(ChainLightningTest, WithNobodyInReachTheBoltRunsAheadToTheFirstObstacle)
{
    Play(m_pHero, "power_smash_chain3");
    SVec3 centre;
    m_pHero->GetCenter(centre);
    // The obstacles stand beyond the chain's reach of 200 but within the bolt's 240; only
    // one that stops projectiles cuts the bolt short, at its near face.
    const struct
    {
        bool m_bObstacle, m_bStops;
        float m_fEndX;
    } cases[] = {{false, false, centre.x + 240.0f},
                 {true, false, centre.x + 240.0f},
                 {true, true, kHeroAt.x + 225.0f - 16.0f}};
    for (const auto& c : cases)
    {
        m_fx.m_requests.clear();
        CPhysicalEntity* obstacle = c.m_bObstacle ? Crate(225.0f, 0.0f, c.m_bStops) : nullptr;
        Tick(m_pHero);
        EXPECT_EQ(Links(m_pHero), 0);
        ASSERT_EQ(m_fx.m_requests.size(), 1u) << c.m_bStops;
        const SFxPlayParams& bolt = m_fx.m_requests[0];
        EXPECT_NEAR(bolt.m_vPosition.x + bolt.m_vDirection.x, c.m_fEndX, 1.0f) << c.m_bStops;
        EXPECT_NEAR(bolt.m_vPosition.y + bolt.m_vDirection.y, centre.y, 1.0f) << c.m_bStops;
        if (obstacle) Put(obstacle, 0.0f, 900.0f);
    }
}

TEST_F(ChainLightningCrowdTest, AThirdChannelTakesTheOlderRecordAndReleaseForgetsTheChain)
{
    Foe(60.0f, 0.0f);
    CActor* second = Hero({kHeroAt.x, kHeroAt.y + 60.0f, 0.0f});
    CActor* third = Hero({kHeroAt.x, kHeroAt.y - 60.0f, 0.0f});
    ASSERT_TRUE(second && third);
    for (CActor* hero : {m_pHero, second, third})
    {
        Play(hero, "power_smash_chain3");
        Tick(hero);
        ASSERT_TRUE(RunFor(0.05f));
    }
    EXPECT_EQ(g_chainLightningData.Find(m_pHero->GetHandle()), nullptr) << "the oldest channel gave way";
    EXPECT_NE(g_chainLightningData.Find(second->GetHandle()), nullptr);
    EXPECT_NE(g_chainLightningData.Find(third->GetHandle()), nullptr);

    // Holding the power keeps the chain; letting go forgets it, as does a forced exit.
    CCombatNodeHandler* handler = Node("power_smash_chain3")->GetHandler();
    SActorControl control;
    control.m_uHeld = kSamePower;
    handler->ChooseNextNode(second, &control);
    EXPECT_NE(g_chainLightningData.Find(second->GetHandle()), nullptr);
    control.m_uHeld = kActPower;
    handler->ChooseNextNode(second, &control);
    EXPECT_EQ(g_chainLightningData.Find(second->GetHandle()), nullptr);
    handler->OnExit(third);
    EXPECT_EQ(g_chainLightningData.Find(third->GetHandle()), nullptr);
}

TEST_F(ChainLightningCrowdTest, TheTappedChainStrikesOncePerPressUpToOneMoreThanItsCount)
{
    // The best-aligned foe is taken first, though another stands nearer off to the side.
    CActor* aside = Foe(50.0f, 50.0f);
    CActor* ahead = Foe(120.0f, 0.0f);
    CActor* third = Foe(150.0f, -80.0f);
    CActor* fourth = Foe(-60.0f, 0.0f);
    StartTap("power_smash_tap");
    EXPECT_EQ(TapLinks(), 1);
    EXPECT_EQ(ahead->GetCounter(), 1) << "the start event fires tag 50 on its first victim";

    Press(0.2f);
    EXPECT_EQ(TapLinks(), 2);
    Press(0.1f);
    EXPECT_EQ(TapLinks(), 2) << "a press within 0.15 s of the last strike counts once";
    Press(0.2f);
    EXPECT_EQ(TapLinks(), 3);
    Press(0.2f);
    EXPECT_EQ(TapLinks(), 3) << "\"numtargets\" 2 allows three links";
    // Every strike fired tag 60 on every victim linked by then.
    EXPECT_EQ(ahead->GetCounter(), 1 + 300);
    EXPECT_EQ(aside->GetCounter() + third->GetCounter(), 300 + 200);
    EXPECT_EQ(fourth->GetCounter(), 0);

    // Once the node reaches its chain window, presses no longer strike.
    m_pHero->SetFirstAndThirdTimeMarks(-1.0f);
    Press(0.2f);
    EXPECT_EQ(ahead->GetCounter(), 1 + 300);
}

TEST_F(ChainLightningTest, TargetActorsOnlyNeverLinksAnObject)
{
    Crate(60.0f, 0.0f);
    const struct
    {
        const char* m_pNode;
        int32_t m_iLinks;
    } cases[] = {{"power_smash_tap", 1}, {"power_smash_tap_actors", 0}};
    for (const auto& c : cases)
    {
        StartTap(c.m_pNode);
        EXPECT_EQ(TapLinks(), c.m_iLinks) << c.m_pNode;
        Press(0.2f);
        EXPECT_EQ(TapLinks(), c.m_iLinks) << c.m_pNode;
    }
}

TEST_F(ChainLightningTest, TheLoopEffectIsRedrawnOnlyOnceItsLoopHasRun)
{
    CActor* foe = Foe(80.0f, 0.0f);
    StartTap("power_smash_tap");
    ASSERT_EQ(TapLinks(), 1);
    m_fx.m_requests.clear();
    Press(0.0f, 0);
    ASSERT_EQ(m_fx.m_requests.size(), 1u);
    EXPECT_EQ(m_fx.m_requests[0].m_uFirstEntity, m_pHero->GetHandle());
    EXPECT_EQ(m_fx.m_requests[0].m_uSecondEntity, foe->GetHandle());
    ASSERT_TRUE(RunFor(0.2f));
    Press(0.0f, 0);
    EXPECT_EQ(m_fx.m_requests.size(), 1u) << "the loop of 0.5 s still runs";
    ASSERT_TRUE(RunFor(0.4f));
    Press(0.0f, 0);
    EXPECT_EQ(m_fx.m_requests.size(), 2u);
}
