// Cell flags, their cache and the 20 Hz marks, move codes with zone links, and the grid's
// area queries.
#include <cmath>

#include "navigation/NavTestSupport.h"

namespace
{
class GridCellsTest : public NavFixture
{
  protected:
    void SetUp() override
    {
        NavFixture::SetUp();
        LoadGrid("grid");
    }
    uint8_t Flags(int x, int y) { return Grid().GetCellFlags(Grid().ReadCell(x, y), x, y, 0); }
};
} // namespace

TEST_F(GridCellsTest, TheNeighbourTableStartsWithTheNearestOffsets)
{
    const int expected[21][2] = {{0, 0},   {0, 1},  {-1, 0},  {0, -1}, {1, 0},  {1, -1},  {1, 1},
                                 {-1, -1}, {-1, 1}, {0, -2},  {-2, 0}, {0, 2},  {2, 0},   {2, -1},
                                 {2, 1},   {1, 2},  {-1, -2}, {-2, 1}, {-1, 2}, {-2, -1}, {1, -2}};
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ(Grid().GetOffset(i).m_iDx, expected[i][0]) << i;
        EXPECT_EQ(Grid().GetOffset(i).m_iDy, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(Grid().GetOffset(168).m_fLength, std::sqrt(72.0f));
}

TEST_F(GridCellsTest, CellFlagsAndMoveCodes)
{
    struct SCase
    {
        const char* what;
        const char* blocker; // entity name, null for none
        INavWorld::EBlocker kind;
        float dx; // blocker offset from the cell centre
        int x, y;
        uint8_t flags;
        uint8_t code;
    } cases[] = {
        {"open on all sides", nullptr, INavWorld::kBlockerNone, 0.0f, 3, 3, kCellLoaded | kCellOpen,
         kMoveFree},
        {"corridor", nullptr, INavWorld::kBlockerNone, 0.0f, 5, 10, kCellLoaded | kCellCramped, kMoveCramped},
        {"ready closed door", "door", INavWorld::kBlockerDoor, 0.0f, 4, 4, kCellLoaded | kCellDoor,
         kMoveDoor},
        {"crate", "crate", INavWorld::kBlockerObject, 0.0f, 2, 5, kCellLoaded | kCellBlocked, kMoveBlocked},
        {"crate touching the inner box", "crate", INavWorld::kBlockerObject, 10.0f, 2, 5,
         kCellLoaded | kCellBlocked, kMoveBlocked},
        {"crate in the outer margin", "crate", INavWorld::kBlockerObject, 15.0f, 2, 5,
         kCellLoaded | kCellOpen, kMoveFree},
        {"entity the game does not count", "lamp", INavWorld::kBlockerNone, 0.0f, 2, 5,
         kCellLoaded | kCellOpen, kMoveFree},
    };
    for (const SCase& c : cases)
    {
        GetWorld()->Clear();
        LoadGrid("grid");
        m_nav.m_blockers.clear();
        if (c.blocker)
        {
            m_nav.m_blockers[c.blocker] = c.kind;
            const SVec3 centre = At(c.x, c.y);
            ASSERT_NE(MakeProbe(c.blocker, {centre.x + c.dx, centre.y, 10.0f}), nullptr);
        }
        EXPECT_EQ(Flags(c.x, c.y), c.flags) << c.what;
        EXPECT_EQ(Grid().GetCellAt(At(c.x, c.y)), c.code) << c.what;
    }
}

TEST_F(GridCellsTest, FlagsAreCachedUntilTheStampSteps)
{
    EXPECT_EQ(Flags(2, 5), kCellLoaded | kCellOpen);
    m_nav.m_blockers["crate"] = INavWorld::kBlockerObject;
    ASSERT_NE(MakeProbe("crate", At(2, 5)), nullptr);
    EXPECT_EQ(Flags(2, 5), kCellLoaded | kCellOpen);
    m_nav.m_fTime = 3.9f;
    Grid().Update(false);
    EXPECT_EQ(Flags(2, 5), kCellLoaded | kCellOpen);
    m_nav.m_fTime = 4.0f;
    Grid().Update(false);
    EXPECT_EQ(Grid().GetStamp(), 1);
    EXPECT_EQ(Flags(2, 5), kCellLoaded | kCellBlocked);
}

TEST_F(GridCellsTest, UpdateMarksStandingActorsAtMostEvery50Ms)
{
    m_nav.m_fTime = 1.0f;
    SNavActor& actor = m_nav.AddActor(300, At(3, 3));
    Grid().Update(false);
    EXPECT_TRUE(Grid().PeekCell(3, 3).m_uFlagsA & kCellActor);
    EXPECT_EQ(Grid().GetCellAt(At(3, 3)), kMoveBlocked);

    // Within 50 ms only the stamp moves; after it the mark follows the actor.
    actor.m_vOrigin = At(5, 5);
    m_nav.m_fTime = 1.04f;
    Grid().Update(false);
    EXPECT_TRUE(Grid().PeekCell(3, 3).m_uFlagsA & kCellActor);
    m_nav.m_fTime = 1.06f;
    Grid().Update(false);
    EXPECT_FALSE(Grid().PeekCell(3, 3).m_uFlagsA & kCellActor);
    EXPECT_TRUE(Grid().PeekCell(5, 5).m_uFlagsA & kCellActor);

    // A moving actor marks nothing.
    actor.m_vVelocity = {10.0f, 0.0f, 0.0f};
    Grid().Update(true);
    EXPECT_FALSE(Grid().PeekCell(5, 5).m_uFlagsA & kCellActor);

    // An actor gone takes its mark with it, from whichever slot it had.
    m_nav.m_actors.clear();
    m_nav.AddActor(300, At(3, 3));
    m_nav.AddActor(301, At(5, 5));
    m_nav.AddActor(302, At(6, 6));
    Grid().Update(true);
    EXPECT_TRUE(Grid().PeekCell(6, 6).m_uFlagsA & kCellActor);
    m_nav.m_actors.pop_back();
    Grid().Update(true);
    EXPECT_TRUE(Grid().PeekCell(5, 5).m_uFlagsA & kCellActor);
    EXPECT_FALSE(Grid().PeekCell(6, 6).m_uFlagsA & kCellActor);
    m_nav.m_actors.clear();
    Grid().Update(true);
    EXPECT_FALSE(Grid().PeekCell(3, 3).m_uFlagsA & kCellActor);
    EXPECT_FALSE(Grid().PeekCell(5, 5).m_uFlagsA & kCellActor);
}

TEST_F(GridCellsTest, TheLookAheadMarkFollowsThePlayersView)
{
    SNavActor& hero = m_nav.AddActor(300, At(3, 3));
    hero.m_bAiControlled = false;
    m_nav.m_bCamera = true;
    m_nav.m_vView = {2.0f, 0.0f, 0.5f};
    Grid().Update(true);
    EXPECT_FLOAT_EQ(Grid().GetLookAhead().x, At(3, 3).x + 40.0f);
    EXPECT_TRUE(Grid().PeekCell(4, 3).m_uFlagsA & kCellLookAhead);
    EXPECT_FALSE(Grid().PeekCell(7, 3).m_uFlagsA & kCellLookAhead);

    hero.m_vOrigin = At(3, 6);
    m_nav.m_vView = {0.0f, 1.0f, 0.0f};
    Grid().Update(true);
    EXPECT_FALSE(Grid().PeekCell(4, 1).m_uFlagsA & kCellLookAhead);
    EXPECT_TRUE(Grid().PeekCell(3, 7).m_uFlagsA & kCellLookAhead);
}

TEST_F(GridCellsTest, ATeamLinkFallsBackToTheCellForOtherTeams)
{
    m_nav.AddActor(300, At(1, 1), 29);
    m_nav.AddActor(301, At(1, 1), 30);
    const uint32_t hero = 300, enemy = 301;
    EXPECT_EQ(Grid().CanWalkStraight(At(10, 4), At(1, 1), &hero), 7);
    EXPECT_EQ(Grid().CanWalkStraight(At(10, 4), At(1, 1), &enemy), kMoveCramped);
    EXPECT_EQ(Grid().CanWalkStraight(At(10, 4), At(1, 1), nullptr), kMoveCramped);
    // A link for any team from cell (0, 0) gives its code to GetCellAt.
    EXPECT_EQ(Grid().GetCellAt(At(6, 6)), 9);
    EXPECT_EQ(Grid().GetCellAt({-500.0f, 20.0f, 6.0f}), kMoveFree);
}

TEST_F(GridCellsTest, SnappingFindsTheNearestUsableCell)
{
    m_nav.m_blockers["crate"] = INavWorld::kBlockerObject;
    ASSERT_NE(MakeProbe("crate", At(2, 5)), nullptr);
    CPathGrid::SCellPos c;
    // A blocked cell: the neighbour toward the point, without scanning.
    ASSERT_TRUE(Grid().FindWalkableCell({At(2, 5).x - 15.0f, At(2, 5).y, 6.0f}, c, false));
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 5);
    // At the centre the table's first open offset, (0, 1).
    ASSERT_TRUE(Grid().FindWalkableCell(At(2, 5), c, false));
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, 6);
    SVec3 out;
    ASSERT_TRUE(Grid().SnapToGrid({At(9, 9).x, At(9, 9).y, 8.0f}, out, 0, false));
    EXPECT_FLOAT_EQ(out.x, At(9, 10).x);
    EXPECT_FLOAT_EQ(out.y, At(9, 10).y);
    EXPECT_FLOAT_EQ(out.z, 6.0f);
    EXPECT_FALSE(Grid().SnapToGrid({-500.0f, 20.0f, 6.0f}, out, 0, false));

    // Strict snapping also avoids a standing actor.
    m_nav.AddActor(300, At(3, 3));
    Grid().Update(true);
    ASSERT_TRUE(Grid().FindWalkableCell(At(3, 3), c, false));
    EXPECT_EQ(c.x, 3);
    ASSERT_TRUE(Grid().FindWalkableCell(At(3, 3), c, true));
    EXPECT_NE(c.x * 100 + c.y, 303);
}

