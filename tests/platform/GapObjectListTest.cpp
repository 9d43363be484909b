// The engine's object lists: order, the references held, refusals, typed views.
#include <gtest/gtest.h>

#include "gap/ObjectList.h"
#include "gap/Sg.h"

using namespace Gap;

namespace
{
// Each object starts with the one reference of its smart pointer, so every count checked below is
// that one plus the list entries holding the object.
TEST(GapObjectList, KeepsOrderAndHoldsAReferenceOnEachEntry)
{
    igSmartPointer<Core::igObjectList> list = Core::igObjectList::instantiateFromPool(nullptr);
    ASSERT_NE(list.get(), nullptr);
    igSmartPointer<Sg::igGroup> a = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igGroup> b = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igGroup> c = Sg::igGroup::instantiateFromPool(nullptr);
    EXPECT_FALSE(list->append(nullptr));
    ASSERT_TRUE(list->append(a.get()));
    ASSERT_TRUE(list->append(c.get()));
    ASSERT_TRUE(list->insert(1, b.get()));
    EXPECT_FALSE(list->insert(4, b.get())) << "beyond the end";
    EXPECT_FALSE(list->insert(-1, b.get()));
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->get(0), a.get());
    EXPECT_EQ(list->get(1), b.get());
    EXPECT_EQ(list->get(2), c.get());
    EXPECT_EQ(list->get(3), nullptr);
    EXPECT_EQ(list->find(c.get()), 2);
    // One for the variable and one for the entry at index 1; the two refused inserts must not have
    // taken a reference.
    EXPECT_EQ(b->getRefCount(), 2);

    EXPECT_TRUE(list->remove(1));
    // Two entries are left after the first removal, so index 2 is now one past the end.
    EXPECT_FALSE(list->remove(2));
    EXPECT_EQ(b->getRefCount(), 1) << "a removed entry's reference is dropped";
    EXPECT_EQ(list->get(1), c.get());
    EXPECT_EQ(list->find(b.get()), -1);

    igSmartPointer<Core::igObjectList> other = Core::igObjectList::instantiateFromPool(nullptr);
    other->append(b.get());
    EXPECT_EQ(list->appendList(*other), 1);
    EXPECT_EQ(list->appendList(*list), 0) << "not into itself";
    EXPECT_EQ(list->get(2), b.get());
    list->clear();
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2) << "the other list still holds it";
}

TEST(GapObjectList, AFullListRefusesAndATypedListAnswersItsClass)
{
    igSmartPointer<Core::igTObjectList<Sg::igCamera>> list =
        Core::igTObjectList<Sg::igCamera>::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igCamera> camera = Sg::igCamera::instantiateFromPool(nullptr);
    camera->setFieldOfView(45.0f);
    // The same camera fills every slot: duplicates are accepted and each entry holds its own
    // reference, hence kCapacity + 1 with the variable's.
    for (int i = 0; i < Core::igObjectList::kCapacity; ++i)
        ASSERT_TRUE(list->append(camera.get())) << i;
    EXPECT_FALSE(list->append(camera.get()));
    // Index 0 is a valid place to insert, so it is the full list that refuses here.
    EXPECT_FALSE(list->insert(0, camera.get()));
    EXPECT_EQ(list->getCount(), Core::igObjectList::kCapacity);
    EXPECT_FLOAT_EQ(list->get(5)->getFieldOfView(), 45.0f);
    EXPECT_EQ(camera->getRefCount(), Core::igObjectList::kCapacity + 1);
    // This variable is the only holder of the list, so clearing it ends the list while the camera
    // lives on through its own pointer.
    list = nullptr;
    EXPECT_EQ(camera->getRefCount(), 1) << "the list's references go with it";
}
} // namespace
