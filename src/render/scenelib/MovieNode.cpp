// The reflected movie node type.
#include "render/scenelib/MovieNode.h"

#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject tolanMovieNode::s_meta("tolanMovieNode", &Gap::Sg::igGroup::s_meta,
                                               sizeof(tolanMovieNode),
                                               Gap::Core::igCreateMetaInstance<tolanMovieNode>,
                                               Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* tolanMovieNode::getClassMeta()
{
    using T = tolanMovieNode;
    // The default of -1 agrees with the member's initialiser, so a node shows no movie until a
    // handle is set, whichever of the two was applied last.
    static const Gap::Core::igMetaField list[] = {
        fields::Number<T, &T::m_iMovieHandle>("_mMovieHandle", Gap::Core::kFieldInt32, -1),
    };
    return fields::RegisterOnce(s_meta, list);
}

// Goes through getClassMeta so that the class and its field are registered before the first node
// is made.
tolanMovieNode* CreateMovieNode(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanMovieNode*>(tolanMovieNode::getClassMeta()->create(pool));
}
} // namespace Tolan::SceneLib
