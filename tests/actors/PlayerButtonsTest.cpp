// The team buttons of a player, pressed on player 0's null gamepad and read by the game
// frame's player step: team orders under PANIC, hero switches, power slots, regroup and
// revival.
#include "actors/ActorTestSupport.h"
#include "actors/ActorPlayerControl.h"
#include "actors/PlayerButtons.h"
#include "ai/IAI.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "collision/PathGrid.h"
#include "game/camera/Camera.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/hud/Hud.h"

namespace
{
// The pad signals of the actions (the PC button table).
constexpr uint32_t kSigAttack = 5, kSigPower = 11, kSigBlock = 8, kSigPanic = 9;
constexpr uint32_t kSigUp = 0, kSigDown = 1, kSigLeft = 2, kSigRight = 3;

class PlayerButtonsTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        GetInput().SetControllerCount(1);
        m_pPad = Gap::Display::igGetNullInputBackend().getPad(0);
        ASSERT_NE(m_pPad, nullptr);
        CGame& game = GetGameObject();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        m_pMate = game.CreateHero("odo", 1);
        ASSERT_TRUE(m_pHero && m_pMate);
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pMate->TeleportTo({80.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        // The team-mate keeps its slot under the AI, as the party's other heroes do.
        m_pMate->SetAiControlled(true);
        ASSERT_TRUE(RunFor(0.2f));
        ASSERT_EQ(GetPlayerSlotActor(0), m_pHero);
    }
    void TearDown() override
    {
        for (uint32_t signal = 0; signal < 20; ++signal)
            m_pPad->setSignal(signal, 0.0f);
        ActorTest::TearDown();
    }
    // Sets the signals, then one frame.
    void Press(std::initializer_list<uint32_t> on, std::initializer_list<uint32_t> off = {})
    {
        for (uint32_t s : on)
            m_pPad->setSignal(s, 1.0f);
        for (uint32_t s : off)
            m_pPad->setSignal(s, 0.0f);
        ASSERT_TRUE(Frame());
    }
    Gap::Display::igInputDevice* m_pPad = nullptr;
    CActor* m_pHero = nullptr;
    CActor* m_pMate = nullptr;
};
} // namespace

TEST_F(PlayerButtonsTest, PanicOrdersTheTeamOnceASecondAndThinksEveryFrame)
{
    CHud& hud = GetHud();
    Press({kSigPanic});
    const int32_t thinks = GetPlayerButtonThinks(0);
    Press({kSigLeft});
    // The per-frame think of PANIC and the order's think of team slot 2.
    EXPECT_EQ(GetPlayerButtonThinks(0), thinks + 2);
    const float cooldown = GetTeamOrderCooldown(0);
    EXPECT_NEAR(cooldown, GameSeconds() + 1.0f, 0.1f);
    Press({}, {kSigLeft});
    // An order shows in the hero frames: the hero's record takes it and the time.
    SHudHeroRecord& frame = hud.GetFrames().heroes[0];
    frame.command = 0;
    frame.commandTime = -1.0f;
    const struct
    {
        const char* m_sWhat;
        uint32_t m_uSignal;
        int32_t m_iThinks, m_iOrders;
    } kCases[] = {
        {"slot 2 again within the second: PANIC's own think only", kSigLeft, 1, 0},
        {"slot 0 within the second: no order", kSigUp, 1, 0},
    };
    for (const auto& c : kCases)
    {
        const int32_t before = GetPlayerButtonThinks(0);
        Press({c.m_uSignal});
        EXPECT_EQ(GetPlayerButtonThinks(0) - before, c.m_iThinks) << c.m_sWhat;
        EXPECT_EQ(frame.commandTime != -1.0f ? 1 : 0, c.m_iOrders) << c.m_sWhat;
        EXPECT_FLOAT_EQ(GetTeamOrderCooldown(0), cooldown) << c.m_sWhat;
        Press({}, {c.m_uSignal});
    }
    // After the second, team slot 0 orders code 3 and shows it (3 + 3).
    ASSERT_TRUE(RunFor(1.0f));
    Press({kSigUp});
    EXPECT_FLOAT_EQ(frame.commandTime, GameSeconds());
    EXPECT_EQ(frame.command, 6);
    EXPECT_EQ(m_pHero->GetPlayerIndex(), 0);
    uint8_t order = 0;
    if (GetAi().GetTeamOrderFlag(m_pHero, order))
    {
        EXPECT_EQ(order, 3u);
    }
    Press({}, {kSigUp, kSigPanic});
}

TEST_F(PlayerButtonsTest, TheDpadSwitchesOnlyToALivingAiTeamMate)
{
    const struct
    {
        const char* m_sWhat;
        bool m_bMateDead, m_bMatePlayer, m_bTwoButtons, m_bSwitches;
    } kCases[] = {
        {"two d-pad actions do nothing", false, false, true, false},
        {"a dead team-mate", true, false, false, false},
        {"a team-mate another player controls", false, true, false, false},
        {"a living AI team-mate", false, false, false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_sWhat);
        m_pMate->SetHealth(c.m_bMateDead ? 0.0f : m_pMate->GetMaxHealth());
        m_pMate->SetPlayerIndex(1);
        m_pMate->SetAiControlled(!c.m_bMatePlayer);
        if (c.m_bTwoButtons)
            Press({kSigRight, kSigUp});
        else
            Press({kSigRight});
        EXPECT_EQ(m_pMate->GetPlayerIndex(), c.m_bSwitches ? 0 : 1);
        EXPECT_EQ(m_pMate->IsAiControlled(), c.m_bSwitches ? false : !c.m_bMatePlayer);
        EXPECT_EQ(m_pHero->IsAiControlled(), c.m_bSwitches);
        // The hand-over goes through the player actor table, which names the new hero.
        EXPECT_EQ(GetPlayerActor(0), (c.m_bSwitches ? m_pMate : m_pHero)->GetHandle());
        Press({}, {kSigRight, kSigUp});
    }
}

