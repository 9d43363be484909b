// The options screens: music samples, stepped settings, display modes and the controls page.
#include "ui/menus/MenuOptions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "app/Display.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "gap/Window.h"
#include "input/Input.h"
#include "input/KeyboardController.h"
#include "ui/menus/List.h"
#include "ui/menus/ScreenHelpers.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint32_t kMenuBack = 1u << 21;
constexpr uint32_t kUp = 1u << 14, kDown = 1u << 15, kRight = 1u << 16, kLeft = 1u << 17;

bool Is(const CMenuItem* item, const char* name)
{
    // A null item matches no name, so callers can pass the focus item or a failed lookup without
    // testing it first.
    return item && std::strcmp(item->GetName(), name) == 0;
}

// The gamepad picture and labels, shown for a gamepad.
const char* const kPadItems[] = {"controls_img",   "label_button01", "label_button02", "label_button03",
                                 "label_button04", "label_button05", "label_button06", "label_button07",
                                 "label_button08", "label_button09", "label_button10", "label_button11",
                                 "label_button12", "label_stick01",  "label_stick02",  "label_click01",
                                 "label_click02"};
// The keyboard binding block, shown and enabled for the keyboard.
const char* const kKeyboardItems[] = {"label_config", "config",         "arrow_configleft", "arrow_configright",
                                      "titleaction",  "titlebinding01", "titlebinding02",   "hookbar02",
                                      "listaction",   "listbind01",     "listbind02"};
} // namespace

// ---------------------------------------------------------------------------------------
// Display modes

void CMenuOptions::FormatModeRow(char* out, int32_t size, const Gap::Display::igDisplayMode& mode)
{
    if (mode.m_refreshDenominator == 0)
    {
        // No rate can be computed: the size alone.
        std::snprintf(out, size_t(size), "%dx%d", int(mode.m_width), int(mode.m_height));
        return;
    }
    const float rate = float(mode.m_refreshNumerator) / float(mode.m_refreshDenominator);
    char hz[32];
    // The rate is rounded to the nearest whole number: 60000 / 1001 is about 59.94, and adding 0.5
    // before the floor gives 60. A 1920 by 1080 mode then reads "1920x1080 @ 60Hz".
    std::snprintf(hz, sizeof(hz), "%.0f", double(std::floor(rate + 0.5f)));
    std::snprintf(out, size_t(size), "%dx%d @ %sHz", int(mode.m_width), int(mode.m_height), hz);
}

void CMenuOptions::FillResolutionRows(CMenuItemList& list, const Gap::Display::igDisplayMode* modes, int32_t count)
{
    // Without any modes the list still gets one row, so the player does not see an empty setting.
    if (!modes || count <= 0)
    {
        list.AddRow("Unknown", false);
        return;
    }
    char row[64];
    for (int32_t i = 0; i < count; ++i)
    {
        FormatModeRow(row, int32_t(sizeof(row)), modes[i]);
        list.AddRow(row, false);
    }
}

void CMenuOptions::FillResolutions()
{
    CMenuItemList* list = ListOf("resolution");
    if (!list) return;
    list->ClearRows();
    const auto context = GetDisplay().GetRootGroup();
    // The root group may be null. Null and a count of 0 are then passed on, which gives the
    // "Unknown" row.
    FillResolutionRows(*list, context.get() ? context->getModes() : nullptr,
                       context.get() ? context->getModeCount() : 0);
}

// ---------------------------------------------------------------------------------------
// Items and texts

CMenuItemList* CMenuOptions::ListOf(const char* name) const
{
    CMenuItem* item = FindItem(name);
    // The result is null both for a missing item and for one that is not a list, so callers have
    // to test it.
    return item ? item->AsList() : nullptr;
}

void CMenuOptions::SetItemString(const char* name, const char* text)
{
    if (CMenuItem* item = FindItem(name)) SetItemText(text, item);
}

bool CMenuOptions::IsTab(const CMenuItem* item) const
{
    // The null test in the loop condition matters: TabItem returns null for a tab that the menu
    // lacks, and a null item would otherwise compare equal to it.
    for (int32_t i = 0; item && i < kPlayers; ++i)
        if (item == TabItem(i)) return true;
    return false;
}

