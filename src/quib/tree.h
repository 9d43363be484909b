// Red-black trees over node indices stored inside the container: the link record, the
// node storage with its first-in first-out ring of free indices, the shared (non-template)
// link algorithms and the key-typed tree base of the ordered maps and sets.
#pragma once
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "quib/key.h"

namespace quib
{

// No node: an absent key, an empty link and the end of a walk.
constexpr uint32_t null_index = 0x3fffffff;

// Link record of one tree node. The parent word holds the parent index in bits 0-29 and
// the red bit 0x40000000; bit 31 is always clear.
struct tree_node
{
    static constexpr uint32_t index_mask = 0x3fffffff;
    static constexpr uint32_t red_bit = 0x40000000;
    static constexpr uint32_t fresh_parent = 0x7fffffff; // red, no parent

    uint32_t parent;
    uint32_t left;
    uint32_t right;

    uint32_t parent_index() const { return parent & index_mask; }
    bool red() const { return (parent & red_bit) != 0; }
};

// The link records of one tree: record i lies at base + i * stride, so the records can sit
// inside larger node slots that also hold the key.
struct tree_links
{
    unsigned char* base;
    size_t stride;

    tree_node& operator[](uint32_t i) const { return *reinterpret_cast<tree_node*>(base + i * stride); }
};

// Red-black algorithms shared by every tree: they touch only link records.
class tree_shared
{
  public:
    // Hangs the fresh node `node` below `parent` (on its left side when `left`), or makes it
    // the root when parent is null_index, then restores the red-black rules.
    static void link(tree_links nodes, uint32_t& root, uint32_t node, uint32_t parent, bool left);
    // Takes node `node` out of the tree and restores the red-black rules. The node's own
    // record is left stale; the caller releases the node.
    static void unlink(tree_links nodes, uint32_t& root, uint32_t node);
};

namespace storage
{

// N cells of T. A type that can be copied as bytes and needs no destructor lies in raw
// storage that nothing writes before a cell is assigned, so a large table's pages are
// touched only as its cells are used; any other type is a plain default-built array.
template <class T, int N, bool Raw = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>>
struct cells
{
    T item[N];

