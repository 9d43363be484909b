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
    static constexpr int kCapacity = 128;
    static igMetaObject s_meta;
    static igObjectList* instantiateFromPool(igMemoryPool* pool);
    ~igObjectList() override { clear(); }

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

  private:
    igObject* m_items[kCapacity] = {};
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
};
} // namespace Gap::Core
