// Pickup and carry on two demo heroes and the demo zone's crate: a second carrier is
// refused, the grab's choice, the lift overhead with its sway, and a carried crate that
// goes away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/PickupHandlers.h"
#include "HandlerStyleTest.h"
#include "entities/GameEntity.h"
#include "entities/World.h"

namespace
{
// These tests drive the pickup handlers directly against one crate standing between two heroes.
// The fixture loads a small style whose chains name a lift, a throw and a drop. A test gives a
// hero the crate as its victim, then either starts a node through Play or calls a handler's
// OnEnter, ChooseNextNode or Update by hand. The victim handle is the link between hero and crate,
// so it has to be set before the grab or lift is entered. Results are read back from the heroes'
// nodes and from the crate's flags and angles.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="pk_grab" Handler="ch_pickup_grab" lockchaining="false">
    <chain action="idle" result="pk_lift"/>
    <chain action="attack" result="pk_throw"/>
    <chain action="guard" result="pk_drop"/>
  </FightMove>
  <FightMove Name="pk_lift" Handler="ch_pickup" lockchaining="false"/>
  <FightMove Name="pk_walk" Handler="ch_pickup_walk" lockchaining="false"/>
  <FightMove Name="pk_throw" Handler="ch_pickup_throw"/>
  <FightMove Name="pk_drop"/>
</FightingStyle>)";

class PickupHandlersTest : public HandlerStyleTest
{
  protected:
    // The heroes stand 30 units either side of the crate on x. With the 16 unit half width set
    // here, that leaves 14 units between a hero's origin and the near face.
    void SetUp() override
    {
        HandlerStyleTest::SetUp();
        ASSERT_TRUE(LoadStyle("t_pickup", kStyle));
        m_pCrate = static_cast<CGameEntity*>(AsGameEntity(GetWorld()->FindEntityByName("demo_crate")));
        ASSERT_NE(m_pCrate, nullptr);
        // A body in place of the model bounds the headless game has none of.
        m_pCrate->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 32.0f});
        const SVec3 c = m_pCrate->GetOrigin();
        m_pHero = StyledHero("tavi", {c.x - 30.0f, c.y, c.z});
        m_pOther = StyledHero("tavi", {c.x + 30.0f, c.y, c.z});
        ASSERT_TRUE(m_pHero && m_pOther);
        ASSERT_TRUE(RunFor(0.5f));
    }
    // The grab entered for the actor by hand, as a node start does: whether its motion plays.
    bool Grab(CActor* actor)
    {
        actor->SetVictim(m_pCrate->GetHandle());
        // All eight low bits are filled so that a refused grab has something to clear; without
        // this the zero expected of the second hero would prove nothing.
        actor->SetBufferedPresses(0xff);
        SNodeStartParams params;
        params.m_pNode = Node("pk_grab");
        GetCombatNodeHandler("ch_pickup_grab")->OnEnter(actor, nullptr, &params);
        return !(params.m_uFlags & SNodeStartParams::kNoMotion);
    }
    // The next node is emptied before asking, so the name returned comes from this call and not
    // from an earlier one. The stick's size is the absolute advance, so pulling back counts as
    // much as pushing forward.
    std::string ChooseAtGrab(uint32_t held, float advance)
    {
        SActorControl control;
        control.m_uHeld = held;
        control.m_fAdvance = advance;
        control.m_fStick = std::fabs(advance);
        m_pHero->SetNextNode(nullptr);
        const bool chose = GetCombatNodeHandler("ch_pickup_grab")->ChooseNextNode(m_pHero, &control);
        return chose ? Name(m_pHero->GetNextNode()) : "no";
    }

    CGameEntity* m_pCrate = nullptr;
    CActor* m_pHero = nullptr;
    CActor* m_pOther = nullptr;
};
} // namespace

TEST_F(PickupHandlersTest, ASecondCarrierIsRefusedAndTheCrateStaysWithTheFirst)
{
    EXPECT_TRUE(Grab(m_pHero));
    EXPECT_TRUE(GetGrabBits(m_pCrate->GetHandle()) & grab_state::kCarried);
    EXPECT_FALSE(Grab(m_pOther)) << "the second grab plays no animation";
    // A refused hero must let go of the crate as its victim and lose its stored presses, while the
    // first hero keeps its hold.
    EXPECT_EQ(m_pOther->GetVictim(), 0u);
    EXPECT_EQ(m_pOther->GetBufferedPresses(), 0u);
    EXPECT_EQ(m_pHero->GetVictim(), m_pCrate->GetHandle());
}

