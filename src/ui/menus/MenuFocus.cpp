// A menu's focus, input and modes: focus steps along the item links, the mouse over the
// items, the focused item's answer to the menu actions, and mode changes through their
// transitions.
#include <cstring>

#include "core/Command.h"
#include "input/Input.h"
#include "ui/menus/Menu.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuItem.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "online/session/NetPlayManager.h"
#include "online/NetMenuManager.h"
#include "online/net/NetMessage.h"
#include "online/platform/ProfileInfo.h"
#include "game/players/Multiplayer.h"
#include "core/Text.h"

namespace
{
// Turns controller and mouse input into focus moves, item activation and mode changes for a menu.
// HandleInput tries the mode chains first, then picks a target item from the navigation step or
// the pointer, and last hands the actions to whatever has the focus. A mode change takes two
// parts: ChangeMode notes the pending mode and starts the outward animation, and
// UpdateModeTransition switches once that is done. UpdateDescriptions lays out the help line in
// segments, which UpdateHighlight tests against the mouse. Some mouse choices are also packed into
// small events, which ApplyRemoteMenuEvent applies to a menu on the receiving side.
constexpr uint32_t kMenuOkBit = 1u << 20;
constexpr uint32_t kMenuCancelBit = 1u << 21;
constexpr int32_t kAcceptAction = 4;
} // namespace

// Decides whether mouse buttons count. With no primary controller set, an assigned mouse is
// enough. After that the keyboard's player must be signed in with a controller, and in an online
// session the further tests below apply; onlineCheck = false leaves out the one for the host.
bool IsActiveProfileReady(const CMenu* menu, bool onlineCheck)
{
    (void)menu;
    CInput& input = GetInput();
    if (!input.IsMouseAssigned()) return false;
    const int32_t player = input.GetKeyboardPlayer();
    if (GetMultiplayer().GetPrimaryController() == -1) return true;
    if (player < 0) return false;
    const CProfileInfo& profiles = GetProfileInfo();
    if (!profiles.IsSignedIn(player) || !profiles.HasController(player)) return false;
    CNetPlayManager& net = GetNetPlayManager();
    if (!net.HasState(2)) return true;
    // Online: the keyboard player must be a local player of the session, and then only
    // the host acts while the network menus run unpaused.
    const CNetPlayer* own = net.FindPlayer(player);
    if (!own || !own->IsLocal()) return false;
    if (!onlineCheck || GetNetMenuManager().IsMenuPaused()) return true;
    CNetPlayer* local = net.GetLocalPlayer(true);
    return local && local == net.GetHostPlayer();
}

uint32_t CMenu::GetMouseActions(bool onlineCheck) const
{
    return IsActiveProfileReady(this, onlineCheck) ? GetInput().GetMouseActionMask() : 0u;
}

uint32_t CMenu::GetMouseClicks(bool onlineCheck) const
{
    return IsActiveProfileReady(this, onlineCheck) ? GetInput().GetMousePressedMask() : 0u;
}

// The command is queued in addition to the focus move, not instead of it: an item with both a
// right command and a link to the right does both.
CMenuItem* CMenuItem::Step(const SNavStep& step)
{
    if (step.m_iDx > 0 && !m_rightCmd.empty())
        GetCommand().Queue(m_rightCmd.c_str());
    else if (step.m_iDx < 0 && !m_leftCmd.empty())
        GetCommand().Queue(m_leftCmd.c_str());
    return FindNext(step.m_iDx, step.m_iDy);
}

// The owner answers OK or cancel first, OK winning when both are set, and a non-zero result keeps
// the item itself from being activated. The result picks the sound: 3 plays 6, 2 plays 5, 1 plays
// 7, and 0 is silent.
void CMenuItem::HandleActions(uint32_t actions)
{
    int32_t result = 0;
    if (m_pOwner)
    {
        if (actions & kMenuOkBit)
            result = m_pOwner->OnAccept();
        else if (actions & kMenuCancelBit)
            result = m_pOwner->OnCancel();
    }
    // Comes after the owner's answer, so a disabled item in focus does not block OK or cancel for
    // the menu; it only skips its own activation and the sound.
    if (!IsEnabled()) return;
    if (result == 0)
    {
        if (!CMenuMgr::HasAcceptAction(actions)) return;
        result = Activate();
        if (m_pOwner && (m_uFlags & kMenuOk))
        {
            const int32_t accept = m_pOwner->GetAcceptResult();
            // The larger result wins: if Activate gives 1 and the menu's accept gives 3, sound 6
            // is played.
            result = accept > result ? accept : result;
        }
        else if (m_pOwner && (m_uFlags & kMenuCancel))
        {
            const int32_t closed = m_pOwner->CloseSelf(2);
            result = closed > result ? closed : result;
        }
    }
    CMenuMgr& menus = GetMenuMgr();
    if (result == 3)
        menus.PlayUISound(6);
    else if (result == 2)
        menus.PlayUISound(5);
    else if (result == 1)
        menus.PlayUISound(7);
}

