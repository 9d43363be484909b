// The entity grid: fitting the grid to a zone, filing entities into cells, box queries
// and the two tracked regions whose entity sets follow both entity and region moves.
#include "entities/EntityGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Truncates toward zero, holding values far outside any grid to a safe integer range.
int32_t TruncToInt(float v)
{
    // The negated test is true for NaN as well as for low values, so NaN leaves here as 0. Both
    // limits stand before the cast because converting a float that does not fit int32_t is
    // undefined.
    if (!(v > -1.0e9f)) return v != v ? 0 : -1000000000;
    if (v > 1.0e9f) return 1000000000;
    return static_cast<int32_t>(v);
}

float Axis(const SVec3& v, int a)
{
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}
float& Axis(SVec3& v, int a)
{
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

int32_t CountOf(float minimum, float maximum, float size)
{
    return TruncToInt((maximum - minimum) / size);
}
} // namespace

CEntityGrid::CEntityGrid()
{
    m_vMin = m_vMax = {0.0f, 0.0f, 0.0f};
    m_vCellSize = m_vHalfCellSize = m_vInvCellSize = {0.0f, 0.0f, 0.0f};
    // With no columns or rows BoxToRect refuses every box, so nothing can be filed before Setup
    // has run.
    m_iColumns = m_iRows = 0;
    std::memset(m_aRegions, 0, sizeof(m_aRegions));
    Reset();
}

void CEntityGrid::ResetBlockPool()
{
    std::memset(m_auBlockInUse, 0, sizeof(m_auBlockInUse));
    m_iBlocksInUse = 0;
    for (int i = 0; i < kBlockCount; ++i)
        m_auFreeRing[i] = static_cast<uint8_t>(i);
    m_iRingHead = 0;
    m_iRingTail = 0;
    // Head and tail are equal both when the ring is full and when it is empty; this count tells
    // the two apart.
    m_iRingFree = kBlockCount;
}

void CEntityGrid::Reset()
{
    // 255 marks a table position without a block; block numbers end at 127, so the two cannot
    // clash. Cell counts are left as they are, because TakeBlock zeroes them when it hands a block
    // out.
    std::memset(m_auBlockTable, 255, sizeof(m_auBlockTable));
    ResetBlockPool();
    for (SRect& rect : m_aEntityRects)
        rect = kEmptyRect;
    ClearRegion(0);
    ClearRegion(1);
}

// Tries up to three fits, going on to the next only while a count exceeds kMaxCells.
void CEntityGrid::Setup(const SVec3& minimum, const SVec3& maximum, const SVec3& cellSize)
{
    for (int a = 0; a < 3; ++a)
    {
        // A size of zero or below would divide by zero: such an axis takes the default size.
        float size = Axis(cellSize, a);
        if (!(size > 0.0f)) size = kDefaultCellSize;
        Axis(m_vCellSize, a) = size;
        Axis(m_vHalfCellSize, a) = size * 0.5f;
        Axis(m_vInvCellSize, a) = 1.0f / size;
    }

    // First fit: snap both corners outward to whole cells.
    for (int a = 0; a < 3; ++a)
    {
        const float size = Axis(m_vCellSize, a), inv = Axis(m_vInvCellSize, a);
        Axis(m_vMin, a) = std::floor(Axis(minimum, a) * inv) * size;
        // The added half cell leaves room past the maximum. With size 120, corners -50 and 1000
        // become -120 and 1080, which is 10 cells; a maximum of 1080, already on a cell edge,
        // moves on to 1200.
        Axis(m_vMax, a) = std::ceil((Axis(maximum, a) + Axis(m_vHalfCellSize, a)) * inv) * size;
    }
    m_iColumns = CountOf(m_vMin.x, m_vMax.x, m_vCellSize.x);
    m_iRows = CountOf(m_vMin.y, m_vMax.y, m_vCellSize.y);

    if (m_iColumns > kMaxCells || m_iRows > kMaxCells)
    {
        // Second fit: snap inward from whole-number corners.
        for (int a = 0; a < 3; ++a)
        {
            const float size = Axis(m_vCellSize, a), inv = Axis(m_vInvCellSize, a);
            // TruncToInt cuts toward zero, so a negative minimum moves up to a cell edge. With
            // size 120, corners -50 and 1000 become 0 and 960, 8 cells where the first fit gives
            // 10.
            Axis(m_vMin, a) = static_cast<float>(TruncToInt(std::ceil(Axis(minimum, a)) * inv)) * size;
            Axis(m_vMax, a) = static_cast<float>(TruncToInt(
                                  (std::floor(Axis(maximum, a)) + Axis(m_vHalfCellSize, a)) * inv)) *
                              size;
        }
        m_iColumns = CountOf(m_vMin.x, m_vMax.x, m_vCellSize.x);
        m_iRows = CountOf(m_vMin.y, m_vMax.y, m_vCellSize.y);
    }

    if (m_iColumns > kMaxCells || m_iRows > kMaxCells)
    {
        // Third fit: the corners as given, counts rounded up and held to the block table.
        m_vMin = minimum;
        // The maximum keeps the full extent even when the counts are cut to kMaxCells; CellSpan
        // then puts whatever lies past the last column or row into that last one.
        m_vMax = maximum;
        m_iColumns = TruncToInt(std::ceil((maximum.x - minimum.x) / m_vCellSize.x));
        m_iRows = TruncToInt(std::ceil((maximum.y - minimum.y) / m_vCellSize.y));
    }
    // The upper limit is what the block table can address, 21 blocks of 4 cells. A maximum below
    // the minimum gives a negative count, which becomes 0 and leaves a grid that takes no boxes.
    m_iColumns = std::clamp(m_iColumns, 0, kMaxCells);
    m_iRows = std::clamp(m_iRows, 0, kMaxCells);
    // Filed rectangles and region rectangles are in cells of the former fit and mean nothing in
    // the new one, so entities must be filed and regions set again after Setup.
    Reset();
}

