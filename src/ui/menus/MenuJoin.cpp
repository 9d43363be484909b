// The joiner's screens: the waiting room of a joined game with its ready mark, the list
// of found games that keeps its selection across refreshes, and the region list.
#include "ui/menus/MenuJoin.h"

#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "input/Input.h"
#include "game/players/Multiplayer.h"
#include "online/ProfileInfo.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "core/data/CacheHandles.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/OnlineScreenParts.h"
#include "ui/menus/PopupDialog.h"

using namespace onlinescreen;

namespace
{
// These refresh clocks live at file scope and are handed to RefreshDue, so they carry over from
// one opening of a menu to the next. Nothing here resets them when a screen loads.
float g_fJoinRefresh = 0.0f;
float g_fGamesRefresh = 0.0f;
} // namespace

CMenu* CreateJoinMenu(CMenuStore& store)
{
    return store.Create<CMenuJoin>();
}

CMenu* CreateGamesListMenu(CMenuStore& store)
{
    return store.Create<CMenuGamesList>();
}

CMenu* CreateRegionMenu(CMenuStore& store)
{
    return store.Create<CMenuRegion>();
}

// Join -----------------------------------------------------------------------------------

bool CMenuJoin::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    m_bStarting = 0;
    SetDescText(0, Text(1040));
    UpdateDescriptions();
    SetText(*this, "text_title", Text(642));
    UpdateHints();
    m_bNetworkLost = 0;
    // Until the first HandleInput call clears this flag, a close counts as leaving, and OnClose
    // then stops the lobby. GoBack sets it again for a deliberate exit.
    m_bLeaveCleanup = 1;
    m_bFirstInput = 0;
    m_iJoinWait = kJoinWaitFrames;
    // Set last, because SetFocusItem and the action handling test it. A focus change during
    // loading therefore leaves the description texts alone.
    m_bLoaded = 1;
    return true;
}

void CMenuJoin::OnOpen(const SMenuHistoryRecord* record)
{
    CMenuOnline::OnOpen(record);
    // The list boxes are looked up on each opening rather than in Load, because Deactivate drops
    // both pointers. Either may be null if the layout lacks it, so the code that uses them tests
    // first.
    m_pPlayers = FindListBox(*this, "text_playername1");
    m_pReady = FindListBox(*this, "text_readycheck1");
    if (m_pPlayers && m_pReady) RefreshPlayers();
    SetDescText(4, Text(4010));
    UpdateDescriptions();
}

void CMenuJoin::UpdateHints()
{
    // The two prompts show only while a local player exists and is not ready. They are blanked
    // both for a ready player and while no place has come yet, which matches HandleInput, where a
    // ready player is refused the players list and the invite.
    const CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true);
    if (local && !local->IsReady())
    {
        char line[128];
        FormatToStringBuffer(line, int32_t(sizeof(line)), "$MENU_SUBTRACT %s", Text(4176));
        SetDescText(2, line);
        SetDescText(3, Text(10001));
    }
    else
    {
        SetDescText(2, "");
        SetDescText(3, "");
    }
    UpdateDescriptions();
}

void CMenuJoin::RefreshPlayers()
{
    // Once the game is starting, UpdateHints must not run, since it would write to description
    // slots that OnGameStarting has just blanked. The player rows are still refilled in both
    // cases.
    if (m_bStarting)
        SetStartingText(*this, 4001);
    else
        UpdateHints();
    if (m_pPlayers && m_pReady) FillPlayerRows(*m_pPlayers, *m_pReady);
}

void CMenuJoin::UpdateItems()
{
    CMenuOnline::UpdateItems();
    if (!IsConnected())
    {
        m_bNetworkLost = 1;
        return;
    }
    // Polling about four times a second picks up changes made by other players. SetLocalReady
    // calls RefreshPlayers directly, so the player's own mark shows without waiting for this.
    if (RefreshDue(g_fJoinRefresh, 0.25f)) RefreshPlayers();
}

