// The platform notifications watcher: network status from the sign-in, the lobby state
// machine's step, lobby joins asked for from outside and the offline transition.
#include "online/Notifications.h"

#include <cstring>

#include "app/engine/InputContext.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/platform/NetReport.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/MenuMain.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Steps the online side once per update and carries a lobby join over many updates. UpdatePlatform
// binds controllers, turns sign-in changes into status changes and collects join requests;
// JoinLobby then stores the lobby and sets Update to bring the menus to the main menu. From there
// a delayed reset ends the session and starts a new one, and once the lobby state machine is idle
// UpdatePlatform joins the stored lobby. The stages are linked by member flags, and the front-end
// stage and the reset share one deadline, so the order of the tests in Update matters. A lost
// sign-in takes its own road through HandleOfflineTransition and SignInPass.
bool LiveMenuIs(const char* name)
{
    const char* live = GetMenuMgr().GetLiveMenuName();
    return live && name && std::strcmp(live, name) == 0;
}

// Whether a popup layer already shows the text.
bool PopupShows(const char* text)
{
    CPopupDialog& popup = GetPopupDialog();
    return popup.IsOpen() && std::strcmp(popup.GetText(), text) == 0;
}
} // namespace

CX64Notifications& GetX64Notifications()
{
    static CX64Notifications s_object;
    return s_object;
}

// The game clock: in a fixed-step run it moves with the frames.
float CNotifications::Now()
{
    return GetClock().GetSeconds(true);
}

void CNotifications::SetPaused(bool on)
{
    m_bPaused = on;
    // SignInPass shows its sign-in popups only while this request stands, so ending the pause
    // silences them.
    if (!on) m_bSignInRequested = false;
}

void CNotifications::Update()
{
    if (!m_bEnabled) return;
    ++m_iUpdates;
    // Runs first, so a join it starts can take its first menu step in this same update.
    UpdatePlatform();
    if (m_bResetArmed)
    {
        const float now = Now();
        // The deadline is worked out on the first update after arming and the flag then cleared,
        // so that later updates do not keep moving it.
        if (m_bDelayArmed)
        {
            CNetPlayManager& session = GetNetPlayManager();
            const bool inGame = session.HasState(2) && !GetNetMenuManager().IsMenuPaused();
            m_fDeadline = now + (inGame ? kResetDelayInGame : kResetDelay);
            m_bDelayArmed = false;
            session.SetOptionFlags(2);
        }
        // Each busy update pushes the deadline on, so the reset comes kResetDelay after the last
        // busy one. This also replaces the in-game delay set above.
        CMenuMgr& menus = GetMenuMgr();
        if (menus.IsTeamMenuLoading() || menus.IsMenuBusy() || GetGameObject().IsMapLoading() ||
            GetSaveLoad().IsBusy())
            m_fDeadline = now + kResetDelay;
        // Returning here keeps the join stage below from running while a reset is still waiting.
        if (now < m_fDeadline) return;
        ApplyPrimaryPlayer();
        LeaveOnline();
        m_bResetArmed = false;
    }
    if (!m_bJoinActive) return;
    if (m_bFrontEndPending)
    {
        const float now = Now();
        CMenuMgr& menus = GetMenuMgr();
        const bool saveIdle = !GetSaveLoad().IsBusy();
        // Nothing leaves the start screen before its own road was taken.
        if (!CMenuStart::IsStartDone()) return;
        const char* start = menus.GetStartMenuName();
        // The exit command is only queued, so the start menu can stay live for some updates. The
        // deadline spaces the repeats by kMenuExitRepeat instead of queueing one per update.
        if (saveIdle && start && LiveMenuIs(start))
        {
            if (now > m_fDeadline)
            {
                ApplyPrimaryPlayer();
                GetMenuMgr().PlayUISound(6);
                GetCommand().Queue("mainmenuexit 1");
                m_fDeadline = now + kMenuExitRepeat;
                CMenuMain::StartOnline(true);
            }
            return;
        }
        // The same for any other menu, without the sound or the change of primary player.
        if (saveIdle && !LiveMenuIs("main"))
        {
            if (now > m_fDeadline)
            {
                CMenuMain::StartOnline(true);
                GetCommand().Queue("mainmenuexit 1");
                m_fDeadline = now + kMenuExitRepeat;
            }
            return;
        }
        // The front-end stage ends only on an idle main menu whose online start state reads false;
        // until then this is tried again on each update.
        if (saveIdle && !menus.IsMenuBusy() && LiveMenuIs("main"))
        {
            ApplyPrimaryPlayer();
            if (!CMenuMain::GetOnlineStartState(nullptr)) m_bFrontEndPending = false;
        }
    }
    // Tested afresh and not as an else, so the update that clears the flag also arms the reset.
    // The reset itself is looked at from the next update on.
    if (!m_bFrontEndPending)
    {
        m_bJoinActive = false;
        ArmResetDelay();
        m_bResetArmed = true;
    }
}

