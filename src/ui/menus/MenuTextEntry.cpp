// The on-screen keyboard and the hero-team screen built on it.
#include "ui/menus/MenuTextEntry.h"
#include "ui/menus/team/MenuTeam.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/PrecacheMgr.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "render/IGBInfoCache.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuOnline.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Bits of the mask that PollMenuActions returns. ApplyActions maps four of them to keyboard keys,
// while CMenuMyTeam::HandleInput tests back and accept for its own modes.
constexpr uint32_t kActAccept = 1u << 4;
constexpr uint32_t kActSubtract = 1u << 8;
constexpr uint32_t kActMenuOk = 1u << 20;
constexpr uint32_t kActBack = 1u << 21;
constexpr uint32_t kActOther = 1u << 24;
constexpr const char* kLogoPrefix = "ui/models/logos/";
// The pool the logo package is loaded into. Load, the list boxes' model group and the cache key in
// FillLogoList must name the same pool, or the logo rows would not match the loaded models.
constexpr int32_t kLogoPool = 12;
constexpr int32_t kPrefabPool = 14;

// The symbol page's characters of keys 0 to 23; keys 24 and 25 have none there.
constexpr char kSymbols[24] = {'!', '"', '%', '&', '\'', '+', ',', '-', '.', '/', ':', ';',
                               '<', '=', '>', '?', '@', '^', '_', '#', '(', ')', '*', '~'};

struct SKeyNames
{
    // 17 bytes hold the 14 letters of the prefix, two digits and the terminator. Key 39 becomes
    // "text_inputkeys40"; the modulo keeps the number at two digits.
    char m_aszNames[CMenuTextEntry::kKeys][17];
    SKeyNames()
    {
        for (int32_t k = 0; k < CMenuTextEntry::kKeys; ++k)
            std::snprintf(m_aszNames[k], sizeof(m_aszNames[k]), "text_inputkeys%02u", unsigned(k + 1) % 100u);
    }
};
// The table is built on the first call and lives until the program ends, so the pointers
// GetKeyName hands out stay valid.
const SKeyNames& KeyNames()
{
    static const SKeyNames names;
    return names;
}

