// The reflected movie node type.
#include "render/scenelib/MovieNode.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject tolanMovieNode::s_meta("tolanMovieNode", &Gap::Sg::igGroup::s_meta,
                                               sizeof(tolanMovieNode),
                                               Gap::Core::igCreateMetaInstance<tolanMovieNode>);

tolanMovieNode* CreateMovieNode(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanMovieNode*>(tolanMovieNode::s_meta.create(pool));
}
} // namespace Tolan::SceneLib
