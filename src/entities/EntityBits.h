// Records shared by the entity framework: boxes, the 128 entity flag bits (also used for
// the factories' class masks) and the 256-bit entity set, bit i for world table index i.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/MathUtils.h"

// An axis-aligned box: minimum corner, then maximum corner.
struct SBox
{
    SVec3 m_vMin;
    SVec3 m_vMax;
};

struct SEntityFlags
{
    static constexpr int kBits = 128;
    uint32_t m_auWords[4];

    bool Test(int bit) const { return bit >= 0 && bit < kBits && (m_auWords[bit >> 5] >> (bit & 31)) & 1u; }
    // Bits outside 0..127 are ignored.
    void Set(int bit)
    {
        if (bit >= 0 && bit < kBits) m_auWords[bit >> 5] |= 1u << (bit & 31);
    }
    void Clear(int bit)
    {
        if (bit >= 0 && bit < kBits) m_auWords[bit >> 5] &= ~(1u << (bit & 31));
    }
    void Assign(int bit, bool on) { on ? Set(bit) : Clear(bit); }
    void Or(const SEntityFlags& other)
    {
        for (int i = 0; i < 4; ++i)
            m_auWords[i] |= other.m_auWords[i];
    }
    void Reset() { std::memset(m_auWords, 0, sizeof(m_auWords)); }
    friend bool operator==(const SEntityFlags& a, const SEntityFlags& b)
    {
        return std::memcmp(a.m_auWords, b.m_auWords, sizeof(a.m_auWords)) == 0;
    }
};

struct SEntitySet
{
    static constexpr int kBits = 256;
    uint32_t m_auWords[8];

    bool Test(int i) const { return i >= 0 && i < kBits && (m_auWords[i >> 5] >> (i & 31)) & 1u; }
    void Set(int i)
    {
        if (i >= 0 && i < kBits) m_auWords[i >> 5] |= 1u << (i & 31);
    }
    void Clear(int i)
    {
        if (i >= 0 && i < kBits) m_auWords[i >> 5] &= ~(1u << (i & 31));
    }
    void Assign(int i, bool on) { on ? Set(i) : Clear(i); }
    void Reset() { std::memset(m_auWords, 0, sizeof(m_auWords)); }
    bool Empty() const
    {
        for (uint32_t w : m_auWords)
            if (w) return false;
        return true;
    }
    int Count() const
    {
        int n = 0;
        for (uint32_t w : m_auWords)
            n += __builtin_popcount(w);
        return n;
    }
};
