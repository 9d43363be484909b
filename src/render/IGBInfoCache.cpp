// The scene file information cache: reading scene and package files into records filed by
// group and name, and the record operations.
#include "render/IGBInfoCache.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/Client.h"
#include "core/Report.h"
#include "core/files/FileMgr.h"
#include "render/IGBSharingCache.h"
#include "render/Scene.h"
#include "render/scenelib/AssetLoadThread.h"

using Gap::Core::igNamedObjectInfo;
using Gap::Core::igObjectList;
using Gap::Sg::igSceneInfo;
using Tolan::VyrnSharedODL::igCollideHull;

namespace
{
// Appends the lights below the node to the list, each once: a light set that is off (flag
// bit 0 clear) lights nothing, and its subtree is not walked.
void CollectLights(Gap::Sg::igNode* node, igObjectList& lights, int depth)
{
    if (!node || depth > 64) return;
    if (node->isOfType(&Gap::Sg::igLightSet::s_meta))
    {
        auto* set = static_cast<Gap::Sg::igLightSet*>(node);
        if (!(set->_flags & 1)) return;
        for (int i = 0; i < set->getLightCount(); ++i)
            if (lights.find(set->getLight(i)) < 0) lights.append(set->getLight(i));
    }
    if (node->isOfType(&Gap::Sg::igGroup::s_meta))
        for (Gap::Sg::igNode* child : static_cast<Gap::Sg::igGroup*>(node)->getChildren())
            CollectLights(child, lights, depth + 1);
}

void ClearLightStates(Gap::Sg::igNode* node, int depth)
{
    if (!node || depth > 64) return;
    if (node->isOfType(&Gap::Sg::igLightStateSet::s_meta))
        static_cast<Gap::Sg::igLightStateSet*>(node)->clearLights();
    if (node->isOfType(&Gap::Sg::igGroup::s_meta))
        for (Gap::Sg::igNode* child : static_cast<Gap::Sg::igGroup*>(node)->getChildren())
            ClearLightStates(child, depth + 1);
}

// Appends the pumps of a data pump info to the list, made in the group's pool on the first.
void CollectPumps(const Gap::Sg::igDataPumpInfo* info, Gap::igSmartPointer<igObjectList>& pumps,
                  uint32_t group)
{
    if (!info || !info->_dataPumpList) return;
    if (!pumps) pumps = igObjectList::instantiateFromPool(GetEnginePoolOrDefault(group));
    if (pumps) pumps->appendList(*info->_dataPumpList);
}

void KeepAlive()
{
    if (IClient* client = GetClient()) client->RenderFrame(0);
}

// The text after the name's first ':' (the whole name without one).
const char* AfterPrefix(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace

void BuildIGBInfo(SIGBInfo& info, uint32_t group, igSceneInfo* scene, igCollideHull* hull,
                  igObjectList* pumps, bool share)
{
    info.pRoot = scene ? scene->getSceneGraph() : nullptr;
    info.pCameras = nullptr;
    info.pLights = nullptr;
    info.pDataPumps = pumps;
    info.iAnimStart = info.iAnimEnd = 0;
    info.bAnimated = 0;
    info.vBoundsMin = info.vBoundsMax = {0.0f, 0.0f, 0.0f};
    info.uUserFlag = 0;
    info.hull.SetHull(nullptr);
    info.pHull = hull;
    if (scene)
    {
        scene->updateCameraList();
        if (scene->getCameras() && scene->getCameras()->getCount() > 0)
        {
            info.pCameras = Gap::Sg::igGraphPathList::instantiateFromPool(GetEnginePoolOrDefault(group));
            for (int i = 0; info.pCameras && i < scene->getCameras()->getCount(); ++i)
                info.pCameras->append(scene->getCameras()->get(i));
        }
    }
    Gap::Sg::igNode* root = info.pRoot.get();
    Gap::igSmartPointer<igObjectList> lights = igObjectList::instantiateFromPool(GetEnginePoolOrDefault(16));
    if (lights) CollectLights(root, *lights, 0);
    if (lights && lights->getCount() > 0)
    {
        info.pLights = igObjectList::instantiateFromPool(GetEnginePoolOrDefault(group));
        if (info.pLights) info.pLights->appendList(*lights);
    }
    if (root && share) GetIGBSharingCache().ShareSceneGraph(root, group, nullptr, true);
    // The root's own box when it has one, else the box around every bound below it; a box
    // whose maximum is below its minimum on some axis leaves the bounds zero.
    Gap::Math::igVec3f minimum = {}, maximum = {};
    bool box = false;
    if (root && root->getBound())
    {
        minimum = root->getBound()->_min;
        maximum = root->getBound()->_max;
        box = true;
    }
    else if (root)
        box = Gap::Sg::MakeBoundingBox(root, minimum, maximum);
    if (box && maximum.x >= minimum.x && maximum.y >= minimum.y && maximum.z >= minimum.z)
    {
        info.vBoundsMin = {minimum.x, minimum.y, minimum.z};
        info.vBoundsMax = {maximum.x, maximum.y, maximum.z};
    }
    bool animated = false;
    Gap::Sg::ComputeAnimationTimeRange(root, info.iAnimStart, info.iAnimEnd, animated);
    info.bAnimated = animated ? 1 : 0;
    if (hull) info.hull.SetHull(hull);
}

void ClearSceneLightStates(SIGBInfo& info)
{
    ClearLightStates(info.pRoot.get(), 0);
}

Gap::Sg::igTransform* FindNamedTransform(const SIGBInfo& info, const char* name)
{
    return Gap::Sg::FindNamedTransform(info.pRoot.get(), name);
}

// ---------------------------------------------------------------------------------------

SIGBInfo* CIGBInfoCache2::Filed(const char* key)
{
    SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), key);
    if (!entry || entry->m_pOwner != this) return nullptr;
    return m_pool.Get(entry->m_uHandle);
}