// A missing string becomes an empty one, so the result can go straight into a %s format or a text
// setter.
const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// True for an empty text as well, which is how Submit refuses both nothing and spaces alone. The
// cast is needed because isspace is undefined for negative char values.
bool IsBlank(const char* text)
{
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

// A team record text field: 63 characters and the terminator, a longer text cut.
template <size_t N> void SetTeamText(char (&field)[N], const char* text)
{
    char cut[64];
    SafeStrNCopy(cut, text ? text : "", int32_t(sizeof(cut)));
    SGameState::SetText(field, 64, cut);
}

// Gives null for a missing item and for one that is not a text item, so callers can pass the
// result of FindItem without checking it first.
CMenuItemText* AsText(CMenuItem* item)
{
    return item && item->IsTextItem() ? static_cast<CMenuItemText*>(item) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------
// The keyboard

char CMenuTextEntry::GetKeyChar(int32_t key, int32_t page)
{
    // Keys 0 to 25 change with the page, keys 26 to 35 are the digits on each page. Key 2 gives
    // 'c' on page 0, 'C' on page 1 and '%' on page 2; key 30 gives '4' everywhere. The digit test
    // must come before the symbol test, or the digits would vanish from page 2.
    if (key < 0 || key >= kCharacterKeys) return 0;
    if (key >= 26) return char('0' + (key - 26));
    if (page == 2) return key < 24 ? kSymbols[key] : 0;
    return char((page == 1 ? 'A' : 'a') + key);
}

// Compares against the name table key by key. PressKey and RefreshKeys use it to turn the focused
// item into a key, and -1 tells them the focus is not on the keyboard.
int32_t CMenuTextEntry::FindKey(const char* name)
{
    if (!name) return -1;
    for (int32_t k = 0; k < kKeys; ++k)
        if (std::strcmp(KeyNames().m_aszNames[k], name) == 0) return k;
    return -1;
}

const char* CMenuTextEntry::GetKeyName(int32_t key)
{
    return key >= 0 && key < kKeys ? KeyNames().m_aszNames[key] : "";
}

void CMenuTextEntry::SetText(const char* text)
{
    SafeStrNCopy(m_szText, text ? text : "", kTextSize);
}

// The keyboard is set up only after the base menu has loaded its items, since SetupKeyboard looks
// them up by name. kReady then lets OnOpen repeat the setup and lets ApplyActions react to input.
bool CMenuTextEntry::Load(const XmlbNode* root)
{
    const bool loaded = CMenu::Load(root);
    if (loaded)
    {
        SetupKeyboard();
        m_uFlags = uint8_t(m_uFlags | kReady);
    }
    return loaded;
}

// Takes title, start text and kind from the menu manager, so a caller must set those first, as
// mode 3 of the hero-team screen does. It also puts the page back to 0; a caller wanting another
// page sets it afterwards and refreshes the keys again.
void CMenuTextEntry::SetupKeyboard()
{
    CMenuMgr& menus = GetMenuMgr();
    // Kinds below 3 take the whole screen, pause the game and get a background image. The other
    // kinds get neither flag here and have one model item swapped for the invisible model.
    if (menus.GetTextEntryKind() < 3)
    {
        m_uFlagsA = uint8_t(m_uFlagsA | kFullscreen | kGamePause);
        menus.SetBackgroundImage(CMenuOnline::kBackgroundTexture, 0xFFFFFFFFu);
    }
    else
    {
        if (CMenuItem* item = FindItem("gamespy"))
            if (CMenuItemModel* model = item->AsModel()) model->LoadModel(kMenuInvisibleModel, nullptr);
        menus.SetBackgroundImage("", 0xFFFFFFFFu);
    }
    m_pDisplay = AsText(FindItem("data_playername"));
    if (m_pDisplay) m_pDisplay->SetText(menus.GetTextEntryResult());
    m_iPage = 0;
    RefreshKeys();
    // The text buffer must be filled before ShowText, which draws from it. No sound is asked for,
    // because nothing has been typed yet.
    SetText(menus.GetTextEntryResult());
    ShowText(false);
    if (CMenuItemText* title = AsText(FindItem("text_title"))) title->SetText(menus.GetTextEntryTitle());
}

// Relabels the character keys for the current page and must run after each change of m_iPage.
// Items the menu does not have are skipped.
void CMenuTextEntry::RefreshKeys()
{
    CMenuMgr& menus = GetMenuMgr();
    for (int32_t k = 0; k < kCharacterKeys; ++k)
    {
        CMenuItem* item = FindItem(GetKeyName(k));
        if (!item) continue;
        const char c = GetKeyChar(k, m_iPage);
        const char plain[2] = {c, 0};
        char escaped[32];
        // The character goes through the menu text escaping so that it is drawn as itself and not
        // read as markup.
        menus.EscapeMenuText(plain, escaped, int32_t(sizeof(escaped)), 16);
        if (CMenuItemText* text = AsText(item)) text->SetText(escaped);
        // Keys 24 and 25 have no character on page 2: they get an empty label there and are
        // disabled, and come back on the letter pages.
        item->SetEnabled(c != 0);
    }
    // The function keys take four consecutive string ids: page 1700, space 1701, backspace 1702,
    // done 1703. SetDescTexts uses the same ids for its hints.
    for (int32_t k = kPageKey; k < kKeys; ++k)
        if (CMenuItemText* text = AsText(FindItem(GetKeyName(k)))) text->SetText(Text(uint16_t(1700 + (k - kPageKey))));
    // A focus resting on a key without a character moves up.
    CMenuItem* focus = GetFocusItem();
    const int32_t key = focus ? FindKey(focus->GetName()) : -1;
    if (key >= 0 && key < kCharacterKeys && !GetKeyChar(key, m_iPage) && focus->m_apLinks[2])
        SetFocusItem(focus->m_apLinks[2]);
}

// Copies the typed text to the display item. The comparison for the sound must come before the
// display is updated, because it sets the old shown text against the new one.
void CMenuTextEntry::ShowText(bool sound)
{
    if (!m_pDisplay) return;
    if (sound && std::strcmp(m_pDisplay->GetText(), m_szText) != 0) GetMenuMgr().PlayUISound(6);
    char escaped[128];
    GetMenuMgr().EscapeMenuText(m_szText, escaped, int32_t(sizeof(escaped)), 16);
    m_pDisplay->SetText(escaped);
}

void CMenuTextEntry::OnOpen(const SMenuHistoryRecord* record)
{
    CMenu::OnOpen(record);
    // The menu store keeps a closed menu for its next opening without loading it again:
    // the text entry's state of this opening is taken here too.
    if (m_uFlags & kReady) SetupKeyboard();
    // Arms the replacement of the start text: the first character key pressed after opening clears
    // it, as PressKey shows.
    m_uFlags = uint8_t(m_uFlags | kReplace);
    m_iPage = 0;
    RefreshKeys();
    OnFocusChange(m_iCurrentMode, GetFocusItem());
}

// Takes the focus mark off each item before the base class starts closing the menu.
void CMenuTextEntry::StartClose()
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (CMenuItem* item = GetItem(i)) item->SetFocused(false);
    CMenu::StartClose();
}

// Returns 2 whatever the base class returns. The replace flag is armed again so that a kept menu
// starts its next entry afresh.
int32_t CMenuTextEntry::CloseSelf(int32_t how)
{
    m_uFlags = uint8_t(m_uFlags | kReplace);
    CMenu::CloseSelf(how);
    return 2;
}

// Builds the button hints. Each composed line is cut at 31 characters. Without paging, slot 2 is
// emptied instead of being left alone, so an earlier page hint cannot stay visible.
void CMenuTextEntry::SetDescTexts(bool paging)
{
    char line[32];
    std::snprintf(line, sizeof(line), "$MENU_OK %s", Text(1703));
    SetDescText(0, line);
    std::snprintf(line, sizeof(line), "$MENU_SUBTRACT %s", Text(1702));
    SetDescText(1, line);
    if (paging)
    {
        std::snprintf(line, sizeof(line), "$MENU_OTHER %s", Text(1700));
        SetDescText(2, line);
    }
    else
        SetDescText(2, "");
    SetDescText(3, Text(1033));
    SetDescText(4, Text(1014));
}

void CMenuTextEntry::OnFocusChange(int32_t mode, CMenuItem* item)
{
    (void)mode;
    (void)item;
    SetDescTexts((m_uFlags & kPaging) != 0);
    UpdateDescriptions();
}

void CMenuTextEntry::HandleInput()
{
    // A command left by Finish holds back all input of this menu. It waits until saving or loading
    // is idle and no popup is open, is queued once and then cleared, so the next call handles
    // input again.
    if (!m_command.empty())
    {
        if (GetSaveLoad().GetState() != 0 || GetPopupDialog().IsOpen()) return;
        GetCommand().Queue(m_command.c_str());
        m_command = handle_str<2>();
        return;
    }
    CMenu::HandleInput();
    ApplyActions(GetMenuMgr().PollMenuActions(0, -1));
}

// Carries out at most one action per call, with accept first. If accept and page arrive together
// while an item has the focus, only the focused key is pressed; without a focused item, accept is
// passed over and the page key runs.
void CMenuTextEntry::ApplyActions(uint32_t actions)
{
    if (!(m_uFlags & kReady)) return;
    if ((actions & kActAccept) && GetFocusItem())
        PressKey();
    else if (actions & kActSubtract)
        PressFunctionKey(kBackKey);
    else if (actions & kActOther)
        PressFunctionKey(kPageKey);
    else if (actions & kActMenuOk)
        PressFunctionKey(kDoneKey);
}

// Types the focused character key or space and hands the other function keys to PressFunctionKey.
// A focus that is not on a keyboard item does nothing, so the list modes of the hero-team screen
// can share this path.
void CMenuTextEntry::PressKey()
{
    CMenuItem* focus = GetFocusItem();
    const int32_t key = focus ? FindKey(focus->GetName()) : -1;
    if (key < 0) return;
    if (key > kSpaceKey)
    {
        PressFunctionKey(key);
        return;
    }
    if (key == kPageKey)
    {
        PressFunctionKey(key);
        return;
    }
    int32_t length = int32_t(std::strlen(m_szText));
    const int32_t limit = GetMenuMgr().GetTextEntryMaxLength();
    // A character key that replaces the start text is no addition to it: a start text
    // longer than the limit (a team name of a ready-made team) can still be typed over.
    const bool replaces = key != kSpaceKey && (m_uFlags & kReplace);
    // With a limit of 16 and a start text of 20 characters, the first letter passes because it
    // replaces the text, leaving a length of 1. A space never counts as replacing, so it is
    // refused there.
    if (length >= limit && !replaces) return;
    if (replaces)
    {
        m_szText[0] = 0;
        length = 0;
        // Cleared after the first replacement, so that the following characters are appended.
        m_uFlags = uint8_t(m_uFlags & ~kReplace);
    }
    const char c = key == kSpaceKey ? ' ' : GetKeyChar(key, m_iPage);
    // Keeps the terminator within kTextSize: the last character can go to index 254 and its
    // terminator to 255.
    if (c && length < kTextSize - 1)
    {
        m_szText[length] = c;
        m_szText[length + 1] = 0;
    }
    ShowText(true);
}

// Shared by the focused function keys and the shortcut buttons in ApplyActions, so both routes
// behave alike.
void CMenuTextEntry::PressFunctionKey(int32_t key)
{
    CMenuMgr& menus = GetMenuMgr();
    const int32_t length = int32_t(std::strlen(m_szText));
    switch (key)
    {
    case kPageKey:
        // The hero-team screen clears kPaging in its constructor, which makes the page key do
        // nothing there.
        if (!(m_uFlags & kPaging)) return;
        ++m_iPage;
        // Only kind 1 reaches the symbols. Its pages run 0, 1, 2, 0; the other kinds go 0, 1, 0.
        if (m_iPage > 2 || (m_iPage == 2 && menus.GetTextEntryKind() != 1)) m_iPage = 0;
        menus.PlayUISound(0);
        RefreshKeys();
        break;
    case kSpaceKey:
        if (length < kTextSize - 1)
        {
            m_szText[length] = ' ';
            m_szText[length + 1] = 0;
        }
        ShowText(true);
        break;
    case kBackKey:
        // Nothing to delete: returning here also keeps the index below from becoming -1.
        if (length == 0) return;
        m_szText[length - 1] = 0;
        menus.PlayUISound(7);
        // Backspace has played its own sound, so the display is updated without the typing sound.
        ShowText(false);
        break;
    case kDoneKey:
        Submit();
        break;
    default:
        break;
    }
}

// Refuses blank text with a sound and keeps the keyboard open. Otherwise it calls the virtual
// Finish, so the hero-team screen takes the same done key in its own way.
void CMenuTextEntry::Submit()
{
    if (IsBlank(m_szText))
    {
        GetMenuMgr().PlayUISound(7);
        return;
    }
    Finish();
}

// Hands the text to the menu manager. The entry's prompt serves as a command: if there is one, it
// is stored for HandleInput to queue later and the menu stays open here; if not, the menu closes
// at once.
void CMenuTextEntry::Finish()
{
    CMenuMgr& menus = GetMenuMgr();
    const char* prompt = menus.GetTextEntryPrompt();
    m_command = prompt && prompt[0] ? handle_str<2>(prompt) : handle_str<2>();
    // The prompt has already been copied into m_command at this point, so starting a new entry in
    // the manager cannot change what will be run.
    menus.BeginTextEntry(m_szText);
    if (m_command.empty()) CloseSelf(0);
}

// ---------------------------------------------------------------------------------------
// The hero-team screen

CMenuItemListBox* CMenuMyTeam::ListBox(const char* name) const
{
    CMenuItem* item = FindItem(name);
    return item ? item->AsListBox() : nullptr;
}

void CMenuMyTeam::ShowTitle(const char* text)
{
    if (CMenuItemText* title = AsText(FindItem("title"))) title->SetText(text);
}

// Fills the lists from the logo package and the prefab document. The package is requested first,
// because FillLogoList lists only models it finds in that pool. The base result is returned, but
// the lists are filled either way.
bool CMenuMyTeam::Load(const XmlbNode* root)
{
    const bool loaded = CMenuTextEntry::Load(root);
    GetPrecacheMgr().LoadPackage("generated/maps/package/menus/team_logos", kLogoPool);
    // The ready-made teams and the logos show their rows' logos from that package.
    for (const char* name : {"prefab_list", "logo_list"})
        if (CMenuItemListBox* list = ListBox(name))
            if (CMenuItemListBoxModels* models = list->AsListBoxModels()) models->SetModelGroup(kLogoPool);
    m_iPrefabs = 0;
    // Declared at function level because the prefab nodes are read from this document throughout
    // the loop below.
    XmlbDocument document;
    const XmlbNode* prefabs = nullptr;
    if (document.Load("data/team_prefabs.xmlb", false, kPrefabPool, false))
    {
        prefabs = document.GetRootNode();
        // A document with a different root name is treated as having no ready-made teams.
        if (prefabs && std::strcmp(prefabs->GetName(), "team_prefabs") != 0) prefabs = nullptr;
    }
    CMenuItemListBox* list = ListBox("prefab_list");
    if (prefabs && list)
    {
        list->ClearRows();
        CCharacters& characters = GetCharacters();
        for (const XmlbNode* prefab = prefabs->FindChild("prefab"); prefab && m_iPrefabs < kPrefabs;
             prefab = prefabs->FindNextChild("prefab", prefab))
        {
            const char* logo = prefab->FindAttribute("logo");
            const char* name = prefab->FindAttribute("name");
            char row[256];
            // A row is the logo path, a tab and the team name; logo "7" starts the row with
            // "ui/models/logos/0007.igb". ChoosePrefab splits it at the tab again. A missing logo
            // attribute counts as 0.
            std::snprintf(row, sizeof(row), "%s%04d.igb\t%s", kLogoPrefix, logo ? int(std::strtol(logo, nullptr, 10)) : 0,
                          name ? name : "");
            list->AddRow(row, false);
            // One entry is filled for each row added, so the list's row number also indexes
            // m_aPrefabs. ShowPrefabMembers and ChoosePrefab rely on this.
            SPrefab& entry = m_aPrefabs[m_iPrefabs++];
            entry = SPrefab();
            for (const XmlbNode* hero = prefab->FindChild("hero"); hero && entry.m_iHeroes < kHeroes;
                 hero = prefab->FindNextChild("hero", hero))
            {
                const char* heroName = hero->FindAttribute("name");
                const int16_t index = heroName ? characters.FindCharacter(heroName, -1) : 0;
                // Unnamed and unknown heroes are left out without using up a place, so the four
                // places go to the first four heroes that are found.
                if (index <= 0) continue;
                entry.m_aHeroes[entry.m_iHeroes] = handle_str<0>(heroName);
                entry.m_aiIcons[entry.m_iHeroes] = int32_t(characters.GetTextureIcon(index));
                ++entry.m_iHeroes;
            }
        }
        list->RebuildRowModels();
    }
    ShowPrefabMembers();
    if (const STeamRecord* team = GetGameObject().GetSavedState()) ShowTitle(team->acTeamName);
    FillLogoList();
    ShowLogo();
    return loaded;
}

void CMenuMyTeam::FillLogoList()
{
    CMenuItemListBox* list = ListBox("logo_list");
    if (!list) return;
    list->ClearRows();
    CIGBInfoCache2& cache = GetIGBInfoCache();
    for (int32_t n = 1; n <= kLogos; ++n)
    {
        char path[64];
        std::snprintf(path, sizeof(path), "%s%04d.igb", kLogoPrefix, int(n));
        // The list ends at the first number that is not loaded. With 0001 to 0012 present and 0013
        // absent it has 12 rows, even if 0014 is loaded; logo files therefore need unbroken
        // numbers from 1.
        if (!cache.IsLoaded(FormatPoolKeyStatic(kLogoPool, path))) break;
        list->AddRow(path, false);
    }
    list->RebuildRowModels();
}

// Lists the heroes of the selected ready-made team. A selection outside the loaded teams falls
// back to the first one, and with no teams loaded the member list is just emptied.
void CMenuMyTeam::ShowPrefabMembers()
{
    CMenuItemListBox* prefabs = ListBox("prefab_list");
    const int32_t selected = prefabs ? prefabs->GetSelectedIndex() : 0;
    m_uSelectedPrefab = uint8_t(selected >= 0 && selected < m_iPrefabs ? selected : 0);
    CMenuItemListBox* members = ListBox("member_list");
    if (!members) return;
    members->ClearRows();
    if (m_uSelectedPrefab >= m_iPrefabs) return;
    CCharacters& characters = GetCharacters();
    const SPrefab& prefab = m_aPrefabs[m_uSelectedPrefab];
    for (int32_t i = 0; i < prefab.m_iHeroes; ++i)
    {
        const int16_t index = characters.FindCharacter(prefab.m_aHeroes[i].c_str(), -1);
        const handle_str<0>* name = characters.GetEntryCharacterName(index);
        // The character's display name is preferred; the name from the prefab stands in when there
        // is none.
        const int32_t row = members->AddRow(name && name->value() ? name->c_str() : prefab.m_aHeroes[i].c_str(), false);
        if (row >= 0) members->SetRowIcon(row, prefab.m_aiIcons[i], 0);
    }
}

// Fills the overview's member list from the four roster slots. A slot with neither a roster name
// nor a known character gets no row, so row numbers can differ from slot numbers.
void CMenuMyTeam::ShowTeamMembers()
{
    CMenuItemListBox* members = ListBox("myteam_member_list");
    if (!members) return;
    members->ClearRows();
    const STeamRecord* team = GetGameObject().GetSavedState();
    CCharacters& characters = GetCharacters();
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        const char* hero = team ? team->GetRosterName(uint32_t(slot)) : "";
        // Kept in a local variable for the whole pass, because hero may point into its text until
        // the row has been added.
        const handle_str<0> character = GetGameObject().GetPlayerCharacter(slot);
        // The roster name wins; the character the player is using fills in only for an empty slot.
        if (!hero || !hero[0]) hero = character.value() ? character.c_str() : "";
        const int16_t index = hero[0] ? characters.FindCharacter(hero, -1) : 0;
        if (index <= 0) continue;
        const handle_str<0>* name = characters.GetEntryCharacterName(index);
        const int32_t row = members->AddRow(name && name->value() ? name->c_str() : hero, false);
        if (row >= 0) members->SetRowIcon(row, int32_t(characters.GetTextureIcon(index)), 0);
    }
}

