// The network input queue: recording and sending the local player's frames, filing and
// decoding received frames, applying and consuming them, and the resync reply.
#include "input/NetInputQueue.h"

#include <cstring>

#include "game/players/Multiplayer.h"

namespace
{
// Which fields a change carries, as bits.
enum : uint8_t
{
    kFieldMask = 1,
    kFieldLeft = 2,
    kFieldRight = 4
};

// A kind of the input messages: the fields it carries, its change code and whether it is
// a bundle.
struct SKind
{
    uint8_t uKind;
    uint8_t uFields;
    // Stored with a received record until Decode has completed it. The code equals the field bits
    // with two exceptions: no fields is 8 and all three is 0, so that 0 can mean a complete
    // record.
    uint8_t uChange;
    bool bBundle;
};

// Every combination of the three field bits appears once as a single and once as a bundle, 16 rows
// in total. RecordFrame and SendBundle rely on that, as they use the result of FindKindOfFields
// without a null test.
constexpr SKind kKinds[] = {
    {2, 0, 8, false},
    {3, kFieldMask, 1, false},
    {4, kFieldLeft, 2, false},
    {5, kFieldMask | kFieldLeft, 3, false},
    {99, kFieldRight, 4, false},
    {100, kFieldMask | kFieldRight, 5, false},
    {101, kFieldLeft | kFieldRight, 6, false},
    {1, kFieldMask | kFieldLeft | kFieldRight, 0, false},
    {7, 0, 8, true},
    {102, kFieldMask, 1, true},
    {8, kFieldLeft, 2, true},
    {103, kFieldMask | kFieldLeft, 3, true},
    {104, kFieldRight, 4, true},
    {105, kFieldMask | kFieldRight, 5, true},
    {106, kFieldLeft | kFieldRight, 6, true},
    {6, kFieldMask | kFieldLeft | kFieldRight, 0, true},
};

constexpr int32_t kFullRecordBytes = 10; // mask, left, right, time
constexpr int32_t kBundleRecords = 4;
constexpr int32_t kResyncRecordBytes = 16;
constexpr float kStickScale = 127.0f;
constexpr float kStickUnit = 0.007874016f;
constexpr float kMenuPauseClockStep = 0.025f;
constexpr uint16_t kPlayerLeftText = 4359;

const SKind* FindKind(uint8_t kind)
{
    for (const SKind& k : kKinds)
        if (k.uKind == kind) return &k;
    return nullptr;
}

const SKind* FindKindOfFields(uint8_t fields, bool bundle)
{
    for (const SKind& k : kKinds)
        if (k.uFields == fields && k.bBundle == bundle) return &k;
    return nullptr;
}

int32_t FieldBytes(uint8_t fields)
{
    return ((fields & kFieldMask) ? 4 : 0) + ((fields & kFieldLeft) ? 2 : 0) +
           ((fields & kFieldRight) ? 2 : 0) + 2;
}

int32_t Wrap(int32_t i, int32_t n)
{
    // The second modulo brings negative values back into range: with n = 8, -1 becomes 7. The ring
    // code depends on this when it looks one slot back or subtracts indices.
    return ((i % n) + n) % n;
}

// An axis as a stick byte: beyond +-1 (the mouse camera gives up to 2.0) it is held at
// the end of the range rather than wrapping round to the other side.
int8_t StickByte(float axis)
{
    float v = axis * kStickScale;
    // The negated comparison also catches a NaN, which becomes -127. Within the range the cast
    // drops the fraction, so an axis of 0.5 gives 63.5 and is sent as 63.
    if (!(v > -kStickScale)) v = -kStickScale;
    if (v > kStickScale) v = kStickScale;
    return int8_t(v);
}

class CWriter
{
  public:
    explicit CWriter(SNetInputMessage& message) : m_message(message) {}
    void U8(uint8_t v)
    {
        if (m_message.iSize < int32_t(sizeof(m_message.auData))) m_message.auData[m_message.iSize++] = v;
    }
    void U16(uint16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // The order is mask, left, right, time, with the low byte first. CReader::Fields must read in
    // the same order, since nothing in the payload marks where a field begins.
    void Fields(const SNetInputRecord& r, uint8_t fields)
    {
        if (fields & kFieldMask) U32(r.uMask);
        if (fields & kFieldLeft)
        {
            U8(uint8_t(r.aiSticks[0]));
            U8(uint8_t(r.aiSticks[1]));
        }
        if (fields & kFieldRight)
        {
            U8(uint8_t(r.aiSticks[2]));
            U8(uint8_t(r.aiSticks[3]));
        }
        U16(r.uTime);
    }

  private:
    SNetInputMessage& m_message;
};

// Reads a payload whose length was checked against its kind before.
class CReader
{
  public:
    explicit CReader(const uint8_t* bytes) : m_p(bytes) {}
    uint8_t U8() { return *m_p++; }
    uint16_t U16()
    {
        const uint16_t v = uint16_t(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return v;
    }
    uint32_t U32()
    {
        const uint32_t lo = U16();
        return lo | (uint32_t(U16()) << 16);
    }
    void Fields(SNetInputRecord& r, uint8_t fields)
    {
        if (fields & kFieldMask) r.uMask = U32();
        if (fields & kFieldLeft)
        {
            r.aiSticks[0] = int8_t(U8());
            r.aiSticks[1] = int8_t(U8());
        }
        if (fields & kFieldRight)
        {
            r.aiSticks[2] = int8_t(U8());
            r.aiSticks[3] = int8_t(U8());
        }
        r.uTime = U16();
    }

  private:
    const uint8_t* m_p;
};

uint8_t ChangedFields(const SNetInputRecord& record, const SNetInputRecord* previous)
{
    if (!previous) return kFieldMask | kFieldLeft | kFieldRight;
    uint8_t fields = 0;
    if (record.uMask != previous->uMask) fields |= kFieldMask;
    if (std::memcmp(record.aiSticks, previous->aiSticks, 2) != 0) fields |= kFieldLeft;
    if (std::memcmp(record.aiSticks + 2, previous->aiSticks + 2, 2) != 0) fields |= kFieldRight;
    return fields;
}

// The fields a change code leaves to be taken from the record before.
uint8_t MissingFields(uint8_t change)
{
    // These are the complements of the fields in kKinds: code 5 carries the mask and the right
    // stick, so the left stick is missing. A new change code needs a case here, or its record
    // would pass as complete.
    switch (change)
    {
    case 8:
        return kFieldMask | kFieldLeft | kFieldRight;
    case 1:
        return kFieldLeft | kFieldRight;
    case 2:
        return kFieldMask | kFieldRight;
    case 3:
        return kFieldRight;
    case 4:
        return kFieldMask | kFieldLeft;
    case 5:
        return kFieldLeft;
    case 6:
        return kFieldMask;
    default:
        return 0;
    }
}
} // namespace

CNetInputQueue::CNetInputQueue(INetInputHost* host) : m_pHost(host)
{
    Host().ScheduleInputEnable();
    Host().ResetControllers();
}

INetInputHost& CNetInputQueue::Host() const
{
    return m_pHost ? *m_pHost : GetGameNetInputHost();
}

bool CNetInputQueue::IsPlayerInGame(int32_t player)
{
    if (!IsPlayerId(player)) return false;
    int32_t ids[kPlayers] = {};
    const int32_t n = Host().ListPlayers(ids);
    for (int32_t i = 0; i < n && i < kPlayers; ++i)
        if (ids[i] == player) return true;
    return false;
}

void CNetInputQueue::Start()
{
    m_bActive = true;
    // Input has to be disabled because Update does nothing while it is enabled, except during a
    // menu pause. Sending and playback are separate switches and keep their state.
    Host().DisableInput();
    m_bRecordingPaused = false;
    ClearAll(false);
}

void CNetInputQueue::Stop()
{
    Host().ScheduleInputEnable();
    m_bPlayback = m_bSending = m_bRecordingPaused = false;
    m_bActive = false;
    ClearAll(true);
}

void CNetInputQueue::ClearAll(bool resetControllers)
{
    if (resetControllers) Host().ResetControllers();
    // Zero is a valid empty state: equal indices mean empty rings, cleared uValid flags free the
    // slots, and frame numbers start again at 0. The block must stay plain data for this to hold.
    std::memset(m_aPlayers, 0, sizeof(m_aPlayers));
}

void CNetInputQueue::SetSending(bool on)
{
    m_bSending = on;
    // The next frame that would be read from the controller is recorded empty instead, so buttons
    // held at the moment of the switch do not enter the stream.
    m_bEmptyOnce = true;
}

void CNetInputQueue::SetMenuPaused(bool on)
{
    m_bMenuPaused = on;
    if (on)
        Host().ScheduleInputEnable();
    else
        Host().DisableInput();
}

int32_t CNetInputQueue::GetUnconsumedCount(int32_t player) const
{
    if (!IsPlayerId(player)) return 0;
    const SPlayerBlock& block = m_aPlayers[player];
    return Wrap(block.iWrite - block.iRead, kRecords);
}

const SNetInputRecord* CNetInputQueue::GetOldestRecord(int32_t player) const
{
    if (GetUnconsumedCount(player) == 0) return nullptr;
    return &m_aPlayers[player].aRecords[m_aPlayers[player].iRead];
}

uint16_t CNetInputQueue::GetOldestFrame(int32_t player) const
{
    const SNetInputRecord* record = GetOldestRecord(player);
    return record ? record->uFrame : kNoFrame;
}

int32_t CNetInputQueue::GetResendFill(int32_t player) const
{
    if (!IsPlayerId(player)) return 0;
    return Wrap(m_aPlayers[player].iResendHead - m_aPlayers[player].iResendTail, kResend);
}

void CNetInputQueue::Update()
{
    if (Host().IsInputEnabled() && !m_bMenuPaused) return;
    if (!m_bActive) return;
    int32_t ids[kPlayers] = {};
    const int32_t n = Host().ListPlayers(ids);
    for (int32_t i = 0; i < n && i < kPlayers; ++i)
    {
        const int32_t id = ids[i];
        if (!IsPlayerId(id)) continue;
        // Recording comes before applying, so a frame recorded now can be applied in the same call
        // if the queue was empty. It stays at the read index until ConsumeFrame takes it.
        if (Host().IsPlayerLocal(id) && !m_bRecordingPaused) RecordFrame(id, nullptr, nullptr);
        ApplyFrame(id);
    }
}

// Injected input bypasses both the controller and the emptying of frames during a menu pause.
// Buttons outside 0..31 are ignored, as the shift would be undefined for them.
void CNetInputQueue::InjectButton(int32_t player, int32_t button, const float* axes)
{
    if (button < 0 || button > 31) return;
    const uint32_t mask = 1u << button;
    RecordFrame(player, &mask, axes);
}

void CNetInputQueue::RecordFrame(int32_t player, const uint32_t* mask, const float* axes)
{
    if (!IsPlayerId(player) || !Host().HasController(player)) return;
    SPlayerBlock& block = m_aPlayers[player];
    SNetInputRecord& record = block.aRecords[block.iWrite];
    float input[kAxes] = {};
    uint32_t bits = 0;
    bool obtained = true;
    // The input is the caller's mask, or empty during a menu pause and once after SetSending, or
    // else read from the controller.
    if (mask)
    {
        bits = *mask;
        if (axes) std::memcpy(input, axes, sizeof(float) * 4);
    }
    else if (m_bMenuPaused || m_bEmptyOnce)
        m_bEmptyOnce = false;
    else
        obtained = Host().GetPlayerInput(player, bits, input);
    record = SNetInputRecord{};
    record.uMask = bits;
    record.uFrame = block.uNextFrame;
    for (int32_t i = 0; i < 4; ++i)
        record.aiSticks[i] = StickByte(input[i]);
    float t = Host().GetFrameTime() * 10000.0f;
    // Time is kept in units of 0.1 ms, so 0.05 s becomes 500. The cap of 10000, one second, fits
    // in the 15 bits ConsumeFrame reads as time. A NaN or negative time becomes 0.
    if (!(t > 0.0f)) t = 0.0f;
    record.uTime = uint16_t(t > 10000.0f ? 10000 : int32_t(t));
    if (m_bMenuPaused) record.uTime |= kMenuPauseBit;
    record.uValid = obtained ? 1 : 0;

    if (!m_bSending)
    {
        block.iWrite = Wrap(block.iWrite + 1, kRecords);
        return;
    }
    const SNetInputRecord* previous =
        GetUnconsumedCount(player) >= 3 ? &block.aRecords[Wrap(block.iWrite - 1, kRecords)] : nullptr;
    const SKind* kind = FindKindOfFields(ChangedFields(record, previous), false);
    SNetInputMessage message;
    message.uKind = kind->uKind;
    message.uFlags = 1;
    CWriter(message).Fields(record, kind->uFields);
    // After a failed send neither the write index nor the frame number moves, so the next call
    // overwrites this slot under the same number and the stream gets no gap.
    if (!Host().SendToPlayers(message)) return;
    block.iWrite = Wrap(block.iWrite + 1, kRecords);
    ++block.uNextFrame;

    // The bundle goes out before the new record is added, so it repeats the five frames before
    // this one: sending frame 5 repeats 0 to 4, and frame 6 repeats 1 to 5. The ring is then held
    // at five entries, which puts a frame into five bundles after its own message.
    if (GetResendFill(player) >= 5) SendBundle(block);
    block.aResend[block.iResendHead] = record;
    block.iResendHead = Wrap(block.iResendHead + 1, kResend);
    if (GetResendFill(player) > 5)
    {
        // The entry the tail now leaves behind is the base for the next bundle's first record.
        // Before this point there is no such entry, and SendBundle sends the first record in full.
        block.uResendPrimed = 1;
        block.iResendTail = Wrap(block.iResendTail + 1, kResend);
    }
}

// The record at the resend tail (as a change against the entry before it once the ring
// was full once) and the four entries after it in full.
void CNetInputQueue::SendBundle(SPlayerBlock& block)
{
    const SNetInputRecord& first = block.aResend[block.iResendTail];
    const SNetInputRecord* previous =
        block.uResendPrimed ? &block.aResend[Wrap(block.iResendTail - 1, kResend)] : nullptr;
    const SKind* kind = FindKindOfFields(ChangedFields(first, previous), true);
    SNetInputMessage message;
    message.uKind = kind->uKind;
    message.uFlags = 0;
    CWriter writer(message);
    writer.U16(first.uFrame);
    writer.Fields(first, kind->uFields);
    for (int32_t i = 1; i <= kBundleRecords; ++i)
        writer.Fields(block.aResend[Wrap(block.iResendTail + i, kResend)],
                      kFieldMask | kFieldLeft | kFieldRight);
    Host().SendToPlayers(message);
}

CNetInputQueue::EReceive CNetInputQueue::ReceiveMessage(const uint8_t* payload, int32_t size, int32_t player,
                                                        bool bundle, uint8_t kind)
{
    if (!m_bActive) return kInactive;
    // A missing payload counts as length 0, which fails the length checks below before a byte is
    // read.
    if (!payload || size < 0) size = 0;
    if (kind == kKindResyncRecord || kind == kKindResyncEnd)
    {
        if (bundle) return kUnknownKind;
        if (!IsPlayerInGame(player)) return kBadPlayer;
        if (kind == kKindResyncEnd) return size >= 1 ? kFiled : kShortPayload;
        if (size < kResyncRecordBytes) return kShortPayload;
        // The record names its player: the sender may relay a third player's frames.
        SNetInputRecord record = {};
        // Twelve bytes are copied straight onto the record from uFrame on, so the field layout
        // from there is part of the message format and must match what SendResyncRecord writes.
        std::memcpy(&record.uFrame, payload + 4, 12);
        return ReceiveRecord(record, payload[0]);
    }
    const SKind* k = FindKind(kind);
    if (!k || k->bBundle != bundle) return kUnknownKind;
    // A bundle of kind 102 needs 2 + 40 + 6 = 48 bytes. This must be checked before reading,
    // because CReader does not know where the payload ends.
    const int32_t need = (bundle ? 2 + kBundleRecords * kFullRecordBytes : 0) + FieldBytes(k->uFields);
    if (size < need) return kShortPayload;
    // Records of this machine's own players are recorded here and never taken from
    // another machine.
    if (!IsPlayerInGame(player) || player == Host().GetLocalPlayerId() || Host().IsPlayerLocal(player))
        return kBadPlayer;
    SPlayerBlock& block = m_aPlayers[player];
    CReader reader(payload);
    SNetInputRecord record = {};
    // Single messages carry no frame number and are numbered by arrival. The counter must
    // therefore advance even when File drops the record because a bundle brought it earlier.
    // Messages rejected above do not advance it.
    record.uFrame = bundle ? reader.U16() : block.uReceiveCounter++;
    reader.Fields(record, k->uFields);
    const EReceive result = File(player, record, k->uChange);
    if (!bundle) return result;
    for (int32_t i = 1; i <= kBundleRecords; ++i)
    {
        SNetInputRecord next = {};
        next.uFrame = uint16_t(record.uFrame + i);
        reader.Fields(next, kFieldMask | kFieldLeft | kFieldRight);
        File(player, next, 0);
    }
    return result;
}

CNetInputQueue::EReceive CNetInputQueue::ReceiveRecord(const SNetInputRecord& record, int32_t player)
{
    if (!m_bActive) return kInactive;
    if (!IsPlayerInGame(player) || player == Host().GetLocalPlayerId() || Host().IsPlayerLocal(player))
        return kBadPlayer;
    return File(player, record, 0);
}

CNetInputQueue::EReceive CNetInputQueue::File(int32_t player, SNetInputRecord record, uint8_t change)
{
    SPlayerBlock& block = m_aPlayers[player];
    // A record must leave one slot of the ring free: a full ring would make the write
    // index meet the read index, and the unconsumed records would count as none.
    const uint16_t d = uint16_t(record.uFrame - block.uNextFrame);
    // The distance wraps at 16 bits. With frame 12 expected, 14 gives 2 and goes two slots ahead,
    // while the old frame 11 gives 65535 and is dropped. Counting past the wrap works too: frame 1
    // with 65535 expected gives 2.
    if (int32_t(d) + GetUnconsumedCount(player) + 1 >= kRecords) return kDropped;
    SNetInputRecord& slot = block.aRecords[Wrap(block.iWrite + d, kRecords)];
    if (slot.uValid) return kDropped;
    record.uValid = 1;
    record.uChange = change;
    std::memset(record.aReserved, 0, sizeof(record.aReserved));
    slot = record;
    Decode(block);
    return kFiled;
}

// Walks forward from the read index over the filed slots, completing each change from
// the record before it. The write index and the next frame move past the decoded slots
// only: an early record that waits behind a gap leaves both where they are, so that the
// missing frames still fit when they arrive.
void CNetInputQueue::Decode(SPlayerBlock& block)
{
    int32_t last = -1;
    for (int32_t n = 0, i = block.iRead; n < kRecords; ++n, i = Wrap(i + 1, kRecords))
    {
        SNetInputRecord& r = block.aRecords[i];
        if (!r.uValid) break;
        if (r.uChange)
        {
            SNetInputRecord base = {};
            // The slot before has already been completed by the forward walk, so it can serve as
            // the base. At the read index that slot is consumed and lastConsumed takes its place;
            // before anything was consumed the base is zero.
            if (i != block.iRead)
                base = block.aRecords[Wrap(i - 1, kRecords)];
            else if (block.lastConsumed.uValid)
                base = block.lastConsumed;
            const uint8_t missing = MissingFields(r.uChange);
            if (missing & kFieldMask) r.uMask = base.uMask;
            if (missing & kFieldLeft) std::memcpy(r.aiSticks, base.aiSticks, 2);
            if (missing & kFieldRight) std::memcpy(r.aiSticks + 2, base.aiSticks + 2, 2);
            r.uChange = 0;
        }
        last = i;
    }
    if (last < 0) return;
    // With the read index at 0 and slots 0, 1 and 3 filed, last is 1: the write index becomes 2,
    // and slot 3 waits until slot 2 is filled.
    block.iWrite = Wrap(last + 1, kRecords);
    block.uNextFrame = uint16_t(block.aRecords[last].uFrame + 1);
}

void CNetInputQueue::ApplyFrame(int32_t player)
{
    if (!m_bPlayback || GetUnconsumedCount(player) == 0) return;
    SPlayerBlock& block = m_aPlayers[player];
    SNetInputRecord& record = block.aRecords[block.iRead];
    // An incomplete record is left alone. The applied flag lets a frame act once, even if Update
    // runs again before ConsumeFrame clears it.
    if (!record.uValid || record.uChange || block.uApplied) return;
    block.uApplied = 1;
    if (record.uMask == kDepartureMask)
    {
        record.uMask = 0;
        if (Host().IsOnlineGameRunning()) HandleDeparture(player);
    }
    if (!m_bMenuPaused)
    {
        for (int32_t i = 0; i < kAxes; ++i)
            m_afAxes[i] = i < 4 ? float(record.aiSticks[i]) * kStickUnit : 0.0f;
        Host().SetPlayerInput(player, record.uMask, m_afAxes);
    }
    else if (record.uMask == kMenuPauseEndMask)
    {
        Host().LeaveMenuPause();
        record.uMask = 0;
    }
}

void CNetInputQueue::HandleDeparture(int32_t player)
{
    INetInputHost& host = Host();
    if (player == host.GetLocalPlayerId())
    {
        host.DropPlayer(player);
        host.OnLocalPlayerLeft();
        return;
    }
    // The name is the peer's own choice: its markup codes are blanked before it goes
    // into a popup.
    char text[256];
    EscapeMenuName(host.GetPlayerName(player), text, int32_t(sizeof(text)));
    const char* left = host.GetText(kPlayerLeftText);
    if (left && std::strlen(left) > 2)
    {
        // The first two characters of the text are skipped and the name stands in their place. A
        // text that would not fit with its terminator is left off whole, leaving the name alone.
        const size_t have = std::strlen(text);
        const size_t add = std::strlen(left + 2);
        if (have + add < sizeof(text)) std::memcpy(text + have, left + 2, add + 1);
    }
    // The message is built before this call because GetPlayerName looks the name up through the
    // player that is dropped here.
    host.DropPlayer(player);
    host.OnPlayerLeft(text);
}

void CNetInputQueue::ConsumeFrame()
{
    if (!m_bPlayback) return;
    INetInputHost& host = Host();
    const int32_t local = host.GetLocalPlayerId();
    // With a local frame of 0.016 s and another player's of 0.040 s, the frame delay is 0.024 s
    // and the clock step 0.040 s. A record with the pause bit counts as 0.025 s for the clock,
    // while its own time still enters the delay.
    float largestGame = 0.0f, largestClock = 0.0f, localGame = 0.0f;
    int32_t ids[kPlayers] = {};
    const int32_t n = host.ListPlayers(ids);
    for (int32_t i = 0; i < n && i < kPlayers; ++i)
    {
        const int32_t id = ids[i];
        if (GetUnconsumedCount(id) == 0) continue;
        SPlayerBlock& block = m_aPlayers[id];
        SNetInputRecord& record = block.aRecords[block.iRead];
        if (!record.uValid || record.uChange) continue;
        const float game = float(record.uTime & 0x7FFF) * 0.0001f;
        const float clock = (record.uTime & kMenuPauseBit) ? kMenuPauseClockStep : game;
        // Copied while uValid is still set, since Decode accepts lastConsumed as a base only with
        // that flag. Clearing the slot afterwards lets File use it again.
        block.lastConsumed = record;
        record.uValid = 0;
        block.iRead = Wrap(block.iRead + 1, kRecords);
        block.uApplied = 0;
        if (game > largestGame) largestGame = game;
        if (clock > largestClock) largestClock = clock;
        if (id == local) localGame = game;
    }
    // The fastest machine waits for the slowest.
    if (largestGame != 0.0f) host.SetFrameDelay(largestGame - localGame);
    if (largestClock != 0.0f) host.SetPendingStep(largestClock);
}

void CNetInputQueue::UpdateLatency()
{
    int32_t ids[kPlayers] = {};
    const int32_t n = m_bActive ? Host().ListPlayers(ids) : 0;
    m_iLeastBuffered = m_iMostBuffered = 0;
    for (int32_t i = 0; i < n && i < kPlayers; ++i)
    {
        const int32_t count = GetUnconsumedCount(ids[i]);
        if (i == 0 || count < m_iLeastBuffered) m_iLeastBuffered = count;
        if (count > m_iMostBuffered) m_iMostBuffered = count;
    }
}

void CNetInputQueue::SendResyncRecord(int32_t toPlayer, int32_t id, const SNetInputRecord& record)
{
    SNetInputMessage message;
    message.uKind = kKindResyncRecord;
    message.uFlags = 1;
    message.iSize = kResyncRecordBytes;
    message.auData[0] = uint8_t(id);
    // Bytes 1..3 are padding and go as 0.
    std::memcpy(message.auData + 4, &record.uFrame, 12);
    Host().SendToPlayer(toPlayer, message, 0);
}

void CNetInputQueue::SendResync(int32_t player, int32_t toPlayer, uint16_t frame)
{
    INetInputHost& host = Host();
    const int32_t local = host.GetLocalPlayerId();
    if (!IsPlayerId(player) || !IsPlayerId(local)) return;
    SPlayerBlock& block = m_aPlayers[player];
    const int32_t count = GetUnconsumedCount(player);
    for (int32_t n = 0; n < count; ++n)
        SendResyncRecord(toPlayer, player, block.aRecords[Wrap(block.iRead + n, kRecords)]);
    // The walk back starts at the oldest waiting record or, with none waiting, at the one before
    // the read index. Consumed slots can still be sent because ConsumeFrame clears only their
    // valid flag, which File sets anew at the receiver.
    int32_t i = block.iRead;
    if (count > 0)
        host.FlushNode(toPlayer);
    else
        i = Wrap(block.iRead - 1, kRecords);
    const uint16_t d = uint16_t(block.aRecords[i].uFrame - frame);
    // With slot i at frame 20 and frame 18 asked for, d is 2 and frames 20, 19 and 18 go out,
    // along with the local player's records from the same slot numbers. A requested frame later
    // than slot i's wraps to a large d and sends nothing here.
    if (d <= 4)
    {
        for (int32_t k = 0; k <= int32_t(d); ++k)
        {
            const int32_t slot = Wrap(i - k, kRecords);
            SendResyncRecord(toPlayer, player, block.aRecords[slot]);
            SendResyncRecord(toPlayer, local, m_aPlayers[local].aRecords[slot]);
        }
    }
    // The end marker follows the records and goes out even when there were none, so a request with
    // valid ids is closed either way.
    SNetInputMessage end;
    end.uKind = kKindResyncEnd;
    end.uFlags = 1;
    end.iSize = 1;
    end.auData[0] = uint8_t(local);
    host.SendToPlayer(toPlayer, end, 2);
}