// Changes the player object first, redraws the rows from it, then tells the lobby. The value sent
// is read back from the player instead of taken from the argument, so the lobby hears the state
// the rows show. Without a local player it does nothing.
void CMenuJoin::SetLocalReady(bool ready)
{
    CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true);
    if (!local) return;
    local->SetReady(ready);
    RefreshPlayers();
    GetNetLobbyMgr().SetLocalReady(local->IsReady() ? 1 : 0);
}

void CMenuJoin::HandleInput()
{
    if (!m_bFirstInput)
    {
        // From the first input call on, a close without GoBack, such as one for a starting game,
        // leaves the lobby running. Only GoBack turns the cleanup back on.
        m_bLeaveCleanup = 0;
        m_bFirstInput = 1;
    }
    if (!IsConnected())
    {
        if (!m_bNetworkLost)
        {
            m_bNetworkLost = 1;
            GetMenuMgr().CloseAllMenus();
        }
        return;
    }
    CNetPlayManager& session = GetNetPlayManager();
    CNetPlayer* local = session.GetLocalPlayer(true);
    // The counter is tested before it is lowered, so a value of 2 lets two calls pass and gives up
    // on the third. Giving up stops the lobby, shows the failure and calls GoBack, which goes
    // straight to closing because there is no ready player.
    if (!local)
    {
        // Input frames, not time: a joiner whose place never came gives up.
        if (m_iJoinWait-- <= 0)
        {
            GetNetLobbyMgr().Stop();
            ShowFailure(4357, 0);
            GoBack();
        }
        return;
    }
    // Refilled on each call that finds the player, so a place that disappears later gets the full
    // wait again.
    m_iJoinWait = kJoinWaitFrames;
    // A starting game can no longer be left or un-readied through this handler, as neither the
    // base handling nor the actions below are reached.
    if (m_bStarting) return;
    if (!InputArmed(m_bInputArmed)) return;
    CMenu::HandleInput();
    CMenuMgr& menus = GetMenuMgr();
    int32_t controller = -1;
    const uint32_t actions = menus.GetMenuActions(controller, 0, -1);
    if (!(actions & (kAnswered | kOther)) || !m_pPlayers || !m_pReady || !m_bLoaded) return;
    // If the poll names no controller, the primary one stands in, because the invite check below
    // needs a controller to look up a profile.
    if (controller < 0) controller = GetMultiplayer().GetPrimaryController();
    // Accept is looked at first, and on the ready and leave items it returns, so other actions in
    // the same poll are dropped. On a different item it falls through to the tests below.
    if (actions & kAccept)
    {
        const CMenuItem* focus = GetFocusItem();
        if (!focus) return;
        if (std::strcmp(focus->GetName(), "text_readygame") == 0)
        {
            // A mark, not a toggle: a second accept keeps the player ready.
            SetLocalReady(true);
            SetDescText(4, "");
            UpdateDescriptions();
            SetText(*this, "text_leaveroom", Text(4029));
            return;
        }
        if (std::strcmp(focus->GetName(), "text_leaveroom") == 0)
        {
            // The leave item works in two steps: for a ready player the first accept only removes
            // the mark and restores the item's text, and a second accept leaves the room.
            if (!local->IsReady())
            {
                GoBack();
                return;
            }
            SetLocalReady(false);
            SetText(*this, "text_leaveroom", Text(4039));
            SetDescText(4, Text(4008));
            UpdateDescriptions();
            return;
        }
    }
    if (actions & kOther)
    {
        const IProfileInfo& profiles = GetProfileInfo();
        // The controller is translated to a player number, with -1 when there is none. The invite
        // needs an unready player whose profile has a controller and is online; otherwise sound 7
        // marks the refusal, as it does elsewhere in these screens.
        const int32_t pad = controller >= 0 ? GetInput().GetPlayerForController(controller) : -1;
        if (!local->IsReady() && pad >= 0 && profiles.HasController(pad) && profiles.IsOnline(pad))
            GetProfileInfo().ShowInvite();
        else
            menus.PlayUISound(7);
    }
    if (actions & kSubtract)
    {
        if (!local->IsReady())
        {
            menus.PlayUISound(6);
            GetCommand().Queue("openmenu players_list");
        }
        else
            menus.PlayUISound(7);
    }
}

