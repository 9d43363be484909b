// Reflected traversal types.
#include "gap/Sg.h"

namespace Gap::Sg
{
Core::igMetaObject igTraversal::s_meta("igTraversal", nullptr, sizeof(igTraversal), nullptr);
Core::igMetaObject igCommonTraversal::s_meta("igCommonTraversal", &igTraversal::s_meta, sizeof(igCommonTraversal),
                                             Core::igCreateMetaInstance<igCommonTraversal>);
Core::igMetaObject igFrustCullTraversal::s_meta("igFrustCullTraversal", &igTraversal::s_meta,
                                                sizeof(igFrustCullTraversal),
                                                Core::igCreateMetaInstance<igFrustCullTraversal>);

igCommonTraversal* igCommonTraversal::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igCommonTraversal*>(s_meta.create(pool));
}

igFrustCullTraversal* igFrustCullTraversal::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igFrustCullTraversal*>(s_meta.create(pool));
}
} // namespace Gap::Sg
