// The resource caches' record pools and the scene file information cache: generation-tested
// handles (a stale release changes nothing), the motion pool of 60, keys of group and name,
// single scenes and packages read from files, bounds and animation ranges of records, and
// the package entry met with a full name index.
#include "FilesTestSupport.h"
#include "core/Report.h"
#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
#include "render/ActorMotion.h"
#include "render/IGBInfoCache.h"
#include "render/RecordPool.h"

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

// A scene file of one scene: a root group with the box (none when lo is null) and, with
// keys, an animated transform "arm" under it; or, with names, a package of such scenes.
Bytes Scene(const float* box = nullptr, const std::vector<float>& keys = {},
            const std::vector<std::string>& package = {})
{
    Gap::Core::igSceneWriter writer;
    const size_t scenes = package.empty() ? 1 : package.size();
    const uint32_t named = package.empty() ? 0 : uint32_t(scenes);
    // Each scene is 2 objects (root, info), plus a box and 2 for the animation: fixed so
    // the named infos can name their scenes ahead.
    const uint32_t perScene = 2 + (box ? 1 : 0) + (keys.empty() ? 0 : 2);
    for (size_t s = 0; s < package.size(); ++s)
    {
        writer.beginObject("igNamedObjectInfo");
        writer.addBytes("_name", package[s].data(), uint32_t(package[s].size()));
        writer.addRef("_object0", named + uint32_t(s + 1) * perScene);
        writer.addRef("_object1", 0);
        writer.addRef("_object2", 0);
        writer.addRef("_object3", 0);
        writer.endObject();
    }
    for (size_t s = 0; s < scenes; ++s)
    {
        uint32_t bound = 0;
        if (box)
        {
            writer.beginObject("igAABox");
            writer.addBytes("_min", box, 12);
            writer.addBytes("_max", box + 3, 12);
            bound = writer.endObject();
        }
        writer.beginObject("igGroup");
        writer.addBytes("_name", "root", 4);
        writer.addRef("_parent", 0);
        writer.addRef("_bound", bound);
        const uint32_t root = writer.endObject();
        if (!keys.empty())
        {
            writer.beginObject("igTransformSequence1_5");
            writer.addBytes("_keys", keys.data(), uint32_t(keys.size() * sizeof(float)));
            writer.addInt("_hasTranslation", 1);
            const uint32_t sequence = writer.endObject();
            writer.beginObject("igAnimatedTransform");
            writer.addBytes("_name", "arm", 3);
            writer.addRef("_parent", root);
            writer.addRef("_bound", 0);
            float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            writer.addBytes("_matrix", identity, sizeof(identity));
            writer.addRef("_source", sequence);
            writer.endObject();
        }
        writer.beginObject("igSceneInfo");
        writer.addRef("_sceneGraph", root);
        writer.endObject();
    }
    const std::vector<uint8_t> bytes = writer.finish();
    return Bytes(bytes.begin(), bytes.end());
}

class SceneInfoCacheTest : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        GetIGBInfoCache().Clear();
    }
    void TearDown() override
    {
        GetIGBInfoCache().Clear();
        CScratchFolderTest::TearDown();
    }
    static bool Filed(const char* key) { return FindCacheHandle(GetCacheHandles(), key) != nullptr; }
};
} // namespace

TEST(RecordPool, HandlesCarryTheirGenerationAndFreedSlotsComeBackInOrder)
{
    TRecordPool<int, 3, 256> pool;
    int* record = nullptr;
    const uint32_t a = pool.Acquire(record), b = pool.Acquire(record), c = pool.Acquire(record);
    EXPECT_EQ(a, 256u | 0u);
    EXPECT_EQ(b, 256u | 1u);
    EXPECT_EQ(c, 256u | 2u);
    EXPECT_EQ(pool.Acquire(record), 0u) << "full";
    EXPECT_EQ(record, nullptr);
    *pool.Get(b) = 7;
    ASSERT_TRUE(pool.Release(b));
    ASSERT_TRUE(pool.Release(a));
    // First freed, first used; the slot's next handle is a generation on.
    const uint32_t b2 = pool.Acquire(record);
    EXPECT_EQ(b2, 512u | 1u);
    EXPECT_EQ(*record, 0) << "a freed record is rebuilt empty";
    EXPECT_EQ(pool.Get(b), nullptr) << "the old handle is stale";
    EXPECT_FALSE(pool.Release(b)) << "a stale release changes nothing";
    EXPECT_NE(pool.Get(b2), nullptr);
    EXPECT_EQ(pool.Acquire(record), 512u | 0u);
    EXPECT_FALSE(pool.Release(0));
    EXPECT_EQ(pool.GetUsed(), 3);
}

