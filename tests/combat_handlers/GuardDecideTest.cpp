// The guard decision on two heroes of the demo standing face to face: who may throw an
// ally, and what a press with nothing to grab leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataTest.h"
#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "NodeTestSupport.h"
#include "combat/handlers/GuardDecideHandler.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "ui/hud/Hud.h"

namespace
{
// Runs the guard decision handler directly and reads its answer back from the hero's current node,
// victim handle, buffered presses and move target. The small style below is parsed into a loaded
// fight style that the heroes and the spawned enemies are switched to, so the possible answers
// show up as differently named nodes. The fixture sets up two heroes, a test changes a condition
// such as flags, flight, distance or the enemy's node, and Press runs one decision. An answer of
// gd_idle means the press led to no new node. The character flags and the friendly fire switch
// live outside the actors, so tests that change them put them back.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="gd_idle" noncombat="true" lockchaining="false"/>
  <FightMove Name="gd_decide" Handler="ch_guard_decide">
    <chain action="guard" result="gd_grab"/>
    <chain action="special" result="gd_lift"/>
    <chain action="special3" result="gd_push"/>
  </FightMove>
  <FightMove Name="gd_grab"/>
  <FightMove Name="gd_lift"/>
  <FightMove Name="gd_push"/>
  <FightMove Name="throwally"/>
  <FightMove Name="gd_busy" priority="9"/>
</FightingStyle>)";