void CNotifications::JoinLobby(uint32_t player, uint64_t lobby)
{
    if (!m_bJoinEnabled) return;
    CNetLobbyMgr& manager = GetNetLobbyMgr();
    if (manager.IsRunning())
    {
        // A host only resets its search, while a client stops its lobby manager altogether.
        if (GetNetPlayManager().IsHost())
            manager.ResetSearch(false);
        else
            manager.Stop();
    }
    // Kept in the menu manager because the session is restarted before the join; UpdatePlatform
    // reads it back afterwards and sets it to 0.
    GetNetMenuManager().SetLobbyToJoin(lobby);
    m_uPendingPrimary = player;
    m_bJoinActive = true;
    // A zero deadline lets the first menu exit command go out without waiting for the repeat time.
    m_fDeadline = 0.0f;
    CMenuMain::StartOnline(true);
    // Applying the player empties m_uPendingPrimary, so the later calls from Update do nothing
    // unless a new player has been noted meanwhile.
    ApplyPrimaryPlayer();
    m_bFrontEndPending = true;
}

void CNotifications::ApplyPrimaryPlayer()
{
    if (m_uPendingPrimary == kNoPlayer) return;
    CMultiplayer& players = GetMultiplayer();
    const int32_t player = int32_t(m_uPendingPrimary);
    // The force flag has the menu controller, the session name and option bit 32 set again even
    // when this player is already the primary one.
    if (m_bForcePrimary || players.GetPrimaryController() != player)
    {
        const int32_t device = players.DeviceOfPlayer(player);
        // A player without a device leaves the menu controller as it was.
        if (device >= 0) GetMenuMgr().SetMenuController(device);
        players.SetPrimaryController(player);
        CProfileInfo& profiles = GetProfileInfo();
        CNetPlayManager& session = GetNetPlayManager();
        if (profiles.IsSignedIn(player))
        {
            session.SetNameB(profiles.GetName(player));
            session.SetOptionFlags(32);
        }
        else
            session.ClearOptionFlags(32);
    }
    m_uPendingPrimary = kNoPlayer;
    m_bForcePrimary = false;
}

void CNotifications::LeaveOnline()
{
    GetNetManager().Init();
    GetPopupDialog().CloseAll();
    GetNetPlayManager().EndSession(false, true);
    RestartOnline();
}

