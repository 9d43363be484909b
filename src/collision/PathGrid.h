// The navigation grid: the zone's walkable ground as square cells with up to two floor
// levels each, zone links between cells, the cached cell flags and the queries on them,
// the waypoint graph and the pool of paths. One singleton, reached through GetPathGrid.
#pragma once
#include <cstdint>

#include "collision/quog/Graph.h"
#include "core/MathUtils.h"
#include "entities/EntityBits.h"

class CPath;

// One cell: two floor levels (255 = none), a flag byte per floor, the flag-cache stamp,
// the index of the link that starts here and the file's type bits.
struct SPathCell
{
    uint8_t m_uFloorA;
    uint8_t m_uFloorB;
    uint16_t m_uStamp;
    uint8_t m_uFlagsA;
    uint8_t m_uFlagsB;
    uint8_t m_uLink;
    uint8_t m_uType;
};

struct SPathLink
{
    uint8_t m_uSourceLevel;
    uint8_t m_uDestColumn;
    uint8_t m_uDestRow;
    uint8_t m_uDestLevel;
    uint8_t m_uCode;
    uint8_t m_uTeam; // 28 + team; 28 is any team
};

// A waypoint node: grid column, row and level.
struct SNodeForGraph
{
    uint8_t m_uColumn;
    uint8_t m_uRow;
    uint8_t m_uLevel;
};

struct SEdge
{
    uint8_t m_uKind;
    uint8_t m_uUsable;
    uint8_t m_auSourceCell[3];
    float m_fCost;
    int32_t m_iSource;
    int32_t m_iTarget;
    uint8_t m_uFlag;
};

using CWaypointGraph = quog::graph_vs<SNodeForGraph, 289, SEdge, 350, 8>;

// The search user of the waypoint graph: file edges, squared planar cell distances.
class VyrnUser final : public CWaypointGraph::user
{
  public:
    uint8_t EdgeKind(const SEdge& edge) override { return edge.m_uKind; }
    bool IsEdgeUsable(const SEdge& edge, int32_t) override { return edge.m_uUsable != 0; }
    float EdgeCost(const SEdge& edge) override { return edge.m_fCost; }
    float Heuristic(const SNodeForGraph& a, const SNodeForGraph& b) override;
    void MakeEdge(SEdge& out, int32_t source, int32_t target, uint8_t flag, const SNodeForGraph& a,
                  const SNodeForGraph& b, uint8_t kind) override;
};

// Flag bits of a floor.
enum : uint8_t
{
    kCellLoaded = 0x01,
    kCellOpen = 0x02,
    kCellCramped = 0x04,
    kCellDoor = 0x08,
    kCellBlocked = 0x10,
    kCellActor = 0x20,
    kCellTemporary = 0x40,
    kCellLookAhead = 0x80,
};

// Move codes; a zone link gives its own code.
enum : uint8_t
{
    kMoveFree = 0,
    kMoveDoor = 1,
    kMoveBlocked = 2,
    kMoveCramped = 3,
};

class IPathGrid
{
  public:
    virtual ~IPathGrid() = default;
    virtual void LoadNavGrid(float minHeight, float maxHeight) = 0;
    virtual bool LoadWaypointGraph() = 0;
    virtual void Update(bool force) = 0;
    virtual bool SnapToGrid(const SVec3& position, SVec3& out, uint8_t unused, bool strict) = 0;
    virtual bool FindCellTypeNear(const SVec3& position, uint32_t typeMask, int32_t radius) = 0;
    virtual float WalkableFraction(const SVec3& position, float radius) = 0;
    virtual uint8_t GetCellAt(const SVec3& position) = 0;
    virtual uint8_t CanWalkStraight(const SVec3& destination, const SVec3& source,
                                    const uint32_t* entity) = 0;
    virtual float GetCellSize() const = 0;
    virtual float GetNearDistanceSq() const = 0;
    virtual bool IsWalkable(const SVec3& position) = 0;
    virtual SVec3& ClampToWalkable(SVec3& out, const SVec3& position) = 0;
    virtual void BlockArea(const SVec3& minimum, const SVec3& maximum) = 0;
    virtual void UnblockArea(const SVec3& minimum, const SVec3& maximum) = 0;
    virtual void MarkCircle(const float sphere[4], bool set) = 0;
    virtual void FreeAllPaths() = 0;
    virtual CPath* AllocPath(const uint32_t* entity) = 0;
    virtual void FreePath(CPath* path) = 0;
};

