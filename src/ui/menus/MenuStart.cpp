// The start screen: the first accept, the profile load and the road to the licence
// screen or the main menu; the attract movie after 30 s without a button.
#include "ui/menus/MenuStart.h"

#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "input/Input.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "online/session/NetPlayManager.h"
#include "script/ScriptSystem.h"
#include "ui/menus/MenuEULA.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint32_t kMenuOk = 1u << 20;
constexpr uint32_t kAcceptBits = kMenuAccept | kMenuOk;
// Any action from MENU_ACCEPT up counts as a button for the idle clock.
constexpr uint32_t kButtonBits = ~((1u << 4) - 1u);
// The session's option bit of a primary profile that is online.
constexpr uint32_t kSessionOnline = 32;
bool g_bStartDone = false;
} // namespace

bool CMenuStart::IsStartDone()
{
    return g_bStartDone;
}

void CMenuStart::SetStartDone()
{
    g_bStartDone = true;
}

void CMenuStart::OnOpen(const SMenuHistoryRecord* record)
{
    m_bProfileLoadStarted = false;
    m_bAutoStartDone = false;
    m_fIdleTime = 0.0f;
    GetMenuMgr().ClearMenuHistory();
    CMultiplayer& multiplayer = GetMultiplayer();
    multiplayer.ReleaseControllers(true);
    GetSaveLoad().ClearOptionsApplied();
    // Invitations may be taken from here on; a pause or sign-in request left from play ends.
    CX64Notifications& notifications = GetX64Notifications();
    notifications.SetPaused(false);
    notifications.SetFrontEndFlag(true);
    CProfileInfo& profiles = GetProfileInfo();
    profiles.DestroyAll();
    profiles.RefreshAll();
    // A join that waits keeps the primary player it chose.
    if (!notifications.IsJoinActive()) multiplayer.SetPrimaryController(-1);
    m_uKeyboardHeld = GetInput().GetKeyboardDeviceActions() & kAcceptBits;
    GetRichPresence().SelectById("menu");
    GetOptions().RestoreDefaults();
    m_uLicenceVersion = ReadLicenceFileVersion();
    CMenu::OnOpen(record);
}

void CMenuStart::OnClose()
{
    CMenu::OnClose();
}

void CMenuStart::UpdateItems()
{
    // A platform join that waits takes the accept road once, for controller 0.
    if (!m_bAutoStartDone && GetX64Notifications().IsJoinActive())
    {
        m_bAutoStartDone = true;
        Accept(0);
    }
    CMenu::UpdateItems();
}

void CMenuStart::Accept(int32_t controller)
{
    if (m_bProfileLoadStarted) return;
    CMultiplayer& multiplayer = GetMultiplayer();
    if (controller >= 0)
    {
        GetMenuMgr().SetMenuController(controller);
        multiplayer.AssignControllers(controller);
        multiplayer.SetPrimaryController(controller);
    }
    CProfileInfo& profiles = GetProfileInfo();
    const int32_t slot = multiplayer.DeviceOfPlayer(multiplayer.GetPrimaryController());
    profiles.ApplyProfileOptions(slot);
    if (profiles.IsSignedIn(slot))
    {
        profiles.RefreshNames();
        CNetPlayManager& session = GetNetPlayManager();
        session.SetNameB(profiles.GetName(slot));
        if (profiles.IsOnline(slot))
            session.SetOptionFlags(kSessionOnline);
        else
            session.ClearOptionFlags(kSessionOnline);
    }
    m_bProfileLoadStarted = true;
    CSaveLoad2& save = GetSaveLoad();
    if (!save.AreOptionsApplied()) save.Process(1, -1);
}

int32_t CMenuStart::KeyboardOrMouseAccept()
{
    CInput& input = GetInput();
    const uint32_t held = input.GetKeyboardDeviceActions() & kAcceptBits;
    const bool keyPressed = (held & ~m_uKeyboardHeld) != 0;
    m_uKeyboardHeld = held;
    const bool clicked = (input.GetMousePressedMask() & kMenuAccept) != 0;
    if (!keyPressed && !clicked) return -1;
    // The keyboard and the mouse share the controller index the keyboard device holds;
    // before one is chosen they take the first.
    const int32_t id = input.GetMouseDeviceId();
    return id >= 0 && id < CInput::kControllers ? id : 0;
}

void CMenuStart::AdvanceIdle(uint32_t pressed, float seconds)
{
    if (pressed & kButtonBits)
        m_fIdleTime = 0.0f;
    else
        m_fIdleTime += seconds;
    if (m_fIdleTime < kIdleSeconds || GetPopupDialog().IsOpen()) return;
    m_bMovieStarted = true;
    int32_t showMovies = 1;
    GetConfigSystem().GetInt("MAP", "showMovies", showMovies, 1);
    if (!showMovies) return;
    GetPopupDialog().CloseAll();
    CPythonGameInterface& scripts = GetPythonGameInterface();
    const char* call = "startMovie('i106', '')";
    scripts.LoadScript(call);
    scripts.RunScript(call, true);
    scripts.UnloadScript(call);
    m_fIdleTime = 0.0f;
}

void CMenuStart::HandleInput()
{
    if (m_bProfileLoadStarted)
    {
        if (GetSaveLoad().GetState() != 0) return;
        m_bProfileLoadStarted = false;
        if (GetOptions().GetLicenceVersion() < m_uLicenceVersion)
            GetMenuMgr().RequestMenu("eula", nullptr);
        else
        {
            GetCommand().Queue("mainmenuexit 1");
            SetStartDone();
        }
        return;
    }
    CMenuMgr& menus = GetMenuMgr();
    int32_t controller = -1;
    const uint32_t actions = menus.GetMenuActions(controller, 0, -1);
    bool fromKeyboard = false;
    if (controller < 0)
    {
        const int32_t keyboard = KeyboardOrMouseAccept();
        if (keyboard >= 0)
        {
            controller = keyboard;
            fromKeyboard = true;
        }
    }
    if (!(actions & kAcceptBits) && !fromKeyboard)
    {
        AdvanceIdle(actions, menus.GetMenuFrameTime());
        return;
    }
    Accept(controller);
    // The keyboard and mouse then play for the player that controller was bound to. The
    // device may already hold that controller's index (the platform gives the keyboard one
    // when no pad is attached) while the keyboard controller feeds nobody yet.
    if (fromKeyboard)
    {
        CInput& input = GetInput();
        const int32_t player = input.GetPlayerForController(controller);
        if (player >= 0 &&
            (player != input.GetKeyboardPlayer() || input.GetKeyboardController().GetPlayer() != player))
            input.SetKeyboardPlayer(player);
    }
}

CMenu* CreateMenuStart(CMenuStore& store)
{
    return store.Create<CMenuStart>();
}
