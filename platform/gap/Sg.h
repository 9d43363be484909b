// The engine layer's scene-graph traversals: the base traversal, the common traversal
// through which node types register their callbacks, and the frustum-culling traversal.
// They are reflected types, created in a memory pool through their meta objects.
#pragma once
#include "gap/Core.h"
#include "gap/Meta.h"

namespace Gap::Sg
{
class igTraversal : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
};

class igCommonTraversal : public igTraversal
{
  public:
    static Core::igMetaObject s_meta;
    static igCommonTraversal* instantiateFromPool(Core::igMemoryPool* pool);
};

class igFrustCullTraversal : public igTraversal
{
  public:
    static Core::igMetaObject s_meta;
    static igFrustCullTraversal* instantiateFromPool(Core::igMemoryPool* pool);
};
} // namespace Gap::Sg
