// The named team's own pages of the team menu, played in the program as screens_myteam.txt
// plays them from the start screen: the leader is knocked out in the demo zone's fight and
// the pad passes to the next hero; after the team is named at the landing's muster stone,
// the drop action opens the team's skills page, the page turns to the team's details (its
// roster and its reputation), an open roster place is accepted and the hero choice it opens
// shows the knocked-out leader's countdown and refuses it, and the team's confirm sends the
// party on into the fen.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "game/session/GameObject.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
class TeamMenu4RoadGameTest : public StartingGameTest
{
};

// What a page showed when it had settled: its description and the rows of the lists the
// named team's pages fill, "text=value" each (a disabled row marked with a '!').
struct SPage
{
    std::string m_description, m_roster, m_skills, m_stats, m_knockOut;
    int32_t m_rosterRow = -1;
};

std::string Rows(const CMenu& menu, const char* name, int32_t* selected = nullptr)
{
    CMenuItem* item = menu.FindItem(name);
    CMenuItemList* list = item ? item->AsList() : nullptr;
    if (!list) return "-";
    std::string out;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        out += std::string(list->IsRowEnabled(i) ? "" : "!") + list->GetRowText(i) + "=" +
               std::to_string(list->GetRowValue(i)) + "|";
    if (selected) *selected = list->GetSelectedIndex();
    return out;
}
} // namespace

TEST_F(TeamMenu4RoadGameTest, TheNamedTeamsSkillsAndDetailsPagesShowTheTeamAndItsRoster)
{
    // Each mode's page as it stood a second after the mode was entered, in the order entered.
    std::map<int32_t, SPage> pages;
    std::string order;
    int32_t mode = -1;
    uint32_t entered = 0;
    bool playsInFen = false;
    // The pad's hero when the leader fell in the demo zone.
    std::string takenBy;
    const auto look = [&](uint32_t frame)
    {
        if (takenBy.empty() && PlayingZone() == "demo_zone")
            if (const CActor* tavi = AsActor(GetWorld()->FindEntityByName("Hero_tavi")); tavi && tavi->IsDead())
                if (const CActor* next = GetActor(GetPlayerActor(0)); next && next->IsAlive())
                    takenBy = next->GetCharacter().c_str();
        const bool team = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
        CMenuTeam* menu = team ? static_cast<CMenuTeam*>(GetMenuMgr().GetLiveMenu()) : nullptr;
        if (!menu)
        {
            if (!order.empty() && PlayingZone() == "demo_fen") playsInFen = true;
            mode = -1;
            return;
        }
        if (menu->GetCurrentMode() != mode)
        {
            mode = menu->GetCurrentMode();
            entered = frame;
            if (mode >= 10 || mode == 1) order += std::to_string(mode) + " ";
        }
        if (frame == entered + 60 && (mode >= 10 || mode == 1))
        {
            SPage& page = pages[mode];
            page.m_description = menu->GetDescription() ? menu->GetDescription() : "";
            page.m_roster = Rows(*menu, "myteam_roster_list", &page.m_rosterRow);
            page.m_skills = Rows(*menu, "myteam_skill_list");
            page.m_stats = Rows(*menu, "stats_list");
            page.m_knockOut = menu->GetOverlayFrame().m_szKnockOut;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_myteam.txt", look));

    // The pages in the order the presses turn them: skills, details, the hero choice from
    // the details, back to the details, back to the skills.
    EXPECT_NE(order.find("10 11 1 11 10 "), std::string::npos) << order;

    // The skills page lists the team's talent with its short name, and its description reads
    // the roster's extra places at this level and the next.
    const SPage& skills = pages[10];
    EXPECT_EQ(skills.m_skills.rfind("Bigger Roster\t~88Roster~~\t", 0), 0u) << skills.m_skills;
    EXPECT_NE(skills.m_description.find("Current level\n~~Room for ~031~~ more in the roster"), std::string::npos)
        << skills.m_description;
    EXPECT_NE(skills.m_description.find("Next level\n~~Room for ~032~~ more in the roster"), std::string::npos)
        << skills.m_description;

    // The details: the four heroes of the party in their colour, the place the talent's first
    // level opens, the rest locked; and the team's reputation toward its next level.
    const SPage& details = pages[11];
    EXPECT_EQ(details.m_roster, "~45Tavi Marrow~~=1|~45Brannoc the Grey~~=1|~45Sela Vantry~~=1|~45Odo Flint~~=1|"
                                "[Empty]=-1|![Locked]=0|![Locked]=0|![Locked]=0|![Locked]=0|![Locked]=0|");
    EXPECT_EQ(details.m_stats, "Reputation\t~880/100~~=0|");
    // The hero choice came from the open place the pad stepped down to.
    EXPECT_EQ(pages[1].m_rosterRow, 4);
    // Its hero is the leader knocked out in the demo zone: the wait before it may be revived
    // shows under its name, minutes and seconds of the five minutes it waits.
    EXPECT_EQ(takenBy, "brannoc") << "the pad passes to the next hero";
    EXPECT_TRUE(std::regex_match(pages[1].m_knockOut, std::regex("Knocked out  \\(0[0-4]:[0-5][0-9]\\)")))
        << pages[1].m_knockOut;

    // The knocked-out hero's accept is refused: the open place stays open.
    const STeamRecord* team = GetGameObject().GetSavedState();
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->uTeamByte, 5) << "five places open";
    EXPECT_STREQ(team->GetRosterName(4), "");
    EXPECT_STREQ(team->acTeamName, "FEN");
    EXPECT_TRUE(playsInFen) << "the confirm sends the named party on into the fen";
}
