// The pieces the online lobby screens share (see the header).
#include "ui/menus/OnlineScreenParts.h"

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace onlinescreen
{
// The id is cut to 16 bits for the lookup, so 65537 would read text 1.
const char* Text(int32_t id)
{
    const char* text = GetStrings().Get(uint16_t(id));
    return text ? text : "";
}

void ShowChoice(int32_t title, const SChoice* choices, int32_t count, int32_t selected)
{
    CPopupDialog& popup = GetPopupDialog();
    // Begin resets the layer's record, so the title, options and selection all have to follow it.
    popup.Begin(0);
    popup.SetText(Text(title));
    for (int32_t i = 0; i < count; ++i)
        popup.AddOption(choices[i].m_pszLabel, choices[i].m_pszScript, "", true, false, false);
    // The options must already be in, since the popup refuses an index at or beyond its option
    // count. An index out of range leaves the first option selected.
    if (selected >= 0 && selected < count) popup.SetSelection(selected);
    popup.Show();
    GetMenuMgr().PlayUISound(0);
}

void ShowBusy(int32_t layer, const char* text, float seconds)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(layer);
    popup.SetText(text);
    popup.SetScriptOk("");
    popup.SetScriptCancel("");
    popup.SetDebounce(seconds);
    popup.SetCanCancel(false);
    popup.Show();
}

void ShowFailure(int32_t text, int32_t layer)
{
    // The delay of -1 is not above zero, so the dialog takes input from its first frame.
    GetPopupDialog().ShowTimed(Text(text), -1.0f, layer, true);
}

bool IsConnected()
{
    return GetNetManager().GetStatus() == kConnected;
}

bool InputArmed(uint8_t& armed)
{
    // The latch goes one way: held buttons are polled until the first call that finds none of them
    // down, and later presses pass.
    if (armed) return true;
    int32_t controller = -1;
    if (GetMenuMgr().GetMenuHeldActions(controller, -1) & (kAnswered | kOther)) return false;
    armed = 1;
    return true;
}

bool NetworkLost(uint8_t& handled)
{
    if (IsConnected()) return false;
    // The caller's byte limits the close to one, while the return value goes on telling later
    // calls that the network is gone.
    if (!handled)
    {
        handled = 1;
        GetMenuMgr().CloseAllMenus();
    }
    return true;
}

bool IsFocused(const CMenu& menu, const char* name)
{
    const CMenuItem* focus = menu.GetFocusItem();
    return focus && std::strcmp(focus->GetName(), name) == 0;
}

void Focus(CMenu& menu, const char* name)
{
    if (CMenuItem* item = menu.FindItem(name)) menu.SetFocusItem(item);
}

void SetEnabled(CMenu& menu, const char* name, bool enabled)
{
    CMenuItem* item = menu.FindItem(name);
    if (!item) return;
    // Just the enabled bit changes; the item's other flags keep their values.
    item->m_uFlags = enabled ? uint8_t(item->m_uFlags | CMenuItem::kEnabled)
                             : uint8_t(item->m_uFlags & ~CMenuItem::kEnabled);
}

void SetText(CMenu& menu, const char* name, const char* text)
{
    CMenuItem* item = menu.FindItem(name);
    // The type check has to come before the static cast; an item of another kind is left as it is.
    if (item && item->IsTextItem()) static_cast<CMenuItemText*>(item)->SetText(text ? text : "");
}

CMenuItemListBox* FindListBox(const CMenu& menu, const char* name)
{
    CMenuItem* item = menu.FindItem(name);
    return item ? item->AsListBox() : nullptr;
}

// With a period of 5, a call at 20 sets next to 25 and calls before 25 return false. A clock that
// then reads 3 is below 25 - 5, so next becomes 3 and the refresh runs at once.
bool RefreshDue(float& next, float period)
{
    const float now = GetClock().GetSeconds(true);
    // A clock that went back (a new game) starts the period afresh.
    if (now < next - period) next = now;
    if (now < next) return false;
    next = now + period;
    return true;
}

void FillPlayerRows(CMenuItemListBox& players, CMenuItemListBox& ready)
{
    players.ClearRows();
    ready.ClearRows();
    CNetPlayManager& session = GetNetPlayManager();
    for (const CLinkedNode<CNetPlayer>* node = session.GetPlayerList().Head(); node; node = node->Next())
    {
        const CNetPlayer* player = node->Get();
        char name[241];
        GetMenuMgr().EscapeMenuText(player->GetNameText(), name, int32_t(sizeof(name)), 240);
        char row[256];
        // The colour number uses the row count before this row is added: the first player gets 14,
        // the third 16.
        int32_t n = FormatToStringBuffer(row, int32_t(sizeof(row)), "~%02d%s~~", 14 + players.GetCount(), name);
        // The host mark goes in at offset n, over the terminator, and only if the row so far
        // fitted the buffer.
        if (player->IsHost() && n >= 0 && n < int32_t(sizeof(row)))
            FormatToStringBuffer(row + n, int32_t(sizeof(row)) - n, " (%s)", Text(4036));
        const int32_t at = players.AddRow(row, false);
        if (at >= 0)
        {
            players.SetRowEnabled(at, true);
            players.SetRowValue(at, player->GetId());
        }
        const int32_t mark = ready.AddRow(player->IsReady() ? Text(4032) : "-------", false);
        if (mark >= 0) ready.SetRowValue(mark, player->GetId());
    }
    if (session.GetPlayerCount() == 0)
    {
        const int32_t at = players.AddRow(Text(4002), false);
        if (at >= 0)
        {
            players.SetRowEnabled(at, false);
            // -1 keeps this placeholder row apart from rows that carry a player's id.
            players.SetRowValue(at, -1);
        }
    }
    // The rebuilt list may be shorter than the old one, so the selection is corrected after the
    // last row is in.
    players.ClampSelection();
}

void SetStartingText(CMenu& menu, int32_t text)
{
    for (int32_t i = 0; i < CMenu::kDescTexts; ++i)
        menu.SetDescText(i, "");
    char line[128];
    // Second 7 gives 1 + 7 % 3 = 2 dots; the precision in the format cuts "..." to that many
    // characters.
    const int32_t dots = 1 + int32_t(GetClock().GetSeconds(true)) % 3;
    FormatToStringBuffer(line, int32_t(sizeof(line)), "%s%.*s", Text(text), int(dots), "...");
    menu.SetDescText(0, line);
    menu.UpdateDescriptions();
}
} // namespace onlinescreen
