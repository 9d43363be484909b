// The actor's node control and motion playback on the demo hero's motions: the timeline
// fires events at their marks (never on a wrapping step), ChangeNode restarts the motion
// and a repeated start does not, stuns, dead actors, the exit mask, the "large" blend,
// phase keeping, the rate-only repeat, the hold, the pain animation and the held actor's
// rate.
#include <cmath>
#include <string>

#include "ActorTestSupport.h"
#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "combat/handlers/GrabHandlers.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"

namespace
{
class ActorNodesTest : public ActorTest
{
  protected:
    // A hero of the light motion set, player-controlled, its own think stopped so that
    // only the test steps its timeline.
    CActor* Hero(const char* character = "tavi")
    {
        CActor* actor = Spawn({{"character", character}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetAiControlled(false);
        // The maxima follow the stat cache once its first rebuild (and the powerups the
        // record attaches) have run: let those settle before raising the energy.
        EXPECT_TRUE(RunFor(0.2f));
        (void)actor->GetStatCache();
        actor->SetMaxEnergy(100000.0f);
        actor->SetEnergy(100000.0f);
        EXPECT_NE(actor->GetModelActor(), nullptr);
        return actor;
    }
    static int Spent(const CActor* actor) { return int(100000.0f - actor->GetEnergy() + 0.5f); }
    static void Start(CActor* actor, CCombatNode* node)
    {
        actor->EnterNode(nullptr, node, -1, -1.0f, 0, false, true, -1.0f);
    }
    float ModelTime(CActor* actor) { return actor->GetModelActor()->GetAnimTime(GetGameTime()); }
    void Step(CActor* actor, float seconds)
    {
        ASSERT_TRUE(RunFor(seconds));
        actor->UpdateNodeMotion();
    }
};
} // namespace

TEST_F(ActorNodesTest, TheTimelineFiresMarksOnceAndNeverOnTheWrappingStep)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    // A one-second blow: an event at 0 fires on the start's own step, one at 1.0 at the end.
    CTestNode blow("<FightMove Name='t_blow' animenum='ea_attack_light1'>" + ActionTrigger(1, "time='0'") +
                   ActionTrigger(2, "time='1'") + "</FightMove>");
    Start(hero, blow.Node());
    ASSERT_EQ(hero->GetCurrentNode(), blow.Node());
    EXPECT_EQ(Spent(hero), 1);
    Step(hero, 0.6f);
    EXPECT_EQ(Spent(hero), 1);
    Step(hero, 0.6f);
    EXPECT_EQ(Spent(hero), 3);
    Step(hero, 0.3f);
    EXPECT_EQ(Spent(hero), 3) << "fired once per start";

    // The two-second looping stance: the step that wraps fires nothing.
    CTestNode loop("<FightMove Name='t_loop' animenum='ea_idle1' noncombat='true'>" +
                   ActionTrigger(4, "time='0.99'") + "</FightMove>");
    hero->SetEnergy(100000.0f);
    Start(hero, loop.Node());
    Step(hero, 1.8f);
    EXPECT_EQ(Spent(hero), 0);
    Step(hero, 0.3f); // 0.9 -> 0.05 of the loop
    EXPECT_LT(hero->GetLastAnimTime(), 0.5f);
    EXPECT_EQ(Spent(hero), 0);
}

TEST_F(ActorNodesTest, ChangeNodeRestartsTheMotionAndARepeatedStartKeepsIt)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CTestNode stance(
        "<FightMove Name='t_stance' animenum='ea_idle1' noncombat='true' lockchaining='false'/>");
    Start(hero, stance.Node());
    ASSERT_TRUE(RunFor(0.5f));
    const float before = ModelTime(hero);
    EXPECT_GT(before, 0.4f);
    SActorControl control;
    hero->SetNextNode(stance.Node());
    hero->StartNextNode(control);
    EXPECT_NEAR(ModelTime(hero), before, 0.001f) << "the same node and motion go on";
    hero->ChangeNode(stance.Node(), false, -1);
    EXPECT_TRUE(hero->IsChangePending());
    hero->StartNextNode(control);
    EXPECT_FALSE(hero->IsChangePending());
    EXPECT_NEAR(ModelTime(hero), 0.0f, 0.001f) << "a change restarts the motion";
}

