// The review gallery: item, statistics and tip tabs, row activation and the remembered tab.
#include "ui/menus/MenuReviewPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/Cheats.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/options/Options.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "game/tips/TipSystem.h"
#include "online/session/NetPlayManager.h"
#include "script/ScriptSystem.h"
#include "ui/menus/List.h"
#include "ui/menus/ScreenHelpers.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr int32_t kMenuBackAction = 21;
constexpr uint32_t kOnlineGame = 2, kNetworkMenus = 4;
constexpr int32_t kWaitLayer = 2;
constexpr const char* kZephra = "zephra";

// The remembered tab and selections, kept across openings until a new game.
int32_t g_iRememberedTab = -1;
// Only ActivateRow writes an entry, so moving the selection without accepting leaves the
// remembered row as it was.
int32_t g_aiRememberedRow[CMenuReviewPaths::kTabs] = {};

// A missing attribute reads as 0. For "act" that lies outside 1..kActs, so a bit without an act
// joins no act's total.
int32_t IntAttribute(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    return value ? std::atoi(value) : 0;
}

// The statistics' variables and their labels.
struct SStatLabel
{
    const char* m_pszVariable;
    uint16_t m_uText;
};
// FillStatsTab walks this table with a fixed count of 5 and uses the same index for its two sum
// arrays, so a change in length has to be made in all of those places. Names are matched without
// regard to case against those loaded from the data file.
const SStatLabel kStatLabels[] = {{"r_sparhall_disc", 1170}, {"r_upgrade_k", 1171}, {"r_upgrade_f", 1172},
                                  {"r_upgrade_b", 1177},     {"r_upgrade_s", 1179}};
// Indexed with the low two bits of the item kind in AddItemRows, so the order here follows the
// numeric values of the kinds.
constexpr uint16_t kLockedText[4] = {1176, 1175, 1164, 1165};
} // namespace

// Covers a menu destroyed without OnClose. OnClose clears the flag, so the data is not closed
// twice.
CMenuReviewPaths::~CMenuReviewPaths()
{
    if (m_bOpenedData) GetReviewPaths().CloseData();
}

void CMenuReviewPaths::ResetRemembered()
{
    g_iRememberedTab = -1;
    for (int32_t& row : g_aiRememberedRow)
        row = 0;
}

int32_t CMenuReviewPaths::GetRememberedTab()
{
    return g_iRememberedTab;
}

// Null when the menu has no item "list" or the item is not a list. The Fill methods test this
// once; AddHeading and AddItemRows use the result untested and may only be called after such a
// test.
CMenuItemList* CMenuReviewPaths::List() const
{
    CMenuItem* item = FindItem("list");
    return item ? item->AsList() : nullptr;
}

// Review modes 1 to 4 hold the gallery on the tab of the same number: HandleInput then discards
// tab changes.
bool CMenuReviewPaths::IsTabLocked() const
{
    const int32_t count = GetMenuMgr().GetReviewMode();
    return count >= 1 && count <= 4;
}

// ---------------------------------------------------------------------------------------
// Statistics

void CMenuReviewPaths::LoadReviewStats()
{
    // The table is emptied before the load, so a missing or broken file leaves no statistics. All
    // totals are then 0 and AddStatLine adds no rows for them.
    m_iStats = 0;
    for (SStat& stat : m_aStats)
        stat = SStat();
    XmlbDocument document;
    if (!document.Load("data/review_stats.xmlb", true, 14, true)) return;
    const XmlbNode* root = document.GetRoot("review_stats");
    // A null root skips the loop. Statistics past kMaxStats, and bits past kMaxStatBits within one
    // statistic, are ignored.
    for (const XmlbNode* e = root ? root->FindChild("review_stat") : nullptr; e && m_iStats < kMaxStats;
         e = e->FindNextSibling("review_stat"))
    {
        SStat& stat = m_aStats[m_iStats++];
        const char* variable = e->FindAttribute("gamevariable");
        strcpy_Safe(stat.m_szVariable, variable ? variable : "", int32_t(sizeof(stat.m_szVariable)));
        for (const XmlbNode* bit = e->FindChild("bit"); bit && stat.m_iBits < kMaxStatBits;
             bit = bit->FindNextSibling("bit"))
        {
            const int32_t act = IntAttribute(bit, "act");
            stat.m_auAct[stat.m_iBits] = uint8_t(act);
            stat.m_auBit[stat.m_iBits] = uint8_t(IntAttribute(bit, "bit_index"));
            ++stat.m_iBits;
            // A bit with an act outside 1..5 stays in the table, where the unlock cheats still set
            // it, but it counts for no act.
            if (act >= 1 && act <= kActs) ++stat.m_auBitsPerAct[act - 1];
        }
    }
}

