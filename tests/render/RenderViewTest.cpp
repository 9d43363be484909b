// The render view record: the frustum planes of its matrices, the extra planes and their
// masks, the perspective it hands the cull traversal, and the cull by kind.
#include <gtest/gtest.h>

#include "app/Display.h"
#include "core/Memory.h"
#include "render/RenderView.h"

namespace
{
TEST(RenderView, IdentityMatricesGiveTheUnitCubesPlanes)
{
    SRenderView view;
    view.UpdatePlanes();
    const float expected[6][4] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                  {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(view.planes[p][k], expected[p][k]) << "plane " << p << " component " << k;
}

TEST(RenderView, PlanesAreNormalisedAndDegenerateOnesKept)
{
    SRenderView view;
    view.viewMatrix.makeIdentity();
    view.viewMatrix.m[0][0] = 2.0f; // stretches x: left and right get longer normals
    view.viewMatrix.m[1][1] = 0.0f; // flattens y: bottom and top lose theirs
    view.viewMatrix.m[3][1] = 0.0f;
    view.UpdatePlanes();
    // left = (2, 0, 0, 1) before, divided by the length 2 of its normal
    EXPECT_FLOAT_EQ(view.planes[SRenderView::kLeft][0], 1.0f);
    EXPECT_FLOAT_EQ(view.planes[SRenderView::kLeft][3], 0.5f);
    EXPECT_FLOAT_EQ(view.planes[SRenderView::kBottom][3], 1.0f) << "left as it was";
}

TEST(RenderView, ExtraPlanesAreKeptOnceWithOneBitAndTheSixtyFifthIsDropped)
{
    SRenderView view;
    const float first[4] = {1, 0, 0, 5};
    EXPECT_FALSE(view.AddPlane(first)) << "no mask started";
    EXPECT_EQ(view.planeCount, 0);
    ASSERT_TRUE(view.PushMask());
    EXPECT_TRUE(view.AddPlane(first));
    const float nearly[4] = {1, 0, 0, 5.0000001f};
    EXPECT_TRUE(view.AddPlane(nearly));
    EXPECT_EQ(view.planeCount, 1);
    EXPECT_EQ(view.planeMasks[0], 1u);
    ASSERT_TRUE(view.PushMask());
    for (int i = 1; i < 70; ++i)
    {
        const float plane[4] = {0, 1, 0, float(i)};
        EXPECT_EQ(view.AddPlane(plane), i < 64) << i;
    }
    EXPECT_EQ(view.planeCount, 64);
    EXPECT_EQ(view.planeMasks[1], ~uint64_t(1));
    EXPECT_EQ(view.planeMasks[0], 1u) << "the first mask keeps its bit";
    for (int i = 2; i < 8; ++i)
        EXPECT_TRUE(view.PushMask());
    EXPECT_FALSE(view.PushMask()) << "a ninth mask";
    EXPECT_EQ(view.maskCount, 8);
}

TEST(RenderView, PerspectiveTakesTheDisplaysValuesAtTheCall)
{
    SRenderView view;
    view.SetPerspective(32.0f, 4096.0f, 60.0f); // no traversal yet: nothing to give it to
    view.ResetView();
    ASSERT_NE(view.cullTraversal.get(), nullptr);
    view.SetPerspective(32.0f, 4096.0f, 60.0f);
    const CDisplay& display = GetDisplay();
    const float* values = view.cullTraversal->getPerspectiveValues();
    EXPECT_FLOAT_EQ(values[0], 60.0f * 0.75f * display.GetAspect() * display.GetContentScale());
    EXPECT_FLOAT_EQ(values[1], -1.0f);
    EXPECT_FLOAT_EQ(values[2], display.GetUIAspect());
    EXPECT_FLOAT_EQ(values[3], 32.0f);
    EXPECT_FLOAT_EQ(values[4], 4096.0f);
}

TEST(RenderView, CullCollectsOnlyWithAKindAndDropsTheResultWithoutRoot)
{
    SRenderView view;
    view.ResetView();
    Gap::igSmartPointer<Gap::Sg::igAttrSet> root = Gap::Sg::igAttrSet::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Sg::igDrawableAttr> drawable =
        Gap::Sg::igDrawableAttr::instantiateFromPool(nullptr);
    root->appendAttr(drawable.get());
    view.Cull(root.get(), 0, nullptr, true);
    EXPECT_EQ(view.cullResult, nullptr) << "kind 0 collects nothing";
    view.SetKind(1, nullptr, nullptr);
    view.Cull(root.get(), 5, nullptr, true);
    ASSERT_NE(view.cullResult, nullptr);
    EXPECT_EQ(view.cullResult->getCount(), 1);
    EXPECT_EQ(view.cullTraversal->getOptions() & 4u, 4u);
    EXPECT_EQ(view.cullTraversal->getMode(), 2);
    Gap::Sg::igAttrList* kept = view.cullResult;
    view.SetKind(7, nullptr, nullptr); // not a kind: back to 0
    EXPECT_EQ(view.kind, 0);
    view.Cull(root.get(), 6, nullptr, false);
    EXPECT_EQ(view.cullResult, kept) << "kind 0 leaves the list as it was";
    EXPECT_EQ(view.cullResult->getCount(), 1);
    view.Cull(nullptr, 6, nullptr, false);
    EXPECT_EQ(view.cullResult, nullptr);
    view.SetKind(2, nullptr, root.get());
    ASSERT_NE(view.secondTraversal.get(), nullptr);
    // The second traversal is a plain common traversal (no frustum), made in pool 7, with
    // the second option; it collects what the root holds.
    EXPECT_EQ(view.secondTraversal->getMeta(), &Gap::Sg::igCommonTraversal::s_meta);
    EXPECT_EQ(view.secondTraversal->getPool(), GetMemory().GetEnginePool(7));
    EXPECT_EQ(view.secondTraversal->getOptionNode(), root.get());
    view.CullSecond(root.get(), 7);
    ASSERT_NE(view.secondResult, nullptr);
    EXPECT_EQ(view.secondResult->getCount(), 1);
    view.SetKind(3, root.get(), nullptr);
    EXPECT_EQ(view.secondTraversal.get(), nullptr);
    EXPECT_EQ(view.cullTraversal->getOptionNode(), root.get());
}

// Each list creator makes its object in the engine pool of the game pool id (16 is the
// same pool as 4), with one reference, held by the result; an unknown id makes none.
TEST(RenderView, ListCreatorsMakeTheirObjectInThePoolOfTheId)
{
    Gap::Core::igMemoryPool* game = GetMemory().GetEnginePool(4);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(GetMemory().GetEnginePool(16), game);
    auto check = [&](auto made, auto twin, auto none, const char* name)
    {
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(made->getPool(), game) << name;
        EXPECT_EQ(made->getRefCount(), 1) << name;
        ASSERT_TRUE(twin) << name;
        EXPECT_EQ(twin->getPool(), GetMemory().GetEnginePool(3)) << name;
        EXPECT_FALSE(none) << name;
    };
    Gap::Core::igMemoryPool* permanent = GetMemory().GetEnginePool(3);
    check(CreateBoundingBoxesMakerInPool(16u), CreateBoundingBoxesMakerInPool(permanent),
          CreateBoundingBoxesMakerInPool(99u), "bounding-box maker");
    check(CreateGeometryAttr2ListInPool(4u), CreateGeometryAttr2ListInPool(permanent),
          CreateGeometryAttr2ListInPool(99u), "geometry attribute 2 list");
    check(CreateGeometryAttrListInPool(16u), CreateGeometryAttrListInPool(permanent),
          CreateGeometryAttrListInPool(99u), "geometry attribute list");
    check(CreateLightListInPool(4u), CreateLightListInPool(permanent), CreateLightListInPool(99u),
          "light list");
    check(CreateTextureListInPool(16u), CreateTextureListInPool(permanent), CreateTextureListInPool(99u),
          "texture list");
    // The procedural stores' list holds their 512 attributes.
    auto list = CreateGeometryAttr2ListInPool(4u);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(list->append(Gap::Sg::igGeometryAttr2::instantiateFromPool(game))) << i;
    Gap::igSmartPointer<Gap::Sg::igGeometryAttr2> extra = Gap::Sg::igGeometryAttr2::instantiateFromPool(game);
    EXPECT_FALSE(list->append(extra.get())) << "the 513th has no room";
    EXPECT_EQ(list->getCount(), 512);
}
} // namespace
