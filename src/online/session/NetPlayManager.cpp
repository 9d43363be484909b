// The online session: start and end, the state bits, the player records and the sends.
#include "online/session/NetPlayManager.h"

#include <cstring>
#include <new>

#include "app/Client.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/Command.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/NetMenuManager.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/net/NetModule.h"
#include "online/net/NetNode.h"
#include "online/net/NetWaitState.h"
#include "online/session/ChecksumTracker.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "simulator/Simulator.h"
#include "ui/menus/UICommands.h"
#include "core/data/Strings.h"

namespace
{
// The grace deadline and the players' drop times are set from this reading and compared with it
// again. Silence on a link is measured against the module's own time, so the two must not be mixed
// when a deadline is added.
float Seconds()
{
    return GetClock().GetSeconds(false);
}

// The bytes go out in the machine's own order and GetU32 reads them back the same way, so both
// ends of a message must share that order. Copying also lets the target sit at any alignment.
void PutU32(uint8_t* out, uint32_t value)
{
    std::memcpy(out, &value, 4);
}

// Reads four bytes without asking for a length. The message handlers here test the payload size
// before they call it, and a new caller has to do the same.
uint32_t GetU32(const uint8_t* in)
{
    uint32_t value = 0;
    std::memcpy(&value, in, 4);
    return value;
}

} // namespace

// Fills the first "%s" of a localized text with a name; every other "%" is kept as it
// stands, so a translated text cannot read arguments that were never given.
void FillNameText(char* out, int32_t size, const char* text, const char* name)
{
    if (!out || size <= 0) return;
    int32_t n = 0;
    bool filled = false;
    // One byte stays reserved for the terminator throughout. With size 8, text "Hi %s!" and name
    // "Robert", three characters are copied, then "Robe" brings n to 7 and both loops stop, which
    // leaves "Hi Robe".
    for (const char* c = text ? text : ""; *c && n < size - 1; ++c)
    {
        // Reading c[1] is within the text because c[0] is not the terminator. Once the name is in,
        // a second "%s" fails this test and is copied as plain characters.
        if (!filled && c[0] == '%' && c[1] == 's')
        {
            for (const char* v = name ? name : ""; *v && n < size - 1; ++v)
                out[n++] = *v;
            filled = true;
            // Steps onto the 's'; the loop's own increment then moves past it.
            ++c;
            continue;
        }
        out[n++] = *c;
    }
    out[n] = '\0';
}

// Players -------------------------------------------------------------------------------

void CNetPlayer::SetNode(CNetNode* node)
{
    // The record does not own the node. RemovePlayer hands it back to the module, and passing null
    // here leaves the earlier node's accepted mark as it was.
    m_pNode = node;
    if (node) node->SetAccepted(true);
}

// Copies the full size of the name block whatever it holds, so the caller must supply at least
// that many bytes. A null block keeps the present name.
void CNetPlayer::SetNameBlock(const void* block)
{
    if (!block) return;
    std::memcpy(&m_name, block, sizeof(m_name));
    // The block may fill the name to its last byte, so the terminator is forced.
    m_name.m_szName[sizeof(m_name.m_szName) - 1] = '\0';
}

void CNetPlayer::SetName(const char* name)
{
    strcpy_Safe(m_name.m_szName, name ? name : "", int32_t(sizeof(m_name.m_szName)));
}

void CNetPlayer::FormatWaitText(char* out, int32_t size) const
{
    char name[128];
    EscapeMenuName(m_name.m_szName, name, int32_t(sizeof(name)));
    FillNameText(out, size, GetStrings().Get(4353), name);
}

// The first two notices post the wait text and put the drop 60 seconds off. From the third on the
// delay is 3 seconds, or none for a local player. Notices at 100, 110 and 120 seconds give a
// remote player drop times of 160, 170 and 123. CheckConnections does the actual dropping.
void CNetPlayer::OnWaitNotice()
{
    ++m_uWaitNotices;
    const float now = Seconds();
    if (m_uWaitNotices < 3)
    {
        char text[256];
        FormatWaitText(text, int32_t(sizeof(text)));
        GetNetManager().PostTimedMessage(text, 15, 60.0f, true);
        m_fDropTime = now + 60.0f;
        return;
    }
    m_fDropTime = IsLocal() ? now : now + 3.0f;
}

void CNetPlayer::ClearWaitMessage()
{
    // Zero means that no drop is pending. The notice count is kept, so a player who has had two
    // notices still gets the short delay at the next one.
    m_fDropTime = 0.0f;
    // The same escaped form as the post, so a name the font escapes is cleared too.
    char text[256];
    FormatWaitText(text, int32_t(sizeof(text)));
    if (text[0]) GetNetManager().ClearTimedMessage(text);
}

// A player without a node yields 0, so a zero here does not prove a fast link.
float CNetPlayer::GetRoundTrip() const
{
    return m_pNode ? m_pNode->GetMeanRoundTrip() : 0.0f;
}

// Construction ------------------------------------------------------------------------

CNetPlayManager::CNetPlayManager()
{
    m_desc.m_uDifficulty = 1;
    m_desc.m_uGameType = 4;
}

// Players live in a fixed pool and were built with placement new, so each is destroyed by hand and
// not deleted. The first element is fetched anew each round because removal changes the list.
// Unlike RemovePlayer, this makes no calls to the other managers, which matters because the object
// is a function static and is destroyed at program exit.
CNetPlayManager::~CNetPlayManager()
{
    for (CNetPlayer* player = m_players.FirstElement(); player; player = m_players.FirstElement())
    {
        m_players.RemoveElement(player);
        // The byte offset into the pool divided by the record size gives the slot: a record that
        // starts two record sizes in is slot 2.
        const int32_t slot =
            int32_t(reinterpret_cast<unsigned char*>(player) - m_aPool[0]) / int32_t(sizeof(CNetPlayer));
        player->~CNetPlayer();
        if (slot >= 0 && slot < kMaxPlayers) m_abUsed[slot] = false;
    }
}

// Session --------------------------------------------------------------------------------

