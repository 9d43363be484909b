// The handler base and the idle, bored and move handlers on an actor playing a small test
// style: the next-node choice by buttons, stick and speed, the power helpers and error
// sound, boredom and its fidgets, and the move animation rate.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "HandlerStyleTest.h"
#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorSounds.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "actors/ActorTestSupport.h"
#include "actors/SoundTestSupport.h"
#include "actors/AnimTables.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "collision/CollisionHit.h"
#include "combat/nodes/FightStyle.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/IdleHandlers.h"
#include "combat/handlers/JumpHandlers.h"
#include "combat/handlers/ReactionHandlers.h"
#include "combat/CombatSystem.h"
#include "fx/FxManager.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"
#include "render/ActorMotion.h"
#include "combat/events/GrabSupport.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"

namespace
{
// Locomotion motions with chosen speeds; every other motion exists with speed 0.
class CSpeedMotions final : public IActorMotionLayer
{
  public:
    // The id is layer * 175 + code, so "run" in layer 6 is 6 * 175 + 2 = 1052. Names other than
    // the three gaits share code 4, which means a lookup is never refused and a test can ask for
    // whatever motion a handler wants.
    uint16_t FindMotion(int32_t layer, const char* motion) override
    {
        const std::string name(motion);
        const int32_t code = name == "walk" ? 1 : name == "run" ? 2 : name == "sprint" ? 3 : 4;
        return uint16_t(layer * 175 + code);
    }
    // Only the position counts, so a gait has the same speed in every layer. The range check keeps
    // position - 1 inside the three-entry array; position 4, the shared "anything else" code,
    // gives 0.
    float GetMotionSpeed(int32_t, int32_t position) override
    {
        return position >= 1 && position <= 3 ? m_afSpeeds[position - 1] : 0.0f;
    }
    // In the order walk, run, sprint, matching codes 1 to 3. A test that changes an entry also
    // clears the animation tables and binds the layer again before it relies on the new speed.
    float m_afSpeeds[3] = {100.0f, 300.0f, 300.0f};
};


// What is left out matters as much as what is here. t_idle has no chain for straferight, the spins
// or the rolls, so those inputs test the fall back to idle. The gait nodes inherit t_idle and so
// keep its chains. An endactiontime of 0 lets t_idle and t_beam chain at once, while t_guard has
// none and makes held chains wait. t_power1 costs 5000 through its trigger, far above the 100
// energy the tests give.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="t_idle" noncombat="true" lockchaining="false" endactiontime="0">
    <chain action="idle" result="t_idle"/>
    <chain action="attack" result="t_attack"/>
    <chain action="smash" result="t_smash"/>
    <chain action="guard" result="t_guard"/>
    <chain action="move" result="t_move"/>
    <chain action="walk" result="t_walk"/>
    <chain action="run" result="t_run"/>
    <chain action="sprint" result="t_sprint"/>
    <chain action="advance" result="t_advance"/>
    <chain action="strafeleft" result="t_strafeleft"/>
    <chain action="move_hold" result="t_move_hold"/>
    <chain action="guard_hold" result="t_guard_hold"/>
    <chain action="special" result="boredloop"/>
    <chain action="power_attack" result="t_power0"/>
    <chain action="power_smash" result="t_power1"/>
    <chain action="groundattack" result="t_gattack"/>
  </FightMove>
  <FightMove Name="t_gattack"/>
  <FightMove Name="t_touchy">
    <chain action="touch" result="t_smash"/>
  </FightMove>
  <FightMove Name="t_power0"/>
  <FightMove Name="t_beam" energypersecond="4" endactiontime="0">
    <chain action="samepowerhold" result="t_beam_hold"/>
    <chain action="idle" result="t_idle"/>
  </FightMove>
  <FightMove Name="t_beam_hold"/>
  <FightMove Name="t_power1">
    <trigger name="t_dear" type="ce_action" powerusage="5000" time="0.1"/>
  </FightMove>
  <FightMove Name="t_block" noncombat="true" lockchaining="false">
    <chain action="advance" result="t_advance"/>
    <chain action="special" result="t_guard"/>
  </FightMove>
  <FightMove Name="t_attack"/>
  <FightMove Name="t_smash"/>
  <FightMove Name="t_guard">
    <chain action="move_hold" result="t_move_hold"/>
  </FightMove>
  <FightMove Name="t_move"/>
  <FightMove Name="t_walk" inherit="t_idle"/>
  <FightMove Name="t_run" inherit="t_idle"/>
  <FightMove Name="t_sprint" inherit="t_idle"/>
  <FightMove Name="t_advance"/>
  <FightMove Name="t_strafeleft"/>
  <FightMove Name="t_move_hold"/>
  <FightMove Name="t_guard_hold"/>
  <FightMove Name="boredloop" noncombat="true" lockchaining="false"/>
  <FightMove Name="thrownbackhitwall" priority="uninterruptable"/>
  <FightMove Name="boredgeneric" noncombat="true"/>
</FightingStyle>)";

// Gives each test a fresh actor standing in t_idle on the test style, with its own think cancelled
// so that the node changes only when the test calls a handler or enters a node. The motion layer
// is a member because the global set in SetUp points at it for the whole test.
class HandlersTest : public ActorTest
{
  protected:
    // The base set-up comes first because it loads the zone that brings the grubling style. The
    // tables are cleared before the fake motions are installed, so no speed read from another
    // motion layer is left in them. A failed ASSERT here makes gtest skip the test body, so the
    // bodies can use m_pStyle and m_pActor without checking them.
    void SetUp() override
    {
        ActorTest::SetUp();
        ClearAnimTables();
        SetActorMotionLayers(&m_motions);
        // The test nodes join the demo enemy's style, which the zone loaded.
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_handlers", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pActor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(m_pActor, nullptr);
        m_pActor->CancelThink();
        ASSERT_TRUE(m_pActor->SetOverrideStyle(m_pStyle, true));
        // The fake answers every motion of every layer: only "common" is bound, so that the
        // motions played are the model's "common" ones.
        m_pActor->ClearAnimLayers();
        // Bound after the override style and after the layers were cleared, so this is the one
        // layer the actor has. The tests that change gait speeds repeat this call with the same
        // arguments.
        ASSERT_TRUE(m_pActor->SetAnimLayer(6, "common", 24));
        Play("t_idle");
    }
    void TearDown() override
    {
        // The recording sound systems are locals of the test bodies and are already destroyed when
        // this runs. The global pointer is dropped before the base class tears down, so nothing
        // there can play through it.
        SetSoundSystem(nullptr);
        // The lock sits on the map and not on the actor, so it is released here even when a test
        // ended early.
        GetMap().LockCombat(false);
        ActorTest::TearDown();
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    // Enters the node directly, without asking a handler for a choice, and checks that the actor
    // really is in it. The ASSERT leaves only this helper: after a failure the calling test still
    // runs on.
    void Play(const char* name)
    {
        m_pActor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        ASSERT_EQ(m_pActor->GetCurrentNode(), Node(name));
    }
    // The node the base choice picks for the control, "" when it picks none.
    std::string Choose(const SActorControl& control)
    {
        // The next node is cleared first, so that a choice left by an earlier call cannot be read
        // as the result of this one.
        m_pActor->SetNextNode(nullptr);
        CCombatNodeHandler* base = GetCombatNodeHandler("%default%");
        // A refusal and a choice that names no node both come back as "". A test that has to tell
        // them apart, such as the trip's, calls the handler itself.
        if (!base->ChooseNextNode(m_pActor, &control) || !m_pActor->GetNextNode()) return "";
        return m_pActor->GetNextNode()->GetName()->c_str();
    }
    CSpeedMotions m_motions;
    CFightStyle* m_pStyle = nullptr;
    CActor* m_pActor = nullptr;
};

// Reads the first pointer-sized word of the object, which on the usual ABIs is the virtual table
// pointer. Two handlers of the same class then give equal values and two classes different ones,
// without run-time type information. It holds only for a polymorphic class whose table pointer
// comes first.
const void* TableOf(const CCombatNodeHandler* handler)
{
    return *reinterpret_cast<const void* const*>(handler);
}
} // namespace

