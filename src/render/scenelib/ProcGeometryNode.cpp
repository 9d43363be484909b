// The reflected procedural geometry node type.
#include "render/scenelib/ProcGeometryNode.h"

#include "gap/Meta.h"
#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
// Ties a geometry node class to the engine's reflection and makes its instances through the
// resulting meta object. CreateProcGeometryNode goes through getClassMeta, so the fields are
// registered before the first node made that way exists.
Gap::Core::igMetaObject igProcGeometry::s_meta("igProcGeometry", &Gap::Sg::igGeometry::s_meta,
                                               sizeof(igProcGeometry),
                                               Gap::Core::igCreateMetaInstance<igProcGeometry>,
                                               Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* igProcGeometry::getClassMeta()
{
    using T = igProcGeometry;
    static const Gap::Core::igMetaField list[] = {
        fields::Ref<T, &T::m_generators>("_mPGGs", &Gap::Core::igRawRefList::s_meta,
                                         Gap::Core::kFieldCreatedWithObject),
        fields::Number<T, &T::m_bIsLit>("_mIsLit", Gap::Core::kFieldBool),
        fields::Number<T, &T::m_bAutoStitch>("_autoStitch", Gap::Core::kFieldBool),
    };
    return fields::RegisterOnce(s_meta, list);
}

igProcGeometry* CreateProcGeometryNode(Gap::Core::igMemoryPool* pool)
{
    // The cast holds because the factory given to s_meta makes an igProcGeometry; a null from
    // create passes through as null.
    return static_cast<igProcGeometry*>(igProcGeometry::getClassMeta()->create(pool));
}
} // namespace Tolan::SceneLib
