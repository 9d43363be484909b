// The combat node: one move of a fight style (animation, handler, chaining windows,
// flags, AI hints, requirements, its timed events and its chains), its pooled extra and
// chain records, the node keys and the parse of a "FightMove" block.
#pragma once
#include <cstdint>

#include "characters/Requirements.h"
#include "core/HandleStr.h"

class CActor;
class CEntity;
class CCombatNodeEvent;
class CCombatNodeHandler;
class CEventTemplates;
class CFightStyle;
class CFileSetReadAhead;
class CStyleNameMemo;
class XmlbNode;
struct SEventBlockKeys;
struct SActorControl;
struct SCollisionHit;
struct SCharacterRecord;
struct SNodeStartParams;
struct SVec3;

inline constexpr int32_t kChainActions = 35;
inline constexpr int32_t kCombatNodePoolSize = 500;
inline constexpr int32_t kCombatNodeExtraPoolSize = 300;
inline constexpr int32_t kChainRecordPoolSize = 300;

// Time bytes: 253 exactly 1.0, 0 exactly 0.0, 255 unset, else t × 254. Values outside
// 0..1 are clamped first.
uint8_t EncodeTimeByte(double t);
// Chain times read -1 when unset; the other windows read 0 for 255.
float DecodeTimeByte(uint8_t b, float unset);
// Seconds 0..30 in a byte (253 for 30) and 0..100 in a 16-bit word (65533 for 100).
uint8_t EncodeAbortTime(double seconds);
float DecodeAbortTime(uint8_t b);
uint16_t EncodeBlendTime(double seconds);
float DecodeBlendTime(uint16_t w);

// The chain action table: {name, action}; false for a name it does not hold.
bool LookupChainAction(const char* name, int32_t& action);
// The finisher names and their text ids.
bool IsFinisherName(const char* name);

class CCombatNodeExtra
{
  public:
    handle_str<3> m_comboTextStarter;
    handle_str<3> m_comboTextFinisher;
    handle_str<3> m_powerupTag;
    handle_str<3> m_fallback;
    CRequirements m_requirements;
    uint8_t m_uFlags = 0; // bit 0 airborne movement, bit 1 AI does not push
};

struct SChainRecord
{
    handle_str<3> m_aTargets[kChainActions];
};

class CCombatNode
{
  public:
    // Flag bits.
    enum : uint8_t
    {
        kALockChaining = 1u << 0,
        kANonCombat = 1u << 1,
        kALockAngles = 1u << 2,
        kALockTransitionAngles = 1u << 3,
        kASequenced = 1u << 4,
        kATakesImpactDamage = 1u << 5,
        kANoSlidingAgainstWorld = 1u << 6,
        kANoBlendAnim = 1u << 7,
        kBNoAutoAim = 1u << 0,
        kBNoDamage = 1u << 1,
        kBHasTouchChain = 1u << 2,
        kBLockSpeed = 1u << 3,
        kBMakeMeTaller = 1u << 4,
        kBOnGroundBack = 1u << 5,
        kBOnGroundFront = 1u << 6,
        kBDeath = 1u << 7,
        kCMarkA = 1u << 0,
        kCMarkB = 1u << 1,
        kCRebound = 1u << 2,
        kCStorePowerButtons = 1u << 3,
        kCEnergyPerSecond = 1u << 4,
        kCAlwaysTarget = 1u << 5,
        kCTargetOnlyActors = 1u << 6,
        kCTalentType3 = 1u << 7,
        kDFinisher = 1u << 0,
        kDNoHeroPush = 1u << 1,
        kDPower = 1u << 2,
        kDSwitchDirOnEnd = 1u << 3,
        kDNoFlying = 1u << 4,
        kDHasCriticalEvents = 1u << 5,
        kDAICanUse = 1u << 6,
        kDCostsEnergy = 1u << 7,
    };

    CCombatNode();
    ~CCombatNode();
    CCombatNode(const CCombatNode&) = delete;
    CCombatNode& operator=(const CCombatNode&) = delete;

