// Grabs between two demo heroes on a small test style: how many presses free a victim, the
// quick escape, the hold's refresh and deadline, and the victim a grab cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/events/GrabSupport.h"
#include "combat/handlers/GrabHandlers.h"
#include "HandlerStyleTest.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"

namespace
{
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="gr_hold" Handler="ch_grab_hold" lockchaining="false">
    <chain action="special" result="gr_refused"/>
    <chain action="advance" result="gr_walk"/>
  </FightMove>
  <FightMove Name="gr_victim" Handler="ch_grab_victim" lockchaining="false">
    <chain action="special2" result="gr_escape"/>
  </FightMove>
  <FightMove Name="gr_refused"/>
  <FightMove Name="gr_walk"/>
  <FightMove Name="gr_escape"/>
  <FightMove Name="grabbreak"/>
  <FightMove Name="gr_throwally" Handler="ch_grab_throw_ally" lockchaining="false"/>
  <FightMove Name="throwallyvictim"/>
</FightingStyle>)";

class GrabHandlersTest : public HandlerStyleTest
{
  protected:
    void SetUp() override
    {
        HandlerStyleTest::SetUp();
        ASSERT_TRUE(LoadStyle("t_grab", kStyle));
        // Past the start-up commands, whose game reset empties the grapple records.
        ASSERT_TRUE(RunUntil(6.0f));
        m_pHolder = StyledHero("tavi", {0.0f, -460.0f, 0.0f});
        m_pVictim = StyledHero("brannoc", {40.0f, -460.0f, 0.0f});
        ASSERT_TRUE(m_pHolder && m_pVictim);
        m_uDifficulty = GetGameObject().GetDifficulty();
        g_grappleAttackerData.Clear();
    }
    void TearDown() override
    {
        GetGameObject().SetDifficulty(m_uDifficulty);
        g_grappleAttackerData.Clear();
        HandlerStyleTest::TearDown();
    }
    // The pair linked as the victim event links it, each in its grab node.
    void Grab()
    {
        g_grappleAttackerData.Remove(m_pHolder->GetHandle());
        m_pHolder->SetVictim(m_pVictim->GetHandle());
        grab::LinkOwners(m_pHolder, m_pVictim);
        Play(m_pVictim, "gr_victim");
        Play(m_pHolder, "gr_hold");
        ASSERT_NE(g_grappleAttackerData.Find(m_pHolder->GetHandle()), nullptr);
    }
    // One think of the victim's node with the buttons pressed: whether it broke free.
    bool Struggle(uint32_t pressed)
    {
        SActorControl control;
        control.m_uPressed = pressed;
        m_pVictim->SetNextNode(nullptr);
        return GetCombatNodeHandler("ch_grab_victim")->ChooseNextNode(m_pVictim, &control);
    }
    bool Hold(uint32_t pressed, float stick = 0.0f)
    {
        SActorControl control;
        control.m_uPressed = pressed;
        control.m_fStick = stick;
        control.m_fAdvance = stick;
        m_pHolder->SetNextNode(nullptr);
        return GetCombatNodeHandler("ch_grab_hold")->ChooseNextNode(m_pHolder, &control);
    }
    // The press on which the victim broke free, 0 when 40 presses did not.
    int32_t PressesToEscape()
    {
        for (int32_t press = 1; press <= 40; ++press)
            if (Struggle(kActAttack)) return press;
        return 0;
    }
    void SetLevel(CActor* actor, int32_t level) { actor->GetStatRecord()->m_attributes.SetLevel(uint8_t(level)); }

    CActor* m_pHolder = nullptr;
    CActor* m_pVictim = nullptr;
    uint32_t m_uDifficulty = 1;
};
} // namespace

TEST_F(GrabHandlersTest, TheVictimBreaksFreeAfterAsManyPressesAsLevelsAndDifficultyAsk)
{
    // The rows run one after the other on the same victim: each grab counts its presses
    // afresh, so a victim that escaped once does not break the next grab at its first press.
    const struct
    {
        uint32_t m_uDifficulty;
        int32_t m_iVictimLevel, m_iHolderLevel, m_iPresses;
    } cases[] = {{1, 5, 5, 8}, {0, 5, 5, 4}, {2, 5, 5, 12}, {1, 5, 15, 16}, {1, 5, 5, 8}};
    for (const auto& c : cases)
    {
        GetGameObject().SetDifficulty(c.m_uDifficulty);
        SetLevel(m_pVictim, c.m_iVictimLevel);
        SetLevel(m_pHolder, c.m_iHolderLevel);
        ASSERT_EQ(m_pVictim->GetStatLevel(), c.m_iVictimLevel);
        Grab();
        EXPECT_EQ(PressesToEscape(), c.m_iPresses) << c.m_uDifficulty << " " << c.m_iHolderLevel;
        EXPECT_EQ(Name(m_pVictim->GetNextNode()), "gr_escape");
        EXPECT_EQ(Name(m_pHolder->GetCurrentNode()), "grabbreak");
        EXPECT_EQ(g_grappleAttackerData.Find(m_pHolder->GetHandle()), nullptr);
    }
}

TEST_F(GrabHandlersTest, APlayerVictimsGuardFreesItAtOnceAndAnAiVictimNeverStruggles)
{
    Grab();
    EXPECT_TRUE(Struggle(kActGuard));
    EXPECT_EQ(Name(m_pVictim->GetNextNode()), "gr_escape");

    m_pVictim->SetPlayerIndex(-1);
    Grab();
    for (int32_t press = 0; press < 20; ++press)
        ASSERT_FALSE(Struggle(kActGuard | kActAttack)) << press;
    EXPECT_EQ(GetStruggleCount(m_pVictim), 0u);
}