// Rounds each axis to the nearest cell edge counted from m_vMin, not to a cell center. With
// minimum -120 and size 120, 50 goes to 0 and 70 goes to 120.
SVec3& CEntityGrid::SnapToGrid(SVec3& out, const SVec3& point) const
{
    SVec3 result;
    for (int a = 0; a < 3; ++a)
    {
        const float size = Axis(m_vCellSize, a);
        // The size is zero until Setup has run; the result is then m_vMin instead of a division by
        // zero.
        const float cells = size != 0.0f ? (Axis(point, a) - Axis(m_vMin, a)) / size + 0.5f : 0.0f;
        Axis(result, a) = static_cast<float>(TruncToInt(cells)) * size + Axis(m_vMin, a);
    }
    return out = result;
}

// Column and row are not checked: indices outside the grid give the center such a cell would have.
// The height is the bottom of the grid, not the middle of a cell.
SVec3& CEntityGrid::GetCellCenter(SVec3& out, int32_t column, int32_t row) const
{
    out.x = static_cast<float>(column) * m_vCellSize.x + m_vMin.x + m_vCellSize.x / 2.0f;
    out.y = static_cast<float>(row) * m_vCellSize.y + m_vMin.y + m_vCellSize.y / 2.0f;
    out.z = m_vMin.z;
    return out;
}

namespace
{
// The cells of one axis that a box's extent on it covers, each end pulled half a unit in.
inline void CellSpan(float minimum, float maximum, float gridMin, float inverse, int32_t count, int32_t& lo,
                     int32_t& hi)
{
    // Pulling the ends in keeps a box that only touches an edge out of the next cell: with size
    // 120 from 0, a box from 0 to 120 covers cell 0 alone.
    hi = TruncToInt((maximum - 0.5f - gridMin) * inverse);
    hi = std::max(std::min(hi, count - 1), 0);
    lo = TruncToInt((minimum + 0.5f - gridMin) * inverse);
    // A box thinner than one unit can get its low end above its high end: a point at 120 gives hi
    // 0 and lo 1. Holding lo to hi makes that cell 0, so a span has at least one cell.
    lo = std::min(std::max(lo, 0), hi);
}
} // namespace

// Fails without touching out when the grid has no cells or the box lies wholly outside on x or y.
// A box partly outside is cut to the border cells. Height plays no part.
bool CEntityGrid::BoxToRect(const SVec3& minimumCorner, const SVec3& maximumCorner, SRect& out) const
{
    if (m_iColumns <= 0 || m_iRows <= 0) return false;
    if (minimumCorner.x > m_vMax.x || minimumCorner.y > m_vMax.y || maximumCorner.x < m_vMin.x ||
        maximumCorner.y < m_vMin.y)
        return false;
    int32_t x0, x1, y0, y1;
    CellSpan(minimumCorner.x, maximumCorner.x, m_vMin.x, m_vInvCellSize.x, m_iColumns, x0, x1);
    CellSpan(minimumCorner.y, maximumCorner.y, m_vMin.y, m_vInvCellSize.y, m_iRows, y0, y1);
    // The narrowing loses nothing, since CellSpan holds every index between 0 and count - 1, at
    // most 83.
    out = {static_cast<uint8_t>(x0), static_cast<uint8_t>(x1), static_cast<uint8_t>(y0), static_cast<uint8_t>(y1)};
    return true;
}