class GuardDecideTest : public ActorTest
{
  protected:
    // The style must be parsed before the heroes are spawned, because Hero() switches each new
    // actor to it.
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_guard", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pHero = Hero();
        m_pAlly = Hero();
        ASSERT_TRUE(m_pHero && m_pAlly);
        // At angle 0 a hero looks along +x, so the ally 30 units ahead is turned by about pi to
        // look back.
        m_pHero->TeleportTo({0.0f, -530.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pAlly->TeleportTo({30.0f, -530.0f, 0.0f}, {0.0f, 0.0f, 3.14159f});
    }
    // Returns null when the spawn fails, which SetUp then asserts on. The actor's own think is
    // cancelled so that node changes come from the test's calls.
    CActor* Hero()
    {
        CActor* actor = Spawn({{"character", "tavi"}});
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetAiControlled(false);
        EXPECT_TRUE(actor->SetOverrideStyle(m_pStyle, true));
        return actor;
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    // The assert ends only this helper on failure; the calling test runs on.
    void Play(CActor* actor, const char* name)
    {
        actor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        ASSERT_EQ(actor->GetCurrentNode(), Node(name)) << name;
    }
    // A guard press: the decision node entered from "gd_idle" with presses buffered.
    std::string Press()
    {
        Play(m_pHero, "gd_idle");
        // The buffer is filled first, so a count of 0 after the press shows that the decision
        // itself spent it.
        m_pHero->SetBufferedPresses(0xff);
        SNodeStartParams params;
        params.m_pNode = Node("gd_decide");
        // OnEnter is called without entering gd_decide through the actor, so the current node
        // stays gd_idle unless the handler starts another. The no-motion flag is expected whatever
        // the outcome.
        GetCombatNodeHandler("ch_guard_decide")->OnEnter(m_pHero, nullptr, &params);
        EXPECT_TRUE(params.m_uFlags & SNodeStartParams::kNoMotion);
        const CCombatNode* node = m_pHero->GetCurrentNode();
        return node ? node->GetName()->c_str() : "";
    }
    CFightStyle* m_pStyle = nullptr;
    CActor* m_pHero = nullptr;
    CActor* m_pAlly = nullptr;
};
} // namespace

TEST_F(GuardDecideTest, AnAllyIsThrownOnlyWhenBothSidesAllowItAndFriendlyFireIsOff)
{
    SCharacterRecord* thrower = m_pHero->GetStatRecord();
    ASSERT_NE(thrower, nullptr);
    // Both heroes share one character record: its two flags are set and cleared together
    // below, so each case names both.
    const uint8_t flagsA = thrower->m_uFlagsA, flagsB = thrower->m_uFlagsB;
    const bool friendlyFire = GetGameSwitches().bFriendlyFire;
    // Only the second row meets every condition. The third takes away the throwable flag and the
    // fourth turns friendly fire on, each leaving the rest as in the second. No chain of gd_decide
    // names throwally, so that answer does not come from the chains.
    const struct
    {
        bool m_bCanThrow, m_bThrowable, m_bFriendlyFire;
        const char* m_pszNode;
    } cases[] = {{false, false, false, "gd_idle"},
                 {true, true, false, "throwally"},
                 {true, false, false, "gd_idle"},
                 {true, true, true, "gd_idle"}};
    for (const auto& c : cases)
    {
        // Both values are built from the saved flags, so the record's other bits keep their state
        // in every row.
        thrower->m_uFlagsB = uint8_t(c.m_bCanThrow ? flagsB | kFlagB_CanThrowAlly : flagsB & ~kFlagB_CanThrowAlly);
        thrower->m_uFlagsA =
            uint8_t(c.m_bThrowable ? flagsA | kFlagA_CanBeAllyThrown : flagsA & ~kFlagA_CanBeAllyThrown);
        GetGameSwitches().bFriendlyFire = c.m_bFriendlyFire;
        // The throw row leaves the ally as victim; without this reset the next row would start
        // with that handle.
        m_pHero->SetVictim(0);
        EXPECT_EQ(Press(), c.m_pszNode) << c.m_bCanThrow << c.m_bThrowable << c.m_bFriendlyFire;
        EXPECT_EQ(m_pHero->GetBufferedPresses(), 0u);
        EXPECT_EQ(m_pHero->GetVictim(), std::string(c.m_pszNode) == "throwally" ? m_pAlly->GetHandle() : 0u);
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so this restore is reached
    // even after a failed row.
    thrower->m_uFlagsA = flagsA;
    thrower->m_uFlagsB = flagsB;
    GetGameSwitches().bFriendlyFire = friendlyFire;
}

TEST_F(GuardDecideTest, AFlyingHeroNeitherGrabsNorLifts)
{
    SCharacterRecord* record = m_pHero->GetStatRecord();
    const uint8_t flagsA = record->m_uFlagsA, flagsB = record->m_uFlagsB;
    // These are the flags that let the throw through in the table above, so the refusal here does
    // not rest on a missing permission.
    record->m_uFlagsA |= kFlagA_CanBeAllyThrown;
    record->m_uFlagsB |= kFlagB_CanThrowAlly;
    m_pHero->SetFlying(true);
    EXPECT_EQ(Press(), "gd_idle");
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    m_pHero->SetFlying(false);
    record->m_uFlagsA = flagsA;
    record->m_uFlagsB = flagsB;
}

TEST_F(GuardDecideTest, ATooHeavyBodySaysSoAndIsNotLifted)
{
    // The barrel of the demo zone (heaviness 2) is more than the hero can lift: the grey
    // text replaces the one before it, and nothing is lifted.
    CGameEntity* barrel = static_cast<CGameEntity*>(AsGameEntity(GetWorld()->FindEntityByName("demo_barrel")));
    ASSERT_NE(barrel, nullptr);
    // With a half width of 14 and the hero 30 units short of the centre, the near face is 16 units
    // ahead of him.
    barrel->SetBounds({-14.0f, -14.0f, 0.0f}, {14.0f, 14.0f, 40.0f});
    const SVec3 b = barrel->GetOrigin();
    // The ally goes 400 units aside, so the barrel is the only thing placed in front of the hero.
    m_pAlly->TeleportTo({b.x, b.y + 400.0f, b.z}, {0.0f, 0.0f, 0.0f});
    m_pHero->TeleportTo({b.x - 30.0f, b.y, b.z}, {0.0f, 0.0f, 0.0f});
    ASSERT_FALSE(m_pHero->CanLiftEntity(barrel));
    EXPECT_EQ(Press(), "gd_idle");
    EXPECT_STREQ(GetHud().GetNewestMessageText(), "Too heavy to lift");
    // The id is kept from the first press: a second message would carry another id, a refreshed
    // one keeps it.
    const int32_t first = GetTooHeavyTextId();
    EXPECT_NE(first, 0);
    EXPECT_EQ(Press(), "gd_idle");
    EXPECT_EQ(GetTooHeavyTextId(), first) << "the text refreshes its own message";
    EXPECT_STREQ(GetHud().GetNewestMessageText(), "Too heavy to lift");
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    EXPECT_EQ(m_pHero->GetBufferedPresses(), 0u);
}

TEST_F(GuardDecideTest, AnEnemyThatMayBeInterruptedIsGrabbedAndOneThatMayNotIsPushed)
{
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(enemy, nullptr);
    enemy->CancelThink();
    // The enemy needs the same style, since gd_idle and gd_busy are looked up there.
    ASSERT_TRUE(enemy->SetOverrideStyle(m_pStyle, true));
    m_pAlly->TeleportTo({0.0f, -130.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const struct
    {
        const char* m_pszVictimNode;
        const char* m_pszNode;
        bool m_bVictim, m_bStepBack;
    } cases[] = {{"gd_idle", "gd_grab", true, false}, {"gd_busy", "gd_push", false, true}};
    for (const auto& c : cases)
    {
        // The enemy stands a little to the side: the push turns the hero toward it.
        enemy->TeleportTo({30.0f, -525.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        Play(enemy, c.m_pszVictimNode);
        // Position, facing and victim are set again for each row, because a decision may change
        // them. The grab row runs first, so its check for no running move cannot see the push's
        // step back.
        m_pHero->TeleportTo({0.0f, -530.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pHero->SetVictim(0);
        EXPECT_EQ(Press(), c.m_pszNode) << c.m_pszVictimNode;
        EXPECT_EQ(m_pHero->GetVictim(), c.m_bVictim ? enemy->GetHandle() : 0u) << c.m_pszVictimNode;
        EXPECT_EQ(m_pHero->IsMoveTargetRunning(), c.m_bStepBack) << c.m_pszVictimNode;
        if (c.m_bStepBack)
        {
            // The enemy is 30 ahead and 5 to the side, so the hero turns by atan2(5, 30), about
            // 0.165 radians.
            EXPECT_NEAR(m_pHero->GetAngles().z, std::atan2(5.0f, 30.0f), 1e-3f);
        }
    }
}

TEST_F(GuardDecideTest, AnArmedHeroWithNothingAheadDropsTheWeapon)
{
    m_pAlly->TeleportTo({0.0f, -130.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    m_pHero->EquipWeapon(GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>()), true, false, false);
    // An index of 0 or more is a held weapon and -1 is none, so this makes sure there is something
    // to drop.
    ASSERT_GE(m_pHero->GetCurrentWeapon(), 0);
    EXPECT_EQ(Press(), "gd_idle");
    EXPECT_EQ(m_pHero->GetCurrentWeapon(), -1);
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    EXPECT_EQ(m_pHero->GetBufferedPresses(), 0u);
}

// A grab-immune enemy is neither grabbed nor answered with the push and its step back:
// the press is only spent.
TEST_F(GuardDecideTest, AGrabImmuneEnemyOnlySpendsThePress)
{
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(enemy, nullptr);
    enemy->CancelThink();
    ASSERT_TRUE(enemy->SetOverrideStyle(m_pStyle, true));
    m_pAlly->TeleportTo({0.0f, -130.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    enemy->TeleportTo({30.0f, -525.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Play(enemy, "gd_idle");
    StatCache& cache = *enemy->GetRawStatCache();
    // The dirty and reset bits are cleared before the no-grab bit is set, so that a pending
    // refresh of the cache does not undo it.
    cache.statusFlags &= uint8_t(~(StatCache::kStatusDirty | StatCache::kStatusReset));
    cache.stateFlags |= StatCache::kStateNoGrab;
    ASSERT_TRUE(enemy->IsGrabImmune());
    // Place and node match the grab row of the enemy test above; the no-grab bit is what turns
    // gd_grab into gd_idle.
    EXPECT_EQ(Press(), "gd_idle");
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    EXPECT_FALSE(m_pHero->IsMoveTargetRunning());
    EXPECT_EQ(m_pHero->GetBufferedPresses(), 0u);
}
