// The scene file information cache: loads engine scene files (".igb") and keeps for each
// loaded scene an information record (its graph's root, cameras, data pumps, animation time
// range, bounds and collision hull), filed in the shared name index under "<group>:<name>".
// A package file of several named scenes files each under its own name.
#pragma once
#include <cstdint>

#include "collision/CollideHull.h"
#include "core/MathUtils.h"
#include "core/data/CacheHandles.h"
#include "gap/ObjectList.h"
#include "gap/SceneInfo.h"
#include "render/RecordPool.h"
#include "render/SceneUtilities.h"

namespace Gap::Sg
{
class igNode;
class igGraphPathList;
} // namespace Gap::Sg

// The information record of one loaded scene.
struct SIGBInfo
{
    Gap::igSmartPointer<Gap::Sg::igNode> pRoot;
    Gap::igSmartPointer<Gap::Sg::igGraphPathList> pCameras;
    Gap::igSmartPointer<Gap::Core::igObjectList> pLights;
    Gap::igSmartPointer<Gap::Core::igObjectList> pDataPumps;
    int64_t iAnimStart = 0;
    int64_t iAnimEnd = 0;
    uint8_t bAnimated = 0;
    SVec3 vBoundsMin = {};
    SVec3 vBoundsMax = {};
    CCollideHull hull;
    // The scene's stored hull object, null without one.
    Gap::igSmartPointer<Tolan::VyrnSharedODL::igCollideHull> pHull;
    uint32_t uUserFlag = 0;
    // Where the record is filed: its handle and group.
    uint32_t uHandle = 0;
    uint32_t uGroup = 0;
};

class IIGBInfoCache2 : public ICacheBase
{
  public:
    virtual bool IsLoaded(const char* name) = 0;
    virtual SIGBInfo* Find(const char* name) = 0;
    virtual SIGBInfo* Load(const char* name, uint32_t group) = 0;
    virtual void FreeAll() = 0;
    virtual void EndZoneChange() = 0;
};

class CIGBInfoCache2 final : public IIGBInfoCache2
{
  public:
    static constexpr int32_t kRecords = 200;
    static constexpr uint32_t kPermanentGroup = 3;
    static constexpr uint32_t kMissGroup = 2;
    static constexpr int32_t kNameSize = 256;

    // Destroys the record of a live handle; a stale handle changes nothing.
    void ReleaseHandle(uint32_t handle, uint32_t group) override;
    void ReleaseGroup(uint32_t group) override;
    // The name (which may carry its own group prefix) filed as it is, else under group 3.
    bool IsLoaded(const char* name) override;
    // As IsLoaded, answering the record; a miss loads the name under group 2.
    SIGBInfo* Find(const char* name) override;
    // The record filed under the group or group 3, else the scene file read and filed
    // under the group; null for a missing or damaged file (a damaged one is reported),
    // a file without a scene, a full pool or a full name index, and for a package file
    // (its scenes are filed under their own names).
    SIGBInfo* Load(const char* name, uint32_t group) override;
    // Hands every record to the scene's zone playfield; the cache is unchanged.
    void FreeAll() override;
    void EndZoneChange() override {}

    // Files a scene made in memory (tests, tools) under the name (".igb" added as a load
    // adds it) and the group; null when the name is filed there or there is no room.
    SIGBInfo* AddScene(const char* name, uint32_t group, Gap::Sg::igSceneInfo* scene,
                       Tolan::VyrnSharedODL::igCollideHull* hull);
    // Releases the record filed under the name and group (nothing when none).
    void RemoveScene(const char* name, uint32_t group);
    // The record filed under the group or group 3, without a load; null when none.
    SIGBInfo* FindFiled(const char* name, uint32_t group);
    // Records filed under the group (every group for a negative id).
    int32_t GetCount(int64_t group = -1) const;
    // Releases every group (tests).
    void Clear();

  private:
    SIGBInfo* Filed(const char* key);
    bool IsRefused(const char* path) const;
    SIGBInfo* FileRecord(const char* name, uint32_t group, Gap::Sg::igSceneInfo* scene,
                         Tolan::VyrnSharedODL::igCollideHull* hull, Gap::Core::igObjectList* pumps);
    TRecordPool<SIGBInfo, kRecords, 256> m_pool;
    // Damaged files reported already: a look-up that misses would read one again at once
    // (a model's load, then its find under group 2). Forgotten when a group is released.
    static constexpr int32_t kMaxRefused = 8;
    char m_aszRefused[kMaxRefused][kNameSize] = {};
    int32_t m_iRefused = 0;
};

static_assert(CIGBInfoCache2::kNameSize == 256, "scene names fit the buffer of AddIGBExtension");
// Fills the record from a scene: root, cameras, lights, sharing, bounds, time range, hull.
void BuildIGBInfo(SIGBInfo& info, uint32_t group, Gap::Sg::igSceneInfo* scene,
                  Tolan::VyrnSharedODL::igCollideHull* hull, Gap::Core::igObjectList* pumps, bool share);
// Empties the light list of every light state set in the record's scene graph.
void ClearSceneLightStates(SIGBInfo& info);
// The first transform of the name in the record's scene graph, or null.
Gap::Sg::igTransform* FindNamedTransform(const SIGBInfo& info, const char* name);

CIGBInfoCache2& GetIGBInfoCache();
