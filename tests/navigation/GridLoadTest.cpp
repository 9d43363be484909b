// Loading the navigation grid: floors, links, the cell size, geometry limits and the
// temporary floors of resting objects.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/Memory.h"
#include "core/data/XmlCache.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/files/FolderArchive.h"
#include "navigation/NavTestSupport.h"

namespace
{
class GridLoadTest : public NavFixture
{
};

std::vector<SPathCell> Snapshot(CPathGrid& grid)
{
    std::vector<SPathCell> cells;
    for (int x = 0; x < grid.GetWidth(); ++x)
        for (int y = 0; y < grid.GetHeight(); ++y)
            cells.push_back(grid.PeekCell(x, y));
    return cells;
}

bool SameCells(const std::vector<SPathCell>& a, const std::vector<SPathCell>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SPathCell)) == 0);
}
} // namespace

TEST_F(GridLoadTest, FloorsLinksAndTypesComeFromTheFile)
{
    LoadGrid("grid");
    CPathGrid& grid = Grid();
    EXPECT_EQ(grid.GetWidth(), 12);
    EXPECT_EQ(grid.GetHeight(), 12);
    EXPECT_FLOAT_EQ(grid.GetCellSize(), 40.0f);
    EXPECT_FLOAT_EQ(grid.GetNearDistanceSq(), 3600.0f);
    EXPECT_FLOAT_EQ(grid.GetBaseHeight(), 6.0f);

    // Levels 5, 2 and 9: the lower two are kept, lowest first.
    const SPathCell& three = grid.PeekCell(10, 2);
    EXPECT_EQ(three.m_uFloorA, 2);
    EXPECT_EQ(three.m_uFloorB, 5);
    EXPECT_EQ(three.m_uFlagsA, kCellLoaded);
    EXPECT_EQ(three.m_uFlagsB, kCellLoaded);
    // The same level twice fills both floors.
    EXPECT_EQ(grid.PeekCell(10, 4).m_uFloorA, 0);
    EXPECT_EQ(grid.PeekCell(10, 4).m_uFloorB, 0);
    EXPECT_EQ(grid.PeekCell(3, 3).m_uType, 4);
    EXPECT_EQ(grid.PeekCell(9, 9).m_uFlagsA, 0);

    // Three links stored after the reserved record: the one leaving the grid and the one
    // without "src" are dropped.
    EXPECT_EQ(grid.GetLinkCount(), 3);
    EXPECT_EQ(grid.PeekCell(2, 2).m_uLink, 0);
    const SPathLink& team = grid.GetLink(grid.PeekCell(1, 1).m_uLink);
    EXPECT_EQ(team.m_uDestColumn, 10);
    EXPECT_EQ(team.m_uDestRow, 4);
    EXPECT_EQ(team.m_uCode, 7);
    EXPECT_EQ(team.m_uTeam, 29);
    const SPathLink& any = grid.GetLink(grid.PeekCell(0, 0).m_uLink);
    EXPECT_EQ(any.m_uCode, 9);
    EXPECT_EQ(any.m_uTeam, 28);
    EXPECT_EQ(grid.GetLink(0).m_uSourceLevel, 255);
}

TEST_F(GridLoadTest, ACellSizeOfZeroTakesTheDefault)
{
    LoadGrid("zerocell");
    EXPECT_FLOAT_EQ(Grid().GetCellSize(), 40.0f);
    EXPECT_EQ(Grid().PeekCell(3, 3).m_uFlagsA, kCellLoaded);
}

TEST_F(GridLoadTest, AMissingFileLeavesAnEmptyGrid)
{
    LoadGrid("grid");
    LoadGrid("no_such_zone");
    EXPECT_EQ(Grid().GetWidth(), 0);
    EXPECT_EQ(Grid().GetHeight(), 0);
    EXPECT_FALSE(Grid().IsWalkable({20.0f, 20.0f, 6.0f}));
    SVec3 out;
    EXPECT_FALSE(Grid().SnapToGrid({20.0f, 20.0f, 6.0f}, out, 0, false));
    EXPECT_FALSE(Grid().LoadWaypointGraphFor(NavMap("no_such_zone").c_str()));
}

