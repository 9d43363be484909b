// The state, heal, powerup and team-special events in the running game on the demo zone:
// the brawler, with its brain off, falls from standing into its bite, which hurts the hero
// into its pain node, and its rally raises a fallen grub; the hero's mending restores
// health, its ward applies its inline powerup, and its team special slows the world until
// its end, or until another move or a killing hit cuts it short.
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/ClientObject.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    return node ? node->GetName()->c_str() : "";
}

void Place(CActor* actor, const SVec3& at, float yaw)
{
    actor->SetVelocity({0.0f, 0.0f, 0.0f});
    actor->TeleportTo(at, {0.0f, 0.0f, yaw});
}
} // namespace

class StateEventsGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        // The client's start-up commands reset the game state once the start-up screen
        // has shown: let that pass before the zone loads.
        ASSERT_TRUE(RunUntil(GameSeconds() + CClient::kStartupScreenSeconds + 0.2f));
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor,
        // with a body for blows to land on.
        Place(m_pHero, {0.0f, -460.0f, 0.0f}, 0.0f);
        m_pHero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
    // Runs until the test holds or the game seconds pass; whether it held.
    template <class F> bool RunUntilTrue(float seconds, F test)
    {
        const float end = GameSeconds() + seconds;
        while (GameSeconds() < end)
        {
            if (test()) return true;
            if (!Frame()) return false;
        }
        return test();
    }
    bool Play(const char* name)
    {
        CCombatNode* node = m_pHero->FindNode(name);
        if (!node) return false;
        m_pHero->ChangeNode(node, true, -1);
        return NodeName(m_pHero) == name;
    }

    CActor* m_pHero = nullptr;
};

