// The mouse cast: the pointer's ray over the grid's floors and through the pickable
// entities, and the classification of what it meets.
#include "collision/MouseCast.h"

#include <cmath>
#include <initializer_list>

#include "collision/NavHooks.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/UIHandler.h"
#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"

namespace
{
// Both callbacks leave the value they are given untouched, so "drawmousecast" exists as a variable
// but has no effect on the cast.
void IgnoreSet(uint32_t, SUIVarValue&) {}
void IgnoreGet(SUIVarValue&) {}
} // namespace

// The out parameter is written only on success. A ground result also returns true, with the handle
// 0 that CastMouseFromView stored, so callers that need a real entity must check the kind or the
// handle.
bool SMouseCastResult::GetEntity(uint32_t& out) const
{
    if (m_iKind == kNothing) return false;
    out = m_uEntity;
    return true;
}

bool SMouseCastResult::GetPosition(SVec3& out) const
{
    // The position is not cleared at the start of a cast, so with kNothing the field may still
    // hold an earlier cast's point; this test keeps it from callers.
    if (m_iKind == kNothing) return false;
    out = m_vPosition;
    return true;
}

SMouseCastResult& GetMouseCastResult()
{
    // The initialiser runs once, on the first call, so the variable is registered a single time
    // and the record starts as kNothing.
    static SMouseCastResult s_result = []
    {
        GetUIHandler().Register("drawmousecast", IgnoreSet, IgnoreGet);
        return SMouseCastResult{0, {0.0f, 0.0f, 0.0f}, SMouseCastResult::kNothing};
    }();
    return s_result;
}

// Maps the pointer to -1..1 on both axes and flips y, as display rows grow downwards. In an 800 by
// 600 viewport at (0, 0) the pointer (600, 150) gives nx = 600 / 400 - 1 = 0.5 and ny = 1 - 150 /
// 300 = 0.5. On false nx and ny are left as they were.
bool MouseToNdc(const SMouseCastView& view, float& nx, float& ny)
{
    const float mx = view.m_fMouseX - view.m_fLeft, my = view.m_fMouseY - view.m_fTop;
    // A viewport without size has no pointer position to divide by.
    if (mx < 0.0f || my < 0.0f || !(view.m_fWidth > 0.0f) || !(view.m_fHeight > 0.0f)) return false;
    // The far edges still count as inside: a pointer exactly at the width gives nx = 1.
    if (mx > view.m_fWidth || my > view.m_fHeight) return false;
    nx = mx / (view.m_fWidth * 0.5f) - 1.0f;
    ny = 1.0f - my / (view.m_fHeight * 0.5f);
    return true;
}

void NdcToWorldRay(const float m[16], float nx, float ny, SVec3& nearPoint, SVec3& farPoint)
{
    // Multiplies the row vector (x, y, z, 1) by the matrix, so m[12] to m[15] act as the
    // translation row, then divides by w. Depth 0 gives the near point and depth 1 the far one.
    auto transform = [m](float x, float y, float z)
    {
        float out[4];
        for (int j = 0; j < 4; ++j)
            out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
        // A zero w would divide by zero; with 1 the coordinates pass through undivided.
        const float w = out[3] != 0.0f ? out[3] : 1.0f;
        return SVec3{out[0] / w, out[1] / w, out[2] / w};
    };
    nearPoint = transform(nx, ny, 0.0f);
    farPoint = transform(nx, ny, 1.0f);
}

