// The team menu on its own: the animation queue, the pending command line, panel paging,
// the goodbye's length, the camera's limit directions, and a team menu read from a small
// menu file for its modes, slots, feedback models, animations and closing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Cheats.h"
#include "core/data/XmlbDocument.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"
#include "xmlbc/XmlbCompiler.h"
#include "ui_menus_team/TeamMenuFile.h"

TEST(TeamAnimQueueTest, OneRequestPerSlotAndEightAtMost)
{
    CTeamAnimQueue queue;
    // Two requests for one slot before the first starts keep only the second.
    EXPECT_TRUE(queue.Queue(2, "menu_action", 1.0f, 0.1f));
    EXPECT_TRUE(queue.Queue(2, "menu_goodbye", 3.0f, 0.2f));
    EXPECT_EQ(queue.GetCount(), 1);
    ASSERT_NE(queue.FindSlot(2), nullptr);
    EXPECT_STREQ(queue.FindSlot(2)->m_pszName, "menu_goodbye");
    EXPECT_FLOAT_EQ(queue.FindSlot(2)->m_fStart, 3.0f);
    // No name is no request.
    EXPECT_FALSE(queue.Queue(0, nullptr, 0.0f, 0.1f));
    EXPECT_FALSE(queue.Queue(0, "", 0.0f, 0.1f));
    // Eight wait (slot 2's and seven more): a ninth for a new slot is refused.
    for (int32_t slot = 0; slot < CTeamAnimQueue::kEntries - 1; ++slot)
        EXPECT_TRUE(queue.Queue(slot + 10, "menu_idle", 0.0f, 0.1f)) << slot;
    EXPECT_FALSE(queue.Queue(1, "menu_idle", 0.0f, 0.1f));
    EXPECT_EQ(queue.GetCount(), CTeamAnimQueue::kEntries);
    // A removed entry goes back to the free ring and takes the next request.
    queue.Remove(queue.GetHead());
    EXPECT_TRUE(queue.Queue(1, "menu_idle", 0.0f, 0.1f));
    queue.Reset();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.GetHead(), CTeamAnimQueue::kNone);
}

TEST(TeamPendingCommandTest, ScriptsAndZonesAsOneCommand)
{
    struct SCase
    {
        const char* m_pszText;
        bool m_bScript;
        const char* m_pszLine; // null: refused
    };
    const SCase cases[] = {
        {"demo_zone2", false, "loadmap demo_zone2"},
        {"restorelastzone('1')", true, "runscript restorelastzone('1')"},
        {"zone;quit", false, nullptr},
        {"demo_zone quit", false, nullptr},
        {"a(1);quit", true, nullptr},
        {"a(1)\nquit", true, nullptr},
        {"", false, nullptr},
    };
    for (const SCase& c : cases)
    {
        char line[64] = "stale";
        const bool built = BuildTeamPendingCommand(line, int32_t(sizeof(line)), c.m_pszText, c.m_bScript);
        EXPECT_EQ(built, c.m_pszLine != nullptr) << c.m_pszText;
        EXPECT_STREQ(line, c.m_pszLine ? c.m_pszLine : "") << c.m_pszText;
    }
    // A text that does not fit the line is not cut into another command.
    char small[16];
    EXPECT_FALSE(BuildTeamPendingCommand(small, int32_t(sizeof(small)), "a_long_zone_name", false));
    EXPECT_STREQ(small, "");
}

TEST(TeamPagingTest, PagesBetweenThePanels)
{
    struct SCase
    {
        int32_t m_iMode, m_iDx, m_iTarget;
    };
    const SCase cases[] = {
        {5, 1, 2},    {2, -1, 5},  {3, 1, 4},    {8, 1, 4},  {9, -1, 4}, {11, 1, 10},
        {11, -1, 10}, {10, 1, 11}, {12, -1, 11}, {7, -1, 9}, {9, 1, 7},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetTeamPageTarget(c.m_iMode, c.m_iDx), c.m_iTarget) << c.m_iMode << " " << c.m_iDx;
}

