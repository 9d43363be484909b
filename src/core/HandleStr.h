// Interned names: handle_str<N> is a 32-bit handle into one of four append-only string
// pools, so equal texts compare as equal integers. A handle holds the pool's generation
// in bits 24-30 and a slot index below; 0 is the empty name.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "string pool records are stored little-endian");

// One string pool: a generation, S slots holding text offsets, the next free offset and
// T bytes of texts, each with its terminating zero. The layout is a stored format (the
// zone state saves pool 1 byte for byte), so it has no padding.
template <uint32_t S, uint32_t T> struct HandleStrPool
{
    static_assert(S >= 2 && (S & (S - 1)) == 0 && S <= (1u << 24), "slot count: a power of two up to 2^24");
    static_assert(T >= 4 && T % 4 == 0, "text capacity: a multiple of 4");
    static constexpr uint32_t kSlots = S;
    static constexpr uint32_t kTextBytes = T;

    uint32_t m_uGeneration;
    uint32_t m_auSlots[S];
    uint32_t m_uNextFree;
    char m_acText[T];
};

using StringPool0 = HandleStrPool<8192, 106496>;
using StringPool1 = HandleStrPool<2048, 14336>;
using StringPool2 = HandleStrPool<1024, 7168>;
using StringPool3 = HandleStrPool<4096, 35840>;
static_assert(sizeof(StringPool0) == 139272);
static_assert(sizeof(StringPool1) == 22536);
static_assert(sizeof(StringPool2) == 11272);
static_assert(sizeof(StringPool3) == 52232);

// Number of bytes before the terminating zero; 0 for null.
inline uint32_t StrLen(const char* text)
{
    return text ? static_cast<uint32_t>(std::strlen(text)) : 0u;
}

// Exclusive-or of (i + 119) * byte over the `length` bytes, folded into a slot index.
// Exclusive-or is associative, so the bytes may be taken in any grouping. For i below 139
// every product fits 16 bits, so the first 128 bytes go in blocks of 16 through 16-bit
// lanes, which the compiler turns into vector multiplies; the rest in four 32-bit lanes.
// Constexpr, so that a key known when compiling can carry its hash; at run time the
// vector form below gives the same value.
namespace handle_str_detail
{
inline uint64_t Load64(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline uint32_t Load32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

#if defined(__SSE2__)
// Any length, out of line: the vector form over the first 128 bytes, the rest scalar.
uint32_t HashStringVector(const char* text, int32_t length, uint32_t slots);

// 16 bytes of 0 then 16 of 0xFF: read from kKeepLast + k, the last k lanes are kept.
alignas(16) inline constexpr uint8_t kKeepLast[32] = {0,    0,    0,    0,    0,    0,    0,    0,
                                                      0,    0,    0,    0,    0,    0,    0,    0,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Up to 16 bytes of the text, without reading past its end, in the low lanes of a vector
// whose other lanes are 0. Overlapping reads put the same byte in a lane twice, which the
// "or" keeps as it is.
inline __m128i LoadShort(const char* text, uint32_t n)
{
    if (n == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    uint64_t low = 0, high = 0;
    if (n >= 8)
    {
        low = Load64(text);
        if (n > 8) high = Load64(text + n - 8) >> ((16 - n) * 8);
    }
    else if (n >= 4)
        low = uint64_t(Load32(text)) | uint64_t(Load32(text + n - 4)) << ((n - 4) * 8);
    else if (n > 0)
        low = uint64_t(uint8_t(text[0])) | uint64_t(uint8_t(text[n / 2])) << (n / 2 * 8) |
              uint64_t(uint8_t(text[n - 1])) << ((n - 1) * 8);
    return _mm_set_epi64x(int64_t(high), int64_t(low));
}

// The hash of a text of 1 to 32 bytes (most names), inline: the first block of up to 16
// bytes, and for a longer text the 16 bytes ending at its end with the lanes already
// counted masked to 0 (a 0 byte adds nothing), each byte times its weight i + 119 in a
// 16-bit lane, the products combined by exclusive-or.
[[gnu::always_inline]] inline uint32_t HashStringShortInline(const char* text, uint32_t n, uint32_t slots)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightLow = _mm_setr_epi16(119, 120, 121, 122, 123, 124, 125, 126);
    const __m128i weightHigh = _mm_setr_epi16(127, 128, 129, 130, 131, 132, 133, 134);
    if (n > 16 && text[n - 1] == 0) --n; // a terminating zero adds nothing
    const __m128i first = LoadShort(text, n < 16 ? n : 16);
    __m128i sum = _mm_xor_si128(_mm_mullo_epi16(_mm_unpacklo_epi8(first, zero), weightLow),
                                _mm_mullo_epi16(_mm_unpackhi_epi8(first, zero), weightHigh));
    if (n > 16)
    {
        const __m128i last =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepLast + (n - 16))));
        const __m128i shift = _mm_set1_epi16(int16_t(n - 16));
        sum = _mm_xor_si128(sum, _mm_mullo_epi16(_mm_unpacklo_epi8(last, zero), _mm_add_epi16(weightLow, shift)));
        sum = _mm_xor_si128(sum, _mm_mullo_epi16(_mm_unpackhi_epi8(last, zero), _mm_add_epi16(weightHigh, shift)));
    }
    sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 8));
    sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 4));
    sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 2));
    const uint32_t h = uint32_t(_mm_cvtsi128_si32(sum)) & 0xFFFFu;
    return ((h >> 10) ^ h) & (slots - 1);
}
// The same out of line, for the other look-ups (InternString takes the body in line).
[[gnu::noinline]] inline uint32_t HashStringShort(const char* text, uint32_t n, uint32_t slots)
{
    return HashStringShortInline(text, n, slots);
}
#endif
} // namespace handle_str_detail