TEST_F(ActorNodesTest, StunnedAndDeadActorsStartAsTheyMay)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CTestNode blow("<FightMove Name='t_stunblow' animenum='ea_attack_light1'>" +
                   ActionTrigger(1, "time='0'") + "</FightMove>");
    hero->SetStunned(true);
    EXPECT_FLOAT_EQ(hero->ComputeAnimSpeed(blow.Node()), 0.001f);
    Start(hero, blow.Node());
    EXPECT_FLOAT_EQ(hero->GetModelActor()->GetSpeed(), 0.001f);
    EXPECT_EQ(Spent(hero), 0) << "a stunned actor fires no events";
    hero->SetStunned(false);

    CTestNode idle("<FightMove Name='t_deadidle' animenum='ea_idle1'/>");
    CTestNode death("<FightMove Name='t_death' animenum='ea_attack_light2' death='true'/>");
    Start(hero, idle.Node());
    hero->SetHealth(0.0f);
    hero->EnterNode(nullptr, blow.Node(), -1, -1.0f, 0, false, false, -1.0f);
    EXPECT_EQ(hero->GetCurrentNode(), idle.Node()) << "a dead actor starts death nodes only";
    hero->EnterNode(nullptr, death.Node(), -1, -1.0f, 0, false, false, -1.0f);
    EXPECT_EQ(hero->GetCurrentNode(), death.Node());
}

TEST_F(ActorNodesTest, AfterAnExitTheLastCriticalEventsDoNotFireAgain)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    std::string many = "<FightMove Name='t_exit33' animenum='ea_attack_light1'>";
    for (int i = 0; i < 30; ++i)
        many += ActionTrigger(1000, "");
    many += ActionTrigger(1, "critical='on_exit'") + ActionTrigger(2, "critical='on_exit'") +
            ActionTrigger(4, "critical='on_exit'");
    CTestNode node(many + "</FightMove>");
    CTestNode next("<FightMove Name='t_after' animenum='ea_idle1' noncombat='true'/>");
    Start(hero, node.Node());
    hero->SetEnergy(100000.0f);
    hero->ExitCurrentNode();
    EXPECT_EQ(Spent(hero), 3) << "the 31st and 32nd";
    hero->ExitCurrentNode();
    Start(hero, next.Node());
    EXPECT_EQ(Spent(hero), 3) << "nothing fires twice in one play";
}

TEST_F(ActorNodesTest, ALargeCharactersPointTwoSecondBlendTakesPointSix)
{
    const struct
    {
        const char* m_pCharacter;
        float m_fBlend;
    } kCases[] = {{"tavi", 0.2f}, {"brannoc", 0.6f}};
    CTestNode blow("<FightMove Name='t_blend' animenum='ea_attack_light1' BlendTime='0.2'/>");
    for (const auto& c : kCases)
    {
        CActor* actor = Hero(c.m_pCharacter);
        ASSERT_NE(actor, nullptr);
        actor->GetModelActor()->SetMotionSet(3, "hero_light");
        Start(actor, blow.Node());
        EXPECT_NEAR(actor->GetModelActor()->GetLastBlend(), c.m_fBlend / actor->ComputeAnimSpeed(blow.Node()),
                    0.01f)
            << c.m_pCharacter;
    }
}

