// The motion set cache: a set whose file is not there is looked for once, not again by
// every actor that asks for it; a set made in memory is found by name in any case.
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
    CMotionSets m_sets;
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
    CAnimMotion* made = m_sets.AddSet("made_set");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_sets.Find("MADE_SET"), made);
    EXPECT_EQ(g_iOpens, 0);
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

// The shared cache across a zone change: the departing zone's sets go with its group,
// the permanent package's stay, and a model that still points at a released set keeps it
// alive until it lets go (the sanitizer build reports any read of a freed set).
class MotionSetLifetimeTest : public ::testing::Test
{
  protected:
    static constexpr uint32_t kPermanent = 3, kZone = 12;
    void SetUp() override
    {
        GetAnimMotionCache().ReleaseGroup(kZone);
        GetMotionSets().Clear();
    }
    void TearDown() override
    {
        GetAnimMotionCache().ReleaseGroup(kZone);
        GetAnimMotionCache().ReleaseGroup(kPermanent);
        GetMotionSets().Clear();
    }
    static void Bring(const char* name, uint32_t group)
    {
        ASSERT_NE(GetMotionSets().AddSet(name), nullptr);
        ASSERT_NE(GetAnimMotionCache().Load(name, group), 0u);
    }
};

TEST_F(MotionSetLifetimeTest, AZoneTearDownReleasesOnlyTheSetsNoGroupHolds)
{
    Bring("zone1_enemy", kZone);
    Bring("common_test", kPermanent);
    GetMotionSets().AddSet("loose_unused");
    GetMotionSets().AddSet("loose_used");
    auto model = std::make_unique<CModelActor>();
    ASSERT_TRUE(model->SetMotionSet(0, "loose_used"));
    ASSERT_TRUE(model->SetMotionSet(1, "common_test"));

    GetAnimMotionCache().ReleaseGroup(kZone); // the first zone's tear-down
    Bring("zone2_enemy", kZone);              // the second zone's load

    const struct
    {
        const char* name;
        bool kept;
    } cases[] = {
        {"zone1_enemy", false}, // its group went
        {"common_test", true},  // the permanent group stays
        {"loose_unused", false},
        {"loose_used", true}, // loaded outside a package, still on a model
        {"zone2_enemy", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMotionSets().IsLoaded(c.name), c.kept) << c.name;
    EXPECT_EQ(model->GetMotionSet(1), GetMotionSets().Find("common_test"));
}

TEST_F(MotionSetLifetimeTest, AModelKeepsAReleasedSetUntilItLetsGo)
{
    Bring("zone1_boss", kZone);
    auto first = std::make_unique<CModelActor>();
    auto second = std::make_unique<CModelActor>();
    ASSERT_TRUE(first->SetMotionSet(0, "zone1_boss"));
    ASSERT_TRUE(second->SetMotionSet(3, "zone1_boss"));
    const CAnimMotion* held = first->GetMotionSet(0);
    EXPECT_EQ(held->GetUsers(), 2);

    GetAnimMotionCache().ReleaseGroup(kZone);
    EXPECT_FALSE(GetMotionSets().IsLoaded("zone1_boss"));
    // Out of the cache, still whole for the models that use it.
    EXPECT_STREQ(first->GetMotionSet(0)->GetName(), "zone1_boss");
    first.reset();
    EXPECT_STREQ(second->GetMotionSet(3)->GetName(), "zone1_boss");
    // Re-pointing drops the last use: the set is freed (a leak or double free shows here).
    ASSERT_TRUE(second->SetMotionSet(3, ""));
    EXPECT_EQ(second->GetMotionSet(3), nullptr);

    // A cache full of one zone's sets empties with its tear-down, so the next zone fits.
    for (int i = 0; i < CMotionSets::kMaxSets; ++i)
        Bring(("zone_set_" + std::to_string(i)).c_str(), kZone);
    EXPECT_EQ(GetMotionSets().AddSet("one_more"), nullptr);
    GetAnimMotionCache().ReleaseGroup(kZone);
    EXPECT_EQ(GetMotionSets().GetCount(), 0);
    Bring("next_zone_set", kZone);
}
} // namespace
