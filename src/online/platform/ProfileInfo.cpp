// Player profiles: refreshes from the platform user, display names, remote players and
// the per-player counters.
#include "online/platform/ProfileInfo.h"

#include <cstdio>
#include <cstring>

#include "app/Cheats.h"
#include "app/DebugScreen.h"
#include "core/Text.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/RichPresence.h"
#include "online/net/NetManager.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuMgr.h"

// Keeps a table of four player slots that is filled from two directions: RefreshProfile copies the
// platform's sign-in state and user id into a local slot, while SetRemoteProfile stores what its
// caller passes. The controller field tells the two apart, since kNoController marks a remote
// slot, whose state, id and name a refresh then leaves alone. Resetting or destroying a slot signs
// it out but keeps its user id and data block, so the lookups by user test the state as well as
// the id. GetPlayerInfo and GetOnlineMask ask the platform for the sign-in state instead of
// reading the stored one.
void CProfileInfo::ResetAll()
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        ResetProfile(slot);
}

// Controller, pad, name, user id and data block survive a reset; a later RefreshProfile fills the
// slot again.
void CProfileInfo::ResetProfile(int32_t slot)
{
    if (!IsSlot(slot)) return;
    SProfile& p = m_aProfiles[slot];
    p.m_uState = kSignedOut;
    p.m_uSessionFlag = 0;
    p.m_uExcludeFlag = 0;
}

void CProfileInfo::BuildDisplayName(int32_t controller, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    const char* persona = GetSteamWrapper().GetPersonaName();
    char text[129] = {};
    // Without a persona name the text stays empty, so the primary controller gets an empty name
    // and the others only their number.
    if (persona) GetMenuMgr().EscapeMenuText(persona, text, int32_t(sizeof(text)), 128);
    const int32_t limit = size < kNameSize ? size : kNameSize;
    const int32_t primary = GetMultiplayer().GetPrimaryController();
    if (controller == primary)
    {
        strcpy_Safe(out, text, limit);
        return;
    }
    // Numbers run from 1 and skip the primary controller. With primary 2, controllers 0, 1 and 3
    // become 1, 2 and 3.
    int32_t number = 1;
    for (int32_t c = 0; c < controller && c < kSlots; ++c)
        if (c != primary) ++number;
    char name[kNameSize];
    // The persona name is cut to leave room for the number.
    snprintf(name, sizeof(name), "%.*s (%d)", int(sizeof(name)) - 15, text, number);
    strcpy_Safe(out, name, limit);
}

// Takes the platform's current state into a local slot, then lets the network and option code
// react to it.
void CProfileInfo::RefreshProfile(int32_t slot, int32_t pad)
{
    if (!IsSlot(slot)) return;
    SProfile& p = m_aProfiles[slot];
    p.m_iPad = pad;
    // A signed-in slot without a controller belongs to a remote player and must not be overwritten
    // with the local user. After DestroyProfile the state is signed out, so the slot passes this
    // test and can become local again.
    if (p.m_uState != kSignedOut && p.m_iController == kNoController) return;
    CSteamWrapper& wrapper = GetSteamWrapper();
    p.m_uState = wrapper.GetSignInState();
    p.m_iController = pad;
    if (p.m_uState != kSignedOut)
    {
        p.m_uUserId = wrapper.GetUserId();
        BuildDisplayName(pad, p.m_szName, kNameSize);
        p.m_uSessionFlag = 0;
        p.m_uExcludeFlag = 0;
        GetRichPresence().RequestUpdate();
    }
    else
        strcpy_Safe(p.m_szName, "Not Signed In", kNameSize);
    // Runs for a signed-out result too, so the request generation advances on each refresh that
    // gets past the remote check.
    GetNetManager().AdvanceRequestGeneration(slot);
    ApplyProfileOptions(slot);
}

void CProfileInfo::ApplyProfileOptions(int32_t slot)
{
    // IsSignedIn has to come first: it checks the slot's range, while IsRemote indexes the array
    // unchecked.
    if (!IsSignedIn(slot) || IsRemote(slot)) return;
    const int32_t primary = GetMultiplayer().GetPrimaryController();
    // The options follow one slot only, that of the primary controller's player. When no player is
    // found for it, the input controller's own index is used; if that is missing too, -1 matches
    // no slot and nothing is applied.
    int32_t player = GetMultiplayer().DeviceOfPlayer(primary);
    if (player < 0)
    {
        IController* controller = primary >= 0 ? GetInput().GetController(primary) : nullptr;
        player = controller ? controller->GetIndex() : -1;
    }
    if (player != slot) return;
    GetOptions().OnProfileEvent();
}

