// An actor's path over the navigation grid: a windowed best-first search spread across
// calls, zone links as extra steps, waypoint graph routes for far targets, and the
// waypoints and move codes the actor walks by. Paths come from the grid's pool of 40.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CPathGrid;
struct SPathCell;

enum EPathStatus : int32_t
{
    kPathFailed = 0,
    kPathSearching = 1,
    kPathFound = 2,
    kPathArrived = 3,
    kPathPartial = 4,
    kPathIdle = 5,
};

class IPath
{
  public:
    virtual ~IPath() = default;
    virtual int32_t Step(const SVec3& target, float arrivalDistanceSq, uint8_t expansions,
                         uint8_t noGraph) = 0;
    virtual void Reset() = 0;
    virtual int32_t GetStatus() const = 0;
    virtual const SVec3* GetPlanTarget() const = 0;
    virtual const SVec3& GetNextWaypoint() = 0;
    virtual uint8_t GetNextMoveCode() = 0;
    virtual const SVec3& GetWaypointPosition(uint16_t index) = 0;
    virtual uint8_t GetWaypointMoveCode(uint16_t index) = 0;
    virtual int32_t FindMoveCodeAhead(uint8_t code, uint8_t secondCode, int32_t count) = 0;
    virtual bool IsNearNextWaypoint(const SVec3& point) = 0;
    virtual bool IsInGoalCell() = 0;
};

class CPath final : public IPath
{
  public:
    static constexpr int kRecordCount = 128;
    static constexpr int kWaypointCount = 60;
    static constexpr int kWindowSide = 24;
    static constexpr int kRouteCount = 26;

    explicit CPath(uint32_t entity);

    int32_t Step(const SVec3& target, float arrivalDistanceSq, uint8_t expansions, uint8_t noGraph) override;
    void Reset() override;
    int32_t GetStatus() const override { return m_iStatus; }
    const SVec3* GetPlanTarget() const override { return &m_vPlanTarget; }
    const SVec3& GetNextWaypoint() override { return GetWaypointPosition(uint16_t(m_iWaypointCount - 1)); }
    uint8_t GetNextMoveCode() override { return GetWaypointMoveCode(uint16_t(m_iWaypointCount - 1)); }
    const SVec3& GetWaypointPosition(uint16_t index) override;
    uint8_t GetWaypointMoveCode(uint16_t index) override;
    int32_t FindMoveCodeAhead(uint8_t code, uint8_t secondCode, int32_t count) override;
    bool IsNearNextWaypoint(const SVec3& point) override;
    bool IsInGoalCell() override;

    int32_t GetWaypointCount() const { return m_iWaypointCount; }
    // Steps from the start cell to the best cell reached (the goal once found).
    int32_t GetRouteLength() const;
    // The cost from the start of the record expanded last (the goal's once found).
    uint8_t GetCurrentCost() const { return m_uCurrentG; }
    bool IsGraphMode() const { return m_uGraphMode != 0; }
    int32_t GetRouteCount() const { return m_uRouteCount; }
    int32_t GetRouteNode(int32_t i) const { return i >= 0 && i < m_uRouteCount ? m_auRoute[i] : 0; }
    // Column and row of waypoint i (0: the destination's best cell).
    void GetWaypointCell(int32_t i, int32_t& column, int32_t& row) const;

  private:
    struct SRecord
    {
        uint8_t m_uColumn, m_uRow, m_uLevel, m_uParent;
    };
    // An open record with its cost so far and its estimated total (the heap's key), in one
    // word that is written whole: a word read back soon after being written in parts
    // waits for the parts to reach the cache.
    struct SOpen
    {
        uint32_t m_uBits; // estimated total in bits 0-15, record in 16-23, cost so far in 24-31

        static SOpen Make(uint16_t f, uint8_t record, uint8_t g)
        {
            return {uint32_t(f) | uint32_t(record) << 16 | uint32_t(g) << 24};
        }
        uint16_t F() const { return uint16_t(m_uBits); }
        uint8_t Record() const { return uint8_t(m_uBits >> 16); }
        uint8_t G() const { return uint8_t(m_uBits >> 24); }
    };

