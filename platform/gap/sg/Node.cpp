// The reflected node types of the scene graph: nodes with their parents, groups with their
// children, transforms, bone-select nodes, skins, appearances with their segment overrides
// and attached graphs, and skinned-actor nodes.
#include <cctype>
#include <cstring>
#include <new>

#include "gap/Sg.h"
#include "gap/Window.h"

namespace Gap::Sg
{
namespace
{
// The child and parent arrays live in one pool of their own that lasts the process: a node
// in a game memory pool can go with its pool's memory, and its arrays then stay accounted
// for there instead of being lost on the heap.
Core::igMemoryPool& LinkPool()
{
    // Made on first use with new and never deleted, so node destructors that run while the process
    // exits can still give their arrays back. The static initialiser runs once even when several
    // threads arrive together.
    static Core::igMemoryPool* s_pool = []
    {
        auto* pool = new Core::igMemoryPool("scene graph links", 0, alignof(void*));
        pool->activate();
        return pool;
    }();
    return *s_pool;
}

// The array comes back uninitialised and may be null when the pool refuses, so callers check it
// and copy their old links in before use.
template <typename T> T** AllocateLinks(int count)
{
    return static_cast<T**>(LinkPool().allocate(sizeof(T*) * size_t(count)));
}

// Null is accepted because a group that never had a child has no array to give back.
void FreeLinks(void* links)
{
    if (links) LinkPool().free(links);
}
} // namespace

// Meta objects in this file are constructed in the order they are defined, so a base type from
// this file stands above the types that name it. igNode passes no create function, unlike the
// concrete types below it.
Core::igMetaObject igNode::s_meta("igNode", &Core::igNamedObject::s_meta, sizeof(igNode), nullptr);
Core::igMetaObject igGroup::s_meta("igGroup", &igNode::s_meta, sizeof(igGroup),
                                   Core::igCreateMetaInstance<igGroup>);
Core::igMetaObject igTransform::s_meta("igTransform", &igGroup::s_meta, sizeof(igTransform),
                                       Core::igCreateMetaInstance<igTransform>);
Core::igMetaObject igTimeTransform1_5::s_meta("igTimeTransform1_5", &igTransform::s_meta,
                                              sizeof(igTimeTransform1_5),
                                              Core::igCreateMetaInstance<igTimeTransform1_5>);
Core::igMetaObject
    igModelViewMatrixBoneSelect::s_meta("igModelViewMatrixBoneSelect", &igGroup::s_meta,
                                        sizeof(igModelViewMatrixBoneSelect),
                                        Core::igCreateMetaInstance<igModelViewMatrixBoneSelect>);
Core::igMetaObject igSkin::s_meta("igSkin", &Core::igNamedObject::s_meta, sizeof(igSkin),
                                  Core::igCreateMetaInstance<igSkin>);
Core::igMetaObject igAppearance::s_meta("igAppearance", nullptr, sizeof(igAppearance),
                                        Core::igCreateMetaInstance<igAppearance>);
Core::igMetaObject igActor::s_meta("igActor", &igGroup::s_meta, sizeof(igActor),
                                   Core::igCreateMetaInstance<igActor>);

igGroup* igGroup::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igGroup>(pool);
}

igTransform* igTransform::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTransform>(pool);
}

igTimeTransform1_5* igTimeTransform1_5::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTimeTransform1_5>(pool);
}

// Stores the rate and bias, then records the call under the node's name. The bias is kept in
// nanoseconds but recorded in seconds: 1500000000 is recorded as 1.5.
void igTimeTransform1_5::play(float rate, int64_t bias)
{
    m_scale = rate;
    m_bias = bias;
    Display::igSceneCall call;
    call.m_kind = Display::kSceneAnimPlay;
    call.m_type = Display::igSceneCall::kPlayRigid;
    Display::igCopySceneCallName(call.m_owner, getName());
    call.m_values[0] = rate;
    call.m_values[1] = float(double(bias) * 1e-9);
    Display::igRecordSceneCall(call);
}

// Stores a zero rate with the held time as the bias, then records it in seconds.
void igTimeTransform1_5::hold(int64_t time)
{
    m_scale = 0.0f;
    m_bias = time;
    Display::igSceneCall call;
    call.m_kind = Display::kSceneAnimPhase;
    // The two extreme times are marked with type 1, so that a reader of the record can tell them
    // from an ordinary moment, which gets type 0.
    call.m_type = time == INT64_MAX || time == INT64_MIN ? 1 : 0;
    Display::igCopySceneCallName(call.m_owner, getName());
    call.m_values[0] = float(double(time) * 1e-9);
    Display::igRecordSceneCall(call);
}

igModelViewMatrixBoneSelect* igModelViewMatrixBoneSelect::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igModelViewMatrixBoneSelect>(pool);
}