TEST(TeamItemNumberTest, TheNumberOfAStageItemsName)
{
    struct SCase
    {
        const char* m_pszName;
        size_t m_uPrefix;
        int32_t m_iNumber;
    };
    const SCase cases[] = {
        {"pad07_model", 3, 7},  {"pad23_model", 3, 23},       {"pad200_model", 3, 200},
        {"actor01_model", 5, 1}, {"pad_model", 3, -1},        {"pad", 3, -1},
        {"pad-3_model", 3, -1},  {"pad4294967299_model", 3, -1}, {"actor4294967297_model", 5, -1},
        {nullptr, 3, -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ParseTeamItemNumber(c.m_pszName, c.m_uPrefix), c.m_iNumber) << (c.m_pszName ? c.m_pszName : "null");
}

// The knock-out time reads its pad from the focused item's name: no digits after the third
// character is pad 0, a number too long for any table is none; the time is rounded to
// whole seconds before it is split.
TEST(TeamOverlayTest, PadOfTheFocusedNameAndTheKnockOutTime)
{
    const std::pair<const char*, int32_t> pads[] = {
        {"pad07_model", 7}, {"pad_model", 0}, {"pad", 0}, {"name_selected", 0}, {"pad4294967299_model", -1}, {nullptr, 0}};
    for (const auto& [name, pad] : pads)
        EXPECT_EQ(ReadPadNumber(name), pad) << (name ? name : "null");
    const std::pair<float, const char*> times[] = {{75.4f, " (01:15)"}, {119.6f, " (02:00)"}, {59.49f, " (00:59)"},
                                                   {59.5f, " (01:00)"}, {0.0f, " (00:00)"},  {-3.0f, " (00:00)"},
                                                   {6000.0f, " (100:00)"}};
    for (const auto& [seconds, text] : times)
    {
        char out[32];
        FormatKnockOutTime(seconds, out, int32_t(sizeof(out)));
        EXPECT_STREQ(out, text) << seconds;
    }
}

TEST(TeamExitTest, GoodbyeLastsTwoSecondsOrHalfTheLongest)
{
    EXPECT_FLOAT_EQ(ComputeExitEnd(10.0f, 0.0f), 12.0f);
    EXPECT_FLOAT_EQ(ComputeExitEnd(10.0f, 3.9f), 12.0f);
    EXPECT_FLOAT_EQ(ComputeExitEnd(10.0f, 4.0f), 12.0f);
    EXPECT_FLOAT_EQ(ComputeExitEnd(10.0f, 6.0f), 13.0f);
}

TEST(TeamCameraTest, LookBeyondTheLimitsTakesALimitDirection)
{
    const SVec3 centre = {0.0f, 0.0f, 0.0f};
    const SVec3 forward = {0.0f, 1.0f, 0.0f};
    const SVec3 right = {0.5f, 0.8f, 0.0f}, left = {-0.5f, 0.8f, 0.0f};
    // Straight ahead stays; a pad far to either side gets that side's limit.
    const SVec3 ahead = ComputePadLookDirection({0.0f, 100.0f, 0.0f}, centre, forward, 0.0f, right, left);
    EXPECT_NEAR(ahead.y, 1.0f, 1e-5f);
    const SVec3 toRight = ComputePadLookDirection({100.0f, 20.0f, 0.0f}, centre, forward, 0.0f, right, left);
    EXPECT_FLOAT_EQ(toRight.x, right.x);
    const SVec3 toLeft = ComputePadLookDirection({-100.0f, 20.0f, 0.0f}, centre, forward, 0.0f, right, left);
    EXPECT_FLOAT_EQ(toLeft.x, left.x);
    // Just inside the limit (dot 0.7) the pad's own direction is kept.
    const SVec3 inside = ComputePadLookDirection({71.4f, 70.0f, 0.0f}, centre, forward, 0.0f, right, left);
    EXPECT_NEAR(inside.x, 0.714f, 1e-2f);
}

namespace
{
// A team menu with the stage's actor items, read straight from a menu file.
class TeamMenuTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitMenusOnce();
        CMenuTeam::ResetSharedState();
        const std::string xml = R"(<MENU type="TEAM_MENU">
            <item name="actor01_model" type="MENU_ITEM_ACTORMODEL"/>
            <item name="actor02_model" type="MENU_ITEM_ACTORMODEL"/>
            <item name="actor03_model" type="MENU_ITEM_ACTORMODEL"/>
            <item name="actor04_model" type="MENU_ITEM_ACTORMODEL"/>
            <item name="name_selected" text=""/>
          </MENU>)";
        m_team = LoadTeamMenuFile(xml, m_bytes, m_document);
    }
    void TearDown() override
    {
        m_team.reset();
        CMenuTeam::ResetSharedState();
    }
    void Advance(float seconds) { GetMenuMgr().AdvanceMenuTime(seconds); }

    std::vector<char> m_bytes;
    XmlbDocument m_document;
    std::unique_ptr<CMenuTeam> m_team;
};
} // namespace

