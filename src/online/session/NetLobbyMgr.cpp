// The lobby: hosting, the join handshake, found games, ready marks and the saved-game
// transfer before play.
#include "online/session/NetLobbyMgr.h"

#include <cstring>

#include "core/Clock.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/net/NetModule.h"
#include "online/net/NetNode.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/MenuMain.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/UICommands.h"

namespace
{
// Runs the lobby for both the host and the joiner, from the first join request to the start of
// play. ConnectToHost sends the request, OnJoinRequest accepts it, OnJoinAccepted returns the name
// block, OnPlayerBlock creates the player, OnJoinConfirmed sets up the joiner's own player, and
// OnJoinerReady lets AdmitPlayer introduce everyone. SendSave then feeds the saved game in chunks
// until each player has it and SendStartGame follows. Handlers are tracked by message id in
// m_apHandlers, and the joiner trusts only the node in m_uHostNode.
constexpr uint32_t kProcessPriority = 0x7fffffff;

float Seconds()
{
    return GetClock().GetSeconds(false);
}

// These helpers copy bytes because payload offsets need not be aligned for the type. The value
// keeps the machine's own byte order, so both ends must share it.
void PutU32(uint8_t* out, uint32_t value)
{
    std::memcpy(out, &value, 4);
}

void PutU16(uint8_t* out, uint16_t value)
{
    std::memcpy(out, &value, 2);
}

void PutU64(uint8_t* out, uint64_t value)
{
    std::memcpy(out, &value, 8);
}

uint32_t GetU32(const uint8_t* in)
{
    uint32_t value = 0;
    std::memcpy(&value, in, 4);
    return value;
}

uint16_t GetU16(const uint8_t* in)
{
    uint16_t value = 0;
    std::memcpy(&value, in, 2);
    return value;
}

uint64_t GetU64(const uint8_t* in)
{
    uint64_t value = 0;
    std::memcpy(&value, in, 8);
    return value;
}


CNetLobbyMgr& Self(CNetMsgHandler& handler)
{
    return *static_cast<CNetLobbyMgr*>(handler.m_pContext);
}

// An id outside 0 to 31 gives 0, which changes nothing in a mask and avoids an undefined shift. Id
// 2 gives 4.
uint32_t PlayerBit(int32_t id)
{
    return id >= 0 && id < 32 ? 1u << id : 0u;
}

// The mask is part of the name block, so the whole block is copied, changed and set again to keep
// the name and user id.
void SetPairingMask(CNetPlayer& player, uint32_t mask)
{
    SNetNameBlock block = player.GetName();
    block.m_uPairingMask = mask;
    player.SetNameBlock(&block);
}

// The default rule: a member of the hosted lobby whose ticket was accepted.
bool DefaultAdmission(uint64_t user)
{
    return GetSessionProperties().IsAdmittedMember(user);
}
} // namespace

CNetGameDesc InitSessionInfo()
{
    return CNetGameDesc();
}

void CNetGameDesc::Copy(const CNetGameDesc& from)
{
    m_uLobbyId = from.m_uLobbyId;
    m_uRankingKey = from.m_uRankingKey;
    m_uConnect = from.m_uConnect;
    m_uAnswer = from.m_uAnswer;
    m_uValid = from.m_uValid;
    std::memcpy(m_szName, from.m_szName, sizeof(m_szName));
    // The source can be raw message bytes, as in OnGameDescription, so the copied name may lack
    // its terminator.
    TerminateName();
    m_uVisibility = from.m_uVisibility;
    m_uHostAddress = from.m_uHostAddress;
    m_uHostPort = from.m_uHostPort;
    m_uPlayerCount = from.m_uPlayerCount;
    m_iPlayerLimit = from.m_iPlayerLimit;
    m_iWantedPlayers = from.m_iWantedPlayers;
    m_uDifficulty = from.m_uDifficulty;
    m_uGameType = from.m_uGameType;
    m_uSubGameType = from.m_uSubGameType;
    m_uSavedGame = from.m_uSavedGame;
}

CNetLobbyMgr& GetNetLobbyMgr()
{
    static CNetLobbyMgr manager;
    return manager;
}

CNetLobbyMgr::CNetLobbyMgr()
{
    m_szSaveName[64] = 0x7F; // guard byte
}

CNetPlayManager& CNetLobbyMgr::Session() const
{
    return m_pSession ? *m_pSession : GetNetPlayManager();
}

// The joiner's handlers test this before acting. ConnectToHost records the node id and Stop sets
// it to UINT32_MAX.
bool CNetLobbyMgr::FromHostNode(const SNetMsgArgs& args) const
{
    return args.m_pNode && args.m_pNode->GetId() == m_uHostNode;
}

// One handler slot per message id: a second call for the same id does nothing and the first
// function and mask stay in force. To change them, unregister first.
void CNetLobbyMgr::RegisterOne(uint8_t id, uint32_t (*function)(SNetMsgArgs&, CNetMsgHandler&), uint32_t mask)
{
    if (m_apHandlers[id]) return;
    m_apHandlers[id] = Session().RegisterHandler(id, function, this, mask);
}

void CNetLobbyMgr::UnregisterOne(uint8_t id)
{
    if (!m_apHandlers[id]) return;
    Session().UnregisterHandler(id, m_apHandlers[id]);
    m_apHandlers[id] = nullptr;
}

void CNetLobbyMgr::RegisterHostSide()
{
    // Mask 3 is what lets a sender that is not accepted yet reach the handler, and a joiner is in
    // that position when it asks. The later steps of the handshake use 0.
    RegisterOne(kMsgJoinRequest, OnJoinRequest, 3);
    RegisterOne(kMsgPlayerBlock, OnPlayerBlock, 0);
    RegisterOne(kMsgJoinerReady, OnJoinerReady, 0);
    RegisterOne(kMsgSaveAckJ, OnSaveAck, 0);
    RegisterOne(kMsgSaveAck, OnSaveAck, 0);
    RegisterOne(kMsgGameQuery, OnGameQuery, 3);
    m_bHostHandlers = true;
}

// The two save answers are left registered on purpose of the transfer: UnregisterSave is the call
// that removes them.
void CNetLobbyMgr::UnregisterHostSide()
{
    for (uint8_t id : {kMsgJoinRequest, kMsgPlayerBlock, kMsgJoinerReady, kMsgGameQuery})
        UnregisterOne(id);
    m_bHostHandlers = false;
}