TEST(MotionPool, TheSixtyFirstMotionWaitsForARelease)
{
    CAnimMotionCache motions;
    std::vector<uint32_t> handles;
    for (int i = 0; i < CAnimMotionCache::kSlots; ++i)
    {
        CAnimMotion* motion = motions.AddMotion(("pool_" + std::to_string(i)).c_str(), 12);
        ASSERT_NE(motion, nullptr) << i;
        handles.push_back(motion->GetHandle());
    }
    EXPECT_EQ(motions.AddMotion("pool_extra", 12), nullptr);
    motions.ReleaseGroup(12);
    CAnimMotion* extra = motions.AddMotion("pool_extra", 12);
    ASSERT_NE(extra, nullptr);
    // The handle that slot had before is stale: releasing it leaves the new motion.
    const uint32_t slot = extra->GetHandle() & CAnimMotionCache::kSlotMask;
    motions.ReleaseHandle(handles[slot], 12);
    EXPECT_EQ(motions.GetMotion(extra->GetHandle()), extra);
    EXPECT_TRUE(motions.IsLoaded("12:pool_extra"));
    motions.Clear();
}

TEST_F(SceneInfoCacheTest, KeysOfGroupAndName)
{
    Write("zones/town.igb", Scene());
    Write("models/crate.nif", Scene());
    CIGBInfoCache2& cache = GetIGBInfoCache();
    EXPECT_FALSE(cache.IsLoaded(""));
    EXPECT_EQ(cache.Load("", 12), nullptr);
    SIGBInfo* town = cache.Load("zones/town", 12);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(Filed("12:zones/town.igb"));
    EXPECT_EQ(cache.Load("zones/town", 12), town) << "filed once";
    EXPECT_TRUE(cache.IsLoaded("12:zones/town"));
    EXPECT_FALSE(cache.IsLoaded("zones/town")) << "group 0, and not in group 3";
    ASSERT_NE(cache.Load("models/crate.nif", 12), nullptr);
    EXPECT_TRUE(Filed("12:models/crate.nif")) << "a name with a '.' keeps its extension";

    // A look-up that misses loads the scene under group 2.
    cache.Clear();
    SIGBInfo* found = cache.Find("12:zones/town");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->uGroup, 2u);
    EXPECT_TRUE(Filed("2:zones/town.igb"));
    EXPECT_FALSE(Filed("12:zones/town.igb"));
    // Group 3 serves every group.
    ASSERT_NE(cache.Load("zones/town", 3), nullptr);
    EXPECT_TRUE(cache.IsLoaded("zones/town"));
    EXPECT_EQ(cache.Find("7:zones/town")->uGroup, 3u);
    EXPECT_EQ(cache.Load("zones/nowhere", 12), nullptr) << "no file";

    char extended[CIGBInfoCache2::kNameSize];
    for (const auto& c :
         {std::pair<const char*, const char*>{"a/b", "a/b.igb"}, {"a.b/c", "a.b/c"}, {"x.igb", "x.igb"}})
    {
        AddIGBExtension(c.first, extended);
        EXPECT_STREQ(extended, c.second);
    }
}

