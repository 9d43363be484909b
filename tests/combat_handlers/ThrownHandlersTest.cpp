// Thrown, landed, fastball and pop-up handlers on a demo hero playing a small test style:
// when each leaves its node, the gravity and timed factor it leaves behind, the slide dust,
// the fastball's bounce and a pop-up victim's escape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/ActorControl.h"
#include "collision/CollisionHit.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/ThrownHandlers.h"
#include "HandlerStyleTest.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
// These tests put one hero through the nodes of being thrown, landing, being popped up and
// spinning in the air, and check when each handler lets go. Play enters a node, the test then sets
// support, speed, height or time, and Choose asks the current node's handler where to go without
// entering the result. Update and OnTouch are called by hand where a handler acts on motion or
// contact. Difficulty, water and the effects manager are shared by the whole game, so the fixture
// puts them back after every test.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="th_loop" Handler="ch_thrown" lockchaining="false">
    <chain action="special" result="th_land"/>
  </FightMove>
  <FightMove Name="th_land" Handler="ch_thrown_land" lockchaining="false">
    <chain action="special" result="th_getup"/>
  </FightMove>
  <FightMove Name="th_land_attack" Handler="ch_thrown_land" lockchaining="false">
    <chain action="attack" result="th_attack"/>
    <chain action="special" result="th_getup"/>
  </FightMove>
  <FightMove Name="th_getup" Handler="ch_thrown_getup"/>
  <FightMove Name="th_attack"/>
  <FightMove Name="th_ball" Handler="ch_fastball" lockchaining="false">
    <chain action="touch" result="th_bounced"/>
  </FightMove>
  <FightMove Name="th_bounced"/>
  <FightMove Name="th_popup" Handler="ch_popup" lockchaining="false">
    <chain action="special" result="th_popland"/>
    <chain action="special2" result="th_free"/>
  </FightMove>
  <FightMove Name="th_popup_timed" Handler="ch_popup" lockchaining="false" abort_time="2">
    <chain action="special" result="th_popland"/>
  </FightMove>
  <FightMove Name="th_spin" Handler="ch_air_spin" lockchaining="false">
    <chain action="special" result="th_popland"/>
  </FightMove>
  <FightMove Name="th_popland" Handler="ch_popup_land" lockchaining="false">
    <chain action="special" result="th_getup"/>
  </FightMove>
  <FightMove Name="th_free"/>
</FightingStyle>)";

// The frame time given to the choosers, one sixtieth of a second, unless a test sets its own.
constexpr float kStep = 1.0f / 60.0f;

class ThrownHandlersTest : public HandlerStyleTest
{
  protected:
    void SetUp() override
    {
        HandlerStyleTest::SetUp();
        ASSERT_TRUE(LoadStyle("t_thrown", kStyle));
        m_pActor = StyledHero("tavi", {0.0f, -460.0f, 0.0f});
        ASSERT_NE(m_pActor, nullptr);
        ASSERT_TRUE(RunFor(1.0f));
        m_uDifficulty = GetGameObject().GetDifficulty();
    }
    // The effects manager is reset because the dust test installs an object from its own stack,
    // which is gone once the test body returns. Difficulty and water would otherwise carry over
    // into the next test.
    void TearDown() override
    {
        GetGameObject().SetDifficulty(m_uDifficulty);
        GetMap().SetUnderwater(false);
        SetFxManager(nullptr);
        HandlerStyleTest::TearDown();
    }
    // This overload hides the base class's Play, so the call has to be qualified to reach the
    // version that takes an actor.
    void Play(const char* name) { HandlerStyleTest::Play(m_pActor, name); }
    // The current node's handler's choice: "no", or "=" and the next node's name.
    std::string Choose(uint32_t held = 0, uint32_t pressed = 0)
    {
        SActorControl control;
        control.m_uHeld = held;
        control.m_uPressed = pressed;
        control.m_fDt = kStep;
        m_pActor->SetNextNode(nullptr);
        const bool chose = m_pActor->GetCurrentNode()->GetHandler()->ChooseNextNode(m_pActor, &control);
        return chose ? "=" + Name(m_pActor->GetNextNode()) : "no";
    }
    // Zero support means in the air. For standing, the hero's own handle serves as a support that
    // is not zero.
    void Airborne(bool on) { m_pActor->SetSupport(on ? 0 : m_pActor->GetHandle()); }

