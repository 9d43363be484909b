// The scene traversals that the render view makes in game memory pools (pool 7), created
// in the engine pool behind the game pool id, or the engine's default pool for an id
// without one. The out pointer takes the new object's one reference; empty on failure.
#pragma once
#include <cstdint>

#include "gap/Sg.h"
#include "render/scenelib/OmniShadowMapTraversal.h"

Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>&
CreateFrustCullTraversalInPool(Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal>& out, uint32_t id);
Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>&
CreateOmniShadowMapTraversalInPool(Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal>& out, uint32_t id);
