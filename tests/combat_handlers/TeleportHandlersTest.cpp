// The teleporting hero's dash start, frenzy dash and stomp on a demo hero playing a small
// test style: where each goes next and what it gives back when the hero leaves it.
#include <gtest/gtest.h>

#include <string>

#include "actors/ActorControl.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/TeleportHandlers.h"
#include "core/Random.h"
#include "entities/Entity.h"
#include "HandlerStyleTest.h"

namespace
{
// These tests check where the teleport handlers send a hero and that leaving a node undoes what
// entering it changed. Choices are made through the handler that a named style node holds, with
// the buttons passed in as pressed. Some entries go through Play and others call OnEnter directly,
// so one test can enter and leave a node several times. The pending node of a stomp lives in the
// hero's teleport mark, which the tests write by hand. The frenzy's animation comes from the
// synced random stream, which is reseeded to compare two runs.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="tp_start" Handler="ch_teleport_dash_start" lockchaining="false">
    <chain action="special" result="tp_frenzy"/>
    <chain action="attack" result="tp_other"/>
  </FightMove>
  <FightMove Name="tp_frenzy" Handler="ch_teleport_frenzy_dash" lockchaining="false">
    <chain action="attack" result="tp_other"/>
  </FightMove>
  <FightMove Name="tp_stomp" Handler="ch_teleport_stomp" lockchaining="false">
    <chain action="attack" result="tp_other"/>
  </FightMove>
  <FightMove Name="tp_resume"/>
  <FightMove Name="tp_other"/>
</FightingStyle>)";

class TeleportHandlersTest : public HandlerStyleTest
{
  protected:
    void SetUp() override
    {
        HandlerStyleTest::SetUp();
        ASSERT_TRUE(LoadStyle("t_teleport", kStyle));
        m_pActor = StyledHero("tavi", {0.0f, -460.0f, 0.0f});
        ASSERT_NE(m_pActor, nullptr);
        ASSERT_TRUE(RunFor(0.5f));
    }
    // The mark may still point at a node of the test style, so it is cleared before the base class
    // tears down. The check is needed because TearDown also runs when SetUp failed before it had a
    // hero.
    void TearDown() override
    {
        if (m_pActor) GetTeleportMark(m_pActor).pResumeNode = nullptr;
        HandlerStyleTest::TearDown();
    }
    CCombatNodeHandler* Handler(const char* node) { return Node(node)->GetHandler(); }
    // The handler's choice for the node: "no", or "=" and the next node's name.
    std::string Choose(const char* node, uint32_t pressed = 0)
    {
        SActorControl control;
        control.m_uPressed = pressed;
        control.m_fDt = 1.0f / 60.0f;
        // Emptying the next node first keeps an earlier choice from being reported as this one.
        m_pActor->SetNextNode(nullptr);
        const bool chose = Handler(node)->ChooseNextNode(m_pActor, &control);
        return chose ? "=" + Name(m_pActor->GetNextNode()) : "no";
    }
    // Both the flag and the zero gravity scale are required, so a false result means that at least
    // one of them was given back. The motion mark check below therefore tests the gravity scale by
    // itself as well.
    bool Hanging() const { return m_pActor->TestFlag(kFlagNoGravity) && m_pActor->GetBaseGravityScale() == 0.0f; }

    CActor* m_pActor = nullptr;
};
} // namespace

TEST_F(TeleportHandlersTest, ADashStartWithoutACountGoesToSpecialWhateverTheButtons)
{
    Play(m_pActor, "tp_start");
    // Attack is pressed and has its own chain to tp_other, yet with a count of zero the special
    // chain's tp_frenzy is taken.
    m_pActor->SetCounter(0);
    EXPECT_EQ(Choose("tp_start", kActAttack), "=tp_frenzy");
    m_pActor->SetCounter(1);
    EXPECT_NE(Choose("tp_start", kActAttack), "=tp_frenzy") << "a counted dash asks the chains";
}

