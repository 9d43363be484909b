// The named tuning values: loading, lookups by name or index, number fields, and the
// highlighting of references in descriptive text.
#include "core/data/Values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Memory.h"
#include "core/PlainDecimal.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace
{
// Holds a minimum and a maximum for each listed name and turns data text into number ranges. A
// name's place in this list is its index into m_afMin and m_afMax, which Load fills and GetByIndex
// reads. GetByName takes either literal numbers or a name, which it resolves through FindIndex.
// FormatText stands apart: it marks references in a text and looks no value up.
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
    // NaN fails the comparison and infinity the finite test; finite numbers below -1e29 also give
    // 0.
    return read && value >= -1e29f && std::isfinite(value) ? value : 0.0f;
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
    // Reset only once the document is open, so a failed load keeps the earlier numbers.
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
            // The maximum falls back to the minimum just read: an element with only a "min" of 3
            // gives 3 and 3. A later element of the same name overwrites both.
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
    // FindIndex gives kCount for an unknown name, which ends here with 0 for both numbers.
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
    // Only a digit, '-' or '.' starts a number; "+5" is looked up as a name and gives 0.
    if (!(*text >= '0' && *text <= '9') && *text != '-' && *text != '.')
        return GetByIndex(FindIndex(text), outMax);
    float first = 0.0f;
    float second = 0.0f;
    int read;
    // One or two plain decimals, the usual values, are read as the scan below reads them.
    const char* end = nullptr;
    if (ParsePlainDecimal(text, first, &end))
    {
        const char* next = end;
        while (*next == ' ' || (*next >= '\t' && *next <= '\r'))
            ++next;
        // "5" gives 5 for both numbers, and "5 10" gives 5 and 10. In "5x 10" no white space
        // follows the first number directly, so the text is left to the scan.
        const bool single = !strchr(end, ' ');
        if (single || (next != end && ParsePlainDecimal(next, second)))
        {
            if (single) second = first;
            if (outMax) *outMax = Sane(second, true);
            return Sane(first, true);
        }
    }
    if (strchr(text, ' '))
        read = sscanf(text, "%f %f", &first, &second);
    else
    {
        // Counts one number read as two, so that the copy in second passes Sane below instead of
        // becoming 0.
        read = sscanf(text, "%f", &first) == 1 ? 2 : 0;
        second = first;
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
            // A dot joins a reference only when a letter or digit follows and both fit, so "^K2."
            // becomes "~03K2~~." with the full stop outside the mark.
            if (IsAlphaNumeric(*p) || (*p == '.' && taken < kReferenceLimit - 1 && IsAlphaNumeric(p[1])))
                reference[taken++] = *p++;
            else
                break;
        }
        reference[taken] = 0;
        // A '^' with no reference after it is dropped from the text.
        if (!taken) continue;
        char marked[kReferenceLimit + 8];
        FormatString(marked, "~03%s~~", reference);
        bool full = false;
        for (const char* m = marked; *m && !full; ++m)
            full = !put(*m);
        // Room may run out inside a mark; the text then ends there, cut but still terminated.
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
