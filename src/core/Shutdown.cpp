// Fixed table of shut-down callbacks, run in reverse order of registration.
#include "core/Shutdown.h"
#include "core/Report.h"

namespace
{
// Registered functions are stacked in a fixed array, and the shut-down run pops them until none is
// left.
constexpr int kMaxCallbacks = 32;
ShutdownCallbackFn g_callbacks[kMaxCallbacks];
int g_count = 0;
} // namespace

bool RegisterShutdownCallback(ShutdownCallbackFn callback)
{
    if (!callback)
        return false;
    if (g_count >= kMaxCallbacks)
    {
        ReportError("RegisterShutdownCallback(): all %d callbacks taken\n", kMaxCallbacks);
        return false;
    }
    g_callbacks[g_count++] = callback;
    return true;
}

void RunShutdownCallbacks()
{
    while (g_count > 0)
    {
        // The count drops before the call, so a callback registered by this one takes its slot and
        // runs next.
        ShutdownCallbackFn callback = g_callbacks[--g_count];
        callback();
    }
}
