// Ordered set of keys with inline storage. Inserting into a full set, or a key that is
// present, is refused and leaves the set unchanged.
#pragma once
#include <cstdint>

#include "quib/string.h"
#include "quib/tree.h"

namespace quib
{

template <class Key, int N> class set_vs : public tree_base<Key, N>
{
    using tree = tree_base<Key, N>;

  public:
    // The new key's index; null_index (set unchanged) when full or the key is present.
    uint32_t insert(const Key& key) { return tree::insert_key(key); }

    // Removes the key at `index`, or `key`; false when absent. With a key type of uint32_t
    // the two forms are ambiguous: use erase_at(find(key)).
    bool erase(uint32_t index) { return erase_at(index); }
    bool erase(const Key& key) { return erase_at(tree::find(key)); }
    bool erase_at(uint32_t index)
    {
        if (!tree::unlink(index)) return false;
        tree::m_nodes.release(index);
        return true;
    }

    void clear() { tree::reset(); }
};

} // namespace quib