// The first entry with the name wins. An unknown name or an act out of range gives 0, which makes
// AddStatLine drop the line.
int32_t CMenuReviewPaths::GetStatBitCount(const char* name, int32_t act) const
{
    if (act < 1 || act > kActs || !name) return 0;
    for (int32_t i = 0; i < m_iStats; ++i)
        if (m_aStats[i].m_szVariable[0] && strcasecmp(m_aStats[i].m_szVariable, name) == 0)
            return m_aStats[i].m_auBitsPerAct[act - 1];
    return 0;
}

// Asks the script interface about each bit on every call, so the result is current when the tab is
// filled. With bits stored for acts 1, 1 and 2, a call for act 1 tests two bits and returns 0 to
// 2.
int32_t CMenuReviewPaths::GetStatBitsSet(const char* name, int32_t act) const
{
    if (act < 1 || act > kActs || !name) return 0;
    for (int32_t i = 0; i < m_iStats; ++i)
    {
        const SStat& stat = m_aStats[i];
        if (!stat.m_szVariable[0] || strcasecmp(stat.m_szVariable, name) != 0) continue;
        int32_t set = 0;
        for (int32_t b = 0; b < stat.m_iBits; ++b)
            if (stat.m_auAct[b] == act && GetPythonGameInterface().TestVariableBit(stat.m_szVariable, stat.m_auBit[b]))
                ++set;
        return set;
    }
    return 0;
}

void CMenuReviewPaths::AddStatLine(const char* label, int32_t count, int32_t total)
{
    CMenuItemList* list = List();
    if (!list || total <= 0) return;
    // With count 7 and total 5 this gives 5, which also takes the coloured branch below.
    const int32_t shown = count < 0 ? 0 : (count > total ? total : count);
    char counts[64];
    FormatLocalized(counts, GetStrings().Get(1228), SNumberText(shown).c_str(), SNumberText(total).c_str());
    char line[256];
    if (shown >= total)
        std::snprintf(line, sizeof(line), "  %s\t~%02d%s~~", label, int(kDoneColour), counts);
    else
        std::snprintf(line, sizeof(line), "  %s\t%s", label, counts);
    const int32_t row = list->AddRow(line, false);
    // The value -1 marks a row that can't be activated: ActivateRow returns on a negative value
    // before it plays the accept sound.
    if (row >= 0) list->SetRowValue(row, -1);
}

// ---------------------------------------------------------------------------------------
// Tabs

void CMenuReviewPaths::AddHeading(uint16_t text)
{
    CMenuItemList* list = List();
    char line[64];
    std::snprintf(line, sizeof(line), "~02%s:~~", GetStrings().Get(text));
    const int32_t row = list->AddRow(line, false);
    if (row >= 0) list->SetRowValue(row, -1);
}

