// The save system singleton.
#include "game/save/SaveLoad.h"

CSaveLoad2& GetSaveLoad()
{
    static CSaveLoad2 s_saveLoad;
    return s_saveLoad;
}
