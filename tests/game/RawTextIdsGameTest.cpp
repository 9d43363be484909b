// No screen of the demo shows a raw text id: with the keyboard as the player's device, the
// HUD of the demo zone and every menu a player reaches (the options' pages among them) draw
// no "$" with a string id behind it and no "$[N]" of a keyboard key, which the fonts have no
// glyph for.
#include <cctype>
#include <cstdlib>
#include <string>

#include "MenuScreensFixture.h"
#include "input/Input.h"
#include "input/KeyboardController.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuOptions.h"

namespace
{
// The first raw id of a drawn text, "" when it holds none.
std::string RawId(const char* text)
{
    for (const char* c = text; *c; ++c)
    {
        if (*c != '$') continue;
        const std::string rest = c;
        if (std::isdigit(static_cast<unsigned char>(c[1])))
            return rest.substr(0, rest.find_first_not_of("$0123456789"));
        if (c[1] != '[') continue;
        const long code = std::strtol(c + 2, nullptr, 10);
        char label[24];
        if (code >= 256 &&
            CKeyboardController::FormatGlyphLabel(uint32_t(code), label, int32_t(sizeof(label))))
            return rest.substr(0, rest.find(']') + 1);
    }
    return "";
}

class RawTextIdsGameTest : public MenuScreenGameTest
{
  protected:
    // Every string drawn in the last frame that holds a raw id, with the screen's name.
    void ExpectNoRawIds(const std::string& screen)
    {
        const int32_t strings = GetDrawnTextStringCount();
        for (int32_t i = 0; i < strings; ++i)
        {
            const SDrawnTextString* drawn = GetDrawnTextString(i);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(RawId(drawn->text), "") << screen << ": \"" << drawn->text << "\"";
        }
    }
};
} // namespace

TEST(RawTextIdsTest, TheCheckFindsIdsAndKeyGlyphsAndLetsMarkupBe)
{
    EXPECT_EQ(RawId("Device: $11038"), "$11038");
    EXPECT_EQ(RawId("$[273] Hero"), "$[273]");
    EXPECT_EQ(RawId("$MENU_ACCEPT Accept $[165] | $$ 5$"), "");
}

TEST_F(RawTextIdsGameTest, NoScreenShowsARawTextId)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(GetInput().SetKeyboardPlayer(0));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(Frame());
    ExpectNoRawIds("the HUD");
    // Every menu of the demo by name (the team menu last: it leaves the menus' game for
    // play when it closes). The movie screen needs a movie named and the loading screen a
    // zone load: the roads show them.
    for (const char* name : {"pda",
                             "backdrop",
                             "blank",
                             "campaign_lobby",
                             "credits",
                             "endgame_credits",
                             "eula",
                             "game_options",
                             "games_list",
                             "hero_list",
                             "host",
                             "image_viewer",
                             "join",
                             "legal_ps2",
                             "lists",
                             "main",
                             "myteam",
                             "ng_main",
                             "online",
                             "options",
                             "options_controller",
                             "player_game_options",
                             "players_list",
                             "region",
                             "review",
                             "sparhall",
                             "sparhall_summary",
                             "start",
                             "text_entry",
                             "trivia",
                             "widgets",
                             "worldmap",
                             "team"})
    {
        CMenu* menu = OpenMenu(name);
        ASSERT_NE(menu, nullptr) << name << " did not open";
        ExpectNoRawIds(name);
        if (std::string(name) == "options")
        {
            // The keyboard's page of the controls: the device, the key set and the bindings.
            menu->SetMode(CMenuOptions::kControlsMode);
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(Frame());
            ExpectNoRawIds("options, controls");
        }
        GetMenuMgr().CloseAllMenus();
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(Frame());
    }
}
