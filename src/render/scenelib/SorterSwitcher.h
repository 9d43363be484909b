// The scene library's sorter group: a group with its own sorter ("_mSorter", made with it)
// whose collected list a playfield draws after the culled list (sorted content such as the
// extra sorted group); a traversal collects the group's subtree into that sorter.
#pragma once
#include "gap/SgTraversal.h"
#include "gap/StateAttrs.h"

namespace Tolan::SceneLib
{
class tolanSorterSwitcher : public Gap::Sg::igAttrSet
{
  public:
    static Gap::Core::igMetaObject s_meta;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    // Empties the collected list and takes the sorter flags and whether it sorts.
    void resetSorter(int32_t flags, bool enabled);
    int32_t getSorterFlags() const { return m_sorter ? m_sorter->getFlags() : 0; }
    bool isSorterEnabled() const { return m_sorter && m_sorter->getEnabled(); }
    // The collected list of its sorter (null without a sorter or when it cannot be made).
    Gap::Sg::igAttrList* getCollected();

    Gap::igSmartPointer<Gap::Sg::igSorter> m_sorter;
};

tolanSorterSwitcher* CreateSorterSwitcher(Gap::Core::igMemoryPool* pool);
// Sets the node's sorter as the traversal's for its children and puts the traversal's own
// back after them.
int TraverseSorterSwitcher(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
} // namespace Tolan::SceneLib
