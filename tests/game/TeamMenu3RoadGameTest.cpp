// The team menu's skill texts road (screens_team3.txt) played in the program from the start
// screen as `--input` plays it: on the skills page the rows are stepped through and each
// skill's description shows its values formatted by their kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
class TeamMenu3RoadGameTest : public StartingGameTest
{
};
} // namespace

// Stepping the skills page's rows shows each skill's description; the heavier blow's level
// texts show its values by their kinds: a plain harm that grows from 9 toward 10 by level with
// its charged harm in brackets, a damage range by the hero's own blows, a rise of 10 to 25
// per cent, a chance, a reach in feet (game inches) and a time with one decimal.
TEST_F(TeamMenu3RoadGameTest, TheSkillDescriptionsShowTheirValuesByKind)
{
    std::set<std::string> descriptions;
    std::string strike;
    bool played = false, sawSkills = false;
    const auto look = [&](uint32_t)
    {
        const bool team = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
        CMenuTeam* menu = team ? static_cast<CMenuTeam*>(GetMenuMgr().GetLiveMenu()) : nullptr;
        if (menu && menu->GetCurrentMode() == 2)
        {
            sawSkills = true;
            const std::string text = menu->GetDescription();
            descriptions.insert(text);
            if (text.find("A heavier blow") != std::string::npos) strike = text;
        }
        if (!team && sawSkills && GetMenuMgr().GetLiveMenuName()[0] == '\0') played = true;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_team3.txt", look));
    const auto shows = [&](const char* part)
    {
        for (const std::string& d : descriptions)
            if (d.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows("A dash into the foe") && shows("Bolts that burst") && shows("A sentry"))
        << "each row stepped to shows its skill";
    const char* const kinds[] = {
        "~039-10~~ ~37(20)~~ harm", // plain, a pair, and the charged pass
        "~0377-108~~ to a foe",     // 1.5 times the hero's own blow of 51 to 72
        "~03+10%-+25%~~ might",     // a rise: 1.1 reads +10%, not +11%
        "~0330%~~ to stagger",      // a chance
        "~0310~~ ft of reach",      // 120 inches
        "~032.5~~ s",               // one decimal
    };
    for (const char* kind : kinds)
        EXPECT_NE(strike.find(kind), std::string::npos) << kind << " in: " << strike;
    EXPECT_TRUE(played) << "back out of the menus to play";
}
