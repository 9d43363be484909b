#include "core/KeyIndex.h"

#include <cstring>
#include <strings.h>

#include "core/Text.h"

namespace
{

template <class T> inline uint64_t Load(const char* p)
{
    T value;
    memcpy(&value, p, sizeof(T));
    return value;
}

// Whether eight bytes are equal ignoring ASCII case: most keys come in the case listed,
// so the plain compare goes first.
inline bool SameNoCase(uint64_t a, uint64_t b)
{
    return a == b || FoldCaseWord(a) == FoldCaseWord(b);
}

// Whether two texts of `length` bytes each are equal ignoring ASCII case, as strcasecmp
// answers for texts of one length: eight bytes at a time, the last word overlapping the
// one before, never reading past either text.
inline bool SameLengthEqualNoCase(const char* a, const char* b, size_t length)
{
    if (length >= 8)
    {
        for (size_t i = 0; i + 8 < length; i += 8)
            if (!SameNoCase(Load<uint64_t>(a + i), Load<uint64_t>(b + i))) return false;
        return SameNoCase(Load<uint64_t>(a + length - 8), Load<uint64_t>(b + length - 8));
    }
    if (length >= 4)
        return SameNoCase(Load<uint32_t>(a) | Load<uint32_t>(a + length - 4) << 32,
                          Load<uint32_t>(b) | Load<uint32_t>(b + length - 4) << 32);
    uint64_t x = 0, y = 0;
    for (size_t i = 0; i < length; ++i)
    {
        x |= uint64_t(static_cast<unsigned char>(a[i])) << (8 * i);
        y |= uint64_t(static_cast<unsigned char>(b[i])) << (8 * i);
    }
    return SameNoCase(x, y);
}
} // namespace

// The length and the first and last eight bytes (fewer in a shorter key) with bit 5 of
// each byte set, mixed: that turns 'A'-'Z' to 'a'-'z' (and a few other bytes to others, a
// collision the compare settles), so keys that compare equal ignoring case hash alike, in
// the same few steps whatever their length. Keys alike at both ends and of one length
// share a probe sequence; the compare tells them apart.
// Inline: every search starts here.
template <int32_t Slots>
[[gnu::always_inline]] inline uint32_t CKeyIndexOf<Slots>::Hash(const char* key, size_t length)
{
    uint64_t head = 0, tail = 0;
    if (length >= 8)
    {
        head = Load<uint64_t>(key);
        tail = Load<uint64_t>(key + length - 8);
    }
    else if (length >= 4)
    {
        head = Load<uint32_t>(key);
        tail = Load<uint32_t>(key + length - 4);
    }
    else
        for (size_t i = 0; i < length; ++i)
            head |= uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
    constexpr uint64_t kCaseBits = 0x2020202020202020ull;
    uint64_t hash = ((head | kCaseBits) ^ length) * 0x9E3779B97F4A7C15ull;
    hash = (hash ^ (hash >> 29) ^ (tail | kCaseBits)) * 0xFF51AFD7ED558CCDull;
    return uint32_t(hash >> 32);
}

template <int32_t Slots> bool CKeyIndexOf<Slots>::Build(const char* const* keys, int32_t count)
{
    for (int32_t i = 0; i < kSlots; ++i) m_apKeys[i] = nullptr;
    // At most half full, so that a search ends quickly at an empty slot.
    if (!keys || count < 0 || count > kSlots / 2) return false;
    for (int32_t row = 0; row < count; ++row)
    {
        if (!keys[row]) continue;
        const size_t length = strlen(keys[row]);
        uint32_t slot = Hash(keys[row], length) & (kSlots - 1);
        bool repeated = false;
        while (m_apKeys[slot] && !repeated)
        {
            repeated = strcasecmp(m_apKeys[slot], keys[row]) == 0;
            slot = (slot + 1) & (kSlots - 1);
        }
        if (repeated) continue;
        m_apKeys[slot] = keys[row];
        m_auRowLength[slot] = uint16_t(uint32_t(row) | (length < kLongKey ? uint32_t(length) : kLongKey) << 8);
    }
    return true;
}

template <int32_t Slots> int32_t CKeyIndexOf<Slots>::Find(const char* key) const
{
    if (!key) return -1;
    const size_t length = strlen(key);
    const uint32_t lengthByte = length < kLongKey ? uint32_t(length) : kLongKey;
    for (uint32_t slot = Hash(key, length) & (kSlots - 1); m_apKeys[slot]; slot = (slot + 1) & (kSlots - 1))
    {
        const uint32_t entry = m_auRowLength[slot];
        if (entry >> 8 != lengthByte) continue;
        if (lengthByte < kLongKey ? SameLengthEqualNoCase(m_apKeys[slot], key, length)
                                  : strcasecmp(m_apKeys[slot], key) == 0)
            return int32_t(entry & 0xFFu);
    }
    return -1;
}

template class CKeyIndexOf<256>;
template class CKeyIndexOf<512>;

CNameValueIndex::CNameValueIndex(const SNameValue* table) : m_pTable(table)
{
    const char* keys[kMaxRows];
    int32_t count = 0;
    for (; table && table[count].m_pName && table[count].m_pName[0]; ++count)
        if (count == kMaxRows)
        {
            m_pTable = nullptr;
            return;
        }
        else
            keys[count] = table[count].m_pName;
    if (!m_index.Build(keys, count)) m_pTable = nullptr;
}

bool CNameValueIndex::Find(const char* name, int32_t& value) const
{
    if (!m_pTable || !name) return false;
    const int32_t row = m_index.Find(name);
    if (row < 0) return false;
    value = m_pTable[row].m_iValue;
    return true;
}