void CMenuJoin::SetFocusItem(CMenuItem* item)
{
    CMenuOnline::SetFocusItem(item);
    if (!m_bLoaded || !item) return;
    const CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true);
    const bool ready = local && local->IsReady();
    // Slot 4 is blanked first, so an item without a text of its own does not keep the previous
    // one's. The ready item has a text only while the player is unready, and the leave item has
    // one for each state.
    SetDescText(4, "");
    if (std::strcmp(item->GetName(), "text_readygame") == 0 && !ready)
        SetDescText(4, Text(4010));
    else if (std::strcmp(item->GetName(), "text_leaveroom") == 0)
        SetDescText(4, Text(ready ? 4038 : 4008));
    UpdateDescriptions();
}

int32_t CMenuJoin::GoBack()
{
    const CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true);
    if (local && local->IsReady())
    {
        // A ready player drops the mark first and stays.
        SetLocalReady(false);
        // Dropping the mark does not move the focus, so SetFocusItem does not run and the ready
        // item's description has to be restored by hand.
        if (IsFocused(*this, "text_readygame"))
        {
            SetDescText(4, Text(4010));
            UpdateDescriptions();
        }
        SetText(*this, "text_leaveroom", Text(4039));
        return 2;
    }
    // Must be set before the close is requested, because OnClose reads it to decide whether the
    // lobby is stopped.
    m_bLeaveCleanup = 1;
    m_bStarting = 0;
    CMenuMgr& menus = GetMenuMgr();
    // With menu history there is a screen to return to, so only this one closes. Without it, all
    // menus close and the queued command takes over.
    if (menus.GetMenuHistoryCount() != 0)
        menus.CloseMenu(GetName(), "");
    else
    {
        menus.CloseAllMenus();
        GetCommand().Queue("mainmenuexit 1");
    }
    return 2;
}

void CMenuJoin::OnClose()
{
    if (m_bLeaveCleanup)
    {
        CNetLobbyMgr& lobby = GetNetLobbyMgr();
        lobby.Stop();
        CInput& input = GetInput();
        // If a secondary controller is set, it becomes the primary one before the player map is
        // reset. CMenuGamesList::OnJoinResult makes the same switch on the way in.
        if (input.GetSecondaryController() >= 0) input.SetPrimaryController(input.GetSecondaryController());
        input.ResetPlayerMap();
        if (lobby.HasResultBuffer()) lobby.FreeResultBuffer();
    }
    CMenuOnline::OnClose();
}

void CMenuJoin::OnGameStarting()
{
    // All slots are cleared before the starting text goes into slot 0, so no prompt remains for an
    // action that HandleInput now ignores.
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    SetDescText(0, Text(4001));
    UpdateDescriptions();
    m_bStarting = 1;
}

bool CMenuJoin::Deactivate()
{
    if (m_pPlayers) m_pPlayers->ClearRows();
    if (m_pReady) m_pReady->ClearRows();
    // Null pointers make a later RefreshPlayers skip the rows until OnOpen finds the list boxes
    // again.
    m_pPlayers = m_pReady = nullptr;
    m_bStarting = 0;
    return CMenuOnline::Deactivate();
}

// Legend icons ---------------------------------------------------------------------------

const char* const GamesListIcons::kLegend[kIcons] = {"icon_saved", "icon_new",    "icon_comp", "icon_coop",
                                                     "icon_easy",  "icon_normal", "icon_hard"};

GamesListIcons::~GamesListIcons()
{
    // The model was created with a pointer to m_list. Releasing it in the destructor body comes
    // before the members are destroyed, so the list outlives the model.
    if (m_model) ReleaseMenuModel(m_model);
}

