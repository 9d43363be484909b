// The hero's drills of the training room (screens_courses.txt) played in the program from
// the start screen as `--input` plays it: what each course counted while it ran, that it
// was won, and that its result stayed with the course afterwards; the device yard's drill,
// which its scripts drive, lost once and won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputContext.h"
#include "characters/items/InventorySystem.h"
#include "game/map/Map.h"
#include "input/Input.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// The most each counter of a course reached while it ran.
struct SCounted
{
    int kills = 0, destroyed = 0, executions = 0, connects = 0;
    int summaries = 0; // the times its summary opened
    int score = 0, scoreCount = 0, points = 0;
    bool guardCame = false; // a character held by spawn slot 5
    bool talked = false;    // a conversation ran
    int earlySpawns = 0;    // characters of spawners with death triggers before the course was won
    std::string afterSummary; // the live menu once its summary closed
    bool listOpened = false;  // the course list opened while it ran
    // The awards and results texts of each summary, in order.
    std::vector<std::string> awards, results;
};

class CoursesRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        CSimulator& sim = GetSimulator();
        bool summary = false;
        std::string summed; // the course whose summary was shown last frame
        const auto look = [&](uint32_t)
        {
            const char* menu = GetMenuMgr().GetLiveMenuName();
            if (!summed.empty() && std::strcmp(menu, "sparhall_summary") != 0)
            {
                m_counted[summed].afterSummary = menu;
                summed.clear();
            }
            // What the party has as it enters the training room.
            if (m_iTonics < 0 && std::strcmp(GetMenuMgr().GetLiveMenuName(), "sparhall") == 0)
            {
                m_iTonics = GetInventorySystem().GetCountByName("HEALTH_ITEM");
                m_uMoney = GetInventorySystem().GetMoney(0);
                const SSimulatorCourse* loud = sim.GetCourse(sim.FindCourseByName(handle_str<0>("loud_devices")));
                m_bLoudLocked = loud && loud->m_name == handle_str<0>("loud_devices") &&
                                !(loud->m_uState & SSimulatorCourse::kStateUnlocked);
            }
            if (!sim.IsCourseActive()) return;
            const SSimulatorCourseState& s = sim.GetCourseState();
            const SSimulatorCourse* course = sim.GetCourse(s.m_uCourse);
            if (!course) return;
            SCounted& c = m_counted[course->m_name.c_str()];
            if (m_iTonicsBeforeWarden < 0 && course->m_name == handle_str<0>("warden_challenge"))
            {
                m_iTonicsBeforeWarden = GetInventorySystem().GetCountByName("HEALTH_ITEM");
                m_uMoneyBeforeWarden = GetInventorySystem().GetMoney(0);
            }
            if (GetConversationSystem().IsActive()) c.talked = true;
            if (std::strcmp(menu, "sparhall") == 0) c.listOpened = true;
            if (!(s.m_uRunFlags & SSimulatorCourseState::kRunWon))
                for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
                    if (s.m_aSpawners[i].m_iDeathTriggerCount > 0)
                        c.earlySpawns = std::max(c.earlySpawns, int(s.m_aSpawners[i].m_uSpawned));
            c.kills = std::max(c.kills, int(s.m_uKills));
            c.destroyed = std::max(c.destroyed, int(s.m_uDestroyed));
            c.executions = std::max(c.executions, int(s.m_uExecutions));
            c.connects = std::max(c.connects, int(s.m_uConnects));
            c.score = std::max(c.score, int(sim.GetScore()));
            c.scoreCount = std::max(c.scoreCount, int(sim.GetScoreCount()));
            c.points = std::max(c.points, int(sim.GetPoints()));
            const uint32_t* guard = sim.GetSpawnerEntityBySlot(5);
            if (guard && *guard && GetEntity(*guard)) c.guardCame = true;
            const bool shown = std::strcmp(GetMenuMgr().GetLiveMenuName(), "sparhall_summary") == 0;
            if (shown && !summary)
            {
                ++c.summaries;
                c.awards.push_back(s.m_awards.c_str());
                c.results.push_back(s.m_results.c_str());
            }
            summary = shown;
            if (shown) summed = course->m_name.c_str();
            const bool popup = GetPopupDialog().IsOpen();
            if (popup && !m_bPopup) m_popups.push_back(GetPopupDialog().GetText());
            m_bPopup = popup;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "screens_courses.txt", look));
    }
    std::map<std::string, SCounted> m_counted;
    std::vector<std::string> m_popups; // the texts of the popups shown during courses
    bool m_bPopup = false;
    bool m_bLoudLocked = false; // the loud drill as the room first opened
    int32_t m_iTonics = -1;
    uint32_t m_uMoney = 0;
    // What the party has as the warden's challenge begins.
    int32_t m_iTonicsBeforeWarden = -1;
    uint32_t m_uMoneyBeforeWarden = 0;
};