namespace
{
// Entity flag bits the cast reads.
constexpr int kTargetLockable = 23;
// Half size of the box around the ground point in which usable entities are looked for.
constexpr SVec3 kNearHalf = {36.0f, 36.0f, 72.0f};

// A type is tested by the flag bit its factory holds. An unregistered type or a negative bit
// answers false before TestFlag is called.
bool IsOfType(const CEntity& entity, const char* type)
{
    IEntityFactory* factory = FindRegisteredFactory(type);
    return factory && factory->GetIsABit() >= 0 && entity.TestFlag(factory->GetIsABit());
}

float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// One narrowing step for CCastQueries::Take: a query operation (keep, remove or add) and the
// entity flag bit it applies to.
struct SFlagOp
{
    int32_t m_iOp;
    int32_t m_iBit;
};

// The queries and orders of one cast, all handed back when it ends. A query the pool
// cannot give is null and its set counts as empty.
class CCastQueries
{
  public:
    // Runs on every way out of CastMouseFromView, so its early returns need no cleanup. Orders are
    // handed back before the queries they were made from.
    ~CCastQueries()
    {
        for (int32_t i = 0; i < m_iOrders; ++i)
            ReleaseOrder(m_apOrders[i]);
        for (int32_t i = 0; i < m_iQueries; ++i)
            ReleaseQuery(m_apQueries[i]);
    }
    // A query of the type, without the entities of exactly the "actor" class when asked,
    // narrowed by the flag operations in order.
    CStaticQuery* Take(const char* type, bool notExactlyActor, std::initializer_list<SFlagOp> ops)
    {
        CStaticQuery* query = CreateQueryOfType(FindRegisteredFactory(type), 0);
        if (!query) return nullptr;
        m_apQueries[m_iQueries++] = query;
        if (notExactlyActor) query->CombineExactClassName(kQueryRemove, "actor");
        // The order of the list matters, as each operation works on the set the previous ones
        // left.
        for (const SFlagOp& op : ops)
            query->CombineTypeBits(op.m_iOp, op.m_iBit);
        return query;
    }
    CStaticOrder* Order(const CStaticQuery* query, const CSortOrder& sort)
    {
        // A null query yields a null order, which the loops in CastMouseFromView treat as an empty
        // list.
        CStaticOrder* order = query ? CreateOrder(*query, sort) : nullptr;
        if (order) m_apOrders[m_iOrders++] = order;
        return order;
    }

  private:
    CStaticQuery* m_apQueries[SQueryPool::kQueries] = {};
    CStaticOrder* m_apOrders[SQueryPool::kQueries] = {};
    int32_t m_iQueries = 0;
    int32_t m_iOrders = 0;
};

void Add(CStaticQuery* into, const CStaticQuery* from)
{
    if (into && from) into->CombineQuery(kQueryAdd, *from);
}

// Tiles, closed doors and movers the ray meets when it misses every floor of the grid.
bool TraceGroundFallback(const SVec3& p0, const SVec3& p1, SVec3& ground)
{
    // The set is built in steps whose order counts: open doors are dropped before the movers join,
    // and the flag filters come last so that they apply to tiles, doors and movers alike. The
    // trace has no extent, so it is a thin ray.
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    query->CombineClassName(kQueryKeep, "tileent");
    query->CombineClassName(kQueryAdd, "doorent");
    query->CombineDoorsByClosed(kQueryRemove, false);
    query->CombineClassName(kQueryAdd, "moverent");
    query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->CombineTypeBits(kQueryKeep, kFlagInView);
    query->TraceSegment(p0, p1, {0.0f, 0.0f, 0.0f});
    const SCollisionHit* hit = query->GetFirstHit();
    const bool found = CollisionHitIsValid(hit);
    // The hit was obtained from the query, so its position is copied out before the query is
    // released.
    if (found) ground = CollisionHitGetPosition(hit);
    ReleaseQuery(query);
    return found;
}

// The stored position is the entity's origin, not the point where the ray met it.
void Pick(SMouseCastResult& result, int32_t kind, const CEntity& entity)
{
    result.m_iKind = kind;
    result.m_uEntity = entity.GetHandle();
    result.m_vPosition = entity.GetOrigin();
}
} // namespace

