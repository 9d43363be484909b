// The hero's drills of the training room (screens_courses.txt) played in the program from
// the start screen as `--input` plays it: what each course counted while it ran, that it
// was won, and that its result stayed with the course afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputContext.h"
#include "characters/items/InventorySystem.h"
#include "game/map/Map.h"
#include "input/Input.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The most each counter of a course reached while it ran.
struct SCounted
{
    int kills = 0, destroyed = 0, executions = 0, connects = 0;
    int summaries = 0; // the times its summary opened
};

class CoursesRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("screens_courses.txt", script, frames, &why)) << why;
        Gap::Display::igInputContext* context = GetInput().GetEngineInputManager();
        ASSERT_NE(context, nullptr);
        CSimulator& sim = GetSimulator();
        bool summary = false;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            script.apply(frame, *context);
            ASSERT_TRUE(Frame());
            // What the party has as it enters the training room.
            if (m_iTonics < 0 && std::strcmp(GetMenuMgr().GetLiveMenuName(), "sparhall") == 0)
            {
                m_iTonics = GetInventorySystem().GetCountByName("HEALTH_ITEM");
                m_uMoney = GetInventorySystem().GetMoney(0);
            }
            if (!sim.IsCourseActive()) continue;
            const SSimulatorCourseState& s = sim.GetCourseState();
            const SSimulatorCourse* course = sim.GetCourse(s.m_uCourse);
            if (!course) continue;
            SCounted& c = m_counted[course->m_name.c_str()];
            c.kills = std::max(c.kills, int(s.m_uKills));
            c.destroyed = std::max(c.destroyed, int(s.m_uDestroyed));
            c.executions = std::max(c.executions, int(s.m_uExecutions));
            c.connects = std::max(c.connects, int(s.m_uConnects));
            const bool shown = std::strcmp(GetMenuMgr().GetLiveMenuName(), "sparhall_summary") == 0;
            if (shown && !summary) ++c.summaries;
            summary = shown;
        }
    }
    std::map<std::string, SCounted> m_counted;
    int32_t m_iTonics = -1;
    uint32_t m_uMoney = 0;
};
} // namespace

// Each drill counts what its objective asks for, up to its limit, and is won: Tavi fells the
// three grubs at the marker, lands her first blow on three, swings it five times and breaks
// both posts; the drill tried again from its summary is played and summed up twice. Each
// course keeps its result (completed, its first two tiers earned, its best score and the
// foes it felled), and the rewards are given: the post breaker's tonic in the pack and the
// standing foes' money.
TEST_F(CoursesRoadGameTest, EachDrillCountsWhatItsObjectiveAsksAndIsWonAndKept)
{
    CInventorySystem& inventory = GetInventorySystem();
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
    CSimulator& sim = GetSimulator();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_counted.count(c.name)) << "never played";
        EXPECT_EQ(m_counted[c.name].*c.counter, c.limit);
        EXPECT_EQ(m_counted[c.name].summaries, c.summaries);
        const uint8_t index = sim.FindCourseByName(handle_str<0>(c.name));
        ASSERT_NE(index, 0);
        const SSimulatorCourse* course = sim.GetCourse(index);
        EXPECT_NE(course->m_uState & SSimulatorCourse::kStateCompleted, 0);
        for (int32_t tier = 0; tier < 2; ++tier)
            EXPECT_NE(course->m_aRewards[tier].m_uFlags & SSimulatorReward::kEarned, 0) << "tier " << tier;
        SSimulatorResult result;
        ASSERT_TRUE(SSimulatorResult::Load(index, result));
        EXPECT_GT(result.m_uTotalScore, 0u);
        EXPECT_EQ(result.m_uEnemiesDefeated, c.felled);
    }
    ASSERT_GE(m_iTonics, 0) << "the training room never opened";
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), m_iTonics + 1);
    EXPECT_EQ(inventory.GetMoney(0), m_uMoney + 40u);
}
