// The options screen in the running game on the demo menus, driven through the null pad
// and keyboard: the display-mode rows, the key capture and its refusals, the device
// change, and leaving by back, which saves the options.
#include <functional>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MenuScreensFixture.h"
#include "app/Display.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "gap/Window.h"
#include "input/Input.h"
#include "input/KeyboardController.h"
#include "online/platform/SteamWrapper.h"
#include "support/ScratchFolder.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuOptions.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"

namespace
{
using Gap::Display::igDisplayMode;

class OptionsScreenGameTest : public MenuScreenGameTest
{
  protected:
    CMenuOptions* OpenOptions() { return static_cast<CMenuOptions*>(OpenMenu("options")); }
    static Gap::Display::igKeyboardInputDevice* Keyboard()
    {
        return GetInput().GetEngineInputManager()->getKeyboard();
    }
    // The controls page with the first binding column focused on a row.
    CMenuOptions* OpenBindings(int32_t keySet, int32_t row)
    {
        CMenuOptions* options = OpenOptions();
        if (!options) return nullptr;
        GetInput().SetKeyBindingSet(keySet);
        // The tab's player holds the keyboard, so that its bindings are listed.
        GetInput().SetKeyboardPlayer(options->GetTab());
        options->SetMode(CMenuOptions::kControlsMode);
        Frame();
        options->SetFocusItem(options->FindItem("listbind01"));
        options->FindItem("listbind01")->AsList()->SetSelectedIndex(row);
        return options;
    }
    static int32_t Player(CMenuOptions* options) { return options->GetTab(); }
};
} // namespace

TEST(OptionsModeRowsTest, ModesShowTheirSizeAndRoundedRate)
{
    struct
    {
        igDisplayMode mode;
        const char* row;
    } const cases[] = {
        {{1920, 1080, 60000, 1001}, "1920x1080 @ 60Hz"},
        {{1280, 720, 149, 2}, "1280x720 @ 75Hz"},
        {{800, 600, 60, 1}, "800x600 @ 60Hz"},
        // No denominator: no rate, rather than a division by zero.
        {{640, 480, 60, 0}, "640x480"},
    };
    for (const auto& c : cases)
    {
        char row[64];
        CMenuOptions::FormatModeRow(row, int32_t(sizeof(row)), c.mode);
        EXPECT_STREQ(row, c.row);
    }
}

TEST_F(OptionsScreenGameTest, TheResolutionListHasARowPerModeOrUnknown)
{
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    CMenuItemList* list = options->FindItem("resolution")->AsList();
    // The display's own list, from its settings.
    const auto context = GetDisplay().GetRootGroup();
    ASSERT_NE(context.get(), nullptr);
    EXPECT_EQ(list->GetCount(), context->getModeCount() > 0 ? context->getModeCount() : 1);
    list->ClearRows();
    CMenuOptions::FillResolutionRows(*list, nullptr, 0);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_STREQ(list->GetRowText(0), "Unknown");
}

TEST_F(OptionsScreenGameTest, TheCaptureWaitsForReleasedKeysAndPassesOverMouseButtons)
{
    CMenuOptions* options = OpenBindings(1, 2);
    ASSERT_NE(options, nullptr);
    const int32_t player = Player(options);
    ASSERT_GE(player, 0);
    CInput& input = GetInput();
    const int32_t before = input.GetMenuKeyBinding(player, 2, 0);
    // 'K' is held while the capture starts: it is not taken.
    Keyboard()->setKey('K', true);
    options->StartCapture();
    ASSERT_TRUE(options->IsCapturing());
    EXPECT_STREQ(options->FindItem("listbind01")->AsList()->GetRowText(2), "---");
    Frame();
    Frame();
    EXPECT_TRUE(options->IsCapturing());
    EXPECT_FALSE(options->IsCaptureArmed());
    EXPECT_EQ(input.GetMenuKeyBinding(player, 2, 0), before);
    Keyboard()->setKey('K', false);
    Frame();
    EXPECT_TRUE(options->IsCaptureArmed());
    // A mouse button is passed over; the capture goes on.
    Keyboard()->setKey(207, true);
    Frame();
    Keyboard()->setKey(207, false);
    EXPECT_TRUE(options->IsCapturing());
    EXPECT_EQ(input.GetMenuKeyBinding(player, 2, 0), before);
    // The next key is bound.
    Keyboard()->setKey('K', true);
    Frame();
    Keyboard()->setKey('K', false);
    Frame();
    EXPECT_FALSE(options->IsCapturing());
    EXPECT_EQ(input.GetMenuKeyBinding(player, 2, 0), 'K');
    // The console command starts the same capture on the focused row, unless the mouse
    // is in use.
    ASSERT_TRUE(Exec("optionmenubindingedit"));
    EXPECT_EQ(options->IsCapturing(), !input.IsMouseAssigned());
}

