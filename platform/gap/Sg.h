// The engine layer's scene-graph traversals: the base traversal, the common traversal
// through which node types register their callbacks, and the frustum-culling traversal.
// They are reflected types, created in a memory pool through their meta objects.
#pragma once
#include "gap/Core.h"
#include "gap/Math.h"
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

// A named marker node of a model's scene: a transform in model space that game code looks
// up by name (where a user stands, where a hand grabs). Fields: "_mName" (bytes, at most
// 31, no terminator needed) and "_mMatrix" (16 little-endian floats, row-major).
class igMarkerNode : public Core::igObject
{
  public:
    static constexpr uint32_t kMaxName = 31;
    static Core::igMetaObject s_meta;
    char m_name[kMaxName + 1] = {};
    Math::igMatrix44f m_transform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};
} // namespace Gap::Sg
