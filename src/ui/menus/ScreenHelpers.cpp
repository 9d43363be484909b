// Helpers of the concrete screens: placeholder filling and the online-client test.
#include "ui/menus/ScreenHelpers.h"

#include <cstdio>
#include <cstring>

#include "online/session/NetPlayManager.h"

namespace
{
// Walks a format from data: plain characters and "%%" are copied into out (cut to its
// size); at any other "%" the conversion hook is asked, and it returns where the
// conversion ends (past its letter) after writing its value, or null to copy the "%" as
// it stands.
template <class Convert> void WalkFormat(char* out, int32_t size, const char* format, Convert convert)
{
    int32_t at = 0;
    const auto put = [&](const char* from, int32_t n) {
        for (int32_t i = 0; i < n && at < size - 1; ++i)
            out[at++] = from[i];
    };
    for (const char* p = format ? format : ""; *p; ++p)
    {
        if (p[0] != '%')
        {
            put(p, 1);
            continue;
        }
        if (p[1] == '%')
        {
            put(p, 1);
            ++p;
            continue;
        }
        const char* end = convert(p, put);
        if (end)
            p = end - 1;
        else
            put(p, 1);
    }
    out[at] = 0;
}
} // namespace

void FormatLocalized(char* out, int32_t size, const char* text, const char* const* values, int32_t count)
{
    if (!out || size < 1) return;
    int32_t next = 0;
    WalkFormat(out, size, text, [&](const char* p, const auto& put) -> const char* {
        const char kind = p[1];
        const bool placeholder = kind == 's' || kind == 'd' || kind == 'i' || kind == 'u';
        if (!placeholder || next >= count) return nullptr;
        const char* value = values && values[next] ? values[next] : "";
        ++next;
        put(value, int32_t(std::strlen(value)));
        return p + 2;
    });
}

SNumberText::SNumberText(int32_t value)
{
    std::snprintf(m_sz, sizeof(m_sz), "%d", int(value));
}

bool IsOnlineGameClient()
{
    const CNetPlayManager& net = GetNetPlayManager();
    return net.HasState(2) && !net.IsHost();
}

void FormatCounts(char* out, int32_t size, const char* format, const int32_t* values, int32_t count)
{
    if (!out || size < 1) return;
    int32_t next = 0;
    WalkFormat(out, size, format, [&](const char* p, const auto& put) -> const char* {
        // Flags and a width of at most two digits, then the conversion letter.
        const char* q = p + 1;
        bool zero = false, left = false;
        while (*q == '0' || *q == '-' || *q == '+' || *q == ' ')
        {
            zero = zero || *q == '0';
            left = left || *q == '-';
            ++q;
        }
        int32_t width = 0;
        for (int32_t digits = 0; *q >= '0' && *q <= '9' && digits < 2; ++q, ++digits)
            width = width * 10 + (*q - '0');
        if (!(*q == 'd' || *q == 'i' || *q == 'u') || next >= count || !values) return nullptr;
        char piece[40];
        const int32_t value = values[next++];
        if (left)
            std::snprintf(piece, sizeof(piece), "%-*d", int(width), int(value));
        else if (zero)
            std::snprintf(piece, sizeof(piece), "%0*d", int(width), int(value));
        else
            std::snprintf(piece, sizeof(piece), "%*d", int(width), int(value));
        put(piece, int32_t(std::strlen(piece)));
        return q + 1;
    });
}
