// The options singleton.
#include "game/options/Options.h"

COptions& GetOptions()
{
    static COptions s_options;
    return s_options;
}
