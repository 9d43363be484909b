// The null backend's scene-call record: the engine's animation plays and holds, an
// appearance's segments and any call given to it are kept per kind with the frame they
// were made in, the newest of each kind kept once a ring is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gap/Animation.h"
#include "gap/Sg.h"
#include "gap/Window.h"

using namespace Gap::Display;
using namespace Gap::Sg;

namespace
{
// Wraps the pool's object at once, so it is released when the test's variable goes out of scope.
// Callers still check the result for null before using it.
template <class T> Gap::igSmartPointer<T> Make()
{
    return Gap::igSmartPointer<T>(T::instantiateFromPool(nullptr));
}

std::vector<igSceneCall> Calls(igSceneCallKind kind)
{
    std::vector<igSceneCall> calls;
    igSceneCall c;
    // Walks the indexes from 0 until the lookup fails, so the result holds what the ring still
    // keeps, oldest call first.
    for (int32_t i = 0; igGetSceneCall(kind, i, c); ++i)
        calls.push_back(c);
    return calls;
}

class GapSceneCallsTest : public testing::Test
{
  protected:
    // The record outlives a single test, so it is emptied on both sides: a call left over from
    // elsewhere would break the exact counts checked here.
    void SetUp() override { igClearSceneCalls(); }
    void TearDown() override { igClearSceneCalls(); }
};
} // namespace

TEST_F(GapSceneCallsTest, TimeTransformsRecordPlaysAndHoldsUnderTheirName)
{
    auto time = Make<igTimeTransform1_5>();
    ASSERT_TRUE(time);
    time->setName("ui/models/gauge.igb");
    // Read before the calls are made; no frame ends in between, so the recorded play must carry
    // this same number.
    const uint32_t frame = igGetSceneCallFrame();
    // Times go in as whole nanoseconds and are recorded as float seconds: -2000000000 becomes -2.0
    // in m_values[1], beside the unchanged scale in m_values[0].
    time->play(0.5f, -2000000000);
    time->hold(1500000000);
    time->hold(INT64_MAX);
    // The plain setters (a pooled node's reset) are no animation calls.
    time->setScaleFloat(1.0f);
    // The setters must leave the record alone: one play and two phases are still all that is found
    // below.
    time->setBiasLong(0);
    EXPECT_EQ(time->getScaleFloat(), 1.0f);

    const std::vector<igSceneCall> plays = Calls(kSceneAnimPlay);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].m_type, igSceneCall::kPlayRigid);
    EXPECT_STREQ(plays[0].m_owner, "ui/models/gauge.igb");
    EXPECT_FLOAT_EQ(plays[0].m_values[0], 0.5f);
    EXPECT_FLOAT_EQ(plays[0].m_values[1], -2.0f);
    EXPECT_EQ(plays[0].m_frame, frame);
    const std::vector<igSceneCall> phases = Calls(kSceneAnimPhase);
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_FLOAT_EQ(phases[0].m_values[0], 1.5f);
    EXPECT_EQ(phases[0].m_type, 0);
    EXPECT_EQ(phases[1].m_type, 1) << "a hold at the end of time is a stop";
}