igSkin* igSkin::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igSkin>(pool);
}

igAppearance* igAppearance::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAppearance>(pool);
}

igActor* igActor::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igActor>(pool);
}

// ---------------------------------------------------------------------------------
// Nodes and their parents

igNode::~igNode()
{
    // The parents start in a single slot inside the node; only an array that replaced that slot
    // came from the link pool and may be freed.
    if (m_parents != &m_firstParent) FreeLinks(m_parents);
}

bool igNode::hasParent(const igGroup* group) const
{
    for (int i = 0; i < m_parentCount; ++i)
        if (m_parents[i] == group) return true;
    return false;
}

// Adds a parent without taking a reference, since the group already holds one on the child and a
// second the other way would keep both alive for good. It doesn't look for duplicates; appendChild
// does that first. False means that the list is unchanged.
bool igNode::addParent(igGroup* group)
{
    if (m_parentCount == m_parentRoom)
    {
        if (m_parentRoom >= kMaxParents) return false;
        // The room grows fourfold up to the limit: 1 becomes 4, then 16, unless kMaxParents is
        // lower.
        const int room = m_parentRoom * 4 < kMaxParents ? m_parentRoom * 4 : kMaxParents;
        igGroup** grown = AllocateLinks<igGroup>(room);
        if (!grown) return false;
        for (int i = 0; i < m_parentCount; ++i)
            grown[i] = m_parents[i];
        // The old links are freed only after they are copied, and never when they are the slot
        // inside the node.
        if (m_parents != &m_firstParent) FreeLinks(m_parents);
        m_parents = grown;
        m_parentRoom = room;
    }
    m_parents[m_parentCount++] = group;
    return true;
}

// Closes the gap in order, so the remaining parents keep their sequence. A group that isn't a
// parent is ignored.
void igNode::removeParent(igGroup* group)
{
    for (int i = 0; i < m_parentCount; ++i)
        if (m_parents[i] == group)
        {
            for (int j = i; j + 1 < m_parentCount; ++j)
                m_parents[j] = m_parents[j + 1];
            --m_parentCount;
            // The hint is an index within the first parent. With that parent gone it means
            // nothing, so it goes back to 0 and getNextSibling checks it before use.
            if (i == 0) m_indexHint = 0;
            return;
        }
}

// Finds the sibling under the parent that getParent gives; the other parents of a shared node play
// no part.
igNode* igNode::getNextSibling() const
{
    const igGroup* parent = getParent();
    if (!parent) return nullptr;
    int at = m_indexHint;
    // The hint goes stale when an earlier sibling is removed, so it is trusted only if the child
    // at that index is this node. Otherwise the group is searched.
    if (parent->getChild(at) != this) at = parent->indexOfChild(this);
    if (at < 0) return nullptr;
    igNode* next = parent->getChild(at + 1);
    // Passing the index on lets a walk along the siblings go without a search at each step. A node
    // whose getParent is another group keeps its hint, which counts within that group.
    if (next && next->getParent() == parent) next->m_indexHint = at + 1;
    return next;
}

// ---------------------------------------------------------------------------------
// Groups

igGroup::~igGroup()
{
    // Children can outlive the group through other references, so each must drop its link to this
    // group before the memory goes.
    removeAllChildren();
    FreeLinks(m_children);
}

int igGroup::indexOfChild(const igNode* child) const
{
    for (int i = 0; child && i < m_count; ++i)
        if (m_children[i] == child) return i;
    return -1;
}

// Tells whether the node is this group or one of its ancestors, in which case hanging it below
// this group would close a loop.
bool igGroup::isAbove(const igNode* node) const
{
    // Every path up from this group, through every parent; a graph too wide to search
    // counts as a cycle (the append is refused rather than risked).
    constexpr int kStack = 512, kMaxVisits = 16384;
    const igNode* stack[kStack];
    int depth = 0, visits = 0;
    stack[depth++] = this;
    while (depth > 0)
    {
        const igNode* at = stack[--depth];
        // A node reached by several paths is visited once for each, so the visit count bounds the
        // work in a graph with much sharing.
        if (at == node || ++visits > kMaxVisits) return true;
        for (int i = 0; i < at->getParentCount(); ++i)
        {
            if (depth == kStack) return true;
            stack[depth++] = at->getParent(i);
        }
    }
    return false;
}

// Makes room for at least this many children and never shrinks. On failure the old array and its
// children stay as they were.
bool igGroup::growTo(int room)
{
    if (room <= m_room) return true;
    if (room > kMaxChildren) return false;
    igNode** grown = AllocateLinks<igNode>(room);
    if (!grown) return false;
    for (int i = 0; i < m_count; ++i)
        grown[i] = m_children[i];
    FreeLinks(m_children);
    m_children = grown;
    m_room = room;
    return true;
}