void CMenuMyTeam::ShowLogo()
{
    ShowTeamLogoModel(this, true);
}

void CMenuMyTeam::OnClose()
{
    CMenuTextEntry::OnClose();
    GetMenuMgr().SetScreenSeenFlag(true);
}

CMenuItem* CMenuMyTeam::FindNextFocus(const SNavStep& step)
{
    CMenuItem* next = CMenuTextEntry::FindNextFocus(step);
    // The base class handles the navigation step first, so the member list is rebuilt from the
    // selection after the step.
    if (m_iCurrentMode == 1) ShowPrefabMembers();
    return next;
}

bool CMenuMyTeam::SetMode(int32_t mode)
{
    return CMenu::SetMode(mode);
}

void CMenuMyTeam::OnModeSwitched(int32_t mode, CMenuItem* focus)
{
    // Leaving the overview remembers its focus.
    if (m_iShownMode == 0 && mode != 0 && m_pLastFocus) m_rememberedFocus = handle_str<2>(m_pLastFocus->GetName());
    // Starts at -1, so the first switch has no earlier mode whose focus could be remembered.
    m_iShownMode = mode;
    m_pLastFocus = focus;
    CMenuMgr& menus = GetMenuMgr();
    switch (mode)
    {
    case 0:
        ShowLogo();
        ShowTeamMembers();
        if (CMenuItem* focus = m_rememberedFocus.empty() ? nullptr : FindItem(m_rememberedFocus.c_str()))
            SetFocusItem(focus);
        // The overview is passed through: it goes on to the ready-made teams if the team is marked
        // as changed, otherwise to the logos.
        ChangeMode(menus.GetTeamChanged() ? 1 : 2);
        break;
    case 1:
        if (CMenuItemListBox* list = ListBox("prefab_list")) list->RebuildRowModels();
        break;
    case 2:
        if (CMenuItemListBox* list = ListBox("logo_list")) list->RebuildRowModels();
        break;
    case 3:
    {
        const STeamRecord* team = GetGameObject().GetSavedState();
        // Result, title and limit are set before SetupKeyboard, which reads the first two;
        // PressKey reads the limit of 16 at each key press.
        menus.SetTextEntryResult(team ? team->acTeamName : "");
        menus.SetTextEntryTitle(Text(3616));
        menus.SetTextEntryMaxLength(16);
        SetupKeyboard();
        // SetupKeyboard has just chosen lower case, so upper case is set after it and the keys are
        // labelled again.
        m_iPage = 1;
        RefreshKeys();
        break;
    }
    default:
        break;
    }
    // Uses the menu's current mode instead of the argument, since case 0 has asked for a further
    // change by now.
    OnFocusChange(m_iCurrentMode, GetFocusItem());
}

