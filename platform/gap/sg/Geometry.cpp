// Geometry nodes and raw reference lists.
#include "gap/Geometry.h"

#include "gap/Meta.h"
#include "gap/SceneData.h"
#include "gap/Window.h"

namespace Gap::Sg
{
// Turns the triangles of geometry nodes into vertex arrays with drawables, and also holds a small
// list of raw pointers. MakeGeometryDrawables walks down from a root and appends each drawable to
// the node its geometry came from, where a later traversal can collect it.
Core::igMetaObject igGeometry::s_meta("igGeometry", &igAttrSet::s_meta, sizeof(igGeometry),
                                      Core::igCreateMetaInstance<igGeometry>);

igGeometry* igGeometry::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igGeometry>(pool);
}
} // namespace Gap::Sg

namespace Gap::Core
{
igMetaObject igRawRefList::s_meta("igRawRefList", nullptr, sizeof(igRawRefList),
                                  igCreateMetaInstance<igRawRefList>);

igRawRefList* igRawRefList::instantiateFromPool(igMemoryPool* pool)
{
    return Core::instantiateFromPool<igRawRefList>(pool);
}

bool igRawRefList::append(void* item)
{
    if (!item || m_count >= kCapacity) return false;
    m_items[m_count++] = item;
    return true;
}

int igRawRefList::find(const void* item) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] == item) return i;
    return -1;
}

// Takes out the first match only and closes the gap, so the order stays: removing B from A, B, C,
// B leaves A, C, B.
bool igRawRefList::remove(const void* item)
{
    const int index = item ? find(item) : -1;
    if (index < 0) return false;
    for (int i = index; i + 1 < m_count; ++i)
        m_items[i] = m_items[i + 1];
    m_items[--m_count] = nullptr;
    return true;
}
} // namespace Gap::Core

namespace Gap::Sg
{
namespace
{
bool HasDrawable(const igAttrSet& set)
{
    for (int i = 0; i < set.getAttrCount(); ++i)
        if (set.getAttr(i)->isOfType(&igDrawableAttr::s_meta)) return true;
    return false;
}

int MakeDrawablesOf(igGeometry& node, Core::igMemoryPool* pool)
{
    // A node that already has a drawable is left alone, so a repeated call, or a node reached
    // through two parents, does not get a second set.
    if (HasDrawable(node)) return 0;
    int made = 0;
    // Read before the loop because appendAttr adds to the same node; the new drawables are not
    // visited.
    const int attrs = node.getAttrCount();
    for (int a = 0; a < attrs; ++a)
    {
        const igAttr* attr = node.getAttr(a);
        if (!attr->isOfType(&igGeometryAttr::s_meta)) continue;
        const auto& geometry = *static_cast<const igGeometryAttr*>(attr);
        const int corners = geometry.hasIndexArray() ? geometry.getIndexCount() : geometry.getVertexCount();
        // Only whole triangles count: 8 indices give 2 triangles and the last 2 indices are
        // unused. What exceeds kMaxVertices is cut off, also at a whole triangle.
        int triangles = corners / 3;
        if (triangles * 3 > Display::igVertexArray::kMaxVertices)
            triangles = Display::igVertexArray::kMaxVertices / 3;
        if (triangles <= 0) continue;
        // A geometry with a set of texture coordinates keeps them in its triangles.
        const bool textured = (geometry._vertexFormat >> 16) & 0xFu;
        Display::igVertexArray2Helper helper;
        if (!helper.begin(Display::igVertexArray::kFormatPosition |
                              (textured ? Display::igVertexArray::kFormatTexCoord0 : 0u),
                          triangles * 3, pool))
            continue;
        for (int c = 0; c < triangles * 3; ++c)
        {
            const int index = geometry.hasIndexArray() ? geometry.getIndex(c) : c;
            // An index at or beyond the vertex count puts its corner at the origin, so the corners
            // after it keep their places.
            const bool known = index < geometry.getVertexCount();
            const float* p = known ? geometry.getVertex(index).position : nullptr;
            helper.setPosition(c, p ? p[0] : 0.0f, p ? p[1] : 0.0f, p ? p[2] : 0.0f);
            if (textured && known)
                helper.setTexCoord(c, geometry.getVertex(index).texCoord[0],
                                   geometry.getVertex(index).texCoord[1]);
        }
        igSmartPointer<Display::igVertexArray> array = helper.finish();
        if (!array) continue;
        // One drawable of the whole triangle list: a drawable a triangle filled what a
        // traversal collects with a zone's triangles before the actors were culled.
        igSmartPointer<igDrawableAttr> drawable = igDrawableAttr::instantiateFromPool(pool);
        if (!drawable) continue;
        drawable->setGeometry(array.get(), Display::IG_GFX_DRAW_TRIANGLES, 0, 3 * triangles);
        // A node that refuses the drawable ends the work on it, and the count covers those already
        // appended.
        if (!node.appendAttr(drawable.get())) return made;
        ++made;
    }
    return made;
}

// A geometry node is itself a group, so its children are walked as well. Children of a switch are
// visited whether on or off, so one switched on later has its drawables already.
int MakeDrawablesBelow(igNode* node, Core::igMemoryPool* pool, int depth)
{
    // The root is depth 0, so nodes down to depth 64 are handled and deeper ones are left without
    // drawables.
    if (!node || depth > 64) return 0;
    int made = node->isOfType(&igGeometry::s_meta) ? MakeDrawablesOf(*static_cast<igGeometry*>(node), pool) : 0;
    if (node->isOfType(&igGroup::s_meta))
        for (igNode* child : static_cast<igGroup*>(node)->getChildren())
            made += MakeDrawablesBelow(child, pool, depth + 1);
    return made;
}
} // namespace

// Returns the number of drawables newly made in the whole tree, which is 0 for a null root.
int MakeGeometryDrawables(igNode* root, Core::igMemoryPool* pool)
{
    return MakeDrawablesBelow(root, pool, 0);
}
} // namespace Gap::Sg
