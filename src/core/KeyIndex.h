// Finds the row of a key in a fixed list of keys at once, ignoring ASCII case, where a
// chain of case-insensitive compares would try every row in turn. Keys are matched whole:
// a prefix or a longer key is not found.
#pragma once
#include <cstddef>
#include <cstdint>

struct SNameValue;

// Whether two texts are equal ignoring ASCII case, as strcasecmp(a, b) == 0 answers in the
// C locale, without the library call: most keys differ at their first byte.
inline bool EqualsNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb)
        {
            if (ca - 'A' < 26u) ca += 'a' - 'A';
            if (cb - 'A' < 26u) cb += 'a' - 'A';
            if (ca != cb) return false;
        }
        if (ca == 0) return true;
    }
}

template <int32_t Slots> class CKeyIndexOf
{
    // At most half the slots hold rows, so that a row fits the low byte of its entry.
    static_assert(Slots > 0 && (Slots & (Slots - 1)) == 0 && Slots <= 512, "a power of two of rows");

  public:
    static constexpr int32_t kSlots = Slots;

    // Indexes the first count keys; a key listed twice keeps its first row, as a chain of
    // compares in list order would. False when the list does not fit (nothing is found).
    bool Build(const char* const* keys, int32_t count);
    // The key's row, or -1 for a null or unknown key.
    int32_t Find(const char* key) const;

  private:
    static constexpr uint32_t kLongKey = 255; // the length byte of a key this long or longer

    static uint32_t Hash(const char* key, size_t length);

    const char* m_apKeys[kSlots] = {};
    // The key's row in the low byte and its length (kLongKey at most) in the high one, so
    // that a search compares only keys of its own length, a word at a time.
    uint16_t m_auRowLength[kSlots] = {};
};

using CKeyIndex = CKeyIndexOf<256>;

// A name-to-value table (rows up to the first null or empty name) searched as
// LookupValueByName searches it, through a key index built once: the first row of a name
// in any case gives its value. A table with more rows than fit finds nothing.
class CNameValueIndex
{
  public:
    static constexpr int32_t kMaxRows = 256;

    explicit CNameValueIndex(const SNameValue* table);
    bool Find(const char* name, int32_t& value) const;

  private:
    const SNameValue* m_pTable;
    CKeyIndexOf<512> m_index;
};

// The index of a fixed table's rows by their keys (key(row) gives a row's key; a null key
// is left out and keeps its row number), built at once for a table that fits.
template <class Row, int32_t N, class KeyOf> CKeyIndex IndexTableRows(const Row (&rows)[N], KeyOf key)
{
    static_assert(N <= CKeyIndex::kSlots / 2, "the rows fit the index");
    const char* keys[N];
    for (int32_t i = 0; i < N; ++i)
        keys[i] = key(rows[i]);
    CKeyIndex index;
    index.Build(keys, N);
    return index;
}