TEST_F(ActorNodesTest, PlaybackKeepsPhaseChangesOnlyTheRateAndHonoursTheHold)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CModelActor* model = hero->GetModelActor();
    int16_t idle = 0, blow = 0, second = 0;
    ASSERT_TRUE(model->FindAnim("idle", &idle));
    ASSERT_TRUE(model->FindAnim("attack1", &blow));
    ASSERT_TRUE(model->FindAnim("attack2", &second));
    const float frame = GetGame()->GetFrameTime();
    // Phase: a quarter through the stance, the blow starts a quarter in (plus a frame)...
    ASSERT_TRUE(hero->PlayMotion(idle, 8, 1.0f, 0.0f, false));
    ASSERT_TRUE(RunFor(0.5f));
    const float phase = hero->GetAnimTime(nullptr, false);
    ASSERT_TRUE(hero->PlayMotion(blow, 16, 1.0f, 0.2f, false));
    EXPECT_NEAR(ModelTime(hero), phase * 1.0f + frame, 0.01f);
    // ...but never later than its length less the blend.
    ASSERT_TRUE(hero->PlayMotion(idle, 8, 1.0f, 0.0f, false));
    ASSERT_TRUE(RunFor(1.7f));
    ASSERT_TRUE(hero->PlayMotion(blow, 16, 1.0f, 0.2f, false));
    EXPECT_NEAR(ModelTime(hero), 0.8f, 0.001f);

    // The motion already playing, without flag 8: only the rate changes.
    ASSERT_TRUE(RunFor(0.05f));
    const float at = ModelTime(hero);
    EXPECT_TRUE(hero->PlayMotion(blow, 2, 2.0f, 0.0f, false));
    EXPECT_FLOAT_EQ(model->GetSpeed(), 2.0f);
    EXPECT_NEAR(ModelTime(hero), at, 0.001f);
    EXPECT_FLOAT_EQ(hero->GetAnimHold(), 0.0f) << "the hold is not touched";

    // The hold: set by flag 2, refusing starts without flag 4.
    ASSERT_TRUE(hero->PlayMotion(second, 8 | 2, 1.0f, 0.0f, false));
    EXPECT_FLOAT_EQ(hero->GetAnimHold(), 1.0f);
    EXPECT_FALSE(hero->PlayMotion(idle, 8, 1.0f, 0.0f, false));
    EXPECT_EQ(hero->GetCurrentMotion(), second);
    EXPECT_TRUE(hero->PlayMotion(idle, 8 | 4, 1.0f, 0.0f, false));
    EXPECT_FLOAT_EQ(hero->GetAnimHold(), 0.0f);
    // The second blow's root track moves the actor.
    EXPECT_TRUE(hero->PlayMotion(second, 8, 1.0f, 0.0f, false));
    EXPECT_TRUE(hero->IsRootMotion());
    EXPECT_FALSE(model->HasRootMotion(idle));
}

// A non-combat start refused by the running hold of a blow leaves the blow as it was: its
// entry time (which the blow's handler may measure its timing by) and the facing.
TEST_F(ActorNodesTest, AStartRefusedByTheHoldLeavesTheCurrentNodesEntryTime)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CTestNode blow("<FightMove Name='t_held_blow' animenum='ea_attack_light1'/>");
    CTestNode stance("<FightMove Name='t_wait_stance' animenum='ea_idle1' noncombat='true'/>");
    Start(hero, blow.Node());
    ASSERT_EQ(hero->GetCurrentNode(), blow.Node());
    ASSERT_GT(hero->GetAnimHold(), 0.0f);
    const float entered = hero->GetNodeEntryTime();
    const SVec3 facing = hero->GetAngles();
    Step(hero, 0.3f);
    hero->EnterNode(nullptr, stance.Node(), -1, -1.0f, 0, false, false, -1.0f);
    EXPECT_EQ(hero->GetCurrentNode(), blow.Node());
    EXPECT_FLOAT_EQ(hero->GetNodeEntryTime(), entered);
    EXPECT_FLOAT_EQ(hero->GetAngles().z, facing.z);
}

TEST_F(ActorNodesTest, ThePainAnimationFollowsPoseDamageAndZone)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CTestNode back("<FightMove Name='t_back' animenum='ea_idle1' ongroundback='true'/>");
    CTestNode front("<FightMove Name='t_front' animenum='ea_idle1' ongroundfront='true'/>");
    CTestNode stand("<FightMove Name='t_stand' animenum='ea_idle1'/>");
    const struct
    {
        CCombatNode* m_pNode;
        int32_t m_iZone;
        uint32_t m_uDamage;
        int32_t m_iLow, m_iHigh;
    } kCases[] = {
        {back.Node(), 3, 0, 36, 36},        {front.Node(), 3, 0x20000, 37, 37},
        {stand.Node(), 3, 0x20000, 40, 40}, {stand.Node(), 0, 0x20001, 30, 30},
        {stand.Node(), 7, 0, 28, 28},       {stand.Node(), 1, 0, 28, 29},
        {stand.Node(), 5, 0, 28, 29},
    };
    for (const auto& c : kCases)
    {
        Start(hero, c.m_pNode);
        const int32_t anim = hero->ChoosePainAnim(c.m_iZone, c.m_uDamage);
        EXPECT_GE(anim, c.m_iLow) << c.m_iZone;
        EXPECT_LE(anim, c.m_iHigh) << c.m_iZone;
    }
}

