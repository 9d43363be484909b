// Root motion of a motion file's animations: each animation's record read once from its
// track of the "motion" bone (the w table of the constant quaternion), a looping root
// sampled past its cycles, tracks found through bindings that FreeAll drops, records given
// back with the motion, and the skin's pruning and sharing as the motion loads.
#include "ActorFileSupport.h"
#include "FilesTestSupport.h"
#include "gap/SceneFile.h"
#include "gap/AnimationDatabase.h"
#include "render/ActorMotion.h"
#include "render/IGBSharingCache.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct SAnim
{
    const char* m_pszName;
    float m_afQuaternion[4];
    bool m_bTrack;
    bool m_bKeys;
};

// A motion file of the animations, with a skeleton of "Bip01" and "Motion" (none when
// skeleton is false) and, per animation, a "motion" track (with two keys: 0 s at the
// origin, 1 s at (2, 0, 0)) when asked.
Bytes MotionFile(const std::vector<SAnim>& anims, bool skeleton, bool skin = false)
{
    Gap::Core::igSceneWriter writer;
    uint32_t skinRoot = 0;
    if (skin)
    {
        // A skin of two outline geometry nodes and a body whose texture the group keeps.
        writer.beginObject("igImage");
        writer.addInt("_width", 0);
        writer.addInt("_height", 0);
        writer.addBytes("_pixels", "", 0);
        writer.addBytes("_name", "hide.tga", 8);
        writer.addInt("_imageSize", 64);
        writer.addInt("_format", 0);
        const uint8_t bits[7] = {8, 8, 8, 8, 0, 0, 0};
        writer.addBytes("_bits", bits, sizeof(bits));
        const uint32_t image = writer.endObject();
        writer.beginObject("igTextureAttr");
        writer.addRef("_image", image);
        writer.addInt("_magFilter", IG_GFX_TEXTURE_FILTER_LINEAR);
        writer.addInt("_minFilter", IG_GFX_TEXTURE_FILTER_LINEAR);
        writer.addInt("_wrapS", IG_GFX_TEXTURE_WRAP_REPEAT);
        writer.addInt("_wrapT", IG_GFX_TEXTURE_WRAP_REPEAT);
        const uint32_t texture = writer.endObject();
        writer.beginObject("igGroup");
        writer.addBytes("_name", "skin", 4);
        writer.addRef("_parent", 0);
        writer.addRef("_bound", 0);
        skinRoot = writer.endObject();
        for (const char* name : {"hood_outline", "cape_outline", "body"})
        {
            writer.beginObject("igGeometry");
            writer.addBytes("_name", name, uint32_t(std::strlen(name)));
            writer.addRef("_parent", skinRoot);
            writer.addRef("_attr0", texture);
            writer.addRef("_attr1", 0);
            writer.addRef("_attr2", 0);
            writer.addRef("_attr3", 0);
            writer.endObject();
        }
    }
    std::vector<uint32_t> animations;
    for (const SAnim& anim : anims)
        animations.push_back(WriteLoopingAnimation(writer, anim.m_pszName));
    if (skeleton)
    {
        const char bones[] = "Bip01\0Motion";
        writer.beginObject("igSkeleton");
        writer.addBytes("_name", "body", 4);
        writer.addBytes("_boneInfoList", bones, sizeof(bones));
        const uint32_t skeletonAt = writer.endObject();
        writer.beginObject("igAnimationDatabase");
        writer.addBytes("_name", "db", 2);
        writer.addRef("_skeleton", skeletonAt);
        writer.addRef("_skinnedGraph", skinRoot);
        writer.endObject();
    }
    for (size_t i = 0; i < anims.size(); ++i)
    {
        if (!anims[i].m_bTrack) continue;
        uint32_t sequence = 0;
        if (anims[i].m_bKeys)
        {
            const float keys[14] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0};
            sequence = WriteTranslationKeys(writer, keys);
        }
        const float translation[3] = {5, 6, 7};
        WriteAnimationTrack(writer, "motion", animations[i], anims[i].m_afQuaternion, translation, sequence);
    }
    const std::vector<uint8_t> bytes = writer.finish();
    return Bytes(bytes.begin(), bytes.end());
}

