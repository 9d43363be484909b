// What the online lobby screens share: the menu action bits they read, the choice and
// busy popups, the one-time close on a lost network, item look-ups by name, the throttle
// of their list refreshes and the session's player rows with their ready marks.
#pragma once
#include <cstdint>

class CMenu;
class CMenuItemListBox;

namespace onlinescreen
{
constexpr uint32_t kAccept = 1u << 4;
constexpr uint32_t kSubtract = 1u << 8;
constexpr uint32_t kOk = 1u << 20;
constexpr uint32_t kBack = 1u << 21;
constexpr uint32_t kNext = 1u << 22;
constexpr uint32_t kOther = 1u << 24;
// The actions a screen's input answers at all.
constexpr uint32_t kAnswered = kOk | kBack | kAccept | kSubtract;
constexpr uint32_t kConnected = 5;

// The localized text of an id; "" when the table has none.
const char* Text(int32_t id);

// One option of a choice popup: its label and the script call it runs.
struct SChoice
{
    const char* m_pszLabel;
    const char* m_pszScript;
};
// A choice on dialog layer 0: the title, one auto-hiding option per choice, the current
// value selected; then interface sound 0.
void ShowChoice(int32_t title, const SChoice* choices, int32_t count, int32_t selected);
// The searching or creating popup: a text, no commands, 1 s before it takes input, not
// cancellable.
void ShowBusy(int32_t layer, const char* text, float seconds);
// A failure text that stays until accepted.
void ShowFailure(int32_t text, int32_t layer);

bool IsConnected();
// Whether a screen may answer its input: not while a button held since it opened (the
// press that opened it) is still down.
bool InputArmed(uint8_t& armed);
// While the network core is not connected: true, and the first time all menus close.
bool NetworkLost(uint8_t& handled);

bool IsFocused(const CMenu& menu, const char* name);
void Focus(CMenu& menu, const char* name);
void SetEnabled(CMenu& menu, const char* name, bool enabled);
void SetText(CMenu& menu, const char* name, const char* text);
CMenuItemListBox* FindListBox(const CMenu& menu, const char* name);

// Whether a refresh is due at the game time (and the next one then period later).
bool RefreshDue(float& next, float period);

// The session's players in order, named in their row colour (14 + the row) and marked
// as the host, with their ready marks beside them; one disabled row of text 4002 without
// players. The rows carry the players' ids.
void FillPlayerRows(CMenuItemListBox& players, CMenuItemListBox& ready);
// Description text 0 while the game starts: the text with one to three dots a second.
void SetStartingText(CMenu& menu, int32_t text);
} // namespace onlinescreen
