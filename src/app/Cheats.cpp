// The cheats singleton.
#include "app/Cheats.h"

CCheats& GetCheats()
{
    static CCheats s_cheats;
    return s_cheats;
}
