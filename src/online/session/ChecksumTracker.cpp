// Desync detection over the session's players.
#include "online/session/ChecksumTracker.h"

#include <cstring>

#include "actors/Actor.h"
#include "core/Random.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "online/net/NetManager.h"
#include "online/net/NetModule.h"
#include "online/net/NetWaitState.h"
#include "online/session/NetPlayManager.h"

// Exchanges periodic sums of the game state and drops a player when they disagree. Start hooks
// Process into the network loop and OnChecksum onto the message. Process moves the state from idle
// to waiting, SendChecksum files and sends the local sum on the due frame and switches to
// comparing, and Compare pairs the local record with the others' records of the same frame. The
// records sit in one pool of slots shared by a list per player id, and FreeFront is the way a slot
// gets back to the pool.
void CChecksumTracker::Start(CNetModule* module)
{
    if (m_bStarted) return;
    m_bStarted = true;
    m_uState = kIdle;
    m_uResumeFrame = 0;
    m_bSent = false;
    m_uDueFrame = kInterval;
    m_uInterval = kInterval;
    ClearLists();
    m_pModule = module;
    m_pProcess = GetNetManager().RegisterNetProcess(ProcessCallback, this, 5);
    if (m_pModule && !m_pHandler)
        m_pHandler =
            m_pModule->RegisterMsgHandler(kMsgChecksum, OnChecksum, this, 0, CNetModule::kDefaultPriority);
}

// A delay below 2 other than zero starts checking at once. A longer one is only stored: with
// Arm(10.0f) the state stays idle until Process sees the game time pass 10. Zero leaves the timed
// start off.
void CChecksumTracker::Arm(float delay)
{
    if (!m_bStarted || m_bArmed) return;
    m_fStartValue = delay;
    if (delay != 0.0f && delay < 2.0f)
    {
        m_bArmed = true;
        m_uState = kWaiting;
    }
}

void CChecksumTracker::Pause(bool pause)
{
    if (pause)
    {
        m_uState = kPaused;
        ClearLists();
        return;
    }
    if (m_uState != kPaused) return;
    m_uState = kWaiting;
    // Five intervals of grace: resuming at frame 1000 makes 1150 the next due frame. The cast
    // keeps 16-bit wrapping, so 65500 gives 114.
    m_uResumeFrame = m_uDueFrame = uint16_t(CurrentFrame() + 5 * m_uInterval);
    ClearLists();
}

void CChecksumTracker::Stop()
{
    // The state must leave kPaused before the resets below, because resuming writes a new due
    // frame that they then overwrite.
    if (m_uState == kPaused) Pause(false);
    m_uDueFrame = kInterval;
    m_uInterval = kInterval;
    m_uState = kIdle;
    m_uResumeFrame = 0;
    ClearLists();
    if (m_bStarted)
    {
        GetNetManager().UnregisterNetProcess(m_pProcess);
        m_pProcess = nullptr;
        if (m_pModule && m_pHandler) m_pModule->UnregisterMsgHandler(kMsgChecksum, m_pHandler);
        m_pHandler = nullptr;
    }
    m_pModule = nullptr;
    m_bStarted = false;
    m_bArmed = false;
}

void CChecksumTracker::ProcessCallback(void* context)
{
    static_cast<CChecksumTracker*>(context)->Process();
}

void CChecksumTracker::Process()
{
    const int32_t players = GetNetPlayManager().GetPlayerCount();
    if (m_uState == kIdle)
    {
        if (players == 1)
        {
            // Clearing the start value makes the timed test below fail in this same call, so a
            // lone player reaches kWaiting without being armed.
            m_fStartValue = 0.0f;
            m_uState = kWaiting;
        }
        if (m_fStartValue != 0.0f && GetGameObject().GetGameTime() > m_fStartValue && m_bStarted && !m_bArmed)
        {
            m_fStartValue = 1.0f;
            m_bArmed = true;
            m_uState = kWaiting;
        }
        return;
    }
    if (players == 1)
    {
        // Alone there is nothing to compare with.
        m_uState = kWaiting;
        GetNetWaitState().ClearFlags(0);
        return;
    }
    if (m_uState == kPaused) return;
    // Comparing runs first, so an exchange that completes now is settled before the next sum goes
    // out. Sending is allowed while comparing too, which keeps the due frames on schedule when a
    // peer's record is late.
    if (m_uState == kComparing) Compare();
    if (m_uState == kWaiting || m_uState == kComparing) SendChecksum();
}

