// The common traversal: function lists by node class, the recorded attribute stack and
// the walk itself.
#include "gap/SgTraversal.h"

namespace Gap::Sg
{
// Walks a scene graph and writes what it meets into one flat list of attributes, drawables and
// model matrices. The walk starts in traverse, which resets the stacks and calls visitNode; that
// looks up a function by the node's class, and the default functions come back through
// traverseChildren for the next level. An attribute set keeps its attributes pushed while its
// children are walked, and a transform does the same with its matrix. The collected list is not
// emptied by traverse, so reset has to come between walks whose results must not run together.
Core::igMetaObject igCommonTraversal::s_meta("igCommonTraversal", &igTraversal::s_meta,
                                             sizeof(igCommonTraversal),
                                             Core::igCreateMetaInstance<igCommonTraversal>);
Core::igMetaObject igTraversalFunctionList::s_meta("igTraversalFunctionList", nullptr,
                                                   sizeof(igTraversalFunctionList),
                                                   Core::igCreateMetaInstance<igTraversalFunctionList>);

// ---------------------------------------------------------------------------------
// Function lists

igTraversalFunctionList* igTraversalFunctionList::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igTraversalFunctionList*>(s_meta.create(pool));
}

// A class has at most one entry: a second call replaces its function and a null function removes
// it. Removing a class that is not listed counts as success; false means a null class, or a new
// class when the table is full.
bool igTraversalFunctionList::setFunction(const Core::igMetaObject* meta, igTraversalFunction function)
{
    if (!meta) return false;
    for (int i = 0; i < m_count; ++i)
    {
        if (m_entries[i].m_meta != meta) continue;
        // The last entry fills the gap left by a removal, which changes the order; lookups go by
        // class, so position carries no meaning.
        if (function)
            m_entries[i].m_function = function;
        else
            m_entries[i] = m_entries[--m_count];
        return true;
    }
    if (!function) return true;
    if (m_count >= kCapacity) return false;
    m_entries[m_count++] = {meta, function};
    return true;
}

igTraversalFunction igTraversalFunctionList::getInstalled(const Core::igMetaObject* meta) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_entries[i].m_meta == meta) return m_entries[i].m_function;
    return nullptr;
}

igTraversalFunction igTraversalFunctionList::getFunction(const Core::igMetaObject* meta) const
{
    if (!meta) return nullptr;
    if (igTraversalFunction own = getInstalled(meta)) return own;
    return chooseFunction(meta);
}

// The nearest listed ancestor decides. With the default list, igGeometry has no entry of its own
// and gets TraverseAttrSet through its parent igAttrSet.
igTraversalFunction igTraversalFunctionList::chooseFunction(const Core::igMetaObject* meta) const
{
    for (const Core::igMetaObject* base = meta->getParent(); base; base = base->getParent())
        if (igTraversalFunction function = getInstalled(base)) return function;
    return nullptr;
}

// Replaces the whole list and merges nothing. Changing a copy of the default list keeps the change
// away from the other traversals that share the default one.
void igTraversalFunctionList::copyFrom(const igTraversalFunctionList& other)
{
    for (int i = 0; i < other.m_count; ++i)
        m_entries[i] = other.m_entries[i];
    m_count = other.m_count;
}

// ---------------------------------------------------------------------------------
// The attribute stack

bool igAttrStack::push(igAttr* attr)
{
    // A refused attribute is not on the stack, so a caller must pop only for pushes that returned
    // true.
    if (!attr || m_depth >= kCapacity) return false;
    m_items[m_depth++] = attr;
    return true;
}

igAttr* igAttrStack::pop()
{
    return m_depth > 0 ? m_items[--m_depth] : nullptr;
}

// Light states have a stack and a limit of their own; getCurrent and getTopOfClass do not search
// it.
bool igAttrStack::pushLightState(igLightStateAttr* light)
{
    if (!light || m_lightDepth >= kLightCapacity) return false;
    m_lights[m_lightDepth++] = light;
    return true;
}

igLightStateAttr* igAttrStack::popLightState()
{
    return m_lightDepth > 0 ? m_lights[--m_lightDepth] : nullptr;
}

// Searches from the newest down and accepts derived classes too, whereas getTopOfClass wants the
// exact class.
igAttr* igAttrStack::getCurrent(const Core::igMetaObject* meta) const
{
    for (int i = m_depth - 1; i >= 0; --i)
        if (m_items[i]->isOfType(meta)) return m_items[i];
    return nullptr;
}

