// The path follower: local windowed search, graph routes, waypoints, and the pool of 40
// paths that the navigation grid hands out.
#include "collision/Path.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "collision/NavHooks.h"
#include "collision/PathGrid.h"
#include "core/Memory.h"
#include "core/Shutdown.h"

namespace
{
constexpr int kPoolSize = 40;
constexpr uint32_t kPathPoolId = 15;

struct SDirection
{
    int8_t m_iDx, m_iDy;
    uint8_t m_uCost;
};
constexpr SDirection kDirections[8] = {{0, 1, 2},  {1, 1, 3},   {1, 0, 2},  {1, -1, 3},
                                       {0, -1, 2}, {-1, -1, 3}, {-1, 0, 2}, {-1, 1, 3}};

// Raw storage: a path is constructed in its slot when it is handed out.
struct SPathPool
{
    alignas(CPath) unsigned char m_aauStorage[kPoolSize][sizeof(CPath)];
    CPath* Slot(int32_t i) { return reinterpret_cast<CPath*>(m_aauStorage[i]); }
    uint64_t m_uInUse;
    uint8_t m_auRing[kPoolSize];
    int32_t m_iTake;
    int32_t m_iPut;
    int32_t m_iFree;
};
SPathPool* s_pPool = nullptr;

void ResetPool(SPathPool& pool)
{
    pool.m_uInUse = 0;
    for (int i = 0; i < kPoolSize; ++i)
        pool.m_auRing[i] = uint8_t(i);
    pool.m_iTake = pool.m_iPut = 0;
    pool.m_iFree = kPoolSize;
}

void FreePathPool()
{
    if (!s_pPool) return;
    PoolFree(s_pPool, kPathPoolId);
    s_pPool = nullptr;
}

SPathPool* GetPathPool()
{
    if (!s_pPool)
    {
        s_pPool = static_cast<SPathPool*>(PoolAllocZeroed(sizeof(SPathPool), kPathPoolId, "CPathGrid paths"));
        if (!s_pPool) return nullptr;
        ResetPool(*s_pPool);
        RegisterShutdownCallback(FreePathPool);
    }
    return s_pPool;
}

uint8_t AddCost(uint8_t a, int32_t b)
{
    const int32_t sum = int32_t(a) + b;
    return uint8_t(sum > 255 ? 255 : sum);
}

float DistanceSq3(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

void CPathGrid::FreeAllPaths()
{
    if (SPathPool* pool = GetPathPool()) ResetPool(*pool);
}

CPath* CPathGrid::AllocPath(const uint32_t* entity)
{
    SPathPool* pool = GetPathPool();
    if (!pool || pool->m_iFree <= 0) return nullptr;
    const int32_t index = pool->m_auRing[pool->m_iTake];
    pool->m_iTake = (pool->m_iTake + 1) % kPoolSize;
    --pool->m_iFree;
    pool->m_uInUse |= uint64_t(1) << index;
    return new (pool->m_aauStorage[index]) CPath(entity ? *entity : 0);
}

void CPathGrid::FreePath(CPath* path)
{
    SPathPool* pool = s_pPool;
    if (!pool || !path) return;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(path);
    if (at < pool->m_aauStorage[0] || at >= pool->m_aauStorage[0] + sizeof(pool->m_aauStorage)) return;
    const int32_t index = int32_t((at - pool->m_aauStorage[0]) / sizeof(CPath));
    if (pool->Slot(index) != path) return;
    if (!(pool->m_uInUse & (uint64_t(1) << index))) return; // already free
    pool->m_uInUse &= ~(uint64_t(1) << index);
    pool->m_auRing[pool->m_iPut] = uint8_t(index);
    pool->m_iPut = (pool->m_iPut + 1) % kPoolSize;
    ++pool->m_iFree;
}

CPath::CPath(uint32_t entity)
{
    std::memset(static_cast<void*>(&m_aRecords), 0,
                reinterpret_cast<char*>(&m_iGraphTargetY + 1) - reinterpret_cast<char*>(&m_aRecords));
    m_uEntity = entity;
    m_iStatus = kPathIdle;
    m_vPlanTarget = {0.0f, 0.0f, 0.0f};
    m_vScratch = {0.0f, 0.0f, 0.0f};
    m_fReplanTime = 0.0f;
}

void CPath::Reset()
{
    m_iStatus = kPathIdle;
    m_fReplanTime = 0.0f;
    m_uGraphMode = 0;
}

SVec3 CPath::GraphTargetPoint() const
{
    const CPathGrid& grid = GetPathGrid();
    SVec3 p = grid.CellCentre(m_iGraphTargetX, m_iGraphTargetY, 0);
    p.z = grid.GetBaseHeight();
    return p;
}

void CPath::SetGraphTarget(const SVec3& point)
{
    const CPathGrid::SCellPos c = GetPathGrid().CellOf(point);
    m_iGraphTargetX = c.x;
    m_iGraphTargetY = c.y;
}

void CPath::AdvanceGraphRoute(SVec3& work, const SVec3& target)
{
    auto going = [this]
    { return m_uRouteCount != 255 && m_uRouteCursor != m_uRouteCount && m_uRouteCursor != 255; };
    if (going()) ++m_uRouteCursor;
    if (going())
    {
        work = GetPathGrid().NodePosition(m_auRoute[m_uRouteCursor]);
        SetGraphTarget(work);
    }
    else
    {
        work = target;
        m_uGraphMode = 0;
    }
}

void CPath::PullReplanTime(float delay)
{
    const float t = m_fStepTime + delay;
    if (t < m_fReplanTime) m_fReplanTime = t;
}

int32_t CPath::Step(const SVec3& target, float arrivalDistanceSq, uint8_t expansions, uint8_t noGraph)
{
    CPathGrid& grid = GetPathGrid();
    INavWorld& world = GetNavWorld();
    SVec3 work = m_uGraphMode ? GraphTargetPoint() : target;
    SNavActor actor;
    if (m_uEntity == 0 || !world.GetActor(m_uEntity, actor)) return m_iStatus = kPathFailed;

    m_fStepTime = world.GetGameTime();
    SVec3 p = actor.m_vOrigin;
    if (actor.m_bFlies) grid.ClampToWalkable(p, actor.m_vOrigin);
    m_fDistance = (p.x - work.x) * (p.x - work.x) + (p.y - work.y) * (p.y - work.y);

    if (m_fDistance < arrivalDistanceSq)
    {
        if (!m_uGraphMode) return m_iStatus = kPathArrived;
        AdvanceGraphRoute(work, target);
    }

    bool route = true;
    CPathGrid::SCellPos cell;
    if (grid.FindWalkableCell(p, cell, false))
    {
        m_auEntityCell[0] = uint8_t(cell.x);
        m_auEntityCell[1] = uint8_t(cell.y);
        m_auEntityCell[2] = uint8_t(cell.level);
        const float far = 15.0f * grid.GetCellSize();
        route = 2.0f * far * far < m_fDistance;
    }
    if (route)
    {
        if (noGraph == 1 || !FindGraphRoute(work)) return m_iStatus = kPathFailed;
        work = GraphTargetPoint();
    }

    if (m_fReplanTime < m_fStepTime || DistanceSq3(work, m_vPlanTarget) > arrivalDistanceSq)
        if (!PlanLocal(work)) return m_iStatus = kPathFailed;

    if (m_auGoal[0] == m_auEntityCell[0] && m_auGoal[1] == m_auEntityCell[1])
    {
        if (!m_uGraphMode) return m_iStatus = kPathArrived;
        AdvanceGraphRoute(work, target);
        SetGraphTarget(work);
        if (!PlanLocal(work)) return m_iStatus = kPathFailed;
    }

    if (m_iStatus == kPathFound)
        BuildWaypoints();
    else
        SearchLocal(expansions);
    return m_iStatus;
}

bool CPath::FindGraphRoute(const SVec3& target)
{
    CPathGrid& grid = GetPathGrid();
    CWaypointGraph& graph = grid.GetGraph();
    SNavActor actor;
    if (!GetNavWorld().GetActor(m_uEntity, actor)) return false;

    constexpr float kNear = 409600.0f;
    int32_t nearActor = 0, nearTarget = 0;
    float bestActor = 99980000.0f, bestTarget = 99980000.0f;
    for (int32_t n = graph.NextNode(0); n != 0; n = graph.NextNode(n))
    {
        const SVec3 p = grid.NodePosition(n);
        const float dT = DistanceSq3(p, target), dE = DistanceSq3(p, actor.m_vOrigin);
        if (dE < kNear && dT < bestActor)
        {
            bestActor = dT;
            nearActor = n;
        }
        if (dT < kNear && dE < bestTarget)
        {
            bestTarget = dE;
            nearTarget = n;
        }
    }
    if (nearActor == 0 || nearTarget == 0) return false;

    // From the target's side, so that the parents from the actor's node walk forward.
    CWaypointGraph::search search;
    search.m_iStart = nearTarget;
    search.m_iGoal = nearActor;
    VyrnUser user;
    if (!graph.Search(search, user)) return false;
    m_uRouteCount = 0;
    for (int32_t c = search.m_iClosedCount - 1; c >= 0 && m_uRouteCount < kRouteCount;
         c = search.m_aClosed[c].m_iParent)
        m_auRoute[m_uRouteCount++] = uint16_t(search.m_aClosed[c].m_iNode);
    m_uRouteCursor = 0;
    m_uGraphMode = 1;
    SetGraphTarget(grid.NodePosition(nearActor));
    return true;
}

inline bool CPath::InWindow(int32_t column, int32_t row) const
{
    return column >= m_uWindowMinX && column < m_uWindowMaxX && row >= m_uWindowMinY && row < m_uWindowMaxY;
}

namespace
{
// The heuristic by squared cell distance: 4 x the distance plus 1, capped at 255. Past
// kNearSquares every distance gives the cap, so a table of the near ones spares the search
// a square root per cell it pushes.
constexpr int32_t kNearSquares = 4096;
struct SHeuristicTable
{
    uint8_t m_auValue[kNearSquares];
    SHeuristicTable()
    {
        for (int32_t d = 0; d < kNearSquares; ++d)
        {
            float h = 4.0f * std::sqrt(float(d));
            if (h > 254.0f) h = 254.0f;
            m_auValue[d] = uint8_t(h + 1.0f);
        }
    }
};
const SHeuristicTable s_heuristic;

// What a step into a cell costs beyond its direction's cost, by the cell's flags: 1 more
// into a cramped cell, 10 more into one marked for looking ahead; kStepBarred for a cell
// that is blocked or holds an actor.
constexpr uint8_t kStepBarred = 255;
struct SStepExtraTable
{
    uint8_t m_auCost[256];
    constexpr SStepExtraTable() : m_auCost()
    {
        for (int32_t f = 0; f < 256; ++f)
            m_auCost[f] = (f & (kCellBlocked | kCellActor))
                              ? kStepBarred
                              : uint8_t(((f & kCellCramped) ? 1 : 0) + ((f & kCellLookAhead) ? 10 : 0));
    }
};
constexpr SStepExtraTable s_stepExtra;

// The heuristic of a cell by its offsets from the goal.
inline uint8_t HeuristicOf(int32_t dc, int32_t dr, int32_t dl)
{
    const int32_t squares = dc * dc + dr * dr + dl * dl;
    return squares < kNearSquares ? s_heuristic.m_auValue[squares] : uint8_t(255);
}
} // namespace

inline uint8_t CPath::Heuristic(int32_t column, int32_t row, int32_t level) const
{
    return HeuristicOf(column - m_auGoal[0], row - m_auGoal[1], level - m_auGoal[2]);
}

bool CPath::PlanLocal(const SVec3& target)
{
    CPathGrid& grid = GetPathGrid();
    m_iRecordCount = 1;
    m_iOpenCount = 0;
    m_iWaypointCount = 0;
    m_uBest = m_uReached = 0;
    m_iStatus = kPathSearching;
    m_uBestH = 0;
    m_uWindowEdge = 0;

    CPathGrid::SCellPos goal;
    if (!grid.FindWalkableCell(target, goal, false)) return false;
    m_auGoal[0] = uint8_t(goal.x);
    m_auGoal[1] = uint8_t(goal.y);
    m_auGoal[2] = uint8_t(goal.level);

    SNavActor actor;
    if (!GetNavWorld().GetActor(m_uEntity, actor)) return false;
    const SVec3 middle = {(actor.m_vOrigin.x + target.x) * 0.5f, (actor.m_vOrigin.y + target.y) * 0.5f,
                          (actor.m_vOrigin.z + target.z) * 0.5f};
    CPathGrid::SCellPos m;
    if (!grid.FindWalkableCell(middle, m, false)) return false;
    const int32_t half = kWindowSide / 2;
    m_uWindowMinX = uint8_t(m.x - half < 0 ? 0 : m.x - half);
    m_uWindowMinY = uint8_t(m.y - half < 0 ? 0 : m.y - half);
    m_uWindowMaxX = uint8_t(m.x + half > 255 ? 255 : m.x + half);
    m_uWindowMaxY = uint8_t(m.y + half > 255 ? 255 : m.y + half);
    m_uMiddleLevel = uint8_t(m.level);
    std::memset(m_auWindow, 0, sizeof(m_auWindow));
    if (!InWindow(m_auEntityCell[0], m_auEntityCell[1])) return false;

    m_vPlanTarget = target;
    m_fReplanTime = m_fStepTime + 15.0f;
    // Every plan's costs start at 0.
    Push((m_auEntityCell[0] - m_uWindowMinX) + (m_auEntityCell[1] - m_uWindowMinY) * kWindowSide,
         m_auEntityCell[0], m_auEntityCell[1], m_auEntityCell[2], 0, 0,
         Heuristic(m_auEntityCell[0], m_auEntityCell[1], m_auEntityCell[2]));
    return true;
}

inline void CPath::Push(int32_t slot, uint8_t column, uint8_t row, uint8_t level, uint8_t parent, uint8_t g,
                        uint8_t h)
{
    PushCounted(m_iRecordCount, m_iOpenCount, slot, column, row, level, parent, g, h);
}

inline void CPath::PushCounted(int32_t& records, int32_t& open, int32_t slot, uint8_t column, uint8_t row,
                               uint8_t level, uint8_t parent, uint8_t g, uint8_t h)
{
    const uint8_t record = uint8_t(records);
    m_auWindow[slot] = record;
    m_aRecords[records++] = {column, row, level, parent};
    // The heap moves the entries it passes over into the hole and writes the new one once.
    int32_t at = open++;
    const SOpen entry = SOpen::Make(uint16_t(g + h), record, g);
    while (at > 0)
    {
        const int32_t above = int32_t(uint32_t(at - 1) / 2);
        if (!(m_aOpen[above].F() > entry.F())) break;
        m_aOpen[at] = m_aOpen[above];
        at = above;
    }
    m_aOpen[at] = entry;
}

[[gnu::always_inline]] inline void CPath::PopRoot(int32_t& open)
{
    if (--open <= 0)
    {
        open = 0;
        return;
    }
    const int32_t count = open;
    const SOpen entry = m_aOpen[count];
    const uint16_t f = entry.F();
    int32_t at = 0;
    for (;;)
    {
        const int32_t left = 2 * at + 1, right = left + 1;
        // Two levels at a time while the children and all four grandchildren are in the
        // heap: the six entries are read together, so that the second level's choice does
        // not wait for a read that depends on the first's.
        if (4 * at + 6 < count)
        {
            const SOpen l = m_aOpen[left], r = m_aOpen[right];
            const SOpen ll = m_aOpen[2 * left + 1], lr = m_aOpen[2 * left + 2];
            const SOpen rl = m_aOpen[2 * right + 1], rr = m_aOpen[2 * right + 2];
            const bool toRight = r.F() <= l.F();
            const SOpen child = toRight ? r : l;
            if (!(f > child.F())) break;
            m_aOpen[at] = child;
            at = left + int32_t(toRight);
            const SOpen gl = toRight ? rl : ll, gr = toRight ? rr : lr;
            const bool toRightG = gr.F() <= gl.F();
            const SOpen grandchild = toRightG ? gr : gl;
            if (!(f > grandchild.F())) break;
            m_aOpen[at] = grandchild;
            at = 2 * at + 1 + int32_t(toRightG);
            continue;
        }
        if (left >= count) break;
        // Without a branch: the entry past the heap's end (still inside the array, as
        // left < count < kRecordCount) is read and masked out.
        const int32_t child =
            left + int32_t((right < count) & (m_aOpen[right].F() <= m_aOpen[left].F()));
        if (!(entry.F() > m_aOpen[child].F())) break;
        m_aOpen[at] = m_aOpen[child];
        at = child;
    }
    m_aOpen[at] = entry;
}

// Pushes the cells the search may step to from the record just taken from the open list:
// the eight around it, then the far end of the zone link that starts in its cell. With
// kInterior the cell and its eight neighbours lie inside the grid and inside the window,
// and the tables have room for every push, so those checks are left out. With a centre (a
// cell away from its block's edge, kCentred) the neighbours are read by their place in the
// block. False when the tables filled before every neighbour was weighed.
template <bool kInterior, bool kCentred>
[[gnu::always_inline]] inline bool CPath::PushNeighbours(CPathGrid& grid, const SSearchView& view, const SOpen& root,
                                                         const SRecord& current, SPathCell* centre,
                                                         int32_t& records, int32_t& open)
{
    auto full = [&] { return open >= kRecordCount || records >= kRecordCount; };
    const int32_t width = view.m_iWidth, height = view.m_iHeight;
    const uint8_t entityX = view.m_uEntityX, entityY = view.m_uEntityY;
    const uint8_t goalX = view.m_uGoalX, goalY = view.m_uGoalY, goalLevel = view.m_uGoalLevel;
    const int32_t windowMinX = view.m_iWindowMinX, windowMinY = view.m_iWindowMinY;
    const uint32_t windowSpanX = view.m_uWindowSpanX, windowSpanY = view.m_uWindowSpanY;
    const uint16_t stamp = view.m_uStamp;
    const int32_t here = (current.m_uColumn - windowMinX) + (current.m_uRow - windowMinY) * kWindowSide;
    // With room for a push in every direction, the loop need not look for a full table.
    const bool roomy = kInterior || (open <= kRecordCount - 9 && records <= kRecordCount - 9);
    // Whether the cell has a centre is fixed for the call: as a run-time test in each
    // direction it would be guessed wrong whenever the search moves between the blocks' inner
    // and edge cells.
    auto neighbour = [&](int32_t dx, int32_t dy, uint32_t x, uint32_t y)
    {
        if constexpr (kCentred)
            return centre + CPathGrid::NeighbourStep(dx, dy);
        else
            return grid.ReadCell(int32_t(x), int32_t(y));
    };
    // Unrolled, each direction's steps and corner sides are constants.
#pragma GCC unroll 9
    for (int32_t d = 0; d <= 8; ++d)
    {
        if (!roomy && full()) return false;
        uint8_t nx, ny, nl;
        int32_t cost;
        int32_t slot;  // the neighbour's place in the window
        bool inside;   // in the window (and, being there, not reached yet)
        if (d < 8)
        {
            nx = uint8_t(current.m_uColumn + kDirections[d].m_iDx);
            ny = uint8_t(current.m_uRow + kDirections[d].m_iDy);
            if (!kInterior && (nx >= width || ny >= height)) continue;
            // A cell already reached is passed over whatever it holds, so it is not read.
            if (kInterior)
            {
                inside = true;
                slot = here + kDirections[d].m_iDx + kDirections[d].m_iDy * kWindowSide;
                if (m_auWindow[slot] != 0) continue;
            }
            else
            {
                const uint32_t wx = uint32_t(nx - windowMinX), wy = uint32_t(ny - windowMinY);
                inside = (wx < windowSpanX) & (wy < windowSpanY);
                slot = inside ? int32_t(wx + wy * kWindowSide) : 0;
                if (inside & (m_auWindow[slot] != 0)) continue;
            }
            SPathCell* cell = neighbour(kDirections[d].m_iDx, kDirections[d].m_iDy, nx, ny);
            // Most cells have one floor: its level and flags without choosing between two.
            const bool oneFloor = cell->m_uFloorB == 255;
            nl = oneFloor ? cell->m_uFloorA : CPathGrid::ChooseFloor(*cell, current.m_uLevel);
            // No floor, or one more than 4 levels from this one.
            if ((nl == 255) | (uint32_t(int32_t(nl) - int32_t(current.m_uLevel) + 4) > 8u)) continue;
            // As GetCellFlags gives them; for one floor, its flags are the first byte.
            uint8_t flags;
            if (!oneFloor)
                flags = grid.GetCellFlags(cell, nx, ny, nl);
            else if (cell->m_uFlagsA == 0)
                flags = 0;
            else if (stamp >= cell->m_uStamp)
                flags = grid.ComputeCellFlags(nx, ny, nl);
            else
                flags = cell->m_uFlagsA;
            cost = kDirections[d].m_uCost;
            // Inside the window a cell is known by its place there.
            const bool ends = kInterior ? (slot == view.m_iEntitySlot) | (slot == view.m_iGoalSlot)
                                        : (nx == entityX && ny == entityY) || (nx == goalX && ny == goalY);
            if (!ends)
            {
                const uint8_t extra = s_stepExtra.m_auCost[flags];
                if (extra == kStepBarred) continue;
                cost += extra;
            }
            if ((d & 1) && !(flags & kCellOpen))
            {
                // No cutting past the corner of a blocked or missing cell.
                bool clear = true;
                for (int32_t side : {(d + 7) % 8, (d + 1) % 8})
                {
                    const int32_t sx = current.m_uColumn + kDirections[side].m_iDx;
                    const int32_t sy = current.m_uRow + kDirections[side].m_iDy;
                    if (!kInterior && !grid.IsInsideColumnRow(sx, sy)) clear = false;
                    if (!clear) break;
                    SPathCell* sc =
                        neighbour(kDirections[side].m_iDx, kDirections[side].m_iDy, uint32_t(sx), uint32_t(sy));
                    if (sc->m_uFlagsA == 0)
                        clear = false;
                    else
                    {
                        // A cell of one floor whose flags are current holds them in its first byte.
                        const uint8_t side = sc->m_uFloorB == 255 && stamp < sc->m_uStamp
                                                 ? sc->m_uFlagsA
                                                 : grid.GetCellFlags(sc, sx, sy, nl);
                        if (side & kCellBlocked) clear = false;
                    }
                }
                if (!clear) continue;
            }
        }
        else
        {
            const SPathCell& at = kCentred ? *centre : grid.PeekCell(current.m_uColumn, current.m_uRow);
            const SPathLink& link = grid.GetLink(at.m_uLink);
            if (at.m_uLink == 0 || link.m_uSourceLevel == 255 ||
                std::abs(int32_t(link.m_uSourceLevel) - int32_t(current.m_uLevel)) > 3)
                continue;
            nx = link.m_uDestColumn;
            ny = link.m_uDestRow;
            nl = link.m_uDestLevel;
            cost = 0;
            const uint32_t wx = uint32_t(nx - windowMinX), wy = uint32_t(ny - windowMinY);
            inside = (wx < windowSpanX) & (wy < windowSpanY);
            slot = inside ? int32_t(wx + wy * kWindowSide) : 0;
            if (inside && m_auWindow[slot] != 0) continue;
        }
        if (!inside)
        {
            m_uWindowEdge = 1;
            continue;
        }
        // Costs saturate: a wrapped sum would make an expensive route look cheap.
        PushCounted(records, open, slot, nx, ny, nl, root.Record(), AddCost(root.G(), cost),
                    HeuristicOf(nx - goalX, ny - goalY, nl - goalLevel));
    }
    return true;
}

CPath::SSearchView CPath::MakeSearchView(const CPathGrid& grid) const
{
    SSearchView view;
    view.m_iWidth = grid.GetWidth();
    view.m_iHeight = grid.GetHeight();
    view.m_iWindowMinX = m_uWindowMinX;
    view.m_iWindowMinY = m_uWindowMinY;
    view.m_uWindowSpanX = uint32_t(m_uWindowMaxX - m_uWindowMinX);
    view.m_uWindowSpanY = uint32_t(m_uWindowMaxY - m_uWindowMinY);
    // column >= 1, column > the window's first, column + 1 below the grid's width and the
    // window's end; rows the same.
    auto larger = [](int32_t a, int32_t b) { return a > b ? a : b; };
    auto smaller = [](int32_t a, int32_t b) { return a < b ? a : b; };
    view.m_iInnerMinX = larger(1, m_uWindowMinX + 1);
    view.m_iInnerEndX = smaller(view.m_iWidth, m_uWindowMaxX) - 1;
    view.m_iInnerMinY = larger(1, m_uWindowMinY + 1);
    view.m_iInnerEndY = smaller(view.m_iHeight, m_uWindowMaxY) - 1;
    view.m_uEntityX = m_auEntityCell[0];
    view.m_uEntityY = m_auEntityCell[1];
    view.m_uGoalX = m_auGoal[0];
    view.m_uGoalY = m_auGoal[1];
    view.m_uGoalLevel = m_auGoal[2];
    auto slotOf = [&view](uint8_t x, uint8_t y)
    {
        const uint32_t wx = uint32_t(x - view.m_iWindowMinX), wy = uint32_t(y - view.m_iWindowMinY);
        return wx < view.m_uWindowSpanX && wy < view.m_uWindowSpanY ? int32_t(wx + wy * kWindowSide) : -1;
    };
    view.m_iEntitySlot = slotOf(view.m_uEntityX, view.m_uEntityY);
    view.m_iGoalSlot = slotOf(view.m_uGoalX, view.m_uGoalY);
    view.m_uStamp = grid.GetStamp();
    return view;
}

int32_t CPath::SearchLocal(int32_t expansions)
{
    CPathGrid& grid = GetPathGrid();
    if (expansions == 0)
    {
        m_iStatus = kPathSearching;
        BuildWaypoints();
        return m_iStatus;
    }
    // The table counts are kept here and stored back before anything else reads them.
    const SSearchView view = MakeSearchView(grid);
    int32_t records = m_iRecordCount, open = m_iOpenCount;
    auto finish = [&](int32_t status)
    {
        m_iRecordCount = records;
        m_iOpenCount = open;
        m_iStatus = status;
        BuildWaypoints();
        return m_iStatus;
    };
    for (int32_t n = 0; n < expansions; ++n)
    {
        if (!m_uWindowEdge && open == 0)
        {
            m_iRecordCount = records;
            m_iOpenCount = open;
            PullReplanTime(1.5f);
            return m_iStatus = kPathFailed;
        }
        if (open >= kRecordCount || records >= kRecordCount || open == 0) return finish(kPathPartial);

        const SOpen root = m_aOpen[0];
        m_uCurrentG = root.G();
        const uint8_t rootH = uint8_t(root.F() - root.G());
        if (m_uBestH == 0 || rootH < m_uBestH)
        {
            m_uBestH = rootH;
            m_uBest = root.Record();
        }
        PopRoot(open);
        const SRecord current = m_aRecords[root.Record()];
        if (current.m_uColumn == view.m_uGoalX && current.m_uRow == view.m_uGoalY &&
            std::abs(int32_t(current.m_uLevel) - int32_t(view.m_uGoalLevel)) < 8)
        {
            m_uBest = root.Record();
            return finish(kPathFound);
        }

        // Away from the grid's and the window's edges, with room in the tables for a push in
        // every direction, the neighbours are weighed without those checks.
        SPathCell* const centre = grid.InteriorCell(current.m_uColumn, current.m_uRow);
        const int32_t column = current.m_uColumn, row = current.m_uRow;
        const bool interior = column >= view.m_iInnerMinX && column < view.m_iInnerEndX &&
                              row >= view.m_iInnerMinY && row < view.m_iInnerEndY &&
                              open <= kRecordCount - 9 && records <= kRecordCount - 9;
        bool weighed;
        if (centre)
            weighed = interior ? PushNeighbours<true, true>(grid, view, root, current, centre, records, open)
                               : PushNeighbours<false, true>(grid, view, root, current, centre, records, open);
        else
            weighed = interior ? PushNeighbours<true, false>(grid, view, root, current, centre, records, open)
                               : PushNeighbours<false, false>(grid, view, root, current, centre, records, open);
        if (!weighed) return finish(kPathPartial);
    }
    return finish(kPathSearching);
}

void CPath::BuildWaypoints()
{
    CPathGrid& grid = GetPathGrid();
    m_iWaypointCount = 1;
    m_auWaypoints[0] = 0;
    int32_t r = m_uBest;
    if (r == 0)
    {
        if (m_iStatus == kPathPartial) PullReplanTime(0.5f);
        return;
    }
    auto hasLink = [&grid](const SPathCell& cell)
    { return cell.m_uLink != 0 && grid.GetLink(cell.m_uLink).m_uSourceLevel != 255; };
    bool keepNext = false;
    int32_t visited = 0;
    // Each record's cell is looked up once: whether the parent's cell starts a link is
    // carried to the parent's own turn.
    SPathCell* cell = nullptr;
    while (r != 0)
    {
        if (m_iWaypointCount == kWaypointCount) break;
        const SRecord& rec = m_aRecords[r];
        ++visited;
        if (rec.m_uColumn == m_auEntityCell[0] && rec.m_uRow == m_auEntityCell[1])
        {
            m_uReached = uint8_t(r);
            break;
        }
        if (m_uReached != 0 && r == m_uReached) break;
        if (!cell) cell = grid.ReadCell(rec.m_uColumn, rec.m_uRow);
        const bool linkHere = hasLink(*cell);
        SPathCell* parentCell = nullptr;
        bool linkBefore = false;
        if (rec.m_uParent != 0)
        {
            const SRecord& parent = m_aRecords[rec.m_uParent];
            parentCell = grid.ReadCell(parent.m_uColumn, parent.m_uRow);
            linkBefore = hasLink(*parentCell);
        }
        const uint8_t flags = grid.GetCellFlags(cell, rec.m_uColumn, rec.m_uRow, rec.m_uLevel);
        const bool marked = (flags & kCellLookAhead) != 0;
        if (linkHere || keepNext || linkBefore || marked || !(flags & kCellOpen))
        {
            m_auWaypoints[m_iWaypointCount++] = uint8_t(r);
            keepNext = linkHere || marked;
        }
        else
            keepNext = false;
        r = rec.m_uParent;
        cell = parentCell;
    }
    if (visited <= 2 && m_iStatus == kPathPartial) PullReplanTime(0.5f);
}

int32_t CPath::GetRouteLength() const
{
    int32_t steps = 0;
    // Parents come before their children, so the walk ends; the bound guards a damaged chain.
    for (int32_t r = m_uBest; r != 0 && steps < kRecordCount; r = RecordOf(r).m_uParent)
        ++steps;
    return steps > 0 ? steps - 1 : 0;
}

void CPath::GetWaypointCell(int32_t i, int32_t& column, int32_t& row) const
{
    if (i > 0 && i < m_iWaypointCount)
    {
        const SRecord& rec = RecordOf(m_auWaypoints[i]);
        column = rec.m_uColumn;
        row = rec.m_uRow;
    }
    else if (m_uBest != 0)
    {
        column = m_aRecords[m_uBest].m_uColumn;
        row = m_aRecords[m_uBest].m_uRow;
    }
    else
    {
        column = m_auEntityCell[0];
        row = m_auEntityCell[1];
    }
}

const SVec3& CPath::GetWaypointPosition(uint16_t index)
{
    if (m_iStatus != kPathSearching && m_iStatus != kPathFound && m_iStatus != kPathPartial)
    {
        SNavActor actor;
        m_vScratch = GetNavWorld().GetActor(m_uEntity, actor) ? actor.m_vOrigin : SVec3{0.0f, 0.0f, 0.0f};
        return m_vScratch;
    }
    // An index past the list (as with an empty list) stands for the destination.
    const int32_t i = index < m_iWaypointCount ? index : 0;
    const SRecord* rec = nullptr;
    if (i != 0)
        rec = &RecordOf(m_auWaypoints[i]);
    else if (m_uBest != 0)
        rec = &m_aRecords[m_uBest];
    const int32_t column = rec ? rec->m_uColumn : m_auEntityCell[0];
    const int32_t row = rec ? rec->m_uRow : m_auEntityCell[1];
    const int32_t level = rec ? rec->m_uLevel : m_auEntityCell[2];
    m_vScratch = GetPathGrid().CellCentre(column, row, level);
    return m_vScratch;
}

uint8_t CPath::GetWaypointMoveCode(uint16_t index)
{
    if (m_iStatus != kPathSearching && m_iStatus != kPathFound && m_iStatus != kPathPartial) return 0;
    CPathGrid& grid = GetPathGrid();
    const int32_t i = index < m_iWaypointCount ? index : 0;
    if (i == 0)
    {
        const SRecord* rec = m_uBest != 0 ? &m_aRecords[m_uBest] : nullptr;
        const uint8_t x = rec ? rec->m_uColumn : m_auEntityCell[0];
        const uint8_t y = rec ? rec->m_uRow : m_auEntityCell[1];
        const uint8_t l = rec ? rec->m_uLevel : m_auEntityCell[2];
        return grid.ComputeMoveCode(x, y, l, 0, 0, 0, nullptr);
    }
    const SRecord& rec = RecordOf(m_auWaypoints[i]);
    if (rec.m_uParent == 0)
        return grid.ComputeMoveCode(rec.m_uColumn, rec.m_uRow, rec.m_uLevel, 0, 0, 0, nullptr);
    const SRecord& parent = m_aRecords[rec.m_uParent];
    return grid.ComputeMoveCode(rec.m_uColumn, rec.m_uRow, rec.m_uLevel, parent.m_uColumn, parent.m_uRow,
                                parent.m_uLevel, &m_uEntity);
}

int32_t CPath::FindMoveCodeAhead(uint8_t code, uint8_t secondCode, int32_t count)
{
    if (m_iStatus != kPathSearching && m_iStatus != kPathFound && m_iStatus != kPathPartial) return 0;
    const int32_t n = count < m_iWaypointCount ? count : m_iWaypointCount;
    if (n < 2) return 0;
    for (int32_t i = 1; i < n; ++i)
    {
        const uint8_t c = GetWaypointMoveCode(uint16_t(m_iWaypointCount - i));
        if (c == code || (secondCode != 0 && c == secondCode)) return m_iWaypointCount - i;
    }
    return 0;
}

bool CPath::IsNearNextWaypoint(const SVec3& point)
{
    return DistanceSq3(GetNextWaypoint(), point) < 60.0f * 60.0f;
}

bool CPath::IsInGoalCell()
{
    if (m_uGraphMode) return false;
    SNavActor actor;
    if (!GetNavWorld().GetActor(m_uEntity, actor)) return false;
    const CPathGrid& grid = GetPathGrid();
    const CPathGrid::SCellPos c = grid.CellOf(actor.m_vOrigin);
    return grid.IsInside(c) && c.x == m_auGoal[0] && c.y == m_auGoal[1];
}
