// The network menu flow: its handlers on the session's module, the menu pause, the locks,
// the hero sheets and the sends of the team and pause menus.
#include "online/NetMenuManager.h"

#include <cstring>
#include <strings.h>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/items/InventorySystem.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/data/Strings.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/Map.h"
#include "actors/ActorTeam.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/net/NetModule.h"
#include "online/net/NetWaitState.h"
#include "online/session/ChecksumTracker.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuPDA.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

using namespace netmenu;

namespace
{
// Lock timeouts and the portal interval are both measured on this reading of the clock. The hero
// sheet is stamped with the other one, GetSeconds(true), so times from the two must not be
// compared.
float Seconds()
{
    return GetClock().GetSeconds(false);
}

// Low byte first whatever the machine's own order, so 0x1234 goes out as 34 12. GetU16 is its
// inverse, and p needs two bytes of room.
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t GetU32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift. As a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Copies a received text field of n bytes, always terminated.
void CopyName(char* out, const uint8_t* in, size_t n)
{
    // Exactly n bytes are read whatever the text's length, so the caller must have checked the
    // size of the message first. The last byte is given up to the terminator, which leaves at most
    // n - 1 characters.
    std::memcpy(out, in, n);
    out[n - 1] = '\0';
}
void SetName(char* out, const char* in, size_t n)
{
    // Clearing the whole field first does three jobs: a null source becomes an empty text, a text
    // cut at n - 1 characters stays terminated, and no leftover memory goes out behind a short
    // name when the field is sent whole.
    std::memset(out, 0, n);
    if (in) std::strncpy(out, in, n - 1);
}

// The ids registered by Start, in their order; the last two of the first group are the
// host's only.
constexpr uint8_t kIds[] = {kMsgNone40,      kMsgPlayerDone,     kMsgOutfit,      kMsgHeroLockAsk,
                            kMsgHeroLockAnswer, kMsgHeroChoice,  kMsgTeamCommand, kMsgEquipLockAsk,
                            kMsgEquipLockAnswer, kMsgHeroSheet,  kMsgItemCommand, kMsgNone56,
                            kMsgNone57,      kMsgPlayerReady,    kMsgClosePopup,  kMsgLeftPause,
                            kMsgBackInPause, kMsgEndPause,       kMsgSpawnPortal, kMsgRecall,
                            kMsgSimSummary,  kMsgSimSummaryRequest, kMsgFramesMode, kMsgOpenTeamMenu,
                            kMsgReleasePopup, kMsgMoney};
constexpr uint8_t kHostIds[] = {kMsgHeroRequest, kMsgReadyToHost};
constexpr uint8_t kLastIds[] = {kMsgHeroRefused, kMsgMenuData};
// Start fills one entry of the handler arrays for each id, and Stop walks kHandlers entries. An id
// added to a list without raising kHandlers stops the build here instead of writing past the
// arrays. A client registers two fewer than this, as it leaves out kHostIds.
static_assert(sizeof(kIds) + sizeof(kHostIds) + sizeof(kLastIds) == kHandlers);

// The texts whose wait popups on layer 1 the flow closes.
constexpr uint16_t kWaitTexts[] = {1034, 4056, 4176, 4114, 4217};
constexpr uint16_t kWaitNameText = 4360;
// This one is looked for on layer 0, not layer 1, and UpdateWaitPopup closes it only when forced.
constexpr uint16_t kWaitHostText = 4002;

// Whether the text is text 4360 around any name: its part before "%s" (at most 63
// characters) starts the text and its part after ends it.
bool MatchesNameText(const char* text, const char* pattern)
{
    if (!text || !pattern) return false;
    const char* mark = std::strstr(pattern, "%s");
    if (!mark) return false;
    const size_t head = size_t(mark - pattern);
    if (head > 63) return false;
    const char* tail = mark + 2;
    const size_t tailLength = std::strlen(tail), length = std::strlen(text);
    // The start and the end must not share characters. With the pattern "ab%sba" the text "aba"
    // would pass both comparisons, but its length 3 is below 2 + 2, so it is refused. An empty
    // name still matches, as "abba" does.
    if (length < head + tailLength) return false;
    return std::strncmp(text, pattern, head) == 0 && std::strcmp(text + length - tailLength, tail) == 0;
}
} // namespace

// Hero sheet -------------------------------------------------------------------------------

void SHeroSheet::Write(uint8_t (&out)[kBytes]) const
{
    // Bytes that no field covers, such as the fourth of each talent entry, 271 and 281 to 283, go
    // out as zero and not as whatever the caller's buffer held.
    std::memset(out, 0, kBytes);
    out[0] = m_uPlayer;
    out[1] = m_uSlot;
    std::memcpy(out + 2, m_szName, kNameChars);
    PutU16(out + 50, m_uStatPoints);
    std::memcpy(out + 52, m_auBonus, 3);
    out[55] = m_uTalentPoints;
    for (int32_t i = 0; i < kSheetTalents; ++i)
    {
        // Each talent takes four bytes from 56 + 4 * i: the id in two, the level in the third.
        // Entry 3 has its id at 68 and its level at 70. Read uses the same offsets, so the two
        // methods must change together.
        PutU16(out + 56 + 4 * i, m_aTalents[i].m_uId);
        out[58 + 4 * i] = m_aTalents[i].m_uLevel;
    }
    out[184] = m_uTalentCount;
    std::memcpy(out + 185, m_aszPowers, sizeof(m_aszPowers));
    out[249] = m_uLevel;
    out[250] = m_uNetMode;
    out[251] = m_uAiLevel;
    std::memcpy(out + 252, m_szSettingsName, 16);
    std::memcpy(out + 268, m_auSettings, 3);
    PutU32(out + 272, m_auSettingsValues[0]);
    PutU32(out + 276, m_auSettingsValues[1]);
    out[280] = m_uDone;
    uint32_t time = 0;
    // The float travels as its bit pattern. Copying it into an integer lets PutU32 fix the byte
    // order, and Read turns it back the same way without any rounding.
    std::memcpy(&time, &m_fGameTime, 4);
    PutU32(out + 284, time);
}

