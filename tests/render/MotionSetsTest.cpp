// The motion cache: a motion whose file is not there is looked for once, not again by
// every actor that asks for it; a motion made in memory is found by its name; groups,
// generation-tested handles, the pool of 60 and the lifetime across a zone change.
#include "FilesTestSupport.h"
#include "gap/File.h"
#include "render/ActorMotion.h"
#include "render/ResourceCaches.h"

#include <memory>
#include <string>

namespace
{
int g_iOpens = 0;

// Counts every open the file layer tries; serves nothing.
bool CountingHook(const char*, void**, uint32_t*)
{
    ++g_iOpens;
    return false;
}

class MotionSetsTest : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        m_sets.Clear();
        g_iOpens = 0;
        Gap::Core::igFileContext::get().setOpenHook(&CountingHook);
    }
    void TearDown() override
    {
        Gap::Core::igFileContext::get().setOpenHook(nullptr);
        m_sets.Clear();
        CScratchFolderTest::TearDown();
    }
    CAnimMotionCache m_sets;
};

TEST_F(MotionSetsTest, AMissingSetIsSearchedForOnceUntilTheCacheIsCleared)
{
    EXPECT_EQ(m_sets.Find("no_such_set"), nullptr);
    const int firstSearch = g_iOpens;
    EXPECT_GT(firstSearch, 0);
    // Asked again, by any spelling of the name: no search.
    EXPECT_EQ(m_sets.Find("no_such_set"), nullptr);
    EXPECT_EQ(m_sets.Find("NO_SUCH_SET"), nullptr);
    EXPECT_EQ(g_iOpens, firstSearch);
    // Another missing set is searched for; clearing forgets what was missing.
    EXPECT_EQ(m_sets.Find("other_set"), nullptr);
    EXPECT_GT(g_iOpens, firstSearch);
    const int beforeClear = g_iOpens;
    m_sets.Clear();
    EXPECT_EQ(m_sets.Find("no_such_set"), nullptr);
    EXPECT_GT(g_iOpens, beforeClear);
}

TEST_F(MotionSetsTest, ASetMadeInMemoryIsFoundWithoutTheFiles)
{
    CAnimMotion* made = m_sets.AddMotion("made_set", CAnimMotionCache::kMissGroup);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_sets.Find("MADE_SET"), made);
    EXPECT_EQ(m_sets.Find("2:actors/made_set.igb"), made);
    EXPECT_EQ(g_iOpens, 0);
}

// A motion nothing filed is looked for under group 2 and filed there once its file is
// read; a file without motions is no motion.
TEST_F(MotionSetsTest, AMissLoadsTheFileUnderGroupTwo)
{
    Write("actors/common.igb", MotionSceneFile({"idle", "walk"}));
    Write("actors/no_motions.igb", MotionSceneFile({}));

    CAnimMotion* common = m_sets.Find("12:common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->GetCount(), 2);
    EXPECT_TRUE(m_sets.IsLoaded("2:common"));
    EXPECT_FALSE(m_sets.IsLoaded("12:common"));
    EXPECT_EQ(m_sets.GetCount(CAnimMotionCache::kMissGroup), 1);
    // Asked again under any group: the same motion, no second copy.
    EXPECT_EQ(m_sets.Find("8:common"), common);
    EXPECT_EQ(m_sets.GetUsedSlots(), 1);
    EXPECT_EQ(m_sets.Find("no_motions"), nullptr);
    EXPECT_EQ(m_sets.GetUsedSlots(), 1);
    // A package's load files it under the package's group instead.
    CAnimMotion* zone = m_sets.Load("common", 12);
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(zone, common);
    EXPECT_TRUE(m_sets.IsLoaded("12:common"));
}

// More missing names than the cache remembers: each is still reported missing.
TEST_F(MotionSetsTest, MissingNamesPastTheListAreStillMissing)
{
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 12; ++i)
        {
            const std::string name = "missing_" + std::to_string(i);
            EXPECT_EQ(m_sets.Find(name.c_str()), nullptr) << name;
        }
}