void CNetLobbyMgr::RegisterJoinerSide()
{
    RegisterOne(kMsgJoinAccepted, OnJoinAccepted, 0);
    RegisterOne(kMsgLobbyClosed, OnLobbyClosed, 0);
    RegisterOne(kMsgJoinConfirmed, OnJoinConfirmed, 0);
    RegisterOne(kMsgNotMember, OnJoinRefused, 0);
    RegisterOne(kMsgBadVersion, OnJoinRefused, 0);
    RegisterOne(kMsgSavedGameRunning, OnJoinRefused, 0);
    RegisterOne(kMsgSaveHeader, OnSaveData, 0);
    RegisterOne(kMsgSaveChunk, OnSaveData, 0);
    RegisterOne(kMsgPlayerRecord, OnPlayerRecord, 0);
    RegisterOne(kMsgLobbyMessage, OnLobbyMessage, 0);
    RegisterOne(kMsgPairingReset, OnPairingReset, 0);
    m_bJoinerHandlers = true;
}

void CNetLobbyMgr::UnregisterJoinerSide()
{
    for (uint8_t id : {kMsgJoinAccepted, kMsgLobbyClosed, kMsgJoinConfirmed, kMsgNotMember, kMsgBadVersion,
                       kMsgSavedGameRunning, kMsgPlayerRecord, kMsgLobbyMessage, kMsgPairingReset})
        UnregisterOne(id);
    m_bJoinerHandlers = false;
}

// Kept apart from the host and joiner sets because UnregisterAll runs at the start of a transfer,
// while the save messages are still needed.
void CNetLobbyMgr::UnregisterSave()
{
    for (uint8_t id : {kMsgSaveHeader, kMsgSaveChunk, kMsgSaveAckJ, kMsgSaveAck})
        UnregisterOne(id);
}

// Takes the member by reference and clears it. The callers that register a process test that
// member for null, so a stale pointer would keep the process from being registered again.
void CNetLobbyMgr::RemoveProcess(NetProcess*& process)
{
    if (!process) return;
    GetNetManager().UnregisterNetProcess(process);
    process = nullptr;
}

bool CNetLobbyMgr::IsSettingUpHost() const
{
    return m_bRunning && !m_bJoinerHandlers && !Session().HasState(2);
}

bool CNetLobbyMgr::Start()
{
    if (m_bRunning) return true;
    m_bRunning = true;
    if (!m_pLobbyProcess)
        m_pLobbyProcess = GetNetManager().RegisterNetProcess(LobbyProcessFn, this, kProcessPriority);
    // Both sides use these two messages, so they belong to neither the host set nor the joiner
    // set.
    RegisterOne(kMsgReady, OnReady, 0);
    RegisterOne(kMsgGameDesc, OnGameDescription, 3);
    return true;
}

// With freeSave false the buffered save outlives the lobby, so ApplyReceivedSave can still read it
// afterwards.
void CNetLobbyMgr::Reset(bool freeSave)
{
    if (!m_bRunning)
    {
        // A connection made without Start still lets go of the module's handlers.
        UnregisterHostSide();
        UnregisterJoinerSide();
        UnregisterSave();
        RemoveProcess(m_pJoinTimeout);
        if (freeSave) FreeResultBuffer();
        return;
    }
    ClearGames();
    m_bRunning = false;
    UnregisterAll();
    UnregisterSave();
    RemoveProcess(m_pSaveSender);
    if (freeSave) FreeResultBuffer();
}

// Leaves the save handlers, the save sender and m_bRunning alone; Reset deals with those. The
// event callback is cleared as well, so PostEvent reaches nobody until SetEventCallback is called
// again.
void CNetLobbyMgr::UnregisterAll()
{
    UnregisterHostSide();
    UnregisterJoinerSide();
    UnregisterOne(kMsgReady);
    UnregisterOne(kMsgGameDesc);
    RemoveProcess(m_pLobbyProcess);
    RemoveProcess(m_pRenegotiateProcess);
    RemoveProcess(m_pJoinTimeout);
    ClearGames();
    GetSessionProperties().CloseHostedLobby();
    m_pEvent = nullptr;
    m_pEventContext = nullptr;
}

// Ends the current session but not the lobby: m_bRunning, the lobby process and the ready and game
// description handlers stay, so another game can be hosted or joined without Start. It does
// nothing when the lobby is not running.
void CNetLobbyMgr::Stop()
{
    if (!m_bRunning) return;
    CNetPlayManager& session = Session();
    if (CNetPlayer* local = session.GetLocalPlayer(true)) session.DropPlayer(local, 0, 0, 0, false);
    FreeResultBuffer();
    session.GetGameDesc().Reset();
    session.SetNameA(session.GetLocalNameBlock().m_szName);
    ClearGames();
    m_uAttempts = 0;
    UnregisterHostSide();
    UnregisterJoinerSide();
    UnregisterSave();
    RemoveProcess(m_pJoinTimeout);
    // No host any more: FromHostNode now turns away whatever still arrives, and the cleared save
    // flags make OnSaveData refuse late chunks.
    m_uHostNode = UINT32_MAX;
    m_bSaveHeader = m_bSaveAnswered = false;
    if (CNetModule* module = session.GetModule()) module->RemoveAllNodes();
    CMenuMain::CancelJoinStart();
}

void CNetLobbyMgr::ResetSearch(bool keepPlayers)
{
    if (!m_bRunning) return;
    if (!keepPlayers) Session().CloseHostedSession();
    GetSessionProperties().RequestLeave();
    UnregisterHostSide();
}

void CNetLobbyMgr::Shutdown()
{
    RemoveProcess(m_pRenegotiateProcess);
    ClearGames();
}

// The local player's controller becomes the primary one, and the menus follow it.
void CNetLobbyMgr::ClaimController(int32_t id)
{
    CInput& input = GetInput();
    const int32_t slot = input.AssignController(id, true, -1);
    GetMultiplayer().ReleaseControllers(true);
    if (slot >= 0) GetMultiplayer().AssignControllers(slot);
    GetMenuMgr().SetMenuController(input.GetPrimaryController());
    GetMultiplayer().UpdatePlayerSlots();
    // A negative slot is stored too. HostGame and ConnectToSession test for it before they reuse
    // the slot.
    if (CNetPlayer* local = Session().FindPlayer(id)) local->SetGameSlot(slot);
}

