// Single heroes' special moves on demo heroes playing a small test style: where each
// decision goes, what it refuses, and the moves' timing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerStyleTest.h"
#include "actors/ActorControl.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/HeroSpecialHandlers.h"
#include "core/Random.h"
#include "entities/EntityFactory.h"
#include "entities/PhysicalEntity.h"
#include "game/session/Game.h"
#include "characters/weapons/Weapons.h"

namespace
{
// The node table the tests play; LoadStyle registers it and the tests then address nodes by name.
// Nodes with a Handler run the code being checked, and the rest mostly serve as destinations whose
// names show which way a decision went. Two entries exist to be turned down: hs_costly asks for
// 5000 power, and hs_decide_bare has no special2 chain. No chain leads to power3 or power4,
// because the rider handler reaches them without one, so those names must stay exactly as they
// are.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="hs_rest" lockchaining="false"/>
  <FightMove Name="hs_decide" Handler="ch_vaskeldecide">
    <chain action="special" result="hs_together"/>
    <chain action="special2" result="hs_solo"/>
  </FightMove>
  <FightMove Name="hs_decide_costly" Handler="ch_vaskeldecide">
    <chain action="special" result="hs_together"/>
    <chain action="special2" result="hs_costly"/>
  </FightMove>
  <FightMove Name="hs_decide_bare" Handler="ch_vaskeldecide">
    <chain action="special" result="hs_together"/>
  </FightMove>
  <FightMove Name="hs_together" animenum="ea_power3"/>
  <FightMove Name="hs_solo" animenum="ea_power4"/>
  <FightMove Name="hs_costly">
    <trigger name="hs_dear" type="ce_action" powerusage="5000" time="0.1"/>
  </FightMove>
  <FightMove Name="hs_fury" Handler="ch_ombral_fury" lockchaining="false">
    <chain action="attack" result="hs_solo"/>
  </FightMove>
  <FightMove Name="hs_rider" Handler="ch_cgidle" lockchaining="false"/>
  <FightMove Name="power3"/>
  <FightMove Name="power4"/>
  <FightMove Name="hs_wall_jump" Handler="ch_arlox_move_jump" lockchaining="false">
    <chain action="special5" result="hs_zip"/>
    <chain action="attack" result="hs_solo"/>
  </FightMove>
  <FightMove Name="hs_zip" Handler="ch_arlox_web_zip" lockchaining="false">
    <chain action="special5" result="hs_zip"/>
    <chain action="idle" result="hs_rest"/>
  </FightMove>
  <FightMove Name="hs_sling" Handler="ch_arlox_sling_forward" lockchaining="false">
    <chain action="special" result="hs_together"/>
  </FightMove>
  <FightMove Name="hs_power_lunge_frenzy" Handler="ch_grivak_frenzy" lockchaining="false">
    <chain action="special" result="hs_together"/>
    <chain action="attack" result="hs_solo"/>
  </FightMove>
  <FightMove Name="hs_power_lunge_bolts" Handler="ch_vaskelmovingboltons" lockchaining="false">
    <chain action="special" result="hs_together"/>
  </FightMove>
  <FightMove Name="hs_lunge" Handler="ch_grivak_lunge" lockchaining="false"/>
</FightingStyle>)";

