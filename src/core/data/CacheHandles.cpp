// The shared name index of the resource caches and its key functions.
#include "core/data/CacheHandles.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <new>

#include "core/Memory.h"
#include "core/Shutdown.h"
#include "core/Text.h"

namespace
{
using CacheKey = CacheHandleKey;

// Keys that compare alike (ASCII case folded) hash alike.
uint32_t KeyHash(const char* text, size_t length)
{
    return CaseFoldedHash(text, length);
}

CCacheHandleMap* g_pIndex = nullptr;

void DestroyCacheHandles()
{
    if (!g_pIndex) return;
    g_pIndex->~CCacheHandleMap();
    PoolFree(g_pIndex, kPoolPermanentAlias);
    g_pIndex = nullptr;
}

// Copies at most outSize - 1 bytes of [text, text + length) and terminates them.
void CopyPart(char* out, int32_t outSize, const char* text, size_t length)
{
    if (!out || outSize < 1) return;
    if (length > size_t(outSize - 1)) length = size_t(outSize - 1);
    memcpy(out, text, length);
    out[length] = 0;
}
} // namespace

uint32_t CCacheHandleMap::Probe(const char* text, size_t length, uint32_t hash) const
{
    // Keys that compare alike hash alike, so only a slot of the same hash is compared.
    uint32_t at = hash & (kSlots - 1);
    while (m_slots[at] != 0)
    {
        const char* held = Tree::key(m_slots[at] - 1u).c_str();
        if (m_hashes[at] == hash && strncasecmp(held, text, length) == 0 && held[length] == 0) break;
        at = (at + 1) & (kSlots - 1);
    }
    return at;
}

uint32_t CCacheHandleMap::find(const char* text) const
{
    // The text cut as a key would cut it, without copying it into one.
    const size_t length = strnlen(text, kCacheKeySize - 1);
    const uint32_t slot = m_slots[Probe(text, length, KeyHash(text, length))];
    return slot != 0 ? slot - 1u : quib::null_index;
}

uint32_t CCacheHandleMap::find(const CacheKey& key) const
{
    return find(key.c_str());
}

uint32_t CCacheHandleMap::insert(const CacheKey& key, const SCacheHandle& value)
{
    // The probe that finds no entry ends at the slot the new entry takes.
    const size_t length = strlen(key.c_str());
    const uint32_t hash = KeyHash(key.c_str(), length);
    const uint32_t slot = Probe(key.c_str(), length, hash);
    if (m_slots[slot] != 0) return quib::null_index;
    const uint32_t at = Tree::insert(key, value);
    if (at == quib::null_index) return at;
    m_slots[slot] = uint16_t(at + 1);
    m_hashes[slot] = hash;
    if (value.m_uPoolId < kPoolPrefixLimit) ++m_groupCounts[value.m_uPoolId];
    return at;
}

bool CCacheHandleMap::erase(const CacheKey& key)
{
    const size_t length = strlen(key.c_str());
    uint32_t hole = Probe(key.c_str(), length, KeyHash(key.c_str(), length));
    if (m_slots[hole] == 0) return false;
    const uint32_t group = Tree::value(m_slots[hole] - 1u).m_uPoolId;
    if (group < kPoolPrefixLimit) --m_groupCounts[group];
    Tree::erase_at(m_slots[hole] - 1u);
    m_slots[hole] = 0;
    // Entries after the hole whose probe passes over it move into it, so that no probe
    // stops at the hole before reaching them.
    for (uint32_t at = (hole + 1) & (kSlots - 1); m_slots[at] != 0; at = (at + 1) & (kSlots - 1))
    {
        const uint32_t home = m_hashes[at] & (kSlots - 1);
        const bool passes = hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
        if (!passes) continue;
        m_slots[hole] = m_slots[at];
        m_hashes[hole] = m_hashes[at];
        m_slots[at] = 0;
        hole = at;
    }
    return true;
}

CCacheHandleMap* GetCacheHandles()
{
    if (g_pIndex) return g_pIndex;
    void* block = PoolAllocZeroed(sizeof(CCacheHandleMap), kPoolPermanentAlias, "GetCacheHandles");
    if (!block) return nullptr;
    g_pIndex = new (block) CCacheHandleMap();
    RegisterShutdownCallback(DestroyCacheHandles);
    return g_pIndex;
}