// The stage items here show no hero: a due request is played (nothing to play) and taken
// off; an action chains an idle, the goodbye's no-chain run chains nothing, and a request
// for a slot without an actor item waits.
TEST_F(TeamMenuTest, DueRequestsLeaveTheQueueAndActionsChainIdle)
{
    CMenuTeam& team = *m_team;
    ASSERT_TRUE(team.QueueActorAnim(0, "menu_action", 0.0f, 0.1f));
    ASSERT_TRUE(team.QueueActorAnim(1, "menu_action", 0.5f, 0.1f));
    EXPECT_FLOAT_EQ(team.RunAnimQueue(false), 0.0f) << "no hero, no length";
    const STeamAnimRequest* idle = GetTeamMenuShared().mAnimQueue.FindSlot(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle->m_pszName, "menu_idle");
    ASSERT_NE(GetTeamMenuShared().mAnimQueue.FindSlot(1), nullptr);
    EXPECT_STREQ(GetTeamMenuShared().mAnimQueue.FindSlot(1)->m_pszName, "menu_action") << "not due yet";
    Advance(0.6f);
    team.RunAnimQueue(false);
    team.RunAnimQueue(false);
    EXPECT_EQ(GetTeamMenuShared().mAnimQueue.GetCount(), 0) << "idle chains nothing";

    ASSERT_TRUE(team.QueueActorAnim(2, "menu_goodbye", 0.0f, 0.1f));
    team.RunAnimQueue(true);
    EXPECT_EQ(GetTeamMenuShared().mAnimQueue.GetCount(), 0);
    ASSERT_TRUE(team.QueueActorAnim(5, "menu_action", 0.0f, 0.1f));
    team.RunAnimQueue(false);
    EXPECT_NE(GetTeamMenuShared().mAnimQueue.FindSlot(5), nullptr);
}

TEST_F(TeamMenuTest, ModesPanelsAndTheModeStack)
{
    CMenuTeam& team = *m_team;
    // No remembered panel: the hero panels reopen on skills, the named-team ones on 10.
    EXPECT_EQ(team.GetPanelMode(), 2u);
    EXPECT_EQ(team.GetMyTeamMode(), 10u);
    team.SetMode(0);
    EXPECT_FALSE(team.ChangeMode(0));
    EXPECT_FALSE(team.IsModeTransitionActive());
    EXPECT_TRUE(team.ChangeMode(5));
    EXPECT_TRUE(team.IsModeTransitionActive());
    team.FinishModeTransition();
    EXPECT_EQ(team.GetCurrentMode(), 5);
    EXPECT_EQ(team.GetPanelMode(), 5u);
    team.SetMode(9);
    EXPECT_EQ(team.GetPanelMode(), 5u) << "the browse form remembers its panel";
    team.SetMode(12);
    EXPECT_EQ(team.GetMyTeamMode(), 10u);

    // Entering a panel from outside pushes the mode left, never more than two.
    STeamMenuShared& shared = GetTeamMenuShared();
    shared.mModeStackDepth = 0;
    team.SetMode(0);
    team.SetMode(2);
    team.SetMode(1);
    team.SetMode(3);
    team.SetMode(13);
    team.SetMode(4);
    EXPECT_EQ(shared.mModeStackDepth, 2);
    EXPECT_EQ(team.PopMode(), 1);
    EXPECT_EQ(team.PopMode(), 0);
    EXPECT_EQ(team.PopMode(), 0) << "an empty stack gives mode 0";
}

TEST_F(TeamMenuTest, SlotsWrapAndFeedbackModelsKeepTheirTime)
{
    CMenuTeam& team = *m_team;
    team.SetMode(0);
    team.SelectTeamSlot(-1);
    EXPECT_EQ(GetTeamMenuShared().mSelPlayer, 3);
    team.SelectTeamSlot(4);
    EXPECT_EQ(GetTeamMenuShared().mSelPlayer, 0);

    team.SetSlotFx(0, "ui/models/m_invis.igb", -1.0f);
    team.SetSlotFx(1, "ui/models/m_invis.igb", 0.5f);
    EXPECT_FLOAT_EQ(team.GetSlotFxTime(0), -1.0f);
    EXPECT_GT(team.GetSlotFxTime(1), 0.0f);
    team.SetSlotFx(7, "ui/models/m_invis.igb", 1.0f);
    EXPECT_FLOAT_EQ(team.GetSlotFxTime(7), -1.0f) << "slots from 4 up are ignored";
}

