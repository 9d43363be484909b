// The scene library's data-pump driver: a node that runs the data pumps of its list (the
// animated values a scene file or an interface frame carries) at each time update.
#pragma once
#include "gap/ObjectList.h"
#include "gap/SgTraversal.h"

namespace Tolan::SceneLib
{
class tolanDataPumpDriver : public Gap::Sg::igGroup
{
  public:
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }

    // The pumps it drives; empty for none.
    Gap::igSmartPointer<Gap::Core::igObjectList> m_targetDataPumps;
};

// A new driver made in the pool (no reference held), or null.
tolanDataPumpDriver* CreateDataPumpDriver(Gap::Core::igMemoryPool* pool);
// Updates the pumps to the traversal's time, the last first, then visits the children.
int TraverseDataPumpDriver(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
} // namespace Tolan::SceneLib