bool CNetLobbyMgr::HostGame()
{
    CNetPlayManager& session = Session();
    CNetGameDesc& desc = session.GetGameDesc();
    if (desc.m_uSubGameType == 1) desc.m_uGameType = 4;
    GetSessionProperties().Host(desc);
    RegisterHostSide();
    session.SetHost(true);
    const CNetPlayer* previous = session.GetLocalPlayer(true);
    // The slot has to be read before RemoveAllPlayers, which takes the previous local player away.
    const int32_t slot = previous ? previous->GetGameSlot() : -1;
    session.RemoveAllPlayers(false);
    if (slot >= 0)
    {
        GetMenuMgr().SetMenuController(slot);
        GetInput().SetPrimaryController(slot);
        GetMultiplayer().UpdatePlayerSlots();
    }
    // The host takes id 0. On failure the function returns false with the host handlers registered
    // and the session already marked as host.
    CNetPlayer* local = session.AddPlayer(0);
    if (!local) return false;
    GetProfileInfo().DestroyAll();
    local->SetNameBlock(&session.GetLocalNameBlock());
    local->SetFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost | CNetPlayer::kFlagReady);
    local->SetInGame(true);
    local->SetContentWord(7);
    ClaimController(0);
    GetCommand().Queue("openmenu host");
    return true;
}

// "setuphost" starts here before HostGame.
void CNetLobbyMgr::ResetHostSettings()
{
    CNetGameDesc& desc = Session().GetGameDesc();
    desc.m_uLobbyId = 0;
    desc.m_uRankingKey = 0;
    desc.m_uAnswer = 0;
    desc.m_uValid = 1;
    desc.m_uHostAddress = 0;
    desc.m_uHostPort = 0;
    desc.m_uPlayerCount = 0;
    desc.m_iPlayerLimit = CNetPlayManager::kMaxPlayers;
    desc.m_iWantedPlayers = CNetPlayManager::kMaxPlayers;
    // The flag is set only for a buffered save that is not kind 5, matching SetSaveGame.
    // OnJoinRequest reads it when it decides on a refusal.
    desc.m_uSavedGame = HasResultBuffer() && !m_bKind5 ? 1 : 0;
    // Values left over from earlier use are brought into range: a game type of 3 becomes 1, and a
    // difficulty of 5 becomes 1.
    if (desc.m_uGameType != 1 && desc.m_uGameType != 2 && desc.m_uGameType != 4) desc.m_uGameType = 1;
    if (desc.m_uDifficulty > 2) desc.m_uDifficulty = 1;
}

bool CNetLobbyMgr::ConnectToSession(const CNetGameDesc& desc)
{
    CNetPlayManager& session = Session();
    const CNetPlayer* previous = session.GetLocalPlayer(true);
    // As in HostGame, the controller slot is saved before the players are removed.
    const int32_t slot = previous ? previous->GetGameSlot() : -1;
    session.RemoveAllPlayers(false);
    if (slot >= 0)
    {
        GetMenuMgr().SetMenuController(slot);
        GetInput().SetPrimaryController(slot);
        GetMultiplayer().UpdatePlayerSlots();
    }
    session.GetGameDesc().Copy(desc);
    GetGameObject().SetCoopMode(desc.m_uSubGameType != 0);
    RegisterJoinerSide();
    RegisterOne(kMsgSaveHeader, OnSaveData, 0);
    RegisterOne(kMsgSaveChunk, OnSaveData, 0);
    // Set before the request goes out, so that the answers find this machine in the joiner's role.
    session.SetHost(false);
    return ConnectToHost(desc.m_uHostAddress, desc.m_uHostPort);
}

bool CNetLobbyMgr::ConnectToHost(NetAddress address, uint16_t port)
{
    CNetModule* module = Session().GetModule();
    if (!module) return false;
    CNetNode* node = module->FindNodeByAddress(address, port);
    // An accepted node means that a connection to this address already exists or is under way, so
    // a second attempt is refused. A known node that is not accepted is reused instead of adding a
    // duplicate.
    if (node && node->IsAccepted()) return false;
    if (node)
        node->SetAccepted(true);
    else
        node = module->AddNode(address, port, false, true);
    if (!node) return false;
    m_uHostNode = node->GetId();
    uint8_t payload[12];
    PutU32(payload, kVersion);
    // OnJoinRequest compares the byte at offset 4 with 1 when the host runs a saved game. The zero
    // sent here never triggers that refusal.
    PutU32(payload + 4, 0);
    PutU32(payload + 8, 1);
    Session().SendToPlayer(node->GetId(), MakeNetMessage(kMsgJoinRequest, payload, 12), 0);
    if (!m_pJoinTimeout)
        m_pJoinTimeout = GetNetManager().RegisterNetProcess(JoinTimeoutFn, this, kProcessPriority);
    // Each successful call renews the deadline, also when the timeout process is already running
    // from an earlier attempt.
    m_fJoinDeadline = Seconds() + kJoinSeconds;
    return true;
}

// Host: a join request. Unaccepted senders reach it; only members of the hosted lobby
// whose tickets were accepted are let in.
uint32_t CNetLobbyMgr::OnJoinRequest(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    CNetPlayManager& session = self.Session();
    if (!args.m_pNode || !args.m_pData || args.m_uSize < 12) return kHandlerDone;
    const uint32_t node = args.m_pNode->GetId();
    // The first failing test decides the answer: version, then saved game, then membership. The
    // version comes first because the rest of the payload is read only once both sides agree on
    // it.
    uint8_t refusal = 0;
    if (GetU32(args.m_pData) != kVersion)
        refusal = kMsgBadVersion;
    else if (args.m_pData[4] == 1 && session.GetGameDesc().m_uSavedGame != 0)
        refusal = kMsgSavedGameRunning;
    else if (!(self.m_pAdmission ? self.m_pAdmission : DefaultAdmission)(args.m_pNode->GetAddress()))
        refusal = kMsgNotMember;
    if (refusal != 0)
    {
        session.SendToPlayer(node, MakeNetMessage(refusal, nullptr, 0), 2);
        // The sweep removes the node.
        args.m_pNode->SetAccepted(false);
        return kHandlerDone;
    }
    // Marked before the reply is sent, because the joiner answers with its name block and that
    // handler is registered without the mask for unaccepted senders.
    args.m_pNode->SetAccepted(true);
    uint8_t payload[12] = {};
    session.SendToPlayer(node, MakeNetMessage(kMsgJoinAccepted, payload, 12), 2);
    return kHandlerPass;
}