void CMenu::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    // No popup guard here: the online session keeps no menu-input flag that would ask for it.
    HandleModeChains(menus.PollMenuActions(0, -1));

    SNavStep step;
    CMenuItem* target = nullptr;
    bool byStep = false;
    if (menus.GetMenuNavigation(step, nullptr, -1) && (step.m_iDx != 0 || step.m_iDy != 0))
    {
        target = FindNextFocus(step);
        byStep = true;
    }
    m_pMouseItem = GetInput().IsMouseAssigned() ? FindItemUnderMouse() : nullptr;
    // The item under the pointer replaces the target of a step. FindNextFocus has already run by
    // then, so a command or mode change that the step set off still happens.
    if (m_pMouseItem)
        if (CMenuItem* under = m_pMouseItem)
        {
            target = under;
            byStep = false;
        }
    // One accept a click: a button held over the focused item would otherwise go on
    // pressing whatever the first press brought into focus.
    const bool click = CMenuMgr::HasAcceptAction(GetMouseClicks(true));

    if (!target)
    {
    }
    else if (target == m_pFocus)
    {
        // A click on the focused item is an accept press, except on a list box, which takes
        // the click itself: there it picks the row under the pointer and runs nothing.
        if (!byStep && click && !target->AsListBox()) GetInput().QueueActionPress(kAcceptAction);
    }
    else if (!target->IsEnabled())
    {
    }
    else if (byStep)
    {
        SetFocusItem(target);
        menus.PlayUISound(0);
    }
    else
    {
        // Hovering a mode's tab item focuses nothing; a click on it enters the mode.
        int32_t tab = -1;
        // With a valid current mode, looks for the first mode that names the target as its tab.
        // Otherwise tab stays -1 and the target is focused like an ordinary item.
        for (int32_t i = 0; i < m_iModes && m_iCurrentMode >= 0 && m_iCurrentMode < m_iModes && tab < 0; ++i)
            if (std::strcmp(target->GetName(), m_aModes[i].m_focusAppearance.c_str()) == 0) tab = i;
        if (tab >= 0)
        {
            if (tab != m_iCurrentMode && click)
            {
                SendModeChange(tab);
                ChangeMode(tab);
                menus.PlayUISound(0);
            }
        }
        else
        {
            SendFocusChange(target->GetName());
            SetFocusItem(target);
            menus.PlayUISound(0);
        }
    }
    // Runs after the focus has been settled, so the actions go to the newly focused item.
    DispatchFocusInput();
}

// Bit 2 of m_uFlagsC tells whether the focused item took the mouse in this call. If it did, the
// polled actions are not passed on as well, which keeps one click from being handled twice.
// Without a focused item the menu answers cancel and OK itself.
void CMenu::DispatchFocusInput()
{
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    m_uFlagsC &= uint8_t(~(1u << 2));
    CMenuItem* item = m_pFocus;
    if (item)
    {
        const bool mouse = item->HandleMouse(GetMouseActions(true));
        if (mouse)
            m_uFlagsC |= uint8_t(1u << 2);
        else
            item->HandleActions(actions);
        return;
    }
    if (actions & kMenuCancelBit) OnCancel();
    if (actions & kMenuOkBit) OnAccept();
}

// Follows the focused item's own link first. When that leads nowhere or back to itself, a
// horizontal step may leave the mode: a chain with m_iTraverse 1 is taken by a step with m_iDx 1.
// A traverse of 0 marks a chain that steps do not use.
CMenuItem* CMenu::FindNextFocus(const SNavStep& step)
{
    CMenuItem* next = nullptr;
    if (m_pFocus && m_pFocus->IsEnabled())
    {
        next = m_pFocus->Step(step);
        if (next && next != m_pFocus) return next;
    }
    if (m_iCurrentMode >= 0 && m_iCurrentMode < m_iModes)
    {
        const SMenuMode& mode = m_aModes[m_iCurrentMode];
        for (int32_t i = 0; i < mode.m_iChains; ++i)
            if (mode.m_aChains[i].m_iTraverse != 0 && mode.m_aChains[i].m_iTraverse == step.m_iDx)
            {
                ChangeModeByName(mode.m_aChains[i].m_result.c_str());
                break;
            }
    }
    return next;
}