bool GamesListIcons::Load()
{
    // Load may run again: an existing model is kept, and the IsPlaced test below stops it from
    // being set up and attached twice. The result depends on the texture alone.
    if (!m_model) GetMenuMgr().CreateProcModel(m_model, &m_list);
    char key[kPoolKeyBufferSize];
    FormatPoolKey(0, "textures/ui/gameslist_icons", key);
    ITexture* found = nullptr;
    GetTextureCache().GetTexture(found, key);
    m_bLoaded = found != nullptr;
    m_iDrawn = 0;
    if (m_model && found && !m_model->IsPlaced())
    {
        // Two columns of four rows, alpha-blended, in front of the menu's rectangles.
        m_list.SetLayout(0x13);
        SetProcModelTexture(m_model, GetTextureCache().GetHandle(found));
        if (IModelAttributes* attributes = m_model->GetAttributes()) attributes->SetBlendMode(0);
        PlaceMenuModel(m_model, 0.0f, -500.0f, 0.0f);
        m_model->SetBounds({-10000.0f, -1.0f, -10000.0f}, {10000.0f, 1.0f, 10000.0f});
        GetMenuMgr().AttachModel(m_model, 0);
    }
    return m_bLoaded;
}

void GamesListIcons::DrawBeside(const CMenuItem* item, int32_t icon)
{
    // Icons are drawn in full white and do not fade with their item, so they wait until its alpha
    // is above 0.8. A null item or an icon number outside the table is skipped.
    if (!item || item->IsHidden() || icon < 0 || icon >= kIcons || item->GetSceneAlpha() <= 0.8f) return;
    // The screen's x and y become the model's x and z, with y as depth. The icon is centred across
    // the item: an m_iX of 100 and a width of 40 give 120. The vertical position is taken
    // unchanged.
    const float at[3] = {float(item->m_iX) + float(item->m_iWidth) * 0.5f, 0.0f, float(item->m_iY)};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // An item without a height gets an icon of size 32 rather than an invisible one.
    const float size = item->m_iHeight > 0 ? float(item->m_iHeight) : 32.0f;
    m_list.AddIcon(at, white, size, uint8_t(icon), 0.0f, kSingleCell);
    ++m_iDrawn;
}

// Games list ---------------------------------------------------------------------------

bool CMenuGamesList::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    m_pList = FindListBox(*this, "text_list");
    if (!m_pList) return false;
    // One text number per description slot, where 0 means a blank slot.
    const int32_t texts[kDescTexts] = {0, 1014, 0, 4046, 0, 0};
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, texts[i] ? Text(texts[i]) : "");
    UpdateDescriptions();
    GetNetLobbyMgr().StartTick();
    RefreshGames();
    SetText(*this, "game_details", "");
    m_icons.Load();
    m_bLoaded = 1;
    return true;
}

void CMenuGamesList::UpdateVisuals()
{
    CMenuOnline::UpdateVisuals();
    // The position of a name in kLegend is also its icon number, the same numbering RefreshGames
    // uses for the row icons. Reordering one means changing the other and the texture.
    for (int32_t i = 0; i < GamesListIcons::kIcons; ++i)
        m_icons.DrawBeside(FindItem(GamesListIcons::kLegend[i]), i);
}

void CMenuGamesList::UpdateItems()
{
    CMenuOnline::UpdateItems();
    if (m_bLoaded && RefreshDue(g_fGamesRefresh, kRefreshSeconds)) RefreshGames();
}