constexpr uint32_t HashString(const char* text, int32_t length, uint32_t slots)
{
#if defined(__SSE2__)
    if (!std::is_constant_evaluated())
    {
        if (!text || length <= 0) return 0;
        if (length <= 32) return handle_str_detail::HashStringShort(text, uint32_t(length), slots);
        return handle_str_detail::HashStringVector(text, length, slots);
    }
#endif
    auto bytes = [text](int32_t at) { return static_cast<unsigned char>(text[at]); };
    uint32_t h = 0;
    int32_t i = 0;
    if (length >= 16)
    {
        uint16_t lanes[16] = {};
        for (; i + 16 <= length && i + 16 <= 128; i += 16)
            for (int j = 0; j < 16; ++j)
                lanes[j] ^= static_cast<uint16_t>(static_cast<uint16_t>(i + 119 + j) * bytes(i + j));
        uint16_t folded = 0;
        for (int j = 0; j < 16; ++j)
            folded ^= lanes[j];
        h = folded;
    }
    uint32_t h1 = 0, h2 = 0, h3 = 0;
    for (; i + 4 <= length; i += 4)
    {
        const uint32_t k = static_cast<uint32_t>(i) + 119u;
        h ^= k * bytes(i);
        h1 ^= (k + 1u) * bytes(i + 1);
        h2 ^= (k + 2u) * bytes(i + 2);
        h3 ^= (k + 3u) * bytes(i + 3);
    }
    for (; i < length; ++i)
        h ^= (static_cast<uint32_t>(i) + 119u) * bytes(i);
    h ^= h1 ^ h2 ^ h3;
    return ((h >> 10) ^ h) & (slots - 1);
}

