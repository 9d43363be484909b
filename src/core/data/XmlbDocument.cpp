// Loading a binary-XML document: finding the bytes (data-file cache, localized file, plain
// file), checking every offset, count and terminator of the format, and expanding the
// node table into 64-bit slots of pointers.
#include "core/data/XmlbDocument.h"

#include <bit>
#include <cstring>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "core/data/XmlCache.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/files/FileMgr.h"

namespace
{
uint32_t ReadWord(const char* bytes, int64_t offset)
{
    uint32_t word;
    memcpy(&word, bytes + offset, sizeof(word));
    return word;
}

void SetBit(uint64_t* bits, uint64_t index)
{
    bits[index >> 6] |= uint64_t(1) << (index & 63);
}
// Slots are read back as the pointers and counts of elements and attributes: written
// through memcpy, which may alias them.
void PutSlot(uint64_t* slot, uint64_t value)
{
    memcpy(slot, &value, sizeof(value));
}

#if defined(__x86_64__)
// Widens the words from w on, 64 at a time while whole groups of 64 fit before end, into
// pointers into the file at base, and marks those that are not offsets into the string
// area [first, first + span] (w starts a group of 64). The next word to widen.
template <bool kSlots>
__attribute__((target("avx2"))) uint64_t WidenWordsAvx2(const char* in, uint64_t* out, uint64_t w,
                                                        uint64_t end, uint32_t first, uint32_t span,
                                                        uint64_t base, uint64_t* outside)
{
    const __m256i firstV = _mm256_set1_epi32(int32_t(first));
    const __m256i bias = _mm256_set1_epi32(INT32_MIN);
    const __m256i spanV = _mm256_set1_epi32(int32_t(span ^ 0x80000000u));
    const __m256i baseV = _mm256_set1_epi64x(int64_t(base));
    for (; w + 64 <= end; w += 64)
    {
        uint64_t bits = 0;
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
        {
            const uint64_t at = w + uint64_t(k) * 8;
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at * 4));
            const __m256i off = _mm256_xor_si256(_mm256_sub_epi32(v, firstV), bias);
            const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(off, spanV)));
            bits |= uint64_t(uint32_t(mask)) << (k * 8);
            if constexpr (kSlots)
            {
                auto* slots = reinterpret_cast<__m256i*>(out + at);
                _mm256_storeu_si256(
                    slots, _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(v)), baseV));
                _mm256_storeu_si256(
                    slots + 1,
                    _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_extracti128_si256(v, 1)), baseV));
            }
        }
        outside[w >> 6] |= bits;
    }
    return w;
}

// The same with AVX-512: sixteen words to a load, half the instructions per word.
template <bool kSlots>
__attribute__((target("avx512f"))) uint64_t WidenWordsAvx512(const char* in, uint64_t* out, uint64_t w,
                                                             uint64_t end, uint32_t first, uint32_t span,
                                                             uint64_t base, uint64_t* outside)
{
    const __m512i firstV = _mm512_set1_epi32(int32_t(first));
    const __m512i spanV = _mm512_set1_epi32(int32_t(span));
    const __m512i baseV = _mm512_set1_epi64(int64_t(base));
    for (; w + 64 <= end; w += 64)
    {
        uint64_t bits = 0;
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
        {
            const uint64_t at = w + uint64_t(k) * 16;
            const __m512i v = _mm512_loadu_si512(in + at * 4);
            const __mmask16 mask = _mm512_cmpgt_epu32_mask(_mm512_sub_epi32(v, firstV), spanV);
            bits |= uint64_t(mask) << (k * 16);
            if constexpr (kSlots)
            {
                // Each half read again as its own eight words (the widening forms without a
                // mask leave GCC 12 warning about its own placeholder).
                for (int half = 0; half < 2; ++half)
                {
                    const __m256i words =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at * 4) + half);
                    _mm512_storeu_si512(out + at + 8 * half,
                                        _mm512_add_epi64(_mm512_maskz_cvtepu32_epi64(0xFF, words), baseV));
                }
            }
        }
        outside[w >> 6] |= bits;
    }
    return w;
}
#endif
} // namespace