bool igGroup::reserveChildren(int count)
{
    return growTo(count);
}

// Refuses a null child, one that is already here, and one that would form a cycle. The same node
// may still hang under several different groups.
bool igGroup::appendChild(igNode* child)
{
    if (!child || child->hasParent(this) || isAbove(child)) return false;
    if (m_count == m_room &&
        !growTo(m_room < 4 ? 4 : (m_room * 2 < kMaxChildren ? m_room * 2 : kMaxChildren)))
        return false;
    // The parent link is the last step that can fail, so it comes before the reference and the new
    // entry; a refusal leaves the child list unchanged.
    if (!child->addParent(this)) return false;
    child->addRef();
    if (child->getParent() == this) child->m_indexHint = m_count;
    m_children[m_count++] = child;
    return true;
}

// Unlinks the child but doesn't release it: the group's reference passes to the caller, who must
// release it. The index must be valid. Later siblings move down by one, which leaves their hints
// to be corrected by getNextSibling.
igNode* igGroup::takeAt(int index)
{
    igNode* child = m_children[index];
    for (int i = index; i + 1 < m_count; ++i)
        m_children[i] = m_children[i + 1];
    --m_count;
    child->removeParent(this);
    return child;
}

bool igGroup::removeChild(igNode* child)
{
    const int at = indexOfChild(child);
    if (at < 0) return false;
    // The release comes after both links are gone, as it may destroy the child.
    takeAt(at)->release();
    return true;
}

igSmartPointer<igNode> igGroup::removeChildAt(int index)
{
    if (index < 0 || index >= m_count) return nullptr;
    igNode* child = takeAt(index);
    // The smart pointer takes its own reference before the group's is released; in the other order
    // a child held only by this group would be destroyed before it could be returned.
    igSmartPointer<igNode> held = child;
    child->release();
    return held;
}

void igGroup::removeAllChildren()
{
    // From the last child: nothing shifts.
    while (m_count > 0)
        takeAt(m_count - 1)->release();
}

// ---------------------------------------------------------------------------------
// Appearances

