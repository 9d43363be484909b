// The resource caches' tables: holding, finding and releasing entries by group.
#include "render/ResourceCaches.h"
#include "Engine/Sound/ResourcePath.h"

#include "core/Report.h"
#include "core/files/FileMgr.h"
#include "render/scenelib/AssetLoadThread.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace
{
constexpr uint32_t kSlotMask = 0xFF;
constexpr uint32_t kPermanentGroup = 3;
} // namespace

// ---------------------------------------------------------------------------------

const CResourceRecordCache::SRecord* CResourceRecordCache::Find(const char* name, uint32_t poolId) const
{
    if (!name) return nullptr;
    for (int32_t i = 0; i < m_iUsed; ++i)
    {
        const SRecord& record = m_pRecords[i];
        if (record.m_uHandle && (record.m_uPoolId == poolId || record.m_uPoolId == kPermanentGroup) &&
            strcasecmp(record.m_name.c_str(), name) == 0)
            return &record;
    }
    return nullptr;
}

const CResourceRecordCache::SRecord* CResourceRecordCache::FindInAnyGroup(const char* name) const
{
    for (int32_t i = 0; name && i < m_iUsed; ++i)
        if (m_pRecords[i].m_uHandle && strcasecmp(m_pRecords[i].m_name.c_str(), name) == 0)
            return &m_pRecords[i];
    return nullptr;
}

int32_t CResourceRecordCache::GetCount(int64_t poolId) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_iUsed; ++i)
        if (m_pRecords[i].m_uHandle && (poolId < 0 || m_pRecords[i].m_uPoolId == uint64_t(poolId))) ++count;
    return count;
}

uint32_t CResourceRecordCache::Hold(const char* name, uint32_t poolId, uint32_t flags)
{
    if (!name || !name[0]) return 0;
    if (const SRecord* held = Find(name, poolId)) return held->m_uHandle;
    for (int32_t i = 0; i < m_iCapacity; ++i)
    {
        SRecord& record = m_pRecords[i];
        if (record.m_uHandle) continue;
        record.m_name.assign(name);
        record.m_uPoolId = poolId;
        record.m_uFlags = flags;
        record.m_uHandle = (m_uGeneration << 8) | uint32_t(i);
        if (i >= m_iUsed) m_iUsed = i + 1;
        return record.m_uHandle;
    }
    return 0;
}

void CResourceRecordCache::ReleaseHandle(uint32_t handle, uint32_t poolId)
{
    uint32_t slot = handle & kSlotMask;
    if (!handle || slot >= uint32_t(m_iCapacity)) return;
    SRecord& record = m_pRecords[slot];
    if (record.m_uHandle != handle || record.m_uPoolId != poolId) return;
    record = SRecord{};
    // A later entry in any slot gets a new generation, so an old handle stays stale.
    m_uGeneration = m_uGeneration >= 0xFFFFFF ? 1 : m_uGeneration + 1;
}

void CResourceRecordCache::ReleaseGroup(uint32_t poolId)
{
    for (int32_t i = 0; i < m_iUsed; ++i)
        if (m_pRecords[i].m_uHandle && m_pRecords[i].m_uPoolId == poolId)
            ReleaseHandle(m_pRecords[i].m_uHandle, poolId);
}

// ---------------------------------------------------------------------------------

CShaderCache::SFile* CShaderCache::Files() const
{
    if (!m_pFiles) m_pFiles = new SFile[kMaxFiles];
    return m_pFiles;
}

void CShaderCache::ReadFile(const char* name, const char* prefix, uint32_t poolId)
{
    char path[kNameSize];
    if (!name || !name[0] ||
        snprintf(path, sizeof(path), "%s%s", prefix ? prefix : "", name) >= int(sizeof(path)))
        return;
    SFile* free = nullptr;
    for (SFile* file = Files(); file < Files() + kMaxFiles; ++file)
    {
        if (!file->m_path.empty() && strcasecmp(file->m_path.c_str(), path) == 0) return;
        if (!free && file->m_path.empty()) free = file;
    }
    if (!free) return;
    // A name without a folder is read under "shaders/"; one without extension as ".igb".
    char filePath[kNameSize + 16];
    const char* slash = strrchr(path, '/');
    const char* dot = strrchr(slash ? slash : path, '.');
    const bool folder = slash != nullptr;
    const bool extension = dot != nullptr;
    snprintf(filePath, sizeof(filePath), "%s%s%s", folder ? "" : "shaders/", path, extension ? "" : ".igb");
    IFileMgr& files = GetFileMgr(false);
    if (!files.FileExists(filePath)) return;
    Gap::igSmartPointer<Gap::Core::igIGBFile> loaded;
    if (!LoadAssetWithRenderThread(loaded, filePath, poolId).get())
    {
        ReportError("shader file %s cannot be read: %s", filePath,
                    Gap::Core::igResource::get().getLastError());
        ReleaseLoadedAsset(loaded);
        return;
    }
    const Gap::Core::igSceneFile* scene = &loaded->getDirectory();
    free->m_path.assign(path);
    free->m_uPoolId = poolId;
    free->m_vertex = static_cast<Gap::Sg::igVertexShaderBindAttr*>(
        scene->findFirst(&Gap::Sg::igVertexShaderBindAttr::s_meta));
    free->m_pixel = static_cast<Gap::Sg::igPixelShaderBindAttr*>(
        scene->findFirst(&Gap::Sg::igPixelShaderBindAttr::s_meta));
    ReleaseLoadedAsset(loaded);
}

bool CShaderCache::GetFilePair(const char* path, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
                               Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel) const
{
    for (const SFile* file = Files(); file < Files() + kMaxFiles; ++file)
        if (path && !file->m_path.empty() && strcasecmp(file->m_path.c_str(), path) == 0)
        {
            if (file->m_vertex) vertex = file->m_vertex;
            if (file->m_pixel) pixel = file->m_pixel;
            return true;
        }
    return false;
}

void CShaderCache::ReleaseGroup(uint32_t poolId)
{
    CResourceRecordCache::ReleaseGroup(poolId);
    for (SFile* file = Files(); file < Files() + kMaxFiles; ++file)
        if (!file->m_path.empty() && file->m_uPoolId == poolId) *file = SFile{};
}

bool LoadShaderPair(const char* name, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
                    Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel, const char*)
{
    GetShaderCache().Load(name, "shaders/", 3);
    char path[CResourceRecordCache::kNameSize];
    snprintf(path, sizeof(path), "shaders/%s", name ? name : "");
    return GetShaderCache().GetFilePair(path, vertex, pixel);
}

uint32_t CShaderCache::Load(const char* name, const char* prefix, uint32_t poolId)
{
    ReadFile(name, prefix, poolId);
    return Hold(MakeResourcePath(name, prefix, ""), poolId, 0);
}

CIGBInfoCache2& GetIGBInfoCache()
{
    static CIGBInfoCache2 s_cache;
    return s_cache;
}
CIGBSharingCache& GetIGBSharingCache()
{
    static CIGBSharingCache s_cache;
    return s_cache;
}
CShaderCache& GetShaderCache()
{
    static CShaderCache s_cache;
    return s_cache;
}