// Joiner: the host accepted; the name block goes back.
uint32_t CNetLobbyMgr::OnJoinAccepted(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!self.FromHostNode(args)) return kHandlerDone;
    CNetPlayManager& session = self.Session();
    SNetNameBlock block = session.GetLocalNameBlock();
    const int32_t player = GetInput().GetPlayerForController(GetMultiplayer().GetPrimaryController());
    const uint64_t user = GetProfileInfo().GetUserId(player);
    // The profile's user id replaces the one in the block only when there is one. This changes the
    // local copy, not the session's own block.
    if (user != 0) block.m_uUserId = user;
    args.m_pNode->SetAccepted(true);
    session.SendToPlayer(
        args.m_pNode->GetId(),
        MakeNetMessage(kMsgPlayerBlock, reinterpret_cast<const uint8_t*>(&block), sizeof(block)), 0);
    return kHandlerPass;
}

// Host: a joiner's name block; one player per node.
uint32_t CNetLobbyMgr::OnPlayerBlock(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    CNetPlayManager& session = self.Session();
    // The size must match exactly, since the whole block is copied out of the payload below.
    if (!args.m_pNode || !args.m_pData || args.m_uSize != kNameBlockSize) return kHandlerDone;
    if (session.FindPlayerByNode(args.m_pNode)) return kHandlerDone;
    CNetPlayer* player = session.AddPlayer(-1);
    if (!player) return kHandlerDone;
    SNetNameBlock block;
    std::memcpy(&block, args.m_pData, sizeof(block));
    // The name came over the network and may fill the array without a terminator. It is used as a
    // string when the profile is set.
    block.m_szName[sizeof(block.m_szName) - 1] = '\0';
    player->SetNode(args.m_pNode);
    player->SetNameBlock(&block);
    // The player exists but is not in the game yet. AdmitPlayer sets that once the joiner has
    // confirmed its own set-up.
    player->SetFlags(CNetPlayer::kFlagLobby);
    GetProfileInfo().SetRemoteProfile(player->GetId(), block.m_uUserId, block.m_szName, 0);
    player->SetGameSlot(GetInput().AssignController(player->GetId(), false, -1));
    // Layout: player id at 0, port at 4, user id at 8. OnJoinConfirmed reads the id and the port
    // from the same offsets.
    uint8_t payload[16] = {};
    PutU32(payload, uint32_t(player->GetId()));
    PutU16(payload + 4, player->GetPort());
    PutU64(payload + 8, block.m_uUserId);
    session.SendToPlayer(args.m_pNode->GetId(), MakeNetMessage(kMsgJoinConfirmed, payload, 16), 0);
    self.PostEvent(kEventPlayerAdded, nullptr);
    return kHandlerPass;
}

// Joiner: admitted with an id.
uint32_t CNetLobbyMgr::OnJoinConfirmed(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    CNetPlayManager& session = self.Session();
    if (!self.FromHostNode(args) || !args.m_pData || args.m_uSize < 16) return kHandlerDone;
    // ConnectToSession removed the old players, so an existing local player means that an earlier
    // confirmation was already handled.
    if (session.GetLocalPlayer(true)) return kHandlerDone;
    const uint32_t id = GetU32(args.m_pData);
    // Tested while unsigned: 0xFFFFFFFF is refused here and does not become -1, the value
    // OnPlayerBlock passes to AddPlayer to get a new id.
    if (id >= uint32_t(CNetPlayManager::kMaxPlayers)) return kHandlerDone;
    CNetPlayer* local = session.AddPlayer(int32_t(id));
    if (!local) return kHandlerDone;
    local->SetNameBlock(&session.GetLocalNameBlock());
    local->SetFlags(CNetPlayer::kFlagLocal);
    local->SetPort(GetU16(args.m_pData + 4));
    local->SetContentWord(7);
    local->SetInGame(true);
    GetProfileInfo().DestroyAll();
    self.ClaimController(int32_t(id));
    session.RegisterStartGameHandler();
    self.PostEvent(kEventPlayerAdded, nullptr);
    self.PostEvent(kEventJoinAccepted, nullptr);
    // Layout: player id at 0, the option mark in byte 5, the content word at 8. The host turns
    // byte 5 into kFlag128.
    uint8_t payload[12] = {};
    PutU32(payload, id);
    payload[5] = session.HasOptions(1u << 16) ? 1 : 0;
    PutU32(payload + 8, 7);
    session.SendToPlayer(args.m_pNode->GetId(), MakeNetMessage(kMsgJoinerReady, payload, 12), 0);
    // The timeout ends only here, so a join that stalls at any earlier step still runs into
    // JoinTimeout.
    self.RemoveProcess(self.m_pJoinTimeout);
    return kHandlerPass;
}

// Host: the joiner is set up; it acts on the sender's own player only.
uint32_t CNetLobbyMgr::OnJoinerReady(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    CNetPlayer* player = self.Session().FindPlayerByNode(args.m_pNode);
    if (!player || !args.m_pData || args.m_uSize < 12) return kHandlerDone;
    // The id must be the sender's own. The in-game test makes a repeated message harmless, as
    // AdmitPlayer would otherwise send all the records again.
    if (GetU32(args.m_pData) != uint32_t(player->GetId()) || player->IsInGame()) return kHandlerDone;
    if (args.m_pData[5] != 0)
        player->AddFlags(CNetPlayer::kFlag128);
    else
        player->ClearFlags(CNetPlayer::kFlag128);
    self.AdmitPlayer(*player);
    return kHandlerPass;
}