bool CNetPlayManager::StartSession()
{
    // Starting twice is not an error: the running session keeps its state, players and handlers.
    if (m_bActive) return true;
    CNetManager& core = GetNetManager();
    // The network core's per-frame work runs from here on.
    core.Init();
    core.Resume();
    core.SetSessionFlag(true);
    GetInput().SetOnlineMode(true);
    // EndSession can leave the module in place, and the next session then takes it over. The
    // ownership mark decides later whether the module is destroyed or merely let go.
    if (!m_pModule)
    {
        SNetModuleConfig config;
        strcpy_Safe(config.m_szName, "TXV Multiplay", int32_t(sizeof(config.m_szName)));
        config.m_localAddress = core.GetLocalAddress();
        config.m_uPort = kPort;
        m_pModule = core.CreateModule(config);
        m_bOwnModule = m_pModule != nullptr;
    }
    m_desc.m_iPlayerLimit = 4;
    m_bActive = true;
    // From here to the vote table, everything a former session may have left is put back,
    // including the cached player pointers, the lost link marks and the queued joins.
    m_uState = 0;
    m_pLocal = nullptr;
    m_pHost = nullptr;
    m_desc.m_szName[0] = '\0';
    m_bSyncRegistered = false;
    m_uSilenceVotes = 0;
    m_uLinksLost = 0;
    m_bRefresh = false;
    m_fTimeout = kTimeout;
    m_fGraceDeadline = 0.0f;
    m_fLostDeadline = Seconds() + kTimeout;
    // Registration has to follow the module's creation, because RegisterHandler returns null
    // without a module and the slot then stays empty.
    Register(kMsgDropNotice, OnDropNotice);
    Register(kMsgSaving, OnSaving);
    Register(kMsgSaved, OnSaving);
    Register(kMsgBackAfterHalt, OnBackAfterHalt);
    Register(kMsgWaitNotice, OnWaitNotice);
    Register(kMsgJoinRecord, OnJoinRecord);
    m_uJoinState = 0;
    m_iJoinQueued = 0;
    m_szLossText[0] = '\0';
    // The handles guard against registering the per-frame checks twice. EndSession clears them
    // after it unregisters.
    if (!m_pConnectionProcess)
        m_pConnectionProcess =
            core.RegisterNetProcess(ConnectionProcess, this, CNetManager::kPriorityDispatch);
    if (!m_pPlatformProcess)
        m_pPlatformProcess = core.RegisterNetProcess(PlatformProcess, this, CNetManager::kPriorityDispatch);
    Register(kMsgPlayerMask, OnPlayerMask);
    // A vote bit stands for a player id, so bits kept from an earlier session would count against
    // whoever has that id now.
    std::memset(m_auVoters, 0, sizeof(m_auVoters));
    return true;
}

// The steps run from the network outward: notices first, then handlers and processes, then the
// helper managers, the players and last the module. The notices need the handlers' module and the
// player nodes, and removing a player needs the module, so neither may be moved behind its
// release.
void CNetPlayManager::EndSession(bool releaseModule, bool notify)
{
    CNetManager& core = GetNetManager();
    if (!m_bActive)
    {
        // With no session running there may still be a module kept by an earlier call, and this
        // branch lets it go.
        if (releaseModule && m_pModule)
        {
            if (m_bOwnModule) core.DestroyModule(m_pModule);
            m_pModule = nullptr;
            m_bOwnModule = false;
        }
        return;
    }
    ClearOptionFlags(64);
    if (notify)
        if (CNetPlayer* local = GetLocalPlayer(true))
        {
            // SendDropNotice builds the packets at once, so the notice does not wait for a later
            // frame that this session will not have. The last two values depend on whether this
            // machine is the host.
            SendDropNotice(local->GetId(), 4300, m_bHost ? 4358 : 4359, m_bHost ? 1 : 0);
            // Losing this machine's own player ends the session, which is under way here.
            RemovePlayer(local, false);
        }
    core.SetSessionFlag(false);
    // Needs m_pModule, so it comes before the module is released below.
    UnregisterAll();
    // Lets RegisterSyncHandlers do its work again in the next session.
    m_bSyncRegistered = false;
    core.UnregisterNetProcess(m_pConnectionProcess);
    core.UnregisterNetProcess(m_pPlatformProcess);
    m_pConnectionProcess = nullptr;
    m_pPlatformProcess = nullptr;
    GetNetMenuManager().SetMenuPause(false);
    CPopupDialog& popup = GetPopupDialog();
    if (popup.SetLayer(0))
    {
        const char* waiting = GetStrings().Get(4002);
        // The popup is closed when it shows the waiting text; a popup with other words stays open
        // for the player to read.
        if (waiting && waiting[0] && std::strcmp(popup.GetText(), waiting) == 0) popup.Close(4);
    }
    GetSessionProperties().RequestLeave();
    GetNetLobbyMgr().Reset(true);
    GetNetWaitState().Stop();
    GetChecksumTracker().Stop();
    GetNetMenuManager().Stop();
    GetNetInputQueue().SetMenuPaused(false);
    if (IClient* client = GetClient()) client->SetFrameDelay(0.0f);
    GetClock().ClearFixedRate();
    GetNetInputQueue().ClearAll(false);
    GetNetInputQueue().Stop();
    // RemovePlayer gives each node back to the module, so the players have to go before the module
    // does.
    RemoveAllPlayers(false);
    GetProfileInfo().DestroyAll();
    GetProfileInfo().RefreshAll();
    GetMultiplayer().RestorePrimaryPlayer();
    if (releaseModule && m_pModule)
    {
        if (m_bOwnModule) core.DestroyModule(m_pModule);
        m_pModule = nullptr;
        m_bOwnModule = false;
    }
    m_uJoinState = 0;
    m_iJoinQueued = 0;
    m_uState = 0;
    m_bQueuesRestarting = false;
    m_pLocal = nullptr;
    m_pHost = nullptr;
    m_bHost = false;
    // Follows the removal of the players, which writes the player count into this same
    // description.
    m_desc.Reset();
    m_bGameStarted = false;
    GetInput().SetOnlineMode(false);
    // Cleared last, so code called by the steps above still sees an active session.
    m_bActive = false;
}

// The silence report handler is present while this machine hosts and is taken out when it stops.
// Register stores nothing without a module, so the session has to be started first for the handler
// to take effect.
void CNetPlayManager::SetHost(bool on)
{
    m_bHost = on;
    if (on)
        Register(kMsgSilenceReport, OnSilenceReport);
    else if (m_apHandlers[kMsgSilenceReport])
    {
        UnregisterHandler(kMsgSilenceReport, m_apHandlers[kMsgSilenceReport]);
        m_apHandlers[kMsgSilenceReport] = nullptr;
    }
}

// Both calls use the same fixed seed, so machines that reseed at the same point of the game draw
// the same numbers afterwards. SetSessionState does this on entering bits 1, 2 and 4.
void CNetPlayManager::ReseedStreams()
{
    SeedRandom(kSeed, true);
    SeedRandom(kSeed, false);
}

// The host's player becomes the primary controller on each machine, whether or not that player is
// local. This is done in a first pass because it releases the controllers, which must not undo the
// joins of the second pass.
void CNetPlayManager::BindPlayersToSlots()
{
    CMultiplayer& slots = GetMultiplayer();
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (node->Get()->IsHost())
        {
            slots.ReleaseControllers(true);
            slots.SetPrimaryController(node->Get()->GetId());
        }
    // The list is kept in ascending id order, so machines with the same records ask for the slots
    // in the same order.
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        slots.RequestJoin(node->Get()->GetId(), false);
    slots.UpdatePlayerSlots();
}