TEST_F(GridCellsTest, AreaQueries)
{
    // Radius two cells at the corner: 25 cells counted, the 9 inside the grid open.
    EXPECT_FLOAT_EQ(Grid().WalkableFraction(At(0, 0), 80.0f), 9.0f / 25.0f);
    EXPECT_FLOAT_EQ(Grid().WalkableFraction(At(3, 3), 40.0f), 1.0f);
    EXPECT_FLOAT_EQ(Grid().WalkableFraction({-500.0f, 0.0f, 6.0f}, 80.0f), 0.0f);

    EXPECT_TRUE(Grid().FindCellTypeNear(At(2, 3), 4, 1));
    EXPECT_FALSE(Grid().FindCellTypeNear(At(2, 3), 4, 0));
    EXPECT_FALSE(Grid().FindCellTypeNear(At(2, 3), 4, -1));

    // A point past the grid's far corner clamps to the last cell, not one beyond it.
    SVec3 out;
    Grid().ClampToWalkable(out, {5000.0f, 5000.0f, 9000.0f});
    EXPECT_FLOAT_EQ(out.x, At(11, 11).x);
    EXPECT_FLOAT_EQ(out.y, At(11, 11).y);
    Grid().ClampToWalkable(out, {At(10, 2).x, At(10, 2).y, 70.0f});
    EXPECT_FLOAT_EQ(out.z, 5 * 12.0f + 6.0f);
}