uint16_t CChecksumTracker::CurrentFrame() const
{
    return m_pFrame ? m_pFrame() : GetNetWaitState().GetExpectedFrame();
}

// Adds everything into one wrapping 32-bit sum, so the order of the heroes does not matter.
// Placement counts to a ten-thousandth, cut toward zero: 1.23456 adds 12345. The camera adds one
// whole number, so coordinates totalling 5.3 add 5. A hero without an actor adds nothing.
uint32_t CChecksumTracker::ComputeChecksum()
{
    uint32_t c = 0;
    uint32_t heroes[CGame::kPlayers];
    const int32_t n = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < n; ++i)
    {
        CActor* actor = GetWorld() ? AsActor(GetWorld()->GetEntity(heroes[i])) : nullptr;
        if (!actor) continue;
        const SVec3& o = actor->GetOrigin();
        const SVec3& a = actor->GetAngles();
        for (float value : {o.x, o.y, o.z, a.x, a.y, a.z})
            c += uint32_t(int32_t(10000.0f * value));
    }
    CZephraCamera& camera = GetCamera();
    SVec3 focus{0, 0, 0};
    camera.GetFocus(focus);
    const SVec3* follow = camera.GetLookAt();
    const SVec3 f = follow ? *follow : SVec3{0, 0, 0};
    c += uint32_t(int32_t(focus.x + focus.y + focus.z + f.x + f.y + f.z));
    c += GetSyncedRandomDraws();
    return c;
}

void CChecksumTracker::SendChecksum()
{
    CNetPlayManager& session = GetNetPlayManager();
    const CNetPlayer* local = session.GetLocalPlayer(true);
    const uint16_t frame = CurrentFrame();
    // The due frame must be met exactly, since sums are comparable only when taken on the same
    // frame everywhere.
    if (!local || frame != m_uDueFrame) return;
    const uint32_t checksum = ComputeChecksum();
    const uint32_t id = uint32_t(local->GetId());
    AddRecord(id, frame, checksum);
    // Layout: player id in byte 0, checksum at 4, frame at 8, the rest zero. OnChecksum reads the
    // same offsets and insists on 12 bytes.
    uint8_t data[12] = {};
    data[0] = uint8_t(id);
    std::memcpy(data + 4, &checksum, 4);
    std::memcpy(data + 8, &frame, 2);
    CNetMessage message;
    message.m_uId = kMsgChecksum;
    message.m_pData = data;
    message.m_uSize = 12;
    message.m_uReliable = 1;
    if (session.SendToPlayers(message, -1, false, 0, true))
    {
        m_lastSent.m_uFrame = frame;
        m_lastSent.m_uChecksum = checksum;
        m_bSent = true;
        m_uState = kComparing;
        m_uDueFrame = uint16_t(m_uDueFrame + m_uInterval);
    }
}

void CChecksumTracker::Compare()
{
    CNetPlayManager& session = GetNetPlayManager();
    const CNetPlayer* local = session.GetLocalPlayer(true);
    if (!local || local->GetId() < 0 || local->GetId() >= kPlayers) return;
    // The oldest local record sets the frame to settle. It stays in its list until every remote
    // player has matched it.
    const ChecksumType* r = m_aLists[local->GetId()].FirstElement();
    if (!r) return;
    for (int32_t i = 0;; ++i)
    {
        const CNetPlayer* q = session.PlayerAt(i);
        if (!q) break;
        if (q->IsLocal() || q->GetId() < 0 || q->GetId() >= kPlayers) continue;
        const uint32_t id = uint32_t(q->GetId());
        // Records of other frames (older than the local one) are discarded.
        while (m_aLists[id].FirstElement() && m_aLists[id].FirstElement()->m_uFrame != r->m_uFrame)
            FreeFront(id);
        const ChecksumType* theirs = m_aLists[id].FirstElement();
        // This peer's record has not arrived. The state stays kComparing and the next Process call
        // starts the round again, with the records matched so far still in place.
        if (!theirs) return;
        if (theirs->m_uChecksum != r->m_uChecksum)
        {
            GetNetManager().PostTimedMessage(GetStrings().Get(4057), 35, 8.0f, true);
            DropOddPlayer();
            return;
        }
    }
    for (uint32_t id = 0; id < kPlayers; ++id)
        FreeFront(id);
    m_uState = kWaiting;
}