TEST_F(PlayerButtonsTest, PowerAndTheDpadCycleAPowerSlot)
{
    SCharacterRecord* record = m_pHero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    SPowerList list;
    ASSERT_GE(record->ListAssignablePowers(list, 0), 1) << "the demo hero has a power for slot 0";
    record->SetPowerName(0, "");
    // The hero's input map in the frames serves its player once the frames update.
    CHudFrames& frames = GetHud().GetFrames();
    frames.Update(GameSeconds());
    CHudInputMap& map = frames.heroes[0].inputMap;
    ASSERT_EQ(map.player, 0);
    map.choicesEndTime = 0.0f;
    map.choices.m_iCount = 0;
    Press({kSigPower});
    Press({kSigDown});
    EXPECT_STREQ(record->GetPowerName(0), list.m_aNames[0].c_str());
    EXPECT_GT(map.choicesEndTime, GameSeconds()) << "the choices stay for a while";
    EXPECT_EQ(map.choices.m_iCount, list.m_iCount);
    EXPECT_STREQ(map.choices.m_aNames[0].c_str(), list.m_aNames[0].c_str());
    // Without POWER the d-pad switches heroes instead and the slot stays.
    Press({}, {kSigDown, kSigPower});
    EXPECT_STREQ(record->GetPowerName(0), list.m_aNames[0].c_str());
}

TEST_F(PlayerButtonsTest, ARegroupWithoutTeamMatesGoesToTheCamera)
{
    // The only other hero is under the AI: the camera's position is the point. The
    // camera is brought close, so that its position lies over the path grid. The regroup
    // waits for BLOCK: automatic regrouping is off.
    const bool automatic = GetOptions().GetSwitch(COptions::kAutoRegroup);
    GetOptions().SetSwitch(COptions::kAutoRegroup, false);
    m_pHero->SetState(CActor::kSStranded, true);
    GetCamera().SetDistanceLimits(40.0f, 60.0f);
    GetCamera().SetDistance(50.0f);
    GetCamera().SetPitch(5.0f);
    ASSERT_TRUE(RunFor(2.0f));
    const SVec3* eye = GetCamera().GetEye();
    ASSERT_NE(eye, nullptr);
    SVec3 expected;
    ASSERT_TRUE(SnapPointToPathGrid(*eye, expected)) << "the near camera stands over the grid";
    Press({kSigBlock});
    EXPECT_FALSE(m_pHero->TestState(CActor::kSStranded));
    EXPECT_NEAR(m_pHero->GetOrigin().x, expected.x, 1.0f);
    EXPECT_NEAR(m_pHero->GetOrigin().y, expected.y, 1.0f);
    GetOptions().SetSwitch(COptions::kAutoRegroup, automatic);
}

TEST_F(PlayerButtonsTest, NoSwitchWhileTheHandOverIsLockedOrRefused)
{
    const struct
    {
        const char* m_sWhat;
        bool m_bLocked, m_bMateRefuses, m_bHeroRefuses, m_bSwitches;
    } kCases[] = {
        {"the game's hand-over lock", true, false, false, false},
        {"a team-mate no hand-over may take", false, true, false, false},
        {"a hero no hand-over may give", false, false, true, false},
        {"nothing in the way", false, false, false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_sWhat);
        SetPlayerActor(0, m_pHero->GetHandle());
        m_pMate->SetPlayerIndex(1);
        m_pMate->SetAiControlled(true);
        GetGameObject().SetHandOverLocked(c.m_bLocked);
        m_pMate->SetState(CActor::kSNoHandOver, c.m_bMateRefuses);
        m_pHero->SetState(CActor::kSNoHandOver, c.m_bHeroRefuses);
        Press({kSigRight});
        EXPECT_EQ(GetPlayerActor(0), (c.m_bSwitches ? m_pMate : m_pHero)->GetHandle());
        Press({}, {kSigRight});
    }
    GetGameObject().SetHandOverLocked(false);
    m_pMate->SetState(CActor::kSNoHandOver, false);
    m_pHero->SetState(CActor::kSNoHandOver, false);
}

TEST_F(PlayerButtonsTest, AStrandedHeroRegroupsOnBlockOrAtOnceWithAutomaticRegrouping)
{
    // The team-mate is another player's living hero: the regroup point is its place.
    m_pMate->SetAiControlled(false);
    SVec3 expected;
    ASSERT_TRUE(SnapPointToPathGrid(m_pMate->GetOrigin(), expected));
    COptions& options = GetOptions();
    const bool automatic = options.GetSwitch(COptions::kAutoRegroup);
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "automatic regrouping" : "regrouping on BLOCK");
        options.SetSwitch(COptions::kAutoRegroup, on);
        ASSERT_EQ(options.GetOptionFlag6(), on);
        m_pHero->TeleportTo({-200.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pHero->SetState(CActor::kSStranded, true);
        m_pHero->Extras().m_fAirStart = GameSeconds();
        Press({});
        EXPECT_EQ(m_pHero->TestState(CActor::kSStranded), !on);
        if (!on) Press({kSigBlock});
        EXPECT_FALSE(m_pHero->TestState(CActor::kSStranded));
        EXPECT_EQ(m_pHero->GetFallTimer(), 0.0f);
        EXPECT_NEAR(m_pHero->GetOrigin().x, expected.x, 1.0f);
        EXPECT_NEAR(m_pHero->GetOrigin().y, expected.y, 1.0f);
        Press({}, {kSigBlock});
    }
    options.SetSwitch(COptions::kAutoRegroup, automatic);
}
