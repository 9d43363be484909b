// The scene library's classes as the engine knows them: their registration at start-up in
// the order the engine expects, the traversal functions installed in the common traversal's
// default list, and the traversals of the nodes that reach into the render layer
// (procedural geometry and its builder, movies).
#pragma once
#include "gap/SgTraversal.h"

class CProcGeometryBuilder;

namespace Tolan::SceneLib
{
// Registers the nine classes scene files hold: igFakePointLightPool, igColorAttrPool,
// igMaterialAttrPool, igProcGeometry, tolanFakePointLighter, tolanMovieNode,
// tolanSorterSwitcher, tolanShaderFx and tolanZipFile, in that order.
void RegisterSceneLibTypes();
// Installs the seven node traversals in the common traversal's default list, through a
// traversal made for the purpose in the pool and released after.
void InstallSceneLibTraversals(Gap::Core::igMemoryPool* pool);
// Registers the meta-enum "EShaderFxID".
void RegisterSceneLibEnums();

// The builder procedural geometry nodes write into (the playfield being drawn sets it;
// null: procedural geometry is not drawn).
void SetProcGeometryBuilder(CProcGeometryBuilder* builder);
CProcGeometryBuilder* GetProcGeometryBuilder();

int TraverseProcGeometry(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
// Visits the movie manager's scene of the node's movie in place of its children; nothing
// for a handle without a movie.
int TraverseMovieNode(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
} // namespace Tolan::SceneLib
