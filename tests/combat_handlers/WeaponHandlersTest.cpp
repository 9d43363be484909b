// The weapon, grenade and mounted-gun handlers on actors of the headless demo zone: the
// fire-rate and warm-up gate, semi-automatic repeats, the mounted gun's aim limits and
// the AI actor that leaves the gun.
#include <gtest/gtest.h>

#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/WeaponHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/GameObject.h"

namespace
{
// Calls the weapon and mounted-gun node handlers directly on one freshly spawned actor, looking
// each handler up by keyword. The actor's own thinking is cancelled, so a test decides which
// handler call comes next. The results are read back from the actor's timers, angles, control
// flags and nodes, or from the control record passed in. The firing test also sets the game clock
// by hand, because the fire gate compares times.
class WeaponHandlers : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pActor = Spawn({{"character", "ash_grunt"}});
        // A fatal failure here leaves SetUp before the null actor is used, and gtest then skips
        // the test body.
        ASSERT_NE(m_pActor, nullptr);
        m_pActor->CancelThink();
    }
    bool CanUse(const char* keyword)
    {
        // The handler takes a pointer to the actor's handle, not the actor, so the handle needs a
        // local that lives through the call.
        const uint32_t handle = m_pActor->GetHandle();
        return GetCombatNodeHandler(keyword)->CanUse(&handle);
    }
    CActor* m_pActor = nullptr;
};
} // namespace

TEST_F(WeaponHandlers, WeaponNodesWaitForTheWarmUpAndTheRecoil)
{
    // Without a weapon a weapon node is never offered; a melee weapon always is.
    m_pActor->EquipWeapon(-1, true, false, false);
    EXPECT_FALSE(CanUse("ch_weapon_semi_auto"));
    m_pActor->EquipWeapon(GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>()), true, false,
                          false);
    EXPECT_TRUE(CanUse("ch_weapon_semi_auto"));

    // The demo gun warms up for 0.5 s and fires every 0.5 s.
    m_pActor->EquipWeapon(GetWeapons().FindWeapon("demo_gun"), true, false, false);
    // A negative index would mean no weapon, and the refusals below would then pass for the wrong
    // reason.
    ASSERT_GE(m_pActor->GetCurrentWeapon(), 0);
    CGame& game = GetGameObject();
    const float t = game.GetGameTime() + 1.0f;
    game.SetGameTime(t);
    // This query itself starts the warm-up: it ends at t + 0.5, although the gun was equipped a
    // full second earlier on the game clock.
    EXPECT_FALSE(CanUse("ch_weapon_semi_auto"));
    EXPECT_FLOAT_EQ(m_pActor->GetWarmUpEndTime(), t + 0.5f);
    game.SetGameTime(t + 0.4f);
    EXPECT_FALSE(CanUse("ch_weapon_semi_auto"));
    game.SetGameTime(t + 0.5f);
    EXPECT_TRUE(CanUse("ch_weapon_semi_auto"));
    // The query that succeeds at exactly t + 0.5 also resets the warm-up end to zero.
    EXPECT_FLOAT_EQ(m_pActor->GetWarmUpEndTime(), 0.0f);
    // A shot pushes the next one back by the recoil.
    GetCombatNodeHandler("ch_weapon_semi_auto")->OnEnter(m_pActor, nullptr, nullptr);
    // The shot is fired at t + 0.5 and the interval is 0.5 s, so the next is due at t + 1.0 and t
    // + 0.9 is still refused.
    EXPECT_FLOAT_EQ(m_pActor->GetNextFireTime(), t + 1.0f);
    game.SetGameTime(t + 0.9f);
    EXPECT_FALSE(CanUse("ch_weapon_semi_auto"));
}

TEST_F(WeaponHandlers, SemiAutomaticFireRepeatsWhileAttackIsHeld)
{
    CCombatNodeHandler* handler = GetCombatNodeHandler("ch_weapon_semi_auto");
    const struct
    {
        uint32_t m_uHeld, m_uRequest;
        bool m_bSameNode;
    } cases[] = {{kActAttack, 8, true}, {0, 4, false}, {kActGuard, 0, false}};
    for (const auto& c : cases)
    {
        SActorControl control;
        control.m_uHeld = c.m_uHeld;
        // Cleared so that the flags compared below come from the handler alone.
        control.m_uPlayFlags = 0;
        ASSERT_TRUE(handler->ChooseNextNode(m_pActor, &control));
        EXPECT_EQ(control.m_uPlayFlags, c.m_uRequest) << c.m_uHeld;
        // Both sides are false when the actor has no current node, so two null nodes don't count
        // as a repeat.
        EXPECT_EQ(m_pActor->GetNextNode() == m_pActor->GetCurrentNode() && m_pActor->GetNextNode(),
                  c.m_bSameNode && m_pActor->GetCurrentNode())
            << c.m_uHeld;
    }
}