igAttr* igAttrStack::getTopOfClass(const Core::igMetaObject* meta) const
{
    for (int i = m_depth - 1; i >= 0; --i)
        if (m_items[i]->getMeta() == meta) return m_items[i];
    return nullptr;
}

// ---------------------------------------------------------------------------------
// The engine's own functions of the default list

namespace
{
int TraverseGroup(igCommonTraversal* traversal, igNode* node)
{
    return traversal->traverseChildren(static_cast<igGroup*>(node));
}

int TraverseTransform(igCommonTraversal* traversal, igNode* node)
{
    auto* transform = static_cast<igTransform*>(node);
    // With the matrix stack full the whole subtree is skipped, and nothing may be popped because
    // nothing was pushed.
    if (!traversal->pushModelViewMatrix(transform->getMatrix())) return kTraverseContinue;
    // What the children record is drawn with the transform's model matrix, and what
    // follows them with the outer one again.
    traversal->recordModelMatrix(traversal->getModelMatrix());
    const int result = traversal->traverseChildren(transform);
    traversal->popModelViewMatrix();
    traversal->recordModelMatrix(traversal->getModelMatrix());
    return result;
}

int TraverseAttrSet(igCommonTraversal* traversal, igNode* node)
{
    return traversal->pushAttrSet(static_cast<igAttrSet*>(node));
}

struct SDefaultList
{
    SDefaultList()
    {
        // The list is a member of this struct, not an allocation of its own. This reference is
        // never given back, so holders that take and release theirs cannot bring the count to
        // zero.
        list.addRef();
        list.setFunction(&igGroup::s_meta, TraverseGroup);
        list.setFunction(&igTransform::s_meta, TraverseTransform);
        list.setFunction(&igAttrSet::s_meta, TraverseAttrSet);
    }
    igTraversalFunctionList list;
};

Math::igMatrix44f Identity()
{
    Math::igMatrix44f m;
    m.makeIdentity();
    return m;
}
} // namespace

igTraversalFunctionList* igCommonTraversal::getDefaultFunctionList()
{
    // Made on first use, so that it exists whatever order static objects start in; it is
    // never released (the program-wide list outlives every traversal).
    static SDefaultList* s_list = new SDefaultList;
    return &s_list->list;
}

// ---------------------------------------------------------------------------------
// The traversal

igCommonTraversal* igCommonTraversal::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igCommonTraversal*>(s_meta.create(pool));
}

igCommonTraversal::igCommonTraversal()
    : m_functions(getDefaultFunctionList()), m_view(Identity()), m_camera(Identity())
{
    m_modelView[0] = m_view;
    m_model[0].makeIdentity();
}

void igCommonTraversal::setFunctionList(igTraversalFunctionList* list)
{
    m_functions = list ? list : getDefaultFunctionList();
}

void igCommonTraversal::setModeOptions(int32_t mode, int32_t flags, bool alphaFlag)
{
    m_mode = mode;
    m_flags = flags;
    m_alphaFlag = alphaFlag;
}

// Empties the list but keeps the object for the next walk. The function list, the view and the
// mode options stay as they are.
void igCommonTraversal::reset()
{
    if (m_collected) m_collected->clear();
}

igAttrList* igCommonTraversal::getCollected()
{
    if (!m_collected) m_collected = igAttrList::instantiateFromPool(getPool());
    return m_collected.get();
}

int igCommonTraversal::traverse(igNode* root)
{
    m_attrStack.clear();
    m_depth = 0;
    m_matrixDepth = 0;
    // Level 0 holds the view in one stack and identity in the other, so the same pushes yield the
    // model-view product and the plain model product side by side.
    m_modelView[0] = m_view;
    m_model[0].makeIdentity();
    m_matrixRecordCount = 0;
    getCollected();
    if (!root) return kTraverseContinue;
    const int result = visitNode(root);
    // A function that aborted may leave its pushes behind.
    m_attrStack.clear();
    m_depth = 0;
    m_matrixDepth = 0;
    return result;
}

// A null node, a node beyond the depth limit or one without a function is skipped with its
// subtree. The result is still kTraverseContinue, so its siblings are walked.
int igCommonTraversal::visitNode(igNode* node)
{
    if (!node || m_depth >= kMaxDepth) return kTraverseContinue;
    igTraversalFunction function = m_functions->getFunction(node->getMeta());
    if (!function) return kTraverseContinue;
    ++m_depth;
    const int result = function(this, node);
    --m_depth;
    return result;
}