// The shared cache across a zone change: the departing zone's motions go with its group,
// the permanent package's stay, and a model that still points at a released motion keeps
// it alive until it lets go (the sanitizer build reports any read of a freed motion).
class MotionSetLifetimeTest : public ::testing::Test
{
  protected:
    static constexpr uint32_t kPermanent = 3, kMiss = 2, kZone = 12;
    void SetUp() override { GetAnimMotionCache().Clear(); }
    void TearDown() override { GetAnimMotionCache().Clear(); }
    static void Bring(const char* name, uint32_t group)
    {
        ASSERT_NE(GetAnimMotionCache().AddMotion(name, group), nullptr) << name;
    }
    static bool Loaded(const char* key) { return GetAnimMotionCache().IsLoaded(key); }
};

TEST_F(MotionSetLifetimeTest, AZoneTearDownReleasesOnlyTheSetsNoGroupHolds)
{
    Bring("zone1_enemy", kZone);
    Bring("common_test", kPermanent);
    Bring("loose_unused", kMiss);
    Bring("loose_used", kMiss);
    auto model = std::make_unique<CModelActor>();
    ASSERT_TRUE(model->SetMotionSet(0, "loose_used"));
    ASSERT_TRUE(model->SetMotionSet(1, "12:common_test"));

    GetAnimMotionCache().ReleaseGroup(kZone); // the first zone's tear-down
    Bring("zone2_enemy", kZone);              // the second zone's load

    const struct
    {
        const char* key;
        bool kept;
    } cases[] = {
        {"12:zone1_enemy", false}, // its group went
        {"12:common_test", true},  // the permanent group answers every group
        {"2:loose_unused", false}, // loaded on a miss, used by no model
        {"2:loose_used", true},    // loaded on a miss, still on a model
        {"12:zone2_enemy", true},
        {"zone2_enemy", false}, // no prefix: group 0, then the permanent group
    };
    for (const auto& c : cases)
        EXPECT_EQ(Loaded(c.key), c.kept) << c.key;
    EXPECT_EQ(model->GetMotionSet(1), GetAnimMotionCache().Find("common_test"));
}

TEST_F(MotionSetLifetimeTest, AModelKeepsAReleasedSetUntilItLetsGo)
{
    Bring("zone1_boss", kZone);
    auto first = std::make_unique<CModelActor>();
    auto second = std::make_unique<CModelActor>();
    ASSERT_TRUE(first->SetMotionSet(0, "12:zone1_boss"));
    ASSERT_TRUE(second->SetMotionSet(3, "12:zone1_boss"));
    const CAnimMotion* held = first->GetMotionSet(0);
    EXPECT_EQ(held->GetUsers(), 2);
    const uint32_t handle = held->GetHandle();
    EXPECT_EQ(GetAnimMotionCache().GetMotion(handle), held);

    GetAnimMotionCache().ReleaseGroup(kZone);
    EXPECT_FALSE(Loaded("12:zone1_boss"));
    // Out of the cache, still whole for the models that use it.
    EXPECT_STREQ(first->GetMotionSet(0)->GetName(), "zone1_boss");
    first.reset();
    EXPECT_STREQ(second->GetMotionSet(3)->GetName(), "zone1_boss");
    EXPECT_EQ(GetAnimMotionCache().GetUsedSlots(), 1);
    // Re-pointing drops the last use: the slot frees and the old handle goes stale.
    ASSERT_TRUE(second->SetMotionSet(3, ""));
    EXPECT_EQ(second->GetMotionSet(3), nullptr);
    EXPECT_EQ(GetAnimMotionCache().GetUsedSlots(), 0);
    EXPECT_EQ(GetAnimMotionCache().GetMotion(handle), nullptr);

    // A pool full of one zone's motions empties with its tear-down, so the next zone fits.
    for (int i = 0; i < CAnimMotionCache::kSlots; ++i)
        Bring(("zone_set_" + std::to_string(i)).c_str(), kZone);
    EXPECT_EQ(GetAnimMotionCache().AddMotion("one_more", kZone), nullptr);
    EXPECT_EQ(GetAnimMotionCache().Load("one_more", kZone), nullptr);
    GetAnimMotionCache().ReleaseGroup(kZone);
    EXPECT_EQ(GetAnimMotionCache().GetCount(), 0);
    Bring("next_zone_set", kZone);
}