// Puts one player-controlled hero in a neutral node and gives the tests two ways to question a
// handler. Choose asks for the next node without entering the handler, while Enter runs OnEnter
// and reports where the hero ended up.
class HeroSpecialHandlersTest : public HandlerStyleTest
{
  protected:
    // The style has to be loaded before the hero is made and before any node is played by name. A
    // failed assertion leaves this method early, so TearDown may find the hero null.
    void SetUp() override
    {
        HandlerStyleTest::SetUp();
        ASSERT_TRUE(LoadStyle("t_hero_specials", kStyle));
        m_pHero = StyledHero("tavi", {0.0f, -460.0f, 0.0f});
        ASSERT_NE(m_pHero, nullptr);
        // The decision handler sends an AI-controlled hero solo, so the shared starting point is a
        // player's hero.
        m_pHero->SetAiControlled(false);
        m_pHero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        ASSERT_TRUE(RunFor(0.5f));
        Play(m_pHero, "hs_rest");
    }
    void TearDown() override
    {
        // The recording sound system is a local of a test body and is gone by now, even if an
        // assertion ended the test early. It must be detached before the base teardown runs.
        SetSoundSystem(nullptr);
        // The rage fraction sits on the character record's stats, which heroes of the same
        // character share, so the 1.0 left by the frenzy test is cleared here. The null checks
        // cover a SetUp that stopped early.
        if (m_pHero && m_pHero->GetStatRecord() && m_pHero->GetStatRecord()->m_pStats)
            m_pHero->GetStatRecord()->m_pStats->SetRageFraction(0.0f);
        HandlerStyleTest::TearDown();
    }
    CCombatNodeHandler* Handler(const char* node) { return Node(node)->GetHandler(); }
    // Held and pressed buttons are separate masks: a button can be down without having gone down
    // on this think, and several rules below depend on the difference. The time step is one frame
    // at 60 per second.
    static SActorControl Control(uint32_t held, uint32_t pressed)
    {
        SActorControl control;
        control.m_uHeld = held;
        control.m_uPressed = pressed;
        control.m_fDt = 1.0f / 60.0f;
        return control;
    }
    // The handler's choice for the hero in the node: "no", or "=" and the next node.
    std::string Choose(const char* node, uint32_t held = 0, uint32_t pressed = 0)
    {
        const SActorControl control = Control(held, pressed);
        // Cleared first, so that a node left from an earlier question cannot pass for this answer.
        m_pHero->SetNextNode(nullptr);
        const bool chose = Handler(node)->ChooseNextNode(m_pHero, &control);
        return chose ? "=" + Name(m_pHero->GetNextNode()) : "no";
    }
    // Enters the node's handler with an enter record naming it; the node the hero is in
    // afterwards.
    std::string Enter(const char* node, SNodeStartParams& params)
    {
        // The record is taken by reference because handlers rewrite it. Callers read the animation
        // and flags from it after the call.
        params.m_pNode = Node(node);
        SActorControl control = Control(0, 0);
        Handler(node)->OnEnter(m_pHero, &control, &params);
        return Name(m_pHero->GetCurrentNode());
    }
    // Steps the game until the hero's normalized animation time reaches the mark.
    bool RunToAnimTime(float mark)
    {
        // At most 600 steps of 1/60 s, so an animation that never reaches the mark fails the test
        // after 10 s of game time instead of hanging it.
        for (int32_t i = 0; i < 600 && m_pHero->GetAnimTime(nullptr, true) < mark; ++i)
            if (!RunFor(1.0f / 60.0f)) return false;
        // Read again because the loop also ends when its steps run out.
        return m_pHero->GetAnimTime(nullptr, true) >= mark;
    }

    CActor* m_pHero = nullptr;
};
} // namespace