// Walks the whole registry and compares virtual tables. A handler name in the list must have a
// table that is neither the base's nor that of another listed handler; a name outside the list
// must have the base's table. Giving a further handler a class of its own therefore means adding
// its name here, or the last branch fails for it.
TEST(CombatHandlersRegistry, TheBuiltFamiliesHaveTheirOwnClassesAndTheRestTheBase)
{
    const void* base = TableOf(GetCombatNodeHandler("%default%"));
    const char* const own[] = {"ch_idle",      "ch_bored_loop",     "ch_bored_generic",  "ch_move",
                               "ch_jump",      "ch_move_jump",      "ch_move_jump_land", "ch_move_tele_land",
                               "ch_tele_jump", "ch_pain",           "ch_trip",           "ch_block",
                               // The air, bounce, charge, flying, swimming and small-rule families.
                               "ch_jump_punch", "ch_jump_smash", "ch_jump_smash_release", "ch_jump_lift_attack",
                               "ch_jump_attack", "ch_dive_kick_prep", "ch_dive_kick", "ch_fly_charge",
                               "ch_bounce_roll", "ch_bounce_dash", "ch_hold_leap", "ch_charge_move", "ch_skating",
                               "ch_surfing", "ch_tavrin_surfing", "ch_flying", "ch_fly_move", "ch_bumper_move",
                               "ch_swim", "ch_move_swim", "ch_move_swim_land", "ch_swim_charge",
                               "ch_swim_hold_smash", "ch_strafe", "ch_lock_strafe", "ch_spin", "ch_hold_smash",
                               "ch_stuck", "ch_require_owner", "ch_team_vorkan",
                               "ch_restore_visible_on_interrupt", "ch_abort_node",
                               "ch_weapon_semi_auto", "ch_grenade", "ch_bfg", "ch_bfgfire", "ch_bfgend",
                               "ch_guard_decide",
                               // Grab, hold and ally throw; thrown, fastball and pop-ups; pickup and carry.
                               "ch_grab_hold_base", "ch_grab_hold", "ch_grab_throw_ally", "ch_grab_victim",
                               "ch_grab_victim_no_break", "ch_thrown", "ch_thrown_land", "ch_thrown_getup",
                               "ch_thrown_hit_wall", "ch_fastball", "ch_wall_lunge", "ch_popup", "ch_popup_land",
                               "ch_air_spin", "ch_popup_attack", "ch_pickup_grab", "ch_pickup", "ch_pickup_idle",
                               "ch_pickup_walk", "ch_pickup_throw",
                               "ch_button_tap_sequence", "ch_climbing", "ch_morwick_spinning_top", "ch_pellora_stick",
                               "ch_repeat_attack", "ch_twirl_stick_loop", "ch_twirl_stick_loop2",
                               // Push and pull, telekinesis, lock-on, beam, lunge, returning projectile.
                               "ch_pushpull", "ch_pushpull_begin", "ch_pushpull_lockon", "ch_pushpull_moving",
                               "ch_pushpullbreakout_moving", "ch_push_moving", "ch_pushpull_end",
                               "ch_telekinesis", "ch_lockon", "ch_constantbeam", "ch_lockedon", "ch_lunge",
                               "ch_returning_projectile",
                               // The teleporting hero's dash start, frenzy dash and stomp.
                               "ch_teleport_dash_start", "ch_teleport_frenzy_dash", "ch_teleport_stomp",
                               // Single heroes' special moves and the rider decision.
                               "ch_vaskeldecide", "ch_vaskelboltons", "ch_vaskelmovingboltons", "ch_ombral_fury",
                               "ch_cgidle", "ch_arlox_move_jump", "ch_arlox_web_zip", "ch_arlox_sling_forward",
                               "ch_grivak_frenzy", "ch_grivak_lunge",
                               // The channelled and the tapped chain lightning.
                               "ch_calvane_chain_lightning", "ch_brannoc_lightning"};
    std::vector<const void*> tables;
    for (int32_t i = 0; i < kCombatNodeHandlerEntries; ++i)
    {
        const std::string name = GetCombatNodeHandlerName(i);
        bool isOwn = false;
        for (const char* o : own)
            isOwn = isOwn || name == o;
        const void* table = TableOf(GetCombatNodeHandlerAt(i));
        if (isOwn)
        {
            EXPECT_NE(table, base) << name;
            // Comparing with the tables seen so far is enough, since each pair of listed handlers
            // meets once, when the later of the two is reached.
            for (const void* other : tables)
                EXPECT_NE(table, other) << name;
            tables.push_back(table);
        }
        else
            EXPECT_EQ(table, base) << name;
    }
    // Catches a listed name that the registry does not have: the loop would never visit it, and
    // the count would come out one short without another check failing.
    EXPECT_EQ(tables.size(), std::size(own));
}

// Runs one control per row through the base choice and compares the name of the node picked. The
// rows build up the order of precedence: pressed buttons, held buttons, strafe, advance, the gait
// by stick, and idle last.
TEST_F(HandlersTest, TheBaseChoiceOrdersButtonsHoldsStickAndTurns)
{
    const struct
    {
        uint32_t m_uPressed, m_uHeld;
        float m_fStick, m_fAdvance, m_fStrafe;
        const char* m_pszNode;
    } cases[] = {
        {kActAttack, 0, 0, 0, 0, "t_attack"},
        // Two buttons at once: the higher table entry wins.
        {kActAttack | kActMove, 0, 0, 0, 0, "t_move"},
        {kActSmash | kActGuard, 0, 0, 0, 0, "t_guard"},
        {kActAttack | kActSmash, 0, 0, 0, 0, "t_smash"},
        // Held GUARD chains move_hold and held MOVE guard_hold.
        {0, kActGuard, 0, 0, 0, "t_move_hold"},
        {0, kActMove, 0, 0, 0, "t_guard_hold"},
        // Strafe wins over advance; with no straferight chain advance is not tried, and
        // with the stick at 0 the choice ends in idle.
        {0, 0, 0, 1.0f, -1.0f, "t_strafeleft"},
        {0, 0, 0, 1.0f, 0, "t_advance"},
        {0, 0, 0, 1.0f, 1.0f, "t_idle"},
        // A spin or roll without its chain goes to idle without walking.
        {kActSpinLeft, 0, 0.5f, 0, 0, "t_idle"},
        {kActRollRight, 0, 0.5f, 0, 0, "t_idle"},
        {0, 0, 0.5f, 0, 0, "t_walk"},
        {0, 0, 0, 0, 0, "t_idle"},
    };
    // Choose only sets the next node and never enters it, so the actor stays in t_idle and every
    // row starts from the same chains.
    for (const auto& c : cases)
    {
        SActorControl control;
        control.m_uPressed = c.m_uPressed;
        control.m_uHeld = c.m_uHeld;
        control.m_fStick = c.m_fStick;
        control.m_fAdvance = c.m_fAdvance;
        control.m_fStrafe = c.m_fStrafe;
        EXPECT_EQ(Choose(control), c.m_pszNode) << c.m_uPressed << " " << c.m_uHeld << " " << c.m_fStrafe;
    }
    // A held chain waits for the node's end of action.
    Play("t_guard");
    // t_guard does have a move_hold chain, so the empty result below comes from the wait and not
    // from a missing chain. The same held GUARD gave t_move_hold in the table because t_idle has
    // its end of action at 0.
    SActorControl held;
    held.m_uHeld = kActGuard;
    EXPECT_EQ(Choose(held), "");
    // A missing control and a missing actor are both answered with false and must not be
    // dereferenced.
    EXPECT_FALSE(GetCombatNodeHandler("%default%")->ChooseNextNode(m_pActor, nullptr));
    EXPECT_FALSE(GetCombatNodeHandler("%default%")->ChooseNextNode(nullptr, nullptr));
}