// Groups the front records by checksum and drops the first player of the smallest group. With sums
// A, A, B, A for ids 0 to 3 the groups are A (3) and B (1), so player 2 goes. On a tie the group
// met first wins, which is the one with the lowest id. Records with a sum of 0 are left out, and
// if no group remains the local player is dropped.
void CChecksumTracker::DropOddPlayer()
{
    int32_t groupId[kPlayers];
    uint32_t groupValue[kPlayers];
    int32_t groupCount[kPlayers];
    int32_t groups = 0;
    for (uint32_t id = 0; id < kPlayers; ++id)
    {
        const ChecksumType* record = m_aLists[id].FirstElement();
        if (!record || record->m_uChecksum == 0) continue;
        int32_t g = 0;
        while (g < groups && groupValue[g] != record->m_uChecksum)
            ++g;
        if (g == groups)
        {
            groupId[g] = int32_t(id);
            groupValue[g] = record->m_uChecksum;
            groupCount[g] = 0;
            ++groups;
        }
        ++groupCount[g];
    }
    int32_t odd = -1;
    for (int32_t g = 0; g < groups; ++g)
        if (odd < 0 || groupCount[g] < groupCount[odd]) odd = g;
    CNetPlayManager& session = GetNetPlayManager();
    CNetPlayer* player = odd >= 0 ? session.FindPlayer(groupId[odd]) : nullptr;
    m_uState = kWaiting;
    // The groups were copied into local arrays, so the records can be released before the drop.
    ClearLists();
    if (player)
    {
        const bool hosts = player->IsHost();
        session.DropPlayer(player, 4300, player->IsLocal() ? 4300 : 4301, hosts ? 4358 : 4359, hosts);
        return;
    }
    const bool hosts = session.IsHost();
    session.DropPlayer(session.GetLocalPlayer(true), 4300, 4300, hosts ? 4358 : 4359, hosts);
}

// Takes the first free slot of the shared pool. An id outside the range, including a negative one
// cast to unsigned, is ignored, and so is a record that finds the pool full.
void CChecksumTracker::AddRecord(uint32_t player, uint16_t frame, uint32_t checksum)
{
    if (player >= kPlayers) return;
    for (int32_t i = 0; i < kRecords; ++i)
        if (!m_abUsed[i])
        {
            // The slot is marked used only after the list took it, so a failed append leaks
            // nothing.
            if (!m_aLists[player].Append(&m_aRecords[i])) return;
            m_abUsed[i] = true;
            m_aRecords[i].m_uFrame = frame;
            m_aRecords[i].m_uChecksum = checksum;
            return;
        }
}

uint32_t CChecksumTracker::OnChecksum(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CChecksumTracker& self = *static_cast<CChecksumTracker*>(handler.m_pContext);
    if (args.m_uSize != 12 || !args.m_pData) return kHandlerPass;
    // Filed under the sending machine's player, whatever id the payload names, so that no
    // peer can speak for another.
    const CNetPlayer* sender = GetNetPlayManager().FindPlayerByNode(args.m_pNode);
    if (!sender) return kHandlerPass;
    uint32_t checksum = 0;
    uint16_t frame = 0;
    std::memcpy(&checksum, args.m_pData + 4, 4);
    std::memcpy(&frame, args.m_pData + 8, 2);
    self.AddRecord(uint32_t(sender->GetId()), frame, checksum);
    return kHandlerPass;
}

void CChecksumTracker::FreeFront(uint32_t player)
{
    ChecksumType* record = m_aLists[player].FirstElement();
    if (!record) return;
    m_aLists[player].RemoveElement(record);
    // The lists point into m_aRecords, so the pointer difference is the slot number.
    const int32_t index = int32_t(record - m_aRecords);
    if (index >= 0 && index < kRecords) m_abUsed[index] = false;
}

void CChecksumTracker::ClearLists()
{
    for (uint32_t id = 0; id < kPlayers; ++id)
        while (m_aLists[id].FirstElement())
            FreeFront(id);
}

CChecksumTracker& GetChecksumTracker()
{
    static CChecksumTracker s_tracker;
    return s_tracker;
}
