// Bounded text copying and formatting, case and path helpers, name/value tables, CRC-32.
#include "core/Text.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "quib/string.h"

// Works on zero-terminated texts in buffers the caller owns, and on raw bytes for the two
// checksums. Formatting with a variable argument list checks and reports bad arguments, then comes
// here, where they are refused silently. The path helpers treat both slashes as separators, and
// the table searches stop at the first match. StripExtension alone keeps state between calls, its
// static result.
int32_t FormatStringV(char* buffer, int32_t size, const char* format, va_list args)
{
    if (!buffer || size <= 0 || !format) return -1;
    const int count = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (count < 0)
    {
        buffer[0] = 0;
        return -1;
    }
    // vsnprintf returns the length the whole text needs: "abcd" with size 4 counts 4, so the
    // result is -1 though the buffer holds "abc".
    return count < size ? count : -1;
}

int32_t FormatToStringBuffer(char* buffer, int32_t size, const char* format, ...)
{
    if (!buffer)
    {
        ReportError("FormatToStringBuffer(): buffer is 0!\n");
        return -1;
    }
    if (size <= 0)
    {
        ReportError("FormatToStringBuffer(): bufferSize is <=0!\n");
        return -1;
    }
    if (!format)
    {
        ReportError("FormatToStringBuffer(): format is 0!\n");
        return -1;
    }
    va_list args;
    va_start(args, format);
    const int32_t count = FormatStringV(buffer, size, format, args);
    va_end(args);
    return count;
}

void strcpy_Safe(char* dest, const char* src, int32_t destSize)
{
    if (!src)
    {
        ReportError("strcpy_Safe(): psSrc == NULL!\n");
        return;
    }
    if (!dest)
    {
        ReportError("strcpy_Safe(): psDest == NULL!\n");
        return;
    }
    if (destSize < 1)
    {
        ReportError("strcpy_Safe(): iDestSize == %d!\n", destSize);
        return;
    }
    const size_t room = static_cast<size_t>(destSize) - 1;
    // Looking one character past the room is enough to tell a fit from a cut: with destSize 4,
    // room is 3 and a length of 4 means cut.
    const size_t length = strnlen(src, room + 1);
    if (length > room)
        ReportError("strcpy_Safe(): Dest buffer (%d bytes) too small to hold \"%s\"!\n", destSize, src);
    const size_t copied = length > room ? room : length;
    // memmove, because source and destination may overlap.
    std::memmove(dest, src, copied);
    dest[copied] = 0;
}

void SafeStrNCopy(char* dest, const char* src, int32_t n)
{
    if (!dest || !src || n < 1) return;
    int32_t i = 0;
    for (; i < n && src[i]; ++i)
        dest[i] = src[i];
    for (; i < n; ++i)
        dest[i] = 0;
    // Matters only when the source fills all n bytes: "abcd" with n 4 ends as "abc".
    dest[n - 1] = 0;
}

void StrLower(char* text)
{
    if (!text) return;
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
    // undefined.
    for (; *text; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void StrUpper(char* text)
{
    if (!text) return;
    for (; *text; ++text)
        *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

int32_t StrNCmpNoCase(const char* a, const char* b, int32_t n)
{
    if (!a) a = "";
    if (!b) b = "";
    for (int32_t i = 0; i < n; ++i)
    {
        unsigned ca = static_cast<unsigned char>(a[i]);
        unsigned cb = static_cast<unsigned char>(b[i]);
        // Unsigned subtraction wraps for characters below 'A', so one comparison checks both ends
        // of the range.
        if (ca - 'A' < 26u) ca += 'a' - 'A';
        if (cb - 'A' < 26u) cb += 'a' - 'A';
        // The sign is the reverse of strcmp's: "a" against "b" gives 1.
        if (ca != cb) return cb > ca ? 1 : -1;
        if (ca == 0) return 0;
    }
    return 0;
}

const char* StripExtension(const char* path)
{
    static quib::string_vs<256> s_result;
    // The path is copied first, so a caller may pass the result of an earlier call.
    char copy[256];
    const size_t length = path ? strnlen(path, sizeof(copy) - 1) : 0;
    if (length) std::memcpy(copy, path, length);
    copy[length] = 0;
    // Cut at the last dot unless a separator follows it.
    size_t cut = length;
    // In "a.b/c" the dot sets the cut to 1 and the slash puts it back to 5, so the path stays
    // whole; ".cfg" becomes empty.
    for (size_t i = 0; i < length; ++i)
    {
        if (copy[i] == '.')
            cut = i;
        else if (copy[i] == '/' || copy[i] == '\\')
            cut = length;
    }
    copy[cut] = 0;
    s_result.assign(copy);
    return s_result.c_str();
}

const char* GetFileNamePart(const char* path)
{
    if (!path) return nullptr;
    const char* part = path;
    // A path ending in a separator gives an empty text, not null.
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') part = p + 1;
    return part;
}

void EncodeSpaces(const char* src, char* dest, int32_t size, bool encode)
{
    if (!src || !dest || size < 1) return;
    const char from = encode ? ' ' : '}';
    const char to = encode ? '}' : ' ';
    int32_t i = 0;
    for (; i < size - 1 && src[i]; ++i)
        dest[i] = src[i] == from ? to : src[i];
    dest[i] = 0;
}

bool LookupValueByName(const SNameValue* table, const char* name, int32_t& value)
{
    if (!table || !name) return false;
    for (; table->m_pName && table->m_pName[0]; ++table)
        if (strcasecmp(table->m_pName, name) == 0)
        {
            // Written only on a match, so the caller's value survives a failed search.
            value = table->m_iValue;
            return true;
        }
    return false;
}

const char* LookupNameByValue(const SNameValue* table, int32_t value)
{
    if (!table) return nullptr;
    for (; table->m_pName && table->m_pName[0]; ++table)
        if (table->m_iValue == value) return table->m_pName;
    return nullptr;
}

namespace
{
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        // Entry 128 shifts down to 1 in seven steps, and the eighth makes it 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
} // namespace

uint32_t Crc32Raw(const void* bytes, int32_t length)
{
    if (!bytes || length < 1) return 0;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (int32_t i = 0; i < length; ++i)
        crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CaseFoldedHash(const char* text, size_t length)
{
    constexpr uint64_t kFold = 0x2020202020202020ull;
    constexpr uint64_t kMix = 0xFF51AFD7ED558CCDull;
    // The length must be part of the hash: folding turns the last word's zero padding into blanks,
    // so "ab" and "ab " would otherwise be the same word.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    const auto mix = [&](uint64_t word)
    {
        h = (h ^ (word | kFold)) * kMix;
        // Multiplication carries only upwards, so the shift brings high bits back down for the
        // next word.
        h ^= h >> 29;
    };
    size_t at = 0;
    for (; at + 8 <= length; at += 8)
    {
        uint64_t word;
        // memcpy reads text at any alignment; the word, and so the hash, depends on the machine's
        // byte order.
        memcpy(&word, text + at, 8);
        mix(word);
    }
    if (at < length)
    {
        uint64_t word = 0;
        memcpy(&word, text + at, length - at);
        mix(word);
    }
    return uint32_t(h ^ (h >> 32));
}