// Rows are added until GetName fails, so a gap in an item type's names would end its list early.
void CMenuReviewPaths::AddItemRows(int32_t kind, const char* prefix)
{
    CMenuItemList* list = List();
    CReviewPaths& paths = GetReviewPaths();
    const bool online = GetNetPlayManager().HasState(kOnlineGame);
    // The hidden group is expected behind all other concept items. Its first index then equals the
    // number of those others: if it starts at index 20, it opens once 20 others are unlocked.
    int32_t zephraFirst = -1, unlockedOthers = 0;
    char name[64], group[100], title[64], text[128];
    for (int32_t index = 0; index < CReviewPaths::kItemsPerType && paths.GetName(kind, index, name, 64); ++index)
    {
        // Without a group the buffer must still be a valid string for the comparison below; the
        // item then counts as an ordinary one.
        if (!paths.GetGroup(kind, index, group, int32_t(sizeof(group)))) group[0] = 0;
        const bool unlocked = paths.IsUnlocked(kind, index);
        if (kind == CReviewPaths::kTypeConcept)
        {
            if (std::strcmp(group, kZephra) == 0)
            {
                if (zephraFirst < 0) zephraFirst = index;
                // A locked item of the hidden group gets no row at all, not even a locked one, but
                // its index has already been noted for the check at the end.
                if (!unlocked) continue;
            }
            else if (unlocked)
                ++unlockedOthers;
        }
        std::snprintf(text, sizeof(text), "%s%s", prefix, unlocked ? name : GetStrings().Get(kLockedText[kind & 3]));
        if (online && paths.GetValue(kind, index, title, int32_t(sizeof(title))) && std::strcmp(title, "credits") == 0)
            continue;
        const int32_t row = list->AddRow(text, false);
        if (row < 0) continue;
        // The kind goes into bits 16..23 and the index into the low 16 bits, so kind 2 with index
        // 5 gives 0x20005. The top byte stays 0, which ActivateRow reads as a gallery item.
        list->SetRowValue(row, (kind << 16) | index);
        // Locked items keep their row but are disabled; ActivateRow answers them with sound 7.
        list->SetRowEnabled(row, unlocked);
    }
    if (kind == CReviewPaths::kTypeCinematic && !GetNetPlayManager().HasState(kNetworkMenus))
    {
        uint32_t value = 0;
        // The list ends at the first entry that is absent or 0. The label counts from 1 while the
        // row value keeps the index from 0, so the first epilogue's value is 0x1000000.
        for (int32_t n = 1; GetOptions().GetRecent(value, n - 1) && value != 0; ++n)
        {
            FormatLocalized(text, GetStrings().Get(226), SNumberText(n).c_str());
            const int32_t row = list->AddRow(text, false);
            if (row >= 0) list->SetRowValue(row, kEpilogueRow | (n - 1));
        }
    }
    // Once every other concept item is unlocked, the hidden group opens.
    if (kind == CReviewPaths::kTypeConcept && zephraFirst >= 0 && !paths.IsUnlocked(kind, zephraFirst) &&
        unlockedOthers == zephraFirst)
    {
        for (int32_t index = zephraFirst; index < CReviewPaths::kItemsPerType; ++index)
            paths.Unlock(kind, index);
        // Rebuilds the whole list with the group now unlocked, which makes the condition above
        // fail on the second pass and ends the recursion. The outer FillItemsTab must add no rows
        // after the concept items, since they would land behind the rebuilt list.
        FillItemsTab();
    }
}

void CMenuReviewPaths::FillItemsTab()
{
    CMenuItemList* list = List();
    if (!list) return;
    list->ClearRows();
    // Works from the menu's current mode, which is why ShowTab sets the mode before it fills the
    // list.
    switch (GetCurrentMode())
    {
    case 0:
        AddItemRows(CReviewPaths::kTypeCinematic, "");
        break;
    case 1:
        AddHeading(229);
        AddItemRows(CReviewPaths::kTypeLoad, "  ");
        AddHeading(230);
        AddItemRows(CReviewPaths::kTypeConcept, "  ");
        break;
    case 2:
        AddItemRows(CReviewPaths::kTypeComic, "  ");
        break;
    default:
        break;
    }
    const int32_t mode = GetCurrentMode();
    // The list can be shorter than when the row was remembered, for example when online play
    // leaves out the credits item, so the index is checked against the present count.
    if (mode >= 0 && mode < kTabs && g_aiRememberedRow[mode] < list->GetCount())
        list->SetSelectedIndex(g_aiRememberedRow[mode]);
    list->SetFocused(true);
}

