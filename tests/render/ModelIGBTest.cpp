// The scene file component and its rigid animation controller: the controller's operations
// on its time transform, names looked up under "models/", a scene without animation as the
// component's own top node, a second load hung where the first hung (the first taken out),
// one scene shown under several models, and named nodes' matrices accumulated up to the
// scene's root at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gap/ObjectList.h"
#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "render/scenelib/DataPumpDriver.h"

namespace
{
class ModelIGBTest : public ::testing::Test
{
  protected:
    void SetUp() override { ClearNullScenes(); }
    void TearDown() override
    {
        ClearNullScenes();
        GetIGBInfoCache().Clear();
    }
};

// A scene of two nested transforms, the inner one animated from (0, 0, 0) to (0, 0, 8)
// over 2 s, filed under the name.
void FileArmScene(const char* name)
{
    using namespace Gap::Sg;
    Gap::igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igTransform> arm = igTransform::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igAnimatedTransform> hand = igAnimatedTransform::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igTransformSequence1_5> keys = igTransformSequence1_5::instantiateFromPool(nullptr);
    keys->appendKey(0, {0, 0, 0}, {0, 0, 0});
    keys->appendKey(2000000000, {0, 0, 8}, {0, 0, 0});
    Gap::Math::igMatrix44f shift;
    shift.makeTranslation({10, 0, 0});
    arm->setName("arm");
    arm->setMatrix(shift);
    hand->setName("hand");
    hand->setSource(keys.get());
    root->appendChild(arm.get());
    arm->appendChild(hand.get());
    Gap::igSmartPointer<igSceneInfo> scene = igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    ASSERT_NE(GetIGBInfoCache().AddScene(name, 3, scene.get(), nullptr), nullptr);
}
} // namespace

TEST(RigidAnimCtrl, TheControllerAsATable)
{
    CRigidAnimCtrl none;
    EXPECT_FALSE(none.Play(1, 0, 0, 1));
    EXPECT_EQ(none.GetRate(), 1.0f);
    EXPECT_EQ(none.GetDuration(), 0.0f);
    EXPECT_EQ(none.GetTime(5), 0.0f);
    EXPECT_EQ(none.Pause(5), 1.0f);
    EXPECT_FALSE(none.Resume(5, 1));
    EXPECT_FALSE(none.IsPaused());

    CRigidAnimCtrl anim;
    ASSERT_NE(anim.Setup(0, 2000000000, true), nullptr);
    EXPECT_EQ(anim.GetDuration(), 2.0f);
    EXPECT_TRUE(anim.GetAnimFlag());
    EXPECT_EQ(anim.GetRate(), 1.0f) << "a fresh animation runs on the engine time";
    struct SStep
    {
        const char* m_pszWhat;
        bool (*m_do)(CRigidAnimCtrl&);
        float m_fNow;
        float m_fTime;
        bool m_bPaused;
    };
    const SStep steps[] = {
        {"play at 0.5 from 10 s", [](CRigidAnimCtrl& a) { return a.Play(10, 0, 0.5f, 1); }, 11, 1.5f, false},
        {"play with a start time", [](CRigidAnimCtrl& a) { return a.Play(10, 12, 0.5f, 2); }, 12.5f, 1.5f,
         false},
        {"pause at 12.5", [](CRigidAnimCtrl& a) { return a.Pause(12.5f) == 2.0f; }, 20, 1.5f, true},
        {"resume at 30", [](CRigidAnimCtrl& a) { return a.Resume(30, 1); }, 30.25f, 1.75f, false},
        {"play backward", [](CRigidAnimCtrl& a) { return a.PlayReverse(40, 0, 2, 1); }, 40.5f, 1.5f, false},
        {"set the time", [](CRigidAnimCtrl& a) { return a.SetTime(0.25f); }, 50, 0.25f, true},
        {"1.5 normalised is refused", [](CRigidAnimCtrl& a) { return !a.SetNormalizedTime(1.5f); }, 50, 0.25f,
         true},
        {"0.5 normalised", [](CRigidAnimCtrl& a) { return a.SetNormalizedTime(0.5f); }, 60, 1.0f, true},
        {"a rate", [](CRigidAnimCtrl& a) { return a.SetRate(0.5f) && a.GetRate() == 0.5f; }, 2, 2.0f, false},
        {"stop", [](CRigidAnimCtrl& a) { return a.Stop(false); }, 1, 0.0f, false},
        {"stop low", [](CRigidAnimCtrl& a) { return a.Stop(true); }, 1, 0.0f, false},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.m_pszWhat);
        EXPECT_TRUE(step.m_do(anim));
        EXPECT_EQ(anim.IsPaused(), step.m_bPaused);
        if (step.m_fTime != 0.0f)
        {
            EXPECT_NEAR(anim.GetTime(step.m_fNow), step.m_fTime, 1e-3f);
        }
    }
    EXPECT_NEAR(anim.GetNormalizedTime(1), anim.GetTime(1) / 2.0f, 1e-3f);
    anim.Clear();
    EXPECT_EQ(anim.GetDuration(), 0.0f);
    EXPECT_FALSE(anim.SetTime(1));
}

