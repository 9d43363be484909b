// The screens' less trodden paths played in the program from the start screen as `--input`
// plays it (screens_more.txt): the host's game options offline, each choice asked in its
// own dialog and shown once answered, a saved campaign asked for with none there, the pad
// pulled out while a question stands (the controller prompt over it, the question back
// under it), back to the lobby; the search options' match type and back; the options'
// device moved to the keyboard by the pad and back to the pad by the keyboard; the review
// gallery's unlock sequences (their question, the locked rows opened on every tab), a movie
// skipped by accept, and the credits left to roll to their end. And (screens_more2.txt)
// the new game's opening movie, which an accept skips only past its skip time; the
// training room: its locked course refused, the room's unlock sequence that opens it,
// the course started, the pause menu's objectives of the course and its end asked and
// answered, and the recall that has nowhere to go from the landing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "core/data/Strings.h"
#include "ui/menus/List.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// One dialog as the player met it: its layer, text and choices, the menu under it, the
// choice selected when it came up and when it went, and the frames it stood on top.
struct SDialog
{
    int32_t m_iLayer = -1;
    std::string m_text, m_menu;
    std::vector<std::string> m_options;
    int32_t m_iSelected = -1, m_iChosen = -1;
    uint32_t m_uOpened = 0, m_uClosed = 0;
};

std::string Text(uint16_t id)
{
    return GetStrings().Get(id);
}

std::string ItemText(const char* name)
{
    const CMenu* menu = GetMenuMgr().GetLiveMenu();
    const CMenuItem* item = menu ? menu->FindItem(name) : nullptr;
    return item && item->IsTextItem() ? static_cast<const CMenuItemText*>(item)->GetText() : "";
}

// The live menu's list (the gallery's tab, the training room's courses): each row's text
// after "|", with "-" before a locked one.
std::string ListRows()
{
    const CMenu* menu = GetMenuMgr().GetLiveMenu();
    const CMenuItem* item = menu ? menu->FindItem("list") : nullptr;
    if (!item) return "";
    const CMenuItemList* list = static_cast<const CMenuItemList*>(item);
    std::string rows;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        rows += std::string(list->IsRowEnabled(i) ? "|" : "|-") + list->GetRowText(i);
    return rows;
}

class ScreensMoreRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad(const char* road)
    {
        bool open = false;
        const auto look = [&](uint32_t frame)
        {
            const CPopupDialog& popup = GetPopupDialog();
            const std::string live = GetMenuMgr().GetLiveMenuName();
            if (m_menus.empty() || m_menus.back().second != live) m_menus.emplace_back(frame, live);
            const std::string zone = PlayingZone();
            if (m_zones.empty() || m_zones.back().second != zone) m_zones.emplace_back(frame, zone);
            const bool changed =
                open && popup.IsOpen() &&
                (m_dialogs.back().m_text != popup.GetText() || m_dialogs.back().m_iLayer != popup.GetLayer());
            if (open && (!popup.IsOpen() || changed))
            {
                m_dialogs.back().m_uClosed = frame;
                open = false;
            }
            if (open) m_dialogs.back().m_iChosen = popup.GetSelection();
            if (popup.IsOpen() && !open)
            {
                SDialog d;
                d.m_iLayer = popup.GetLayer();
                d.m_text = popup.GetText();
                d.m_menu = live;
                for (int32_t i = 0; i < popup.GetOptionCount(); ++i)
                    d.m_options.push_back(popup.GetOptionText(i));
                d.m_iSelected = d.m_iChosen = popup.GetSelection();
                d.m_uOpened = frame;
                m_dialogs.push_back(d);
                open = true;
            }
            for (const char* name : {"device", "data_difficulty", "data_gametype", "data_matchtype",
                                     "data_mapname", "data_maxplayers", "object_name", "object_desc",
                                     "label_option03", "tab01_label", "tab02_label", "desc"})
            {
                const std::string text = ItemText(name);
                std::string& last = m_lastText[name];
                if (text == last) continue;
                last = text;
                if (!text.empty()) m_texts.push_back(live + " " + name + "=" + text);
            }
            if (live == "review" || live == "sparhall")
            {
                const int32_t tab = GetMenuMgr().GetLiveMenu()->GetCurrentMode();
                const std::string rows = ListRows();
                if (!m_listTabs.count(tab)) m_firstListTabs[tab] = rows;
                m_listTabs[tab] = rows;
            }
        };
        ASSERT_TRUE(PlayWholeRoad(*this, road, look));
    }

    // What the road met, for a failure's message.
    std::string Seen() const
    {
        std::string seen;
        for (const auto& [frame, menu] : m_menus)
            seen += std::to_string(frame) + " menu " + menu + "\n";
        for (const auto& [frame, zone] : m_zones)
            seen += std::to_string(frame) + " zone " + zone + "\n";
        for (const SDialog& d : m_dialogs)
        {
            seen += std::to_string(d.m_uOpened) + ".." + std::to_string(d.m_uClosed) + " layer " +
                    std::to_string(d.m_iLayer) + " on " + d.m_menu + " \"" + d.m_text + "\"";
            for (const std::string& o : d.m_options)
                seen += " [" + o + "]";
            seen += " " + std::to_string(d.m_iSelected) + "->" + std::to_string(d.m_iChosen) + "\n";
        }
        for (const std::string& t : m_texts)
            seen += t + "\n";
        for (const auto& [tab, rows] : m_listTabs)
            seen += "list " + std::to_string(tab) + " " + m_firstListTabs.at(tab) + " -> " + rows + "\n";
        return seen;
    }

    // The first dialog at or after `from` whose text is `text`; null when none came.
    const SDialog* Dialog(const std::string& text, size_t* from = nullptr) const
    {
        for (size_t i = from ? *from : 0; i < m_dialogs.size(); ++i)
            if (m_dialogs[i].m_text == text)
            {
                if (from) *from = i + 1;
                return &m_dialogs[i];
            }
        return nullptr;
    }

    // The frame the menu first came up after `after`, 0 when it never did.
    uint32_t MenuFrame(const std::string& name, uint32_t after = 0) const
    {
        for (const auto& [frame, menu] : m_menus)
            if (menu == name && frame > after) return frame;
        return 0;
    }

    std::vector<std::pair<uint32_t, std::string>> m_menus, m_zones;
    std::vector<SDialog> m_dialogs;
    std::vector<std::string> m_texts;
    std::map<std::string, std::string> m_lastText;
    // The list's rows by the menu's mode: as first seen and as last seen.
    std::map<int32_t, std::string> m_firstListTabs, m_listTabs;
};
} // namespace

