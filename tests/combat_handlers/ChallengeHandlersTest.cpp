// The button-tap challenge, climbing, the spinning top, the stick press, the repeat attack
// and the twirl loops on a demo hero playing a small test style, with the handlers called
// the way the actor's think calls them.
#include <cmath>
#include <string>
#include <vector>

#include "game/SharedConstants.h"
#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "collision/CollisionHit.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/ButtonTapHandler.h"
#include "combat/handlers/ClimbingHandler.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/handlers/StickHandlers.h"
#include "combat/nodes/FightStyle.h"
#include "core/MathUtils.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "entities/kinds/Percent16.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The win and fail events heal by amounts that tell them apart.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="mv_idle" noncombat="true" lockchaining="false"/>
  <FightMove Name="mv_failed"/>
  <FightMove Name="mv_tap" Handler="ch_button_tap_sequence" animenum="ea_idle1">
    <trigger name="tap_won" type="ce_heal" amount="1" tag="200" time="-1"/>
    <trigger name="tap_lost" type="ce_heal" amount="10" tag="100" time="-1"/>
    <chain action="idle" result="mv_idle"/>
    <chain action="special" result="mv_failed"/>
  </FightMove>
  <FightMove Name="mv_climb" Handler="ch_climbing" animenum="ea_idle1">
    <chain action="special" result="mv_over"/>
    <chain action="special2" result="mv_letgo"/>
    <chain action="advance" result="mv_up"/>
    <chain action="retreat" result="mv_down"/>
    <chain action="strafeleft" result="mv_left"/>
    <chain action="straferight" result="mv_right"/>
  </FightMove>
  <FightMove Name="mv_over"/>
  <FightMove Name="jump"/>
  <FightMove Name="mv_letgo"/>
  <FightMove Name="mv_up"/>
  <FightMove Name="mv_down"/>
  <FightMove Name="mv_left"/>
  <FightMove Name="mv_right"/>
  <FightMove Name="mv_top" Handler="ch_morwick_spinning_top" animenum="ea_idle1">
    <chain action="special" result="mv_idle"/>
  </FightMove>
  <FightMove Name="mv_stick" Handler="ch_pellora_stick" animenum="ea_attack_light1" lockchaining="false">
    <chain action="idle" result="mv_idle"/>
    <chain action="special" result="mv_forward"/>
    <chain action="special2" result="mv_back"/>
  </FightMove>
  <FightMove Name="mv_forward"/>
  <FightMove Name="mv_back"/>
  <FightMove Name="power_lunge_again" Handler="ch_repeat_attack" animenum="ea_idle1">
    <trigger name="again" type="ce_heal" amount="1" tag="100" time="-1"/>
  </FightMove>
  <FightMove Name="mv_twirl" Handler="ch_twirl_stick_loop" animenum="ea_idle1">
    <chain action="idle" result="mv_idle"/>
  </FightMove>
</FightingStyle>)";

constexpr float kStep = 1.0f / 60.0f;

// A record in the 16-bit time code: times in seconds, steps of {button, window}.
struct SStep
{
    uint32_t m_uButton;
    float m_fStart, m_fEnd;
};
SButtonSequence Record(uint32_t type, float start, float win, float fail, float rate,
                       std::vector<SStep> steps, uint8_t flags = 0)
{
    SButtonSequence record;
    record.m_uType = type;
    record.m_uStartTime = PackPercent16(start);
    record.m_uWinTime = PackPercent16(win);
    record.m_uFailTime = PackPercent16(fail);
    record.m_uSequenceTime = PackPercent16(rate);
    record.m_uFlags = flags;
    for (size_t i = 0; i < steps.size() && i < 5; ++i)
        record.m_aButtons[i] = {steps[i].m_uButton, PackPercent16(steps[i].m_fStart),
                                PackPercent16(steps[i].m_fEnd)};
    return record;
}