    // Every field back to its default; frees the extra and chain records and the events.
    void ResetNode();
    // One node key; false for a key it does not know.
    bool ParseNodeKey(const char* key, const char* value);
    // The whole "FightMove" block: inheritance, keys, local templates, triggers, tag
    // numbering, chains and requirements.
    // A memo, when given, serves the names of the block's document, which stays loaded
    // while the memo lives (see CStyleNameMemo).
    bool ParseNodeBlock(const XmlbNode* block, CEventTemplates* styleTemplates, CFightStyle* style,
                        CStyleNameMemo* memo = nullptr);
    // One "trigger" child.
    void AddTrigger(CEventTemplates* local, CEventTemplates* styleTemplates, const XmlbNode* trigger,
                    CFightStyle* style);
    // Becomes a copy of the source (its events copied as new events).
    void CopyNode(const CCombatNode& source);
    // Attaches an event of the registry's pool at the end of the list; false when the link
    // pool is full (the caller still owns the event).
    bool AppendEvent(uint32_t eventHandle);
    // Frees every event and link of the list.
    void ClearEvents();
    void SetChain(int32_t action, const char* text);
    void ParseChain(const XmlbNode* chain);

    // Events.
    int32_t GetEventCount() const;
    CCombatNodeEvent* GetEvent(int32_t i) const;
    uint32_t GetEventHandle(int32_t i) const;
    CCombatNodeEvent* FindEventByTag(uint8_t tag) const;
    CCombatNodeEvent* FindEventByHandle(uint32_t eventHandle) const;

    // Requirements; the affordability test of a running node is not part of this check.
    bool MeetsRequirements(CActor* actor, bool checkAffordability) const;
    bool MeetsCharacterRequirements(const SCharacterRecord* record) const;

    CCombatNodeHandler* GetHandler() const { return m_pHandler; }
    CFightStyle* GetStyle() const { return m_pStyle; }
    void SetStyle(CFightStyle* style) { m_pStyle = style; }
    const handle_str<3>* GetName() const { return &m_name; }
    int32_t GetAnimId() const { return m_iAnimId; }
    int16_t GetPriority() const { return m_iPriority; }
    int16_t GetPriorityOverride() const { return m_iPriorityOverride; }
    uint8_t GetStartChainByte() const { return m_uStartChainTime; }
    float GetStartChainTime() const { return DecodeTimeByte(m_uStartChainTime, -1.0f); }
    float GetEndChainTime() const { return DecodeTimeByte(m_uEndChainTime, -1.0f); }
    float GetEndActionTime() const { return DecodeTimeByte(m_uEndActionTime, 0.0f); }
    float GetStartInputTime() const { return DecodeTimeByte(m_uStartInputTime, 0.0f); }
    float GetTurnRate() const { return DecodeTimeByte(m_uTurnRate, 0.0f); }
    uint8_t GetAbortByte() const { return m_uAbortTime; }
    float GetAbortTime() const { return DecodeAbortTime(m_uAbortTime); }
    uint16_t GetBlendWord() const { return m_uBlendTime; }
    float GetBlendTime() const { return DecodeBlendTime(m_uBlendTime); }
    void SetBlendTime(float seconds) { m_uBlendTime = EncodeBlendTime(seconds); }
    uint32_t GetPlaySpeedField() const { return m_uPlaySpeed; }
    int32_t GetEnergyPerSecond(const SCharacterRecord* record) const;
    uint8_t GetAIType() const { return m_uAIType; }
    uint8_t GetAICombo() const { return m_uAICombo; }
    float GetAIReuseTime() const { return float(int8_t(m_uAIReuseTime)); }
    uint8_t GetIcon() const { return m_uIcon; }
    uint8_t GetUserByte() const { return m_uUserByte; }
    void SetUserByte(uint8_t b) { m_uUserByte = b; }
    uint8_t GetFlagsA() const { return m_uFlagsA; }
    uint8_t GetFlagsB() const { return m_uFlagsB; }
    uint8_t GetFlagsC() const { return m_uFlagsC; }
    uint8_t GetFlagsD() const { return m_uFlagsD; }