// The tests before the check against m_uState run on each call, while the steps after it run once,
// on entering a bit. From 4, a call with 1 gives 5 and a call with 2 then gives 7. Without an
// active session nothing happens.
void CNetPlayManager::SetSessionState(uint32_t bits)
{
    if (!m_bActive) return;
    if ((bits & 4) != 0) RestartTimeout(kRestartTimeout);
    // RestartTimeout clears the back flags. Running it again while the restart timeout is still in
    // force would throw away notices that quick peers have already sent.
    if ((bits & 1) != 0 && m_fTimeout != kRestartTimeout) RestartTimeout(kRestartTimeout);
    if ((bits & 2) != 0) BroadcastReadyState();
    if ((bits & 16) != 0)
    {
        // Bits 1 and 2 are cleared so that both can be entered again after the halt. A state of 7
        // becomes 4 | 16, which is 20.
        m_uState = (m_uState & ~3u) | 16u;
        GetClock().SetFixedRate(35.0f);
        GetChecksumTracker().Stop();
        GetNetWaitState().Stop();
        GetNetInputQueue().Stop();
        GetGameObject().EndSession(true, true);
        GetNetMenuManager().SetMenuPause(true);
        // Makes the next CheckConnections pass reset the nodes' receive times rather than judge
        // their silence.
        m_bRefresh = true;
        m_fTimeout = kTimeout;
        m_fLostDeadline = Seconds() + kTimeout;
    }
    // Any overlap ends the whole call: with state 1, a call with 3 stops here and bit 2 is not
    // entered. Bits are therefore best passed one at a time. A call with 16 also ends here, since
    // the bit was set just above.
    if ((m_uState & bits) != 0) return;
    if ((bits & 1) != 0)
    {
        m_uState |= 1;
        GetClock().SetTime(2.0f, true);
        GetMultiplayer().ClearPending();
        GetGameObject().ResetGameTime();
        if (IClient* client = GetClient()) client->ResetFrameTimes();
        ReseedStreams();
        GetNetInputQueue().ClearAll(false);
        // From now on AllPlayersBack holds out until the remote players have reported back.
        m_bQueuesRestarting = true;
        GetNetMenuManager().SetMenuPause(false);
        BindPlayersToSlots();
    }
    if ((bits & 2) != 0)
    {
        m_uState |= 2;
        RegisterSyncHandlers();
        GetSessionProperties().CloseHostedLobby();
        // Machines may have drawn different amounts of random numbers since bit 1 was entered;
        // reseeding brings them level before synchronized play starts.
        ReseedStreams();
        GetNetInputQueue().Start();
        GetNetInputQueue().SetSending(true);
        GetNetWaitState().Start();
        GetNetWaitState().BeginCheck();
        GetChecksumTracker().Start(m_pModule);
        GetChecksumTracker().Arm(1.0f);
        GetMenuMgr().CloseAllMenus();
    }
    if ((bits & 4) != 0)
    {
        m_uState |= 4;
        GetNetLobbyMgr().Reset(false);
        GetNetMenuManager().Start(m_pModule);
        GetClock().SetFixedRate(35.0f);
        GetClock().SetTime(1.0f, true);
        GetMultiplayer().ClearPending();
        GetGameObject().ResetGameTime();
        ReseedStreams();
    }
}

// Bit 2 can be entered several times in one session, after each halt, while the handlers stay in
// place from the first time.
void CNetPlayManager::RegisterSyncHandlers()
{
    if (m_bSyncRegistered) return;
    m_bSyncRegistered = true;
    // The bundles (6 to 8, 102 to 106) are taken from late packets too.
    for (uint8_t id : {1, 2, 3, 4, 5, 99, 100, 101})
        Register(id, OnSyncInput);
    for (uint8_t id : {6, 7, 8, 102, 103, 104, 105, 106})
        if (!m_apHandlers[id]) m_apHandlers[id] = RegisterHandler(id, OnSyncInput, this, 1);
    Register(kMsgInputControl, OnInputControl);
    Register(kMsgInputResend, OnInputControl);
    Register(kMsgInput90, OnInputControl);
    if (!m_apHandlers[kMsgLateJoin])
        m_apHandlers[kMsgLateJoin] = RegisterHandler(kMsgLateJoin, OnLateJoinRequest, this, 3);
    // StartSession has registered this id already. Register leaves a filled slot alone, so this
    // takes effect only when the slot is empty.
    Register(kMsgPlayerMask, OnPlayerMask);
}

void CNetPlayManager::RegisterStartGameHandler()
{
    Register(kMsgStartGame, OnStartGame);
}

// Takes both single inputs and bundles. The player is found through the node the message came in
// on, and messages from a node without a player are passed on untouched.
uint32_t CNetPlayManager::OnSyncInput(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    if (!sender) return kHandlerPass;
    // Input is proof that the sender is running again, so a drop pending from its wait notices is
    // called off.
    sender->ClearWaitMessage();
    const uint8_t id = args.m_uId;
    // Ids 7 and 104 count as bundles, while 5 and 99 do not. The ranges must match the ones in
    // RegisterSyncHandlers.
    const bool bundle = (id >= 6 && id <= 8) || (id >= 102 && id <= 106);
    GetNetInputQueue().ReceiveMessage(args.m_pData, args.m_uSize, sender->GetId(), bundle, id);
    return kHandlerPass;
}

// Serves the request for a player's input and the answer to it. Byte 0 names the player, bytes 2
// and 3 of a request carry the frame, and an answer has its input data from byte 4 on. The third
// registered id is passed on unread.
uint32_t CNetPlayManager::OnInputControl(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    if (args.m_uId == kMsgInput90 || !args.m_pData || args.m_uSize < 4) return kHandlerPass;
    const CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    const int32_t named = args.m_pData[0];
    // Only players 0..3 are named.
    if (!sender || named >= kMaxPlayers) return kHandlerPass;
    CNetPlayer* player = self.FindPlayer(named);
    CNetNode* node = player ? player->GetNode() : nullptr;
    // Thirteen seconds ago lies between the 12 second warning and the 16 second report in
    // CheckConnections. The named player's warning stays up, but its link is not yet reported
    // again.
    const float heard = args.m_pModule ? args.m_pModule->GetTime() - 13.0f : 0.0f;
    if (args.m_uId == kMsgInputControl)
    {
        uint16_t frame = 0;
        std::memcpy(&frame, args.m_pData + 2, 2);
        // The frame is the one the asking machine still expects, as filled in by CheckConnections;
        // the resync goes to that machine's player.
        GetNetInputQueue().SendResync(named, sender->GetId(), frame);
        if (node) node->SetLastReceiveTime(heard);
        return kHandlerPass;
    }
    // The input is booked under the named player, not under the machine that passed it on. The
    // size test above keeps the remaining length from going below zero.
    GetNetInputQueue().ReceiveMessage(args.m_pData + 4, int32_t(args.m_uSize) - 4, named, false,
                                      kMsgInputResend);
    GetNetWaitState().Force();
    // When the named player sent this itself, its node has just been heard and needs no made-up
    // receive time.
    if (node && node != args.m_pNode) node->SetLastReceiveTime(heard);
    return kHandlerPass;
}

uint32_t CNetPlayManager::OnLateJoinRequest(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    if (!args.m_pNode || !self.m_pModule || !self.m_pModule->FindNode(args.m_pNode->GetId()))
        return kHandlerDone;
    const CNetMessage refusal = MakeNetMessage(kMsgJoinRefused, nullptr, 0, false);
    // Mode 2 builds the packet at once, so the refusal is on its way before the node loses its
    // accepted mark below.
    self.SendToPlayer(args.m_pNode->GetId(), refusal, 2);
    // The sweep removes the node.
    args.m_pNode->SetAccepted(false);
    return kHandlerDone;
}

// The sender's flag follows the bit for its own id in the mask. For player 2, a mask of 5 has bit
// 2 set and adds the flag, while a mask of 3 clears it.
uint32_t CNetPlayManager::OnPlayerMask(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    if (!sender || !args.m_pData || args.m_uSize < 4) return kHandlerPass;
    const uint32_t mask = GetU32(args.m_pData);
    // The range test keeps the shift below the 32 bits of the mask.
    if (sender->GetId() >= 0 && sender->GetId() < 32 && (mask & (1u << sender->GetId())) != 0)
        sender->AddFlags(CNetPlayer::kFlag128);
    else
        sender->ClearFlags(CNetPlayer::kFlag128);
    return kHandlerPass;
}

