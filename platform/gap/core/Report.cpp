// The engine's report output: formatted lines sent where the four switches say, and
// to a listener when one is attached.
#include "gap/Core.h"

#include <cstdarg>
#include <cstdio>

namespace Gap::Core
{
namespace
{
bool g_normalToStdout = true;
bool g_normalToDebugger = false;
bool g_errorToDebugger = false;
bool g_errorToStderr = true;
igReportListener g_listener = nullptr;
} // namespace

void igReportPrintf(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (g_normalToStdout)
        fputs(text, stdout);
    // There is no debugger channel on this platform; the debugger switches have no sink.
    if (g_listener)
        g_listener(text);
}

void igReportFlush()
{
    if (g_normalToStdout)
        fflush(stdout);
}

void igReportSetNormalToStdout(bool on) { g_normalToStdout = on; }
void igReportSetNormalToDebugger(bool on) { g_normalToDebugger = on; }
void igReportSetErrorToDebugger(bool on) { g_errorToDebugger = on; }
void igReportSetErrorToStderr(bool on) { g_errorToStderr = on; }
void igReportSetListener(igReportListener listener) { g_listener = listener; }
} // namespace Gap::Core