TEST_F(OptionsScreenGameTest, BindingsAreRefusedInTheFixedSetAndWhenAnotherControlWouldLoseItsKey)
{
    CMenuOptions* options = OpenBindings(0, 1);
    ASSERT_NE(options, nullptr);
    options->StartCapture();
    EXPECT_FALSE(options->IsCapturing());
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    EXPECT_NE(std::strstr(GetPopupDialog().GetText(), "fixed keys"), nullptr);
    GetPopupDialog().Close(CPopupDialog::kTopLayer);
    Frame();

    // Own keys: a control's only key asked for another control's empty column is refused
    // with the three names, and both bindings stay.
    GetInput().SetKeyBindingSet(1);
    CInput& input = GetInput();
    const int32_t player = Player(options);
    ASSERT_GE(player, 0);
    int32_t row = -1, column = -1, key = -1;
    for (int32_t r = 0; r < CKeyboardController::kBindableRows && key < 0; ++r)
        for (int32_t c = 0; c < 2 && key < 0; ++c)
            for (int32_t other = 0; other < CKeyboardController::kBindableRows && key < 0; ++other)
                for (int32_t k = 0; k < 2 && key < 0; ++k)
                {
                    const int32_t candidate = input.GetMenuKeyBinding(player, other, k);
                    if (other != r && input.FindBindingConflict(player, r, c, candidate) >= 0)
                        row = r, column = c, key = candidate;
                }
    ASSERT_GE(key, 0) << "the demo bindings hold no refusable key";
    const int32_t held = input.GetMenuKeyBinding(player, row, column);
    CMenuItem* list = options->FindItem(column ? "listbind02" : "listbind01");
    options->SetFocusItem(list);
    list->AsList()->SetSelectedIndex(row);
    options->ApplyBinding(key);
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    const std::string text = GetPopupDialog().GetText();
    EXPECT_NE(text.find("already uses it"), std::string::npos) << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_EQ(input.GetMenuKeyBinding(player, row, column), held);
    EXPECT_EQ(input.FindBindingConflict(player, row, column, key) >= 0, true);
}

TEST_F(OptionsScreenGameTest, TheDeviceChangesOnlyWithTwoPlayersOrMore)
{
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    auto& backend = Gap::Display::igGetNullInputBackend();
    for (const bool connected : {false, true})
    {
        for (int32_t pad = 0; pad < 4; ++pad)
            backend.setPadConnected(pad, connected);
        Frame();
        const bool enough = GetInput().CountPlayersNeeded() >= 2;
        EXPECT_EQ(enough, connected);
        const int32_t keyboard = GetInput().GetKeyboardPlayer();
        const bool changed = options->ChangeDevice();
        EXPECT_EQ(changed, enough);
        if (!enough)
        {
            EXPECT_EQ(GetInput().GetKeyboardPlayer(), keyboard);
        }
    }
}

TEST_F(OptionsScreenGameTest, AStepOfBrightnessThenBackSavesTheOptions)
{
    CScratchFolder install;
    ASSERT_TRUE(install.IsValid());
    setenv("QZT_INSTALL_DIR", install.Path().c_str(), 1);
    // Over a playing zone, so that closing the screen returns to play.
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    // The menus are told while the controls page is shown.
    options->SetMode(CMenuOptions::kControlsMode);
    Frame();
    EXPECT_TRUE(GetMenuMgr().IsOptionsDirty());
    options->SetMode(2);
    Frame();
    EXPECT_FALSE(GetMenuMgr().IsOptionsDirty());
    ASSERT_STREQ(options->GetFocusItem()->GetName(), "label_gamma");
    const float gamma = GetOptions().GetGamma();
    Right();
    EXPECT_NE(GetOptions().GetGamma(), gamma);
    Back();
    // Back queued "saveoptions": the changed options ask to be saved; yes saves them.
    for (int i = 0; i < 30 && !GetPopupDialog().IsOpen(); ++i)
        Frame();
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    Accept();
    for (int i = 0; i < 600 && GetSaveLoad().GetState() != 0; ++i)
        Frame();
    Wait(0.5f);
    struct stat info = {};
    EXPECT_EQ(stat(install.Path("SavesDir/game.sav").c_str(), &info), 0);
    EXPECT_FALSE(GetMenuMgr().IsLiveMenu("options"));
    unsetenv("QZT_INSTALL_DIR");
}

// The game page's on/off rows: a right step turns the option over and the row's text shows
// its new state; a second step turns it back.
TEST_F(OptionsScreenGameTest, TheGamePageSwitchRowsTurnTheirOptionOverAndShowIt)
{
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    Frame();
    const auto switchOf = [](COptions::ESwitch which) { return [which] { return GetOptions().GetSwitch(which); }; };
    struct
    {
        const char* m_pItem;
        const char* m_pLabel;
        std::function<bool()> m_get;
    } const rows[] = {{"opt_cycle", "Camera cycles", switchOf(COptions::kViewCycle)},
                      {"opt_shake", "Camera shakes", [] { return GetOptions().GetViewShake(); }},
                      {"opt_vibration", "Vibration", switchOf(COptions::kVibration)},
                      {"opt_damage", "Damage numbers", switchOf(COptions::kDisplayDamage)},
                      {"opt_regroup", "Regroup", switchOf(COptions::kAutoRegroup)},
                      {"opt_music", "Music", switchOf(COptions::kMusic)}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_pItem);
        CMenuItem* found = options->FindItem(row.m_pItem);
        ASSERT_TRUE(found && found->IsTextItem());
        const CMenuItemText* item = static_cast<const CMenuItemText*>(found);
        options->SetFocusItem(found);
        Frame();
        const bool before = row.m_get();
        const auto shown = [&](bool on) { return std::string(row.m_pLabel) + (on ? ": on" : ": off"); };
        EXPECT_EQ(std::string(item->GetText()), shown(before));
        Right();
        EXPECT_NE(row.m_get(), before);
        EXPECT_EQ(std::string(item->GetText()), shown(!before));
        Right();
        EXPECT_EQ(row.m_get(), before);
    }
}