TEST_F(MotionSetLifetimeTest, HandlesCarryASlotAndAGenerationThatFreeingAdvances)
{
    CAnimMotion* a = GetAnimMotionCache().AddMotion("gen_a", kZone);
    ASSERT_NE(a, nullptr);
    const uint32_t first = a->GetHandle();
    EXPECT_EQ(first / CAnimMotionCache::kGenerationStep, 1u); // free slots start at generation 1
    GetAnimMotionCache().ReleaseGroup(kZone);
    // Freed slots are used again first-freed, first-used: the other 59 come before it.
    uint32_t again = 0;
    for (int i = 0; i < CAnimMotionCache::kSlots; ++i)
    {
        CAnimMotion* m = GetAnimMotionCache().AddMotion(("gen_" + std::to_string(i)).c_str(), kZone);
        ASSERT_NE(m, nullptr);
        if ((m->GetHandle() & CAnimMotionCache::kSlotMask) == (first & CAnimMotionCache::kSlotMask))
        {
            EXPECT_EQ(i, CAnimMotionCache::kSlots - 1);
            again = m->GetHandle();
        }
    }
    EXPECT_EQ(again, first + CAnimMotionCache::kGenerationStep);
    EXPECT_EQ(GetAnimMotionCache().GetMotion(first), nullptr);
}

TEST_F(MotionSetLifetimeTest, NumberedFilesMapAnAliasGroupAndPathsAreFormedOnce)
{
    const struct
    {
        const char* name;
        uint32_t group;
        const char* key; // where it is then found
    } cases[] = {
        {"0101", 17, "8:0101"},          // a numbered file: alias 17 is the hero pool 8
        {"01234.igb", 21, "12:01234"},   // five digits with the extension
        {"boss_a", 17, "17:boss_a"},     // any other name keeps the group
        {"012345", 17, "17:012345"},     // six digits are no number
        {"actors\\sub\\thing", 12, "12:actors/sub/thing.igb"}, // no second prefix, slashes
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(GetAnimMotionCache().AddMotion(c.name, c.group), nullptr) << c.name;
        EXPECT_TRUE(Loaded(c.key)) << c.name;
    }
    EXPECT_FALSE(Loaded(""));
    EXPECT_TRUE(Loaded("8:actors/0101.igb"));
    EXPECT_FALSE(Loaded("12:0101"));
    EXPECT_STREQ(GetAnimMotionCache().Find("12:actors/sub/thing.igb")->GetName(), "thing");
}

