// The mouse control of a player's hero, step by step: the pointer's cast is set by the
// test, the null mouse's buttons are polled, and the game clock is set between steps.
#include <cmath>

#include "actors/ActorMouse.h"
#include "actors/ActorPathFollow.h"
#include "actors/ActorTestSupport.h"
#include "app/engine/InputContext.h"
#include "collision/MouseCast.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "game/walk/WalkTargetIndicator.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"

namespace
{
// The first two number the pad's axes and the last two its actions. This kAttack is a pad action,
// while S::kAttack is a state of the mouse control; the tests use both.
constexpr int32_t kMoveX = 0, kMoveY = 1, kAttack = 4, kGuard = 8;
using S = SActorMouseState;

// Each test sets a cast and a button, calls Step, then reads the result from the hero's mouse
// state and from pad 0, which the mouse control drives like a real stick and buttons.
class ActorMouseTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        ASSERT_TRUE(GetInput().SetKeyboardPlayer(0));
        Mouse()->handleMessage(Gap::Display::kMsgSetFocus, 0, 0);
        m_pHero = Body(Spawn({{"character", "ash_grunt"}}), {100.0f, 700.0f, 0.0f});
        ASSERT_NE(m_pHero, nullptr);
        m_pHero->SetPlayerIndex(0);
        // The test's clock starts at the current game time, so that Step moves it forward and
        // never back.
        m_fNow = GameSeconds();
        Poll();
    }
    void TearDown() override
    {
        // This also runs after a failed assertion, when the button may still be down. The poll
        // that follows takes in the release before the mouse control is reset.
        Mouse()->handleMessage(Gap::Display::kMsgLButtonUp, 0, Gap::Display::igMakePointParam(10, 10));
        GetInput().Update(0, true, true);
        GetNetPlayManager().SetStateForTest(0);
        ResetMouseControl();
        ActorTest::TearDown();
    }
    static CActor* Body(CActor* actor, const SVec3& at)
    {
        // Null is passed on, so a failed spawn shows up in the caller's own check.
        if (!actor) return nullptr;
        // With its think stopped the actor does not act by itself, and the positions that the
        // tests set stay as they are.
        actor->CancelThink();
        // 24 units wide and 56 high, with the origin at the feet. The distances in the tests below
        // rest on these numbers.
        actor->SetLocalBox({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    static Gap::Display::igWin32MouseInputDevice* Mouse() { return GetInput().GetEngineInputManager()->getMouse(); }
    static void Button(bool down)
    {
        // The message alone changes nothing for the hero; the next Poll, usually the one in Step,
        // picks the button up.
        Mouse()->handleMessage(down ? Gap::Display::kMsgLButtonDown : Gap::Display::kMsgLButtonUp, 0,
                               Gap::Display::igMakePointParam(10, 10));
    }
    // The pointer's cast for the next steps.
    static void Cast(int32_t kind, const CEntity* entity, const SVec3& at)
    {
        // The result is shared and stays in force until the next Cast. Without an entity its
        // handle is 0.
        SMouseCastResult& cast = GetMouseCastResult();
        cast.m_iKind = kind;
        cast.m_uEntity = entity ? entity->GetHandle() : 0u;
        cast.m_vPosition = at;
    }
    // The input poll and the game clock of a client frame, then the mouse's steps.
    void Step(float seconds)
    {
        // The clock moves before the poll, so a press is timed with the new time. Step(0.0f) takes
        // in a button change without letting time pass.
        m_fNow += seconds;
        GetGameObject().SetGameTime(m_fNow);
        Poll();
        m_pHero->MouseHoverTarget();
        m_pHero->MouseClickMove();
        m_pHero->MouseAttackTarget();
        m_pHero->MousePickTarget();
        m_pHero->MouseUpdateCamera();
    }
    static void Poll() { GetInput().Update(0, true, true); }
    S& State() { return GetActorMouseState(*m_pHero); }
    IController* Pad() { return GetInput().GetController(0); }
    CActor* m_pHero = nullptr;
    float m_fNow = 0.0f;
};
} // namespace

TEST_F(ActorMouseTest, AShortPressWalksToTheGroundAndAHoldOnlyWhileHeld)
{
    const SVec3 point = {100.0f, 800.0f, 0.0f};
    Cast(SMouseCastResult::kGround, nullptr, point);
    CWalkTargetIndicator* indicator = GetWalkTargetIndicator();
    ASSERT_NE(indicator, nullptr);
    indicator->Hide();

    // 0.15 s: a click.
    Button(true);
    // Takes in the press at zero elapsed time. The two steps after it and the one with the release
    // add up to the 0.15 s.
    Step(0.0f);
    Step(0.05f);
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kIdle) << "nothing before the release";
    Button(false);
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kWalkToGoal);
    EXPECT_TRUE(indicator->IsActive());
    // A squared distance: the walk counts as arrived within about 7.07 units of the point.
    EXPECT_FLOAT_EQ(State().m_fRadiusSq, 50.0f);
    // The squared length of the stick is 1, a full push, whatever direction the walk takes.
    EXPECT_NEAR(Pad()->GetAxis(kMoveX) * Pad()->GetAxis(kMoveX) + Pad()->GetAxis(kMoveY) * Pad()->GetAxis(kMoveY),
                1.0f, 1e-3f);
    // The real stick pushed to 0.3 cancels the walk.
    Pad()->SetAxis(kMoveX, 0.3f);
    // Called directly and not through Step, so that no input poll comes between setting the axis
    // and the code that reads it.
    m_pHero->MouseClickMove();
    EXPECT_EQ(State().m_iState, S::kIdle);
    EXPECT_FALSE(indicator->IsActive());

    // 0.3 s: walks toward the pointer while held, and stops once let go.
    Button(true);
    Step(0.05f);
    // The step before took in the press; these five bring it to 0.25 s, longer than the click
    // above.
    for (int i = 0; i < 5; ++i)
        Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kWalkHeld);
    EXPECT_GT(std::fabs(Pad()->GetAxis(kMoveX)) + std::fabs(Pad()->GetAxis(kMoveY)), 0.5f);
    Button(false);
    Step(0.05f);
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kIdle);
    // A negative start time means that no press is being timed.
    EXPECT_LT(GetMouseClickStart(), 0.0f);

    // Arrival ends a click walk.
    Button(true);
    Step(0.05f);
    Button(false);
    Step(0.05f);
    ASSERT_EQ(State().m_iState, S::kWalkToGoal);
    // 5 units off the point gives a squared distance of 25, inside the 50 of a click walk.
    m_pHero->TeleportTo({point.x + 5.0f, point.y, 0.0f}, {0.0f, 0.0f, 0.0f});
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kIdle);
}