namespace
{
// The checks of the header and the string area's end: null when they hold (with the end of
// the node table and the string area's last terminator, or a header alone), else why not.
const char* CheckHeader(const char* file, int32_t size, int64_t& tableEnd, int64_t& lastZero,
                        bool& headerOnly)
{
    headerOnly = false;
    if (size < xmlb::kHeaderSize) return "shorter than the 8-byte header";
    if (ReadWord(file, 0) != xmlb::kMagic) return "not a binary-XML file (wrong magic)";
    if (ReadWord(file, 4) != xmlb::kVersion) return "unknown binary-XML version";
    if (size == xmlb::kHeaderSize)
    {
        headerOnly = true;
        return nullptr;
    }
    if (size < xmlb::kHeaderSize + 4) return "the node table is cut short";
    // The node table ends where the string area starts, at the root's name.
    tableEnd = ReadWord(file, 8);
    if (tableEnd < xmlb::kHeaderSize + xmlb::kRecordSize || tableEnd >= size)
        return "the end of the node table lies outside the file";
    lastZero = size - 1;
    while (lastZero >= tableEnd && file[lastZero] != 0)
        --lastZero;
    if (lastZero < tableEnd) return "the string area has no terminator";
    return nullptr;
}

// The table of a load: the header slot and a slot per word (expanded only), then three
// bit sets over the words (record starts, records already referenced, words outside the
// string area); its size in 64-bit words.
uint64_t TableWords(int64_t tableEnd, bool expanded, uint64_t& bitWords)
{
    const uint64_t words = uint64_t(tableEnd - xmlb::kHeaderSize) / 4;
    bitWords = (words + 63) / 64;
    return (expanded ? 1 + words : 0) + 3 * bitWords;
}
} // namespace

bool xmlb::MakeDataPath(const char* name, char* out, size_t size)
{
    if (!name || !out || size < 1) return false;
    // Copied whole, then the rare '\\' turned round; a name that does not fit is cut to the
    // buffer.
    const size_t length = strnlen(name, size);
    const bool fits = length < size;
    const size_t copied = fits ? length : size - 1;
    memcpy(out, name, copied);
    out[copied] = 0;
    for (char* c = static_cast<char*>(memchr(out, '\\', copied)); c; c = strchr(c + 1, '\\'))
        *c = '/';
    if (!fits) return false;
    if (memchr(out, '.', length)) return true;
    if (length + 5 >= size) return false;
    memcpy(out + length, ".xmlb", 6);
    return true;
}

// The checks and the expansion of one node table. The words of the file's node table
// are counted from byte 8; word w lands in slot 1 + w of the expanded table.
//
// Most words are string offsets (element names and attribute pairs), so every word is first
// turned into a pointer into the file as if it were one, noting the words that do not lie
// in the string area; the walk over the records writes the element slots and counts over
// the words that are no strings and takes their notes away, so that any note left is a
// string outside the string area.
//
// Without slots (a document read in place) the same checks run over the file's words alone:
// the marks are made as before and no slot is written.
template <bool kSlots>
class XmlbExpander
{
  public:
    XmlbExpander(const char* file, int64_t tableEnd, int64_t lastZero, uint64_t* table, uint64_t* starts,
                 uint64_t* referenced, uint64_t* outside, uint64_t bitWords)
        : m_pFile(file), m_iTableEnd(tableEnd), m_iLastZero(lastZero), m_pTable(table), m_pStarts(starts),
          m_pReferenced(referenced), m_pOutside(outside), m_uBitWords(bitWords)
    {
    }

