// The reflected procedural geometry node type.
#include "render/scenelib/ProcGeometryNode.h"

#include "gap/Meta.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject igProcGeometry::s_meta("igProcGeometry", &Gap::Sg::igGeometry::s_meta,
                                               sizeof(igProcGeometry),
                                               Gap::Core::igCreateMetaInstance<igProcGeometry>);

igProcGeometry* CreateProcGeometryNode(Gap::Core::igMemoryPool* pool)
{
    auto* node = static_cast<igProcGeometry*>(igProcGeometry::s_meta.create(pool));
    if (node) node->m_generators = Gap::Core::igRawRefList::instantiateFromPool(pool);
    return node;
}
} // namespace Tolan::SceneLib