TEST_F(HandlersTest, WalkRunAndSprintFollowTheStickAndKeepAFasterGait)
{
    // Checks that the tables really hold the fake's walk speed of 100 and its 300 before the gait
    // choices are judged on them.
    ASSERT_FLOAT_EQ(m_pActor->GetAnimTableParam(0), 100.0f);
    ASSERT_FLOAT_EQ(m_pActor->GetAnimTableParam(2), 300.0f);
    // The limits depend on the gait being left. From idle the sprint starts somewhere above 0.9
    // and up to 0.95, but a sprint already running goes on at 0.9 and even at 0.55. In the same
    // way 0.55 gives a walk from idle and keeps a run, while 0.5 drops the run to a walk. This gap
    // keeps a stick near a limit from flipping the gait back and forth.
    const struct
    {
        float m_fStick;
        const char* m_pszFrom;
        const char* m_pszNode;
    } cases[] = {
        {0.95f, "t_idle", "t_sprint"}, {0.9f, "t_idle", "t_run"},    {0.9f, "t_sprint", "t_sprint"},
        {0.5f, "t_idle", "t_walk"},    {0.5f, "t_run", "t_walk"},    {0.55f, "t_idle", "t_walk"},
        {0.55f, "t_run", "t_run"},     {0.55f, "t_sprint", "t_sprint"}, {0.0f, "t_idle", ""},
    };
    for (const auto& c : cases)
    {
        // The gait being left is read from the current node, so the row's starting node has to be
        // entered for real.
        Play(c.m_pszFrom);
        SActorControl control;
        control.m_fStick = c.m_fStick;
        m_pActor->SetNextNode(nullptr);
        // Called directly and not through Choose, because the base choice turns a centred stick
        // into idle. Here the gait choice itself must report that it picked nothing.
        const bool chosen = CCombatNodeHandler::ChooseWalkRunSprint(m_pActor, &control);
        EXPECT_EQ(chosen, c.m_pszNode[0] != 0) << c.m_fStick << " from " << c.m_pszFrom;
        // With the stick at 0 the next node is still null from the reset above, so its name may be
        // read only after a choice.
        if (chosen)
        {
            EXPECT_STREQ(m_pActor->GetNextNode()->GetName()->c_str(), c.m_pszNode);
        }
    }
}

TEST_F(HandlersTest, ThePowerErrorSoundPlaysAtMostOnceInSixTenths)
{
    CRecordingSound sound;
    SetSoundSystem(&sound);
    // The time of the last error sound is static state shared by all actors and tests, so it is
    // reset before counting.
    CCombatNodeHandler::ResetPowerErrorSound();
    CCombatNodeHandler::PlayPowerErrorSound();
    CCombatNodeHandler::PlayPowerErrorSound();
    // The two calls fall on the same game time and give one sound. The fake's PlaySfx2D returns
    // false, so the wait counts from the attempt and not from a reported success.
    ASSERT_EQ(sound.m_played.size(), 1u);
    EXPECT_EQ(sound.m_played[0], 41);
    ASSERT_TRUE(RunFor(0.4f));
    CCombatNodeHandler::PlayPowerErrorSound();
    EXPECT_EQ(sound.m_played.size(), 1u);
    // Now 0.7 s after the first sound, past the 0.6 s limit. The refused call at 0.4 s must not
    // have restarted the wait, or this one would be only 0.3 s after it and silent too.
    ASSERT_TRUE(RunFor(0.3f));
    CCombatNodeHandler::PlayPowerErrorSound();
    EXPECT_EQ(sound.m_played.size(), 2u);
}

// The power's name is looked for inside the current node's name, and an empty string occurs in
// every string. Slot 0 therefore matches t_idle, and the remaining checks show that the buttons
// still decide: POWER must be held and the slot's own button pressed, or held for the other
// helper.
TEST_F(HandlersTest, AnEmptyPowerNameOccursInEveryNodeName)
{
    SCharacterRecord* record = GetCharacterRecordOf(m_pActor);
    ASSERT_NE(record, nullptr);
    // No node is called anything like this, so the other slots cannot match and a true result can
    // only come from slot 0.
    for (SPowerSlot& slot : record->m_aPowers)
        slot.m_name.assign("zz_none");
    record->m_aPowers[0].m_name.assign("");
    SActorControl control;
    control.m_uHeld = kActPower;
    control.m_uPressed = kActAttack;
    EXPECT_TRUE(CCombatNodeHandler::IsSamePowerPressedNow(m_pActor, &control));
    EXPECT_FALSE(CCombatNodeHandler::IsSamePowerHeld(m_pActor, &control)) << "ATTACK is not held";
    control.m_uPressed = kActSmash;
    EXPECT_FALSE(CCombatNodeHandler::IsSamePowerPressedNow(m_pActor, &control)) << "slot 0 is ATTACK";
    control.m_uHeld = 0;
    control.m_uPressed = kActAttack;
    EXPECT_FALSE(CCombatNodeHandler::IsSamePowerPressedNow(m_pActor, &control)) << "POWER is not held";
}

