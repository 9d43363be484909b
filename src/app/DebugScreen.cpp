// The debug overlay's accessor.
#include "app/DebugScreen.h"

IDebugScreen& GetDebugScreen()
{
    static CDebugScreen s_screen;
    return s_screen;
}
