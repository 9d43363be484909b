// Motion paths read from scene files: the animated transforms of "motionpaths/<file>.igb"
// filed as "motionpaths/<file>/<node>", a transform without a sequence hiding its child,
// the look-up of a group's path then group 3's, evaluation of the file's sequences in
// engine time (with the field of view a camera path carries in its rows), the 16 slots and
// the generation of a handle.
#include "FilesTestSupport.h"
#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/MotionPathCache.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct SPathNode
{
    const char* m_pszName;
    int32_t m_iParent;          // index of the parent node, -1 for the root
    std::vector<float> m_keys;  // 7 floats a key; none: a plain transform
    std::vector<float> m_scale; // 3 floats a key: a sequence with scale keys
};

// A scene of transforms under a root group.
Bytes PathScene(const std::vector<SPathNode>& nodes)
{
    Gap::Core::igSceneWriter writer;
    writer.beginObject("igGroup");
    writer.addBytes("_name", "root", 4);
    writer.addRef("_parent", 0);
    writer.addRef("_bound", 0);
    const uint32_t root = writer.endObject();
    std::vector<uint32_t> made;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const SPathNode& node : nodes)
    {
        uint32_t sequence = 0;
        if (!node.m_keys.empty())
        {
            const bool scaled = !node.m_scale.empty();
            writer.beginObject(scaled ? "igCompressedAnimationSequenceQS" : "igTransformSequence1_5");
            writer.addBytes("_keys", node.m_keys.data(), uint32_t(node.m_keys.size() * sizeof(float)));
            writer.addInt("_hasTranslation", 1);
            if (scaled)
                writer.addBytes("_scaleKeys", node.m_scale.data(),
                                uint32_t(node.m_scale.size() * sizeof(float)));
            sequence = writer.endObject();
        }
        writer.beginObject(sequence ? "igAnimatedTransform" : "igTransform");
        writer.addBytes("_name", node.m_pszName, uint32_t(std::strlen(node.m_pszName)));
        writer.addRef("_parent", node.m_iParent < 0 ? root : made[size_t(node.m_iParent)]);
        writer.addRef("_bound", 0);
        writer.addBytes("_matrix", identity, sizeof(identity));
        if (sequence) writer.addRef("_source", sequence);
        made.push_back(writer.endObject());
    }
    writer.beginObject("igSceneInfo");
    writer.addRef("_sceneGraph", root);
    writer.endObject();
    const std::vector<uint8_t> bytes = writer.finish();
    return Bytes(bytes.begin(), bytes.end());
}

// Two keys: 0 s at the origin, 2 s at (100, 0, 0).
const std::vector<float> kTwoSeconds = {0, 0, 0, 0, 0, 0, 0, 2, 100, 0, 0, 0, 0, 0};

class MotionPathFileTest : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        GetIGBInfoCache().Clear();
    }
    void TearDown() override
    {
        for (uint32_t group : {2u, 3u, 12u})
            GetMotionPathCache().ReleaseGroup(group);
        GetIGBInfoCache().Clear();
        CScratchFolderTest::TearDown();
    }
};
} // namespace