TEST_F(TeamMenuTest, OnlineTheAcceptedTeamKeepsEveryModeChangeOnTheOverview)
{
    CMenuTeam& team = *m_team;
    STeamMenuShared& shared = GetTeamMenuShared();
    STeamTestSession session(2);
    ASSERT_TRUE(session.m_bStarted);
    ASSERT_NE(session.m_pHost, nullptr);
    shared.mSlotNetId[2] = 1; // this machine's slot
    const uint32_t touched = shared.mSlotTouchedMask & ~4u;
    shared.mSlotTouchedMask = touched;
    team.SetMode(5);
    EXPECT_FALSE(team.IsTeamAccepted());

    // The host has loaded: the accept sends this machine's slot as a join request, goes
    // back to the overview and takes the team as accepted.
    session.m_pHost->AddFlags(CNetPlayer::kFlagMenuPause);
    EXPECT_EQ(team.Confirm(), 0);
    EXPECT_TRUE(team.IsTeamAccepted());
    EXPECT_EQ(shared.mSlotTouchedMask, touched | 4u);
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), 6);
    ASSERT_TRUE(team.IsModeTransitionActive());
    team.FinishModeTransition();
    EXPECT_EQ(team.GetCurrentMode(), 0);

    // Every later change, asked as a transition or set at once, stays on the overview.
    for (int32_t mode : {1, 2, 5, 10, 11, 13})
    {
        EXPECT_FALSE(team.ChangeMode(mode)) << mode;
        EXPECT_FALSE(team.IsModeTransitionActive()) << mode;
        team.SetMode(mode);
        EXPECT_EQ(team.GetCurrentMode(), 0) << mode;
    }
    // The rule holds only while the session is active.
    session.End();
    EXPECT_TRUE(team.ChangeMode(5));
    team.FinishModeTransition();
    EXPECT_EQ(team.GetCurrentMode(), 5);
}

TEST_F(TeamMenuTest, ClosingSwitchesTheArmedCheatsOff)
{
    const int32_t cheats[] = {0, 5, 6, 8, 14, 15, 2};
    for (int32_t cheat : cheats)
        GetCheats().SetCheatActive(cheat, true);
    m_team->OnClose();
    for (int32_t cheat : cheats)
        EXPECT_FALSE(GetCheats().IsCheatActive(cheat)) << cheat;
    EXPECT_TRUE(m_team->GetFlags() & CMenuTeam::kClosed);
}

TEST_F(TeamMenuTest, ResetSharedStateForgetsTheVisit)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    shared.mStaticFlags = 0xFF;
    shared.mSelPlayer = 0xFB;
    shared.mLastPanelMode = 3;
    ASSERT_TRUE(m_team->QueueActorAnim(0, "menu_idle", 0.0f, 0.1f));
    CMenuTeam::ResetSharedState();
    EXPECT_EQ(shared.mStaticFlags, 0xC0);
    EXPECT_EQ(shared.mSelPlayer, 0xF8);
    EXPECT_EQ(shared.mAnimQueue.GetCount(), 0);
    EXPECT_EQ(m_team->GetPanelMode(), 2u);
}

TEST_F(TeamMenuTest, TheGoodbyeClosesTheMenuOnceAtItsEnd)
{
    CMenuTeam& team = *m_team;
    team.BeginExit();
    ASSERT_TRUE(team.IsExitRunning());
    EXPECT_NEAR(team.GetExitEndTime() - team.GetExitStartTime(), 2.0f, 1e-4f);
    for (float step : {1.0f, 0.6f, 0.2f, 0.1f})
    {
        Advance(step);
        team.UpdateExit();
    }
    EXPECT_TRUE(team.IsExitRunning());
    Advance(0.2f);
    team.UpdateExit();
    EXPECT_FALSE(team.IsExitRunning());
    EXPECT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kExitClosed)
        << "the close is issued once";
}