    CActor* m_pActor = nullptr;
    // The starting value is what TearDown restores if SetUp fails before it has read the real
    // difficulty.
    uint32_t m_uDifficulty = 1;
};
} // namespace

TEST_F(ThrownHandlersTest, FlightEndsOnTheFirstThinkStandingOrSlowerThanFifty)
{
    // In the air the flight lasts at 60 and ends at 49. Standing ends it whatever the speed, as
    // the 400 row shows.
    const struct
    {
        bool m_bAirborne;
        float m_fSpeed;
        const char* m_pszChoice;
    } cases[] = {{true, 60.0f, "no"}, {true, 49.0f, "=th_land"}, {false, 400.0f, "=th_land"}};
    for (const auto& c : cases)
    {
        Play("th_loop");
        EXPECT_FLOAT_EQ(m_pActor->GetFrictionOverride(), 2.0f);
        Airborne(c.m_bAirborne);
        m_pActor->SetVelocity({c.m_fSpeed, 0.0f, 0.0f});
        EXPECT_EQ(Choose(), c.m_pszChoice) << c.m_bAirborne << " " << c.m_fSpeed;
        // The friction of 2 set on entry must be gone once the handler chooses to leave; a flight
        // that goes on is not asked to give anything back.
        if (std::string(c.m_pszChoice) != "no")
        {
            EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), 1.0f);
            EXPECT_FLOAT_EQ(m_pActor->GetFrictionOverride(), 0.0f);
        }
    }
}

TEST_F(ThrownHandlersTest, ALandedVictimGetsUpAfterItsDelayAtOnceToAttackAndNeverDead)
{
    // The waits bracket the delay: a player gets up between 0.40 and 0.50 s, any other victim
    // between 1.40 and 1.60 s. Attack skips the wait, but only where the node has an attack chain,
    // so th_land answers no at once. Held smash also takes the attack chain.
    const struct
    {
        const char* m_pszNode;
        bool m_bPlayer;
        float m_fWait;
        uint32_t m_uHeld;
        const char* m_pszChoice;
    } cases[] = {
        {"th_land", true, 0.40f, 0, "no"},         {"th_land", true, 0.50f, 0, "=th_getup"},
        {"th_land", false, 1.40f, 0, "no"},        {"th_land", false, 1.60f, 0, "=th_getup"},
        {"th_land", true, 0.0f, kActAttack, "no"}, {"th_land_attack", true, 0.0f, kActSmash, "=th_attack"},
        {"th_popland", true, 0.40f, 0, "no"},      {"th_popland", true, 0.50f, 0, "=th_getup"},
        {"th_popland", false, 1.40f, 0, "no"},     {"th_popland", false, 1.60f, 0, "=th_getup"},
    };
    for (const auto& c : cases)
    {
        // Index 0 makes the hero a player and -1 makes it none, which selects the short or the
        // long delay. It is set before Play so that it already holds when the node is entered.
        m_pActor->SetPlayerIndex(c.m_bPlayer ? 0 : -1);
        Play(c.m_pszNode);
        EXPECT_EQ(GetKnockedDownBits(m_pActor), kKnockedDown);
        if (c.m_fWait > 0.0f)
        {
            ASSERT_TRUE(RunFor(c.m_fWait));
        }
        // The popup landing takes pressed buttons, the thrown one held ones.
        const bool pop = std::string(c.m_pszNode) == "th_popland";
        EXPECT_EQ(pop ? Choose(0, c.m_uHeld) : Choose(c.m_uHeld), c.m_pszChoice)
            << c.m_pszNode << " " << c.m_bPlayer << " " << c.m_fWait;
    }
    // A dead victim stays down.
    Play("th_land");
    m_pActor->SetHealth(0.0f);
    // The last row left the hero without a player index, so the long delay applies. Two seconds is
    // past its 1.60 s bound, which leaves death as the reason for staying down.
    ASSERT_TRUE(RunFor(2.0f));
    EXPECT_EQ(Choose(kActAttack), "no");
    m_pActor->SetHealth(100.0f);
    // Getting up clears the knocked-down mark.
    Play("th_getup");
    m_pActor->ExitCurrentNode();
    EXPECT_EQ(GetKnockedDownBits(m_pActor), 0);
}

