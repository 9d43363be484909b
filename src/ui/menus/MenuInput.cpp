// Menu input: which controllers answer the menus, their pressed and held actions and
// axes, and the navigation step with auto-repeat.
#include "app/Display.h"
#include "core/Clock.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/ProfileInfo.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// A press of action 4 or 20 is what names a controller as the one in charge in the merged scans
// below; other presses add to the mask without naming anyone.
constexpr uint32_t kAcceptBits = (1u << 4) | (1u << 20);
constexpr float kRepeatInterval = 0.1f;
// Session states: an online game runs; the network menu flow runs.
constexpr uint32_t kOnlineGame = 2;
constexpr uint32_t kMenuFlow = 4;

bool IsControllerIndex(int32_t c)
{
    return c >= 0 && c < CInput::kControllers;
}

// Active, or present while no main controller is set.
bool IsUsable(int32_t c)
{
    return GetMultiplayer().IsMenuController(c);
}

// The primary controller answers the menus when it is in the game and signed in.
bool PrimaryCounts(int32_t primary, bool allControllers)
{
    // With allControllers set this is false, which sends GetMenuActions on to its host and
    // merged-scan paths. The held, axis and released queries test the primary controller
    // themselves, without the sign-in condition.
    if (!IsControllerIndex(primary) || allControllers) return false;
    return GetMultiplayer().IsControllerActive(primary) &&
           GetProfileInfo().IsSignedIn(GetInput().GetPlayerForController(primary));
}

// The controllers the menus look at, in scan order: 0 to the count - 1; in a running
// online game under the network menu pause only the primary controller, or without one
// the controller of this machine's network player (the others' controllers carry no
// input of this machine then).
int32_t ScanControllers(int32_t (&out)[CInput::kControllers])
{
    // Only the first n entries of out are written, n being the return value, so callers must stop
    // there. A result of 0 leaves their masks and sums at zero.
    CInput& input = GetInput();
    CNetPlayManager& net = GetNetPlayManager();
    if (net.HasState(kOnlineGame) && GetNetMenuManager().IsMenuPaused())
    {
        int32_t c = input.GetPrimaryController();
        if (!IsControllerIndex(c)) c = input.GetControllerIndex(net.GetLocalPlayerId(true));
        if (!IsControllerIndex(c)) return 0;
        out[0] = c;
        return 1;
    }
    const int32_t count = input.GetControllerCount();
    // Clamps the reported count into 0..kControllers, so a negative count scans nothing and a
    // large one cannot run past the array.
    const int32_t n = count < 0 ? 0 : (count < CInput::kControllers ? count : CInput::kControllers);
    for (int32_t c = 0; c < n; ++c)
        out[c] = c;
    return n;
}

// The session's host player's id while the session is in one of the states, -1 otherwise
// or without a host player. Its controller carries the host's input on every machine.
int32_t HostIn(uint32_t states)
{
    CNetPlayManager& net = GetNetPlayManager();
    return net.HasState(states) ? net.GetHostPlayerId() : -1;
}

// The pointer is dereferenced at once, so call this only with an id from HostIn that was tested to
// be 0 or more.
IController& HostController(int32_t host)
{
    return *GetInput().GetController(host);
}

// Latches the actions of controllers 0..3 but the host player's game slot.
void LatchAllButHostSlot()
{
    const CNetPlayer* host = GetNetPlayManager().GetHostPlayer();
    // Without a host player the slot is -1, which matches no controller, so all of them are
    // latched.
    const int32_t slot = host ? host->GetGameSlot() : -1;
    for (int32_t c = 0; c < CInput::kControllers; ++c)
        if (c != slot) GetInput().LatchActions(c);
}

// One way to step. The axis value times m_fSign is positive when the stick is pushed this way:
// left has sign -1, so a reading of -0.8 on axis 0 becomes 0.8. m_uOption is the bit of
// SNavOptions::m_uFlags that enables the row.
struct SNavDirection
{
    int8_t m_iDx, m_iDy;
    int32_t m_iAction; // -1 none
    int32_t m_iAxis;   // -1 none
    float m_fSign;
    uint8_t m_uOption;
};
constexpr int32_t kActionDpadUp = 14;
constexpr int32_t kActionDpadDown = 15;
// Seconds an up or down press is held in a list before it repeats at double speed.
constexpr float kFastRepeatHold = 1.4f;
// The row number also indexes m_abStickPast, m_afNavTimer and m_afNavHold, and GetMenuNavigation
// walks kNavDirections rows, so that constant and this table must change together. Up is dy -1.
constexpr SNavDirection kDirections[10] = {
    {-1, 0, 17, 0, -1.0f, 1}, {1, 0, 16, 0, 1.0f, 1},  {0, -1, 14, 1, 1.0f, 1},  {0, 1, 15, 1, -1.0f, 1},
    {-1, 0, 23, -1, 0.0f, 2}, {1, 0, 22, -1, 0.0f, 2}, {-1, 0, -1, 2, -1.0f, 4}, {1, 0, -1, 2, 1.0f, 4},
    {0, -1, -1, 3, 1.0f, 4},  {0, 1, -1, 3, -1.0f, 4},
};
} // namespace