// The tests run from specific to general, and the first that matches decides. The same entity can
// therefore be a use or a target depending on its flags, with kFlagActOnUse ruling out an attack.
int32_t ClassifyMouseEntity(CEntity* entity)
{
    if (!entity) return SMouseCastResult::kNothing;
    const bool onUse = entity->TestFlag(kFlagActOnUse);
    const bool hero = entity->TestFlag(kFlagTeamHero);
    if ((IsOfType(*entity, "inventoryent") && onUse) || IsOfType(*entity, "doorent"))
        return SMouseCastResult::kUse;
    if (!IsOfType(*entity, "actionent")) return SMouseCastResult::kNothing;
    if (IsOfType(*entity, "actor"))
    {
        // A hero without kFlagActOnUse is ignored here, before the general rules below can see it.
        if (hero && !onUse) return SMouseCastResult::kNothing;
        if (entity->TestFlag(kTargetLockable) && !hero && !onUse) return SMouseCastResult::kTarget;
    }
    // Past this line the entity lacks kFlagActOnUse and is either a hero or marked kFlagNoPickup.
    // It can then only become a target, and only as a physent that shows a health bar and counts
    // as living.
    if (onUse || (!hero && !entity->TestFlag(kFlagNoPickup))) return SMouseCastResult::kUse;
    if (!IsOfType(*entity, "physent") || !GetNavWorld().ShowsHealthBar(*entity))
        return SMouseCastResult::kNothing;
    return GetNavWorld().IsLivingTarget(*entity) ? SMouseCastResult::kTarget : SMouseCastResult::kNothing;
}

void CastMouseToGrid(SMouseCastResult& result)
{
    SMouseCastView view;
    // Without a view the previous result stays in place, unlike a pointer outside the viewport,
    // which resets it to kNothing.
    if (!GetNavWorld().GetMouseCastView(view)) return;
    CastMouseFromView(view, result);
}