// Hands out the block at the head of the ring, or -1 when none is free. The caller must enter it
// in m_auBlockTable, since CompactBlocks finds blocks to return only through that table.
int CEntityGrid::TakeBlock()
{
    if (m_iRingFree <= 0) return -1;
    const int block = m_auFreeRing[m_iRingHead];
    m_iRingHead = (m_iRingHead + 1) % kBlockCount;
    --m_iRingFree;
    // One bit per block in 32-bit words: block 37 is bit 5 of word 1.
    m_auBlockInUse[block >> 5] |= 1u << (block & 31);
    ++m_iBlocksInUse;
    for (SCell& cell : m_aBlocks[block].m_aCells)
        cell.m_uCount = 0;
    return block;
}

// Removing entities leaves their emptied blocks in the table until this runs, which CellFor brings
// about when the pool is dry. Cell pointers taken earlier must not be used afterwards, as their
// block may go to another position.
void CEntityGrid::CompactBlocks()
{
    for (uint8_t& entry : m_auBlockTable)
    {
        if (entry == 255) continue;
        bool empty = true;
        for (const SCell& cell : m_aBlocks[entry].m_aCells)
            empty = empty && cell.m_uCount == 0;
        if (!empty) continue;
        m_auBlockInUse[entry >> 5] &= ~(1u << (entry & 31));
        m_auFreeRing[m_iRingTail] = entry;
        m_iRingTail = (m_iRingTail + 1) % kBlockCount;
        ++m_iRingFree;
        --m_iBlocksInUse;
        entry = 255;
    }
}

// Returns null outside the table, for a missing block when take is false, and when the pool is
// still dry after compaction. The bounds are those of the table, not the current column and row
// counts.
CEntityGrid::SCell* CEntityGrid::CellFor(int column, int row, bool take)
{
    if (column < 0 || row < 0 || column >= kMaxCells || row >= kMaxCells) return nullptr;
    uint8_t& entry = m_auBlockTable[(column >> 2) * kBlockSide + (row >> 2)];
    if (entry == 255)
    {
        if (!take) return nullptr;
        int block = TakeBlock();
        if (block < 0)
        {
            // The entry reference stays good across this call: compaction skips positions holding
            // 255, and this one still does.
            CompactBlocks();
            block = TakeBlock();
        }
        if (block < 0) return nullptr;
        entry = static_cast<uint8_t>(block);
    }
    // For column 10, row 5 the table position is 2 * 21 + 1 = 43 and the cell within the block is
    // 2 * 4 + 1 = 9.
    return &m_aBlocks[entry].m_aCells[(column & 3) * 4 + (row & 3)];
}

// Lookup for queries: unlike CellFor it cannot take a block, so reading empty areas costs nothing
// from the pool.
const CEntityGrid::SCell* CEntityGrid::FindCell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= kMaxCells || row >= kMaxCells) return nullptr;
    const uint8_t entry = m_auBlockTable[(column >> 2) * kBlockSide + (row >> 2)];
    return entry == 255 ? nullptr : &m_aBlocks[entry].m_aCells[(column & 3) * 4 + (row & 3)];
}

int CEntityGrid::GetCellCount(int column, int row) const
{
    const SCell* cell = FindCell(column, row);
    return cell ? cell->m_uCount : 0;
}

void CEntityGrid::AddToCell(int column, int row, uint8_t slot)
{
    SCell* cell = CellFor(column, row, true);
    // There is no check for a duplicate, so callers must add a slot only to cells that do not hold
    // it yet. A cell with 31 entries, or one without a block, leaves the slot out.
    if (cell && cell->m_uCount < kCellEntries) cell->m_auSlots[cell->m_uCount++] = slot;
}

void CEntityGrid::RemoveFromCell(int column, int row, uint8_t slot)
{
    SCell* cell = CellFor(column, row, true);
    if (!cell) return;
    for (int i = 0; i < cell->m_uCount; ++i)
    {
        if (cell->m_auSlots[i] != slot) continue;
        // The last entry fills the gap, so order within a cell is not kept: removing 7 from 7, 3,
        // 9 leaves 9, 3.
        cell->m_auSlots[i] = cell->m_auSlots[--cell->m_uCount];
        return;
    }
}

// Both ends are inclusive, and a range whose end lies below its start does nothing.
void CEntityGrid::AddRange(int x0, int x1, int y0, int y1, uint8_t slot)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            AddToCell(x, y, slot);
}

