// The navigation grid's storage and loading: sparse 9 x 9 cell blocks, the link table,
// the ".navb" and ".boyb" readers, temporary floors, and the singleton.
#include "collision/PathGrid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "collision/HeapSort.h"
#include "collision/NavHooks.h"
#include "collision/Path.h"
#include "core/BuiltOnFirstUse.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/files/ArchiveReadAhead.h"
#include "entities/EntityGrid.h"

namespace
{
// Truncation toward zero that stays defined for any float.
int32_t Trunc(float v)
{
    if (!(v == v)) return INT32_MIN / 2;
    if (v > 1.0e8f) return 100000000;
    if (v < -1.0e8f) return -100000000;
    return int32_t(v);
}

// The nav and waypoint files are read once from start to end: their elements are read in
// place from the file's records rather than expanded.
const char* FindAttr(XmlbRecord record, const char* name)
{
    return record.FindAttribute(name);
}

// An element's name against a lower-case name, ignoring case as FindChild does.
bool IsNamed(XmlbRecord record, const char* lowerName)
{
    const char* name = record.GetName();
    if (!name) return !lowerName[0];
    for (; *lowerName; ++name, ++lowerName)
        if ((*name | 0x20) != *lowerName) return false;
    return !*name;
}

// A name of one letter against a lower-case letter, ignoring case as the attribute search does.
bool IsOneLetter(const char* name, char lower)
{
    return name && (name[0] | 0x20) == lower && name[1] == 0;
}

// The zone's package has usually put its nav and waypoint files in the data-file cache
// already; reading them from there spares a second read and expansion of the archived
// file. Without a cached copy the file is read directly.
bool LoadZoneFile(XmlbDocument& document, const char* name)
{
    if (GetXmlCache().IsLoaded(name, kPoolGame) &&
        document.Load(name, true, kPoolGame, false, EXmlbForm::kInPlace))
        return true;
    return document.Load(name, false, 12, false, EXmlbForm::kInPlace);
}

// One walk over a nav file's elements, handing the numbers of each cell element and then of
// each link element to the sink in file order: sink.Cell(at, typed, type) for a cell with a
// position of three numbers; sink.Link(from, to, code, team) for a link with both ends, while
// sink.MoreLinks() holds. The numbers depend on the file alone.
template <class Sink> void WalkNavNumbers(XmlbRecord root, Sink& sink)
{
    // One walk over the elements for the cells (a nav file holds thousands), which also
    // notes where the links begin.
    XmlbRecord firstLink;
    for (XmlbRecord c = root.GetFirstChild(); c; c = c.GetNextSibling())
    {
        if (!IsNamed(c, "c"))
        {
            if (!firstLink && IsNamed(c, "link")) firstLink = c;
            continue;
        }
        // A cell element usually holds only "p": its one pair is matched by name, as the
        // search over the sorted pairs would match it.
        const char* position;
        const char* typeText;
        if (c.GetAttributeCount() == 1)
        {
            const char* only = c.GetAttributeName(0);
            const bool isP = IsOneLetter(only, 'p');
            position = isP ? c.GetAttributeValue(0) : nullptr;
            typeText = !isP && IsOneLetter(only, 't') ? c.GetAttributeValue(0) : nullptr;
        }
        else
        {
            position = FindAttr(c, "p");
            typeText = FindAttr(c, "t");
        }
        int32_t v[3];
        if (CPathGrid::ReadInts(position, v, 3) != 3) continue;
        int32_t type = 0;
        const bool typed = CPathGrid::ReadInts(typeText, &type, 1) == 1;
        sink.Cell(v, typed, type);
    }

    for (XmlbRecord l = firstLink; l; l = l.FindNextSibling("link"))
    {
        if (!sink.MoreLinks()) break;
        const char* src = FindAttr(l, "src");
        const char* dst = FindAttr(l, "dst");
        if (!dst) dst = FindAttr(l, "dest");
        if (!src || !dst) continue;
        int32_t a[3], b[3];
        if (CPathGrid::ReadInts(src, a, 3) != 3 || CPathGrid::ReadInts(dst, b, 3) != 3) continue;
        int32_t code = 0, team = 0;
        CPathGrid::ReadInts(FindAttr(l, "code"), &code, 1);
        CPathGrid::ReadInts(FindAttr(l, "team"), &team, 1);
        sink.Link(a, b, code, team);
    }
}

// A nav file's numbers parsed on a read-ahead worker (memory of no pool), taken into the
// grid in their order when the file is loaded.
struct SNavNumbers
{
    struct SCell
    {
        int32_t m_aiAt[3];
        int32_t m_iType;
        bool m_bTyped;
    };
    struct SLink
    {
        int32_t m_aiFrom[3];
        int32_t m_aiTo[3];
        int32_t m_iCode;
        int32_t m_iTeam;
    };
    SCell* m_pCells = nullptr;
    SLink* m_pLinks = nullptr;
    int32_t m_iCells = 0;
    int32_t m_iLinks = 0;
    int32_t m_iCellRoom = 0;
    int32_t m_iLinkRoom = 0;
    bool m_bShort = false; // memory ran short: the numbers are not used