// The fidgets weigh 1, 1, 0.75 and, from 60 s on, 0.75 more; the draw is scaled by the sum and
// walks along them. At 30 s a draw of 0.36 gives 0.99, still the first, and 0.37 gives 1.02, the
// second. At 61 s 0.78 gives 2.73, the third, and 0.8 gives 2.8, the fourth. A draw of 1.0 must
// stay on the last one, and a bored time of 0 gives the first whatever the draw.
TEST(CombatHandlersIdle, FidgetsByBoredTime)
{
    // Below 60 s three fidgets share weight 2.75; from 60 s the fourth joins (3.5).
    const struct
    {
        float m_fBored, m_fDraw;
        int32_t m_iFidget;
    } cases[] = {
        {30.0f, 0.0f, 0},  {30.0f, 0.36f, 0}, {30.0f, 0.37f, 1}, {30.0f, 0.72f, 1}, {30.0f, 0.74f, 2},
        {30.0f, 1.0f, 2},  {61.0f, 1.0f, 3},  {61.0f, 0.78f, 2}, {61.0f, 0.8f, 3},  {0.0f, 0.9f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFidget(c.m_fBored, c.m_fDraw), c.m_iFidget) << c.m_fBored << " " << c.m_fDraw;
}

TEST_F(HandlersTest, WhoGetsBoredAndWhenIdleGoesBored)
{
    // Switching sides turns the answer round for teams 29 and 30: an actor of 30 gets bored only
    // once switched, one of 29 only while it is not. A player gets bored whatever the team, as the
    // last row shows with team 30.
    const struct
    {
        int32_t m_iTeam;
        bool m_bSwitched, m_bPlayer, m_bBored;
    } cases[] = {
        {30, false, false, false}, {30, true, false, true}, {29, true, false, false},
        {29, false, false, true},  {28, false, false, true}, {30, false, true, true},
    };
    for (const auto& c : cases)
    {
        m_pActor->SetTeam(c.m_iTeam);
        m_pActor->SetTeamSwitched(c.m_bSwitched);
        m_pActor->SetPlayerIndex(c.m_bPlayer ? 0 : -1);
        EXPECT_EQ(CanGetBored(m_pActor), c.m_bBored) << c.m_iTeam << " " << c.m_bSwitched << " " << c.m_bPlayer;
    }
    // Back to a combination that can get bored, since the last row left a player of team 30.
    // Otherwise the checks below could pass or fail for the wrong reason.
    m_pActor->SetTeamSwitched(false);
    m_pActor->SetPlayerIndex(-1);
    m_pActor->SetTeam(29);

    // Combat locked: the idle goes to the bored loop at once, without waiting out the
    // deadline.
    CCombatNodeHandler* idle = GetCombatNodeHandler("ch_idle");
    // The deadline is set well ahead, so the first update must leave the idle alone and the change
    // after the lock can only come from the lock.
    m_pActor->SetNextIdleTime(GetGameTime() + 30.0f);
    SActorControl control;
    idle->Update(m_pActor, &control);
    EXPECT_EQ(m_pActor->GetCurrentNode(), Node("t_idle")) << "not bored yet";
    GetMap().LockCombat(true);
    idle->Update(m_pActor, &control);
    EXPECT_STREQ(m_pActor->GetCurrentNode()->GetName()->c_str(), "boredloop");
    GetMap().LockCombat(false);

    // Gun stance without a "crouchidle" node: the idle stays but its animation is skipped.
    Play("t_idle");
    m_pActor->SetState(CActor::kSGunMode, true);
    // The handler answers through this record: it sets the abandon flag there and leaves the
    // current node as it was.
    SNodeStartParams params;
    idle->OnEnter(m_pActor, &control, &params);
    EXPECT_TRUE(params.m_uFlags & SNodeStartParams::kAbandon);
    EXPECT_EQ(params.m_iAnim, 20);
    EXPECT_EQ(m_pActor->GetCurrentNode(), Node("t_idle"));
    m_pActor->SetState(CActor::kSGunMode, false);
}

// On entry the handler turns the stick from a fraction into a speed in units per second, in the
// control itself, and sets the play speed so that the feet match it. The stick therefore has to be
// set again before every call in this test.
TEST_F(HandlersTest, TheMoveRateMatchesTheFeetAndSurvivesZeroSpeeds)
{
    m_motions.m_afSpeeds[2] = 400.0f;
    // The tables were filled in SetUp with a sprint speed of 300. They are cleared and the layer
    // bound again so that they take the 400.
    ClearAnimTables();
    ASSERT_TRUE(m_pActor->SetAnimLayer(6, "common", 24));
    CCombatNodeHandler* move = GetCombatNodeHandler("ch_move");
    // Leaving a walk node at play speed 1.0 with the stick at 0.5.
    Play("t_walk");
    SActorControl control;
    control.m_fStick = 0.5f;
    SNodeStartParams params;
    move->OnEnter(m_pActor, &control, &params);
    // Half of the run speed of 300 is 150. The walk motion covers 100 at play speed 1.0, so it has
    // to play at 150 / 100 = 1.5.
    EXPECT_FLOAT_EQ(control.m_fStick, 150.0f);
    EXPECT_FLOAT_EQ(params.m_fPlaySpeed, 1.5f);
    // The stick 0 leaves the record untouched.
    control.m_fStick = 0.0f;
    // The call before left 1.5 in the record, so it is set back to make an untouched value
    // visible.
    params.m_fPlaySpeed = 1.0f;
    move->OnEnter(m_pActor, &control, &params);
    EXPECT_FLOAT_EQ(params.m_fPlaySpeed, 1.0f);
    // At play speed 0.8 with a speed factor of 0 the actor does not move.
    StatCache* cache = m_pActor->GetStatCache();
    ASSERT_NE(cache, nullptr);
    // A speed factor of 0 makes the speed 0.5 * 300 * 0 = 0. The rate must then stay at the 0.8 it
    // came in with, and not become 0 and freeze the motion.
    cache->gameSpeed = 0.0f;
    control.m_fStick = 0.5f;
    params.m_fPlaySpeed = 0.8f;
    move->OnEnter(m_pActor, &control, &params);
    EXPECT_FLOAT_EQ(control.m_fStick, 0.0f);
    EXPECT_FLOAT_EQ(params.m_fPlaySpeed, 0.8f);
    cache->gameSpeed = 1.0f;
    // No sprint speed in any table: leaving a sprint the rate stays 1.0.
    m_motions.m_afSpeeds[2] = 0.0f;
    ClearAnimTables();
    ASSERT_TRUE(m_pActor->SetAnimLayer(6, "common", 24));
    Play("t_sprint");
    control.m_fStick = 0.5f;
    params.m_fPlaySpeed = 1.0f;
    move->OnEnter(m_pActor, &control, &params);
    EXPECT_FLOAT_EQ(params.m_fPlaySpeed, 1.0f);
    // With no sprint speed to go by, the top speed is the run speed raised by a fifth: 300 * 1.2 *
    // 0.5 = 180. The rate has no motion speed to divide by, which is why it is left alone.
    EXPECT_FLOAT_EQ(control.m_fStick, 300.0f * 1.2f * 0.5f);
}

// Follows a jump from take-off to landing: the velocity set by ch_move_jump in the air and from
// the ground, then the input rules of the airborne ch_jump, then those of ch_move_jump_land.
TEST_F(HandlersTest, JumpsTakeOffBufferEarlyPressesAndLand)
{
    CCombatNodeHandler* takeOff = GetCombatNodeHandler("ch_move_jump");
    SActorControl control;
    SNodeStartParams params;
    // In the air: x 1.4 across, x 0.6 up; a rising actor adds its vertical speed.
    m_pActor->SetSupport(0);
    m_pActor->SetVelocity({100.0f, -50.0f, 0.0f});
    takeOff->OnEnter(m_pActor, &control, &params);
    // The take-off speed here is 450, so in the air the upward part is 450 * 0.6 = 270, and across
    // 100 * 1.4 = 140 and -50 * 1.4 = -70. In the next step a rise of 30 is added on top, giving
    // 300.
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 140.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().y, -70.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, 270.0f);
    m_pActor->SetVelocity({0.0f, 0.0f, 30.0f});
    takeOff->OnEnter(m_pActor, &control, &params);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, 300.0f);
    // From the ground (resting on the actor itself here, a live entity): the stat cache's
    // jump bonus and factor apply across, the full speed up.
    StatCache* cache = m_pActor->GetStatCache();
    ASSERT_NE(cache, nullptr);
    cache->jumpBonus = 10.0f;
    cache->jumpScale = 2.0f;
    m_pActor->SetSupport(m_pActor->GetHandle());
    m_pActor->SetVelocity({100.0f, 0.0f, -20.0f});
    takeOff->OnEnter(m_pActor, &control, &params);
    // The factor comes first and the bonus after it: 100 * 2 + 10 = 210, not (100 + 10) * 2 = 220.
    // The bonus is added on y as well, where there was no speed. The fall of -20 does not lessen
    // the 450 upward.
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 210.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().y, 10.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, 450.0f);
    // The take-off also lets go of the ground, so that the airborne node does not see the actor as
    // landed straight away.
    EXPECT_EQ(m_pActor->GetSupport(), 0u);
    cache->jumpBonus = 0.0f;
    cache->jumpScale = 1.0f;

    // Early in the airborne node ATTACK waits in the buffered word; GUARD acts at once.
    CCombatNodeHandler* air = GetCombatNodeHandler("ch_jump");
    // The buffering below applies only before this delay has passed, so the test stops here if the
    // motion is already too far on.
    ASSERT_LT(m_pActor->GetAnimTime(nullptr, false), kJumpInputDelay);
    m_pActor->SetBufferedPresses(0);
    control.m_uPressed = kActAttack;
    m_pActor->SetNextNode(nullptr);
    EXPECT_FALSE(air->ChooseNextNode(m_pActor, &control));
    // The press is kept and not lost: the choice reports false, and the button is found in the
    // buffered word for later.
    EXPECT_EQ(m_pActor->GetBufferedPresses(), kActAttack);
    control.m_uPressed = kActGuard;
    EXPECT_TRUE(air->ChooseNextNode(m_pActor, &control));
    EXPECT_STREQ(m_pActor->GetNextNode()->GetName()->c_str(), "t_guard");
    // Landed: the "special" chain (the landing) before idle.
    m_pActor->SetSupport(m_pActor->GetHandle());
    control.m_uPressed = 0;
    EXPECT_TRUE(air->ChooseNextNode(m_pActor, &control));
    EXPECT_STREQ(m_pActor->GetNextNode()->GetName()->c_str(), "boredloop");

    // The landing walks as soon as the stick asks, else waits for its end of action.
    CCombatNodeHandler* land = GetCombatNodeHandler("ch_move_jump_land");
    control.m_fStick = 0.3f;
    EXPECT_TRUE(land->ChooseNextNode(m_pActor, &control));
    EXPECT_STREQ(m_pActor->GetNextNode()->GetName()->c_str(), "t_walk");
    control.m_fStick = 0.0f;
    // t_guard gives no end of action of 0, unlike t_idle, so right after entering it the landing
    // still has something to wait for.
    Play("t_guard");
    EXPECT_FALSE(land->ChooseNextNode(m_pActor, &control)) << "before the end of action";
}