    // Writes the words up to `end` (and a little past it, up to the table's end) as
    // pointers into the file and marks those that are not offsets into the string area (a
    // string offset must not lie after the area's last terminator, so that every string it
    // starts ends inside the file). The record pass calls it just ahead of itself, so that
    // the slots it then writes are still in the cache.
    uint64_t ExpandWordsTo(uint64_t end)
    {
        const uint64_t words = uint64_t(m_iTableEnd - xmlb::kHeaderSize) / 4;
        end = (end + kWordChunk - 1) / kWordChunk * kWordChunk;
        if (end > words) end = words;
        const char* in = m_pFile + xmlb::kHeaderSize;
        uint64_t* out = kSlots ? m_pTable + 1 : nullptr;
        const uint32_t first = uint32_t(m_iTableEnd), span = uint32_t(m_iLastZero - m_iTableEnd);
        const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(m_pFile));
        uint64_t w = m_uExpanded;
#if defined(__x86_64__)
        static const bool s_bAvx512 = __builtin_cpu_supports("avx512f");
        static const bool s_bAvx2 = __builtin_cpu_supports("avx2");
        if (s_bAvx512)
            w = WidenWordsAvx512<kSlots>(in, out, w, end, first, span, base, m_pOutside);
        else if (s_bAvx2)
            w = WidenWordsAvx2<kSlots>(in, out, w, end, first, span, base, m_pOutside);
#endif
#if defined(__SSE2__)
        // Four words at a time: the unsigned range test is a signed compare of the biased
        // values, and each word widens to 64 bits before the file's address is added.
        const __m128i firstV = _mm_set1_epi32(int32_t(first));
        const __m128i bias = _mm_set1_epi32(INT32_MIN);
        const __m128i spanV = _mm_set1_epi32(int32_t(span ^ 0x80000000u));
        const __m128i zero = _mm_setzero_si128();
        const __m128i baseV = _mm_set1_epi64x(int64_t(base));
        for (; w + 16 <= end; w += 16)
        {
            uint64_t bits = 0;
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
            {
                const uint64_t at = w + uint64_t(k) * 4;
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at * 4));
                const __m128i off = _mm_xor_si128(_mm_sub_epi32(v, firstV), bias);
                const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(off, spanV)));
                bits |= uint64_t(mask) << (k * 4);
                if constexpr (kSlots)
                {
                    auto* slots = reinterpret_cast<__m128i*>(out + at);
                    _mm_storeu_si128(slots, _mm_add_epi64(_mm_unpacklo_epi32(v, zero), baseV));
                    _mm_storeu_si128(slots + 1, _mm_add_epi64(_mm_unpackhi_epi32(v, zero), baseV));
                }
            }
            m_pOutside[w >> 6] |= bits << (w & 63);
        }
