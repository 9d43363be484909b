// The row of a key in a fixed list of keys, ignoring ASCII case, through an index made by
// the compiler: the event factory's keywords and the attack keys are found without an
// index built (and its static storage written) the first time a style is read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/KeyIndex.h"

// The hash of a key with 'A'-'Z' read as 'a'-'z', so that keys equal ignoring case hash alike.
constexpr uint32_t FoldedKeyHash(const char* key)
{
    uint32_t hash = 2166136261u;
    for (; *key; ++key)
    {
        uint32_t c = static_cast<unsigned char>(*key);
        if (c - 'A' < 26u) c += 'a' - 'A';
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Open-addressed slots holding row + 1 (0 for an empty slot) of a list of at most 255 keys.
// A key listed twice keeps its first row.
template <size_t N, size_t Slots = 256> class TEventKeyTable
{
    static_assert(N < 256 && N * 2 <= Slots && (Slots & (Slots - 1)) == 0, "the rows fit a half-full table");

  public:
    constexpr explicit TEventKeyTable(const char* const (&keys)[N]) : m_auRow{}
    {
        for (size_t row = 0; row < N; ++row)
        {
            if (!keys[row]) continue;
            size_t slot = FoldedKeyHash(keys[row]) & (Slots - 1);
            bool listed = false;
            for (; m_auRow[slot] && !listed; slot = (slot + 1) & (Slots - 1))
                listed = SameKey(keys[m_auRow[slot] - 1], keys[row]);
            if (!listed) m_auRow[slot] = uint8_t(row + 1);
        }
    }

    // The key's row in `keys` (the list the table was made from), or -1 for a null or
    // unknown key.
    int32_t Find(const char* const (&keys)[N], const char* key) const
    {
        if (!key) return -1;
        for (size_t slot = FoldedKeyHash(key) & (Slots - 1); m_auRow[slot]; slot = (slot + 1) & (Slots - 1))
            if (EqualsNoCase(keys[m_auRow[slot] - 1], key)) return int32_t(m_auRow[slot] - 1);
        return -1;
    }

  private:
    static constexpr bool SameKey(const char* a, const char* b)
    {
        for (;; ++a, ++b)
        {
            uint32_t ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
            if (ca - 'A' < 26u) ca += 'a' - 'A';
            if (cb - 'A' < 26u) cb += 'a' - 'A';
            if (ca != cb) return false;
            if (ca == 0) return true;
        }
    }

    uint8_t m_auRow[Slots];
};
