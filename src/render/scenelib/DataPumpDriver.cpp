// The reflected data-pump driver node type.
#include "render/scenelib/DataPumpDriver.h"

#include "gap/SceneInfo.h"

#include "render/scenelib/MetaFields.h"

namespace Tolan::SceneLib
{
// Registration is deferred here and completed by getClassMeta, which supplies the field list.
Gap::Core::igMetaObject tolanDataPumpDriver::s_meta("tolanDataPumpDriver", &Gap::Sg::igGroup::s_meta,
                                                    sizeof(tolanDataPumpDriver),
                                                    Gap::Core::igCreateMetaInstance<tolanDataPumpDriver>,
                                                    Gap::Core::igDeferRegistration{});

const Gap::Core::igMetaObject* tolanDataPumpDriver::getClassMeta()
{
    using T = tolanDataPumpDriver;
    // Binds the member to its reflected name as a reference to an object list.
    static const Gap::Core::igMetaField list[] = {
        fields::Ref<T, &T::m_targetDataPumps>("_mTargetDataPumps", &Gap::Core::igObjectList::s_meta),
    };
    return fields::RegisterOnce(s_meta, list);
}

tolanDataPumpDriver* CreateDataPumpDriver(Gap::Core::igMemoryPool* pool)
{
    // Going through getClassMeta instead of s_meta makes sure the field is registered before an
    // instance is created.
    return static_cast<tolanDataPumpDriver*>(tolanDataPumpDriver::getClassMeta()->create(pool));
}
} // namespace Tolan::SceneLib

namespace Tolan::SceneLib
{
int TraverseDataPumpDriver(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node)
{
    // The cast is unchecked, so this function must only be called for tolanDataPumpDriver nodes.
    auto* driver = static_cast<tolanDataPumpDriver*>(node);
    // Read once, so the pumps all update to the same time. They run from last to first, with null
    // entries skipped.
    const int64_t time = traversal->getTime();
    if (Gap::Core::igObjectList* pumps = driver->m_targetDataPumps.get())
        for (int i = pumps->getCount() - 1; i >= 0; --i)
            if (auto* pump = static_cast<Gap::Sg::igDataPump*>(pumps->get(i))) pump->update(time);
    // Children are traversed after the pumps have updated, and also when there is no pump list.
    return traversal->traverseChildren(driver);
}
} // namespace Tolan::SceneLib