uint32_t CNetPlayManager::OnStartGame(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    // Only the host starts play, with a difficulty the game knows.
    const CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    // Twelve bytes cover all the reads below, of which the last is byte 9.
    if (!sender || !sender->IsHost() || !args.m_pData || args.m_uSize < 12) return kHandlerDone;
    uint32_t difficulty = GetU32(args.m_pData);
    // Unsigned, so a negative value sent by the host turns into a large one and also ends up as 2.
    if (difficulty > 2) difficulty = 2;
    const int32_t subType = int32_t(GetU32(args.m_pData + 4));
    const uint8_t gameType = args.m_pData[9];
    GetGameObject().SetDifficulty(difficulty);
    GetGameObject().SetCoopMode(subType != 0);
    self.m_desc.m_uGameType = gameType == 1 ? 4 : gameType;
    // The difficulty, co-op mode and game type have to be in place before this call starts the
    // game with them.
    StartSelectedGame();
    return kHandlerPass;
}

// The argument is not used; kRestartTimeout applies whatever is passed. Clearing the back flags,
// the local player's included, means that each machine has to report back anew.
void CNetPlayManager::RestartTimeout(float)
{
    m_bRefresh = true;
    m_fTimeout = kRestartTimeout;
    m_fLostDeadline = Seconds() + kRestartTimeout;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        node->Get()->ClearFlags(CNetPlayer::kFlagBack);
}

// Changes the timeout but keeps the back flags, so OnBackAfterHalt can use it to return to normal
// once all are back.
void CNetPlayManager::SetTimeout(float seconds, bool refresh)
{
    m_fTimeout = seconds;
    m_fLostDeadline = Seconds() + seconds;
    if (refresh) m_bRefresh = true;
}

// Local players, guests and players without a node are passed over, because BroadcastReadyState
// does not exchange notices with them either. With no remote players the answer is true at once. A
// true answer ends the wait, and later calls return early until bit 1 is entered again.
bool CNetPlayManager::AllPlayersBack()
{
    if (!m_bQueuesRestarting) return true;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
    {
        const CNetPlayer* player = node->Get();
        if (player->IsLocal() || player->IsGuest() || !player->GetNode()) continue;
        if ((player->GetFlags() & CNetPlayer::kFlagBack) == 0) return false;
    }
    m_bQueuesRestarting = false;
    return true;
}

void CNetPlayManager::BroadcastReadyState()
{
    if (m_pModule)
    {
        const CNetMessage message = MakeNetMessage(kMsgBackAfterHalt, nullptr, 0, true);
        for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        {
            const CNetPlayer* player = node->Get();
            if (player->IsLocal() || player->IsGuest() || !player->GetNode()) continue;
            if (!m_pModule->Send(player->GetNode()->GetId(), message)) break;
        }
    }
    // OnBackAfterHalt looks at this flag in two places: it answers a peer when the flag is set,
    // and it counts the local player among those that have to be back.
    if (CNetPlayer* local = GetLocalPlayer(true)) local->AddFlags(CNetPlayer::kFlagBack);
}

bool CNetPlayManager::SetMaxPlayers(int8_t n)
{
    // StartSession sets the limit to 4, so a wish for 5 is turned down and the former value stays.
    if (n > m_desc.m_iPlayerLimit) return false;
    m_desc.m_iWantedPlayers = n;
    return true;
}

// StartSession empties this name, so it has to be set after the session has begun.
void CNetPlayManager::SetNameA(const char* text)
{
    strcpy_Safe(m_desc.m_szName, text ? text : "", int32_t(sizeof(m_desc.m_szName)));
}

// Kept apart from the session description, so neither the start nor the end of a session clears
// it.
void CNetPlayManager::SetNameB(const char* text)
{
    strcpy_Safe(m_localName.m_szName, text ? text : "", int32_t(sizeof(m_localName.m_szName)));
}

// Handlers -----------------------------------------------------------------------------

CNetMsgHandler* CNetPlayManager::RegisterHandler(uint8_t id,
                                                 uint32_t (*function)(SNetMsgArgs&, CNetMsgHandler&),
                                                 void* context, uint32_t mask)
{
    // Without a module the caller gets null and its table slot stays empty, so the same id can be
    // registered later.
    if (!m_pModule) return nullptr;
    return m_pModule->RegisterMsgHandler(id, function, context, mask, CNetModule::kDefaultPriority);
}

void CNetPlayManager::UnregisterHandler(uint8_t id, CNetMsgHandler* handle)
{
    if (m_pModule && handle) m_pModule->UnregisterMsgHandler(id, handle);
}

// The first handler of an id stays until it is unregistered; a second call with another function
// changes nothing.
void CNetPlayManager::Register(uint8_t id, uint32_t (*function)(SNetMsgArgs&, CNetMsgHandler&))
{
    if (!m_apHandlers[id]) m_apHandlers[id] = RegisterHandler(id, function, this, 0);
}

// The handlers carry this object as their context. Emptying each slot as well lets the next
// StartSession register the ids afresh.
void CNetPlayManager::UnregisterAll()
{
    for (uint32_t id = 0; id < netmsg::kIds; ++id)
        if (m_apHandlers[id])
        {
            UnregisterHandler(uint8_t(id), m_apHandlers[id]);
            m_apHandlers[id] = nullptr;
        }
}

// The payload is the dropped player's id, a text id and a flag, in the layout written by
// SendDropNotice. A repeated notice finds no player any more and is passed on without effect.
uint32_t CNetPlayManager::OnDropNotice(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    if (args.m_uSize != 12 || !args.m_pData) return kHandlerDone;
    const int32_t id = int32_t(GetU32(args.m_pData));
    const int32_t text = int32_t(GetU32(args.m_pData + 4));
    const uint32_t flag = GetU32(args.m_pData + 8);
    CNetPlayer* player = self.FindPlayer(id);
    if (!player) return kHandlerPass;
    // Only the host may drop another player; anyone else may only announce its own leave.
    const CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    if (!sender) return kHandlerDone;
    if (!sender->IsHost() && sender != player) return kHandlerDone;
    return self.LosePlayer(player, text, flag);
}

uint32_t CNetPlayManager::OnBackAfterHalt(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    if (!sender) return kHandlerPass;
    // A machine that clears the flags at its own halt after a fast peer's notice came
    // would never hear it again: the first notice of a sender is answered with this
    // machine's own, once it is back itself.
    const CNetPlayer* local = self.GetLocalPlayer(true);
    if ((sender->GetFlags() & CNetPlayer::kFlagBack) == 0 && local && (local->GetFlags() & CNetPlayer::kFlagBack) &&
        self.m_pModule && sender->GetNode())
        self.m_pModule->Send(sender->GetNode()->GetId(), MakeNetMessage(kMsgBackAfterHalt, nullptr, 0, true));
    // Set after the test above, which has to see whether this is the sender's first notice. Since
    // a second notice gets no answer, two machines cannot keep answering each other.
    sender->AddFlags(CNetPlayer::kFlagBack);
    for (const CLinkedNode<CNetPlayer>* node = self.m_players.Head(); node; node = node->Next())
        if ((node->Get()->GetFlags() & CNetPlayer::kFlagBack) == 0) return kHandlerPass;
    // Reached when the last missing flag has come in, so the normal timeout replaces the one used
    // for the restart.
    self.SetTimeout(kTimeout, true);
    return kHandlerPass;
}

