// The reflected view-flag attribute and the renderer's current view flags.
#include "render/scenelib/ViewFlags.h"

namespace Tolan::SceneLib
{
namespace
{
uint32_t g_viewFlags = 0;
}

Gap::Core::igMetaObject igViewFlagAttr::s_meta("igViewFlagAttr", &Gap::Sg::igAttr::s_meta,
                                               sizeof(igViewFlagAttr),
                                               Gap::Core::igCreateMetaInstance<igViewFlagAttr>);

igViewFlagAttr* igViewFlagAttr::instantiateFromPool(Gap::Core::igMemoryPool* pool)
{
    return Gap::Core::instantiateFromPool<igViewFlagAttr>(pool);
}

void igViewFlagAttr::apply(Gap::Display::igVisualContext*) const
{
    g_viewFlags = m_flags;
}

uint32_t GetCurrentViewFlags()
{
    return g_viewFlags;
}

void SetCurrentViewFlags(uint32_t flags)
{
    g_viewFlags = flags;
}
} // namespace Tolan::SceneLib
