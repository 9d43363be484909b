// The actor's stat cache: per stat the combined effect of the affecters of all its
// attached powerups, read many times a frame by movement, combat and the HUD. Bonus
// fields start at 0 and add, scale fields start at 1.0 and multiply.
#pragma once
#include <cstdint>

#include "powerups/PowerupPools.h"

class CGameEntity;

struct StatCache
{
    static constexpr uint8_t kStatusDirty = 1u << 6;
    static constexpr uint8_t kStatusReset = 1u << 7;
    static constexpr int32_t kResistances = 9;
    // State bits.
    static constexpr uint8_t kStateInvisible = 1u << 0, kStateNoPickup = 1u << 1, kStateNoGrab = 1u << 2,
                             kStateReflectPain = 1u << 3, kStateNullify = 1u << 4, kStateConfused = 1u << 5,
                             kStateFear = 1u << 6, kStateTeamSwitch = 1u << 7;
    // Status bits besides dirty and reset.
    static constexpr uint8_t kStatusNoIceShell = 1u << 0, kStatusBypassEnemyDr = 1u << 1,
                             kStatusSlowImmune = 1u << 2, kStatusRevealHidden = 1u << 3,
                             kStatusExclusive = 1u << 4, kStatusInvulnerable = 1u << 5;
    // The trigger-dispatch lock of the might byte; the might level is its bits 1 to 4.
    static constexpr uint8_t kMightLock = 1u << 0;
    // A node could not be had for some attachment with a trigger mask: the dispatch walks
    // the attached list instead of the nodes.
    static constexpr uint8_t kMightNodesMissing = 1u << 5;
    // A dirty mark came while the lock was set; it is applied when the lock clears.
    static constexpr uint8_t kMightDirtyPending = 1u << 6;

    CGameEntity* owner = nullptr;
    uint32_t triggerMask = 0;
    TNodeRef triggerNodes;
    float strengthBonus = 0.0f, bodyBonus = 0.0f, mindBonus = 0.0f;
    float strengthScale = 1.0f, bodyScale = 1.0f, mindScale = 1.0f;
    float traitsBonus = 0.0f, traitsScale = 1.0f;
    float physicsBonus = 0.0f, physicsScale = 1.0f;
    float moveBonus = 0.0f;
    float moveAttackBonus = 0.0f;
    float moveScale = 1.0f;
    float moveAttackScale = 1.0f;
    float moveAttackMeleeScale = 1.0f;
    float moveLimit = 2.5f;
    float healthRegen = 0.0f;
    float energyRegen = 0.0f;
    float healthRegenScale = 1.0f;
    float energyRegenScale = 1.0f;
    float energyRegenFloor = 0.0f;
    float healthRegenCap = 1.0f;
    float maxHealthBonus = 0.0f, maxHealthScale = 1.0f;
    float maxEnergyBonus = 0.0f, maxEnergyScale = 1.0f;
    float powerCostScale = 1.0f;
    int16_t healthPerKill = 0, energyPerKill = 0;
    float structure = 0.0f;
    float defDamageBonus = 0.0f, defDamageScale = 1.0f;
    float defenseRatingScale = 1.0f;
    float defDamageBonusNonStd = 0.0f;
    float defenseRatingScaleNonStd = 1.0f;
    float minDamageBonus = 0.0f, maxDamageBonus = 0.0f;
    float mindControlScale = 1.0f;
    float knockbackDefScale = 1.0f, stunFreezeDefScale = 1.0f, painDefScale = 1.0f, criticalDefScale = 1.0f;
    float mindControlBonus = 0.0f;
    float damageLevel = 0.0f;
    int32_t xpBonus = 0;
    float xpScale = 1.0f;
    int32_t comboXpBonus = 0;
    float comboXpScale = 1.0f;
    float jumpBonus = 0.0f, jumpScale = 1.0f;
    float drainTimeBonus = 0.0f, drainTimeScale = 1.0f;
    float energyDrain = 0.0f;
    int8_t resistances[kResistances] = {};
    float extraPotionsScale = 1.0f, extraMoneyScale = 1.0f, gravityScale = 1.0f;
    float criticalBonus = 0.0f, criticalScale = 1.0f;
    float scaleFactor = 1.0f;
    float finisherDefScale = 1.0f;
    float momentumBonus = 0.0f, momentumScale = 1.0f;
    // The speed factor sits beside the status bits (eight bytes that never straddle a
    // cache line): a clean cache's speed is read with its dirty bit from one line.
    float gameSpeed = 1.0f;
    uint8_t stateFlags = 0;
    uint8_t statusFlags = kStatusDirty | kStatusReset;
    uint8_t mightFlags = 0;
    uint8_t mightStructure : 4 = 0;
    // The largest health fraction at which one of the owner's health triggers fires; 0
    // without one. The target panel marks the owner's health low at or below it.
    float lowHealthThreshold = 0.0f;

    bool IsDirty() const { return (statusFlags & kStatusDirty) != 0; }
    bool IsInvulnerable() const { return (statusFlags & kStatusInvulnerable) != 0; }
    int32_t GetMightLevel() const { return (mightFlags >> 1) & 15; }
    float GetSpeedFactor() const { return gameSpeed; }
};

// Rebuilds the cache from its owner's attached powerups (callers test the dirty bit).
void RecomputeStatCache(StatCache* cache);
// Binds the cache to the entity and puts every field to its default.
void ResetStatCache(StatCache* cache, CGameEntity* entity);
void ResetStatCacheFor(StatCache* cache, CGameEntity* entity);
// Applies one affecter of an attachment to the cache.
void ApplyAffecterToStatCache(StatCache* cache, CGameEntity* owner, const TAttachedRef& attached,
                              const TAffecterRef& affecter, bool sharesToOthers, bool isOwnerCopy);
// The resistance limited to the character's cap (75 with table flag 6, else 85).
float CapResistance(CGameEntity* actor, float value);
void AddTriggerNode(StatCache* cache, const TAttachedRef& attached);
void ReleaseTriggerNodes(StatCache* cache);