TEST_F(WeaponHandlers, TheMountedGunAimsInsideItsLimitsAndNeverMoves)
{
    m_pActor->SetPlayerIndex(0);
    CCombatNodeHandler* gun = GetCombatNodeHandler("ch_bfg");
    gun->OnEnter(m_pActor, nullptr, nullptr);
    EXPECT_TRUE(m_pActor->GetControlFlags(0) & 0x80);
    EXPECT_FALSE(m_pActor->GetControlFlags(1) & 0x06);
    m_pActor->SetAnglesNow({0.0f, -0.3f, 1.5f});
    const struct
    {
        SVec3 m_vMove;
    } sticks[] = {{{1.0f, 1.0f, 0.0f}}, {{-1.0f, -1.0f, 0.0f}}};
    // The second direction starts from the angles the first 200 updates left, and the limits are
    // checked after each update.
    for (const auto& s : sticks)
        for (int32_t i = 0; i < 200; ++i)
        {
            // Update zeroes the stick and move direction it is given, so a reused record would
            // carry no input after the first step.
            SActorControl control;
            control.m_fStick = 1.0f;
            control.m_fAdvance = 1.0f;
            control.m_vMoveDir = s.m_vMove;
            gun->Update(m_pActor, &control);
            const SVec3& a = m_pActor->GetAngles();
            ASSERT_GE(a.y, kMountedElevationMin - 1e-6f);
            ASSERT_LE(a.y, kMountedElevationMax + 1e-6f);
            ASSERT_GE(a.z, kMountedHeadingMin - 1e-6f);
            ASSERT_LE(a.z, kMountedHeadingMax + 1e-6f);
            ASSERT_EQ(control.m_fStick, 0.0f);
            ASSERT_EQ(control.m_vMoveDir.x, 0.0f);
        }
    gun->OnExit(m_pActor);
    EXPECT_FALSE(m_pActor->GetControlFlags(0) & 0x80);
    EXPECT_EQ(m_pActor->GetControlFlags(1) & 0x06, 0x06);
}

// Getting off the gun frees the actor and levels it: the gun's elevation stays with the
// gun, the heading with the actor.
TEST_F(WeaponHandlers, GettingOffTheMountedGunLevelsTheActorAndFreesIt)
{
    m_pActor->SetPlayerIndex(0);
    GetCombatNodeHandler("ch_bfg")->OnEnter(m_pActor, nullptr, nullptr);
    m_pActor->SetAnglesNow({0.0f, -0.42f, 2.0f});
    // The gun's own OnExit isn't called here, so entering this node must itself restore the
    // control flags.
    GetCombatNodeHandler("ch_bfgend")->OnEnter(m_pActor, nullptr, nullptr);
    EXPECT_FLOAT_EQ(m_pActor->GetAngles().x, 0.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetAngles().y, 0.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetAngles().z, 2.0f);
    EXPECT_FALSE(m_pActor->GetControlFlags(0) & 0x80);
    EXPECT_EQ(m_pActor->GetControlFlags(1) & 0x06, 0x06);
}

TEST_F(WeaponHandlers, AnAiActorLeavesTheMountedGunForIdle)
{
    m_pActor->SetAiControlled(true);
    m_pActor->SetAnglesNow({0.2f, -0.3f, 1.0f});
    // The control record is null, so the AI path has to work without player input. Elevation goes
    // from -0.3 to 0 while the heading stays at 1.0.
    GetCombatNodeHandler("ch_bfg")->Update(m_pActor, nullptr);
    EXPECT_FLOAT_EQ(m_pActor->GetAngles().y, 0.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetAngles().z, 1.0f);
    ASSERT_NE(m_pActor->GetCurrentNode(), nullptr);
    EXPECT_STREQ(m_pActor->GetCurrentNode()->GetName()->c_str(), "idle");
}
