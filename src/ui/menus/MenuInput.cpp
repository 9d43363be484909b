// Menu input: which controllers answer the menus, their pressed and held actions and
// axes, and the navigation step with auto-repeat.
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kAcceptBits = (1u << 4) | (1u << 20);
constexpr float kRepeatInterval = 0.1f;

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
    if (!IsControllerIndex(primary) || allControllers) return false;
    return GetMultiplayer().IsControllerActive(primary) &&
           GetProfileInfo().IsSignedIn(GetInput().GetPlayerForController(primary));
}

int32_t ScanCount()
{
    const int32_t count = GetInput().GetControllerCount();
    // TODO(online): in online session state 2 under the network menu pause only the primary
    // controller (or the online local player's) is scanned.
    return count < CInput::kControllers ? count : CInput::kControllers;
}

struct SNavDirection
{
    int8_t m_iDx, m_iDy;
    int32_t m_iAction; // -1 none
    int32_t m_iAxis;   // -1 none
    float m_fSign;
    uint8_t m_uOption;
};
constexpr SNavDirection kDirections[10] = {
    {-1, 0, 17, 0, -1.0f, 1}, {1, 0, 16, 0, 1.0f, 1},  {0, -1, 14, 1, 1.0f, 1},  {0, 1, 15, 1, -1.0f, 1},
    {-1, 0, 23, -1, 0.0f, 2}, {1, 0, 22, -1, 0.0f, 2}, {-1, 0, -1, 2, -1.0f, 4}, {1, 0, -1, 2, 1.0f, 4},
    {0, -1, -1, 3, 1.0f, 4},  {0, 1, -1, 3, -1.0f, 4},
};
} // namespace

uint32_t CMenuMgr::GetMenuActions(int32_t& outController, int32_t, int32_t player)
{
    CInput& input = GetInput();
    if (player >= 0)
    {
        if (player >= CInput::kPlayers) return 0;
        outController = player;
        return input.GetController(player)->GetPressedMask();
    }
    const int32_t primary = input.GetPrimaryController();
    // TODO(online): with hostOnly in an online session (states 2 and 4) the host's
    // controller answers, and state 4 stamps the last input time.
    if (PrimaryCounts(primary, m_bAllControllers))
    {
        const uint32_t mask = input.GetGamepad(primary)->GetPressedMask();
        if (outController == -1 && (mask & kAcceptBits)) outController = primary;
        return mask;
    }
    uint32_t mask = 0;
    for (int32_t c = 0; c < ScanCount(); ++c)
    {
        if (!input.IsPlayerControllerActive(c)) continue;
        const uint32_t pressed = input.GetGamepad(c)->GetPressedMask();
        if (outController == -1 && (pressed & kAcceptBits)) outController = c;
        mask |= pressed;
    }
    return mask;
}

uint32_t CMenuMgr::PollMenuActions(int32_t hostOnly, int32_t player)
{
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
        if (!GetMultiplayer().IsControllerActive(primary)) return 0;
        const uint32_t mask = input.GetGamepad(primary)->GetActionMask();
        if (outController == -1 && (mask & kAcceptBits)) outController = primary;
        return mask;
    }
    uint32_t mask = 0;
    for (int32_t c = 0; c < ScanCount(); ++c)
    {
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
    for (int32_t c = 0; c < ScanCount(); ++c)
        if (all || c == primary || IsUsable(c)) sum += input.GetGamepad(c)->GetAxis(axis);
    return sum;
}

bool CMenuMgr::GetMenuNavigation(SNavStep& out, const SNavOptions* options, int32_t player)
{
    const SNavOptions defaults;
    const SNavOptions& o = options ? *options : defaults;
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
        if (isHeld)
        {
            // TODO(online): in online session state 2 every controller but the host's game
            // slot is latched here, so that other players' presses are not seen twice.
            m_afNavHold[i] += frame;
            // TODO(ui/menus): double speed for up and down held over 1.4 s while the live
            // menu's focused item is a list.
            step = frame;
        }
        else
        {
            step = -m_afNavTimer[i];
            if (o.m_uFlags & 1) m_afNavHold[i] = 0.0f;
        }
        if (!enabled) continue;
        float before = m_afNavTimer[i] - o.m_fDelay;
        while (before > 0.0f)
        {
            m_afNavTimer[i] -= kRepeatInterval;
            before = m_afNavTimer[i] - o.m_fDelay;
        }
        const float after = m_afNavTimer[i] + step - o.m_fDelay;
        m_afNavTimer[i] += step;
        if (!isFresh && !(before < 0.0f && after >= 0.0f)) continue;
        dx += d.m_iDx;
        dy += d.m_iDy;
        if (d.m_iDx != 0)
            freshX |= isFresh;
        else
            freshY |= isFresh;
        for (int32_t j = 0; j < kNavDirections; ++j)
            if (j != i) m_afNavTimer[j] = m_afNavHold[j] = 0.0f;
    }
    out.m_iDx = int8_t(dx);
    out.m_iDy = int8_t(dy);
    out.m_uFlags = uint8_t((freshX ? 0 : 1) | (freshY ? 0 : 2));
    return true;
}