void CProfileInfo::DumpProfiles()
{
    IDebugScreen& screen = GetDebugScreen();
    float y = 40.0f;
    const float x = 40.0f;
    // Captures y by reference, so each call prints 16 units below the last. With four signed-in
    // slots there are 1 + 4 * 7 = 29 lines, the last at y = 488.
    auto line = [&](const char* text)
    {
        screen.Print(x, y, false, false, 1.0f, false, text);
        y += 16.0f;
    };
    line("mProfiles");
    char text[96];
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        const SProfile& p = m_aProfiles[slot];
        snprintf(text, sizeof(text), "[%d]", slot);
        line(text);
        if (p.m_uState == kSignedOut)
        {
            line("signed in: no");
            continue;
        }
        line("signed in: yes");
        snprintf(text, sizeof(text), "xuid: %llu", static_cast<unsigned long long>(p.m_uUserId));
        line(text);
        snprintf(text, sizeof(text), "online: %s", p.m_uState == kOnline ? "yes" : "no");
        line(text);
        snprintf(text, sizeof(text), "remote: %s", IsRemote(slot) ? "yes" : "no");
        line(text);
        snprintf(text, sizeof(text), "gamertag '%s'", p.m_szName);
        line(text);
        snprintf(text, sizeof(text), "controller %d", p.m_iController);
        line(text);
    }
}

void CProfileInfo::SetRemoteProfile(int32_t slot, uint64_t userId, const char* name, uint8_t sessionFlag)
{
    if (!IsSlot(slot)) return;
    SProfile& p = m_aProfiles[slot];
    p.m_uState = kOnline;
    p.m_uUserId = userId;
    p.m_uSessionFlag = sessionFlag;
    p.m_uExcludeFlag = 0;
    // This is what makes IsRemote true for the slot.
    p.m_iController = kNoController;
    // At most 47 characters fit beside the terminator. A null name also keeps the old one.
    if (name && strlen(name) < size_t(kNameSize)) strcpy_Safe(p.m_szName, name, kNameSize);
}

void CProfileInfo::DestroyProfile(int32_t slot)
{
    if (!IsSlot(slot)) return;
    SProfile& p = m_aProfiles[slot];
    p.m_uState = kSignedOut;
    // Only with a local player present does the slot lose its controller and name; otherwise just
    // the sign-in state is cleared.
    if (GetNetPlayManager().GetLocalPlayer(true))
    {
        p.m_iController = kNoController;
        strcpy_Safe(p.m_szName, "DestroyedProfile", kNameSize);
    }
}

void CProfileInfo::DestroyAll()
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        DestroyProfile(slot);
}

void CProfileInfo::RefreshAll()
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        RefreshProfile(slot, slot);
}

// GetPlayerInfo judges by the one platform state, not per controller, so the count is 4 when
// online and 0 otherwise.
uint32_t CProfileInfo::CountOnlineControllers()
{
    uint32_t count = 0;
    for (int32_t c = 0; c < kSlots; ++c)
    {
        uint8_t online = 0;
        if (GetPlayerInfo(c, &online, nullptr, nullptr, nullptr, nullptr) && online) ++count;
    }
    return count;
}

bool CProfileInfo::GetPlayerInfo(int32_t controller, uint8_t* online, uint64_t* userId, uint32_t* pad,
                                 char* name, uint8_t* notPrimary)
{
    CSteamWrapper& wrapper = GetSteamWrapper();
    const uint32_t state = wrapper.GetSignInState();
    if (state == kSignedOut) return false;
    if (notPrimary) *notPrimary = controller != GetMultiplayer().GetPrimaryController() ? 1 : 0;
    // The first profile holding this controller wins, signed in or not. If none does, the caller's
    // pad value stays as it was, so it should be initialised beforehand.
    if (pad)
        for (const SProfile& p : m_aProfiles)
            if (p.m_iController == controller)
            {
                *pad = uint32_t(p.m_iPad);
                break;
            }
    if (name)
    {
        strcpy_Safe(name, "Not Available", kNameSize);
        BuildDisplayName(controller, name, kNameSize);
    }
    if (state != kOnline) return false;
    if (online) *online = 1;
    if (userId) *userId = wrapper.GetUserId();
    return true;
}

// Entries are packed without gaps: remote players in slots 1 and 3 land in out[0] and out[1], and
// 2 is returned. A null out just counts.
uint32_t CProfileInfo::GetRemoteUserIds(uint64_t* out, bool skipExcluded) const
{
    uint32_t count = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        const SProfile& p = m_aProfiles[slot];
        // The state test is needed because a destroyed slot can still carry kNoController and
        // would otherwise pass as remote.
        if (p.m_uState == kSignedOut || !IsRemote(slot) || (skipExcluded && p.m_uExcludeFlag)) continue;
        if (out) out[count] = p.m_uUserId;
        ++count;
    }
    return count;
}

