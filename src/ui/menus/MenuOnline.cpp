// The online screen and the online screens' base.
#include "ui/menus/MenuOnline.h"

#include <cstdio>
#include <cstring>

#include "app/Display.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Random.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint16_t kSaveNameText = 10000;
constexpr uint16_t kYesText = 2026;
constexpr uint16_t kNoText = 2027;
} // namespace

CMenu* CreateOnlineMenu(CMenuStore& store)
{
    return store.Create<CMenuOnline>();
}

uint32_t OnlineMenuLobbyEvent(uint32_t code, void* menu, const void* data)
{
    // The pointer was handed over as a CMenuOnline in OnOpen, so it must be cast back to exactly
    // that type. The calls below are virtual, which is how a derived lobby screen receives the
    // events.
    CMenuOnline* screen = static_cast<CMenuOnline*>(menu);
    if (!screen) return 0;
    switch (code)
    {
    // Codes 1 and 4 share one operation, and 8 and 9 differ just in the result they pass. The data
    // pointer is read for code 11 alone, as text; unknown codes are ignored.
    case 1:
    case 4:
        screen->OnPlayerJoined();
        break;
    case 2:
        screen->OnPlayerLeft();
        break;
    case 3:
        screen->OnPlayerReady();
        break;
    case 5:
        screen->OnRegionsChanged();
        break;
    case 6:
        screen->OnGamesFound();
        break;
    case 7:
        screen->OnGameStarting();
        break;
    case 8:
        screen->OnJoinResult(true);
        break;
    case 9:
        screen->OnJoinResult(false);
        break;
    case 10:
        screen->OnSearchResult(false);
        break;
    case 11:
        screen->OnLobbyMessage(static_cast<const char*>(data));
        break;
    case 12:
        screen->OnLobbyNotice();
        break;
    default:
        break;
    }
    return 0;
}

void CMenuOnline::OnOpen(const SMenuHistoryRecord* record)
{
    GetNetManager().SetPreProcess(nullptr, nullptr);
    // The callback is in place before the base class opens the screen, so a lobby event raised
    // during the opening already finds its target. A derived screen that overrides OnOpen has to
    // call this one to get events.
    GetNetLobbyMgr().SetEventCallback(OnlineMenuLobbyEvent, this);
    CMenu::OnOpen(record);
}

void CMenuOnline::OnClose()
{
    GetNetManager().SetPreProcess(nullptr, nullptr);
    // The lobby manager lets go of the screen before the base class closes it, so no event can
    // reach a screen that is half closed.
    GetNetLobbyMgr().SetEventCallback(nullptr, nullptr);
    CMenu::OnClose();
}

void CMenuOnline::SetBackground()
{
    // The online look: the items of modes 0 to 4 hidden, the backdrop raised by the view
    // offset, its help texts, then the items of mode 0 shown again.
    for (int32_t group = 0; group <= 4; ++group)
        ShowModeItems(group, false);
    m_fViewOffset = -10.0f;
    GetMenuMgr().SetBackgroundImage(kBackgroundTexture, 0xFFFFFFFFu);
    SetDescText(0, GetStringText(1014));
    SetDescText(2, "");
    SetDescText(3, "");
    SetDescText(4, GetStringText(1033));
    ShowModeItems(0, true);
    if (CMenuItem* name = FindItem("text_playername")) SetFocusItem(name);
}

void CMenuOnline::GetBackgroundImagePosition(float (&out)[3]) const
{
    // Across the screen's width, centred as a 16:9 picture, at the view offset (always -10
    // while a popup is up).
    const CDisplay& display = GetDisplay();
    out[0] = display.GetScreenLeft();
    out[1] = GetPopupDialog().IsOpen() ? -10.0f : m_fViewOffset;
    // At an aspect of 16:9 the factor is 1 and the result is 384. At 4:3 it is 0.75, so the
    // picture is 288 high and the result is 384 - 96 * 0.5 = 336.
    out[2] = 384.0f - (384.0f - display.GetAspect() * 0.5625f * 384.0f) * 0.5f;
}

void CMenuOnline::ShowName()
{
    CMenuItem* item = FindItem("data_playerfile");
    if (!item || !item->IsTextItem()) return;
    char shown[97];
    // Just the displayed copy is escaped; m_szPlayerName stays as entered for the session and the
    // options. Escaping can lengthen the text, so the buffer is about twice the size of the name.
    GetMenuMgr().EscapeMenuText(m_szPlayerName, shown, int32_t(sizeof(shown)), 96);
    static_cast<CMenuItemText*>(item)->SetText(shown);
}

