// The surface material table and the zone's material effect and sound tables.
#include "Engine/Sound/SurfaceMaterials.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "characters/DamageTypes.h"
#include "core/HandleStr.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "quib/map.h"

namespace
{
// A material's id is its row index in kMaterials. The name lookup, the physics values and every
// effect and sound table below share that index.
struct SMaterial
{
    const char* m_pName;
    float m_fValue1;
    float m_fValue2;
    uint8_t m_uDamageFrom; // the material whose damage effect this one uses; kNoEffect for none
};
// Lies far outside the table, so it must be tested for before m_uDamageFrom is used as an index.
constexpr uint8_t kNoEffect = 0xFF;
// The last number in a row is itself a row index: rock (12) and tile (13) hold 6 and so share
// concrete's damage effect, while ice (8) holds 9, which is snow. Inserting or moving a row
// changes the ids and means renumbering this column.
constexpr SMaterial kMaterials[kMaterialCount] = {
    {"default", 0.5f, 0.4f, 0},        {"solid_metal", 0.3f, 0.6f, 1},   {"hollow_metal", 0.3f, 0.5f, 1},
    {"wood", 0.6f, 0.4f, 3},           {"gravel", 0.2f, 0.7f, 4},        {"grass", 0.1f, 0.7f, 5},
    {"concrete", 0.4f, 0.5f, 6},       {"glass", 0.2f, 0.2f, kNoEffect}, {"ice", 0.3f, 0.1f, 9},
    {"snow", 0.2f, 0.4f, 9},           {"biometal", 0.5f, 0.5f, 10},     {"hollow_wood", 0.6f, 0.4f, 11},
    {"rock", 0.5f, 0.7f, 6},           {"tile", 0.5f, 0.6f, 6},          {"plastic", 0.5f, 0.5f, 0},
    {"carpet", 0.4f, 0.9f, kNoEffect}, {"none", 0.5f, 0.9f, kNoEffect},  {"energy", 0.5f, 0.3f, 17},
    {"sand", 0.1f, 0.9f, 18},          {"debris", 0.2f, 0.7f, 19},       {"tree", 0.6f, 0.4f, 20}};
constexpr uint32_t kZoneEffectGroup = 12;

// Maps a name to its material id. InitMaterials fills it and ResetMaterials empties it; while it
// is empty, MaterialFromName scans kMaterials instead.
quib::map_vs<handle_str<0>, int, kMaterialCount> g_names;

// Each count is 0 while its array is not ready and kMaterialCount once it is filled. The readers
// check ids against the count, so setting a count to 0 switches a table off even if old ids remain
// in the array. The owned flags mark the entries that hold a sound reference of their own.
struct STables
{
    uint32_t m_auFootstepFx[kMaterialCount] = {};
    uint32_t m_uFootstepFx = 0;
    uint32_t m_auDamageFx[kMaterialCount] = {};
    uint32_t m_uDamageFx = 0;
    int32_t m_aiFootstep[kMaterialCount] = {};
    bool m_abFootstepOwned[kMaterialCount] = {};
    uint32_t m_uFootstep = 0;
    int32_t m_aiHit[kMaterialCount] = {};
    bool m_abHitOwned[kMaterialCount] = {};
    uint32_t m_uHit = 0;
    int32_t m_iDefaultHit = -1;
};
STables g_tables;

// A name of prefix and suffix in 64 characters; a piece that does not fit is left off.
void BuildName(char (&out)[64], const char* a, const char* b, const char* c = "")
{
    out[0] = 0;
    // The strict comparison keeps a byte for the terminator, so at most 63 characters fit. With 60
    // already written, a piece of 3 is added and a piece of 4 is dropped whole.
    for (const char* piece : {a, b, c})
        if (std::strlen(out) + std::strlen(piece) < sizeof out) std::strcat(out, piece);
}

// Gives 0 when there is no effect manager or the effect is not loaded in the zone group;
// PlayEffect treats 0 as nothing to play.
uint32_t LoadedEffect(const char* name)
{
    IFxManager* fx = GetFxManager();
    if (!fx || !fx->IsEffectLoaded(name, kZoneEffectGroup)) return 0;
    // A keep-alive frame between the look-ups of a zone load.
    GetMap().SetMusic(nullptr, 0, -1.0f);
    return fx->GetEffectId(name, kZoneEffectGroup);
}

// Tries the zone's own sound first, then the common one, then falls back to material 0. For wood
// and a zone "z1" the footstep names tried are "z1/material/footstep/fs_wood" and
// "material/footstep/fs_wood".
void FillSounds(int32_t (&table)[kMaterialCount], bool (&owned)[kMaterialCount], uint32_t& count,
                const char* prefix, const char* zone)
{
    ISoundSystem* sound = GetSoundSystem();
    for (uint32_t i = 0; i < kMaterialCount; ++i)
    {
        char name[64];
        table[i] = -1;
        bool found = false;
        if (zone && zone[0])
        {
            BuildName(name, zone, "/", prefix);
            char full[64];
            BuildName(full, name, kMaterials[i].m_pName);
            if (sound->HasSound(full))
            {
                table[i] = sound->GetSoundId(full, 0, 0);
                found = true;
            }
        }
        if (!found)
        {
            BuildName(name, prefix, kMaterials[i].m_pName);
            if (sound->HasSound(name))
            {
                table[i] = sound->GetSoundId(name, 0, 0);
                found = true;
            }
        }
        // Set only when GetSoundId was called for this entry, so that ReleaseTable gives back
        // exactly the references taken here.
        owned[i] = found;
        // Material 0 is handled first, so its entry is final by now. If it found no sound either,
        // the copy is -1 and the material stays silent.
        if (!found && i > 0) table[i] = table[0];
    }
    count = kMaterialCount;
}

// The ids go back to the sound system installed at this moment, so a table has to be released
// before a different system is installed.
void ReleaseTable(int32_t (&table)[kMaterialCount], bool (&owned)[kMaterialCount], uint32_t& count)
{
    // Each id taken here is given back once: entries copied from material 0 took no
    // reference of their own, and other holders of the sound keep theirs.
    ISoundSystem* sound = GetSoundSystem();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (owned[i] && table[i] != -1) sound->ReleaseSound(table[i]);
        table[i] = -1;
        owned[i] = false;
    }
    // With the count at 0 a second release does nothing, which lets callers release without
    // checking first.
    count = 0;
}

