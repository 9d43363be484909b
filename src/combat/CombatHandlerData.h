// Per-actor records of the combat-node handlers that must remember something between
// frames for one actor. Each table holds a few records, hands out the least recently
// used one to a new actor when full, and registers with the one handler data system,
// which empties every table at once (zone release, game reset).
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "game/session/Game.h"
#include "quib/vector.h"

class CCombatHandlerDataBase
{
  public:
    virtual ~CCombatHandlerDataBase() = default;
    // Drops every record.
    virtual void Clear() {}
    virtual int32_t GetCount() { return 0; }
};

class ICombatHandlerDataSystem
{
  public:
    virtual ~ICombatHandlerDataSystem() = default;
    // Appends a table; ignored once kMaxTables are registered.
    virtual void Register(CCombatHandlerDataBase* table) = 0;
    // Clears every registered table, in registration order.
    virtual void ClearAll() = 0;
    // Asks every table for its count and changes nothing.
    virtual void Walk() = 0;
};

class CCombatHandlerDataSystem final : public ICombatHandlerDataSystem
{
  public:
    static constexpr int32_t kMaxTables = 12;

    void Register(CCombatHandlerDataBase* table) override;
    void ClearAll() override;
    void Walk() override;

    int32_t GetTableCount() const { return m_iCount; }
    CCombatHandlerDataBase* GetTable(int32_t index) const
    {
        return index >= 0 && index < m_iCount && index < kMaxTables ? m_apTables[index] : nullptr;
    }

  private:
    CCombatHandlerDataBase* m_apTables[kMaxTables] = {};
    int32_t m_iCount = 0;
};

// The system, built on first use.
CCombatHandlerDataSystem& GetCombatHandlerDataSystem();

// Up to N records of T, one per actor handle.
template <class T, int N> class TCombatHandlerData final : public CCombatHandlerDataBase
{
  public:
    static_assert(N >= 1, "a table holds at least one record");

    // Registers with the system; `registered` false leaves it out (for tables of tests).
    explicit TCombatHandlerData(bool registered = true)
    {
        if (registered) GetCombatHandlerDataSystem().Register(this);
    }

    void Clear() override { m_entries.clear(); }
    int32_t GetCount() override { return m_entries.size(); }

    // The actor's record, made default on first use; when the table is full the entry
    // handed out longest ago (the front one among equals) gives way. The pointer holds
    // until the next Get that evicts, a Remove or a Clear.
    T* Get(uint32_t actor)
    {
        const float now = GetGameTime();
        int32_t oldest = 0;
        for (int32_t i = 0; i < m_entries.size(); ++i)
        {
            if (m_entries[i].m_uActor == actor)
            {
                m_entries[i].m_fStamp = now;
                return &m_entries[i].m_record;
            }
            if (m_entries[i].m_fStamp < m_entries[oldest].m_fStamp) oldest = i;
        }
        if (m_entries.full()) EraseAt(oldest);
        if (!m_entries.push_back(SEntry{actor, now, T()})) return nullptr;
        return &m_entries[m_entries.size() - 1].m_record;
    }

    // The actor's record when the table holds one, else null; nothing is made or stamped.
    T* Find(uint32_t actor)
    {
        for (int32_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].m_uActor == actor) return &m_entries[i].m_record;
        return nullptr;
    }

    // Drops the actor's record; nothing when it holds none.
    void Remove(uint32_t actor)
    {
        for (int32_t i = 0; i < m_entries.size(); ++i)
        {
            if (m_entries[i].m_uActor == actor)
            {
                EraseAt(i);
                return;
            }
        }
    }

    // Calls fn(record) for every record held, in table order.
    template <class F> void ForEach(F fn)
    {
        for (int32_t i = 0; i < m_entries.size(); ++i)
            fn(m_entries[i].m_record);
    }

  private:
    struct SEntry
    {
        uint32_t m_uActor;
        float m_fStamp;
        T m_record;
    };

    // The last entry moves into the erased one's place.
    void EraseAt(int32_t index)
    {
        const int32_t last = m_entries.size() - 1;
        if (index != last) m_entries[index] = m_entries[last];
        m_entries.erase_at(last);
    }

    quib::vector_vs<SEntry, N> m_entries;
};