TEST_F(ActorMouseTest, HoldingAttackOnAnEnemyWalksUpTurnsAndAttacksFiveTimesASecond)
{
    CActor* enemy = Body(Spawn({{"character", "ash_grunt"}, {"team", "enemy"}}), {160.0f, 700.0f, 0.0f});
    ASSERT_NE(enemy, nullptr);
    Cast(SMouseCastResult::kTarget, enemy, enemy->GetOrigin());
    // The enemy lies towards +x, which is yaw 0, so a yaw of pi turns the hero's back to it.
    m_pHero->SetAngles({0.0f, 0.0f, 3.14159f}); // facing away
    Button(true);
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kWalkToAttack) << "60 units away";
    EXPECT_EQ(State().m_uTarget, enemy->GetHandle());
    EXPECT_GT(Pad()->GetAxis(kMoveX) * Pad()->GetAxis(kMoveX) + Pad()->GetAxis(kMoveY) * Pad()->GetAxis(kMoveY),
              0.9f);
    // Within reach, still facing away: no attack yet.
    m_pHero->TeleportTo({125.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 3.14159f});
    // The centres are 35 units apart and the boxes 11: the hero's side is at 137, the enemy's at
    // 148. The state already changes to the attack here, but the press waits for the facing.
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kAttack);
    EXPECT_FALSE(Pad()->IsActionDown(kAttack));
    // Turned to it: ATTACK at most every 0.2 s.
    m_pHero->SetAngles({0.0f, 0.0f, 0.0f});
    int32_t presses = 0;
    // 20 steps of 0.05 s make one second, which at 0.2 s a press gives five. Four are accepted
    // too, since the summed float times can push a press one step later.
    for (int i = 0; i < 20; ++i)
    {
        Step(0.05f);
        if (Pad()->IsActionDown(kAttack)) ++presses;
    }
    EXPECT_LE(presses, 5);
    EXPECT_GE(presses, 4);
    EXPECT_EQ(State().m_iState, S::kAttack);
    // Beyond 500 units the attack is given up.
    enemy->TeleportTo({800.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // The pointer leaves the enemy as well, which is now 675 units from the hero's place at x =
    // 125.
    Cast(SMouseCastResult::kGround, nullptr, {100.0f, 650.0f, 0.0f});
    Button(false);
    Step(0.05f);
    // Only the end of the attack is checked, as the pointer is now on the ground and another state
    // may follow.
    EXPECT_NE(State().m_iState, S::kAttack);
}

TEST_F(ActorMouseTest, UsingAnObjectMakesItTheDoorAndOnlineNothingChanges)
{
    CEntity* lever = SpawnEntity("use_lever", "t_lever", {140.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1);
    ASSERT_NE(lever, nullptr);
    // Preconditions of the test: the lever reacts to a use, and the pointer would class it as an
    // object to use.
    ASSERT_TRUE(lever->TestFlag(kFlagActOnUse));
    ASSERT_EQ(ClassifyMouseEntity(lever), SMouseCastResult::kUse);
    // The lever's near face is now at x = 134. From 100 the hero's side is 22 units short of it,
    // so he has to walk; from 120 it is 2 units short, which is close enough.
    static_cast<CGameEntity*>(AsGameEntity(lever))->SetLocalBox({-6.0f, -6.0f, 0.0f}, {6.0f, 6.0f, 40.0f});
    Cast(SMouseCastResult::kUse, lever, lever->GetOrigin());
    Button(true);
    Step(0.05f);
    Step(0.05f);
    EXPECT_EQ(State().m_iState, S::kWalkToUse) << "held on an object";
    // Beside its face, turned to it: the use.
    m_pHero->TeleportTo({120.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Button(false);
    Step(0.05f);
    // One step does it all: the state and its target are cleared, the lever is handed to the path
    // state as the door, and GUARD is pressed.
    EXPECT_EQ(State().m_iState, S::kIdle);
    EXPECT_EQ(State().m_uTarget, 0u);
    EXPECT_EQ(m_pHero->PathState().m_uDoorEntity, lever->GetHandle());
    EXPECT_TRUE(Pad()->IsActionDown(kGuard));

    // In an online game no target changes, and the indicator is left alone.
    CActor* enemy = Body(Spawn({{"character", "ash_grunt"}, {"team", "enemy"}}), {160.0f, 760.0f, 0.0f});
    ASSERT_NE(enemy, nullptr);
    GetNetPlayManager().SetStateForTest(2);
    const uint32_t target = m_pHero->GetTarget();
    m_pHero->SetMouseTarget(true, enemy->GetHandle(), 2);
    EXPECT_EQ(m_pHero->GetTarget(), target);
    EXPECT_EQ(State().m_iTargetKind, 0);
    CWalkTargetIndicator* indicator = GetWalkTargetIndicator();
    ASSERT_NE(indicator, nullptr);
    // Shown first, so that a cancel which hid it would be noticed.
    indicator->Show({0.0f, 0.0f, 0.0f});
    m_pHero->CancelMouseMove(true);
    EXPECT_TRUE(indicator->IsActive());
    GetNetPlayManager().SetStateForTest(0);
    // The same call as before, now offline. That it takes effect shows that the online state alone
    // held it back.
    m_pHero->SetMouseTarget(true, enemy->GetHandle(), 2);
    EXPECT_EQ(m_pHero->GetTarget(), enemy->GetHandle());
    EXPECT_EQ(State().m_uChosen, enemy->GetHandle());
    // A chosen target is not replaced by a hover.
    m_pHero->SetMouseTarget(true, lever->GetHandle(), 1);
    // The enemy was set with kind 2, a choice; the lever came with kind 1, a hover, and does not
    // displace it.
    EXPECT_EQ(State().m_uChosen, enemy->GetHandle());
    GetWorld()->RemoveEntity(lever->GetHandle());
}

TEST_F(ActorMouseTest, LivingTargetsAndTheNearestBoxFace)
{
    CActor* enemy = Body(Spawn({{"character", "ash_grunt"}, {"team", "enemy"}}), {200.0f, 700.0f, 0.0f});
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(CActor::IsLivingTarget(enemy));
    enemy->SetEntityFlag(kFlagNoCollide, true);
    EXPECT_FALSE(CActor::IsLivingTarget(enemy));
    // Cleared before the kill, so that the next refusal is due to the death and not to the flag.
    enemy->SetEntityFlag(kFlagNoCollide, false);
    enemy->Kill();
    EXPECT_FALSE(CActor::IsLivingTarget(enemy));
    EXPECT_FALSE(CActor::IsLivingTarget(nullptr));
    // The hero west of the box: the -x face, 12 units in front of the centre; within
    // 0.75 of the hero's 24-unit width of it the approach is done.
    SVec3 point;
    // The result goes into the second argument. Here x is 200 - 12 = 188, y is the hero's own 700,
    // and z is 28, half the box's height.
    NearestBoxPoint(*m_pHero, point, *enemy);
    EXPECT_NEAR(point.x, 188.0f, 1e-3f);
    EXPECT_NEAR(point.y, 700.0f, 1e-3f);
    EXPECT_NEAR(point.z, 28.0f, 1e-3f);
    // 2 means still on the way, 3 arrived. From x = 100 the face is 88 units off, and from 174 it
    // is 14, under the limit of 0.75 * 24 = 18.
    EXPECT_EQ(m_pHero->MouseApproachPoint(enemy), 2);
    m_pHero->TeleportTo({174.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(m_pHero->MouseApproachPoint(enemy), 3);
}

TEST_F(ActorMouseTest, AHeldSmashWalksToTheGroundOnlyForAnActorThatStands)
{
    Cast(SMouseCastResult::kGround, nullptr, {100.0f, 800.0f, 0.0f});
    GetWalkTargetIndicator()->Hide();
    // Sent by hand because Button covers only the left button. It stays down through both rows of
    // the loop.
    Mouse()->handleMessage(Gap::Display::kMsgRButtonDown, 0, Gap::Display::igMakePointParam(10, 10));
    Poll();
    ASSERT_NE(GetInput().GetMouseActionMask() & (1u << 5), 0u) << "the right button holds SMASH";
    // The row that must not walk comes first and leaves the state idle, so the second row's walk
    // starts afresh.
    for (const uint8_t standing : {0, 1})
    {
        SCOPED_TRACE(int(standing));
        m_pHero->SetStanding(standing);
        Button(true);
        Step(0.0f);
        Button(false);
        Step(0.05f);
        EXPECT_EQ(State().m_iState, standing ? S::kWalkToGoal : S::kIdle);
    }
    // TearDown lets go of the left button only, so the right one is released here.
    Mouse()->handleMessage(Gap::Display::kMsgRButtonUp, 0, Gap::Display::igMakePointParam(10, 10));
    m_pHero->SetStanding(0);
}

TEST_F(ActorMouseTest, AHeldUseWaitsForTheHeroToStandAndUsesWhatThePointerChose)
{
    // The pointer's lever, and a nearer one that the hero's own use search would take.
    CEntity* lever = SpawnEntity("use_lever", "t_lever", {140.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1);
    CEntity* nearer = SpawnEntity("use_lever", "t_nearer", {112.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1);
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(nearer, nullptr);
    for (CEntity* e : {lever, nearer})
        static_cast<CGameEntity*>(AsGameEntity(e))->SetLocalBox({-6.0f, -6.0f, 0.0f}, {6.0f, 6.0f, 40.0f});
    m_pHero->TeleportTo({120.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // The nearer lever is made the hero's use target beforehand, so the last check can tell
    // whether the pointer's lever replaced it.
    m_pHero->SetUseTarget(nearer->GetHandle());
    // Still running up: GUARD from a run starts no use, so the press waits.
    CCombatNode* run = m_pHero->FindNode("run");
    ASSERT_NE(run, nullptr);
    // The node is entered directly, which puts the hero in a run without any stick input.
    ASSERT_TRUE(m_pHero->TryEnterNode(run, -1, -1.0f, 0, false, false, 0));
    Cast(SMouseCastResult::kUse, lever, lever->GetOrigin());
    Button(true);
    Step(0.05f);
    Step(0.05f);
    Step(0.05f);
    // He is already close enough, so the state is the use itself and not the walk to it. It holds
    // there without pressing GUARD for as long as he runs.
    EXPECT_EQ(State().m_iState, S::kUse);
    EXPECT_FALSE(Pad()->IsActionDown(kGuard));
    // Standing, the press comes, and on the pointer's lever.
    CCombatNode* idle = m_pHero->FindNode("idle");
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(m_pHero->TryEnterNode(idle, -1, -1.0f, 0, false, false, 0));
    // The button is still down: what sets off the use is the change to "idle", not a release.
    Step(0.05f);
    EXPECT_TRUE(Pad()->IsActionDown(kGuard));
    EXPECT_EQ(State().m_iState, S::kIdle);
    EXPECT_EQ(m_pHero->GetUseTarget(), lever->GetHandle());
    Button(false);
    GetWorld()->RemoveEntity(lever->GetHandle());
    GetWorld()->RemoveEntity(nearer->GetHandle());
}
