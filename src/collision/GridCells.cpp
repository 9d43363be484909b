// The navigation grid's cell state and queries: the cached flag bits of each floor (open,
// cramped, door, blocked), the 20 Hz actor and look-ahead marks, snapping to walkable
// cells, move codes between cells and zone links, and the small area questions.
#include <cmath>

#include "collision/NavHooks.h"
#include "collision/PathGrid.h"
#include "entities/Entity.h"
#include "entities/EntityGrid.h"
#include "entities/World.h"

namespace
{
// Compared with a squared speed, which saves a square root; it corresponds to a speed of about
// 0.0007.
constexpr float kRestingSpeedSq = 5e-7f;

// The comparisons include equality, so boxes that share only a face, edge or corner count as
// touching.
bool BoxesTouch(const SBox& a, const SVec3& minimum, const SVec3& maximum)
{
    return a.m_vMin.x <= maximum.x && a.m_vMax.x >= minimum.x && a.m_vMin.y <= maximum.y &&
           a.m_vMax.y >= minimum.y && a.m_vMin.z <= maximum.z && a.m_vMax.z >= minimum.z;
}

float LengthSq(const SVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
} // namespace

uint8_t CPathGrid::ComputeCellFlags(int32_t x, int32_t y, int32_t level)
{
    SPathCell& cell = *WriteCell(x, y);
    const uint8_t floor = ChooseFloor(cell, level);
    uint8_t& flags = FlagsOfFloor(cell, level);
    // Only the four bits worked out below are cleared. The actor and look-ahead marks that Update
    // and MarkCircle set on the same byte are not in the mask and stay.
    flags &= uint8_t(~(kCellOpen | kCellCramped | kCellDoor | kCellBlocked));
    // One more than the grid's stamp, so a cell computed while that stamp is 0 stores 1. The cast
    // wraps 65536 to 0.
    cell.m_uStamp = uint16_t(m_uStamp + 1);

    bool door = false;
    // Blockers settle the result, so a door or blocked floor never also gets the open or cramped
    // bit. One door among several blockers is enough to make it kCellDoor.
    if (CountBlockers(cell, x, y, floor, door) != 0)
    {
        flags |= door ? kCellDoor : kCellBlocked;
        return flags;
    }

    int32_t open = 0, orthogonal = 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
        {
            // Neighbours off the grid are never counted. A corner cell has three neighbours and is
            // thus cramped at best, while a cell on a straight edge has five and can avoid the
            // cramped bit but never be open.
            if ((dx == 0 && dy == 0) || !IsInsideColumnRow(x + dx, y + dy)) continue;
            SPathCell& next = *ReadCell(x + dx, y + dy);
            if (next.m_uFlagsA == 0) continue;
            const int32_t g = ChooseFloor(next, level);
            // Floors must be less than two levels apart to connect: from level 10, a neighbour at
            // 11 counts and one at 12 does not.
            if (std::abs(g - int32_t(floor)) >= 2) continue;
            // Uses the neighbour's stored bits as they stand instead of asking GetCellFlags, so
            // this step requests no computation of the neighbour's flags.
            if (FlagsOfFloor(next, level) & (kCellDoor | kCellBlocked | kCellActor)) continue;
            ++open;
            if (dx == 0 || dy == 0) ++orthogonal;
        }
    if (open == 8) flags |= kCellOpen;
    // Five free neighbours, three of them orthogonal, are the least that avoids the cramped bit. A
    // cell beside a straight wall has exactly these and gets neither bit; a corridor one cell wide
    // leaves two and is cramped. Five made of four diagonals and one side are cramped too.
    if (!(open >= 5 && orthogonal > 2)) flags |= kCellCramped;
    return flags;
}

int32_t CPathGrid::CountBlockers(const SPathCell&, int32_t x, int32_t y, uint8_t floor, bool& door)
{
    // The set is a member reused by each call, so it must be emptied first. Afterwards it holds
    // just the entities that were counted as blockers.
    m_scratchSet.Reset();
    door = false;
    const SVec3 centre = CellCentre(x, y, floor);
    // A quarter cell comes off each side, so entities that only reach slightly into the cell are
    // not counted. With a cell size of 4 and a half size of 2, the box runs from -1 to 1 around
    // the centre.
    const float shrink = m_fCellSize * 0.25f;
    const SVec3 minimum = {centre.x - m_fHalfCellSize + shrink, centre.y - m_fHalfCellSize + shrink,
                           centre.z - 6.0f};
    const SVec3 maximum = {centre.x + m_fHalfCellSize - shrink, centre.y + m_fHalfCellSize - shrink,
                           centre.z + 60.0f};
    if (!GetEntityGrid()->QueryBox(minimum, maximum, m_scratchSet)) return 0;

    int32_t count = 0;
    INavWorld& world = GetNavWorld();
    // The set slots in ascending order, a word at a time.
    for (int32_t word = 0; word < SEntitySet::kBits / 32; ++word)
        for (uint32_t bits = m_scratchSet.m_auWords[word]; bits; bits &= bits - 1)
        {
            // For word 2 with bits 0x18 this gives slots 67 and 68. The loop condition keeps bits
            // nonzero, as the builtin needs. The loop walks a copy of the word, so clearing slots
            // in the set does not disturb it.
            const int32_t slot = word * 32 + __builtin_ctz(bits);
            CEntity* entity = GetWorld()->GetEntityByIndex(slot);
            INavWorld::EBlocker kind = INavWorld::kBlockerNone;
            // The entity's second box is tested here again, and only entities that pass go on to
            // ClassifyBlocker. An empty slot keeps kBlockerNone and is dropped from the set.
            if (entity && !entity->TestFlag(1) && BoxesTouch(entity->GetSecondBox(), minimum, maximum))
                kind = world.ClassifyBlocker(*entity, centre);
            if (kind == INavWorld::kBlockerNone)
            {
                m_scratchSet.Clear(slot);
                continue;
            }
            if (kind == INavWorld::kBlockerDoor) door = true;
            ++count;
        }
    return count;
}

void CPathGrid::Update(bool force)
{
    INavWorld& world = GetNavWorld();
    const float t = world.GetGameTime();
    m_fUpdateTime = t;
    // The stamp advances once per four seconds of game time: 10 s gives 2. Negative, huge or NaN
    // times become 0, because converting an out-of-range float to an integer is undefined. Time
    // and stamp are refreshed on every call, before the rate check below.
    m_uStamp = uint16_t(int32_t(t * 0.25f > 0.0f && t * 0.25f < 2.0e9f ? t * 0.25f : 0.0f));
    if (!force && t <= m_fNextUpdateTime) return;
    // Counted from the current time, not from the missed due time, so a long frame is followed by
    // one update and not a burst.
    m_fNextUpdateTime = t + 0.05f;

    SNavActor actors[kMarkedCount];
    int32_t n = world.GetActors(actors, kMarkedCount);
    // The count indexes both actors and m_apMarked, so it is held to their range.
    n = n < 0 ? 0 : n > kMarkedCount ? kMarkedCount : n;
    const bool singlePlayer = world.GetActivePlayerCount() < 2;
    // Slots from the end of the last update's marks on are empty and stay so unless an
    // actor fills them now.
    const int32_t end = n > m_iMarkedEnd ? n : m_iMarkedEnd;
    m_iMarkedEnd = n;
    for (int32_t i = 0; i < end; ++i)
    {
        if (SPathCell* marked = m_apMarked[i])
        {
            // The slot remembers the cell but not the floor, so the mark is taken off both.
            marked->m_uFlagsA &= uint8_t(~kCellActor);
            marked->m_uFlagsB &= uint8_t(~kCellActor);
            m_apMarked[i] = nullptr;
        }
        if (i >= n) continue;
        const SNavActor& actor = actors[i];
        // Only actors at rest mark their cell; a moving one just loses its earlier mark.
        if (LengthSq(actor.m_vVelocity) <= kRestingSpeedSq)
        {
            const SCellPos c = CellOf(actor.m_vOrigin);
            if (IsInside(c))
            {
                SPathCell* cell = ReadCell(c.x, c.y);
                if (GetCellFlags(cell, c.x, c.y, c.level) != 0)
                {
                    m_apMarked[i] = cell;
                    FlagsOfFloor(*cell, c.level) |= kCellActor;
                }
            }
        }
        SVec3 view;
        if (singlePlayer && !actor.m_bAiControlled && world.GetViewDirection(view))
        {
            // Flattened before it is normalised, so the circle's centre lies 40 units ahead along
            // the ground whatever the pitch.
            view.z = 0.0f;
            const float lengthSq = LengthSq(view);
            // Looking straight up or down leaves almost no horizontal length to divide by; the
            // earlier circle then stays in place.
            if (lengthSq >= 1e-10f)
            {
                const float inv = 1.0f / std::sqrt(lengthSq);
                const float old[4] = {m_vLookAhead.x, m_vLookAhead.y, m_vLookAhead.z, 110.0f};
                const float next[4] = {actor.m_vOrigin.x + 40.0f * view.x * inv,
                                       actor.m_vOrigin.y + 40.0f * view.y * inv, actor.m_vOrigin.z, 110.0f};
                // The old circle is erased first, since erasing it second would also remove the
                // new marks where the two overlap. m_vLookAhead keeps the centre for the next
                // erase.
                MarkCircle(old, false);
                MarkCircle(next, true);
                m_vLookAhead = {next[0], next[1], next[2]};
            }
        }
    }
}

void CPathGrid::MarkCircle(const float sphere[4], bool set)
{
    const float r = sphere[3];
    // Both corners of the bounding square must lie on the grid, otherwise nothing is marked or
    // erased.
    const SCellPos a = CellOf({sphere[0] - r, sphere[1] - r, sphere[2]});
    if (!IsInside(a)) return;
    const SCellPos b = CellOf({sphere[0] + r, sphere[1] + r, sphere[2]});
    if (!IsInsideColumnRow(b.x, b.y) || a.x >= b.x) return;
    const int32_t level = a.level + 1;
    if (level >= 255) return;
    for (int32_t x = a.x; x < b.x; ++x)
        for (int32_t y = a.y; y < b.y; ++y)
        {
            const SVec3 c = CellCentre(x, y, 0);
            const float dx = c.x - sphere[0], dy = c.y - sphere[1];
            // Only the distance in the plane to the cell's centre counts, which is why level 0
            // serves above. For a radius of 110, a centre at offset (66, 88) is exactly 110 away
            // and stays out.
            if (!(dx * dx + dy * dy < r * r)) continue;
            SPathCell& cell = *ReadCell(x, y);
            if (!(cell.m_uFlagsA & kCellLoaded)) continue;
            uint8_t& flags = FlagsOfFloor(cell, level);
            flags = set ? uint8_t(flags | kCellLookAhead) : uint8_t(flags & ~kCellLookAhead);
        }
}

bool CPathGrid::FindWalkableCell(const SVec3& position, SCellPos& out, bool strict)
{
    // Strict also refuses cells where an actor rests. Door cells are accepted either way.
    const uint8_t blocking = strict ? uint8_t(kCellBlocked | kCellActor) : uint8_t(kCellBlocked);
    const SCellPos p = CellOf(position);
    if (!IsInside(p)) return false;
    auto usable = [&](int32_t x, int32_t y)
    {
        if (!IsInsideColumnRow(x, y)) return false;
        SPathCell* cell = ReadCell(x, y);
        if (cell->m_uFlagsA == 0) return false;
        if (GetCellFlags(cell, x, y, p.level) & blocking) return false;
        // Reports the level of the floor chosen in that cell, which can differ from the level of
        // the position. The output is written only on success.
        out = {x, y, ChooseFloor(*ReadCell(x, y), p.level)};
        return true;
    };
    if (usable(p.x, p.y)) return true;

    const SVec3 centre = CellCentre(p.x, p.y, 0);
    const float q = m_fCellSize * 0.25f;
    // Leans to the side the position is on once it is over a quarter cell off centre. With size 4,
    // an offset of 1.5 in x tries the next column, and 0.5 stays.
    const int32_t tx = position.x - centre.x > q ? p.x + 1 : centre.x - position.x > q ? p.x - 1 : p.x;
    const int32_t ty = position.y - centre.y > q ? p.y + 1 : centre.y - position.y > q ? p.y - 1 : p.y;
    if (usable(tx, ty)) return true;

    // The first usable offset wins, so the order of the table decides which cell is found.
    for (const SOffset& o : m_aOffsets)
        if (usable(p.x + o.m_iDx, p.y + o.m_iDy)) return true;
    return false;
}

uint8_t CPathGrid::ComputeMoveCode(uint8_t x1, uint8_t y1, uint8_t l1, uint8_t x2, uint8_t y2, uint8_t l2,
                                   const uint32_t* entity)
{
    if (x1 >= m_uWidth || y1 >= m_uHeight || l1 >= 255) return kMoveFree;
    // A source off the grid only skips the link test; the destination's flags still decide.
    if (x2 < m_uWidth && y2 < m_uHeight && l2 < 255)
    {
        const SPathCell& source = *ReadCell(x2, y2);
        if (source.m_uLink != 0)
        {
            const SPathLink& link = GetLink(source.m_uLink);
            if (link.m_uDestColumn == x1 && link.m_uDestRow == y1 && link.m_uDestLevel == l1)
            {
                // Team 28 needs no actor lookup. For another team the entity must resolve to an
                // actor of that team; otherwise the link is ignored and the cell's own flags
                // decide.
                if (link.m_uTeam == 28) return link.m_uCode;
                SNavActor actor;
                if (entity && *entity && GetNavWorld().GetActor(*entity, actor) &&
                    actor.m_iTeam == link.m_uTeam)
                    return link.m_uCode;
            }
        }
    }
    const uint8_t f = GetCellFlags(ReadCell(x1, y1), x1, y1, l1);
    // The order sets the priority: a door cell with an actor in it still gives kMoveDoor.
    if (f & kCellDoor) return kMoveDoor;
    if (f & (kCellBlocked | kCellActor)) return kMoveBlocked;
    return (f & kCellCramped) ? kMoveCramped : kMoveFree;
}

bool CPathGrid::SnapToGrid(const SVec3& position, SVec3& out, uint8_t, bool strict)
{
    SCellPos c;
    if (!FindWalkableCell(position, c, strict)) return false;
    out = CellCentre(c.x, c.y, c.level);
    return true;
}

bool CPathGrid::FindCellTypeNear(const SVec3& position, uint32_t typeMask, int32_t radius)
{
    for (int32_t dx = -radius; dx <= radius; ++dx)
        for (int32_t dy = -radius; dy <= radius; ++dy)
        {
            const SVec3 p = {position.x + float(dx) * m_fCellSize, position.y + float(dy) * m_fCellSize,
                             position.z};
            if (!IsWalkable(p)) continue;
            const SCellPos c = CellOf(p);
            // Every bit of the mask must be present in the cell's type, so a mask of 0 accepts the
            // first walkable cell.
            if ((ReadCell(c.x, c.y)->m_uType & typeMask) == typeMask) return true;
        }
    return false;
}

float CPathGrid::WalkableFraction(const SVec3& position, float radius)
{
    const SCellPos p = CellOf(position);
    if (!IsInside(p) || !(m_fCellSize > 0.0f)) return 0.0f;
    float rf = radius / m_fCellSize;
    // The radius is cut to whole cells: 10 with a size of 4 gives 2, a square of 25 cells. The cap
    // of 300 bounds the loops and the conversion.
    const int32_t r = rf > 300.0f ? 300 : rf < 0.0f ? 0 : int32_t(rf);
    int32_t open = 0, total = 0;
    for (int32_t x = p.x - r; x <= p.x + r; ++x)
        for (int32_t y = p.y - r; y <= p.y + r; ++y)
        {
            // Cells off the grid count in the total but never as open, so near a border the
            // fraction drops: a corner cell with r = 1 reaches at most 4/9.
            ++total;
            if (!IsInsideColumnRow(x, y)) continue;
            SPathCell* cell = ReadCell(x, y);
            if (cell->m_uFlagsA != 0 && !(GetCellFlags(cell, x, y, p.level) & kCellBlocked)) ++open;
        }
    return total < 1 ? 0.0f : float(open) / float(total);
}

uint8_t CPathGrid::GetCellAt(const SVec3& position)
{
    const SCellPos c = CellOf(position);
    return ComputeMoveCode(uint8_t(c.x), uint8_t(c.y), uint8_t(c.level), 0, 0, 0, nullptr);
}

uint8_t CPathGrid::CanWalkStraight(const SVec3& destination, const SVec3& source, const uint32_t* entity)
{
    // Only the destination cell and a link from the source cell are looked at, not the cells
    // between them.
    const SCellPos d = CellOf(destination), s = CellOf(source);
    return ComputeMoveCode(uint8_t(d.x), uint8_t(d.y), uint8_t(d.level), uint8_t(s.x), uint8_t(s.y),
                           uint8_t(s.level), entity);
}

bool CPathGrid::IsWalkable(const SVec3& position)
{
    const SCellPos c = CellOf(position);
    if (!IsInside(c)) return false;
    SPathCell* cell = ReadCell(c.x, c.y);
    return cell->m_uFlagsA != 0 && !(GetCellFlags(cell, c.x, c.y, c.level) & kCellBlocked);
}

SVec3& CPathGrid::ClampToWalkable(SVec3& out, const SVec3& position)
{
    SVec3 p = position;
    auto limit = [](float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; };
    p.x = limit(p.x, m_fCentreX, m_fCentreX + float(m_uWidth) * m_fCellSize);
    p.y = limit(p.y, m_fCentreY, m_fCentreY + float(m_uHeight) * m_fCellSize);
    p.z = limit(p.z, m_fBaseHeight, m_fBaseHeight + 3060.0f);
    SCellPos c = CellOf(p);
    // The upper limits lie one cell past the last: keep the result on the grid.
    if (c.x > m_uWidth - 1) c.x = m_uWidth - 1;
    if (c.y > m_uHeight - 1) c.y = m_uHeight - 1;
    // Tested after the upper limit, so a grid of width 0, which gives -1 there, ends at 0; the
    // check below then keeps ReadCell from being called.
    if (c.x < 0) c.x = 0;
    if (c.y < 0) c.y = 0;
    if (IsInsideColumnRow(c.x, c.y))
    {
        const SPathCell& cell = *ReadCell(c.x, c.y);
        if (cell.m_uFlagsA != 0) c.level = ChooseFloor(cell, c.level);
    }
    out = CellCentre(c.x, c.y, c.level);
    return out;
}