// Writes the fixed record that OnPlayerRecord reads: name block at 0, id 72, port 76, user id 80,
// flags 88, node address 96, node port 104, ready 112, content word 116. Both functions must
// change together. The memset keeps the gaps, and the node fields when they are not filled, at
// zero.
void CNetLobbyMgr::FillRecord(uint8_t* out, const CNetPlayer& player, bool withNode) const
{
    std::memset(out, 0, kPlayerRecordSize);
    std::memcpy(out, &player.GetName(), sizeof(SNetNameBlock));
    PutU32(out + 72, uint32_t(player.GetId()));
    PutU16(out + 76, player.GetPort());
    PutU64(out + 80, GetProfileInfo().GetUserId(player.GetId()));
    // A player local to the sender is not local to the receiver, so this flag never travels.
    // OnPlayerRecord strips it again on arrival.
    PutU32(out + 88, player.GetFlags() & ~CNetPlayer::kFlagLocal);
    if (withNode && player.GetNode())
    {
        PutU64(out + 96, player.GetNode()->GetAddress());
        PutU16(out + 104, player.GetNode()->GetPort());
    }
    PutU32(out + 112, player.IsReady() ? 1 : 0);
    PutU32(out + 116, player.GetContentWord());
}

// Introduces the newcomer both ways: its record goes out to the session's players, then the record
// of each player already in the game is sent to it. Being marked in game last, it is among the
// players sent to whoever is admitted next.
void CNetLobbyMgr::AdmitPlayer(CNetPlayer& player)
{
    CNetPlayManager& session = Session();
    uint8_t record[kPlayerRecordSize];
    FillRecord(record, player, true);
    session.SendToPlayers(MakeNetMessage(kMsgPlayerRecord, record, kPlayerRecordSize), player.GetId(), true, 0,
                          true);
    CNetNode* node = player.GetNode();
    const CNetPlayer* primary = session.GetLocalPlayer(true);
    for (const CLinkedNode<CNetPlayer>* it = session.GetPlayerList().Head(); it && node; it = it->Next())
    {
        CNetPlayer* other = it->Get();
        if (other == &player)
        {
            // The newcomer needs no pairing with itself or with this machine. For id 2 and a local
            // id 0 the cleared bits are 4 and 1.
            const uint32_t clear = PlayerBit(player.GetId()) | (primary ? PlayerBit(primary->GetId()) : 0u);
            SetPairingMask(player, player.GetName().m_uPairingMask & ~clear);
            continue;
        }
        // A player still in the handshake is skipped. When its own turn comes, this loop finds the
        // present newcomer in the game and introduces the two then.
        if (!other->IsInGame()) continue;
        // The host's record carries no node address, because the receiver uses the node on which
        // the message arrived.
        FillRecord(record, *other, !other->IsHost());
        session.SendToPlayer(node->GetId(), MakeNetMessage(kMsgPlayerRecord, record, kPlayerRecordSize), 0);
        // The pairing masks: which players each joiner has been told of besides the host.
        if (other->IsHost())
            SetPairingMask(*other, 0);
        else
        {
            // Both masks are updated as a pair: for players 2 and 1, player 2 gains bit value 2
            // and player 1 gains 4.
            SetPairingMask(player, player.GetName().m_uPairingMask | PlayerBit(other->GetId()));
            SetPairingMask(*other, other->GetName().m_uPairingMask | PlayerBit(player.GetId()));
        }
    }
    player.SetInGame(true);
}

// Everyone but the host: another player of the game.
uint32_t CNetLobbyMgr::OnPlayerRecord(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    CNetPlayManager& session = self.Session();
    if (!self.FromHostNode(args) || !args.m_pData || args.m_uSize != kPlayerRecordSize) return kHandlerDone;
    const uint8_t* in = args.m_pData;
    const uint32_t id = GetU32(in + 72);
    // A record for an id already present is ignored, so an existing player is never overwritten.
    if (id >= uint32_t(CNetPlayManager::kMaxPlayers) || session.FindPlayer(int32_t(id))) return kHandlerDone;
    const uint32_t flags = GetU32(in + 88) & ~CNetPlayer::kFlagLocal;
    const bool host = (flags & CNetPlayer::kFlagHost) != 0;
    CNetPlayer* player = nullptr;
    if (host)
    {
        // Only one player may sit on the host's node, so a second record claiming to be the host
        // is refused.
        if (session.FindPlayerByNode(args.m_pNode)) return kHandlerDone;
        player = session.AddPlayer(int32_t(id));
        if (player) player->SetNode(args.m_pNode);
    }
    else
        player = session.AddPlayerWithNode(int32_t(id), GetU64(in + 96), GetU16(in + 104), true);
    if (!player) return kHandlerDone;
    SNetNameBlock block;
    std::memcpy(&block, in, sizeof(block));
    block.m_szName[sizeof(block.m_szName) - 1] = '\0';
    player->SetFlags(flags | (host ? CNetPlayer::kFlagLobby : 0));
    player->SetNameBlock(&block);
    player->SetReady(GetU32(in + 112) != 0);
    player->SetContentWord(GetU32(in + 116));
    player->SetPort(GetU16(in + 76));
    player->SetGameSlot(GetInput().AssignController(int32_t(id), false, -1));
    player->SetInGame(true);
    GetProfileInfo().SetRemoteProfile(int32_t(id), GetU64(in + 80), block.m_szName, 0);
    session.SetTimeout(25.0f, true);
    self.PostEvent(kEventPlayerAdded, nullptr);
    return kHandlerPass;
}

// Joiner: the host refused. The nodes are gone afterwards.
uint32_t CNetLobbyMgr::OnJoinRefused(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!self.FromHostNode(args)) return kHandlerDone;
    // Kept before Stop, which removes the nodes; the text below still depends on which refusal
    // came.
    const uint8_t id = args.m_uId;
    self.PostEvent(kEventJoinRefused, nullptr);
    self.Stop();
    const char* text = id == kMsgBadVersion         ? "INCOMPATIBLE VERSION!"
                       : id == kMsgSavedGameRunning ? GetStringText(4177)
                                                    : nullptr;
    // A refusal for not being a member has no text, so neither the popup nor the closing of the
    // menu happens for it.
    if (text)
    {
        GetPopupDialog().ShowTimed(text, -1.0f, 0, true);
        GetMenuMgr().CloseMenu(nullptr, "");
    }
    // Tells the dispatcher that the session ended inside the handler, as Stop has removed the node
    // this message came from.
    return kHandlerEndedSession;
}