TEST_F(ActorNodesTest, UnloadingAStyleClearsTheNodesOfItThatActorsHold)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CFightStyle* style = GetCombatStyles().FindStyle("data/fightstyles/grubling");
    ASSERT_NE(style, nullptr);
    CCombatNode* foreign = style->FindNode(handle_str<3>("attack1"));
    ASSERT_NE(foreign, nullptr);
    CTestNode own("<FightMove Name='t_own' animenum='ea_idle1'/>");
    Start(hero, foreign);
    ASSERT_EQ(hero->GetCurrentNode(), foreign);
    hero->SetNextNode(foreign);
    hero->SetLockedNode(foreign, 2);
    ASSERT_TRUE(GetCombatStyles().UnloadStyle("data/fightstyles/grubling"));
    EXPECT_EQ(hero->GetCurrentNode(), nullptr);
    EXPECT_EQ(hero->GetNextNode(), nullptr);
    EXPECT_EQ(hero->GetEnteringNode(), nullptr);
    // The actor goes on with a node of its own.
    Start(hero, own.Node());
    EXPECT_EQ(hero->GetCurrentNode(), own.Node());
}

TEST_F(ActorNodesTest, TheAnimRateIsTheModelsRateOverTheNodesTiming)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CModelActor* model = hero->GetModelActor();
    CTestNode fast("<FightMove Name='t_fast' animenum='ea_idle1' PlaySpeed='2'/>");
    CTestNode still("<FightMove Name='t_still' animenum='ea_idle1' PlaySpeed='0'/>");
    const struct
    {
        CCombatNode* m_pNode;
        float m_fModelRate, m_fRate;
    } kCases[] = {
        {fast.Node(), 2.0f, 1.0f},  // the node's own timing: the actor's rate is 1
        {fast.Node(), 1.0f, 0.5f},  // slowed to half the node's timing
        {still.Node(), 0.5f, 0.5f}, // a timing of 0 divides nothing
    };
    for (const auto& c : kCases)
    {
        Start(hero, c.m_pNode);
        ASSERT_EQ(hero->GetCurrentNode(), c.m_pNode);
        model->SetSpeed(c.m_fModelRate, GetGameTime());
        EXPECT_FLOAT_EQ(hero->GetAnimRate(), c.m_fRate) << c.m_fModelRate;
    }
    EXPECT_EQ(hero->GetModelAnimId(), model->GetCurrentAnimId());
    EXPECT_TRUE(hero->ModelHasAnim("idle"));
    EXPECT_FALSE(hero->ModelHasAnim(""));
    EXPECT_FALSE(hero->IsPushable());
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class ActorNodesCrowdTest : public ActorNodesTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(ActorNodesCrowdTest, AHeldActorPlaysAtItsHoldersRate)
{
    CActor* holder = Hero();
    CActor* held = Hero("tavi");
    ASSERT_TRUE(holder && held);
    const float own = held->ComputeAnimSpeed(nullptr);
    holder->GetModelActor()->SetSpeed(0.4f, GetGameTime());
    // Only a full hold link counts: the holder's victim and the held body's owner.
    held->SetOwner(holder->GetHandle());
    EXPECT_FLOAT_EQ(held->ComputeAnimSpeed(nullptr), own);
    holder->SetVictim(held->GetHandle());
    EXPECT_FLOAT_EQ(held->ComputeAnimSpeed(nullptr), 0.4f);
    // Holding a live body of its own, the held actor keeps its own speed.
    CActor* third = Hero("tavi");
    ASSERT_NE(third, nullptr);
    third->SetOwner(held->GetHandle());
    held->SetVictim(third->GetHandle());
    EXPECT_FLOAT_EQ(held->ComputeAnimSpeed(nullptr), own);
    third->SetHealth(0.0f);
    EXPECT_FLOAT_EQ(held->ComputeAnimSpeed(nullptr), 0.4f);
    held->SetStunned(true);
    EXPECT_FLOAT_EQ(held->ComputeAnimSpeed(nullptr), 0.001f);
    held->SetStunned(false);
    holder->SetVictim(0);
    held->SetVictim(0);
    held->SetOwner(0);
    third->SetOwner(0);
}

