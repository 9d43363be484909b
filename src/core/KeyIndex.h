// Finds the row of a key in a fixed list of keys at once, ignoring ASCII case, where a
// chain of case-insensitive compares would try every row in turn. Keys are matched whole:
// a prefix or a longer key is not found.
#pragma once
#include <cstdint>

class CKeyIndex
{
  public:
    static constexpr int32_t kSlots = 256;

    // Indexes the first count keys; a key listed twice keeps its first row, as a chain of
    // compares in list order would. False when the list does not fit (nothing is found).
    bool Build(const char* const* keys, int32_t count);
    // The key's row, or -1 for a null or unknown key.
    int32_t Find(const char* key) const;

  private:
    static uint32_t Hash(const char* key);

    const char* m_apKeys[kSlots] = {};
    int16_t m_aiRows[kSlots] = {};
};