    ~SNavNumbers()
    {
        free(m_pCells);
        free(m_pLinks);
    }
    // Room for one more in the array (doubled when full); false when memory is short.
    template <class T> bool Grow(T*& items, int32_t count, int32_t& room)
    {
        if (count < room) return true;
        const int32_t wanted = room ? room * 2 : 256;
        T* grown = static_cast<T*>(realloc(items, size_t(wanted) * sizeof(T)));
        if (!grown) return !(m_bShort = true);
        items = grown;
        room = wanted;
        return true;
    }
    void Cell(const int32_t (&at)[3], bool typed, int32_t type)
    {
        if (Grow(m_pCells, m_iCells, m_iCellRoom))
            m_pCells[m_iCells++] = {{at[0], at[1], at[2]}, type, typed};
    }
    static bool MoreLinks() { return true; }
    void Link(const int32_t (&from)[3], const int32_t (&to)[3], int32_t code, int32_t team)
    {
        if (Grow(m_pLinks, m_iLinks, m_iLinkRoom))
            m_pLinks[m_iLinks++] = {{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, code, team};
    }
};

void ReleaseNavNumbers(void* numbers)
{
    delete static_cast<SNavNumbers*>(numbers);
}

// The read-ahead's preparer of nav files: the document's checks, then its numbers.
void* PrepareNavFile(const uint8_t* data, uint32_t size)
{
    xmlb::SPrepared* prepared = xmlb::Prepare(data, size);
    if (!prepared) return nullptr;
    auto* numbers = new (std::nothrow) SNavNumbers;
    if (numbers)
    {
        WalkNavNumbers(PreparedRoot(*prepared), *numbers);
        if (numbers->m_bShort)
        {
            delete numbers;
            numbers = nullptr;
        }
    }
    prepared->m_pExtra = numbers;
    prepared->m_pReleaseExtra = numbers ? &ReleaseNavNumbers : nullptr;
    return prepared;
}
[[maybe_unused]] const bool g_bNavFilesPrepared =
    SetArchiveReadAheadPreparer({".navb", &PrepareNavFile, &xmlb::ReleasePrepared});

// The neighbour offsets within 6 cells in each direction, ordered by length: a heap sort
// (build by sifting each entry up, then extract) made at compile time. It compares the
// squared lengths, which order the offsets as their square roots do, ties included.
struct SOffsetSteps
{
    struct SStep
    {
        int8_t m_iDx;
        int8_t m_iDy;
    };
    SStep m_aSteps[CPathGrid::kOffsetCount];
};
constexpr SOffsetSteps SortOffsets()
{
    SOffsetSteps steps = {};
    SOffsetSteps::SStep* e = steps.m_aSteps;
    int n = 0;
    for (int dx = -6; dx <= 6; ++dx)
        for (int dy = -6; dy <= 6; ++dy)
            e[n++] = {int8_t(dx), int8_t(dy)};
    HeapSortByKey(e, n,
                  [](const SOffsetSteps::SStep& step)
                  { return step.m_iDx * step.m_iDx + step.m_iDy * step.m_iDy; });
    return steps;
}
constexpr SOffsetSteps kSortedOffsets = SortOffsets();
} // namespace

float VyrnUser::Heuristic(const SNodeForGraph& a, const SNodeForGraph& b)
{
    const float dx = float(int32_t(b.m_uColumn) - int32_t(a.m_uColumn));
    const float dy = float(int32_t(b.m_uRow) - int32_t(a.m_uRow));
    return dx * dx + dy * dy;
}

void VyrnUser::MakeEdge(SEdge& out, int32_t source, int32_t target, uint8_t flag, const SNodeForGraph& a,
                        const SNodeForGraph& b, uint8_t kind)
{
    out = {};
    out.m_uKind = kind;
    out.m_uUsable = 1;
    out.m_auSourceCell[0] = a.m_uColumn;
    out.m_auSourceCell[1] = a.m_uRow;
    out.m_auSourceCell[2] = a.m_uLevel;
    out.m_fCost = Heuristic(a, b);
    out.m_iSource = source;
    out.m_iTarget = target;
    out.m_uFlag = flag;
}

CPathGrid::CPathGrid()
{
    ResetCells();
    std::memset(m_aLinks, 0, sizeof(m_aLinks));
    m_iLinkCount = 0;
    std::memset(m_apMarked, 0, sizeof(m_apMarked));
    m_iMarkedEnd = 0;
    m_scratchSet.Reset();
    m_fCellSize = m_fNearDistanceSq = m_fInvCellSize = m_fHalfCellSize = 0.0f;
    m_fMinHeight = m_fCentreX = m_fCentreY = m_fBaseHeight = 0.0f;
    m_iOriginX = m_iOriginY = 0;
    m_fUpdateTime = m_fNextUpdateTime = 0.0f;
    m_uStamp = 0;
    m_uWidth = m_uHeight = 0;
    m_vLookAhead = {0.0f, 0.0f, 0.0f};
    BuildOffsets();
}

namespace
{
constinit CBuiltOnFirstUse<CPathGrid> g_grid;
} // namespace

CPathGrid& GetPathGrid()
{
    // Built on first use, destroyed at exit.
    return g_grid.Get([] { g_grid.Destroy(); });
}

void CPathGrid::ResetCells()
{
    std::memset(m_auBlockMap, 255, sizeof(m_auBlockMap));
    std::memset(m_auBlockInUse, 0, sizeof(m_auBlockInUse));
    m_iBlocksInUse = 0;
    for (int i = 0; i < kBlockCount; ++i)
        m_auFreeRing[i] = uint8_t(i);
    m_iRingTake = 0;
    m_emptyCell = {255, 255, 0, 0, 0, 0, 0};
    m_scratchCell = m_emptyCell;
}

int32_t CPathGrid::ReadInts(const char* text, int32_t* out, int32_t count)
{
    if (!text) return 0;
    // As strtol in base 10 (white space, a sign, digits), held at the 32-bit limits; by
    // hand, since nav files hold many thousands of numbers. A magnitude stops growing once
    // past 2^32, which is beyond either limit.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int32_t n = 0;
    for (; n < count; ++n)
    {
        unsigned c = *p;
        while (c == ' ' || c - '\t' < 5u)
            c = *++p;
        const bool negative = c == '-';
        if (negative || c == '+') c = *++p;
        unsigned digit = c - '0';
        if (digit > 9) break;
        uint64_t v = digit;
        while ((digit = unsigned(*++p) - '0') <= 9)
            v = v <= UINT64_C(1) << 32 ? v * 10 + digit : v;
        const int64_t s = negative ? -int64_t(v) : int64_t(v);
        out[n] = s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
    }
    return n;
}

SPathCell* CPathGrid::AllocateCell(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= kBlockMapSide * kBlockSide || y >= kBlockMapSide * kBlockSide)
        return &m_scratchCell;
    // Past the bounds test both are non-negative: unsigned division is the cheaper one.
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    uint8_t& block = m_auBlockMap[(ux / kBlockSide) + (uy / kBlockSide) * kBlockMapSide];
    if (block == 255)
    {
        if (m_iBlocksInUse >= kBlockCount) return &m_scratchCell;
        block = m_auFreeRing[m_iRingTake];
        m_iRingTake = m_iRingTake + 1 < kBlockCount ? m_iRingTake + 1 : 0;
        ++m_iBlocksInUse;
        m_auBlockInUse[block >> 5] |= 1u << (block & 31);
        // The empty cell as one 64-bit word, stored over the block two cells at a time.
        const SPathCell empty = {255, 255, 0, 0, 0, 0, 0};
        static_assert(sizeof(SPathCell) == sizeof(uint64_t), "a cell is one word");
        uint64_t word;
        std::memcpy(&word, &empty, sizeof(word));
        char* cells = reinterpret_cast<char*>(m_aBlocks[block].m_aCells);
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i pair = _mm_set1_epi64x(int64_t(word));
        for (; i + 2 <= kBlockSide * kBlockSide; i += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i * sizeof(word)), pair);
#endif
        for (; i < kBlockSide * kBlockSide; ++i)
            std::memcpy(cells + i * sizeof(word), &word, sizeof(word));
    }
    return &m_aBlocks[block].m_aCells[(ux % kBlockSide) * kBlockSide + (uy % kBlockSide)];
}