uint32_t CNetLobbyMgr::OnLobbyClosed(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!self.FromHostNode(args)) return kHandlerDone;
    self.PostEvent(kEventLobbyClosed, nullptr);
    // Every field becomes zero, including the host address and the player limits, so the
    // description no longer counts as valid.
    std::memset(static_cast<void*>(&self.Session().GetGameDesc()), 0, sizeof(CNetGameDesc));
    return kHandlerPass;
}

// A ready mark of the sender's own player.
uint32_t CNetLobbyMgr::OnReady(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    CNetPlayer* player = self.Session().FindPlayerByNode(args.m_pNode);
    if (!player || !args.m_pData || args.m_uSize < 8) return kHandlerDone;
    if (GetU32(args.m_pData) != uint32_t(player->GetId())) return kHandlerDone;
    player->SetReady(args.m_pData[4] != 0);
    self.PostEvent(kEventReady, nullptr);
    return kHandlerPass;
}

// Takes the first free slot and appends its number to m_aiOrder, which GetGame uses to turn a list
// position into a slot. The first game gets slot 0 at position 0. Slots do not move and are
// released together by ClearGames, so the returned pointer keeps naming the same game until then.
// Null means that the list is full.
CNetGameDesc* CNetLobbyMgr::NewGame()
{
    if (m_iGameCount >= kMaxGames) return nullptr;
    for (int32_t i = 0; i < kMaxGames; ++i)
        if (!m_abGameUsed[i])
        {
            m_abGameUsed[i] = true;
            m_aiOrder[m_iGameCount++] = i;
            m_aGames[i] = InitSessionInfo();
            return &m_aGames[i];
        }
    return nullptr;
}

const CNetGameDesc* CNetLobbyMgr::GetGame(int32_t index) const
{
    return index >= 0 && index < m_iGameCount ? &m_aGames[m_aiOrder[index]] : nullptr;
}

void CNetLobbyMgr::ClearGames()
{
    for (bool& used : m_abGameUsed)
        used = false;
    m_iGameCount = 0;
}

// Adds to the games already listed and does not clear them. Invalid results are skipped, and the
// loop ends when the list is full. The event is posted even for null or empty results, with the
// last listed game or null as its data.
void CNetLobbyMgr::DeliverSearchResults(const CNetGameDesc* results, int32_t count)
{
    for (int32_t i = 0; results && i < count; ++i)
    {
        if (!results[i].m_uValid) continue;
        CNetGameDesc* game = NewGame();
        if (!game) break;
        game->Copy(results[i]);
    }
    PostEvent(kEventGamesChanged, m_iGameCount > 0 ? GetGame(m_iGameCount - 1) : nullptr);
}

uint32_t CNetLobbyMgr::OnGameDescription(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!args.m_pNode || !args.m_pData || args.m_uSize != kGameDescMsgSize) return kHandlerDone;
    CNetGameDesc* game = self.NewGame();
    if (!game) return kHandlerDone;
    CNetGameDesc received;
    std::memcpy(static_cast<void*>(&received), args.m_pData, sizeof(received));
    game->Copy(received);
    // The address is taken from the sending node and replaces whatever the description claims, so
    // joining goes to the machine that answered.
    game->m_uHostAddress = args.m_pNode->GetAddress();
    game->m_uHostPort = args.m_pNode->GetPort();
    self.PostEvent(kEventGamesChanged, game);
    return kHandlerPass;
}

uint32_t CNetLobbyMgr::OnGameQuery(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!args.m_pNode || !args.m_pData || args.m_uSize != kNameBlockSize) return kHandlerDone;
    uint8_t payload[kGameDescMsgSize];
    // A copy, so marking it as an answer leaves the session's own description unchanged.
    CNetGameDesc desc = self.Session().GetGameDesc();
    desc.m_uAnswer = 1;
    std::memcpy(payload, &desc, sizeof(desc));
    // The asker's name block is echoed behind the description, so kGameDescMsgSize must cover both
    // parts. The reply goes straight to the address, since the asker need not be a player.
    std::memcpy(payload + sizeof(desc), args.m_pData, kNameBlockSize);
    self.Session().SendDirect(args.m_pNode->GetAddress(), args.m_pNode->GetPort(),
                              MakeNetMessage(kMsgGameDesc, payload, kGameDescMsgSize, false));
    return kHandlerDone;
}

uint32_t CNetLobbyMgr::OnLobbyMessage(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!self.FromHostNode(args) || !args.m_pData || args.m_uSize == 0) return kHandlerDone;
    self.PostEvent(kEventLobbyMessage, args.m_pData);
    return kHandlerPass;
}

uint32_t CNetLobbyMgr::OnPairingReset(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    // The pairing never starts in this program, so there is nothing to clear.
    return Self(handler).FromHostNode(args) ? kHandlerPass : kHandlerDone;
}

void CNetLobbyMgr::SetGameType(uint32_t type)
{
    // Zero stands for the default type, so the filter itself never holds 0.
    m_uGameTypeFilter = type == 0 ? kDefaultGameType : type;
    m_bSearchDirty = true;
}

void CNetLobbyMgr::SetDifficulty(uint32_t difficulty)
{
    m_uDifficultyFilter = difficulty;
    m_bSearchDirty = true;
}

void CNetLobbyMgr::SetEventCallback(EventFn function, void* context)
{
    m_pEvent = function;
    m_pEventContext = context;
}

// Without a listener the result is 0. UnregisterAll removes the listener, so events after it go
// nowhere.
uint32_t CNetLobbyMgr::PostEvent(uint32_t event, const void* data)
{
    return m_pEvent ? m_pEvent(event, m_pEventContext, data) : 0;
}

void CNetLobbyMgr::SetLocalReady(uint8_t value)
{
    CNetPlayManager& session = Session();
    CNetPlayer* local = session.GetLocalPlayer(true);
    if (!local) return;
    // Applied here directly, because OnReady handles only marks that arrive from a node. The
    // payload matches it: player id at 0, value in byte 4.
    local->SetReady(value != 0);
    uint8_t payload[8] = {};
    PutU32(payload, uint32_t(local->GetId()));
    payload[4] = value;
    session.SendToPlayers(MakeNetMessage(kMsgReady, payload, 8), -1, false, 0, true);
}

// Saved-game transfer -------------------------------------------------------------------

