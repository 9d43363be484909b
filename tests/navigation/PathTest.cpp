// The path follower: arrival, local searches around obstacles, graph routes through the
// demo zone's wall, the pool, and the waypoint queries.
#include <cmath>
#include <string>
#include <vector>

#include "collision/Path.h"
#include "navigation/NavTestSupport.h"

namespace
{
class PathTest : public NavFixture
{
  protected:
    void TearDown() override
    {
        Grid().FreeAllPaths();
        NavFixture::TearDown();
    }

    CPath* NewPath(uint32_t handle, SVec3 origin)
    {
        m_nav.AddActor(handle, origin);
        return Grid().AllocPath(&handle);
    }
    SNavActor& Actor() { return m_nav.m_actors.back(); }

    // Steps the path and moves the actor onto its next waypoint until it arrives; the
    // positions it stood on. Stops early on failure.
    std::vector<SVec3> Walk(CPath& path, const SVec3& target, int limit = 400)
    {
        std::vector<SVec3> visited;
        for (int i = 0; i < limit; ++i)
        {
            m_nav.m_fTime += 0.25f;
            const int32_t status = path.Step(target, 900.0f, 64, 0);
            if (status == kPathArrived || status == kPathFailed) break;
            Actor().m_vOrigin = path.GetNextWaypoint();
            visited.push_back(Actor().m_vOrigin);
        }
        return visited;
    }
};
} // namespace

TEST_F(PathTest, ATargetWithinReachArrivesAtOnce)
{
    LoadGrid("grid");
    CPath* path = NewPath(300, At(3, 3));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetStatus(), kPathIdle);
    const SVec3 target = {At(3, 3).x + 10.0f, At(3, 3).y, 6.0f};
    EXPECT_EQ(path->Step(target, 900.0f, 16, 0), kPathArrived);
    EXPECT_FLOAT_EQ(path->GetPlanTarget()->x, 0.0f); // nothing planned
    // An unknown actor fails.
    const uint32_t nobody = 999;
    CPath* orphan = Grid().AllocPath(&nobody);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->Step(target, 900.0f, 16, 0), kPathFailed);
}

TEST_F(PathTest, ALocalSearchFindsAndWalksTheWay)
{
    LoadGrid("grid");
    CPath* path = NewPath(300, At(0, 0));
    ASSERT_NE(path, nullptr);
    // No expansions: still searching, the only waypoint the destination.
    EXPECT_EQ(path->Step(At(6, 7), 900.0f, 0, 0), kPathSearching);
    EXPECT_EQ(path->GetWaypointCount(), 1);
    EXPECT_EQ(path->Step(At(6, 7), 900.0f, 100, 0), kPathFound);
    EXPECT_FALSE(path->IsGraphMode());
    const std::vector<SVec3> visited = Walk(*path, At(6, 7));
    EXPECT_EQ(path->GetStatus(), kPathArrived);
    ASSERT_FALSE(visited.empty());
    for (const SVec3& p : visited)
        EXPECT_TRUE(Grid().IsWalkable(p));
}

TEST_F(PathTest, NoCornerIsCut)
{
    // Crates beside the diagonal from (2, 2) to (3, 3): the diagonal step is refused.
    struct SCase
    {
        bool crates;
        bool direct;
    } cases[] = {{false, true}, {true, false}};
    for (const SCase& c : cases)
    {
        GetWorld()->Clear();
        m_nav.m_actors.clear();
        Grid().FreeAllPaths();
        LoadGrid("grid");
        if (c.crates)
        {
            m_nav.m_blockers["crate"] = INavWorld::kBlockerObject;
            ASSERT_NE(MakeProbe("crate", At(3, 2)), nullptr);
            ASSERT_NE(MakeProbe("crate", At(2, 3)), nullptr);
            // Flags are cached lazily from the neighbours' cached flags: let the crate cells
            // be known before the target's flags are computed.
            EXPECT_FALSE(Grid().IsWalkable(At(3, 2)));
            EXPECT_FALSE(Grid().IsWalkable(At(2, 3)));
        }
        CPath* path = NewPath(300, At(2, 2));
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->Step(At(3, 3), 100.0f, 100, 0), kPathFound);
        int column = 0, row = 0;
        path->GetWaypointCell(path->GetWaypointCount() - 1, column, row);
        EXPECT_EQ(column == 3 && row == 3, c.direct) << c.crates;
    }
}