CPathGrid::SCellPos CPathGrid::CellOf(const SVec3& p) const
{
    return {Trunc((p.x + m_fHalfCellSize - m_fCentreX) * m_fInvCellSize),
            Trunc((p.y + m_fHalfCellSize - m_fCentreY) * m_fInvCellSize), LevelOf(p.z)};
}

bool CPathGrid::IsInside(const SCellPos& c) const
{
    return IsInsideColumnRow(c.x, c.y) && c.level >= 0 && c.level < 255;
}

SVec3 CPathGrid::CellCentre(int32_t x, int32_t y, int32_t level) const
{
    return {float(x) * m_fCellSize + m_fCentreX, float(y) * m_fCellSize + m_fCentreY,
            float(level) * kLevelHeight + m_fBaseHeight};
}

SVec3 CPathGrid::NodePosition(int32_t node) const
{
    const SNodeForGraph& n = m_graph.GetNode(node);
    return CellCentre(n.m_uColumn, n.m_uRow, n.m_uLevel);
}

void CPathGrid::SetCellSize(float size)
{
    m_fCellSize = size;
    m_fInvCellSize = 1.0f / size;
    m_fHalfCellSize = size * 0.5f;
    m_fNearDistanceSq = (size * 1.5f) * (size * 1.5f);
    SVec3 minimum, maximum;
    GetEntityGrid()->GetMin(minimum);
    GetEntityGrid()->GetMax(maximum);
    m_fCentreX = minimum.x + size * 0.5f;
    m_fCentreY = minimum.y + size * 0.5f;
    m_iOriginX = Trunc((m_fCentreX - m_fHalfCellSize) * m_fInvCellSize);
    m_iOriginY = Trunc((m_fCentreY - m_fHalfCellSize) * m_fInvCellSize);
    m_fBaseHeight = m_fMinHeight + 6.0f;
    int32_t w = Trunc((maximum.x - minimum.x) * m_fInvCellSize);
    int32_t h = Trunc((maximum.y - minimum.y) * m_fInvCellSize);
    w = w < 0 ? 0 : w > 255 ? 255 : w;
    h = h < 0 ? 0 : h > 255 ? 255 : h;
    if (w > kMaxSide || h > kMaxSide)
    {
        if (w > kMaxSide) w = kMaxSide;
        if (h > kMaxSide) h = kMaxSide;
    }
    m_uWidth = uint8_t(w);
    m_uHeight = uint8_t(h);
}