bool SHeroSheet::Read(const uint8_t* data, uint32_t size)
{
    // A longer message is accepted and its extra bytes are ignored; a shorter one is refused
    // because every offset below is read without another check.
    if (!data || size < uint32_t(kBytes)) return false;
    // The talent count is checked before any field is written, so a refused message leaves the
    // sheet as it was, and an accepted one never has a count beyond the talent array.
    if (data[184] > kSheetTalents) return false;
    m_uPlayer = data[0];
    m_uSlot = data[1];
    CopyName(m_szName, data + 2, kNameChars);
    m_uStatPoints = GetU16(data + 50);
    std::memcpy(m_auBonus, data + 52, 3);
    m_uTalentPoints = data[55];
    for (int32_t i = 0; i < kSheetTalents; ++i)
    {
        m_aTalents[i].m_uId = GetU16(data + 56 + 4 * i);
        m_aTalents[i].m_uLevel = data[58 + 4 * i];
    }
    m_uTalentCount = data[184];
    // Write copies the four power names as one block, but each is terminated by itself here, so
    // that a name filling its field cannot run on into the next.
    for (int32_t i = 0; i < 4; ++i)
        CopyName(m_aszPowers[i], data + 185 + kSheetPowerChars * i, kSheetPowerChars);
    m_uLevel = data[249];
    m_uNetMode = data[250];
    m_uAiLevel = data[251];
    CopyName(m_szSettingsName, data + 252, 16);
    std::memcpy(m_auSettings, data + 268, 3);
    m_auSettingsValues[0] = GetU32(data + 272);
    m_auSettingsValues[1] = GetU32(data + 276);
    m_uDone = data[280];
    const uint32_t time = GetU32(data + 284);
    std::memcpy(&m_fGameTime, &time, 4);
    return true;
}

bool CNetMenuManager::BuildHeroSheet(const SCharacterRecord& record, int32_t player, int32_t slot,
                                     const char* name, bool done, SHeroSheet& out)
{
    // Starting from a fresh sheet matters: the talent count below is used as the write index, and
    // the settings name stays at its default when the record has no stats.
    out = SHeroSheet();
    out.m_uPlayer = uint8_t(player);
    out.m_uSlot = uint8_t(slot);
    SetName(out.m_szName, name, kNameChars);
    const CAttributes& attributes = record.m_attributes;
    out.m_uStatPoints = attributes.GetStatPoints();
    for (uint32_t i = 0; i < 3; ++i)
        out.m_auBonus[i] = attributes.GetAttributeBonusPart(i);
    // The sheet has one byte for the points, so larger totals are capped: 300 is sent as 255,
    // where a bare cast would give 44.
    out.m_uTalentPoints = uint8_t(attributes.GetTalentPoints() > 255 ? 255 : attributes.GetTalentPoints());
    ITalentSystem& talents = GetTalentSystem();
    for (uint32_t i = 0; i < attributes.GetTalentCount() && out.m_uTalentCount < kSheetTalents; ++i)
    {
        // Unknown ids, fight styles and hidden talents take no entry, so the sheet's index can lag
        // behind i. If the first and third of three talents qualify, they land in entries 0 and 1
        // with a count of 2.
        const uint16_t id = attributes.GetTalentEntry(i).m_uId;
        const ITalent* talent = talents.GetTalentById(id);
        if (!talent || talent->IsFightStyle() || talent->IsHidden()) continue;
        out.m_aTalents[out.m_uTalentCount].m_uId = id;
        out.m_aTalents[out.m_uTalentCount].m_uLevel = attributes.GetTalentLevel(id);
        ++out.m_uTalentCount;
    }
    // "none" stands for a locked power. ApplyHeroSheet looks for this exact word and leaves that
    // power of the receiving record alone, so the two places must keep the same spelling.
    for (int32_t i = 0; i < 4; ++i)
        SetName(out.m_aszPowers[i], record.m_aPowers[i].IsLocked() ? "none" : record.m_aPowers[i].m_name.c_str(),
                kSheetPowerChars);
    out.m_uLevel = attributes.GetLevel();
    out.m_uNetMode = uint8_t(GetGameObject().GetNetMode());
    out.m_uAiLevel = attributes.GetAiLevel();
    if (record.m_pStats) SetName(out.m_szSettingsName, record.m_pStats->GetLeaderName(), 16);
    out.m_uDone = done ? 1 : 0;
    out.m_fGameTime = GetClock().GetSeconds(true);
    return true;
}

void CNetMenuManager::ApplyHeroSheet(const SHeroSheet& sheet, SCharacterRecord& record)
{
    // The sheet overwrites the record's values instead of adding to them, so applying the same
    // sheet twice sets the same numbers again.
    CAttributes& attributes = record.m_attributes;
    attributes.SetStatPoints(sheet.m_uStatPoints);
    for (uint32_t i = 0; i < 3; ++i)
        attributes.SetAttributeBonusPart(i, sheet.m_auBonus[i]);
    attributes.SetTalentPoints(sheet.m_uTalentPoints);
    const int32_t count = sheet.m_uTalentCount < kSheetTalents ? sheet.m_uTalentCount : kSheetTalents;
    // Only the level of a talent the record already holds is changed. A sheet cannot add a talent,
    // and one the record lacks is passed over without stopping the rest.
    for (int32_t i = 0; i < count; ++i)
        if (attributes.HoldsTalent(sheet.m_aTalents[i].m_uId))
            attributes.SetTalentLevel(sheet.m_aTalents[i].m_uId, sheet.m_aTalents[i].m_uLevel);
    for (int32_t i = 0; i < 4; ++i)
        if (std::strcmp(sheet.m_aszPowers[i], "none") != 0) record.m_aPowers[i].SetName(sheet.m_aszPowers[i]);
    attributes.SetLevel(sheet.m_uLevel);
    attributes.SetAiLevel(sheet.m_uAiLevel);
    if (record.m_pStats) record.m_pStats->SetLeaderName(sheet.m_szSettingsName);
    // The net mode belongs to the game object, not to the record, so a sheet for any one hero sets
    // it for the whole game on this machine.
    GetGameObject().SetNetMode(sheet.m_uNetMode);
}

// Lifecycle -------------------------------------------------------------------------------

CNetMenuManager::CNetMenuManager() = default;

// The process's object goes at exit, after the session's module: nothing to unregister.
CNetMenuManager::~CNetMenuManager() = default;

// Brings back the state of a flow with no pause, locks or reports. The module, the active flag and
// the handler arrays are left out, because Start has already set the first two when it calls this
// and Stop clears all of them itself.
void CNetMenuManager::ResetFields()
{
    m_bPaused = false;
    m_bUpkeepDone = false;
    m_pTeamMenu = nullptr;
    m_heroLock = SLock();
    m_equipLock = SLock();
    m_bHeroRequestPending = false;
    std::memset(m_abSheets, 0, sizeof(m_abSheets));
    m_uReadyCount = 0;
    m_uReadyMask = 0;
    std::memset(m_auStates, 0, sizeof(m_auStates));
    m_bLeaveRequested = false;
    m_bPauseEnded = false;
    m_iNesting = 0;
    m_fNextPortal = 0.0f;
}