TEST_F(GridLoadTest, NumbersReadAsWrittenPlainly)
{
    LoadGrid("numbers_plain");
    const std::vector<SPathCell> plain = Snapshot(Grid());
    const SPathLink plainLink = Grid().GetLink(1);
    ASSERT_EQ(Grid().GetLinkCount(), 2);
    LoadGrid("numbers");
    EXPECT_TRUE(SameCells(plain, Snapshot(Grid())));
    ASSERT_EQ(Grid().GetLinkCount(), 2);
    EXPECT_EQ(std::memcmp(&plainLink, &Grid().GetLink(1), sizeof(SPathLink)), 0);
    EXPECT_EQ(Grid().PeekCell(6, 6).m_uType, 255);
}

// The copy that the zone's package put in the data-file cache is read, not the disk's;
// without one the disk is read.
TEST_F(GridLoadTest, ACachedNavFileIsReadBeforeTheDisk)
{
    const char* probe = "maps/cached_probe.navb";
    std::filesystem::copy_file("maps/grid.navb", probe, std::filesystem::copy_options::overwrite_existing);
    uint32_t size = 0;
    ASSERT_NE(GetXmlCache().Load(probe, kPoolGame, size), nullptr);
    std::filesystem::copy_file("maps/zerocell.navb", probe,
                               std::filesystem::copy_options::overwrite_existing);
    LoadGrid("cached_probe");
    EXPECT_EQ(Grid().GetLinkCount(), 3) << "the grid fixture's links";
    GetXmlCache().ReleaseGroup(kPoolGame);
    LoadGrid("cached_probe");
    EXPECT_EQ(Grid().GetLinkCount(), 1) << "the zero-cell fixture has none";
    std::filesystem::remove(probe);
}

TEST_F(GridLoadTest, FileNamesAndPointsToCells)
{
    char name[256];
    ASSERT_TRUE(CPathGrid::BuildFileName("demo_zone", ".navb", name, sizeof(name)));
    EXPECT_STREQ(name, "maps/demo_zone.navb");
    ASSERT_TRUE(CPathGrid::BuildFileName("data/maps/x", ".boyb", name, sizeof(name)));
    EXPECT_STREQ(name, "data/maps/x.boyb");
    EXPECT_FALSE(CPathGrid::BuildFileName(std::string(260, 'a').c_str(), ".navb", name, sizeof(name)));

    LoadGrid("grid");
    // Truncation toward zero: half a cell below the minimum is still column 0.
    EXPECT_EQ(Grid().CellOf({-20.0f, 20.0f, 6.0f}).x, 0);
    EXPECT_FALSE(Grid().IsInside(Grid().CellOf({-60.0f, 20.0f, 6.0f})));
    EXPECT_FALSE(Grid().IsInside(Grid().CellOf({20.0f, 20.0f, -30.0f})));
}

