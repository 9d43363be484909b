#include "core/KeyIndex.h"

#include <strings.h>

#include "core/Text.h"

// FNV-1a over the lower-cased bytes: keys that compare equal ignoring case hash alike.
template <int32_t Slots> uint32_t CKeyIndexOf<Slots>::Hash(const char* key)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p)
    {
        const unsigned char c = (*p >= 'A' && *p <= 'Z') ? uint8_t(*p + ('a' - 'A')) : *p;
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

template <int32_t Slots> bool CKeyIndexOf<Slots>::Build(const char* const* keys, int32_t count)
{
    for (int32_t i = 0; i < kSlots; ++i) m_apKeys[i] = nullptr;
    // At most half full, so that a search ends quickly at an empty slot.
    if (!keys || count < 0 || count > kSlots / 2) return false;
    for (int32_t row = 0; row < count; ++row)
    {
        if (!keys[row]) continue;
        uint32_t slot = Hash(keys[row]) & (kSlots - 1);
        bool repeated = false;
        while (m_apKeys[slot] && !repeated)
        {
            repeated = strcasecmp(m_apKeys[slot], keys[row]) == 0;
            slot = (slot + 1) & (kSlots - 1);
        }
        if (repeated) continue;
        m_apKeys[slot] = keys[row];
        m_aiRows[slot] = int16_t(row);
    }
    return true;
}

template <int32_t Slots> int32_t CKeyIndexOf<Slots>::Find(const char* key) const
{
    if (!key) return -1;
    for (uint32_t slot = Hash(key) & (kSlots - 1); m_apKeys[slot]; slot = (slot + 1) & (kSlots - 1))
        if (strcasecmp(m_apKeys[slot], key) == 0) return m_aiRows[slot];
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
