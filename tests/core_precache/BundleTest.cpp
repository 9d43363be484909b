// The bundle stream walked through the file manager: entry sizes and the end, loads of the
// current entry under its name only, skipping what a loader left, damaged bundles; and the
// install progress.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PrecacheFixture.h"
#include "core/files/FileMgr.h"
#include "core/files/GameInstall.h"

namespace
{
class BundleTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePrecacheFixture(); }
    void TearDown() override
    {
        // A test that stopped early leaves no bundle open for the next.
        while (GetFileMgr(true).IsBundleOpen() && Next() >= 0)
        {
        }
    }
    static void Open(const char* path) { ASSERT_TRUE(GetFileMgr(true).OpenBundle(path)) << path; }
    int32_t Next() { return GetFileMgr(false).NextBundleEntry(m_name, m_keyword); }
    static std::string Load(const char* name)
    {
        void* buffer = nullptr;
        int32_t size = GetFileMgr(false).FileLoadMalloc(name, &buffer);
        if (size < 0) return "<" + std::to_string(size) + ">";
        std::string text(static_cast<char*>(buffer), size_t(size));
        GetFileMgr(false).FileFree(buffer);
        return text;
    }

    char m_name[128] = {};
    char m_keyword[64] = {};
};
} // namespace

TEST_F(BundleTest, EntriesThenTheEnd)
{
    Open("packages/e/ten_zero.fb");
    EXPECT_NE(&GetFileMgr(false), &GetFileMgr(true));
    ASSERT_EQ(Next(), 10);
    EXPECT_STREQ(m_name, "a.bin");
    EXPECT_STREQ(m_keyword, "xml");
    // Other spellings of the current name are the same file; other names are not.
    EXPECT_EQ(GetFileMgr(false).FileSize("A.BIN"), 10);
    EXPECT_EQ(GetFileMgr(false).FileSize("other.bin"), 0);
    EXPECT_EQ(Load("other.bin"), "<-1>") << "another file's name never gets this entry";
    EXPECT_EQ(Load("a.bin"), "0123456789");
    EXPECT_EQ(Load("a.bin"), "") << "a loaded entry is consumed";
    ASSERT_EQ(Next(), 0);
    EXPECT_STREQ(m_name, "b.bin");
    EXPECT_EQ(Next(), -1);
    EXPECT_FALSE(GetFileMgr(true).IsBundleOpen());
    EXPECT_EQ(&GetFileMgr(false), &GetFileMgr(true));
}

TEST_F(BundleTest, UnreadRestIsSkipped)
{
    Open("packages/e/partial.fb");
    ASSERT_EQ(Next(), 10);
    int32_t handle = 0;
    IFileMgr& bundle = GetFileMgr(false);
    ASSERT_EQ(bundle.FileOpen("first.bin", handle), 10);
    char part[4];
    ASSERT_EQ(bundle.FileRead(part, 4, handle), 4);
    EXPECT_EQ(std::string(part, 4), "0123");
    EXPECT_EQ(bundle.FileOpen("first.bin", handle), 6);
    ASSERT_EQ(Next(), 3);
    EXPECT_STREQ(m_name, "second.bin");
    EXPECT_EQ(Load("second.bin"), "xyz");
    EXPECT_EQ(Next(), -1);
}

TEST_F(BundleTest, DamagedBundlesEnd)
{
    // Too short for one header.
    Open("packages/e/short.fb");
    EXPECT_EQ(Next(), -1);
    EXPECT_FALSE(GetFileMgr(true).IsBundleOpen());

    // Fields without terminators are cut to their width.
    Open("packages/e/unterminated.fb");
    memset(m_name, 'x', sizeof(m_name));
    memset(m_keyword, 'x', sizeof(m_keyword));
    ASSERT_EQ(Next(), 2);
    EXPECT_EQ(strlen(m_name), 127u);
    EXPECT_EQ(strlen(m_keyword), 63u);
    EXPECT_EQ(Load(std::string(127, 'n').c_str()), "ok");
    EXPECT_EQ(Next(), -1);

    // An entry claiming more than the bundle holds ends it.
    Open("packages/e/overlong.fb");
    EXPECT_EQ(Next(), -1);
    EXPECT_FALSE(GetFileMgr(true).IsBundleOpen());
}

TEST(GameInstallTest, PartsAreInstalledOnceInitialised)
{
    struct CCounting : CGameInstall
    {
        void OnUpdate(float, int32_t, int32_t) override { ++m_iUpdates; }
        int m_iUpdates = 0;
    } install;
    EXPECT_FALSE(install.IsPartInstalled(2));
    EXPECT_EQ(install.GetPartProgress(2), 0.0f);
    install.Update(0.0f);
    EXPECT_EQ(install.m_iUpdates, 0) << "disabled until initialised";

    install.Init();
    EXPECT_TRUE(install.IsPartInstalled(2));
    EXPECT_FALSE(install.IsPartInstalled(3));
    EXPECT_FALSE(install.IsPartInstalled(-1));
    install.Update(1.0f);
    install.Update(2.0f);
    EXPECT_EQ(install.m_iUpdates, 1) << "one update per request";
    install.RequestUpdate();
    install.Update(3.0f);
    EXPECT_EQ(install.m_iUpdates, 2);
    install.Shutdown();
    install.RequestUpdate();
    install.Update(4.0f);
    EXPECT_EQ(install.m_iUpdates, 2);
}
