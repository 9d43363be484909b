// The four global string pools and the text look-ups of handles made in them.
#include "core/HandleStr.h"

#include "core/Memory.h"
#include "core/Shutdown.h"

StringPool0 handle_str_detail::g_pool0;
StringPool1 handle_str_detail::g_pool1;
StringPool3 handle_str_detail::g_pool3;
bool handle_str_detail::g_abBuilt[4];

#if defined(__SSE2__)
using handle_str_detail::kKeepLast;
using handle_str_detail::LoadShort;

// The pool hash sixteen bytes at a time: each byte widened to a 16-bit lane and multiplied
// by its weight i + 119, which fits 16 bits for the first 128 bytes, and the products
// combined by exclusive-or; a last part block is read so that it ends at the text's end,
// its bytes already counted masked to 0 (a 0 byte adds nothing). Bytes past 128 go as
// in the scalar form.
uint32_t handle_str_detail::HashStringVector(const char* text, int32_t length, uint32_t slots)
{
    if (!text || length <= 0) return 0;
    const int32_t head = length < 128 ? length : 128;
    const __m128i zero = _mm_setzero_si128();
    const __m128i step = _mm_set1_epi16(16);
    __m128i weightLow = _mm_setr_epi16(119, 120, 121, 122, 123, 124, 125, 126);
    __m128i weightHigh = _mm_setr_epi16(127, 128, 129, 130, 131, 132, 133, 134);
    __m128i sum = zero;
    auto add = [&](__m128i bytes, __m128i low, __m128i high)
    {
        sum = _mm_xor_si128(sum, _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), low));
        sum = _mm_xor_si128(sum, _mm_mullo_epi16(_mm_unpackhi_epi8(bytes, zero), high));
    };
    int32_t i = 0;
    for (; i + 16 <= head; i += 16)
    {
        add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), weightLow, weightHigh);
        weightLow = _mm_add_epi16(weightLow, step);
        weightHigh = _mm_add_epi16(weightHigh, step);
    }
    if (const int32_t left = head - i; left > 0)
    {
        if (i == 0)
            add(LoadShort(text, uint32_t(left)), weightLow, weightHigh);
        else
        {
            // The sixteen bytes ending at i + left, of which the first 16 - left are counted.
            const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + left - 16)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepLast + left)));
            const __m128i back = _mm_set1_epi16(int16_t(16 - left));
            add(bytes, _mm_sub_epi16(weightLow, back), _mm_sub_epi16(weightHigh, back));
        }
        i = head;
    }
    sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 8));
    sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 4));
    sum = _mm_xor_si128(sum, _mm_srli_si128(sum, 2));
    uint32_t h = uint32_t(_mm_cvtsi128_si32(sum)) & 0xFFFFu;
    for (; i < length; ++i)
        h ^= (static_cast<uint32_t>(i) + 119u) * static_cast<unsigned char>(text[i]);
    return ((h >> 10) ^ h) & (slots - 1);
}
#endif

namespace
{
// An empty pool in generation 0 on the zeroed static record: only the fields that are not
// 0 in an empty pool are written, so that the slot table is not touched (and its pages not
// taken) before texts go in. Only ever the first access: a later reset clears the slots.
template <uint32_t S, uint32_t T> void StartZeroedPool(HandleStrPool<S, T>& pool)
{
    pool.m_uGeneration = 0;
    pool.m_auSlots[0] = 1;
    pool.m_uNextFree = 2;
}
} // namespace

void handle_str_detail::BuildStaticPool(int n)
{
    if (n == 0)
        StartZeroedPool(g_pool0);
    else if (n == 1)
        StartZeroedPool(g_pool1);
    else if (n == 3)
        StartZeroedPool(g_pool3);
    else
        return;
    g_abBuilt[n] = true;
}

namespace
{
StringPool2* g_pool2 = nullptr;

void FreePool2()
{
    PoolFree(g_pool2, kPoolPermanentAlias);
    g_pool2 = nullptr;
}
} // namespace

template <> StringPool2* GetStringPool<2>()
{
    if (!g_pool2)
    {
        void* block = PoolAllocZeroed(sizeof(StringPool2), kPoolPermanentAlias, "HandleStrPool2");
        if (!block) return nullptr;
        g_pool2 = static_cast<StringPool2*>(block);
        ResetStringPool(g_pool2, 0);
        RegisterShutdownCallback(&FreePool2);
    }
    return g_pool2;
}

const char* GetHandleStr0Text(uint32_t handle)
{
    return handle ? GetPoolText(GetStringPool<0>(), handle) : "";
}
const char* GetHandleStr3Text(uint32_t handle)
{
    return handle ? GetPoolText(GetStringPool<3>(), handle) : "";
}
uint32_t GetHandleStr0Length(uint32_t handle)
{
    return StrLen(GetHandleStr0Text(handle));
}
