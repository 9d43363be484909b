// Entity effect and sound records: what an entity does at one of its events (an effect,
// a script, a sound) read from definition keys sharing a prefix, kept in one pool of 310
// records under generation-checked handles. Entities keep only the handle.
#pragma once
#include "quib/free_ring.h"
#include <cstdint>
#include <new>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "entities/DefKey.h"

class IEntityDef;

// The keys of one event's record: the event's prefix followed by "script", "soundloop",
// "sound", "soundradius", "soundvolume" and "effect".
struct EntityFxKeys
{
    SDefKey m_script;
    SDefKey m_soundLoop;
    SDefKey m_sound;
    SDefKey m_soundRadius;
    SDefKey m_soundVolume;
    SDefKey m_effect;
};
#define ENTITY_FX_KEYS(prefix)                                                                               \
    EntityFxKeys                                                                                             \
    {                                                                                                        \
        prefix "script", prefix "soundloop", prefix "sound", prefix "soundradius", prefix "soundvolume",     \
            prefix "effect"                                                                                  \
    }
inline constexpr EntityFxKeys kActFxKeys = ENTITY_FX_KEYS("act");
inline constexpr EntityFxKeys kSpawnFxKeys = ENTITY_FX_KEYS("spawn");
inline constexpr EntityFxKeys kDeactFxKeys = ENTITY_FX_KEYS("deact");
inline constexpr EntityFxKeys kFailFxKeys = ENTITY_FX_KEYS("fail");
inline constexpr EntityFxKeys kWinFxKeys = ENTITY_FX_KEYS("win");
inline constexpr EntityFxKeys kDeathFxKeys = ENTITY_FX_KEYS("death");
inline constexpr EntityFxKeys kOverkillFxKeys = ENTITY_FX_KEYS("xdeath");
inline constexpr EntityFxKeys kPainFxKeys = ENTITY_FX_KEYS("pain");
#undef ENTITY_FX_KEYS

struct EntityFxRecord
{
    int32_t m_iSound;        // sound id, -1 = none
    int32_t m_iLoopInstance; // playing instance of a looping sound, -1 = none
    handle_str<3> m_script;  // script name or inline call text
    uint32_t m_uEffect;      // effect template id, 0 = none
    uint32_t m_uEffectPoolId;
    uint16_t m_uSoundRadius;
    uint8_t m_uSoundVolume; // 0..255 for 0.0..1.0
    uint8_t m_uBits;        // bit 0 loops, bit 1 loop sound started

    static constexpr uint8_t kBitLoops = 1u << 0;
    static constexpr uint8_t kBitLoopStarted = 1u << 1;

    bool IsEmpty() const { return m_iSound == -1 && m_uEffect == 0 && m_script.c_str()[0] == '\0'; }

    // Operations on an owner's handle field; each does nothing (or returns its empty
    // value) for a field of 0 or a stale handle.
    // Reads the keys' "script", "soundloop"/"sound", "soundradius", "soundvolume", "effect";
    // an empty result is released. False (field 0) when no record is free.
    static bool ReadKeys(uint32_t& field, const EntityFxKeys& keys, const IEntityDef* def,
                         uint32_t effectPoolId);
    // Gives the record back and clears the field; a playing sound is not stopped.
    static void Release(uint32_t& field);
    static void SetScript(uint32_t& field, const char* name);
    static void SetSoundByName(uint32_t& field, const char* name, bool loop);
    static void SetEffectByName(uint32_t& field, const char* name, uint32_t effectPoolId);
    static const char* GetScriptName(uint32_t field);
    static bool IsLooping(uint32_t field);
    static bool RunScript(uint32_t field);
    static bool PlaySound(uint32_t field, const SVec3& position, float startValue);
    static bool PlayEffect(uint32_t field, uint32_t owner, const SVec3& position, const SVec3& direction,
                           uint8_t effectLevel);
    static bool Play(uint32_t field, uint32_t owner, const SVec3& position, const SVec3& direction,
                     uint8_t effectLevel, bool withSound, float startValue);
    static bool UpdateLoopSound(uint32_t field, const SVec3& position);
    static void StopLoopSound(uint32_t field);
    static void MoveLoopSound(uint32_t field, const SVec3& position);
};
static_assert(sizeof(EntityFxRecord) == 24);

class EntityFxRecordPool
{
  public:
    static constexpr int32_t kCapacity = 310;
    static constexpr uint32_t kIndexMask = 511;
    static constexpr uint32_t kGeneration = 512;

    EntityFxRecordPool();
    // A fresh record's handle, 0 when all are in use.
    uint32_t Take();
    // The record of a live handle; null for 0, a free slot or an older generation.
    EntityFxRecord* Get(uint32_t handle);
    void Give(uint32_t handle);
    int32_t GetUsedCount() const { return m_ring.used_count(); }
    // True while Take would hand out a record.
    bool HasFree() const { return !m_ring.full(); }

  private:
    EntityFxRecord& Record(int32_t index)
    {
        return *std::launder(reinterpret_cast<EntityFxRecord*>(m_aRecordBytes[index]));
    }

    // Raw room for the records: a record is built when Take hands it out, so the pages of
    // records never used stay untouched.
    alignas(EntityFxRecord) unsigned char m_aRecordBytes[kCapacity][sizeof(EntityFxRecord)];
    uint32_t m_auHandles[kCapacity];
    quib::free_ring<kCapacity> m_ring;
};

// The pool, made in game memory on first use; null when that memory is missing.
EntityFxRecordPool* GetEntityFxRecordPool();
