// The engine's object lists: engine objects in order, a reference held on each, with fixed
// room. Typed lists (of lights, textures, geometry attributes ...) are the same list seen
// through the element type.
#pragma once
#include "gap/Meta.h"

namespace Gap::Core
{
class igObjectList : public igObject
{
  public:
    // The room of a plain list; a list class may bring room of its own (igTSizedObjectList).
    static constexpr int kCapacity = 128;
    static igMetaObject s_meta;
    static igObjectList* instantiateFromPool(igMemoryPool* pool);
    igObjectList() = default;
    ~igObjectList() override { clear(); }
    int getCapacity() const { return m_capacity; }

    // False for null or a full list (nothing kept).
    bool append(igObject* object);
    // Puts the object before entry index (index = count appends). False for null, an index
    // outside 0 .. count, or a full list.
    bool insert(int index, igObject* object);
    // Takes entry index out and drops its reference; false outside 0 .. count - 1.
    bool remove(int index);
    // The first index of the object, or -1.
    int find(const igObject* object) const;
    igObject* get(int index) const { return index >= 0 && index < m_count ? m_items[index] : nullptr; }
    int getCount() const { return m_count; }
    void clear();
    // Appends the other list's objects in order while there is room; the number appended.
    int appendList(const igObjectList& other);

  protected:
    // A list over room the derived class holds (it clears the list before that room goes).
    igObjectList(igObject** room, int capacity) : m_items(room), m_capacity(capacity) {}

  private:
    igObject* m_inline[kCapacity] = {};
    igObject** m_items = m_inline;
    int m_capacity = kCapacity;
    int m_count = 0;
};

// An object list whose entries are of one class.
template <class T> class igTObjectList : public igObjectList
{
  public:
    static igTObjectList* instantiateFromPool(igMemoryPool* pool)
    {
        return Core::instantiateFromPool<igTObjectList>(pool);
    }
    bool append(T* object) { return igObjectList::append(object); }
    bool insert(int index, T* object) { return igObjectList::insert(index, object); }
    T* get(int index) const { return static_cast<T*>(igObjectList::get(index)); }

    igTObjectList() = default;

  protected:
    igTObjectList(igObject** room, int capacity) : igObjectList(room, capacity) {}
};

// A typed list with room for N entries instead of the plain list's 128.
template <class T, int N> class igTSizedObjectList : public igTObjectList<T>
{
  public:
    igTSizedObjectList() : igTObjectList<T>(m_room, N) {}
    ~igTSizedObjectList() override { igObjectList::clear(); }

  private:
    igObject* m_room[N] = {};
};
} // namespace Gap::Core