TEST_F(HandlersTest, PainThrowsUpDustWhileSlidingAndDyingFallsIntoTheWall)
{
    CSlideDustFx fx;
    // Installed before the combat system is initialised, so that the effect name resolves to this
    // manager's id. The ASSERT below confirms it, since with another id the counter would stay at
    // 0 in every row.
    SetFxManager(&fx);
    GetDefaultCombatSystem().Init(false);
    ASSERT_EQ(GetCombatSystem().GetEffectId(kPainSlideEffect), CSlideDustFx::kDust);
    CCombatNodeHandler* pain = GetCombatNodeHandler("ch_pain");
    const struct
    {
        // Dust needs both speed and ground: 50 per second is too slow and 100 without support
        // gives none. Over 0.45 s at one puff every 0.1 s about five are due, and the check allows
        // one more or less for where the frames fall.
        float m_fSpeed;
        bool m_bSupported;
        int32_t m_iDust;
    } cases[] = {{100.0f, true, 5}, {50.0f, true, 0}, {100.0f, false, 0}};
    SActorControl control;
    for (const auto& c : cases)
    {
        fx.m_iDust = 0;
        pain->OnEnter(m_pActor, &control, nullptr);
        m_pActor->SetSupport(c.m_bSupported ? m_pActor->GetHandle() : 0);
        // Thinks for about half a second: at 100 per second dust every 0.1 s.
        const float start = GetGameTime();
        while (GetGameTime() - start < 0.45f)
        {
            // The velocity is set again before every update, so that the steps between cannot slow
            // the actor below the limit.
            m_pActor->SetVelocity({c.m_fSpeed, 0.0f, 0.0f});
            pain->Update(m_pActor, &control);
            ASSERT_TRUE(RunFor(0.01f));
        }
        EXPECT_NEAR(fx.m_iDust, c.m_iDust, 1) << c.m_fSpeed << " " << c.m_bSupported;
    }
    m_pActor->SetSupport(0);
    // The manager is a local of this test, so the global is cleared before it goes out of scope.
    SetFxManager(nullptr);

    // A dying actor in pain goes to the wall-hit fall.
    m_pActor->SetHealth(0.0f);
    pain->Update(m_pActor, &control);
    // The update only names the fall as the next node; starting it is a separate step.
    m_pActor->StartNextNode(control);
    EXPECT_STREQ(m_pActor->GetCurrentNode()->GetName()->c_str(), "thrownbackhitwall");
}

// The handler returns true but leaves the next node null: the choice counts as made, and it is to
// stay in the node. The base choice would have found t_move for this control, as t_idle has chains
// for both buttons and for the stick. Choose would give "" for a refusal too, so the handler is
// called directly.
TEST_F(HandlersTest, ATripNeverChainsByInput)
{
    SActorControl control;
    control.m_uPressed = kActAttack | kActMove;
    control.m_fStick = 1.0f;
    m_pActor->SetNextNode(nullptr);
    EXPECT_TRUE(GetCombatNodeHandler("ch_trip")->ChooseNextNode(m_pActor, &control));
    EXPECT_EQ(m_pActor->GetNextNode(), nullptr);
}

// With POWER held, the same buttons look up the power chains instead of the plain ones. An unpaid
// power does not fall back to the button's plain move: POWER with SMASH ends in t_idle, not in
// t_smash.
TEST_F(HandlersTest, PowerHeldOffersOnlyThePowersAndAnUnpaidOneSoundsItsError)
{
    CRecordingSound sound;
    SetSoundSystem(&sound);
    CCombatNodeHandler::ResetPowerErrorSound();
    m_pActor->SetAiControlled(false);
    // 100 energy pays for t_power0, which has no cost in the style, but not for the 5000 of
    // t_power1.
    m_pActor->SetMaxEnergy(100.0f);
    m_pActor->SetEnergy(100.0f);
    SActorControl control;
    control.m_uPressed = kActAttack;
    EXPECT_EQ(Choose(control), "t_attack");
    control.m_uHeld = kActPower;
    EXPECT_EQ(Choose(control), "t_power0") << "POWER with ATTACK: the power entry only";
    EXPECT_TRUE(sound.m_played.empty());
    // The second power costs more than the actor has: the error sound, once in 0.6 s, and
    // the choice goes on to idle.
    control.m_uPressed = kActSmash;
    EXPECT_EQ(Choose(control), "t_idle");
    EXPECT_EQ(Choose(control), "t_idle");
    EXPECT_EQ(sound.m_played.size(), 1u);
    ASSERT_TRUE(RunFor(0.7f));
    EXPECT_EQ(Choose(control), "t_idle");
    EXPECT_EQ(sound.m_played.size(), 2u);
}

// While an actor under the AI is in a node that costs energy per second, the samepowerhold chain
// is followed for 2.0 s from the power's start, with an empty control. The two runs reach 1.5 s,
// still holding, and 2.1 s, when the choice falls through to idle.
TEST_F(HandlersTest, AnAiHeroKeepsItsPowersHoldNodeForTwoSecondsWithoutButtons)
{
    m_pActor->SetAiControlled(true);
    m_pActor->SetTeam(29);
    Play("t_beam");
    ASSERT_TRUE(m_pActor->GetCurrentNode()->HasEnergyPerSecond());
    m_pActor->SetPowerStartTime(GetGameTime());
    SActorControl control;
    EXPECT_EQ(Choose(control), "t_beam_hold");
    ASSERT_TRUE(RunFor(1.5f));
    EXPECT_EQ(Choose(control), "t_beam_hold");
    ASSERT_TRUE(RunFor(0.6f));
    EXPECT_EQ(Choose(control), "t_idle") << "past 2.0 s the buttons decide";
    // A player's actor needs the same power held.
    m_pActor->SetAiControlled(false);
    // The power's clock starts afresh, so the idle that follows comes from the AI flag being off
    // and not from the 2.0 s having passed.
    m_pActor->SetPowerStartTime(GetGameTime());
    EXPECT_EQ(Choose(control), "t_idle");
}