void CMenuGamesList::RefreshGames()
{
    if (!m_pList) return;
    const CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // The selected game is found again by its host's address and port, as its row showed
    // them (the found games may have changed since).
    const int32_t selectedRow = m_pList->GetSelectedIndex();
    // m_aRows runs parallel to the list's first kRows rows. A message row, such as the one for an
    // empty list, has no game recorded, so there is nothing to select again.
    const bool remembered = selectedRow >= 0 && selectedRow < kRows && m_aRows[selectedRow].m_bGame;
    const NetAddress address = remembered ? m_aRows[selectedRow].m_uAddress : 0;
    const uint16_t port = remembered ? m_aRows[selectedRow].m_uPort : 0;
    // The remembered rows are cleared together with the visible ones, after the address and port
    // were copied out. Otherwise an old host could be matched to a new row.
    for (SRowHost& row : m_aRows)
        row = SRowHost();
    m_pList->ClearRows();
    const int32_t count = lobby.GetGameCount();
    if (count == 0)
    {
        // The text tells games that have gone (4068) from none found so far (4037). Only the first
        // of these rows is disabled.
        const int32_t row = m_pList->AddRow(Text(m_bHadGames ? 4068 : 4037), false);
        if (row >= 0 && m_bHadGames) m_pList->SetRowEnabled(row, false);
        return;
    }
    m_bHadGames = 1;
    int32_t reselect = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const CNetGameDesc* game = lobby.GetGame(i);
        if (!game) continue;
        int32_t row = -1;
        if (game->m_uValid)
        {
            char name[129];
            // The host's name passes through EscapeMenuText before it joins the row text. The
            // buffer holds 128 characters and the terminator.
            GetMenuMgr().EscapeMenuText(game->m_szName, name, int32_t(sizeof(name)), 128);
            char text[192];
            // A game named Den with two of four players becomes "Den", a tab and "[2/4]".
            FormatToStringBuffer(text, int32_t(sizeof(text)), "%s\t[%d/%d]", name, int(game->m_uPlayerCount),
                                 int(game->m_iPlayerLimit));
            row = m_pList->AddRow(text, false);
            if (row >= 0) m_pList->SetRowEnabled(row, true);
        }
        else
        {
            row = m_pList->AddRow(Text(4068), false);
            if (row >= 0) m_pList->SetRowEnabled(row, false);
        }
        if (row < 0) continue;
        // Recorded under the row number, not the game index, since null games are skipped and the
        // two can differ. Rows from kRows on are shown but not remembered, so their selection is
        // not restored by address.
        if (row < kRows) m_aRows[row] = {game->m_uHostAddress, game->m_uHostPort, true};
        m_pList->SetRowIcon(row, game->m_uSavedGame ? 0 : 1, 0);
        m_pList->SetRowIcon(row, game->m_uSubGameType ? 2 : 3, 1);
        // Difficulties 0, 1 and 2 give icons 4, 5 and 6, and anything higher is held at 6, so an
        // unexpected value from a host stays within the legend.
        m_pList->SetRowIcon(row, (game->m_uDifficulty > 2 ? 2 : game->m_uDifficulty) + 4, 2);
        if (remembered && game->m_uHostAddress == address && game->m_uHostPort == port) reselect = row;
    }
    // If the selected host is gone, no row is chosen here and ClampSelection only brings the
    // list's own selection into range.
    if (reselect >= 0) m_pList->SetSelectedIndex(reselect);
    m_pList->ClampSelection();
}

void CMenuGamesList::HandleInput()
{
    if (!InputArmed(m_bInputArmed)) return;
    CMenu::HandleInput();
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    if (!(actions & kAnswered) || !(actions & kAccept) || !m_pList) return;
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // With no games the list holds just a message row, so accept answers with the refusal sound
    // instead of a join.
    if (lobby.GetGameCount() == 0)
    {
        GetMenuMgr().PlayUISound(7);
        return;
    }
    const int32_t index = m_pList->GetSelectedIndex();
    const CNetGameDesc* game = lobby.GetGame(index);
    // The game may have become invalid since its row was drawn, so this is tested again at the
    // moment of joining.
    if (!game || !game->m_uValid) return;
    GetMenuMgr().PlayUISound(6);
    // The join is only started here. OnJoinResult handles the outcome, and the popup, which cannot
    // be cancelled, covers the wait.
    GetSessionProperties().JoinResult(index);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(Text(10018));
    popup.SetScriptOk("");
    popup.SetScriptCancel("");
    popup.SetDebounce(1.2f);
    popup.SetFlag6(true);
    popup.SetCanCancel(false);
    popup.Show();
}