TEST_F(ScreensMoreRoadGameTest, TheHostsOptionsTheDeviceAndTheGalleryPlayAsThePlayerAnswersThem)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad("screens_more.txt"));
    const std::string seen = Seen();
    if (std::getenv("QZT_SCREENS_LOG")) std::fputs(seen.c_str(), stdout);

    // No dialog shows a placeholder or a text the data lacks.
    for (const SDialog& d : m_dialogs)
    {
        EXPECT_EQ(d.m_text.find("%d"), std::string::npos) << d.m_text;
        EXPECT_EQ(d.m_text.find("Missing String"), std::string::npos) << d.m_text;
    }

    // The host's options: every choice asked in a dialog of its own and shown once answered.
    const uint32_t options = MenuFrame("game_options");
    ASSERT_NE(options, 0u) << seen;
    const SDialog* difficulty = Dialog(Text(2150));
    ASSERT_NE(difficulty, nullptr) << seen;
    EXPECT_EQ(difficulty->m_iLayer, 1);
    EXPECT_EQ(difficulty->m_iChosen, 1) << seen;
    const SDialog* type = Dialog(Text(4091));
    ASSERT_NE(type, nullptr) << seen;
    EXPECT_EQ(type->m_options, (std::vector<std::string>{Text(4080), Text(4094)}));
    // A saved campaign asked for with none on the machine: the word that there is none.
    const SDialog* none = Dialog(Text(3401));
    ASSERT_NE(none, nullptr) << seen;
    EXPECT_EQ(none->m_menu, "game_options");
    EXPECT_GE(none->m_uOpened, type->m_uClosed);
    EXPECT_LE(none->m_uOpened, type->m_uClosed + 5);

    // The match type's question names the first player; the pad pulled out while it stands
    // brings the controller prompt over it, and once answered the question is back as it
    // was, with its selection.
    std::string asked = Text(1237);
    asked.replace(asked.find("%d"), 2, "1");
    size_t next = 0;
    const SDialog* match = Dialog(asked, &next);
    ASSERT_NE(match, nullptr) << seen;
    ASSERT_LT(next + 1, m_dialogs.size()) << seen;
    const SDialog& prompt = m_dialogs[next];
    const SDialog& again = m_dialogs[next + 1];
    EXPECT_EQ(prompt.m_iLayer, 3) << seen;
    EXPECT_EQ(prompt.m_uOpened, match->m_uClosed) << seen;
    EXPECT_EQ(again.m_text, asked) << seen;
    EXPECT_EQ(again.m_iLayer, 0) << seen;
    EXPECT_EQ(again.m_uOpened, prompt.m_uClosed) << seen;
    EXPECT_EQ(again.m_iSelected, match->m_iChosen) << seen;

    const auto shown = [&](const std::string& line)
    {
        for (const std::string& t : m_texts)
            if (t == line) return true;
        return false;
    };
    EXPECT_TRUE(shown("game_options data_difficulty=" + Text(2152))) << seen;
    EXPECT_TRUE(shown("game_options data_matchtype=" + Text(1239))) << seen;
    EXPECT_TRUE(shown("game_options data_mapname=3")) << seen;
    EXPECT_TRUE(shown("game_options data_maxplayers=" + Text(10006))) << seen;
    // Back leaves the host's options and the search options for the lobby.
    const uint32_t lobby = MenuFrame("campaign_lobby", options);
    EXPECT_NE(lobby, 0u) << seen;
    const uint32_t search = MenuFrame("player_game_options", lobby);
    ASSERT_NE(search, 0u) << seen;
    EXPECT_TRUE(shown("player_game_options data_matchtype=" + Text(1239))) << seen;
    EXPECT_NE(MenuFrame("campaign_lobby", search), 0u) << seen;

    // The options' device: the pad's right gives the keyboard to the player, the keyboard's
    // right gives it up, and the pad whose place it took is asked for and answers.
    const uint32_t settings = MenuFrame("options");
    ASSERT_NE(settings, 0u) << seen;
    std::vector<std::string> devices;
    for (const std::string& t : m_texts)
        if (t.rfind("options device=", 0) == 0) devices.push_back(t.substr(15));
    EXPECT_EQ(devices, (std::vector<std::string>{Text(11039), Text(11038), Text(11039)})) << seen;
    size_t after = 0;
    while (after < m_dialogs.size() && m_dialogs[after].m_uOpened < settings)
        ++after;
    ASSERT_LT(after, m_dialogs.size()) << seen;
    EXPECT_EQ(m_dialogs[after].m_iLayer, 3) << seen;
    EXPECT_EQ(m_dialogs[after].m_menu, "options") << seen;
    EXPECT_NE(m_dialogs[after].m_uClosed, 0u) << seen;
    EXPECT_NE(MenuFrame("main", settings), 0u) << seen;

    // The gallery: the unlock question, then every row of every tab open, the locked movies
    // named, the art's hidden study among them.
    const SDialog* cheat = Dialog(Text(11043));
    ASSERT_NE(cheat, nullptr) << seen;
    EXPECT_EQ(cheat->m_menu, "review");
    EXPECT_EQ(cheat->m_iChosen, 0);
    ASSERT_EQ(m_listTabs.size(), 3u) << seen;
    for (const auto& [tab, rows] : m_firstListTabs)
        EXPECT_NE(rows.find("|-"), std::string::npos) << tab << "\n" << seen;
    EXPECT_NE(m_firstListTabs[0].find("|-" + Text(1175)), std::string::npos) << seen;
    for (const auto& [tab, rows] : m_listTabs)
    {
        EXPECT_EQ(rows.find("|-"), std::string::npos) << tab << "\n" << seen;
        EXPECT_EQ(rows.find(Text(1175)), std::string::npos) << tab << "\n" << seen;
    }
    EXPECT_NE(m_listTabs[0].find("|Arrival"), std::string::npos) << seen;
    EXPECT_NE(m_listTabs[1].find("Zephra Study"), std::string::npos) << seen;

    // The movie: the accept two seconds in stops it at once and the gallery comes back.
    const uint32_t movie = MenuFrame("movie");
    ASSERT_NE(movie, 0u) << seen;
    const uint32_t back = MenuFrame("review", movie);
    EXPECT_GE(back, movie + 238) << seen;
    EXPECT_LE(back, movie + 245) << seen;
    // The credits roll to their end with no press and go back to the gallery by themselves.
    const uint32_t credits = MenuFrame("credits", back);
    ASSERT_NE(credits, 0u) << seen;
    const uint32_t rolled = MenuFrame("review", credits);
    EXPECT_GT(rolled, credits + 20 * 120) << seen;
    EXPECT_NE(MenuFrame("main", rolled), 0u) << seen;
}