bool CNetMenuManager::Start(CNetModule* module)
{
    // A second Start without a Stop between is refused, since registering again would overwrite
    // the handler pointers that Stop needs to unregister the first set.
    if (m_bActive || !module) return false;
    m_pModule = module;
    m_bActive = true;
    ResetFields();
    int32_t n = 0;
    // The id and its handler go to the same index, which is how Stop pairs them again. Passing
    // this as the context is what lets the static Dispatch find the object.
    auto add = [&](uint8_t id) {
        m_auHandlerIds[n] = id;
        m_apHandlers[n] = module->RegisterMsgHandler(id, Dispatch, this, 0, CNetModule::kDefaultPriority);
        ++n;
    };
    for (uint8_t id : kIds)
        add(id);
    // The role is asked once, at registration, so the session must already know whether this
    // machine is the host when Start is called.
    if (GetNetPlayManager().IsHost())
        for (uint8_t id : kHostIds)
            add(id);
    for (uint8_t id : kLastIds)
        add(id);
    return true;
}

void CNetMenuManager::Stop()
{
    // The session's end lifts the pause whole, nested requests included.
    if (m_bActive && m_bPaused)
    {
        // The nesting has to be zero before the call: with a count left, SetMenuPause(false) would
        // only lower it by one and the game would stay paused.
        m_iNesting = 0;
        SetMenuPause(false);
    }
    for (int32_t i = 0; i < kHandlers; ++i)
    {
        // Entries that hold no handler are skipped, as are all of them on a second Stop. The
        // module pointer is still needed here, so it is cleared only after the loop.
        if (m_apHandlers[i] && m_pModule) m_pModule->UnregisterMsgHandler(m_auHandlerIds[i], m_apHandlers[i]);
        m_apHandlers[i] = nullptr;
        m_auHandlerIds[i] = 0;
    }
    m_pModule = nullptr;
    m_bActive = false;
}

int32_t CNetMenuManager::CountHandlers() const
{
    int32_t n = 0;
    for (const CNetMsgHandler* handler : m_apHandlers)
        n += handler ? 1 : 0;
    return n;
}

// Queries ----------------------------------------------------------------------------------

bool CNetMenuManager::AnyPlayerLoaded() const
{
    // The test is on kFlagMenuPause, so true means that at least one player is still marked as
    // being in the menu pause. CheckPlayersLoaded clears the local player's flag first, which
    // makes the answer one about the others.
    const CNetPlayManager& session = GetNetPlayManager();
    for (int32_t i = 0; i < session.GetPlayerCount(); ++i)
        if (const CNetPlayer* player = session.PlayerAt(i); player && (player->GetFlags() & CNetPlayer::kFlagMenuPause))
            return true;
    return false;
}

bool CNetMenuManager::AllPlayersReady() const
{
    // One listed player without a menu state is enough for false. With no players in the list the
    // answer is true.
    const CNetPlayManager& session = GetNetPlayManager();
    for (int32_t i = 0; i < session.GetPlayerCount(); ++i)
        if (const CNetPlayer* player = session.PlayerAt(i); player && !HasPlayerState(player->GetId())) return false;
    return true;
}

void CNetMenuManager::MarkAllPlayersPaused()
{
    // The walk's position is kept in the player list itself, as NextElement takes no argument.
    // Nothing called inside this loop may start another walk over the same list.
    CNetPlayManager& session = GetNetPlayManager();
    for (CNetPlayer* player = session.FirstPlayer(); player; player = session.GetPlayerList().NextElement())
        player->AddFlags(CNetPlayer::kFlagMenuPause);
}

uint8_t CNetMenuManager::GetGameType() const
{
    return GetNetPlayManager().GetGameDesc().m_uGameType;
}

void CNetMenuManager::SetGameType(uint8_t type)
{
    GetNetPlayManager().GetGameDesc().m_uGameType = type;
}

CMenuTeam* CNetMenuManager::TeamMenu()
{
    // Looked up each time: a pointer kept across frames could outlive a menu that closed
    // and opened again within one pause.
    if (!CurrentMenuIs("team")) return nullptr;
    // The field keeps the last menu found and is not cleared by the early return above, so callers
    // must use the return value and test it for null each time.
    m_pTeamMenu = GetLiveTeamMenu();
    return m_pTeamMenu;
}

bool CNetMenuManager::CurrentMenuIs(const char* name) const
{
    const char* current = GetMenuMgr().GetCurrentMenuName();
    // The case of the name is ignored, and with no current menu the answer is false for any name.
    return current && strcasecmp(current, name) == 0;
}

// Menu pause ---------------------------------------------------------------------------------

void CNetMenuManager::SetMenuPause(bool on)
{
    // A release of a nested request only lowers the nesting.
    if (on == m_bPaused || (!on && m_iNesting > 0))
    {
        // Nested requests are counted so that only the outermost release resumes play. For on, on,
        // off, off: the first on pauses with nesting 0, the second raises it to 1, the first off
        // lowers it to 0 and the second releases the pause. A release with no pause and no nesting
        // changes only the leave request.
        if (on)
            ++m_iNesting;
        else if (m_iNesting > 0)
            --m_iNesting;
        m_bLeaveRequested = false;
        return;
    }
    // An idle desync detection (no online game yet) stays idle.
    CChecksumTracker& checksums = GetChecksumTracker();
    if (checksums.GetState() != CChecksumTracker::kIdle) checksums.Pause(on);
    GetNetWaitState().SetHalted(on);
    m_bPaused = on;
    CInput& input = GetInput();
    if (on)
    {
        GetNetInputQueue().SetMenuPaused(true);
        input.ResetControllers();
        // Each new pause starts with its upkeep still to do and no player's menu state set.
        // Without this, HostMenuUpkeep would not run again and the states of the last pause would
        // count as answers in this one.
        m_bUpkeepDone = false;
        std::memset(m_auStates, 0, sizeof(m_auStates));
        // No controller is primary during the pause; the release below gives the role back to
        // controller 0.
        input.SetPrimaryController(-1);
        MarkAllPlayersPaused();
    }
    else
    {
        GetNetInputQueue().SetMenuPaused(false);
        m_pTeamMenu = nullptr;
        input.SetPrimaryController(0);
        input.ResetControllers();
        // The menus of each machine refreshed the heroes they showed, each its own; play
        // goes on from the same party on every machine only when all count it afresh here.
        if (CMap* map = GetGameObject().GetMapObject(); map && map->IsZoneActive()) CollectPartyActors();
    }
    m_bLeaveRequested = false;
}