TEST_F(GrabHandlersTest, TheHoldLastsOneSecondAfterTheLastPressAndFiveAtMost)
{
    // Without presses the victim slips away once a second has passed.
    Grab();
    ASSERT_TRUE(RunFor(0.9f));
    EXPECT_FALSE(Struggle(0));
    ASSERT_TRUE(RunFor(0.2f));
    EXPECT_TRUE(Struggle(0));

    // Presses every half second keep the hold until its deadline.
    Grab();
    float held = 0.0f;
    while (!Struggle(0) && held < 8.0f)
    {
        Hold(kActAttack);
        ASSERT_TRUE(RunFor(0.5f));
        held += 0.5f;
    }
    EXPECT_GE(held, 4.5f);
    EXPECT_LE(held, 5.5f);
}

TEST_F(GrabHandlersTest, TheHolderLetsGoOfAVictimItCannotHoldOrThatSlipped)
{
    Grab();
    StatCache* cache = m_pVictim->GetStatCache();
    ASSERT_NE(cache, nullptr);
    cache->stateFlags |= StatCache::kStateNoGrab;
    EXPECT_TRUE(Hold(0));
    EXPECT_EQ(Name(m_pHolder->GetNextNode()), "gr_refused");
    EXPECT_EQ(g_grappleAttackerData.Find(m_pHolder->GetHandle()), nullptr);
    cache->stateFlags &= uint8_t(~StatCache::kStateNoGrab);

    // The stick walks off with the victim in its direction; with the victim taken by
    // another the holder goes back to idle.
    Grab();
    EXPECT_TRUE(Hold(0, 0.9f));
    EXPECT_EQ(Name(m_pHolder->GetNextNode()), "gr_walk");
    Grab();
    m_pVictim->SetOwner(0);
    EXPECT_FALSE(Hold(0));
    EXPECT_EQ(Name(m_pHolder->GetCurrentNode()), "idle");
}

TEST_F(GrabHandlersTest, AnAllyThrowGluesTheAllyToTheThrower)
{
    // The ally takes its victim node at the thrower's place and facing, linked both ways;
    // while the throw plays the thrower keeps to the ally.
    m_pVictim->SetPlayerIndex(-1);
    m_pHolder->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    m_pHolder->SetVictim(m_pVictim->GetHandle());
    Play(m_pHolder, "gr_throwally");
    EXPECT_EQ(Name(m_pVictim->GetCurrentNode()), "throwallyvictim");
    EXPECT_EQ(m_pVictim->GetOwner(), m_pHolder->GetHandle());
    EXPECT_EQ(m_pHolder->GetOwner(), m_pVictim->GetHandle());
    EXPECT_NEAR(m_pVictim->GetOrigin().x, 0.0f, 0.01f);
    EXPECT_NEAR(m_pVictim->GetAngles().z, 1.0f, 1e-4f);
    m_pVictim->TeleportTo({25.0f, -460.0f, 0.0f}, m_pVictim->GetAngles());
    GetCombatNodeHandler("ch_grab_throw_ally")->Update(m_pHolder, nullptr);
    EXPECT_NEAR(m_pHolder->GetOrigin().x, 25.0f, 0.01f);

    // Without an ally the thrower goes back to idle.
    m_pHolder->SetVictim(0);
    m_pHolder->EnterNode(nullptr, Node("gr_throwally"), -1, -1.0f, 0, false, true, -1.0f);
    EXPECT_EQ(Name(m_pHolder->GetCurrentNode()), "idle");
}

TEST_F(GrabHandlersTest, AVictimWhoseHolderLetGoIsFreedOnceTheLinkClears)
{
    // The victim's think runs every frame while the holder no longer holds it: the link
    // clears 0.6 s after the holder let go, and the victim goes back to idle, however
    // often its think asks for the clear.
    Grab();
    m_pHolder->SetVictim(0);
    CCombatNodeHandler* victim = GetCombatNodeHandler("ch_grab_victim");
    const float start = GetGameTime();
    while (GetGameTime() - start < 1.0f && Name(m_pVictim->GetCurrentNode()) == "gr_victim")
    {
        victim->Update(m_pVictim, nullptr);
        ASSERT_TRUE(RunFor(1.0f / 60.0f));
    }
    EXPECT_EQ(m_pVictim->GetOwner(), 0u);
    EXPECT_EQ(Name(m_pVictim->GetCurrentNode()), "idle");
    EXPECT_NEAR(GetGameTime() - start, 0.6f, 0.05f);
    EXPECT_FALSE(GetGrabBits(m_pVictim->GetHandle()) & grab_state::kGrabbed);
}

// With the holder's scaled-offset bit the hold offset grows with the holder's model scale
// over its character's scale factor; without it the offset keeps its length.
TEST_F(GrabHandlersTest, TheScaledOffsetBitGrowsTheHoldOffsetWithTheHoldersScale)
{
    const float own = m_pHolder->GetCharacterScaleFactor();
    ASSERT_TRUE(m_pHolder->SetScale(2.0f, false));
    const auto length = [this]()
    {
        const SVec3 o = ComputeGrabOffset(m_pHolder, nullptr, 30.0f, 10.0f, 5.0f, false, 0.0f);
        return std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    };
    const float plain = std::sqrt(30.0f * 30.0f + 10.0f * 10.0f + 5.0f * 5.0f);
    EXPECT_NEAR(length(), plain, 1e-3f);
    m_pHolder->SetGrabOffsetScaled(true);
    EXPECT_NEAR(length(), plain * m_pHolder->GetScale() / own, 1e-3f);
    EXPECT_NEAR(m_pHolder->GetScale() / own, 2.0f, 1e-4f);
    m_pHolder->SetGrabOffsetScaled(false);
    m_pHolder->SetScale(1.0f, false);
}