// HasMotionSet answers as IsLoaded of the key "<group>:<name>" that FormatPoolKey makes.
TEST_F(MotionSetLifetimeTest, HasMotionSetAnswersAsTheLoadedTestOfItsKey)
{
    const std::string longName(300, 'q');
    Bring("has_zone", kZone);
    Bring("has_permanent", kPermanent);
    Bring("has_miss", kMiss);
    Bring("0202", 17);
    Bring(longName.c_str(), kZone);
    Bring(longName.substr(0, 240).c_str(), 0);
    const char* names[] = {"has_zone", "HAS_ZONE", "actors/has_zone.igb", "has_zone.igb", "has_zon",
                           "has_zone2", "has_permanent", "has_miss", "0202", "", "unknown", "3:has_zone",
                           longName.c_str(), nullptr};
    const uint32_t groups[] = {0, 2, 3, 8, 12, 17, 23, 24, 100, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (const char* name : names)
        for (uint32_t group : groups)
        {
            char key[kPoolKeyBufferSize];
            FormatPoolKey(group, name ? name : "", key);
            EXPECT_EQ(GetAnimMotionCache().HasMotionSet(name, group), Loaded(key))
                << (name ? name : "(null)") << " in " << group;
        }
    EXPECT_TRUE(GetAnimMotionCache().HasMotionSet("has_zone", kZone));
    EXPECT_TRUE(GetAnimMotionCache().HasMotionSet(longName.c_str(), kZone)) << "cut as its key is";
}

// Look-ups are kept by name for the next actor that asks: each kept answer stays what a
// fresh look-up gives as motions are filed and released, and as the shared index loses
// an entry on its own.
TEST_F(MotionSetLifetimeTest, KeptAnswersFollowTheCacheAndTheSharedIndex)
{
    CAnimMotionCache& sets = GetAnimMotionCache();
    for (int asked = 0; asked < 2; ++asked)
    {
        EXPECT_FALSE(Loaded("12:kept_late"));
        EXPECT_FALSE(sets.HasMotionSet("kept_permanent", kZone));
    }
    Bring("kept_late", kZone);
    Bring("kept_permanent", kPermanent); // answers for every group
    EXPECT_TRUE(Loaded("12:kept_late"));
    EXPECT_TRUE(sets.HasMotionSet("kept_permanent", kZone));

    CAnimMotion* late = sets.Find("12:kept_late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(sets.Find("12:kept_late"), late);
    sets.ReleaseGroup(kZone);
    EXPECT_FALSE(Loaded("12:kept_late"));
    EXPECT_EQ(sets.Find("12:kept_late"), nullptr);

    CAnimMotion* permanent = sets.Find("kept_permanent");
    ASSERT_NE(permanent, nullptr);
    EXPECT_EQ(sets.Find("kept_permanent"), permanent);
    ASSERT_TRUE(GetCacheHandles()->erase(CacheHandleKey("3:actors/kept_permanent.igb")));
    EXPECT_FALSE(Loaded("3:kept_permanent"));
    EXPECT_FALSE(sets.HasMotionSet("kept_permanent", kZone));
    EXPECT_EQ(sets.Find("kept_permanent"), nullptr);
    sets.ReleaseHandle(permanent->GetHandle(), kPermanent); // the slot the index forgot

    // More names than the kept rows hold, each asked twice: every answer is still right.
    const auto name = [](int i) { return "row_set_" + std::to_string(i); };
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 200; ++i)
            for (int asked = 0; asked < 2; ++asked)
                EXPECT_EQ(sets.HasMotionSet(name(i).c_str(), kZone), round == 1 && i % 4 == 0) << name(i);
        for (int i = 0; round == 0 && i < 200; i += 4)
            Bring(name(i).c_str(), kZone);
    }
}

// The shared index keeps whole keys and ignores case: motions are found
// exactly as it finds them, and a motion filed by another cache is not this cache's.
TEST_F(MotionSetLifetimeTest, LookUpsAnswerAsTheSharedIndexComparesKeys)
{
    const std::string stem(52, 's');
    Bring((stem + "_first").c_str(), kZone); // "12:actors/" + 58 characters, ".igb" added
    Bring("Mixed_Case", kZone);
    Bring("gone_soon", kZone);
    CAnimMotionCache other;
    ASSERT_NE(other.AddMotion("others_own", kZone), nullptr);
    ASSERT_TRUE(GetAnimMotionCache().Find("12:gone_soon"));
    GetAnimMotionCache().ReleaseHandle(GetAnimMotionCache().Find("12:gone_soon")->GetHandle(), kZone);

    const struct
    {
        std::string key;
        bool found;
    } cases[] = {
        {"12:" + stem + "_first", true},
        {"12:" + stem + "_firsX", false}, // the same first 67 characters of its key, another motion
        {"12:" + stem + "_fir", false},
        {"12:" + stem + "_FIRST", true},
        {"12:" + stem.substr(1) + "_first", false},
        {"12:mixed_case", true},
        {"12:MIXED_CASE.igb", true},
        {"12:actors/MIXED_CASE", true},
        {"12:mixed_case.IGB", false}, // the suffix is added: case counts there
        {"11:mixed_case", false},
        {"12:others_own", false}, // filed, but by the other cache
        {"12:gone_soon", false},  // released
    };
    for (const auto& c : cases)
        EXPECT_EQ(Loaded(c.key.c_str()), c.found) << c.key;
    EXPECT_TRUE(other.IsLoaded("12:OTHERS_OWN"));
    other.Clear();
}

} // namespace
