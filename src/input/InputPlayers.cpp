// The input system's player map: which controller each player uses, remote and taken
// slots, binding players to controllers, the primary and secondary controller, joining,
// and which player the keyboard and mouse serve.
#include "input/Input.h"

#include "app/engine/InputContext.h"
#include "core/Clock.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "online/ProfileInfo.h"

namespace
{
// Guards each index into m_aiPlayerController. The value -1, used for no player, fails it.
bool IsPlayer(int32_t player)
{
    return player >= 0 && player < CInput::kPlayers;
}

bool IsController(int32_t controller)
{
    return controller >= 0 && controller < CInput::kControllers;
}

// BindLocal picks a controller itself when given a value that is not negative and fails
// IsController. This constant therefore works only while kControllers is at most 4.
constexpr int32_t kAnyController = 4;
} // namespace

// Puts each player on the controller of the same number and frees all slots. The controllers' own
// indices are not touched, so ReleasePlayer sets them again afterwards.
void CInput::ResetPlayerMap()
{
    for (int32_t i = 0; i < kPlayers; ++i)
        m_aiPlayerController[i] = i;
    for (int32_t i = 0; i < kControllers; ++i)
        m_abRemote[i] = m_abTaken[i] = false;
}

int32_t CInput::GetControllerIndex(int32_t player) const
{
    return IsPlayer(player) ? m_aiPlayerController[player] : -1;
}

// Differs from GetControllerIndex only for a player out of range, who is handed back unchanged
// instead of as -1.
int32_t CInput::GetMappedController(int32_t player) const
{
    return IsPlayer(player) ? m_aiPlayerController[player] : player;
}

bool CInput::IsRemote(int32_t controller) const
{
    return IsController(controller) && m_abRemote[controller];
}

// Player -1 counts as local, while other numbers out of range do not. A valid player without a
// controller is local too, since IsRemote is false for -1.
bool CInput::IsPlayerLocal(int32_t player) const
{
    if (player == -1) return true;
    if (!IsPlayer(player)) return false;
    return !IsRemote(m_aiPlayerController[player]);
}

// The result is never null. A bad player number gives controller 0, and a player whose map entry
// is not a valid controller gets the one with his own number.
IController* CInput::GetController(int32_t player)
{
    if (!IsPlayer(player)) return &m_controllers[0];
    const int32_t c = m_aiPlayerController[player];
    return IsController(c) ? &m_controllers[c] : &m_controllers[player];
}

int32_t CInput::GetPlayerForController(int32_t controller) const
{
    // Players without a controller hold -1 in the map, so a search for -1 would wrongly match one
    // of them.
    if (controller == -1) return -1;
    for (int32_t p = 0; p < kPlayers; ++p)
        if (m_aiPlayerController[p] == controller) return p;
    return -1;
}

// A negative count becomes 0, but there is no upper limit here, so loops over this count also
// check kControllers before indexing.
void CInput::SetControllerCount(int32_t count)
{
    m_iControllerCount = count < 0 ? 0 : count;
    m_iFixedCount = 4;
}

int32_t CInput::GetControllerCount() const
{
    return m_bUseFixedCount ? m_iFixedCount : m_iControllerCount;
}

bool CInput::IsDevicePresent(int32_t id) const
{
    return id >= 0 && m_inputContext && m_inputContext->findDevice(id) != nullptr;
}

// Looks for the first player whose local controller has no device behind it. The answer is in
// player, which is -1 when there is none; the return value is true either way. Remote players and
// the keyboard's player are passed over.
bool CInput::CheckPlayerController(int32_t& player) const
{
    player = -1;
    for (int32_t p = 0; p < kControllers && player < 0; ++p)
    {
        const int32_t c = m_aiPlayerController[p];
        if (c >= 0 && c < GetControllerCount() && !IsRemote(c) && GetKeyboardPlayer() != p &&
            !IsDevicePresent(c))
            player = p;
    }
    return true;
}

bool CInput::IsPlayerControllerActive(int32_t player) const
{
    if (!IsPlayer(player)) return false;
    const int32_t c = m_aiPlayerController[player];
    if (c < 0) return false;
    // Remote is tested before the controller count and the device, because a remote player counts
    // as active without any device on this machine. The keyboard's player is likewise accepted
    // before those tests.
    if (IsRemote(c)) return true;
    if (GetKeyboardPlayer() == player) return true;
    if (c >= GetControllerCount()) return false;
    return IsDevicePresent(c);
}

