// Ordered maps with inline storage: map_vs copies plain values, map_os constructs values in
// place and destroys them on removal, map_is holds objects of classes derived from a base.
// A value shares its index with its key's node. Inserting into a full map, or a key that is
// present, is refused and leaves the map unchanged.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "quib/string.h"
#include "quib/tree.h"

namespace quib
{

namespace storage
{

// Plain copies, written on insert (other types default-constructed with the map).
template <class T, int N> struct value_semantics
{
    static constexpr bool destroys = false;
    cells<T, N> slot;

    T& get(uint32_t i) { return slot[i]; }
    const T& get(uint32_t i) const { return slot[i]; }
    void destroy(uint32_t) {}
};

// Raw slots; a value is constructed on insert and destroyed when its slot is freed.
template <class T, int N> struct object_semantics
{
    static constexpr bool destroys = true;
    alignas(T) unsigned char raw[N][sizeof(T)];

    template <class... A> T* construct(uint32_t i, A&&... args)
    {
        return new (raw[i]) T(std::forward<A>(args)...);
    }
    T& get(uint32_t i) { return *std::launder(reinterpret_cast<T*>(raw[i])); }
    const T& get(uint32_t i) const { return *std::launder(reinterpret_cast<const T*>(raw[i])); }
    void destroy(uint32_t i) { get(i).~T(); }
};

// Raw slots of MaxSize bytes for any class derived from Base whose Base part starts at the
// slot's address; destroyed through Base's virtual destructor.
template <class Base, int N, int MaxSize> struct virtual_semantics
{
    static_assert(std::has_virtual_destructor_v<Base>, "Base needs a virtual destructor");
    static_assert(MaxSize >= static_cast<int>(sizeof(Base)), "slot smaller than Base");
    static constexpr size_t alignment = alignof(Base) > alignof(void*) ? alignof(Base) : alignof(void*);
    static constexpr size_t slot_size = (MaxSize + alignment - 1) / alignment * alignment;

    static constexpr bool destroys = true;
    alignas(alignment) unsigned char raw[N][slot_size];

    void* slot(uint32_t i) { return raw[i]; }
    Base* get(uint32_t i) { return std::launder(reinterpret_cast<Base*>(raw[i])); }
    const Base* get(uint32_t i) const { return std::launder(reinterpret_cast<const Base*>(raw[i])); }
    void destroy(uint32_t i) { get(i)->~Base(); }
};

} // namespace storage

// Map operations over a node storage and a value storage; the derived maps choose the
// value storage and the form of insert.
template <class Key, class Values, int N> class map_base : public tree_base<Key, N>
{
    using tree = tree_base<Key, N>;

  public:
    // Removes the entry at `index`, or the entry of `key`; false when there is none. With a
    // key type of uint32_t the two forms are ambiguous: use erase_at(find(key)).
    bool erase(uint32_t index) { return erase_at(index); }
    bool erase(const Key& key) { return erase_at(tree::find(key)); }
    bool erase_at(uint32_t index)
    {
        if (!tree::unlink(index)) return false;
        m_values.destroy(index);
        tree::m_nodes.release(index);
        return true;
    }

    // Destroys every value and empties the map.
    void clear()
    {
        destroy_all();
        tree::reset();
    }

  protected:
    map_base() = default;
    ~map_base() = default;

    void destroy_all()
    {
        if constexpr (Values::destroys)
        {
            for (int i = tree::m_nodes.next_in_use(0); i < N; i = tree::m_nodes.next_in_use(i + 1))
                m_values.destroy(static_cast<uint32_t>(i));
        }
    }

    Values m_values;
};

// Ordered map of plain values, copied in and out.
template <class Key, class Value, int N>
class map_vs : public map_base<Key, storage::value_semantics<Value, N>, N>
{
  public:
    // The new entry's index; null_index (map unchanged) when full or the key is present.
    uint32_t insert(const Key& key, const Value& value)
    {
        const uint32_t at = this->insert_key(key);
        if (at != null_index) this->m_values.slot[at] = value;
        return at;
    }

    Value& value(uint32_t at)
    {
        assert(this->in_use(at));
        return this->m_values.slot[at];
    }
    const Value& value(uint32_t at) const
    {
        assert(this->in_use(at));
        return this->m_values.slot[at];
    }
};

// Ordered map of objects constructed in place; erase and clear destroy them.
template <class Key, class Value, int N>
class map_os : public map_base<Key, storage::object_semantics<Value, N>, N>
{
  public:
    map_os() = default;
    map_os(const map_os&) = delete;
    map_os& operator=(const map_os&) = delete;
    ~map_os() { this->destroy_all(); }

    // Constructs the value from `args` at the new entry's index; null_index (nothing
    // constructed, map unchanged) when full or the key is present.
    template <class... A> uint32_t insert(const Key& key, A&&... args)
    {
        const uint32_t at = this->insert_key(key);
        if (at != null_index) this->m_values.construct(at, std::forward<A>(args)...);
        return at;
    }

    Value& value(uint32_t at)
    {
        assert(this->in_use(at));
        return this->m_values.get(at);
    }
    const Value& value(uint32_t at) const
    {
        assert(this->in_use(at));
        return this->m_values.get(at);
    }
};

// Ordered map of polymorphic objects: each slot holds one object of a class derived from
// Base, of at most MaxSize bytes, destroyed through Base's virtual destructor.
template <class Key, class Base, int N, int MaxSize>
class map_is : public map_base<Key, storage::virtual_semantics<Base, N, MaxSize>, N>
{
    using values = storage::virtual_semantics<Base, N, MaxSize>;

  public:
    static constexpr int max_size = MaxSize;

    map_is() = default;
    map_is(const map_is&) = delete;
    map_is& operator=(const map_is&) = delete;
    ~map_is() { this->destroy_all(); }

    // The raw slot of the new entry, in which the caller must at once construct an object of
    // a class derived from Base; nullptr (map unchanged) when full or the key is present.
    void* insert(const Key& key)
    {
        const uint32_t at = this->insert_key(key);
        return at != null_index ? this->m_values.slot(at) : nullptr;
    }

    // Inserts and constructs a Derived from `args` in one step, checking its size at compile
    // time; nullptr (nothing constructed) when refused.
    template <class Derived, class... A> Derived* emplace(const Key& key, A&&... args)
    {
        static_assert(std::is_base_of_v<Base, Derived>, "not derived from Base");
        static_assert(sizeof(Derived) <= values::slot_size && sizeof(Derived) <= MaxSize,
                      "too large for a slot");
        static_assert(alignof(Derived) <= values::alignment, "alignment too strict for a slot");
        void* raw = insert(key);
        if (!raw) return nullptr;
        Derived* object = new (raw) Derived(std::forward<A>(args)...);
        assert(static_cast<void*>(static_cast<Base*>(object)) == raw);
        return object;
    }

    Base* value(uint32_t at)
    {
        assert(this->in_use(at));
        return this->m_values.get(at);
    }
    const Base* value(uint32_t at) const
    {
        assert(this->in_use(at));
        return this->m_values.get(at);
    }
};

} // namespace quib
