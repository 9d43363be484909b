// Walking in the headless game: on the loaded demo zone the pointer over a point behind
// the middle wall gives a ground target, the walk-target marker plays there, and a path
// follower leads the hero's stand-in along the waypoint graph through the wall's gap.
#include <cmath>
#include <cstring>
#include <vector>

#include "collision/MouseCast.h"
#include "collision/NavHooks.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "game/GameFixture.h"
#include "game/session/Game.h"
#include "game/walk/WalkTargetIndicator.h"
#include "render/ProcGeometry.h"
#include "support/ProcModelDraw.h"

namespace
{
// The hero as the navigation layer sees it, moved by the test: the game's own navigation
// world and its heroes are not in this build yet.
class CHeroWorld final : public INavWorld
{
  public:
    float GetGameTime() override { return ::GetGameTime(); }
    const char* GetZoneName() override { return "maps/demo_zone"; }
    EBlocker ClassifyBlocker(CEntity&, const SVec3&) override { return kBlockerNone; }
    int32_t GetActors(SNavActor* out, int32_t capacity) override
    {
        if (capacity < 1) return 0;
        out[0] = m_hero;
        return 1;
    }
    bool GetActor(uint32_t handle, SNavActor& out) override
    {
        if (handle != m_hero.m_uHandle) return false;
        out = m_hero;
        return true;
    }
    int32_t GetActivePlayerCount() override { return 1; }
    bool GetViewDirection(SVec3&) override { return false; }

    SNavActor m_hero = {};
};

// A camera whose pointer at the viewport's centre looks down onto the point from 150
// units above, slanting 50 units along x and 30 along y for every 300 of height.
SMouseCastView LookingAt(const SVec3& point)
{
    return {
        320.0f,
        240.0f,
        0.0f,
        0.0f,
        640.0f,
        480.0f,
        {100, 0, 0, 0, 0, 100, 0, 0, 50, 30, -300, 0, point.x - 25.0f, point.y - 15.0f, point.z + 150.0f, 1}};
}
} // namespace

TEST_F(GameTest, AHeroOrderedBehindTheWallWalksTheGraphRoute)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CPathGrid& grid = GetPathGrid();
    ASSERT_GT(grid.GetWidth(), 0);
    const SVec3 start = grid.NodePosition(1), behind = grid.NodePosition(7);

    CHeroWorld world;
    world.m_hero = {300, start, {0.0f, 0.0f, 0.0f}, 29, false, false};
    SetNavWorld(&world);

    // The click: the pointer over the point behind the wall.
    SMouseCastResult& cast = GetMouseCastResult();
    CastMouseFromView(LookingAt(behind), cast);
    ASSERT_EQ(cast.GetKind(), SMouseCastResult::kGround);
    SVec3 target;
    ASSERT_TRUE(cast.GetPosition(target));
    EXPECT_NEAR(target.x, behind.x, 40.0f);
    EXPECT_NEAR(target.y, behind.y, 40.0f);
    EXPECT_TRUE(grid.IsWalkable(target));

    // The marker, rebuilt for the zone as the zone load does, plays at the target.
    CWalkTargetIndicator* marker = GetWalkTargetIndicator();
    ASSERT_NE(marker, nullptr);
    marker->Release();
    marker->Init();
    marker->Show(target);
    EXPECT_TRUE(marker->GetModel()->IsPlaced()) << "in the zone playfield";
    const std::vector<proctest::SStrip> drawn = proctest::Draw(marker->GetModel());
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].m_vertices.size(), 4u);
    EXPECT_NEAR(drawn[0].m_vertices[0].m_afPosition[0], target.x - 16.0f, 0.01f);
    EXPECT_NEAR(drawn[0].m_vertices[0].m_afPosition[2], target.z + 1.0f, 0.01f);

    // The walk, one step of the follower per frame.
    const uint32_t hero = world.m_hero.m_uHandle;
    CPath* path = grid.AllocPath(&hero);
    ASSERT_NE(path, nullptr);
    std::vector<int> route;
    bool throughGap = false;
    int32_t status = kPathIdle;
    for (int frame = 0; frame < 3000; ++frame)
    {
        ASSERT_TRUE(Frame());
        status = path->Step(target, 900.0f, 64, 0);
        if (route.empty() && path->IsGraphMode())
            for (int i = 0; i < path->GetRouteCount(); ++i)
                route.push_back(path->GetRouteNode(i));
        if (status == kPathArrived || status == kPathFailed) break;
        world.m_hero.m_vOrigin = path->GetNextWaypoint();
        const SVec3& at = world.m_hero.m_vOrigin;
        EXPECT_TRUE(grid.IsWalkable(at)) << at.x << " " << at.y;
        if (std::fabs(at.y) < 40.0f) throughGap = throughGap || std::fabs(at.x) < 100.0f;
    }
    EXPECT_EQ(status, kPathArrived);
    EXPECT_EQ(route, (std::vector<int>{1, 4, 5, 6, 7}));
    EXPECT_TRUE(throughGap);
    // Once its half second has gone the marker draws no more.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    EXPECT_TRUE(proctest::Draw(marker->GetModel()).empty());

    grid.FreePath(path);
    SetNavWorld(nullptr);
}
