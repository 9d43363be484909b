// Geometry nodes and raw reference lists.
#include "gap/Geometry.h"

#include "gap/Meta.h"

namespace Gap::Sg
{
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