#endif
        for (; w < end; ++w)
        {
            const uint32_t v = ReadWord(in, int64_t(w) * 4);
            if (v - first > span) SetBit(m_pOutside, w);
            if constexpr (kSlots) PutSlot(out + w, base + v);
        }
        m_uExpanded = w;
        return w;
    }

    // Checks every record and writes its element slots and count: a record or an attribute
    // count that runs past the end of the node table, a name or an attribute string outside
    // the string area, or an element offset that breaks the tree refuses the file.
    //
    // Files are written depth first: each element's first child follows it, and its next
    // sibling follows its last descendant. Such a tree is checked without marking what every
    // element offset references: the walk keeps the next siblings not reached yet on a stack,
    // nearest on top, and each must be reached exactly. Any other layout, and a record that
    // runs past the table, is walked again with the marks, which accept every tree and give
    // the reason for a refusal; the string check after either walk is the same.
    const char* ExpandRecords()
    {
        bool inOrder = true;
        const char* error = Walk<true>(inOrder);
        if (inOrder) return error;
        memset(m_pReferenced, 0, m_uBitWords * sizeof(uint64_t));
        return Walk<false>(inOrder);
    }

  private:
    // One walk over the records, then the string check. In order (kInOrder), an element
    // offset other than the layout has, or a record that runs past the table, clears
    // inOrder and ends the walk; else the walk marks every element a record references.
    template <bool kInOrder>
    const char* Walk(bool& inOrder)
    {
        // Kept in locals: the stores into the bit sets and slots (64-bit words) could
        // otherwise alias the members, which would then be read again for every record.
        const char* const table = m_pFile + xmlb::kHeaderSize;
        uint64_t* const slotsBase = kSlots ? m_pTable + 1 : nullptr;
        uint64_t* const starts = m_pStarts;
        uint64_t* const referenced = m_pReferenced;
        uint64_t* const outside = m_pOutside;
        const uint64_t words = uint64_t(m_iTableEnd - xmlb::kHeaderSize) / 4; // below 2^29
        // The nearest next sibling not reached yet (words for none) and the farther ones.
        constexpr int kPending = 256;
        uint64_t pending[kInOrder ? kPending : 1];
        uint64_t* below = pending;
        uint64_t nearest = words;
        bool firstChild = false; // the record at the walk is the previous one's first child
        auto outOfOrder = [&inOrder]
        {
            inOrder = false;
            return "";
        };
        // The word an element offset names: turned right by two bits, an offset off a word
        // boundary gets a top bit and lies past the table like one beyond it; one below the
        // first record wraps round.
        auto targetOf = [](uint32_t offset) -> uint64_t
        { return std::rotr(offset - uint32_t(xmlb::kHeaderSize), 2); };
        // An element offset of 0 or below is none. Any other must lie on a word of the node
        // table other than the root's, referenced from nowhere else, so that the elements
        // form a tree and no walk over them can loop; that it starts a record is checked
        // once every record is marked. 0 when it holds, else the reason.
        auto element = [&](uint32_t offset, uint64_t slot) -> const char*
        {
            if (int32_t(offset) <= 0)
            {
                if constexpr (kSlots) PutSlot(slotsBase + slot, 0);
                return nullptr;
            }
            const uint64_t target = targetOf(offset);
            if (target >= words) return "an element offset does not point at the start of a record";
            // The root's mark is set before the walk: a reference to it counts as a second one.
            uint64_t& bits = referenced[target >> 6];
            const uint64_t bit = uint64_t(1) << (target & 63);
            if (bits & bit) return "an element is referenced twice (a loop or a shared branch)";
            bits |= bit;
            if constexpr (kSlots)
                PutSlot(slotsBase + slot, uint64_t(reinterpret_cast<uintptr_t>(slotsBase + target)));
            return nullptr;
        };
        if constexpr (!kInOrder) referenced[0] |= 1;
        // The records are walked in runs that end within the words widened so far, so that
        // the loop over a run makes no call and keeps what it uses in registers; the record
        // that ends past them widens the next words (after the check that it ends within the
        // table, which the run's test implies) and starts the next run.
        const uint64_t lastStart = words - xmlb::kRecordSize / 4; // the table holds a record
        uint64_t expanded = m_uExpanded;
        uint64_t word = 0;
        for (;;)
        {
            uint64_t end;
            for (;;)
            {
                if (word > lastStart)
                {
                    if (word == words) goto walked;
                    return kInOrder ? outOfOrder() : "a record runs past the end of the node table";
                }
                const char* record = table + word * 4;
                const uint64_t count = ReadWord(record, 12);
                // No overflow: count < 2^32.
                end = word + 4 + 2 * count;
                if (end > expanded) break;
                SetBit(starts, word);
                // The name slot already points at the name; the other three are written here.
                const uint32_t next = ReadWord(record, 4), child = ReadWord(record, 8);
                if constexpr (kInOrder)
                {
                    // Reached as the first child of the record before or as the nearest next
                    // sibling, never both; a next sibling passed over starts no record.
                    if (word >= nearest)
                    {
                        if ((word != nearest) | firstChild) return outOfOrder();
                        nearest = *--below;
                    }
                    // A next sibling lies after this record and before the nearest one of an
                    // ancestor; a first child is the record that follows, before them all.
                    if (int32_t(next) > 0)
                    {
                        const uint64_t target = targetOf(next);
                        if ((target - word - 1 >= nearest - word - 1) | (below == pending + kPending))
                            return outOfOrder();
                        *below++ = nearest;
                        nearest = target;
                        if constexpr (kSlots)
                            PutSlot(slotsBase + word + 1,
                                    uint64_t(reinterpret_cast<uintptr_t>(slotsBase + target)));
                    }
                    else if constexpr (kSlots)
                        PutSlot(slotsBase + word + 1, 0);
                    firstChild = int32_t(child) > 0;
                    if (firstChild)
                    {
                        if ((targetOf(child) != end) | (end >= nearest)) return outOfOrder();
                        if constexpr (kSlots)
                            PutSlot(slotsBase + word + 2,
                                    uint64_t(reinterpret_cast<uintptr_t>(slotsBase + end)));
                    }
                    else if constexpr (kSlots)
                        PutSlot(slotsBase + word + 2, 0);
                }
                else
                {
                    if (const char* error = element(next, word + 1)) return error;
                    if (const char* error = element(child, word + 2)) return error;
                }
                if constexpr (kSlots) PutSlot(slotsBase + word + 3, count);
                word = end;
            }
            if (end > words)
                return kInOrder ? outOfOrder() : "an attribute count runs past the end of the node table";
            expanded = ExpandWordsTo(end);
        }
    walked:
        // Every next sibling is reached by the end of the table.
        if constexpr (kInOrder)
            if (nearest != words) return outOfOrder();
        // Every element offset must be the start of a record, and every name and attribute
        // string must lie in the string area; the starts are all known now. The three words
        // after a start (the element offsets and the count) are no strings: their marks
        // are not counted, so that a mark left is a string outside. Those of starts 61..63
        // of a bit word fall into the next one.
        uint64_t carried = 0;
        for (uint64_t i = 0; i < m_uBitWords; ++i)
        {
            if (!kInOrder && (referenced[i] & ~starts[i]))
                return "an element offset does not point at the start of a record";
            const uint64_t s = starts[i];
            const uint64_t numbers = (s << 1) | (s << 2) | (s << 3) | carried;
            carried = (s >> 63) | (s >> 62) | (s >> 61);
            const uint64_t left = outside[i] & ~numbers;
            if (left)
                return (left & (~left + 1) & s) ? "an element name lies outside the string area"
                                                : "an attribute string lies outside the string area";
        }
        return nullptr;
    }

    static constexpr uint64_t kWordChunk = 256; // a multiple of 64, so chunks fill whole bit words

    const char* m_pFile;
    int64_t m_iTableEnd;
    int64_t m_iLastZero;
    uint64_t* m_pTable;
    uint64_t* m_pStarts;
    uint64_t* m_pReferenced;
    uint64_t* m_pOutside;
    uint64_t m_uBitWords;
    uint64_t m_uExpanded = 0; // words written so far
};