void CPathGrid::BuildOffsets()
{
    for (int i = 0; i < kOffsetCount; ++i)
    {
        const int dx = kSortedOffsets.m_aSteps[i].m_iDx, dy = kSortedOffsets.m_aSteps[i].m_iDy;
        m_aOffsets[i] = {dx, dy, std::sqrt(float(dx * dx + dy * dy))};
    }
}

bool CPathGrid::BuildFileName(const char* zoneName, const char* extension, char* out, int32_t size)
{
    if (!zoneName || !zoneName[0] || size <= 0) return false;
    if (std::strstr(zoneName, "maps/"))
    {
        if (std::strlen(zoneName) >= size_t(size)) return false;
        strcpy_Safe(out, zoneName, size);
    }
    else
    {
        if (std::strlen(zoneName) + 5 >= size_t(size)) return false;
        strcpy_Safe(out, "maps/", size);
        strcpy_Safe(out + 5, zoneName, size - 5);
    }
    const size_t length = std::strlen(out);
    if (length + std::strlen(extension) >= size_t(size)) return false;
    strcpy_Safe(out + length, extension, size - int32_t(length));
    return true;
}

// Inline: the load takes thousands of cells, one call each.
[[gnu::always_inline]] inline void CPathGrid::AddNavCell(const int32_t (&at)[3], bool typed, int32_t type,
                                                         const SNavFrame& frame)
{
    // Column and row in wrapping arithmetic: one below 0 lies beyond the width as well.
    const uint32_t x = uint32_t(at[0]) - frame.m_uOriginX, y = uint32_t(at[1]) - frame.m_uOriginY;
    if (x >= frame.m_uWidth || y >= frame.m_uHeight) return;
    const int32_t level = LevelOfHeight(float(at[2]), frame.m_fBaseHeight);
    if (level < 0 || level >= 255) return;
    // Inside the grid the cell lies on the block map (252 = 28 x 9 cells a side): a cell of
    // a block already taken is written without the write lookup's bounds tests, the rest
    // goes through it (which takes the block, or gives the scratch cell when none is left).
    const uint32_t bx = x / kBlockSide, by = y / kBlockSide;
    const uint8_t block = m_auBlockMap[bx + by * kBlockMapSide];
    const uint32_t within = (x - bx * kBlockSide) * kBlockSide + (y - by * kBlockSide);
    SPathCell& cell = block != 255 ? m_aBlocks[block].m_aCells[within] : *WriteCell(int32_t(x), int32_t(y));
    cell.m_uFlagsA = 1;
    if (cell.m_uFloorA == 255)
        cell.m_uFloorA = uint8_t(level);
    else if (cell.m_uFloorB == 255)
    {
        cell.m_uFlagsB = 1;
        if (uint8_t(level) <= cell.m_uFloorA)
        {
            cell.m_uFloorB = cell.m_uFloorA;
            cell.m_uFloorA = uint8_t(level);
        }
        else
            cell.m_uFloorB = uint8_t(level);
    }
    if (typed) cell.m_uType = uint8_t(type);
}