TEST_F(ScreensMoreRoadGameTest, TheTrainingRoomsLockedCourseOpensAndThePauseMenuEndsTheCourse)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad("screens_more2.txt"));
    const std::string seen = Seen();
    if (std::getenv("QZT_SCREENS_LOG")) std::fputs(seen.c_str(), stdout);

    // The opening movie: the accept a second in (frame 2420) is too soon to skip it, the
    // one past its skip time (frame 2610) ends it at once.
    const uint32_t opening = MenuFrame("movie");
    ASSERT_NE(opening, 0u) << seen;
    const uint32_t played = MenuFrame("loading", opening);
    EXPECT_GE(played, 2610u) << seen;
    EXPECT_LE(played, 2616u) << seen;

    // The locked course asked for: the word that it is locked, no choice in it, over the
    // room; then the unlock's question, after which every row of the list is open.
    const uint32_t room = MenuFrame("sparhall");
    ASSERT_NE(room, 0u) << seen;
    const SDialog* locked = Dialog(Text(725));
    ASSERT_NE(locked, nullptr) << seen;
    EXPECT_EQ(locked->m_menu, "sparhall");
    EXPECT_TRUE(locked->m_options.empty());
    EXPECT_NE(locked->m_uClosed, 0u) << seen;
    const SDialog* cheat = Dialog(Text(11043));
    ASSERT_NE(cheat, nullptr) << seen;
    EXPECT_EQ(cheat->m_menu, "sparhall");
    EXPECT_GT(cheat->m_uOpened, locked->m_uClosed);
    ASSERT_EQ(m_firstListTabs.size(), 1u) << seen;
    const std::string before = m_firstListTabs.begin()->second, after = m_listTabs.begin()->second;
    EXPECT_NE(before.find("|-" + Text(3600) + "|"), std::string::npos) << seen;
    EXPECT_EQ(before.find("Loud Devices"), std::string::npos) << seen;
    EXPECT_EQ(after.find("|-"), std::string::npos) << seen;
    EXPECT_NE(after.find("|Loud Devices|"), std::string::npos) << seen;

    // The opened course plays in its yard; the pause menu there offers its end and shows the
    // course on the objectives page.
    uint32_t yard = 0;
    for (const auto& [frame, zone] : m_zones)
        if (zone == "demo_sim_arena" && frame > cheat->m_uClosed && !yard) yard = frame;
    ASSERT_NE(yard, 0u) << seen;
    const uint32_t pause = MenuFrame("pda", yard);
    ASSERT_NE(pause, 0u) << seen;
    const auto shown = [&](const std::string& line)
    {
        for (const std::string& t : m_texts)
            if (t == line) return true;
        return false;
    };
    EXPECT_TRUE(shown("pda label_option03=" + Text(640))) << seen;
    EXPECT_TRUE(shown("pda object_name=Loud Devices")) << seen;
    EXPECT_TRUE(shown("pda object_desc=" + Text(792))) << seen;
    // Its end asked and answered yes: the room comes back, and leaving it the landing.
    const SDialog* end = Dialog(Text(644));
    ASSERT_NE(end, nullptr) << seen;
    EXPECT_EQ(end->m_menu, "pda");
    EXPECT_EQ(end->m_options, (std::vector<std::string>{Text(2027), Text(2026)}));
    EXPECT_EQ(end->m_iChosen, 1);
    const uint32_t again = MenuFrame("sparhall", pause);
    ASSERT_NE(again, 0u) << seen;
    EXPECT_LE(again, end->m_uClosed + 60) << seen;
    bool results = false;
    for (const std::string& t : m_texts)
        results = results || t.rfind("sparhall desc=~11" + Text(657), 0) == 0;
    EXPECT_TRUE(results) << seen;
    ASSERT_FALSE(m_zones.empty());
    EXPECT_EQ(m_zones.back().second, "demo_zone2") << seen;
    EXPECT_GT(m_zones.back().first, again) << seen;
    // In the landing the pause menu's recall has nowhere to go: its word, closed by accept,
    // and back returns to play.
    const SDialog* recall = Dialog(Text(1188));
    ASSERT_NE(recall, nullptr) << seen;
    EXPECT_EQ(recall->m_menu, "pda");
    EXPECT_GT(recall->m_uOpened, m_zones.back().first);
    EXPECT_TRUE(recall->m_options.empty());
    EXPECT_NE(recall->m_uClosed, 0u) << seen;
    EXPECT_EQ(m_menus.back().second, "") << seen;
}