uint32_t CMenuMgr::GetMenuActions(int32_t& outController, int32_t hostOnly, int32_t player)
{
    CInput& input = GetInput();
    // A given player bypasses the primary, host and scan rules. An index past the last player
    // returns 0 and leaves outController untouched.
    if (player >= 0)
    {
        if (player >= CInput::kPlayers) return 0;
        outController = player;
        return input.GetController(player)->GetPressedMask();
    }
    const int32_t primary = input.GetPrimaryController();
    if (PrimaryCounts(primary, m_bAllControllers))
    {
        // The host answers for everyone while the network menu flow runs; the online code
        // watches how long ago it last did.
        if (const int32_t host = hostOnly ? HostIn(kMenuFlow) : -1; host >= 0)
        {
            // Set on every call, press or not, unlike the paths below that name a controller only
            // on an accept press and only while outController is still -1.
            outController = host;
            m_fLastInputTime = GetClock().GetSeconds(false);
            return HostController(host).GetPressedMask();
        }
        const uint32_t mask = input.GetGamepad(primary)->GetPressedMask();
        if (outController == -1 && (mask & kAcceptBits)) outController = primary;
        return mask;
    }
    // Reached when the primary controller does not count. The state asked for here is the running
    // game, not the menu flow, and m_fLastInputTime is not refreshed.
    if (const int32_t host = hostOnly ? HostIn(kOnlineGame) : -1; host >= 0)
    {
        outController = host;
        return HostController(host).GetPressedMask();
    }
    uint32_t mask = 0;
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
    {
        const int32_t c = scan[i];
        if (!input.IsPlayerControllerActive(c)) continue;
        const uint32_t pressed = input.GetGamepad(c)->GetPressedMask();
        // The first accept press in scan order wins. If controllers 1 and 2 both press action 4,
        // outController becomes 1 and the mask holds the bit once.
        if (outController == -1 && (pressed & kAcceptBits)) outController = c;
        mask |= pressed;
    }
    return mask;
}

uint32_t CMenuMgr::PollMenuActions(int32_t hostOnly, int32_t player)
{
    // The reset is needed because GetMenuActions stores a scanned controller only over -1;
    // otherwise the one from an earlier poll would stay. After a poll, -1 means that nobody was
    // named.
    m_iControllingPlayer = -1;
    return GetMenuActions(m_iControllingPlayer, hostOnly, player);
}

uint32_t CMenuMgr::GetMenuHeldActions(int32_t& outController, int32_t player)
{
    CInput& input = GetInput();
    if (player >= 0)
    {
        if (player >= CInput::kPlayers) return 0;
        outController = player;
        return input.GetController(player)->GetActionMask();
    }
    const int32_t primary = input.GetPrimaryController();
    if (IsControllerIndex(primary) && !m_bAllControllers)
    {
        // A primary controller that is set but inactive gives 0 here; there is no fall back to the
        // scan, as there is for pressed actions.
        if (!GetMultiplayer().IsControllerActive(primary)) return 0;
        const uint32_t mask = input.GetGamepad(primary)->GetActionMask();
        if (outController == -1 && (mask & kAcceptBits)) outController = primary;
        return mask;
    }
    uint32_t mask = 0;
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
    {
        const int32_t c = scan[i];
        if (!input.IsPlayerControllerActive(c)) continue;
        const uint32_t held = input.GetGamepad(c)->GetActionMask();
        if (outController == -1 && (held & kAcceptBits)) outController = c;
        mask |= held;
    }
    return mask;
}

