// The scene library's movie node: a group that shows the picture of the movie whose
// handle (of the movie manager) it holds; -1 shows none.
#pragma once
#include <cstdint>

#include "gap/SgTraversal.h"

namespace Tolan::SceneLib
{
class tolanMovieNode : public Gap::Sg::igGroup
{
  public:
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    int32_t m_iMovieHandle = -1;
};

// A new node made in the pool (the default pool for null; no reference held), or null.
tolanMovieNode* CreateMovieNode(Gap::Core::igMemoryPool* pool);
} // namespace Tolan::SceneLib
