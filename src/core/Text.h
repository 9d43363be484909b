// Bounded text copying and formatting, case helpers, path helpers, name/value tables
// and the checksum used for data. Messages about bad arguments go to ReportError.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/Report.h"

// Formats into the caller's buffer: at most size - 1 characters and a terminating zero.
// Returns the characters written, or -1 when the text was cut or an argument is bad (a
// null buffer or format, or a size of 0 or less, writes nothing).
int32_t FormatToStringBuffer(char* buffer, int32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same with a ready argument list; bad arguments give -1 without a message.
int32_t FormatStringV(char* buffer, int32_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Formats into a character array, bounded by the array's size.
template <size_t N>
__attribute__((format(printf, 2, 3))) int32_t FormatString(char (&buffer)[N], const char* format, ...)
{
    static_assert(N > 0 && N <= 0x7FFFFFFF);
    if (!format)
    {
        ReportError("FormatToStringBuffer(): format is 0!\n");
        return -1;
    }
    va_list args;
    va_start(args, format);
    int32_t count = FormatStringV(buffer, static_cast<int32_t>(N), format, args);
    va_end(args);
    return count;
}

// Copies at most destSize - 1 characters and always terminates; a longer source is cut
// and reported. A null pointer or a size below 1 copies nothing.
void strcpy_Safe(char* dest, const char* src, int32_t destSize);
// Copies at most n bytes (padding with zeros) and writes a zero at position n - 1.
void SafeStrNCopy(char* dest, const char* src, int32_t n);

// Lower- or upper-cases a text in place, byte by byte.
void StrLower(char* text);
void StrUpper(char* text);

// Compares at most n characters folding only A-Z: 0 when equal, 1 when the first
// differing character of b is greater than that of a, -1 when it is smaller.
int32_t StrNCmpNoCase(const char* a, const char* b, int32_t n);

// The path (at most 255 characters) without its extension, in a static buffer that the
// next call overwrites. The dot counts only after the last '\' and '/'.
const char* StripExtension(const char* path);
// Points just after the last '\' or '/' of the path, or at the path itself.
const char* GetFileNamePart(const char* path);
// Copies the text replacing blanks by '}' (encode) or '}' by blanks (decode), at most
// size - 1 characters, terminated.
void EncodeSpaces(const char* src, char* dest, int32_t size, bool encode);

// A name/value table ends with an entry whose name is null or empty.
struct SNameValue
{
    const char* m_pName;
    int32_t m_iValue;
};
// Case-insensitive search by name; false when the table is null or the name is absent.
bool LookupValueByName(const SNameValue* table, const char* name, int32_t& value);
// The name of the first entry with the value, or null.
const char* LookupNameByValue(const SNameValue* table, int32_t value);

// The reflected CRC-32 (polynomial 0xEDB88320, register starting at 0xFFFFFFFF) without
// the final inversion; a null pointer or a length below 1 gives 0.
uint32_t Crc32Raw(const void* bytes, int32_t length);

// A hash of length bytes of text, taken eight bytes at a time with bit 5 of every byte
// set: texts that differ only in the case of ASCII letters hash alike (as they compare
// alike without case), and a few other bytes fold together too, which only makes more
// texts share a hash. For the tables of names that are looked up ignoring case.
uint32_t CaseFoldedHash(const char* text, size_t length);

// Eight bytes with 'A'-'Z' turned to 'a'-'z' and every other byte as it was: a byte's high
// bit marks, of its low seven bits, at least 'A' and not above 'Z'.
inline uint64_t FoldCaseWord(uint64_t bytes)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t low = bytes & ~kHigh;
    const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
    return bytes | (atLeastA & ~aboveZ & ~bytes & kHigh) >> 2;
}
