// The engine's object lists.
#include "gap/ObjectList.h"

namespace Gap::Core
{
// Keeps an ordered array of object pointers in which each stored entry holds one reference, taken
// on insertion and released on removal. Entries stay packed from index 0, and insertion fails once
// m_capacity is reached.
igMetaObject igObjectList::s_meta("igObjectList", nullptr, sizeof(igObjectList),
                                  igCreateMetaInstance<igObjectList>);

igObjectList* igObjectList::instantiateFromPool(igMemoryPool* pool)
{
    return static_cast<igObjectList*>(s_meta.create(pool));
}

bool igObjectList::append(igObject* object)
{
    return insert(m_count, object);
}

bool igObjectList::insert(int index, igObject* object)
{
    if (!object || index < 0 || index > m_count || m_count >= m_capacity) return false;
    // Moving from the tail copies each entry before it is overwritten: inserting at 1 among three
    // entries moves 2 to 3, then 1 to 2.
    for (int i = m_count; i > index; --i)
        m_items[i] = m_items[i - 1];
    object->addRef();
    m_items[index] = object;
    ++m_count;
    return true;
}

bool igObjectList::remove(int index)
{
    if (index < 0 || index >= m_count) return false;
    igObject* object = m_items[index];
    for (int i = index; i + 1 < m_count; ++i)
        m_items[i] = m_items[i + 1];
    m_items[--m_count] = nullptr;
    // Released last, since this may destroy the object, and the list is already consistent by
    // then.
    object->release();
    return true;
}

int igObjectList::find(const igObject* object) const
{
    for (int i = 0; object && i < m_count; ++i)
        if (m_items[i] == object) return i;
    return -1;
}

void igObjectList::clear()
{
    // Entries leave before their references go, so that a destructor that reaches back
    // into this list finds it consistent.
    while (m_count > 0)
    {
        igObject* object = m_items[--m_count];
        m_items[m_count] = nullptr;
        object->release();
    }
}

int igObjectList::appendList(const igObjectList& other)
{
    if (&other == this) return 0;
    int appended = 0;
    // Stops at the first entry that does not fit, so a full list yields a partial count.
    for (int i = 0; i < other.m_count && append(other.m_items[i]); ++i)
        ++appended;
    return appended;
}
} // namespace Gap::Core
