// What entities ask of the powerup system: handles of powerup definitions, attached
// powerups and their effects, the attached list of an entity in order, triggers,
// descriptions, adding, removing, ticking and effect cycling. Until the powerup system
// installs itself a null system answers: nothing is valid and nothing is attached.
#pragma once
#include <cstdint>

class CGameEntity;
struct SAttackInfo;
struct StatCache;

// How an affecter combines into a sum: added, multiplied, the largest, the smallest.
enum EAffectType : int32_t
{
    AFFECT_ADD = 0,
    AFFECT_SCALE = 1,
    AFFECT_MAX = 2,
    AFFECT_MIN = 3,
};

// A pooled handle: an index and the pool it belongs to; valid while the pool says so.
struct SPowerupHandle
{
    uint32_t m_uIndex;
    uint64_t m_uPool;
};
static_assert(sizeof(SPowerupHandle) == 16);

// What a trigger passes besides its handles: the attack record of the hit triggers
// (attempt_hit, damage, hurt, hurt_attempt, death), the event of a weapon trail and the
// control record of a player's input. Any of them may be null.
struct SPowerupTriggerArgs
{
    SAttackInfo* m_pAttack = nullptr;
    void* m_pTrail = nullptr;
    void* m_pControl = nullptr;
};

class IPowerupSystem
{
  public:
    virtual ~IPowerupSystem() = default;
    virtual bool IsDefinitionValid(const SPowerupHandle&) { return false; }
    virtual bool IsAttachedValid(const SPowerupHandle&) { return false; }
    virtual bool IsEffectValid(const SPowerupHandle&) { return false; }
    // The first attached powerup of an entity's list head, then the next in list order;
    // an invalid handle ends the list.
    virtual SPowerupHandle GetFirstAttached(const SPowerupHandle& head) { return head; }
    virtual SPowerupHandle GetNextAttached(const SPowerupHandle&) { return {}; }
    virtual SPowerupHandle GetDefinitionOf(const SPowerupHandle&) { return {}; }
    virtual bool DefinitionMatchesName(const SPowerupHandle&, const char*) { return false; }
    virtual void OnTrigger(const SPowerupHandle&, const SPowerupHandle&, int32_t, uint32_t, uint32_t,
                           uint32_t, uint32_t, const SPowerupTriggerArgs*)
    {
    }
    // The definition's description of an attached powerup (at most 63 characters and a
    // 0) and the flag the definition gives with it; false when it has none.
    virtual bool GetDescription(const SPowerupHandle&, const SPowerupHandle&, char*, int32_t, bool* outFlag)
    {
        if (outFlag) *outFlag = false;
        return false;
    }
    // The attached effect's loop time and whether the powerup side lets it be scheduled.
    virtual float GetEffectLoopTime(const SPowerupHandle&) { return 0.0f; }
    virtual bool MayScheduleEffect(const SPowerupHandle&) { return false; }
    virtual void AddPowerup(CGameEntity*, const SPowerupHandle&, uint32_t, uint64_t, bool) {}
    virtual void RemovePowerup(CGameEntity*, const SPowerupHandle&) {}
    virtual void RemovePowerupsBulk(CGameEntity*, int32_t, bool) {}
    virtual void TickAttachedPowerups(CGameEntity*) {}
    virtual void CyclePowerupFx(CGameEntity*) {}
    virtual void StartAttachedEffect(CGameEntity*, const SPowerupHandle&) {}
    // The entity's summed affect value of the type, rounded.
    virtual int32_t GetAffectValueRounded(const CGameEntity*, int32_t) { return 0; }
    // The entity's sum of the attribute for the attack record (or none) and affect type;
    // false when no affecter counted. The out value starts at the type's identity (1.0
    // for AFFECT_SCALE, 0.0 for the others), which is all the null system gives.
    virtual bool GetAffectValue(const CGameEntity*, int32_t, float& out, const SAttackInfo*, int32_t type)
    {
        out = type == AFFECT_SCALE ? 1.0f : 0.0f;
        return false;
    }
    // True when an attached powerup of the entity has an affecter of the attribute that
    // applies to the attack record (or none).
    virtual bool HasPowerupMatching(const CGameEntity*, int32_t, const SAttackInfo*) { return false; }
    // Rebuilds the cache from the entity's attached powerups and makes the entity its owner.
    virtual void RecomputeStatCacheFor(CGameEntity*, StatCache*) {}
    // Removes the entity's attached powerups made from the named definition.
    virtual void RemovePowerupsByDef(CGameEntity*, const char*) {}
    // Adds the powerup definition of that name to the entity, with no source.
    virtual void AddPowerupByName(CGameEntity*, const char*) {}
    // A chance roll over the attribute's add and scale sums; false without affecters.
    virtual bool RollAffectChance(const CGameEntity*, int32_t, const SAttackInfo*) { return false; }
    // Lets the entity's range and knockback affecters change the attack record (or, in
    // range mode, the range); false when none counted.
    virtual bool ApplyAttackAffecters(const CGameEntity*, SAttackInfo*, float*, bool) { return false; }
};

IPowerupSystem* GetPowerupSystem();
// Installs the system (null: the null system again).
void SetPowerupSystem(IPowerupSystem* system);
// Installs the powerup system over the manager's pools (at class registration).
void InstallPowerupDefinitionSystem();