// The rectangles of button 4's prompt glyphs (plain, released, pressed) queued on the
// HUD's glyph sheet; the first call makes the sheets so that prompts have somewhere to go.
int32_t AttackPromptGlyphs()
{
    SHudSheets& sheets = GetHud().GetSheets();
    if (!(sheets.flags & SHudSheets::kLoaded)) LoadHudTextures(sheets, nullptr, false);
    int32_t n = 0;
    for (int32_t i = 0; const SProcRect* rect = sheets.lists[1].GetRect(i); ++i)
        n += rect->coordIndex == 34 || rect->coordIndex == 38 || rect->coordIndex == 39;
    return n;
}

class ChallengeHandlersTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_challenges", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pActor = Hero();
        ASSERT_NE(m_pActor, nullptr);
        ASSERT_TRUE(RunFor(1.0f));
        g_buttonTapData.Clear();
        g_twirlStateData.Clear();
        Play("mv_idle");
    }
    void TearDown() override
    {
        g_buttonTapData.Clear();
        ActorTest::TearDown();
    }
    CActor* Hero()
    {
        CActor* actor = Spawn({{"character", "tavi"}});
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetAiControlled(false);
        EXPECT_TRUE(RunFor(0.2f));
        EXPECT_TRUE(actor->SetOverrideStyle(m_pStyle, true));
        return actor;
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    void Play(const char* name)
    {
        m_pActor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        ASSERT_EQ(m_pActor->GetCurrentNode(), Node(name)) << name << " not " << Current();
    }
    static std::string Name(const CCombatNode* node) { return node ? node->GetName()->c_str() : ""; }
    std::string Current() const { return Name(m_pActor->GetCurrentNode()); }
    std::string Next() const { return Name(m_pActor->GetNextNode()); }
    static SActorControl Control(uint32_t held = 0, uint32_t pressed = 0, SVec3 move = {0, 0, 0},
                                 float stick = 0)
    {
        SActorControl control;
        control.m_uHeld = held;
        control.m_uPressed = pressed;
        control.m_vMoveDir = move;
        control.m_fStick = stick;
        control.m_fDt = kStep;
        return control;
    }
    std::string Choose(const char* handler, const SActorControl& control)
    {
        SActorControl copy = control;
        const bool chose = GetCombatNodeHandler(handler)->ChooseNextNode(m_pActor, &copy);
        return chose ? "=" + Next() : "no";
    }

    // --- The tap challenge.
    CCHButtonTapSequence* Tap()
    {
        return static_cast<CCHButtonTapSequence*>(GetCombatNodeHandler("ch_button_tap_sequence"));
    }
    // Starts the challenge node with the record; the actor is low on health so that the
    // outcome events show in it (1 for a win, 10 for a loss).
    CButtonTapData* StartTap(const SButtonSequence& record)
    {
        m_record = record;
        m_pActor->SetHealth(20.0f);
        Play("mv_tap");
        CButtonTapData* data = g_buttonTapData.Find(m_pActor->GetHandle());
        EXPECT_NE(data, nullptr);
        if (!data) return nullptr;
        data->pRecord = &m_record;
        data->fMeter = UnpackPercent16(m_record.m_uSequenceTime);
        return data;
    }
    // One think: the handler's choice, then its update; false once the node is left or
    // the handler chose.
    bool Think(const SActorControl& control)
    {
        SActorControl copy = control;
        m_pActor->SetNextNode(nullptr);
        GetHud().GetSheets().ClearLists();
        const bool chose = Tap()->ChooseNextNode(m_pActor, &copy);
        if (Current() == "mv_tap") Tap()->Update(m_pActor, &copy);
        // The frame takes what the update drew: the prompt glyphs are counted before it.
        m_iPromptGlyphs += AttackPromptGlyphs();
        EXPECT_TRUE(RunFor(kStep));
        return !chose && Current() == "mv_tap";
    }
    float Healed() const { return m_pActor->GetHealth() - 20.0f; }

    SButtonSequence m_record;
    CFightStyle* m_pStyle = nullptr;
    CActor* m_pActor = nullptr;
    int32_t m_iPromptGlyphs = 0;
};
} // namespace