float CMenuMgr::GetAxis(int32_t axis, bool allControllers, int32_t player)
{
    CInput& input = GetInput();
    if (player >= 0) return player < CInput::kPlayers ? input.GetController(player)->GetAxis(axis) : 0.0f;
    const int32_t primary = input.GetPrimaryController();
    const bool all = allControllers || m_bAllControllers;
    if (IsControllerIndex(primary) && GetMultiplayer().IsControllerActive(primary) && !all)
        return input.GetGamepad(primary)->GetAxis(axis);
    float sum = 0.0f;
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
        if (all || scan[i] == primary || IsUsable(scan[i])) sum += input.GetGamepad(scan[i])->GetAxis(axis);
    return sum;
}

// Turns held and pressed directions into one step per call. Each row of kDirections steps at once
// on a fresh press, then again when its timer crosses the delay, and every 0.1 s after that. The
// timers advance by m_fFrameTime per call, so it should run once a frame.
bool CMenuMgr::GetMenuNavigation(SNavStep& out, const SNavOptions* options, int32_t player)
{
    const SNavOptions defaults;
    const SNavOptions& o = options ? *options : defaults;
    // This poll also renews m_iControllingPlayer. The held query below writes to a throwaway
    // variable so that it cannot overwrite that result.
    const uint32_t pressed = PollMenuActions(m_bAllControllers, player);
    int32_t ignored = -1;
    const uint32_t held = GetMenuHeldActions(ignored, player);
    const float frame = m_fFrameTime;
    int32_t dx = 0, dy = 0;
    bool freshX = false, freshY = false;
    for (int32_t i = 0; i < kNavDirections; ++i)
    {
        const SNavDirection& d = kDirections[i];
        const bool enabled = (o.m_uFlags & d.m_uOption) != 0;
        bool isHeld = false, isFresh = false;
        // The stored past state turns the stick into a press: readings of 0.3, 0.6 and 0.7 are
        // fresh only at 0.6. A row that is not enabled keeps its old state.
        if (enabled && d.m_iAxis >= 0)
        {
            const float value = GetAxis(d.m_iAxis, m_bAllControllers, player) * d.m_fSign;
            const bool past = value > 0.5f;
            if (past)
            {
                isHeld = true;
                isFresh = !m_abStickPast[i];
            }
            m_abStickPast[i] = past;
        }
        if (enabled && d.m_iAction >= 0)
        {
            isFresh |= (pressed >> d.m_iAction) & 1u;
            isHeld |= (held >> d.m_iAction) & 1u;
        }
        float step;
        // With repeat switched off a held direction takes the else branch, its timer stays at rest
        // and only fresh presses step.
        if (isHeld && (m_uFlagsB & kNavRepeat))
        {
            // In an online game every other player's controller is latched, so that a
            // press of theirs is not seen twice.
            if (GetNetPlayManager().HasState(kOnlineGame)) LatchAllButHostSlot();
            m_afNavHold[i] += frame;
            // Up and down held over 1.4 s in a list repeat at double speed.
            const bool vertical = d.m_iAction == kActionDpadUp || d.m_iAction == kActionDpadDown;
            CMenuItem* focus = m_pLive ? m_pLive->GetFocusItem() : nullptr;
            const bool fast =
                m_afNavHold[i] > kFastRepeatHold && (o.m_uFlags & 1) && vertical && focus && focus->AsList();
            step = fast ? frame * 2.0f : frame;
        }
        else
        {
            // Applied further down, this brings a timer of 0.3 back to 0, so the next hold waits
            // the full delay again.
            step = -m_afNavTimer[i];
            if (o.m_uFlags & 1) m_afNavHold[i] = 0.0f;
        }
        // A disabled row leaves before its timer is touched; only a step by another row resets it.
        if (!enabled) continue;
        float before = m_afNavTimer[i] - o.m_fDelay;
        // Pulls a timer that passed the delay back below it so that it can cross again. With a
        // delay of 0.4 and frames of 0.03 s, 0.39 grows to 0.42 and steps; the next frame takes
        // off 0.1, and the timer runs 0.35, 0.38, 0.41 and steps again.
        while (before > 0.0f)
        {
            m_afNavTimer[i] -= kRepeatInterval;
            before = m_afNavTimer[i] - o.m_fDelay;
        }
        const float after = m_afNavTimer[i] + step - o.m_fDelay;
        m_afNavTimer[i] += step;
        // Either a fresh press or the crossing of the delay in this very frame makes a step; a
        // frame that merely stays below the delay does not.
        if (!isFresh && !(before < 0.0f && after >= 0.0f)) continue;
        // Steps add up over the rows: left and right together cancel to 0, while left from two
        // enabled rows in one frame gives -2.
        dx += d.m_iDx;
        dy += d.m_iDy;
        if (d.m_iDx != 0)
            freshX |= isFresh;
        else
            freshY |= isFresh;
        // A step restarts the delay of the other directions, so a change of direction does not
        // inherit a timer that is about to fire.
        for (int32_t j = 0; j < kNavDirections; ++j)
            if (j != i) m_afNavTimer[j] = m_afNavHold[j] = 0.0f;
    }
    out.m_iDx = int8_t(dx);
    out.m_iDy = int8_t(dy);
    // A set bit means no fresh press on that axis: 1 for x, 2 for y. A fresh step right gives 2; a
    // pure repeat gives 3, and so does a frame without any step.
    out.m_uFlags = uint8_t((freshX ? 0 : 1) | (freshY ? 0 : 2));
    // True even when nothing moved, so callers have to look at the step itself.
    return true;
}