void CNetMenuManager::EndMenuPause()
{
    // Unforced, so a popup with the text kWaitHostText stays open.
    UpdateWaitPopup(false);
    if (m_bPaused)
    {
        // Drops every nested request so that the next call takes the full release path. If no
        // pause is running, a leftover count is lowered by one instead.
        m_iNesting = 0;
        SetMenuPause(false);
    }
    else if (m_iNesting > 0)
        --m_iNesting;
}

void CNetMenuManager::UpdateWaitPopup(bool force)
{
    CPopupDialog& popup = GetPopupDialog();
    CStrings& strings = GetStrings();
    // Each pass closes at most the top layer; four layers bound the walk.
    for (int32_t pass = 0; pass < 8 && popup.IsOpen(); ++pass)
    {
        // A popup on layer 3 protects everything below it: nothing is closed while it is open.
        if (popup.IsLayerOpen(3)) return;
        if (popup.IsLayerOpen(1))
        {
            const char* text = popup.GetRecord(1).m_szText;
            // On layer 1 only the known wait texts are closed, and any other popup there ends the
            // walk. With a wait text on layer 1 above some other popup on layer 0, the first pass
            // closes the upper one and the second the lower one.
            bool close = MatchesNameText(text, strings.Get(kWaitNameText));
            for (uint16_t id : kWaitTexts)
                close = close || std::strcmp(text, strings.Get(id)) == 0;
            if (!close) return;
            popup.Close(4);
            continue;
        }
        if (popup.IsLayerOpen(0))
        {
            const char* text = popup.GetRecord(0).m_szText;
            if (std::strcmp(text, strings.Get(kWaitHostText)) == 0)
            {
                // The walk ends here whether or not the popup was closed. Other popups on layer 0
                // are closed without force.
                if (force) popup.Close(4);
                return;
            }
            popup.Close(4);
            continue;
        }
        return;
    }
}

void CNetMenuManager::HostMenuUpkeep()
{
    // Runs once per pause, until SetMenuPause(true) clears the flag, so it may be called
    // repeatedly. Repeated runs would record the closing masks again.
    if (m_bUpkeepDone) return;
    m_bUpkeepDone = true;
    if (CurrentMenuIs("team"))
    {
        // With the team menu open the pause is not ended here: the team is sent to the session,
        // and the masks that end the pause are recorded later by OnReadyToHost, once enough
        // players have reported.
        if (CMenuTeam* team = TeamMenu()) team->SendTeamToSession();
        return;
    }
    // The menus read these as whole action masks (28 ends the pause in the input queue, 26
    // and 25 close the pause menu or another), so they are recorded as masks.
    CNetInputQueue& queue = GetNetInputQueue();
    const int32_t local = GetNetPlayManager().GetLocalPlayerId();
    // The masks are recorded as the local player's input, the end of the pause first and the mask
    // that closes the menu after it.
    queue.RecordMask(local, CNetInputQueue::kMenuPauseEndMask);
    queue.RecordMask(local, CurrentMenuIs("pda") ? 26u : 25u);
    m_bPauseEnded = true;
}

// Sends ------------------------------------------------------------------------------------------

void CNetMenuManager::SendToAll(uint8_t id, const void* data, uint16_t size)
{
    // Many messages of this flow are just their id, sent with null data and size 0. The size must
    // otherwise match what the receiving case in Handle tests for, as shorter messages are dropped
    // there.
    GetNetPlayManager().SendToPlayers(MakeNetMessage(id, static_cast<const uint8_t*>(data), size, true), -1, false,
                                      0, false);
}

void CNetMenuManager::SendToHost(uint8_t id, const void* data, uint16_t size)
{
    CNetPlayManager& session = GetNetPlayManager();
    const CNetPlayer* host = session.GetHostPlayer();
    // Without a host or a node to reach it the message is dropped, and the caller is not told. The
    // address is the id of the host's node, not its player id.
    if (!host || !host->GetNode()) return;
    session.SendToPlayer(host->GetNode()->GetId(), MakeNetMessage(id, static_cast<const uint8_t*>(data), size, true),
                         0);
}

void CNetMenuManager::CheckPlayersLoaded(bool send)
{
    CNetPlayManager& session = GetNetPlayManager();
    // The local flag must go before AnyPlayerLoaded is asked below. Otherwise this machine would
    // find itself still in the pause and request the leave on its own account.
    if (CNetPlayer* local = session.GetLocalPlayer(true)) local->ClearFlags(CNetPlayer::kFlagMenuPause);
    if (send) SendToAll(kMsgLeftPause, nullptr, 0);
    if (AnyPlayerLoaded()) m_bLeaveRequested = true;
    std::memset(m_abSheets, 0, sizeof(m_abSheets));
    // This machine counts itself as ready, by number and by bit, so OnReadyToHost waits only for
    // the others: with three players, two reports bring the count from 1 to 3. A local id of 2
    // gives the mask 4; an id outside the player range gives 0, as it must not be used as a shift.
    m_uReadyCount = 1;
    const int32_t local = session.GetLocalPlayerId();
    m_uReadyMask = IsPlayerId(local) ? uint8_t(1u << local) : 0;
}

void CNetMenuManager::ResumeFromPause()
{
    // Takes back what CheckPlayersLoaded announced: the others set this player's pause flag again,
    // and here the leave request is dropped and the local flag set. The ready count and mask stay
    // as they are.
    SendToAll(kMsgBackInPause, nullptr, 0);
    m_bLeaveRequested = false;
    if (CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true)) local->AddFlags(CNetPlayer::kFlagMenuPause);
}

void CNetMenuManager::BroadcastReleasePopup()
{
    SendToAll(kMsgReleasePopup, nullptr, 0);
    UpdateWaitPopup(false);
}

void CNetMenuManager::RequestRecall(bool flag)
{
    // Requests within the interval after the last portal are dropped. A request refused further
    // down does not start the interval, because m_fNextPortal moves only once a portal has been
    // queued.
    if (Seconds() < m_fNextPortal) return;
    CGame& game = GetGameObject();
    const char* hub = GetExtractionPointSystem().GetTownCenterName(game.GetCurrentAct());
    const char* zone = GetMap().GetZoneName();
    // True outside the current act's town center, and also when either name is missing. The portal
    // opens only if this agrees with the flag: a request with true works away from the town and
    // only while the recall value is not above zero, one with false only in the town itself.
    bool wanted = !(hub && zone && strcasecmp(hub, zone) == 0);
    if (flag && game.GetRecallValue() > 0.0f) wanted = false;
    if (wanted != flag) return;
    GetCommand().Queue("spawnportal");
    SendToAll(kMsgSpawnPortal, nullptr, 0);
    m_fNextPortal = Seconds() + kPortalInterval;
}

void CNetMenuManager::SendReadyToHost()
{
    SendToHost(kMsgReadyToHost, nullptr, 0);
}