    bool FindGraphRoute(const SVec3& target);
    bool PlanLocal(const SVec3& target);
    int32_t SearchLocal(int32_t expansions);
    void BuildWaypoints();
    void AdvanceGraphRoute(SVec3& work, const SVec3& target);
    void SetGraphTarget(const SVec3& point);
    SVec3 GraphTargetPoint() const;
    // Opens the cell at `slot` of the window (its place there) as a new record, with its cost
    // so far and its heuristic.
    void Push(int32_t slot, uint8_t column, uint8_t row, uint8_t level, uint8_t parent, uint8_t g, uint8_t h);
    // Push with the table counts held by the caller.
    void PushCounted(int32_t& records, int32_t& open, int32_t slot, uint8_t column, uint8_t row, uint8_t level,
                     uint8_t parent, uint8_t g, uint8_t h);
    // What the search compares against, read once for each call of SearchLocal: byte stores
    // into the records and the window may alias any member, which would then be read again
    // after every push.
    struct SSearchView
    {
        int32_t m_iWidth, m_iHeight;
        int32_t m_iWindowMinX, m_iWindowMinY;
        uint32_t m_uWindowSpanX, m_uWindowSpanY;
        // Cells whose eight neighbours all lie inside the grid and the window: columns in
        // [m_iInnerMinX, m_iInnerEndX), rows in [m_iInnerMinY, m_iInnerEndY).
        int32_t m_iInnerMinX, m_iInnerEndX, m_iInnerMinY, m_iInnerEndY;
        // The window places of the actor's and the goal's cells, -1 for one outside it.
        int32_t m_iEntitySlot, m_iGoalSlot;
        uint16_t m_uStamp; // the grid's: a search does not change it
        uint8_t m_uEntityX, m_uEntityY, m_uGoalX, m_uGoalY, m_uGoalLevel;
    };
    SSearchView MakeSearchView(const CPathGrid& grid) const;
    template <bool kInterior, bool kCentred>
    bool PushNeighbours(CPathGrid& grid, const SSearchView& view, const SOpen& root, const SRecord& current,
                        SPathCell* centre, int32_t& records, int32_t& open);
    // Takes the root off the open heap of `open` entries.
    void PopRoot(int32_t& open);
    void PullReplanTime(float delay);
    bool InWindow(int32_t column, int32_t row) const;
    uint8_t Heuristic(int32_t column, int32_t row, int32_t level) const;
    const SRecord& RecordOf(int32_t i) const { return m_aRecords[i >= 0 && i < kRecordCount ? i : 0]; }

    uint32_t m_uEntity;
    SRecord m_aRecords[kRecordCount];
    int32_t m_iRecordCount;
    SOpen m_aOpen[kRecordCount];
    int32_t m_iOpenCount;
    uint8_t m_auEntityCell[3];
    float m_fStepTime;
    float m_fDistance;
    uint8_t m_auWaypoints[kWaypointCount];
    int32_t m_iWaypointCount;
    SVec3 m_vScratch;
    int32_t m_iStatus;
    uint8_t m_uBest;
    uint8_t m_uReached;
    uint8_t m_auWindow[kWindowSide * kWindowSide];
    uint8_t m_uWindowMinX, m_uWindowMinY, m_uMiddleLevel, m_uWindowMaxX, m_uWindowMaxY;
    uint8_t m_auGoal[3];
    SVec3 m_vPlanTarget;
    float m_fReplanTime;
    uint8_t m_uCurrentG;
    uint8_t m_uBestH;
    uint8_t m_uWindowEdge;
    uint16_t m_auRoute[kRouteCount];
    uint8_t m_uRouteCursor;
    uint8_t m_uRouteCount;
    uint8_t m_uGraphMode;
    int32_t m_iGraphTargetX;
    int32_t m_iGraphTargetY;
};
