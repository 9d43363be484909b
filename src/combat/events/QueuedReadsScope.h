// The files a pass over the styles' precache reads has queued on its read-ahead set, so
// that events naming a file already queued do not ask for it again.
#pragma once
#include <cstdint>
#include <cstring>

class CFileSetReadAhead;

// A second queueing of a file already queued on the same set is refused, so an event
// whose file the scope holds is not queued again. Only successful queueings are noted: a
// file refused (already loaded, or a full queue) is asked for again as before.
class CQueuedReadsScope
{
  public:
    enum EKind : uint8_t
    {
        kSpawnFile,
        kEffectFile
    };

    explicit CQueuedReadsScope(const CFileSetReadAhead& set) : m_pSet(&set), m_pOuter(s_pCurrent)
    {
        s_pCurrent = this;
    }
    ~CQueuedReadsScope() { s_pCurrent = m_pOuter; }
    CQueuedReadsScope(const CQueuedReadsScope&) = delete;
    CQueuedReadsScope& operator=(const CQueuedReadsScope&) = delete;

    // The innermost live scope, or null.
    static CQueuedReadsScope* Current() { return s_pCurrent; }
    // Whether the name was queued on the set for the kind and pool while the scope lives.
    bool Holds(const CFileSetReadAhead& set, EKind kind, const char* name, uint32_t pool) const
    {
        if (&set != m_pSet || !name) return false;
        for (int32_t i = 0; i < m_iCount; ++i)
            if (m_aEntries[i].m_uKind == kind && m_aEntries[i].m_uPool == pool &&
                std::strcmp(m_aEntries[i].m_szName, name) == 0)
                return true;
        return false;
    }
    // Notes a name queued on the set (nothing for another set, a name too long or a full
    // scope: that one is queued again).
    void Note(const CFileSetReadAhead& set, EKind kind, const char* name, uint32_t pool)
    {
        if (&set != m_pSet || !name || m_iCount == kCapacity) return;
        const size_t length = std::strlen(name);
        if (length >= sizeof(SEntry::m_szName)) return;
        SEntry& entry = m_aEntries[m_iCount++];
        entry.m_uKind = kind;
        entry.m_uPool = pool;
        std::memcpy(entry.m_szName, name, length + 1);
    }

  private:
    struct SEntry
    {
        uint8_t m_uKind;
        uint32_t m_uPool;
        char m_szName[64];
    };
    static constexpr int32_t kCapacity = 8;
    static inline CQueuedReadsScope* s_pCurrent = nullptr;

    const CFileSetReadAhead* m_pSet;
    CQueuedReadsScope* m_pOuter;
    int32_t m_iCount = 0;
    SEntry m_aEntries[kCapacity];
};
