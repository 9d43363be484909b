// Registration of the scene library's classes, the default traversal functions of its
// nodes, and the traversals of procedural geometry and movie nodes.
#include "render/SceneLibTypes.h"

#include "render/CulledProcGeometry.h"
#include "render/MovieManager.h"
#include "render/ProcGeometry.h"
#include "render/ProcGeometryBuilder.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/FakePointLights.h"
#include "render/scenelib/MovieNode.h"
#include "render/scenelib/ProcGeometryNode.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/SorterSwitcher.h"
#include "render/scenelib/ZipFile.h"

namespace Tolan::SceneLib
{
namespace
{
// A plain pointer that owns nothing: whoever sets a builder must replace it or set null before the
// builder is destroyed, since TraverseProcGeometry uses it without any other check than null.
CProcGeometryBuilder* g_pBuilder = nullptr;
}

void RegisterSceneLibTypes()
{
    // The getClassMeta calls are made for the registration alone and their results are dropped.
    // The order of the calls is the registration order, so a new class must not be slipped in
    // between without knowing that the order may change.
    igFakePointLightPool::getClassMeta();
    igColorAttrPool::getClassMeta();
    igMaterialAttrPool::getClassMeta();
    igProcGeometry::getClassMeta();
    tolanFakePointLighter::getClassMeta();
    tolanMovieNode::getClassMeta();
    tolanSorterSwitcher::getClassMeta();
    tolanShaderFx::getClassMeta();
    tolanZipFile::getClassMeta();
}

void RegisterSceneLibEnums()
{
    GetShaderFxIDMetaEnum();
}

void InstallSceneLibTraversals(Gap::Core::igMemoryPool* pool)
{
    // The functions go into the default list, which every common traversal shares; a
    // class is known by its meta object here, which registers nothing.
    Gap::igSmartPointer<Gap::Sg::igCommonTraversal> traversal =
        Gap::Sg::igCommonTraversal::instantiateFromPool(pool);
    // Without a traversal, or with one that has no list, the default list is taken directly, so
    // the functions below are still installed when the pool gives no object.
    Gap::Sg::igTraversalFunctionList* list =
        traversal ? traversal->getFunctionList() : Gap::Sg::igCommonTraversal::getDefaultFunctionList();
    if (!list) list = Gap::Sg::igCommonTraversal::getDefaultFunctionList();
    list->setFunction(&igFakePointLightPool::s_meta, TraverseFakePointLightPool);
    list->setFunction(&igProcGeometry::s_meta, TraverseProcGeometry);
    // The set of classes here differs from the registered one: tolanDataPumpDriver has a traversal
    // but is not registered by RegisterSceneLibTypes, while the two attribute pools and
    // tolanZipFile are registered and get no traversal here.
    list->setFunction(&tolanDataPumpDriver::s_meta, TraverseDataPumpDriver);
    list->setFunction(&tolanShaderFx::s_meta, TraverseShaderFx);
    list->setFunction(&tolanMovieNode::s_meta, TraverseMovieNode);
    list->setFunction(&tolanFakePointLighter::s_meta, TraverseFakePointLighter);
    list->setFunction(&tolanSorterSwitcher::s_meta, TraverseSorterSwitcher);
}

void SetProcGeometryBuilder(CProcGeometryBuilder* builder)
{
    g_pBuilder = builder;
}

CProcGeometryBuilder* GetProcGeometryBuilder()
{
    return g_pBuilder;
}

int TraverseProcGeometry(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node)
{
    // Without a builder, or with a node or traversal of another kind, the function returns before
    // anything is changed. The node's children are not visited from here either, yet the walk goes
    // on with the rest of the scene.
    if (!g_pBuilder || !node || !node->isOfType(&igProcGeometry::s_meta) || !traversal ||
        !traversal->isOfType(&Gap::Sg::igCommonTraversal::s_meta))
        return Gap::Sg::kTraverseContinue;
    auto* geometry = static_cast<igProcGeometry*>(node);
    Gap::Core::igRawRefList* generators = geometry->m_generators.get();
    // With no generators the attributes of an earlier traversal stay in the node, but they are not
    // recorded, so nothing is drawn from them.
    if (!generators || generators->getCount() == 0) return Gap::Sg::kTraverseContinue;
    // The node's own geometry attributes are what the builder fills.
    geometry->getAttributes().clear();
    // The geometry is generated anew on each traversal: the old attributes are cleared first,
    // otherwise the output of each frame would be added to that of the one before.
    CProcGeometryBuilder& builder = *g_pBuilder;
    const bool lit = geometry->m_bIsLit;
    builder.SetOutput(&geometry->getAttributes(), lit);
    // Auto-stitching is set on the writer that the node will use, the lit one or the plain one,
    // and again for each node, because the builder is shared and would keep the previous node's
    // setting.
    if (lit)
        builder.Lit().SetAutoStitch(geometry->m_bAutoStitch);
    else
        builder.SetAutoStitch(geometry->m_bAutoStitch);
    // The traversal time is in nanoseconds and is scaled as a double before it is narrowed:
    // 2500000000 gives 2.5 seconds.
    const float seconds = float(double(traversal->getTime()) * 1e-9);
    const Gap::Math::igMatrix44f& view = traversal->getViewMatrix();
    // Null entries are skipped, but the cast is unchecked: the list must hold nothing but
    // IProcGeometryGenerator objects. All generators of a node write into the same output, in list
    // order.
    for (int i = 0; i < generators->getCount(); ++i)
        if (auto* generator = static_cast<IProcGeometryGenerator*>(generators->get(i)))
            GenerateRecorded(*generator, builder, geometry, seconds, &view, geometry->m_bIsLit);
    // The output is finished before the attributes are counted and recorded below, so both loops
    // see the final list.
    builder.FinishOutput();
    int32_t vertices = 0;
    for (int i = 0; i < geometry->getAttributes().getCount(); ++i)
        if (const Gap::Sg::igAttr* attr = geometry->getAttributes().get(i);
            attr && attr->isOfType(&Gap::Sg::igGeometryAttr2::s_meta))
            vertices += static_cast<const Gap::Sg::igGeometryAttr2*>(attr)->getCount();
    NoteCulledProcGeometry(geometry, static_cast<IProcGeometryGenerator*>(generators->get(0)),
                           generators->getCount(), lit, geometry->getAttributes().getCount(), vertices);
    // Drawn as the node's attribute set with the filled geometry attributes as its drawables.
    const int pushed = traversal->pushAttrs(geometry);
    // The drawables are recorded between pushAttrs and popAttrs so that they are drawn with the
    // node's own state. The children are traversed under that state too, and popAttrs takes the
    // count that pushAttrs returned.
    for (int i = 0; i < geometry->getAttributes().getCount(); ++i)
        traversal->recordDrawable(geometry->getAttributes().get(i));
    const int result = traversal->traverseChildren(geometry);
    traversal->popAttrs(pushed);
    // An abort from the children is passed up to stop the whole traversal; any other result
    // becomes a plain continue.
    return result == Gap::Sg::kTraverseAbort ? result : Gap::Sg::kTraverseContinue;
}

int TraverseMovieNode(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node)
{
    // The cast is unchecked: the function is installed under the meta object of tolanMovieNode and
    // must be called with such a node only.
    auto* movie = static_cast<tolanMovieNode*>(node);
    Gap::Sg::igNode* scene = GetMovieManager().GetMovieSceneGraph(movie->m_iMovieHandle);
    return scene ? traversal->visitNode(scene) : Gap::Sg::kTraverseContinue;
}
} // namespace Tolan::SceneLib