bool AddCacheHandle(CCacheHandleMap* index, const char* name, uint32_t poolId, ICacheBase* owner,
                    uint32_t handle)
{
    if (!index || IsCacheHandleMapFull(index)) return false;
    char key[kPoolKeyBufferSize];
    FormatPoolKey(poolId, name, key);
    // A key already held is refused by the insert, which changes nothing then.
    const uint32_t at = index->insert(CacheKey(key), SCacheHandle{nullptr, poolId, owner, handle});
    if (at == quib::null_index) return false;
    index->value(at).m_pszKey = index->key(at).c_str();
    return true;
}

SCacheHandle* FindCacheHandle(CCacheHandleMap* index, const char* key)
{
    if (!index || !key) return nullptr;
    const uint32_t at = index->find(key);
    return at == quib::null_index ? nullptr : &index->value(at);
}

void RemoveCacheHandle(CCacheHandleMap* index, const char* name, uint32_t poolId, ICacheBase* owner)
{
    char key[kPoolKeyBufferSize];
    FormatPoolKey(poolId, name, key);
    const CacheKey cut(key);
    SCacheHandle* entry = FindCacheHandle(index, cut.c_str());
    if (!entry || entry->m_uPoolId != poolId || entry->m_pOwner != owner) return;
    if (owner) owner->ReleaseHandle(entry->m_uHandle, poolId);
    index->erase(cut);
}

void ReleaseCacheHandles(CCacheHandleMap* index, uint32_t poolId, ICacheBase* owner)
{
    // A group without entries has nothing to release: the walk is skipped.
    if (!index || !index->MayHoldGroup(poolId)) return;
    for (uint32_t at = index->begin(); at != quib::null_index;)
    {
        const uint32_t next = index->next(at);
        const SCacheHandle& entry = index->value(at);
        if (entry.m_uPoolId == poolId && entry.m_pOwner == owner)
        {
            const CacheKey key = index->key(at);
            if (owner) owner->ReleaseHandle(entry.m_uHandle, poolId);
            index->erase(key);
        }
        at = next;
    }
}

bool IsCacheHandleMapFull(const CCacheHandleMap* index)
{
    return !index || index->full();
}

int32_t FormatPoolKey(uint32_t poolId, const char* name, char (&out)[kPoolKeyBufferSize])
{
    // "<pool id>:<name>" as "%i:%s" prints it (the id as a signed int), written directly:
    // every cached file, model and motion forms its key this way. A key that does not fit
    // is cut to the buffer and gives -1.
    int32_t length = 0;
    if (poolId < 100)
    {
        // The groups in use: one or two digits.
        if (poolId >= 10) out[length++] = char('0' + poolId / 10);
        out[length++] = char('0' + poolId % 10);
    }
    else
    {
        char number[16];
        int32_t digits = 0;
        const int64_t signedId = int32_t(poolId);
        for (uint64_t left = uint64_t(signedId < 0 ? -signedId : signedId);; left /= 10)
        {
            number[digits++] = char('0' + left % 10);
            if (left < 10) break;
        }
        if (signedId < 0) number[digits++] = '-';
        while (digits > 0)
            out[length++] = number[--digits];
    }
    out[length++] = ':';
    // The name goes in with one copy, cut where the buffer ends.
    const char* text = name ? name : "";
    const size_t room = size_t(kPoolKeyBufferSize - 1 - length);
    const size_t nameLength = strnlen(text, room + 1);
    memcpy(out + length, text, nameLength <= room ? nameLength : room);
    if (nameLength > room)
    {
        out[kPoolKeyBufferSize - 1] = 0;
        return -1;
    }
    length += int32_t(nameLength);
    out[length] = 0;
    return length;
}

const char* FormatPoolKeyStatic(uint32_t poolId, const char* name)
{
    static char s_key[kPoolKeyBufferSize];
    FormatPoolKey(poolId, name, s_key);
    return s_key;
}

bool StripPoolPrefix(const char* key, char* out, int32_t outSize)
{
    if (!key) key = "";
    const char* colon = strchr(key, ':');
    const char* rest = colon ? colon + 1 : key;
    CopyPart(out, outSize, rest, strlen(rest));
    return rest[0] != 0;
}

bool ParsePoolPrefix(const char* key, uint32_t& poolId)
{
    poolId = 0;
    if (!key || !strchr(key, ':')) return false;
    // A negative number counts as out of range rather than wrapping to a huge group.
    const int number = atoi(key);
    if (number < 0 || uint32_t(number) >= kPoolPrefixLimit) return false;
    poolId = uint32_t(number);
    return true;
}

bool CopyPoolPrefix(const char* key, char* out, int32_t outSize)
{
    const char* colon = key ? strchr(key, ':') : nullptr;
    if (!colon)
    {
        CopyPart(out, outSize, "", 0);
        return false;
    }
    CopyPart(out, outSize, key, size_t(colon - key));
    return true;
}