TEST_F(TeleportHandlersTest, TheFrenzyPassesThroughWithAPowerAnimationOfTheSyncedStream)
{
    int32_t first[6] = {}, second[6] = {};
    for (int32_t* picks : {first, second})
    {
        // Both passes start the synced stream from the same seed, so the six picks must match one
        // by one.
        SeedRandom(1234, true);
        for (int32_t i = 0; i < 6; ++i)
        {
            SNodeStartParams params;
            // The starting animation is none of the three accepted ones, so the handler has to
            // replace it for the check to pass.
            params.m_iAnim = 1;
            // The local stream moving between the dashes does not change the choice.
            RandomInt(0, 100, false);
            Handler("tp_frenzy")->OnEnter(m_pActor, nullptr, &params);
            EXPECT_TRUE(m_pActor->TestFlag(kFlagNoCollide));
            EXPECT_TRUE(params.m_iAnim == 124 || params.m_iAnim == 126 || params.m_iAnim == 129) << params.m_iAnim;
            picks[i] = params.m_iAnim;
            // Leaving after every dash makes the next collision check depend on its own OnEnter
            // and not on a flag left set.
            Handler("tp_frenzy")->OnExit(m_pActor);
            EXPECT_FALSE(m_pActor->TestFlag(kFlagNoCollide));
        }
    }
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(first[i], second[i]) << i;

    Handler("tp_frenzy")->OnEnter(m_pActor, nullptr, nullptr);
    EXPECT_EQ(Choose("tp_frenzy"), "no");
    EXPECT_TRUE(m_pActor->TestFlag(kFlagNoCollide)) << "no choice keeps the pass-through";
    EXPECT_NE(Choose("tp_frenzy", kActAttack), "no");
    EXPECT_FALSE(m_pActor->TestFlag(kFlagNoCollide));
}

TEST_F(TeleportHandlersTest, AStompGoesToItsPendingNodeAndEveryWayOutRestoresTheHero)
{
    Play(m_pActor, "tp_stomp");
    EXPECT_TRUE(Hanging());
    GetTeleportMark(m_pActor).pResumeNode = Node("tp_resume");
    EXPECT_EQ(Choose("tp_stomp", kActAttack), "=tp_resume") << "the pending node wins over the buttons";
    EXPECT_FALSE(Hanging());
    // The hero leaves the stomp with no support under it, so it is in the air when the pending
    // node takes over.
    EXPECT_EQ(m_pActor->GetSupport(), 0u);

    // Without a pending node the chains decide; nothing chosen keeps the hero hanging.
    Handler("tp_stomp")->OnEnter(m_pActor, nullptr, nullptr);
    // The test does not empty the pending node itself, so this result also shows that leaving or
    // entering the stomp again cleared it.
    EXPECT_EQ(Choose("tp_stomp"), "no");
    EXPECT_TRUE(Hanging());
    EXPECT_EQ(Choose("tp_stomp", kActAttack), "=tp_other");
    EXPECT_FALSE(Hanging());

    Handler("tp_stomp")->OnEnter(m_pActor, nullptr, nullptr);
    // The motion mark ends the hang by itself, with no next node chosen and no exit.
    Handler("tp_stomp")->OnMotionMark(m_pActor);
    EXPECT_FALSE(Hanging());
    EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), 1.0f);

    // A forced exit of a hidden hero gives back its model and its input.
    const struct
    {
        bool m_bHidden;
    } cases[] = {{false}, {true}};
    // The hidden model and ignored input are set after OnEnter, so they are what OnExit finds. The
    // case that was not hidden must come out in the same state.
    for (const auto& c : cases)
    {
        Handler("tp_stomp")->OnEnter(m_pActor, nullptr, nullptr);
        m_pActor->SetModelHidden(c.m_bHidden);
        m_pActor->SetState(CActor::kSInputIgnored, c.m_bHidden);
        Handler("tp_stomp")->OnExit(m_pActor);
        EXPECT_FALSE(Hanging()) << c.m_bHidden;
        EXPECT_FALSE(m_pActor->TestState(CActor::kSInputIgnored)) << c.m_bHidden;
        EXPECT_FALSE(m_pActor->IsModelHidden()) << c.m_bHidden;
    }
}