// Each row enters hs_decide from rest and checks both the node taken and the state left behind. A
// second part covers a solo move that cannot be taken.
TEST_F(HeroSpecialHandlersTest, TheDecisionTakesAHeldObjectOrAFriendlyPlayerAlongElseGoesSolo)
{
    CActor* other = StyledHero("brannoc", {30.0f, -460.0f, 0.0f});
    CActor* grunt = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(other && grunt);
    other->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
    other->SetPlayerIndex(1);
    // Thinking is cancelled and the enemy parked 260 units away, so it takes part only through its
    // handle.
    grunt->CancelThink();
    grunt->TeleportTo({0.0f, -200.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    CTestDef boxDef("hs_box", {{"health", "40"}, {"team", "none"}});
    CPhysicalEntity* box =
        AsPhysicalEntity(CreateEntityByClassName("physent", "hs_box", &boxDef, {0.0f, -300.0f, 0.0f}, {}));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(RunFor(0.1f));

    const struct
    {
        // Distances are along x from the hero near 0: a friend at 30 is taken and one at 100 is
        // not, so the reach lies between. A player index of -1 makes the friend an AI.
        const char* m_pszCase;
        uint32_t m_uHeld;
        float m_fOtherX;
        int32_t m_iOtherPlayer;
        bool m_bAiDecider;
        const char* m_pszExpected;
        bool m_bVictim;
        bool m_bOtherStunned = false;
    } cases[] = {
        {"a friendly player ahead", 0, 30.0f, 1, false, "hs_together", true},
        {"a held enemy searches like empty hands", grunt->GetHandle(), 30.0f, 1, false, "hs_together", true},
        {"a held object needs no friend", box->GetHandle(), 200.0f, 1, false, "hs_together", false},
        {"a friend beyond the reach", 0, 100.0f, 1, false, "hs_solo", false},
        {"an AI friend", 0, 30.0f, -1, false, "hs_solo", false},
        {"an AI-controlled decider", 0, 30.0f, 1, true, "hs_solo", false},
        {"a stunned friend is not free to come along", 0, 30.0f, 1, false, "hs_solo", false, true},
    };
    for (const auto& c : cases)
    {
        Play(m_pHero, "hs_rest");
        // Victim and velocity get known values before each entry. The checks below then show that
        // the handler itself set the victim and stopped the hero, here from a speed of 50.
        m_pHero->SetVictim(0);
        m_pHero->SetVelocity({50.0f, 0.0f, 0.0f});
        m_pHero->SetHeldEntity(c.m_uHeld);
        m_pHero->SetAiControlled(c.m_bAiDecider);
        other->TeleportTo({c.m_fOtherX, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        other->SetPlayerIndex(c.m_iOtherPlayer);
        other->SetState(CActor::kSStunned, c.m_bOtherStunned);
        SNodeStartParams params;
        EXPECT_EQ(Enter("hs_decide", params), c.m_pszExpected) << c.m_pszCase;
        // The entry began with hs_decide, yet the record must now carry the animation of the node
        // actually chosen.
        EXPECT_EQ(params.m_iAnim, Node(c.m_pszExpected)->GetAnimId()) << c.m_pszCase;
        EXPECT_EQ(params.m_uFlags, 0) << c.m_pszCase;
        // Only going along with a friend makes that friend the victim. With the held box the same
        // move is taken and the victim stays 0.
        EXPECT_EQ(m_pHero->GetVictim(), c.m_bVictim ? other->GetHandle() : 0u) << c.m_pszCase;
        EXPECT_FLOAT_EQ(m_pHero->GetVelocity().x, 0.0f) << c.m_pszCase;
    }
    m_pHero->SetHeldEntity(0);
    m_pHero->SetAiControlled(false);
    other->SetState(CActor::kSStunned, false);

    // A solo move that is missing or refuses the hero: the no-power line and the error
    // sound, the motion and the chain lock dropped, the node left as it is.
    CRecordingSound sound;
    SetSoundSystem(&sound);
    // At 200 units the friend is out of reach, so both nodes fall through to the solo chain. With
    // energy at 0, hs_costly cannot be paid for.
    other->TeleportTo({200.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    m_pHero->SetEnergy(0.0f);
    for (const char* node : {"hs_decide_costly", "hs_decide_bare"})
    {
        // The error sound keeps state between calls. Resetting it for each node lets the second
        // one be heard as well.
        CCombatNodeHandler::ResetPowerErrorSound();
        sound.m_played.clear();
        Play(m_pHero, "hs_rest");
        SNodeStartParams params;
        EXPECT_EQ(Enter(node, params), "hs_rest") << node;
        // Compared as a whole, so any further flag would fail too.
        EXPECT_EQ(params.m_uFlags, SNodeStartParams::kNoMotion | SNodeStartParams::kNoChainLock) << node;
        EXPECT_EQ(sound.m_played, std::vector<int32_t>{41}) << node;
    }
}

TEST_F(HeroSpecialHandlersTest, TheFuryDrawsItsAnimationFromTheSyncedStreamAndWaitsBeforeChoosing)
{
    int32_t first[4] = {}, second[4] = {};
    // Two rounds from the same seed have to give the same four animations.
    for (int32_t* picks : {first, second})
    {
        SeedRandom(77, true);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Draws from the other random stream, which is not reseeded and so stands elsewhere in
            // the second round. Picks taken from it would be likely to differ between the rounds.
            RandomInt(0, 100, false);
            SNodeStartParams params;
            Handler("hs_fury")->OnEnter(m_pHero, nullptr, &params);
            EXPECT_TRUE(params.m_iAnim == 126 || params.m_iAnim == 131 || params.m_iAnim == 132) << params.m_iAnim;
            picks[i] = params.m_iAnim;
        }
    }
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(first[i], second[i]) << i;

    Play(m_pHero, "hs_fury");
    EXPECT_EQ(Choose("hs_fury", 0, kActAttack), "no") << "no choice in the first 0.05 s";
    // Takes the node past its 0.05 s wait, after which the same press is accepted.
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_EQ(Choose("hs_fury", 0, kActAttack), "=hs_solo");
    // Hidden by hand to show that leaving the node makes the model visible again.
    m_pHero->SetModelHidden(true);
    Handler("hs_fury")->OnExit(m_pHero);
    EXPECT_FALSE(m_pHero->IsModelHidden());
}

TEST_F(HeroSpecialHandlersTest, TheRiderDecisionRidesBeforeItCarriesAndASettledEntrySkipsTheIdle)
{
    CActor* kin = StyledHero("tavi", {0.0f, -300.0f, 0.0f});
    CActor* stranger = StyledHero("brannoc", {0.0f, -200.0f, 0.0f});
    ASSERT_TRUE(kin && stranger);
    // Being of one kind means sharing a stat record. The rows rely on kin having the hero's record
    // and the stranger having another.
    ASSERT_EQ(kin->GetStatRecord(), m_pHero->GetStatRecord());
    ASSERT_NE(stranger->GetStatRecord(), m_pHero->GetStatRecord());
    const struct
    {
        // The owner is what the hero rides and the held entity is what it carries. With kin in
        // both places the ride wins and gives power3; a carried stranger counts as nothing and
        // leaves the hero in hs_rider.
        const char* m_pszCase;
        CActor* m_pOwner;
        CActor* m_pHeld;
        uint8_t m_uFlags;
        const char* m_pszExpected;
        bool m_bIdleEntry;
    } cases[] = {
        {"on a mount of its kind", kin, nullptr, 0, "power3", false},
        {"mounted and carrying", kin, kin, 0, "power3", false},
        {"carrying one of its kind", stranger, kin, 0, "power4", false},
        {"carrying a stranger", nullptr, stranger, 0, "hs_rider", true},
        {"alone", nullptr, nullptr, 0, "hs_rider", true},
        {"alone, already settled", nullptr, nullptr, SNodeStartParams::kAbandon, "hs_rider", false},
    };
    for (const auto& c : cases)
    {
        // Links from the previous row are dropped before the node starts, so they cannot steer it.
        // The row's own links are set only afterwards.
        m_pHero->SetOwner(0);
        m_pHero->SetHeldEntity(0);
        Play(m_pHero, "hs_rider");
        m_pHero->SetOwner(c.m_pOwner ? c.m_pOwner->GetHandle() : 0);
        m_pHero->SetHeldEntity(c.m_pHeld ? c.m_pHeld->GetHandle() : 0);
        // A marker value: if it has changed after the entry, the idle entry ran and set a new
        // time.
        m_pHero->SetNextIdleTime(1.0e6f);
        SNodeStartParams params;
        params.m_uFlags = c.m_uFlags;
        EXPECT_EQ(Enter("hs_rider", params), c.m_pszExpected) << c.m_pszCase;
        // The flag is expected on every row that skips the idle entry, whether the caller passed
        // it in or the handler moved on to another node.
        EXPECT_EQ((params.m_uFlags & SNodeStartParams::kAbandon) != 0, !c.m_bIdleEntry) << c.m_pszCase;
        EXPECT_EQ(m_pHero->GetNextIdleTime() != 1.0e6f, c.m_bIdleEntry) << c.m_pszCase;
    }
    m_pHero->SetOwner(0);
    m_pHero->SetHeldEntity(0);
}

TEST_F(HeroSpecialHandlersTest, AHeldJumpZipsAndTheZipLoopsWhileMoveIsHeld)
{
    // The zip: MOVE held keeps it going to its end, then loops; MOVE let go goes idle at once.
    Play(m_pHero, "hs_zip");
    EXPECT_EQ(Choose("hs_zip", kActMove), "no");
    EXPECT_EQ(Choose("hs_zip"), "=hs_rest");
    // Choose only asks for a next node, so finding the hero already in hs_rest shows that the
    // handler made the change itself.
    EXPECT_EQ(Name(m_pHero->GetCurrentNode()), "hs_rest") << "the zip changes at once";
    Play(m_pHero, "hs_zip");
    // Normalized time 1.0 is the end of the animation. There the same held button that gave no
    // choice earlier leads back into hs_zip.
    ASSERT_TRUE(RunToAnimTime(1.0f));
    EXPECT_EQ(Choose("hs_zip", kActMove), "=hs_zip");

    // The wall jump zips once its motion is 0.3 along with MOVE held, empty-handed and not
    // pressed on this very think; otherwise the jump's own choice stands.
    CCombatNodeHandler* jump = GetCombatNodeHandler("ch_jump");
    // Puts the same input to the plain jump handler. Expectations built on it follow whatever the
    // jump decides, instead of repeating its rules here.
    auto jumpChoice = [&](uint32_t held, uint32_t pressed) {
        const SActorControl control = Control(held, pressed);
        m_pHero->SetNextNode(nullptr);
        return jump->ChooseNextNode(m_pHero, &control) ? "=" + Name(m_pHero->GetNextNode()) : "no";
    };
    Play(m_pHero, "hs_wall_jump");
    EXPECT_EQ(Choose("hs_wall_jump", kActMove), jumpChoice(kActMove, 0)) << "before 0.3";
    ASSERT_TRUE(RunToAnimTime(CCHArloxMoveJump::kZipFrom));
    EXPECT_EQ(Choose("hs_wall_jump", kActMove), "=hs_zip");
    // MOVE is now in the pressed mask as well, which is enough to hand the decision back to the
    // jump.
    EXPECT_EQ(Choose("hs_wall_jump", kActMove, kActMove), jumpChoice(kActMove, kActMove));
    // The node also has an attack chain to hs_solo, so this shows the zip taking precedence over
    // it.
    EXPECT_EQ(Choose("hs_wall_jump", kActMove | kActAttack, kActAttack),
              "=hs_zip") << "another press does not stop the zip";
    m_pHero->EquipWeapon(GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>()), true, false, false);
    // Without this check, a weapon that failed to load would leave the hero empty-handed and the
    // case below would test the wrong thing.
    ASSERT_GE(m_pHero->GetCurrentWeapon(), 0);
    // Played again to start the animation over, then run to the same mark, so the weapon is the
    // only difference from the zip above.
    Play(m_pHero, "hs_wall_jump");
    ASSERT_TRUE(RunToAnimTime(CCHArloxMoveJump::kZipFrom));
    EXPECT_EQ(Choose("hs_wall_jump", kActMove), jumpChoice(kActMove, 0)) << "with a weapon";
    m_pHero->EquipWeapon(-1, true, false, false);
}

TEST_F(HeroSpecialHandlersTest, TheFrenzyNeedsAFullStatsValueAndTheLungeWaitsBeforeItMoves)
{
    ASSERT_STREQ(m_pHero->GetStatRecord()->GetPowerName(0), "power_lunge");
    IStatsData* stats = m_pHero->GetStatRecord()->m_pStats;
    ASSERT_NE(stats, nullptr);
    Play(m_pHero, "hs_power_lunge_frenzy");
    // 0.99 stands just under the threshold: only a completely full value opens the special chain.
    for (float value : {0.0f, 0.99f, 1.0f})
    {
        stats->SetRageFraction(value);
        const std::string choice = Choose("hs_power_lunge_frenzy", kActPower, kActAttack);
        // Below full, only hs_together is ruled out; the attack chain may still answer, so the
        // other result is not fixed.
        EXPECT_EQ(choice == "=hs_together", value >= 1.0f) << value << " " << choice;
    }
    // The stats value is still 1.0 from the last pass, so the refusal comes from the missing press
    // alone.
    EXPECT_NE(Choose("hs_power_lunge_frenzy", kActPower), "=hs_together") << "the power only held";

    // The lunge stands still for 0.4 s, then rushes.
    Play(m_pHero, "hs_lunge");
    const SActorControl control = Control(0, 0);
    m_pHero->SetVelocity({0.0f, 0.0f, 0.0f});
    // 0.3 s is inside the 0.4 s wait. The further 0.15 s below brings the total to 0.45 s, just
    // past it.
    ASSERT_TRUE(RunFor(0.3f));
    Handler("hs_lunge")->Update(m_pHero, &control);
    EXPECT_FLOAT_EQ(m_pHero->GetVelocity().x, 0.0f);
    ASSERT_TRUE(RunFor(0.15f));
    Handler("hs_lunge")->Update(m_pHero, &control);
    EXPECT_FLOAT_EQ(m_pHero->GetVelocity().x, CCHLunge::kSpeed);
}

TEST_F(HeroSpecialHandlersTest, TheMovingBoltOnsDriveForwardAndTheSlingStopsOnWhatItTouches)
{
    Play(m_pHero, "hs_power_lunge_bolts");
    // A falling speed with no forward speed, to show that Update sets the forward part and leaves
    // the vertical part alone.
    m_pHero->SetVelocity({0.0f, 0.0f, -30.0f});
    const SActorControl control = Control(0, 0);
    Handler("hs_power_lunge_bolts")->Update(m_pHero, &control);
    EXPECT_FLOAT_EQ(m_pHero->GetVelocity().x, CCHVaskelMovingBoltOns::kSpeed);
    EXPECT_FLOAT_EQ(m_pHero->GetVelocity().z, -30.0f);
    // Both buttons are only held and none is pressed, yet the chain is taken, unlike the frenzy,
    // which needs the press.
    EXPECT_EQ(Choose("hs_power_lunge_bolts", kActPower | kActAttack), "=hs_together");
    EXPECT_NE(Choose("hs_power_lunge_bolts"), "=hs_together");

    CActor* grunt = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(grunt, nullptr);
    grunt->CancelThink();
    CTestDef boxDef("hs_box", {{"health", "40"}, {"team", "none"}});
    CPhysicalEntity* box =
        AsPhysicalEntity(CreateEntityByClassName("physent", "hs_wreck", &boxDef, {0.0f, -300.0f, 0.0f}, {}));
    ASSERT_NE(box, nullptr);
    // At zero health the box still has a handle to touch with, but the sling must pass it by as if
    // nothing were there.
    box->SetHealth(0.0f, false);
    const struct
    {
        const char* m_pszCase;
        uint32_t m_uOther;
        const char* m_pszExpected;
    } cases[] = {
        {"nothing", 0, "hs_sling"},
        {"a wrecked object", box->GetHandle(), "hs_sling"},
        {"an actor", grunt->GetHandle(), "hs_together"},
    };
    for (const auto& c : cases)
    {
        Play(m_pHero, "hs_sling");
        // The bit must be set as soon as the node is played, before any touch.
        EXPECT_TRUE(m_pHero->GetCombatState()->m_uKnockState & 0x02) << "the knockback motion is off";
        // The touch is delivered by hand and changes the node at once, so the current node is read
        // instead of a next node. Each row replays hs_sling because the actor row leaves it.
        Handler("hs_sling")->OnTouch(m_pHero, c.m_uOther, nullptr);
        EXPECT_EQ(Name(m_pHero->GetCurrentNode()), c.m_pszExpected) << c.m_pszCase;
    }
}
