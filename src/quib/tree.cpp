// Red-black link algorithms shared by every ordered container: insertion fix-up and
// removal with its double-black fix-up, over link records addressed by index.
#include "quib/tree.h"

namespace quib
{

namespace
{

constexpr uint32_t kRed = tree_node::red_bit;
constexpr uint32_t kMask = tree_node::index_mask;

bool IsRed(tree_links n, uint32_t i)
{
    return i != null_index && n[i].red();
}
uint32_t Parent(tree_links n, uint32_t i)
{
    return n[i].parent & kMask;
}
void SetParent(tree_links n, uint32_t i, uint32_t p)
{
    n[i].parent = (n[i].parent & kRed) | p;
}
void SetRed(tree_links n, uint32_t i)
{
    n[i].parent |= kRed;
}
void SetBlack(tree_links n, uint32_t i)
{
    n[i].parent &= kMask;
}
void CopyColour(tree_links n, uint32_t to, uint32_t from)
{
    n[to].parent = (n[to].parent & kMask) | (n[from].parent & kRed);
}

// Puts `to` where `from` hangs below its parent (or at the root).
void Replace(tree_links n, uint32_t& root, uint32_t from, uint32_t to, uint32_t parent)
{
    if (parent == null_index)
        root = to;
    else if (n[parent].left == from)
        n[parent].left = to;
    else
        n[parent].right = to;
}

void RotateLeft(tree_links n, uint32_t& root, uint32_t x)
{
    const uint32_t y = n[x].right;
    const uint32_t up = Parent(n, x);
    n[x].right = n[y].left;
    if (n[y].left != null_index) SetParent(n, n[y].left, x);
    SetParent(n, y, up);
    Replace(n, root, x, y, up);
    n[y].left = x;
    SetParent(n, x, y);
}

void RotateRight(tree_links n, uint32_t& root, uint32_t x)
{
    const uint32_t y = n[x].left;
    const uint32_t up = Parent(n, x);
    n[x].left = n[y].right;
    if (n[y].right != null_index) SetParent(n, n[y].right, x);
    SetParent(n, y, up);
    Replace(n, root, x, y, up);
    n[y].right = x;
    SetParent(n, x, y);
}

} // namespace

void tree_shared::link(tree_links n, uint32_t& root, uint32_t z, uint32_t parent, bool left)
{
    n[z] = {parent | kRed, null_index, null_index};
    if (parent == null_index)
        root = z;
    else if (left)
        n[parent].left = z;
    else
        n[parent].right = z;

    // A red node below a red parent: recolour up the tree while the uncle is red, else
    // rotate once or twice so that the pair sits under a black top.
    while (z != root && IsRed(n, Parent(n, z)))
    {
        uint32_t p = Parent(n, z);
        const uint32_t g = Parent(n, p); // p is red, so it is not the root
        if (p == n[g].left)
        {
            const uint32_t uncle = n[g].right;
            if (IsRed(n, uncle))
            {
                SetBlack(n, p);
                SetBlack(n, uncle);
                SetRed(n, g);
                z = g;
                continue;
            }
            if (z == n[p].right)
            {
                z = p;
                RotateLeft(n, root, z);
                p = Parent(n, z);
            }
            SetBlack(n, p);
            SetRed(n, g);
            RotateRight(n, root, g);
        }
        else
        {
            const uint32_t uncle = n[g].left;
            if (IsRed(n, uncle))
            {
                SetBlack(n, p);
                SetBlack(n, uncle);
                SetRed(n, g);
                z = g;
                continue;
            }
            if (z == n[p].left)
            {
                z = p;
                RotateRight(n, root, z);
                p = Parent(n, z);
            }
            SetBlack(n, p);
            SetRed(n, g);
            RotateLeft(n, root, g);
        }
    }
    n[root].parent = null_index; // black, no parent
}

void tree_shared::unlink(tree_links n, uint32_t& root, uint32_t z)
{
    // x takes the removed position; xParent is its parent (x may be null).
    uint32_t x;
    uint32_t xParent;
    bool removedRed;
    if (n[z].left == null_index || n[z].right == null_index)
    {
        x = n[z].left != null_index ? n[z].left : n[z].right;
        xParent = Parent(n, z);
        removedRed = n[z].red();
        if (x != null_index) SetParent(n, x, xParent);
        Replace(n, root, z, x, xParent);
    }
    else
    {
        // Two children: the in-order successor y takes z's place, links and colour, so
        // that every index keeps its key and value.
        uint32_t y = n[z].right;
        while (n[y].left != null_index)
            y = n[y].left;
        x = n[y].right;
        removedRed = n[y].red();
        if (y == n[z].right)
            xParent = y;
        else
        {
            xParent = Parent(n, y);
            if (x != null_index) SetParent(n, x, xParent);
            n[xParent].left = x;
            n[y].right = n[z].right;
            SetParent(n, n[y].right, y);
        }
        n[y].left = n[z].left;
        SetParent(n, n[y].left, y);
        const uint32_t up = Parent(n, z);
        Replace(n, root, z, y, up);
        SetParent(n, y, up);
        CopyColour(n, y, z);
    }

    if (!removedRed)
    {
        // One black too few on x's side: fix up toward the root.
        while (x != root && !IsRed(n, x))
        {
            if (x == n[xParent].left)
            {
                uint32_t w = n[xParent].right; // not null: that side has the larger black height
                if (IsRed(n, w))
                {
                    SetBlack(n, w);
                    SetRed(n, xParent);
                    RotateLeft(n, root, xParent);
                    w = n[xParent].right;
                }
                if (!IsRed(n, n[w].left) && !IsRed(n, n[w].right))
                {
                    SetRed(n, w);
                    x = xParent;
                    xParent = Parent(n, x);
                    continue;
                }
                if (!IsRed(n, n[w].right))
                {
                    SetBlack(n, n[w].left);
                    SetRed(n, w);
                    RotateRight(n, root, w);
                    w = n[xParent].right;
                }
                CopyColour(n, w, xParent);
                SetBlack(n, xParent);
                SetBlack(n, n[w].right);
                RotateLeft(n, root, xParent);
            }
            else
            {
                uint32_t w = n[xParent].left;
                if (IsRed(n, w))
                {
                    SetBlack(n, w);
                    SetRed(n, xParent);
                    RotateRight(n, root, xParent);
                    w = n[xParent].left;
                }
                if (!IsRed(n, n[w].left) && !IsRed(n, n[w].right))
                {
                    SetRed(n, w);
                    x = xParent;
                    xParent = Parent(n, x);
                    continue;
                }
                if (!IsRed(n, n[w].left))
                {
                    SetBlack(n, n[w].right);
                    SetRed(n, w);
                    RotateLeft(n, root, w);
                    w = n[xParent].left;
                }
                CopyColour(n, w, xParent);
                SetBlack(n, xParent);
                SetBlack(n, n[w].left);
                RotateRight(n, root, xParent);
            }
            x = root;
            break;
        }
        if (x != null_index) SetBlack(n, x);
    }
    if (root != null_index) n[root].parent = null_index;
}

} // namespace quib
