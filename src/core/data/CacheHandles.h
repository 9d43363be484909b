// The named handle cache: one index, keyed "%i:%s" (precache group, resource name), that
// tells for every loaded resource which cache holds it and under which handle, so that a
// whole group can be released cache by cache. Also the functions that form and split keys.
#pragma once
#include <cstddef>
#include <cstdint>

#include "quib/map.h"

// Common base of the resource caches. The index calls only ReleaseHandle.
class ICacheBase
{
  public:
    // Frees one cached item and advances its handle's generation.
    virtual void ReleaseHandle(uint32_t handle, uint32_t poolId) = 0;
    virtual ~ICacheBase() = default;
    // Releases every item this cache filed under the group.
    virtual void ReleaseGroup(uint32_t poolId) = 0;
};

// The value stored per key.
struct SCacheHandle
{
    const char* m_pszKey; // the key as stored in the index entry
    uint32_t m_uPoolId;
    ICacheBase* m_pOwner;
    uint32_t m_uHandle;
};

constexpr int kCacheHandleCapacity = 450;
constexpr int kCacheKeySize = 256; // whole keys of up to 255 characters are kept and compared
constexpr int kPoolKeyBufferSize = 256;
constexpr uint32_t kPoolPrefixLimit = 24; // a key's group is below this

using CacheHandleKey = quib::string_vs<kCacheKeySize>;

// The index: an ordered map of the keys (releases walk it in key order) and a table of its
// entries by the hash of their keys ignoring case, so that a lookup compares about one key
// instead of one for each level of the tree. Entries change only through insert and erase,
// which keep the two together.
class CCacheHandleMap : private quib::map_os<CacheHandleKey, SCacheHandle, kCacheHandleCapacity>
{
    using Tree = quib::map_os<CacheHandleKey, SCacheHandle, kCacheHandleCapacity>;

  public:
    using Tree::begin;
    using Tree::full;
    using Tree::key;
    using Tree::next;
    using Tree::size;
    using Tree::value;

    // The entry of the key (compared ignoring case), or quib::null_index.
    uint32_t find(const CacheHandleKey& key) const;
    // The same for a text (one longer than a key can be is cut to a key's length).
    uint32_t find(const char* text) const;
    // The new entry's index; quib::null_index (nothing changed) when full or present.
    uint32_t insert(const CacheHandleKey& key, const SCacheHandle& value);
    // False when the key has no entry.
    bool erase(const CacheHandleKey& key);
    // False only when no entry has the group (any group from 24 on may have entries).
    bool MayHoldGroup(uint32_t poolId) const
    {
        return poolId >= kPoolPrefixLimit || m_groupCounts[poolId] != 0;
    }

  private:
    static constexpr uint32_t kSlots = 1024; // a power of two above twice the capacity
    // The slot where the key's probe finds its entry, or where an empty slot ends it.
    uint32_t Probe(const char* text, size_t length, uint32_t hash) const;
    uint16_t m_slots[kSlots] = {};                 // an entry's index + 1; 0 for an empty slot
    uint32_t m_hashes[kSlots] = {};                // the key hash of a filled slot's entry
    uint16_t m_groupCounts[kPoolPrefixLimit] = {}; // the entries of each group below 24
};

// The shared index, made on first use in game pool 15 and destroyed by a shut-down
// callback; null when it cannot be allocated.
CCacheHandleMap* GetCacheHandles();

// False when the index is full or already holds the key (the first registration stays).
bool AddCacheHandle(CCacheHandleMap* index, const char* name, uint32_t poolId, ICacheBase* owner,
                    uint32_t handle);
// The entry of a key (compared case-insensitively, whole), or null.
SCacheHandle* FindCacheHandle(CCacheHandleMap* index, const char* key);
// Releases the item through its owner and erases the entry, when the key's entry has this
// group and owner; otherwise nothing happens.
void RemoveCacheHandle(CCacheHandleMap* index, const char* name, uint32_t poolId, ICacheBase* owner);
// Releases and erases every entry of this group and owner; other entries stay.
void ReleaseCacheHandles(CCacheHandleMap* index, uint32_t poolId, ICacheBase* owner);
bool IsCacheHandleMapFull(const CCacheHandleMap* index);

// "%i:%s" into the caller's buffer; the result of FormatToStringBuffer.
int32_t FormatPoolKey(uint32_t poolId, const char* name, char (&out)[kPoolKeyBufferSize]);
// The same into one static buffer that the next call overwrites.
const char* FormatPoolKeyStatic(uint32_t poolId, const char* name);
// Copies what follows the first ':' (the whole key when there is none); false when empty.
bool StripPoolPrefix(const char* key, char* out, int32_t outSize);
// The number before the first ':'; true when there is a ':' and the number is below 24,
// else the group is 0 and the result false.
bool ParsePoolPrefix(const char* key, uint32_t& poolId);
// Copies the text before the first ':'; false when there is no ':'.
bool CopyPoolPrefix(const char* key, char* out, int32_t outSize);