SIGBInfo* CIGBInfoCache2::FindFiled(const char* name, uint32_t group)
{
    if (!name || !name[0]) return nullptr;
    char path[kNameSize];
    AddIGBExtension(name, path);
    if (SIGBInfo* info = Filed(FormatPoolKeyStatic(group, path))) return info;
    return Filed(FormatPoolKeyStatic(kPermanentGroup, path));
}

bool CIGBInfoCache2::IsLoaded(const char* name)
{
    if (!name || !name[0]) return false;
    char path[kNameSize];
    AddIGBExtension(name, path);
    if (Filed(path)) return true;
    KeepAlive();
    return Filed(FormatPoolKeyStatic(kPermanentGroup, AfterPrefix(path))) != nullptr;
}

SIGBInfo* CIGBInfoCache2::Find(const char* name)
{
    if (!name || !name[0]) return nullptr;
    char path[kNameSize];
    AddIGBExtension(name, path);
    if (SIGBInfo* info = Filed(path)) return info;
    KeepAlive();
    KeepAlive();
    if (SIGBInfo* info = Filed(FormatPoolKeyStatic(kPermanentGroup, AfterPrefix(path)))) return info;
    return Load(AfterPrefix(name), kMissGroup);
}

SIGBInfo* CIGBInfoCache2::FileRecord(const char* name, uint32_t group, igSceneInfo* scene,
                                     igCollideHull* hull, igObjectList* pumps)
{
    CCacheHandleMap* index = GetCacheHandles();
    // Room in the name index is tested before a record is taken, so that a record is never
    // left in use without a name.
    if (!index || IsCacheHandleMapFull(index) || m_pool.IsFull()) return nullptr;
    SIGBInfo* info = nullptr;
    const uint32_t handle = m_pool.Acquire(info);
    if (!handle) return nullptr;
    if (!AddCacheHandle(index, name, group, this, handle))
    {
        m_pool.Release(handle);
        return nullptr;
    }
    BuildIGBInfo(*info, group, scene, hull, pumps, true);
    info->uHandle = handle;
    info->uGroup = group;
    return info;
}

