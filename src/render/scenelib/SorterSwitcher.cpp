// The reflected sorter group and its collected list.
#include "render/scenelib/SorterSwitcher.h"

namespace Tolan::SceneLib
{
Gap::Core::igMetaObject tolanSorterSwitcher::s_meta("tolanSorterSwitcher", &Gap::Sg::igAttrSet::s_meta,
                                                    sizeof(tolanSorterSwitcher),
                                                    Gap::Core::igCreateMetaInstance<tolanSorterSwitcher>);

void tolanSorterSwitcher::resetSorter(int32_t flags, bool enabled)
{
    m_flags = flags;
    m_enabled = enabled;
    if (m_collected) m_collected->clear();
}

Gap::Sg::igAttrList* tolanSorterSwitcher::getCollected()
{
    if (!m_collected) m_collected = Gap::Sg::igAttrList::instantiateFromPool(getPool());
    return m_collected.get();
}

tolanSorterSwitcher* CreateSorterSwitcher(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanSorterSwitcher*>(tolanSorterSwitcher::s_meta.create(pool));
}
} // namespace Tolan::SceneLib
