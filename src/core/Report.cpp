// The error sink and the four-buffer scratch ring.
#include "core/Report.h"

#include <cstdio>

namespace
{
// Messages are formatted into one of four static buffers taken in turn, and ReportError passes the
// resulting text to the installed sink, or drops it when there is none.
char g_ring[4][1024];
unsigned g_ringIndex = 0;
core::ErrorSinkFn g_sink = nullptr;
} // namespace

void core::SetErrorSink(ErrorSinkFn sink) { g_sink = sink; }

const char* FormatToTempBufferV(const char* format, va_list args)
{
    // The mask wraps index 3 back to 0.
    g_ringIndex = (g_ringIndex + 1) & 3;
    char* buffer = g_ring[g_ringIndex];
    // Leaves an empty text, not an old message, when the format is null.
    buffer[0] = 0;
    if (format)
        vsnprintf(buffer, sizeof(g_ring[0]), format, args);
    return buffer;
}

const char* FormatToTempBuffer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatToTempBufferV(format, args);
    va_end(args);
    return text;
}

void ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatToTempBufferV(format, args);
    va_end(args);
    if (g_sink)
        g_sink(text);
}