TEST_F(GridLoadTest, AWideZoneIsLimitedTo252Cells)
{
    // The entity grid spans 9120 x 720 units: 228 columns of 40 fit, 456 of 20 do not.
    GetEntityGrid()->Setup({0.0f, 0.0f, 0.0f}, {9000.0f, 600.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
    m_nav.m_zone = NavMap("grid");
    Grid().LoadNavGrid(0.0f, 0.0f);
    EXPECT_EQ(Grid().GetWidth(), 228);
    m_nav.m_zone = NavMap("fine");
    Grid().LoadNavGrid(0.0f, 0.0f);
    EXPECT_EQ(Grid().GetWidth(), 252);
    EXPECT_EQ(Grid().GetHeight(), 36);
    EXPECT_TRUE(Grid().IsWalkable({5030.0f, 10.0f, 6.0f}));
    EXPECT_FALSE(Grid().IsWalkable({5050.0f, 10.0f, 6.0f})); // column 252 lies outside
}

// A cell outside the columns, rows or levels of the grid is dropped, however far outside it
// lies; one just inside is kept.
TEST_F(GridLoadTest, CellsAtTheEdgesAreKeptOrDroppedByColumnRowAndLevel)
{
    LoadGrid("edges");
    CPathGrid& grid = Grid();
    ASSERT_EQ(grid.GetWidth(), 12);
    ASSERT_EQ(grid.GetHeight(), 12);
    struct
    {
        int x, y;
        uint8_t floor; // 255: no floor
    } cases[] = {{0, 0, 255}, {11, 0, 255}, {0, 11, 255}, {1, 0, 255}, {1, 11, 255},
                 {11, 11, 0}, {1, 1, 255},  {1, 2, 0},    {2, 2, 253}, {2, 3, 255}};
    for (const auto& c : cases)
    {
        const SPathCell& cell = grid.PeekCell(c.x, c.y);
        EXPECT_EQ(cell.m_uFloorA, c.floor) << c.x << ", " << c.y;
        EXPECT_EQ(cell.m_uFlagsA, c.floor == 255 ? 0 : kCellLoaded) << c.x << ", " << c.y;
    }
}

// A file whose cells need more blocks than the pool holds fills the pool in file order:
// the cells of the blocks after that are dropped, and those of blocks taken still load.
TEST_F(GridLoadTest, CellsBeyondTheBlockPoolAreDropped)
{
    GetEntityGrid()->Setup({0.0f, 0.0f, 0.0f}, {9000.0f, 9000.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
    m_nav.m_zone = NavMap("pool");
    Grid().LoadNavGrid(0.0f, 0.0f);
    CPathGrid& grid = Grid();
    ASSERT_EQ(grid.GetWidth(), 252);
    EXPECT_EQ(grid.GetBlocksInUse(), 200);
    EXPECT_EQ(grid.PeekCell(0, 0).m_uFlagsA, kCellLoaded);
    EXPECT_EQ(grid.PeekCell(1, 1).m_uFlagsA, kCellLoaded) << "a later cell of a block taken";
    EXPECT_EQ(grid.PeekCell(3 * 9, 7 * 9).m_uFlagsA, kCellLoaded) << "the 200th block";
    EXPECT_EQ(grid.PeekCell(4 * 9, 7 * 9).m_uFlagsA, 0) << "the 201st block";
    EXPECT_EQ(grid.PeekCell(4 * 9 + 1, 7 * 9 + 1).m_uFlagsA, 0);
    EXPECT_EQ(grid.PeekCell(5, 5).m_uFloorA, 255);
}

TEST_F(GridLoadTest, BlockThenUnblockRestoresEveryCell)
{
    LoadGrid("grid");
    const std::vector<SPathCell> before = Snapshot(Grid());
    // A box over the open area, the corridor's end, empty cells and the two-floor cell.
    Grid().BlockArea({130.0f, 50.0f, 10.0f}, {450.0f, 450.0f, 40.0f});
    const SPathCell& empty = Grid().PeekCell(9, 9);
    EXPECT_EQ(empty.m_uFloorA, 4);
    EXPECT_EQ(empty.m_uFlagsA, kCellTemporary);
    const SPathCell& open = Grid().PeekCell(4, 4);
    EXPECT_EQ(open.m_uFloorB, 4);
    EXPECT_EQ(open.m_uFlagsB, kCellTemporary);
    EXPECT_EQ(Grid().PeekCell(10, 2).m_uFloorB, 5); // two floors already: unchanged
    EXPECT_FALSE(SameCells(before, Snapshot(Grid())));

    Grid().UnblockArea({130.0f, 50.0f, 10.0f}, {450.0f, 450.0f, 40.0f});
    EXPECT_TRUE(SameCells(before, Snapshot(Grid())));
}

TEST_F(GridLoadTest, BlockAreaWithEveryBlockTakenChangesNothing)
{
    // A grid of 252 x 252 cells over 784 block positions; touching 200 of them takes the pool.
    GetEntityGrid()->Setup({0.0f, 0.0f, 0.0f}, {9000.0f, 9000.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
    m_nav.m_zone = NavMap("fine");
    Grid().LoadNavGrid(0.0f, 0.0f);
    ASSERT_EQ(Grid().GetWidth(), 252);
    const float s = Grid().GetCellSize();
    for (int b = 0; b < 200; ++b)
        Grid().WriteCell((b % 28) * 9, (b / 28) * 9);
    ASSERT_EQ(Grid().GetBlocksInUse(), 200);
    const SVec3 lo = {1.0f, 240.0f * s, 10.0f}, hi = {20.0f * s, 250.0f * s, 10.0f};
    Grid().BlockArea(lo, hi);
    EXPECT_EQ(Grid().PeekCell(5, 245).m_uFlagsA, 0);
    EXPECT_EQ(Grid().GetBlocksInUse(), 200);
}

TEST_F(GridLoadTest, AZoneWithoutAFloorHeightLoadsAndAnswersSoundly)
{
    // A zone without scene bounds passes the lowest floor height there is.
    LoadGrid("grid", -1.0e30f);
    EXPECT_EQ(Grid().GetWidth(), 12);
    EXPECT_FALSE(Grid().IsWalkable({20.0f, 20.0f, 6.0f}));
    EXPECT_EQ(Grid().LevelOf(1.0e30f), 1000000);
}

// The grid's number reader against strtol in base 10 held at the 32-bit limits, over
// signs, white space, overflow, junk and cut-short text.
TEST(GridNumbers, ReadAsStrtolHeldAt32Bits)
{
    auto reference = [](const char* text, int32_t* out, int32_t count)
    {
        int32_t n = 0;
        while (n < count)
        {
            char* end = nullptr;
            const long long v = std::strtoll(text, &end, 10);
            if (end == text) break;
            out[n++] = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
            text = end;
        }
        return n;
    };
    const char* cases[] = {"",
                           "   ",
                           "0",
                           "-0",
                           "+7",
                           "12 34 5",
                           "-24 -23 0",
                           " \t\n\v\f\r9  8",
                           "2147483647 2147483648 -2147483648 -2147483649",
                           "99999999999999999999999999 -99999999999999999999999999 4",
                           "4294967296 4294967297 -4294967296",
                           "5x 5 0",
                           "1,2,3",
                           "- 5",
                           "+-5",
                           "--5",
                           "3 +",
                           "7\x80 8",
                           "\xa0"
                           "1",
                           "0001 010",
                           "1 2 3 4 5 6 7 8 9 10 11 12"};
    for (const char* text : cases)
        for (int32_t count : {0, 1, 3, 11})
        {
            int32_t got[12], want[12];
            std::fill(got, got + 12, -7);
            std::fill(want, want + 12, -7);
            const int32_t n = CPathGrid::ReadInts(text, got, count);
            ASSERT_EQ(n, reference(text, want, count)) << '"' << text << "\" count " << count;
            for (int32_t i = 0; i < 12; ++i)
                EXPECT_EQ(got[i], want[i]) << '"' << text << "\" value " << i;
        }
    int32_t v = -7;
    EXPECT_EQ(CPathGrid::ReadInts(nullptr, &v, 1), 0);
    EXPECT_EQ(v, -7);
}

namespace
{
// What a load left in the grid: its size, cell size, cells and links.
struct SLoadedGrid
{
    int32_t m_iWidth, m_iHeight;
    float m_fCellSize;
    std::vector<SPathCell> m_cells;
    std::vector<SPathLink> m_links;
};
SLoadedGrid Loaded(CPathGrid& grid)
{
    SLoadedGrid loaded = {grid.GetWidth(), grid.GetHeight(), grid.GetCellSize(), Snapshot(grid), {}};
    for (int32_t i = 0; i < grid.GetLinkCount(); ++i)
        loaded.m_links.push_back(grid.GetLink(i));
    return loaded;
}
void ExpectSameGrid(const SLoadedGrid& a, const SLoadedGrid& b)
{
    EXPECT_EQ(a.m_iWidth, b.m_iWidth);
    EXPECT_EQ(a.m_iHeight, b.m_iHeight);
    EXPECT_EQ(a.m_fCellSize, b.m_fCellSize);
    EXPECT_TRUE(SameCells(a.m_cells, b.m_cells));
    ASSERT_EQ(a.m_links.size(), b.m_links.size());
    if (!a.m_links.empty())
    {
        EXPECT_EQ(std::memcmp(a.m_links.data(), b.m_links.data(), a.m_links.size() * sizeof(SPathLink)), 0);
    }
}
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// A nav file read ahead is checked and its numbers parsed on the read-ahead's worker: read
// from the disk or from the copy its package put in the data-file cache, it gives the grid
// a direct load gives, bad numbers included; a damaged file is refused as before.
TEST_F(GridLoadTest, NavFilesReadAheadGiveTheGridsOfADirectLoad)
{
    std::vector<uint8_t> damaged = ReadFileBytes("maps/grid.navb");
    ASSERT_GT(damaged.size(), 16u);
    const uint32_t rootAgain = 8; // the root's next sibling is the root
    std::memcpy(damaged.data() + 12, &rootAgain, 4);
    {
        std::ofstream out("maps/damaged.navb", std::ios::binary);
        out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    }
    const char* names[] = {"grid",     "numbers", "numbers_plain", "zerocell", "fine",
                           "corridor", "edges",   "pool",          "damaged"};
    std::vector<SLoadedGrid> direct;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<std::string> entryNames;
    for (const char* name : names)
    {
        LoadGrid(name);
        direct.push_back(Loaded(Grid()));
        bytes.push_back(ReadFileBytes(std::string("maps/") + name + ".navb"));
        entryNames.push_back(std::string(name) + ".navb");
    }
    EXPECT_EQ(direct.back().m_iWidth, 0) << "the damaged file is refused";
    std::vector<SFolderArchiveInput> inputs;
    for (size_t i = 0; i < bytes.size(); ++i)
        inputs.push_back({entryNames[i].c_str(), bytes[i].data(), uint32_t(bytes[i].size())});
    std::vector<uint8_t> archive;
    ASSERT_TRUE(BuildFolderArchive(inputs.data(), int32_t(inputs.size()),
                                   FolderArchiveFormat::kFlagCompressed, archive));
    {
        std::ofstream out("maps.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    }
    MountFolderArchives(".");

    for (bool cached : {false, true})
        for (size_t i = 0; i < std::size(names); ++i)
        {
            SCOPED_TRACE(std::string(names[i]) + (cached ? " from the cache" : " from the disk"));
            const std::string path = "maps/" + entryNames[i];
            SFolderArchiveEntry entry;
            ASSERT_TRUE(FolderArchiveLookup(path.c_str(), entry));
            ResetArchiveReadAheadCounts();
            const int32_t batch = BeginArchiveReadAhead();
            ASSERT_TRUE(QueueArchiveReadAhead(batch, entry));
            for (int wait = 0; wait < 5000 && GetArchiveReadAheadCounts().m_uPrepareRuns < 1; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool sound = i + 1 < std::size(names);
            EXPECT_EQ(GetArchiveReadAheadCounts().m_uPrepared, sound ? 1u : 0u);
            uint32_t size = 0;
            if (cached)
            {
                ASSERT_NE(GetXmlCache().Load(path.c_str(), kPoolGame, size), nullptr);
            }
            LoadGrid(names[i]);
            EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 1u);
            ExpectSameGrid(Loaded(Grid()), direct[i]);
            EndArchiveReadAhead(batch);
            GetXmlCache().ReleaseGroup(kPoolGame);
        }
    UnmountFolderArchives();
    std::filesystem::remove("maps.bin");
    std::filesystem::remove("maps/damaged.navb");
}

namespace
{
// The read-ahead's worker waits before reading the gated entry until the gate opens, and
// stops before reading the held entry until the test lets it go on.
std::atomic<int32_t> g_gatedNavEntry{-1};
std::atomic<bool> g_navGateOpen{true};
std::atomic<int32_t> g_heldNavEntry{-1};
std::atomic<bool> g_navHolding{false};
std::atomic<bool> g_navRelease{false};
void HoldNavEntry(const SFolderArchiveEntry& entry)
{
    if (entry.m_iEntry == g_gatedNavEntry.load())
        while (!g_navGateOpen.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (entry.m_iEntry != g_heldNavEntry.load()) return;
    g_navHolding.store(true);
    while (!g_navRelease.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}
} // namespace

// A nav file its package put in the data-file cache before the worker had parsed its
// numbers (the worker busy with the next read) is parsed on the worker afterwards, over the
// cached bytes: the grid load takes those numbers, or parses the file itself when no worker
// has started on them; either way it gives the grid of a direct load.
TEST_F(GridLoadTest, ANavFileCachedBeforeItsNumbersWereParsedGivesTheGridOfADirectLoad)
{
    LoadGrid("numbers");
    const SLoadedGrid direct = Loaded(Grid());
    const std::vector<uint8_t> numbers = ReadFileBytes("maps/numbers.navb");
    const std::vector<uint8_t> grid = ReadFileBytes("maps/grid.navb");
    const SFolderArchiveInput inputs[] = {{"numbers.navb", numbers.data(), uint32_t(numbers.size())},
                                          {"grid.navb", grid.data(), uint32_t(grid.size())}};
    std::vector<uint8_t> archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 2, FolderArchiveFormat::kFlagCompressed, archive));
    // The archive goes in a folder of this test's own: the other read-ahead test writes
    // "maps.bin" in the working folder, and ctest may run both at once.
    const char* const base = "nav_late_prepare";
    std::filesystem::create_directories(base);
    {
        std::ofstream out(std::string(base) + "/maps.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    }
    MountFolderArchives(base);
    StopArchiveReadAhead();
    SetArchiveReadAheadWorkers(1);
    SetArchiveReadAheadTestHook(&HoldNavEntry);
    SFolderArchiveEntry numbersEntry, gridEntry;
    ASSERT_TRUE(FolderArchiveLookup("maps/numbers.navb", numbersEntry));
    ASSERT_TRUE(FolderArchiveLookup("maps/grid.navb", gridEntry));
    for (bool workerFirst : {true, false})
    {
        SCOPED_TRACE(workerFirst ? "parsed on the worker" : "parsed by the load");
        g_heldNavEntry.store(gridEntry.m_iEntry);
        g_navHolding.store(false);
        g_navRelease.store(false);
        // The worker reads the nav file only once the grid file is queued behind it, so
        // that it goes on to that read instead of parsing the numbers at once.
        g_gatedNavEntry.store(numbersEntry.m_iEntry);
        g_navGateOpen.store(false);
        ResetArchiveReadAheadCounts();
        const int32_t batch = BeginArchiveReadAhead();
        const bool queued = QueueArchiveReadAhead(batch, numbersEntry) && QueueArchiveReadAhead(batch, gridEntry);
        g_navGateOpen.store(true);
        ASSERT_TRUE(queued);
        for (int wait = 0; wait < 5000 && !g_navHolding.load(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(g_navHolding.load());
        uint32_t size = 0;
        ASSERT_NE(GetXmlCache().Load("maps/numbers.navb", kPoolGame, size), nullptr);
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uPrepareRuns, 0u);
        if (workerFirst)
        {
            g_navRelease.store(true);
            for (int wait = 0; wait < 5000 && GetArchiveReadAheadCounts().m_uLateRuns < 1; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(GetArchiveReadAheadCounts().m_uLateRuns, 1u);
        }
        LoadGrid("numbers");
        g_navRelease.store(true);
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 1u) << "read once, into the cache";
        ExpectSameGrid(Loaded(Grid()), direct);
        EndArchiveReadAhead(batch);
        GetXmlCache().ReleaseGroup(kPoolGame);
        StopArchiveReadAhead();
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uLateRuns, workerFirst ? 1u : 0u);
    }
    SetArchiveReadAheadTestHook(nullptr);
    SetArchiveReadAheadWorkers(3);
    UnmountFolderArchives();
    std::filesystem::remove_all(base);
}
