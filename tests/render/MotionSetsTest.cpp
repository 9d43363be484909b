// The motion set cache: a set whose file is not there is looked for once, not again by
// every actor that asks for it; a set made in memory is found by name in any case.
#include "FilesTestSupport.h"
#include "gap/File.h"
#include "render/ActorMotion.h"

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
} // namespace
