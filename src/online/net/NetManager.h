// The network core: owns the session's message-layer module, runs the network's
// per-frame work as an ordered list of processes, keeps the status code and the online
// flag that screens and the game test, and shows up to three timed network messages.
#pragma once
#include <cstdint>

#include "online/net/LinkedList.h"
#include "online/net/NetMessage.h"

class CNetModule;
struct SNetModuleConfig;

// One per-frame callback of the core.
struct NetProcess
{
    void (*m_pFunction)(void* context) = nullptr;
    void* m_pContext = nullptr;
    bool m_bUsed = false;
};

// Makes the platform's module for the core. The platform binding installs one; tests
// install a module of their own.
class INetModuleFactory
{
  public:
    virtual ~INetModuleFactory() = default;
    virtual CNetModule* Create(const SNetModuleConfig& config) = 0;
    virtual void Destroy(CNetModule* module) = 0;
};

class CNetManager
{
  public:
    static constexpr uint32_t kMaxProcesses = 25;
    static constexpr uint32_t kTimedSlots = 3;
    static constexpr uint32_t kTextSize = 256;
    // Status codes.
    static constexpr uint32_t kStatusNotInitialized = 13;
    static constexpr uint32_t kStatusOnline = 5;
    static constexpr uint32_t kStatusNotSignedIn = 9;
    static constexpr uint32_t kStatusLoggedOut = 11;
    static constexpr uint32_t kStatusReset = 10;
    // Priorities of the layer's callbacks.
    static constexpr uint32_t kPriorityTick = 0xFFFFFFFEu;
    static constexpr uint32_t kPrioritySweep = 0xFFFFFFFDu;
    static constexpr uint32_t kPriorityReceive = 0xFFFFFFFCu;
    static constexpr uint32_t kPriorityDispatch = 0x7fffffffu;
    static constexpr uint32_t kPriorityDeliver = 0x7ffffffeu;
    static constexpr uint32_t kPriorityFlush = 0x3ffffffeu;

    CNetManager();
    CNetManager(const CNetManager&) = delete;
    CNetManager& operator=(const CNetManager&) = delete;

    bool Init();
    void Shutdown();
    // Shut-down of the application: the core lets go of everything.
    void ResetConnection() { Shutdown(); }
    bool IsInitialized() const { return m_bInitialized; }

    NetProcess* RegisterNetProcess(void (*function)(void*), void* context, uint32_t priority);
    void UnregisterNetProcess(NetProcess* handle);
    void SetPreProcess(void (*function)(void*), void* context);
    uint32_t CountProcesses() const { return m_processes.Count(); }

    // Once a frame, after input polling.
    void Run();
    // Pushes out what the module has queued for the given real seconds.
    void FlushFor(float seconds);

    void SetModuleFactory(INetModuleFactory* factory) { m_pFactory = factory; }
    CNetModule* CreateModule(const SNetModuleConfig& config);
    void DestroyModule(CNetModule* module);
    CNetModule* GetModule() const;

    void Pause() { m_bRunning = false; }
    void Resume() { m_bRunning = true; }
    bool IsRunning() const { return m_bRunning; }
    uint32_t GetStatus() const { return m_uStatus; }
    void SetStatus(uint32_t code) { m_uStatus = code; }
    // The online flag: 1 while the player is in online play.
    void SetFlag(uint32_t value) { m_uFlag = value; }
    uint32_t GetFlag() const { return m_uFlag; }
    void SetSessionFlag(bool on) { m_bSession = on; }
    bool GetSessionFlag() const { return m_bSession; }
    NetAddress GetLocalAddress() const { return m_localAddress; }
    void SetLocalAddress(NetAddress address) { m_localAddress = address; }
    // Platform requests: at most 32, keyed by kind and user, each stamped with its slot's
    // generation when it was made; a profile refresh advances the slot's generation, so
    // that an answer to an older request can be told apart.
    static constexpr int32_t kPlatformRequests = 32;
    static constexpr uint32_t kRequestLocalUser = 0;
    static constexpr uint32_t kMaxRequestGeneration = 0x0FFFFFFFu;
    struct SPlatformRequest
    {
        uint32_t m_uKind = 0;
        uint64_t m_uUser = 0;
        int32_t m_iSlot = -1;
        uint32_t m_uGeneration = 0;
        bool m_bUsed = false;
    };
    // Records (or renews) a request for the user of a local player's slot; the platform
    // never answers it here, so always false.
    bool CheckLocalUser(int32_t slot, uint64_t user);
    // Adds 1 to the slot's generation; past 0x0FFFFFFF it starts again at 1.
    void AdvanceRequestGeneration(int32_t slot);
    uint32_t GetRequestGeneration(int32_t slot) const;
    // The request of that kind and user, or null.
    const SPlatformRequest* FindPlatformRequest(uint32_t kind, uint64_t user) const;
    int32_t GetPlatformRequestCount() const;
    bool IsOverBudget() const;