TEST_F(GapSceneCallsTest, ACombinersPlayNamesItsMotionAndAppearancesTheirSegments)
{
    auto combiner = Make<igAnimationCombiner>();
    auto motion = Make<igAnimation>();
    ASSERT_TRUE(combiner && motion);
    motion->setName("idle");
    igAnimationBlendParameters params;
    params.m_animation = motion.get();
    // 250000000 and 500000000 nanoseconds are expected back as 0.25 and 0.5 seconds.
    params.m_startOffset = 250000000;
    params.m_blendDuration = 500000000;
    ASSERT_TRUE(combiner->addAnimation(params));
    const std::vector<igSceneCall> plays = Calls(kSceneAnimPlay);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].m_type, igSceneCall::kPlayMotion);
    EXPECT_STREQ(plays[0].m_detail, "idle");
    EXPECT_FLOAT_EQ(plays[0].m_values[0], 0.25f);
    EXPECT_FLOAT_EQ(plays[0].m_values[1], 0.5f);
    EXPECT_FLOAT_EQ(plays[0].m_values[2], 1.0f) << "blended";

    auto appearance = Make<igAppearance>();
    auto skin = Make<igSkin>();
    auto empty = Make<igGroup>();
    auto part = Make<igGroup>();
    auto inner = Make<igGroup>();
    ASSERT_TRUE(appearance && skin && empty && part && inner);
    skin->setName("tavi_menu");
    appearance->setSkin(skin.get());
    // The child matters: an override with an empty group is recorded as hiding the segment (type
    // 1), one with content as showing it (type 0).
    ASSERT_TRUE(part->appendChild(inner.get()));
    ASSERT_TRUE(appearance->addSegmentOverride("Hood", empty.get()));
    ASSERT_TRUE(appearance->addSegmentOverride("cape", part.get()));
    ASSERT_TRUE(appearance->removeSegmentOverride("hood"));
    EXPECT_FALSE(appearance->removeSegmentOverride("hood")) << "nothing to take away: no call";
    EXPECT_FALSE(appearance->addSegmentOverride("", empty.get()));
    struct SCase
    {
        const char* m_name;
        int32_t m_hidden;
    };
    // In call order. "Hood" comes back as "hood", so names are recorded in lower case, and taking
    // an override away counts as showing the segment again. The two refused calls add no entry.
    const SCase cases[] = {{"hood", 1}, {"cape", 0}, {"hood", 0}};
    const std::vector<igSceneCall> segments = Calls(kSceneSegment);
    ASSERT_EQ(segments.size(), 3u);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        EXPECT_STREQ(segments[i].m_owner, "tavi_menu");
        EXPECT_STREQ(segments[i].m_detail, cases[i].m_name);
        EXPECT_EQ(segments[i].m_type, cases[i].m_hidden) << cases[i].m_name << " " << i;
        EXPECT_EQ(segments[i].m_index, -1) << "a named segment";
    }
}

TEST_F(GapSceneCallsTest, RingsKeepTheNewestCallsOfEachKindWithTheirFrames)
{
    igSceneCall call;
    call.m_kind = kSceneLightSlot;
    // Writes the indexes 0 to kSceneCallsKept + 4. The ring has room for kSceneCallsKept of them,
    // so 0 to 4 are pushed out and 5 becomes the oldest.
    for (int32_t i = 0; i < kSceneCallsKept + 5; ++i)
    {
        call.m_index = i;
        igRecordSceneCall(call);
        // The frame ends after the call with index kSceneCallsKept, so the last four calls belong
        // to the next frame.
        if (i == kSceneCallsKept) igEndSceneCallFrame();
    }
    call.m_kind = kSceneColor;
    call.m_index = 99;
    igRecordSceneCall(call);
    // A call with this kind must leave the counts checked below as they are.
    call.m_kind = igSceneCallKind(kSceneCallKinds);
    igRecordSceneCall(call);

    // The total goes on counting calls that have been pushed out, while the count stops at the
    // ring's size.
    EXPECT_EQ(igGetSceneCallTotal(kSceneLightSlot), uint32_t(kSceneCallsKept + 5));
    ASSERT_EQ(igGetSceneCallCount(kSceneLightSlot), kSceneCallsKept);
    const std::vector<igSceneCall> lights = Calls(kSceneLightSlot);
    EXPECT_EQ(lights.front().m_index, 5) << "the oldest kept";
    EXPECT_EQ(lights.back().m_index, kSceneCallsKept + 4);
    EXPECT_EQ(lights.back().m_frame, lights.front().m_frame + 1) << "made after the frame ended";
    EXPECT_EQ(igGetSceneCallCount(kSceneColor), 1);
    EXPECT_EQ(igGetSceneCallCount(kSceneAnimPlay), 0);
    igSceneCall out;
    // One colour call was recorded, so index 1 is the first that fails.
    EXPECT_FALSE(igGetSceneCall(kSceneColor, 1, out));
    EXPECT_FALSE(igGetSceneCall(igSceneCallKind(-1), 0, out));
    // The null context's frames end the record's frames.
    Gap::igSmartPointer<igVisualContext> context = igCreateVisualContext(nullptr);
    ASSERT_TRUE(context->create(igVisualContextCreateInfo{}));
    const uint32_t before = igGetSceneCallFrame();
    // One beginScene and endScene pair moves the record on by exactly one frame, without a direct
    // call to igEndSceneCallFrame.
    ASSERT_TRUE(context->beginScene());
    context->endScene();
    EXPECT_EQ(igGetSceneCallFrame(), before + 1);
}