TEST_F(PathTest, AFarTargetTakesTheGraphRouteThroughTheGap)
{
    LoadDemoZone();
    const SVec3 start = Grid().NodePosition(1), target = Grid().NodePosition(7);
    CPath* path = NewPath(300, start);
    ASSERT_NE(path, nullptr);

    // 35 cells away: without the graph the step fails.
    EXPECT_EQ(path->Step(target, 900.0f, 64, 1), kPathFailed);
    EXPECT_NE(path->Step(target, 900.0f, 64, 0), kPathFailed);
    ASSERT_TRUE(path->IsGraphMode());
    std::vector<int> route;
    for (int i = 0; i < path->GetRouteCount(); ++i)
        route.push_back(path->GetRouteNode(i));
    EXPECT_EQ(route, (std::vector<int>{1, 4, 5, 6, 7}));

    const std::vector<SVec3> visited = Walk(*path, target);
    EXPECT_EQ(path->GetStatus(), kPathArrived);
    bool throughGap = false;
    for (const SVec3& p : visited)
    {
        EXPECT_TRUE(Grid().IsWalkable(p)) << p.x << " " << p.y;
        if (std::fabs(p.y) < 40.0f) throughGap = throughGap || std::fabs(p.x) < 100.0f;
    }
    EXPECT_TRUE(throughGap);
    EXPECT_FALSE(path->IsGraphMode());
}

TEST_F(PathTest, WithoutAGraphAFarTargetFails)
{
    LoadDemoZone();
    ASSERT_FALSE(Grid().LoadWaypointGraphFor(NavMap("no_such_zone").c_str()));
    CPath* path = NewPath(300, {-700.0f, -700.0f, 6.0f});
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Step({-700.0f, 700.0f, 6.0f}, 900.0f, 64, 0), kPathFailed);
}

TEST_F(PathTest, MoveCodesAheadFindTheCrampedCorridor)
{
    LoadGrid("grid");
    // Into the corner cell, which has only three neighbours.
    CPath* path = NewPath(300, At(4, 4));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->Step(At(0, 0), 100.0f, 100, 0), kPathFound);
    const int32_t ahead = path->FindMoveCodeAhead(kMoveDoor, kMoveCramped, 10);
    ASSERT_GT(ahead, 0);
    EXPECT_EQ(path->GetWaypointMoveCode(uint16_t(ahead)), kMoveCramped);
    EXPECT_EQ(path->FindMoveCodeAhead(kMoveDoor, 0, 10), 0);
    EXPECT_TRUE(path->IsNearNextWaypoint(path->GetNextWaypoint()));
    path->Reset();
    EXPECT_EQ(path->GetStatus(), kPathIdle);
    EXPECT_EQ(path->GetNextMoveCode(), 0);
}

