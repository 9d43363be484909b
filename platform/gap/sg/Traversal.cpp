// Reflected traversal types.
#include "gap/Sg.h"

namespace Gap::Sg
{
Core::igMetaObject igTraversal::s_meta("igTraversal", nullptr, sizeof(igTraversal), nullptr);
Core::igMetaObject igFrustCullTraversal::s_meta("igFrustCullTraversal", &igTraversal::s_meta,
                                                sizeof(igFrustCullTraversal),
                                                Core::igCreateMetaInstance<igFrustCullTraversal>);

igFrustCullTraversal* igFrustCullTraversal::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igFrustCullTraversal*>(s_meta.create(pool));
}
} // namespace Gap::Sg