// The ground point is found first and serves as the default. Entities along the ray may replace
// it, and failing that, usable entities near the point where the ray ends.
void CastMouseFromView(const SMouseCastView& view, SMouseCastResult& result)
{
    float nx = 0.0f, ny = 0.0f;
    // Cleared before the first return, so a pointer outside the viewport cannot leave an old
    // entity in the record.
    result.m_iKind = SMouseCastResult::kNothing;
    result.m_uEntity = 0;
    if (!MouseToNdc(view, nx, ny)) return;
    SVec3 p0, p1, ground = {0.0f, 0.0f, 0.0f};
    NdcToWorldRay(view.m_afInverseViewProjection, nx, ny, p0, p1);
    bool hit = GetPathGrid().CastRay(p0, p1, ground);
    if (!hit) hit = TraceGroundFallback(p0, p1, ground);

    // The pickable sets: a holds the union that is traced.
    CCastQueries queries;
    const int32_t add = kQueryAdd, remove = kQueryRemove, keep = kQueryKeep;
    CStaticQuery* a = queries.Take(
        "physent", true, {{keep, kFlagInView}, {remove, kFlagCameraFadeOut}, {remove, kFlagActOnUse}});
    if (a) a->CombineWorldEntity(kQueryKeep);
    CStaticQuery* enemies =
        queries.Take("actor", false, {{remove, kFlagTeamHero}, {remove, kFlagTeamNone}, {keep, kFlagInView}});
    CStaticQuery* usableHeroes =
        queries.Take("actor", false, {{keep, kFlagTeamHero}, {keep, kFlagActOnUse}, {keep, kFlagInView}});
    CStaticQuery* usables =
        queries.Take("actionent", true, {{keep, kFlagActOnUse}, {keep, kFlagInView}, {keep, kFlagNoCollide}});
    // Doors join after the flag operations, so those filters do not apply to them; open ones are
    // removed later, from the sets that take them in.
    if (usables) usables->CombineClassName(add, "doorent");
    CStaticQuery* pickups = queries.Take("physent", false,
                                         {{remove, kFlagTeamEnemy},
                                          {remove, kFlagTeamAltEnemy},
                                          {remove, kFlagTeamHero},
                                          {remove, kFlagNoPickup},
                                          {keep, kFlagInView}});
    // Differs from pickups only in letting kFlagNoPickup entities through. It joins the traced set
    // but not the later search around the point.
    CStaticQuery* neutrals = queries.Take("physent", false,
                                          {{remove, kFlagTeamEnemy},
                                           {remove, kFlagTeamAltEnemy},
                                           {remove, kFlagTeamHero},
                                           {keep, kFlagInView}});
    CStaticQuery* items = queries.Take("inventoryent", false, {{keep, kFlagInView}});

    const CStaticOrder* order = nullptr;
    if (a)
    {
        for (const CStaticQuery* q : {usables, pickups, enemies, usableHeroes, items, neutrals})
            Add(a, q);
        // Must follow the union, since usables brings the doors in. The trace comes after that,
        // and the sort last because it reads the trace's fractions.
        a->CombineDoorsByClosed(kQueryRemove, false);
        a->TraceSegment(p0, p1, {0.0f, 0.0f, 0.0f});
        order = queries.Order(a, CSortByTraceFraction(*a));
    }

    // Written before the entities are looked at: a later Pick overwrites it, and if nothing is
    // picked the ground result stands.
    if (hit)
    {
        result.m_iKind = SMouseCastResult::kGround;
        result.m_vPosition = ground;
    }
    // The nearest pickable entity wins; a camera blocker in front of the ground point moves
    // the search for usable entities to where the ray meets it.
    bool search = false;
    SVec3 near = ground;
    for (int32_t i = 0; order && i < order->GetCount(); ++i)
    {
        CEntity* entity = order->GetEntity(i);
        const int32_t kind = ClassifyMouseEntity(entity);
        if (kind != SMouseCastResult::kNothing)
        {
            Pick(result, kind, *entity);
            return;
        }
        // An entity that cannot be picked matters only if it has kFlagCameraCollide and a recorded
        // hit; others are looked through.
        const SCollisionHit* blocker =
            entity && entity->TestFlag(kFlagCameraCollide) ? order->GetHit(i) : nullptr;
        if (!blocker) continue;
        const SVec3 at = CollisionHitGetPosition(blocker);
        // With the ground 1000 units from p0 and a blocker met at 600, 360000 < 1000000 moves the
        // search to the blocker and ends the walk, so entities behind it are not picked. Without a
        // ground point the first blocker counts at any distance.
        if (!hit || DistanceSquared(at, p0) < DistanceSquared(ground, p0))
        {
            near = at;
            search = true;
            break;
        }
    }
    // No ground and no blocker leaves no point to search around, and the record stays kNothing.
    if (!search && !hit) return;

    CStaticQuery* around = queries.Take("actionent", false, {});
    if (!around) return;
    around->CombineExactClassName(kQueryRemove, "actionent");
    for (const CStaticQuery* q : {usables, pickups, enemies, usableHeroes, items})
        Add(around, q);
    // Applied after the sets are added, so enemies, pickups, items and doors stay only if they
    // have kFlagActOnUse.
    around->CombineTypeBits(kQueryKeep, kFlagActOnUse);
    around->CombineDoorsByClosed(kQueryRemove, false);
    // For a point at (100, 200, 0) the box runs from (64, 164, -72) to (136, 236, 72).
    around->FilterBox({near.x - kNearHalf.x, near.y - kNearHalf.y, near.z - kNearHalf.z},
                      {near.x + kNearHalf.x, near.y + kNearHalf.y, near.z + kNearHalf.z}, false, false);
    // Sorted by distance from the search point, so the first entity that classifies as something
    // wins.
    const CStaticOrder* byDistance = queries.Order(around, CSortByOriginDistance(near, 7));
    for (int32_t i = 0; byDistance && i < byDistance->GetCount(); ++i)
    {
        CEntity* entity = byDistance->GetEntity(i);
        const int32_t kind = ClassifyMouseEntity(entity);
        if (kind == SMouseCastResult::kNothing) continue;
        Pick(result, kind, *entity);
        return;
    }
}