namespace
{
// The lower-cased name in out; false for a null, empty or overlong name.
bool LowerName(const char* name, char (&out)[igAppearance::kMaxSegmentName + 1])
{
    if (!name || !name[0] || std::strlen(name) > size_t(igAppearance::kMaxSegmentName)) return false;
    size_t i = 0;
    // The cast matters: tolower is undefined for negative values other than EOF, which a plain
    // char above 127 can give.
    for (; name[i]; ++i)
        out[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    out[i] = 0;
    return true;
}
} // namespace

igAppearance::~igAppearance()
{
    // Each override and each attached graph holds one reference, taken when it was added.
    for (int i = 0; i < m_overrideCount; ++i)
        m_overrides[i].m_graph->release();
    for (int i = 0; i < m_graphCount; ++i)
        m_graphs[i]->release();
}

// Expects a name already lower-cased by LowerName, which makes the public lookups ignore case.
int igAppearance::findOverride(const char* lowered) const
{
    for (int i = 0; i < m_overrideCount; ++i)
        if (std::strcmp(m_overrides[i].m_name, lowered) == 0) return i;
    return -1;
}

// Type 1 records a hidden segment and 0 a shown one. A null graph, passed on removal, counts as
// shown.
void igAppearance::recordSegment(const char* name, const igNode* graph) const
{
    // A segment drawn as an empty group is hidden; one drawn as itself again is shown.
    Display::igSceneCall call;
    call.m_kind = Display::kSceneSegment;
    call.m_type = graph && graph->isOfType(&igGroup::s_meta) &&
                  static_cast<const igGroup*>(graph)->getChildCount() == 0;
    Display::igCopySceneCallName(call.m_owner, m_skin ? m_skin->getName() : "");
    Display::igCopySceneCallName(call.m_detail, name);
    Display::igRecordSceneCall(call);
}

bool igAppearance::addSegmentOverride(const char* name, igNode* graph)
{
    char lowered[kMaxSegmentName + 1];
    if (!graph || !LowerName(name, lowered)) return false;
    // The new graph is retained before the old one is released, so setting the same graph again
    // cannot destroy it in between.
    graph->addRef();
    if (const int at = findOverride(lowered); at >= 0)
    {
        m_overrides[at].m_graph->release();
        m_overrides[at].m_graph = graph;
        recordSegment(lowered, graph);
        return true;
    }
    // The table is allocated at its full size by the first override, so an appearance without any
    // doesn't carry it.
    if (!m_overrides) m_overrides.reset(new (std::nothrow) Override[kMaxSegmentOverrides]);
    if (!m_overrides || m_overrideCount >= kMaxSegmentOverrides)
    {
        // Gives back the reference taken above, as nothing was stored.
        graph->release();
        return false;
    }
    // Kept in name order: shift the later names up by one.
    int at = m_overrideCount;
    // With "arm" and "leg" present, adding "Head" moves "leg" to slot 2 and puts "head" in slot 1.
    // An index into the overrides is therefore good only until the next add or remove.
    while (at > 0 && std::strcmp(m_overrides[at - 1].m_name, lowered) > 0)
    {
        m_overrides[at] = m_overrides[at - 1];
        --at;
    }
    std::memcpy(m_overrides[at].m_name, lowered, sizeof(lowered));
    m_overrides[at].m_graph = graph;
    ++m_overrideCount;
    recordSegment(lowered, graph);
    return true;
}

// Drops the override's reference, closes the gap in name order and records the segment as shown.
// False when the name is invalid or has no override.
bool igAppearance::removeSegmentOverride(const char* name)
{
    char lowered[kMaxSegmentName + 1];
    const int at = LowerName(name, lowered) ? findOverride(lowered) : -1;
    if (at < 0) return false;
    m_overrides[at].m_graph->release();
    for (int i = at; i + 1 < m_overrideCount; ++i)
        m_overrides[i] = m_overrides[i + 1];
    --m_overrideCount;
    recordSegment(lowered, nullptr);
    return true;
}

// The returned graph is borrowed: no reference is added for the caller.
igNode* igAppearance::findSegmentOverride(const char* name) const
{
    char lowered[kMaxSegmentName + 1];
    const int at = LowerName(name, lowered) ? findOverride(lowered) : -1;
    return at >= 0 ? m_overrides[at].m_graph : nullptr;
}

// The name points into the override table, where a later add or remove can overwrite it.
const char* igAppearance::getSegmentOverrideName(int index) const
{
    return index >= 0 && index < m_overrideCount ? m_overrides[index].m_name : nullptr;
}

// Keeps graphs in the order they were added and takes a reference on each. A graph already
// attached is refused, so one removal is enough to detach it.
bool igAppearance::addAttachedGraph(igNode* graph)
{
    if (!graph || m_graphCount >= kMaxAttachedGraphs) return false;
    for (int i = 0; i < m_graphCount; ++i)
        if (m_graphs[i] == graph) return false;
    graph->addRef();
    m_graphs[m_graphCount++] = graph;
    return true;
}

bool igAppearance::removeAttachedGraph(igNode* graph)
{
    for (int i = 0; graph && i < m_graphCount; ++i)
        if (m_graphs[i] == graph)
        {
            for (int j = i; j + 1 < m_graphCount; ++j)
                m_graphs[j] = m_graphs[j + 1];
            --m_graphCount;
            // Released only once the list no longer names it, since this may be the last
            // reference.
            graph->release();
            return true;
        }
    return false;
}

igNode* igAppearance::getAttachedGraph(int index) const
{
    return index >= 0 && index < m_graphCount ? m_graphs[index] : nullptr;
}
} // namespace Gap::Sg

namespace Gap::Math
{
Core::igMetaObject igAABox::s_meta("igAABox", nullptr, sizeof(igAABox), Core::igCreateMetaInstance<igAABox>);

igAABox* igAABox::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAABox>(pool);
}

// Replaces the box with the axis-aligned box around its eight transformed corners. Under a
// rotation the result can be larger than the original shape needs, so repeated calls can keep
// enlarging it.
void igAABox::transform(const igMatrix44f& matrix)
{
    igVec3f lo = {0, 0, 0}, hi = {0, 0, 0};
    for (int corner = 0; corner < 8; ++corner)
    {
        // Each bit of the corner number picks the maximum on one axis: corner 5, binary 101, is
        // max x, min y, max z.
        const igVec3f p = {corner & 1 ? _max.x : _min.x, corner & 2 ? _max.y : _min.y,
                           corner & 4 ? _max.z : _min.z};
        const igVec3f q = matrix.transformPoint(p);
        // Corner 0 sets all six limits; starting from zero instead would pull the origin into the
        // box.
        if (corner == 0 || q.x < lo.x) lo.x = q.x;
        if (corner == 0 || q.y < lo.y) lo.y = q.y;
        if (corner == 0 || q.z < lo.z) lo.z = q.z;
        if (corner == 0 || q.x > hi.x) hi.x = q.x;
        if (corner == 0 || q.y > hi.y) hi.y = q.y;
        if (corner == 0 || q.z > hi.z) hi.z = q.z;
    }
    // Written after the loop, because every corner is read from the old limits.
    _min = lo;
    _max = hi;
}
} // namespace Gap::Math
