// The pacing switch of the run.
#include "app/FramePacing.h"

namespace
{
bool g_pacingOn = true;
}

bool IsFramePacingOn()
{
    return g_pacingOn;
}

void SetFramePacingOn(bool on)
{
    g_pacingOn = on;
}