uint32_t CNetPlayManager::OnWaitNotice(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    if (CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode)) sender->OnWaitNotice();
    return kHandlerPass;
}

// One function serves both ids: the saving message raises the flag and the saved message takes it
// down.
uint32_t CNetPlayManager::OnSaving(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    if (!sender) return kHandlerPass;
    if (args.m_uId == kMsgSaving)
        sender->AddFlags(CNetPlayer::kFlagSaving);
    else
        sender->ClearFlags(CNetPlayer::kFlagSaving);
    return kHandlerPass;
}

// Player records ------------------------------------------------------------------------

int32_t CNetPlayManager::AllocatePlayerId() const
{
    // The lowest free id wins: with 0, 1 and 3 taken the result is 2. When all are taken the
    // result is kMaxPlayers, which AddPlayer treats as a failure.
    for (int32_t id = 0; id < kMaxPlayers; ++id)
        if (!FindPlayer(id)) return id;
    return kMaxPlayers;
}

// A negative id asks for a free one. An id that is already taken gives null, not the existing
// record. Slot and id are independent: players 0 and 3 may sit in pool slots 0 and 1.
CNetPlayer* CNetPlayManager::AddPlayer(int32_t id)
{
    if (id >= 0 && FindPlayer(id)) return nullptr;
    int32_t slot = -1;
    for (int32_t i = 0; i < kMaxPlayers && slot < 0; ++i)
        if (!m_abUsed[i]) slot = i;
    if (slot < 0) return nullptr;
    if (id < 0) id = AllocatePlayerId();
    // Catches an id passed in too high as well as the "none free" result of AllocatePlayerId. It
    // comes before the slot is marked, so nothing has to be undone.
    if (id >= kMaxPlayers) return nullptr;
    CNetPlayer* player = new (m_aPool[slot]) CNetPlayer();
    m_abUsed[slot] = true;
    player->SetId(id);
    // Ascending ids; equal keys keep their insertion order.
    if (!m_players.InsertAscending(player, uint32_t(id)))
    {
        // The record was built in the pool, so undoing means running its destructor and freeing
        // the slot by hand.
        player->~CNetPlayer();
        m_abUsed[slot] = false;
        return nullptr;
    }
    m_desc.m_uPlayerCount = uint8_t(m_players.Count());
    GetMultiplayer().RequestJoin(id, true);
    GetMultiplayer().UpdatePlayerSlots();
    return player;
}

CNetPlayer* CNetPlayManager::AddPlayerWithNode(int32_t id, NetAddress address, uint16_t port, bool accepted)
{
    if (!m_pModule) return nullptr;
    CNetPlayer* player = AddPlayer(id);
    if (!player) return nullptr;
    CNetNode* node = m_pModule->AddNode(address, port, false, accepted);
    if (!node)
    {
        // A remote player without a node could not be reached, so the fresh record is taken out
        // again.
        RemovePlayer(player, false);
        return nullptr;
    }
    player->SetNode(node);
    player->SetPort(port);
    return player;
}

// After this call the pointer is dead, since its pool slot may be given to the next player. A
// player that is not in the list is left alone.
void CNetPlayManager::RemovePlayer(CNetPlayer* player, bool notify)
{
    if (!player) return;
    CLinkedNode<CNetPlayer>* link = m_players.FindElement(player);
    if (!link) return;
    const int32_t id = player->GetId();
    // The profile of this machine's own player outlives the record; those of remote players and
    // guests go with them.
    if (!player->IsLocal() || player->IsGuest()) GetProfileInfo().DestroyProfile(id);
    if (notify)
    {
        GetMultiplayer().RequestLeave(id);
        GetMultiplayer().UpdatePlayerSlots();
    }
    // GetLocalPlayer and GetHostPlayer return these cached pointers without a search, so a pointer
    // left behind would lead them to a destroyed record.
    if (player == m_pLocal) m_pLocal = nullptr;
    GetInput().ReleasePlayer(id);
    if (player == m_pHost || player->IsHost()) m_pHost = nullptr;
    // The node goes back to the module while the record still points to it, and the record's
    // pointer is cleared straight after.
    if (player->GetNode() && m_pModule) m_pModule->RemoveNode(player->GetNode());
    player->m_pNode = nullptr;
    m_players.Remove(link);
    const int32_t slot =
        int32_t((reinterpret_cast<unsigned char*>(player) - m_aPool[0]) / sizeof(CNetPlayer));
    player->~CNetPlayer();
    if (slot >= 0 && slot < kMaxPlayers) m_abUsed[slot] = false;
    m_desc.m_uPlayerCount = uint8_t(m_players.Count());
}

void CNetPlayManager::RemoveAllPlayers(bool keepLocal)
{
    CNetPlayer* keep[kMaxPlayers] = {};
    int32_t n = 0;
    // The players are gathered first because RemovePlayer unlinks the list node that the walk
    // would be standing on.
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (!(keepLocal && node->Get()->IsLocal()) && n < kMaxPlayers) keep[n++] = node->Get();
    for (int32_t i = 0; i < n; ++i)
        RemovePlayer(keep[i], false);
}

void CNetPlayManager::DropPlayer(CNetPlayer* player, int32_t noticeText, int32_t lossText, int32_t othersText,
                                 bool flag)
{
    if (!player) return;
    // The notice goes first, while the player still has its record and node to be told through. A
    // negative text id drops the player without a notice.
    if (noticeText >= 0) SendDropNotice(player->GetId(), noticeText, othersText, flag ? 1 : 0);
    LosePlayer(player, lossText, 0);
}

// The dropped player gets its own text and the flag; the others get the second text and a flag of
// 0. Dropping player 2 with texts 4300 and 4301 and flag 1 sends 2, 4300, 1 to player 2 and 2,
// 4301, 0 to the other remote players.
void CNetPlayManager::SendDropNotice(int32_t id, int32_t ownText, int32_t othersText, uint32_t flag)
{
    if (!m_pModule) return;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
    {
        const CNetPlayer* player = node->Get();
        if (player->IsLocal() || !player->GetNode()) continue;
        uint8_t data[12];
        const bool dropped = player->GetId() == id;
        PutU32(data, uint32_t(id));
        PutU32(data + 4, uint32_t(dropped ? ownText : othersText));
        PutU32(data + 8, dropped ? flag : 0);
        const CNetMessage message = MakeNetMessage(kMsgDropNotice, data, 12, true);
        // The packet is built now because callers go on to lose the player or end the session,
        // after which nothing would be sent for this node.
        if (m_pModule->Send(player->GetNode()->GetId(), message))
            m_pModule->AssemblePacket(*player->GetNode());
    }
}

// Join records ---------------------------------------------------------------------------