void CNotifications::HandleOfflineTransition()
{
    CNetPlayManager& session = GetNetPlayManager();
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // Nothing is torn down during a load. The pending flag makes UpdatePlatform call this again
    // until the load is over.
    if (GetMenuMgr().IsTeamMenuLoading() || GetGameObject().IsMapLoading())
    {
        m_bOfflinePending = true;
        return;
    }
    m_bOfflinePending = false;
    // With neither a lobby nor a game running there is nothing to end and no message to show.
    if (!lobby.IsRunning() && !session.HasState(2))
    {
        session.ClearOptionFlags(32);
        return;
    }
    // Both are read before the lobby and the session are ended, because the choice of popup below
    // depends on how things stood at the start.
    const bool host = session.IsHost();
    const bool inGame = session.HasState(2);
    if (!host)
    {
        lobby.Stop();
        CInput& input = GetInput();
        // A client's secondary controller becomes the primary one, and the player map and the
        // profiles are rebuilt after that change.
        input.SetPrimaryController(input.GetSecondaryController());
        input.ResetPlayerMap();
        GetProfileInfo().DestroyAll();
        GetProfileInfo().RefreshAll();
    }
    else
        lobby.ResetSearch(false);
    if (session.IsSessionActive()) session.EndSession(false, true);
    CPopupDialog& popup = GetPopupDialog();
    if (host && inGame)
    {
        char message[256];
        strcpy_Safe(message, GetStringText(10022), int32_t(sizeof(message)));
        const size_t used = std::strlen(message);
        const char* more = GetStringText(4410);
        // The bounds keep the joined text inside 256 bytes with its terminator. With 200
        // characters used, the line breaks make 202 and a second text of up to 52 still fits; a
        // longer one is left out whole.
        if (used + 2 < 255)
        {
            std::strcat(message, "\n\n");
            if (used + 2 + std::strlen(more) < 255) std::strcat(message, more);
        }
        // This method can run more than once for one loss of the platform, so a box that already
        // shows the text is not opened again.
        if (!PopupShows(message))
        {
            popup.Begin(1);
            popup.SetText(message);
            popup.AddOption(GetStringText(2026), "handleOfflineTransition()", "", true, false, false);
            popup.AddOption(GetStringText(2027), "mainMenuExit()", "", true, false, false);
            popup.SetCanCancel(false);
            popup.SetScriptCancel("");
            popup.SetAutoHide(true);
            popup.SetDebounce(2.0f);
            popup.Show();
        }
    }
    else if (!PopupShows(GetStringText(10022)))
    {
        popup.ShowTimed(GetStringText(10022), 2.0f, 1, true);
        popup.SetScriptOk("mainMenuExit()");
    }
    session.ClearOptionFlags(32);
}

void CX64Notifications::Init()
{
    m_bEnabled = true;
    m_bStartMenuExit = false;
    RegisterNetReportCommand();
    GetSessionProperties().InstallCallbacks();
    // Starting from the present sign-in state means the first update sees a change only if one
    // really happened since, and so does not begin an offline transition by itself.
    GetNetManager().SetStatus(GetSteamWrapper().GetSignInState() == 2 ? CNetManager::kStatusOnline
                                                                      : CNetManager::kStatusNotSignedIn);
}

void CX64Notifications::RestartOnline()
{
    GetNetManager().Init();
    GetPopupDialog().CloseAll();
    GetNetPlayManager().StartSession();
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.Start();
    lobby.SetEventCallback(nullptr, nullptr);
    GetNetManager().SetFlag(1);
    // The join cannot be made here, as the lobby state machine may still be busy. UpdatePlatform
    // makes it once the state is kIdle.
    m_bRestartLobbyStep = true;
}

void CX64Notifications::NoteSignInChange(float now)
{
    if (m_bSignInChangePending) return;
    m_bSignInChangePending = true;
    // A time already past makes the check due at once: noted at 10.0 it is set to 9.0, so the test
    // later in the same update passes.
    m_fSignInCheckTime = now - 1.0f;
}

// Gives the device an index and takes that index from any other holder, so that two controllers do
// not answer to one player. A negative id means the device's own index, or a free one if it has
// none; when none is free nothing changes.
void CX64Notifications::AssignControllerId(Gap::Display::igBaseInputDevice* device, int32_t id)
{
    Gap::Display::igInputContext* manager = GetInput().GetEngineInputManager();
    if (!device || !manager) return;
    if (id < 0) id = device->getId() >= 0 ? device->getId() : manager->findFreeControllerId();
    if (id < 0) return;
    for (int32_t i = 0; i < manager->getDeviceCount(); ++i)
        if (manager->getDevice(i) != device && manager->getDevice(i)->getId() == id)
            manager->getDevice(i)->setId(-1);
    // The keyboard and the mouse are one controller: they share an index.
    Gap::Display::igBaseInputDevice* keyboard = manager->getKeyboard();
    Gap::Display::igBaseInputDevice* mouse = manager->getMouse();
    const bool pair = device == keyboard || device == mouse;
    // Skipped when the device is the keyboard or the mouse. Otherwise binding the mouse right
    // after the keyboard would take the shared index away from the keyboard again.
    if (!pair)
        for (Gap::Display::igBaseInputDevice* other : {keyboard, mouse})
            if (other && other->getId() == id) other->setId(-1);
    device->setId(id);
}