class RootMotionTest : public CScratchFolderTest
{
  protected:
    void TearDown() override
    {
        m_motions.Clear();
        CScratchFolderTest::TearDown();
    }
    CAnimMotionCache m_motions;
};
} // namespace

TEST_F(RootMotionTest, RecordsFromTheMotionTrack)
{
    Write("actors/rooted.igb", MotionFile({{"w_neg", {1, 2, 3, -999}, true, false},
                                           {"w_pos", {1, 2, 3, 999}, true, false},
                                           {"w_1000", {1, 2, 3, 1000}, true, false},
                                           {"w_998", {1, 2, 3, -998}, true, false},
                                           {"loop", {2, 0, 0, -999}, true, true},
                                           {"still", {0, 0, 0, 1}, false, false}},
                                          true));
    const int32_t before = GetRootMotionRecordsInUse();
    CAnimMotion* motion = m_motions.Load("rooted", 12);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetBip01Bone(), 0);
    EXPECT_EQ(motion->GetMotionBone(), 1);
    EXPECT_EQ(motion->GetRecordCount(), 6);
    EXPECT_EQ(GetRootMotionRecordsInUse(), before + 6);
    const struct
    {
        int32_t m_iIndex;
        bool m_bRoot;
        SVec3 m_vMotion;
        float m_fLength;
        float m_fTranslationZ;
    } cases[] = {
        {0, true, {1, 2, 3}, std::sqrt(14.0f), 7.0f},
        {1, false, {1, 2, 3}, std::sqrt(14.0f), 7.0f},
        {2, false, {0, 0, 0}, 0.0f, 0.0f},
        {3, false, {0, 0, 0}, 0.0f, 0.0f},
        {5, false, {0, 0, 0}, 0.0f, 0.0f},
        {175, false, {0, 0, 0}, 0.0f, 0.0f}, // beyond the records: the zero record
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iIndex);
        SVec3 v, t;
        EXPECT_EQ(motion->HasRootMotion(c.m_iIndex), c.m_bRoot);
        motion->GetRootMotionVector(v, c.m_iIndex);
        EXPECT_EQ(v.x, c.m_vMotion.x);
        EXPECT_EQ(v.z, c.m_vMotion.z);
        EXPECT_FLOAT_EQ(motion->GetRootMotionLength(c.m_iIndex), c.m_fLength);
        motion->GetRootTranslation(t, c.m_iIndex);
        EXPECT_EQ(t.z, c.m_fTranslationZ);
    }

    // A looping root of one second and travel (2, 0, 0): at 2.5 s the root stands at its
    // place at 0.5 s plus two cycles' travel.
    SVec3 at, angles;
    ASSERT_TRUE(motion->SampleRootMotion(4, 2.5f, at, &angles));
    EXPECT_NEAR(at.x, 1.0f + 4.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-6f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-6f);
    ASSERT_TRUE(motion->SampleRootMotion(4, 0.25f, at, nullptr));
    EXPECT_NEAR(at.x, 0.5f, 1e-4f);
    EXPECT_TRUE(motion->IsRootAnimated(4));
    // Without root motion: false and a zero translation.
    at = {9, 9, 9};
    EXPECT_FALSE(motion->SampleRootMotion(5, 0.5f, at, nullptr));
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_TRUE(motion->IsRootAnimated(5)) << "no track of either bone";
    EXPECT_FALSE(motion->IsRootAnimated(0)) << "a track without keys";
    EXPECT_FALSE(motion->IsRootAnimated(6)) << "no such animation";
    EXPECT_NE(motion->GetAnimationDatabase(), nullptr);

    // Tracks are found through bindings made when needed; the load and FreeAll drop them.
    EXPECT_EQ(motion->GetBindingCount(), 0);
    const Gap::Sg::igAnimationTrack* track = motion->FindTrackForBone(4, motion->GetMotionBone());
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->getName(), "motion");
    EXPECT_EQ(motion->FindTrackForBone(4, motion->GetBip01Bone()), nullptr) << "no bip01 track";
    EXPECT_EQ(motion->FindTrackForBone(5, motion->GetMotionBone()), nullptr);
    EXPECT_EQ(motion->FindTrackForBone(4, 2), nullptr) << "no such bone";
    EXPECT_EQ(motion->GetBindingCount(), 2);
    m_motions.FreeAll();
    EXPECT_EQ(motion->GetBindingCount(), 0);
    EXPECT_EQ(motion->FindTrackForBone(4, motion->GetMotionBone()), track) << "made again";
    EXPECT_TRUE(motion->HasRootMotion(4)) << "the motion stays loaded";

    // The records go back with the motion.
    m_motions.Clear();
    EXPECT_EQ(GetRootMotionRecordsInUse(), before);
}