TEST_F(ModelIGBTest, NamesRootsAndASecondLoad)
{
    SNullSceneDesc plain = {};
    plain.m_vMax = {4, 4, 4};
    ASSERT_TRUE(DescribeNullScene("models/crate_x", plain));
    ASSERT_TRUE(DescribeNullScene("props/other", plain));
    SNullSceneDesc animated = plain;
    animated.m_fAnimDuration = 2.0f;
    ASSERT_TRUE(DescribeNullScene("models/door_x", animated));

    CModelIGB igb;
    EXPECT_FALSE(igb.IsLoaded());
    Gap::Sg::igNode* top = nullptr;
    Gap::Sg::igGroup* lower = nullptr;
    igb.GetNodes(top, lower);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(lower, nullptr) << "a leaf";
    // Hung under a parent as the model's chain hangs it.
    Gap::igSmartPointer<Gap::Sg::igGroup> parent = Gap::Sg::igGroup::instantiateFromPool(nullptr);
    parent->appendChild(top);

    EXPECT_FALSE(igb.Load("12:models/nothing_here", 0, true));
    EXPECT_FALSE(igb.IsLoaded());
    EXPECT_EQ(parent->getFirstChild(), top) << "a failed load changes nothing";

    // A name without a folder is a model's; a scene without animation is the top node.
    ASSERT_TRUE(igb.Load("crate_x", 0, true));
    EXPECT_STREQ(igb.GetName(), "models/crate_x");
    const SIGBInfo* crate = igb.GetRecord();
    ASSERT_NE(crate, nullptr);
    igb.GetNodes(top, lower);
    EXPECT_EQ(top, crate->pRoot.get());
    EXPECT_EQ(parent->getChildCount(), 1);
    EXPECT_EQ(parent->getFirstChild(), top);
    SVec3 lo, hi;
    igb.GetBounds(lo, hi);
    EXPECT_EQ(hi.z, 4.0f);
    EXPECT_EQ(igb.GetAnimCtrl()->GetDuration(), 0.0f);
    // A second load hangs where the first hung, and the first scene is gone from there.
    ASSERT_TRUE(igb.Load("12:props/other", 0, true));
    EXPECT_EQ(parent->getChildCount(), 1);
    EXPECT_EQ(crate->pRoot->getParent(), nullptr);
    // An animated scene hangs under the controller's time transform.
    ASSERT_TRUE(igb.Load("12:models/door_x", 0, true));
    igb.GetNodes(top, lower);
    EXPECT_TRUE(top->isOfType(&Gap::Sg::igTimeTransform1_5::s_meta));
    EXPECT_EQ(parent->getFirstChild(), top);
    EXPECT_EQ(igb.GetRecord()->pRoot->getParent(), top);
    EXPECT_EQ(igb.GetAnimCtrl()->GetDuration(), 2.0f);
    EXPECT_EQ(igb.GetCollideHull(), nullptr);
}

