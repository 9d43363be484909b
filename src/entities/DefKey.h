// Definition key names measured once, so that a key read need not measure its name again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/HandleStr.h"

// A key name measured once: its length, its bit in a definition's key filter and its slot
// hash in the key pool (pool 3). A string literal is measured when compiling; any other
// text (a pointer or a writable buffer) when the key is made, its hash left for the lookup.
class SDefKey
{
  public:
    static constexpr uint32_t kFilterShift = 8;
    static constexpr uint16_t kUnhashed = 0xFFFF;
    static_assert(StringPool3::kSlots < kUnhashed, "a slot hash fits below the unhashed mark");

    template <size_t N>
    consteval SDefKey(const char (&text)[N])
        : m_pszText(text), m_uLength(ConstLength(text, N)),
          m_uHash(static_cast<uint16_t>(HashString(text, int32_t(m_uLength + 1), StringPool3::kSlots))),
          m_uFilterBit(m_uLength ? static_cast<uint16_t>(FilterBitOf(text, m_uLength)) : 0)
    {
    }
    // Any text but a constant array: null and "" make the empty key.
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, SDefKey> && std::is_convertible_v<T&&, const char*> &&
             !(std::is_array_v<std::remove_reference_t<T>> &&
               std::is_const_v<std::remove_extent_t<std::remove_reference_t<T>>>)) SDefKey(T&& text)
        : m_pszText(static_cast<const char*>(text)), m_uLength(StrLen(m_pszText)), m_uHash(kUnhashed),
          m_uFilterBit(m_uLength ? static_cast<uint16_t>(FilterBitOf(m_pszText, m_uLength)) : 0)
    {
    }

    // The filter bit: a cheap hash of the length and three of the bytes (first, middle,
    // last) of a text of `length` >= 1 bytes.
    static constexpr uint32_t FilterBitOf(const char* key, uint32_t length)
    {
        const uint32_t bytes = uint32_t(uint8_t(key[0])) | uint32_t(uint8_t(key[length / 2])) << 8 |
                               uint32_t(uint8_t(key[length - 1])) << 16;
        return ((bytes ^ length << 24) * 0x9E3779B1u) >> (32 - kFilterShift);
    }

    const char* c_str() const { return m_pszText; }
    uint32_t length() const { return m_uLength; }
    bool empty() const { return m_uLength == 0; }
    uint32_t FilterBit() const { return m_uFilterBit; }
    // Measured when compiling: the text is a constant that lives as long as the program.
    bool IsConstant() const { return m_uHash != kUnhashed; }
    // The slot hash in pool 3 (HashString over the text and its terminating zero).
    uint32_t PoolHash() const
    {
        return m_uHash != kUnhashed ? m_uHash
                                    : HashString(m_pszText, int32_t(m_uLength + 1), StringPool3::kSlots);
    }

  private:
    static consteval uint32_t ConstLength(const char* text, size_t capacity)
    {
        uint32_t n = 0;
        while (n < capacity && text[n])
            ++n;
        return n;
    }

    const char* m_pszText;
    uint32_t m_uLength;
    uint16_t m_uHash;
    uint16_t m_uFilterBit;
};
static_assert(sizeof(SDefKey) == 16 && std::is_trivially_copyable_v<SDefKey>, "passed in two registers");
