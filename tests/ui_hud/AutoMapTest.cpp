// The explored-area grid (the disc walk, edges, the disabled grid, the saved bytes), the
// automap file's checks, and the strips the generator writes around the map centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "entities/EntityState.h"
#include "game/map/ZoneStore.h"
#include "render/ProcGeometry.h"
#include "render/ProcGeometryBuilder.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/AutomapGenerator.h"
#include "ZamBytes.h"
#include "support/StreamBuilder.h"

namespace
{
// World units along one side of a grid cell, so a cell's middle lies at (index + 0.5) * 120 from
// the origin.
constexpr float kCell = 120.0f;

// The cells the grid shows hidden.
std::set<std::pair<int32_t, int32_t>> HiddenCells(CAutoMap& grid)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < CAutoMap::kCells; ++y)
        for (int32_t x = 0; x < CAutoMap::kCells; ++x)
            if (grid.IsCellHidden(x, y)) out.insert({x, y});
    return out;
}

// The cells of the 480-unit disc around cell (cx, cy) that lie in the grid.
std::set<std::pair<int32_t, int32_t>> Disc(int32_t cx, int32_t cy)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t dy = -4; dy <= 4; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx)
        {
            const int32_t x = cx + dx, y = cy + dy;
            // Distances are compared squared and in cells: 480 / 120 = 4 gives the limit 16.
            // Offset (4, 0) is in and (4, 1), at 17, is out. The bounds drop the part of the disc
            // that hangs over an edge.
            if (dx * dx + dy * dy <= 16 && x >= 0 && y >= 0 && x < CAutoMap::kCells && y < CAutoMap::kCells)
                out.insert({x, y});
        }
    return out;
}
} // namespace

TEST(AutoMapGridTest, TheDiscWalkClearsExactlyTheCellsOfTheDiscInsideTheGrid)
{
    struct SCase
    {
        const char* what;
        int32_t cx, cy;
    };
    // The grid runs from cell 0 to cell 81, so the last three centres sit on an edge and lose part
    // of their disc. The corner keeps 5 + 4 + 4 + 3 + 1 = 17 cells.
    const SCase cases[] = {{"middle", 40, 40}, {"left edge", 0, 40}, {"corner", 81, 0}, {"top", 20, 81}};
    for (const SCase& c : cases)
    {
        CAutoMap grid;
        grid.HideAll();
        const SVec3 at{(float(c.cx) + 0.5f) * kCell, (float(c.cy) + 0.5f) * kCell, 0.0f};
        EXPECT_TRUE(grid.IsAreaHidden(at, 480.0f)) << c.what;
        EXPECT_TRUE(grid.RevealAt(at, 480.0f));
        const std::set<std::pair<int32_t, int32_t>> disc = Disc(c.cx, c.cy);
        const std::set<std::pair<int32_t, int32_t>> hidden = HiddenCells(grid);
        // The count catches a cell cleared outside the disc, the loop below a disc cell left
        // hidden; together they prove the sets match. In the middle case 82 * 82 - 49 = 6675 cells
        // stay hidden.
        EXPECT_EQ(hidden.size(), size_t(CAutoMap::kCells * CAutoMap::kCells) - disc.size()) << c.what;
        for (const auto& cell : disc)
            EXPECT_EQ(hidden.count(cell), 0u) << c.what << " " << cell.first << "," << cell.second;
        EXPECT_FALSE(grid.IsAreaHidden(at, 480.0f)) << c.what;
    }
    // In the middle the disc reaches 4 cells to either side.
    EXPECT_EQ(Disc(40, 40).size(), 49u);
}