inline bool CPathGrid::AddNavLink(const int32_t (&from)[3], const int32_t (&to)[3], int32_t code,
                                  int32_t team)
{
    if (m_iLinkCount >= kLinkCount) return false;
    const SCellPos a = {from[0] - m_iOriginX, from[1] - m_iOriginY, LevelOf(float(from[2]))};
    const SCellPos b = {to[0] - m_iOriginX, to[1] - m_iOriginY, LevelOf(float(to[2]))};
    if (!IsInside(a) || !IsInside(b)) return true;
    WriteCell(a.x, a.y)->m_uLink = uint8_t(m_iLinkCount);
    m_aLinks[m_iLinkCount++] = {uint8_t(a.level), uint8_t(b.x),  uint8_t(b.y),
                                uint8_t(b.level), uint8_t(code), uint8_t(team + 28)};
    return true;
}

void CPathGrid::LoadNavGrid(float minHeight, float)
{
    LoadNavGridFor(GetNavWorld().GetZoneName(), minHeight);
}

void CPathGrid::LoadNavGridFor(const char* zoneName, float minHeight)
{
    std::memset(m_apMarked, 0, sizeof(m_apMarked));
    m_iMarkedEnd = 0;
    m_iLinkCount = 0;
    m_fMinHeight = minHeight;
    m_fCentreX = m_fCentreY = m_fBaseHeight = 0.0f;
    m_iOriginX = m_iOriginY = 0;
    m_uStamp = 0;
    m_fNextUpdateTime = 0.0f;
    m_uWidth = m_uHeight = 0;
    ResetCells();
    m_aLinks[0] = {255, 0, 0, 0, 0, 0};
    m_iLinkCount = 1;

    char name[256];
    if (!BuildFileName(zoneName, ".navb", name, sizeof(name))) return;
    XmlbDocument document;
    if (!LoadZoneFile(document, name)) return;
    const XmlbRecord root = document.GetRootRecord();
    if (!root) return;

    // A cell size that is absent, not a number or not positive takes the default.
    float size = 0.0f;
    if (const char* text = FindAttr(root, "cellSize"))
    {
        char* end = nullptr;
        size = std::strtof(text, &end);
        if (end == text) size = 0.0f;
    }
    if (!(size > 0.0f) || !std::isfinite(size)) size = GetEntityGrid()->GetCellSize()->x * 0.33333334f;
    if (!(size > 0.0f) || !std::isfinite(size)) return;
    SetCellSize(size);

    // The numbers, parsed by the read-ahead worker where it read the file, else here.
    if (const auto* numbers = static_cast<const SNavNumbers*>(document.GetPreparedExtra(&ReleaseNavNumbers)))
    {
        const SNavFrame frame = NavFrame();
        const SNavNumbers::SCell* const cells = numbers->m_pCells;
        for (int32_t i = 0, count = numbers->m_iCells; i < count; ++i)
            AddNavCell(cells[i].m_aiAt, cells[i].m_bTyped, cells[i].m_iType, frame);
        for (int32_t i = 0; i < numbers->m_iLinks; ++i)
        {
            const SNavNumbers::SLink& link = numbers->m_pLinks[i];
            if (!AddNavLink(link.m_aiFrom, link.m_aiTo, link.m_iCode, link.m_iTeam)) break;
        }
        return;
    }
    struct SGridSink
    {
        CPathGrid& m_grid;
        const SNavFrame m_frame;
        void Cell(const int32_t (&at)[3], bool typed, int32_t type)
        {
            m_grid.AddNavCell(at, typed, type, m_frame);
        }
        bool MoreLinks() const { return m_grid.HasNavLinkRoom(); }
        void Link(const int32_t (&from)[3], const int32_t (&to)[3], int32_t code, int32_t team)
        {
            m_grid.AddNavLink(from, to, code, team);
        }
    } sink{*this, NavFrame()};
    WalkNavNumbers(root, sink);
}