CMenuItem* CMenuOptions::TabItem(int32_t player) const
{
    char name[32];
    // Players count from 0 and item names from 1, so player 0 has "tab01_player".
    std::snprintf(name, sizeof(name), "tab0%d_player", int(player + 1));
    return FindItem(name);
}

void CMenuOptions::UpdateDescTexts()
{
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    const CMenuItem* focus = GetFocusItem();
    // Just the first help text follows the focus: 3641 for the settings named in the loop, 1033
    // for the accept label and 1029 for the rest. The other slots get the same texts each time.
    uint16_t first = 1029;
    for (const char* name : {"label_soundfx", "label_music", "label_resolution", "label_graphics_quality",
                             "label_device", "label_config", "label_gamma"})
        if (Is(focus, name)) first = 3641;
    if (Is(focus, "label_accept")) first = 1033;
    SetDescText(0, GetStrings().Get(first));
    SetDescText(1, GetStrings().Get(1014));
    SetDescText(2, GetStrings().Get(10017));
    SetDescText(3, GetStrings().Get(10016));
    UpdateDescriptions();
}

// ---------------------------------------------------------------------------------------
// Life cycle

bool CMenuOptions::Load(const XmlbNode* root)
{
    GetOptions().PushOptions(2);
    if (!CMenu::Load(root)) return false;
    FillResolutions();
    if (CMenuItemList* quality = ListOf("graphics_quality"))
    {
        // The rows are cleared before they are added, so loading again does not double them.
        quality->ClearRows();
        for (uint16_t id : {uint16_t(10058), uint16_t(10059), uint16_t(10060)})
            quality->AddRow(GetStrings().Get(id), false);
    }
    return true;
}

void CMenuOptions::OnOpen(const SMenuHistoryRecord* record)
{
    m_bCapture = false;
    m_bArmed = false;
    // Starting from -1 makes NextTab try player 0 first. If no player has a controller the tab
    // stays at -1, which is why other methods test for a negative tab.
    m_iTab = -1;
    NextTab();
    CMenu::OnOpen(record);
    if (GetModeCount() > 0) SetMode(0);
    // Recording the opening mode keeps HandleInput from treating it as a mode change on the first
    // frame.
    m_iSeenMode = GetCurrentMode();
    UpdateDescTexts();
}

int32_t CMenuOptions::OnMenuBack()
{
    GetMenuMgr().SetOptionsDirty(false);
    GetCommand().Queue("saveoptions");
    GetMenuMgr().CloseMenu(nullptr, nullptr);
    return 2;
}

void CMenuOptions::SetFocusItem(CMenuItem* item)
{
    CMenuItem* before = GetFocusItem();
    // A tab takes the focus as the current player's tab.
    if (IsTab(item) && m_iTab >= 0)
        if (CMenuItem* tab = TabItem(m_iTab)) item = tab;
    CMenu::SetFocusItem(item);
    // When the focus leaves the tabs, the old tab stays highlighted to show whose page is open.
    // This has to follow the base call, whose own handling of the old focus could undo it.
    if (IsTab(before) && item && !IsTab(item)) before->SetFocused(true);
    CMenuMgr& menus = GetMenuMgr();
    if (Is(item, "label_music") || Is(item, "label_combat_music"))
    {
        // A sample that is already playing is left to run, so moving between the two music labels
        // does not restart it. Focus on any other item stops it.
        if (!menus.IsAmbientSoundPlaying()) PlayMusicSample();
    }
    else
        menus.StopAmbientSound();
    UpdateDescTexts();
}

void CMenuOptions::PlayMusicSample()
{
    // Interface sound 13 is the music sample; 14 would play while a combat-music switch is
    // on, and the options keep none.
    GetMenuMgr().PlayUISound(13);
}