uint32_t CNetPlayManager::OnJoinRecord(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    // The size must match exactly, since the record travels as raw bytes and the copy below reads
    // all of it.
    if (!args.m_pData || args.m_uSize != sizeof(SNetJoinRecord) || !args.m_pNode) return kHandlerDone;
    SNetJoinRecord record;
    std::memcpy(&record, args.m_pData, sizeof(record));
    record.m_szName[sizeof(record.m_szName) - 1] = '\0';
    if (record.m_uPlayerId >= uint32_t(kMaxPlayers)) return kHandlerDone;
    const CNetPlayer* sender = self.FindPlayerByNode(args.m_pNode);
    const bool fromHost = sender && sender->IsHost();
    switch (record.m_uType)
    {
    case SNetJoinRecord::kRequest:
        if (self.m_bHost) self.HandleJoinRequest(record, args.m_pNode->GetId());
        break;
    case SNetJoinRecord::kRefusal:
    {
        // Refusals and announcements are the host's to give.
        if (!fromHost) break;
        // Any refusal from the host ends the join in progress, including one that names another
        // player. The test below decides whether a text is shown for it.
        self.m_uJoinState = 0;
        const CNetPlayer* local = self.GetLocalPlayer(true);
        // A machine that has no player of its own yet takes a refusal for id 0 as meant for
        // itself.
        if ((local && uint32_t(local->GetId()) == record.m_uPlayerId) || (!local && record.m_uPlayerId == 0))
            self.ReportJoinRefusal(record.m_uReason, true);
        break;
    }
    case SNetJoinRecord::kAnnounced:
        if (!fromHost) break;
        // Without a lobby the manager is idle: an expired announcement goes back refused.
        if (GetGameObject().GetGameTime() >= record.m_fStartTime || self.m_iJoinQueued >= kJoinQueueSize)
            self.BroadcastJoinRecord(record, SNetJoinRecord::kRefusal, 9);
        else
            self.QueueJoinRecord(record, args.m_pNode->GetId());
        break;
    default:
        break;
    }
    return kHandlerPass;
}

// A request is refused, queued, ignored or announced, tested in that order. An open popup or menu
// refuses it unless the lobby is running, and a join under way puts it in the queue, or refuses it
// when the queue is full.
void CNetPlayManager::HandleJoinRequest(const SNetJoinRecord& record, uint32_t nodeId)
{
    if (!m_bHost) return;
    if (!GetNetLobbyMgr().IsRunning() && (GetPopupDialog().IsOpen() || GetMenuMgr().IsAnyMenuActive()))
    {
        SendJoinRefusal(record, nodeId, 5);
        return;
    }
    if (IsJoinBusy())
    {
        if (!QueueJoinRecord(record, nodeId)) SendJoinRefusal(record, nodeId, 4);
        return;
    }
    // A user who already has a player here gets neither an answer nor a second record.
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (GetProfileInfo().GetUserId(node->Get()->GetId()) == record.m_uUserId) return;
    m_join = record;
    // The lead gives the other machines time to hear of the join before it begins: at game time 40
    // the start is announced for 41.5.
    m_join.m_fStartTime = GetGameObject().GetGameTime() + 1.5f;
    m_uJoinState = 2;
    BroadcastJoinRecord(m_join, SNetJoinRecord::kAnnounced, 0);
}

bool CNetPlayManager::QueueJoinRecord(const SNetJoinRecord& record, uint32_t nodeId)
{
    if (m_iJoinQueued >= kJoinQueueSize) return false;
    SJoinQueueEntry& entry = m_aJoinQueue[m_iJoinQueued++];
    // The entry may hold fewer bytes than a full record; the assertion makes sure that the copy
    // does not read past the record's end.
    static_assert(sizeof(entry.m_auRecord) <= sizeof(record));
    std::memcpy(entry.m_auRecord, &record, sizeof(entry.m_auRecord));
    entry.m_uMark = 1;
    entry.m_uNodeId = nodeId;
    return true;
}

void CNetPlayManager::BroadcastJoinRecord(const SNetJoinRecord& record, uint32_t type, uint32_t reason)
{
    // Type and reason are changed in a copy, so the caller's record, such as m_join, keeps its own
    // values.
    SNetJoinRecord out = record;
    out.m_uType = type;
    out.m_uReason = reason;
    const CNetMessage message =
        MakeNetMessage(kMsgJoinRecord, reinterpret_cast<const uint8_t*>(&out), uint16_t(sizeof(out)), true);
    SendToPlayers(message, -1, false, 0, true);
}

// Addressed by node id, so it also reaches a machine that asked to join and has no player record.
void CNetPlayManager::SendJoinRefusal(const SNetJoinRecord& record, uint32_t nodeId, uint32_t reason)
{
    SNetJoinRecord out = record;
    out.m_uType = SNetJoinRecord::kRefusal;
    out.m_uReason = reason;
    const CNetMessage message =
        MakeNetMessage(kMsgJoinRecord, reinterpret_cast<const uint8_t*>(&out), uint16_t(sizeof(out)), true);
    SendToPlayer(nodeId, message, 0);
}

void CNetPlayManager::ReportJoinRefusal(uint32_t reason, bool show)
{
    // A reason of 0 means that there is nothing to tell.
    if (reason == 0 || !show) return;
    int32_t id = 4500;
    // Reasons 4 and 5, a full queue and an open menu, share text 4503. A reason without its own
    // case, such as the 9 of an expired announcement, gets 4500.
    switch (reason)
    {
    case 2:
        id = 4505;
        break;
    case 3:
        id = 4502;
        break;
    case 4:
    case 5:
        id = 4503;
        break;
    case 6:
        id = 4504;
        break;
    case 7:
        id = 4501;
        break;
    case 11:
        id = 10046;
        break;
    default:
        break;
    }
    const char* text = GetStrings().Get(id);
    if (!text) text = "";
    if (HasState(1 | 2))
        GetNetManager().PostTimedMessage(text, 16, 2.0f, false);
    else
        GetPopupDialog().ShowTimed(text, -1.0f, 0, true);
}

CNetPlayer* CNetPlayManager::FindPlayer(int32_t id)
{
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (node->Get()->GetId() == id) return node->Get();
    return nullptr;
}

const CNetPlayer* CNetPlayManager::FindPlayer(int32_t id) const
{
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (node->Get()->GetId() == id) return node->Get();
    return nullptr;
}

CNetPlayer* CNetPlayManager::FindPlayerByNode(const CNetNode* target)
{
    // Players without a node hold a null pointer, so without this test a null target would match
    // one of them.
    if (!target) return nullptr;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (node->Get()->GetNode() == target) return node->Get();
    return nullptr;
}

// Counts places in the list, not ids: with players 0, 2 and 3, index 1 gives player 2. An index
// outside the list gives null.
const CNetPlayer* CNetPlayManager::PlayerAt(int32_t index) const
{
    int32_t i = 0;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next(), ++i)
        if (i == index) return node->Get();
    return nullptr;
}

CNetPlayer* CNetPlayManager::GetLocalPlayer(bool skipGuests)
{
    if (m_pLocal) return m_pLocal;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
    {
        CNetPlayer* player = node->Get();
        if (!player->IsLocal() || (skipGuests && player->IsGuest())) continue;
        // A guest is returned but not cached. Otherwise a later call that skips guests would be
        // given one from the cache.
        if (!player->IsGuest()) m_pLocal = player;
        return player;
    }
    return nullptr;
}

