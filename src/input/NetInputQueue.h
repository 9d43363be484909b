// The network input queue of an online game: each machine records its local player's
// input every frame, sends it to the others as a compact change message, files the
// records it receives by frame number, and applies every player's oldest record to that
// player's controller each frame. The records also carry each sender's frame time, from
// which the game-clock step and the frame delay are taken.
#pragma once
#include <cstddef>
#include <cstdint>

// One frame of one player's input (16 bytes; bytes 4..15 travel).
struct SNetInputRecord
{
    uint8_t uValid;  // 1 while the slot holds a record
    uint8_t uChange; // which fields arrived (0 all; decoding clears it)
    uint8_t aReserved[2];
    uint16_t uFrame;
    uint16_t uTime;     // frame seconds x 10,000 (at most 10,000); bit 15: the menu pause
    uint32_t uMask;     // action mask; 0x20000000 marks the player's departure
    int8_t aiSticks[4]; // left x, left y, right x, right y, x 127
};
static_assert(sizeof(SNetInputRecord) == 16);
static_assert(offsetof(SNetInputRecord, uFrame) == 4);

// A message as the queue hands it to the message layer.
struct SNetInputMessage
{
    uint8_t uKind = 0;
    uint8_t uFlags = 0; // 1 for single messages and the resync reply, 0 for bundles
    int32_t iSize = 0;
    uint8_t auData[64] = {};
};

// What the queue needs of the online session, the input system and the frame clock. The
// game installs one over its own services; tests join several queues through their own.
class INetInputHost
{
  public:
    virtual ~INetInputHost() = default;
    // The online game's player ids, in list order (at most 4); their number.
    virtual int32_t ListPlayers(int32_t (&ids)[4]) = 0;
    virtual bool IsPlayerLocal(int32_t id) = 0;
    virtual int32_t GetLocalPlayerId() = 0;
    virtual const char* GetPlayerName(int32_t id) = 0;
    virtual bool IsOnlineGameRunning() = 0;
    virtual bool IsHost() = 0;
    // Sends to every other machine (true when sent), or to one player with a mode
    // (0 normal, 2 the final send of a reply).
    virtual bool SendToPlayers(const SNetInputMessage& message) = 0;
    virtual bool SendToPlayer(int32_t id, const SNetInputMessage& message, int32_t mode) = 0;
    virtual void FlushNode(int32_t id) = 0;
    virtual void DropPlayer(int32_t id) = 0;
    // The local player left: the game ends ("mainmenuexit noboot").
    virtual void OnLocalPlayerLeft() = 0;
    // Another player left; the text is ready to show (its name escaped).
    virtual void OnPlayerLeft(const char* text) = 0;
    virtual void LeaveMenuPause() = 0;
    virtual const char* GetText(uint16_t id) = 0;

    virtual bool HasController(int32_t player) = 0;
    virtual bool GetPlayerInput(int32_t player, uint32_t& mask, float* axes) = 0;
    virtual void SetPlayerInput(int32_t player, uint32_t mask, const float* axes) = 0;
    virtual bool IsInputEnabled() = 0;
    virtual void DisableInput() = 0;
    virtual void ScheduleInputEnable() = 0;
    virtual void ResetControllers() = 0;
    virtual float GetFrameTime() = 0;
    virtual void SetFrameDelay(float seconds) = 0;
    virtual void SetPendingStep(float seconds) = 0;
};

class CNetInputQueue
{
  public:
    static constexpr int32_t kPlayers = 4;
    static constexpr int32_t kRecords = 200;
    static constexpr int32_t kResend = 15;
    static constexpr int32_t kAxes = 30;
    static constexpr uint32_t kDepartureMask = 0x20000000u;
    static constexpr uint32_t kMenuPauseEndMask = 28;
    static constexpr uint16_t kNoFrame = 0xFFFF;
    static constexpr uint16_t kMenuPauseBit = 0x8000;
    // Message kinds of the resync reply.
    static constexpr uint8_t kKindResyncRecord = 89;
    static constexpr uint8_t kKindResyncEnd = 90;

    // Why a received message was not filed.
    enum EReceive : int32_t
    {
        kFiled = 0,
        kInactive,
        kUnknownKind,
        kShortPayload,
        kBadPlayer,
        kDropped
    };

