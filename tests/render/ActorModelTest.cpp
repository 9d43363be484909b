// The actor model component: the attachment bone table, a load from an actor file (its
// skeleton, the underscored bone names, a load that fails leaving the actor as it was),
// bone matrices posed by the combiner, animation ids and their fallback, the clock with
// its speed, pause and resume, the pruned states, and the hidden segments.
#include "ActorFileSupport.h"
#include "FilesTestSupport.h"
#include "core/Report.h"
#include "gap/AnimationDatabase.h"
#include "gap/SceneFile.h"
#include "render/ActorMotion.h"
#include "render/AttachmentBones.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
int g_iReports = 0;
void CountReport(const char*)
{
    ++g_iReports;
}

class ActorModelTest : public CScratchFolderTest
{
  protected:
    void TearDown() override
    {
        GetAnimMotionCache().Clear();
        CScratchFolderTest::TearDown();
    }
};
} // namespace

TEST(AttachmentBones, NamesAndIndices)
{
    const struct
    {
        const char* m_pszName;
        uint32_t m_uIndex;
        bool m_bFound;
    } cases[] = {
        {"NONE", 0xFFFFFFFFu, true}, {"bip01 r hand", 8, true}, {"tail", 2, false}, {"FX13", 28, true}};
    for (const auto& c : cases)
    {
        bool found = !c.m_bFound;
        EXPECT_EQ(GetBoneIndex(c.m_pszName, &found), c.m_uIndex) << c.m_pszName;
        EXPECT_EQ(found, c.m_bFound) << c.m_pszName;
    }
    EXPECT_STREQ(GetBoneName(-5), "Motion");
    EXPECT_STREQ(GetBoneName(40), "fx13");
}

TEST_F(ActorModelTest, ALoadGivesTheSkeletonsBonesAndTheirMatrices)
{
    Write("actors/9101.igb", ActorFile(kBody, {"idle", "reach"}));
    CModelActor actor;
    ASSERT_TRUE(actor.Load("12:9101"));
    EXPECT_STREQ(actor.GetSkinName(), "9101");
    // The underscored left hand answers attachment bone 7; a bone the skeleton lacks is no
    // bone of the actor.
    EXPECT_EQ(actor.GetSkeletonIndex(7), 3);
    EXPECT_TRUE(actor.HasBone(7));
    EXPECT_TRUE(actor.HasBone(8));
    EXPECT_FALSE(actor.HasBone(6)) << "no head";
    EXPECT_FALSE(actor.HasBone(29));

    // Before the first update the bones are unposed: the identity, and false.
    Gap::Math::igMatrix44f m;
    EXPECT_FALSE(actor.GetBoneMatrix(8, m));
    EXPECT_TRUE(m.isIdentity());
    // Posed at rest by the combiner: the hand's place.
    actor.UpdateAnimation(1.0f);
    ASSERT_TRUE(actor.GetBoneMatrix(8, m));
    EXPECT_FLOAT_EQ(m.m[3][1], -15.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 35.0f);
    ASSERT_TRUE(actor.GetBoneMatrixByName("Bip01 L Hand", m)) << "found with underscores";
    EXPECT_FLOAT_EQ(m.m[3][1], 15.0f);
    EXPECT_FALSE(actor.GetBoneMatrix(0, m)) << "the root stands at the origin";
    EXPECT_FALSE(actor.GetBoneMatrix(40, m)) << "an index past the table is the root";

    // A motion of the set moves the hand: halfway through "reach" it is 5 higher.
    CAnimMotion* motion = GetAnimMotionCache().Find("12:9101");
    ASSERT_NE(motion, nullptr);
    actor.BindMotionSet(0, motion);
    const int16_t reach = actor.GetAnimId("reach");
    ASSERT_EQ(reach, 1);
    actor.SetAnim(2.0f, reach, 1.0f);
    actor.UpdateAnimation(2.5f);
    ASSERT_TRUE(actor.GetBoneMatrix(8, m));
    EXPECT_NEAR(m.m[3][2], 40.0f, 1e-3f);
    EXPECT_STREQ(actor.GetCurrentAnimName(), "reach");
    EXPECT_STREQ(actor.GetMotionSetName(0), "actor_db");
    EXPECT_EQ(actor.GetMotionSetName(1), nullptr);
}