int32_t CNetPlayManager::GetLocalPlayerId(bool skipGuests)
{
    const CNetPlayer* player = GetLocalPlayer(skipGuests);
    // Returns 0 when there is no local player, which is also a valid id, whereas GetHostPlayerId
    // uses -1. Callers that must tell the cases apart need GetLocalPlayer.
    return player ? player->GetId() : 0;
}

CNetPlayer* CNetPlayManager::GetHostPlayer()
{
    if (m_pHost) return m_pHost;
    // A failed search is not remembered, so a host that is added later is found by the next call.
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (node->Get()->IsHost()) return m_pHost = node->Get();
    return nullptr;
}

int32_t CNetPlayManager::GetHostPlayerId()
{
    const CNetPlayer* player = GetHostPlayer();
    return player ? player->GetId() : -1;
}

int32_t CNetPlayManager::GetRemotePlayerCount() const
{
    int32_t n = 0;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        if (!node->Get()->IsLocal()) ++n;
    return n;
}

// Sending --------------------------------------------------------------------------------

bool CNetPlayManager::SendToPlayers(const CNetMessage& message, int32_t excludedId, bool inGameOnly,
                                    int32_t mode, bool skipGuests)
{
    if (!m_pModule) return false;
    // An id without a player, like a negative one, excludes nobody.
    const CNetPlayer* excluded = excludedId >= 0 ? FindPlayer(excludedId) : nullptr;
    const CNetNode* excludedNode = excluded ? excluded->GetNode() : nullptr;
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
    {
        const CNetPlayer* player = node->Get();
        if (inGameOnly && !player->IsInGame()) continue;
        if (player->IsLocal()) continue;
        CNetNode* peer = player->GetNode();
        if (!peer) continue;
        // Compared by address, so other players at the excluded player's address are left out with
        // it.
        if (excludedNode && peer->SameAddress(excludedNode)) continue;
        const bool skip = skipGuests && player->IsGuest();
        switch (mode)
        {
        case 0:
            if (skip) break;
            // The first failed send ends the round with false, although players earlier in the
            // list have had the message queued by then.
            if (!m_pModule->Send(peer->GetId(), message)) return false;
            break;
        case 1:
            if (skip) break;
            if (!m_pModule->SendDirect(peer->GetAddress(), peer->GetPort(), message)) return false;
            break;
        case 2:
            // In mode 2 a skipped guest does not get the message, but its node's packet is still
            // built.
            if (!skip && !m_pModule->Send(peer->GetId(), message)) return false;
            m_pModule->AssemblePacket(*peer);
            break;
        default:
            // An unknown mode sends nothing and reports success, while SendToPlayer reports
            // failure for one.
            return true;
        }
    }
    return true;
}

// Takes a node id, not a player id. Mode 0 queues the message, mode 1 sends it straight to the
// node's address, and mode 2 queues it and builds the packet at once.
bool CNetPlayManager::SendToPlayer(uint32_t nodeId, const CNetMessage& message, int32_t mode)
{
    if (!m_pModule) return false;
    CNetNode* node = m_pModule->FindNode(nodeId);
    switch (mode)
    {
    case 0:
        return m_pModule->Send(nodeId, message);
    case 1:
        return node && m_pModule->SendDirect(node->GetAddress(), node->GetPort(), message);
    case 2:
        if (!node || !m_pModule->Send(nodeId, message)) return false;
        m_pModule->AssemblePacket(*node);
        return true;
    default:
        return false;
    }
}

bool CNetPlayManager::SendDirect(NetAddress address, uint16_t port, const CNetMessage& message)
{
    return m_pModule && m_pModule->SendDirect(address, port, message);
}

// Takes a player id, unlike SendToPlayer. It builds the packet from what is already queued for
// that player's node.
void CNetPlayManager::FlushNode(int32_t playerId)
{
    const CNetPlayer* player = FindPlayer(playerId);
    if (m_pModule && player && player->GetNode()) m_pModule->AssemblePacket(*player->GetNode());
}

// The session watch ------------------------------------------------------------------

void CNetPlayManager::ConnectionProcess(void* context)
{
    // The network core calls a plain function with a context, which here is the manager given at
    // registration.
    static_cast<CNetPlayManager*>(context)->CheckConnections();
}

void CNetPlayManager::PlatformProcess(void* context)
{
    static_cast<CNetPlayManager*>(context)->CheckPlatform();
}

void CNetPlayManager::CheckPlatform()
{
    CNetManager& core = GetNetManager();
    if (!core.IsInitialized() || !core.GetSessionFlag()) return;
    const float now = Seconds();
    // The per-frame call does its work after more than 15 seconds have passed since the last
    // check.
    if (now - m_fLastPlatformCheck <= 15.0f) return;
    m_fLastPlatformCheck = now;
    // The user of the first local player.
    const int32_t slot = GetInput().GetPlayerForController(GetMultiplayer().GetNthActiveController(1));
    core.CheckLocalUser(slot, GetProfileInfo().GetUserId(slot));
}

void CNetPlayManager::CheckConnections()
{
    if (!m_bActive || !m_pModule) return;
    CNetManager& core = GetNetManager();
    if (m_bRefresh)
    {
        m_pModule->SetNodeReceiveTime(0.0f, nullptr);
        m_bRefresh = false;
        // Silence is not judged in the same pass, so a halt or restart is not counted against the
        // players.
        return;
    }
    if (!m_szWarning[0])
    {
        const char* warning = GetStrings().Get(4306);
        strcpy_Safe(m_szWarning, warning ? warning : "", int32_t(sizeof(m_szWarning)));
    }
    const float moduleTime = m_pModule->GetTime();
    const float clock = Seconds();
    // A lost link's mark goes with its player.
    for (int32_t id = 0; id < kMaxPlayers; ++id)
        if (!FindPlayer(id)) m_uLinksLost = uint8_t(m_uLinksLost & ~(1u << id));
    bool lost = false;
    for (const CLinkedNode<CNetPlayer>* link = m_players.Head(); link && !lost; link = link->Next())
    {
        CNetPlayer* player = link->Get();
        CNetNode* node = player->GetNode();
        if (!node) continue;
        const bool linkLost = player->GetId() >= 0 && player->GetId() < kMaxPlayers &&
                              (m_uLinksLost & (1u << player->GetId())) != 0;
        // A link reported as failed is put just over the timeout, so it takes the same path as a
        // long silence without the wait.
        const float s = linkLost ? m_fTimeout + 1.0f : moduleTime - node->GetLastReceiveTime();
        const float c = clock - node->GetLastReceiveTime();
        if (s > m_fTimeout)
        {
            lost = true;
            // LostPlayerStep may remove the record or end the session, so the walk stops here and
            // any further lost player waits for the next pass.
            LostPlayerStep(player);
            break;
        }
        if (s > 12.0f)
        {
            core.PostTimedMessage(m_szWarning, 5, 2.0f, true);
            // The flag lets this run once per silence. At 13 seconds there is just the warning;
            // above 16 the other players are asked for the missing input. The flag is cleared when
            // the player is heard again.
            if (s > 16.0f && (player->GetFlags() & CNetPlayer::kFlagSilenceReported) == 0)
            {
                if (HasState(2))
                {
                    // The layout that OnInputControl reads: the silent player in byte 0 and the
                    // frame still expected in bytes 2 and 3. The silent player itself is excluded
                    // from the send.
                    uint8_t data[4] = {uint8_t(player->GetId()), 0, 0, 0};
                    const uint16_t frame = GetNetWaitState().GetExpectedFrame();
                    std::memcpy(data + 2, &frame, 2);
                    const CNetMessage message = MakeNetMessage(kMsgInputControl, data, 4, true);
                    SendToPlayers(message, player->GetId(), false, 0, true);
                    // Brings the measured silence back to 13 seconds. A player silent for 16.5
                    // seconds thus gains 3.5 seconds in which the others can answer.
                    node->SetLastReceiveTime(moduleTime - 13.0f);
                }
                player->AddFlags(CNetPlayer::kFlagSilenceReported);
            }
        }
        else if (c > 3.0f)
        {
            const char* waiting = GetStrings().Get(4002);
            if (waiting && waiting[0]) core.PostTimedMessage(waiting, 5, 2.0f, true);
        }
        else
            player->ClearFlags(CNetPlayer::kFlagSilenceReported);
    }
    // Players due to drop after their wait notices.
    for (int32_t id = 0; id < kMaxPlayers && m_bActive; ++id)
    {
        CNetPlayer* player = FindPlayer(id);
        if (!player || !(player->GetDropTime() > 0.0f) || clock < player->GetDropTime()) continue;
        if (player->IsLocal())
            LosePlayer(player, 4354, 0);
        else if (m_bHost)
        {
            SendDropNotice(id, 4354, 4301, 0);
            LosePlayer(player, 4301, 0);
        }
    }
    // The session may have ended in the loop above, and the steps below need its players and
    // module.
    if (!m_bActive) return;
    // Ends a game in which all the others have left. A game that began with one player goes on.
    if (HasState(2) && GetPlayerCount() == 1 && m_uPlayersAtStart != 1)
        if (CNetPlayer* local = GetLocalPlayer(true))
        {
            LosePlayer(local, 4300, 0);
            return;
        }
    // Nobody is over the timeout in this pass, so the next loss starts with a full grace period.
    if (!lost) m_fGraceDeadline = 0.0f;
    if (m_bActive) ResolveSilenceVotes();
}