TEST_F(HandlersTest, ReleasingBlockStepsOnlyWithAStrongQuickPush)
{
    CCombatNodeHandler* block = GetCombatNodeHandler("ch_block");
    m_pActor->SetAiControlled(false);
    const struct
    {
        // A step needs all three: a release soon after the block began (0.2 s passes, 0.35 s does
        // not), a strong push (0.8 passes, 0.4 does not) and an actor not under the AI. Otherwise
        // the block leaves by its special chain to t_guard and sets bit 4 in the play flags.
        float m_fAfter, m_fStick;
        bool m_bAi;
        const char* m_pszNode;
        bool m_bRequest;
    } cases[] = {
        {0.2f, 0.8f, false, "t_advance", false},
        {0.35f, 0.8f, false, "t_guard", true},
        {0.2f, 0.4f, false, "t_guard", true},
        {0.2f, 0.8f, true, "t_guard", true},
    };
    for (const auto& c : cases)
    {
        Play("t_block");
        SActorControl control;
        block->OnEnter(m_pActor, &control, nullptr);
        EXPECT_TRUE(m_pActor->TestState(CActor::kSBlocking));
        m_pActor->SetAiControlled(c.m_bAi);
        ASSERT_TRUE(RunFor(c.m_fAfter));
        // The control has no BLOCK held, which is what makes this a release. The flags start at 0,
        // so that bit 4 can only come from this call.
        control.m_fStick = c.m_fStick;
        control.m_vMoveDir = {0.0f, 1.0f, 0.0f};
        control.m_uPlayFlags = 0;
        m_pActor->SetNextNode(nullptr);
        EXPECT_TRUE(block->ChooseNextNode(m_pActor, &control));
        ASSERT_NE(m_pActor->GetNextNode(), nullptr);
        EXPECT_STREQ(m_pActor->GetNextNode()->GetName()->c_str(), c.m_pszNode) << c.m_fAfter << " " << c.m_fStick;
        EXPECT_EQ((control.m_uPlayFlags & 4u) != 0, c.m_bRequest);
        EXPECT_FALSE(m_pActor->TestState(CActor::kSBlocking));
        m_pActor->SetAiControlled(false);
    }
    // Held, nothing else: the block goes on.
    Play("t_block");
    SActorControl held;
    held.m_uHeld = kActBlock;
    m_pActor->SetNextNode(nullptr);
    // False means there is no new node, so the block stays and the blocking state with it. OnExit
    // clears that state for the ways out that do not go through the choice.
    EXPECT_FALSE(block->ChooseNextNode(m_pActor, &held));
    EXPECT_TRUE(m_pActor->TestState(CActor::kSBlocking));
    block->OnExit(m_pActor);
    EXPECT_FALSE(m_pActor->TestState(CActor::kSBlocking));
}

TEST_F(HandlersTest, AnAttackPressOnALyingFoeInReachIsTheGroundAttack)
{
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    hero->CancelThink();
    hero->SetAiControlled(false);
    hero->SetPlayerIndex(0);
    ASSERT_TRUE(hero->SetOverrideStyle(m_pStyle, true));
    hero->EnterNode(nullptr, Node("t_idle"), -1, -1.0f, 0, false, true, -1.0f);
    m_pActor->SetInvisible(true); // shown: only what is in view is a target
    // The foe stands 30 off on both axes, about 42 units away at 45 degrees, so a turn towards it
    // gives a yaw that no row starts with.
    const SVec3 o = hero->GetOrigin();
    m_pActor->TeleportTo({o.x + 30.0f, o.y + 30.0f, o.z}, {0.0f, 0.0f, 0.0f});
    const struct
    {
        uint8_t m_uPose;
        uint32_t m_uHeld;
        bool m_bHolding, m_bAi;
        const char* m_pszNode;
    } cases[] = {
        {1, 0, false, false, "t_gattack"},
        {2, 0, false, false, "t_gattack"},
        // Standing, with POWER held, holding something or under the AI: the plain choice.
        {0, 0, false, false, "t_attack"},
        {1, kActPower, false, false, "t_power0"},
        {1, 0, true, false, "t_attack"},
        {1, 0, false, true, "t_attack"},
    };
    for (const auto& c : cases)
    {
        m_pActor->SetGroundPose(c.m_uPose);
        // The hero's own handle serves as a live entity to hold; the rule under test asks only
        // whether something is held.
        hero->SetHeldEntity(c.m_bHolding ? hero->GetHandle() : 0u);
        hero->SetPlayerIndex(c.m_bAi ? -1 : 0);
        // Set again in each row, because a ground attack turns the hero. 0.6 is clearly off the
        // 0.785 of the foe's direction, so the yaw check tells a turn from none.
        hero->SetAngles({0.0f, 0.0f, 0.6f});
        SActorControl control;
        control.m_uPressed = kActAttack;
        control.m_uHeld = c.m_uHeld;
        hero->SetNextNode(nullptr);
        ASSERT_TRUE(GetCombatNodeHandler("%default%")->ChooseNextNode(hero, &control));
        ASSERT_NE(hero->GetNextNode(), nullptr);
        EXPECT_STREQ(hero->GetNextNode()->GetName()->c_str(), c.m_pszNode) << int(c.m_uPose) << " " << c.m_uHeld;
        // The ground attack turns the hero to the foe, 45 degrees off the x axis.
        const float yaw = std::strcmp(c.m_pszNode, "t_gattack") == 0 ? 0.25f * 3.14159265f : 0.6f;
        EXPECT_NEAR(hero->GetAngles().z, yaw, 1e-4f) << c.m_pszNode;
    }
    hero->SetHeldEntity(0u);
}

// A change needs a touch chain in the current node and a contact that is not the floor. t_idle has
// no such chain. In t_touchy a contact with an upward normal is ignored, while one with no hit
// record counts: it starts t_smash at once and makes the other actor the victim.
TEST_F(HandlersTest, ATouchChangesNodeOnlyFromANodeThatAllowsTouching)
{
    CActor* other = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(other, nullptr);
    other->CancelThink();
    CCombatNodeHandler* base = GetCombatNodeHandler("%default%");
    base->OnTouch(m_pActor, other->GetHandle(), nullptr);
    EXPECT_EQ(m_pActor->GetCurrentNode(), Node("t_idle"));
    Play("t_touchy");
    SCollisionHit floor;
    floor.m_vNormal = {0.0f, 0.0f, 1.0f};
    base->OnTouch(m_pActor, other->GetHandle(), &floor);
    EXPECT_EQ(m_pActor->GetCurrentNode(), Node("t_touchy"));
    base->OnTouch(m_pActor, other->GetHandle(), nullptr);
    EXPECT_EQ(m_pActor->GetCurrentNode(), Node("t_smash"));
    EXPECT_EQ(m_pActor->GetVictim(), other->GetHandle());
}

TEST_F(HandlersTest, VaskelLandsFromATeleportWithOneOfItsPowerMotions)
{
    CCombatNodeHandler* land = GetCombatNodeHandler("ch_move_tele_land");
    const int32_t before = m_pActor->GetLastAnimEnum();
    land->OnEnter(m_pActor, nullptr, nullptr);
    EXPECT_EQ(m_pActor->GetLastAnimEnum(), before) << "anyone else keeps the node's motion";
    // It has the same character as the fixture's actor, so it is the entity's name that selects
    // the special motions.
    CActor* vaskel = SpawnNamed("vaskel", {{"character", "ash_grunt"}});
    ASSERT_NE(vaskel, nullptr);
    vaskel->CancelThink();
    ASSERT_TRUE(vaskel->SetAnimLayer(6, "common", 24));
    std::set<int32_t> seen;
    // The motion is drawn at random on each entry. Thirty entries make it practically certain that
    // more than one of the three turns up, and the last check asks for two only, so it does not
    // hang on seeing them all.
    for (int32_t i = 0; i < 30; ++i)
    {
        land->OnEnter(vaskel, nullptr, nullptr);
        seen.insert(vaskel->GetLastAnimEnum());
    }
    for (int32_t id : seen) EXPECT_TRUE(id == 121 || id == 123 || id == 124) << id;
    EXPECT_GE(seen.size(), 2u);
}

namespace
{
// Activating a course takes a statistics receiver. The test needs only the course to be active, so
// everything reported is dropped.
struct SNoCourseStats final : ISimulatorStats
{
    void AddDamageDealt(uint16_t, uint32_t, float) override {}
    void AddDamageTaken(uint16_t, uint32_t, float) override {}
    void AddEnemyDefeated(uint16_t, uint32_t) override {}
    void AddEnemyTeamEvent(uint16_t, uint32_t) override {}
};
} // namespace

