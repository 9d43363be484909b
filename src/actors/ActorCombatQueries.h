// What the combat system reads and writes of an actor and its character while it finds,
// resolves and shows hits: target, visibility, guard, damage-level threshold, size, the
// player-control timing values, the stat cache and the character's stat data. Until the
// actor carries these, the installed queries answer as an actor with no character does.
#pragma once
#include <cstdint>

class CPhysicalEntity;
struct SAttackInfo;
struct StatCache;

// Indexes of the character's cached special talent values.
enum ESpecialTalentValue : int32_t
{
    kSpecialLeadershipCritical = 5,
    kSpecialMeleeDamageLow = 12,
};

class IActorCombatQueries
{
  public:
    virtual ~IActorCombatQueries() = default;

    // The actor's current target handle, 0 for none, and its change.
    virtual uint32_t GetTarget(const CPhysicalEntity*) { return 0; }
    virtual void SetTarget(CPhysicalEntity*, uint32_t) {}
    virtual bool IsInvisible(const CPhysicalEntity*) { return false; }
    // The always-alive flag: the actor counts as alive at any health.
    virtual bool StaysAlive(const CPhysicalEntity*) { return false; }
    virtual bool IsPlayerControlled(const CPhysicalEntity*) { return false; }
    virtual bool IsAiControlled(const CPhysicalEntity*) { return false; }
    // Marked by the script call "setDefaultTarget".
    virtual bool IsDefaultTarget(const CPhysicalEntity*) { return false; }
    virtual bool IsTargetable(const CPhysicalEntity*) { return false; }
    // A hit level below the threshold does not make the actor react fully.
    virtual uint8_t GetDamageLevelThreshold(const CPhysicalEntity*) { return 0; }
    // Size factor, the character's base size and whether the record's scale flag is set.
    virtual float GetSizeFactor(const CPhysicalEntity*) { return 1.0f; }
    virtual float GetBaseSize(const CPhysicalEntity*) { return 1.0f; }
    virtual bool ScalesWithBaseSize(const CPhysicalEntity*) { return false; }
    // Notes a time in the attacker's (first) player-control record under the index, kept
    // only while the victim (second) is the attacker's target.
    virtual void SetPlayerTimingValue(CPhysicalEntity*, const CPhysicalEntity*, int32_t, float) {}
    // Whether the hit gets through the victim's guard.
    virtual bool CanBeHitBy(const CPhysicalEntity*, const CPhysicalEntity*, const SAttackInfo&)
    {
        return true;
    }
    virtual bool IsHoldingBlock(const CPhysicalEntity*) { return false; }
    virtual bool IsStunProof(const CPhysicalEntity*) { return false; }
    // The flag of an actor that has spawned its world-hit effect in its current node.
    virtual bool HasWorldHitEffect(const CPhysicalEntity*) { return false; }
    virtual void SetWorldHitEffect(CPhysicalEntity*, bool) {}
    // The actor's stat cache; never null (a record of defaults when the actor has none).
    virtual const StatCache* GetStatCache(const CPhysicalEntity*);

    // The character: whether it has hero stat data, its kind (29 hero), attribute totals,
    // effective level, damage multiplier, touch-of-death admission and special values.
    virtual bool HasCharacterStats(const CPhysicalEntity*) { return false; }
    virtual int32_t GetCharacterKind(const CPhysicalEntity*) { return 0; }
    virtual float GetAttributeTotal(const CPhysicalEntity*, int32_t) { return 0.0f; }
    virtual float GetEffectiveLevel(const CPhysicalEntity*) { return 0.0f; }
    virtual float GetDamageMultiplier(const CPhysicalEntity*) { return 1.0f; }
    virtual bool AdmitsTouchOfDeath(const CPhysicalEntity*) { return false; }
    // A special talent value and its second value; 0 and 0 when the character lacks it.
    virtual float GetSpecialValue(const CPhysicalEntity*, int32_t, float* second)
    {
        if (second) *second = 0.0f;
        return 0.0f;
    }
    // The victim states and character facts that powerup scopes test.
    virtual bool IsStunned(const CPhysicalEntity*) { return false; }
    virtual int32_t GetBleedCount(const CPhysicalEntity*) { return 0; }
    // The duration factor of the current animation, 1.0 when none plays.
    virtual float GetAnimDuration(const CPhysicalEntity*) { return 1.0f; }
    virtual bool IsLyingDown(const CPhysicalEntity*) { return false; }
    virtual bool IsFrozen(const CPhysicalEntity*) { return false; }
    virtual const char* GetCharacterName(const CPhysicalEntity*) { return ""; }
    virtual bool HasGroupBit(const CPhysicalEntity*, int32_t) { return false; }
};

// The installed queries, the null ones unless another was installed.
IActorCombatQueries& GetActorCombatQueries();
// Installs the queries (null restores the null ones).
void SetActorCombatQueries(IActorCombatQueries* queries);