TEST_F(SceneInfoCacheTest, RecordsTakeBoundsAndTheAnimationRange)
{
    const float box[6] = {-1, -2, -3, 4, 5, 6};
    const float reversed[6] = {1, 0, 0, -1, 5, 5};
    // Two keys: 0 s and 2 s.
    const std::vector<float> keys = {0, 0, 0, 0, 0, 0, 0, 2, 10, 0, 0, 0, 0, 1.5f};
    Write("models/boxed.igb", Scene(box, keys));
    Write("models/reversed.igb", Scene(reversed));
    Write("models/damaged.igb", ToBytes("QIGB but not a scene file"));
    SIGBInfo* boxed = GetIGBInfoCache().Load("models/boxed", 12);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->vBoundsMin.y, -2.0f);
    EXPECT_EQ(boxed->vBoundsMax.z, 6.0f);
    EXPECT_EQ(boxed->iAnimStart, 0);
    EXPECT_EQ(boxed->iAnimEnd, 2000000000);
    EXPECT_EQ(boxed->bAnimated, 1);
    EXPECT_NE(FindNamedTransform(*boxed, "arm"), nullptr);
    EXPECT_EQ(FindNamedTransform(*boxed, "leg"), nullptr);
    SIGBInfo* flat = GetIGBInfoCache().Load("models/reversed", 12);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->vBoundsMin.x, 0.0f) << "a box with its minimum above its maximum leaves zero";
    EXPECT_EQ(flat->vBoundsMax.x, 0.0f);
    EXPECT_EQ(flat->iAnimEnd, 0);
    EXPECT_EQ(flat->bAnimated, 0);
    // A damaged file is reported once, not again by the look-up that follows a failed load.
    g_iReports = 0;
    core::SetErrorSink(&CountReport);
    EXPECT_EQ(GetIGBInfoCache().Load("models/damaged", 12), nullptr);
    EXPECT_EQ(GetIGBInfoCache().Find("12:models/damaged"), nullptr);
    core::SetErrorSink(nullptr);
    EXPECT_EQ(g_iReports, 1);
    EXPECT_EQ(GetIGBInfoCache().GetCount(12), 2);
}

TEST_F(SceneInfoCacheTest, APackageFilesEachSceneUnderItsName)
{
    Write("models/pack.igb", Scene(nullptr, {}, {"pack/a.igb", "pack/b.igb", "pack/c.igb"}));
    CIGBInfoCache2& cache = GetIGBInfoCache();
    EXPECT_EQ(cache.Load("models/pack", 12), nullptr) << "a package answers none";
    EXPECT_EQ(cache.GetCount(12), 3);
    for (const char* key : {"12:pack/a.igb", "12:pack/b.igb", "12:pack/c.igb"})
        EXPECT_TRUE(Filed(key)) << key;
    EXPECT_FALSE(Filed("12:models/pack.igb"));
    // A second load reads the file again and skips the names filed already.
    cache.RemoveScene("pack/b", 12);
    EXPECT_EQ(cache.Load("models/pack", 12), nullptr);
    EXPECT_EQ(cache.GetCount(12), 3);
    EXPECT_NE(cache.Find("12:pack/b"), nullptr);
}

// A package entry met when the name index has become full is skipped, and its record is
// not left in use without a name.
TEST_F(SceneInfoCacheTest, APackageEntryMetWithAFullNameIndexIsSkipped)
{
    Write("models/pack.igb", Scene(nullptr, {}, {"pack/a.igb", "pack/b.igb", "pack/c.igb"}));
    CCacheHandleMap* index = GetCacheHandles();
    ASSERT_NE(index, nullptr);
    std::vector<std::string> fillers;
    // Room for exactly one more name.
    while (index->size() < kCacheHandleCapacity - 1)
    {
        fillers.push_back("filler/" + std::to_string(fillers.size()));
        ASSERT_TRUE(AddCacheHandle(index, fillers.back().c_str(), 20, nullptr, 1));
    }
    EXPECT_EQ(GetIGBInfoCache().Load("models/pack", 12), nullptr);
    EXPECT_EQ(GetIGBInfoCache().GetCount(), 1) << "one entry filed, the others skipped without a record";
    EXPECT_TRUE(Filed("12:pack/a.igb"));
    for (const std::string& filler : fillers)
        RemoveCacheHandle(index, filler.c_str(), 20, nullptr);
}