// Works in two ways. With no index waiting, a connected pad without one gets a free index on start
// or accept; with indices waiting, only accept counts and the pad takes over one of those.
void CX64Notifications::AssignDeviceControllers()
{
    using Gap::Display::igInputDevice;
    Gap::Display::igInputContext* manager = GetInput().GetEngineInputManager();
    if (!manager) return;
    constexpr int32_t kStart = igInputDevice::kSignalStart, kAccept = igInputDevice::kSignalRightPadDown;
    if (manager->getWaitingCount() == 0)
    {
        for (int32_t i = 0; i < manager->getDeviceCount(); ++i)
        {
            igInputDevice* device = manager->getDevice(i);
            if (device->getId() >= 0 || !device->_isConnected ||
                !(device->getSignal(kStart) > 0.0f || device->getSignal(kAccept) > 0.0f))
                continue;
            // Asked anew for each pad, since the one before may have taken the last free index.
            const int32_t id = manager->findFreeControllerId();
            if (id >= 0) AssignControllerId(device, id);
        }
        // Escape, "1" or enter on a keyboard without an index binds it with the mouse.
        Gap::Display::igKeyboardInputDevice* keyboard = manager->getKeyboard();
        Gap::Display::igWin32MouseInputDevice* mouse = manager->getMouse();
        if (keyboard && mouse && keyboard->getId() < 0 &&
            (keyboard->getSignal(27) > 0.0f || keyboard->getSignal(49) > 0.0f ||
             keyboard->getSignal(13) > 0.0f))
        {
            const int32_t id = manager->findFreeControllerId();
            if (id >= 0)
            {
                AssignControllerId(keyboard, id);
                AssignControllerId(mouse, id);
            }
        }
        return;
    }
    // The waiting count is read again on each round, so the loop stops when no index is left to
    // hand out.
    for (int32_t i = 0; i < manager->getDeviceCount() && manager->getWaitingCount() > 0; ++i)
    {
        igInputDevice* device = manager->getDevice(i);
        // A pad that is away takes no index, whatever its last signals were.
        if (device->getId() >= 0 || !device->_isConnected || !(device->getSignal(kAccept) > 0.0f)) continue;
        // The missing player's own index when it waits, else the first waiting one.
        int32_t player = -1, take = 0;
        GetInput().CheckPlayerController(player);
        if (player >= 0)
        {
            const int32_t own = int32_t(GetProfileInfo().GetControllerId(player));
            // With indices 2 and 0 waiting and a missing player whose own index is 0, take becomes
            // 1 and the pad gets index 0 back. Without a match take stays 0.
            for (int32_t w = 0; w < manager->getWaitingCount(); ++w)
                if (own >= 0 && own < manager->kControllerIds && manager->getWaitingAssignment(w) == own)
                    take = w;
        }
        AssignControllerId(device, manager->takeWaitingAssignment(take));
    }
}

