// The powerup system as entities reach it: the definition side (validity, name match,
// descriptions, triggers) and the attached side (adding, removing, the tick, the sums and
// the stat cache) over the manager's pools.
#include <strings.h>

#include "actors/Actor.h"
#include "core/Clock.h"
#include "entities/GameEntity.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupEffects.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"

namespace
{
// A thin adapter without state of its own: it turns the plain handles that entities store into
// typed pool references and forwards to the free functions. Those calls need the leading "::",
// because a method of the same name hides the free function; without it TickAttachedPowerups, for
// one, would call itself without end.
class CPowerupDefinitionSystem final : public IPowerupSystem
{
  public:
    bool IsDefinitionValid(const SPowerupHandle& definition) override
    {
        return PowerupRefFromHandle(definition).IsValid();
    }
    bool DefinitionMatchesName(const SPowerupHandle& definition, const char* name) override
    {
        const TPowerupRef ref = PowerupRefFromHandle(definition);
        // The order of the tests matters: the reference is checked before Get, and a null name
        // gives false before strcasecmp could read it. Case is ignored.
        return ref.IsValid() && name && strcasecmp(ref.Get()->GetName()->c_str(), name) == 0;
    }
    // The three unnamed numbers are ignored. Without args the attack, trail and control are passed
    // as null, and the attached reference is passed on unchecked, so an OnTrigger override has to
    // cope with both.
    void OnTrigger(const SPowerupHandle& definition, const SPowerupHandle& attached, int32_t trigger,
                   uint32_t, uint32_t entity, uint32_t, uint32_t, const SPowerupTriggerArgs* args) override
    {
        const TPowerupRef ref = PowerupRefFromHandle(definition);
        if (ref.IsValid())
            ref.Get()->OnTrigger(AttachedRefFromHandle(attached), trigger, entity, args ? args->m_pAttack : nullptr,
                                 args ? args->m_pTrail : nullptr, args ? args->m_pControl : nullptr);
    }
    bool GetDescription(const SPowerupHandle& definition, const SPowerupHandle& attached, char* buffer,
                        int32_t size, bool* outFlag) override
    {
        // Cleared before the first return, so the caller reads a defined flag even when the
        // definition is invalid.
        if (outFlag) *outFlag = false;
        const TPowerupRef ref = PowerupRefFromHandle(definition);
        if (!ref.IsValid()) return false;
        // The definition returns a number; only a positive one counts as having a description.
        return ref.Get()->GetDescription(AttachedRefFromHandle(attached), buffer, size, outFlag) > 0;
    }
    bool IsAttachedValid(const SPowerupHandle& attached) override
    {
        return AttachedRefFromHandle(attached).IsValid();
    }
    // The head handle already names the first attached powerup. It comes back unchecked, so an
    // empty list shows up as a handle that IsAttachedValid rejects.
    SPowerupHandle GetFirstAttached(const SPowerupHandle& head) override { return head; }
    // An invalid handle yields a default handle, so a caller walking the chain should test each
    // result with IsAttachedValid.
    SPowerupHandle GetNextAttached(const SPowerupHandle& attached) override
    {
        const TAttachedRef ref = AttachedRefFromHandle(attached);
        return ref.IsValid() ? AttachedHandleFromRef(ref.Get()->GetNextLink()) : SPowerupHandle{};
    }
    SPowerupHandle GetDefinitionOf(const SPowerupHandle& attached) override
    {
        const TAttachedRef ref = AttachedRefFromHandle(attached);
        return ref.IsValid() ? PowerupHandleFromRef(ref.Get()->GetDefinition()) : SPowerupHandle{};
    }
    // The node travels as 64 bits in the interface and becomes a pointer-sized integer here.
    void AddPowerup(CGameEntity* entity, const SPowerupHandle& definition, uint32_t source, uint64_t node,
                    bool exclusive) override
    {
        ::AddPowerup(entity, PowerupRefFromHandle(definition), nullptr, source, uintptr_t(node), false, exclusive,
                     0.0f);
    }
    void RemovePowerup(CGameEntity* entity, const SPowerupHandle& attached) override
    {
        ::RemovePowerup(entity, AttachedRefFromHandle(attached));
    }
    // Any nonzero value of "all" counts as true.
    void RemovePowerupsBulk(CGameEntity* entity, int32_t all, bool keepAttachToDead) override
    {
        ::RemovePowerupsBulk(entity, all != 0, keepAttachToDead);
    }
    void TickAttachedPowerups(CGameEntity* entity) override { ::TickAttachedPowerups(entity); }
    bool IsEffectValid(const SPowerupHandle& effect) override { return IsPrimaryFxReplayable(effect); }
    // The effect is not looked at: scheduling depends only on whether the clock is paused.
    bool MayScheduleEffect(const SPowerupHandle&) override { return !GetClock().IsPaused(); }
    float GetEffectLoopTime(const SPowerupHandle& effect) override { return GetPrimaryFxLoopTime(effect); }
    void CyclePowerupFx(CGameEntity* entity) override { ::CyclePowerupFx(entity); }
    void StartAttachedEffect(CGameEntity* entity, const SPowerupHandle& effect) override
    {
        ::StartAttachedEffect(entity, effect);
    }
    int32_t GetAffectValueRounded(const CGameEntity* entity, int32_t attribute) override
    {
        // Starts at 0, which is the answer if the sum writes nothing. No attack is given, and the
        // values are combined as AFFECT_ADD.
        int32_t value = 0;
        ::GetAffectValueRounded(entity, attribute, value, nullptr, AFFECT_ADD);
        return value;
    }
    bool GetAffectValue(const CGameEntity* entity, int32_t attribute, float& out, const SAttackInfo* attack,
                        int32_t type) override
    {
        return ::GetAffectValue(entity, attribute, out, attack, type);
    }
    bool HasPowerupMatching(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack) override
    {
        return ::HasPowerupMatching(entity, attribute, attack);
    }
    bool RollAffectChance(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack) override
    {
        return ::RollAffectChance(entity, attribute, attack);
    }
    bool ApplyAttackAffecters(const CGameEntity* entity, SAttackInfo* attack, float* range, bool rangeMode) override
    {
        return ::ApplyAttackAffecters(entity, attack, range, rangeMode);
    }
    void RecomputeStatCacheFor(CGameEntity* entity, StatCache* cache) override
    {
        // The neutral cache is recognised by its address and left untouched, so computing one
        // entity's stats cannot write into it.
        if (!cache || cache == GetNeutralStatCache()) return;
        // RecomputeStatCache receives only the cache, so the owner has to be right beforehand. A
        // cache last used for another entity is reset for this one first.
        if (cache->owner != entity) ResetStatCacheFor(cache, entity);
        RecomputeStatCache(cache);
    }
    void RemovePowerupsByDef(CGameEntity* entity, const char* name) override
    {
        // The name is resolved to a definition first; a name without a valid definition removes
        // nothing.
        const TPowerupRef definition = GetPowerupAllocation().FindPowerupDef(name);
        if (definition.IsValid()) ::RemovePowerupsByDef(entity, definition, false);
    }
    void AddPowerupByName(CGameEntity* entity, const char* name) override
    {
        const TPowerupRef definition = GetPowerupAllocation().FindPowerupDef(name);
        uint32_t source = 0;
        // Added with source 0 and node 0, that is, without an applying entity. An unknown name is
        // ignored silently.
        if (definition.IsValid()) ::AddPowerup(entity, definition, nullptr, source, 0, false, false, 0.0f);
    }
};

// One object serves all entities. That works because it holds no data between calls.
CPowerupDefinitionSystem g_definitionSystem;
} // namespace

// Hands out the address of a static object, so the pointer stays good while the program runs.
// RegisterPowerupClasses calls this as its last step.
void InstallPowerupDefinitionSystem()
{
    SetPowerupSystem(&g_definitionSystem);
}
