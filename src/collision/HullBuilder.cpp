// The hull tree builder: a recursive median split along the longest axis of the
// triangles' centres, matching the runtime's rule for the children's runs.
#include "collision/HullBuilder.h"

#include <algorithm>
#include <cmath>

namespace Pelox
{
namespace
{
// Three times the true centre: corners at 0, 3 and 6 give 9. Centres are only compared with each
// other, so the division is left out.
float Centre(const STriangleRecord& t, int axis)
{
    return t.m_afA[axis] + t.m_afB[axis] + t.m_afC[axis];
}

void Build(STriangleRecord* tris, int32_t nodeCount, SNodeRecord* nodes, int32_t node, int32_t first,
           int32_t count)
{
    SNodeRecord& rec = nodes[node];
    float cmin[3] = {1e30f, 1e30f, 1e30f}, cmax[3] = {-1e30f, -1e30f, -1e30f};
    for (int a = 0; a < 3; ++a)
    {
        rec.m_afMin[a] = 1e30f;
        rec.m_afMax[a] = -1e30f;
    }
    // Starting values that leave the first triangle's flags unchanged. Flags 6 and 3 end as 2 in
    // the AND word and 7 in the OR word.
    rec.m_uAndMask = 0xFFFFFFFFu;
    rec.m_uOrMask = 0;
    for (int32_t i = first; i < first + count; ++i)
    {
        const STriangleRecord& t = tris[i];
        for (int a = 0; a < 3; ++a)
        {
            rec.m_afMin[a] =
                std::fmin(rec.m_afMin[a], std::fmin(t.m_afA[a], std::fmin(t.m_afB[a], t.m_afC[a])));
            rec.m_afMax[a] =
                std::fmax(rec.m_afMax[a], std::fmax(t.m_afA[a], std::fmax(t.m_afB[a], t.m_afC[a])));
            cmin[a] = std::fmin(cmin[a], Centre(t, a));
            cmax[a] = std::fmax(cmax[a], Centre(t, a));
        }
        rec.m_uAndMask &= t.m_uFlags;
        rec.m_uOrMask |= t.m_uFlags;
    }
    // An empty run would keep its inverted box and all-ones mask, so it gets a point box at the
    // origin and a zero mask.
    if (count == 0)
    {
        for (int a = 0; a < 3; ++a)
            rec.m_afMin[a] = rec.m_afMax[a] = 0.0f;
        rec.m_uAndMask = 0;
    }
    // A node splits only if both children fit: with three nodes, node 0 splits and node 1 is a
    // leaf.
    if (2 * node + 2 >= nodeCount) return;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (cmax[a] - cmin[a] > cmax[axis] - cmin[axis]) axis = a;
    // The left run takes the odd triangle, so 7 split into 4 and 3.
    const int32_t leftCount = (count + 1) / 2;
    // Only partitions around the split and does not sort either side; each child reorders its own
    // run.
    std::nth_element(tris + first, tris + first + leftCount, tris + first + count,
                     [axis](const STriangleRecord& x, const STriangleRecord& y)
                     { return Centre(x, axis) < Centre(y, axis); });
    Build(tris, nodeCount, nodes, 2 * node + 1, first, leftCount);
    Build(tris, nodeCount, nodes, 2 * node + 2, first + leftCount, count - leftCount);
}
} // namespace

int32_t HullNodeCountFor(int32_t triangleCount)
{
    if (triangleCount <= 0) return 0;
    // Thirty triangles give 7 leaves and so 13 nodes.
    const int32_t leaves = std::max(1, triangleCount / 4);
    return 2 * leaves - 1;
}

bool BuildHullTree(STriangleRecord* triangles, int32_t triangleCount, SNodeRecord* nodes, int32_t nodeCount)
{
    if (!triangles || !nodes || triangleCount <= 0 || nodeCount <= 0 || nodeCount > 2 * triangleCount)
        return false;
    Build(triangles, nodeCount, nodes, 0, 0, triangleCount);
    return true;
}
} // namespace Pelox