class CPathGrid final : public IPathGrid
{
  public:
    static constexpr int kMaxSide = 252;
    static constexpr int kBlockSide = 9;
    static constexpr int kBlockMapSide = 28;
    static constexpr int kBlockCount = 200;
    static constexpr int kLinkCount = 64;
    static constexpr int kOffsetCount = 169;
    static constexpr int kMarkedCount = 40;
    static constexpr float kLevelHeight = 12.0f;

    struct SOffset
    {
        int32_t m_iDx;
        int32_t m_iDy;
        float m_fLength;
    };
    // A point's cell: column, row and level (255 and above: no level).
    struct SCellPos
    {
        int32_t x, y, level;
    };

    CPathGrid();

    void LoadNavGrid(float minHeight, float maxHeight) override;
    bool LoadWaypointGraph() override;
    void Update(bool force) override;
    bool SnapToGrid(const SVec3& position, SVec3& out, uint8_t unused, bool strict) override;
    bool FindCellTypeNear(const SVec3& position, uint32_t typeMask, int32_t radius) override;
    float WalkableFraction(const SVec3& position, float radius) override;
    uint8_t GetCellAt(const SVec3& position) override;
    uint8_t CanWalkStraight(const SVec3& destination, const SVec3& source, const uint32_t* entity) override;
    float GetCellSize() const override { return m_fCellSize; }
    float GetNearDistanceSq() const override { return m_fNearDistanceSq; }
    bool IsWalkable(const SVec3& position) override;
    SVec3& ClampToWalkable(SVec3& out, const SVec3& position) override;
    void BlockArea(const SVec3& minimum, const SVec3& maximum) override;
    void UnblockArea(const SVec3& minimum, const SVec3& maximum) override;
    void MarkCircle(const float sphere[4], bool set) override;
    void FreeAllPaths() override;
    CPath* AllocPath(const uint32_t* entity) override;
    void FreePath(CPath* path) override;

    // Loads "<name>.navb" / "<name>.boyb" for a zone name as the zone loader would; the
    // slots above take the name from the navigation world.
    void LoadNavGridFor(const char* zoneName, float minHeight);
    bool LoadWaypointGraphFor(const char* zoneName);
    // "maps/<zone><extension>", the name left as it is when it already has "maps/";
    // false when it does not fit.
    static bool BuildFileName(const char* zoneName, const char* extension, char* out, int32_t size);

    // Up to count decimal integers, each as strtol reads one in base 10 (leading white space,
    // a sign, digits) held at the 32-bit limits; reading stops at anything else. The number
    // read (0 for null text).
    static int32_t ReadInts(const char* text, int32_t* out, int32_t count);

    // Ray over the floors (mouse cast): true with the first loaded floor met.
    bool CastRay(const SVec3& start, const SVec3& end, SVec3& out) const;

    // Geometry.
    int32_t GetWidth() const { return m_uWidth; }
    int32_t GetHeight() const { return m_uHeight; }
    float GetBaseHeight() const { return m_fBaseHeight; }
    SVec3 GetCellZeroCentre() const { return {m_fCentreX, m_fCentreY, 0.0f}; }
    // The level of a height; far-off (or not-a-number) heights give a level far outside 0-255.
    int32_t LevelOf(float z) const { return LevelOfHeight(z, m_fBaseHeight); }
    // The same over a given base height.
    static int32_t LevelOfHeight(float z, float baseHeight)
    {
        const float level = (z + kLevelHeight - baseHeight) * 0.083333f;
        if (!(level > -1.0e6f)) return -1000000;
        if (level > 1.0e6f) return 1000000;
        return int32_t(level);
    }
    SCellPos CellOf(const SVec3& p) const;
    bool IsInside(const SCellPos& c) const;
    bool IsInsideColumnRow(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_uWidth && y < m_uHeight;
    }
    SVec3 CellCentre(int32_t x, int32_t y, int32_t level) const;