void CNetMenuManager::SendHeroSheet(int32_t slot, const char* hero, bool toAll, bool done)
{
    CNetPlayManager& session = GetNetPlayManager();
    const int32_t local = session.GetLocalPlayerId();
    // The local state is set before the checks below, so this player counts as done here even when
    // no sheet is sent.
    if (done) SetPlayerMenuState(local, 2);
    const char* name = hero ? hero : "";
    SCharacterRecord* record = name[0] ? GetCharacters().GetRecordByName(name, -1) : nullptr;
    // An empty slot's sheet goes out only as a done report, so that the receivers can count
    // all five; a named hero without a record is not sent.
    if (!record && (name[0] || !done)) return;
    SHeroSheet sheet;
    if (record)
        BuildHeroSheet(*record, local, slot, name, done, sheet);
    else
    {
        // Reached only with done set, since the test above has returned otherwise. The name stays
        // empty, which OnHeroSheet takes as a report without hero data.
        sheet.m_uPlayer = uint8_t(local);
        sheet.m_uSlot = uint8_t(slot);
        sheet.m_uDone = 1;
    }
    uint8_t bytes[SHeroSheet::kBytes];
    sheet.Write(bytes);
    // A client sends to the host whatever toAll says. The host sends to everyone or, without
    // toAll, to no one.
    if (!session.IsHost())
        SendToHost(kMsgHeroSheet, bytes, sizeof(bytes));
    else if (toAll)
        SendToAll(kMsgHeroSheet, bytes, sizeof(bytes));
}

void CNetMenuManager::SendOutfitChange(int32_t slot, int32_t outfit)
{
    uint8_t bytes[4];
    // Two 16-bit values, slot then outfit. The receiver drops slots of 4 and above and keeps only
    // the low byte of the outfit as the skin index.
    PutU16(bytes, uint16_t(slot));
    PutU16(bytes + 2, uint16_t(outfit));
    SendToAll(kMsgOutfit, bytes, sizeof(bytes));
}

void CNetMenuManager::SendHeroChoice(int32_t slot, const char* hero, bool skinLocked)
{
    // The struct is sent as it lies in memory and copied back the same way by the receiver, so all
    // machines of a session must agree on its layout. The same holds for the item and team
    // commands.
    SHeroChoice choice;
    choice.m_uSlot = uint32_t(slot);
    SetName(choice.m_szName, hero, kNameChars);
    choice.m_uSkinLocked = skinLocked ? 1 : 0;
    SendToAll(kMsgHeroChoice, &choice, sizeof(choice));
}

void CNetMenuManager::SendItemCommand(const char* name, int32_t action, int32_t row)
{
    SItemCommand command;
    SetName(command.m_szName, name, kNameChars);
    command.m_uAction = uint32_t(action);
    // The action travels in 32 bits, but the row is cut to one byte, so rows must stay within 0 to
    // 255.
    command.m_uRow = uint8_t(row);
    SendToAll(kMsgItemCommand, &command, sizeof(command));
}

void CNetMenuManager::SendReady()
{
    const int32_t local = GetNetPlayManager().GetLocalPlayerId();
    // The sender records state 1 for itself; on the other machines the kMsgPlayerReady case of
    // Handle does it. State 2 is the one used for done.
    SetPlayerMenuState(local, 1);
    uint8_t bytes[4];
    PutU32(bytes, uint32_t(local));
    SendToAll(kMsgPlayerReady, bytes, sizeof(bytes));
}

void CNetMenuManager::SendTeamCommand(int32_t kind, const char* name, const char* second)
{
    // Sent only while the team menu is current. The command is not applied to the local roster or
    // team name here, only reported to the others. A null name or second name goes out as an empty
    // text.
    if (!TeamMenu()) return;
    STeamCommand command;
    command.m_uKind = uint32_t(kind);
    SetName(command.m_szName, name, kNameChars);
    SetName(command.m_szSecond, second, kNameChars);
    SendToAll(kMsgTeamCommand, &command, sizeof(command));
}

void CNetMenuManager::SendMoney(int32_t player)
{
    if (player < 0) return;
    uint8_t bytes[8];
    // The player id comes first, then the amount. Receivers store it only if it comes from that
    // player or from the host.
    PutU32(bytes, uint32_t(player));
    PutU32(bytes + 4, GetInventorySystem().GetMoney(uint32_t(player)));
    SendToAll(kMsgMoney, bytes, sizeof(bytes));
}

void CNetMenuManager::SendOpenTeamMenu()
{
    SendToAll(kMsgOpenTeamMenu, nullptr, 0);
}

void CNetMenuManager::RequestHero(int32_t slot, const char* hero, bool skinLocked)
{
    SHeroChoice choice;
    choice.m_uSlot = uint32_t(slot);
    SetName(choice.m_szName, hero, kNameChars);
    choice.m_uSkinLocked = skinLocked ? 1 : 0;
    if (!GetNetPlayManager().IsHost())
    {
        SendToHost(kMsgHeroRequest, &choice, sizeof(choice));
        // A client changes nothing yet: the slot takes the hero when the host's kMsgHeroChoice
        // arrives. The pending mark is cleared by that choice or by kMsgHeroRefused, for a slot
        // this player owns.
        m_bHeroRequestPending = true;
        return;
    }
    if (!TeamMenu()) return;
    GetMenuMgr().PlayUISound(6);
    ApplyHeroChoice(choice);
    SendHeroChoice(slot, choice.m_szName, skinLocked);
}

// The team menu's slot change for a hero choice: the slot takes the hero with its voice.
void CNetMenuManager::ApplyHeroChoice(const SHeroChoice& choice)
{
    CMenuTeam* team = TeamMenu();
    // The slot is unsigned, so a negative one passed to SendHeroChoice or RequestHero arrives as a
    // very large number and is refused by the same test.
    if (!team || choice.m_uSlot >= 4) return;
    const int32_t slot = int32_t(choice.m_uSlot);
    // An empty name releases the slot; a knocked-out hero is revived.
    team->ApplySlotChange(slot, choice.m_uSkinLocked != 0, false, choice.m_szName, 0, -1);
}

void CNetMenuManager::ReleaseHeroSlot(int32_t slot)
{
    // Only messages are sent from here; neither branch changes this machine's own slot. Unlike
    // RequestHero, a client's release does not set m_bHeroRequestPending.
    if (slot < 0 || slot >= kPlayers) return;
    if (GetNetPlayManager().IsHost())
    {
        SendHeroChoice(slot, "", false);
        return;
    }
    // A client's release goes through the host, which confirms it to everyone (65).
    SHeroChoice choice;
    choice.m_uSlot = uint32_t(slot);
    SendToHost(kMsgHeroRequest, &choice, sizeof(choice));
}