// Uses the same filter and order as GetRemoteUserIds, so with equal skipExcluded and unchanged
// profiles, index i means the same player in both arrays. Keep the two conditions in step.
uint32_t CProfileInfo::GetRemoteFlags(uint32_t* out, bool skipExcluded) const
{
    uint32_t count = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        const SProfile& p = m_aProfiles[slot];
        if (p.m_uState == kSignedOut || !IsRemote(slot) || (skipExcluded && p.m_uExcludeFlag)) continue;
        if (out) out[count] = p.m_uSessionFlag;
        ++count;
    }
    return count;
}

// Compares the state stored by the last refresh with the platform's present one; RefreshProfile
// stores the new state and so ends the difference.
bool CProfileInfo::HasSignInChanged(int32_t slot) const
{
    if (!IsSlot(slot) || IsRemote(slot)) return false;
    return m_aProfiles[slot].m_uState != GetSteamWrapper().GetSignInState();
}

void CProfileInfo::ShowGamercard(int32_t, int32_t slot) const
{
    if (!IsSlot(slot)) return;
    // Id 0 counts as no user. The sign-in state isn't tested, so an id kept after a reset still
    // opens the overlay.
    if (m_aProfiles[slot].m_uUserId) GetSteamWrapper().ShowUserOverlay(m_aProfiles[slot].m_uUserId);
}

void CProfileInfo::ShowInvite()
{
    GetSteamWrapper().ShowInviteOverlay();
}

// Returns true only when the stored name really changed, which is why the new one is built in a
// local buffer and compared first. RefreshNames rewrites names without reporting a change.
bool CProfileInfo::UpdateName(int32_t slot)
{
    if (!IsSignedIn(slot) || IsRemote(slot)) return false;
    SProfile& p = m_aProfiles[slot];
    char name[kNameSize];
    BuildDisplayName(p.m_iController, name, kNameSize);
    if (strcmp(name, p.m_szName) == 0) return false;
    strcpy_Safe(p.m_szName, name, kNameSize);
    return true;
}

// On a signed-in local slot the name lasts only until the next RefreshProfile, UpdateName or
// RefreshNames rebuilds it.
void CProfileInfo::SetName(int32_t slot, const char* name)
{
    if (!IsSlot(slot)) return;
    strcpy_Safe(m_aProfiles[slot].m_szName, name ? name : "", kNameSize);
}

uint8_t CProfileInfo::GetOnlineMask() const
{
    // One bit per slot, all four or none, because the state belongs to the shared user.
    return GetSteamWrapper().GetSignInState() == kOnline ? 0x0F : 0;
}

void CProfileInfo::SetExcludeFlagForUser(uint64_t userId, uint8_t flag)
{
    // There is no early exit: local slots share one id, so several can match and all of them take
    // the flag.
    for (SProfile& p : m_aProfiles)
        if (p.m_uState == kOnline && p.m_uUserId == userId) p.m_uExcludeFlag = flag;
}

// For the local user's id this gives the lowest signed-in slot holding it, or -1 if there is none.
int32_t CProfileInfo::FindPlayerByUserId(uint64_t userId) const
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (m_aProfiles[slot].m_uState != kSignedOut && m_aProfiles[slot].m_uUserId == userId) return slot;
    return -1;
}

int32_t CProfileInfo::FindPlayerByPad(int32_t pad) const
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (m_aProfiles[slot].m_uState != kSignedOut && m_aProfiles[slot].m_iPad == pad) return slot;
    return -1;
}

void CProfileInfo::RefreshNames()
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (IsSignedIn(slot) && !IsRemote(slot))
            BuildDisplayName(m_aProfiles[slot].m_iController, m_aProfiles[slot].m_szName, kNameSize);
}

float CProfileInfo::GetPlayerFloat(int32_t slot, int32_t index) const
{
    if (!IsSlot(slot) || index < 0 || index >= kStatistics) return 0.0f;
    float value;
    // The counters sit in a byte array, so memcpy avoids alignment and aliasing trouble. The last
    // one, index 10, takes bytes 12 + 40 = 52 to 55, exactly the end of the 56-byte block; raising
    // kStatistics needs a larger block.
    memcpy(&value, m_aProfiles[slot].m_auData + kStatisticsOffset + 4 * index, sizeof(value));
    return value;
}

void CProfileInfo::SetPlayerFloat(int32_t slot, int32_t index, float value)
{
    // Cheats block only writing; GetPlayerFloat goes on returning the values stored before.
    if (!IsSlot(slot) || index < 0 || index >= kStatistics || GetCheats().WereCheatsUsed()) return;
    memcpy(m_aProfiles[slot].m_auData + kStatisticsOffset + 4 * index, &value, sizeof(value));
}

CProfileInfo& GetProfileInfo()
{
    // Built on the first call, with every slot signed out, on controller 0 and with zeroed data.
    static CProfileInfo s_object;
    return s_object;
}