void CMenuReviewPaths::FillStatsTab()
{
    CMenuItemList* list = List();
    if (!list) return;
    list->ClearRows();
    CReviewPaths& paths = GetReviewPaths();
    // Running sums over the acts for the overall block at the end: 2 of 4 in act 1 and 1 of 3 in
    // act 2 are shown there as 3 of 7.
    int32_t setSum[5] = {}, countSum[5] = {};
    uint32_t artUnlocked = 0, artTotal = 0;
    char line[64];
    for (int32_t act = 1; act <= kActs; ++act)
    {
        std::snprintf(line, sizeof(line), "~02%s %d~~", GetStrings().Get(1166), int(act));
        const int32_t row = list->AddRow(line, false);
        if (row >= 0) list->SetRowValue(row, -1);
        uint32_t unlocked = 0;
        const uint32_t total = paths.CountItems(act, CReviewPaths::kTypeConcept, &unlocked, nullptr);
        artUnlocked += unlocked;
        artTotal += total;
        AddStatLine(GetStrings().Get(1169), int32_t(unlocked), int32_t(total));
        for (int32_t s = 0; s < 5; ++s)
        {
            const int32_t set = GetStatBitsSet(kStatLabels[s].m_pszVariable, act);
            const int32_t count = GetStatBitCount(kStatLabels[s].m_pszVariable, act);
            setSum[s] += set;
            countSum[s] += count;
            AddStatLine(GetStrings().Get(kStatLabels[s].m_uText), set, count);
        }
    }
    std::snprintf(line, sizeof(line), "~02%s~~", GetStrings().Get(1167));
    const int32_t row = list->AddRow(line, false);
    if (row >= 0) list->SetRowValue(row, -1);
    AddStatLine(GetStrings().Get(1169), int32_t(artUnlocked), int32_t(artTotal));
    for (int32_t s = 0; s < 5; ++s)
        AddStatLine(GetStrings().Get(kStatLabels[s].m_uText), setSum[s], countSum[s]);
    uint32_t unlocked = 0;
    // Load and cinematic items have no lines under the acts; they are counted once, with act 0,
    // and listed only in the overall block.
    uint32_t total = paths.CountItems(0, CReviewPaths::kTypeLoad, &unlocked, nullptr);
    AddStatLine(GetStrings().Get(1174), int32_t(unlocked), int32_t(total));
    total = paths.CountItems(0, CReviewPaths::kTypeCinematic, &unlocked, nullptr);
    AddStatLine(GetStrings().Get(1173), int32_t(unlocked), int32_t(total));
}

void CMenuReviewPaths::FillTipsTab()
{
    CMenuItemList* list = List();
    if (!list) return;
    list->ClearRows();
    CTipSystem& tips = GetTipSystem();
    for (int32_t i = 0; i < kTips; ++i)
    {
        const char* title = tips.GetTipTitle(i);
        if (!title || !title[0]) continue;
        const int32_t row = list->AddRow(title, false);
        // Untitled tips are skipped, so row numbers and tip numbers can differ. The value carries
        // the tip number: tip 5 is stored as 0x2000005.
        if (row >= 0) list->SetRowValue(row, kTipRow | i);
    }
    list->SetFocused(true);
}

void CMenuReviewPaths::ShowTab(int32_t tab)
{
    SetMode(tab);
    // HandleInput compares this with the current mode to notice a tab change. Without it the list
    // would be refilled on every call.
    m_iShownTab = tab;
    if (tab == kStatsTab)
        FillStatsTab();
    else if (tab == kTipsTab)
        FillTipsTab();
    else
        FillItemsTab();
    UpdateDescTexts();
}

void CMenuReviewPaths::UpdateDescTexts()
{
    // Every slot is cleared first, so a prompt from another tab or online role doesn't linger in a
    // slot that is not set below.
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    if (IsOnlineGameClient())
    {
        if (!m_uWait) SetDescText(0, GetStrings().Get(1198));
    }
    else
    {
        if (GetCurrentMode() != kStatsTab) SetDescText(0, GetStrings().Get(1033));
        SetDescText(1, GetStrings().Get(1014));
    }
    UpdateDescriptions();
}

// ---------------------------------------------------------------------------------------
// Rows and input