namespace handle_str_detail
{
// Byte equality of n >= 1 bytes in words. The last word goes first: it holds the end of
// the name and its terminating zero, where names that share a prefix differ.
inline bool EqualBytes(const char* a, const char* b, uint32_t n)
{
#if defined(__SSE2__)
    if (n > 16)
    {
        auto same16 = [a, b](uint32_t at)
        {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
        };
        if (!same16(n - 16)) return false;
        for (uint32_t i = 0; i + 16 < n; i += 16)
            if (!same16(i)) return false;
        return true;
    }
#endif
    if (n >= 8)
    {
        if (Load64(a + n - 8) != Load64(b + n - 8)) return false;
        for (uint32_t i = 0; i + 8 < n; i += 8)
            if (Load64(a + i) != Load64(b + i)) return false;
        return true;
    }
    if (n >= 4) return Load32(a + n - 4) == Load32(b + n - 4) && Load32(a) == Load32(b);
    return a[n - 1] == b[n - 1] && a[0] == b[0] && a[n / 2] == b[n / 2];
}

// True when the `length` bytes stored at `offset` equal the text; an offset whose text
// would run past the text area cannot match and is never read past the end.
template <uint32_t S, uint32_t T>
inline bool SlotMatches(const HandleStrPool<S, T>& pool, uint32_t offset, const char* text, uint32_t length)
{
    // A text longer than the whole area matches nothing (and T - length would wrap).
    return length <= T && offset <= T - length && EqualBytes(pool.m_acText + offset, text, length);
}
} // namespace handle_str_detail

// Probes from `start` without storing anything. True with `slotOut` at the slot holding
// the text; false with `slotOut` at the empty slot reached, or at `start` when the whole
// table was probed or the length cannot be stored in the pool.
template <uint32_t S, uint32_t T>
bool FindString(const HandleStrPool<S, T>& pool, uint32_t start, const char* text, int32_t length,
                uint32_t& slotOut)
{
    uint32_t i = start & (S - 1);
    slotOut = i;
    if (!text || length < 1 || static_cast<uint32_t>(length) >= T) return false;
    const uint32_t n = static_cast<uint32_t>(length);
    for (uint32_t probes = 0; probes < S; ++probes)
    {
        const uint32_t offset = pool.m_auSlots[i];
        if (offset == 0)
        {
            slotOut = i;
            return false;
        }
        if (handle_str_detail::SlotMatches(pool, offset, text, n))
        {
            slotOut = i;
            return true;
        }
        i = (i + 1) & (S - 1);
    }
    return false;
}

// As FindStringHandle, for a caller that has the text's hash (HashString over S slots).
template <uint32_t S, uint32_t T>
uint32_t FindStringHandleHashed(const HandleStrPool<S, T>* pool, const char* text, int32_t length, uint32_t hash)
{
    uint32_t slot = 0;
    if (!pool || !text || !FindString(*pool, hash, text, length, slot)) return 0;
    return ((pool->m_uGeneration & 0x7Fu) << 24) | slot;
}

// True when the handle names the text (`length` = its length plus one) in the pool's
// current generation, as interning the text would answer now; reads nothing out of range.
template <uint32_t S, uint32_t T>
bool HandleNamesString(const HandleStrPool<S, T>* pool, uint32_t handle, const char* text, uint32_t length)
{
    const uint32_t slot = handle & 0xFFFFFFu;
    if (!pool || !text || length < 1 || slot >= S || handle >> 24 != (pool->m_uGeneration & 0x7Fu)) return false;
    const uint32_t offset = pool->m_auSlots[slot];
    return offset >= 2 && handle_str_detail::SlotMatches(*pool, offset, text, length);
}

// The handle of a text already in the pool, or 0; stores nothing.
template <uint32_t S, uint32_t T>
uint32_t FindStringHandle(const HandleStrPool<S, T>* pool, const char* text, int32_t length)
{
    return text ? FindStringHandleHashed(pool, text, length, HashString(text, length, S)) : 0u;
}