void CMenuMyTeam::OnFocusChange(int32_t mode, CMenuItem* item)
{
    if (mode == 3)
    {
        CMenuTextEntry::OnFocusChange(mode, item);
        return;
    }
    // Empties all slots first, so that hints of the name keyboard do not remain under the list
    // modes.
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    SetDescText(0, Text(mode == 1 || mode == 2 ? 1040 : 1014));
    SetDescText(1, Text(1033));
    UpdateDescriptions();
}

// Puts the default logo and name back and empties the roster, clears the changed mark and returns
// to the "team" menu. The last two steps happen even without a team record.
void CMenuMyTeam::ResetTeamAndLeave()
{
    if (STeamRecord* team = GetGameObject().GetSavedState())
    {
        SetTeamText(team->acTeamLogo, "ui/models/logos/9999.igb");
        SetTeamText(team->acTeamName, Text(3615));
        team->ClearRoster();
    }
    CMenuMgr& menus = GetMenuMgr();
    menus.SetTeamChanged(false);
    menus.RequestMenu("team", nullptr);
}

void CMenuMyTeam::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t actions = menus.PollMenuActions(0, -1);
    // Back is handled before the base class sees the input. From the overview or either list it
    // gives up the team; from the name it returns to the logos and arms the replace flag, so the
    // next letter starts a new name.
    if (actions & kActBack)
    {
        if (m_iCurrentMode <= 2)
            ResetTeamAndLeave();
        else
        {
            m_uFlags = uint8_t(m_uFlags | kReplace);
            SetMode(2);
        }
        return;
    }
    // The mode is read before the base class runs, so the accept press is judged by the mode it
    // was made in.
    const int32_t mode = m_iCurrentMode;
    CMenuTextEntry::HandleInput();
    if (!(actions & kActAccept)) return;
    CMenuItem* focus = GetFocusItem();
    if (mode == 1 && focus && focus == FindItem("prefab_list"))
        ChoosePrefab();
    else if (mode == 2)
    {
        menus.PlayUISound(6);
        if (focus && focus == FindItem("logo_list")) ChooseLogo();
    }
}