void CMenu::HandleModeChains(uint32_t actions)
{
    if (m_iCurrentMode < 0 || m_iCurrentMode >= m_iModes) return;
    const SMenuMode& mode = m_aModes[m_iCurrentMode];
    // The action number selects a bit of the mask, and the remainder keeps the shift below 32:
    // action 20 tests bit 20, action 36 tests bit 4. The first matching chain wins.
    for (int32_t i = 0; i < mode.m_iChains; ++i)
        if ((actions >> (mode.m_aChains[i].m_uAction % 32u)) & 1u)
        {
            ChangeModeByName(mode.m_aChains[i].m_result.c_str());
            return;
        }
}

CMenuItem* CMenu::FindItemUnderMouse() const
{
    float x = 0.0f, y = 0.0f;
    if (!GetMenuMgr().GetMousePosition(x, y)) return nullptr;
    CMenuItem* best = nullptr;
    for (int32_t i = 0; i < m_iItems; ++i)
    {
        CMenuItem* item = m_apItems[i];
        // A menu without modes offers all its items. Otherwise bit n of the mask stands for mode
        // n, so a mask of 5 puts an item in modes 0 and 2.
        const bool inMode =
            m_iModes == 0 || (m_iCurrentMode >= 0 && ((item->GetModeMask() >> m_iCurrentMode) & 1u));
        if (!inMode || !CanMouseFocus(item) || !item->HitTest(x, y)) continue;
        // Of overlapping items the nearest (smallest depth) wins; the first of equal depths.
        if (!best || item->m_iDepth < best->m_iDepth) best = item;
    }
    return best;
}

bool CMenu::CanMouseFocus(const CMenuItem* item) const
{
    if (!item || !item->IsEnabled() || item->IsHidden()) return false;
    // Only an item with a "focus", "list_focus" or "dummy" animation record takes the mouse.
    for (int32_t sequence = 0;; ++sequence)
    {
        const CMenuFocus* record = FindMenuAnim(item, sequence);
        if (!record) return false;
        if (record->m_uType == kAnimFocus || record->m_uType == kAnimListFocus ||
            record->m_uType == kAnimDummy)
            return true;
    }
}

// A mode out of range changes nothing, which lets SetMode pass the -1 of a menu that has no
// current mode yet. Showing also clears the items' focused look before the tab and the mode's own
// focus item are set.
bool CMenu::ShowModeItems(int32_t mode, bool show)
{
    if (mode < 0 || mode >= m_iModes) return true;
    for (int32_t i = 0; i < m_iItems; ++i)
        if ((m_apItems[i]->GetModeMask() >> mode) & 1u)
        {
            m_apItems[i]->SetHidden(!show);
            if (show) m_apItems[i]->SetFocused(false);
        }
    const SMenuMode& entry = m_aModes[mode];
    if (CMenuItem* tab =
            entry.m_focusAppearance.empty() ? nullptr : FindItem(entry.m_focusAppearance.c_str()))
        tab->SetFocused(show);
    if (show && !entry.m_focus.empty())
        if (CMenuItem* focus = FindItem(entry.m_focus.c_str())) SetFocusItem(focus);
    return true;
}

// Only requests the change; m_iCurrentMode stays until UpdateModeTransition calls SetMode. A
// second request before then replaces the first, while one for the current mode returns false and
// leaves a pending change alone.
bool CMenu::ChangeMode(int32_t mode)
{
    if (mode == m_iCurrentMode) return false;
    m_iPendingMode = mode;
    if (PlayModeTransition(m_iCurrentMode, mode, true)) GetMenuMgr().PlayUISound(3);
    return true;
}

bool CMenu::SetMode(int32_t mode)
{
    // The old mode is hidden before the new one is shown. An item with mask 3 belongs to modes 0
    // and 1, and going from 0 to 1 in the other order would leave it hidden.
    ShowModeItems(m_iCurrentMode, false);
    m_iCurrentMode = mode;
    ShowModeItems(mode, true);
    m_iPendingMode = -1;
    OnModeSwitched(mode, m_pFocus);
    return true;
}