xmlb::SPrepared* xmlb::Prepare(const uint8_t* data, uint32_t size)
{
    const char* file = reinterpret_cast<const char*>(data);
    int64_t tableEnd = 0, lastZero = 0;
    bool headerOnly = false;
    if (!file || size >= uint32_t(INT32_MAX) ||
        CheckHeader(file, int32_t(size), tableEnd, lastZero, headerOnly) || headerOnly)
        return nullptr;
    uint64_t bitWords = 0;
    const uint64_t bytes = TableWords(tableEnd, false, bitWords) * sizeof(uint64_t);
    if (bytes > UINT32_MAX) return nullptr;
    auto* bits = static_cast<uint64_t*>(malloc(size_t(bytes)));
    if (!bits) return nullptr;
    memset(bits, 0, bitWords * sizeof(uint64_t));
    memset(bits + 2 * bitWords, 0, bitWords * sizeof(uint64_t));
    const char* error = XmlbExpander<false>(file, tableEnd, lastZero, nullptr, bits, bits + bitWords,
                                            bits + 2 * bitWords, bitWords)
                            .ExpandRecords();
    free(bits);
    auto* prepared = error ? nullptr : static_cast<SPrepared*>(malloc(sizeof(SPrepared)));
    if (prepared) *prepared = {file, size, nullptr, nullptr};
    return prepared;
}

void xmlb::ReleasePrepared(void* made)
{
    auto* prepared = static_cast<SPrepared*>(made);
    if (!prepared) return;
    if (prepared->m_pExtra && prepared->m_pReleaseExtra) prepared->m_pReleaseExtra(prepared->m_pExtra);
    free(prepared);
}

XmlbRecord PreparedRoot(const xmlb::SPrepared& prepared)
{
    return XmlbRecord(prepared.m_pFile, xmlb::kHeaderSize);
}

namespace
{
// What the worker made for the bytes, when a document preparer made it (waiting for the
// worker when it still runs the preparer).
xmlb::SPrepared* DocumentPrepared(SReadAheadPrepared& prepared)
{
    FinishReadAheadPrepared(prepared);
    return prepared.m_pRelease == &xmlb::ReleasePrepared ? static_cast<xmlb::SPrepared*>(prepared.m_pMade)
                                                         : nullptr;
}
} // namespace