// Takes over a complete ready-made team, so the logo and name steps are not needed. The row is
// copied first because splitting it overwrites the tab.
void CMenuMyTeam::ChoosePrefab()
{
    GetMenuMgr().PlayUISound(6);
    CMenuItemListBox* list = ListBox("prefab_list");
    STeamRecord* team = GetGameObject().GetSavedState();
    if (!list || !team) return;
    const int32_t row = list->GetSelectedIndex();
    if (row < 0 || row >= list->GetCount()) return;
    char text[256];
    SafeStrNCopy(text, list->GetRowText(row), int32_t(sizeof(text)));
    char* tab = std::strchr(text, '\t');
    // Both parts must be present. The check stands before the first write, so a bad row leaves the
    // team record as it was.
    if (!tab || !text[0] || !tab[1]) return;
    *tab = 0;
    // Emptied before adding, or heroes of the former team would stay beside the new ones.
    team->ClearRoster();
    SetTeamText(team->acTeamLogo, text);
    SetTeamText(team->acTeamName, tab + 1);
    if (row < m_iPrefabs)
        for (int32_t i = 0; i < m_aPrefabs[row].m_iHeroes; ++i)
            team->AddToRoster(m_aPrefabs[row].m_aHeroes[i].c_str());
    ShowTitle(team->acTeamName);
    ShowLogo();
    ShowConfirm();
}

