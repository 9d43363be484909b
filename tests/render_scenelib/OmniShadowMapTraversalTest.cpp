// The omni shadow traversal: which views keep a box, what a walk records (the view-flag
// attribute of each new view set before what those views see), sorter groups left out,
// scenes without views, and graphs deeper than the kept records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/scenelib/OmniShadowMapTraversal.h"
#include "render/scenelib/SorterSwitcher.h"

using namespace Gap;
using namespace Gap::Sg;
using Tolan::SceneLib::igOmniShadowMapTraversal;
using Tolan::SceneLib::igViewFlagAttr;

namespace
{
using Record = igOmniShadowMapTraversal::SCullRecord;

template <class T> igSmartPointer<T> Make()
{
    return T::instantiateFromPool(nullptr);
}

igSmartPointer<igOmniShadowMapTraversal> MakeTraversal()
{
    return Tolan::SceneLib::CreateOmniShadowMapTraversal(nullptr);
}

// View 0: x >= 0 and x <= 10; view 1: y >= 100.
void SetTwoViews(igOmniShadowMapTraversal& traversal)
{
    // A point is on the kept side of (a, b, c, d) when a*x + b*y + c*z + d >= 0. The second plane
    // gives 10 - x >= 0, so x <= 10, and the third gives y - 100 >= 0.
    const float planes[3][4] = {{1, 0, 0, 0}, {-1, 0, 0, 10}, {0, 1, 0, -100}};
    Tolan::SceneLib::ResetOmniShadowViews(&traversal);
    for (int i = 0; i < 3; ++i)
        Tolan::SceneLib::SetOmniShadowPlane(&traversal, i, planes[i]);
    // The last argument is a mask of plane indexes: 0x3 takes planes 0 and 1, and 0x4 takes plane
    // 2.
    Tolan::SceneLib::SetOmniShadowView(&traversal, 0, 0x3);
    Tolan::SceneLib::SetOmniShadowView(&traversal, 1, 0x4);
}

// What the walk collected, less the model-matrix records that transforms add around their
// children.
std::vector<igAttr*> Collected(igCommonTraversal& traversal)
{
    std::vector<igAttr*> out;
    igAttrList* list = traversal.getCollected();
    for (int i = 0; list && i < list->getCount(); ++i)
        if (!list->get(i)->isOfType(&igModelMatrixAttr::s_meta)) out.push_back(list->get(i));
    return out;
}

TEST(OmniShadowTraversal, ABoxKeepsTheViewsWhosePlanesItDoesNotFail)
{
    igSmartPointer<igOmniShadowMapTraversal> traversal = MakeTraversal();
    ASSERT_NE(traversal.get(), nullptr);
    SetTwoViews(*traversal);
    const Record& base = traversal->getBaseRecord();
    // The base record joins the masks of both views: 0x3 | 0x4 = 0x7 for the planes, and bits 0
    // and 1 for the views.
    EXPECT_EQ(base.planeMask, 0x7u);
    EXPECT_EQ(base.planePassMask, 0x7u);
    EXPECT_EQ(base.viewFlagMask, 0x3u);
    const float plane[4] = {0, 0, 1, 0};
    // The plane masks are 64 bits wide, so 63 is the last index with a bit of its own. A refused
    // index must return false.
    EXPECT_FALSE(traversal->setPlane(64, plane));
    EXPECT_FALSE(traversal->setView(8, 1));

    Math::igMatrix44f shifted;
    // Moves the last case's box from x -1..1 to 4..6, which is inside 0..10. Tested unmoved, it
    // would straddle x = 0 and give 1 instead of 2.
    shifted.makeTranslation({5, 0, 0});
    Math::igMatrix44f identity;
    identity.makeIdentity();
    const struct
    {
        const char* what;
        float min[3], max[3];
        const Math::igMatrix44f* modelView;
        // 0 means that no view keeps the box, 1 that a kept view still has a plane crossing it,
        // and 2 that it is wholly inside the views that keep it.
        int result;
        uint32_t views;
        // Planes that children still have to test. In the first case x = 0 cuts the box, so bit 0
        // stays; x <= 10 is passed in full, so bit 1 goes; bit 2 goes with view 1, which lost the
        // box.
        uint64_t planesLeft;
    } cases[] = {
        {"straddles x = 0, below y = 100", {-1, 0, 0}, {1, 1, 1}, &identity, 1, 0x1, 0x1},
        {"inside view 0, below y = 100", {1, 0, 0}, {2, 1, 1}, &identity, 2, 0x1, 0},
        {"inside every plane", {1, 200, 0}, {2, 300, 1}, &identity, 2, 0x3, 0},
        {"left of x = 0, below y = 100", {-5, 0, 0}, {-4, 1, 1}, &identity, 0, 0, 0},
        {"placed by the model-view matrix", {-1, 200, 0}, {1, 300, 1}, &shifted, 2, 0x3, 0},
    };
    for (const auto& c : cases)
    {
        // cullBox narrows the record it is given, so each case starts from a fresh copy of the
        // base.
        Record record = base;
        EXPECT_EQ(traversal->cullBox(c.min, c.max, *c.modelView, record), c.result) << c.what;
        EXPECT_EQ(record.viewFlagMask, c.views) << c.what;
        EXPECT_EQ(record.viewMask, c.views) << c.what;
        EXPECT_EQ(record.planeMask, c.planesLeft) << c.what;
    }
    Record record = base;
    traversal->cullBox(cases[0].min, cases[0].max, identity, record);
    // The view mask is itself the index into the attributes: views 0x1 pick entry 1, whose flags
    // are 1. The 511 keeps the index within the 512 entries.
    EXPECT_EQ(traversal->getFlagAttr(int(record.viewFlagMask & 511u))->getFlags(), 1u)
        << "entry 1 of the view-flag attributes";
    EXPECT_EQ(traversal->getFlagAttr(512), nullptr);
}

// root group { set1 [blend, d1] { set2 [d2] }, transform { set3 [d3] } }
struct SScene
{
    igSmartPointer<igGroup> root = Make<igGroup>();
    igSmartPointer<igAttrSet> set1 = Make<igAttrSet>(), set2 = Make<igAttrSet>(), set3 = Make<igAttrSet>();
    igSmartPointer<igTransform> transform = Make<igTransform>();
    igSmartPointer<igBlendStateAttr> blend = Make<igBlendStateAttr>();
    igSmartPointer<igDrawableAttr> d1 = Make<igDrawableAttr>(), d2 = Make<igDrawableAttr>(),
                                   d3 = Make<igDrawableAttr>();
    // No node gets a bound here, so nothing is culled by a box until a test sets one.
    SScene()
    {
        set1->appendAttr(blend.get());
        set1->appendAttr(d1.get());
        set2->appendAttr(d2.get());
        set3->appendAttr(d3.get());
        root->appendChild(set1.get());
        set1->appendChild(set2.get());
        root->appendChild(transform.get());
        transform->appendChild(set3.get());
    }
};

TEST(OmniShadowTraversal, AWalkRecordsTheViewSetOnceBeforeWhatItSees)
{
    SScene scene;
    // With planes to test (bounds-less nodes keep them: partly inside) and with none
    // (wholly inside: the non-culling functions), the same is recorded.
    for (bool planes : {true, false})
    {
        igSmartPointer<igOmniShadowMapTraversal> traversal = MakeTraversal();
        if (planes)
            SetTwoViews(*traversal);
        else
        {
            // A view with plane mask 0 has no plane to fail, so both views stay in the set and the
            // expected flag entry is still 3.
            traversal->resetViews();
            traversal->setView(0, 0);
            traversal->setView(1, 0);
        }
        traversal->traverse(scene.root.get());
        // Entry 3 is views 0 and 1 together. No node narrows that set, so it is recorded once,
        // ahead of the attributes in depth-first order.
        const std::vector<igAttr*> expected = {traversal->getFlagAttr(3), scene.blend.get(), scene.d1.get(),
                                               scene.d2.get(), scene.d3.get()};
        EXPECT_EQ(Collected(*traversal), expected) << (planes ? "planes" : "no planes");
        // The cull records and the attribute stack must both be back at their starting depth, or a
        // second walk would begin from leftover state.
        EXPECT_EQ(traversal->getCullDepth(), 0u);
        EXPECT_EQ(traversal->getAttrStack().getDepth(), 0);
    }
}

TEST(OmniShadowTraversal, ANodeBoundOutsideEveryViewCullsItsSubtree)
{
    SScene scene;
    // set2 lies left of x = 0 (outside view 0) and below y = 100 (outside view 1); set3
    // straddles x = 0 and stays.
    igSmartPointer<Math::igAABox> outside = Make<Math::igAABox>();
    outside->_min = {-5, 0, 0};
    outside->_max = {-4, 1, 1};
    scene.set2->setBound(outside.get());
    igSmartPointer<Math::igAABox> straddling = Make<Math::igAABox>();
    // The box tops out at y = 1, so it also fails view 1 and is kept for view 0 alone.
    straddling->_min = {-1, 0, 0};
    straddling->_max = {1, 1, 1};
    scene.set3->setBound(straddling.get());
    igSmartPointer<igOmniShadowMapTraversal> traversal = MakeTraversal();
    SetTwoViews(*traversal);
    traversal->traverse(scene.root.get());
    const std::vector<igAttr*> collected = Collected(*traversal);
    // Looks for single attributes instead of comparing the whole list, because the narrower view
    // set under set3 may add a flag record of its own.
    auto has = [&](igAttr* attr) { return std::find(collected.begin(), collected.end(), attr) != collected.end(); };
    EXPECT_TRUE(has(scene.d1.get()));
    EXPECT_FALSE(has(scene.d2.get())) << "culled by its bound";
    EXPECT_TRUE(has(scene.d3.get()));
    EXPECT_EQ(traversal->getCullDepth(), 0u);
}

TEST(OmniShadowTraversal, SorterGroupsAndScenesWithoutViewsDrawNothing)
{
    SScene scene;
    igSmartPointer<Tolan::SceneLib::tolanSorterSwitcher> sorter =
        Tolan::SceneLib::CreateSorterSwitcher(nullptr);
    igSmartPointer<igDrawableAttr> hidden = Make<igDrawableAttr>();
    sorter->appendAttr(hidden.get());
    scene.set2->appendChild(sorter.get());

    igSmartPointer<igOmniShadowMapTraversal> traversal = MakeTraversal();
    SetTwoViews(*traversal);
    Record record = traversal->getBaseRecord();
    // The switcher has no bound and both views are active, so the 0 comes from the kind of node
    // and not from a plane test.
    EXPECT_EQ(traversal->cullNode(sorter.get(), record), 0);
    traversal->traverse(scene.root.get());
    for (igAttr* attr : Collected(*traversal))
        EXPECT_NE(attr, hidden.get()) << "a sorter group's subtree is in no shadow view";
    // The five are flag entry 3, blend, d1, d2 and d3; leaving out the sorter's subtree must not
    // cost set2 its own drawable.
    EXPECT_EQ(Collected(*traversal).size(), 5u);

    // The comparison below is with the second walk alone, so the five records of the first must be
    // gone by then.
    traversal->reset();
    traversal->resetViews();
    traversal->traverse(scene.root.get());
    // An empty view set is recorded too, as entry 0, before the root is dropped.
    const std::vector<igAttr*> culled = {traversal->getFlagAttr(0)};
    EXPECT_EQ(Collected(*traversal), culled) << "no views: the root is culled";
}

TEST(OmniShadowTraversal, NodesBelowTheKeptRecordsAreStillTestedAndDrawn)
{
    std::vector<igSmartPointer<igGroup>> chain;
    chain.push_back(Make<igGroup>());
    // Makes kStackDepth + 6 groups in a single line, so the leaf sits well past the last level
    // that has a record of its own.
    for (int i = 1; i < igOmniShadowMapTraversal::kStackDepth + 6; ++i)
    {
        chain.push_back(Make<igGroup>());
        chain[i - 1]->appendChild(chain[i].get());
    }
    igSmartPointer<igAttrSet> leaf = Make<igAttrSet>();
    igSmartPointer<igDrawableAttr> drawable = Make<igDrawableAttr>();
    leaf->appendAttr(drawable.get());
    chain.back()->appendChild(leaf.get());
    igSmartPointer<igOmniShadowMapTraversal> traversal = MakeTraversal();
    SetTwoViews(*traversal);
    traversal->traverse(chain.front().get());
    // No group has a bound, so both views reach the leaf and one flag record is enough for the
    // whole chain.
    const std::vector<igAttr*> expected = {traversal->getFlagAttr(3), drawable.get()};
    EXPECT_EQ(Collected(*traversal), expected);
    // Levels without a kept record must be counted down as they were counted up, or the depth
    // would not return to 0.
    EXPECT_EQ(traversal->getCullDepth(), 0u);
}
} // namespace