TEST_F(ChallengeHandlersTest, TheNeededTapRateAndTheMeter)
{
    struct SCase
    {
        float m_fRate;
        uint32_t m_uDifficulty;
        int32_t m_iMight;
        bool m_bNoMight;
        float m_fProgress, m_fNeed;
    };
    const SCase cases[] = {
        {3.5f, 0, 0, false, 0.0f, 2.975f * 0.5f}, {3.5f, 0, 0, false, 1.0f, 5.475f},
        {3.5f, 2, 1, false, 1.0f, 4.775f},        {3.5f, 2, 1, true, 1.0f, 7.05f},
        {3.5f, 1, 0, false, 0.5f, 3.875f},        {0.0f, 1, 0, false, 0.0f, 0.01f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(NeededTapRate(c.m_fRate, c.m_uDifficulty, c.m_iMight, c.m_bNoMight, c.m_fProgress),
                    c.m_fNeed, 1e-4f)
            << c.m_fRate << " " << c.m_uDifficulty << " " << c.m_fProgress;
    // Taps 0.005 s apart count as 0.01 s; the meter keeps a twentieth of itself and never
    // goes above twice the need.
    EXPECT_FLOAT_EQ(TapMeterAfterTap(0.0f, 0.005f, 1000.0f), 500.0f);
    EXPECT_FLOAT_EQ(TapMeterAfterTap(20.0f, 0.5f, 1000.0f), 11.0f);
    EXPECT_FLOAT_EQ(TapMeterAfterTap(0.0f, 0.1f, 5.475f), 10.95f);
}

TEST_F(ChallengeHandlersTest, AHoldPlaysBackwardWhenReleasedAndFailsAtTheFailTime)
{
    CButtonTapData* data = StartTap(Record(SButtonSequence::kHold, 0.3f, 1.8f, 0.2f, 0.0f, {{4, 0, 0}}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Tap()->GetPromptKind(m_pActor), int32_t(SButtonSequence::kHold));
    const SActorControl held = Control(kActAttack);
    for (int32_t i = 0; i < 40 && Think(held); ++i)
    {
    }
    ASSERT_TRUE(data->uFlags & CButtonTapData::kStarted);
    EXPECT_FLOAT_EQ(m_pActor->GetAnimRate(), 1.0f);
    // Let go: the animation runs back at -2 until it reaches the fail time.
    Think(Control());
    EXPECT_FLOAT_EQ(m_pActor->GetAnimRate(), -2.0f);
    int32_t thinks = 0;
    while (Think(Control()) && thinks < 120)
        ++thinks;
    EXPECT_LT(thinks, 120);
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FLOAT_EQ(Healed(), 10.0f) << "the fail event, not the win";
    EXPECT_EQ(Current(), "mv_failed") << "the special chain";
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), 7);
}

TEST_F(ChallengeHandlersTest, ATapChallengeWonByTapping)
{
    CButtonTapData* data = StartTap(Record(SButtonSequence::kTap, 0.3f, 1.5f, 0.1f, 3.5f, {{4, 0, 0}}));
    ASSERT_NE(data, nullptr);
    m_iPromptGlyphs = 0;
    // A tap every fifth of a second keeps the meter above the need.
    for (int32_t i = 0; i < 200 && Think(Control(0, i % 12 == 0 ? uint32_t(kActAttack) : 0u)); ++i)
        ASSERT_TRUE(std::isfinite(data->fRatio));
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FLOAT_EQ(Healed(), 1.0f) << "the win event";
    EXPECT_GT(m_iPromptGlyphs, 0) << "the ATTACK prompt is drawn over the hero";

    // A stored rate that reads 0 needs 0.01: no undefined ratio or play rate.
    data = StartTap(Record(SButtonSequence::kTap, 0.3f, 1.5f, 0.1f, 0.0f, {{4, 0, 0}}));
    for (int32_t i = 0; i < 40 && Think(Control(0, i % 5 == 0 ? uint32_t(kActAttack) : 0u)); ++i)
    {
        ASSERT_TRUE(std::isfinite(data->fRatio));
        ASSERT_TRUE(std::isfinite(m_pActor->GetAnimRate()));
    }
}

TEST_F(ChallengeHandlersTest, TheCentreHintHasNoTimeLimitAndNoPrompt)
{
    CButtonTapData* data = StartTap(
        Record(SButtonSequence::kLoop, 0.3f, 1.5f, 0.1f, 3.5f, {{5, 0, 0}}, SButtonSequence::kCentreHint));
    ASSERT_NE(data, nullptr);
    // Entered long ago: without the centre hint the time limit would fail it at once.
    data->fStartTime = GetGameTime() - 100.0f;
    m_iPromptGlyphs = 0;
    const int32_t hints = GetHud().GetLastEventId();
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(Think(Control()));
    EXPECT_FALSE(data->uFlags & CButtonTapData::kDone);
    EXPECT_EQ(m_iPromptGlyphs, 0) << "no prompt";
    EXPECT_EQ(GetHud().GetLastEventId(), hints + 10);

    // Without it the limit ((win - start) x rate, at least 5 s) fails it.
    data = StartTap(Record(SButtonSequence::kLoop, 0.3f, 1.5f, 0.1f, 3.5f, {{5, 0, 0}}));
    data->fStartTime = GetGameTime() - 100.0f;
    EXPECT_FALSE(Think(Control()));
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
}

TEST_F(ChallengeHandlersTest, ASequenceOfFiveStepsWithItsWindows)
{
    // Five steps of 0.3 s each; the fourth asks for a random face button.
    CButtonTapData* data = StartTap(
        Record(SButtonSequence::kSequence, 0.0f, 1.9f, 0.0f, 0.0f,
               {{4, 0.1f, 0.4f}, {5, 0.4f, 0.7f}, {8, 0.7f, 1.0f}, {12, 1.0f, 1.3f}, {6, 1.3f, 1.6f}}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Tap()->GetPromptKind(m_pActor), 3);
    // A press before the first window opens is dropped.
    m_pActor->SetBufferedPresses(kActAttack);
    EXPECT_TRUE(Think(Control(0, kActAttack)));
    EXPECT_EQ(m_pActor->GetBufferedPresses(), 0u);
    EXPECT_EQ(data->uFlags & CButtonTapData::kStepMask, 0);
    uint32_t random = 30;
    for (int32_t step = 0; step < 5; ++step)
    {
        const float opens = 0.1f + 0.3f * float(step) + 0.05f;
        while (m_pActor->GetAnimTimeLooped(true) < opens)
            ASSERT_TRUE(Think(Control()));
        uint32_t button = m_record.m_aButtons[step].m_uAction;
        if (button == 12)
        {
            button = data->uButton;
            ASSERT_TRUE(button == 4 || button == 5 || button == 6 || button == 8) << button;
            random = button;
            ASSERT_TRUE(Think(Control()));
            EXPECT_EQ(data->uButton, random) << "the same button until it is passed";
        }
        const int32_t accepted = GetMenuMgr().GetUISoundCount();
        ASSERT_TRUE(Think(Control(0, 1u << button))) << step;
        EXPECT_EQ(data->uFlags & CButtonTapData::kStepMask, step + 1);
        EXPECT_EQ(GetMenuMgr().GetLastUISound(), 6);
        EXPECT_GT(GetMenuMgr().GetUISoundCount(), accepted);
    }
    EXPECT_NE(random, 30u);
    // Past the fifth step there is no step button: the sequence is won at the win time.
    int32_t thinks = 0;
    while (Think(Control()) && thinks < 60)
        ++thinks;
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FLOAT_EQ(Healed(), 1.0f);
    EXPECT_EQ(Tap()->GetPromptKind(m_pActor), 3);

    // A wrong face button inside a window fails.
    data = StartTap(Record(SButtonSequence::kSequence, 0.0f, 1.9f, 0.0f, 0.0f, {{4, 0.1f, 0.6f}}));
    while (m_pActor->GetAnimTimeLooped(true) < 0.2f)
        ASSERT_TRUE(Think(Control()));
    EXPECT_FALSE(Think(Control(0, kActSmash)));
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FLOAT_EQ(Healed(), 10.0f);
}

TEST_F(ChallengeHandlersTest, APartnerWhoDiesWinsTheChallenge)
{
    CActor* partner = Hero();
    ASSERT_NE(partner, nullptr);
    m_pActor->SetVictim(partner->GetHandle());
    CButtonTapData* data = StartTap(Record(SButtonSequence::kHold, 0.3f, 1.8f, 0.2f, 0.0f, {{4, 0, 0}}));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->uFlags & CButtonTapData::kHasPartner);
    for (int32_t i = 0; i < 40 && Think(Control(kActAttack)); ++i)
    {
    }
    ASSERT_TRUE(data->uFlags & CButtonTapData::kStarted);
    partner->SetHealth(0.0f);
    SActorControl control = Control(kActAttack);
    m_pActor->SetNextNode(nullptr);
    EXPECT_TRUE(Tap()->ChooseNextNode(m_pActor, &control));
    EXPECT_EQ(Next(), "mv_idle");
    EXPECT_EQ(control.m_uPlayFlags & 12u, 12u);
    EXPECT_FLOAT_EQ(Healed(), 1.0f) << "event 200";

    // No entry, no record: kind 7; an actor not entered has no entry.
    g_buttonTapData.Clear();
    EXPECT_EQ(Tap()->GetPromptKind(m_pActor), 7);
    EXPECT_EQ(Tap()->GetPromptKind(partner), 7);
}

TEST_F(ChallengeHandlersTest, ClimbingAtTheWall)
{
    // The stone wall of the demo zone spans x 700..720 and stands 120 high; the climber
    // hangs against it facing east, its box 15 across and 70 high. Its probes reach 30
    // ahead, the upper one from 70 above its feet, the lower one from 45.
    m_pActor->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    Play("mv_climb");
    const auto at = [&](float z) { m_pActor->TeleportTo({688.0f, -760.0f, z}, {0.0f, 0.0f, 0.0f}); };
    const SVec3 up = {1.0f, 0.0f, 0.0f}, left = {0.0f, 1.0f, 0.0f}, right = {0.0f, -1.0f, 0.0f};
    CActor* attacker = Hero();
    ASSERT_NE(attacker, nullptr);
    struct SCase
    {
        const char* m_pszWhat;
        float m_fZ;
        bool m_bHitRecently, m_bAi;
        uint32_t m_uPressed;
        SVec3 m_vMove;
        float m_fStick;
        const char* m_pszChoice;
    };
    const SCase cases[] = {
        {"low on the wall: stick up climbs", 0.0f, false, false, 0, up, 1.0f, "=mv_up"},
        {"stick down climbs down", 0.0f, false, false, 0, {-1, 0, 0}, 1.0f, "=mv_down"},
        {"a stick of exactly 0.3 is ignored", 0.0f, false, false, 0, up, 0.3f, "no"},
        {"GUARD lets go", 0.0f, false, false, kActGuard, up, 1.0f, "=mv_letgo"},
        {"an AI climber lets go", 0.0f, false, true, 0, {0, 0, 0}, 0.0f, "=mv_letgo"},
        {"sideways along the wall", 0.0f, false, false, 0, left, 1.0f, "=mv_left"},
        {"and the other way", 0.0f, false, false, 0, right, 1.0f, "=mv_right"},
        {"at the ledge it climbs over, stick up or not", 60.0f, false, false, 0, up, 1.0f, "=mv_over"},
        {"at the ledge, hit a moment ago, it lets go", 60.0f, true, false, 0, {0, 0, 0}, 0.0f, "=mv_letgo"},
    };
    for (const SCase& c : cases)
    {
        at(c.m_fZ);
        m_pActor->SetAiControlled(c.m_bAi);
        if (c.m_bHitRecently) attacker->SetVictim(m_pActor->GetHandle());
        EXPECT_EQ(Choose("ch_climbing", Control(0, c.m_uPressed, c.m_vMove, c.m_fStick)), c.m_pszChoice)
            << c.m_pszWhat;
        if (c.m_fZ > 0.0f)
        {
            EXPECT_FLOAT_EQ(m_pActor->GetOrigin().z, c.m_fZ) << "no climbing move at the ledge";
        }
        m_pActor->SetAiControlled(false);
    }
    ASSERT_TRUE(RunFor(1.1f));

    // A sideways move of 40 units a second stops where the sweep is blocked.
    SetActorSweep(
        [](CActor*, const SVec3&, const SVec3& move, SVec3& reachable)
        {
            reachable = {move.x * 0.25f, move.y * 0.25f, move.z * 0.25f};
            return true;
        });
    at(0.0f);
    const SVec3 before = m_pActor->GetOrigin();
    EXPECT_EQ(Choose("ch_climbing", Control(0, 0, left, 1.0f)), "=mv_left");
    EXPECT_NEAR(m_pActor->GetOrigin().y - before.y, 0.25f * kClimbSideSpeed * GetGame()->GetFrameTime(),
                1e-3f);
    EXPECT_GT(m_pActor->GetOrigin().y, before.y);
    SetActorSweep(nullptr);

    // In the "pitfall" mode the climber never climbs over; at the top a side push lets go
    // into the jump.
    // Actors there face only along y: the climber hangs on the wall's south face.
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    const auto south = [&] { m_pActor->TeleportTo({710.0f, -836.0f, 60.0f}, {0.0f, 0.0f, 1.5707964f}); };
    south();
    EXPECT_EQ(Choose("ch_climbing", Control()), "no");
    south();
    EXPECT_EQ(Choose("ch_climbing", Control(0, 0, {-1.0f, 0.0f, 0.0f}, 1.0f)), "=jump");
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, kClimbLetGoVelocity);
    GetGameObject().SetSpecialMode(0);
    Play("mv_climb");

    // Away from any wall a sideways request changes the node but does not move.
    m_pActor->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunFor(0.05f)) << "the model takes the facing";
    const SVec3 open = m_pActor->GetOrigin();
    EXPECT_EQ(Choose("ch_climbing", Control(0, 0, left, 1.0f)), "=mv_left");
    EXPECT_FLOAT_EQ(m_pActor->GetOrigin().y, open.y);
    // Letting go: the jump, gravity and pushing back, up at 200.
    m_pActor->SetEntityFlag(2, true);
    m_pActor->SetEntityFlag(3, true);
    LeaveClimb(m_pActor);
    EXPECT_FALSE(m_pActor->TestFlag(2));
    EXPECT_FALSE(m_pActor->TestFlag(3));
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, kClimbLetGoVelocity);
}