// The lights of a record: a light set that is off lights nothing (and its subtree is not
// walked), a light in two sets is listed once; light state sets are emptied on request;
// the data pumps of the file's pump infos are collected in order.
TEST_F(SceneInfoCacheTest, LightsAndDataPumpsOfARecord)
{
    Gap::Core::igSceneWriter writer;
    uint32_t lights[3];
    const char* names[3] = {"lamp", "torch", "hidden"};
    for (int i = 0; i < 3; ++i)
    {
        writer.beginObject("igLight");
        writer.addBytes("_name", names[i], uint32_t(std::strlen(names[i])));
        writer.addInt("_lightType", 1);
        const float three[3] = {0, 0, 0}, four[4] = {1, 1, 1, 1};
        for (const char* field : {"_position", "_direction"})
            writer.addBytes(field, three, sizeof(three));
        for (const char* field : {"_ambient", "_diffuse", "_specular"})
            writer.addBytes(field, four, sizeof(four));
        writer.addBytes("_attenuation", three, sizeof(three));
        lights[i] = writer.endObject();
    }
    writer.beginObject("igGroup");
    writer.addBytes("_name", "root", 4);
    writer.addRef("_parent", 0);
    writer.addRef("_bound", 0);
    const uint32_t root = writer.endObject();
    const auto lightSet =
        [&](const char* type, const char* name, uint32_t parent, int on, uint32_t a, uint32_t b)
    {
        writer.beginObject(type);
        writer.addBytes("_name", name, uint32_t(std::strlen(name)));
        writer.addRef("_parent", parent);
        writer.addRef("_bound", 0);
        writer.addInt("_flags", on);
        writer.addRef("_light0", a);
        writer.addRef("_light1", b);
        writer.addRef("_light2", 0);
        writer.addRef("_light3", 0);
        return writer.endObject();
    };
    lightSet("igLightSet", "first", root, 1, lights[0], lights[1]);
    lightSet("igLightSet", "second", root, 1, lights[1], 0);
    const uint32_t off = lightSet("igLightSet", "off", root, 0, lights[2], 0);
    lightSet("igLightSet", "under_off", off, 1, lights[2], 0);
    lightSet("igLightStateSet", "state", root, 1, lights[0], 0);
    uint32_t pumps[3];
    for (int i = 0; i < 3; ++i)
    {
        writer.beginObject("igDataPump");
        writer.addBytes("_name", "pump", 4);
        pumps[i] = writer.endObject();
    }
    for (int info = 0; info < 2; ++info)
    {
        writer.beginObject("igDataPumpInfo");
        writer.addRef("_pump0", pumps[info * 2]);
        writer.addRef("_pump1", info == 0 ? pumps[1] : 0);
        writer.addRef("_pump2", 0);
        writer.addRef("_pump3", 0);
        writer.endObject();
    }
    writer.beginObject("igSceneInfo");
    writer.addRef("_sceneGraph", root);
    writer.endObject();
    const std::vector<uint8_t> bytes = writer.finish();
    Write("zones/lit.igb", Bytes(bytes.begin(), bytes.end()));

    SIGBInfo* lit = GetIGBInfoCache().Load("zones/lit", 12);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(lit->pLights.get(), nullptr);
    ASSERT_EQ(lit->pLights->getCount(), 2) << "lamp and torch, the torch once";
    EXPECT_STREQ(static_cast<Gap::Sg::igLight*>(lit->pLights->get(0))->getName(), "lamp");
    EXPECT_STREQ(static_cast<Gap::Sg::igLight*>(lit->pLights->get(1))->getName(), "torch");
    ASSERT_NE(lit->pDataPumps.get(), nullptr);
    EXPECT_EQ(lit->pDataPumps->getCount(), 3);
    EXPECT_EQ(lit->pCameras.get(), nullptr);

    auto* root_ = static_cast<Gap::Sg::igGroup*>(lit->pRoot.get());
    auto* state = static_cast<Gap::Sg::igLightStateSet*>(root_->getChild(3));
    ASSERT_TRUE(state->isOfType(&Gap::Sg::igLightStateSet::s_meta));
    EXPECT_EQ(state->getLightCount(), 1);
    ClearSceneLightStates(*lit);
    EXPECT_EQ(state->getLightCount(), 0);
    EXPECT_EQ(static_cast<Gap::Sg::igLightSet*>(root_->getChild(0))->getLightCount(), 2)
        << "light sets keep theirs";
}