TEST(AutoMapGridTest, EdgesSmallRadiiAndTheDisabledGrid)
{
    CAutoMap grid;
    EXPECT_FALSE(grid.IsCellHidden(0, 0)) << "constructed explored";
    grid.HideAll();
    EXPECT_TRUE(grid.IsCellHidden(0, 0));
    EXPECT_TRUE(grid.IsCellHidden(81, 81));
    // One step past each side: a cell outside the grid reads as not hidden, even while every cell
    // inside is hidden.
    for (const auto& outside : {std::pair{82, 0}, std::pair{0, 82}, std::pair{-1, 5}, std::pair{5, -1}})
        EXPECT_FALSE(grid.IsCellHidden(outside.first, outside.second));
    // A radius below one cell touches nothing.
    const SVec3 middle{40.5f * kCell, 40.5f * kCell, 0.0f};
    grid.RevealAt(middle, 119.0f);
    EXPECT_EQ(HiddenCells(grid).size(), size_t(CAutoMap::kCells * CAutoMap::kCells));
    EXPECT_TRUE(grid.IsAreaHidden(middle, 119.0f));
    // Far outside the grid nothing is read or written.
    grid.RevealAt({1.0e9f, -1.0e9f, 0.0f}, 480.0f);
    // This is about 8.3 million cells out, and it reads as not hidden, just as a cell outside the
    // grid does.
    EXPECT_FALSE(grid.IsPositionHidden(1.0e9f, 0.0f));
    EXPECT_EQ(HiddenCells(grid).size(), size_t(CAutoMap::kCells * CAutoMap::kCells));
    // Disabled: nothing is revealed and every area reads hidden, even an explored one.
    grid.Reset();
    EXPECT_FALSE(grid.IsEnabled());
    grid.RevealAt(middle, 480.0f);
    EXPECT_TRUE(grid.IsCellHidden(40, 40));
    // RevealAll clears the cells even while the grid is disabled. The area still reads hidden
    // because of the switch alone, and the same cells read explored once the grid is enabled
    // again.
    grid.RevealAll();
    EXPECT_TRUE(grid.IsAreaHidden(middle, 480.0f));
    grid.SetEnabled(true);
    EXPECT_FALSE(grid.IsAreaHidden(middle, 480.0f));
}

TEST(AutoMapGridTest, TheOriginShiftsTheGridAndNearestCellRounds)
{
    CAutoMap grid;
    grid.HideAll();
    // 250 / 120 is 2.08, cut to 2 whole cells, or 240. The cells hidden before the move stay
    // hidden, which the last check here needs.
    grid.SetOrigin(-2400.0f, 250.0f);
    float x = 0.0f, y = 0.0f;
    grid.GetOrigin(x, y);
    EXPECT_FLOAT_EQ(x, -2400.0f);
    EXPECT_FLOAT_EQ(y, 240.0f) << "truncated to whole cells";
    // World (0, 240) is cell (20, 0).
    grid.RevealAt({0.0f + 60.0f, 240.0f + 60.0f + 4.0f * kCell, 0.0f}, 480.0f);
    // The reveal at (60, 780) lies (2460, 540) from the origin, which is (20.5, 4.5) in cells. The
    // disc is centred on cell (20, 4) and covers rows 0 to 8 of column 20, so row 9 is the first
    // one past it.
    EXPECT_FALSE(grid.IsCellHidden(20, 4));
    EXPECT_FALSE(grid.IsPositionHidden(20.0f * kCell - 2400.0f, 4.0f * kCell + 240.0f));
    EXPECT_TRUE(grid.IsPositionHidden(20.0f * kCell - 2400.0f, 9.0f * kCell + 240.0f));
}