SIGBInfo* CIGBInfoCache2::Load(const char* name, uint32_t group)
{
    if (!name || !name[0]) return nullptr;
    char path[kNameSize];
    AddIGBExtension(name, path);
    KeepAlive();
    if (SIGBInfo* info = Filed(FormatPoolKeyStatic(group, path))) return info;
    KeepAlive();
    if (SIGBInfo* info = Filed(FormatPoolKeyStatic(kPermanentGroup, path))) return info;
    KeepAlive();
    if (m_pool.IsFull() || IsCacheHandleMapFull(GetCacheHandles())) return nullptr;
    KeepAlive();
    // A file that is not there is no scene, without a message: packages name scenes that a
    // build may not carry.
    IFileMgr& files = GetFileMgr(false);
    if (!files.FileExists(path)) return nullptr;
    if (IsRefused(path)) return nullptr;
    Gap::igSmartPointer<Gap::Core::igIGBFile> loaded;
    if (!LoadAssetWithRenderThread(loaded, path, group).get())
    {
        // A file whose bytes never reached the reader (a cut archive entry) has no reader's error.
        const char* why = Gap::Core::igResource::get().getLastError();
        ReportError("scene file %s cannot be read: %s", path,
                    why && why[0] ? why : "its bytes cannot be read from the archive or the disk");
        ReleaseLoadedAsset(loaded);
        if (m_iRefused < kMaxRefused) std::snprintf(m_aszRefused[m_iRefused++], kNameSize, "%s", path);
        return nullptr;
    }
    const Gap::Core::igSceneFile& directory = loaded->getDirectory();
    const int count = directory.getObjectCount();
    // A package: its first object is exactly a named info, and each named info is a scene.
    if (count > 0 && directory.getMeta(0) == &igNamedObjectInfo::s_meta)
    {
        for (int i = 0; i < count; ++i)
        {
            if (!directory.getMeta(i)->isOfType(&igNamedObjectInfo::s_meta)) continue;
            auto* named = static_cast<igNamedObjectInfo*>(directory.getObject(i));
            igSceneInfo* scene = nullptr;
            igCollideHull* hull = nullptr;
            Gap::igSmartPointer<igObjectList> pumps;
            if (const igObjectList* objects = named->getObjectList())
                for (int j = 0; j < objects->getCount(); ++j)
                {
                    Gap::Core::igObject* object = objects->get(j);
                    // The list holds engine objects of the file; their types are known by
                    // the directory entry that made them.
                    for (int k = 0; k < count; ++k)
                        if (directory.getObject(k) == object)
                        {
                            const Gap::Core::igMetaObject* meta = directory.getMeta(k);
                            if (meta->isOfType(&igSceneInfo::s_meta))
                                scene = static_cast<igSceneInfo*>(object);
                            else if (meta->isOfType(&igCollideHull::s_meta))
                                hull = static_cast<igCollideHull*>(object);
                            else if (meta->isOfType(&Gap::Sg::igDataPumpInfo::s_meta))
                                CollectPumps(static_cast<Gap::Sg::igDataPumpInfo*>(object), pumps, group);
                            break;
                        }
                }
            const char* entryName = named->getName();
            // An entry whose name is filed already, or that finds no room, is skipped.
            if (scene && !Filed(FormatPoolKeyStatic(group, entryName)))
                FileRecord(entryName, group, scene, hull, pumps.get());
            KeepAlive();
        }
        ReleaseLoadedAsset(loaded);
        return nullptr;
    }
    igSceneInfo* scene = static_cast<igSceneInfo*>(directory.findFirst(&igSceneInfo::s_meta));
    igCollideHull* hull = static_cast<igCollideHull*>(directory.findFirst(&igCollideHull::s_meta));
    Gap::igSmartPointer<igObjectList> pumps;
    for (int i = 0; i < count; ++i)
        if (directory.getMeta(i)->isOfType(&Gap::Sg::igDataPumpInfo::s_meta))
            CollectPumps(static_cast<Gap::Sg::igDataPumpInfo*>(directory.getObject(i)), pumps, group);
    // Held past the release of the loaded directory until the record takes them.
    Gap::igSmartPointer<igSceneInfo> keepScene = scene;
    Gap::igSmartPointer<igCollideHull> keepHull = hull;
    ReleaseLoadedAsset(loaded);
    KeepAlive();
    if (!scene) return nullptr;
    return FileRecord(path, group, scene, hull, pumps.get());
}

SIGBInfo* CIGBInfoCache2::AddScene(const char* name, uint32_t group, igSceneInfo* scene, igCollideHull* hull)
{
    if (!name || !name[0] || !scene) return nullptr;
    char path[kNameSize];
    AddIGBExtension(name, path);
    if (Filed(FormatPoolKeyStatic(group, path))) return nullptr;
    return FileRecord(path, group, scene, hull, nullptr);
}

void CIGBInfoCache2::RemoveScene(const char* name, uint32_t group)
{
    if (!name || !name[0]) return;
    char path[kNameSize];
    AddIGBExtension(name, path);
    RemoveCacheHandle(GetCacheHandles(), path, group, this);
}

void CIGBInfoCache2::ReleaseHandle(uint32_t handle, uint32_t)
{
    m_pool.Release(handle);
}

void CIGBInfoCache2::ReleaseGroup(uint32_t group)
{
    ReleaseCacheHandles(GetCacheHandles(), group, this);
    // A damaged file may be mended by the next zone's packages.
    m_iRefused = 0;
}

bool CIGBInfoCache2::IsRefused(const char* path) const
{
    for (int32_t i = 0; i < m_iRefused; ++i)
        if (strcasecmp(m_aszRefused[i], path) == 0) return true;
    return false;
}

void CIGBInfoCache2::FreeAll()
{
    for (int32_t slot = 0; slot < kRecords; ++slot)
        if (m_pool.IsUsed(slot)) GetScene().ForwardToZone(&m_pool.At(slot));
}

int32_t CIGBInfoCache2::GetCount(int64_t group) const
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < kRecords; ++slot)
        if (m_pool.IsUsed(slot) && (group < 0 || m_pool.At(slot).uGroup == uint64_t(group))) ++count;
    return count;
}

void CIGBInfoCache2::Clear()
{
    m_iRefused = 0;
    for (uint32_t group = 0; group < kPoolPrefixLimit; ++group)
        ReleaseCacheHandles(GetCacheHandles(), group, this);
}
