// Entity grid: fitting to a zone, filing, box queries and tracked regions.
#include "EntityTestSupport.h"

namespace
{
SBox Box(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, 0.0f}, {x1, y1, 10.0f}};
}
} // namespace

class Grid : public ::testing::Test
{
  protected:
    void SetUp() override { m_grid.Setup({0, 0, 0}, {400, 400, 100}, {100, 100, 100}); }
    void File(uint32_t handle, const SBox& box) { m_grid.FileEntity(&handle, &box); }
    bool Filed(uint32_t handle) { return m_grid.IsFiled(&handle); }
    CEntityGrid m_grid;
};

TEST(GridSetup, FitsFollowTheZoneExtent)
{
    struct
    {
        SVec3 min, max, size;
        SVec3 gridMin, gridMax;
        int columns, rows;
    } cases[] = {
        {{-100, -50, -20}, {200, 130, 40}, {120, 120, 120}, {-120, -120, -120}, {360, 240, 120}, 4, 3},
        {{0, 0, 0}, {840, 400, 10}, {10, 10, 10}, {0, 0, 0}, {840, 400, 10}, 84, 40},
        // The third fit keeps the corners given; its counts are held to the block table.
        {{0, 0, 0}, {850, 400, 10}, {10, 10, 10}, {0, 0, 0}, {850, 400, 10}, 84, 40},
        {{0, 0, 0}, {5000, 5000, 10}, {10, 10, 10}, {0, 0, 0}, {5000, 5000, 10}, 84, 84},
        // A cell size of 0 or less falls back to 120.
        {{0, 0, 0}, {200, 200, 10}, {0, -5, 120}, {0, 0, 0}, {360, 360, 120}, 3, 3},
    };
    for (const auto& c : cases)
    {
        CEntityGrid grid;
        grid.Setup(c.min, c.max, c.size);
        SVec3 lo, hi;
        grid.GetMin(lo);
        grid.GetMax(hi);
        EXPECT_EQ(lo.x, c.gridMin.x);
        EXPECT_EQ(lo.y, c.gridMin.y);
        EXPECT_EQ(lo.z, c.gridMin.z);
        EXPECT_EQ(hi.x, c.gridMax.x);
        EXPECT_EQ(hi.y, c.gridMax.y);
        EXPECT_EQ(hi.z, c.gridMax.z);
        EXPECT_EQ(grid.GetColumnCount(), c.columns) << c.max.x;
        EXPECT_EQ(grid.GetRowCount(), c.rows) << c.max.x;
    }
}

TEST(GridSetup, OversizedGridStillFilesSafelyAtItsFarCorner)
{
    CEntityGrid grid;
    grid.Setup({0, 0, 0}, {5000, 5000, 10}, {10, 10, 10});
    uint32_t handle = 256 + 3;
    const SBox box = Box(4990, 4990, 6000, 6000);
    grid.FileEntity(&handle, &box);
    EXPECT_TRUE(grid.IsFiled(&handle));
    EXPECT_EQ(grid.GetCellCount(83, 83), 1);
}

TEST_F(Grid, BoxesCoverCellsTheyReachMoreThanHalfAUnitInto)
{
    File(1, Box(100, 100, 200, 200)); // faces on cell borders: one cell
    EXPECT_EQ(m_grid.GetCellCount(1, 1), 1);
    EXPECT_EQ(m_grid.GetCellCount(0, 0) + m_grid.GetCellCount(2, 2) + m_grid.GetCellCount(1, 2), 0);
    File(2, Box(150, 150, 150.2f, 150.2f)); // narrower than a unit: exactly one column
    EXPECT_EQ(m_grid.GetCellCount(1, 1), 2);
    File(3, Box(-50, -50, 10, 10)); // partly beyond the edge: held to the edge cell
    EXPECT_EQ(m_grid.GetCellCount(0, 0), 1);
}

TEST_F(Grid, MovingEntitiesUpdatesCellsAndMissingTheGridUnfiles)
{
    File(7, Box(10, 10, 190, 90)); // columns 0-1, row 0
    File(7, Box(20, 20, 180, 80)); // same cells
    EXPECT_EQ(m_grid.GetCellCount(0, 0), 1);
    File(7, Box(110, 10, 290, 190)); // columns 1-2, rows 0-1
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(m_grid.GetCellCount(x, y), (x >= 1 && x <= 2 && y <= 1) ? 1 : 0) << x << "," << y;
    File(7, Box(310, 310, 390, 390)); // no overlap
    EXPECT_EQ(m_grid.GetCellCount(1, 0), 0);
    EXPECT_EQ(m_grid.GetCellCount(3, 3), 1);
    File(7, Box(1000, 1000, 1100, 1100));
    EXPECT_FALSE(Filed(7));
    EXPECT_EQ(m_grid.GetCellCount(3, 3), 0);
    uint32_t handle = 7;
    m_grid.FileEntity(&handle, nullptr);
    EXPECT_FALSE(Filed(7));
}