    bool IsLockChaining() const { return m_uFlagsA & kALockChaining; }
    bool TakesImpactDamage() const { return m_uFlagsA & kATakesImpactDamage; }
    bool HasTouchChain() const { return m_uFlagsB & kBHasTouchChain; }
    bool IsStorePowerButtons() const { return m_uFlagsC & kCStorePowerButtons; }
    bool HasEnergyPerSecond() const { return m_uFlagsC & kCEnergyPerSecond; }
    bool IsFinisher() const { return m_uFlagsD & kDFinisher; }
    bool IsPower() const { return m_uFlagsD & kDPower; }
    bool IsAICanUse() const { return m_uFlagsD & kDAICanUse; }
    bool HasCriticalEvents() const { return m_uFlagsD & kDHasCriticalEvents; }
    void SetHasCriticalEvents(bool on)
    {
        m_uFlagsD = on ? uint8_t(m_uFlagsD | kDHasCriticalEvents) : uint8_t(m_uFlagsD & ~kDHasCriticalEvents);
    }
    bool IsNonCombat() const { return m_uFlagsA & kANonCombat; }
    bool IsLockAngles() const { return m_uFlagsA & kALockAngles; }
    bool IsLockTransitionAngles() const { return m_uFlagsA & kALockTransitionAngles; }
    bool IsSequenced() const { return m_uFlagsA & kASequenced; }
    bool IsNoBlendAnim() const { return m_uFlagsA & kANoBlendAnim; }
    bool IsNoAutoAim() const { return m_uFlagsB & kBNoAutoAim; }
    bool IsLockSpeed() const { return m_uFlagsB & kBLockSpeed; }
    bool IsMakeMeTaller() const { return m_uFlagsB & kBMakeMeTaller; }
    bool IsOnGroundBack() const { return m_uFlagsB & kBOnGroundBack; }
    bool IsOnGroundFront() const { return m_uFlagsB & kBOnGroundFront; }
    bool IsDeath() const { return m_uFlagsB & kBDeath; }
    bool IsTargetOnlyActors() const { return m_uFlagsC & kCTargetOnlyActors; }
    bool IsSwitchDirOnEnd() const { return m_uFlagsD & kDSwitchDirOnEnd; }
    bool IsNoFlying() const { return m_uFlagsD & kDNoFlying; }
    bool TestMarks(bool which) const
    {
        return which ? (m_uFlagsC & kCMarkB) : (m_uFlagsC & (kCMarkA | kCMarkB));
    }
    void SetMarks(bool a, bool b);

    // The extra record's values; without a record they read as empty.
    const handle_str<3>* GetFallback() const;
    void SetFallback(handle_str<3> name);
    const handle_str<3>* GetPowerupTag() const;
    const char* GetComboTextStarter() const;
    const char* GetComboTextFinisher() const;
    bool IsAirborneMovement() const;
    bool IsAINoPush() const;
    // The requirements, making the extra record; the shared empty set when the pool is full.
    CRequirements& GetRequirements();
    const CRequirements& GetRequirementsIfAny() const;

    // The name chained for an action: 0 gives field 7, 1..34 the chain record's entry,
    // anything else (or no record) the shared empty name.
    const handle_str<3>* GetChain(int32_t action) const;
    void SetChainHandle(int32_t action, handle_str<3> name);