    // Cells: the read lookup gives a reset empty cell for unallocated blocks; the write
    // lookup allocates (a reset scratch cell when the pool is exhausted).
    // The path search reads cells for every step it weighs, so the reads are inline.
    SPathCell* ReadCell(int32_t x, int32_t y)
    {
        SPathCell* cell = StoredCell(x, y);
        if (cell) return cell;
        m_emptyCell = {255, 255, 0, 0, 0, 0, 0};
        return &m_emptyCell;
    }
    SPathCell* WriteCell(int32_t x, int32_t y)
    {
        // A cell of an allocated block inline (the nav file's cells and the flag updates
        // write there); the rest allocates.
        m_scratchCell = {255, 255, 0, 0, 0, 0, 0};
        if (SPathCell* cell = StoredCell(x, y)) return cell;
        return AllocateCell(x, y);
    }
    // The stored cell when all eight of its neighbours lie in the same block, so that the
    // neighbour (dx, dy) is the cell plus NeighbourStep(dx, dy); else null. The search reads
    // a cell's neighbours this way without a block lookup for each.
    SPathCell* InteriorCell(int32_t x, int32_t y)
    {
        if (x < 0 || y < 0 || x >= kBlockMapSide * kBlockSide || y >= kBlockMapSide * kBlockSide)
            return nullptr;
        const uint32_t ux = uint32_t(x), uy = uint32_t(y);
        const uint32_t inX = ux % kBlockSide, inY = uy % kBlockSide;
        if (inX - 1 >= kBlockSide - 2 || inY - 1 >= kBlockSide - 2) return nullptr;
        const uint8_t block = m_auBlockMap[(ux / kBlockSide) + (uy / kBlockSide) * kBlockMapSide];
        if (block == 255) return nullptr;
        return &m_aBlocks[block].m_aCells[inX * kBlockSide + inY];
    }
    static constexpr int32_t NeighbourStep(int32_t dx, int32_t dy) { return dx * kBlockSide + dy; }
    // The stored cell, or an empty cell, without touching anything.
    const SPathCell& PeekCell(int32_t x, int32_t y) const
    {
        static const SPathCell s_empty = {255, 255, 0, 0, 0, 0, 0};
        const SPathCell* cell = const_cast<CPathGrid*>(this)->StoredCell(x, y);
        return cell ? *cell : s_empty;
    }
    static uint8_t ChooseFloor(const SPathCell& cell, int32_t level)
    {
        if (cell.m_uFloorB == 255) return cell.m_uFloorA;
        const int32_t a = cell.m_uFloorA, b = cell.m_uFloorB;
        return level >= (b - a) / 2 + a ? cell.m_uFloorB : cell.m_uFloorA;
    }
    static uint8_t& FlagsOfFloor(SPathCell& cell, int32_t level)
    {
        if (cell.m_uFloorB == 255) return cell.m_uFlagsA;
        const int32_t a = cell.m_uFloorA, b = cell.m_uFloorB;
        return level >= (b - a) / 2 + a ? cell.m_uFlagsB : cell.m_uFlagsA;
    }
    int32_t GetBlocksInUse() const { return m_iBlocksInUse; }
    const SPathLink& GetLink(int32_t i) const { return m_aLinks[i > 0 && i < m_iLinkCount ? i : 0]; }
    int32_t GetLinkCount() const { return m_iLinkCount; }
    const SOffset& GetOffset(int32_t i) const { return m_aOffsets[i]; }
    uint16_t GetStamp() const { return m_uStamp; }