TEST_F(HandlersTest, ABlockedHitRestartsTheBlockAndACourseEnemyDoesNotBlock)
{
    CCombatNodeHandler* block = GetCombatNodeHandler("ch_block");
    Play("t_block");
    SActorControl held;
    held.m_uHeld = kActBlock;
    // A blocked-hit motion plays over the block: it restarts only once that motion is
    // past 0.99.
    ASSERT_TRUE(m_pActor->PlayAnimById(121, 12, 1.0f, 0.0f, false));
    // The length is read from the motion now playing, so the wait below passes its end however
    // long it is.
    const float length = m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion());
    ASSERT_GT(length, 0.0f);
    m_pActor->SetNextNode(nullptr);
    EXPECT_FALSE(block->ChooseNextNode(m_pActor, &held));
    ASSERT_TRUE(RunFor(length + 0.1f));
    EXPECT_TRUE(block->ChooseNextNode(m_pActor, &held));
    // The restart names the block node itself as the next one, so holding BLOCK carries on
    // blocking after the hit motion.
    EXPECT_EQ(m_pActor->GetNextNode(), Node("t_block"));

    // In a simulator course an enemy skips the block's motion and does not block, unless
    // it has switched sides.
    SNoCourseStats course;
    GetSimulator().ActivateCourseForTest(0, &course);
    ASSERT_EQ(m_pActor->GetTeam(), int32_t(kFlagTeamEnemy));
    for (const bool switched : {false, true})
    {
        m_pActor->SetTeamSwitched(switched);
        // The block above, or the pass before, may have left the state set. It is cleared so that
        // what is found after OnEnter was decided there.
        SetBlocking(m_pActor, false);
        SNodeStartParams params;
        block->OnEnter(m_pActor, &held, &params);
        EXPECT_EQ((params.m_uFlags & SNodeStartParams::kNoMotion) != 0, !switched);
        EXPECT_EQ(m_pActor->TestState(CActor::kSBlocking), switched);
    }
    // Ends the course while its receiver, a local of this test, is still alive.
    GetSimulator().DeactivateForTest();
    m_pActor->SetTeamSwitched(false);
}

// Checks two rules of the airborne node once presses are no longer buffered: MOVE chains as usual
// except under the pitfall mode, and GUARD uses the entity that the search has stored.
TEST_F(HandlersTest, InTheAirGuardUsesTheSearchedObjectAndPitfallLeavesMoveAlone)
{
    CCombatNodeHandler* air = GetCombatNodeHandler("ch_jump");
    // Late enough in the airborne motion for presses to act.
    ASSERT_TRUE(m_pActor->PlayAnimById(121, 12, 1.0f, 0.0f, false));
    ASSERT_TRUE(RunFor(0.5f * m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion())));
    m_pActor->SetSupport(0);
    m_pActor->SetNoGravity(false);
    // Guards the checks below: before this delay a MOVE press would be buffered and the choice
    // refused, which would look like the pitfall rule.
    ASSERT_GE(m_pActor->GetAnimTime(nullptr, false), kJumpInputDelay);
    SActorControl control;
    control.m_uPressed = kActMove;
    EXPECT_EQ(Choose(control), "t_move");
    m_pActor->SetNextNode(nullptr);
    EXPECT_TRUE(air->ChooseNextNode(m_pActor, &control));
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    m_pActor->SetNextNode(nullptr);
    EXPECT_FALSE(air->ChooseNextNode(m_pActor, &control)) << "MOVE does nothing in the air under pitfall";
    GetGameObject().SetSpecialMode(0);

    // GUARD uses what the search found, a usable entity, and only that.
    CActor* lever = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(lever, nullptr);
    lever->CancelThink();
    control.m_uPressed = kActGuard;
    // The unusable pass comes first and must leave the target in place; the usable one must clear
    // it. The target is set in both passes, so neither depends on the other.
    for (const bool usable : {false, true})
    {
        lever->SetEntityFlag(kFlagActOnUse, usable);
        m_pActor->SetUseTarget(lever->GetHandle());
        m_pActor->SetNextNode(nullptr);
        air->ChooseNextNode(m_pActor, &control);
        EXPECT_EQ(m_pActor->GetUseTarget() == 0u, usable) << "a use clears the search's find";
    }
}

// Only the exit is run, so the input state and the owner links it has to undo are set up by hand.
// The links go both ways, and the owner must be 0 on the holder as well as on the held actor.
TEST_F(HandlersTest, LeavingATeleportLandingGivesBackInputAndUnlinksTheHeldActor)
{
    CActor* held = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(held, nullptr);
    held->CancelThink();
    m_pActor->SetHeldEntity(held->GetHandle());
    grab::LinkOwners(m_pActor, held);
    ASSERT_EQ(held->GetOwner(), m_pActor->GetHandle());
    m_pActor->SetState(CActor::kSInputIgnored, true);
    m_pActor->SetModelHidden(true);
    GetCombatNodeHandler("ch_move_tele_land")->OnExit(m_pActor);
    EXPECT_FALSE(m_pActor->TestState(CActor::kSInputIgnored));
    EXPECT_EQ(m_pActor->GetOwner(), 0u);
    EXPECT_EQ(held->GetOwner(), 0u);
    m_pActor->SetHeldEntity(0u);
}


// The take-off speed: the actor its player slot names jumps at 450, any other actor at
// its brain's jump speed, and one without a brain not at all.
TEST_F(HandlersTest, TheTakeOffSpeedIsThePlayersOrTheBrains)
{
    CCombatNodeHandler* takeOff = GetCombatNodeHandler("ch_move_jump");
    SActorControl control;
    SNodeStartParams params;
    const uint32_t brain = m_pActor->GetBrain();
    CActorAIDecision* decision = static_cast<CAi&>(GetAi()).FindBrain(brain);
    ASSERT_NE(decision, nullptr);
    // This field is what the brain's jump speed is read from. 300 differs from the player's 450,
    // so the result shows which source was used.
    decision->mRangeB = 300.0f;
    const struct
    {
        // Whether the player table names this actor. The slot number alone is not enough: the
        // second row has slot 0 but no seat and gets the brain's 300. The last row is seated
        // without a brain and still gets 450.
        bool m_bSeated;
        int32_t m_iSlot;
        bool m_bBrain;
        float m_fJump;
    } cases[] = {{true, 0, true, 450.0f},  {false, 0, true, 300.0f}, {false, -1, true, 300.0f},
                 {false, -1, false, 0.0f}, {true, 0, false, 450.0f}};
    for (const auto& c : cases)
    {
        // Emptied for every row, so that a seat given in one does not carry over to the next.
        ResetPlayerActorTable();
        m_pActor->SetPlayerIndex(c.m_iSlot);
        if (c.m_bSeated) SetPlayerActor(c.m_iSlot, m_pActor->GetHandle());
        m_pActor->SetPlayerIndex(c.m_iSlot);
        m_pActor->SetBrain(c.m_bBrain ? brain : 0u);
        // Standing on a live entity gives the full speed upward; in the air only 0.6 of it would
        // arrive, 270 instead of 450.
        m_pActor->SetSupport(m_pActor->GetHandle());
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        takeOff->OnEnter(m_pActor, &control, &params);
        EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, c.m_fJump) << c.m_bSeated << c.m_iSlot << c.m_bBrain;
    }
    ResetPlayerActorTable();
    m_pActor->SetPlayerIndex(-1);
    m_pActor->SetBrain(brain);
    // No brain to look at means a speed of 0, not a crash.
    EXPECT_EQ(GetAi().GetBrainJumpSpeed(nullptr), 0.0f);
}

