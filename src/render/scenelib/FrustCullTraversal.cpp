// The six-plane frustum-culling traversal.
#include "render/scenelib/FrustCullTraversal.h"

#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
using namespace Gap::Sg;

Gap::Core::igMetaObject tolanFrustCullTraversal::s_meta(
    "tolanFrustCullTraversal", &igCommonTraversal::s_meta, sizeof(tolanFrustCullTraversal),
    Gap::Core::igCreateMetaInstance<tolanFrustCullTraversal>, Gap::Core::igDeferRegistration{});

namespace
{
// Every node class takes the culling function.
class CFrustClassList : public igTraversalFunctionList
{
  protected:
    // Tests the whole node hierarchy with isOfType, so classes derived from igNode are culled too;
    // other classes keep the base choice.
    igTraversalFunction chooseFunction(const Gap::Core::igMetaObject* meta) const override
    {
        if (meta->isOfType(&igNode::s_meta)) return tolanFrustCullTraversal::CullFunction;
        return igTraversalFunctionList::chooseFunction(meta);
    }
};

// One list shared by the traversals of this class. The extra reference is never released, so the
// list outlives them all.
igTraversalFunctionList* ClassList()
{
    static CFrustClassList* s_list = []
    {
        auto* list = new CFrustClassList;
        list->addRef();
        return list;
    }();
    return s_list;
}

// Looks the function up in the default list and not in the traversal's own, where the same node
// would lead back to CullFunction without end. A class with no function is passed over.
int RunDefault(igCommonTraversal* traversal, igNode* node)
{
    igTraversalFunction function = igCommonTraversal::getDefaultFunctionList()->getFunction(node->getMeta());
    return function ? function(traversal, node) : kTraverseContinue;
}
} // namespace

const Gap::Core::igMetaObject* tolanFrustCullTraversal::getClassMeta()
{
    return fields::RegisterOnce(s_meta);
}

void tolanFrustCullTraversal::postConstructHook()
{
    setFunctionList(ClassList());
}

// Copies the plane and switches it on in the base mask: index 2 sets bit 4, and all six planes
// give 63. Setting a plane again replaces its values.
bool tolanFrustCullTraversal::setPlane(int index, const float plane[4])
{
    if (index < 0 || index >= kPlaneCount || !plane) return false;
    for (int k = 0; k < 4; ++k)
        m_planes[index][k] = plane[k];
    m_masks[0] |= 1u << index;
    return true;
}

int tolanFrustCullTraversal::CullFunction(igCommonTraversal* traversal, igNode* node)
{
    if (!traversal->isOfType(&s_meta)) return RunDefault(traversal, node);
    return static_cast<tolanFrustCullTraversal*>(traversal)->runCulled(node);
}

// Tests the node's box against the planes still in the mask, then visits the node with the reduced
// mask stored one level deeper. A node without a box is never rejected and passes its parent's
// mask on.
int tolanFrustCullTraversal::runCulled(igNode* node)
{
    uint32_t mask = getCurrentMask();
    const Gap::Math::igAABox* box = node->getBound();
    bool outside = false;
    for (int i = 0; box && i < kPlaneCount && mask && !outside; ++i)
    {
        const uint32_t bit = 1u << i;
        if (!(mask & bit)) continue;
        // Moving the plane into the box's space once is cheaper than moving the box's corners into
        // the plane's.
        const Gap::Math::igMatrix44f& mv = getModelViewMatrix();
        float local[4];
        for (int r = 0; r < 4; ++r)
            local[r] = mv.m[r][0] * m_planes[i][0] + mv.m[r][1] * m_planes[i][1] +
                       mv.m[r][2] * m_planes[i][2] + mv.m[r][3] * m_planes[i][3];
        const float lo[3] = {box->_min.x, box->_min.y, box->_min.z},
                    hi[3] = {box->_max.x, box->_max.y, box->_max.z};
        // The two corners furthest along and against the plane's normal decide the case. For the
        // plane (1, 0, 0, -5) and an unchanged matrix, a box with x from 2 to 4 has a far value of
        // -1 and is outside; from 6 to 8 its near value is 1 and the plane is dropped; from 4 to 6
        // the plane stays.
        float farValue = local[3], nearValue = local[3];
        for (int k = 0; k < 3; ++k)
        {
            farValue += local[k] * (local[k] > 0.0f ? hi[k] : lo[k]);
            nearValue += local[k] * (local[k] > 0.0f ? lo[k] : hi[k]);
        }
        if (farValue < 0.0f)
            outside = true;
        else if (nearValue > 0.0f)
            mask &= ~bit;
    }
    if (outside) return kTraverseContinue;
    ++m_cullDepth;
    // Past the last slot nothing is stored and getCurrentMask answers the deepest mask kept, which
    // at worst repeats tests already passed.
    if (m_cullDepth < uint32_t(kStackDepth)) m_masks[m_cullDepth] = mask;
    int result;
    if (mask)
    {
        // Partly inside: a group's or attribute set's children are culled in turn.
        auto* set = node->isOfType(&igAttrSet::s_meta) ? static_cast<igAttrSet*>(node) : nullptr;
        if (set || node->getMeta() == &igGroup::s_meta)
        {
            const int pushed = set ? pushAttrs(set) : 0;
            result = traverseChildren(static_cast<igGroup*>(node));
            popAttrs(pushed);
        }
        else
            result = RunDefault(this, node);
    }
    else
    {
        // Without the culling list the subtree runs untested. The list must be put back, or the
        // siblings that follow would not be culled.
        igTraversalFunctionList* culling = getFunctionList();
        setFunctionList(nullptr);
        result = RunDefault(this, node);
        setFunctionList(culling);
    }
    if (m_cullDepth > 0) --m_cullDepth;
    // Only an abort is passed up; other results become a plain continue.
    return result == kTraverseAbort ? kTraverseAbort : kTraverseContinue;
}

tolanFrustCullTraversal* CreateFrustCullTraversal(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanFrustCullTraversal*>(tolanFrustCullTraversal::getClassMeta()->create(pool));
}

void SetFrustumPlane(tolanFrustCullTraversal* traversal, int index, const float plane[4])
{
    if (traversal) traversal->setPlane(index, plane);
}
} // namespace Tolan::SceneLib