TEST_F(MotionPathFileTest, AFilesAnimatedTransformsAreFiledUnderItsName)
{
    // cam01 and cam02 side by side (cam02 with a field of view of 90 in its rows), a rig
    // without a sequence over a camera of its own, and a still single-key marker.
    Write("motionpaths/intro.igb", PathScene({{"cam01", -1, kTwoSeconds, {}},
                                              {"cam02", -1, kTwoSeconds, {2, 1, 1, 2, 1, 1}},
                                              {"rig", -1, {}, {}},
                                              {"rig_cam", 2, kTwoSeconds, {}},
                                              {"still", -1, {0, 5, 0, 0, 0, 0, 0}, {}}}));
    CMotionPathCache& cache = GetMotionPathCache();
    const int32_t before = cache.GetUsedSlots();
    CMotionPath* first = cache.Load("intro", nullptr, 12);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.GetUsedSlots(), before + 3) << "cam01, cam02 and the still marker";
    EXPECT_EQ(cache.Find("12:intro/cam01"), first) << "Load answers the first path filed";
    CMotionPath* second = cache.Find("12:intro/cam02");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsCompressed());
    EXPECT_FALSE(first->IsCompressed());
    EXPECT_NE(FindCacheHandle(GetCacheHandles(), "12:motionpaths/intro/cam01"), nullptr);
    EXPECT_EQ(FindCacheHandle(GetCacheHandles(), "12:motionpaths/intro/rig_cam"), nullptr)
        << "a transform's children are not scanned";
    EXPECT_EQ(FindCacheHandle(GetCacheHandles(), "12:motionpaths/intro/rig"), nullptr);

    // Evaluation in engine time: at 0.5 s a quarter of the way; the duration of the 2 s
    // sequence; a single key is not animated.
    SVec3 position, scale;
    ASSERT_TRUE(first->GetTransformAt(0.5f, position, nullptr, &scale));
    EXPECT_NEAR(position.x, 25.0f, 1e-3f);
    EXPECT_FLOAT_EQ(first->GetDuration(), 2.0f);
    EXPECT_TRUE(first->IsAnimated());
    CMotionPath* still = cache.Find("12:intro/still");
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->IsAnimated());
    // The camera's field of view rides in the lengths of the rows: 45 x row 0 / row 2.
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    ASSERT_TRUE(second->GetMatrixAt(1.0f, m));
    const float row0 = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
    const float row2 = std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2]);
    EXPECT_NEAR(45.0f * row0 / row2, 90.0f, 1e-3f);
    EXPECT_NEAR(m.m[3][0], 50.0f, 1e-3f);

    // The group's paths go with the group; the scene's record with the information cache.
    cache.ReleaseGroup(12);
    EXPECT_EQ(cache.GetUsedSlots(), before);
}

TEST_F(MotionPathFileTest, FindLooksInTheGroupThenGroupThreeThenLoads)
{
    Write("motionpaths/gate.igb", PathScene({{"cam", -1, kTwoSeconds, {}}}));
    CMotionPathCache& cache = GetMotionPathCache();
    // Filed under group 3, a group-12 look-up finds it there.
    CMotionPath* permanent = cache.Load("gate", nullptr, 3);
    ASSERT_NE(permanent, nullptr);
    EXPECT_EQ(cache.Find("12:gate/cam"), permanent);
    cache.ReleaseGroup(3);
    // Not filed: the name of a path inside a file is loaded as a whole file name, which is
    // not there.
    EXPECT_EQ(cache.Find("12:gate/cam"), nullptr);
    // A file of that name is found by the miss and loaded under group 2.
    EXPECT_NE(cache.Find("gate"), nullptr);
    EXPECT_NE(FindCacheHandle(GetCacheHandles(), "2:motionpaths/gate/cam"), nullptr);
}

TEST_F(MotionPathFileTest, SixteenSlotsAndStaleHandles)
{
    std::vector<SPathNode> nodes;
    static const char* const kNames[] = {"p00", "p01", "p02", "p03", "p04", "p05", "p06", "p07", "p08",
                                         "p09", "p10", "p11", "p12", "p13", "p14", "p15", "p16"};
    for (const char* name : kNames)
        nodes.push_back({name, -1, kTwoSeconds, {}});
    Write("motionpaths/many.igb", PathScene(nodes));
    CMotionPathCache& cache = GetMotionPathCache();
    ASSERT_EQ(cache.GetUsedSlots(), 0);
    ASSERT_NE(cache.Load("many", nullptr, 12), nullptr);
    EXPECT_EQ(cache.GetUsedSlots(), CMotionPathCache::kSlots);
    EXPECT_NE(FindCacheHandle(GetCacheHandles(), "12:motionpaths/many/p15"), nullptr);
    EXPECT_EQ(FindCacheHandle(GetCacheHandles(), "12:motionpaths/many/p16"), nullptr) << "the 17th";

    // A released handle is stale: it reads nothing and frees nothing once its slot is
    // taken again.
    const SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), "12:motionpaths/many/p00");
    ASSERT_NE(entry, nullptr);
    const uint32_t stale = entry->m_uHandle;
    cache.ReleaseGroup(12);
    EXPECT_EQ(cache.GetPath(stale), nullptr);
    ASSERT_NE(cache.Load("many", nullptr, 12), nullptr);
    const uint32_t fresh = FindCacheHandle(GetCacheHandles(), "12:motionpaths/many/p00")->m_uHandle;
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(fresh & 15u, stale & 15u) << "the first freed slot is used first";
    EXPECT_EQ(cache.GetPath(stale), nullptr);
    cache.ReleaseHandle(stale, 12);
    EXPECT_NE(cache.GetPath(fresh), nullptr);
    EXPECT_EQ(cache.GetUsedSlots(), CMotionPathCache::kSlots);
}
