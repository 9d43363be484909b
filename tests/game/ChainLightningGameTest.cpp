// The demo hero's chain lightning in the headless game on the demo zone, driven by player
// 0's pad: holding the storm power (POWER and GUARD) links the demo zone's two grunts and
// its warden one at a time every quarter second, each tick marking the head foe with the
// node's event tagged 100 and the others with the event tagged 101 (counters of 1 and
// 100); releasing the power forgets the chain. The arc power (POWER and GUARD) strikes its
// first foe as it starts, and each tap of GUARD adds a foe and strikes every linked one;
// released, it plays out into standing.
#include <string>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "combat/CombatHandlerData.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalGuard = 6, kSignalPower = 11;
const SVec3 kHeroAt = {400.0f, 900.0f, 0.0f};

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

int32_t Links(const CActor* hero)
{
    const CChainLightningData* record = g_chainLightningData.Find(hero->GetHandle());
    return record ? record->m_chain.GetCount() : -1;
}

int32_t TapLinks(const CActor* hero)
{
    const CBrannocChainLightningData* record = g_brannocChainLightningData.Find(hero->GetHandle());
    return record ? record->m_chain.GetCount() : -1;
}

class ChainLightningGame : public GameTest
{
  protected:
    void TearDown() override
    {
        Pad()->setSignal(kSignalPower, 0.0f);
        Pad()->setSignal(kSignalGuard, 0.0f);
        GameTest::TearDown();
    }
    CActor* StartHero()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        if (!hero) return nullptr;
        hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        hero->SetVelocity({0.0f, 0.0f, 0.0f});
        hero->TeleportTo(kHeroAt, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    // The zone's foe, held still in a line ahead of the hero.
    CActor* Foe(const char* name, float ahead, float aside = 0.0f)
    {
        CActor* foe = AsActor(GetWorld()->FindEntityByName(name));
        EXPECT_NE(foe, nullptr) << name;
        if (!foe) return nullptr;
        foe->CancelThink();
        foe->SetVelocity({0.0f, 0.0f, 0.0f});
        foe->TeleportTo({kHeroAt.x + ahead, kHeroAt.y + aside, 0.0f}, {0.0f, 0.0f, 3.1415927f});
        foe->SetCounter(0);
        return foe;
    }
};
} // namespace

TEST_F(ChainLightningGame, HoldingTheStormLinksOneFoeATickAndReleasingForgetsTheChain)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    CActor* foes[3] = {Foe("grunt_1", 60.0f), Foe("grunt_2", 110.0f), Foe("warden_1", 170.0f)};
    for (CActor* foe : foes)
        ASSERT_NE(foe, nullptr);
    ASSERT_TRUE(Frame());

    Pad()->setSignal(kSignalPower, 1.0f);
    Pad()->setSignal(kSignalGuard, 1.0f);
    CCombatNode* storm = hero->FindNode("power_boost_storm");
    ASSERT_NE(storm, nullptr);
    hero->ChangeNode(storm, true, -1);

    // The first tick links the nearest foe; each quarter second after, one more, until
    // the three the power allows. The head's counter counts the ticks.
    float joined[4] = {};
    const float until = GameSeconds() + 3.0f;
    while (foes[0]->GetCounter() < 5 && GameSeconds() < until)
    {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(NodeName(hero), "power_boost_storm");
        const int32_t links = Links(hero);
        ASSERT_LE(links, 3);
        if (links > 0 && joined[links] == 0.0f) joined[links] = GameSeconds();
        EXPECT_EQ(links, foes[0]->GetCounter() < 3 ? foes[0]->GetCounter() : 3);
    }
    ASSERT_EQ(foes[0]->GetCounter(), 5);
    for (int32_t links = 2; links <= 3; ++links)
    {
        EXPECT_GE(joined[links] - joined[links - 1], 0.25f) << links;
        EXPECT_LT(joined[links] - joined[links - 1], 0.3f) << links;
    }
    // The others took the event tagged 101 at every tick since they joined.
    EXPECT_EQ(foes[1]->GetCounter(), 400);
    EXPECT_EQ(foes[2]->GetCounter(), 300);

    // Releasing the power forgets the chain, and no new one grows while the motion ends.
    Pad()->setSignal(kSignalPower, 0.0f);
    Pad()->setSignal(kSignalGuard, 0.0f);
    for (int32_t i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(Frame());
        EXPECT_EQ(g_chainLightningData.Find(hero->GetHandle()), nullptr) << i;
    }
    EXPECT_EQ(foes[0]->GetCounter(), 5) << "no tick after the release";
}

TEST_F(ChainLightningGame, TappingTheArcAddsAFoeAndStrikesTheChainAtEachPress)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    // The taps take the best-aligned foe next: the warden stands off the line.
    CActor* foes[3] = {Foe("grunt_1", 60.0f), Foe("grunt_2", 110.0f), Foe("warden_1", 150.0f, 60.0f)};
    for (CActor* foe : foes)
        ASSERT_NE(foe, nullptr);
    ASSERT_TRUE(Frame());

    Pad()->setSignal(kSignalPower, 1.0f);
    CCombatNode* arc = hero->FindNode("power_boost_arc");
    ASSERT_NE(arc, nullptr);
    hero->ChangeNode(arc, true, -1);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_EQ(NodeName(hero), "power_boost_arc");
    ASSERT_EQ(TapLinks(hero), 1);
    EXPECT_EQ(foes[0]->GetCounter(), 1) << "the start event strikes the nearest foe ahead";

    // Three taps a fifth of a second apart: "numtargets" 2 allows three links; each tap
    // strikes every foe linked by then.
    for (int32_t tap = 1; tap <= 3; ++tap)
    {
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
        Pad()->setSignal(kSignalGuard, 1.0f);
        ASSERT_TRUE(Frame());
        Pad()->setSignal(kSignalGuard, 0.0f);
        ASSERT_TRUE(Frame());
        ASSERT_EQ(NodeName(hero), "power_boost_arc") << tap;
        EXPECT_EQ(TapLinks(hero), tap < 2 ? tap + 1 : 3) << tap;
    }
    EXPECT_EQ(foes[0]->GetCounter(), 1 + 300);
    EXPECT_EQ(foes[1]->GetCounter(), 300);
    EXPECT_EQ(foes[2]->GetCounter(), 200);

    // Released, the arc plays out and the hero stands again.
    Pad()->setSignal(kSignalPower, 0.0f);
    const float until = GameSeconds() + 3.0f;
    while (NodeName(hero) == "power_boost_arc" && GameSeconds() < until)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(NodeName(hero), "idle");
}