// Plays the first transition whose two mode names match: m_out with sound 3 when leaving, m_in
// with sound 2 when arriving. Without a match it returns false and the mode changes with no
// animation.
bool CMenu::PlayModeTransition(int32_t from, int32_t to, bool outward)
{
    for (int32_t i = 0; i < m_iModeTransitions; ++i)
    {
        const SMenuModeTransition& transition = m_aModeTransitions[i];
        if (FindMode(transition.m_from.c_str()) != from || FindMode(transition.m_to.c_str()) != to) continue;
        GetMenuMgr().PlayUISound(outward ? 3 : 2);
        const handle_str<2> type = outward ? transition.m_out : transition.m_in;
        return PlaySceneAnim(type.value(), 0);
    }
    return false;
}

void CMenu::UpdateModeTransition()
{
    if (m_iPendingMode == -1) return;
    // While the first occupied channel's segment has time left, the change waits.
    const SMenuSceneAnim* busy =
        m_apSceneAnimChannels[0] ? m_apSceneAnimChannels[0] : m_apSceneAnimChannels[1];
    if (busy && !IsMenuAnimDone(busy)) return;
    // Must come before SetMode, which overwrites both the old mode and the pending one that the
    // transition is looked up by.
    const bool inward = PlayModeTransition(m_iCurrentMode, m_iPendingMode, false);
    GetMenuMgr().PlayUISound(inward ? 2 : 1);
    SetMode(m_iPendingMode);
}

// The menu's own answer comes first. If it is 0, the items marked kMenuOk are activated in turn
// until one gives a non-zero result; an activation of 1 with an accept result of 0 counts as 1.
int32_t CMenu::OnAccept()
{
    int32_t result = GetAcceptResult();
    if (result != 0) return result;
    for (int32_t i = 0; i < m_iItems && result == 0; ++i)
        if (m_apItems[i]->m_uFlags & CMenuItem::kMenuOk)
        {
            const int32_t activated = m_apItems[i]->Activate();
            const int32_t accept = GetAcceptResult();
            result = accept > activated ? accept : activated;
        }
    return result;
}

// A cancel item that returns 0 does not end the search. If none gives a result, the menu closes
// itself.
int32_t CMenu::OnCancel()
{
    for (int32_t i = 0; i < m_iItems; ++i)
        if (m_apItems[i]->m_uFlags & CMenuItem::kMenuCancel)
            if (const int32_t result = m_apItems[i]->Activate()) return result;
    return CloseSelf(2);
}

int32_t CMenu::CloseSelf(int32_t how)
{
    (void)how;
    return GoBack();
}

int32_t CMenu::GoBack()
{
    GetMenuMgr().CloseMenu(m_szName, "");
    return 2;
}

void CMenu::SetDescText(int32_t i, const char* text)
{
    if (i < 0 || i >= kDescTexts) return;
    m_aDescTexts[i] = handle_str<2>(text ? text : "");
}

