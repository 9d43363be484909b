// The motion path cache: filing and finding paths by group, the loads it records per
// category, releasing a group, and sampling a path's keys.
#include <gtest/gtest.h>

#include "render/MotionPathCache.h"

namespace
{
// Files short motion paths in the shared cache and looks them up, counts the loads the cache
// records, and samples paths directly. TwoKeyPath supplies a path that slides from x = 0 to x1 in
// two seconds. The cache outlives each test, so the tests that use it release the groups they
// touched, and their exact counts rely on that.
CMotionPath TwoKeyPath(float x1)
{
    SMotionKey keys[2];
    for (int i = 0; i < 2; ++i)
    {
        keys[i].m_fTime = float(i) * 2.0f;
        keys[i].m_matrix.makeIdentity();
    }
    keys[1].m_matrix.m[3][0] = x1;
    CMotionPath path;
    path.SetKeys(keys, 2);
    return path;
}
} // namespace

TEST(MotionPathCache, FindsFiledPathsByGroupThenPermanentGroup)
{
    CMotionPathCache& cache = GetMotionPathCache();
    const uint32_t zone = cache.RegisterMotionPath(TwoKeyPath(10), "motionpaths/Gate/Cam", 12);
    const uint32_t permanent = cache.RegisterMotionPath(TwoKeyPath(20), "motionpaths/menu/spin", 3);
    ASSERT_NE(zone, 0u);
    ASSERT_NE(permanent, 0u);
    // Names differing only in case make the same key, so the second filing returns the first
    // handle instead of taking a new slot.
    EXPECT_EQ(cache.RegisterMotionPath(TwoKeyPath(30), "motionpaths/gate/cam", 12), zone) << "same key";

    // A lookup key is the group number, a colon and the name without its motionpaths/ folder.
    EXPECT_EQ(cache.Find("12:gate/cam"), cache.GetPath(zone));
    EXPECT_EQ(cache.Find("5:menu/spin"), cache.GetPath(permanent)) << "group 3 answers any group";
    EXPECT_EQ(cache.GetPath(0), nullptr);

    const int32_t before = cache.GetLoadCount(2);
    EXPECT_EQ(cache.Find("12:nowhere/cam"), nullptr);
    EXPECT_EQ(cache.GetLoadCount(2), before + 1) << "a missed find loads under group 2";

    cache.ReleaseGroup(12);
    EXPECT_EQ(cache.Find("12:gate/cam"), nullptr);
    // Releasing group 12 leaves group 3 alone, so the permanent path still answers a request made
    // for 12.
    EXPECT_NE(cache.Find("12:menu/spin"), nullptr);
    cache.ReleaseGroup(3);
    // The missed finds left load records under group 2; without this release the total below would
    // not be zero.
    cache.ReleaseGroup(2);
    EXPECT_EQ(cache.GetUsedSlots(), 0);
    EXPECT_EQ(cache.GetLoadCount(), 0);
}

TEST(MotionPathCache, LoadsAreRecordedPerCategory)
{
    CMotionPathCache& cache = GetMotionPathCache();
    EXPECT_EQ(cache.Load("intro", nullptr, 12), nullptr);
    EXPECT_EQ(cache.Load("spin", "menu/", 14), nullptr);
    EXPECT_EQ(cache.GetLoadCount(12), 1);
    EXPECT_EQ(cache.GetLoadCount(14), 1);
    // Index 1 is the second load, which holds only if the cache had no load records at the start.
    // The name is stored with the folder put in front.
    EXPECT_STREQ(cache.GetLoadName(1), "motionpaths/menu/spin");
    cache.ReleaseGroup(12);
    EXPECT_EQ(cache.GetLoadCount(12), 0);
    EXPECT_EQ(cache.GetLoadCount(14), 1);
    cache.ReleaseGroup(14);
}

TEST(MotionPathCache, PathSamplesItsKeysAndRefusesBadOnes)
{
    const CMotionPath path = TwoKeyPath(100);
    EXPECT_FLOAT_EQ(path.GetDuration(), 2.0f);
    EXPECT_TRUE(path.IsAnimated());
    SVec3 position, scale;
    // Half a second is a quarter of the two-second path, so x is 25 of 100. Outputs that are not
    // wanted may be null.
    ASSERT_TRUE(path.GetTransformAt(0.5f, position, nullptr, &scale));
    EXPECT_FLOAT_EQ(position.x, 25.0f);
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    // A time past the last key gives the last key's position.
    ASSERT_TRUE(path.GetTransformAt(9.0f, position, nullptr, nullptr));
    EXPECT_FLOAT_EQ(position.x, 100.0f);

    CMotionPath empty;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    m.m[3][0] = 7;
    // A path without keys reports failure and leaves the caller's matrix untouched, so the 7
    // survives.
    EXPECT_FALSE(empty.GetMatrixAt(0.0f, m));
    EXPECT_EQ(m.m[3][0], 7.0f);
    EXPECT_EQ(empty.GetDuration(), 0.0f);

    // Key times may not run backwards, and a count of zero is refused as well.
    SMotionKey backwards[2] = {};
    backwards[0].m_fTime = 1.0f;
    backwards[1].m_fTime = 0.5f;
    EXPECT_FALSE(empty.SetKeys(backwards, 2));
    EXPECT_FALSE(empty.SetKeys(backwards, 0));
}
