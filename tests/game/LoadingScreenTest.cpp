// The loading-screen thread during zone loads in the headless game: it draws from the
// step the load names until the load ends, and a refused load leaves it ended.
#include "app/LoadThread.h"
#include "gap/Thread.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The application's thread, watched: what the zone load asks of it and whether the
// thread was drawing right after it was asked to begin.
class CWatchedLoadScreen final : public ILoadScreen
{
  public:
    bool BeginIfLoadingMenu() override
    {
        ++m_iBegins;
        const bool result = GetLoadThread().BeginIfLoadingMenu();
        m_bActiveAfterBegin = GetLoadThread().IsActive();
        return result;
    }
    bool End() override
    {
        ++m_iEnds;
        return GetLoadThread().End();
    }
    bool IsActive() override { return GetLoadThread().IsActive(); }

    int m_iBegins = 0;
    int m_iEnds = 0;
    bool m_bActiveAfterBegin = false;
};

// The thread is scheduled on its own time: on a busy machine it may not have set running
// yet when the game has come up, and until it has, it reports itself inactive.
bool WaitUntilLoadThreadRuns()
{
    for (int i = 0; i < 500 && !GetLoadThread().IsRunning(); ++i)
        Gap::Core::igSleepNanoseconds(10000000);
    return GetLoadThread().IsRunning();
}
} // namespace

TEST_F(StartingGameTest, TheLoadingScreenDrawsDuringAZoneLoadAndEndsWithIt)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(WaitUntilLoadThreadRuns());
    EXPECT_FALSE(GetLoadThread().IsActive());
    CWatchedLoadScreen watched;
    SetLoadScreen(&watched);

    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_TRUE(GetMap().IsZoneActive());
    EXPECT_EQ(watched.m_iBegins, 1);
    EXPECT_TRUE(watched.m_bActiveAfterBegin) << "the loading menu was live when the load began it";
    EXPECT_GE(watched.m_iEnds, 1);
    EXPECT_FALSE(GetLoadThread().IsActive());

    // A refused load leaves the thread ended and the running zone in place.
    const int ends = watched.m_iEnds;
    EXPECT_FALSE(GetGameObject().LoadZone("demo_vault", 0));
    EXPECT_GT(watched.m_iEnds, ends);
    EXPECT_FALSE(GetLoadThread().IsActive());
    EXPECT_TRUE(GetMap().IsZoneActive());

    // The game draws again once the load is over.
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetLoadThread().IsActive());
    SetLoadScreen(&GetLoadThread());
}

// The loading screen ends itself once the load is over: no menu stays live and the
// players' controls are free.
TEST_F(GameTest, TheLoadingScreenClosesOnceTheZoneHasLoaded)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive());
    EXPECT_FALSE(GetGameObject().LogEntities(0));

    // Opened without a load in progress it closes on its next frame.
    ASSERT_TRUE(Exec("openmenu loading"));
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive());
}
