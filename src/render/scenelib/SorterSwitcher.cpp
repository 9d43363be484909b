// The reflected sorter group, its sorter and traversal.
#include "render/scenelib/SorterSwitcher.h"

#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
// Collects a group's subtree into the group's own sorter instead of the traversal's.
// TraverseSorterSwitcher exchanges the sorters around the push of the group, so with nested groups
// the outer sorter is current again once the inner group is done. resetSorter clears the collected
// list for a new run, and getCollected gives access to it.
Gap::Core::igMetaObject tolanSorterSwitcher::s_meta("tolanSorterSwitcher", &Gap::Sg::igAttrSet::s_meta,
                                                    sizeof(tolanSorterSwitcher),
                                                    Gap::Core::igCreateMetaInstance<tolanSorterSwitcher>,
                                                    Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* tolanSorterSwitcher::getClassMeta()
{
    using T = tolanSorterSwitcher;
    static const Gap::Core::igMetaField list[] = {
        fields::Ref<T, &T::m_sorter>("_mSorter", &Gap::Sg::igSorter::s_meta,
                                     Gap::Core::kFieldCreatedWithObject),
    };
    return fields::RegisterOnce(s_meta, list);
}

void tolanSorterSwitcher::resetSorter(int32_t flags, bool enabled)
{
    // Without a sorter the flags and the enabled state are not remembered; the getters then answer
    // 0 and false.
    if (!m_sorter) return;
    m_sorter->setFlags(flags);
    m_sorter->setEnabled(enabled);
    if (Gap::Sg::igAttrList* collected = m_sorter->getCollected()) collected->clear();
}

Gap::Sg::igAttrList* tolanSorterSwitcher::getCollected()
{
    return m_sorter ? m_sorter->getCollected() : nullptr;
}

tolanSorterSwitcher* CreateSorterSwitcher(Gap::Core::igMemoryPool* pool)
{
    return static_cast<tolanSorterSwitcher*>(tolanSorterSwitcher::getClassMeta()->create(pool));
}

int TraverseSorterSwitcher(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node)
{
    auto* switcher = static_cast<tolanSorterSwitcher*>(node);
    // The counted reference keeps the former sorter alive while another one takes its place, until
    // it is put back.
    Gap::igSmartPointer<Gap::Core::igObject> kept = traversal->getSorter();
    traversal->setSorter(switcher->m_sorter.get());
    const int result = traversal->pushAttrSet(switcher);
    traversal->setSorter(kept.get());
    return result;
}
} // namespace Tolan::SceneLib
