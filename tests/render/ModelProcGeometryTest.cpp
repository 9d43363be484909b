// The procedural geometry and movie components of models: bounds, the generator list,
// the lit flag, placement, and the movie handle the movie node shows.
#include <gtest/gtest.h>

#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/NodeCaches.h"
#include "render/Playfield.h"
#include "render/scenelib/SorterSwitcher.h"
#include "render/ProcGeometry.h"

namespace
{
// A generator that adds no geometry: the tests only store pointers to it and compare them, so two
// instances of this one type are enough to tell list entries apart.
class CNamed final : public IProcGeometryGenerator
{
  public:
    void Generate(IProcGeometryBuilder&, float, const Gap::Math::igMatrix44f*, bool) override {}
};

class ModelProcGeometry : public ::testing::Test
{
  protected:
    // Clearing before each test as well as after keeps models left by other tests in the same
    // process out of this one.
    void SetUp() override { GetModelMgr().ClearAll(); }
    void TearDown() override
    {
        // The tests in this fixture never release their models themselves, so their models are
        // cleared here.
        GetModelMgr().ClearAll();
        GetNodeCaches().ResetAll();
    }
};
} // namespace

TEST_F(ModelProcGeometry, TheComponentsBoundsGeneratorsLitFlagAndPlacement)
{
    CSafePtr<IModel> model;
    ASSERT_TRUE(CreateModel(model, GetProceduralModelPolicy()));
    SVec3 minimum = {}, maximum = {};
    model->GetBounds(minimum, maximum);
    EXPECT_EQ(minimum.x, -128.0f);
    EXPECT_EQ(minimum.z, -128.0f);
    EXPECT_EQ(maximum.y, 128.0f);
    // The cast is unchecked and relies on the procedural policy having built this component type;
    // the assertion below stops a null component or node before it is used.
    auto* component = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry());
    ASSERT_TRUE(component && component->GetNode());
    EXPECT_EQ(component->GetNode()->getBound()->_max.x, 128.0f) << "the box bounds the node";
    EXPECT_TRUE(component->HasNoGenerators());
    EXPECT_FALSE(component->IsLit()) << "a new component";

    // Both are locals declared after the model, so they are destroyed before it. The list hands
    // back the very addresses it was given, and ClearGenerators below empties it while they still
    // exist.
    CNamed a, b;
    component->AddGenerator(&a);
    component->AddGenerator(&b);
    component->AddGenerator(&a);
    component->AddGenerator(nullptr);
    ASSERT_EQ(component->GetGeneratorCount(), 3) << "added twice is listed twice; null is ignored";
    // The list goes from a, b, a to b, a: the later entry for the same generator stays, and the
    // order of the rest is kept.
    component->RemoveGenerator(&a);
    ASSERT_EQ(component->GetGeneratorCount(), 2);
    EXPECT_EQ(component->GetGenerator(0), &b) << "one removal takes the first";
    EXPECT_EQ(component->GetGenerator(1), &a);
    component->RemoveGenerator(nullptr);
    EXPECT_EQ(component->GetGeneratorCount(), 2);
    component->ClearGenerators();
    EXPECT_TRUE(component->HasNoGenerators());

    // The flag has to reach the node as well as the component, so both are read after setting it.
    component->SetLit();
    EXPECT_TRUE(component->IsLit());
    EXPECT_TRUE(component->GetNode()->m_bIsLit);
    component->ClearLit();
    EXPECT_FALSE(component->GetNode()->m_bIsLit);
    component->SetAutoStitch(true);
    EXPECT_TRUE(component->GetNode()->m_bAutoStitch);
    component->SetPlacement(2);
    EXPECT_EQ(component->GetPlacement(), 2);
}

TEST_F(ModelProcGeometry, TheMovieComponentSetsTheHandleItsNodeShows)
{
    CSafePtr<IModel> model;
    ASSERT_TRUE(CreateModel(model, GetMoviePolicy()));
    auto* movie = static_cast<CModelMovie*>(model->GetMovie());
    ASSERT_TRUE(movie && movie->GetNode());
    EXPECT_EQ(movie->GetMovieHandle(), -1) << "no movie at first";
    // One call must change both copies of the handle, the component's and the node's.
    movie->SetMovieHandle(3);
    EXPECT_EQ(movie->GetMovieHandle(), 3);
    EXPECT_EQ(movie->GetNode()->m_iMovieHandle, 3);
}

TEST_F(ModelProcGeometry, APlacementOf2PutsTheModelInThePlayfieldsExtraSortedGroup)
{
    CPlayfield playfield(0, 1);
    playfield.SetWantsExtraGroup(true);
    // The extra group is requested before the zone change begins, and its presence is asserted
    // before any model is tested against it.
    playfield.BeginZoneChange();
    ASSERT_NE(playfield.GetExtraSortedGroup(), nullptr);
    CSafePtr<IModel> model;
    ASSERT_TRUE(CreateModel(model, GetProceduralModelPolicy()));
    auto* component = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry());
    EXPECT_EQ(playfield.GetRenderGroup(model.Get(), false),
              static_cast<Gap::Sg::igGroup*>(playfield.GetDrawGroup(0)));
    // Nothing is added to the playfield again: the same model gets a different group from the next
    // call, so the placement is read when the group is asked for.
    component->SetPlacement(2);
    EXPECT_EQ(playfield.GetRenderGroup(model.Get(), false),
              static_cast<Gap::Sg::igGroup*>(playfield.GetExtraSortedGroup()));
    // The control case: a rigid model still gets draw group 0 while the extra group exists.
    CSafePtr<IModel> rigid;
    ASSERT_TRUE(CreateModel(rigid, GetRigidModelPolicy()));
    EXPECT_EQ(playfield.GetRenderGroup(rigid.Get(), false),
              static_cast<Gap::Sg::igGroup*>(playfield.GetDrawGroup(0)));
    playfield.EndZoneChange();
}
