// The demo heroes' air, charge and flying moves in the running game: the charge stops at
// the demo zone's wall and carries a demo enemy it hurts into the follow-up blow, the jump
// punch floats with its drift capped, and the flying hero lands once its energy runs low.
// The contacts are the ones the actor's physics step reports.
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/AirHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}
} // namespace

class MoveHandlersGameTest : public GameTest
{
  protected:
    CActor* StartHero(const char* character = "tavi")
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>(character));
        CActor* hero = game.CreateHero(character, 0);
        EXPECT_NE(hero, nullptr);
        if (!hero) return nullptr;
        // Created heroes wait under the floor for their start: stand this one on the floor.
        hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        // A body in place of the model bounds the headless game has none of.
        hero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.5f));
        return hero;
    }
    // Puts the hero facing east at the point and starts its charge.
    void Charge(CActor* hero, const SVec3& at)
    {
        hero->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        CCombatNode* charge = hero->FindNode("charge");
        ASSERT_NE(charge, nullptr);
        ASSERT_EQ(charge->GetHandler(), GetCombatNodeHandler("ch_charge_move"));
        hero->ChangeNode(charge, true, -1);
        ASSERT_TRUE(Frame());
        ASSERT_EQ(NodeName(hero), "charge");
    }
    // Steps until the hero leaves the node, at most the seconds.
    void RunWhileIn(CActor* hero, const char* name, float seconds)
    {
        const float start = GameSeconds();
        while (NodeName(hero) == name && GameSeconds() - start < seconds)
            if (!Frame()) break;
    }
};

TEST_F(MoveHandlersGameTest, TheChargeStopsAtTheWallAndTheJumpPunchCapsItsDrift)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    // The charge drives the hero east at its speed until the wall stops it head-on: once
    // the wall has slowed it below half the charge speed, the contact ends it.
    Charge(hero, {560.0f, -760.0f, 0.0f});
    EXPECT_NEAR(hero->GetVelocity().x, 320.0f, 1.0f);
    RunWhileIn(hero, "charge", 2.0f);
    EXPECT_EQ(NodeName(hero), "charge_stop");
    EXPECT_GT(hero->GetOrigin().x, 670.0f) << "it ran up to the wall";
    EXPECT_LT(hero->GetOrigin().x, 690.0f);

    // The jump punch: launched at 200 across, it floats at 80 in the same direction.
    hero->TeleportTo({0.0f, -400.0f, 150.0f}, {0.0f, 0.0f, 0.0f});
    hero->SetSupport(0);
    hero->SetVelocity({120.0f, 160.0f, 50.0f});
    CCombatNode* punch = hero->FindNode("jumppunch");
    ASSERT_NE(punch, nullptr);
    hero->ChangeNode(punch, true, -1);
    // The hero's next think enters the node.
    ASSERT_TRUE(Frame());
    ASSERT_EQ(NodeName(hero), "jumppunch");
    EXPECT_FLOAT_EQ(hero->GetBaseGravityScale(), kJumpPunchGravity);
    const SVec3 v = hero->GetVelocity();
    const float drift = std::sqrt(v.x * v.x + v.y * v.y);
    EXPECT_GT(drift, 70.0f);
    EXPECT_LE(drift, 80.01f);
    EXPECT_NEAR(v.y / v.x, 160.0f / 120.0f, 1e-3f) << "the same direction";
}

TEST_F(MoveHandlersGameTest, TheChargeCarriesAHurtEnemyIntoItsFollowUp)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_NE(grunt, nullptr);
    SCharacterRecord* record = grunt->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const uint8_t flags = record->m_uFlagsA;
    // A "large" enemy stops the charge like a wall; a pushable one it hurts is carried into
    // the follow-up blow as the hero's victim.
    const struct
    {
        bool m_bLarge;
        const char* m_pszNode;
    } cases[] = {{true, "charge_stop"}, {false, "charge_blow"}};
    for (const auto& c : cases)
    {
        record->m_uFlagsA = c.m_bLarge ? uint8_t(flags | kFlagA_Large) : uint8_t(flags & ~kFlagA_Large);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f)) << "past the same-victim interval";
        const SVec3 at = grunt->GetOrigin();
        const float health = grunt->GetHealth();
        hero->SetVictim(0);
        Charge(hero, {at.x - 60.0f, at.y, at.z});
        RunWhileIn(hero, "charge", 1.0f);
        EXPECT_LT(grunt->GetHealth(), health) << "the charge's tag-1 attack hit";
        EXPECT_EQ(NodeName(hero), c.m_pszNode);
        EXPECT_EQ(hero->GetVictim(), c.m_bLarge ? 0u : grunt->GetHandle());
    }
    record->m_uFlagsA = flags;
    EXPECT_EQ(hero->GetLastChargeVictim(), grunt->GetHandle());
}

TEST_F(MoveHandlersGameTest, TheFlyingHeroLandsWhenItsEnergyRunsLow)
{
    // Odo has the flight talent, whose "flight_pwr" asks for 10 energy.
    CActor* hero = StartHero("odo");
    ASSERT_NE(hero, nullptr);
    CCombatNode* flying = hero->FindNode("flying");
    ASSERT_NE(flying, nullptr);
    ASSERT_EQ(flying->GetHandler(), GetCombatNodeHandler("ch_flying"));
    // Lifted off: up in the air and resting on nothing.
    hero->TeleportTo({0.0f, -460.0f, 120.0f}, {0.0f, 0.0f, 0.0f});
    hero->SetSupport(0);
    hero->SetEnergy(hero->GetMaxEnergy());
    ASSERT_GE(hero->GetEnergy(), 10.0f);
    hero->ChangeNode(flying, true, -1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(NodeName(hero), "flying");
    EXPECT_TRUE(hero->IsFlying());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_EQ(NodeName(hero), "flying") << "enough energy keeps it up";
    hero->SetEnergy(5.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(hero->IsFlying());
    EXPECT_NE(NodeName(hero), "flying");
}