void PlayEffect(uint32_t templateId, const SVec3& position, const SVec3& direction)
{
    IFxManager* fx = GetFxManager();
    if (!templateId || !fx) return;
    // Fields not assigned below stay zero.
    SFxPlayParams request = {};
    request.m_uTemplateId = templateId;
    request.m_vPosition = position;
    request.m_vDirection = direction;
    request.m_iSecondBone = -1;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = 1.0f;
    request.m_fSizeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    fx->PlayEffect(request);
}
} // namespace

// Ignores case and answers 0, the default material, for a null, empty or unknown name, so the
// result is always a valid row.
uint8_t MaterialFromName(const char* name)
{
    // Names longer than 31 characters are cut, so they find nothing longer.
    char cut[32];
    uint32_t n = 0;
    // Stops at 31 characters to leave room for the terminator. The cast matters because tolower is
    // undefined for negative char values.
    for (; name && name[n] && n < 31; ++n)
        cut[n] = char(std::tolower(static_cast<unsigned char>(name[n])));
    cut[n] = 0;
    if (n == 0) return 0;
    if (g_names.size() == 0)
    {
        for (uint32_t i = 0; i < kMaterialCount; ++i)
            if (std::strcmp(kMaterials[i].m_pName, cut) == 0) return uint8_t(i);
        return 0;
    }
    const uint32_t at = g_names.find(handle_str<0>::Find(cut));
    return at == quib::null_index ? 0 : uint8_t(g_names.value(at));
}

const char* GetMaterialName(uint32_t id)
{
    return id < kMaterialCount ? kMaterials[id].m_pName : "";
}

// An id out of range gets the default material's value, here and in the function below.
float GetMaterialPhysicsValue1(uint32_t id)
{
    return id < kMaterialCount ? kMaterials[id].m_fValue1 : 0.5f;
}

float GetMaterialPhysicsValue2(uint32_t id)
{
    return id < kMaterialCount ? kMaterials[id].m_fValue2 : 0.4f;
}

// Can be called again: the names are inserted once, the effects are looked up on every call, and
// the sounds are loaded only if a table is empty, so a zone's sounds already in place are kept.
bool InitMaterials()
{
    if (g_names.size() == 0)
        for (uint32_t i = 0; i < kMaterialCount; ++i)
            g_names.insert(handle_str<0>(kMaterials[i].m_pName), int(i));
    bool ok = LoadMaterialEffects();
    // The call stands before "&& ok" so that the sounds load whatever the effects returned.
    if (g_tables.m_uFootstep == 0 || g_tables.m_uHit == 0) ok = LoadMaterialSounds(nullptr) && ok;
    return ok;
}

bool LoadMaterialEffects()
{
    // Both tables are switched off while they are refilled, so a reader called during the look-ups
    // gets no effect rather than a half-updated table.
    g_tables.m_uFootstepFx = g_tables.m_uDamageFx = 0;
    for (uint32_t i = 0; i < kMaterialCount; ++i)
    {
        char name[64];
        BuildName(name, "base/material/footstep/fs_", kMaterials[i].m_pName);
        const uint32_t footstep = LoadedEffect(name);
        // A missing footstep effect falls back to material 0's, which the first pass has already
        // stored.
        g_tables.m_auFootstepFx[i] = footstep ? footstep : (i == 0 ? 0u : g_tables.m_auFootstepFx[0]);
        uint32_t damage = 0;
        // Damage effects have no such fallback: a material marked kNoEffect, or whose named effect
        // is not loaded, keeps 0. Rock looks up "base/material/damage/dmg_concrete".
        if (kMaterials[i].m_uDamageFrom != kNoEffect)
        {
            BuildName(name, "base/material/damage/dmg_", kMaterials[kMaterials[i].m_uDamageFrom].m_pName);
            damage = LoadedEffect(name);
        }
        g_tables.m_auDamageFx[i] = damage;
    }
    g_tables.m_uFootstepFx = g_tables.m_uDamageFx = kMaterialCount;
    return true;
}