int32_t CInput::CountPlayersNeeded() const
{
    if (m_bUseFixedCount) return m_iFixedCount;
    const int32_t devices = m_inputContext ? m_inputContext->getConnectedCount() : 0;
    // One more than the connected devices, at most 4. Two devices give 3, and four devices still
    // give 4; a larger number of active players then takes precedence.
    const int32_t fromDevices = devices + 1 < 4 ? devices + 1 : 4;
    const int32_t active = GetMultiplayer().GetActivePlayerCount();
    return active > fromDevices ? active : fromDevices;
}

// The slot number n counts from 1. If controllers 0 and 2 qualify, n = 1 gives 0, n = 2 gives 2
// and n = 3 gives -1. Zero or less finds nothing.
int32_t CInput::FindControllerForPlayerSlot(int32_t n) const
{
    const bool anyActive = GetMultiplayer().GetActivePlayerCount() > 0;
    for (int32_t c = 0; c < kControllers; ++c)
    {
        const int32_t player = GetPlayerForController(c);
        if (!IsPlayerControllerActive(player)) continue;
        // Once multiplayer has active players, a controller must also be active there to be
        // counted.
        if (anyActive && !GetMultiplayer().IsControllerActive(c)) continue;
        if (--n == 0) return c;
    }
    return -1;
}

// Primary and secondary ----------------------------------------------------------------

int32_t CInput::SetPrimaryController(int32_t controller)
{
    m_iPrimary = IsController(controller) ? controller : -1;
    // The secondary follows the primary, except when a secondary is already set and the
    // multiplayer state flag is up. Clearing the primary leaves the secondary as it was.
    if (!(m_iSecondary != -1 && GetMultiplayer().IsStateFlagSet()) && m_iPrimary >= 0)
        SetSecondaryController(m_iPrimary);
    return m_iPrimary;
}

int32_t CInput::SetSecondaryController(int32_t controller)
{
    m_iSecondary = IsController(controller) ? controller : -1;
    return m_iSecondary;
}

// Binding ------------------------------------------------------------------------------

void CInput::ReleasePlayer(int32_t player)
{
    if (!IsPlayer(player)) return;
    const int32_t c = m_aiPlayerController[player];
    // Releasing a local player resets the map for everyone, including remote and taken slots.
    // Releasing a remote player only frees the flags of his slot. A player on -1 takes the first
    // path, so c is a valid index below.
    if (!IsRemote(c))
    {
        ResetPlayerMap();
        for (int32_t i = 0; i < kControllers; ++i)
            m_controllers[i].SetIndex(i);
        return;
    }
    m_abRemote[c] = m_abTaken[c] = false;
}

// Gives player p the controller c as a local one, or any free one with a device when c is past the
// last controller. The caller must have checked p, which indexes the map directly.
bool CInput::BindLocal(int32_t p, int32_t c)
{
    CProfileInfo& profiles = GetProfileInfo();
    // This runs before c is examined, so it also happens on an attempt that returns false.
    profiles.DestroyProfile(p);
    if (c < 0) return false;
    const int32_t old = m_aiPlayerController[p];
    if (IsController(c) && m_abTaken[c])
    {
        // A taken slot can be won only from a remote player. One that a local player has taken is
        // refused.
        if (!m_abRemote[c]) return false;
        const int32_t q = GetPlayerForController(c);
        if (q == -1) return false;
        // The remote player moves to p's old slot and stays remote.
        m_aiPlayerController[q] = old;
        if (IsController(old))
        {
            // Suppose player 0 on controller 0 asks for 2, held by remote player 3. Player 3 moves
            // to 0, which becomes taken and remote, and player 0 gets 2 as taken and local.
            m_abTaken[old] = m_abRemote[old] = true;
            m_controllers[old].SetIndex(q);
        }
        profiles.RefreshProfile(q, old);
        m_aiPlayerController[p] = c;
        m_abTaken[c] = true;
        m_abRemote[c] = false;
        m_controllers[c].SetIndex(p);
        profiles.RefreshProfile(p, c);
        return true;
    }
    if (IsController(c))
    {
        // Whoever was mapped to c receives p's old controller. Without this two players would
        // share c, and GetPlayerForController would find only the lower one.
        for (int32_t q = 0; q < kPlayers; ++q)
            if (q != p && m_aiPlayerController[q] == c) m_aiPlayerController[q] = old;
        profiles.RefreshProfile(p, c);
        m_aiPlayerController[p] = c;
        m_abTaken[c] = true;
        m_abRemote[c] = false;
        m_controllers[c].SetIndex(p);
        return true;
    }
    // Any free controller with a device.
    int32_t k = -1;
    // Unlike a controller asked for by number, one picked here must have a device present.
    for (int32_t i = 0; i < GetControllerCount() && i < kControllers && k == -1; ++i)
        if (!m_abTaken[i] && IsDevicePresent(i)) k = i;
    if (k == -1) return false;
    const int32_t q = GetPlayerForController(k);
    if (q != -1 && q != p)
    {
        m_aiPlayerController[q] = old;
        if (IsController(old))
        {
            // The flags of k are copied to the old slot before k is marked as taken below; in the
            // other order the old slot would look taken as well.
            m_abTaken[old] = m_abTaken[k];
            m_abRemote[old] = m_abRemote[k];
            m_controllers[old].SetIndex(q);
        }
    }
    profiles.RefreshProfile(p, k);
    m_aiPlayerController[p] = k;
    m_abTaken[k] = true;
    m_abRemote[k] = false;
    m_controllers[k].SetIndex(p);
    if (m_iPrimary == p) SetPrimaryController(k);
    if (m_iSecondary == p) SetSecondaryController(k);
    return true;
}

