// The guard decision on two heroes of the demo standing face to face: who may throw an
// ally, and what a press with nothing to grab leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTest.h"
#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/xmlb/Xmlb.h"
#include "game/session/Game.h"

namespace
{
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
</FightingStyle>)";

class GuardDecideTest : public ActorTest
{
  protected:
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
        m_pHero->TeleportTo({0.0f, -530.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pAlly->TeleportTo({30.0f, -530.0f, 0.0f}, {0.0f, 0.0f, 3.14159f});
    }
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
    void Play(CActor* actor, const char* name)
    {
        actor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        ASSERT_EQ(actor->GetCurrentNode(), Node(name)) << name;
    }
    // A guard press: the decision node entered from "gd_idle" with presses buffered.
    std::string Press()
    {
        Play(m_pHero, "gd_idle");
        m_pHero->SetBufferedPresses(0xff);
        SNodeStartParams params;
        params.m_pNode = Node("gd_decide");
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
        thrower->m_uFlagsB = uint8_t(c.m_bCanThrow ? flagsB | kFlagB_CanThrowAlly : flagsB & ~kFlagB_CanThrowAlly);
        thrower->m_uFlagsA =
            uint8_t(c.m_bThrowable ? flagsA | kFlagA_CanBeAllyThrown : flagsA & ~kFlagA_CanBeAllyThrown);
        GetGameSwitches().bFriendlyFire = c.m_bFriendlyFire;
        m_pHero->SetVictim(0);
        EXPECT_EQ(Press(), c.m_pszNode) << c.m_bCanThrow << c.m_bThrowable << c.m_bFriendlyFire;
        EXPECT_EQ(m_pHero->GetBufferedPresses(), 0u);
        EXPECT_EQ(m_pHero->GetVictim(), std::string(c.m_pszNode) == "throwally" ? m_pAlly->GetHandle() : 0u);
    }
    thrower->m_uFlagsA = flagsA;
    thrower->m_uFlagsB = flagsB;
    GetGameSwitches().bFriendlyFire = friendlyFire;
}

TEST_F(GuardDecideTest, AFlyingHeroNeitherGrabsNorLifts)
{
    SCharacterRecord* record = m_pHero->GetStatRecord();
    const uint8_t flagsA = record->m_uFlagsA, flagsB = record->m_uFlagsB;
    record->m_uFlagsA |= kFlagA_CanBeAllyThrown;
    record->m_uFlagsB |= kFlagB_CanThrowAlly;
    m_pHero->SetFlying(true);
    EXPECT_EQ(Press(), "gd_idle");
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    m_pHero->SetFlying(false);
    record->m_uFlagsA = flagsA;
    record->m_uFlagsB = flagsB;
}