// Away from its block's edge a cell's neighbours are found by their place in the block:
// the same cells as the plain lookups give. On a block's edge, or in a block that was never
// stored, there is no such cell.
TEST_F(GridCellsTest, InteriorCellsReachTheirNeighboursInsideTheBlock)
{
    CPathGrid& grid = Grid();
    const int side = CPathGrid::kBlockSide;
    int interior = 0;
    for (int x = 0; x < 2 * side; ++x)
        for (int y = 0; y < 2 * side; ++y)
        {
            SPathCell* cell = grid.InteriorCell(x, y);
            const bool edge = x % side == 0 || x % side == side - 1 || y % side == 0 || y % side == side - 1;
            if (edge || &grid.PeekCell(x, y) != grid.ReadCell(x, y))
            {
                EXPECT_EQ(cell, nullptr) << x << " " << y;
                continue;
            }
            ASSERT_EQ(cell, grid.ReadCell(x, y)) << x << " " << y;
            ++interior;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    EXPECT_EQ(cell + CPathGrid::NeighbourStep(dx, dy), grid.ReadCell(x + dx, y + dy))
                        << x << " " << y << " " << dx << " " << dy;
        }
    EXPECT_GT(interior, 0);
    EXPECT_EQ(grid.InteriorCell(-1, 4), nullptr);
    EXPECT_EQ(grid.InteriorCell(4, CPathGrid::kBlockMapSide * side), nullptr);
}