// Each text comes from the first source that is not empty: the menu's own, the focused item's,
// then the default. A text set with SetDescText therefore hides the focused item's until it is
// emptied.
void CMenu::UpdateDescriptions()
{
    const char* texts[kDescTexts];
    for (int32_t i = 0; i < kDescTexts; ++i)
    {
        texts[i] = m_aDescTexts[i].c_str();
        if (!texts[i][0] && m_pFocus) texts[i] = m_pFocus->GetDescText(i);
        if (!texts[i][0]) texts[i] = m_aDefaultDescTexts[i].c_str();
    }
    if (CMenuItem* help = FindItem("help"); help && help->IsTextItem())
    {
        static const char kSeparator[] = "    ";
        constexpr int32_t kLine = 300;
        char line[kLine] = {};
        for (SHelpSegment& segment : m_aHelpSegments)
            segment = SHelpSegment{};
        // The help item's font measures the line.
        CFontMgr& fonts = GetFontMgr();
        const CProcText* generator = static_cast<CMenuItemText*>(help)->GetGenerator();
        const int32_t font = generator ? generator->GetFont() : 0;
        const float separator = fonts.MeasureText(kSeparator, 1.0f, font);
        int32_t used = 0;
        // Built from the last text to the first, so the highest index stands leftmost. Empty texts
        // and single spaces are left out, and used counts the segments without gaps.
        for (int32_t i = kDescTexts - 1; i >= 0; --i)
        {
            const char* text = texts[i];
            if (!text[0] || std::strcmp(text, " ") == 0) continue;
            const size_t have = std::strlen(line);
            const size_t add = (used > 0 ? sizeof(kSeparator) - 1 : 0) + std::strlen(text);
            // The separator adds 4 characters after the first segment. A text that would bring the
            // line to 300 is passed over, but a shorter one after it can still go in.
            if (have + add >= size_t(kLine)) continue;
            SHelpSegment& segment = m_aHelpSegments[used];
            // The action the leading "$" token names; 0 for a text without one.
            int32_t position = 0, kind = 0, action = 0;
            if (text[0] == '$')
                fonts.ParseIconToken(text, position, int32_t(std::strlen(text)), &kind, &action);
            segment.m_iAction = action;
            // Measured before the separator is added and corrected below. With 100 already on the
            // line, a separator of 12 and a text of 60, the segment starts as 100 with width 72
            // and becomes 112 with width 60.
            segment.m_fX = fonts.MeasureText(line, 1.0f, font);
            if (used > 0) std::strcat(line, kSeparator);
            std::strcat(line, text);
            segment.m_fWidth = fonts.MeasureText(line, 1.0f, font) - segment.m_fX;
            if (used > 0)
            {
                segment.m_fX += separator;
                segment.m_fWidth -= separator;
            }
            ++used;
        }
        const float width = fonts.MeasureText(line, 1.0f, font);
        // Moves the segments from line to menu coordinates for a centred line: an item at 100 that
        // is 400 wide with a line of 200 adds 200, so a segment at 112 ends up at 312.
        for (int32_t i = 0; i < used; ++i)
            m_aHelpSegments[i].m_fX += (float(help->m_iWidth) - width) * 0.5f + float(help->m_iX);
        // The segments were measured with the tokens still in the line; they are replaced only for
        // display.
        GetInput().ReplaceButtonTokens(line, kLine);
        SetItemText(line, help);
        m_fHelpBarTop = float(help->m_iY);
        // The item's y is its top edge, so with y = 60 and a height of 20 the bar reaches from 40
        // to 60.
        m_fHelpBarBottom = float(help->m_iY) - float(help->m_iHeight);
        m_iHoveredHelpAction = -1;
    }
    static const char* const kTargets[5] = {"desctext1", "desctext2", "desctext3", "desctext4", "desctext5"};
    if (CMenuItem* item = FindItem("description_text")) SetItemText(texts[0], item);
    for (int32_t i = 0; i < 5; ++i)
        if (CMenuItem* item = FindItem(kTargets[i])) SetItemText(texts[i], item);
}

void CMenu::UpdateHighlight()
{
    m_iHoveredHelpAction = -1;
    // Off screen unless a segment of the help line is under the mouse.
    float at[3] = {-1000000.0f, -800.0f, -1000000.0f};
    float x = 0.0f, y = 0.0f;
    if (GetMenuMgr().GetMousePosition(x, y) && y > m_fHelpBarBottom && y < m_fHelpBarTop)
        for (const SHelpSegment& segment : m_aHelpSegments)
        {
            if (segment.m_iAction < 0 || !(x > segment.m_fX && x < segment.m_fX + segment.m_fWidth)) continue;
            m_iHoveredHelpAction = segment.m_iAction;
            // Under a popup the hovered action is still recorded, but nothing is pressed and the
            // highlight stays off screen.
            if (GetPopupDialog().IsOpen()) break;
            if (GetInput().IsMouseAssigned() && CMenuMgr::HasAcceptAction(GetMouseClicks(false)))
                GetInput().QueueActionPress(segment.m_iAction == 19 ? 20 : segment.m_iAction);
            m_highlightRect.SetPosition({0.0f, 0.0f, 0.0f});
            m_highlightRect.SetSize(24.0f, 24.0f);
            at[0] = segment.m_fX - 5.52f;
            at[2] = m_fHelpBarTop + 5.52f;
            break;
        }
    PlaceMenuModel(m_pHighlightModel, at[0], at[1], at[2]);
}

// Layout: the kind, three bytes of value with the lowest first, then the name. A value of 0x012345
// is written as 45 23 01, and bits above the 24th are not sent. Clearing the buffer first leaves
// zeros after a short name.
void SMenuRemoteEvent::Write(uint8_t (&out)[kBytes]) const
{
    std::memset(out, 0, sizeof(out));
    out[0] = m_uKind;
    out[1] = uint8_t(m_uValue & 0xFFu);
    out[2] = uint8_t((m_uValue >> 8) & 0xFFu);
    out[3] = uint8_t((m_uValue >> 16) & 0xFFu);
    // At most 47 characters, so the name stays ended.
    const size_t length = strnlen(m_szName, kNameBytes - 1);
    std::memcpy(out + 4, m_szName, length);
}