// Walks the ray from one column, row or level boundary to the next and tests the floors of the
// current cell at each crossing. The output is written only when a floor is met.
bool CPathGrid::CastRay(const SVec3& start, const SVec3& end, SVec3& out) const
{
    const float s = m_fCellSize;
    if (!(s > 0.0f) || m_uWidth == 0 || m_uHeight == 0) return false;
    float d[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero or non-finite length would turn the direction into NaN in the division below.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    for (float& c : d)
        c /= length;

    // The height range spans the 255 levels of 12 units.
    const float lo[3] = {m_fCentreX, m_fCentreY, m_fBaseHeight};
    const float hi[3] = {m_fCentreX + float(m_uWidth) * s, m_fCentreY + float(m_uHeight) * s,
                         m_fBaseHeight + 255.0f * kLevelHeight};
    float p[3] = {start.x, start.y, start.z};
    // A start outside one side and not heading back can never enter. Passing this test also
    // guarantees that the entry divisions below have a non-zero divisor and a positive result.
    for (int a = 0; a < 3; ++a)
        if ((p[a] < lo[a] && d[a] <= 0.0f) || (p[a] > hi[a] && d[a] >= 0.0f)) return false;

    SCellPos c = CellOf({p[0], p[1], p[2]});
    if (!IsInsideColumnRow(c.x, c.y))
    {
        float t = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            float entry = 0.0f;
            if (p[a] < lo[a])
                entry = (lo[a] - p[a]) / d[a];
            else if (p[a] > hi[a])
                entry = (hi[a] - p[a]) / d[a];
            // The ray is within all three ranges no sooner than its latest entry. Entries of 20
            // along x and 50 along z move the start by 50.
            if (entry > t) t = entry;
        }
        for (int a = 0; a < 3; ++a)
            p[a] += d[a] * t;
        c = CellOf({p[0], p[1], p[2]});
    }

    float tx = 0.0f, dtx = 0.0f, ty = 0.0f, dty = 0.0f, tz = 0.0f, dtz = 0.0f;
    if (d[0] != 0.0f)
    {
        tx = std::fabs(std::fmod(p[0] + s - m_fCentreX, s) / d[0]);
        // The distance along the ray between two column boundaries: a cell size of 32 with a
        // direction of 0.5 gives 64. The row and level steps work the same way.
        dtx = std::fabs(s / d[0]);
    }
    if (d[1] != 0.0f)
    {
        ty = std::fabs(std::fmod(p[1] + s - m_fCentreY, s) / d[1]);
        dty = std::fabs(s / d[1]);
    }
    if (d[2] != 0.0f)
    {
        tz = std::fabs(std::fmod(p[2] + s - m_fBaseHeight, kLevelHeight) / d[2]);
        dtz = std::fabs(kLevelHeight / d[2]);
    }
    const int32_t sx = d[0] < 0.0f ? -1 : 1, sy = d[1] < 0.0f ? -1 : 1;

    // Each step leaves a cell or a level; the walk ends when it leaves the grid.
    for (int32_t guard = 0; guard < 4 * (kMaxSide + 255) + 16; ++guard)
    {
        float t;
        int axis;
        // Takes the nearest of the next three crossings; a tie between column and row goes to the
        // row, and a tie with the level goes to the level. A level crossing keeps the cell, so the
        // same floors are tested again at another height.
        if (tx > 0.0f && tx < ty)
            axis = tx < tz ? 0 : 2;
        else
        {
            if (ty <= 0.0f) return false;
            axis = ty < tz ? 1 : 2;
        }
        if (axis == 0)
        {
            c.x += sx;
            t = tx;
            tx += dtx;
        }
        else if (axis == 1)
        {
            c.y += sy;
            t = ty;
            ty += dty;
        }
        else
        {
            if (tz <= 0.0f) return false;
            t = tz;
            tz += dtz;
        }
        if (!IsInsideColumnRow(c.x, c.y)) return false;
        // t is measured from the walk's start p, not from the previous crossing.
        const SVec3 q = {p[0] + d[0] * t, p[1] + d[1] * t, p[2] + d[2] * t};
        const SPathCell& cell = PeekCell(c.x, c.y);
        const uint8_t floors[2] = {cell.m_uFloorA, cell.m_uFloorB};
        const uint8_t flags[2] = {cell.m_uFlagsA, cell.m_uFlagsB};
        for (int f = 0; f < 2; ++f)
        {
            // Level 255 means no floor, and a floor whose flags are 0 is skipped too.
            if (floors[f] == 255 || flags[f] == 0) continue;
            const float h = float(floors[f]) * kLevelHeight + m_fBaseHeight;
            // Six units is half a level. With base height 0, floor 10 lies at 120: a crossing at
            // 125 meets it, one at 127 does not. Floors less than 6 units from the walk's starting
            // height are passed over.
            if (std::fabs(h - q.z) <= 6.0f && std::fabs(h - p[2]) >= 6.0f && (flags[f] & kCellLoaded))
            {
                // The result is the point on the ray, not lowered or raised to the floor's exact
                // height.
                out = q;
                return true;
            }
        }
    }
    return false;
}
