// The drawn model's facing: a player's hero shows its facing at once; an AI actor's model
// turns toward it at two turns a second, and a dead or stunned one does not turn.
#include <cmath>

#include "ActorTestSupport.h"
#include "actors/ActorControl.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/Game.h"

namespace
{
float ModelYaw(const CActor* actor)
{
    SVec3 angles;
    actor->GetModelAngles(angles);
    return angles.z;
}
} // namespace

TEST_F(ActorTest, APlayersHeroShowsItsFacingAtOnceWithoutPitch)
{
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    hero->CancelThink();
    hero->SetPlayerIndex(0);
    hero->SetAngles({0.3f, 0.2f, 1.5f});
    hero->UpdateDisplayedFacing(false);
    SVec3 angles;
    hero->GetModelAngles(angles);
    EXPECT_FLOAT_EQ(angles.x, 0.0f);
    EXPECT_FLOAT_EQ(angles.y, 0.2f);
    EXPECT_FLOAT_EQ(angles.z, 1.5f);
}

TEST_F(ActorTest, AnAiActorsModelTurnsTowardItsFacing)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    actor->CancelThink();
    actor->SetAiControlled(true);
    actor->SetAnglesNow({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunFor(0.2f));
    // A control pass now: the model turns by the time since it.
    SActorControl control;
    actor->ApplyControl(control);
    const float since = GetGameTime();
    actor->SetAngles({0.0f, 0.0f, 1.5f});
    actor->UpdateDisplayedFacing(true);
    EXPECT_FLOAT_EQ(ModelYaw(actor), 0.0f) << "no time has passed";
    // The catch-up runs in the next frame: 2 turns a second, toward the facing.
    ASSERT_TRUE(Frame());
    const float expected = (GetGameTime() - since) * 2.0f * 6.2831853f;
    ASSERT_LT(expected, 1.5f);
    EXPECT_NEAR(ModelYaw(actor), expected, 1e-3f);
    // Without the turn, or long after, or from behind.
    const struct
    {
        float m_fFrom, m_fTo;
        bool m_bTurn, m_bDead, m_bStunned;
        float m_fExpected;
    } cases[] = {
        {0.0f, 1.5f, false, false, false, 0.0f},
        {0.0f, 1.5f, true, false, false, 1.5f},   // the last step lands on the facing
        {0.0f, -1.5f, true, false, false, -1.5f}, // turning the other way
        {0.0f, 3.0f, true, false, false, 3.0f},   // from behind
        {0.0f, 1.5f, true, false, true, 0.0f},
        {0.0f, 1.5f, true, true, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        actor->CancelThink();
        if (c.m_bDead) actor->SetHealth(0.0f);
        actor->SetState(CActor::kSStunned, c.m_bStunned);
        actor->SetAnglesNow({0.0f, 0.0f, c.m_fFrom});
        actor->ApplyControl(control);
        actor->SetAnglesNow({0.0f, 0.0f, c.m_fFrom});
        ASSERT_TRUE(RunFor(0.5f));
        actor->SetAngles({0.0f, 0.0f, c.m_fTo});
        // Set straight on the model: the scheduled catch-up does not run in between.
        actor->UpdateDisplayedFacing(c.m_bTurn);
        EXPECT_NEAR(ModelYaw(actor), c.m_fExpected, 1e-4f) << c.m_fTo << " " << c.m_bTurn << c.m_bDead << c.m_bStunned;
    }
}

TEST_F(ActorTest, TheDemoHerosStrafingPowerLocksItsFacing)
{
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    hero->CancelThink();
    hero->SetPlayerIndex(0);
    // The stick to the hero's left: it turns there, except in the strafing power's node.
    const struct
    {
        const char* m_pszNode;
        bool m_bTurns;
    } cases[] = {{"idle", true}, {"power_lunge_lock", false}};
    for (const auto& c : cases)
    {
        const char* name = c.m_pszNode;
        CCombatNode* node = hero->FindNode(name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_TRUE(hero->TryEnterNode(node, -1, -1.0f, 0, false, false, 0)) << name;
        hero->SetYaw(0.0f);
        hero->SetVelocity({0.0f, 0.0f, 0.0f});
        SActorControl control;
        control.m_fStick = 1.0f;
        control.m_vMoveDir = {0.0f, 1.0f, 0.0f};
        control.m_fDt = 0.1f;
        hero->UpdateFacing(control);
        EXPECT_EQ(node->IsLockAngles(), !c.m_bTurns) << name;
        EXPECT_EQ(hero->GetAngles().z != 0.0f, c.m_bTurns) << name;
    }
}