TEST_F(OptionsScreenGameTest, TheVolumeRowsStepTheirVolumeAndTheirBarsShowTheLevel)
{
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    options->SetMode(1);
    Frame();
    struct
    {
        const char* m_pLabel;
        const char* m_pBar;
        float (COptions::*m_pGet)() const;
    } const rows[] = {{"label_soundfx", "sfxvolume", &COptions::GetEffectsVolume},
                      {"label_music", "musicvolume", &COptions::GetMusicVolume}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_pLabel);
        options->SetFocusItem(options->FindItem(row.m_pLabel));
        Frame();
        const CMenuItemBar* bar = static_cast<const CMenuItemBar*>(options->FindItem(row.m_pBar));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->IsHidden());
        // Down from a full volume, so that the step is seen.
        const float before = (GetOptions().*row.m_pGet)();
        Left();
        const float lowered = (GetOptions().*row.m_pGet)();
        EXPECT_NEAR(lowered, before - 0.1f, 0.06f);
        EXPECT_NEAR(bar->GetFill(), lowered, 0.01f);
        Right();
        EXPECT_NEAR((GetOptions().*row.m_pGet)(), before, 0.06f);
        EXPECT_NEAR(bar->GetFill(), (GetOptions().*row.m_pGet)(), 0.01f);
    }
}

TEST_F(OptionsScreenGameTest, AClickOnTheConfigurationSwitchesItOncePerPress)
{
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    GetInput().SetKeyBindingSet(0);
    // The key set shows for the tab's player holding the keyboard.
    GetInput().SetKeyboardPlayer(options->GetTab());
    options->SetMode(CMenuOptions::kControlsMode);
    Wait(1.0f);
    CMenuItem* config = options->FindItem("label_config");
    ASSERT_NE(config, nullptr);
    // The item is laid under the pointer.
    const int32_t px = 960, py = 540;
    float mx = 0.0f, my = 0.0f;
    ASSERT_TRUE(PointerAt(px, py, mx, my));
    Gap::Display::igWin32MouseInputDevice* mouse = Mouse();
    config->m_iX = int16_t(mx - 50.0f);
    config->m_iY = int16_t(my + 10.0f);
    config->m_iWidth = 100;
    config->m_iHeight = 20;
    ASSERT_EQ(options->FindItemUnderMouse(), config);
    ASSERT_TRUE(GetInput().IsMouseAssigned());
    // Each press, held for many frames, switches the configuration once.
    for (const int32_t expected : {1, 0, 1})
    {
        mouse->handleMessage(Gap::Display::kMsgLButtonDown, 0, Gap::Display::igMakePointParam(px, py));
        for (int i = 0; i < 20; ++i)
            Frame();
        mouse->handleMessage(Gap::Display::kMsgLButtonUp, 0, Gap::Display::igMakePointParam(px, py));
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(GetInput().GetKeyBindingSet(), expected);
    }
}

// Of two items under the pointer the nearer one (the smaller depth) takes the mouse, the
// one first in the file only when they lie at the same depth.
TEST_F(OptionsScreenGameTest, TheNearerOfTwoItemsUnderThePointerTakesTheMouse)
{
    CMenuOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    GetInput().SetKeyboardPlayer(options->GetTab());
    options->SetMode(CMenuOptions::kControlsMode);
    Wait(1.0f);
    CMenuItem* device = options->FindItem("label_device");
    CMenuItem* config = options->FindItem("label_config");
    ASSERT_TRUE(device && config);
    float mx = 0.0f, my = 0.0f;
    ASSERT_TRUE(PointerAt(960, 540, mx, my));
    for (CMenuItem* item : {device, config})
    {
        item->m_iX = int16_t(mx - 50.0f);
        item->m_iY = int16_t(my + 10.0f);
        item->m_iWidth = 100;
        item->m_iHeight = 20;
    }
    const struct
    {
        int16_t m_iDevice, m_iConfig;
        const CMenuItem* m_pWinner;
    } cases[] = {{5, 2, config}, {2, 5, device}, {3, 3, device}};
    for (const auto& c : cases)
    {
        device->m_iDepth = c.m_iDevice;
        config->m_iDepth = c.m_iConfig;
        EXPECT_EQ(options->FindItemUnderMouse(), c.m_pWinner) << c.m_iDevice << " " << c.m_iConfig;
    }
}