    // With no host the game's own services are used.
    explicit CNetInputQueue(INetInputHost* host = nullptr);

    void Start();
    void Stop();
    void ClearAll(bool resetControllers);
    void SetPlaybackEnabled(bool on) { m_bPlayback = on; }
    void SetSending(bool on);
    void SetRecordingPaused(bool on) { m_bRecordingPaused = on; }
    void SetMenuPaused(bool on);
    bool IsMenuPaused() const { return m_bMenuPaused; }
    bool IsActive() const { return m_bActive; }

    // The frame: records the local players and applies every player's oldest record.
    void Update();
    // After the game ran the frame: consumes those records and sets the frame delay and
    // the clock step from the players' frame times.
    void ConsumeFrame();
    // The smallest and largest number of buffered records over the online players.
    void UpdateLatency();
    int32_t GetLeastBuffered() const { return m_iLeastBuffered; }
    int32_t GetMostBuffered() const { return m_iMostBuffered; }

    // Records a frame of a player: the given mask and axes, or the player's own input.
    void RecordFrame(int32_t player, const uint32_t* mask, const float* axes);
    void InjectButton(int32_t player, int32_t button, const float* axes);
    void RecordMask(int32_t player, uint32_t mask) { RecordFrame(player, &mask, nullptr); }

    // Decodes one message from another machine (the kinds of the input messages and of
    // the resync reply) and files its records. The sender must be a player of the game
    // other than this machine's; the payload must hold what its kind carries.
    EReceive ReceiveMessage(const uint8_t* payload, int32_t size, int32_t player, bool bundle, uint8_t kind);
    // Files one full record of a player (while active).
    EReceive ReceiveRecord(const SNetInputRecord& record, int32_t player);
    // Sends a requesting player the records of player p from frame f on, then the end.
    void SendResync(int32_t player, int32_t toPlayer, uint16_t frame);

    // Queries.
    int32_t GetUnconsumedCount(int32_t player) const;
    const SNetInputRecord* GetOldestRecord(int32_t player) const;
    uint16_t GetOldestFrame(int32_t player) const;
    int32_t GetResendFill(int32_t player) const;
    uint16_t GetNextFrame(int32_t player) const
    {
        return IsPlayerId(player) ? m_aPlayers[player].uNextFrame : 0;
    }

    static bool IsPlayerId(int32_t player) { return player >= 0 && player < kPlayers; }

  private:
    struct SPlayerBlock
    {
        SNetInputRecord aResend[kResend];
        int32_t iResendTail;
        int32_t iResendHead;
        uint8_t uResendPrimed;
        SNetInputRecord aRecords[kRecords];
        SNetInputRecord lastConsumed;
        int32_t iRead;
        int32_t iWrite;
        uint16_t uNextFrame;
        uint16_t uReceiveCounter;
        // The record at the read index has reached the controller: applied again (on a
        // waiting frame before it is consumed) it would end the press it began, and the
        // frame that consumes it would see no press on this machine alone.
        uint8_t uApplied;
    };

    INetInputHost& Host() const;
    bool IsPlayerInGame(int32_t player);
    void ApplyFrame(int32_t player);
    void HandleDeparture(int32_t player);
    EReceive File(int32_t player, SNetInputRecord record, uint8_t change);
    void Decode(SPlayerBlock& block);
    void SendBundle(SPlayerBlock& block);
    void SendResyncRecord(int32_t toPlayer, int32_t id, const SNetInputRecord& record);

    SPlayerBlock m_aPlayers[kPlayers] = {};
    float m_afAxes[kAxes] = {};
    bool m_bPlayback = false;
    bool m_bSending = false;
    bool m_bRecordingPaused = false;
    bool m_bMenuPaused = false;
    bool m_bActive = false;
    bool m_bEmptyOnce = false;
    int32_t m_iLeastBuffered = 0;
    int32_t m_iMostBuffered = 0;
    INetInputHost* m_pHost = nullptr;
};

CNetInputQueue& GetNetInputQueue();
// The host over the game's own services (the online session, the input system, the
// application object and the clock).
INetInputHost& GetGameNetInputHost();
