// The entity grid: a uniform grid over the zone's ground plane in which every registered
// entity is filed by its bounding box, so that area questions start from the entities of
// the touched cells. Cells live in blocks of 4 x 4 taken on demand from a fixed pool.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "entities/EntityBits.h"

class IEntityGrid
{
  public:
    virtual ~IEntityGrid() = default;
    virtual void Reset() = 0;
    virtual void Setup(const SVec3& minimum, const SVec3& maximum, const SVec3& cellSize) = 0;
    virtual const SVec3* GetCellSize() const = 0;
    virtual SVec3& SnapToGrid(SVec3& out, const SVec3& point) const = 0;
    virtual SVec3& GetCellCenter(SVec3& out, int32_t column, int32_t row) const = 0;
    virtual int32_t GetColumnCount() const = 0;
    virtual int32_t GetRowCount() const = 0;
    virtual SVec3& GetMin(SVec3& out) const = 0;
    virtual SVec3& GetMax(SVec3& out) const = 0;
    virtual void RemoveEntity(const uint32_t* entity) = 0;
    // Files or re-files the entity by its box; a null box takes it out.
    virtual void FileEntity(const uint32_t* entity, const SBox* box) = 0;
    virtual bool IsFiled(const uint32_t* entity) const = 0;
    virtual bool QueryBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& out) const = 0;
    virtual const SEntitySet* GetRegionSet(int region) const = 0;
    virtual void ClearRegion(int region) = 0;
    virtual bool GetRegionBox(int region, SBox& outBox) const = 0;
    virtual void SetRegionBox(int region, const SBox& box) = 0;
};

class CEntityGrid final : public IEntityGrid
{
  public:
    static constexpr int kMaxCells = 84;    // columns or rows
    static constexpr int kBlockSide = 21;   // block positions per axis
    static constexpr int kBlockCount = 128; // blocks in the pool
    static constexpr int kCellEntries = 31; // entity slots per cell
    static constexpr float kDefaultCellSize = 120.0f;

    CEntityGrid();

    void Reset() override;
    void Setup(const SVec3& minimum, const SVec3& maximum, const SVec3& cellSize) override;
    const SVec3* GetCellSize() const override { return &m_vCellSize; }
    SVec3& SnapToGrid(SVec3& out, const SVec3& point) const override;
    SVec3& GetCellCenter(SVec3& out, int32_t column, int32_t row) const override;
    int32_t GetColumnCount() const override { return m_iColumns; }
    int32_t GetRowCount() const override { return m_iRows; }
    SVec3& GetMin(SVec3& out) const override { return out = m_vMin; }
    SVec3& GetMax(SVec3& out) const override { return out = m_vMax; }
    void RemoveEntity(const uint32_t* entity) override;
    void FileEntity(const uint32_t* entity, const SBox* box) override;
    bool IsFiled(const uint32_t* entity) const override;
    bool QueryBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& out) const override;
    const SEntitySet* GetRegionSet(int region) const override;
    void ClearRegion(int region) override;
    bool GetRegionBox(int region, SBox& outBox) const override;
    void SetRegionBox(int region, const SBox& box) override;

    // Returns every block whose cells are all empty to the pool.
    void CompactBlocks();
    int GetBlocksInUse() const { return m_iBlocksInUse; }
    // Entries of one cell (0 for a cell without a block or outside the grid).
    int GetCellCount(int column, int row) const;

  private:
    struct SRect
    {
        uint8_t x0, x1, y0, y1;
        bool Empty() const { return x0 > x1; }
        friend bool operator==(const SRect& a, const SRect& b)
        {
            return a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1;
        }
    };
    static constexpr SRect kEmptyRect = {255, 0, 255, 0};

    struct SCell
    {
        uint8_t m_uCount;
        uint8_t m_auSlots[kCellEntries];
    };
    struct SBlock
    {
        SCell m_aCells[16];
    };
    struct SRegion
    {
        SRect m_rect;
        SBox m_box;
        SEntitySet m_set;
    };

    bool BoxToRect(const SVec3& minimum, const SVec3& maximum, SRect& out) const;
    SCell* CellFor(int column, int row, bool take);
    const SCell* FindCell(int column, int row) const;
    int TakeBlock();
    void AddToCell(int column, int row, uint8_t slot);
    void RemoveFromCell(int column, int row, uint8_t slot);
    void AddRange(int x0, int x1, int y0, int y1, uint8_t slot);
    void RemoveRange(int x0, int x1, int y0, int y1, uint8_t slot);
    void AddCellsToSet(SEntitySet& set, int x0, int x1, int y0, int y1) const;
    void RemoveCellsFromSet(SEntitySet& set, int x0, int x1, int y0, int y1) const;
    void ResetBlockPool();

    SVec3 m_vMin;
    SVec3 m_vMax;
    SVec3 m_vCellSize;
    SVec3 m_vHalfCellSize;
    SVec3 m_vInvCellSize;
    int32_t m_iColumns;
    int32_t m_iRows;
    uint8_t m_auBlockTable[kBlockSide * kBlockSide];
    SBlock m_aBlocks[kBlockCount];
    uint32_t m_auBlockInUse[kBlockCount / 32];
    int32_t m_iBlocksInUse;
    uint8_t m_auFreeRing[kBlockCount];
    int32_t m_iRingHead;
    int32_t m_iRingTail;
    int32_t m_iRingFree;
    SRect m_aEntityRects[256];
    SRegion m_aRegions[2];
};

IEntityGrid* GetEntityGrid();
