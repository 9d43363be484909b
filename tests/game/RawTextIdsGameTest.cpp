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
        int32_t strings = GetDrawnTextStringCount();
        EXPECT_GT(strings, 0) << screen << " drew no text";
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
    // The pause menu as the player opens it, then the screens by name.
    ASSERT_TRUE(Exec("openmenu pda"));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Frame());
    if (GetMenuMgr().IsLiveMenu("pda")) ExpectNoRawIds("pda");
    ASSERT_TRUE(Exec("closemenu"));
    int opened = 0;
    for (const char* name : {"options", "team", "credits", "main"})
    {
        CMenu* menu = OpenMenu(name);
        if (!menu) continue;
        ++opened;
        ExpectNoRawIds(name);
        if (std::string(name) == "options")
        {
            // The keyboard's page of the controls: the device, the key set and the bindings.
            menu->SetMode(CMenuOptions::kControlsMode);
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(Frame());
            ExpectNoRawIds("options, controls");
        }
        ASSERT_TRUE(Exec("closemenu"));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(Frame());
    }
    EXPECT_GE(opened, 2);
}