// Replaces whatever set was loaded before. A null or empty zone loads the common sounds only.
bool LoadMaterialSounds(const char* zone)
{
    ReleaseMaterialSounds();
    FillSounds(g_tables.m_aiFootstep, g_tables.m_abFootstepOwned, g_tables.m_uFootstep,
               "material/footstep/fs_", zone);
    FillSounds(g_tables.m_aiHit, g_tables.m_abHitOwned, g_tables.m_uHit, "material/hit/hit_", zone);
    ISoundSystem* sound = GetSoundSystem();
    char name[64] = "material/hit/hit_liquid";
    if (zone && zone[0])
    {
        char zoned[64];
        BuildName(zoned, zone, "/", "material/hit/hit_liquid");
        // The zone's name replaces the common one only if a bank holds it. Both buffers are 64
        // bytes, so the whole array can be copied.
        if (sound->HasSound(zoned)) std::memcpy(name, zoned, sizeof name);
    }
    if (sound->HasSound(name)) g_tables.m_iDefaultHit = sound->GetSoundId(name, 0, 0);
    return true;
}

void ReleaseMaterialSounds()
{
    ReleaseTable(g_tables.m_aiFootstep, g_tables.m_abFootstepOwned, g_tables.m_uFootstep);
    ReleaseTable(g_tables.m_aiHit, g_tables.m_abHitOwned, g_tables.m_uHit);
    if (g_tables.m_iDefaultHit != -1) GetSoundSystem()->ReleaseSound(g_tables.m_iDefaultHit);
    g_tables.m_iDefaultHit = -1;
}

// Effect ids hold no reference here, so zeroing their counts is enough, while the sounds must be
// released. MaterialFromName keeps working through its scan.
void ResetMaterials()
{
    g_names.clear();
    ReleaseMaterialSounds();
    g_tables.m_uFootstepFx = g_tables.m_uDamageFx = 0;
}

// Damage categories above 4 have no material effect. The count check covers both a bad id and a
// table that is not loaded.
uint32_t GetMaterialDamageEffectId(uint32_t id, uint32_t damageFlags)
{
    if (GetDamageCategory(damageFlags) > 4 || id >= g_tables.m_uDamageFx) return 0;
    return g_tables.m_auDamageFx[id];
}

// Same conditions as the damage effect, but "none" is -1 here, not 0.
int32_t GetMaterialHitSoundId(uint32_t id, uint32_t damageFlags)
{
    if (GetDamageCategory(damageFlags) > 4 || id >= g_tables.m_uHit) return -1;
    return g_tables.m_aiHit[id];
}

int32_t GetMaterialFootstepSoundId(uint32_t id)
{
    return id < g_tables.m_uFootstep ? g_tables.m_aiFootstep[id] : -1;
}

int32_t GetDefaultHitSoundId()
{
    return g_tables.m_iDefaultHit;
}

// The 0.0f is the argument Play3D ignores, and 150 is the minimum distance, as in the other hit
// sounds below.
void PlayFootstepSound(uint32_t id, const SVec3& position, float volume, float maxDistance)
{
    const int32_t sound = GetMaterialFootstepSoundId(id);
    if (sound != -1) GetSoundSystem()->Play3D(sound, position, volume, 0.0f, maxDistance, 150.0f);
}

void PlayMaterialHitSound(uint32_t id, uint32_t damageFlags, const SVec3& position, float volume,
                          float maxDistance)
{
    const int32_t sound = GetMaterialHitSoundId(id, damageFlags);
    if (sound != -1) GetSoundSystem()->Play3D(sound, position, volume, 0.0f, maxDistance, 150.0f);
}

void PlayDefaultHitSound(const SVec3& position, float volume, float maxDistance)
{
    if (g_tables.m_iDefaultHit != -1)
        GetSoundSystem()->Play3D(g_tables.m_iDefaultHit, position, volume, 0.0f, maxDistance, 150.0f);
}

void PlayFootstepEffect(uint32_t id, const SVec3& position, const SVec3& direction)
{
    if (id >= g_tables.m_uFootstepFx) return;
    PlayEffect(g_tables.m_auFootstepFx[id], position, direction);
}

void PlayMaterialDamageEffect(uint32_t id, uint32_t damageFlags, const SVec3& position,
                              const SVec3& direction)
{
    // A refused id or category comes back as 0, which PlayEffect drops.
    PlayEffect(GetMaterialDamageEffectId(id, damageFlags), position, direction);
}

// Always moves 255 bytes, so both blocks must be at least that long; they may overlap.
void CopyBlock255(void* destination, const void* source)
{
    std::memmove(destination, source, 255);
}