void CMenuReviewPaths::ActivateRow()
{
    CMenuItemList* list = List();
    CMenuMgr& menus = GetMenuMgr();
    const int32_t row = list->GetSelectedIndex();
    // Also covers an empty list, where no index passes.
    if (row < 0 || row >= list->GetCount()) return;
    if (!list->IsRowEnabled(row))
    {
        menus.PlayUISound(7);
        return;
    }
    const int32_t value = list->GetRowValue(row);
    if (value < 0) return;
    menus.PlayUISound(6);
    const int32_t mode = GetCurrentMode();
    // Stored before the action runs, because the action may leave this menu.
    if (mode >= 0 && mode < kTabs) g_aiRememberedRow[mode] = row;
    CReviewPaths& paths = GetReviewPaths();
    // The top byte tells the row types apart: 0 a gallery item, 1 an epilogue, 2 a tip. The lower
    // 24 bits hold the data, so 0x1000002 is the epilogue with index 2.
    switch (uint32_t(value) >> 24)
    {
    case 0:
    {
        const int32_t kind = (value >> 16) & 0xFF, index = value & 0xFFFF;
        char title[64];
        if (paths.GetValue(kind, index, title, int32_t(sizeof(title))) && std::strcmp(title, "credits") == 0)
        {
            // The side mission is pushed before the menu changes; CloseSelf pops it later to
            // decide whether back really closes the gallery.
            paths.PushSideMission(true);
            menus.RequestMenu("credits", nullptr);
        }
        else
            paths.OpenItem(kind, index, true);
        break;
    }
    case 1:
    {
        uint32_t epilogue = 0;
        // The row holds only an index, so the epilogue is read again here, and nothing is started
        // when the entry can no longer be read.
        if (!GetOptions().GetRecent(epilogue, value & 0xFFFFFF)) return;
        CGame& game = GetGameObject();
        // The epilogue value and the side mission are stored before the session ends, and the
        // script command comes last, after the script interface has been reset. OnOpen pops the
        // special value again.
        game.PushSpecialValue(epilogue);
        paths.PushSideMission(true);
        game.EndSession(true, true);
        GetPythonGameInterface().Reset();
        GetCommand().Execute("runscript menus/play_epilogue");
        break;
    }
    case 2:
        // Fetching the text also marks the tip as seen, which listing the titles in FillTipsTab
        // avoids by not asking for the text.
        GetPopupDialog().ShowTimed(GetTipSystem().GetTipText(value & 0xFFFFFF), -1.0f, 1, false);
        break;
    default:
        break;
    }
}

void CMenuReviewPaths::OnOpen(const SMenuHistoryRecord* record)
{
    // The item names and groups are read from the gallery file while the screen is open.
    m_bOpenedData = GetReviewPaths().OpenData(14);
    LoadReviewStats();
    // Counterpart of the PushSpecialValue that ActivateRow does before it plays an epilogue.
    GetGameObject().PopSpecialValue();
    int32_t tab = -1;
    if (g_iRememberedTab >= 0)
    {
        tab = g_iRememberedTab;
        // The remembered tab is used up by one opening; OnClose stores it anew.
        g_iRememberedTab = -1;
    }
    const int32_t count = GetMenuMgr().GetReviewMode();
    // A review mode from 0 to 4 overrides the remembered tab. Only the focus look of that mode
    // stays enabled, so the other tabs don't appear selectable.
    if (count >= 0 && count <= 4)
    {
        tab = count;
        for (int32_t i = 0; i < GetModeCount(); ++i)
            if (const SMenuMode* mode = GetMode(i))
                if (CMenuItem* look = FindItem(mode->m_focusAppearance.c_str()))
                {
                    look->SetFocused(false);
                    look->m_uFlags = i == count ? uint8_t(look->m_uFlags | CMenuItem::kEnabled)
                                                : uint8_t(look->m_uFlags & ~CMenuItem::kEnabled);
                }
    }
    CMenu::OnOpen(record);
    if (tab < 0) tab = 0;
    ShowTab(tab);
    // The four unlock cheats can be entered only while the gallery is open: OnClose switches them
    // off, and HandleInput collects them.
    for (int32_t cheat = 9; cheat <= 12; ++cheat)
        GetCheats().SetCheatActive(cheat, true);
}

int32_t CMenuReviewPaths::CloseSelf(int32_t how)
{
    if (GetReviewPaths().PopSideMission()) return 2;
    return CMenu::CloseSelf(how);
}

