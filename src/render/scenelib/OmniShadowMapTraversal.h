// The scene library's traversal that renders omni-light shadow maps, a reflected engine
// traversal type. Its rendering arrives with the scene renderer; here it can be made.
#pragma once
#include "gap/Sg.h"

namespace Tolan::SceneLib
{
class igOmniShadowMapTraversal : public Gap::Sg::igTraversal
{
  public:
    static Gap::Core::igMetaObject s_meta;
};

// A new traversal made in the pool through its meta object (one reference), or null.
igOmniShadowMapTraversal* CreateOmniShadowMapTraversal(Gap::Core::igMemoryPool* pool);
} // namespace Tolan::SceneLib