void CMenuOptions::UpdateMusicSample()
{
    CMenuMgr& menus = GetMenuMgr();
    // HandleInput calls this on its ordinary frames and during a key capture, so the sample is
    // adjusted for as long as it plays.
    if (!menus.IsAmbientSoundPlaying()) return;
    if (ISoundSystem* sound = GetSoundSystem()) sound->AdjustInstance(menus.GetAmbientSound(), 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------
// Tabs and the controls page

void CMenuOptions::ChooseTab(int32_t player)
{
    m_iTab = player;
    // The controller index is kept because ChangeDevice needs it later to find the player who
    // takes the keyboard. Both fields are set before the refresh, which reads m_iTab.
    m_iController = GetInput().GetControllerIndex(player);
    RefreshControlsPage();
}

void CMenuOptions::NextTab()
{
    CInput& input = GetInput();
    const int32_t needed = input.CountPlayersNeeded();
    int32_t p = m_iTab;
    for (int32_t tries = 0; tries < kPlayers; ++tries)
    {
        ++p;
        // The search wraps after the last needed player. With two players needed and tab 1
        // current, 2 wraps to 0. Players without a controller are passed over, and if none has one
        // the tab stays as it was.
        if (p > 3 || p >= needed) p = 0;
        if (input.GetControllerIndex(p) >= 0)
        {
            ChooseTab(p);
            return;
        }
    }
}

void CMenuOptions::PrevTab()
{
    CInput& input = GetInput();
    const int32_t needed = input.CountPlayersNeeded();
    int32_t p = m_iTab;
    for (int32_t tries = 0; tries < kPlayers; ++tries)
    {
        --p;
        // Going below 0 wraps to the last needed player: with three needed, -1 becomes 2. A count
        // of 0 is treated as 1, which gives player 0 and not a negative index.
        if (p < 0) p = (needed > 0 ? needed : 1) - 1;
        if (input.GetControllerIndex(p) >= 0)
        {
            ChooseTab(p);
            return;
        }
    }
}

void CMenuOptions::RefreshControlsPage()
{
    CInput& input = GetInput();
    // The tab is tested for being chosen first, because -1 also stands for no keyboard player and
    // would match a tab of -1.
    const bool keyboard = m_iTab >= 0 && input.GetKeyboardPlayer() == m_iTab;
    SetItemString("device", GetStrings().Get(keyboard ? 11038 : 11039));
    SetItemString("config", GetStrings().Get(input.GetKeyBindingSet() == 0 ? 11036 : 11037));
    ShowBindings(keyboard);
}

void CMenuOptions::ShowBindings(bool keyboard)
{
    CInput& input = GetInput();
    CMenuItemList* action = ListOf("listaction");
    CMenuItemList* first = ListOf("listbind01");
    CMenuItemList* second = ListOf("listbind02");
    // The rows are cleared for a gamepad too, so no bindings of an earlier player stay behind in
    // the hidden lists.
    for (CMenuItemList* list : {action, first, second})
        if (list) list->ClearRows();
    if (keyboard)
        for (int32_t row = 0; row < CKeyboardController::kBindableRows; ++row)
        {
            const uint32_t label = input.GetBindableLabel(row);
            char text[kRowSize];
            std::snprintf(text, sizeof(text), "%s", GetStrings().Get(uint16_t(label)));
            if (action)
            {
                const int32_t i = action->AddRow(text, false);
                // AddRow can return a negative index, in which case there is no row to carry the
                // label id.
                if (i >= 0) action->SetRowValue(i, int32_t(label));
            }
            CMenuItemList* columns[2] = {first, second};
            for (int32_t c = 0; c < 2; ++c)
                if (columns[c])
                    columns[c]->AddRow(input.GetKeyGlyphToken(input.GetMenuKeyBinding(m_iTab, row, c)), false);
        }
    for (const char* name : kPadItems)
        if (CMenuItem* item = FindItem(name)) item->SetHidden(keyboard);
    for (const char* name : kKeyboardItems)
        if (CMenuItem* item = FindItem(name))
        {
            item->SetHidden(!keyboard);
            // Hiding and enabling change together, so the keyboard block is not left enabled while
            // the gamepad picture is shown in its place.
            item->m_uFlags = keyboard ? uint8_t(item->m_uFlags | CMenuItem::kEnabled)
                                      : uint8_t(item->m_uFlags & ~CMenuItem::kEnabled);
        }
}

void CMenuOptions::StartCapture()
{
    CInput& input = GetInput();
    // Key set 0 cannot be edited here: the player gets a timed message and no capture starts.
    // HandleConfigInput switches to the other set.
    if (input.GetKeyBindingSet() == 0)
    {
        GetPopupDialog().ShowTimed(GetStrings().Get(11070), -1.0f, 1, false);
        return;
    }
    CMenuItem* focus = GetFocusItem();
    CMenuItemList* list = focus ? focus->AsList() : nullptr;
    if (!list || !(Is(focus, "listbind01") || Is(focus, "listbind02"))) return;
    // The dashes mark the row that is waiting for a key. ApplyBinding later replaces them with the
    // glyph of the key that was pressed.
    list->SetRowText(list->GetSelectedIndex(), "---");
    m_bCapture = true;
    m_bArmed = false;
}

void CMenuOptions::ApplyBinding(int32_t key)
{
    CInput& input = GetInput();
    CMenuItem* focus = GetFocusItem();
    CMenuItemList* list = focus ? focus->AsList() : nullptr;
    if (!list) return;
    // The column numbering matches ShowBindings: 0 for "listbind01" and 1 for "listbind02".
    const int32_t column = Is(focus, "listbind02") ? 1 : 0;
    const int32_t row = list->GetSelectedIndex();
    const char* glyph = input.GetKeyGlyphToken(key);
    list->SetRowText(row, glyph);
    // A negative result means the key is free and the binding is stored. Otherwise the result is
    // the row of the action already using the key; it supplies the second action name for the
    // message, and nothing is stored.
    const int32_t other = input.FindBindingConflict(m_iTab, row, column, key);
    if (other < 0)
    {
        input.SetMenuKeyBinding(m_iTab, row, column, key);
        return;
    }
    // The localized text carries the three names; only its three placeholders are filled.
    char glyphText[32];
    strcpy_Safe(glyphText, glyph, int32_t(sizeof(glyphText)));
    char message[256];
    FormatLocalized(message, GetStrings().Get(11071), glyphText, GetStrings().Get(uint16_t(input.GetBindableLabel(row))),
                    GetStrings().Get(uint16_t(input.GetBindableLabel(other))));
    GetPopupDialog().ShowTimed(message, -1.0f, 1, false);
}

bool CMenuOptions::ChangeDevice()
{
    CInput& input = GetInput();
    // With fewer than two players needed, or no tab chosen, the device cannot be changed.
    if (input.CountPlayersNeeded() < 2 || m_iTab < 0) return false;
    bool accepted;
    // The change is a toggle. If this tab's player has the keyboard it is released with -1;
    // otherwise it goes to the player who owns the controller remembered by ChooseTab.
    if (input.GetKeyboardPlayer() == m_iTab)
        accepted = input.SetKeyboardPlayer(-1);
    else
        accepted = input.SetKeyboardPlayer(input.GetPlayerForController(m_iController));
    if (!accepted) return false;
    // The owner is read again after the change, so the page shows what the input system really
    // holds.
    const bool keyboard = input.GetKeyboardPlayer() == m_iTab;
    SetItemString("device", GetStrings().Get(keyboard ? 11038 : 11039));
    ShowBindings(keyboard);
    UpdateDescTexts();
    return true;
}

// ---------------------------------------------------------------------------------------
// Input

bool CMenuOptions::HandleTabInput(uint32_t actions)
{
    // Left wins over right, and right over down. Up is reported as used although it does nothing,
    // which keeps the base class from moving the focus off the tabs.
    if (actions & kLeft)
        PrevTab();
    else if (actions & kRight)
        NextTab();
    else if (actions & kDown)
    {
        if (CMenuItem* device = FindItem("label_device")) SetFocusItem(device);
        return true;
    }
    else
        return (actions & kUp) != 0;
    // NextTab and PrevTab change just the player, so the focus has to follow here to highlight the
    // new tab.
    if (CMenuItem* tab = TabItem(m_iTab)) SetFocusItem(tab);
    return true;
}

bool CMenuOptions::HandleBindingInput(uint32_t actions)
{
    CMenuItem* focus = GetFocusItem();
    // The focus is used without a null test, because HandleInput calls this method just when one
    // of the two binding lists has the focus.
    CMenuItemList* list = focus->AsList();
    if (actions & (kLeft | kRight))
    {
        // There are two columns, so left and right both mean the other one. The row is copied
        // before the focus moves, so the player stays on the same action.
        CMenuItemList* other = ListOf(Is(focus, "listbind01") ? "listbind02" : "listbind01");
        if (other)
        {
            other->SetSelectedIndex(list->GetSelectedIndex());
            SetFocusItem(other);
        }
        return true;
    }
    if (actions & (kUp | kDown))
    {
        const int32_t before = list->GetSelectedIndex();
        const int32_t after = before + ((actions & kDown) ? 1 : -1);
        // Moving up from row 0 gives -1 and leaves the lists for the key set label. Moving down
        // from the last row is used up without effect.
        if (after < 0)
        {
            if (CMenuItem* config = FindItem("label_config")) SetFocusItem(config);
            return true;
        }
        if (after >= list->GetCount()) return true;
        // The action names and both key columns move together, so the highlighted row is the same
        // across the table.
        for (const char* name : {"listaction", "listbind01", "listbind02"})
            if (CMenuItemList* l = ListOf(name)) l->SetSelectedIndex(after);
        return true;
    }
    if (actions & kMenuAccept)
    {
        StartCapture();
        return true;
    }
    return false;
}

bool CMenuOptions::TakeClickOn(const char* a, const char* b)
{
    CInput& input = GetInput();
    // The guard makes one press count once while the button is held down. HandleInput lifts it on
    // a frame in which the mouse has no accept action.
    if (m_bMouseGuard || !input.IsMouseAssigned() || !CMenuMgr::HasAcceptAction(input.GetMouseActionMask()))
        return false;
    const CMenuItem* under = FindItemUnderMouse();
    if (!Is(under, a) && !Is(under, b)) return false;
    m_bMouseGuard = true;
    return true;
}

bool CMenuOptions::HandleDeviceInput(uint32_t actions)
{
    // The click is looked at just when neither left nor right is pressed. The input counts as used
    // even if ChangeDevice refuses, so the base class does not act on it as well.
    if (!(actions & (kLeft | kRight)) && !TakeClickOn("device", "label_device")) return false;
    ChangeDevice();
    return true;
}

bool CMenuOptions::HandleConfigInput(uint32_t actions)
{
    if (actions & kDown)
    {
        if (CMenuItemList* first = ListOf("listbind01"))
        {
            // Entering the table from above starts at its first row.
            first->SetSelectedIndex(0);
            SetFocusItem(first);
        }
        return true;
    }
    if (!(actions & (kLeft | kRight)) && !TakeClickOn("config", "label_config")) return false;
    CInput& input = GetInput();
    input.SetKeyBindingSet(input.GetKeyBindingSet() == 0 ? 1 : 0);
    SetItemString("config", GetStrings().Get(input.GetKeyBindingSet() == 0 ? 11036 : 11037));
    // The key columns are filled again because the set has just changed and they would still show
    // the keys of the other one.
    ShowBindings(input.GetKeyboardPlayer() == m_iTab);
    return true;
}

bool CMenuOptions::HandleStepInput(uint32_t actions)
{
    if (!(actions & (kLeft | kRight))) return false;
    const CMenuItem* focus = GetFocusItem();
    // HandleInput sends just three labels here, so the last case stands for "label_gamma". Left on
    // "label_resolution" runs "setdecrement resolution".
    const char* variable = Is(focus, "label_resolution")         ? "resolution"
                           : Is(focus, "label_graphics_quality") ? "graphics_quality"
                                                                 : "gammavolume";
    char line[64];
    std::snprintf(line, sizeof(line), "%s %s", (actions & kLeft) ? "setdecrement" : "setincrement", variable);
    GetCommand().Execute(line);
    GetMenuMgr().PlayUISound(6);
    return true;
}

void CMenuOptions::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    // A requested close waits until the save system is back in state 0 and no popup is open, so
    // the screen does not vanish under a running save or a question.
    if (IsCloseRequested() && GetSaveLoad().GetState() == 0 && !GetPopupDialog().IsOpen())
    {
        menus.CloseMenu(nullptr, nullptr);
        return;
    }
    // The controls page is refreshed whenever it is entered.
    if (GetCurrentMode() != m_iSeenMode)
    {
        m_iSeenMode = GetCurrentMode();
        if (m_iSeenMode == kControlsMode) RefreshControlsPage();
        // The options are marked dirty on entering the controls page and unmarked on entering any
        // other mode.
        GetMenuMgr().SetOptionsDirty(m_iSeenMode == kControlsMode);
    }
    CInput& input = GetInput();
    if (m_bCapture)
    {
        // The capture waits for a frame without any key, so that the key that started it
        // is not taken; mouse buttons are passed over.
        const int32_t key = input.GetFirstPressedKey();
        if (!m_bArmed)
        {
            if (key < 0) m_bArmed = true;
        }
        else if (key >= 0 && !input.IsMouseKey(key))
        {
            // A binding that meets a conflict also ends the capture, so the player has to accept
            // the row again to try another key.
            ApplyBinding(key);
            m_bCapture = false;
        }
        UpdateMusicSample();
        // Returning here keeps menu actions from being handled during a capture; otherwise a key
        // meant as a binding could also move the focus or close the screen.
        return;
    }
    const uint32_t actions = menus.PollMenuActions(0, -1);
    // The guard is lifted before the handlers below run, so a fresh click can be taken as soon as
    // the button has been seen released.
    if (!CMenuMgr::HasAcceptAction(input.IsMouseAssigned() ? input.GetMouseActionMask() : 0u)) m_bMouseGuard = false;
    if (actions & kMenuBack)
    {
        OnMenuBack();
        return;
    }
    CMenuItem* focus = GetFocusItem();
    bool used = false;
    if (IsTab(focus))
        used = HandleTabInput(actions);
    else if (Is(focus, "listbind01") || Is(focus, "listbind02"))
        used = HandleBindingInput(actions);
    else if (Is(focus, "label_device") || Is(focus, "device"))
        used = HandleDeviceInput(actions);
    else if (Is(focus, "label_config") || Is(focus, "config"))
        used = HandleConfigInput(actions);
    else if (Is(focus, "label_resolution") || Is(focus, "label_graphics_quality") || Is(focus, "label_gamma"))
        used = HandleStepInput(actions);
    // The base class sees the input just when no handler above used it. Otherwise one press could
    // change a setting and move the focus too.
    if (!used) CMenu::HandleInput();
    UpdateMusicSample();
}

// ---------------------------------------------------------------------------------------
// The controller screen

bool CMenuOptionsController::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    // The pad's picture: the model the menu file names.
    const char* name = root ? root->FindAttribute("controllerModel") : nullptr;
    // The items exist once the base class has loaded them. A null root, a missing attribute and an
    // empty one all lead to the default model.
    if (CMenuItem* item = FindItem("controller"))
        if (CMenuItemModel* model = item->AsModel()) model->LoadModel(name && name[0] ? name : "ui/models/ps2controller", nullptr);
    return true;
}

CMenu* CreateMenuOptions(CMenuStore& store)
{
    return store.Create<CMenuOptions>();
}

CMenu* CreateMenuOptionsController(CMenuStore& store)
{
    return store.Create<CMenuOptionsController>();
}

CMenuOptions* GetLiveOptionsScreen()
{
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    // A static_cast checks nothing at run time, so the kind has to be tested first. The result is
    // null when no menu is live or another screen is.
    if (!menu || menu->m_eKind != CMenu::kKindOptions) return nullptr;
    return static_cast<CMenuOptions*>(menu);
}
