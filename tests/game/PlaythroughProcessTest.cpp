// The playthrough scripts played as a player plays them: each single-copy script of
// tests/game/input/playthrough/ from the start screen, headless with a fixed step, with
// fresh user and install folders; the status lines show where the road went. This keeps
// the scripts in step with the demo data that `./x reach` measures by them.
#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <map>
#include <ostream>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    std::set<std::string> m_menus; // every menu the road must open
    const char* m_pOverrideZone;   // the zone whose script overrides the music (music=4), or none
};

// The script's name stands for the road in the test's name.
void PrintTo(const SRoad& road, std::ostream* out)
{
    *out << road.m_pScript;
}

class PlaythroughProcessTest : public ::testing::TestWithParam<SRoad>
{
};

// Plays one road as a player starts it; false with the reason when the run failed. The
// status lines go to *lines.
bool PlayRoad(const char* name, std::string* lines, std::string* why)
{
    const std::string script = std::string(QZT_PLAYTHROUGH_DIR) + "/" + name;
    const std::string text = ReadWholeFile(script);
    const size_t header = text.find("# seconds:");
    const int seconds = header == std::string::npos ? 0 : std::atoi(text.c_str() + header + 10);
    if (text.empty() || seconds <= 0)
    {
        *why = "no script or no seconds header in " + script;
        return false;
    }
    char folder[] = "/tmp/qzt_playthrough_XXXXXX";
    if (!mkdtemp(folder))
    {
        *why = "no temporary folder";
        return false;
    }
    const std::string base = folder;
    const std::string out = base + "/out";
    const std::string line =
        "mkdir -p '" + base + "/user' '" + base + "/install' && env QZT_USER_DATA='" + base +
        "/user' QZT_INSTALL_DIR='" + base +
        "/install' '" QZT_EXE "' --data '" QZT_DATA_DIR "' --headless --fixed-step --seconds " +
        std::to_string(seconds) + " --input '" + script + "' >'" + out + "' 2>'" + base + "/err'";
    const int status = system(line.c_str());
    *lines = ReadWholeFile(out);
    *why = ReadWholeFile(base + "/err");
    if (system(("rm -rf '" + base + "'").c_str()) != 0) *why += "\nthe run's folder stayed";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The status lines of a run, one a second.
std::vector<std::string> StatusLines(const std::string& lines)
{
    std::vector<std::string> found;
    for (size_t at = 0; (at = lines.find("qzt: ", at)) != std::string::npos; ++at)
    {
        const std::string status_line = lines.substr(at, lines.find('\n', at) - at);
        if (status_line.find(" frames=") != std::string::npos) found.push_back(status_line);
    }
    return found;
}

TEST_P(PlaythroughProcessTest, TheRoadPassesItsZonesAndEndsWhereItShould)
{
    const SRoad& road = GetParam();
    std::string lines, errors;
    ASSERT_TRUE(PlayRoad(road.m_pScript, &lines, &errors)) << errors;

    std::set<std::string> zones, menus;
    std::string last;
    int players = 0;
    bool overridden = false;
    for (const std::string& status_line : StatusLines(lines))
    {
        zones.insert(Field(status_line, "zone="));
        overridden =
            overridden || (road.m_pOverrideZone && Field(status_line, "zone=") == road.m_pOverrideZone &&
                           Field(status_line, "music=") == "4");
        menus.insert(Field(status_line, "menu="));
        players = std::max(players, std::atoi(Field(status_line, "players=").c_str()));
        last = status_line;
    }
    for (const std::string& zone : road.m_zones)
        EXPECT_TRUE(zones.count(zone)) << road.m_pScript << " never reached " << zone << "\n" << lines;
    for (const std::string& menu : road.m_menus)
        EXPECT_TRUE(menus.count(menu)) << road.m_pScript << " never opened " << menu << "\n" << lines;
    EXPECT_EQ(Field(last, "menu="), road.m_pLastMenu) << last;
    EXPECT_EQ(players, road.m_iMostPlayers) << lines;
    if (road.m_pOverrideZone)
    {
        EXPECT_TRUE(overridden) << "no music override in " << road.m_pOverrideZone << "\n" << lines;
    }
}

const std::set<std::string> kCampaignZones = {"demo_zone", "demo_zone2", "demo_stage"};
const std::set<std::string> kCampaignMenus = {"legal_ps2", "start", "eula", "main", "pda", "options", "team"};

const SRoad kRoads[] = {
    {"campaign.txt", kCampaignZones, "main", 1, kCampaignMenus, "demo_zone2"},
    {"campaign_keys.txt", kCampaignZones, "main", 1, kCampaignMenus, "demo_zone2"},
    {"coop.txt", kCampaignZones, "main", 2, kCampaignMenus, "demo_zone2"},
    {"screens_gallery.txt",
     {},
     "main",
     1,
     {"start", "movie", "main", "review", "credits", "image_viewer"},
     nullptr},
    {"screens_options.txt", {"demo_zone"}, "main", 1, {"main", "pda", "options"}, nullptr},
    {"screens_team.txt", {"demo_zone"}, "main", 1, {"main", "pda", "team"}, nullptr},
    {"fen_keep.txt",
     {"demo_zone", "demo_zone2", "demo_fen", "demo_keep"},
     "-",
     1,
     {"main", "pda"},
     "demo_zone2"},
    {"campaign_full.txt",
     {"demo_zone", "demo_zone2", "demo_fen", "demo_keep", "demo_keep_hall", "demo_keep_crypt",
      "demo_keep_tower"},
     "main",
     1,
     {"main", "pda", "options", "worldmap"},
     "demo_zone2"},
    {"coop_fen.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 2, {"main", "pda"}, "demo_zone2"},
    {"screens_training.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "main",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary", "trivia"},
     nullptr},
    {"screens_team_keys.txt", {"demo_zone"}, "main", 1, {"main", "pda", "team"}, nullptr},
    {"kit.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"yard.txt", {"demo_zone", "demo_zone2", "demo_fen", "demo_yard"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"screens_myteam.txt",
     {"demo_zone", "demo_zone2", "demo_fen"},
     "-",
     1,
     {"main", "pda", "team", "myteam"},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Roads, PlaythroughProcessTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<SRoad>& info)
                         {
                             std::string name = info.param.m_pScript;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

// The menus of the demo data that no single-copy road opens yet, each with its reason; the
// online screens are played by the LAN pair, which `./x reach` plays in real time.
const std::map<std::string, const char*> kNotOnASingleRoad = {
    {"backdrop", "a title card over a movie that no demo screen opens yet"},
    {"blank", "held while a movie starts, for less than a status line's second"},
    {"loading", "shown during a zone load for less than a status line's second"},
    {"widgets", "the widgets demo screen, opened from the console"},
    {"endgame_credits", "opened by the campaign's end, which the demo zones do not reach yet"},
    {"campaign_lobby", "the online pair"},
    {"game_options", "the online pair"},
    {"games_list", "the online pair"},
    {"host", "the online pair"},
    {"join", "the online pair"},
    {"online", "the online pair"},
    {"player_game_options", "the online pair"},
    {"players_list", "the online pair"},
    {"hero_list", "the online pair"},
    {"lists", "the list demo screen, opened from the console"},
    {"ng_main", "read in place of the main menu only with its package, which the demo lacks"},
    {"options_controller", "the gamepad screen, not reached by presses yet"},
    {"region", "the online pair"},
    {"text_entry",
     "the online screen's keyboard for the player's name; a team is named on myteam's own keys"},
};

// Every menu file of the demo data is opened on some road, and every menu a road opens has
// its file.
TEST(PlaythroughMenusTest, TheRoadsOpenEveryMenuFileOfTheDemo)
{
    std::set<std::string> files;
    DIR* folder = opendir(QZT_MENU_DIR);
    ASSERT_NE(folder, nullptr) << QZT_MENU_DIR;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
        const std::string text = ReadWholeFile(std::string(QZT_MENU_DIR) + "/" + name);
        if (text.find("<MENU ") != std::string::npos || text.find("<MENU>") != std::string::npos)
            files.insert(name.substr(0, name.size() - 4));
    }
    closedir(folder);
    ASSERT_FALSE(files.empty());

    // Every single-copy road of the folder, those without a row above included; the online
    // pair ("lan.") plays as two copies at once.
    std::set<std::string> roads;
    DIR* scripts = opendir(QZT_PLAYTHROUGH_DIR);
    ASSERT_NE(scripts, nullptr) << QZT_PLAYTHROUGH_DIR;
    while (const dirent* entry = readdir(scripts))
    {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && name.compare(0, 4, "lan.") != 0)
            roads.insert(name);
    }
    closedir(scripts);
    for (const SRoad& road : kRoads)
        EXPECT_TRUE(roads.count(road.m_pScript)) << road.m_pScript << " has a row but no script";

    std::set<std::string> opened;
    for (const std::string& road : roads)
    {
        std::string lines, errors;
        ASSERT_TRUE(PlayRoad(road.c_str(), &lines, &errors)) << road << "\n" << errors;
        for (const std::string& status_line : StatusLines(lines))
        {
            const std::string menu = Field(status_line, "menu=");
            if (menu != "-") opened.insert(menu);
        }
    }
    for (const std::string& menu : opened)
        EXPECT_TRUE(files.count(menu)) << "a road opened " << menu << ", which has no menu file";
    for (const std::string& file : files)
    {
        const auto reason = kNotOnASingleRoad.find(file);
        if (reason == kNotOnASingleRoad.end())
            EXPECT_TRUE(opened.count(file)) << "no road opens the menu " << file;
        else if (opened.count(file))
            printf("note: %s is now opened by a road (listed as: %s)\n", file.c_str(), reason->second);
    }
    for (const auto& listed : kNotOnASingleRoad)
        EXPECT_TRUE(files.count(listed.first)) << listed.first << " is listed but has no menu file";
}
} // namespace