// Without useGiven it reserves a slot for a remote player; with it, it binds a local one. Returns
// the controller, or -1 on failure.
int32_t CInput::AssignController(int32_t player, bool useGiven, int32_t controller)
{
    if (!IsPlayer(player)) return -1;
    if (!useGiven)
    {
        int32_t k = -1;
        // Takes the lowest slot not yet taken. No device is required, since the slot is marked
        // remote below.
        for (int32_t i = 0; i < kControllers && k == -1; ++i)
            if (!m_abTaken[i]) k = i;
        if (k == -1)
        {
            m_aiPlayerController[player] = -1;
            return -1;
        }
        const int32_t q = GetPlayerForController(k);
        // The displaced player gets the old controller, so this has to come before the player's
        // own entry is overwritten.
        if (q != -1) m_aiPlayerController[q] = m_aiPlayerController[player];
        m_aiPlayerController[player] = k;
        m_abTaken[k] = m_abRemote[k] = true;
        m_controllers[k].SetIndex(player);
        return k;
    }
    // A controller named by the caller is tried alone. With -1 the order is the primary, then the
    // secondary, then any free one with a device; an unset one fails in BindLocal and the next is
    // tried.
    const bool given = controller != -1;
    if (!given) controller = GetMultiplayer().GetPrimaryController();
    if (BindLocal(player, controller)) return controller;
    if (given) return -1;
    if (BindLocal(player, m_iSecondary)) return m_iSecondary;
    if (!BindLocal(player, kAnyController)) return -1;
    // BindLocal made the choice itself, so the result is read back from the map.
    return m_aiPlayerController[player];
}

bool CInput::FindJoiningController(int32_t& controller)
{
    controller = -1;
    CMultiplayer& multiplayer = GetMultiplayer();
    // The count may exceed the number of controllers, so it is capped before it limits the loops.
    const int32_t count = GetControllerCount() < kControllers ? GetControllerCount() : kControllers;
    // In this state multiplayer's records of active and pending controllers decide, and recent
    // input is not considered.
    if (multiplayer.IsStateFlagSet() || GetGameObject().MapQueryB())
    {
        const int32_t h = GetPlayerForController(multiplayer.GetPrimaryController());
        for (int32_t i = 0; i < count; ++i)
            if (((multiplayer.IsControllerActive(i) && !multiplayer.IsControllerPending(i)) || i == h) &&
                !IsPlayerControllerActive(i) && i != GetKeyboardPlayer())
            {
                controller = i;
                return true;
            }
        return false;
    }
    const float now = GetClock().GetSeconds(true);
    for (int32_t i = 0; i < count; ++i)
    {
        const float last = GetController(i)->GetTimerValue();
        // The last input must be under 30 seconds old: at 100 seconds a timer of 75 counts and one
        // of 65 does not. A timer of 1 or less is never accepted, even early on when it would be
        // recent.
        if (last > 1.0f && last > now - 30.0f && !IsPlayerControllerActive(i) && !IsRemote(i))
        {
            controller = i;
            return true;
        }
    }
    return false;
}

// The keyboard's and the mouse's player ----------------------------------------------------

uint32_t CInput::GetKeyboardDeviceActions() const
{
    return m_keyboard.GetDeviceActions(m_inputContext ? m_inputContext->getKeyboard() : nullptr);
}

