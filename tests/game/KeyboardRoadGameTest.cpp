// A keyboard player's whole road with no pad attached: Enter on the start screen and the
// licence, the main menu's new game, the pause menu's Save into a new slot, its Quit to the
// main menu, the main menu's Load of that slot (the zone and the heroes' levels come back),
// and the main menu's Quit, whose leave answer ends the program.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/save/SaveLoad.h"
#include "input/Input.h"
#include "online/platform/SteamWrapper.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class KeyboardRoadGameTest : public StartingGameTest
{
  protected:
    void SetUp() override
    {
        // No pad: the keyboard is the only device, as on a PC without a controller.
        Gap::Display::igGetNullInputBackend().setPadCount(0);
        StartingGameTest::SetUp();
    }
    void TearDown() override
    {
        StartingGameTest::TearDown();
        Gap::Display::igGetNullInputBackend().reset();
    }
    // A key pressed and let go as `--input` plays it ("key enter"), then a few frames.
    // False when a frame asks the program to stop.
    bool Press(const char* key)
    {
        const std::string control = std::string("key ") + key;
        const std::string text = "0 " + control + " 1\n2 " + control + " 0\n";
        Gap::Display::igInputScript script;
        if (!script.parse(text.c_str(), int32_t(text.size()))) return false;
        Gap::Display::igInputContext* context = GetInput().GetEngineInputManager();
        if (!context) return false;
        for (uint32_t frame = 0; frame < 12; ++frame)
        {
            script.apply(frame, *context);
            if (!Frame()) return false;
        }
        return true;
    }
    std::string Live() const { return GetMenuMgr().GetLiveMenuName(); }
    bool Until(bool (*done)(), float seconds = 10.0f)
    {
        const float until = GameSeconds() + seconds;
        while (GameSeconds() < until)
        {
            if (done()) return true;
            GetSteamWrapper().RunCallbacks();
            if (!Frame()) return false;
        }
        return done();
    }
    bool UntilMenu(const char* name)
    {
        const float until = GameSeconds() + 10.0f;
        while (GameSeconds() < until)
        {
            if (Live() == name && !GetMenuMgr().IsOpening()) return true;
            GetSteamWrapper().RunCallbacks();
            if (!Frame()) return false;
        }
        return false;
    }
    // Down presses until the live menu's focus is the named item (at most a dozen).
    bool FocusByDown(const char* item)
    {
        for (int i = 0; i < 12; ++i)
        {
            CMenu* menu = GetMenuMgr().GetLiveMenu();
            const CMenuItem* focus = menu ? menu->GetFocusItem() : nullptr;
            if (focus && std::string(focus->GetName()) == item) return true;
            if (!Press("down")) return false;
        }
        return false;
    }
    // Down presses until the popup's selected option runs the command, then Enter.
    bool AnswerPopup(const char* command)
    {
        CPopupDialog& popup = GetPopupDialog();
        for (int i = 0; i < 12 && popup.IsOpen(); ++i)
        {
            const int32_t selected = popup.GetSelection();
            if (selected >= 0 && std::string(popup.GetOptionCommand(selected)) == command)
                return Press("enter");
            if (!Press("down")) return false;
        }
        return false;
    }
    static bool ZonePlays()
    {
        return GetMap().IsZoneActive() && !GetMap().IsLoading() && GetMenuMgr().GetLiveMenu() == nullptr;
    }
    static bool ChooserShown() { return GetSaveLoad().GetPromptKind() == CSaveLoad2::kPromptChooser; }
    static bool SaveIdle() { return GetSaveLoad().GetState() == 0; }
    // The first hero's record, through its actor in the zone (null outside a zone).
    static SCharacterRecord* Tavi()
    {
        CActor* actor = AsActor(GetWorld() ? GetWorld()->FindEntityByName("Hero_tavi") : nullptr);
        return actor ? actor->GetStatRecord() : nullptr;
    }
    static uint32_t HeroLevel()
    {
        SCharacterRecord* record = Tavi();
        return record ? record->m_attributes.GetLevel() : 0;
    }
};
} // namespace

TEST_F(KeyboardRoadGameTest, SaveQuitLoadAndQuitByKeysAlone)
{
    ASSERT_TRUE(UntilMenu("start")) << Live();
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(UntilMenu("eula")) << Live();
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(UntilMenu("main")) << "the licence takes Enter with no pad: " << Live();
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(Until(ZonePlays)) << Live();
    EXPECT_FALSE(GetPopupDialog().IsOpen()) << "no controller prompt for the keyboard player";
    const std::string zone = GetMap().GetCurrentZoneName();
    ASSERT_GT(HeroLevel(), 0u);
    // A level up before the save, so that the load has something to bring back.
    SCharacterRecord* tavi = Tavi();
    ASSERT_NE(tavi, nullptr);
    const uint32_t saved = HeroLevel() + 2;
    const int32_t needed =
        GetCharacters().GetExperienceForLevel(int32_t(saved)) - int32_t(tavi->GetExperience());
    ASSERT_TRUE(Exec(("runscript awardXPToPlayable(" + std::to_string(needed) + ")").c_str()));
    ASSERT_TRUE(Frame());
    ASSERT_EQ(HeroLevel(), saved);

    // Pause, Save, the chooser's new slot.
    ASSERT_TRUE(Press("escape"));
    ASSERT_TRUE(UntilMenu("pda")) << Live();
    ASSERT_TRUE(FocusByDown("label_option06"));
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(Until(ChooserShown)) << "Save opens the chooser";
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(Until(SaveIdle));
    const SSavePlayerRecord* record = GetSaveLoad().FindRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_image.m_iUsedSlots, 1) << "a slot written";

    // Quit to the main menu: the pause menu asks, the second answer leaves.
    EXPECT_TRUE(GetSaveGameHost().IsGameStarted()) << "a load now would drop the game in progress";
    ASSERT_TRUE(FocusByDown("label_option09"));
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    ASSERT_TRUE(AnswerPopup("mainMenuExit()"));
    ASSERT_TRUE(UntilMenu("main")) << Live();

    // Load: the chooser's slot, the answer that drops the menus' game, the zone again.
    ASSERT_TRUE(FocusByDown("main_load"));
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(Until(ChooserShown)) << "Load opens the chooser";
    // The quit left no game in progress, so the load does not ask to drop one.
    EXPECT_FALSE(GetSaveGameHost().IsGameStarted());
    ASSERT_TRUE(Press("enter"));
    EXPECT_NE(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptLoseGame));
    ASSERT_TRUE(Until(ZonePlays)) << Live();
    EXPECT_EQ(GetMap().GetCurrentZoneName(), zone);
    EXPECT_EQ(HeroLevel(), saved);

    // Quit from the main menu asks whether to leave; leaving ends the program.
    ASSERT_TRUE(Press("escape"));
    ASSERT_TRUE(UntilMenu("pda"));
    ASSERT_TRUE(FocusByDown("label_option09"));
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(AnswerPopup("mainMenuExit()"));
    ASSERT_TRUE(UntilMenu("main")) << Live();
    ASSERT_TRUE(FocusByDown("main_quit"));
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(GetPopupDialog().IsOpen()) << "Quit asks";
    EXPECT_EQ(GetMenuMgr().GetLiveMenuName(), std::string("main"));
    // The leave answer stops the program: a frame asks to stop.
    bool stopped = !AnswerPopup("exitGame()");
    for (int i = 0; i < 10 && !stopped; ++i)
        stopped = !Frame();
    EXPECT_TRUE(stopped);
}