void CX64Notifications::UpdatePlatform()
{
    AssignDeviceControllers();
    const float now = Now();
    CNetManager& core = GetNetManager();
    ISteamWrapper& steam = GetSteamWrapper();
    const bool online = steam.GetSignInState() == 2;
    // The stored status remembers the last update, so each change of sign-in is acted on once. It
    // is set before the transition runs.
    if (core.GetStatus() == CNetManager::kStatusOnline && !online)
    {
        core.SetStatus(CNetManager::kStatusNotSignedIn);
        HandleOfflineTransition();
        NoteSignInChange(now);
    }
    else if (core.GetStatus() != CNetManager::kStatusOnline && online)
    {
        core.SetStatus(CNetManager::kStatusOnline);
        NoteSignInChange(now);
    }
    CSessionProperties& props = GetSessionProperties();
    props.Step();
    // The flag is cleared even when no lobby was stored, so one restart leads to at most one join.
    if (m_bRestartLobbyStep && props.GetState() == CSessionProperties::kIdle)
    {
        const uint64_t lobby = GetNetMenuManager().GetLobbyToJoin();
        if (lobby != 0) props.JoinById(lobby);
        GetNetMenuManager().SetLobbyToJoin(0);
        m_bRestartLobbyStep = false;
    }
    if (m_bOfflinePending) HandleOfflineTransition();
    uint64_t lobby = 0;
    if (steam.GetPendingLobbyJoin(&lobby))
    {
        // A request for the lobby this machine is already busy with is ignored, provided a primary
        // controller is there to play.
        const bool sameBusy = props.GetState() != CSessionProperties::kIdle &&
                              props.GetOwnDescription().m_uLobbyId == lobby &&
                              GetInput().GetPrimaryController() >= 0;
        // While one join is pending a further request is not kept, because the platform's request
        // is cleared below in either case.
        if (!sameBusy && !m_bJoinPending && lobby != 0)
        {
            m_bJoinPending = true;
            m_uJoinLobby = lobby;
            m_bForcePrimary = true;
            const int32_t primary = GetInput().GetPrimaryController();
            m_uPendingPrimary = uint32_t(primary >= 0 ? primary : 0);
            m_fJoinTime = now + kJoinDelay;
        }
        steam.ClearPendingLobbyJoin();
    }
    // The pass comes before the join test on purpose of order: it can set the runtime byte to 1,
    // which holds the join back in the same update.
    if (m_bSignInChangePending && now > m_fSignInCheckTime)
    {
        m_bSignInChangePending = false;
        SignInPass();
    }
    if (m_bJoinPending && now > m_fJoinTime && GetGameObject().GetRuntimeByte() == 0)
    {
        m_bJoinPending = false;
        JoinLobby(m_uPendingPrimary, m_uJoinLobby);
    }
}

// Goes round the slots from the primary one: with primary 2 the steps give 2, 3, 0, 1, and with no
// primary they give 0, 1, 2, 3.
int32_t CX64Notifications::SignInPassSlot(int32_t primary, int32_t step)
{
    const int32_t slots = CProfileInfo::kSlots;
    return primary >= 0 ? (primary + step) % slots : step % slots;
}

void CX64Notifications::RequestSignIn()
{
    m_bSignInRequested = true;
    GetProfileInfo().RequestSignIn(0, -1);
}

namespace
{
// The local session player that plays on a game slot, or null.
CNetPlayer* LocalPlayerOfSlot(int32_t slot)
{
    for (CLinkedNode<CNetPlayer>* it = GetNetPlayManager().GetPlayerList().Head(); it; it = it->Next())
        if (it->Get()->IsLocal() && it->Get()->GetGameSlot() == slot) return it->Get();
    return nullptr;
}

void ShowOkPopup(int32_t layer, const char* text, const char* script)
{
    // SignInPass may ask for the same text for several slots in one pass; this leaves one popup
    // instead of a stack.
    if (PopupShows(text)) return;
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(layer);
    popup.SetText(text);
    popup.SetScriptOk(script);
    popup.SetCanCancel(false);
    popup.Show();
}
} // namespace