    // Timed messages: the slot keeps its own copy of the text (at most 255 characters).
    void PostTimedMessage(const char* text, int32_t priority, float seconds, bool animated);
    void ClearTimedMessage(const char* text = nullptr);
    // The current message (animated: followed by one to three dots), or null.
    const char* GetCurrentMessage();
    int32_t GetCurrentSlot() const { return m_iCurrentSlot; }
    const char* GetSlotText(int32_t slot) const;
    int32_t GetSlotPriority(int32_t slot) const;
    // Tests: fills one slot as a post into it would.
    void SetSlot(int32_t slot, const char* text, int32_t priority, float seconds);

    // The packet frequency N (1..5): the flush runs in frames whose count is a multiple of N.
    void SetPacketFrequency(int32_t frequency);
    int32_t GetPacketFrequency() const { return m_iPacketFrequency; }
    void SetShowLatency(bool on) { m_bShowLatency = on; }
    void SetShowBandwidth(bool on) { m_bShowBandwidth = on; }
    bool GetShowLatency() const { return m_bShowLatency; }
    bool GetShowBandwidth() const { return m_bShowBandwidth; }

    // The clock the core reads (real seconds); tests put their own in place. The game
    // clock's real timer is set back when a session starts its play or loads a zone; the
    // core's time carries on from where it was instead, so that the nodes' packet, resend
    // and receive times stay in one time base.
    using TimeFn = float (*)();
    void SetTimeSource(TimeFn source) { m_pTime = source; }
    float Now() const;

  private:
    static void TickProcess(void* context);
    static void SweepProcess(void* context);
    static void ReceiveProcess(void* context);
    static void DispatchProcess(void* context);
    static void DeliverProcess(void* context);
    static void FlushProcess(void* context);
    NetProcess* TakeProcess(void (*function)(void*), void* context);
    void RunFlush(CNetModule& module);

    struct STimedSlot
    {
        char m_szText[kTextSize];
        int32_t m_iPriority;
        float m_fExpiry;
        float m_fDuration;
        bool m_bAnimated;
    };

    NetProcess* m_apLayer[6] = {};
    CLinkedList<CNetModule> m_modules;
    NetProcess m_aProcesses[kMaxProcesses];
    CLinkedList<NetProcess> m_processes;
    NetProcess* m_pPreProcess = nullptr;
    uint32_t m_uByteBudget = 100000;
    bool m_bRunning = false;
    NetAddress m_localAddress = 0;
    bool m_bInitialized = false;
    uint32_t m_uStatus = kStatusNotInitialized;
    uint32_t m_uFlag = 0;
    bool m_bSession = false;
    STimedSlot m_aSlots[kTimedSlots] = {};
    int32_t m_iCurrentSlot = 0;
    char m_szAnimated[kTextSize] = {};
    uint32_t m_uFlushFrames = 0;
    int32_t m_iPacketFrequency = 1;
    bool m_bShowLatency = false;
    bool m_bShowBandwidth = false;
    INetModuleFactory* m_pFactory = nullptr;
    TimeFn m_pTime = nullptr;
    // The last time the core read from the game clock and what it has added to the
    // clock's readings since the clock was first set back.
    mutable float m_fLastClockTime = 0.0f;
    mutable float m_fClockRewound = 0.0f;
    static constexpr int32_t kRequestSlots = 4;
    SPlatformRequest m_aRequests[kPlatformRequests];
    uint32_t m_auRequestGeneration[kRequestSlots] = {};
};

CNetManager& GetNetManager();