TEST_F(ThrownHandlersTest, ASlidingVictimThrowsUpDustEveryTenOverSpeedSeconds)
{
    CSlideDustFx fx;
    SetFxManager(&fx);
    GetDefaultCombatSystem().Init(false);
    Play("th_land");
    Airborne(false);
    CCombatNodeHandler* land = GetCombatNodeHandler("ch_thrown_land");
    const float start = GetGameTime();
    SActorControl control;
    // At a speed of 200 a puff is due every 10 / 200 = 0.05 s, so 0.49 s gives about 10. The
    // tolerance of one covers where the steps fall.
    while (GetGameTime() - start < 0.49f)
    {
        // The speed is set again on every pass because the run in between can slow the hero, and a
        // slower slide would space the puffs further apart.
        m_pActor->SetVelocity({200.0f, 0.0f, 0.0f});
        land->Update(m_pActor, &control);
        ASSERT_TRUE(RunFor(0.01f));
    }
    EXPECT_NEAR(fx.m_iDust, 10, 1);
}

TEST_F(ThrownHandlersTest, AFastballBouncesOffASurfaceMetHeadOnOnly)
{
    // The hero flies along +x, so the x part of the normal tells how squarely the surface is met.
    // At -0.2 it still bounces, at -0.1 it glances off and the node stays.
    const struct
    {
        SVec3 m_vNormal;
        const char* m_pszNode;
    } cases[] = {{{-1.0f, 0.0f, 0.0f}, "th_bounced"}, {{-0.2f, 0.98f, 0.0f}, "th_bounced"}, {{-0.1f, 0.995f, 0.0f}, "th_ball"}};
    for (const auto& c : cases)
    {
        Play("th_ball");
        m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
        // Update gives the ball its speed of 600 along the facing, and it has to run before the
        // touch so that a glancing hit has a speed to keep.
        GetCombatNodeHandler("ch_fastball")->Update(m_pActor, nullptr);
        EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 600.0f);
        SCollisionHit hit = {};
        hit.m_vAway = c.m_vNormal;
        hit.m_vNormal = c.m_vNormal;
        GetCombatNodeHandler("ch_fastball")->OnTouch(m_pActor, 0, &hit);
        EXPECT_EQ(Name(m_pActor->GetCurrentNode()), c.m_pszNode) << c.m_vNormal.x;
        const bool bounced = std::string(c.m_pszNode) == "th_bounced";
        // A bounce replaces the speed with 100 along the normal: -100 on x for the first surface
        // and -20 for the second. A glancing touch leaves the 600 alone.
        EXPECT_NEAR(m_pActor->GetVelocity().x, bounced ? c.m_vNormal.x * 100.0f : 600.0f, 0.01f);
    }
}

TEST_F(ThrownHandlersTest, APopupVictimMashesFreeAndFloatsNoHigherThanItsCeiling)
{
    // The presses needed here follow twice the difficulty plus one: 2 at difficulty 0, 4 at 1 and
    // 6 at 2. Zero in the last row means that a victim without a player does not get free at all.
    const struct
    {
        uint32_t m_uDifficulty;
        bool m_bPlayer;
        int32_t m_iPresses;
    } cases[] = {{1, true, 4}, {0, true, 2}, {2, true, 6}, {1, false, 0}};
    for (const auto& c : cases)
    {
        GetGameObject().SetDifficulty(c.m_uDifficulty);
        m_pActor->SetPlayerIndex(c.m_bPlayer ? 0 : -1);
        Play("th_popup");
        EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), 0.2f);
        Airborne(true);
        int32_t freed = 0;
        // The loop stops at the first press that frees the victim. The limit of ten is above the
        // largest count expected and ends the row that cannot get free.
        for (int32_t press = 1; press <= 10 && !freed; ++press)
            if (Choose(0, kActMove) == "=th_free") freed = press;
        EXPECT_EQ(freed, c.m_iPresses) << c.m_uDifficulty << " " << c.m_bPlayer;
    }

    // Rising above 72 the victim is pulled down by 384 per second squared.
    SActorControl control;
    control.m_fDt = 0.1f;
    // In a step of 0.1 s the pull is 384 * 0.1 = 38.4, so a rise of 100 drops to 61.6 at height
    // 80. At height 60 it stays 100.
    for (const float height : {80.0f, 60.0f})
    {
        m_pActor->SetGroundInfo(height, {0.0f, 0.0f, 1.0f}, nullptr);
        m_pActor->SetVelocity({0.0f, 0.0f, 100.0f});
        GetCombatNodeHandler("ch_popup")->Update(m_pActor, &control);
        EXPECT_NEAR(m_pActor->GetVelocity().z, height > 72.0f ? 100.0f - 38.4f : 100.0f, 0.01f) << height;
    }
    // Standing again it lands.
    Airborne(false);
    EXPECT_EQ(Choose(), "=th_popland");
}

