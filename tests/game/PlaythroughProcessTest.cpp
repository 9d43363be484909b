// The playthrough scripts played as a player plays them: each single-copy script of
// tests/game/input/playthrough/ from the start screen with a fixed step, with fresh user
// and install folders, headless, or in the real window on a virtual display when its
// header says "# video: sdl"; the status lines show where the road went. This keeps the
// scripts in step with the demo data that `./x reach` measures by them.
//
// Under ctest each road's test leaves its status lines in the folder QZT_ROAD_LINES names
// (emptied by a setup test first), and the menus test reads them there rather than playing
// every road a second time; run by hand, without the variable, the menus test plays the
// roads itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <iterator>
#include <map>
#include <ostream>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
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
    bool m_bLeavesFullScreen = false; // the window ends at another size than the desktop's it began at
};

// The script's name stands for the road in the test's name.
void PrintTo(const SRoad& road, std::ostream* out)
{
    *out << road.m_pScript;
}

class PlaythroughProcessTest : public ::testing::TestWithParam<SRoad>
{
};

// The value of a script's header line "# NAME: VALUE" ("" when absent).
std::string Header(const std::string& text, const char* name)
{
    const std::string key = std::string("# ") + name + ":";
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, key.size(), key) == 0)
        {
            const size_t from = text.find_first_not_of(' ', at + key.size());
            return from < end ? text.substr(from, end - from) : "";
        }
        at = end + 1;
    }
    return "";
}

// True when the road's header asks for the real window.
bool PlaysInTheWindow(const char* name)
{
    return Header(ReadWholeFile(std::string(QZT_PLAYTHROUGH_DIR) + "/" + name), "video") == "sdl";
}

// The bytes of one second of the wave-file device's mix: 16-bit stereo at 44100 Hz.
constexpr long kWaveSecondBytes = 44100 * 2 * 2;