bool XmlbDocument::Load(const char* name, bool fromCache, uint32_t poolId, bool orDisk, EXmlbForm form)
{
    Release();
    m_pszError = "";
    if (!name || !name[0]) return Fail("no file name", false);
    strcpy_Safe(m_szName, name, sizeof(m_szName));

    // The plain path gets ".xmlb" when the name has no extension at all; the localized
    // name replaces a last extension ".xmlb" by the text language and "b".
    CXmlCache& cache = GetXmlCache();
    char plain[xmlb::kNameSize];
    char localized[xmlb::kNameSize] = "";
    bool fits = false;
    auto formNames = [&]
    {
        fits = xmlb::MakeDataPath(name, plain, sizeof(plain));
        const char* extension = strrchr(plain, '.');
        if (!fits || !extension || strchr(extension, '/') || StrNCmpNoCase(extension, ".xmlb", 6) != 0)
            return;
        // The stem (the path up to that last '.'), '.' and the language, cut to the buffer
        // as a formatted write would cut it.
        const char* language = cache.GetTextLanguage(); // never null
        const char* parts[] = {plain, ".", language};
        const size_t lengths[] = {size_t(extension - plain), 1, strlen(parts[2])};
        size_t at = 0;
        for (int i = 0; i < 3; ++i)
        {
            const size_t n =
                lengths[i] < sizeof(localized) - 1 - at ? lengths[i] : sizeof(localized) - 1 - at;
            memcpy(localized + at, parts[i], n);
            at += n;
        }
        localized[at] = 0;
    };
    // The names are needed only past the cache. Before the languages are chosen, asking for
    // the language reports that: the names are then formed first, so that the report comes
    // where it always came.
    const bool namesFirst = !cache.LanguagesChosen();
    if (namesFirst) formNames();

    if (fromCache || orDisk)
    {
        uint32_t size = 0;
        SReadAheadPrepared* prepared = nullptr;
        char* cached = cache.FindInGroup(name, poolId, size, &prepared);
        if (cached && size > 0 && size < uint32_t(INT32_MAX))
        {
            m_pFile = cached;
            m_uFlags |= kFlagCacheOwned;
            return Expand(int32_t(size), form, prepared ? DocumentPrepared(*prepared) : nullptr);
        }
        if (!orDisk) return Fail("not in the data-file cache", false);
    }
    if (!namesFirst) formNames();
    if (!fits) return Fail("file name too long", true);

    // The lookups of the language variant and the plain file are made with one look at the
    // base folder (a load from the cache looks at no folder).
    Gap::Core::igDiskLookScope look;
    IFileMgr& files = GetFileMgr(false);
    const char* chosen = localized[0] && files.FileSize(localized) > 0 ? localized : plain;
    // One walk of the chain finds, sizes and reads the file into a buffer of its size and a
    // terminating 0; only a failure asks for the size, to tell a missing file from one that
    // is there and does not read (the manager reports a buffer it cannot allocate).
    void* bytes = nullptr;
    // What the read-ahead made of bytes read ahead is the document's with them.
    CReadAheadPreparedScope aheadScope;
    const int32_t size = files.FileLoadMalloc(chosen, &bytes);
    m_pFile = static_cast<char*>(bytes);
    SReadAheadPrepared prepared = aheadScope.Take(bytes);
    xmlb::SPrepared* document = DocumentPrepared(prepared);
    if (document)
        m_pOwnedPrepared = prepared.m_pMade;
    else
        prepared.Release();
    if (size > 0)
    {
        files.OnFileLoaded(chosen, size);
        return Expand(size, form, document);
    }
    if (size == 0 || files.FileSize(chosen) <= 0) return Fail("file missing or empty", false);
    return Fail("file could not be read", true);
}

bool XmlbDocument::LoadFromMemory(const char* name, const void* bytes, int32_t size, EXmlbForm form)
{
    Release();
    m_pszError = "";
    strcpy_Safe(m_szName, name ? name : "", sizeof(m_szName));
    if (!bytes || size < 0) return Fail("no bytes", false);
    m_pFile = static_cast<char*>(MemAllocZeroed(uint32_t(size) + 1));
    if (!m_pFile) return Fail("no memory for the file", true);
    memcpy(m_pFile, bytes, size_t(size));
    return Expand(size, form);
}