TEST_F(ThrownHandlersTest, APopupWhoseTimeLimitRunsOutPushesItsVictimOut)
{
    // Without a player index mashing plays no part, so the time limit is what ends the popup.
    m_pActor->SetPlayerIndex(-1);
    Play("th_popup_timed");
    Airborne(true);
    m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(), "no") << "within its two seconds";
    ASSERT_TRUE(RunFor(2.1f));
    // The run may have moved or landed the hero, so support and speed are set again. Starting from
    // rest, the speed found afterwards is the push alone.
    Airborne(true);
    m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(), "=th_popland");
    // Facing +x: 200 along the facing and 120 up.
    EXPECT_NEAR(m_pActor->GetVelocity().x, 200.0f, 0.01f);
    EXPECT_NEAR(m_pActor->GetVelocity().z, 120.0f, 0.01f);
    EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), 1.0f);

    // A node without a limit keeps its victim aloft.
    Play("th_popup");
    // The wait is the same 2.1 s as above, so the missing abort_time is what makes the difference.
    ASSERT_TRUE(RunFor(2.1f));
    Airborne(true);
    m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose(), "no");
}

TEST_F(ThrownHandlersTest, ANodeAcceptsTheChainsItsActorsStylesHold)
{
    CCombatNode* landed = Node("th_land_attack");
    ASSERT_NE(landed, nullptr);
    // The chains are looked up through the actor's styles, so the same index that is accepted with
    // the hero is refused without one. The smash that led to th_attack in the landing test was
    // turned into an attack by the handler, since the node itself has no smash chain.
    EXPECT_TRUE(landed->AcceptsChain(1, m_pActor)) << "attack";
    EXPECT_TRUE(landed->AcceptsChain(24, m_pActor)) << "special";
    EXPECT_FALSE(landed->AcceptsChain(2, m_pActor)) << "no smash chain";
    EXPECT_FALSE(landed->AcceptsChain(1, nullptr)) << "no actor, no style set";
}

TEST_F(ThrownHandlersTest, AnAirSpinInWaterEndsBelowThirtySixAndOnLandOnlyOnLanding)
{
    // In water the spin ends between heights 40 and 30 while still in the air. On land a height of
    // 10 is not enough, and the hero has to be standing.
    const struct
    {
        bool m_bWater;
        float m_fHeight;
        const char* m_pszChoice;
    } cases[] = {{true, 40.0f, "no"}, {true, 30.0f, "=th_popland"}, {false, 10.0f, "no"}};
    for (const auto& c : cases)
    {
        // Water is set before the node is entered because entry picks the gravity scale, 0.4 in
        // water and 0.2 on land.
        GetMap().SetUnderwater(c.m_bWater);
        Play("th_spin");
        EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), c.m_bWater ? 0.4f : 0.2f);
        Airborne(true);
        m_pActor->SetGroundInfo(c.m_fHeight, {0.0f, 0.0f, 1.0f}, nullptr);
        EXPECT_EQ(Choose(), c.m_pszChoice) << c.m_bWater << " " << c.m_fHeight;
    }
    GetMap().SetUnderwater(false);
    // The hero is still in th_spin from the last row, so gaining support is the one thing that
    // changes the answer.
    Airborne(false);
    EXPECT_EQ(Choose(), "=th_popland");
}
