// Scene traversals made in game memory pools.
#include "collision/EnginePools.h"

#include "core/Memory.h"

Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>&
CreateFrustCullTraversalInPool(Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>& out, uint32_t id)
{
    return CreateInGamePool(out, id, Gap::Sg::igFrustCullTraversal::instantiateFromPool);
}

Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>&
CreateOmniShadowMapTraversalInPool(Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>& out, uint32_t id)
{
    return CreateInGamePool(out, id, Tolan::SceneLib::CreateOmniShadowMapTraversal);
}
