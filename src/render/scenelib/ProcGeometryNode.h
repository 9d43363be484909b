// The scene library's procedural geometry node: a geometry leaf whose generators
// ("_mPGGs", held without a reference) write its geometry each time it is drawn, lit or
// not ("_mIsLit"), with its strips stitched or not ("_autoStitch").
#pragma once
#include "gap/Geometry.h"

namespace Tolan::SceneLib
{
class igProcGeometry : public Gap::Sg::igGeometry
{
  public:
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }

    // Made with the node, in its pool; null only when that pool was full.
    Gap::igSmartPointer<Gap::Core::igRawRefList> m_generators;
    bool m_bIsLit = false;
    bool m_bAutoStitch = false;
};

// A new node made in the pool with its empty generator list (no reference held on the
// node), or null.
igProcGeometry* CreateProcGeometryNode(Gap::Core::igMemoryPool* pool);
} // namespace Tolan::SceneLib