// Locks ---------------------------------------------------------------------------------------

void CNetMenuManager::RequestLock(SLock& lock, uint8_t id)
{
    if (lock.m_uState != kLockIdle) return;
    if (GetNetPlayManager().GetPlayerCount() < 2)
    {
        // Alone in the session there is no one to answer, so waiting would only run into the
        // timeout. The grant is picked up by the next PollLock, like any other.
        lock.m_uState = kLockGranted;
        return;
    }
    // The counters and the waiting state are set before the question goes out, because
    // OnLockAnswer ignores answers that find the lock in another state.
    lock.m_fStart = Seconds();
    lock.m_uAnswers = 0;
    lock.m_uAnswered = 0;
    lock.m_uState = kLockWaiting;
    SendToAll(id, nullptr, 0);
}

int32_t CNetMenuManager::PollLock(SLock& lock)
{
    if (lock.m_uState == kLockGranted)
    {
        // A grant is reported once: the lock is reset and only marked as held. Another poll would
        // find it idle, drop that mark and return refused, so a caller must stop polling at the
        // first grant and finish with EndLock.
        lock = SLock();
        lock.m_bHeld = true;
        return int32_t(kLockGranted);
    }
    // An idle lock (nothing asked) polls as refused too.
    if (lock.m_uState == kLockRefused || lock.m_uState == kLockIdle || Seconds() >= lock.m_fStart + kLockTimeout)
    {
        // A refusal, an idle lock and a timeout all end in a clean lock, so the caller may ask
        // again right away. Answers still on their way then find no waiting lock and are ignored.
        lock = SLock();
        return int32_t(kLockRefused);
    }
    return int32_t(lock.m_uState);
}

void CNetMenuManager::EndLock(SLock& lock)
{
    // Clears the held mark too, after which this machine answers yes again when others ask.
    lock = SLock();
}

void CNetMenuManager::OnLockAnswer(SLock& lock, const SNetMsgArgs& args, const CNetPlayer* sender)
{
    if (args.m_uSize < 1 || !sender || !IsPlayerId(sender->GetId())) return;
    // Answers count only while this machine waits for them.
    if (lock.m_uState != kLockWaiting || lock.m_fStart == 0.0f) return;
    // A single no settles it at once, however many yes answers came before.
    if (args.m_pData[0] == 0)
    {
        lock.m_uState = kLockRefused;
        return;
    }
    // Each player's answer counts once.
    const uint8_t bit = uint8_t(1u << sender->GetId());
    if (lock.m_uAnswered & bit) return;
    lock.m_uAnswered |= bit;
    ++lock.m_uAnswers;
    // Everyone but this machine has to agree. With four players the first two yes answers leave
    // the lock waiting and the third grants it.
    const uint32_t others = uint32_t(GetNetPlayManager().GetPlayerCount() - 1);
    lock.m_uState = lock.m_uAnswers < others ? kLockWaiting : kLockGranted;
}

// Handlers -----------------------------------------------------------------------------------

uint32_t CNetMenuManager::Dispatch(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetMenuManager* self = static_cast<CNetMenuManager*>(handler.m_pContext);
    // Messages that arrive while the flow is stopped are passed on untouched.
    return self && self->m_bActive ? self->Handle(args) : kHandlerPass;
}