bool CMenuOnline::Load(const XmlbNode* root)
{
    const float rect[4] = {0.0f, 0.0f, 512.0f, 384.0f};
    GetMenuMgr().SetViewImage("", nullptr, rect);
    // The base class has to load the items first, because SetBackground and ShowName look them up
    // by name. A failure returns before the state is set, and HandleInput and Back then do not act
    // on the screen.
    if (!CMenu::Load(root)) return false;
    SetBackground();
    GetNetPlayManager().EndSession(true, false);
    GetNetManager().Init();
    CMultiplayer& players = GetMultiplayer();
    const char* profile = GetProfileInfo().GetName(players.DeviceOfPlayer(players.GetPrimaryController()));
    // Without a profile name, the one the options keep from an earlier visit.
    strcpy_Safe(m_szPlayerName, profile && profile[0] ? profile : GetOptions().GetOnlineName(), kNameSize);
    // With no name from the profile or the options, one is made from a localized base and a random
    // number: a base of "Hero" and a draw of 7 give "Hero7". It is stored at once, while a profile
    // name reaches the session and options in Continue.
    if (!m_szPlayerName[0])
    {
        const char* base = GetStrings().Get(4033);
        char generated[33];
        std::snprintf(generated, sizeof(generated), "%s%d", base ? base : "", int(RandomInt(1, 20, false)));
        strcpy_Safe(m_szPlayerName, generated, kNameSize);
        GetNetPlayManager().SetNameB(m_szPlayerName);
        GetOptions().SetOnlineName(m_szPlayerName);
    }
    ShowName();
    m_uOnlineFlags |= kFlagLoaded;
    m_iState = kStateLoaded;
    m_fContinueTime = 0.0f;
    m_iSpare = 0;
    return true;
}

void CMenuOnline::TakeEnteredName(const char* text)
{
    strcpy_Safe(m_szPlayerName, text ? text : "", kNameSize);
    GetNetPlayManager().SetNameB(m_szPlayerName);
    GetOptions().SetOnlineName(m_szPlayerName);
    ShowName();
    // This mark is what lets Continue offer to save; a name taken from the profile or generated in
    // Load does not set it.
    m_uOnlineFlags |= kFlagTypedName;
}

void CMenuOnline::HandleInput()
{
    // The name typed on the keyboard (an entry of kind 0) becomes the online name.
    CMenuMgr& menus = GetMenuMgr();
    // The kind is tested before the entry is reset, so text typed for another purpose is left for
    // its own reader.
    if (menus.IsTextEntryDone() && menus.GetTextEntryKind() == 0) TakeEnteredName(menus.ResetTextEntry());
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    CMenu::HandleInput();
    // The focus is read after the base class has handled the input, so the accept applies to the
    // item that is focused once this frame's navigation is done.
    const CMenuItem* focus = GetFocusItem();
    if ((actions & kMenuAccept) == 0 || m_iState != kStateLoaded || !focus) return;
    if (std::strcmp(focus->GetName(), "text_ready") == 0 ||
        std::strcmp(focus->GetName(), "text_playername") == 0)
        Continue();
}

void CMenuOnline::Continue(bool openLobby)
{
    CNetPlayManager& session = GetNetPlayManager();
    // The session gets the name before StartSession below, so it never starts under an older one.
    session.SetNameB(m_szPlayerName);
    COptions& options = GetOptions();
    options.SetOnlineName(m_szPlayerName);
    // A name typed in this visit that the options do not hold on disk yet: offer to save.
    if (options.IsChanged() && (m_uOnlineFlags & kFlagTypedName)) ShowSavePrompt();
    GetMenuMgr().PlayUISound(6);
    // Text 4021 goes into slot 2 and the other four slots are blanked, which removes the help
    // texts set by SetBackground.
    for (int32_t i = 0; i < 5; ++i)
        SetDescText(i, i == 2 ? GetStringText(4021) : "");
    m_fContinueTime = GetClock().GetSeconds(true);
    session.StartSession();
    GetNetLobbyMgr().Start();
    GetNetManager().SetFlag(1);
    if (openLobby) GetCommand().Queue("openmenu campaign_lobby");
}

void CMenuOnline::ShowSavePrompt()
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(GetStringText(kSaveNameText));
    // Yes runs the save command and No carries an empty one. Cancelling is turned off, so the
    // player has to pick one of the two.
    popup.AddOption(GetStringText(kYesText), "saveloadProcess(2)", "", true, false, false);
    popup.AddOption(GetStringText(kNoText), "", "", true, false, false);
    popup.SetCanCancel(false);
    popup.Show();
}

int32_t CMenuOnline::Back()
{
    if (m_iState != kStateLoaded) return 2;
    GetMenuMgr().CloseMenu(GetName(), "");
    // The callback is removed before the session ends, so that events caused by the ending do not
    // reach the screen being closed. OnClose clears it as well, which does no harm.
    GetNetLobbyMgr().SetEventCallback(nullptr, nullptr);
    GetNetPlayManager().EndSession(true, true);
    if (GetMap().IsZoneFlag(4)) return 2;
    GetCommand().Queue("mainmenuexit 1");
    return 0;
}