void CMenuGamesList::Empty()
{
    if (!m_pList) return;
    for (SRowHost& row : m_aRows)
        row = SRowHost();
    m_pList->ClearRows();
    // Forgetting the earlier games makes the next empty refresh show 4037 again instead of 4068.
    m_bHadGames = 0;
    m_pList->AddRow(Text(4037), false);
    m_pList->ClampSelection();
}

void CMenuGamesList::OnSearchResult(bool ok)
{
    if (ok)
    {
        RefreshGames();
        return;
    }
    ShowFailure(4005, 0);
    Empty();
}

void CMenuGamesList::OnJoinResult(bool joined)
{
    if (joined)
    {
        CInput& input = GetInput();
        if (input.GetSecondaryController() >= 0) input.SetPrimaryController(input.GetSecondaryController());
        // Queued as a command, after the controller switch, so the waiting room opens with the
        // right primary controller.
        GetCommand().Queue("openmenu join");
        return;
    }
    ShowFailure(4006, 1);
    Empty();
    CSessionProperties& properties = GetSessionProperties();
    // A leave is requested only if the session still has an action under way, and before the lobby
    // is shut down.
    if (properties.GetAction() != CSessionProperties::kActionNone) properties.RequestLeave();
    GetNetLobbyMgr().Shutdown();
    GetMenuMgr().CloseMenu(GetName(), "");
}

int32_t CMenuGamesList::GoBack()
{
    GetSessionProperties().RequestLeave();
    GetNetLobbyMgr().Shutdown();
    GetMenuMgr().CloseMenu(GetName(), "");
    return 2;
}

void CMenuGamesList::OnClose()
{
    // Repeats the shutdown of GoBack and the failed join, so a close by another route, such as
    // opening the waiting room, also goes through it.
    GetNetLobbyMgr().Shutdown();
    if (m_pList) m_pList->ClearRows();
    // The network process stays for the screen that comes next; the lobby's callback goes
    // unless that screen has already taken it, so no event reaches a closed screen.
    if (GetNetLobbyMgr().GetEventContext() == this) GetNetLobbyMgr().SetEventCallback(nullptr, nullptr);
    CMenu::OnClose();
}

// Region -------------------------------------------------------------------------------

bool CMenuRegion::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    const int32_t texts[kDescTexts] = {1014, 0, 4011, 0, 1033, 0};
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, texts[i] ? Text(texts[i]) : "");
    UpdateDescriptions();
    m_pList = FindListBox(*this, "text_list");
    if (!m_pList) return false;
    RefreshRegions();
    m_bLoaded = 1;
    return true;
}

void CMenuRegion::RefreshRegions()
{
    // The lobby manager keeps no regions in this program: the list stays empty.
    if (m_pList) m_pList->ClearRows();
}

void CMenuRegion::HandleInput()
{
    if (!InputArmed(m_bInputArmed)) return;
    CMenu::HandleInput();
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    if (!(actions & kAnswered) || !m_pList) return;
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // Accept wins if both actions arrive in one poll. The chosen region is handed to the lobby
    // before the command that opens the next screen is queued.
    if (actions & kAccept)
    {
        lobby.SelectRegion(m_pList->GetSelectedValue());
        GetMenuMgr().PlayUISound(6);
        GetCommand().Queue("openmenu campaign_lobby");
    }
    else if (actions & kSubtract)
    {
        GetMenuMgr().PlayUISound(6);
        // The rows go before the lobby's regions do, so no row stands for a region already
        // dropped. Then a new request is sent.
        m_pList->ClearRows();
        lobby.ClearRegions();
        lobby.RequestRegions();
    }
}

int32_t CMenuRegion::GoBack()
{
    GetMenuMgr().CloseMenu(GetName(), "");
    GetNetLobbyMgr().Reset(true);
    return 2;
}

void CMenuRegion::OnClose()
{
    // The callback is removed only while this menu is still its context. A screen that has already
    // registered itself keeps its own.
    if (GetNetLobbyMgr().GetEventContext() == this) GetNetLobbyMgr().SetEventCallback(nullptr, nullptr);
    CMenu::OnClose();
}
