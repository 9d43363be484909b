// What a style's parse found the element and attribute names of its documents to be, kept
// by the name's address, so that a name met again is not measured and compared again.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/HandleStr.h"

// A document's names are texts of its string area, which stay where they are and as they
// are while it is loaded, and a name written many times in a file is one text there: the
// address tells the name. A memo is made by a style's parse for the documents it walks,
// which stay loaded while it lives; each kind of lookup keeps its own answer (-127..127,
// an animation id of a value, -32767..32767, and the handle a value was interned as).
// A slot holds the last name whose address hashed to it; another one there is worked out
// again. 256 slots: a style file's key names and its node and chain target names together
// number a few hundred, and with half as many they kept evicting one another.
class CStyleNameMemo
{
  public:
    enum EKind : int32_t
    {
        kEventBlockKey, // the key of an event block's attribute (SEventBlockKeys)
        kNodeKey,       // the row of a node key (CCombatNode::ParseNodeKey)
        kBlockChild,    // the kind of a node block's child
        kChainKey,      // which of a chain's two keys an attribute is
        kChainAction,   // the action number a chain's "action" names
        kCommonKey,     // the row of an event's common key (CCombatNodeEvent::ParseBlock)
        kKindCount
    };

    CStyleNameMemo() { memset(m_aEntries, 0, sizeof(m_aEntries)); }
    CStyleNameMemo(const CStyleNameMemo&) = delete;
    CStyleNameMemo& operator=(const CStyleNameMemo&) = delete;

    // The answer of `lookup` for the name, asked of it only the first time; a null name is
    // always asked.
    template <class Lookup> int32_t Get(EKind kind, const char* name, Lookup&& lookup)
    {
        if (!name) return lookup(name);
        SEntry& entry = Take(name);
        int8_t& answer = entry.m_aiAnswers[kind];
        if (answer == kUnknown) answer = int8_t(lookup(name));
        return answer;
    }
    // The animation id `lookup` gives for a value; an answer outside the entry's range is
    // asked again each time.
    template <class Lookup> int32_t GetAnimId(const char* name, Lookup&& lookup)
    {
        if (!name) return lookup(name);
        SEntry& entry = Take(name);
        if (entry.m_iAnimId != kUnknownWide) return entry.m_iAnimId;
        const int32_t answer = lookup(name);
        if (answer > kUnknownWide && answer <= INT16_MAX) entry.m_iAnimId = int16_t(answer);
        return answer;
    }

    // The text interned as a name of the entity-name pool, as handle_str<3>(text) gives it,
    // interned only the first time: the pool only grows while its generation lasts, so the
    // handle stays the one interning would find. A handle of an older generation is not
    // served, and a text that interns to nothing (null, empty, or refused) is asked each time.
    handle_str<3> GetName(const char* text)
    {
        if (!text || !text[0]) return handle_str<3>(text);
        SEntry& entry = Take(text);
        if (entry.m_uHandle)
        {
            const StringPool3* pool = GetStringPool3();
            if (pool && entry.m_uHandle >> 24 == (pool->m_uGeneration & 0x7Fu))
                return handle_str<3>::FromValue(entry.m_uHandle);
        }
        const handle_str<3> name(text);
        entry.m_uHandle = name.value();
        return name;
    }

  private:
    static constexpr int32_t kBits = 8;
    static constexpr int8_t kUnknown = -128;
    static constexpr int16_t kUnknownWide = INT16_MIN;
    struct SEntry
    {
        const char* m_pName;
        uint32_t m_uHandle; // 0 until the name is interned through GetName
        int8_t m_aiAnswers[kKindCount];
        int16_t m_iAnimId;
    };
    static_assert(sizeof(SEntry) == 24, "an entry stays within 24 bytes");

    // The slot of the name, emptied first when it held another.
    SEntry& Take(const char* name)
    {
        SEntry& entry = m_aEntries[(uint64_t(uintptr_t(name)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (entry.m_pName != name)
        {
            entry.m_pName = name;
            entry.m_uHandle = 0;
            memset(entry.m_aiAnswers, kUnknown, sizeof(entry.m_aiAnswers));
            entry.m_iAnimId = kUnknownWide;
        }
        return entry;
    }
    SEntry m_aEntries[1 << kBits];
};

// The memo of the style parse under way, which the events it makes read their blocks'
// names through (an event block reaches the event's parse only from a style's parse); null
// outside one. A parse within another has its own for its time.
class CStyleNameMemoScope
{
  public:
    explicit CStyleNameMemoScope(CStyleNameMemo& memo) : m_pOuter(s_pCurrent) { s_pCurrent = &memo; }
    ~CStyleNameMemoScope() { s_pCurrent = m_pOuter; }
    CStyleNameMemoScope(const CStyleNameMemoScope&) = delete;
    CStyleNameMemoScope& operator=(const CStyleNameMemoScope&) = delete;

    static CStyleNameMemo* Current() { return s_pCurrent; }

  private:
    static inline CStyleNameMemo* s_pCurrent = nullptr;
    CStyleNameMemo* m_pOuter;
};