// The records of the handler families; each family adds its own fields.
struct SButtonSequence;
// What the button-tap handler keeps for one actor: when the node was entered, the clock
// seconds of the last counted tap, the tap meter and its ratio to the needed rate, the
// challenge entity taking part, the step index and state bits, the button drawn at random
// for the current step (30, none, otherwise) and the challenge it plays. The challenge is
// not owned: a zone's style unload clears the table, and an event or challenge entity that
// goes drops its own from every record.
struct CButtonTapData
{
    static constexpr uint8_t kStepMask = 0x0F, kDone = 1u << 4, kStarted = 1u << 5, kPromptShown = 1u << 6,
                             kHasPartner = 1u << 7;
    float fStartTime = 0.0f;
    float fLastTapTime = 0.0f;
    float fMeter = 0.0f;
    float fRatio = 1.0f;
    uint32_t uChallengeEntity = 0;
    uint8_t uFlags = 0;
    uint32_t uButton = 30;
    const SButtonSequence* pRecord = nullptr;
};
// What the grab handlers keep per attacker: whether the hold began, a count, the game
// times at which the victim breaks free unless refreshed, the deadline and the second
// deadline; then the forward and side offsets, the vertical offset, the attacker's
// animation time and four flag bits (fake bolting, motion-track offset, victim faces the
// attacker, victim faces away), which the victim event fills.
struct CGrappleAttackerData
{
    static constexpr uint8_t kUseFakeBolting = 1u << 0;
    static constexpr uint8_t kMotionTrackOffset = 1u << 1;
    static constexpr uint8_t kVictimFace = 1u << 2;
    static constexpr uint8_t kVictimFacesAway = 1u << 3;
    bool bStarted = false;
    uint32_t uCount = 0;
    float fRefreshUntil = 0.0f;
    float fDeadline = 0.0f;
    float fSecondDeadline = 0.0f;
    int16_t sForward = -1;
    int16_t sSide = 0;
    int32_t iVertical = 0;
    float fAnimTime = 0.0f;
    uint8_t uFlags = kMotionTrackOffset;
};
// The push-pull couple's offset: the actor's position minus the object's at lock-on.
struct CPushPullData
{
    SVec3 m_vLockOffset = {0.0f, 0.0f, 0.0f};
};
// The steered returning projectile's maximum speed (its definition's "speed") and the
// game time before which the stick is ignored.
struct CReturningProjectileData
{
    float m_fMaxSpeed = 0.0f;
    float m_fSteerPauseEnd = 0.0f;
};
// The targets of a lightning chain in order: a fixed pool of N nodes linked both ways
// (head, tail, a used bit per node) with a ring of the free node indices. Appending takes
// a node from the ring and links it at the tail; removing unlinks it and gives its index
// back to the ring.
template <int N> struct TLightningChain
{
    static_assert(N >= 1 && N <= 16, "the used bits are one 16-bit word");
    static constexpr int8_t kNone = -1;

    uint32_t m_auTarget[N] = {};
    int8_t m_aiPrev[N] = {};
    int8_t m_aiNext[N] = {};
    int8_t m_iHead = kNone, m_iTail = kNone;
    uint16_t m_uUsed = 0;
    uint8_t m_auFree[N] = {};
    uint8_t m_uFreeRead = 0, m_uFreeWrite = 0, m_uFreeCount = N;
    uint8_t m_uCount = 0;

    TLightningChain() { Clear(); }
    void Clear()
    {
        for (int32_t i = 0; i < N; ++i)
            m_auFree[i] = uint8_t(i);
        m_uFreeRead = m_uFreeWrite = 0;
        m_uFreeCount = N;
        m_iHead = m_iTail = kNone;
        m_uUsed = 0;
        m_uCount = 0;
    }
    bool IsFull() const { return m_uFreeCount == 0; }
    int32_t GetCount() const { return m_uCount; }
    // Node walk from the head; kNone past the tail.
    int32_t First() const { return m_iHead; }
    int32_t Next(int32_t node) const { return node >= 0 && node < N ? m_aiNext[node] : kNone; }
    uint32_t TargetAt(int32_t node) const { return node >= 0 && node < N ? m_auTarget[node] : 0; }
    bool Contains(uint32_t target) const
    {
        for (int32_t i = m_iHead; i != kNone; i = m_aiNext[i])
            if (m_auTarget[i] == target) return true;
        return false;
    }
    // False when every node is taken.
    bool Append(uint32_t target)
    {
        if (m_uFreeCount == 0) return false;
        const int8_t node = int8_t(m_auFree[m_uFreeRead]);
        m_uFreeRead = uint8_t((m_uFreeRead + 1) % N);
        --m_uFreeCount;
        m_auTarget[node] = target;
        m_aiPrev[node] = m_iTail;
        m_aiNext[node] = kNone;
        if (m_iTail != kNone)
            m_aiNext[m_iTail] = node;
        else
            m_iHead = node;
        m_iTail = node;
        m_uUsed = uint16_t(m_uUsed | (1u << node));
        ++m_uCount;
        return true;
    }
    // The node after the removed one; a node not in use changes nothing.
    int32_t Remove(int32_t node)
    {
        if (node < 0 || node >= N || !(m_uUsed & (1u << node))) return kNone;
        const int8_t prev = m_aiPrev[node], next = m_aiNext[node];
        if (prev != kNone)
            m_aiNext[prev] = next;
        else
            m_iHead = next;
        if (next != kNone)
            m_aiPrev[next] = prev;
        else
            m_iTail = prev;
        m_uUsed = uint16_t(m_uUsed & ~(1u << node));
        m_auFree[m_uFreeWrite] = uint8_t(node);
        m_uFreeWrite = uint8_t((m_uFreeWrite + 1) % N);
        ++m_uFreeCount;
        --m_uCount;
        return next;
    }
};