// Stores the selected logo and goes on to the name keyboard. With no usable row the logo is kept,
// but the name step still follows; without the list or a team record the mode stays.
void CMenuMyTeam::ChooseLogo()
{
    GetMenuMgr().PlayUISound(6);
    CMenuItemListBox* list = ListBox("logo_list");
    STeamRecord* team = GetGameObject().GetSavedState();
    if (!list || !team) return;
    const int32_t row = list->GetSelectedIndex();
    if (row >= 0 && row < list->GetCount())
    {
        char path[64];
        SafeStrNCopy(path, list->GetRowText(row), int32_t(sizeof(path)));
        if (char* tab = std::strchr(path, '\t')) *tab = 0;
        if (path[0])
        {
            SetTeamText(team->acTeamLogo, path);
            ShowLogo();
        }
    }
    ChangeMode(3);
}

// Replaces the base behaviour: the name goes into the team record instead of the menu manager, and
// the confirm popup follows in place of closing the menu.
void CMenuMyTeam::Finish()
{
    GetMenuMgr().PlayUISound(6);
    STeamRecord* team = GetGameObject().GetSavedState();
    if (!team) return;
    SetTeamText(team->acTeamName, m_szText);
    ShowTitle(team->acTeamName);
    for (int32_t player = 0; player < 4; ++player)
        if (const SCharacterRecord* record = GetGameObject().GetPlayerCharacterRecord(player))
            team->SetRosterName(record->m_name.c_str(), uint32_t(player));
    ShowConfirm();
}

// Common end of both routes, the ready-made team and the typed name. The team record is already
// written when the popup appears; the second option carries the command that confirms it.
void CMenuMyTeam::ShowConfirm()
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(popup.GetLayer());
    popup.SetText(Text(3652));
    popup.AddOption(Text(2027), "", "", true, false, false);
    popup.AddOption(Text(2026), "myteamConfirm()", "", true, false, false);
    popup.Show();
}

CMenu* CreateMenuTextEntry(CMenuStore& store)
{
    return store.Create<CMenuTextEntry>();
}

CMenu* CreateMenuMyTeam(CMenuStore& store)
{
    return store.Create<CMenuMyTeam>();
}