bool XmlbDocument::Expand(int32_t size, EXmlbForm form, xmlb::SPrepared* prepared)
{
    int64_t tableEnd = 0, lastZero = 0;
    bool headerOnly = false;
    if (const char* error = CheckHeader(m_pFile, size, tableEnd, lastZero, headerOnly))
        return Fail(error, true);
    if (headerOnly)
    {
        m_uFlags |= kFlagEmpty; // a header alone: loaded, without a root
        return true;
    }

    // One allocation: the header slot, a slot per word, then the three bit sets. In place,
    // only the bit sets, freed once the checks are done.
    const bool inPlace = form == EXmlbForm::kInPlace;
    uint64_t bitWords = 0;
    const uint64_t slots = inPlace ? 0 : 1 + uint64_t(tableEnd - xmlb::kHeaderSize) / 4;
    const uint64_t bytes = TableWords(tableEnd, !inPlace, bitWords) * sizeof(uint64_t);
    if (bytes > UINT32_MAX) return Fail("no memory for the expanded table", true);
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGameAlias);
    // Bytes the worker checked are not checked again in place, where the checks are all there
    // is to do; the pool must be one that would give the checks' bit sets, so that a pool
    // that refuses still refuses the document.
    const bool checked = prepared && prepared->m_pFile == m_pFile && prepared->m_uSize == uint32_t(size);
    if (checked && inPlace && pool && pool->isActive() &&
        (pool->getSize() == 0 || pool->getBytesInUse() + bytes <= pool->getSize()))
    {
        m_pPrepared = prepared;
        m_uFlags |= kFlagInPlace;
        m_uFlags &= uint8_t(~kFlagEmpty);
        return true;
    }
    // Every slot is written below, so only the bit sets need clearing.
    m_pTable =
        pool ? static_cast<uint64_t*>(pool->allocateAligned(uint32_t(bytes), alignof(uint64_t))) : nullptr;
    if (!m_pTable) return Fail("no memory for the expanded table", true);
    // The marks of referenced records are cleared only for a walk that needs them.
    uint64_t* starts = m_pTable + slots;
    memset(starts, 0, bitWords * sizeof(uint64_t));
    memset(starts + 2 * bitWords, 0, bitWords * sizeof(uint64_t));
    const char* error = nullptr;
    if (inPlace)
    {
        error = XmlbExpander<false>(m_pFile, tableEnd, lastZero, nullptr, starts, starts + bitWords,
                                    starts + 2 * bitWords, bitWords)
                    .ExpandRecords();
        MemFree(m_pTable);
        m_pTable = nullptr;
    }
    else
        error = XmlbExpander<true>(m_pFile, tableEnd, lastZero, m_pTable, starts, starts + bitWords,
                                   starts + 2 * bitWords, bitWords)
                    .ExpandRecords();
    if (error) return Fail(error, true);
    // Checked bytes keep what a further preparer made of them.
    if (checked) m_pPrepared = prepared;
    if (inPlace)
        m_uFlags |= kFlagInPlace;
    else
        m_pTable[0] = xmlb::kExpandedStamp | uint64_t(xmlb::kVersion) << 32;
    m_uFlags &= uint8_t(~kFlagEmpty);
    return true;
}

bool XmlbDocument::Fail(const char* reason, bool report)
{
    Release();
    m_pszError = reason;
    if (report) ReportError("XmlbDocument::Load(): \"%s\" refused: %s\n", m_szName, reason);
    return false;
}

void XmlbDocument::Release()
{
    MemFree(m_pTable);
    if (!(m_uFlags & kFlagCacheOwned)) MemFree(m_pFile);
    xmlb::ReleasePrepared(m_pOwnedPrepared);
    m_pOwnedPrepared = nullptr;
    m_pPrepared = nullptr;
    m_pTable = nullptr;
    m_pFile = nullptr;
    m_uFlags = kFlagEmpty;
}

const XmlbNode* XmlbDocument::GetRootNode() const
{
    return IsEmpty() || !m_pTable ? nullptr : reinterpret_cast<const XmlbNode*>(m_pTable + 1);
}

XmlbRecord XmlbDocument::GetRootRecord() const
{
    return IsEmpty() || !(m_uFlags & kFlagInPlace) ? XmlbRecord() : XmlbRecord(m_pFile, xmlb::kHeaderSize);
}

const XmlbNode* XmlbDocument::GetRoot(const char* name) const
{
    const XmlbNode* root = GetRootNode();
    return root && name && xmlb::CompareNames(root->GetName(), name) == 0 ? root : nullptr;
}