    T& operator[](uint32_t i) { return item[i]; }
    const T& operator[](uint32_t i) const { return item[i]; }
};

// The cells are implicit-lifetime objects created in the byte array. Trees of equal layout
// up to the cells share their machine code once the compiler folds identical functions,
// and it then checks a folded access against the other tree's size: that warning is off
// for these two accessors.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
template <class T, int N> struct cells<T, N, true>
{
    cells() {}
    alignas(T) unsigned char raw[N][sizeof(T)];

    T& operator[](uint32_t i) { return *std::launder(reinterpret_cast<T*>(raw[i])); }
    const T& operator[](uint32_t i) const { return *std::launder(reinterpret_cast<const T*>(raw[i])); }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Node slots of a tree: node[N] (link record and key each); the free ring of indices (index[N],
// write position, read position, free count); the in-use bits; the used count.
template <class Key, int N> struct value_semantics_node
{
    static_assert(N > 0 && static_cast<uint32_t>(N) < null_index, "capacity out of range");
    static constexpr int word_count = (N + 31) / 32;

    struct slot
    {
        tree_node link;
        Key key;
    };

    cells<slot, N> node;
    int32_t index[N];
    int32_t fresh; // indices below it have been handed out since the last reset
    int32_t write_pos;
    int32_t read_pos;
    int32_t free_count;
    uint32_t bits[word_count];
    int32_t used;

    value_semantics_node() { reset(); }

    // Every index free, handed out in ascending order: indices never handed out come from
    // a counter before any released one (as a ring holding 0..N-1 would hand them out), and
    // a node's link is set when it is taken, so reset touches neither array.
    void reset()
    {
        fresh = 0;
        write_pos = 0;
        read_pos = 0;
        free_count = N;
        for (int w = 0; w < word_count; ++w)
            bits[w] = 0;
        used = 0;
    }

    // The oldest free index, as a fresh node; null_index when none is free.
    uint32_t take()
    {
        if (free_count == 0) return null_index;
        uint32_t i;
        if (fresh < N)
            i = static_cast<uint32_t>(fresh++);
        else
        {
            // Every index was handed out once (fresh is N) and one is free again, so the
            // ring's entry at the read position was written by a release; the compiler
            // cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
            i = static_cast<uint32_t>(index[read_pos]);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            read_pos = read_pos + 1 == N ? 0 : read_pos + 1;
        }
        --free_count;
        ++used;
        bits[i >> 5] |= 1u << (i & 31);
        node[i].link = {tree_node::fresh_parent, null_index, null_index};
        return i;
    }

    // Puts an index in use back at the end of the free ring.
    void release(uint32_t i)
    {
        bits[i >> 5] &= ~(1u << (i & 31));
        index[write_pos] = static_cast<int32_t>(i);
        write_pos = write_pos + 1 == N ? 0 : write_pos + 1;
        ++free_count;
        --used;
    }

    bool in_use(uint32_t i) const
    {
        return i < static_cast<uint32_t>(N) && (bits[i >> 5] >> (i & 31) & 1u) != 0;
    }

    // The first index at or after `from` whose in-use bit is set; N when there is none.
    int next_in_use(int from) const
    {
        if (from < 0) from = 0;
        for (int w = from >> 5; w < word_count; ++w)
        {
            uint32_t word = bits[w];
            if (w == from >> 5) word &= ~0u << (from & 31);
            if (word) return w * 32 + std::countr_zero(word);
        }
        return N;
    }

    tree_links links() { return {reinterpret_cast<unsigned char*>(&node[0].link), sizeof(slot)}; }
};

} // namespace storage

// The root and node storage of an ordered container with the operations that need only
// keys: lookup, walk, and linking or unlinking a node.
template <class Key, int N> class tree_base
{
  public:
    static constexpr int capacity = N;

    // The node holding `key`, or null_index.
    uint32_t find(const Key& key) const
    {
        // Lower bound with one comparison per level, then one equality test. The step is
        // chosen by masks rather than a branch: random lookups mispredict half the branches.
        uint32_t at = m_root;
        uint32_t found = null_index;
        while (at != null_index)
        {
            const auto& slot = m_nodes.node[at];
            const uint32_t below = 0u - static_cast<uint32_t>(key_order<Key>::less(slot.key, key));
            found = (found & below) | (at & ~below);
            at = slot.link.left ^ ((slot.link.left ^ slot.link.right) & below);
        }
        if (found != null_index && key_order<Key>::less(key, m_nodes.node[found].key)) return null_index;
        return found;
    }

    // In-order walk: the node of the smallest key, then the next larger; null_index at the end.
    uint32_t begin() const
    {
        uint32_t at = m_root;
        if (at == null_index) return null_index;
        while (m_nodes.node[at].link.left != null_index)
            at = m_nodes.node[at].link.left;
        return at;
    }

    uint32_t next(uint32_t at) const
    {
        if (!m_nodes.in_use(at)) return null_index;
        const tree_node* link = &m_nodes.node[at].link;
        if (link->right != null_index)
        {
            at = link->right;
            while (m_nodes.node[at].link.left != null_index)
                at = m_nodes.node[at].link.left;
            return at;
        }
        uint32_t up = link->parent_index();
        while (up != null_index && m_nodes.node[up].link.right == at)
        {
            at = up;
            up = m_nodes.node[up].link.parent_index();
        }
        return up;
    }

    const Key& key(uint32_t at) const
    {
        assert(m_nodes.in_use(at));
        return m_nodes.node[at].key;
    }

    int size() const { return m_nodes.used; }
    bool full() const { return m_nodes.used == N; }
    bool empty() const { return m_nodes.used == 0; }

    // Link records, for checks of the tree's shape.
    uint32_t root() const { return m_root; }
    const tree_node& node(uint32_t at) const { return m_nodes.node[at].link; }
    bool in_use(uint32_t at) const { return m_nodes.in_use(at); }

  protected:
    tree_base() = default;

    // Takes a node for a new key and links it; null_index when the tree is full or the key
    // is present (the tree is then unchanged).
    uint32_t insert_key(const Key& key)
    {
        if (m_nodes.free_count == 0) return null_index;
        uint32_t parent = null_index;
        uint32_t not_greater = null_index; // deepest node whose key is not greater than `key`
        bool left = false;
        for (uint32_t at = m_root; at != null_index;)
        {
            parent = at;
            const auto& slot = m_nodes.node[at];
            left = key_order<Key>::less(key, slot.key);
            if (left)
                at = slot.link.left;
            else
            {
                not_greater = at;
                at = slot.link.right;
            }
        }
        if (not_greater != null_index && !key_order<Key>::less(m_nodes.node[not_greater].key, key))
            return null_index;
        const uint32_t at = m_nodes.take();
        m_nodes.node[at].key = key;
        tree_shared::link(m_nodes.links(), m_root, at, parent, left);
        return at;
    }

    // Unlinks node `at`; false when it is not in use. The caller releases it.
    bool unlink(uint32_t at)
    {
        if (!m_nodes.in_use(at)) return false;
        tree_shared::unlink(m_nodes.links(), m_root, at);
        return true;
    }

    void reset()
    {
        m_root = null_index;
        m_nodes.reset();
    }

    uint32_t m_root = null_index;
    storage::value_semantics_node<Key, N> m_nodes;
};

} // namespace quib
