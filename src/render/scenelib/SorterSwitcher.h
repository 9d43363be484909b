// The scene library's sorter group: an attribute set with its own collected list, which a
// playfield draws after the culled list (sorted content such as the extra sorted group).
#pragma once
#include "gap/Sg.h"

namespace Tolan::SceneLib
{
class tolanSorterSwitcher : public Gap::Sg::igAttrSet
{
  public:
    static Gap::Core::igMetaObject s_meta;
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    // Empties the collected list and takes the sorter flags and whether it sorts.
    void resetSorter(int32_t flags, bool enabled);
    int32_t getSorterFlags() const { return m_flags; }
    bool isSorterEnabled() const { return m_enabled; }
    // The collected list (made on first use; null when it cannot be made).
    Gap::Sg::igAttrList* getCollected();

  private:
    Gap::igSmartPointer<Gap::Sg::igAttrList> m_collected;
    int32_t m_flags = 0;
    bool m_enabled = false;
};

tolanSorterSwitcher* CreateSorterSwitcher(Gap::Core::igMemoryPool* pool);
} // namespace Tolan::SceneLib
