// The resource caches' tables: holding, finding and releasing entries by group.
#include "render/ResourceCaches.h"

#include <strings.h>

namespace
{
constexpr uint32_t kSlotMask = 0xFF;
// Find lets an entry of this group answer for every group, while a release must still name group 3
// itself.
constexpr uint32_t kPermanentGroup = 3;
} // namespace

// ---------------------------------------------------------------------------------

const CResourceRecordCache::SRecord* CResourceRecordCache::Find(const char* name, uint32_t poolId) const
{
    if (!name) return nullptr;
    for (int32_t i = 0; i < m_iUsed; ++i)
    {
        const SRecord& record = m_pRecords[i];
        // Freed slots leave holes below m_iUsed, so a zero handle is skipped. If a name is held
        // under both groups, the lower slot wins.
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
    // A negative id must be tested first, since the cast would turn it into a huge unsigned value.
    for (int32_t i = 0; i < m_iUsed; ++i)
        if (m_pRecords[i].m_uHandle && (poolId < 0 || m_pRecords[i].m_uPoolId == uint64_t(poolId))) ++count;
    return count;
}

uint32_t CResourceRecordCache::Hold(const char* name, uint32_t poolId, uint32_t flags)
{
    if (!name || !name[0]) return 0;
    // A repeated hold keeps the first entry's flags and counts no references, so one release drops
    // the name for all its holders.
    if (const SRecord* held = Find(name, poolId)) return held->m_uHandle;
    // Runs to the capacity, because without holes the first free slot is the one at m_iUsed.
    for (int32_t i = 0; i < m_iCapacity; ++i)
    {
        SRecord& record = m_pRecords[i];
        if (record.m_uHandle) continue;
        record.m_name.assign(name);
        record.m_uPoolId = poolId;
        record.m_uFlags = flags;
        // Generation 1 in slot 5 gives 0x105. The generation stays within 1 to 0xFFFFFF, so even
        // slot 0 never yields handle 0.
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
    // A handle that Hold returned from a group 3 entry is not released under the caller's own
    // group.
    if (record.m_uHandle != handle || record.m_uPoolId != poolId) return;
    record = SRecord{};
    // A later entry in any slot gets a new generation, so an old handle stays stale.
    m_uGeneration = m_uGeneration >= 0xFFFFFF ? 1 : m_uGeneration + 1;
}

void CResourceRecordCache::ReleaseGroup(uint32_t poolId)
{
    // Releasing moves no records, so the index stays valid throughout.
    for (int32_t i = 0; i < m_iUsed; ++i)
        if (m_pRecords[i].m_uHandle && m_pRecords[i].m_uPoolId == poolId)
            ReleaseHandle(m_pRecords[i].m_uHandle, poolId);
}

// ---------------------------------------------------------------------------------

CIGBInfoCache2& GetIGBInfoCache()
{
    // Built on the first call and shared by all callers.
    static CIGBInfoCache2 s_cache;
    return s_cache;
}
CIGBSharingCache& GetIGBSharingCache()
{
    static CIGBSharingCache s_cache;
    return s_cache;
}