    // The runtime: what the node does while an actor plays it (CombatNodeRuntime.cpp).
    // Fires the event for the owner (an actor's loop tests first), then the chain of its
    // next tags; each event fires at most once in one chain, and a chain stops at
    // kMaxEventChain. False for no event or one the loop tests refuse.
    static constexpr int32_t kMaxEventChain = 16;
    bool FireEvent(CCombatNodeEvent* event, CEntity* owner, CActor* actor);
    // The first event of the tag, with its chain.
    bool FireTaggedEvent(uint8_t tag, CEntity* owner, CActor* actor);
    // The unfired "on_exit" events, and with interrupted the "on_interrupt" ones, of the
    // first 32; each fired one is marked in the actor's fired-events mask.
    void FireCriticalEvents(CEntity* owner, CActor* actor, bool interrupted);
    // Link walk: the first event and its link (0 when none); the event after a link.
    CCombatNodeEvent* GetFirstEvent(int32_t& link) const;
    CCombatNodeEvent* GetNextEvent(int32_t link, int32_t& next) const;
    // Event i's time mark as a fraction, -1 for none.
    float GetEventTime(int32_t i) const;
    // The first attack event of the kind (9: any attack); seconds its time into the motion.
    CCombatNodeEvent* FindEventOfKind(CActor* actor, float* seconds, int32_t kind) const;
    // The record the node's numbers are evaluated with for the actor (a borrowed power
    // style counts with its hero's record).
    SCharacterRecord* GetStatRecordFor(CActor* actor) const;
    bool CanAfford(CActor* actor) const;
    void Enter(CActor* actor, const SActorControl* source, SNodeStartParams* params);
    void Exit(CActor* actor);
    // Cut short from outside (a script's animation): the handler is told and the
    // interrupt-critical events fire, as on an exit.
    void Interrupt(CActor* actor) { Exit(actor); }
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact);
    void OnEndAction(CActor* actor);
    void OnMotionMark(CActor* actor);
    void UpdateChains(CActor* actor, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    bool ChooseNextNode(CActor* actor, const SActorControl* control);
    // Whether the node chains a node for the action that the actor's style set holds now
    // (a power slot's action resolves to the actor's power of that slot).
    bool AcceptsChain(int32_t action, CActor* actor) const;
    // The per-think update: the handler's, then the energy per second in steps of at
    // least a quarter second.
    void Update(CActor* actor, const SActorControl* control);
    bool AllowsInterruption(int32_t priority, CActor* actor) const;
    float GetPlaySpeed(CActor* actor) const;
    // The zone's precache pass over the node's events; sets the costs-energy flag.
    void Precache(bool release);
    // Queues on the set what Precache(false) will read, event by event in its order.
    void QueuePrecacheReads(CFileSetReadAhead& set) const;
    // Spawns an effect for one of the node's events; 0 when none started.
    static uint32_t SpawnEffect(CEntity* entity, uint32_t effectId, int32_t bone, const char* sourceName,
                                const SVec3* position, const SVec3* direction, uint32_t value, float number1,
                                uint32_t target, int32_t targetBone, const char* targetName, float number2,
                                float scale);

    uint32_t GetExtraHandle() const { return m_uExtra; }
    int32_t GetChainHandle() const { return m_iChain; }
    int32_t GetFirstLink() const { return m_iFirstLink; }

  private:
    CCombatNodeExtra* GetExtra() const;
    CCombatNodeExtra* MakeExtra();
    void FreeExtra();
    void FreeChain();
    // ParseChain with the names and the action looked up through the memo when one is given.
    void ParseChainWith(const XmlbNode* chain, CStyleNameMemo* memo);
    // ParseNodeKey with the key's row looked up through the memo when one is given.
    bool ParseNodeKeyWith(const char* key, const char* value, CStyleNameMemo* memo);
    // AddTrigger with the trigger's keys already looked up.
    void AddTriggerWithKeys(CEventTemplates* local, CEventTemplates* styleTemplates, const XmlbNode* trigger,
                            CFightStyle* style, const SEventBlockKeys& keys);

    CFightStyle* m_pStyle = nullptr;
    CCombatNodeHandler* m_pHandler = nullptr;
    handle_str<3> m_name;
    int32_t m_iAnimId = -1;
    uint32_t m_uExtra = 0;
    int32_t m_iChain = -1;
    handle_str<3> m_idleChain;
    int32_t m_iFirstLink = -1;
    int16_t m_iPriority = 0;
    int16_t m_iPriorityOverride = 0;
    uint8_t m_uStartChainTime = 255;
    uint8_t m_uEndChainTime = 255;
    uint8_t m_uEndActionTime = 253;
    uint8_t m_uTurnRate = 0;
    uint8_t m_uStartInputTime = 0;
    uint8_t m_uAbortTime = 0;
    uint32_t m_uPlaySpeed = 0x3F800000u; // 1.0f
    uint16_t m_auEnergyPerSecond[2] = {0, 0};
    uint16_t m_uBlendTime = 131;
    uint8_t m_uAIType = 0;
    uint8_t m_uAICombo = 0;
    uint8_t m_uAIReuseTime = 5;
    uint8_t m_uIcon = 255;
    uint8_t m_uUserByte = 0;
    uint8_t m_uFlagsA = 0x21;
    uint8_t m_uFlagsB = 0x00;
    uint8_t m_uFlagsC = 0x00;
    uint8_t m_uFlagsD = 0x40;
};

// The node pool, addressed by slot index; -1 when it is full.
int32_t TakeCombatNode();
CCombatNode* GetCombatNodeAt(int32_t index);
void ReleaseCombatNode(int32_t index);
// Releases the four node pools (every node still live is destroyed first).
void DestroyCombatNodePools();
// Pool counts, for tests and the fuzz target.
int32_t GetCombatNodesUsed();
int32_t GetCombatNodeExtrasUsed();
int32_t GetChainRecordsUsed();