void CNetLobbyMgr::SetSaveGame(const uint8_t* data, int32_t size, bool kind5)
{
    std::memset(m_auSave, 0, sizeof(m_auSave));
    // A longer save is cut at kSaveBytes and a shorter one keeps zeros behind it, because the
    // transfer always sends the full buffer. Null data still counts as having a save, made of
    // zeros.
    if (data && size > 0) std::memcpy(m_auSave, data, size_t(size < kSaveBytes ? size : kSaveBytes));
    m_bHaveSave = true;
    m_bKind5 = kind5;
    CNetGameDesc& desc = Session().GetGameDesc();
    if (!kind5) desc.m_uSavedGame = 1;
    desc.m_uHostAddress = GetNetManager().GetLocalAddress();
    desc.m_uHostPort = CNetPlayManager::kPort;
}

// Clears and fills only the first 64 bytes, so the guard byte at index 64 set by the constructor
// stays intact.
void CNetLobbyMgr::SetSaveName(const char* text)
{
    std::memset(m_szSaveName, 0, 64);
    strcpy_Safe(m_szSaveName, text ? text : "", 64);
}

// Only the marks are cleared. The buffer is a member and its bytes stay until the next header or
// SetSaveGame wipes them.
void CNetLobbyMgr::FreeResultBuffer()
{
    m_bHaveSave = false;
    m_bKind5 = false;
}

// Starts the transfer and returns true; SendSaveChunks then does the work call by call. With a
// single player there is nobody to send to, so the game starts at once and the result is false, as
// it also is without a save.
bool CNetLobbyMgr::SendSave()
{
    if (!m_bHaveSave) return false;
    CNetPlayManager& session = Session();
    if (session.GetPlayerCount() == 1)
    {
        StartSelectedGame();
        return false;
    }
    // Removes the join handlers before the transfer, so nobody new enters while the save is being
    // sent. It leaves the save messages alone.
    UnregisterAll();
    session.SetTimeout(10.0f, true);
    uint8_t header[12] = {};
    PutU32(header, GetGameObject().GetDifficulty());
    // The step through int8_t extends the sign: 1 is sent as 1, but a byte of 0xFF as 0xFFFFFFFF.
    PutU32(header + 4, uint32_t(int32_t(int8_t(session.GetGameDesc().m_uSubGameType))));
    header[8] = m_bKind5 ? 1 : 0;
    header[9] = session.GetGameDesc().m_uGameType;
    session.SendToPlayers(MakeNetMessage(kMsgSaveHeader, header, 12), -1, false, 0, true);
    for (int32_t& cursor : m_aiCursor)
        cursor = 0;
    // Only this machine starts out with the save. The others are marked when their answer reaches
    // OnSaveAck, and the start waits for all of them.
    for (const CLinkedNode<CNetPlayer>* it = session.GetPlayerList().Head(); it; it = it->Next())
        it->Get()->SetHasSave(it->Get()->IsLocal());
    RegisterOne(kMsgSaveAckJ, OnSaveAck, 0);
    RegisterOne(kMsgSaveAck, OnSaveAck, 0);
    if (!m_pSaveSender)
        m_pSaveSender = GetNetManager().RegisterNetProcess(SaveSenderFn, this, kProcessPriority);
    return true;
}

bool CNetLobbyMgr::EveryoneHasSave()
{
    for (const CLinkedNode<CNetPlayer>* it = Session().GetPlayerList().Head(); it; it = it->Next())
        if (!it->Get()->HasSave()) return false;
    return true;
}

void CNetLobbyMgr::SendStartGame()
{
    CNetPlayManager& session = Session();
    uint8_t payload[12] = {};
    PutU32(payload, GetGameObject().GetDifficulty());
    PutU32(payload + 4, uint32_t(int32_t(int8_t(session.GetGameDesc().m_uSubGameType))));
    payload[9] = session.GetGameDesc().m_uGameType;
    session.SendToPlayers(MakeNetMessage(CNetPlayManager::kMsgStartGame, payload, 12), -1, false, 2, true);
    // Removed before the start, because SendSaveChunks would otherwise find everyone ready again
    // and OnSaveAck uses this pointer to tell that a transfer is running.
    RemoveProcess(m_pSaveSender);
    // Gives the start message time to leave before this machine goes into the game.
    GetNetManager().FlushFor(1.0f);
    StartSelectedGame();
}

void CNetLobbyMgr::SendSaveChunks()
{
    CNetPlayManager& session = Session();
    for (const CLinkedNode<CNetPlayer>* it = session.GetPlayerList().Head(); it; it = it->Next())
    {
        CNetPlayer* player = it->Get();
        CNetNode* node = player->GetNode();
        const int32_t id = player->GetId();
        // Besides skipping the host and local players, this keeps the id inside m_aiCursor.
        if (player->IsHost() || player->IsLocal() || !node || id < 0 || id >= CNetPlayManager::kMaxPlayers)
            continue;
        // Chunks still queued count against the limit, so a slow link is not flooded: with a limit
        // of 4 and 3 queued, one more goes out. A count above the limit gives a negative room and
        // sends nothing.
        int32_t room = kChunksPerFrame - int32_t(node->CountQueued(kMsgSaveChunk));
        while (room-- > 0 && m_aiCursor[id] < kSaveBytes)
        {
            const int32_t left = kSaveBytes - m_aiCursor[id];
            const uint16_t size = uint16_t(left < kChunkBytes ? left : kChunkBytes);
            if (!session.SendToPlayer(node->GetId(),
                                      MakeNetMessage(kMsgSaveChunk, m_auSave + m_aiCursor[id], size), 0))
                break;
            // The cursor moves only after a successful send, so a chunk that failed is tried again
            // on the next call.
            m_aiCursor[id] += size;
        }
    }
    if (EveryoneHasSave()) SendStartGame();
}