    // Flags and moves.
    uint8_t GetCellFlags(SPathCell* cell, int32_t x, int32_t y, int32_t level)
    {
        if (!cell || cell->m_uFlagsA == 0) return 0;
        if (m_uStamp >= cell->m_uStamp) return ComputeCellFlags(x, y, level);
        return FlagsOfFloor(*cell, level);
    }
    uint8_t ComputeCellFlags(int32_t x, int32_t y, int32_t level);
    int32_t CountBlockers(const SPathCell& cell, int32_t x, int32_t y, uint8_t floor, bool& door);
    bool FindWalkableCell(const SVec3& position, SCellPos& out, bool strict);
    uint8_t ComputeMoveCode(uint8_t x1, uint8_t y1, uint8_t l1, uint8_t x2, uint8_t y2, uint8_t l2,
                            const uint32_t* entity);

    CWaypointGraph& GetGraph() { return m_graph; }
    SVec3 NodePosition(int32_t node) const;
    const SVec3& GetLookAhead() const { return m_vLookAhead; }

  private:
    struct SBlock
    {
        SPathCell m_aCells[kBlockSide * kBlockSide];
    };

    void ResetCells();
    // WriteCell for a cell outside the grid or of a block not yet allocated.
    SPathCell* AllocateCell(int32_t x, int32_t y);
    void SetCellSize(float size);
    void BuildOffsets();
    // The numbers of a nav file's cell and link elements taken into the grid. A link is
    // taken while the link table has room: false once it is full.
    // AddNavCell reads the grid's origin, size and base height from a copy made once per
    // load: its stores (bytes, which may alias anything) would otherwise have them read
    // again for every cell.
    struct SNavFrame
    {
        uint32_t m_uOriginX, m_uOriginY, m_uWidth, m_uHeight;
        float m_fBaseHeight;
    };
    SNavFrame NavFrame() const
    {
        return {uint32_t(m_iOriginX), uint32_t(m_iOriginY), m_uWidth, m_uHeight, m_fBaseHeight};
    }
    void AddNavCell(const int32_t (&at)[3], bool typed, int32_t type, const SNavFrame& frame);
    bool AddNavLink(const int32_t (&from)[3], const int32_t (&to)[3], int32_t code, int32_t team);
    bool HasNavLinkRoom() const { return m_iLinkCount < kLinkCount; }
    // The cell of an allocated block, or null.
    SPathCell* StoredCell(int32_t x, int32_t y)
    {
        if (x < 0 || y < 0 || x >= kBlockMapSide * kBlockSide || y >= kBlockMapSide * kBlockSide)
            return nullptr;
        // Past the bounds test both are non-negative: unsigned division is the cheaper one.
        const uint32_t ux = uint32_t(x), uy = uint32_t(y);
        const uint8_t block = m_auBlockMap[(ux / kBlockSide) + (uy / kBlockSide) * kBlockMapSide];
        if (block == 255) return nullptr;
        return &m_aBlocks[block].m_aCells[(ux % kBlockSide) * kBlockSide + (uy % kBlockSide)];
    }

    uint8_t m_auBlockMap[kBlockMapSide * kBlockMapSide];
    SBlock m_aBlocks[kBlockCount];
    uint32_t m_auBlockInUse[(kBlockCount + 31) / 32];
    int32_t m_iBlocksInUse;
    uint8_t m_auFreeRing[kBlockCount];
    int32_t m_iRingTake;
    SPathCell m_emptyCell;
    SPathCell m_scratchCell;

    SPathLink m_aLinks[kLinkCount];
    int32_t m_iLinkCount;
    SOffset m_aOffsets[kOffsetCount];
    SPathCell* m_apMarked[kMarkedCount];
    int32_t m_iMarkedEnd; // the marks lie in the slots below this one
    SEntitySet m_scratchSet;

    float m_fCellSize;
    float m_fNearDistanceSq;
    float m_fInvCellSize;
    float m_fHalfCellSize;
    float m_fMinHeight;
    float m_fCentreX;
    float m_fCentreY;
    float m_fBaseHeight;
    int32_t m_iOriginX;
    int32_t m_iOriginY;
    float m_fUpdateTime;
    uint16_t m_uStamp;
    float m_fNextUpdateTime;
    uint8_t m_uWidth;
    uint8_t m_uHeight;
    SVec3 m_vLookAhead;
    CWaypointGraph m_graph;
};

CPathGrid& GetPathGrid();