TEST_F(ChallengeHandlersTest, TheSpinningTopBouncesAndCreditsItsHolder)
{
    CCombatNodeHandler* top = GetCombatNodeHandler("ch_morwick_spinning_top");
    // A still top takes the heading (1, 0, 0).
    m_pActor->SetVelocity({0.0f, 0.0f, -3.0f});
    SetSpinHeading(m_pActor, m_pActor->GetVelocity());
    EXPECT_NEAR(m_pActor->GetVelocity().x, kSpinTopSpeed, 1e-3f);
    EXPECT_NEAR(m_pActor->GetVelocity().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, -3.0f);

    // The holder gets the credit; an invalid holder link gives no attacker.
    CActor* holder = Hero();
    ASSERT_NE(holder, nullptr);
    const struct
    {
        uint32_t m_uHolder, m_uAttacker;
    } credits[] = {{holder->GetHandle(), holder->GetHandle()}, {0xDEAD0001u, 0u}};
    for (const auto& c : credits)
    {
        Play("mv_stick");
        m_pActor->SetOwner(c.m_uHolder);
        m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
        Play("mv_top");
        EXPECT_EQ(m_pActor->GetTouchAttack().m_attack.hAttacker, c.m_uAttacker);
        EXPECT_NEAR(m_pActor->GetVelocity().x, -kSpinTopSpeed, 1e-2f) << "away from its facing";
    }
    m_pActor->SetOwner(0);
    top->Update(m_pActor, nullptr);
    const STouchAttack& touch = m_pActor->GetTouchAttack();
    float high = 0.0f;
    GetValues().GetByIndex(1, &high);
    EXPECT_FLOAT_EQ(touch.m_attack.fDamage, high);
    EXPECT_EQ(touch.m_attack.sKnockback, 500);
    EXPECT_EQ(touch.m_attack.uDamageMods, 0x21000u);
    EXPECT_FLOAT_EQ(touch.m_fExpiry, GetGameTime() + 0.5f);

    // Head-on it reverses; at 45 degrees it turns by 90.
    const float r = std::sqrt(0.5f);
    const struct
    {
        SVec3 m_vNormal;
        SVec3 m_vHeading;
    } touches[] = {{{-1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}, {{-r, -r, 0.0f}, {0.0f, -1.0f, 0.0f}}};
    for (const auto& c : touches)
    {
        m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
        SCollisionHit hit = {};
        hit.m_vNormal = c.m_vNormal;
        top->OnTouch(m_pActor, 0, &hit);
        const SVec3 facing = AnglesToDirection(m_pActor->GetAngles());
        EXPECT_NEAR(facing.x, c.m_vHeading.x, 1e-4f);
        EXPECT_NEAR(facing.y, c.m_vHeading.y, 1e-4f);
    }
    // After 2.5 s it moves on to "special".
    m_pActor->SetNodeEntryTime(GetGameTime() - 2.5f);
    top->Update(m_pActor, nullptr);
    EXPECT_EQ(Current(), "mv_idle");
}

TEST_F(ChallengeHandlersTest, TheStickPressAndTheRepeatAttack)
{
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    // The stick press: past its animation the base rule ends in idle, which the stick
    // turns forward or back.
    const struct
    {
        SVec3 m_vMove;
        float m_fStick;
        const char* m_pszChoice;
    } presses[] = {
        {{1.0f, 0.0f, 0.0f}, 0.3f, "=mv_idle"},
        {{0.8f, 0.6f, 0.0f}, 1.0f, "=mv_forward"},
        {{-0.8f, 0.6f, 0.0f}, 1.0f, "=mv_back"},
        {{0.6f, 0.8f, 0.0f}, 1.0f, "=mv_idle"},
    };
    for (const auto& c : presses)
    {
        Play("mv_stick");
        ASSERT_TRUE(RunFor(1.1f));
        EXPECT_EQ(Choose("ch_pellora_stick", Control(0, 0, c.m_vMove, c.m_fStick)), c.m_pszChoice)
            << c.m_vMove.x;
    }

    // Two presses of the power within 0.1 s: one fresh combat tick; the second is buffered.
    CCombatNodeHandler* repeat = GetCombatNodeHandler("ch_repeat_attack");
    Play("power_lunge_again");
    m_pActor->SetNodeEntryTime(GetGameTime() - 1.0f);
    m_pActor->SetHealth(20.0f);
    SActorControl press = Control(kActPower, kActAttack);
    ASSERT_TRUE(CCombatNodeHandler::IsSamePowerPressedNow(m_pActor, &press)) << "the power's button";
    const uint32_t before = m_pActor->GetNodeAttackId();
    repeat->ChooseNextNode(m_pActor, &press);
    const uint32_t first = m_pActor->GetNodeAttackId();
    EXPECT_NE(first, before);
    EXPECT_FLOAT_EQ(m_pActor->GetNodeEntryTime(), GetGameTime() + kRepeatAttackInterval);
    EXPECT_FLOAT_EQ(Healed(), 1.0f) << "the tag-100 event";
    ASSERT_TRUE(RunFor(0.05f));
    SActorControl again = Control(kActPower, kActAttack);
    m_pActor->SetBufferedPresses(0);
    repeat->ChooseNextNode(m_pActor, &again);
    EXPECT_EQ(m_pActor->GetNodeAttackId(), first) << "within 0.1 s";
    EXPECT_NE(m_pActor->GetBufferedPresses() & kActAttack, 0u);
    EXPECT_FLOAT_EQ(Healed(), 1.0f) << "fired once";
}

TEST_F(ChallengeHandlersTest, TwirlLoops)
{
    // The shared step: first deflection is a move with a cross product of 0, accepted by
    // both senses; a turn against the sense ends it; a still stick ends it past 0.5 s.
    struct SCase
    {
        bool m_bClockwise;
        std::vector<SVec3> m_sticks;
        bool m_bLast;
    };
    const float r = std::sqrt(0.5f);
    const SCase cases[] = {
        {false, {{1, 0, 0}}, true},
        {true, {{1, 0, 0}}, true},
        {false, {{1, 0, 0}, {-1, 0, 0}}, true},
        {true, {{1, 0, 0}, {-1, 0, 0}}, true},
        {false, {{1, 0, 0}, {r, r, 0}}, true},
        {false, {{1, 0, 0}, {r, -r, 0}}, false},
        {true, {{1, 0, 0}, {r, -r, 0}}, true},
        {true, {{1, 0, 0}, {r, r, 0}}, false},
        {false, {{0.4f, 0, 0}}, false},
    };
    for (const SCase& c : cases)
    {
        CTwirlStateData record;
        bool last = false;
        for (const SVec3& stick : c.m_sticks)
            last = UpdateTwirlState(record, Control(0, 0, stick, 1.0f), c.m_bClockwise);
        EXPECT_EQ(last, c.m_bLast) << c.m_bClockwise << " " << c.m_sticks.size();
    }
    CTwirlStateData still;
    SActorControl held = Control(0, 0, {1, 0, 0}, 1.0f);
    held.m_fDt = 0.1f;
    int32_t thinks = 0;
    while (UpdateTwirlState(still, held, false) && thinks < 20)
        ++thinks;
    EXPECT_EQ(thinks, 6) << "the first think moves, five more add 0.5 s, the sixth passes it";

    // The handler: a stick below half deflection ends the loop in "idle" at once and drops
    // the record.
    Play("mv_twirl");
    Choose("ch_twirl_stick_loop", Control(0, 0, {1, 0, 0}, 1.0f));
    ASSERT_EQ(g_twirlStateData.GetCount(), 1) << "the loop goes on through the base rule";
    EXPECT_FLOAT_EQ(g_twirlStateData.Find(m_pActor->GetHandle())->fPreviousX, 1.0f);
    EXPECT_EQ(Choose("ch_twirl_stick_loop", Control(0, 0, {0.3f, 0, 0}, 0.3f)), "=mv_idle");
    EXPECT_EQ(g_twirlStateData.GetCount(), 0);
    // A fifth twirler takes the least recently used record, which starts afresh.
    for (uint32_t actor = 901; actor <= 905; ++actor)
    {
        ASSERT_TRUE(RunFor(0.02f));
        g_twirlStateData.Get(actor)->fStillTime = 0.3f;
    }
    EXPECT_EQ(g_twirlStateData.GetCount(), 4);
    EXPECT_FLOAT_EQ(g_twirlStateData.Get(901)->fStillTime, 0.0f);
    g_twirlStateData.Clear();
}
