// The fixed-size trace of start-up and shut-down steps.
#include "app/ClientTrace.h"

namespace
{
constexpr int kMaxSteps = 160;
bool g_enabled = false;
const char* g_steps[kMaxSteps];
int g_count = 0;
} // namespace

void EnableClientTrace(bool on)
{
    g_enabled = on;
}
void ClearClientTrace()
{
    g_count = 0;
}
int GetClientTraceCount()
{
    return g_count;
}
const char* GetClientTraceStep(int index)
{
    return index >= 0 && index < g_count ? g_steps[index] : "";
}

void TraceClientStep(const char* name)
{
    // Only the pointer is kept, so a name must outlive the trace, as a string literal does. With
    // 160 steps recorded, further ones are dropped until the trace is cleared.
    if (g_enabled && g_count < kMaxSteps) g_steps[g_count++] = name;
}