int igCommonTraversal::traverseChildren(igGroup* group)
{
    if (!group) return kTraverseContinue;
    const igSwitch* switched =
        group->isOfType(&igSwitch::s_meta) ? static_cast<const igSwitch*>(group) : nullptr;
    // By index: a child shared with other groups has its siblings in each of them.
    for (int index = 0; index < group->getChildCount(); ++index)
    {
        if (switched && !switched->isChildOn(index)) continue;
        const int result = visitNode(group->getChild(index));
        if (result == kTraverseAbort) return kTraverseAbort;
        // Ends this group's loop only: the group itself reports kTraverseContinue, so its own
        // siblings are still visited. An abort, in contrast, is handed up through each level.
        if (result == kTraverseStopSiblings) break;
    }
    return kTraverseContinue;
}

// Returns how many pushes succeeded, the number popAttrs must later undo. Drawables go to the list
// without being pushed: a set with two state attributes and one drawable gives 2 if the stack has
// room.
int igCommonTraversal::pushAttrs(igAttrSet* set)
{
    int pushed = 0;
    for (int i = 0; set && i < set->getAttrCount(); ++i)
    {
        igAttr* attr = set->getAttr(i);
        if (attr->isOfType(&igDrawableAttr::s_meta))
            recordDrawable(attr);
        else if (applyRecord(attr))
            ++pushed;
    }
    return pushed;
}

void igCommonTraversal::popAttrs(int count)
{
    for (int i = 0; i < count; ++i)
        popRecord();
}

int igCommonTraversal::pushAttrSet(igAttrSet* set)
{
    if (!set) return kTraverseContinue;
    const int pushed = pushAttrs(set);
    const int result = traverseChildren(set);
    popAttrs(pushed);
    return result == kTraverseAbort ? kTraverseAbort : kTraverseContinue;
}

bool igCommonTraversal::applyRecord(igAttr* attr)
{
    if (!m_attrStack.push(attr)) return false;
    if (igAttrList* list = getCollected()) list->append(attr);
    return true;
}

// The list is flat, so leaving a set must append the outer attribute of that class again. After
// pushing A and then B of one class, popping B appends A. Nothing is appended when the outer one
// is the same object or there is none.
void igCommonTraversal::popRecord()
{
    igAttr* popped = m_attrStack.pop();
    if (!popped) return;
    igAttr* restored = m_attrStack.getTopOfClass(popped->getMeta());
    if (restored && restored != popped)
        if (igAttrList* list = getCollected()) list->append(restored);
}

bool igCommonTraversal::recordDrawable(igAttr* drawable)
{
    igAttrList* list = getCollected();
    return drawable && list && list->append(drawable);
}

bool igCommonTraversal::pushModelViewMatrix(const Math::igMatrix44f& matrix)
{
    if (m_matrixDepth >= kMaxDepth) return false;
    // The local matrix is the first operand and the enclosing product the second. Results go one
    // level above m_matrixDepth, so both arrays need kMaxDepth + 1 entries.
    Math::igMatrix44f::multiply(m_modelView[m_matrixDepth + 1], matrix, m_modelView[m_matrixDepth]);
    Math::igMatrix44f::multiply(m_model[m_matrixDepth + 1], matrix, m_model[m_matrixDepth]);
    ++m_matrixDepth;
    return true;
}

void igCommonTraversal::popModelViewMatrix()
{
    if (m_matrixDepth > 0) --m_matrixDepth;
}

bool igCommonTraversal::recordModelMatrix(const Math::igMatrix44f& matrix)
{
    if (m_matrixRecordCount >= kMaxMatrixRecords) return false;
    // Attributes made in earlier walks are taken up again in order and given new matrices; one is
    // created only where a slot is still empty. A transform uses two records, on entry and on
    // exit, so ten transforms take twenty.
    igSmartPointer<igModelMatrixAttr>& record = m_matrixRecords[m_matrixRecordCount];
    if (!record) record = igModelMatrixAttr::instantiateFromPool(getPool());
    if (!record) return false;
    ++m_matrixRecordCount;
    record->setMatrix(matrix);
    return recordDrawable(record.get());
}

// There is one attribute for each matrix level, rewritten on each call, so a pointer kept from an
// earlier call shows the new matrix once the same level is asked for again.
igModelViewMatrixAttr* igCommonTraversal::getModelViewMatrixAttr()
{
    igSmartPointer<igModelViewMatrixAttr>& attr = m_modelViewAttrs[m_matrixDepth];
    if (!attr) attr = igModelViewMatrixAttr::instantiateFromPool(getPool());
    if (attr) attr->setMatrix(m_modelView[m_matrixDepth]);
    return attr.get();
}
} // namespace Gap::Sg