// The course of the name is completed with its first `earned` reward tiers earned; its index
// is given back (0 when it is not found).
void ExpectCompleted(const char* name, int32_t earned, uint8_t& index)
{
    CSimulator& sim = GetSimulator();
    index = sim.FindCourseByName(handle_str<0>(name));
    ASSERT_NE(index, 0) << name;
    const SSimulatorCourse* course = sim.GetCourse(index);
    EXPECT_NE(course->m_uState & SSimulatorCourse::kStateCompleted, 0) << name;
    for (int32_t tier = 0; tier < earned; ++tier)
        EXPECT_NE(course->m_aRewards[tier].m_uFlags & SSimulatorReward::kEarned, 0) << name << " tier " << tier;
}
} // namespace

// Each drill counts what its objective asks for, up to its limit, and is won: Tavi fells the
// three grubs at the marker, lands her first blow on three, swings it five times and breaks
// both posts; the drill tried again from its summary is played and summed up twice. Each
// course keeps its result (completed, its first two tiers earned, its best score and the
// foes it felled), and the rewards are given: the post breaker's tonic in the pack and the
// standing foes' money (as the warden's challenge, which pays its own, begins).
TEST_F(CoursesRoadGameTest, EachDrillCountsWhatItsObjectiveAsksAndIsWonAndKept)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone2");
    EXPECT_FALSE(GetSimulator().IsCourseActive());

    struct SCase
    {
        const char* name;
        int SCounted::*counter;
        int limit;
        int felled;
        int summaries;
    };
    const SCase cases[] = {
        {"standing_foes", &SCounted::kills, 3, 3, 1},
        {"blows_that_land", &SCounted::connects, 3, 3, 1},
        {"first_blow_drill", &SCounted::executions, 5, 0, 2},
        {"post_breaker", &SCounted::destroyed, 2, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_counted.count(c.name)) << "never played";
        EXPECT_EQ(m_counted[c.name].*c.counter, c.limit);
        EXPECT_EQ(m_counted[c.name].summaries, c.summaries);
        uint8_t index = 0;
        ASSERT_NO_FATAL_FAILURE(ExpectCompleted(c.name, 2, index));
        SSimulatorResult result;
        ASSERT_TRUE(SSimulatorResult::Load(index, result));
        EXPECT_GT(result.m_uTotalScore, 0u);
        EXPECT_EQ(result.m_uEnemiesDefeated, c.felled);
    }
    ASSERT_GE(m_iTonics, 0) << "the training room never opened";
    ASSERT_GE(m_iTonicsBeforeWarden, 0) << "the warden's challenge never began";
    EXPECT_EQ(m_iTonicsBeforeWarden, m_iTonics + 1);
    EXPECT_EQ(m_uMoneyBeforeWarden, m_uMoney + 40u);
}

