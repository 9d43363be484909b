// The omni-light shadow-map traversal: per-view culling of the scene with view-flag
// attributes recorded before what each set of views sees.
#include "render/scenelib/OmniShadowMapTraversal.h"

#include "render/scenelib/MetaFields.h"
#include "render/scenelib/SorterSwitcher.h"

namespace Tolan::SceneLib
{
using Gap::Sg::igAttrSet;
using Gap::Sg::igCommonTraversal;
using Gap::Sg::igGroup;
using Gap::Sg::igNode;
using Gap::Sg::igTraversalFunction;
using Gap::Sg::igTraversalFunctionList;

Gap::Core::igMetaObject igOmniShadowMapTraversal::s_meta(
    "igOmniShadowMapTraversal", &igCommonTraversal::s_meta, sizeof(igOmniShadowMapTraversal),
    Gap::Core::igCreateMetaInstance<igOmniShadowMapTraversal>, Gap::Core::igDeferRegistration{});

namespace
{
// The planes of each view, shared by every traversal of the class (one runs at a time).
uint64_t g_viewTable[igOmniShadowMapTraversal::kMaxViews] = {};

// The class's list: attribute sets (exactly that class) take the culling attribute-set
// function, every other node class the culling node function.
class COmniClassList : public igTraversalFunctionList
{
  protected:
    // The exact comparison must come before isOfType, which would match igAttrSet as well. Classes
    // derived from igAttrSet fail it and take the node function.
    igTraversalFunction chooseFunction(const Gap::Core::igMetaObject* meta) const override
    {
        if (meta == &igAttrSet::s_meta) return igOmniShadowMapTraversal::CullAttrSetFunction;
        if (meta->isOfType(&igNode::s_meta)) return igOmniShadowMapTraversal::CullNodeFunction;
        return igTraversalFunctionList::chooseFunction(meta);
    }
};

// Attribute sets inside a wholly visible subtree: their attributes pushed around their
// children, nothing tested.
int PushAttrSetUnculled(igCommonTraversal* traversal, igNode* node)
{
    return traversal->pushAttrSet(static_cast<igAttrSet*>(node));
}

// The engine's own handling of the node's class.
int RunDefault(igCommonTraversal* traversal, igNode* node)
{
    // The default list is asked directly because the traversal's own list would lead back to the
    // culling function for the same node.
    igTraversalFunction function = igCommonTraversal::getDefaultFunctionList()->getFunction(node->getMeta());
    return function ? function(traversal, node) : Gap::Sg::kTraverseContinue;
}

// The node's axis-aligned bounding box in its parent's space, when it has one.
bool NodeBox(const igNode* node, float boxMin[3], float boxMax[3])
{
    const Gap::Math::igAABox* box = node ? node->getBound() : nullptr;
    if (!box) return false;
    boxMin[0] = box->_min.x;
    boxMin[1] = box->_min.y;
    boxMin[2] = box->_min.z;
    boxMax[0] = box->_max.x;
    boxMax[1] = box->_max.y;
    boxMax[2] = box->_max.z;
    return true;
}
} // namespace

igTraversalFunctionList* igOmniShadowMapTraversal::getClassFunctionList()
{
    // Made on first use and kept for the program's life.
    static COmniClassList* s_list = []
    {
        // The reference added here is never given up, so traversals that come and go can't free
        // the shared list.
        auto* list = new COmniClassList;
        list->addRef();
        return list;
    }();
    return s_list;
}

namespace
{
void SetNonCulling(Gap::Core::igObject* object, Gap::Core::igObject* list)
{
    static_cast<igOmniShadowMapTraversal*>(object)->setNonCullingList(
        static_cast<igTraversalFunctionList*>(list));
}
// Goes through setFlagAttr for its range check and reference counting, as the slots are raw
// pointers that the generic setter could not handle.
void SetFlagAttrAt(Gap::Core::igObject* object, int32_t index, Gap::Core::igObject* attr)
{
    static_cast<igOmniShadowMapTraversal*>(object)->setFlagAttr(index, static_cast<igViewFlagAttr*>(attr));
}
} // namespace

const Gap::Core::igMetaObject* igOmniShadowMapTraversal::getClassMeta()
{
    using namespace Gap::Core;
    static const igMetaField list[] = {
        []
        {
            igMetaField f = fields::Field("_commonTravFuncsWithAttrSetOverride", kFieldObjectRef,
                                          kFieldCreatedWithObject);
            f.m_setRef = &SetNonCulling;
            f.m_refMeta = &igTraversalFunctionList::s_meta;
            return f;
        }(),
        []
        {
            igMetaField f = fields::Field("_flagAttrs", kFieldObjectRefArray);
            f.m_setRefAt = &SetFlagAttrAt;
            f.m_refMeta = &igViewFlagAttr::s_meta;
            f.m_arraySize = kFlagAttrCount;
            return f;
        }(),
    };
    // The field list refers to this class, so it is registered before the traversal's own.
    igViewFlagAttr::getClassMeta();
    return fields::RegisterOnce(s_meta, list);
}

void igOmniShadowMapTraversal::postConstructHook()
{
    makeFlagAttrs();
}

// Each filled slot owns one reference, which the destructor releases. A null attribute empties the
// slot.
void igOmniShadowMapTraversal::setFlagAttr(int index, igViewFlagAttr* attr)
{
    if (index < 0 || index >= kFlagAttrCount) return;
    // The new reference is taken before the old one is dropped, so storing the attribute a slot
    // already holds can't free it.
    if (attr) attr->addRef();
    if (m_flagAttrs[index]) m_flagAttrs[index]->release();
    m_flagAttrs[index] = attr;
}

igOmniShadowMapTraversal::igOmniShadowMapTraversal()
{
    setFunctionList(getClassFunctionList());
}

igOmniShadowMapTraversal::~igOmniShadowMapTraversal()
{
    for (igViewFlagAttr*& attr : m_flagAttrs)
        if (attr)
        {
            attr->release();
            attr = nullptr;
        }
}

// Fills the non-culling list and the flag attributes, at most once. It is called from the
// construction hook and again before use, so the later calls normally just report the outcome.
bool igOmniShadowMapTraversal::makeFlagAttrs()
{
    // The loop below stops at the first failure, so a filled last slot shows that it ran to the
    // end. The mark is set before the work, so a failed attempt is not repeated.
    if (m_flagAttrsMade) return m_nonCulling.get() && m_flagAttrs[kFlagAttrCount - 1];
    m_flagAttrsMade = true;
    Gap::Core::igMemoryPool* pool = getPool();
    // The list made with the traversal, or one made now.
    if (!m_nonCulling) m_nonCulling = igTraversalFunctionList::instantiateFromPool(pool);
    if (m_nonCulling)
    {
        // Starts as a copy of the default functions and replaces the one for igAttrSet, so a
        // wholly visible subtree meets no culling function.
        m_nonCulling->copyFrom(*getDefaultFunctionList());
        m_nonCulling->setFunction(&igAttrSet::s_meta, PushAttrSetUnculled);
    }
    for (int i = 0; i < kFlagAttrCount; ++i)
    {
        igViewFlagAttr* attr = igViewFlagAttr::instantiateFromPool(pool);
        if (!attr) return false;
        // Attribute i carries the flags i, so a view mask serves directly as the index in
        // runCulled.
        attr->setFlags(uint32_t(i));
        setFlagAttr(i, attr);
    }
    return m_nonCulling.get() != nullptr;
}

igViewFlagAttr* igOmniShadowMapTraversal::getFlagAttr(int index)
{
    makeFlagAttrs();
    return index >= 0 && index < kFlagAttrCount ? m_flagAttrs[index] : nullptr;
}

// Clears the base record, and with it the planes and views in use. It must come before setPlane
// and setView; old plane values and table entries stay, but without their bits they are not used.
void igOmniShadowMapTraversal::resetViews()
{
    m_cullDepth = 0;
    m_records[0] = {};
}

bool igOmniShadowMapTraversal::setPlane(int index, const float plane[4])
{
    if (index < 0 || index >= kMaxPlanes || !plane) return false;
    for (int k = 0; k < 4; ++k)
        m_planes[index][k] = plane[k];
    // The first mask says that the plane still needs testing, the second that no box has failed it
    // so far.
    const uint64_t bit = uint64_t(1) << index;
    m_records[0].planeMask |= bit;
    m_records[0].planePassMask |= bit;
    return true;
}

// A view is the set of planes that bound it, one bit per plane: planes 0, 1 and 4 give 19. These
// planes must also be set with setPlane, since cullViews treats an unset plane as failed.
bool igOmniShadowMapTraversal::setView(int index, uint64_t planeMask)
{
    if (index < 0 || index >= kMaxViews) return false;
    g_viewTable[index] = planeMask;
    m_records[0].viewMask |= 1u << index;
    m_records[0].viewFlagMask |= 1u << index;
    return true;
}

const igOmniShadowMapTraversal::SCullRecord& igOmniShadowMapTraversal::getCurrentRecord() const
{
    // From depth 64 on no record is kept: deeper nodes are tested with the deepest kept one.
    return m_records[m_cullDepth < uint32_t(kStackDepth) ? m_cullDepth : kStackDepth - 1];
}

// Turns plane results into view results. With view 0 on planes 0 and 1 (mask 3) and view 1 on
// planes 1 and 2 (mask 6), a box outside plane 0 loses view 0 and keeps view 1; the flags become 2
// and only planes 1 and 2 can remain to be tested.
int igOmniShadowMapTraversal::cullViews(SCullRecord& record) const
{
    const uint64_t failed = ~record.planePassMask;
    uint64_t remaining = 0;
    for (int j = 0; j < kMaxViews; ++j)
    {
        const uint32_t bit = 1u << j;
        if (g_viewTable[j] & failed)
        {
            record.viewMask &= ~bit;
            record.viewFlagMask &= ~bit;
        }
        else if (record.viewMask & bit)
            remaining |= g_viewTable[j];
    }
    // Planes used only by lost views need no more tests below this node. With views left but no
    // planes, the subtree lies wholly inside all of those views.
    record.planeMask &= remaining;
    if (!record.viewFlagMask) return kCulled;
    return record.planeMask ? kPartlyInside : kWhollyInside;
}

int igOmniShadowMapTraversal::cullBox(const float boxMin[3], const float boxMax[3],
                                      const Gap::Math::igMatrix44f& modelView, SCullRecord& record) const
{
    // Unlike a single frustum, one failed plane does not end the loop: it rules out the views that
    // use it, while others may still see the box.
    for (int i = 0; i < kMaxPlanes && record.planeMask; ++i)
    {
        const uint64_t bit = uint64_t(1) << i;
        if (!(record.planeMask & bit)) continue;
        // The plane in the box's space: the model-view matrix times the plane's column.
        float local[4];
        for (int r = 0; r < 4; ++r)
            local[r] = modelView.m[r][0] * m_planes[i][0] + modelView.m[r][1] * m_planes[i][1] +
                       modelView.m[r][2] * m_planes[i][2] + modelView.m[r][3] * m_planes[i][3];
        float farValue = local[3], nearValue = local[3];
        for (int k = 0; k < 3; ++k)
        {
            farValue += local[k] * (local[k] > 0.0f ? boxMax[k] : boxMin[k]);
            nearValue += local[k] * (local[k] > 0.0f ? boxMin[k] : boxMax[k]);
        }
        // A failed plane loses both bits, a plane passed completely just its test bit, and a plane
        // that cuts the box keeps both, so it is tested again for the children.
        if (farValue < 0.0f)
        {
            record.planeMask &= ~bit;
            record.planePassMask &= ~bit;
        }
        else if (nearValue > 0.0f)
            record.planeMask &= ~bit;
    }
    return cullViews(record);
}

// Sorter switchers and null nodes are left out of the shadow views altogether. A node without a
// box, or with no planes left to test, keeps its parent's plane results.
int igOmniShadowMapTraversal::cullNode(igNode* node, SCullRecord& record) const
{
    if (!node || node->isOfType(&tolanSorterSwitcher::s_meta)) return kCulled;
    float boxMin[3], boxMax[3];
    if (record.planeMask && NodeBox(node, boxMin, boxMax))
        return cullBox(boxMin, boxMax, getModelViewMatrix(), record);
    return cullViews(record);
}

// Culls the node, records the view flags when they change, visits what is visible, and undoes its
// pushes in reverse order. attrSet is true only for nodes that are exactly igAttrSet.
int igOmniShadowMapTraversal::runCulled(igNode* node, bool attrSet)
{
    using namespace Gap::Sg;
    makeFlagAttrs();
    const SCullRecord parent = getCurrentRecord();
    SCullRecord record = parent;
    const int cull = cullNode(node, record);
    // The record is stored one level deeper, where the children find it as their starting point;
    // siblings still start from the parent's.
    ++m_cullDepth;
    if (m_cullDepth < uint32_t(kStackDepth)) m_records[m_cullDepth] = record;

    bool pushed = false;
    // The first level always sets its flags; below that, an attribute is needed only where the set
    // of views shrinks. If views 0 and 2 remain the mask is 5, which picks flag attribute 5.
    if (m_cullDepth == 1 || record.viewFlagMask != parent.viewFlagMask)
        pushed = applyRecord(getFlagAttr(int(record.viewFlagMask & 511u)));

    int result = kTraverseContinue;
    if (cull != kCulled)
    {
        auto* set = attrSet ? static_cast<igAttrSet*>(node) : nullptr;
        const int attrs = set ? pushAttrs(set) : 0;
        if (cull == kPartlyInside)
        {
            // An attribute set goes straight to its children because its attributes are already
            // pushed; the default function would push them a second time. Node classes other than
            // plain groups keep their own handling.
            if (set || node->getMeta() == &igGroup::s_meta)
                result = traverseChildren(static_cast<igGroup*>(node));
            else
                result = RunDefault(this, node);
        }
        else
        {
            // The current list is saved and put back so that the siblings are culled again. If the
            // non-culling list could not be made, the culling one stays, with no planes left to
            // test.
            igTraversalFunctionList* culling = getFunctionList();
            if (m_nonCulling) setFunctionList(m_nonCulling.get());
            result = set ? traverseChildren(set) : RunDefault(this, node);
            setFunctionList(culling);
        }
        popAttrs(attrs);
    }

    if (pushed) popRecord();
    if (m_cullDepth > 0) --m_cullDepth;
    return result == kTraverseAbort ? kTraverseAbort : kTraverseContinue;
}

int igOmniShadowMapTraversal::CullNodeFunction(igCommonTraversal* traversal, igNode* node)
{
    if (!traversal->isOfType(&s_meta)) return RunDefault(traversal, node);
    return static_cast<igOmniShadowMapTraversal*>(traversal)->runCulled(node, false);
}

// Handles attribute sets, whose attributes runCulled pushes itself. A traversal of another class
// gets the default handling, as the cast would be wrong for it.
int igOmniShadowMapTraversal::CullAttrSetFunction(igCommonTraversal* traversal, igNode* node)
{
    if (!traversal->isOfType(&s_meta)) return RunDefault(traversal, node);
    return static_cast<igOmniShadowMapTraversal*>(traversal)->runCulled(node, true);
}

igOmniShadowMapTraversal* CreateOmniShadowMapTraversal(Gap::Core::igMemoryPool* pool)
{
    return static_cast<igOmniShadowMapTraversal*>(igOmniShadowMapTraversal::getClassMeta()->create(pool));
}

// Like the two setters below, does nothing for a null traversal. The setters also drop the result,
// so an index out of range changes nothing and is not reported.
void ResetOmniShadowViews(igOmniShadowMapTraversal* traversal)
{
    if (traversal) traversal->resetViews();
}

void SetOmniShadowPlane(igOmniShadowMapTraversal* traversal, int index, const float plane[4])
{
    if (traversal) traversal->setPlane(index, plane);
}

void SetOmniShadowView(igOmniShadowMapTraversal* traversal, int index, uint64_t planeMask)
{
    if (traversal) traversal->setView(index, planeMask);
}
} // namespace Tolan::SceneLib