namespace handle_str_detail
{
// Stores the text in the empty slot `slot`; the handle, or 0 when the texts are full. Out
// of line, so that a look-up of a text already stored saves and restores no more
// registers than its probing needs.
template <uint32_t S, uint32_t T>
[[gnu::noinline]] uint32_t StoreString(HandleStrPool<S, T>* pool, uint32_t slot, const char* text, uint32_t n)
{
    const uint32_t next = pool->m_uNextFree;
    if (next < 2 || next >= T || n >= T - next) return 0;
    std::memcpy(pool->m_acText + next, text, n);
    pool->m_auSlots[slot] = next;
    pool->m_uNextFree = next + n;
    return ((pool->m_uGeneration & 0x7Fu) << 24) | slot;
}
} // namespace handle_str_detail

namespace handle_str_detail
{
// The probe of InternString from slot i, for a text of n bytes that fits the pool.
template <uint32_t S, uint32_t T>
[[gnu::always_inline]] inline uint32_t InternFrom(HandleStrPool<S, T>* pool, uint32_t i, const char* text, uint32_t n)
{
    for (uint32_t probes = 0; probes < S; ++probes)
    {
        const uint32_t offset = pool->m_auSlots[i];
        if (offset == 0) return StoreString(pool, i, text, n);
        if (SlotMatches(*pool, offset, text, n)) return ((pool->m_uGeneration & 0x7Fu) << 24) | i;
        i = (i + 1) & (S - 1);
    }
    return 0;
}

// InternString of a text longer than 32 bytes, out of line.
template <uint32_t S, uint32_t T>
[[gnu::noinline]] uint32_t InternLong(HandleStrPool<S, T>* pool, const char* text, uint32_t n)
{
    return InternFrom(pool, HashString(text, int32_t(n), S), text, n);
}
} // namespace handle_str_detail

// Returns the handle of the text (`length` = its length plus one, the terminating zero
// taking part), storing it when it is new. 0 when the pool is missing, the text is null
// or does not fit, or every slot is taken. A text of up to 32 bytes is hashed in line and
// anything else is left to tail calls, so that a look-up makes no call of its own.
template <uint32_t S, uint32_t T>
uint32_t InternString(HandleStrPool<S, T>* pool, const char* text, int32_t length)
{
    if (!pool || !text || length < 1 || static_cast<uint32_t>(length) >= T) return 0;
    const uint32_t n = static_cast<uint32_t>(length);
#if defined(__SSE2__)
    if (n > 32) return handle_str_detail::InternLong(pool, text, n);
    return handle_str_detail::InternFrom(pool, handle_str_detail::HashStringShortInline(text, n, S), text, n);
#else
    return handle_str_detail::InternFrom(pool, HashString(text, length, S), text, n);
#endif
}

// Empties the pool in the given generation: slot 0 reads as the empty string and texts
// are appended from offset 2.
template <uint32_t S, uint32_t T> void ResetStringPool(HandleStrPool<S, T>* pool, uint32_t generation)
{
    if (!pool) return;
    pool->m_uGeneration = generation;
    std::memset(pool->m_auSlots, 0, sizeof(pool->m_auSlots));
    pool->m_auSlots[0] = 1;
    pool->m_acText[0] = 0;
    pool->m_acText[1] = 0;
    pool->m_uNextFree = 2;
}

// Starts a new generation (127 wraps to 0) and forgets every text. Handles made before
// must not be used afterwards.
template <uint32_t S, uint32_t T> void ClearStringPool(HandleStrPool<S, T>* pool)
{
    if (pool) ResetStringPool(pool, pool->m_uGeneration >= 127 ? 0u : pool->m_uGeneration + 1);
}

// The text of a handle: the empty string for 0, for a missing pool, and for a slot index
// or offset outside the pool. The generation bits are not looked at.
template <uint32_t S, uint32_t T> const char* GetPoolText(const HandleStrPool<S, T>* pool, uint32_t handle)
{
    const uint32_t slot = handle & 0xFFFFFFu;
    if (!pool || slot >= S) return "";
    const uint32_t offset = pool->m_auSlots[slot];
    return offset < T ? pool->m_acText + offset : "";
}

