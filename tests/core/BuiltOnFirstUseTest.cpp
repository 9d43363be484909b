// A static built on first use: built once, by the first Get, in place; destroyed at exit
// or by Destroy, once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/BuiltOnFirstUse.h"

namespace
{
// Two probe types make lifetimes visible: SCounted counts constructions and destructions in these
// globals, and SLoud prints when destroyed.
int g_iBuilt = 0;
int g_iDestroyed = 0;

struct SCounted
{
    SCounted() { ++g_iBuilt; }
    ~SCounted() { ++g_iDestroyed; }
    int m_iValue = 7;
};

struct SLoud
{
    // A death test runs its statement in a child process, whose counters the parent cannot read,
    // so the destructor reports through stderr.
    ~SLoud() { std::fputs("loud destroyed\n", stderr); }
};

// constinit rejects a holder that would need code to run at startup.
constinit CBuiltOnFirstUse<SCounted> g_counted;
constinit CBuiltOnFirstUse<SLoud> g_loud;
} // namespace

TEST(BuiltOnFirstUse, BuiltOnceOnFirstGetAndDestroyedOnce)
{
    EXPECT_EQ(g_iBuilt, 0) << "nothing is built before the first Get";
    // The lambda captures nothing because g_counted is a global.
    SCounted& first = g_counted.Get([] { g_counted.Destroy(); });
    EXPECT_EQ(g_iBuilt, 1);
    EXPECT_EQ(first.m_iValue, 7);
    first.m_iValue = 9;
    SCounted& second = g_counted.Get([] { g_counted.Destroy(); });
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.m_iValue, 9) << "the same object, not built again";
    EXPECT_EQ(g_iBuilt, 1);
    g_counted.Destroy();
    g_counted.Destroy();
    EXPECT_EQ(g_iDestroyed, 1) << "a second Destroy does nothing";
}

TEST(BuiltOnFirstUseDeathTest, DestroyedAtExitOnceBuilt)
{
    EXPECT_EXIT(
        {
            g_loud.Get([] { g_loud.Destroy(); });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "loud destroyed");
}
