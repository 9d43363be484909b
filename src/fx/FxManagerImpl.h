// The effect manager behind IFxManager: the live list of primitives, the delayed-spawn queue
// on a min-heap, the effect and primitive handle pools and the frame-wide effect light. The
// world's and the menus' managers are instances; tests make their own.
#pragma once
#include <cstdint>

#include "fx/FxManager.h"

struct SFxElement;
class ITexture;

// A pool of N handles (generation << Bits) | index, generation 1 at first. Freed indices go
// back on a first-in first-out ring; freeing bumps the generation, restarting at 1 when the
// handle would turn negative. Each index keeps a 16-bit reference count.
template <int32_t N, int32_t Bits> class CFxHandlePool
{
  public:
    static_assert((1 << Bits) >= N, "the index fits its bits");
    static constexpr uint32_t kMask = (1u << Bits) - 1u;
    CFxHandlePool()
    {
        for (int32_t i = 0; i < N; ++i)
        {
            m_auHandles[i] = (1u << Bits) | uint32_t(i);
            m_abUsed[i] = false;
            m_aiRefs[i] = 0;
            m_aiRing[i] = i;
        }
        m_iRingHead = 0;
        m_iFree = N;
    }
    bool IsFull() const { return m_iFree == 0; }
    bool IsValid(uint32_t handle) const
    {
        const uint32_t index = handle & kMask;
        return handle && index < uint32_t(N) && m_auHandles[index] == handle && m_abUsed[index];
    }
    // A new handle with a count of 0; 0 when all are in use.
    uint32_t Alloc()
    {
        if (m_iFree == 0) return 0;
        const int32_t index = m_aiRing[m_iRingHead];
        m_iRingHead = (m_iRingHead + 1) % N;
        --m_iFree;
        m_abUsed[index] = true;
        m_aiRefs[index] = 0;
        return m_auHandles[index];
    }
    // Frees a valid handle; a stale one does nothing.
    void Release(uint32_t handle)
    {
        if (!IsValid(handle)) return;
        const int32_t index = int32_t(handle & kMask);
        m_abUsed[index] = false;
        m_aiRefs[index] = 0;
        m_aiRing[(m_iRingHead + m_iFree) % N] = index;
        ++m_iFree;
        Bump(index);
    }
    // Frees every index and bumps every handle, so no handle given out stays valid.
    void Clear()
    {
        for (int32_t i = 0; i < N; ++i)
        {
            m_abUsed[i] = false;
            m_aiRefs[i] = 0;
            m_aiRing[i] = i;
            Bump(i);
        }
        m_iRingHead = 0;
        m_iFree = N;
    }
    // The reference count of a valid handle's index (the caller checks validity).
    int16_t& Refs(uint32_t handle) { return m_aiRefs[handle & kMask]; }
    uint32_t HandleAt(int32_t index) const { return m_auHandles[index]; }
    int32_t CountUsed() const { return N - m_iFree; }

  private:
    void Bump(int32_t index)
    {
        const uint32_t next = m_auHandles[index] + (1u << Bits);
        m_auHandles[index] = int32_t(next) < 0 ? (1u << Bits) | uint32_t(index) : next;
    }
    uint32_t m_auHandles[N];
    bool m_abUsed[N];
    int16_t m_aiRefs[N];
    int32_t m_aiRing[N];
    int32_t m_iRingHead;
    int32_t m_iFree;
};

// A min-heap of (due time, record index) pairs of at most N entries: a push sifts up only
// while strictly earlier than its parent, so equal times keep their order of arrival.
template <int32_t N> class CFxDelayHeap
{
  public:
    struct SEntry
    {
        float m_fDue;
        int32_t m_iRecord;
    };
    int32_t Count() const { return m_iCount; }
    bool IsFull() const { return m_iCount >= N; }
    const SEntry& Top() const { return m_aEntries[0]; }
    const SEntry& At(int32_t i) const { return m_aEntries[i]; }
    void Clear() { m_iCount = 0; }
    // False when full.
    bool Push(const SEntry& entry)
    {
        if (m_iCount >= N) return false;
        int32_t at = m_iCount++;
        while (at > 0)
        {
            const int32_t parent = (at - 1) / 2;
            if (!(entry.m_fDue < m_aEntries[parent].m_fDue)) break;
            m_aEntries[at] = m_aEntries[parent];
            at = parent;
        }
        m_aEntries[at] = entry;
        return true;
    }
    // Removes the earliest; the last entry moves to the root and sifts down.
    void Pop()
    {
        if (m_iCount == 0) return;
        const SEntry last = m_aEntries[--m_iCount];
        int32_t at = 0;
        for (;;)
        {
            const int32_t left = at * 2 + 1;
            if (left >= m_iCount) break;
            const int32_t right = left + 1;
            const int32_t child =
                right < m_iCount && m_aEntries[right].m_fDue < m_aEntries[left].m_fDue ? right : left;
            if (!(m_aEntries[child].m_fDue < last.m_fDue)) break;
            m_aEntries[at] = m_aEntries[child];
            at = child;
        }
        if (m_iCount > 0) m_aEntries[at] = last;
    }

  private:
    SEntry m_aEntries[N];
    int32_t m_iCount = 0;
};