uint32_t CNetMenuManager::Handle(SNetMsgArgs& args)
{
    CNetPlayManager& session = GetNetPlayManager();
    // The sender is found from the connection's node, not from the message's contents, and may be
    // null. Cases that use it must test it first.
    CNetPlayer* sender = session.FindPlayerByNode(args.m_pNode);
    const CNetPlayer* hostPlayer = session.GetHostPlayer();
    const bool fromHost = sender && hostPlayer && sender == hostPlayer;
    const uint8_t* data = args.m_pData;
    // Null data counts as size 0, so each size test below also covers a missing payload and no
    // case needs a null test of its own.
    const uint32_t size = data ? args.m_uSize : 0;
    // A client names only itself in a menu state or a money report; the host anyone.
    auto mayName = [&](uint32_t id) {
        // The id is compared as unsigned, so one upper bound keeps it a valid index into
        // m_auStates. Client 2 may report for 2 but not for 1; the host may report for both.
        return sender && id < uint32_t(kPlayers) && (fromHost || int32_t(id) == sender->GetId());
    };
    switch (args.m_uId)
    {
    case kMsgPlayerDone:
    case kMsgPlayerReady:
        if (size >= 4 && mayName(GetU32(data)))
            m_auStates[GetU32(data)] = args.m_uId == kMsgPlayerDone ? 2u : 1u;
        break;
    case kMsgClosePopup:
        GetPopupDialog().CloseAll();
        break;
    case kMsgOutfit:
    {
        if (size < 4) break;
        const uint16_t slot = GetU16(data);
        if (slot >= 4) break;
        // The record takes the outfit even when the team menu is closed here; the part below only
        // updates what that menu shows.
        if (SCharacterRecord* record = GetGameObject().GetPlayerCharacterRecord(slot))
            record->m_uSkinIndex = uint8_t(GetU16(data + 2));
        if (CMenuTeam* team = TeamMenu())
        {
            // The slot's hero again, with its new outfit.
            GetTeamMenuShared().mSlotTouchedMask |= 1u << slot;
            team->AssignSlotHero(slot, GetGameObject().GetPlayerCharacter(slot).c_str(), true, true, false);
            team->UpdateStageEffects(slot);
        }
        break;
    }
    case kMsgHeroLockAsk:
    case kMsgEquipLockAsk:
    {
        if (!sender || !sender->GetNode()) break;
        const SLock& lock = args.m_uId == kMsgHeroLockAsk ? m_heroLock : m_equipLock;
        // Yes only if this machine neither holds the lock nor has a question of its own running,
        // which a nonzero start time shows. If two players ask at the same moment, each answers
        // the other with no and neither gets the lock.
        const uint8_t yes = !lock.m_bHeld && lock.m_fStart == 0.0f && lock.m_uAnswers == 0 ? 1 : 0;
        session.SendToPlayer(sender->GetNode()->GetId(),
                             MakeNetMessage(args.m_uId == kMsgHeroLockAsk ? kMsgHeroLockAnswer : kMsgEquipLockAnswer,
                                            &yes, 1, true),
                             0);
        break;
    }
    case kMsgHeroLockAnswer:
        OnLockAnswer(m_heroLock, args, sender);
        break;
    case kMsgEquipLockAnswer:
        OnLockAnswer(m_equipLock, args, sender);
        break;
    case kMsgHeroChoice:
    {
        // The host skips this message because it applies a choice itself before sending it, in
        // RequestHero and in OnHeroRequest.
        if (size < sizeof(SHeroChoice) || session.IsHost() || !TeamMenu()) break;
        SHeroChoice choice;
        std::memcpy(&choice, data, sizeof(choice));
        choice.m_szName[kNameChars - 1] = '\0';
        if (choice.m_uSlot >= 4) break;
        // Only the player who owns the slot hears the sound and stops waiting; the others just see
        // the slot change.
        if (GetTeamMenuShared().mSlotNetId[choice.m_uSlot] == uint32_t(session.GetLocalPlayerId()))
        {
            m_bHeroRequestPending = false;
            GetMenuMgr().PlayUISound(6);
        }
        ApplyHeroChoice(choice);
        if (CMenuTeam* team = TeamMenu())
        {
            team->FillTeamDetails();
            team->Refresh();
        }
        break;
    }
    case kMsgTeamCommand:
        OnTeamCommand(args);
        break;
    case kMsgHeroSheet:
        OnHeroSheet(args, sender);
        break;
    case kMsgItemCommand:
    {
        CMenuTeam* team = TeamMenu();
        if (size < sizeof(SItemCommand) || !team || !sender) break;
        SItemCommand command;
        std::memcpy(&command, data, sizeof(command));
        command.m_szName[kNameChars - 1] = '\0';
        // Only a hero of the team is acted on; from a client only the hero of its own slot.
        const int32_t slot = GetGameObject().FindPlayerByName(command.m_szName);
        if (!command.m_szName[0] || slot < 0 || slot >= kPlayers) break;
        if (!fromHost && GetTeamMenuShared().mSlotNetId[slot] != uint32_t(sender->GetId())) break;
        team->ApplySlotChange(0, false, false, command.m_szName, int32_t(command.m_uAction), command.m_uRow);
        team->FillTeamDetails();
        team->Refresh();
        break;
    }
    case kMsgLeftPause:
        if (!sender) break;
        if (!session.IsHost())
        {
            // A client clears the flag at once. The host does so only outside the team menu;
            // inside it the flag stays until the player's done sheet reaches OnHeroSheet.
            sender->ClearFlags(CNetPlayer::kFlagMenuPause);
            if (CurrentMenuIs("team")) SetPlayerMenuState(sender->GetId(), 2);
        }
        else if (!CurrentMenuIs("team"))
            sender->ClearFlags(CNetPlayer::kFlagMenuPause);
        break;
    case kMsgEndPause:
        // Only the host ends the pause.
        if (session.IsHost() || !fromHost) break;
        // An ordinary release: with nested requests it lowers the count by one and the pause goes
        // on.
        SetMenuPause(false);
        m_bLeaveRequested = false;
        GetInput().ResetControllers();
        GetSaveLoad().SetPending(false);
        break;
    case kMsgBackInPause:
        if (sender) sender->AddFlags(CNetPlayer::kFlagMenuPause);
        break;
    case kMsgSpawnPortal:
        // The command is queued directly and not through RequestRecall, which would send the
        // message out again to everyone.
        GetCommand().Queue("spawnportal");
        break;
    case kMsgSimSummary:
        GetCommand().Execute("simsummaryresponse 1");
        break;
    case kMsgSimSummaryRequest:
        GetSimulator().RequestSummaryResponse();
        break;
    case kMsgOpenTeamMenu:
    {
        CPopupDialog& popup = GetPopupDialog();
        // Open popups are all closed together, unless layer 2 or 3 is in use, in which case they
        // all stay.
        if (!popup.IsLayerOpen(2) && !popup.IsLayerOpen(3)) popup.CloseAll();
        SetMenuPause(true);
        // Needed beside SetMenuPause, which marks the players only when it starts a pause. If one
        // is already running, it merely raises the nesting.
        MarkAllPlayersPaused();
        GetMenuMgr().RequestMenu("team", nullptr);
        break;
    }
    case kMsgFramesMode:
        if (CMenuPDA* pda = GetLivePauseMenu()) pda->CycleFramesMode();
        break;
    case kMsgReleasePopup:
        UpdateWaitPopup(false);
        break;
    case kMsgRecall:
        // This goes through the full request, with its interval and town tests, and so may send a
        // portal message to all.
        if (size >= 1) RequestRecall(data[0] != 0);
        break;
    case kMsgMoney:
        if (size >= 8 && mayName(GetU32(data)))
            GetInventorySystem().SetMoney(GetU32(data), GetU32(data + 4));
        break;
    case kMsgHeroRequest:
        OnHeroRequest(args, sender);
        break;
    case kMsgHeroRefused:
    {
        if (size < sizeof(SHeroChoice) || !TeamMenu()) break;
        // Only the slot is needed from the refused choice. It is read as the first four bytes, so
        // m_uSlot must stay the first field of SHeroChoice.
        const uint32_t slot = GetU32(data);
        if (slot < 4 && GetTeamMenuShared().mSlotNetId[slot] == uint32_t(session.GetLocalPlayerId()))
        {
            m_bHeroRequestPending = false;
            GetMenuMgr().PlayUISound(7);
        }
        break;
    }
    case kMsgReadyToHost:
        OnReadyToHost(sender);
        break;
    case kMsgMenuData:
    {
        SMenuRemoteEvent event;
        CMenu* menu = GetMenuMgr().GetLiveMenu();
        if (sender && menu && event.Read(data, int32_t(size)))
        {
            // The name comes from the network, so it is terminated here before the menu sees it.
            event.m_szName[SMenuRemoteEvent::kNameBytes - 1] = '\0';
            menu->ApplyRemoteMenuEvent(event, sender->GetId());
        }
        break;
    }
    default:
        break;
    }
    // Every message is passed on, whether it was acted on or not, so this flow never keeps one
    // from other handlers.
    return kHandlerPass;
}