// The channelled lightning's chain of at most 9 targets and whether its first tick came.
struct CChainLightningData
{
    static constexpr int32_t kMaxLinks = 9;
    static constexpr uint8_t kStarted = 1u << 0;
    TLightningChain<kMaxLinks> m_chain;
    uint8_t m_uFlags = 0;
};
// What the telekinesis hold keeps per actor: the suspend event's impact damage,
// heaviness limit and level, the point the object is steered to, the object's position at
// the last update and its yaw when lifted.
struct CTelekinesisData
{
    int16_t m_sImpactDamage = 0;
    uint8_t m_uHeavinessLimit = 0;
    int8_t m_iLevel = 0;
    uint8_t m_auReserved[4] = {};
    SVec3 m_vLiftTarget = {0.0f, 0.0f, 0.0f};
    SVec3 m_vPreviousPosition = {0.0f, 0.0f, 0.0f};
    float m_fGrabYaw = 0.0f;
};
// The tapped lightning's chain of at most 10 victims, the number of links its start event
// allows, the game time the looping effect is drawn again and whether only actors count.
struct CBrannocChainLightningData
{
    static constexpr int32_t kMaxLinks = 10;
    TLightningChain<kMaxLinks> m_chain;
    uint16_t m_uMaxLinks = 0;
    float m_fNextEffectTime = 0.0f;
    uint8_t m_uTargetActorsOnly = 0;
};
// The twirl loop's last stick direction accepted as a turn and the time the stick has
// been still since.
struct CTwirlStateData
{
    float fPreviousX = 0.0f;
    float fPreviousY = 0.0f;
    float fStillTime = 0.0f;
};

// The families' tables, registered in this order before the program's entry.
extern TCombatHandlerData<CButtonTapData, 4> g_buttonTapData;
extern TCombatHandlerData<CGrappleAttackerData, 4> g_grappleAttackerData;
extern TCombatHandlerData<CPushPullData, 4> g_pushPullData;
extern TCombatHandlerData<CReturningProjectileData, 4> g_returningProjectileData;
extern TCombatHandlerData<CChainLightningData, 2> g_chainLightningData;
extern TCombatHandlerData<CTelekinesisData, 4> g_telekinesisData;
extern TCombatHandlerData<CBrannocChainLightningData, 4> g_brannocChainLightningData;
extern TCombatHandlerData<CTwirlStateData, 4> g_twirlStateData;
