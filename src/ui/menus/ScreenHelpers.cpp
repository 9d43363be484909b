// Helpers of the concrete screens: placeholder filling and the online-client test.
#include "ui/menus/ScreenHelpers.h"

#include <cstdio>
#include <cstring>

#include "online/session/NetPlayManager.h"

void FormatLocalized(char* out, int32_t size, const char* text, const char* const* values, int32_t count)
{
    if (!out || size < 1) return;
    int32_t at = 0;
    const auto put = [&](const char* from, int32_t n) {
        for (int32_t i = 0; i < n && at < size - 1; ++i)
            out[at++] = from[i];
    };
    int32_t next = 0;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        if (p[0] != '%')
        {
            put(p, 1);
            continue;
        }
        const char kind = p[1];
        if (kind == '%')
        {
            put(p, 1);
            ++p;
            continue;
        }
        const bool placeholder = kind == 's' || kind == 'd' || kind == 'i' || kind == 'u';
        if (placeholder && next < count)
        {
            const char* value = values && values[next] ? values[next] : "";
            ++next;
            put(value, int32_t(std::strlen(value)));
            ++p;
            continue;
        }
        put(p, 1);
    }
    out[at] = 0;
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
    int32_t at = 0;
    const auto put = [&](const char* from, int32_t n) {
        for (int32_t i = 0; i < n && at < size - 1; ++i)
            out[at++] = from[i];
    };
    int32_t next = 0;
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
        if ((*q == 'd' || *q == 'i' || *q == 'u') && next < count && values)
        {
            char piece[40];
            const int32_t value = values[next++];
            if (left)
                std::snprintf(piece, sizeof(piece), "%-*d", int(width), int(value));
            else if (zero)
                std::snprintf(piece, sizeof(piece), "%0*d", int(width), int(value));
            else
                std::snprintf(piece, sizeof(piece), "%*d", int(width), int(value));
            put(piece, int32_t(std::strlen(piece)));
            p = q;
            continue;
        }
        put(p, 1);
    }
    out[at] = 0;
}
