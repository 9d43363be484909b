// Surface materials: the fixed table of 21 (names, two physics values, whose damage effect
// each takes), and the per-zone tables of footstep and damage effects and footstep and hit
// sounds, filled when a zone loads and emptied when it unloads.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

constexpr uint32_t kMaterialCount = 21;

// The material id of a name; 0 ("default") for an empty or unknown name.
uint8_t MaterialFromName(const char* name);
// The table name of an id; the empty text for an id of 21 or more.
const char* GetMaterialName(uint32_t id);
// The two physics values of the collision body; 0.5 and 0.4 out of range.
float GetMaterialPhysicsValue1(uint32_t id);
float GetMaterialPhysicsValue2(uint32_t id);

// Zone load: the name map once, the effect tables, and the sound tables when empty; true
// when every step succeeded.
bool InitMaterials();
bool LoadMaterialEffects();
// The sound tables, each sound first under the zone's name when one is given.
bool LoadMaterialSounds(const char* zone);
void ReleaseMaterialSounds();
// Zone unload and game shut-down: the name map and every table emptied.
void ResetMaterials();

// Effect template id (0 none) and hit sound id (-1 none) for a damage type: none for damage
// of a category above 4 or an id out of range.
uint32_t GetMaterialDamageEffectId(uint32_t id, uint32_t damageFlags);
int32_t GetMaterialHitSoundId(uint32_t id, uint32_t damageFlags);
int32_t GetMaterialFootstepSoundId(uint32_t id);
int32_t GetDefaultHitSoundId();

void PlayFootstepSound(uint32_t id, const SVec3& position, float volume, float maxDistance);
void PlayMaterialHitSound(uint32_t id, uint32_t damageFlags, const SVec3& position, float volume,
                          float maxDistance);
void PlayDefaultHitSound(const SVec3& position, float volume, float maxDistance);
void PlayFootstepEffect(uint32_t id, const SVec3& position, const SVec3& direction);
void PlayMaterialDamageEffect(uint32_t id, uint32_t damageFlags, const SVec3& position,
                              const SVec3& direction);

// Stores one byte (the material byte of entities and collision hits).
inline void SetByteField(uint8_t* field, uint8_t value)
{
    *field = value;
}
// Copies a record of 255 bytes.
void CopyBlock255(void* destination, const void* source);