TEST_F(PickupHandlersTest, TheGrabChoosesByGuardAttackAndTheStick)
{
    m_pHero->SetVictim(m_pCrate->GetHandle());
    Play(m_pHero, "pk_grab");
    // The stick starts to mean a throw somewhere between 0.6 and 0.7, in either direction. The
    // last row holds guard, attack and a full enough stick together, and guard wins.
    const struct
    {
        uint32_t m_uHeld;
        float m_fAdvance;
        const char* m_pszNext;
    } cases[] = {{0, 0.0f, "pk_lift"},      {0, 0.6f, "pk_lift"},        {0, 0.7f, "pk_throw"},
                 {0, -0.7f, "pk_throw"},    {kActAttack, 0.0f, "pk_throw"}, {kActGuard | kActAttack, 0.7f, "pk_drop"}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseAtGrab(c.m_uHeld, c.m_fAdvance), c.m_pszNext) << c.m_uHeld << " " << c.m_fAdvance;
}

TEST_F(PickupHandlersTest, TheLiftTurnsTheCrateOverheadInAQuarterSecondAndItSwaysWhileCarried)
{
    m_pHero->SetVictim(m_pCrate->GetHandle());
    Play(m_pHero, "pk_lift");
    // Starting the lift already switches off the crate's collision, before any Update has moved
    // it.
    EXPECT_TRUE(m_pCrate->TestFlag(kFlagNoCollide));
    CCombatNodeHandler* lift = GetCombatNodeHandler("ch_pickup");
    const float start = m_pHero->GetNodeEntryTime();
    SVec3 centre;
    // At the start the crate is ahead of the hero; from 0.26 s on above its hands.
    lift->Update(m_pHero, nullptr);
    m_pCrate->GetCenter(centre);
    EXPECT_GT(centre.x - m_pHero->GetOrigin().x, 10.0f);
    float maxSway = 0.0f;
    while (GetGameTime() - start < 1.0f)
    {
        ASSERT_TRUE(RunFor(1.0f / 60.0f));
        // Time is measured in lifts: t reaches 1 when the crate should be overhead.
        const float t = (GetGameTime() - start) / kPickupLiftTime;
        lift->Update(m_pHero, nullptr);
        const SVec3& a = m_pCrate->GetAngles();
        // The steady turn is a quarter turn per lift time, so at t = 0.5 the y angle should be
        // about -0.785. t is not capped at 1. What remains after taking the turn away is the sway.
        maxSway = std::fmax(maxSway, std::fabs(a.y + 1.5707963f * t));
        maxSway = std::fmax(maxSway, std::fabs(a.z - m_pHero->GetAngles().z));
        // With a quarter-second lift this window lasts 0.025 s, longer than the 1/60 s run per
        // pass, so a sample can land in it just after the lift ends.
        if (t >= 1.0f && t < 1.1f)
        {
            m_pCrate->GetCenter(centre);
            SVec3 left, right;
            ASSERT_TRUE(m_pHero->GetBonePosition(7, left, false, false));
            ASSERT_TRUE(m_pHero->GetBonePosition(8, right, false, false));
            EXPECT_NEAR(centre.x, m_pHero->GetOrigin().x, 6.0f) << t;
            EXPECT_GT(centre.z, (left.z + right.z) * 0.5f + 10.0f) << t;
        }
    }
    // The extra 0.0001 leaves room for float rounding on a 0.05 radian limit. The lower bound is
    // needed too, since a crate that did not sway would meet the upper one.
    EXPECT_LE(maxSway, 0.0501f);
    EXPECT_GT(maxSway, 0.01f) << "the crate sways";
}

TEST_F(PickupHandlersTest, ACarrierWhoseCrateIsDestroyedGoesToIdleOnItsNextThink)
{
    ASSERT_TRUE(Grab(m_pHero));
    Play(m_pHero, "pk_walk");
    // With the crate still there an Update must leave the hero walking, which pins the later
    // change to idle on the crate's removal.
    GetCombatNodeHandler("ch_pickup_walk")->Update(m_pHero, nullptr);
    EXPECT_EQ(Name(m_pHero->GetCurrentNode()), "pk_walk");
    GetWorld()->RemoveEntity(m_pCrate->GetHandle());
    GetCombatNodeHandler("ch_pickup_walk")->Update(m_pHero, nullptr);
    EXPECT_EQ(Name(m_pHero->GetCurrentNode()), "idle");
}