// The device yard's drill runs on its scripts: each device Tavi uses counts as disarmed and
// gives a score bonus, the first one brings the guard out, and the release lever calls it off.
// Pulled with a device left, the lever loses the first try; pulled after all three on the
// second, it adds its points and wins the drill, whose summary counts the three bonuses, and
// the loud drill, locked until then, is opened with a popup that names it; chosen from the
// list, the loud drill is left by the yard's way out, whose question leads back to the list.
TEST_F(CoursesRoadGameTest, TheDeviceYardsScriptsDisarmScoreAndEndTheDrill)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    CSimulator& sim = GetSimulator();
    ASSERT_TRUE(m_counted.count("silent_devices")) << "never played";
    const SCounted& c = m_counted["silent_devices"];
    EXPECT_EQ(c.destroyed, 3);
    EXPECT_EQ(c.score, 750);
    EXPECT_EQ(c.scoreCount, 3);
    EXPECT_EQ(c.points, 500);
    EXPECT_TRUE(c.guardCame);
    ASSERT_EQ(c.summaries, 2);
    EXPECT_NE(c.awards[0].find("Course failed"), std::string::npos) << c.awards[0];
    EXPECT_NE(c.awards[1].find("Course complete!"), std::string::npos) << c.awards[1];
    EXPECT_NE(c.results[1].find("Score bonuses"), std::string::npos) << c.results[1];
    EXPECT_NE(c.results[1].find("3 X 250 = 750"), std::string::npos) << c.results[1];

    uint8_t index = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectCompleted("silent_devices", 3, index));
    SSimulatorResult result;
    ASSERT_TRUE(SSimulatorResult::Load(index, result));
    EXPECT_EQ(result.m_uScore, 750);
    EXPECT_EQ(result.m_uPoints, 500);
    EXPECT_GT(result.m_uTotalScore, 1250u);

    const uint8_t loud = sim.FindCourseByName(handle_str<0>("loud_devices"));
    ASSERT_NE(loud, 0);
    EXPECT_TRUE(m_bLoudLocked);
    EXPECT_NE(sim.GetCourse(loud)->m_uState & SSimulatorCourse::kStateUnlocked, 0);
    const auto named = std::find_if(m_popups.begin(), m_popups.end(), [](const std::string& text) {
        return text.find("New courses in the training room") != std::string::npos &&
               text.find("Loud Devices") != std::string::npos;
    });
    EXPECT_NE(named, m_popups.end());
    ASSERT_TRUE(m_counted.count("loud_devices")) << "never played";
    EXPECT_EQ(m_counted["loud_devices"].summaries, 0);
    EXPECT_TRUE(m_counted["loud_devices"].listOpened);
    EXPECT_NE(std::find(m_popups.begin(), m_popups.end(), "Leave this course and return to the training room?"),
              m_popups.end());
}

// The warden's challenge chosen from the list: the warden waits invulnerable at the gate
// until Tavi comes near and answers its taunt; its grunts stay back while it stands; when it
// falls its script wins the mission, whose bronze and silver tiers pay the money and the
// tonic into Tavi's pack, and leaving its summary goes back to the course list.
TEST_F(CoursesRoadGameTest, TheWardensFallWinsItsChallengeByTheYardsScript)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    CSimulator& sim = GetSimulator();
    ASSERT_TRUE(m_counted.count("warden_challenge")) << "never played";
    const SCounted& c = m_counted["warden_challenge"];
    EXPECT_TRUE(c.talked);
    EXPECT_EQ(c.kills, 1);
    EXPECT_GT(c.points, 0);
    EXPECT_EQ(c.earlySpawns, 0);
    ASSERT_EQ(c.summaries, 1);
    EXPECT_NE(c.awards[0].find("Course complete!"), std::string::npos) << c.awards[0];
    EXPECT_EQ(c.afterSummary, "sparhall");

    uint8_t index = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectCompleted("warden_challenge", 2, index));
    EXPECT_EQ(sim.GetCourse(index)->m_aRewards[2].m_uFlags & SSimulatorReward::kEarned, 0)
        << "its gold tier asks for a score far above the mission's";
    ASSERT_GE(m_iTonicsBeforeWarden, 0);
    EXPECT_EQ(GetInventorySystem().GetCountByName("HEALTH_ITEM"), m_iTonicsBeforeWarden + 1);
    EXPECT_EQ(GetInventorySystem().GetMoney(0), m_uMoneyBeforeWarden + 75u);
}