// One queued element spawn with what the spawner needs when it falls due.
struct SFxDelayedSpawn
{
    SVec3 m_vPosition;
    SVec3 m_avFrame[3];
    const SFxElement* m_pElement;
    uint32_t m_uGroup;
    uint8_t m_bPrimitiveHandle;
    uint32_t m_uHandle;
    uint32_t m_uFirstEntity;
    int32_t m_iFirstBone;
    handle_str<3> m_firstNode;
    uint32_t m_uSecondEntity;
    int32_t m_iSecondBone;
    handle_str<3> m_secondNode;
    float m_fLifeOverride, m_fTimeScale, m_fSizeScale;
    float m_afColour[3];
    uint8_t m_uFlags;
};

// The frame-wide sums that the live lights add into, process-wide.
struct SFxLightSums
{
    uint32_t m_uCount;
    float m_fWeightA;
    float m_fWeightB;
    float m_afColour[4];
    SVec3 m_vPosition;
};
SFxLightSums& GetFxLightSums();
// The zone's effect light (a light of the main zone extension's no-shadow table), -1 none.
int32_t GetFxLightId();

class CFxManager final : public IFxManager
{
  public:
    static constexpr int32_t kLiveNodes = 1360;
    static constexpr int32_t kDelayed = 1024;
    static constexpr int32_t kEffectHandles = 512;
    static constexpr int32_t kPrimitiveHandles = 1000;
    using CEffectHandles = CFxHandlePool<kEffectHandles, 9>;
    using CPrimitiveHandles = CFxHandlePool<kPrimitiveHandles, 10>;

    CFxManager();
    ~CFxManager() override;
    CFxManager(const CFxManager&) = delete;
    CFxManager& operator=(const CFxManager&) = delete;

    bool Init(IPlayfield* playfield, uint32_t mode, const SVec3& vector) override;
    void Update(float t, float step, const SVec3& eye, const SVec3& direction, uint8_t flag) override;
    void UpdateEffects(float t, float step) override;
    bool Shutdown() override;
    uint32_t LoadEffectFile(const char* name, uint32_t group) override;
    uint32_t GetEffectId(const char* name, uint32_t group) override;
    bool IsEffectLoaded(const char* name, uint32_t group) override;
    void UnloadEffectGroup(uint32_t group) override;
    float GetLoopTime(uint32_t id, bool synchronised) override;
    bool IsPersistLoop(uint32_t id) override;
    void PlayEffect(const SFxPlayParams& params) override;
    void UpdateEffect(const SFxPlayParams& params, uint32_t* handle) override;
    void StopEffect(uint32_t handle) override;
    uint32_t AllocPrimitive(const SFxPlayParams& params) override;
    void FreePrimitive(uint32_t handle) override;
    void StopAllEffects(int32_t group) override;
    bool IsEffectValid(uint32_t id) override;
    SVec3* GetInitVector() override { return &m_vInit; }
    // Floating text and lines made without a template (FxDirectSpawns.cpp).
    IFxPrimitive* SpawnText(const SVec3& position, const SVec3& velocity, const SVec3& acceleration,
                            float drag, const SFxCurve& size, const char* text, const SFxCurve& horizontal,
                            const SFxCurve& vertical, const SFxCurve& red, const SFxCurve& green,
                            const SFxCurve& blue, const SFxCurve& alpha, float life, uint32_t flags) override;
    IFxPrimitive* SpawnLineSimple(const SVec3& start, const SVec3& end, float width, const float (&colour)[3],
                                  float life, const char* texture) override;
    IFxPrimitive* SpawnLine(const SVec3& start, const SVec3& velocity, const SVec3& acceleration, float drag,
                            const SVec3& end, const SVec3& endVelocity, const SVec3& endAcceleration,
                            float endDrag, const SFxCurve& size, const SFxCurve& red, const SFxCurve& green,
                            const SFxCurve& blue, const SFxCurve& alpha, float life, uint32_t flags,
                            const char* texture, uint32_t blend) override;