TEST_F(Grid, QueriesUniteTheEntitiesOfFiledCellsAndLeaveEmptyResultsAlone)
{
    File(1, Box(10, 10, 190, 90));
    File(2, Box(110, 10, 190, 90));
    File(3, Box(310, 310, 390, 390));
    SEntitySet set = {};
    set.Set(200);
    EXPECT_FALSE(m_grid.QueryBox({210, 210, 0}, {290, 290, 0}, set));
    EXPECT_TRUE(set.Test(200));
    EXPECT_FALSE(m_grid.QueryBox({900, 900, 0}, {990, 990, 0}, set));
    ASSERT_TRUE(m_grid.QueryBox({0, 0, 0}, {200, 100, 0}, set));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.Test(1) && set.Test(2));
}

TEST_F(Grid, RegionSetsFollowEntitiesAndRegionMoves)
{
    File(1, Box(10, 10, 90, 90));                // cell (0, 0)
    File(2, Box(10, 10, 90, 190));               // cells (0, 0) and (0, 1)
    File(3, Box(10, 210, 90, 290));              // cell (0, 2)
    m_grid.SetRegionBox(0, Box(0, 0, 100, 200)); // rows 0-1
    const SEntitySet* set = m_grid.GetRegionSet(0);
    EXPECT_TRUE(set->Test(1) && set->Test(2));
    EXPECT_FALSE(set->Test(3));

    m_grid.SetRegionBox(0, Box(0, 100, 100, 300)); // one row up: rows 1-2
    EXPECT_FALSE(set->Test(1));                    // stood only in the row left behind
    EXPECT_TRUE(set->Test(2));                     // also stands in a row kept
    EXPECT_TRUE(set->Test(3));

    File(4, Box(10, 110, 90, 190)); // filed inside the region: in its set at once
    EXPECT_TRUE(set->Test(4));
    uint32_t handle = 4;
    m_grid.RemoveEntity(&handle);
    EXPECT_FALSE(set->Test(4));

    SBox box;
    EXPECT_TRUE(m_grid.GetRegionBox(0, box));
    EXPECT_EQ(box.m_vMin.y, 100.0f);
    m_grid.ClearRegion(0);
    EXPECT_FALSE(m_grid.GetRegionBox(0, box));
    EXPECT_EQ(box.m_vMax.x, 0.0f);
    EXPECT_TRUE(set->Empty());
}

TEST_F(Grid, AFullCellLeavesThe32ndEntityOutAndItsNeighboursAlone)
{
    for (uint32_t i = 0; i < 32; ++i)
        File(i, Box(10, 10, 90, 90));
    EXPECT_EQ(m_grid.GetCellCount(0, 0), 31);
    EXPECT_TRUE(Filed(31)); // the record still names its rectangle
    EXPECT_EQ(m_grid.GetCellCount(1, 0) + m_grid.GetCellCount(0, 1), 0);
}

TEST_F(Grid, ResetFreesEveryBlockAndUnfilesEverything)
{
    File(1, Box(10, 10, 390, 390));
    EXPECT_GT(m_grid.GetBlocksInUse(), 0);
    m_grid.Reset();
    EXPECT_EQ(m_grid.GetBlocksInUse(), 0);
    EXPECT_FALSE(Filed(1));
}

TEST(GridBlocks, EmptyBlocksAreReclaimedWhenThePoolRunsOut)
{
    CEntityGrid grid;
    grid.Setup({0, 0, 0}, {8400, 8400, 10}, {100, 100, 100}); // 84 x 84 cells: 441 block places
    // Touch more block places than the pool holds, one entity moving over the zone.
    uint32_t handle = 9;
    for (int b = 0; b < 200; ++b)
    {
        const float x = static_cast<float>((b % 21) * 400 + 10), y = static_cast<float>((b / 21) * 400 + 10);
        const SBox box = Box(x, y, x + 80, y + 80);
        grid.FileEntity(&handle, &box);
        ASSERT_EQ(grid.GetCellCount((b % 21) * 4, (b / 21) * 4), 1) << b;
    }
    EXPECT_LE(grid.GetBlocksInUse(), CEntityGrid::kBlockCount);
}