void CEntityGrid::RemoveRange(int x0, int x1, int y0, int y1, uint8_t slot)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            RemoveFromCell(x, y, slot);
}

void CEntityGrid::RemoveEntity(const uint32_t* entity)
{
    if (!entity) return;
    // The low byte of the handle is the entity's slot, one of 256; it indexes the rectangles and
    // is what the cells store.
    const uint8_t slot = static_cast<uint8_t>(*entity & 255u);
    SRect& rect = m_aEntityRects[slot];
    if (rect.Empty()) return;
    RemoveRange(rect.x0, std::min<int>(rect.x1, m_iColumns - 1), rect.y0, std::min<int>(rect.y1, m_iRows - 1),
                slot);
    rect = kEmptyRect;
    m_aRegions[0].m_set.Clear(slot);
    m_aRegions[1].m_set.Clear(slot);
}

void CEntityGrid::FileEntity(const uint32_t* entity, const SBox* box)
{
    if (!entity) return;
    SRect rect;
    if (!box || !BoxToRect(box->m_vMin, box->m_vMax, rect))
    {
        RemoveEntity(entity);
        return;
    }
    const uint8_t slot = static_cast<uint8_t>(*entity & 255u);
    const SRect old = m_aEntityRects[slot];
    if (old.Empty())
        AddRange(rect.x0, rect.x1, rect.y0, rect.y1, slot);
    else if (old == rect)
        return;
    else if (old.x0 > rect.x1 || old.x1 < rect.x0 || old.y0 > rect.y1 || old.y1 < rect.y0)
    {
        RemoveRange(old.x0, old.x1, old.y0, old.y1, slot);
        AddRange(rect.x0, rect.x1, rect.y0, rect.y1, slot);
    }
    else
    {
        // The rectangles overlap, so only the cells that differ are touched, row by row. Adding
        // the whole new rectangle would enter the slot twice in the shared cells.
        const int yFirst = std::min(old.y0, rect.y0), yLast = std::max(old.y1, rect.y1);
        for (int y = yFirst; y <= yLast; ++y)
        {
            const bool inOld = y >= old.y0 && y <= old.y1;
            const bool inNew = y >= rect.y0 && y <= rect.y1;
            if (!inOld)
                AddRange(rect.x0, rect.x1, y, y, slot);
            else if (!inNew)
                RemoveRange(old.x0, old.x1, y, y, slot);
            else
            {
                // On a row both rectangles share, old columns 2 to 4 and new columns 3 to 6 mean
                // removing column 2 and adding 5 to 6, while 3 and 4 stay as they are.
                if (old.x0 < rect.x0)
                    RemoveRange(old.x0, rect.x0 - 1, y, y, slot);
                else if (old.x0 > rect.x0)
                    AddRange(rect.x0, old.x0 - 1, y, y, slot);
                if (old.x1 < rect.x1)
                    AddRange(old.x1 + 1, rect.x1, y, y, slot);
                else if (old.x1 > rect.x1)
                    RemoveRange(rect.x1 + 1, old.x1, y, y, slot);
            }
        }
    }
    // Written only now, because the comparison above needs the old rectangle and RemoveEntity
    // later relies on this one.
    m_aEntityRects[slot] = rect;
    for (SRegion& region : m_aRegions)
    {
        const SRect& r = region.m_rect;
        const bool overlaps =
            !r.Empty() && r.x0 <= rect.x1 && rect.x0 <= r.x1 && r.y0 <= rect.y1 && rect.y0 <= r.y1;
        region.m_set.Assign(slot, overlaps);
    }
}

bool CEntityGrid::IsFiled(const uint32_t* entity) const
{
    return entity && !m_aEntityRects[*entity & 255u].Empty();
}

// Gives every entity filed in a touched cell, so callers needing exact overlap must still test the
// boxes. When no touched cell has an entry it returns false and out keeps its former contents.
bool CEntityGrid::QueryBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& out) const
{
    SRect rect;
    if (!BoxToRect(minimum, maximum, rect)) return false;
    bool met = false;
    for (int y = rect.y0; y <= rect.y1; ++y)
        for (int x = rect.x0; x <= rect.x1; ++x)
        {
            const SCell* cell = FindCell(x, y);
            if (!cell || cell->m_uCount == 0) continue;
            if (!met) out.Reset();
            met = true;
            for (int i = 0; i < cell->m_uCount; ++i)
                out.Set(cell->m_auSlots[i]);
        }
    return met;
}