TEST(AutoMapGridTest, PanAndRotateMovesByTheStickTurnedByTheAngle)
{
    CAutoMap grid;
    SVec3 p{0.0f, 0.0f, 0.0f};
    float angle = kPi / 2.0f;
    // A stick below the dead zone moves nothing.
    grid.PanAndRotate(p, angle, 0.4f, -0.4f, 0.3f, 0.1f, 2.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // A full stick along x gives a step of (400, 0), which the quarter turn takes to (0, 400). The
    // cosine of a float kPi / 2 is not exactly zero, hence the tolerance.
    grid.PanAndRotate(p, angle, 1.0f, 0.0f, 0.0f, 0.1f, 2.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 400.0f, 1e-3f) << "x of 400 turned a quarter";
}

// The zone record's 844 bytes carry the grid out and back in through the zone store.
TEST(AutoMapGridTest, TheZoneRecordsBytesRestoreTheGridExactly)
{
    // RestoreAutomap takes the record alone and writes to the shared grid, so the test has to work
    // on that one.
    CAutoMap& grid = GetAutoMap();
    grid.SetEnabled(true);
    grid.HideAll();
    grid.RevealAt({10.5f * kCell, 70.5f * kCell, 0.0f}, 480.0f);
    grid.RevealAt({81.0f * kCell, 3.0f * kCell, 0.0f}, 720.0f);
    uint8_t saved[CAutoMap::kGridBytes];
    std::memcpy(saved, grid.GetExploredGrid(), sizeof(saved));
    ZoneStateRecord record;
    // 82 * 82 = 6724 cells at one bit each need 211 words of 32 bits, or 844 bytes. Were the sizes
    // to differ, the copy below could overrun the record or fill only part of it.
    static_assert(ZoneStateRecord::kAutomapBytes == CAutoMap::kGridBytes);
    std::memcpy(record.m_auAutomap, saved, sizeof(saved));
    // Hiding everything first makes the restore do the work; otherwise the comparison would pass
    // on bytes that never left the grid.
    grid.HideAll();
    GetZoneStore().RestoreAutomap(record);
    EXPECT_EQ(std::memcmp(grid.GetExploredGrid(), saved, sizeof(saved)), 0);
    grid.RevealAll();
}

// ---- Automap files ----

namespace
{
// Three tiles around the origin's tile (10, 10): a quad, a triangle and a quad.
SZamSpec ThreeTiles()
{
    SZamSpec spec;
    spec.originX = -3;
    spec.originY = 2;
    // The vertices zigzag between x -720 and -480 while y climbs from 480 to 720. Their count is
    // odd, so the 5 * 6 = 30 bytes need two of padding to bring the tile table to a multiple of
    // four.
    for (int16_t i = 0; i < 5; ++i)
        spec.vertices.push_back({int16_t(-720 + 240 * (i % 2)), int16_t(480 + 60 * i), 200});
    spec.strips = {{10, 10, {0, 1, 2, 3}}, {11, 10, {1, 2, 4}}, {10, 11, {0, 4, 3, 2}}};
    return spec;
}

uint32_t Alpha(uint32_t colour)
{
    return colour >> 24;
}
} // namespace

TEST(AutomapDataTest, ASoundFileLoadsAndEveryDamagedOneIsDroppedWhole)
{
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    std::vector<SCase> cases;
    cases.push_back({"three tiles", MakeZam(ThreeTiles()), true});
    {
        SZamSpec spec = ThreeTiles();
        spec.version = 9;
        cases.push_back({"wrong version", MakeZam(spec), false});
    }
    {
        std::vector<uint8_t> bytes = MakeZam(ThreeTiles());
        bytes.resize(6);
        cases.push_back({"ends inside the header", bytes, false});
    }
    {
        std::vector<uint8_t> bytes = MakeZam(ThreeTiles());
        // Header 8, vertices 30, padding 2 and 1681 table entries of 4 bytes make 6764 bytes; the
        // file stops one byte before the table's end.
        bytes.resize(8 + 5 * 6 + 2 + 41 * 41 * 4 - 1);
        cases.push_back({"ends before its lists", bytes, false});
    }
    {
        SZamSpec spec = ThreeTiles();
        spec.pad = false;
        cases.push_back({"odd count without its padding", MakeZam(spec), false});
    }
    {
        SZamSpec spec = ThreeTiles();
        // Entry 40 * 41 + 40 = 1680 is the table's last, for tile (40, 40). The file has lists 0,
        // 1 and 2, so 3 is the first number past them.
        spec.entries = {{40 * 41 + 40, 3}};
        cases.push_back({"a tile naming a list that does not exist", MakeZam(spec), false});
    }
    {
        SZamSpec spec = ThreeTiles();
        spec.entries = {{0, -2}};
        cases.push_back({"a tile entry below -1", MakeZam(spec), false});
    }
    {
        SZamSpec spec = ThreeTiles();
        // Five vertices have indices 0 to 4, so 5 is the smallest index that must be refused.
        spec.strips[1].indices[2] = 5;
        cases.push_back({"a vertex index at the count", MakeZam(spec), false});
    }
    {
        SZamSpec spec = ThreeTiles();
        spec.strips[0].indices[0] = -1;
        cases.push_back({"a negative vertex index", MakeZam(spec), false});
    }
    {
        std::vector<uint8_t> bytes = MakeZam(ThreeTiles());
        // Indices take 16 bits, so this cuts off just the last index of the last strip.
        bytes.resize(bytes.size() - 2);
        cases.push_back({"a list running past the end", bytes, false});
    }
    {
        std::vector<uint8_t> bytes = MakeZam(ThreeTiles());
        bytes.push_back(1);
        cases.push_back({"a stray byte after the lists", bytes, false});
    }
    {
        SZamSpec spec = ThreeTiles();
        spec.countOverride = -4;
        cases.push_back({"a negative vertex count", MakeZam(spec), false});
    }
    for (const SCase& c : cases)
    {
        CAutomapGenerator generator;
        // Each case starts from a known origin, so a load that moves it and a drop that leaves it
        // can be told apart.
        GetAutoMap().SetOrigin(0.0f, 0.0f);
        EXPECT_EQ(generator.LoadFromMemory(c.bytes.data(), int32_t(c.bytes.size())), c.loads) << c.what;
        EXPECT_EQ(generator.HasData(), c.loads) << c.what;
        SZamLayout layout;
        EXPECT_EQ(ParseZamLayout(c.bytes.data(), int32_t(c.bytes.size()), layout), c.loads) << c.what;
        float x = 1.0f, y = 1.0f;
        GetAutoMap().GetOrigin(x, y);
        if (c.loads)
        {
            EXPECT_FLOAT_EQ(x, -720.0f) << "origin x 240";
            EXPECT_FLOAT_EQ(y, 480.0f);
            ASSERT_NE(generator.GetTileList(11, 10), nullptr);
            EXPECT_EQ(generator.GetTileList(11, 10)[0], 3) << "the second strip's count";
            EXPECT_EQ(generator.GetTileList(0, 0), nullptr);
        }
        else
        {
            EXPECT_FLOAT_EQ(x, 0.0f) << c.what << ": a dropped file leaves the origin";
            EXPECT_EQ(generator.GetTileList(10, 10), nullptr) << c.what;
        }
    }
    GetAutoMap().SetOrigin(0.0f, 0.0f);
}

namespace
{
// One strip in tile (16, 10) with vertices at the given distances east of (2400, 2400),
// and one in tile (17, 17), whose corners all lie outside the corner map's circle.
SZamSpec FadeFile(const std::vector<int16_t>& distances)
{
    SZamSpec spec;
    SZamSpec::SStrip near{16, 10, {}};
    for (int16_t d : distances)
    {
        near.indices.push_back(int16_t(spec.vertices.size()));
        spec.vertices.push_back({int16_t(2400 + d), 2400, 255});
    }
    spec.vertices.push_back({4200, 4200, 255});
    spec.vertices.push_back({4300, 4200, 255});
    spec.vertices.push_back({4200, 4300, 255});
    // One vertex was added for each distance, so the far triangle's indices start at
    // distances.size(). Tile (17, 17) begins at 17 * 240 = 4080 on both axes, so its nearest
    // corner is about 2376 units from (2400, 2400), over the radius of 1680.
    spec.strips = {near, {17, 17, {int16_t(distances.size()), int16_t(distances.size() + 1),
                                   int16_t(distances.size() + 2)}}};
    return spec;
}

void CornerMapAt(float x, float y)
{
    // Generate reads this shared view, and the values outlive the test, so a test that changes the
    // mode puts 1 back.
    SAutoMapShared& view = GetAutoMapShared();
    view.mode = 1;
    view.zoom = 8;
    view.radius = 1680.0f;
    view.scale = 0.05f;
    view.centre = {x, y, 0.0f};
}
} // namespace

TEST(AutomapGeneratorTest, TheCornerMapFadesItsRimAndSkipsTilesOutsideTheCircle)
{
    const SZamSpec spec = FadeFile({0, 1560, 1681});
    const std::vector<uint8_t> bytes = MakeZam(spec);
    CAutomapGenerator generator;
    ASSERT_TRUE(generator.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    CAutoMap& grid = GetAutoMap();
    grid.SetEnabled(true);
    // Everything is explored, so any lost alpha comes from the rim and not from hidden ground.
    grid.RevealAll();
    CornerMapAt(2400.0f, 2400.0f);
    CStreamBuilder builder(64);
    generator.Generate(builder, 0.0f, nullptr, false);
    EXPECT_EQ(builder.commits, 1);
    EXPECT_EQ(builder.kind, 1) << "one triangle strip";
    ASSERT_EQ(builder.count, 3) << "only the near tile's strip; the far tile adds nothing";
    EXPECT_EQ(Alpha(builder.store[0].m_uColour), 255u);
    // 1 - 0.5^8 is 255 / 256, so 255 becomes 254.004 and is cut to 254.
    EXPECT_EQ(Alpha(builder.store[1].m_uColour), uint32_t(255.0f * (1.0f - std::pow(0.5f, 8.0f))))
        << "R - 120 keeps alpha x (1 - 0.5^8)";
    EXPECT_EQ(Alpha(builder.store[2].m_uColour), 0u) << "beyond R";
    EXPECT_EQ(builder.store[0].m_uColour & 0xFFFFFFu, 0xFFFFFFu) << "open ground is white";
    // Positions are written relative to the view's centre and then scaled: (3960 - 2400) * 0.05 =
    // 78.
    EXPECT_FLOAT_EQ(builder.store[1].m_vPosition.x, 1560.0f * 0.05f);
    EXPECT_FLOAT_EQ(builder.store[1].m_vPosition.y, 0.0f);
    // The large map does not fade.
    GetAutoMapShared().mode = 2;
    generator.Generate(builder, 0.0f, nullptr, false);
    EXPECT_EQ(Alpha(builder.store[2].m_uColour), 255u);
    GetAutoMapShared().mode = 1;
    // Without data nothing is committed.
    generator.Free();
    builder.commits = 0;
    generator.Generate(builder, 0.0f, nullptr, false);
    EXPECT_EQ(builder.commits, 0);
}

TEST(AutomapGeneratorTest, ExploredStatesShadeTheZonesAndStripsAreJoined)
{
    // Tile (10, 10) of an origin at 0: three vertices in the zones of cells (20, 20),
    // (21, 20) and (22, 20); tile (11, 10) a second strip.
    SZamSpec spec;
    // A vertex takes the state of its nearest cell: 2410 / 120 = 20.08 gives 20, and 2630 / 120 =
    // 21.9 gives 22.
    spec.vertices = {{2410, 2410, 255}, {2520, 2410, 255}, {2630, 2410, 255}, {2700, 2500, 255}};
    spec.strips = {{10, 10, {0, 1, 2}}, {11, 10, {3, 1, 0}}};
    const std::vector<uint8_t> bytes = MakeZam(spec);
    CAutomapGenerator generator;
    ASSERT_TRUE(generator.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    CAutoMap& grid = GetAutoMap();
    grid.SetEnabled(true);
    grid.HideAll();
    // Cells 15..23 around (19, 20) explored; (22, 20) sits two cells from hidden ground
    // at (24, 20), (21, 20) does not.
    grid.RevealAt({19.5f * kCell, 20.5f * kCell, 0.0f}, 480.0f);
    CornerMapAt(2400.0f, 2400.0f);
    CStreamBuilder builder(64);
    generator.Generate(builder, 0.0f, nullptr, false);
    ASSERT_EQ(builder.count, 3 + 2 + 3);
    // Kept to compare with the same vertex after the grid is hidden and explored again. Its cell
    // (21, 20) is three steps from hidden (23, 21), two across and one up, which is too far to
    // make it border.
    const uint32_t open = builder.store[1].m_uColour;
    EXPECT_EQ(open & 0xFFFFFFu, 0xFFFFFFu) << "open";
    EXPECT_EQ(Alpha(open), 255u);
    // The stream packs red in the low byte, then green, blue and alpha.
    EXPECT_EQ(builder.store[2].m_uColour, 0xFF770000u) << "border (0, 0, 119)";
    // The joining pair repeats the last vertex and the next strip's first, in colour 0.
    EXPECT_EQ(builder.store[3].m_uColour, 0u);
    EXPECT_EQ(builder.store[4].m_uColour, 0u);
    // Equal positions at the join make triangles without area, so nothing shows between the
    // strips.
    EXPECT_FLOAT_EQ(builder.store[3].m_vPosition.x, builder.store[2].m_vPosition.x);
    EXPECT_FLOAT_EQ(builder.store[4].m_vPosition.x, builder.store[5].m_vPosition.x);
    // Hidden ground is invisible.
    grid.HideAll();
    generator.Generate(builder, 0.0f, nullptr, false);
    for (int32_t i = 0; i < builder.count; ++i)
        EXPECT_EQ(Alpha(builder.store[size_t(i)].m_uColour), 0u) << i;
    // Ground explored between two frames shows in the next one.
    grid.RevealAt({19.5f * kCell, 20.5f * kCell, 0.0f}, 480.0f);
    generator.Generate(builder, 0.0f, nullptr, false);
    EXPECT_EQ(builder.store[1].m_uColour, open);
    // A builder with less room keeps what fits.
    CStreamBuilder small(4);
    grid.RevealAll();
    generator.Generate(small, 0.0f, nullptr, false);
    EXPECT_EQ(small.count, 4);
}

TEST(AutomapGeneratorTest, TheGridsLastRowsShadeTheTilesAtItsFarEdge)
{
    // Tiles (0, 39) and (39, 39) of an origin at 0 read the grid's rows 78 to 80, and their
    // border states the hidden cells of rows 80 and 81 at both ends of the rows.
    SZamSpec spec;
    spec.vertices = {{10, 9590, 255},   {230, 9590, 255},  {10, 9370, 255},  {9370, 9370, 255},
                     {9480, 9480, 255}, {9590, 9590, 255}, {9480, 9590, 255}};
    spec.strips = {{0, 39, {0, 1, 2}}, {39, 39, {3, 4, 5, 6}}};
    const std::vector<uint8_t> bytes = MakeZam(spec);
    CAutomapGenerator generator;
    ASSERT_TRUE(generator.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    uint32_t words[CAutoMap::kWords] = {};
    for (const auto& [x, y] : {std::pair{0, 81}, std::pair{81, 81}, std::pair{79, 80}})
    {
        // A set bit means hidden, and bits are numbered row by row: cell (0, 81) is bit 81 * 82 =
        // 6642, which is bit 18 of word 207.
        const int32_t bit = y * CAutoMap::kCells + x;
        words[bit / 32] |= 1u << (bit % 32);
    }
    CAutoMap& grid = GetAutoMap();
    grid.SetEnabled(true);
    grid.SetExploredGrid(reinterpret_cast<const uint8_t*>(words));
    CornerMapAt(4800.0f, 4800.0f);
    SAutoMapShared& view = GetAutoMapShared();
    // Mode 2 has no rim fade, so the colours show the explored state alone, and the wide radius
    // takes in tiles some 4800 units from the centre. These lines must follow CornerMapAt, which
    // sets the same fields.
    view.mode = 2;
    view.zoom = 40;
    view.radius = 100000.0f;
    CStreamBuilder builder(64);
    generator.Generate(builder, 0.0f, nullptr, false);
    const uint32_t open = 0xFFFFFFFFu, border = 0xFF770000u, hidden = 0x00FF0000u;
    // The distances count steps across plus steps up. Cell (2, 80) is 2 + 1 = 3 from (0, 81) and
    // open; cell (80, 80) is 1 + 1 = 2 from (81, 81) and border.
    const struct
    {
        const char* what;
        uint32_t colour;
    } cases[] = {
        {"cell (0, 80), beside hidden (0, 81)", border},
        {"cell (2, 80), three from (0, 81)", open},
        {"cell (0, 78), three from (0, 81)", open},
        {"joining pair", 0u},
        {"joining pair", 0u},
        {"cell (78, 78), three from (79, 80)", open},
        {"cell (79, 79), beside hidden (79, 80)", border},
        {"cell (80, 80), two from (81, 81)", border},
        {"cell (79, 80), hidden", hidden},
    };
    ASSERT_EQ(builder.count, int32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(builder.store[i].m_uColour, cases[i].colour) << i << ": " << cases[i].what;
    view.mode = 1;
}

TEST(AutomapGeneratorTest, TheTablesLastRowAndColumnAreDrawn)
{
    // Tiles (40, 0), (0, 40) and (40, 40): the last column and row of the 41 x 41 table. The
    // upper zones of the last tiles lie past the grid's edge (cells 82) and are never hidden,
    // but are beside the hidden corner cell (81, 81) as cell (80, 80) is.
    SZamSpec spec;
    // 9610 / 120 = 80.1 gives cell 80, and 9830 / 120 = 81.9 gives 82, one past the last. Tile
    // (40, 40) therefore reads cells (80, 80), (82, 82) and (82, 80).
    spec.vertices = {{9610, 10, 255},   {9830, 10, 255},   {9610, 230, 255},
                     {10, 9610, 255},   {230, 9610, 255},  {10, 9830, 255},
                     {9610, 9610, 255}, {9830, 9830, 255}, {9830, 9610, 255}};
    spec.strips = {{40, 0, {0, 1, 2}}, {0, 40, {3, 4, 5}}, {40, 40, {6, 7, 8}}};
    const std::vector<uint8_t> bytes = MakeZam(spec);
    CAutomapGenerator generator;
    ASSERT_TRUE(generator.LoadFromMemory(bytes.data(), int32_t(bytes.size())));
    uint32_t words[CAutoMap::kWords] = {};
    const int32_t bit = 81 * CAutoMap::kCells + 81; // cell (81, 81), the grid's far corner
    words[bit / 32] |= 1u << (bit % 32);
    CAutoMap& grid = GetAutoMap();
    grid.SetEnabled(true);
    grid.SetExploredGrid(reinterpret_cast<const uint8_t*>(words));
    CornerMapAt(4800.0f, 4800.0f);
    SAutoMapShared& view = GetAutoMapShared();
    view.mode = 2;
    view.zoom = 40;
    view.radius = 100000.0f;
    CStreamBuilder builder(64);
    generator.Generate(builder, 0.0f, nullptr, false);
    const uint32_t open = 0xFFFFFFFFu, border = 0xFF770000u;
    // Cells (82, 82) and (82, 80) are each two steps from hidden (81, 81), as (80, 80) is, so the
    // whole last strip is border. The other strips lie far from it and stay open.
    const uint32_t colours[] = {open, open, open, 0u, 0u, open, open, open, 0u, 0u, border, border, border};
    ASSERT_EQ(builder.count, int32_t(std::size(colours))) << "three strips and two joining pairs";
    for (size_t i = 0; i < std::size(colours); ++i)
        EXPECT_EQ(builder.store[i].m_uColour, colours[i]) << i;
    view.mode = 1;
}