// One record shown by several components: each hangs the record's scene (or its own time
// transform above it) under its own parent, and one going leaves the others' in place.
TEST_F(ModelIGBTest, OneSceneShowsUnderEveryModelThatLoadsIt)
{
    SNullSceneDesc plain = {};
    plain.m_vMax = {4, 4, 4};
    ASSERT_TRUE(DescribeNullScene("models/crate_s", plain));
    SNullSceneDesc animated = plain;
    animated.m_fAnimDuration = 2.0f;
    ASSERT_TRUE(DescribeNullScene("models/door_s", animated));
    using Gap::Sg::igGroup;
    for (const char* name : {"crate_s", "door_s"})
    {
        SCOPED_TRACE(name);
        Gap::igSmartPointer<igGroup> parents[3];
        auto first = std::make_unique<CModelIGB>();
        auto second = std::make_unique<CModelIGB>();
        auto third = std::make_unique<CModelIGB>();
        CModelIGB* components[3] = {first.get(), second.get(), third.get()};
        for (int i = 0; i < 3; ++i)
        {
            parents[i] = igGroup::instantiateFromPool(nullptr);
            Gap::Sg::igNode* top = nullptr;
            Gap::Sg::igGroup* lower = nullptr;
            components[i]->GetNodes(top, lower);
            ASSERT_TRUE(parents[i]->appendChild(top));
            ASSERT_TRUE(components[i]->Load(name, 0, true));
        }
        Gap::Sg::igNode* scene = first->GetRecord()->pRoot.get();
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(parents[i]->getChildCount(), 1);
            Gap::Sg::igNode* top = parents[i]->getFirstChild();
            EXPECT_EQ(top, components[i]->GetRoot());
            if (top != scene)
            {
                EXPECT_TRUE(top->isOfType(&Gap::Sg::igTimeTransform1_5::s_meta));
                EXPECT_EQ(static_cast<igGroup*>(top)->getFirstChild(), scene) << "a time transform each";
            }
        }
        EXPECT_EQ(scene->getParentCount(), 3);
        // The second goes (its parent is not the scene's first): the others keep theirs.
        second.reset();
        EXPECT_EQ(parents[1]->getChildCount(), 0);
        EXPECT_EQ(parents[0]->getChildCount(), 1);
        EXPECT_EQ(parents[2]->getChildCount(), 1);
        EXPECT_EQ(scene->getParentCount(), 2);
        // A load of another scene into the third takes the shared one out of its parent only.
        ASSERT_TRUE(third->Load(std::strcmp(name, "crate_s") == 0 ? "door_s" : "crate_s", 0, true));
        EXPECT_EQ(parents[2]->getChildCount(), 1);
        EXPECT_NE(parents[2]->getFirstChild(), components[0]->GetRoot());
        EXPECT_EQ(parents[0]->getFirstChild(), first->GetRoot());
        EXPECT_EQ(scene->getParentCount(), 1);
    }
}

