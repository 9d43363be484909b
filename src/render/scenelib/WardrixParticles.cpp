// The reflected particle array and particle attribute of the scene library.
#include "render/scenelib/WardrixParticles.h"

#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
using Gap::Core::kFieldNotStored;

namespace
{
// What the array's two unstored references point at: the display's vertex arrays and
// visual contexts, which are no reflected classes. Described here and never registered,
// so no scene file can name them.
Gap::Core::igMetaObject g_vertexArrayRef("igVertexArray", nullptr, sizeof(Gap::Display::igVertexArray), nullptr,
                                         Gap::Core::igDeferRegistration{});
// The null parent and null factory leave a name and a size: a reference field can point at this
// description, but it gives no way to create an object.
Gap::Core::igMetaObject g_contextRef("igVisualContext", nullptr, sizeof(Gap::Display::igVisualContext), nullptr,
                                     Gap::Core::igDeferRegistration{});
} // namespace

// The fields are not given here; getClassMeta() supplies them on its first call.
Gap::Core::igMetaObject igWardrixParticleArray::s_meta("igWardrixParticleArray",
                                                       &Gap::Gfx::igParticleArrayCommon::s_meta,
                                                       sizeof(igWardrixParticleArray),
                                                       Gap::Core::igCreateMetaInstance<igWardrixParticleArray>,
                                                       Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* igWardrixParticleArray::getClassMeta()
{
    using T = igWardrixParticleArray;
    using namespace Gap::Core;
    // Built on the first call and kept, as the list is a function-local static. The first two
    // entries are bound to smart-pointer members, while "_modelviewMatrix" has no member in this
    // class and is described by name and kind alone.
    static const igMetaField list[] = {
        fields::Ref<T, &T::m_internalVertexArray>("_internalVertexArray", &g_vertexArrayRef, kFieldNotStored),
        fields::Ref<T, &T::m_context>("_context", &g_contextRef, kFieldNotStored),
        fields::Field("_modelviewMatrix", kFieldRawRef, kFieldNotStored),
    };
    return fields::RegisterOnce(s_meta, list);
}

igWardrixParticleArray* CreateWardrixParticleArray(Gap::Core::igMemoryPool* pool)
{
    // The static cast holds because the factory given to s_meta creates this very class; the two
    // must change together.
    return static_cast<igWardrixParticleArray*>(igWardrixParticleArray::getClassMeta()->create(pool));
}

Gap::Core::igMetaObject igWardrixParticleAttr::s_meta("igWardrixParticleAttr", &Gap::Sg::igDrawableAttr::s_meta,
                                                      sizeof(igWardrixParticleAttr),
                                                      Gap::Core::igCreateMetaInstance<igWardrixParticleAttr>,
                                                      Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* igWardrixParticleAttr::getClassMeta()
{
    using T = igWardrixParticleAttr;
    using namespace Gap::Core;
    // Filling this list calls the array's getClassMeta(), so the array class is registered before
    // the attribute that refers to it. The array's list must not refer back here in the same way:
    // entering a static's initialization again while it runs is undefined.
    static const igMetaField list[] = {
        fields::Number<T, &T::m_bUseCurrentTime>("_bUseCurrentTime", kFieldBool),
        fields::Ref<T, &T::m_particleArray>("_particleArray", igWardrixParticleArray::getClassMeta()),
        fields::Number<T, &T::m_uParticleNum>("_particleNum", kFieldUnsignedInt),
        fields::Number<T, &T::m_uParticleOffset>("_particleOffset", kFieldUnsignedInt),
        fields::Long<T, &T::m_iStartTime>("_startTime", -1, kFieldNotStored),
        fields::Float<T, &T::m_fTime>("_time", 0.0f, kFieldNotStored),
        fields::Float<T, &T::m_fOffset>("_offset"),
    };
    return fields::RegisterOnce(s_meta, list);
}

igWardrixParticleAttr* CreateWardrixParticleAttr(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igWardrixParticleAttr*>(igWardrixParticleAttr::getClassMeta()->create(pool));
}

void igWardrixParticleAttr::restartTime()
{
    // 0 is not the -1 that a new attribute starts with, so the two states stay distinct.
    m_iStartTime = 0;
    // The array is optional, and without one just the attribute's own start time changes.
    // igWardrixParticleArray's restartTime() is empty, so the call has an effect only for a
    // derived class that overrides it.
    if (m_particleArray) m_particleArray->restartTime();
}
} // namespace Tolan::SceneLib