// The keyboard's device id is used as a controller number and looked up in the map. This can
// differ from m_keyboard.GetPlayer(), which keeps the player last set.
int32_t CInput::GetKeyboardPlayer() const
{
    const Gap::Display::igKeyboardInputDevice* keyboard =
        m_inputContext ? m_inputContext->getKeyboard() : nullptr;
    return keyboard ? GetPlayerForController(keyboard->getId()) : -1;
}

int32_t CInput::GetMousePlayer() const
{
    const int32_t id = GetMouseDeviceId();
    return id == -1 ? -1 : GetPlayerForController(id);
}

int32_t CInput::GetMouseDeviceId() const
{
    const Gap::Display::igBaseInputDevice* mouse = m_inputContext ? m_inputContext->getMouse() : nullptr;
    return mouse ? mouse->getId() : -1;
}

// Moves the keyboard and mouse to a player. With -1 and four or more devices they are detached;
// with fewer devices the next player in turn gets them.
bool CInput::SetKeyboardPlayer(int32_t player)
{
    if (!m_inputContext) return false;
    if (player != -1 && !IsPlayer(player)) return false;
    m_inputContext->dumpDevices();
    const bool few = m_inputContext->getDeviceCount() < 4;
    const int32_t k = m_keyboard.GetPlayer();
    int32_t p = player;
    if (p == -1 && few)
    {
        // From player 1 this goes to 2, and from the last player back to 0. If nobody valid had
        // the keyboard it starts at 0.
        p = IsPlayer(k) ? (k + 1) % kPlayers : 0;
        if (m_controllers[p].GetIndex() == -1) p = 0;
    }
    if (p != k)
    {
        int32_t d = p == -1 ? -1 : GetControllerIndex(p);
        // The device that now has this id gives it up first, so that the keyboard and mouse can
        // take it over.
        if (Gap::Display::igInputDevice* device = d == -1 ? nullptr : m_inputContext->findDevice(d))
            device->setId(-1);
        if (!(p == -1 && few))
        {
            if (d == -1 && few) d = 3;
            // With d at -1 the device belongs to no controller, and GetKeyboardPlayer then answers
            // -1.
            if (m_inputContext->getKeyboard()) m_inputContext->getKeyboard()->setId(d);
            if (m_inputContext->getMouse()) m_inputContext->getMouse()->setId(d);
        }
    }
    m_keyboard.SetPlayer(p);
    m_keyboard.SetPressIndex(p);
    m_mouse.SetPlayer(p);
    m_mouse.SetPressIndex(p);
    return true;
}

void CInput::ReleaseKeyboard(int32_t player)
{
    if (player == -1 || player == GetKeyboardPlayer() || !m_inputContext) return;
    // With fewer than four devices SetKeyboardPlayer(-1) would pass the keyboard to the next
    // player rather than detach it, so nothing is done.
    if (m_inputContext->getDeviceCount() >= 4) SetKeyboardPlayer(-1);
}

// Returns the mouse's player if there is one. Otherwise the first player whose controller is
// invalid, idle or without a device gets the keyboard. If all are in use, the mouse's invalid
// player number is returned.
int32_t CInput::ClaimKeyboardForIdlePlayer()
{
    const int32_t mousePlayer = m_mouse.GetPlayer();
    if (IsPlayer(mousePlayer)) return mousePlayer;
    for (int32_t i = 0; i < kPlayers; ++i)
    {
        const int32_t c = m_aiPlayerController[i];
        if (!IsController(c) || !m_controllers[c].WasActiveWithin(100000.0f) || !IsDevicePresent(c))
        {
            SetKeyboardPlayer(i);
            return i;
        }
    }
    return mousePlayer;
}

void CInput::AttachKeyboardToProfile(int32_t player)
{
    if (!IsPlayer(player) || player == GetKeyboardPlayer() || !IsPlayerLocal(player) || !m_inputContext)
        return;
    const Gap::Display::igKeyboardInputDevice* keyboard = m_inputContext->getKeyboard();
    // Only a profile tied to the keyboard's current id qualifies. The device ids are therefore
    // already right, and just the player and press index are set.
    if (!keyboard || GetProfileInfo().GetControllerId(player) != keyboard->getId()) return;
    m_keyboard.SetPlayer(player);
    m_keyboard.SetPressIndex(player);
    m_mouse.SetPlayer(player);
    m_mouse.SetPressIndex(player);
}

bool CInput::IsPrimaryOnKeyboard() const
{
    const int32_t player = GetPlayerForController(GetMultiplayer().GetPrimaryController());
    return player != -1 && player == GetKeyboardPlayer();
}