// The time transform over an animated scene and the data-pump driver over a scene with
// pumps come from their pools and go back, emptied, when another scene is loaded; the next
// load takes the same node again.
TEST_F(ModelIGBTest, TheTimeTransformAndTheDriverComeFromTheirPools)
{
    SNullSceneDesc animated = {};
    animated.m_vMax = {4, 4, 4};
    animated.m_fAnimDuration = 2.0f;
    ASSERT_TRUE(DescribeNullScene("models/door_y", animated));
    SNullSceneDesc plain = {};
    plain.m_vMax = {4, 4, 4};
    ASSERT_TRUE(DescribeNullScene("models/plain_y", plain));
    Gap::igSmartPointer<Gap::Sg::igGroup> root = Gap::Sg::igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Sg::igSceneInfo> scene = Gap::Sg::igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    SIGBInfo* pumped = GetIGBInfoCache().AddScene("models/pumped_y", 3, scene.get(), nullptr);
    ASSERT_NE(pumped, nullptr);
    Gap::igSmartPointer<Gap::Core::igObjectList> pumps =
        Gap::Core::igObjectList::instantiateFromPool(nullptr);
    pumped->pDataPumps = pumps;

    CModelIGB igb;
    Gap::Sg::igNode* top = nullptr;
    Gap::Sg::igGroup* lower = nullptr;
    ASSERT_TRUE(igb.Load("12:models/door_y", 0, true));
    igb.GetNodes(top, lower);
    Gap::igSmartPointer<Gap::Sg::igTimeTransform1_5> time(static_cast<Gap::Sg::igTimeTransform1_5*>(top));
    ASSERT_TRUE(top->isOfType(&Gap::Sg::igTimeTransform1_5::s_meta));
    igb.GetAnimCtrl()->SetRate(0.5f);
    ASSERT_TRUE(igb.Load("12:models/pumped_y", 0, true));
    EXPECT_EQ(time->getChildCount(), 0) << "given back emptied";
    EXPECT_EQ(time->getScaleFloat(), 1.0f);
    igb.GetNodes(top, lower);
    ASSERT_TRUE(top->isOfType(&Tolan::SceneLib::tolanDataPumpDriver::s_meta));
    Gap::igSmartPointer<Tolan::SceneLib::tolanDataPumpDriver> driver(
        static_cast<Tolan::SceneLib::tolanDataPumpDriver*>(top));
    EXPECT_EQ(driver->m_targetDataPumps.get(), pumps.get());
    EXPECT_EQ(driver->getFirstChild(), root.get());

    ASSERT_TRUE(igb.Load("12:models/plain_y", 0, true));
    EXPECT_EQ(driver->m_targetDataPumps.get(), nullptr);
    EXPECT_EQ(driver->getChildCount(), 0);
    EXPECT_EQ(root->getParent(), nullptr);
    ASSERT_TRUE(igb.Load("12:models/pumped_y", 0, true));
    igb.GetNodes(top, lower);
    EXPECT_EQ(top, driver.get()) << "the pool's last given back";
    ASSERT_TRUE(igb.Load("12:models/door_y", 0, true));
    igb.GetNodes(top, lower);
    EXPECT_EQ(top, time.get());
    GetIGBInfoCache().RemoveScene("models/pumped_y", 3);
}

TEST_F(ModelIGBTest, NamedNodesAccumulateUpToTheSceneRoot)
{
    FileArmScene("models/arm_x");
    CModelIGB igb;
    Gap::Math::igMatrix44f out;
    EXPECT_FALSE(igb.GetNodeMatrix("hand", 0, out)) << "no record";
    EXPECT_TRUE(out.isIdentity());
    ASSERT_TRUE(igb.Load("arm_x", 0, true));
    EXPECT_FALSE(igb.GetNodeMatrix("finger", 0, out));
    ASSERT_TRUE(igb.GetNodeMatrix("arm", 0, out));
    EXPECT_EQ(out.getTranslation().x, 10.0f);
    // The controller holds the animation at 1 s: the hand is half way up, under the arm.
    ASSERT_TRUE(igb.GetAnimCtrl()->SetTime(1.0f));
    ASSERT_TRUE(igb.GetNodeMatrix("hand", 7.0f, out));
    EXPECT_NEAR(out.getTranslation().x, 10.0f, 1e-4f);
    EXPECT_NEAR(out.getTranslation().z, 4.0f, 1e-3f);
    ASSERT_TRUE(igb.GetAnimCtrl()->Play(3.0f, 0, 0, 1));
    ASSERT_TRUE(igb.GetNodeMatrix("hand", 4.5f, out));
    EXPECT_NEAR(out.getTranslation().z, 6.0f, 1e-3f);
}

// The markers that the rope and the interaction look up are named nodes of the scene.
TEST_F(ModelIGBTest, MarkersAreNamedNodes)
{
    Gap::Math::igMatrix44f grab;
    grab.makeTranslation({0, 0, 90});
    ASSERT_TRUE(DescribeNullSceneMarker("models/vine_x", "grab1", grab));
    ASSERT_TRUE(DescribeNullSceneMarker("models/vine_x", "preserve_interact", grab));
    CModelIGB igb;
    ASSERT_TRUE(igb.Load("12:models/vine_x", 0, true));
    Gap::Math::igMatrix44f out;
    for (const char* marker : {"grab1", "preserve_interact"})
    {
        ASSERT_TRUE(igb.GetNodeMatrix(marker, 0, out)) << marker;
        EXPECT_EQ(out.getTranslation().z, 90.0f);
    }
}
