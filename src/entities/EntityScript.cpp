// The installed script interface for entity code and its null stand-in.
#include "entities/EntityScript.h"

namespace
{
IEntityScript g_nullScript;
IEntityScript* g_pScript = &g_nullScript;
} // namespace

IEntityScript* GetEntityScript()
{
    return g_pScript;
}

void SetEntityScript(IEntityScript* script)
{
    g_pScript = script ? script : &g_nullScript;
}