// Reads the pressed masks without touching m_iControllingPlayer, so it can be asked between polls.
// The primary controller counts in the scan even if it is not usable.
uint32_t CMenuMgr::GetMenuButtons(bool primaryOnly)
{
    CInput& input = GetInput();
    const int32_t primary = input.GetPrimaryController();
    if (primaryOnly)
    {
        // In an online game the host's controller stands for the primary one.
        if (const int32_t host = HostIn(kOnlineGame); host >= 0) return HostController(host).GetPressedMask();
        return IsControllerIndex(primary) ? input.GetGamepad(primary)->GetPressedMask() : 0u;
    }
    uint32_t mask = 0;
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
        if (scan[i] == primary || IsUsable(scan[i])) mask |= input.GetGamepad(scan[i])->GetPressedMask();
    return mask;
}

uint32_t CMenuMgr::GetAllMenuButtons(int32_t* outController)
{
    CInput& input = GetInput();
    const int32_t primary = input.GetPrimaryController();
    uint32_t mask = 0;
    // Walks the indices directly instead of through ScanControllers, so an online game under the
    // menu pause does not narrow it to one controller.
    const int32_t count =
        input.GetControllerCount() < CInput::kControllers ? input.GetControllerCount() : CInput::kControllers;
    for (int32_t c = 0; c < count; ++c)
    {
        if (c != primary && !IsUsable(c)) continue;
        const uint32_t pressed = input.GetGamepad(c)->GetPressedMask();
        // The caller has to set *outController to -1 beforehand to learn who accepted; any other
        // value is kept.
        if (outController && *outController == -1 && (pressed & kAcceptBits)) *outController = c;
        mask |= pressed;
    }
    return mask;
}

bool CMenuMgr::PollMenuAction(int32_t action, int32_t* outController, bool primaryOnly)
{
    CInput& input = GetInput();
    // Cleared first, so a false result leaves -1 behind. On success any action names its
    // controller here, not just accept.
    if (outController) *outController = -1;
    // The mask keeps the shift below 32, so action 36 would test bit 4.
    const uint32_t bit = 1u << (uint32_t(action) & 31u);
    const int32_t primary = input.GetPrimaryController();
    if (primaryOnly)
    {
        if (const int32_t host = HostIn(kOnlineGame); host >= 0)
        {
            if (!(HostController(host).GetPressedMask() & bit)) return false;
            if (outController) *outController = host;
            return true;
        }
        if (!IsControllerIndex(primary) || !(input.GetGamepad(primary)->GetPressedMask() & bit)) return false;
        if (outController) *outController = primary;
        return true;
    }
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
    {
        const int32_t c = scan[i];
        if (c != primary && !IsUsable(c)) continue;
        if (!(input.GetGamepad(c)->GetPressedMask() & bit)) continue;
        if (outController) *outController = c;
        // Stops at the first match, so the lowest place in scan order is reported when several
        // controllers press together.
        return true;
    }
    return false;
}

bool CMenuMgr::IsMenuActionPressed(int32_t action, bool primaryOnly)
{
    return PollMenuAction(action, nullptr, primaryOnly);
}

uint32_t CMenuMgr::GetOnlineLocalActions()
{
    CNetPlayManager& net = GetNetPlayManager();
    if (!net.IsSessionActive()) return 0;
    CInput& input = GetInput();
    CController* pad = input.GetGamepad(input.GetControllerIndex(net.GetLocalPlayerId(true)));
    // No controller for the local player reads as no presses.
    return pad ? pad->GetPressedMask() : 0u;
}

bool CMenuMgr::IsOnlineLocalActionPressed(int32_t action)
{
    return (GetOnlineLocalActions() >> (uint32_t(action) & 31u)) & 1u;
}

