// The animation tables: the shared list that maps each animation id to a motion name,
// and the records that turn an id into a motion of one loaded motion set, shared by
// every actor whose layer loads the same set.
#pragma once
#include <cstdint>

#include "actors/AnimIds.h"
#include "core/HandleStr.h"

inline constexpr uint16_t kNoMotion = 65535;
inline constexpr int32_t kAnimTableRecords = 30;
inline constexpr int32_t kLocomotionSpeeds = 7;

// What a table needs of a motion layer: the reference of a motion by name (the layer's
// number x 175 + its place in the layer's list, 65535 for none) and its travel speed.
class IActorMotionLayer
{
  public:
    virtual ~IActorMotionLayer() = default;
    virtual uint16_t FindMotion(int32_t layer, const char* motion) = 0;
    virtual float GetMotionSpeed(int32_t layer, int32_t position) = 0;
};

struct AnimTableRecord
{
    handle_str<3> m_key;
    uint16_t m_auEntries[kAnimIdCount];
    int32_t m_iCount;
    // Walk, run, sprint, advance, retreat, strafe left, strafe right.
    float m_afSpeeds[kLocomotionSpeeds];

    void Clear();
};

// Reads "data/shared_anims" from the data cache (root "ANIMTABLE", child "anims", one
// attribute per animation name) into the shared list and sorts it; at start-up.
void LoadActorAnimData();
// The list file's reader: 1 when the file had the root and the list element, else 0.
uint32_t LoadActorAnimTable(const char* fileName);
// The motion name of an id in the shared list; none for an id it lacks.
handle_str<0> FindSharedAnim(int32_t id);
int32_t GetSharedAnimCount();
void ClearSharedAnims();

// The record index of a key (case-insensitive), building it on first use from the layer;
// 255 without a motion layer or when the 30 records are in use.
uint8_t FindOrBuildAnimTable(IActorMotionLayer* motions, int32_t layer, const char* key);
namespace anim_tables_detail
{
extern AnimTableRecord g_aRecords[kAnimTableRecords];
extern int32_t g_iRecords;
} // namespace anim_tables_detail
// The record of an index in use, else null; the lookups read the store inline.
inline const AnimTableRecord* GetAnimTableRecord(uint8_t index)
{
    return index < anim_tables_detail::g_iRecords ? &anim_tables_detail::g_aRecords[index] : nullptr;
}
inline int32_t GetAnimTableCount()
{
    return anim_tables_detail::g_iRecords;
}
inline const AnimTableRecord* GetAnimTableRecords()
{
    return anim_tables_detail::g_aRecords;
}
// The lookup of every id through one combination of eight layer bytes, built once and
// shared by the actors whose layers are bound alike; valid until the records are cleared.
struct SResolvedAnimLayers
{
    uint8_t m_auLayers[8];
    uint8_t m_auTable[kAnimIdCount];
    uint16_t m_auMotion[kAnimIdCount];
};
inline constexpr int32_t kResolvedAnimLayers = 32;
// The index of the combination, building it on first use; -1 when the store is full.
int32_t ResolveAnimLayers(const uint8_t (&layers)[8]);
namespace anim_tables_detail
{
extern SResolvedAnimLayers g_aResolved[kResolvedAnimLayers];
extern int32_t g_iResolved;
extern uint32_t g_uGeneration;
} // namespace anim_tables_detail
inline const SResolvedAnimLayers* GetResolvedAnimLayers(int32_t index)
{
    return index >= 0 && index < anim_tables_detail::g_iResolved ? &anim_tables_detail::g_aResolved[index] : nullptr;
}
// Grows whenever the records are cleared, so that actors know their combination is gone.
inline uint32_t GetAnimTablesGeneration()
{
    return anim_tables_detail::g_uGeneration;
}

// The zone tear-down: every record cleared, none in use.
void ClearAnimTables();
