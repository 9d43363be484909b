// The engine layer's scene graph: a node hangs under one group at a time (no cycles), a
// group holds its children alive and lets them go; an appearance keeps its segment
// overrides lower-cased and sorted within its room, and its attached graphs once each.
#include <gtest/gtest.h>

#include <string>

#include "gap/Sg.h"

using namespace Gap::Sg;

namespace
{
template <class T> Gap::igSmartPointer<T> Make()
{
    return Gap::igSmartPointer<T>(T::instantiateFromPool(nullptr));
}
} // namespace

TEST(GapSgTest, GroupsHoldTheirChildrenAndANodeCanHangUnderSeveral)
{
    auto root = Make<igGroup>();
    auto other = Make<igGroup>();
    auto bone = Make<igModelViewMatrixBoneSelect>();
    auto first = Make<igTransform>();
    auto second = Make<igTransform>();
    ASSERT_TRUE(root && other && bone && first && second);

    EXPECT_TRUE(root->appendChild(bone.get()));
    EXPECT_TRUE(bone->appendChild(first.get()));
    EXPECT_TRUE(bone->appendChild(second.get()));
    EXPECT_EQ(first->getRefCount(), 2) << "the holder and the group";
    EXPECT_EQ(bone->getChildCount(), 2);
    EXPECT_EQ(bone->getChild(1), second.get());
    EXPECT_EQ(bone->getChild(2), nullptr);
    EXPECT_EQ(second->getParent(), bone.get());
    EXPECT_TRUE(second->isOfType(&igGroup::s_meta));
    EXPECT_TRUE(bone->isOfType(&igModelViewMatrixBoneSelect::s_meta));
    EXPECT_FALSE(root->isOfType(&igModelViewMatrixBoneSelect::s_meta));

    // Refused: the same group twice, a cycle (also through a second parent), the group
    // itself, null.
    EXPECT_FALSE(bone->appendChild(first.get()));
    EXPECT_FALSE(first->appendChild(root.get()));
    EXPECT_FALSE(root->appendChild(root.get()));
    EXPECT_FALSE(root->appendChild(nullptr));
    EXPECT_FALSE(other->removeChild(first.get())) << "not its child";

    // A second parent: both groups hold the node and list it; the first parent stays first.
    EXPECT_TRUE(other->appendChild(first.get()));
    EXPECT_EQ(first->getRefCount(), 3);
    ASSERT_EQ(first->getParentCount(), 2);
    EXPECT_EQ(first->getParent(), bone.get());
    EXPECT_EQ(first->getParent(1), other.get());
    EXPECT_EQ(first->getParent(2), nullptr);
    EXPECT_FALSE(first->appendChild(other.get())) << "a cycle through the second parent";

    EXPECT_TRUE(bone->removeChild(first.get()));
    EXPECT_EQ(first->getParent(), other.get()) << "the other parent keeps it";
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(bone->getFirstChild(), second.get());
    EXPECT_EQ(second->getNextSibling(), nullptr);
    EXPECT_TRUE(other->removeChild(first.get()));
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_TRUE(other->appendChild(first.get())) << "free to hang elsewhere";

    // removeChildAt hands the group's reference to the caller.
    {
        Gap::igSmartPointer<igNode> taken = other->removeChildAt(0);
        EXPECT_EQ(taken.get(), first.get());
        EXPECT_EQ(first->getRefCount(), 2) << "the holder and the one handed back";
        EXPECT_EQ(first->getParentCount(), 0);
        EXPECT_EQ(other->removeChildAt(0).get(), nullptr);
    }
    EXPECT_EQ(first->getRefCount(), 1);

    // A group that goes lets its children go.
    root->removeChild(bone.get());
    bone = nullptr;
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1);
}

TEST(GapSgTest, AnAppearanceKeepsItsSegmentOverridesLowerCasedSortedAndWithinItsRoom)
{
    auto appearance = Make<igAppearance>();
    auto empty = Make<igGroup>();
    ASSERT_TRUE(appearance && empty);
    EXPECT_TRUE(appearance->addSegmentOverride("Sheath_Full", empty.get()));
    EXPECT_TRUE(appearance->addSegmentOverride("coat", empty.get()));
    EXPECT_TRUE(appearance->addSegmentOverride("sheath_full", empty.get())) << "replaces";
    ASSERT_EQ(appearance->getSegmentOverrideCount(), 2);
    EXPECT_STREQ(appearance->getSegmentOverrideName(0), "coat");
    EXPECT_STREQ(appearance->getSegmentOverrideName(1), "sheath_full");
    EXPECT_EQ(appearance->findSegmentOverride("SHEATH_FULL"), empty.get());
    EXPECT_EQ(empty->getRefCount(), 3);

    EXPECT_FALSE(appearance->addSegmentOverride("", empty.get()));
    EXPECT_FALSE(appearance->addSegmentOverride("hood", nullptr));
    EXPECT_FALSE(appearance->addSegmentOverride(std::string(igAppearance::kMaxSegmentName + 1, 'a').c_str(),
                                                empty.get()));
    EXPECT_TRUE(
        appearance->addSegmentOverride(std::string(igAppearance::kMaxSegmentName, 'a').c_str(), empty.get()));
    while (appearance->getSegmentOverrideCount() < igAppearance::kMaxSegmentOverrides)
        ASSERT_TRUE(appearance->addSegmentOverride(
            ("s" + std::to_string(appearance->getSegmentOverrideCount())).c_str(), empty.get()));
    EXPECT_FALSE(appearance->addSegmentOverride("one_more", empty.get())) << "full";
    EXPECT_TRUE(appearance->addSegmentOverride("coat", empty.get())) << "a known name still replaces";
    for (int i = 1; i < appearance->getSegmentOverrideCount(); ++i)
        EXPECT_LT(std::string(appearance->getSegmentOverrideName(i - 1)),
                  appearance->getSegmentOverrideName(i));

    EXPECT_TRUE(appearance->removeSegmentOverride("Coat"));
    EXPECT_FALSE(appearance->removeSegmentOverride("coat"));
    EXPECT_EQ(appearance->findSegmentOverride("coat"), nullptr);

    // Attached graphs: each once; an appearance that goes lets its graphs go.
    auto node = Make<igModelViewMatrixBoneSelect>();
    EXPECT_TRUE(appearance->addAttachedGraph(node.get()));
    EXPECT_FALSE(appearance->addAttachedGraph(node.get()));
    EXPECT_EQ(appearance->getAttachedGraph(0), node.get());
    appearance = nullptr;
    EXPECT_EQ(empty->getRefCount(), 1);
    EXPECT_EQ(node->getRefCount(), 1);
}