TEST_F(ActorModelTest, AFailedLoadLeavesTheActorAsItWas)
{
    Write("actors/9101.igb", ActorFile(kBody, {"idle"}));
    Write("actors/9102.igb", ActorFile(kBody, {"idle"}, false));
    CModelActor actor;
    ASSERT_TRUE(actor.Load("12:9101"));
    actor.UpdateAnimation(1.0f);
    Gap::Math::igMatrix44f before, after;
    ASSERT_TRUE(actor.GetBoneMatrix(8, before));
    // A damaged actor file is reported once, however often it is asked for.
    Write("actors/9103.igb", Bytes(20, 7));
    g_iReports = 0;
    core::SetErrorSink(&CountReport);
    for (const char* name :
         {"12:9102", "12:9199", "12:9103", "12:9103", "", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_FALSE(actor.Load(name));
        EXPECT_STREQ(actor.GetSkinName(), "9101");
        ASSERT_TRUE(actor.GetBoneMatrix(8, after));
        EXPECT_EQ(after.m[3][1], before.m[3][1]);
    }
    core::SetErrorSink(nullptr);
    EXPECT_EQ(g_iReports, 1);
}

// An attachment node draws with the skeleton's bone of its attachment bone, so it carries
// the skeleton's index; a bone the skeleton lacks has none, and a load of another skeleton
// drops the nodes made for the old one (a failed load keeps them).
TEST_F(ActorModelTest, AttachmentNodesCarryTheSkeletonsIndex)
{
    Write("actors/9101.igb", ActorFile(kBody, {"idle"}));
    Write("actors/9102.igb", ActorFile({{"Motion", {0, 0, 0}}, {"Bip01 R Hand", {0, -15, 35}}}, {"idle"}));
    CModelActor actor;
    uint8_t made = 1;
    EXPECT_EQ(actor.GetAttachmentNode(8, &made), nullptr) << "no skeleton yet";
    EXPECT_EQ(made, 0);
    ASSERT_TRUE(actor.Load("12:9101"));
    Gap::Sg::igModelViewMatrixBoneSelect* hand = actor.GetAttachmentNode(8, &made);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(hand->getBoneIndex(), 4);
    EXPECT_EQ(actor.GetAttachmentNode(8, nullptr), hand) << "made once";
    ASSERT_NE(actor.GetAttachmentNode(7, nullptr), nullptr);
    EXPECT_EQ(actor.GetAttachmentNode(7, nullptr)->getBoneIndex(), 3) << "the underscored left hand";
    for (const int32_t bone : {6, -1, 29})
    {
        made = 1;
        EXPECT_EQ(actor.GetAttachmentNode(bone, &made), nullptr) << bone;
        EXPECT_EQ(made, 0) << bone;
    }
    EXPECT_FALSE(actor.Load("12:9199"));
    EXPECT_EQ(actor.GetNodes().FindAttachmentNode(8), hand);

    ASSERT_TRUE(actor.Load("12:9102"));
    EXPECT_EQ(actor.GetNodes().FindAttachmentNode(8), nullptr);
    EXPECT_EQ(actor.GetNodes().GetAppearance()->getAttachedGraphCount(), 0);
    ASSERT_NE(actor.GetAttachmentNode(8, nullptr), nullptr);
    EXPECT_EQ(actor.GetAttachmentNode(8, nullptr)->getBoneIndex(), 1);
    EXPECT_EQ(actor.GetAttachmentNode(7, nullptr), nullptr) << "the new skeleton has no left hand";
}

TEST(ActorModelClock, IdsTimingAndStates)
{
    CAnimMotionCache& cache = GetAnimMotionCache();
    const char* const names[] = {"clock_a", "clock_b", "clock_c"};
    CAnimMotion* sets[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        sets[i] = cache.AddMotion(names[i], 12);
        ASSERT_NE(sets[i], nullptr);
        for (const char* anim : {"first", "second"})
        {
            Gap::Sg::igAnimation* a = Gap::Sg::igAnimation::instantiateFromPool(nullptr);
            a->setName((std::string(names[i]) + "_" + anim).c_str());
            a->setDuration(4.0f + float(i));
            sets[i]->Add(a);
        }
    }
    CModelActor actor;
    actor.BindMotionSet(2, sets[0]);
    actor.BindMotionSet(6, sets[1]);
    actor.BindMotionSet(3, sets[2]);
    // Id 351 is set 2, index 1; past the set's count its first; an empty set falls back to
    // set 6's first; set 8 and above by the fallback alone.
    EXPECT_STREQ(actor.GetAnimationById(351)->getName(), "clock_a_second");
    EXPECT_STREQ(actor.GetAnimationById(2 * 175 + 9)->getName(), "clock_a_first");
    EXPECT_STREQ(actor.GetAnimationById(4 * 175)->getName(), "clock_b_first");
    EXPECT_STREQ(actor.GetAnimationById(8 * 175 + 1)->getName(), "clock_b_first");
    int16_t id = 0;
    EXPECT_TRUE(actor.FindAnim("CLOCK_C_SECOND", &id));
    EXPECT_EQ(id, 3 * 175 + 1);
    // A negative id starts nothing but is kept.
    EXPECT_EQ(actor.PlayAnim(1.0f, -3, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(actor.GetCurrentAnimId(), -3);

    // Speed 2 from offset 0.5 at 10: 2.5 at 11.
    ASSERT_NE(actor.PlayAnim(10.0f, 351, 2.0f, 0.5f), nullptr);
    EXPECT_FLOAT_EQ(actor.GetAnimTime(11.0f), 2.5f);
    // A change of speed does not jump the time.
    actor.SetSpeed(1.0f, 11.0f);
    EXPECT_FLOAT_EQ(actor.GetAnimTime(11.0f), 2.5f);
    EXPECT_FLOAT_EQ(actor.GetAnimTime(12.0f), 3.5f);
    // Paused at 12 and resumed at 17, it goes on from where it stood.
    const float at13 = actor.GetAnimTime(13.0f);
    actor.Pause(12.0f);
    EXPECT_TRUE(actor.IsPaused());
    EXPECT_FLOAT_EQ(actor.GetAnimTime(15.0f), 3.5f);
    actor.Resume(17.0f, 1.0f);
    EXPECT_FALSE(actor.IsPaused());
    EXPECT_FLOAT_EQ(actor.GetAnimTime(18.0f), at13);
    // Resumed at another speed, it still goes on from where it stood, at the new speed.
    actor.Pause(18.0f);
    actor.Resume(20.0f, 3.0f);
    EXPECT_FLOAT_EQ(actor.GetAnimTime(20.0f), at13);
    EXPECT_FLOAT_EQ(actor.GetAnimTime(21.0f), at13 + 3.0f);
    actor.SetSpeed(1.0f, 21.0f);
    // A motion started while paused plays from its own start, and a resume after it does
    // not move it back by the time the pause lasted.
    actor.Pause(22.0f);
    ASSERT_NE(actor.PlayAnim(24.0f, 351, 1.0f, 0.0f), nullptr);
    EXPECT_FALSE(actor.IsPaused());
    EXPECT_FLOAT_EQ(actor.GetAnimTime(25.0f), 1.0f);
    actor.Resume(25.0f, 1.0f);
    EXPECT_FLOAT_EQ(actor.GetAnimTime(26.0f), 2.0f);
    actor.Pause(26.0f);
    actor.SetAnim(28.0f, 351, 1.0f);
    EXPECT_FALSE(actor.IsPaused());
    EXPECT_FLOAT_EQ(actor.GetAnimTime(29.0f), 1.0f);
    actor.SetSpeed(0.0f, 18.0f);
    EXPECT_EQ(actor.GetAnimTimeLeft(19.0f), 0.0f);

    // A third and fourth blended start leave at most three states; a start alone one.
    actor.PlayAnim(20.0f, 2 * 175, 1.0f, 0.0f);
    actor.PlayAnim(21.0f, 6 * 175, 1.0f, 0.0f);
    actor.PlayAnim(22.0f, 6 * 175 + 1, 1.0f, 0.0f);
    EXPECT_LE(actor.GetStateCount(), 3);
    actor.SetAnim(23.0f, 3 * 175, 1.0f);
    EXPECT_EQ(actor.GetStateCount(), 1);
    actor.ClearAnim();
    cache.Clear();
}

TEST(ActorModelSegments, TwelveHiddenSegmentsListTen)
{
    CModelActor actor;
    for (int i = 0; i < 12; ++i)
        actor.HideSegment(("part" + std::to_string(10 + i)).c_str());
    SSegmentNames names = {};
    ASSERT_TRUE(actor.GetHiddenSegments(names));
    EXPECT_EQ(names.m_iCount, 10);
    EXPECT_STREQ(names.m_aszNames[0], "part10");
    SSegmentNames two = {{"cape", "hood"}, 2};
    ASSERT_TRUE(actor.SetHiddenSegments(two));
    EXPECT_TRUE(actor.IsSegmentHidden("cape"));
    EXPECT_FALSE(actor.IsSegmentHidden("part10"));
    actor.ShowSegment("cape");
    EXPECT_FALSE(actor.IsSegmentHidden("cape"));
    EXPECT_TRUE(actor.IsSegmentHidden("hood"));
}

TEST_F(ActorModelTest, AttachedSkinsAndTheBoxOnABone)
{
    Write("actors/9101.igb", ActorFile(kBody, {"idle"}, true, true));
    Write("actors/9104.igb", ActorFile(kBody, {"idle"}));
    CModelActor actor;
    EXPECT_TRUE(actor.AttachSkin("12:9104")) << "before a load nothing is attached";
    EXPECT_EQ(actor.GetNodes().GetAppearance()->getAttachedSkinCount(), 0);
    ASSERT_TRUE(actor.Load("12:9101"));
    EXPECT_FALSE(actor.AttachSkin("12:9199"));
    ASSERT_TRUE(actor.AttachSkin("12:9104"));
    const Gap::Sg::igAppearance* appearance = actor.GetNodes().GetAppearance();
    ASSERT_EQ(appearance->getAttachedSkinCount(), 1);
    EXPECT_STREQ(appearance->getAttachedSkin(0)->getName(), "9104");
    EXPECT_TRUE(actor.DetachSkin("3:9104")) << "the group prefix is not compared";
    EXPECT_EQ(appearance->getAttachedSkinCount(), 0);
    EXPECT_TRUE(actor.DetachSkin("9104")) << "true when none matched";

    // The skin's box is the actor node's; hung on a bone it has none, taken off it again.
    const Gap::Sg::igActor* node = actor.GetNodes().GetActorNode();
    ASSERT_NE(node->getBound(), nullptr);
    EXPECT_FLOAT_EQ(node->getBound()->_max.z, 60.0f);
    actor.OnAttachedToBone();
    EXPECT_EQ(node->getBound(), nullptr);
    EXPECT_EQ(actor.GetNodes().GetTop()->getBound(), nullptr);
    actor.OnDetachedFromBone();
    ASSERT_NE(node->getBound(), nullptr);
    EXPECT_FLOAT_EQ(node->getBound()->_min.x, -20.0f);
}