void CPathGrid::BlockArea(const SVec3& minimum, const SVec3& maximum)
{
    const SCellPos a = CellOf(minimum), b = CellOf(maximum);
    if (!IsInside(a) || !IsInside(b) || a.x >= b.x) return;
    const int32_t level = b.level + 1;
    if (level >= 255) return;
    for (int32_t x = a.x; x < b.x; ++x)
        for (int32_t y = a.y; y < b.y; ++y)
        {
            SPathCell& cell = *WriteCell(x, y);
            if (cell.m_uFlagsA == 0)
            {
                cell.m_uFloorA = uint8_t(level);
                cell.m_uFlagsA = kCellTemporary;
            }
            else if (cell.m_uFloorA != level && cell.m_uFloorB == 255)
            {
                cell.m_uFloorB = uint8_t(level);
                cell.m_uFlagsB |= kCellTemporary;
            }
        }
}

void CPathGrid::UnblockArea(const SVec3& minimum, const SVec3& maximum)
{
    const SCellPos a = CellOf(minimum);
    if (!IsInside(a)) return;
    const SCellPos b = CellOf(maximum);
    if (!IsInside(b) || a.x >= b.x) return;
    auto clear = [](uint8_t& floor, uint8_t& flags)
    {
        if (flags & kCellTemporary) flags &= uint8_t(~kCellTemporary);
        if (!(flags & kCellLoaded))
        {
            floor = 255;
            flags = 0;
        }
    };
    for (int32_t x = a.x; x < b.x; ++x)
        for (int32_t y = a.y; y < b.y; ++y)
        {
            SPathCell& cell = *ReadCell(x, y);
            clear(cell.m_uFloorA, cell.m_uFlagsA);
            clear(cell.m_uFloorB, cell.m_uFlagsB);
        }
}