TEST_F(HandlersTest, APlayersTakeOffPlaysItsJumpSoundAndUnderPitfallTheZonesOne)
{
    CNamedSounds sounds;
    SetSoundSystem(&sounds);
    // The hero's sound set is read with this sound system in place.
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    hero->CancelThink();
    CCombatNodeHandler* takeOff = GetCombatNodeHandler("ch_move_jump");
    SActorControl control;
    SNodeStartParams params;
    const struct
    {
        // Only a player's take-off is heard: the same hero with index -1 plays nothing. Under
        // pitfall the interface sound takes the place of the hero's own 3D sound and is not added
        // to it.
        int32_t m_iPlayer;
        bool m_bPitfall;
        const char* m_psz3D;
        const char* m_psz2D;
    } cases[] = {{0, false, "char/tavi_m/jump", ""}, {-1, false, "", ""}, {0, true, "", kPitfallJumpSound}};
    for (const auto& c : cases)
    {
        hero->SetPlayerIndex(c.m_iPlayer);
        GetGameObject().SetSpecialMode(c.m_bPitfall ? s_hPitfall.value() : 0u);
        sounds.m_played.clear();
        sounds.m_played2D.clear();
        takeOff->OnEnter(hero, &control, &params);
        EXPECT_EQ(sounds.m_played.empty() ? "" : sounds.Name(sounds.m_played.back()), c.m_psz3D) << c.m_iPlayer;
        EXPECT_EQ(sounds.m_played2D.empty() ? "" : sounds.Name(sounds.m_played2D.back()), c.m_psz2D) << c.m_iPlayer;
    }
    GetGameObject().SetSpecialMode(0);
    hero->SetPlayerIndex(-1);
}

// Asks twice for a power the hero cannot pay for. The error sound must come both times, but the
// spoken line only while the slot's enabled flag is set.
TEST_F(HandlersTest, AnUnpaidPowerOfAnUnlockedSlotSaysTheNoPowerLine)
{
    CNamedSounds sounds;
    SetSoundSystem(&sounds);
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    hero->CancelThink();
    hero->SetAiControlled(false);
    ASSERT_TRUE(hero->SetOverrideStyle(m_pStyle, true));
    hero->EnterNode(nullptr, Node("t_idle"), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_EQ(hero->GetCurrentNode(), Node("t_idle"));
    hero->SetMaxEnergy(100.0f);
    hero->SetEnergy(100.0f);
    SCharacterRecord* record = GetCharacterRecordOf(hero);
    ASSERT_NE(record, nullptr);
    // POWER with SMASH asks for the second power, which costs more than the hero has.
    SActorControl control;
    control.m_uHeld = kActPower;
    control.m_uPressed = kActSmash;
    // The line is kept 2 s apart from the start of the game clock.
    ASSERT_TRUE(RunFor(2.1f));
    // Bit 0 of the slot's flags is its enabled flag: set, the hero says the line.
    for (const bool locked : {false, true})
    {
        record->m_aPowers[1].m_uFlags = locked ? 0u : 1u;
        record->m_aPowers[1].m_name.assign("");
        ResetSoundThrottle();
        // The passes are only 0.3 s apart, less than the 0.6 s between two error sounds, so
        // without this the second pass would miss its sound.
        CCombatNodeHandler::ResetPowerErrorSound();
        // The count runs on for the whole game, so each pass compares it with the value from
        // before its own press.
        const int32_t lines = GetGameSound().GetEntitySoundCount();
        hero->SetNextNode(nullptr);
        GetCombatNodeHandler("%default%")->ChooseNextNode(hero, &control);
        ASSERT_TRUE(RunFor(0.3f));
        EXPECT_EQ(sounds.m_played2D.empty() ? "" : sounds.Name(sounds.m_played2D.back()), kPowerErrorSound);
        sounds.m_played2D.clear();
        EXPECT_EQ(GetGameSound().GetEntitySoundCount() - lines, locked ? 0 : 1) << locked;
        if (!locked)
        {
            EXPECT_EQ(sounds.Name(GetGameSound().GetLastEntitySound()), "char/tavi_v/no_power");
        }
    }
}

// On entering ch_jump the actor takes over the speed at which the playing motion's root was moving
// it. For the blow that is 40 / 1.2, about 33.3 units per second; a motion without a root gives 0.
TEST_F(HandlersTest, TheAirborneNodeCarriesTheRootSpeedOfTheMotionThatWasPlaying)
{
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    hero->CancelThink();
    CModelActor* model = hero->GetModelActor();
    ASSERT_NE(model, nullptr);
    int16_t idle = 0, lunge = 0;
    ASSERT_TRUE(model->FindAnim("idle", &idle));
    ASSERT_TRUE(model->FindAnim("attack2", &lunge));
    // Stops the test if there is no real frame time, since a speed drawn from the root's movement
    // needs one.
    ASSERT_GT(GetGame()->GetFrameTime(), 0.001f);
    // The second blow's root runs 40 units along the model's x in 1.2 s; the stance has no root.
    const struct
    {
        int16_t m_iMotion;
        float m_fSpeed;
    } cases[] = {{lunge, 40.0f / 1.2f}, {idle, 0.0f}};
    for (const auto& c : cases)
    {
        // At yaw 0 the model's x axis is the world's, so the whole root speed is expected on x and
        // none on y.
        hero->SetYaw(0.0f);
        ASSERT_TRUE(hero->PlayMotion(c.m_iMotion, 8 | 4, 1.0f, 0.0f, false));
        // Cleared after the motion has started, so that what is measured comes from the handler
        // alone.
        hero->SetVelocity({0.0f, 0.0f, 0.0f});
        GetCombatNodeHandler("ch_jump")->OnEnter(hero, nullptr, nullptr);
        EXPECT_NEAR(hero->GetVelocity().x, c.m_fSpeed, 0.5f) << c.m_iMotion;
        EXPECT_NEAR(hero->GetVelocity().y, 0.0f, 0.5f) << c.m_iMotion;
    }
}

// A nullified actor (the stat cache's nullify state) finds its powers only among the blocked
// entries: the power press offers none of them.
TEST_F(HandlersTest, ANullifiedActorsPowersAreBlockedMeterEntries)
{
    m_pActor->SetAiControlled(false);
    m_pActor->SetMaxEnergy(100.0f);
    m_pActor->SetEnergy(100.0f);
    CCombatNodeHandler* base = GetCombatNodeHandler("%default%");
    // Neither array is initialised, so FillChainSlots has to write every entry, null included; the
    // null checks below depend on it.
    CCombatNode* usable[kChainActions];
    CCombatNode* blocked[kChainActions];
    ASSERT_TRUE(base->FillChainSlots(m_pActor, true, false, usable, blocked));
    EXPECT_EQ(usable[kChainPower0], Node("t_power0"));
    EXPECT_EQ(blocked[kChainPower0], nullptr);

    StatCache& cache = *m_pActor->GetRawStatCache();
    // The dirty and reset bits are taken down before the nullify bit is set by hand, so that no
    // pending refresh of the cache stands in the way of it. The cast brings the inverted mask,
    // which is an int after promotion, back to the field's eight bits.
    cache.statusFlags &= uint8_t(~(StatCache::kStatusDirty | StatCache::kStatusReset));
    cache.stateFlags |= StatCache::kStateNullify;
    ASSERT_TRUE(base->FillChainSlots(m_pActor, true, false, usable, blocked));
    // The node moves from one array to the other and does not just vanish, so a caller can still
    // tell a blocked power from one that the style does not have.
    EXPECT_EQ(usable[kChainPower0], nullptr);
    EXPECT_EQ(blocked[kChainPower0], Node("t_power0"));
    // The plain buttons are not powers.
    ASSERT_TRUE(base->FillChainSlots(m_pActor, false, true, usable, blocked));
    EXPECT_EQ(usable[kChainPower0], nullptr);
    cache.stateFlags &= uint8_t(~StatCache::kStateNullify);
}