    // The spawner's side: joins the live list and attaches the primitive's render state to
    // the playfield; false (the caller frees the primitive) when refused.
    bool AddLivePrimitive(IFxPrimitive* primitive, ITexture* texture, uint32_t blend, uint32_t entity,
                          const char* node, uint32_t shader, ITexture** shaderTextures);
    void QueueDelayedSpawn(uint32_t group, const SFxElement* element, const SVec3& position,
                           const SVec3 (&frame)[3], float delay, const SFxPlayParams& params);
    void SpawnFromPrimitive(IFxPrimitive* primitive, uint32_t templateId, bool revalidate);

    uint32_t GetMode() const { return m_uMode; }
    float GetClock() const { return m_fClock; }
    float GetTimeStep() const { return m_fStep; }
    uint32_t GetCurrentEffectHandle() const { return m_uCurrentEffect; }
    uint32_t GetCurrentPrimitiveHandle() const { return m_uCurrentPrimitive; }
    IPlayfield** GetPlayfieldHolder() { return &m_pPlayfield; }
    const SVec3& GetCameraPosition() const { return m_vCameraPosition; }
    // Live primitives in list order (tests, the status line); null past the end.
    int32_t CountLive() const { return m_iLive; }
    IFxPrimitive* GetLive(int32_t index) const;
    int32_t CountDelayed() const { return m_heap.Count(); }
    bool IsEffectHandleValid(uint32_t handle) const { return m_effects.IsValid(handle); }
    bool IsPrimitiveHandleValid(uint32_t handle) const { return m_primitives.IsValid(handle); }
    int32_t GetPrimitiveRefs(uint32_t handle);
    // Runs the effect light's publication (the end of the world's frame).
    void PublishLight();

  private:
    // A live primitive with what the frame step reads of it every frame: its type and its
    // tracked handle, which never change once it lives, and the flag bits the step acts on
    // (the element's binding and interval bits, set at the spawn, and the end-of-life bits
    // that only the step itself sets), kept here as the step sets them in the primitive.
    // The links are 16-bit so that a node takes 24 bytes and the list stays in cache.
    struct SNode
    {
        int16_t m_iNext, m_iPrevious;
        int32_t m_iType;
        IFxPrimitive* m_pPrimitive;
        uint32_t m_uTracked;
        uint32_t m_uFlags;
    };
    static_assert(kLiveNodes <= 32767, "a node index fits its 16-bit link");
    // The primitive flag bits the frame step reads from the node.
    static constexpr uint32_t kStepFlags = 2u | 0x2000u | 0x4000u | 0x10000u | 0x20000u;
    using SHeapEntry = CFxDelayHeap<kDelayed>::SEntry;
    void Unlink(int32_t node);
    // Detaches and frees the primitive and its node.
    void Retire(int32_t node);
    void Kill(int32_t node, bool countOff);
    void RunDueSpawns(float t);
    void DropDelayed(int32_t index);
    void ClearDelayed();
    void SpawnOne(uint32_t group, const SFxElement* element, const SVec3& position, const SVec3 (&frame)[3],
                  float delay, const SFxPlayParams& params);

    IPlayfield* m_pPlayfield = nullptr;
    uint32_t m_uMode = 0;
    float m_fClock = 0.0f;
    float m_fStep = 0.0f;
    SVec3 m_vCameraPosition = {0.0f, 0.0f, 0.0f};
    SVec3 m_vCameraDirection = {0.0f, 0.0f, 0.0f};
    SVec3 m_vInit = {0.0f, 0.0f, 0.0f};
    uint8_t m_uFrameFlag = 0;
    uint32_t m_uCurrentEffect = 0;
    uint32_t m_uCurrentPrimitive = 0;

    SNode m_aNodes[kLiveNodes];
    bool m_abNodeUsed[kLiveNodes];
    int32_t m_aiNodeRing[kLiveNodes];
    int32_t m_iNodeRingHead = 0;
    int32_t m_iHead = -1, m_iTail = -1, m_iLive = 0;

    SFxDelayedSpawn m_aDelayed[kDelayed];
    int32_t m_aiDelayedRing[kDelayed];
    int32_t m_iDelayedRingHead = 0;
    int32_t m_iDelayedFree = kDelayed;
    CFxDelayHeap<kDelayed> m_heap;

    CEffectHandles m_effects;
    CPrimitiveHandles m_primitives;
};

// The world's own manager and the menus' (whatever is installed with SetFxManager).
CFxManager& GetWorldFxManager();
CFxManager& GetMenuFxManagerImpl();