TEST_F(StateEventsGameTest, TheBrawlerBitesTheHeroFromStandingWithoutItsBrain)
{
    CActor* brawler =
        AsActor(SpawnEntity("grub_brawler", "brawler_1", {45.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(brawler, nullptr);
    brawler->SetAiControlled(false);
    // Facing the hero, clear of its body and within the bite's reach of 60.
    Place(brawler, {45.0f, -460.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(Frame());
    const float health = m_pHero->GetHealth();
    bool attacked = false;
    ASSERT_TRUE(RunUntilTrue(8.0f,
                             [&]
                             {
                                 attacked = attacked || NodeName(brawler) == "attack1";
                                 return attacked && m_pHero->GetHealth() < health;
                             }))
        << "the brawler went from " << NodeName(brawler);
    EXPECT_TRUE(attacked) << "the idle node's event took it into its bite";
    EXPECT_LT(m_pHero->GetHealth(), health) << "the bite hurt the hero";
    EXPECT_TRUE(RunUntilTrue(0.3f, [&] { return NodeName(m_pHero) == "pain"; })) << NodeName(m_pHero);

    // Its rally finds the fallen grub beside it and raises it at half health.
    CActor* grub =
        AsActor(SpawnEntity("grub_guard", "fallen_grub", {45.0f, -400.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(grub, nullptr);
    grub->SetAiControlled(false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    grub->SetHealth(-5.0f);
    // Headless actors are never placed in the scene: the rally looks for visible bodies.
    grub->SetEntityFlag(kFlagInView, true);
    CCombatNode* rally = brawler->FindNode("grub_rally");
    ASSERT_NE(rally, nullptr);
    brawler->ChangeNode(rally, true, -1);
    EXPECT_TRUE(RunUntilTrue(2.0f, [&] { return grub->GetHealth() > 0.0f; })) << "the fallen grub rose";
    EXPECT_NEAR(grub->GetHealth(), grub->GetMaxHealth() * 0.5f, 1.0f);
}

TEST_F(StateEventsGameTest, TheHeroMendsWardsAndSlowsTheWorldWithItsTeamSpecial)
{
    // The mending gives back a quarter of the maximum, rounded up.
    const float max = m_pHero->GetMaxHealth();
    m_pHero->SetHealth(std::floor(max * 0.5f));
    const float before = m_pHero->GetHealth();
    ASSERT_TRUE(Play("ashblade_heal"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), std::fmin(before + std::ceil(max * 0.25f), max));

    // Above half health the ward's filter passes and its inline powerup lands.
    m_pHero->SetHealth(max);
    ASSERT_TRUE(Play("ashblade_ward"));
    ASSERT_TRUE(RunUntilTrue(1.0f, [&] { return FindPowerupByName(m_pHero, "ashblade_ward", nullptr); }));

    // Out of the mode, a named team special of level 0 shows the "descname" of the hero's
    // talent named like its node; an ending one shows none.
    CGame& game = GetGameObject();
    CCombatNode* special = m_pHero->FindNode("ashblade_vorkan");
    ASSERT_NE(special, nullptr);
    for (bool ending : {true, false})
    {
        CombatEventPool& pool = GetCombatStyles().GetEventPool();
        const uint32_t handle = CreateCombatEvent(pool, "ce_vorkan");
        CCombatNodeEvent* named = GetCombatEvent(pool, handle);
        ASSERT_NE(named, nullptr);
        named->SetOwner(special);
        named->ParseKey("displayname", "true");
        named->ParseKey("life", "1");
        if (ending) named->ParseKey("end", "true");
        CHudTeamVorkan& banners = GetHud().GetTeamVorkan();
        banners.Clear();
        named->Execute(m_pHero, m_pHero);
        EXPECT_EQ(banners.GetCount(), ending ? 0 : 1);
        if (!ending)
        {
            ASSERT_NE(banners.GetBanner(0), nullptr);
            EXPECT_STREQ(banners.GetBanner(0)->title.c_str(), "Ember Storm");
        }
        FreeCombatEvent(pool, handle);
    }
    ASSERT_TRUE(RunUntilTrue(3.0f, [&] { return !game.IsStateFlag3(); }));

    // The team special slows the world while it runs; its "end" ends it.
    ASSERT_TRUE(Play("ashblade_vorkan"));
    ASSERT_TRUE(RunUntilTrue(1.0f, [&] { return game.GetSlowMotionFactor() < 1.0f; }));
    EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 0.25f);
    EXPECT_TRUE(game.IsStateFlag3());
    EXPECT_TRUE(RunUntilTrue(6.0f, [&] { return game.GetSlowMotionFactor() == 1.0f; }))
        << "the end event ended it";
    EXPECT_LT(game.GetVorkanModeEnd(), 0.0f);
    ASSERT_TRUE(RunUntilTrue(1.0f, [&] { return !game.IsStateFlag3(); }));

    // Left for another move before its "end", the special ends at once.
    ASSERT_TRUE(Play("ashblade_vorkan"));
    ASSERT_TRUE(RunUntilTrue(1.0f, [&] { return game.GetSlowMotionFactor() < 1.0f; }));
    ASSERT_TRUE(Play("ashblade_heal"));
    EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 1.0f);
    EXPECT_LT(game.GetVorkanModeEnd(), 0.0f);
    ASSERT_TRUE(RunUntilTrue(1.0f, [&] { return !game.IsStateFlag3(); }));

    // Cut short by a killing hit (the special's node takes no hit reactions), the special
    // ends at once.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_TRUE(Play("ashblade_vorkan"));
    ASSERT_TRUE(RunUntilTrue(1.0f, [&] { return game.GetSlowMotionFactor() < 1.0f; }));
    ASSERT_EQ(NodeName(m_pHero), "ashblade_vorkan");
    const float health = m_pHero->GetHealth();
    SAttackInfo blow;
    blow.fDamage = health + 10.0f;
    blow.iAttackType = 1;
    m_pHero->ReceiveDamage(blow, false, false, true);
    ASSERT_TRUE(RunUntilTrue(0.5f, [&] { return m_pHero->IsDead(); }));
    EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 1.0f);
    EXPECT_LT(game.GetVorkanModeEnd(), 0.0f);
}