// Joiner: the header and chunks of the host's saved game.
uint32_t CNetLobbyMgr::OnSaveData(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (!self.FromHostNode(args) || !args.m_pData) return kHandlerDone;
    if (args.m_uId == kMsgSaveHeader)
    {
        if (args.m_uSize < 12) return kHandlerDone;
        self.m_iChunkCount = 0;
        self.PostEvent(kEventSaveHeader, nullptr);
        // Clears the marks of any earlier save before the header sets them anew, so a new header
        // restarts the transfer from chunk 0.
        self.FreeResultBuffer();
        std::memset(self.m_auSave, 0, sizeof(self.m_auSave));
        self.m_bHaveSave = true;
        self.m_bSaveHeader = true;
        self.m_bSaveAnswered = false;
        uint32_t difficulty = GetU32(args.m_pData);
        // A value from the message above 2 is cut to 2 before it reaches the game.
        if (difficulty > 2) difficulty = 2;
        GetGameObject().SetDifficulty(difficulty);
        self.m_bKind5 = args.m_pData[8] != 0;
        GetGameObject().SetCoopMode(GetU32(args.m_pData + 4) != 0);
        return kHandlerPass;
    }
    // Chunks only between a header and the answer, and never past the buffer.
    if (!self.m_bSaveHeader || self.m_bSaveAnswered) return kHandlerDone;
    // Chunks carry no offset, so their position comes from how many arrived: the third goes to 2 *
    // kChunkBytes. This holds only if they arrive in order and all but the last are full.
    const int32_t at = self.m_iChunkCount * kChunkBytes;
    if (args.m_uSize == 0 || args.m_uSize > kChunkBytes || at + int32_t(args.m_uSize) > kSaveBytes)
        return kHandlerDone;
    std::memcpy(self.m_auSave + at, args.m_pData, args.m_uSize);
    ++self.m_iChunkCount;
    // The buffer is full, so the answer is sent once; the mark makes any further chunk be refused
    // until a new header.
    if (at + int32_t(args.m_uSize) >= kSaveBytes)
    {
        self.m_bSaveAnswered = true;
        self.Session().SendToPlayer(args.m_pNode->GetId(), MakeNetMessage(kMsgSaveAck, nullptr, 0), 0);
    }
    return kHandlerPass;
}

uint32_t CNetLobbyMgr::OnSaveAck(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetLobbyMgr& self = Self(handler);
    if (args.m_uId == kMsgSaveAckJ) return kHandlerPass;
    CNetPlayer* player = self.Session().FindPlayerByNode(args.m_pNode);
    if (!player) return kHandlerDone;
    player->SetHasSave(true);
    // The pointer is null once the start has been sent, so a late answer cannot start the game
    // twice.
    if (self.m_pSaveSender && self.EveryoneHasSave()) self.SendStartGame();
    return kHandlerPass;
}

bool CNetLobbyMgr::ApplyReceivedSave()
{
    if (!m_bHaveSave) return false;
    CNetPlayManager& session = Session();
    if (!m_bKind5) session.SetSessionState(1);
    // The received bytes come from another machine: the reader checks every size and
    // marker and refuses a damaged stream.
    CSaveGameStream stream;
    stream.BeginRead(m_auSave, kSaveBytes);
    // Kind 5 reads with mode 1, otherwise the host uses 0 and a joiner 2. This must come before
    // FreeResultBuffer, which clears the kind.
    const int32_t mode = m_bKind5 ? 1 : (session.IsHost() ? 0 : 2);
    const bool read = GetGameObject().ReadSaveGame(stream, mode, true);
    // Released whether or not the read succeeded, so a second call returns false until another
    // save arrives.
    FreeResultBuffer();
    return read;
}

// Processes -----------------------------------------------------------------------------

void CNetLobbyMgr::LobbyProcessFn(void* context)
{
    static_cast<CNetLobbyMgr*>(context)->LobbyProcess();
}

void CNetLobbyMgr::JoinTimeoutFn(void* context)
{
    static_cast<CNetLobbyMgr*>(context)->JoinTimeout();
}

void CNetLobbyMgr::SaveSenderFn(void* context)
{
    static_cast<CNetLobbyMgr*>(context)->SendSaveChunks();
}

void CNetLobbyMgr::RenegotiateFn(void* context)
{
    CNetLobbyMgr& self = *static_cast<CNetLobbyMgr*>(context);
    const float now = GetClock().GetSeconds(true);
    if (now - self.m_fRenegotiateTimer >= 10.0f) self.m_fRenegotiateTimer = now;
}

// Watches two times, where 0 means off. When the deadline passes, the attempt is counted and a
// retry is set 5 seconds later: at 100.2 the first miss sets 105.2. The second miss sets none, and
// from then on the function returns at once.
void CNetLobbyMgr::LobbyProcess()
{
    if (m_uAttempts >= 2) return;
    const float now = Seconds();
    if (m_fRetryTime > 0.0f && now >= m_fRetryTime) m_fRetryTime = 0.0f;
    if (m_fRenegotiateDeadline > 0.0f && now >= m_fRenegotiateDeadline)
    {
        m_fRenegotiateDeadline = 0.0f;
        ++m_uAttempts;
        if (m_uAttempts < 2) m_fRetryTime = now + 5.0f;
    }
}

void CNetLobbyMgr::JoinTimeout()
{
    if (Seconds() <= m_fJoinDeadline) return;
    // Removed here as well as in Stop, because Stop returns early if the lobby was never started
    // and the timeout would then fire on every call.
    RemoveProcess(m_pJoinTimeout);
    GetPopupDialog().ShowTimed(GetStringText(4307), 1.0f, 1, true);
    Stop();
    GetMenuMgr().CloseMenu(nullptr, "");
}

void CNetLobbyMgr::StartTick()
{
    if (!m_pRenegotiateProcess)
        m_pRenegotiateProcess = GetNetManager().RegisterNetProcess(RenegotiateFn, this, kProcessPriority);
}

// With reconnect set, the attempt count starts over and the join is repeated. Otherwise one more
// attempt is counted, and a retry time 5 seconds ahead is set only for the first. Leaving goes
// through Stop, which also zeroes the count when the lobby runs, so that attempt counts as the
// first.
void CNetLobbyMgr::Renegotiate(bool reconnect, bool leave)
{
    if (leave)
    {
        Stop();
        StartTick();
    }
    if (reconnect)
    {
        m_uAttempts = 0;
        // A copy, because ConnectToSession writes to the session's own description while it reads
        // its argument.
        const CNetGameDesc desc = Session().GetGameDesc();
        ConnectToSession(desc);
        return;
    }
    ++m_uAttempts;
    m_fRetryTime = m_uAttempts < 2 ? Seconds() + 5.0f : 0.0f;
}