void CMenuReviewPaths::OnClose()
{
    for (int32_t cheat = 9; cheat <= 12; ++cheat)
        GetCheats().SetCheatActive(cheat, false);
    // Read before the base class closes the menu; the next OnOpen starts on this tab unless a
    // review mode overrides it.
    g_iRememberedTab = GetCurrentMode();
    if (m_bOpenedData) GetReviewPaths().CloseData();
    m_bOpenedData = false;
    CMenu::OnClose();
}

void CMenuReviewPaths::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    // Input is ignored while another menu is the live one.
    if (std::strcmp(menus.GetLiveMenuName(), GetName()) != 0) return;
    CMenu::HandleInput();
    // A fixed review count keeps its tab: a change the base input started is dropped.
    if (IsTabLocked()) m_iPendingMode = -1;
    // The base input may have changed the mode; the list is refilled only then. A negative mode
    // shows nothing.
    if (GetCurrentMode() != m_iShownTab && GetCurrentMode() >= 0) ShowTab(GetCurrentMode());
    // The unlock cheats: movies, art, pictures and cut scenes, then tips and statistics.
    static constexpr int32_t kCheatKinds[4] = {CReviewPaths::kTypeComic, CReviewPaths::kTypeConcept,
                                               CReviewPaths::kTypeCinematic, CReviewPaths::kTypeLoad};
    bool cheated = false;
    // Cheat 9 + c unlocks kCheatKinds[c], so cheat 10 unlocks the concept items.
    for (int32_t c = 0; c < 4; ++c)
        if (GetCheats().TakeCheat(9 + c))
        {
            cheated = true;
            CReviewPaths& paths = GetReviewPaths();
            char group[100];
            for (int32_t index = 0; index < CReviewPaths::kItemsPerType; ++index)
            {
                // The hidden group is not unlocked directly. With all other concept items
                // unlocked, AddItemRows opens it the next time that tab is filled.
                if (kCheatKinds[c] == CReviewPaths::kTypeConcept && paths.GetGroup(kCheatKinds[c], index, group, 100) &&
                    std::strcmp(group, kZephra) == 0)
                    continue;
                paths.Unlock(kCheatKinds[c], index);
            }
        }
    if (cheated)
    {
        // Any one of the four cheats also completes all statistics and tips, whichever item kind
        // it unlocked.
        for (int32_t s = 0; s < m_iStats; ++s)
            for (int32_t b = 0; b < m_aStats[s].m_iBits; ++b)
                GetPythonGameInterface().SetVariableBit(m_aStats[s].m_szVariable, m_aStats[s].m_auBit[b], true);
        // Every tip counts as seen (fetching a tip's text marks it).
        CTipSystem& tips = GetTipSystem();
        for (int32_t tip = 0; tip < CTipSystem::kTipCount; ++tip)
            tips.GetTipText(tip);
        // Refilled because the rows still show the state from before the cheats.
        ShowTab(GetCurrentMode());
    }
    CPopupDialog& popup = GetPopupDialog();
    CMenuItemList* list = List();
    if (IsOnlineGameClient())
    {
        if (m_uWait)
        {
            // The wait ends when the popup layer is gone. The list comes back on the next call,
            // when the last branch of this chain is reached.
            if (!popup.IsLayerOpen(kWaitLayer)) m_uWait = 0;
        }
        else if (menus.IsOnlineLocalActionPressed(kMenuBackAction))
        {
            m_uWait = 1;
            popup.Begin(kWaitLayer);
            popup.Show();
            // The list stays hidden as long as the wait lasts.
            if (list) list->SetHidden(true);
        }
        else if (list)
            list->SetHidden(false);
    }
    else
    {
        // Reached when the machine is no client, including one that stopped being a client during
        // a wait: the leftover wait layer is closed and the list shown again.
        m_uWait = 0;
        if (popup.IsLayerOpen(kWaitLayer)) popup.Close(4);
        if (list) list->SetHidden(false);
    }
    // The accept action is polled only when there are rows, so an empty list never reaches
    // ActivateRow.
    if (list && list->GetCount() > 0 && (menus.PollMenuActions(1, -1) & kMenuAccept))
    {
        m_uWait = 0;
        ActivateRow();
    }
}

CMenu* CreateMenuReviewPaths(CMenuStore& store)
{
    return store.Create<CMenuReviewPaths>();
}
