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