uint32_t CMenuMgr::GetMenuReleasedActions(int32_t& outController, int32_t hostOnly)
{
    CInput& input = GetInput();
    const int32_t primary = input.GetPrimaryController();
    // m_bAllControllers plays no part here: an active primary controller answers alone, before the
    // host is considered.
    if (IsControllerIndex(primary) && GetMultiplayer().IsControllerActive(primary))
    {
        const uint32_t mask = input.GetGamepad(primary)->GetReleasedMask();
        if (outController == -1 && (mask & kAcceptBits)) outController = primary;
        return mask;
    }
    if (const int32_t host = hostOnly ? HostIn(kOnlineGame) : -1; host >= 0)
    {
        outController = host;
        return HostController(host).GetReleasedMask();
    }
    uint32_t mask = 0;
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
    {
        const int32_t c = scan[i];
        if (!input.IsPlayerControllerActive(c)) continue;
        const uint32_t released = input.GetGamepad(c)->GetReleasedMask();
        if (outController == -1 && (released & kAcceptBits)) outController = c;
        mask |= released;
    }
    return mask;
}

bool CMenuMgr::IsMenuActionDown(int32_t action)
{
    CInput& input = GetInput();
    const int32_t primary = input.GetPrimaryController();
    if (IsControllerIndex(primary) && GetMultiplayer().IsControllerActive(primary) &&
        input.GetGamepad(primary)->IsActionDown(action))
        return true;
    // Once a primary controller is set, its answer is final. Without one, actions 0 to 3 are
    // refused and the others may come from any usable controller in the scan.
    if (IsControllerIndex(primary) || action <= 3) return false;
    int32_t scan[CInput::kControllers];
    for (int32_t i = 0, n = ScanControllers(scan); i < n; ++i)
        if (IsUsable(scan[i]) && input.GetGamepad(scan[i])->IsActionDown(action)) return true;
    return false;
}

uint32_t CMenuMgr::GetMenuHeldActionsFor(int32_t player)
{
    int32_t ignored = -1;
    return GetMenuHeldActions(ignored, player);
}

bool CMenuMgr::AnyMenuButtonPressed()
{
    // Actions 4, 8 and 20 to 23. The direction actions 14 to 17 are left out, so moving the focus
    // does not count as a button. The poll also replaces m_iControllingPlayer.
    const uint32_t bits = (1u << 4) | (1u << 8) | (1u << 20) | (1u << 21) | (1u << 22) | (1u << 23);
    return (PollMenuActions(0, -1) & bits) != 0;
}

int32_t CMenuMgr::GetControllingPlayer() const
{
    return m_iControllingPlayer;
}
int32_t CMenuMgr::GetSavedController() const
{
    return m_iSavedController;
}
void CMenuMgr::SetSavedController(int32_t controller)
{
    m_iSavedController = controller;
}
bool CMenuMgr::GetNavigationRepeat() const
{
    return (m_uFlagsB & kNavRepeat) != 0;
}
void CMenuMgr::SetNavigationRepeat(bool on)
{
    SetFlagB(kNavRepeat, on);
}
void CMenuMgr::SetAllControllersInput(bool on)
{
    m_bAllControllers = on;
}
float CMenuMgr::GetLastInputTime() const
{
    return m_fLastInputTime;
}

bool CMenuMgr::GetMousePosition(float& outX, float& outY)
{
    // Both outputs are zeroed first, so they are defined even when the result is false.
    outX = outY = 0.0f;
    int32_t mx = 0, my = 0;
    if (!GetInput().GetMousePosition(mx, my)) return false;
    // The input system gives the position in display pixels over the client area.
    const CDisplay& display = GetDisplay();
    const float width = float(display.GetWidth());
    const float height = float(display.GetHeight());
    // A minimised window has no client area: there is no position to give.
    if (width <= 0.0f || height <= 0.0f) return false;
    // Scales to menu units, adds the screen edge and cuts the fraction. With a width of 1280,
    // GetHalfWidth() at 640 and a left edge of 0, mx 320 gives 160.
    outX = float(int32_t(float(mx) * display.GetHalfWidth() / width + display.GetScreenLeft()));
    // The mouse counts down from the top and the menu up from the bottom, hence height - my. With
    // a height of 720, GetHalfHeight() at 480 and a bottom of 0, my 180 gives 540 * 480 / 720 =
    // 360.
    outY =
        float(int32_t((height - float(my)) * display.GetHalfHeight() / height + display.GetScreenBottom()));
    return true;
}