const SEntitySet* CEntityGrid::GetRegionSet(int region) const
{
    // The pointer leads to the live set, which later filing and region moves change in place.
    return region == 0 || region == 1 ? &m_aRegions[region].m_set : nullptr;
}

void CEntityGrid::ClearRegion(int region)
{
    if (region != 0 && region != 1) return;
    m_aRegions[region].m_rect = kEmptyRect;
    m_aRegions[region].m_set.Reset();
}

bool CEntityGrid::GetRegionBox(int region, SBox& outBox) const
{
    if ((region == 0 || region == 1) && !m_aRegions[region].m_rect.Empty())
    {
        outBox = m_aRegions[region].m_box;
        return true;
    }
    outBox = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    return false;
}

void CEntityGrid::AddCellsToSet(SEntitySet& set, int x0, int x1, int y0, int y1) const
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (const SCell* cell = FindCell(x, y))
                for (int i = 0; i < cell->m_uCount; ++i)
                    set.Set(cell->m_auSlots[i]);
}

// Clears an entity even if it also lies in cells that stay in the region; SetRegionBox makes up
// for that by adding the neighbouring border row or column again.
void CEntityGrid::RemoveCellsFromSet(SEntitySet& set, int x0, int x1, int y0, int y1) const
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (const SCell* cell = FindCell(x, y))
                for (int i = 0; i < cell->m_uCount; ++i)
                    set.Clear(cell->m_auSlots[i]);
}

void CEntityGrid::SetRegionBox(int region, const SBox& box)
{
    if (region != 0 && region != 1) return;
    SRegion& r = m_aRegions[region];
    // Stored ahead of the comparison of cells, so GetRegionBox reports the exact box even after a
    // move too small to change the cells.
    r.m_box = box;
    SRect rect;
    if (!BoxToRect(box.m_vMin, box.m_vMax, rect))
    {
        ClearRegion(region);
        return;
    }
    const SRect old = r.m_rect;
    if (old == rect) return;
    if (old.Empty() || old.x0 > rect.x1 || old.x1 < rect.x0 || old.y0 > rect.y1 || old.y1 < rect.y0)
    {
        r.m_set.Reset();
        AddCellsToSet(r.m_set, rect.x0, rect.x1, rect.y0, rect.y1);
        r.m_rect = rect;
        return;
    }
    // Shared columns and rows of the two rectangles.
    const int ix0 = std::max(old.x0, rect.x0), ix1 = std::min(old.x1, rect.x1);
    const int iy0 = std::max(old.y0, rect.y0), iy1 = std::min(old.y1, rect.y1);
    SEntitySet& set = r.m_set;
    if (rect.y0 < old.y0)
        AddCellsToSet(set, ix0, ix1, rect.y0, old.y0 - 1);
    else if (rect.y0 > old.y0)
    {
        RemoveCellsFromSet(set, ix0, ix1, old.y0, rect.y0 - 1);
        // An entity across the cut was cleared with the rows that left. Entities fill whole
        // rectangles, so one still inside must also lie in the first kept row: for old rows 2 to 5
        // and new rows 4 to 5, clear 2 to 3 and add 4 again.
        AddCellsToSet(set, ix0, ix1, rect.y0, rect.y0);
    }
    if (rect.y1 > old.y1)
        AddCellsToSet(set, ix0, ix1, old.y1 + 1, rect.y1);
    else if (rect.y1 < old.y1)
    {
        RemoveCellsFromSet(set, ix0, ix1, rect.y1 + 1, old.y1);
        AddCellsToSet(set, ix0, ix1, rect.y1, rect.y1);
    }
    if (rect.x0 < old.x0)
        AddCellsToSet(set, rect.x0, old.x0 - 1, rect.y0, rect.y1);
    else if (rect.x0 > old.x0)
    {
        // Clears over all the old rows, because the row steps above covered only the shared
        // columns and left the corners.
        RemoveCellsFromSet(set, old.x0, rect.x0 - 1, old.y0, old.y1);
        AddCellsToSet(set, rect.x0, rect.x0, iy0, iy1);
    }
    if (rect.x1 > old.x1)
        AddCellsToSet(set, old.x1 + 1, rect.x1, rect.y0, rect.y1);
    else if (rect.x1 < old.x1)
    {
        RemoveCellsFromSet(set, rect.x1 + 1, old.x1, old.y0, old.y1);
        AddCellsToSet(set, rect.x1, rect.x1, iy0, iy1);
    }
    r.m_rect = rect;
}

IEntityGrid* GetEntityGrid()
{
    // Built at the first call and owned here; callers must not delete it.
    static CEntityGrid s_grid;
    return &s_grid;
}
