// The main menu over a loaded zone cannot close itself: A on "New game" opens the
// difficulty choice, and B goes back to the choices without dropping the player into the
// zone; B again asks whether to leave and the menu stays.
#include <gtest/gtest.h>

#include <string>

#include "MenuPadGame.h"
#include "ui/menus/Menu.h"

namespace
{
constexpr int32_t kSignalA = 5, kSignalB = 7;

class MainMenuBackGameTest : public MenuPadGame
{
};
} // namespace

TEST_F(MainMenuBackGameTest, BackOnTheMainMenusChoicesLeavesItOpen)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    ASSERT_TRUE(Exec("openmenu main"));
    ASSERT_TRUE(UntilMenu("main"));
    CMenu* main = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(main, nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Frame());
    Press(kSignalA);
    for (int i = 0; i < 10 && std::string(main->GetModeName(-1)) != "difficulty"; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(main->GetModeName(-1), "difficulty");
    Press(kSignalB);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("main")) << "the back to the choices closed nothing";
    ASSERT_STREQ(main->GetModeName(-1), "choose");
    // Back on the choices asks whether to leave; the menu stays.
    Press(kSignalB);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("main"));
    EXPECT_EQ(main->CloseSelf(2), 0);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("main"));
}
