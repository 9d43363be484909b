// The ground-decal manager. No decal is made yet, so every handle is unknown.
#include "render/ShadowMgr.h"

void CShadowMgr::ClearDecalFlags(int32_t, uint32_t)
{
    // TODO(render): clear the bits of the decal once ground decals are drawn.
}

void CShadowMgr::SetDecalFlags(int32_t, uint32_t)
{
    // TODO(render): set the bits of the decal once ground decals are drawn.
}

CShadowMgr& GetShadowMgr()
{
    static CShadowMgr s_shadows;
    return s_shadows;
}
