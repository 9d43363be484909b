// The resource caches that package loads fill, gathered: the scene file information and
// sharing caches (IGBInfoCache.h, IGBSharingCache.h), the shader cache (ShaderCache.h), the
// actor motion cache (ActorMotion.h); and a fixed record table of held names per precache
// group (a memory pool id), so that a group can be dropped at once.
#pragma once
#include <cstdint>

#include "core/data/CacheHandles.h"
#include "quib/string.h"
#include "gap/Sg.h"
#include "render/ActorMotion.h"
#include "render/IGBInfoCache.h"
#include "render/IGBSharingCache.h"
#include "render/ShaderCache.h"

// A table of held resources: name, group, handle and a flag word per entry. Handles carry
// the slot in the low 8 bits and a generation above, which grows when the slot is freed.
class CResourceRecordCache : public ICacheBase
{
  public:
    static constexpr int kNameSize = 128;
    struct SRecord
    {
        quib::string_vs<kNameSize> m_name;
        uint32_t m_uPoolId;
        uint32_t m_uHandle; // 0: free
        uint32_t m_uFlags;
    };

    void ReleaseHandle(uint32_t handle, uint32_t poolId) override;
    void ReleaseGroup(uint32_t poolId) override;

    // The entry held under the group or under the permanent group 3, or null.
    const SRecord* Find(const char* name, uint32_t poolId) const;
    // The entry of the name under any group, or null.
    const SRecord* FindInAnyGroup(const char* name) const;
    // How many entries the group holds (every group for a negative id).
    int32_t GetCount(int64_t poolId = -1) const;

  protected:
    CResourceRecordCache(SRecord* records, int32_t capacity) : m_pRecords(records), m_iCapacity(capacity) {}
    // The handle of the entry found under the group or group 3, else of a new entry; 0 for
    // an empty name or a full table (the name is then not held).
    uint32_t Hold(const char* name, uint32_t poolId, uint32_t flags);

  private:
    SRecord* m_pRecords;
    int32_t m_iCapacity;
    // One past the highest slot ever held: the slots from it on are free, so the scans of
    // the table stop there.
    int32_t m_iUsed = 0;
    uint32_t m_uGeneration = 1;
};

template <int N> class CResourceRecords : public CResourceRecordCache
{
    static_assert(N > 0 && N <= 256, "slots fit the handle's low 8 bits");

  protected:
    CResourceRecords() : CResourceRecordCache(m_aRecords, N) {}

  private:
    SRecord m_aRecords[N] = {};
};

CIGBInfoCache2& GetIGBInfoCache();
CIGBSharingCache& GetIGBSharingCache();
