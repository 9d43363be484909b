// The scene library's movie node: a group that shows the picture of the movie whose
// handle (of the movie manager) it holds; 0 shows none.
#pragma once
#include <cstdint>

#include "gap/Sg.h"

namespace Tolan::SceneLib
{
class tolanMovieNode : public Gap::Sg::igGroup
{
  public:
    static Gap::Core::igMetaObject s_meta;
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    uint32_t m_uMovieHandle = 0;
};

// A new node made in the pool (the default pool for null; no reference held), or null.
tolanMovieNode* CreateMovieNode(Gap::Core::igMemoryPool* pool);
} // namespace Tolan::SceneLib