template <int N> struct StringPoolOf;
template <> struct StringPoolOf<0>
{
    using Type = StringPool0;
};
template <> struct StringPoolOf<1>
{
    using Type = StringPool1;
};
template <> struct StringPoolOf<2>
{
    using Type = StringPool2;
};
template <> struct StringPoolOf<3>
{
    using Type = StringPool3;
};

// The global pools, built empty (generation 0) on first use. Pools 0, 1 and 3 are static
// records; pool 2 is a block of game memory, null when it cannot be allocated.
namespace handle_str_detail
{
// Zero-initialised records, emptied by BuildStaticPool on the first access.
extern StringPool0 g_pool0;
extern StringPool1 g_pool1;
extern StringPool3 g_pool3;
extern bool g_abBuilt[4];
void BuildStaticPool(int n);
} // namespace handle_str_detail

template <int N> typename StringPoolOf<N>::Type* GetStringPool();
template <> inline StringPool0* GetStringPool<0>()
{
    if (!handle_str_detail::g_abBuilt[0]) [[unlikely]]
        handle_str_detail::BuildStaticPool(0);
    return &handle_str_detail::g_pool0;
}
template <> inline StringPool1* GetStringPool<1>()
{
    if (!handle_str_detail::g_abBuilt[1]) [[unlikely]]
        handle_str_detail::BuildStaticPool(1);
    return &handle_str_detail::g_pool1;
}
template <> StringPool2* GetStringPool<2>();
template <> inline StringPool3* GetStringPool<3>()
{
    if (!handle_str_detail::g_abBuilt[3]) [[unlikely]]
        handle_str_detail::BuildStaticPool(3);
    return &handle_str_detail::g_pool3;
}
inline StringPool0* GetStringPool0()
{
    return GetStringPool<0>();
}
inline StringPool1* GetStringPool1()
{
    return GetStringPool<1>();
}
inline StringPool2* GetStringPool2()
{
    return GetStringPool<2>();
}
inline StringPool3* GetStringPool3()
{
    return GetStringPool<3>();
}

// An interned name in global pool N; compares and orders by its 32-bit value.
template <int N> class handle_str
{
    static_assert(N >= 0 && N <= 3, "pools 0 to 3");

  public:
    handle_str() = default;
    explicit handle_str(const char* text) { Assign(text); }

    // A null or empty text gives 0.
    void Assign(const char* text)
    {
        m_uValue = (text && text[0])
                       ? InternString(GetStringPool<N>(), text, static_cast<int32_t>(StrLen(text) + 1))
                       : 0u;
    }
    const char* c_str() const { return m_uValue ? GetPoolText(GetStringPool<N>(), m_uValue) : ""; }
    uint32_t value() const { return m_uValue; }
    // The handle of a text already in the pool, without storing it; empty when absent.
    static handle_str Find(const char* text)
    {
        handle_str h;
        if (text && text[0])
            h.m_uValue = FindStringHandle(GetStringPool<N>(), text, static_cast<int32_t>(StrLen(text) + 1));
        return h;
    }
    static handle_str FromValue(uint32_t value)
    {
        handle_str h;
        h.m_uValue = value;
        return h;
    }
    bool empty() const { return m_uValue == 0; }

    friend bool operator==(handle_str a, handle_str b) { return a.m_uValue == b.m_uValue; }
    friend bool operator!=(handle_str a, handle_str b) { return a.m_uValue != b.m_uValue; }
    friend bool operator<(handle_str a, handle_str b) { return a.m_uValue < b.m_uValue; }

  private:
    uint32_t m_uValue = 0;
};

inline handle_str<3> MakeHandleStr3(const char* text)
{
    return handle_str<3>(text);
}
const char* GetHandleStr0Text(uint32_t handle);
const char* GetHandleStr3Text(uint32_t handle);
uint32_t GetHandleStr0Length(uint32_t handle);
