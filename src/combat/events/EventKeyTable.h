// The row of a key in a fixed list of keys, ignoring ASCII case, through an index made by
// the compiler: the event factory's keywords and the attack keys are found without an
// index built (and its static storage written) the first time a style is read.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/KeyIndex.h"
#include "core/Text.h"

static_assert(std::endian::native == std::endian::little, "the key hash reads words little-endian");

// The hash of a key of `length` bytes from its length and up to four bytes from each end,
// each with bit 5 set: that reads 'A'-'Z' as 'a'-'z', so that keys equal ignoring case hash
// alike (a few other bytes meet too, which the compare settles).
constexpr uint32_t FoldedKeyHash(const char* key, size_t length)
{
    uint32_t head = 0, tail = 0;
    if (!std::is_constant_evaluated() && length >= 4)
    {
        // The same two words read at once: the first four bytes first byte highest, the
        // last four last byte highest (a little-endian load).
        uint32_t first, last;
        std::memcpy(&first, key, sizeof(first));
        std::memcpy(&last, key + length - 4, sizeof(last));
        head = __builtin_bswap32(first) | 0x20202020u;
        tail = last | 0x20202020u;
    }
    else
        for (size_t i = 0; i < length && i < 4; ++i)
        {
            head = head << 8 | (static_cast<unsigned char>(key[i]) | 0x20u);
            tail = tail << 8 | (static_cast<unsigned char>(key[length - 1 - i]) | 0x20u);
        }
    uint32_t hash = uint32_t(length) * 0x9E3779B9u ^ head;
    hash = (hash ^ hash >> 15) * 0x85EBCA6Bu ^ tail;
    hash = (hash ^ hash >> 13) * 0xC2B2AE35u;
    return hash ^ hash >> 16;
}

// Whether a key of `length` bytes is the lower-case literal ignoring ASCII case, as
// EqualsNoCase answers: a word or two of the key, folded, against the literal's.
template <size_t N> inline bool IsFoldedKey(const char* key, size_t length, const char (&literal)[N])
{
    constexpr size_t n = N - 1;
    static_assert(n >= 1 && n <= 16);
    if (length != n) return false;
    const auto word = [](const char* p, size_t bytes) {
        uint64_t v = 0;
        std::memcpy(&v, p, bytes);
        return v;
    };
    if constexpr (n >= 8)
        return FoldCaseWord(word(key, 8)) == word(literal, 8) &&
               FoldCaseWord(word(key + n - 8, 8)) == word(literal + n - 8, 8);
    else
        return FoldCaseWord(word(key, n)) == word(literal, n);
}

// Open-addressed slots holding row + 1 (0 for an empty slot) of a list of at most 255 keys,
// each shorter than 255 bytes, and the keys' lengths. A key listed twice keeps its first row.
template <size_t N, size_t Slots = 256> class TEventKeyTable
{
    static_assert(N < 256 && N * 2 <= Slots && (Slots & (Slots - 1)) == 0, "the rows fit a half-full table");

  public:
    constexpr explicit TEventKeyTable(const char* const (&keys)[N]) : m_auRow{}, m_auLength{}
    {
        for (size_t row = 0; row < N; ++row)
        {
            if (!keys[row]) continue;
            const size_t length = std::char_traits<char>::length(keys[row]);
            // A length is kept in a byte: a longer key stops the compile.
            if (length >= 255) throw "a key of 255 bytes or more";
            m_auLength[row] = uint8_t(length);
            size_t slot = FoldedKeyHash(keys[row], length) & (Slots - 1);
            bool listed = false;
            for (; m_auRow[slot] && !listed; slot = (slot + 1) & (Slots - 1))
                listed = SameKey(keys[m_auRow[slot] - 1], keys[row]);
            if (!listed) m_auRow[slot] = uint8_t(row + 1);
        }
    }

    // The key's row in `keys` (the list the table was made from), or -1 for a null or
    // unknown key. Only keys of its length are compared, in the listed case first.
    int32_t Find(const char* const (&keys)[N], const char* key) const
    {
        if (!key) return -1;
        const size_t length = std::char_traits<char>::length(key);
        for (size_t slot = FoldedKeyHash(key, length) & (Slots - 1); m_auRow[slot]; slot = (slot + 1) & (Slots - 1))
        {
            const int32_t row = int32_t(m_auRow[slot] - 1);
            if (m_auLength[row] == length && (SameBytes(keys[row], key, length) || EqualsNoCase(keys[row], key)))
                return row;
        }
        return -1;
    }

  private:
    // Whether two texts of `length` bytes each hold the same bytes: words read within both,
    // the last one overlapping the one before.
    static bool SameBytes(const char* a, const char* b, size_t length)
    {
        auto load64 = [](const char* p) {
            uint64_t v;
            std::memcpy(&v, p, sizeof(v));
            return v;
        };
        auto load32 = [](const char* p) {
            uint32_t v;
            std::memcpy(&v, p, sizeof(v));
            return v;
        };
        if (length >= 8)
        {
            for (size_t i = 0; i + 8 < length; i += 8)
                if (load64(a + i) != load64(b + i)) return false;
            return load64(a + length - 8) == load64(b + length - 8);
        }
        if (length >= 4) return load32(a) == load32(b) && load32(a + length - 4) == load32(b + length - 4);
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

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
    uint8_t m_auLength[N];
};

// The names of the first N rows of a table, in row order, as an index takes them: each row
// named by the member `name`.
template <size_t N> struct SKeyNames
{
    const char* m_ap[N];
};
template <size_t N, class Row> constexpr SKeyNames<N> KeyNamesOf(const Row* rows, const char* const Row::*name)
{
    SKeyNames<N> names{};
    for (size_t i = 0; i < N; ++i)
        names.m_ap[i] = rows[i].*name;
    return names;
}
