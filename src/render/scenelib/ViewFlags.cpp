// The reflected view-flag attribute and the renderer's current view flags.
#include "render/scenelib/ViewFlags.h"

#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
namespace
{
// Keeps one word of current view flags for the whole program and a reflected attribute class that
// can write it. Applying an attribute copies its flags into that word, and the free getter and
// setter read and replace the same word. The last writer wins, whichever way it came.
uint32_t g_viewFlags = 0;
}

Gap::Core::igMetaObject igViewFlagAttr::s_meta("igViewFlagAttr", &Gap::Sg::igAttr::s_meta,
                                               sizeof(igViewFlagAttr),
                                               Gap::Core::igCreateMetaInstance<igViewFlagAttr>,
                                               Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* igViewFlagAttr::getClassMeta()
{
    using T = igViewFlagAttr;
    static const Gap::Core::igMetaField list[] = {
        fields::Number<T, &T::m_flags>("_flags", Gap::Core::kFieldUnsignedInt),
    };
    return fields::RegisterOnce(s_meta, list);
}

igViewFlagAttr* igViewFlagAttr::instantiateFromPool(Gap::Core::igMemoryPool* pool)
{
    // Going through getClassMeta() has the field list registered before the object is made.
    return static_cast<igViewFlagAttr*>(getClassMeta()->create(pool));
}

igViewFlagAttr* CreateViewFlagAttr(Gap::Core::igMemoryPool* pool)
{
    return igViewFlagAttr::instantiateFromPool(pool);
}

void igViewFlagAttr::apply(Gap::Display::igVisualContext*) const
{
    // Replaces the whole word: bits of an earlier attribute are neither merged in nor restored
    // later.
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
