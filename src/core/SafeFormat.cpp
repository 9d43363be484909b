// Checked formatting of data texts.
#include "core/SafeFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// The conversion letter of the conversion starting after '%', or 0 when it is not
// one this checker accepts (flags, width, precision and the length modifiers h, l, ll).
char ConversionAt(const char*& p)
{
    while (*p && strchr("-+ #0", *p))
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    while (*p == 'h' || *p == 'l')
        ++p;
    char c = *p;
    if (c && strchr("diuxXcsfFeEgG", c))
    {
        ++p;
        return c == 'i' ? 'd' : c;
    }
    return 0;
}
} // namespace

bool FormatHasPlaceholders(const char* format, const char* expected)
{
    if (!format || !expected)
        return false;
    const char* want = expected;
    for (const char* p = format; *p;)
    {
        if (*p++ != '%')
            continue;
        if (*p == '%')
        {
            ++p;
            continue;
        }
        char c = ConversionAt(p);
        // Letters that stand for the same argument kind count as one.
        auto kind = [](char k) -> char {
            if (strchr("duxXc", k))
                return 'd';
            if (strchr("fFeEgG", k))
                return 'f';
            return k;
        };
        if (!c || !*want || kind(c) != kind(*want))
            return false;
        ++want;
    }
    return *want == 0;
}

int32_t FormatDataText(char* buffer, int32_t size, const char* format, const char* expected, ...)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    if (!format)
        return 0;
    if (!FormatHasPlaceholders(format, expected))
    {
        snprintf(buffer, size_t(size), "%s", format);
        return int32_t(strlen(buffer));
    }
    va_list args;
    va_start(args, expected);
    vsnprintf(buffer, size_t(size), format, args);
    va_end(args);
    return int32_t(strlen(buffer));
}
