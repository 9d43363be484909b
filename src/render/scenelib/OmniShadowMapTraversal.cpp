// The omni-light shadow-map traversal type.
#include "render/scenelib/OmniShadowMapTraversal.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject igOmniShadowMapTraversal::s_meta(
    "igOmniShadowMapTraversal", &Gap::Sg::igTraversal::s_meta, sizeof(igOmniShadowMapTraversal),
    Gap::Core::igCreateMetaInstance<igOmniShadowMapTraversal>);

igOmniShadowMapTraversal* CreateOmniShadowMapTraversal(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igOmniShadowMapTraversal*>(igOmniShadowMapTraversal::s_meta.create(pool));
}
} // namespace Tolan::SceneLib