TEST_F(PathTest, CostsSaturateInsteadOfWrapping)
{
    GetEntityGrid()->Setup({0.0f, 0.0f, -100.0f}, {960.0f, 960.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
    m_nav.m_zone = NavMap("corridor");
    Grid().LoadNavGrid(0.0f, 100.0f);
    CPath* path = NewPath(300, At(1, 12));
    ASSERT_NE(path, nullptr);
    // Cramped steps cost 3: 20 of them and the step into the goal.
    ASSERT_EQ(path->Step(At(22, 12), 100.0f, 100, 0), kPathFound);
    EXPECT_EQ(path->GetCurrentCost(), 62);

    // In front of the camera each step costs 13 more: 262 would wrap to 6.
    for (int x = 0; x < 24; ++x)
        Grid().WriteCell(x, 12)->m_uFlagsA |= kCellLookAhead;
    ASSERT_EQ(path->Step(At(22, 12), 100.0f, 100, 0), kPathFound);
    ASSERT_EQ(path->Step(At(21, 12), 100.0f, 100, 0), kPathFound); // a new plan
    EXPECT_EQ(path->GetCurrentCost(), 249);
    ASSERT_EQ(path->Step(At(22, 12), 100.0f, 100, 0), kPathFound);
    EXPECT_EQ(path->GetCurrentCost(), 255);
    // The next plan starts from 0 again.
    ASSERT_EQ(path->Step(At(3, 12), 100.0f, 100, 0), kPathFound);
    EXPECT_EQ(path->GetCurrentCost(), 2 + 10 + 1 + 2);
}

TEST_F(PathTest, ThePoolHoldsFortyPaths)
{
    std::vector<CPath*> paths;
    for (uint32_t i = 0; i < 40; ++i)
    {
        const uint32_t handle = 256 + i;
        paths.push_back(Grid().AllocPath(&handle));
        ASSERT_NE(paths.back(), nullptr) << i;
    }
    const uint32_t handle = 999;
    EXPECT_EQ(Grid().AllocPath(&handle), nullptr);
    Grid().FreePath(paths[7]);
    Grid().FreePath(paths[7]); // a second free is ignored
    EXPECT_EQ(Grid().AllocPath(&handle), paths[7]);
    EXPECT_EQ(Grid().AllocPath(&handle), nullptr);
    Grid().FreeAllPaths();
    EXPECT_EQ(Grid().AllocPath(&handle), paths[0]);
}

// Where the search breaks ties between equally good cells decides the route it finds, so
// the exact outcome of many searches is folded into one number: every status, cost, route
// length and waypoint cell, step by step, with few expansions per step (so that the order
// in which cells are taken shows) and with tables that fill. Any change to the open list's
// order, the neighbour rules or the waypoint choice changes it.
TEST_F(PathTest, SearchOutcomesStayTheSame)
{
    struct SCase
    {
        const char* zone; // "" for the demo zone
        int startX, startY;
        int span;  // targets within this many cells of the start, every other cell
        bool crowd; // a crate and a second actor beside the start
        uint64_t expected;
    } cases[] = {
        {"", 25, 25, 14, false, 0x3d4c738830c5f521ull},
        {"", 25, 25, 14, true, 0x15950f7e04e29337ull},
        {"", 12, 40, 14, false, 0xf1eae603f3d9f5d9ull},
        {"grid", 3, 3, 9, false, 0x3c0f024403df605aull},
        {"grid", 1, 1, 9, true, 0xda49579e005ae3f4ull},
        {"corridor", 1, 12, 14, false, 0x483ff057974ffdaeull},
    };
    for (const SCase& c : cases)
    {
        GetWorld()->Clear();
        m_nav.m_actors.clear();
        m_nav.m_blockers.clear();
        Grid().FreeAllPaths();
        if (!c.zone[0])
            LoadDemoZone();
        else if (std::string(c.zone) == "corridor")
        {
            GetEntityGrid()->Setup({0.0f, 0.0f, -100.0f}, {960.0f, 960.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
            m_nav.m_zone = NavMap("corridor");
            Grid().LoadNavGrid(0.0f, 100.0f);
        }
        else
            LoadGrid(c.zone);
        if (c.crowd)
        {
            m_nav.m_blockers["crate"] = INavWorld::kBlockerObject;
            ASSERT_NE(MakeProbe("crate", At(c.startX + 2, c.startY + 1)), nullptr);
            m_nav.AddActor(301, At(c.startX - 1, c.startY + 2));
        }
        CPath* path = NewPath(300, At(c.startX, c.startY));
        ASSERT_NE(path, nullptr);
        uint64_t hash = 14695981039346656037ull;
        auto fold = [&hash](int64_t v)
        {
            for (int i = 0; i < 8; ++i, v >>= 8)
                hash = (hash ^ uint64_t(v & 0xff)) * 1099511628211ull;
        };
        int found = 0;
        for (int dx = -c.span; dx <= c.span; dx += 2)
            for (int dy = -c.span; dy <= c.span; dy += 2)
            {
                const int x = c.startX + dx, y = c.startY + dy;
                if (!Grid().IsInsideColumnRow(x, y)) continue;
                for (int step = 0; step < 40; ++step)
                {
                    m_nav.m_fTime += 0.25f;
                    const int32_t status = path->Step(At(x, y), 100.0f, 7, 1);
                    fold(status);
                    fold(path->GetCurrentCost());
                    fold(path->GetRouteLength());
                    fold(path->GetWaypointCount());
                    for (int32_t i = 0; i < path->GetWaypointCount(); ++i)
                    {
                        int column = 0, row = 0;
                        path->GetWaypointCell(i, column, row);
                        fold(column << 8 | row);
                    }
                    if (status != kPathSearching)
                    {
                        found += status == kPathFound;
                        break;
                    }
                }
            }
        EXPECT_GT(found, 10) << c.zone << " " << c.startX << " " << c.startY;
        EXPECT_EQ(hash, c.expected) << c.zone << " " << c.startX << " " << c.startY;
    }
}

// The goal's cell is stepped into whatever it holds; a blocked cell on the way is gone
// around. The steps are taken from cells away from every edge, where the search knows a
// cell by its place in the window.
TEST_F(PathTest, TheGoalIsEnteredWhateverItHolds)
{
    struct SCase
    {
        const char* what; // "crate" or "actor" in the cell `atX`, or "" for nothing
        int atX;
        int goalX;
        int steps;
    } cases[] = {
        {"", 0, 21, 2},
        {"crate", 21, 21, 2},
        {"actor", 21, 21, 2},
        {"crate", 20, 21, 4},
    };
    constexpr int kStartX = 19, kRow = 20;
    for (const SCase& c : cases)
    {
        GetWorld()->Clear();
        m_nav.m_actors.clear();
        m_nav.m_blockers.clear();
        Grid().FreeAllPaths();
        LoadDemoZone();
        if (std::string(c.what) == "crate")
        {
            m_nav.m_blockers["crate"] = INavWorld::kBlockerObject;
            ASSERT_NE(MakeProbe("crate", At(c.atX, kRow)), nullptr);
            EXPECT_FALSE(Grid().IsWalkable(At(c.atX, kRow)));
        }
        else if (std::string(c.what) == "actor")
            m_nav.AddActor(301, At(c.atX, kRow));
        CPath* path = NewPath(300, At(kStartX, kRow));
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->Step(At(c.goalX, kRow), 100.0f, 100, 1), kPathFound) << c.what << " " << c.atX;
        EXPECT_EQ(path->GetRouteLength(), c.steps) << c.what << " " << c.atX;
    }
}
