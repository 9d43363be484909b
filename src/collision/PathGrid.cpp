// The navigation grid's storage and loading: sparse 9 x 9 cell blocks, the link table,
// the ".navb" and ".boyb" readers, temporary floors, and the singleton.
#include "collision/PathGrid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "collision/HeapSort.h"
#include "collision/NavHooks.h"
#include "collision/Path.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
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

CPathGrid& GetPathGrid()
{
    // Built on first use, destroyed at exit.
    static CPathGrid s_grid;
    return s_grid;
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
        const SPathCell empty = {255, 255, 0, 0, 0, 0, 0};
        for (SPathCell& cell : m_aBlocks[block].m_aCells)
            cell = empty;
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

void CPathGrid::LoadNavGrid(float minHeight, float)
{
    LoadNavGridFor(GetNavWorld().GetZoneName(), minHeight);
}

void CPathGrid::LoadNavGridFor(const char* zoneName, float minHeight)
{
    std::memset(m_apMarked, 0, sizeof(m_apMarked));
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
        if (ReadInts(position, v, 3) != 3) continue;
        const SCellPos pos = {v[0] - m_iOriginX, v[1] - m_iOriginY, LevelOf(float(v[2]))};
        if (!IsInside(pos)) continue;
        SPathCell& cell = *WriteCell(pos.x, pos.y);
        const uint8_t level = uint8_t(pos.level);
        cell.m_uFlagsA = 1;
        if (cell.m_uFloorA == 255)
            cell.m_uFloorA = level;
        else if (cell.m_uFloorB == 255)
        {
            cell.m_uFlagsB = 1;
            if (level <= cell.m_uFloorA)
            {
                cell.m_uFloorB = cell.m_uFloorA;
                cell.m_uFloorA = level;
            }
            else
                cell.m_uFloorB = level;
        }
        int32_t type = 0;
        if (ReadInts(typeText, &type, 1) == 1) cell.m_uType = uint8_t(type);
    }

    for (XmlbRecord l = firstLink; l; l = l.FindNextSibling("link"))
    {
        if (m_iLinkCount >= kLinkCount) break;
        const char* src = FindAttr(l, "src");
        const char* dst = FindAttr(l, "dst");
        if (!dst) dst = FindAttr(l, "dest");
        if (!src || !dst) continue;
        int32_t a[3], b[3];
        if (ReadInts(src, a, 3) != 3 || ReadInts(dst, b, 3) != 3) continue;
        const SCellPos from = {a[0] - m_iOriginX, a[1] - m_iOriginY, LevelOf(float(a[2]))};
        const SCellPos to = {b[0] - m_iOriginX, b[1] - m_iOriginY, LevelOf(float(b[2]))};
        if (!IsInside(from) || !IsInside(to)) continue;
        int32_t code = 0, team = 0;
        ReadInts(FindAttr(l, "code"), &code, 1);
        ReadInts(FindAttr(l, "team"), &team, 1);
        WriteCell(from.x, from.y)->m_uLink = uint8_t(m_iLinkCount);
        m_aLinks[m_iLinkCount++] = {uint8_t(from.level), uint8_t(to.x), uint8_t(to.y),
                                    uint8_t(to.level),   uint8_t(code), uint8_t(team + 28)};
    }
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