// Plays one road as a player starts it; false with the reason when the run failed. The
// status lines go to *lines; a road in the window gives the size of its sound mix in
// *mixed.
bool PlayRoad(const char* name, std::string* lines, std::string* why, long* mixed = nullptr)
{
    const std::string script = std::string(QZT_PLAYTHROUGH_DIR) + "/" + name;
    const std::string text = ReadWholeFile(script);
    const int seconds = std::atoi(Header(text, "seconds").c_str());
    if (text.empty() || seconds <= 0)
    {
        *why = "no script or no seconds header in " + script;
        return false;
    }
    const std::string video = Header(text, "video");
    if (!video.empty() && video != "sdl")
    {
        *why = "the video header of " + script + " is \"" + video + "\", not \"sdl\"";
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
    // "# damaged-save: N": a game.sav cut short to N bytes waits in the installation's
    // SavesDir, as a write broken off leaves one.
    const std::string damaged = Header(text, "damaged-save");
    if (!damaged.empty())
    {
        const std::string saves = base + "/install/SavesDir";
        // A byte count of at most 8 digits; anything else is refused, not read as a size.
        const bool count = damaged.size() <= 8 && damaged.find_first_not_of("0123456789") == std::string::npos;
        const std::string junk(count ? size_t(std::strtoul(damaged.c_str(), nullptr, 10)) : 0, 'x');
        bool written = false;
        if (count && mkdir((base + "/install").c_str(), 0755) == 0 && mkdir(saves.c_str(), 0755) == 0)
            if (FILE* file = std::fopen((saves + "/game.sav").c_str(), "wb"))
            {
                written = std::fwrite(junk.data(), 1, junk.size(), file) == junk.size();
                written = std::fclose(file) == 0 && written;
            }
        if (!written)
        {
            *why = "no damaged game.sav of \"" + damaged + "\" bytes in " + saves;
            if (system(("rm -rf '" + base + "'").c_str()) != 0) *why += "\nthe run's folder stayed";
            return false;
        }
    }
    // The window: a small virtual display, whose desktop mode the game's window takes (the
    // software drawing's time grows with the pixels), and OpenAL Soft's wave-file device
    // (tests/platform/openal_wave.conf) for the sound; Mesa's shader cache on disk is off, so
    // the run does not depend on what the machine drew before.
    std::string screen, backends = " --headless";
    if (!video.empty())
    {
        screen = " MESA_SHADER_CACHE_DISABLE=true ALSOFT_CONF='" QZT_PLAYTHROUGH_DIR "/../../../platform/openal_wave.conf' QZT_WAVE_FILE='" + base +
                 "/sound.wav' xvfb-run -a -s '-screen 0 640x360x24'";
        backends = " --video sdl --audio openal";
    }
    const std::string line = "mkdir -p '" + base + "/user' '" + base + "/install' && env QZT_USER_DATA='" + base +
                             "/user' QZT_INSTALL_DIR='" + base + "/install'" + screen + " '" QZT_EXE "' --data '" +
                             QZT_DATA_DIR + "'" + backends + " --fixed-step --seconds " + std::to_string(seconds) +
                             " --input '" + script + "' >'" + out + "' 2>'" + base + "/err'";
    const int status = system(line.c_str());
    *lines = ReadWholeFile(out);
    *why = ReadWholeFile(base + "/err");
    if (mixed) *mixed = long(ReadWholeFile(base + "/sound.wav").size());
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

// The folder where the roads' tests leave their status lines for the menus test, "" when
// the tests run on their own.
std::string RoadLinesFolder()
{
    const char* folder = std::getenv("QZT_ROAD_LINES");
    return folder ? folder : "";
}

// A fingerprint of a script's text, so that lines a road left before its script changed
// are told from lines of the script as it is.
std::string ScriptStamp(const char* name)
{
    const std::string text = ReadWholeFile(std::string(QZT_PLAYTHROUGH_DIR) + "/" + name);
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return "script " + std::string(name) + " " + std::to_string(text.size()) + " " + std::to_string(hash);
}

// Leaves a road's status lines for the menus test, under a first line that stamps its script.
void LeaveRoadLines(const char* name, const std::string& lines)
{
    const std::string folder = RoadLinesFolder();
    if (folder.empty()) return;
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + name + ".lines";
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    ASSERT_NE(file, nullptr) << temporary;
    const std::string text = ScriptStamp(name) + "\n" + lines;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ASSERT_TRUE(std::fclose(file) == 0 && written) << temporary;
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0) << path;
}

// The status lines a road's test left in this run; false with the reason when it left none,
// or left them for another text of the script.
bool LeftRoadLines(const char* name, std::string* lines, std::string* why)
{
    const std::string path = RoadLinesFolder() + "/" + name + ".lines";
    const std::string text = ReadWholeFile(path);
    if (text.empty())
    {
        *why = "the road's test left no status lines in " + path + ": it did not run or its run failed";
        return false;
    }
    const size_t end = text.find('\n');
    if (text.substr(0, end) != ScriptStamp(name))
    {
        *why = path + " holds the lines of another text of the script";
        return false;
    }
    *lines = end == std::string::npos ? "" : text.substr(end + 1);
    return true;
}

TEST_P(PlaythroughProcessTest, TheRoadPassesItsZonesAndEndsWhereItShould)
{
    const SRoad& road = GetParam();
    std::string lines, errors;
    long mixed = 0;
    ASSERT_TRUE(PlayRoad(road.m_pScript, &lines, &errors, &mixed)) << errors;
    LeaveRoadLines(road.m_pScript, lines);
    // Every second of the road ran on the backends its header names, and a road in the
    // window mixed its sound through the real output for all of it.
    const bool window = PlaysInTheWindow(road.m_pScript);
    for (const std::string& status_line : StatusLines(lines))
    {
        ASSERT_EQ(Field(status_line, "video="), window ? "sdl" : "null") << status_line;
        ASSERT_EQ(Field(status_line, "audio="), window ? "openal" : "null") << status_line;
    }
    if (window)
    {
        // The device writes at the wall clock's pace, which a software-drawn road never outruns.
        EXPECT_GT(mixed, long(StatusLines(lines).size()) * kWaveSecondBytes / 2)
            << road.m_pScript << ": " << mixed << " bytes of sound";
    }

    std::set<std::string> zones, menus;
    std::string first, last;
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
        if (first.empty()) first = status_line;
        last = status_line;
    }
    if (road.m_bLeavesFullScreen)
    {
        EXPECT_NE(Field(first, "window="), Field(last, "window=")) << "the window never left full screen\n" << lines;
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
    {"screens_options.txt", {"demo_zone"}, "main", 1, {"main", "pda", "options", "options_controller"}, nullptr},
    {"screens_options_keys.txt", {}, "main", 1, {"start", "eula", "main", "options"}, nullptr},
    {"window_options.txt", {"demo_zone"}, "main", 1, {"main", "pda", "options", "options_controller"}, nullptr, true},
    {"window_gallery.txt",
     {},
     "main",
     1,
     {"start", "movie", "main", "review", "credits", "image_viewer"},
     nullptr},
    {"screens_team.txt", {"demo_zone"}, "main", 1, {"main", "pda", "team"}, nullptr},
    {"screens_equip.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"screens_dlc.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"saves.txt", {"demo_zone"}, "-", 1, {"start", "eula", "main", "pda"}, nullptr},
    {"saves2.txt", {"demo_zone"}, "-", 1, {"start", "eula", "main", "options"}, nullptr},
    {"screens_team2.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"screens_team3.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"screens_team4.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda", "team"}, "demo_zone2"},
    {"screens_team5.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda", "team"}, "demo_zone2"},
    {"screens_team6.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"screens_mouse.txt", {"demo_zone"}, "-", 1, {"eula", "main", "review", "pda", "team"}, nullptr},
    {"screens_hud.txt", {"demo_zone"}, "-", 2, {"start", "eula", "main", "options", "review", "movie", "pda"}, nullptr},
    {"fen_keep.txt",
     {"demo_zone", "demo_zone2", "demo_fen", "demo_keep"},
     "-",
     1,
     {"main", "pda"},
     "demo_zone2"},
    {"keep_powers.txt",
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
     {"main", "pda", "options", "worldmap", "endgame_credits"},
     "demo_zone2"},
    {"arena.txt",
     {"demo_zone", "demo_zone2", "demo_fen", "demo_keep", "demo_keep_hall", "demo_keep_crypt", "demo_keep_tower",
      "demo_arena"},
     "-",
     1,
     {"main", "pda", "options", "worldmap"},
     "demo_arena"},
    {"coop_fen.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 2, {"main", "pda"}, "demo_zone2"},
    {"entities.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"entities2.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"entities3.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"entities4.txt", {"demo_zone", "demo_zone2", "demo_sim_works"}, "-", 1, {"main", "pda", "sparhall"}, nullptr},
    {"entities5.txt", {"demo_zone", "demo_zone2", "demo_sim_gate"}, "-", 1, {"main", "pda", "sparhall"}, nullptr},
    {"coop_combo.txt", {"demo_zone"}, "-", 2, {"main", "pda", "team"}, nullptr},
    {"camera.txt", {"demo_zone", "demo_zone2"}, "-", 2, {"main", "pda"}, "demo_zone2"},
    {"screens_training.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "main",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary", "movie", "trivia"},
     nullptr},
    {"screens_widgets.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda", "sparhall"}, nullptr},
    {"screens_widgets3.txt",
     {},
     "campaign_lobby",
     1,
     {"start", "eula", "main", "options", "options_controller", "widgets", "lists", "campaign_lobby", "hero_list",
      "region"},
     nullptr},
    {"screens_widgets2.txt",
     {},
     "main",
     1,
     {"main", "campaign_lobby", "game_options", "host", "player_game_options"},
     nullptr},
    {"screens_more.txt",
     {},
     "main",
     1,
     {"start", "eula", "main", "campaign_lobby", "game_options", "player_game_options", "options", "review",
      "movie", "credits"},
     nullptr},
    {"screens_more2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "movie", "pda", "sparhall"},
     nullptr},
    {"screens_courses.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"foes.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"events.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"events2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"events3.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"actors3.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"actors4.txt", {"demo_zone"}, "-", 1, {"eula", "main"}, nullptr},
    {"powerups4.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"talk.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"screens_menus.txt",
     {},
     "widgets",
     1,
     {"start", "eula", "main", "options", "options_controller", "widgets", "lists"},
     nullptr},
    {"chars.txt",
     {"demo_zone", "demo_zone2", "demo_sim_arena"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"screens_menus2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_gear"},
     "sparhall",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"bosses.txt",
     {"demo_zone", "demo_zone2", "demo_sim_trials"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"bosses2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_trials2"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"bosses3.txt",
     {"demo_zone", "demo_zone2", "demo_sim_trials3"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"bosses4.txt",
     {"demo_zone", "demo_zone2", "demo_sim_trials4"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"ranged.txt",
     {"demo_zone", "demo_zone2", "demo_sim_trials"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"ai.txt",
     {"demo_zone", "demo_zone2", "demo_sim_ledge"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"ai2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_ledge"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"ai3.txt",
     {"demo_zone", "demo_zone2", "demo_sim_lift"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"ai4.txt",
     {"demo_zone", "demo_zone2", "demo_sim_lift"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"ai5.txt",
     {"demo_zone", "demo_zone2", "demo_sim_lift"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"ranged2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_ledge"},
     "sparhall_summary",
     1,
     {"main", "pda", "sparhall", "team", "sparhall_summary"},
     nullptr},
    {"screens_team_keys.txt", {"demo_zone"}, "main", 1, {"main", "pda", "team"}, nullptr},
    {"kit.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"kit_moves.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"natives.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"powerups2.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"powerups3.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"screens_hud2.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda", "review", "team"}, "demo_zone2"},
    {"screens_hud3.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"screens_hud4.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "options", "pda"}, nullptr},
    {"comic.txt", {"demo_zone", "demo_zone2", "demo_sim_arena"}, "-", 2, {"main", "pda", "review", "sparhall_summary"}, "demo_zone2"},
    {"kit_weapons.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"kit_weapons2.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"actors.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"actors2.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"natives2.txt", {"demo_zone", "demo_zone2", "demo_fen"}, "-", 1, {"main", "pda", "review"}, "demo_zone2"},
    {"powers.txt", {"demo_zone"}, "-", 1, {"main", "pda", "team"}, nullptr},
    {"kit_more.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"kit_held.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"kit_handlers.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"kit_handlers2.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"kit2.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
    {"yard.txt", {"demo_zone", "demo_zone2", "demo_fen", "demo_yard"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"screens_loading.txt",
     {"demo_zone", "demo_zone2", "demo_fen", "demo_keep"},
     "-",
     2,
     {"main", "pda", "loading"},
     "demo_zone2"},
    {"interact.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"screens_myteam.txt",
     {"demo_zone", "demo_zone2", "demo_fen"},
     "-",
     1,
     {"main", "pda", "team", "myteam"},
     nullptr},
    {"session.txt", {"demo_zone", "demo_zone2", "demo_cold"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"powers2.txt",
     {"demo_zone", "demo_zone2", "demo_sim_lift"},
     "-",
     1,
     {"main", "pda", "sparhall", "sparhall_summary"},
     nullptr},
    {"team_revive.txt", {"demo_zone"}, "-", 2, {"main", "pda", "team"}, nullptr},
    {"chars2.txt", {"demo_zone", "demo_zone2"}, "-", 1, {"main", "pda"}, "demo_zone2"},
    {"treasure.txt", {"demo_zone"}, "-", 1, {"main"}, nullptr},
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
    {"games_list", "the online pair"},
    {"join", "the online pair"},
    {"online", "the online name screen: the main menu's online start opens the campaign lobby itself, and no demo "
               "menu or script opens this screen"},
    {"players_list", "the online pair"},
    {"ng_main", "read in place of the main menu only with its package, which the demo lacks"},
    {"text_entry",
     "the keyboard for the player's online name, opened only by the online name screen (above); a team is named on "
     "myteam's own keys"},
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

    // Every single-copy road of the folder, those without a row above included; an online
    // pair (NAME.host.txt with NAME.join.txt) plays as two copies at once.
    std::set<std::string> roads;
    DIR* scripts = opendir(QZT_PLAYTHROUGH_DIR);
    ASSERT_NE(scripts, nullptr) << QZT_PLAYTHROUGH_DIR;
    while (const dirent* entry = readdir(scripts))
    {
        const std::string name = entry->d_name;
        const auto endsWith = [&](const char* tail)
        {
            const size_t n = std::strlen(tail);
            return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
        };
        if (endsWith(".txt") && !endsWith(".host.txt") && !endsWith(".join.txt")) roads.insert(name);
    }
    closedir(scripts);
    for (const SRoad& road : kRoads)
        EXPECT_TRUE(roads.count(road.m_pScript)) << road.m_pScript << " has a row but no script";

    std::set<std::string> opened;
    for (const std::string& road : roads)
    {
        // A road in the window plays a headless road's presses again, and its own test
        // shows the menus it opens; its minutes of software drawing add no menu here.
        if (PlaysInTheWindow(road.c_str())) continue;
        // A road with a row was played by its own test in this run; one without is played here.
        const bool hasRow = std::any_of(std::begin(kRoads), std::end(kRoads),
                                        [&](const SRoad& row) { return road == row.m_pScript; });
        std::string lines, errors;
        if (hasRow && !RoadLinesFolder().empty())
            ASSERT_TRUE(LeftRoadLines(road.c_str(), &lines, &errors)) << road << ": " << errors;
        else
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