TEST_F(RootMotionTest, WithoutASkeletonEveryRecordIsZero)
{
    Write("actors/boneless.igb", MotionFile({{"w_neg", {1, 2, 3, -999}, true, true}}, false));
    CAnimMotion* motion = m_motions.Load("boneless", 12);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetRecordCount(), 0);
    EXPECT_FALSE(motion->HasRootMotion(0));
    EXPECT_FALSE(motion->IsRootAnimated(0));
    SVec3 at;
    EXPECT_FALSE(motion->SampleRootMotion(0, 1.0f, at, nullptr));
}

// A motion's skin loses its outline geometry as it loads and shares its texture with the
// motion's group.
TEST_F(RootMotionTest, TheSkinIsPrunedAndShared)
{
    Write("actors/skinned.igb", MotionFile({{"idle", {0, 0, 0, 1}, false, false}}, true, true));
    GetIGBSharingCache().ReleaseLine(12);
    CAnimMotion* motion = m_motions.Load("skinned", 12);
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(motion->GetAnimationDatabase(), nullptr);
    const auto* skin =
        static_cast<const Gap::Sg::igGroup*>(motion->GetAnimationDatabase()->_skinnedGraph.get());
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getChildCount(), 1);
    EXPECT_STREQ(skin->getFirstChild()->getName(), "body");
    const SCacheLine* line = GetIGBSharingCache().GetLine(12);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pTextures->getCount(), 1);
    GetIGBSharingCache().ReleaseLine(12);
}

// The actor component asks the records of the id's own set: the id decodes to set and
// index, a negative id or an empty set has no root motion, and a start keeps whether its
// root is animated for the negative-id question.
TEST_F(RootMotionTest, TheActorComponentReadsTheRecords)
{
    Write("actors/rooted2.igb",
          MotionFile({{"still_track", {1, 2, 3, 999}, true, false}, {"loop", {2, 0, 0, -999}, true, true}},
                     true));
    CAnimMotion* motion = m_motions.Load("rooted2", 12);
    ASSERT_NE(motion, nullptr);
    {
        CModelActor actor;
        actor.BindMotionSet(2, motion);
        const int32_t loop = 2 * CAnimMotion::kMaxMotions + 1;
        EXPECT_TRUE(actor.HasRootMotion(loop));
        EXPECT_FALSE(actor.HasRootMotion(2 * CAnimMotion::kMaxMotions));
        EXPECT_FALSE(actor.HasRootMotion(1)) << "set 0 is empty: no fallback for root motion";
        EXPECT_FALSE(actor.HasRootMotion(-1));
        SVec3 v;
        actor.GetRootMotionVector(v, 2 * CAnimMotion::kMaxMotions);
        EXPECT_EQ(v.y, 2.0f) << "the vector is kept without root motion";
        EXPECT_FLOAT_EQ(actor.GetRootMotionLength(loop), 2.0f);
        EXPECT_EQ(actor.GetRootMotionLength(-5), 0.0f);
        SVec3 at{9, 9, 9};
        ASSERT_TRUE(actor.SampleRootMotion(loop, 2.5f, at));
        EXPECT_NEAR(at.x, 5.0f, 1e-4f);
        EXPECT_FALSE(actor.SampleRootMotion(-1, 0.5f, at));
        EXPECT_EQ(at.x, 0.0f);

        actor.PlayAnim(1.0f, loop, 1.0f, 0.0f);
        EXPECT_TRUE(actor.IsRootAnimated(-1));
        actor.SetAnim(1.0f, 2 * CAnimMotion::kMaxMotions, 1.0f);
        EXPECT_FALSE(actor.IsRootAnimated(-1)) << "a track without keys";
        EXPECT_FALSE(actor.IsRootAnimated(5 * CAnimMotion::kMaxMotions)) << "empty set";
    }
}
