// The action entity: the base of every entity that can be triggered. After its filters,
// counters and delays it acts: plays its act record, triggers the entities named in its
// target list, spawns its spawn list, counts the act, and may remove or disable itself.
#pragma once
#include <cstdint>

#include "entities/Entity.h"
#include "entities/Scheduler.h"

struct EAct
{
};
struct EFirstAct
{
};
struct ESpawn
{
};
struct EFxSpawn
{
};
struct ERemove
{
};

struct CActionEventArgs
{
    uint32_t m_uActivator;
    uint32_t m_uCause;
    uint8_t m_bSilent;
};

// What the action entity asks of actors: the player slot an actor owns (-1 for none) and
// the character handle stored for a slot. Until the actors install theirs, no actor owns
// a slot.
class IActorPlayerSlots
{
  public:
    virtual ~IActorPlayerSlots() = default;
    virtual int32_t GetPlayerSlot(const CEntity*) { return -1; }
    virtual uint32_t GetSlotCharacter(int32_t) { return 0; }
    // An actor whose construction did not complete (it asked for its own removal).
    virtual bool IsIncompleteActor(const CEntity*) { return false; }
};
IActorPlayerSlots* GetActorPlayerSlots();
void SetActorPlayerSlots(IActorPlayerSlots* slots);

// Entity flag bits the action entity reads and writes.
enum EActionFlag : int
{
    kFlagActOnUse = 18,
    kFlagActOnTouch = 19,
    kFlagEnabled = 20,
    kFlagToggleOnAct = 21,
    kFlagToggleState = 22,
    kFlagAiShootMe = 24,
    kFlagAiShootAimDirection = 25,
};

class CActionEntity : public CEntity
{
  public:
    static CEntityFactory<CActionEntity, CEntity> s_factory;
    // Nested zero-delay acts beyond this depth are refused, so trigger cycles end.
    static constexpr int32_t kMaxActDepth = 16;

    // Option bits: A in the low byte, B in the next, C in the third.
    enum EOption : uint32_t
    {
        kOptMatchTeam = 1u << 0,
        kOptLeader = 1u << 1,
        kOptActOnRecover = 1u << 2,
        kOptActOnRemove = 1u << 3,
        kOptActOnDeath = 1u << 4,
        kOptActMustFace = 1u << 5,
        kOptActOnActivator = 1u << 6,
        kOptActPending = 1u << 7,
        kOptActOnDamage = 1u << 8,
        kOptRemoveIfSupportMoves = 1u << 9,
        kOptLoopFxOn = 1u << 10,
        kOptToggleLoopFx = 1u << 11,
        kOptAiShootAimDirection = 1u << 12,
        kOptTeamPlayer = 1u << 13,
        kOptIgnoreTelekinesis = 1u << 14,
        kOptExtraction = 1u << 15,
        kOptPortal = 1u << 16,
        kOptStash = 1u << 17,
        kOptKillAllFxOnRemoval = 1u << 18,
    };

    CActionEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                  const SVec3& angles);
    ~CActionEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "actionent"; }
    void SetVisible(bool visible) override;
    void SetParentName(handle_str<3> name) override { m_parentName = name; }
    void AttachToParent(CEntity* owner) override;
    void OnUse(CEntity* user) override;
    // Whether the user may use the entity now (a kind may refuse some users).
    virtual bool CanBeUsedBy(CEntity*) { return true; }
    void OnTouch(CEntity* toucher) override;
    void OnSupportMoved(CEntity*) override;
    // The attack record's first word is the attacker's handle.
    void ReceiveDamage(const void* attack) override;
    void OnRecover(uint32_t& handle, float health, float energy) override;
    void OnActivate(CEntity* activator, bool silent, CEntity* cause) override;
    void Remove(CEntity* activator, float delay, bool skipAct) override;
    bool IsRemovePending() const override { return m_removeEvent.IsPending(); }

    virtual void SpawnList(handle_str<3> list, uint32_t owner);
    virtual void TryAct(CEntity* activator, float delay, bool silent, CEntity* cause);
    virtual void CancelRemove() { m_removeEvent.Cancel(); }
    virtual void ScheduleSpawn(float delay);
    // Schedules the act event with no activator and no cause (a spawned actor's first act
    // runs at the next scheduler pass); false when the scheduler refuses the delay.
    bool ScheduleAct(float delay);
    virtual void StopLoopFx(bool keepNonPersistent);
    virtual float StartEffect(const uint32_t* templateId, uint32_t* instance, float scale,
                              const SVec3* position);
    virtual void RemoveNow();
    virtual bool Act(CEntity* activator, bool silent, CEntity* cause);
    virtual void ActOn(CEntity* target, CEntity* cause);
    virtual uint32_t& SpawnDefinition(uint32_t& out, const char* defName);
    virtual float GetActDistance() const { return m_fActDistance; }
    virtual bool IsWithinActDistance(CEntity* other);
    virtual void Enable();
    virtual void Disable();
    virtual float GetLoopFxScale() const { return 1.0f; }
    virtual void UpdateFxPositions();

    void ScheduleFxSpawn(float delay);
    void ForEachListedName(handle_str<3> list, CEntity* activator, CEntity* cause);
    void ActOnTargets() { ForEachListedName(m_actTargets, nullptr, nullptr); }
    void EnableTargets();
    bool IsReadyToAct(float extraDelay) const;
    bool IsInactiveDelayOver() const;
    bool IsLinkedTo(uint32_t handle) const;
    void SetSupport(uint32_t handle);
    // Replaces the act record by a fresh one keeping only its script, so that a silent
    // removal plays no act effect or sound.
    void SilenceActRecord();

    // Event executors.
    void OnEvent(const EAct&, const CActionEventArgs& args);
    void OnEvent(const EFirstAct&, const float& time);
    void OnEvent(const ESpawn&);
    void OnEvent(const EFxSpawn&);
    void OnEvent(const ERemove&, const uint32_t& activator);

    bool TestOption(uint32_t bit) const { return (m_uOptions & bit) != 0; }
    void SetOption(uint32_t bit, bool on) { m_uOptions = on ? (m_uOptions | bit) : (m_uOptions & ~bit); }
    uint32_t GetActRecord() const { return m_uActRecord; }
    uint32_t GetSpawnRecord() const { return m_uSpawnRecord; }
    uint8_t GetTriggerCount() const { return m_uTriggerCount; }
    uint8_t GetActCount() const { return m_uActCount; }
    uint32_t GetParent() const { return m_uParent; }
    uint32_t GetSupport() const { return m_uSupport; }
    float GetLastActTime() const { return m_fLastActTime; }
    uint32_t GetLoopFxTemplate() const { return m_uLoopFxTemplate; }
    uint32_t GetLoopFxInstance() const { return m_uLoopFxInstance; }
    bool IsEnabled() const { return TestFlag(kFlagEnabled); }

  protected:
    void ReadActionKeys(IEntityDef* def);
    void SetFlagBit(int bit, bool on);
    // With "actrescheduledelay", acts again on itself after a delay drawn from
    // "actrescheduledelaymin" up to it (exactly it when the minimum is 0).
    void ActAgainAfterReschedule();

    uint32_t m_uActRecord;
    uint32_t m_uSpawnRecord;
    uint32_t m_uLoopFxInstance;
    COnlyOneEvent<CActionEntity, EFxSpawn> m_fxSpawnEvent;
    COnlyOneEventArgs<CActionEntity, ERemove, uint32_t> m_removeEvent;
    handle_str<3> m_actSpawn;
    handle_str<3> m_actTargets;
    float m_fActDistance;
    float m_fActDelay;
    float m_fRescheduleDelay;
    float m_fRescheduleDelayMin;
    float m_fInactiveDelay;
    float m_fLastActTime;
    uint32_t m_uLoopFxTemplate;
    uint32_t m_uParent;
    uint32_t m_uSupport;
    handle_str<3> m_parentName;
    handle_str<3> m_matchName;
    uint8_t m_uTriggerCount;
    uint8_t m_uActEvery;
    uint8_t m_uActCount;
    uint8_t m_uRemoveAfter;
    uint8_t m_uDisableAfter;
    uint8_t m_uEffectLevel;
    uint32_t m_uOptions;
};

CActionEntity* AsActionEntity(CEntity* entity);
CActionEntity* GetActionEntity(uint32_t handle);
CEntity* AsEntity(CEntity* entity);
CEntity* AsGameEntity(CEntity* entity);
bool IsPlayerSlotActor(const CEntity* actor);
uint32_t GetPlayerSlotCharacter(const CEntity* actor);
// 29, 30 or 31 for the first of those bits set in the first flag word, else 28.
int32_t TeamFromFlags(uint32_t firstWord);
// The called function of a script text: the name before its opening parenthesis, without
// surrounding blanks; the whole trimmed text when there is none.
bool ScriptCallsFunction(const char* script, const char* function);