void CNetPlayManager::OnLinkFailed(uint64_t user)
{
    if (!m_bActive || !m_pModule || !user) return;
    CNetNode* node = m_pModule->FindNodeByAddress(NetAddress(user), 0);
    CNetPlayer* player = node ? FindPlayerByNode(node) : nullptr;
    if (!player || player->IsLocal() || player->GetId() < 0 || player->GetId() >= kMaxPlayers) return;
    // Just marks the link, for player 2 with the value 4. The next CheckConnections pass treats
    // the player as lost, so no record is removed from within this call.
    m_uLinksLost = uint8_t(m_uLinksLost | (1u << player->GetId()));
}

void CNetPlayManager::LostPlayerStep(CNetPlayer* player)
{
    const float clock = Seconds();
    // Zero means that no grace period is running. The host drops the silent player right away,
    // while a client reports it to the host and waits. If the loss is found at 200 seconds,
    // nothing more happens until after 210.
    if (m_fGraceDeadline == 0.0f)
    {
        if (m_bHost)
        {
            SendDropNotice(player->GetId(), 4300, 4359, 0);
            LosePlayer(player, 4300, 0);
            return;
        }
        const CNetPlayer* host = GetHostPlayer();
        if (host && host->GetNode())
        {
            uint8_t data[4] = {};
            PutU32(data, uint32_t(player->GetId()));
            m_pModule->Send(host->GetNode()->GetId(), MakeNetMessage(kMsgSilenceReport, data, 4, true));
        }
        m_fGraceDeadline = clock + 10.0f;
        return;
    }
    // If the host's drop notice removes the silent player in the meantime, CheckConnections resets
    // the deadline. When the player is still lost after it, this machine takes itself to be the
    // one cut off and drops its own player.
    if (clock <= m_fGraceDeadline) return;
    CNetPlayer* local = GetLocalPlayer(true);
    if (!local) return;
    const bool hosts = local->IsHost();
    SendDropNotice(local->GetId(), 4300, hosts ? 4358 : 4359, hosts ? 1 : 0);
    LosePlayer(local, 4300, 0);
}

// Each bit stands for the id of one reporting player: a value of 10 has bits 1 and 3 set and
// counts as two votes.
int32_t CNetPlayManager::GetSilenceVotes(int32_t id) const
{
    if (id < 0 || id >= kMaxPlayers) return 0;
    int32_t n = 0;
    for (int32_t bit = 0; bit < kMaxPlayers; ++bit)
        if (m_auVoters[id] & (1u << bit)) ++n;
    return n;
}

uint32_t CNetPlayManager::OnSilenceReport(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetPlayManager& self = *static_cast<CNetPlayManager*>(handler.m_pContext);
    if (!self.m_bHost || !args.m_pData || args.m_uSize < 4) return kHandlerPass;
    const CNetPlayer* reporter = self.FindPlayerByNode(args.m_pNode);
    const uint32_t id = GetU32(args.m_pData);
    // The id is compared unsigned, so a negative one is refused too and the index into the vote
    // table stays in range.
    if (!reporter || id >= uint32_t(kMaxPlayers)) return kHandlerPass;
    // Reports naming the host or the reporter itself are ignored; each player counts once.
    const CNetPlayer* named = self.FindPlayer(int32_t(id));
    if (!named || named->IsHost() || named == reporter) return kHandlerPass;
    self.m_auVoters[id] = uint8_t(self.m_auVoters[id] | (1u << reporter->GetId()));
    // A flag and not a count: it tells ResolveSilenceVotes that there is something to look at.
    self.m_uSilenceVotes = 1;
    return kHandlerPass;
}

void CNetPlayManager::ResolveSilenceVotes()
{
    if (!m_uSilenceVotes || !m_pModule) return;
    for (int32_t id = 0; id < kMaxPlayers; ++id)
    {
        const int32_t votes = GetSilenceVotes(id);
        if (!votes) continue;
        CNetPlayer* player = FindPlayer(id);
        // Votes for an id without a player are passed over.
        if (!player) continue;
        // Votes of more than half of the other clients, or the host's own finding.
        int32_t others = 0;
        for (const CLinkedNode<CNetPlayer>* link = m_players.Head(); link; link = link->Next())
            if (!link->Get()->IsLocal() && !link->Get()->IsHost() && link->Get() != player) ++others;
        const CNetNode* node = player->GetNode();
        const bool silentHere = node && m_pModule->GetTime() - node->GetLastReceiveTime() > 12.0f;
        // With host 0, player 3 named and players 1 and 2 left, others is 2: one vote gives 2 > 2
        // and fails, two give 4 > 2 and pass. Silence of over 12 seconds at the host settles it
        // with a single vote.
        if (2 * votes > others || silentHere)
        {
            SendDropNotice(id, 4300, 4301, 0);
            // The votes against all players are cleared, not just this one's, and the pass ends,
            // so at most one notice round goes out per call.
            std::memset(m_auVoters, 0, sizeof(m_auVoters));
            m_uSilenceVotes = 0;
            return;
        }
    }
}

// Built at the first call, so code that runs during start-up can use it without depending on the
// order in which globals are constructed.
CNetPlayManager& GetNetPlayManager()
{
    static CNetPlayManager s_object;
    return s_object;
}