TEST_F(ActorNodesTest, TheBlockNeedsTheGroundAndATallNodeRaisesTheBoxOnce)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    hero->SetLocalBox({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    CCombatNode* block = hero->FindNode("block");
    ASSERT_NE(block, nullptr);
    // The height above the ground counts from the bottom of the box: 31 + 5 is too high,
    // 30 + 5 is low enough.
    hero->SetLocalBox({-15.0f, -15.0f, 5.0f}, {15.0f, 15.0f, 70.0f});
    for (const float height : {31.0f, 30.0f})
    {
        Start(hero, hero->FindNode("idle"));
        hero->SetGroundInfo(height, {0.0f, 0.0f, 1.0f}, nullptr);
        hero->TryBlockNode();
        EXPECT_EQ(hero->GetCurrentNode() == block, height < 31.0f) << height;
    }
    hero->SetLocalBox({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});

    // Above the floor or standing on it, with room above: "makemetaller" raises the top by
    // 30 once, a restart of it does not raise it again, and any other node lowers it.
    CTestNode tall("<FightMove Name='t_tall' animenum='ea_attack_light1' makemetaller='true'/>");
    CTestNode plain("<FightMove Name='t_plain' animenum='ea_attack_light2'/>");
    for (const float z : {20.0f, 0.0f})
    {
        SCOPED_TRACE(z);
        hero->TeleportTo({0.0f, -460.0f, z}, {0.0f, 0.0f, 0.0f});
        Start(hero, plain.Node());
        ASSERT_FLOAT_EQ(hero->GetLocalBounds().m_vMax.z, 70.0f);
        Start(hero, tall.Node());
        EXPECT_FLOAT_EQ(hero->GetLocalBounds().m_vMax.z, 100.0f);
        Start(hero, tall.Node());
        EXPECT_FLOAT_EQ(hero->GetLocalBounds().m_vMax.z, 100.0f);
        Start(hero, plain.Node());
        EXPECT_FLOAT_EQ(hero->GetLocalBounds().m_vMax.z, 70.0f);
    }
    // A body 10 above the top leaves no room: the box keeps its height.
    CActor* above = Spawn({{"character", "tavi"}});
    ASSERT_NE(above, nullptr);
    above->SetLocalBox({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    above->TeleportTo({0.0f, -460.0f, 80.0f}, {0.0f, 0.0f, 0.0f});
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Start(hero, tall.Node());
    EXPECT_FLOAT_EQ(hero->GetLocalBounds().m_vMax.z, 70.0f);
}

// A motion-tracked hold offset takes off the holder's root motion since the start time:
// with a start time the root position at that time is given back.
TEST_F(ActorNodesTest, AMotionTrackedHoldOffsetCountsTheRootMotionFromItsStartTime)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    int16_t second = 0;
    ASSERT_TRUE(hero->GetModelActor()->FindAnim("attack2", &second));
    ASSERT_TRUE(hero->PlayMotion(second, 8, 1.0f, 0.0f, false));
    ASSERT_TRUE(hero->IsRootMotion());
    ASSERT_TRUE(RunFor(0.3f));
    SVec3 start;
    hero->GetRootMotionAt(0.1f, start);
    ASSERT_GT(std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z), 0.0f);
    const SVec3 whole = ComputeGrabOffset(hero, nullptr, 0.0f, 0.0f, 0.0f, true, 0.0f);
    const SVec3 since = ComputeGrabOffset(hero, nullptr, 0.0f, 0.0f, 0.0f, true, 0.1f);
    EXPECT_NEAR(since.x - whole.x, start.x, 1e-3f);
    EXPECT_NEAR(since.y - whole.y, start.y, 1e-3f);
    EXPECT_NEAR(since.z - whole.z, start.z, 1e-3f);
}
