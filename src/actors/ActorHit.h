// The record that travels through the stages of an actor's hit pipeline, the finisher
// chain records and the fixed-point factor of experience amounts.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"

class CActor;
class CEntity;

struct SHitContext
{
    // Flags A.
    static constexpr uint8_t kFeedback = 1u << 0;
    static constexpr uint8_t kReactionAllowed = 1u << 1;
    static constexpr uint8_t kWasStunned = 1u << 2;
    static constexpr uint8_t kReact = 1u << 3;
    static constexpr uint8_t kLaunched = 1u << 4;
    static constexpr uint8_t kStunResisted = 1u << 5;
    static constexpr uint8_t kTripResisted = 1u << 6;
    static constexpr uint8_t kPopupResisted = 1u << 7;
    // Flags B.
    static constexpr uint8_t kKnockbackResisted = 1u << 0;

    CActor* pVictim = nullptr;
    CEntity* pAttackerEntity = nullptr;
    CActor* pAttackerActor = nullptr;
    SAttackInfo attack;
    SVec3 vVictimFacing = {0.0f, 0.0f, 0.0f};
    SVec3 vHitDirection = {0.0f, 0.0f, 1.0f};
    SVec3 vReverseDirection = {0.0f, 0.0f, -1.0f};
    float fDamage = 0.0f;
    float fHealthAtStart = 0.0f;
    int16_t sKnockback = 0;
    uint32_t uReactionClass = 0;
    uint8_t uFlagsA = 0;
    uint8_t uFlagsB = 0;
};

// Damage of this amount is an instant kill.
inline constexpr float kInstantKillDamage = 1000000.0f;

// The finisher chain: the names of the finishers an actor landed in a row.
struct SFinisherChain
{
    uint32_t uOwner = 0;
    handle_str<3> names[2];
    uint32_t uCount = 0;
};
inline constexpr uint32_t kFinisherChainPoolSize = 4;
// The record of a live handle, or null.
SFinisherChain* FindFinisherChain(uint32_t handle);
int32_t GetFinisherChainsInUse();

// An experience amount times a factor in fixed point (the factor rounded down to a
// multiple of 1/4096); an amount too large to scale stays as it was, and a factor of 0 or
// below gives 0.
uint32_t ScaleExperience(uint32_t amount, float factor);
// Still flying from a throw: knock state bit 3 is set and the knock still runs.
bool IsFlyingFromThrow(const CActor& actor);
// The kill kind told to the statistics: 3 super drop, 1 grab or thrown, 2 weapon, 0 other.
int32_t GetKillKind(const CActor* victim, const SAttackInfo& attack);
// The reaction class of a damage type's group: 128 physical, 2048 mental, 32768 energy,
// 0x800000 elemental, 0x8000000 radiation, 128 for anything else.
uint32_t GetDamageReactionClass(uint32_t damageType);
// The actor's affect sum of the attribute for the attack record (identity without a
// powerup system), and whether one of its powerups of the attribute matches the record.
float GetActorAffect(const CActor* actor, int32_t attribute, const SAttackInfo* attack, int32_t type);
bool HasMatchingPowerup(const CActor* actor, int32_t attribute, const SAttackInfo& attack);
// Whether this hit takes a hero across 35 % of its maximum health (the low-health voice).
bool CrossesLowHealth(const SHitContext& context);
// Health and energy still to come by regeneration (the health bonus target and the energy
// reserve) never lie past the maxima; while either is still ahead of the actor's value the
// regeneration is started again.
void RestartPendingRegen(CActor* actor);