bool SMenuRemoteEvent::Read(const uint8_t* bytes, int32_t size)
{
    // A wrong size is refused before any member is changed.
    if (!bytes || size != kBytes) return false;
    m_uKind = bytes[0];
    m_uValue = uint32_t(bytes[1]) | (uint32_t(bytes[2]) << 8) | (uint32_t(bytes[3]) << 16);
    // The sender's name need not be ended: at most 47 characters are taken.
    std::memset(m_szName, 0, sizeof(m_szName));
    std::memcpy(m_szName, bytes + 4, kNameBytes - 1);
    return true;
}

namespace
{
// The network menu flow runs and the network menus are not paused.
bool MirrorsMenus()
{
    return GetNetPlayManager().HasState(4) && !GetNetMenuManager().IsMenuPaused();
}

// Message 's' (115) with the event to every other player.
void SendMenuEvent(const uint8_t (&payload)[SMenuRemoteEvent::kBytes])
{
    GetNetPlayManager().SendToPlayers(MakeNetMessage(netmenu::kMsgMenuData, payload, SMenuRemoteEvent::kBytes, true),
                                      -1, false, 0, false);
}
} // namespace

bool CMenu::SendFocusChange(const char* itemName)
{
    if (!MirrorsMenus()) return false;
    SMenuRemoteEvent event;
    event.m_uKind = 2;
    strcpy_Safe(event.m_szName, itemName ? itemName : "", SMenuRemoteEvent::kNameBytes);
    uint8_t payload[SMenuRemoteEvent::kBytes];
    event.Write(payload);
    SendMenuEvent(payload);
    return true;
}

bool CMenu::SendListSelection(const char* itemName, int32_t selection)
{
    if (!MirrorsMenus() || selection < 0) return false;
    SMenuRemoteEvent event;
    event.m_uKind = 4;
    // Cut to the 24 bits that Write carries; a negative selection was refused above, as it would
    // arrive as a large row number.
    event.m_uValue = uint32_t(selection) & 0xFFFFFFu;
    strcpy_Safe(event.m_szName, itemName ? itemName : "", SMenuRemoteEvent::kNameBytes);
    uint8_t payload[SMenuRemoteEvent::kBytes];
    event.Write(payload);
    SendMenuEvent(payload);
    return true;
}

bool CMenu::SendModeChange(int32_t mode)
{
    if (!MirrorsMenus() || mode < 0) return false;
    SMenuRemoteEvent event;
    event.m_uKind = 1;
    event.m_uValue = uint32_t(mode) & 0xFFFFFFu;
    uint8_t payload[SMenuRemoteEvent::kBytes];
    event.Write(payload);
    SendMenuEvent(payload);
    return true;
}

// The kinds 1, 2 and 4 are tested as bits, so one event may carry several, which then share the
// same value and name. The mode is changed with ChangeMode alone, without SendModeChange, so it is
// not sent back from here. Returns true when at least one part took effect.
bool CMenu::ApplyRemoteMenuEvent(const SMenuRemoteEvent& event, int32_t senderId)
{
    // Only the network menu flow mirrors menus, and only its own players send to them.
    if (!GetNetPlayManager().HasState(4) || !GetNetPlayManager().FindPlayer(senderId)) return false;
    bool applied = false;
    if ((event.m_uKind & 1u) && event.m_uValue < uint32_t(m_iModes))
        applied = ChangeMode(int32_t(event.m_uValue));
    if ((event.m_uKind & 2u) && event.m_szName[0])
        if (CMenuItem* item = FindItem(event.m_szName))
        {
            // As for local input, a hidden or disabled item takes no focus.
            if (!item->IsHidden() && item->IsEnabled())
            {
                SetFocusItem(item);
                applied = true;
            }
        }
    if ((event.m_uKind & 4u) && event.m_szName[0])
        if (CMenuItem* item = FindItem(event.m_szName))
            if (CMenuItemListBox* box = item->AsListBox())
            {
                const int32_t previous = box->GetSelectedIndex();
                box->SetSelectedIndex(int32_t(event.m_uValue));
                // The box is asked again because it may not have taken the new row;
                // OnSelectionChanged runs only for a real change.
                if (box->GetSelectedIndex() != previous)
                {
                    box->OnSelectionChanged(previous);
                    applied = true;
                }
            }
    return applied;
}