void CNetMenuManager::OnHeroSheet(const SNetMsgArgs& args, const CNetPlayer* sender)
{
    SHeroSheet sheet;
    if (!sender || !sheet.Read(args.m_pData, args.m_uSize)) return;
    CNetPlayManager& session = GetNetPlayManager();
    const CNetPlayer* hostPlayer = session.GetHostPlayer();
    const bool fromHost = hostPlayer && sender == hostPlayer;
    // The sheet's player: a client's sheet is its own; the host's may name anyone.
    if (sheet.m_uPlayer >= kPlayers || (!fromHost && int32_t(sheet.m_uPlayer) != sender->GetId())) return;
    const bool teamCharacter = std::strcmp(sheet.m_szName, "team_character") == 0;
    // Slots of 4 and above are allowed only for "team_character", which has no team slot. This
    // also keeps the m_abSheets index below in range: 4 for that name, otherwise 0 to 3.
    if (sheet.m_uSlot >= 4 && !teamCharacter) return;
    if (sheet.m_uSlot < 4) GetTeamMenuShared().mSlotDirtyMask |= 1u << sheet.m_uSlot;
    SCharacterRecord* record = sheet.m_szName[0] ? GetCharacters().GetRecordByName(sheet.m_szName, -1) : nullptr;
    // An empty slot's sheet only reports done.
    if (!record && sheet.m_szName[0]) return;
    if (record)
    {
        ApplyHeroSheet(sheet, *record);
        if (CMenuTeam* team = TeamMenu(); team && sheet.m_uSlot < 4)
        {
            team->AssignSlotHero(sheet.m_uSlot, sheet.m_szName, true, false, false);
            team->UpdateStageEffects(sheet.m_uSlot);
        }
    }
    // Sheets without the done mark stop here: they update the hero and the menu but say nothing
    // about the player's progress.
    if (!sheet.m_uDone) return;
    CNetPlayer* named = session.FindPlayer(sheet.m_uPlayer);
    if (named) named->ClearFlags(CNetPlayer::kFlagMenuPause);
    if (named && named == hostPlayer)
    {
        // Five sheets from the host are awaited, four slots and the team character. Each has its
        // own place, so a repeated sheet does not count twice and their order does not matter.
        m_abSheets[teamCharacter ? 4 : sheet.m_uSlot] = true;
        bool all = true;
        for (bool got : m_abSheets)
            all = all && got;
        if (all)
        {
            // Cleared before the report, so that the next round has to collect all five again and
            // one round reports once.
            std::memset(m_abSheets, 0, sizeof(m_abSheets));
            SendReadyToHost();
        }
    }
    // The state goes to the player who sent the sheet, while the pause flag above was cleared for
    // the player named in it. They can differ when the host sends for someone else.
    SetPlayerMenuState(sender->GetId(), 2);
}

void CNetMenuManager::OnHeroRequest(const SNetMsgArgs& args, const CNetPlayer* sender)
{
    CNetPlayManager& session = GetNetPlayManager();
    if (!session.IsHost() || !sender || !sender->GetNode() || args.m_uSize < sizeof(SHeroChoice)) return;
    SHeroChoice choice;
    std::memcpy(&choice, args.m_pData, sizeof(choice));
    choice.m_szName[kNameChars - 1] = '\0';
    if (choice.m_uSlot >= 4) return;
    // An empty name releases the slot.
    if (!choice.m_szName[0] || GetGameObject().FindPlayerByName(choice.m_szName) == -1)
    {
        // Granted when the name is empty or no team member has it. The host applies the choice
        // first and then tells everyone, as its own Handle would ignore the message.
        ApplyHeroChoice(choice);
        SendHeroChoice(int32_t(choice.m_uSlot), choice.m_szName, choice.m_uSkinLocked != 0);
        if (CMenuTeam* team = TeamMenu())
        {
            team->FillTeamDetails();
            team->Refresh();
        }
        return;
    }
    choice.m_uSkinLocked = 0;
    // A hero already in the team is refused, and only the player who asked is told. The choice
    // goes back so that its slot can be matched.
    session.SendToPlayer(sender->GetNode()->GetId(),
                         MakeNetMessage(kMsgHeroRefused, reinterpret_cast<const uint8_t*>(&choice),
                                        uint16_t(sizeof(choice)), true),
                         0);
}

void CNetMenuManager::OnTeamCommand(const SNetMsgArgs& args)
{
    if (!args.m_pData || args.m_uSize < sizeof(STeamCommand)) return;
    STeamCommand command;
    std::memcpy(&command, args.m_pData, sizeof(command));
    command.m_szName[kNameChars - 1] = '\0';
    command.m_szSecond[kNameChars - 1] = '\0';
    CGame& game = GetGameObject();
    // The saved team is changed even when the team menu is not open here; the menu work further
    // down is skipped in that case.
    STeamRecord& team = *game.GetSavedState();
    switch (command.m_uKind)
    {
    case 0:
        team.AddToRoster(command.m_szName);
        break;
    case 1:
        team.RemoveFromRoster(command.m_szName);
        break;
    case 2:
        team.ReplaceRosterName(command.m_szSecond, command.m_szName);
        break;
    case 3:
        SGameState::SetText(team.acTeamName, 63, command.m_szName);
        break;
    case 4:
        SGameState::SetText(team.acTeamLogo, 63, command.m_szName);
        break;
    default:
        // An unknown kind leaves before the menu is refreshed, so it has no effect at all.
        return;
    }
    CMenuTeam* menu = TeamMenu();
    if (!menu) return;
    // Kinds 0 to 2 change the roster and so need the stage updated; kind 4 changes the logo and
    // reloads the icons. A new team name, kind 3, needs only the common refresh.
    if (command.m_uKind <= 2) menu->UpdateHeroStage(nullptr);
    if (command.m_uKind == 4) menu->LoadHeadIcons();
    menu->FillTeamDetails();
    menu->Refresh();
    if (GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam)
    {
        // The flag is only ever set here: a command that empties the roster leaves it as it was.
        if (!team.IsRosterEmpty()) team.uTeamFlags |= STeamRecord::kTeamChosen;
        game.CompareWithCheckpoint();
    }
}

void CNetMenuManager::OnReadyToHost(const CNetPlayer* sender)
{
    CNetPlayManager& session = GetNetPlayManager();
    if (!session.IsHost() || !sender || !IsPlayerId(sender->GetId())) return;
    const uint8_t bit = uint8_t(1u << sender->GetId());
    // A player's second report is ignored; counting it would end the pause before the others were
    // ready.
    if (m_uReadyMask & bit) return;
    m_uReadyMask |= bit;
    ++m_uReadyCount;
    if (m_uReadyCount < uint32_t(session.GetPlayerCount())) return;
    CNetInputQueue& queue = GetNetInputQueue();
    const int32_t local = session.GetLocalPlayerId();
    // The end of the pause is recorded as the host's own input, in the same way as in
    // HostMenuUpkeep, and ahead of the mask that leaves the menu.
    queue.RecordMask(local, CNetInputQueue::kMenuPauseEndMask);
    // 27 is the team menu's leave combination.
    if (CurrentMenuIs("team")) queue.RecordMask(local, 27u);
}

CNetMenuManager& GetNetMenuManager()
{
    // Built on the first call and kept until the process ends, so references to it stay valid
    // across sessions while Start and Stop switch it on and off.
    static CNetMenuManager s_object;
    return s_object;
}
