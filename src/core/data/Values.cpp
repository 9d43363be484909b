// The named tuning values: loading, lookups by name or index, number fields, and the
// highlighting of references in descriptive text.
#include "core/data/Values.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace
{
const char* const kNames[CValues::kCount] = {"DMGS2", "DMGS3", "DMGS4",   "K2",
                                             "K3",    "K10",   "M_HLTH1", "M_HLTH99"};
constexpr int32_t kNameCompareLimit = 256;
constexpr int kReferenceLimit = 31;

bool IsAlphaNumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A number read from data: unread, unset or not finite gives 0.
float Sane(float value, bool read)
{
    return read && value >= -1e29f && std::isfinite(value) ? value : 0.0f;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What the scan format's white space skips.
bool IsScanSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A plain decimal number at p: an optional '-', then digits with at most one '.', at
// least one digit, ended by white space or the end of the text. Its end and its value,
// the one "%f" reads; null for any other form (exponents, hex, inf, nan, a sign '+',
// other characters), which the scan itself reads.
const char* ReadPlainNumber(const char* p, float& value)
{
    const char* s = p + (*p == '-');
    uint64_t mantissa = 0;
    int32_t digits = 0, fraction = 0;
    bool exact = true;
    for (bool point = false;; ++s)
    {
        if (IsDigit(*s))
        {
            ++digits;
            fraction += point;
            if (mantissa <= (UINT64_MAX - 9) / 10)
                mantissa = mantissa * 10 + uint64_t(*s - '0');
            else
                exact = false;
        }
        else if (*s == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0 || (*s && !IsScanSpace(*s))) return nullptr;
    // A mantissa below 2^24 and a power of ten up to 10^10 are both exact in a float, so
    // their one division rounds as the full conversion does; anything larger is converted.
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    if (exact && mantissa <= (uint64_t(1) << 24) && fraction <= 10)
    {
        const float magnitude = float(mantissa) / kPowers[fraction];
        value = *p == '-' ? -magnitude : magnitude;
    }
    else
        value = strtof(p, nullptr);
    return s;
}

// The numbers of "%f %f" (two) or "%f" (one, given as both) when the text is made of plain
// numbers; -1 when the scan must read it.
int ReadPlainPair(const char* text, bool pair, float& first, float& second)
{
    const char* end = ReadPlainNumber(text, first);
    if (!end) return -1;
    if (!pair)
    {
        second = first;
        return 2;
    }
    while (IsScanSpace(*end))
        ++end;
    if (!*end) return 1;
    return ReadPlainNumber(end, second) ? 2 : -1;
}
} // namespace

void CValues::Load()
{
    XmlbDocument document;
    if (!document.Load("data/values.xmlb", true, kPoolGame, false) || !document.GetRoot("values"))
    {
        document.Release();
        return;
    }
    for (int32_t i = 0; i < kCount; ++i)
        m_afMin[i] = m_afMax[i] = kUnset;
    XmlbIterator root;
    root.InitRoot(document, "values");
    XmlbIterator value;
    for (value.InitFirstChild(root, "value"); value.IsValid(); value.Next())
    {
        const char* name = value.GetString("name", "");
        if (!name[0]) continue;
        for (int32_t i = 0; i < kCount; ++i)
        {
            if (StrNCmpNoCase(name, kNames[i], kNameCompareLimit) != 0) continue;
            m_afMin[i] = value.GetFloat("min", 0.0f);
            m_afMax[i] = value.GetFloat("max", m_afMin[i]);
        }
    }
    for (int32_t i = 0; i < kCount; ++i)
    {
        m_afMin[i] = Sane(m_afMin[i], true);
        m_afMax[i] = Sane(m_afMax[i], true);
    }
    document.Release();
}

float CValues::GetByIndex(int32_t index, float* outMax)
{
    if (outMax) *outMax = 0.0f;
    if (index < 0 || index >= kCount) return 0.0f;
    if (outMax) *outMax = m_afMax[index];
    return m_afMin[index];
}

int32_t CValues::FindIndex(const char* name)
{
    for (int32_t i = 0; i < kCount; ++i)
        if (name && StrNCmpNoCase(name, kNames[i], kNameCompareLimit) == 0) return i;
    return kCount;
}

float CValues::GetByName(const char* text, float* outMax)
{
    if (outMax) *outMax = 0.0f;
    if (!text) return 0.0f;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
           *text == '\f' || static_cast<unsigned char>(*text) == 0xA0)
        ++text;
    if (!*text) return 0.0f;
    if (!(*text >= '0' && *text <= '9') && *text != '-' && *text != '.')
        return GetByIndex(FindIndex(text), outMax);
    float first = 0.0f;
    float second = 0.0f;
    const bool pair = strchr(text, ' ') != nullptr;
    int read = ReadPlainPair(text, pair, first, second);
    if (read < 0)
    {
        first = second = 0.0f;
        if (pair)
            read = sscanf(text, "%f %f", &first, &second);
        else
        {
            read = sscanf(text, "%f", &first) == 1 ? 2 : 0;
            second = first;
        }
    }
    first = Sane(first, read >= 1);
    second = Sane(second, read >= 2);
    if (outMax) *outMax = second;
    return first;
}

int32_t CValues::FormatText(const char* source, char* destination, int32_t size)
{
    if (!source || !destination || size < 1) return 0;
    int32_t length = 0;
    // Appends one character unless only the terminator's byte is left.
    auto put = [&](char c)
    {
        if (length + 1 >= size) return false;
        destination[length++] = c;
        return true;
    };
    for (const char* p = source; *p;)
    {
        if (*p != '^')
        {
            if (!put(*p++)) break;
            continue;
        }
        ++p;
        char reference[kReferenceLimit + 1];
        int taken = 0;
        while (taken < kReferenceLimit)
        {
            if (IsAlphaNumeric(*p) || (*p == '.' && taken < kReferenceLimit - 1 && IsAlphaNumeric(p[1])))
                reference[taken++] = *p++;
            else
                break;
        }
        reference[taken] = 0;
        if (!taken) continue;
        char marked[kReferenceLimit + 8];
        FormatString(marked, "~03%s~~", reference);
        bool full = false;
        for (const char* m = marked; *m && !full; ++m)
            full = !put(*m);
        if (full) break;
    }
    destination[length] = 0;
    return length;
}

CValues& GetValues()
{
    static CValues values;
    return values;
}