// After a sign-in change: each of the four profiles, from the primary controller's slot
// round, is checked for a lost sign-in or controller and refreshed.
void CX64Notifications::SignInPass()
{
    const bool atStart = LiveMenuIs("start");
    const bool atMain = LiveMenuIs("main");
    CProfileInfo& profiles = GetProfileInfo();
    CInput& input = GetInput();
    CNetPlayManager& session = GetNetPlayManager();
    const bool platformSignedIn = GetSteamWrapper().GetSignInState() != 0;
    bool skipMenuPopup = false;
    // The order is fixed at the start: a lost primary player does not turn the round.
    const int32_t first = input.GetPrimaryController();
    for (int32_t step = 0; step < CProfileInfo::kSlots; ++step)
    {
        // Read on each round, unlike the starting slot, because a slot handled earlier may have
        // set the primary controller to -1.
        const int32_t primary = input.GetPrimaryController();
        const int32_t slot = SignInPassSlot(first, step);
        const bool changed = profiles.HasSignInChanged(slot);
        const bool local = profiles.HasController(slot);
        if (local)
        {
            // A signed-in profile is lost when its controller has no index any more or when the
            // platform itself is signed out.
            const bool lost =
                profiles.IsSignedIn(slot) && (input.GetControllerIndex(slot) < 0 || !platformSignedIn);
            CNetPlayer* player = LocalPlayerOfSlot(slot);
            // This case goes before the lost one: in a game with others, a changed sign-in drops
            // the player and rebuilds all profiles, not just this slot's.
            if (changed && session.HasState(2) && session.GetPlayerCount() > 1 && profiles.IsOnline(slot))
            {
                if (player)
                {
                    session.DropPlayer(player, 0, 4301, 4359, false);
                    profiles.DestroyAll();
                    profiles.RefreshAll();
                }
            }
            else if (lost)
            {
                if (player) session.DropPlayer(player, 4359, 4359, 4359, false);
                profiles.DestroyProfile(slot);
                // Losing the primary player away from the start screen clears the primary
                // controller and sets the runtime byte; another slot is asked to leave only if it
                // had no session player to drop.
                if (slot == input.GetPlayerForController(primary) && !atStart)
                {
                    input.SetPrimaryController(-1);
                    GetGameObject().SetRuntimeByte(1);
                }
                else if (!player)
                    GetMultiplayer().RequestLeave(slot);
            }
        }
        // Asked again because the branches above may have destroyed the profile.
        if (local && profiles.HasController(slot))
        {
            const bool keepFlag = profiles.IsOnline(slot) && !changed;
            // Taken before the refresh and put back after it, but only for a profile that was
            // online with an unchanged sign-in.
            const uint8_t flag = profiles.GetSessionFlag(slot);
            profiles.RefreshProfile(slot, profiles.GetControllerId(slot));
            if (keepFlag) profiles.SetSessionFlag(slot, flag);
        }
        const bool online = profiles.IsOnline(slot);
        if (slot == input.GetPrimaryController())
        {
            if (online)
            {
                session.SetOptionFlags(32);
                profiles.RefreshNames();
                session.SetNameB(profiles.GetName(slot));
            }
            else
                session.ClearOptionFlags(32);
        }
        if (m_bSignInRequested && !atStart && online)
        {
            ShowOkPopup(1, GetStringText(3416), "startMenuExit()");
            // Slot 0's popup already answers the request, so the main menu popup after the loop is
            // not shown as well.
            if (slot == 0) skipMenuPopup = true;
        }
    }
    const int32_t primarySlot = input.GetPlayerForController(input.GetPrimaryController());
    // The platform is signed in but the primary player's profile is not, so the pending save state
    // is dropped and the runtime byte set, except at the start screen.
    if (profiles.HasController(primarySlot) && !profiles.IsSignedIn(primarySlot) && platformSignedIn &&
        !atStart)
    {
        GetSaveLoad().SetPending(false);
        GetSaveLoad().Process(1, -1);
        GetGameObject().SetRuntimeByte(1);
    }
    if (m_bSignInRequested && !atStart && !atMain && !skipMenuPopup)
        ShowOkPopup(0, GetStringText(4411), "mainMenuExit()");
}

void CX64Notifications::UpdateDevices()
{
    // The debug screen draws nothing in this game; the lines are formatted for it only.
}