bool CPathGrid::LoadWaypointGraph()
{
    return LoadWaypointGraphFor(GetNavWorld().GetZoneName());
}

bool CPathGrid::LoadWaypointGraphFor(const char* zoneName)
{
    m_graph.Reset();
    char name[256];
    if (!BuildFileName(zoneName, ".boyb", name, sizeof(name))) return false;
    XmlbDocument document;
    if (!LoadZoneFile(document, name)) return false;
    const XmlbRecord root = document.GetRootRecord();
    if (!root) return false;

    // The k-th "b" element becomes node k; the store holds 288, later elements are ignored.
    constexpr int32_t kMaxNodes = CWaypointGraph::kNodeCount - 1;
    int32_t nodes = 0;
    for (XmlbRecord b = root.FindChild("b"); b && nodes < kMaxNodes; b = b.FindNextSibling("b"))
    {
        const char* text = FindAttr(b, "n");
        if (!text) continue;
        int32_t v[11];
        for (int32_t& i : v)
            i = -1;
        ReadInts(text, v, 11);
        m_graph.AddNode({uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])});
        ++nodes;
    }

    int32_t k = 0;
    for (XmlbRecord b = root.FindChild("b"); b && k < nodes; b = b.FindNextSibling("b"))
    {
        const char* text = FindAttr(b, "n");
        if (!text) continue;
        ++k;
        int32_t v[11];
        for (int32_t& i : v)
            i = -1;
        ReadInts(text, v, 11);
        const SNodeForGraph& source = m_graph.GetNode(k);
        for (int32_t j = 3; j < 11 && v[j] != -1; ++j)
        {
            const int32_t m = v[j];
            // Checked before the node is looked at: numbers outside 1..288 name no node.
            if (m < 1 || m > kMaxNodes) continue;
            const SNodeForGraph& target = m_graph.GetNode(m);
            SEdge edge = {};
            edge.m_uUsable = 1;
            edge.m_auSourceCell[0] = source.m_uColumn;
            edge.m_auSourceCell[1] = source.m_uRow;
            edge.m_auSourceCell[2] = source.m_uLevel;
            const float dx = float(int32_t(source.m_uColumn) - int32_t(target.m_uColumn));
            const float dy = float(int32_t(source.m_uRow) - int32_t(target.m_uRow));
            edge.m_fCost = dx * dx + dy * dy;
            edge.m_iSource = k;
            edge.m_iTarget = m;
            edge.m_uFlag = 1;
            m_graph.AddEdge(edge, k, m, false);
        }
    }
    return true;
}
