// The playthrough scripts played as a player plays them: each single-copy script of
// tests/game/input/playthrough/ from the start screen, headless with a fixed step, with
// fresh user and install folders; the status lines show where the road went. This keeps
// the scripts in step with the demo data that `./x reach` measures by them.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ProgramRun.h"

namespace
{
// The value of a status line's field ("zone=" gives "demo_zone"), "" when absent.
std::string Field(const std::string& line, const char* name)
{
    const size_t at = line.find(std::string(" ") + name);
    if (at == std::string::npos) return "";
    const size_t from = at + 1 + std::char_traits<char>::length(name);
    return line.substr(from, line.find(' ', from) - from);
}

struct SRoad
{
    const char* m_pScript;
    std::set<std::string> m_zones; // every zone the road must pass through
    const char* m_pLastMenu;       // the menu on top at the end
    int m_iMostPlayers;            // the most players seen at once
    const char* m_pOverrideZone;   // the zone whose script overrides the music (music=4)
};

// The script's name stands for the road in the test's name.
void PrintTo(const SRoad& road, std::ostream* out)
{
    *out << road.m_pScript;
}

class PlaythroughProcessTest : public ::testing::TestWithParam<SRoad>
{
};

TEST_P(PlaythroughProcessTest, TheRoadPassesItsZonesAndEndsWhereItShould)
{
    const SRoad& road = GetParam();
    const std::string script = std::string(QZT_PLAYTHROUGH_DIR) + "/" + road.m_pScript;
    const std::string text = ReadWholeFile(script);
    ASSERT_FALSE(text.empty()) << script;
    const size_t header = text.find("# seconds:");
    ASSERT_NE(header, std::string::npos) << "no seconds header in " << script;
    const int seconds = std::atoi(text.c_str() + header + 10);
    ASSERT_GT(seconds, 0);

    char folder[] = "/tmp/qzt_playthrough_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string base = folder;
    const std::string out = base + "/out";
    const std::string line =
        "mkdir -p '" + base + "/user' '" + base + "/install' && env QZT_USER_DATA='" + base +
        "/user' QZT_INSTALL_DIR='" + base +
        "/install' '" QZT_EXE "' --data '" QZT_DATA_DIR "' --headless --fixed-step --seconds " +
        std::to_string(seconds) + " --input '" + script + "' >'" + out + "' 2>'" + base + "/err'";
    const int status = system(line.c_str());
    const std::string lines = ReadWholeFile(out);
    const std::string errors = ReadWholeFile(base + "/err");
    EXPECT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;

    std::set<std::string> zones;
    std::string last;
    int players = 0;
    bool overridden = false;
    for (size_t at = 0; (at = lines.find("qzt: ", at)) != std::string::npos; ++at)
    {
        const std::string status_line = lines.substr(at, lines.find('\n', at) - at);
        if (status_line.find(" frames=") == std::string::npos) continue;
        zones.insert(Field(status_line, "zone="));
        players = std::max(players, std::atoi(Field(status_line, "players=").c_str()));
        overridden = overridden || (Field(status_line, "zone=") == road.m_pOverrideZone &&
                                    Field(status_line, "music=") == "4");
        last = status_line;
    }
    for (const std::string& zone : road.m_zones)
        EXPECT_TRUE(zones.count(zone)) << road.m_pScript << " never reached " << zone << "\n" << lines;
    EXPECT_EQ(Field(last, "menu="), road.m_pLastMenu) << last;
    EXPECT_EQ(players, road.m_iMostPlayers) << lines;
    EXPECT_TRUE(overridden) << "no music override in " << road.m_pOverrideZone << "\n" << lines;
}

const std::set<std::string> kCampaignZones = {"demo_zone", "demo_zone2", "demo_stage"};

INSTANTIATE_TEST_SUITE_P(Roads, PlaythroughProcessTest,
                         ::testing::Values(SRoad{"campaign.txt", kCampaignZones, "main", 1, "demo_zone2"},
                                           SRoad{"campaign_keys.txt", kCampaignZones, "main", 1,
                                                 "demo_zone2"},
                                           SRoad{"coop.txt", kCampaignZones, "main", 2, "demo_zone2"}),
                         [](const ::testing::TestParamInfo<SRoad>& info)
                         {
                             std::string name = info.param.m_pScript;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });
} // namespace
