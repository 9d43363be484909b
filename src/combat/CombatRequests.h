// What the callers of the projectile fan and the beam attack hand to the combat system:
// the spawn record that spawn events, weapons and handlers fill, and the beam's
// parameters that the beam event reads from its keys.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "core/HandleStr.h"

class CEntity;

struct SProjectileSpawnData
{
    // Flag bits.
    static constexpr uint8_t kFriendlyFire = 1u << 0;
    static constexpr uint8_t kPierce = 1u << 1;

    SVec3 vPosition = {0.0f, 0.0f, 0.0f};
    // Roll, pitch, yaw in radians.
    SVec3 vAngles = {0.0f, 0.0f, 0.0f};
    // The entity definition to spawn ("Entity"); none spawns nothing.
    handle_str<3> entity;
    // Seconds; 0 or less starts no life timer.
    float fLife = -1.0f;
    int16_t sSpeed = 0;
    // Degrees between neighbouring shots ("Spread"), a talent value with flag bit 0.
    STalentNumber spread = {10, 0};
    // Handed to projectiles when positive.
    int16_t sRange = -1;
    // Handed to every spawned entity: a game entity's wake factor, a projectile's strength.
    float fWake = 1.0f;
    // "NumBounces"; handed over when not negative.
    STalentNumber bounces = {-1, 0};
    uint8_t uCount = 1;
    // The projectile kind, handed over when not 0.
    uint8_t uKind = 0;
    // "randomvelocity": up to this much speed is added to a moving entity.
    uint8_t uRandomVelocity = 0;
    uint8_t uFlags = 0;

    // The spawn events' own part: the unit launch direction, the stored "Filename", the
    // evaluated explosion radius, size and effect level, the talent fields they are
    // evaluated from ("life", "Speed", "Count", "fxlevel", "exploderadius", "scale"), the
    // orbit axis the orbiting powerup reads and "replacemodelwithbolton".
    SVec3 vDirection = {0.0f, 0.0f, 0.0f};
    handle_str<3> fileName;
    uint16_t uExplodeRadius = 0xFFFF;
    float fScale = 1.0f;
    uint8_t uFxLevel = 0;
    STalentFloatFlagged lifeField = {-1.0f, 0, 0};
    uint16_t uSpeedField = 0;
    uint16_t uCountField = 1;
    uint16_t uFxLevelField = 0;
    uint16_t uExplodeRadiusField = 0;
    uint32_t uScaleField = 0x3F800000u; // 1.0f
    SVec3 vOrbitAxis = {0.0f, 0.0f, 0.0f};
    bool bReplaceModelWithBoltOn = false;
};

// The spawn time of a physical entity that a spawn attack or the projectile fan made (the
// game time then), 0 for any other entity. Kept beside the entity by its world slot.
void SetEntitySpawnTime(const CEntity* entity, float time);
float GetEntitySpawnTime(const CEntity* entity);

// The fan step of shot i of count: 0 for one shot, else centred on 0 (3 shots give -1, 0,
// 1 and 4 give -1.5, -0.5, 0.5, 1.5).
inline float FanIndex(int32_t i, int32_t count)
{
    if (count <= 1) return 0.0f;
    if (count % 2 == 0) return float(i) - float(count / 2) + 0.5f;
    return float(i - (count - 1) / 2);
}

class CEntity;

struct SBeamRequest
{
    // "MaxRange" and the half thickness ("radius").
    float fLength = 0.0f;
    float fRadius = 0.0f;
    bool bFriendlyFire = false;
    // "pierce", or the record has "dmgmod_pierce".
    bool bPierce = false;
    // Where the beam starts on the model ("attack_bone_pos", "attack_bone_angles").
    SAttackOrigin origin;
    // The beam's own effect ("beameffect", 0 with "noaimfx"), the impact effects (the
    // second on actors when set) with their level, and the effect at the start.
    uint32_t uBeamEffect = 0;
    uint32_t uHitEffect = 0;
    uint32_t uHitActorEffect = 0;
    uint8_t uFxLevel = 0;
    uint32_t uSpawnEffect = 0;
    // A given start and direction (split beams).
    bool bExplicit = false;
    SVec3 vStart = {0.0f, 0.0f, 0.0f};
    SVec3 vDirection = {0.0f, 0.0f, 0.0f};
    // Radians added to the pitch; with bOnlyNoEnemyPitch only when there is no target.
    float fPitch = 0.0f;
    bool bOnlyNoEnemyPitch = false;
    // Aim along the origin's angles ("useboltinfo").
    bool bUseBoltInfo = false;
    // The event's "Angle"; 0 aims the beam.
    float fYawOffset = 0.0f;
    // "split_count" beams from the first hit toward nearby enemies; "split_damage" is
    // handed on unchanged.
    int32_t iSplitCount = 0;
    float fSplitDamage = 0.0f;
    // Draw the beam only when it hit something ("fxrequireshit").
    bool bFxRequiresHit = false;
    // Aim at the attacker's target ("targetable").
    bool bTargetable = false;
    // A split beam passes through the entity it split from, which its start touches.
    uint32_t uSplitFrom = 0;
};
