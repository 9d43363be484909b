// The collision service: area narrowing through the entity grid, and traces of rays and
// entity bodies against the world entity's hull and the entities of a set.
#include "collision/Collide.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "collision/CollideHull.h"
#include "collision/pelox/VecOps.h"
#include "entities/Entity.h"
#include "entities/EntityGrid.h"
#include "entities/World.h"

using Gap::Math::igMatrix44f;
using Pelox::Add;
using Pelox::Dot;
using Pelox::Scale;
using Pelox::Sub;

namespace
{
// Compared with squared lengths in Normalised and the box test, where it stands for a length of
// 0.0001, but with the plain length of the sweep in BuildSweepRecord.
constexpr float kMinMotion = 1e-8f;

// Limits are inclusive, so two boxes that share only a face, an edge or a corner overlap.
bool BoxesOverlap(const SBox& a, const SVec3& minimum, const SVec3& maximum)
{
    return a.m_vMin.x <= maximum.x && a.m_vMax.x >= minimum.x && a.m_vMin.y <= maximum.y &&
           a.m_vMax.y >= minimum.y && a.m_vMin.z <= maximum.z && a.m_vMax.z >= minimum.z;
}

bool BoxInside(const SBox& a, const SVec3& minimum, const SVec3& maximum)
{
    return a.m_vMin.x >= minimum.x && a.m_vMax.x <= maximum.x && a.m_vMin.y >= minimum.y &&
           a.m_vMax.y <= maximum.y && a.m_vMin.z >= minimum.z && a.m_vMax.z <= maximum.z;
}

// Candidates = set & the grid's entities of the box; false (set emptied) when none.
bool GridCandidates(const SVec3& minimum, const SVec3& maximum, SEntitySet& set)
{
    // Starts empty, since the intersection below relies on holding just the entities the grid
    // query reports.
    SEntitySet cells = {};
    if (!GetEntityGrid()->QueryBox(minimum, maximum, cells))
    {
        set.Reset();
        return false;
    }
    bool any = false;
    for (int w = 0; w < 8; ++w)
    {
        set.m_auWords[w] &= cells.m_auWords[w];
        any |= set.m_auWords[w] != 0;
    }
    return any;
}

// Calls fn(slot) for each slot of the set in ascending order; fn may clear bits.
template <class F> void ForEachSlot(const SEntitySet& set, F fn)
{
    // Eight words of 32 bits cover slots 0 to 255; bit 3 of word 1 is slot 35.
    for (int w = 0; w < 8; ++w)
    {
        // Works on a copy of the word, so fn can clear the slot it was given without disturbing
        // the walk. Clearing a later slot of the same word does not skip it, while one in a later
        // word is skipped.
        uint32_t bits = set.m_auWords[w];
        while (bits)
        {
            const int bit = __builtin_ctz(bits);
            bits &= bits - 1;
            fn(w * 32 + bit);
        }
    }
}

float LengthSquared(const SVec3& v)
{
    return Dot(v, v);
}

// Vectors of length 0.0001 or less give the fallback, which is returned as it is and so must
// already have unit length.
SVec3 Normalised(const SVec3& v, const SVec3& fallback)
{
    const float l2 = LengthSquared(v);
    if (l2 <= kMinMotion) return fallback;
    return Scale(v, 1.0f / std::sqrt(l2));
}

// A fraction of 1 means the whole motion is free; left at the zero of the memset, an untouched
// record would read as a contact at the start.
void ClearHit(SHullHit& hit)
{
    std::memset(&hit, 0, sizeof(hit));
    hit.m_hit.m_fFraction = 1.0f;
}

// Runs a hull trace into the shape's hit record, keeping its stop-flag mask when missed.
bool HullTrace(ICollideHull* hull, SCollideShape& into, const SVec3& start, const SVec3& motion,
               const SVec3& extents, const SCollideShape& masks, const igMatrix44f& placement)
{
    if (!hull) return false;
    // BuildShape put the entity's stop mask here, and ClearHit would wipe it, so it is carried
    // across the reset.
    const uint32_t flags = into.m_hit.m_hit.m_uTriangleFlags;
    ClearHit(into.m_hit);
    into.m_hit.m_hit.m_uTriangleFlags = flags;
    return hull->Trace(start, motion, extents, masks.m_uIncludeMask, masks.m_uExcludeMask,
                       masks.m_bFrontFaces, masks.m_bBackFaces, into.m_hit, placement);
}

// Like HullTrace, but sweeps a box given in the space of its own frame instead of extents around a
// start point. Trace also calls it with the roles swapped, the mover's hull being hit by the
// entity's box.
bool HullBoxTrace(ICollideHull* hull, SCollideShape& into, const SVec3& motion, const SBox& box,
                  const SCollideShape& masks, const igMatrix44f& hullPlacement, const igMatrix44f& frame)
{
    if (!hull) return false;
    const uint32_t flags = into.m_hit.m_hit.m_uTriangleFlags;
    ClearHit(into.m_hit);
    into.m_hit.m_hit.m_uTriangleFlags = flags;
    return hull->TraceTransformed(motion, box.m_vMin, box.m_vMax, masks.m_uIncludeMask, masks.m_uExcludeMask,
                                  masks.m_bFrontFaces, masks.m_bBackFaces, into.m_hit, &hullPlacement,
                                  &frame);
}

// The cylinder and round tests: the upright body sweep, its contact into the shape.
bool BodyTest(SCollideSweep& sweep, SCollideShape& shape, bool round)
{
    // The larger horizontal half extent becomes the radius: half extents 12, 16, 36 make an
    // upright body of radius 16 and half height 36.
    const float radius = std::max(shape.m_vHalfExtents.x, shape.m_vHalfExtents.y);
    const float halfHeight = shape.m_vHalfExtents.z;
    if (radius <= 0.0f || halfHeight <= 0.0f) return false;
    // A fresh copy of the moving body: the sweep functions write their results into it.
    Pelox::SBodySweep body = sweep.m_body;
    body.m_vCenter = shape.m_vCenter;
    body.m_fTargetRadius = radius;
    body.m_fTargetHalfHeight = halfHeight;
    body.m_vMotion = sweep.m_vSkinMotion;
    // Ellipsoids are used only when both bodies have nearly the same proportions. Target 16 by 36
    // against mover 16 by 36 gives ratios 1 and 1, so ellipsoids; against mover 12 by 36 it gives
    // 1.33 and 1, so cylinders. The checks for zero come first because they guard the divisions; a
    // mover without extents therefore takes the cylinder test.
    const bool ellipsoids = round && body.m_fRadius > 0.0f && body.m_fHalfHeight > 0.0f &&
                            std::fabs(radius / body.m_fRadius - halfHeight / body.m_fHalfHeight) < 0.09f;
    if (ellipsoids)
    {
        Pelox::SweptEllipsoidEllipsoid(body);
        // Bodies that already overlap may part: reporting a contact here would hold them together.
        if (body.m_bStartedInside && body.m_bMovingAway) return false;
    }
    else
        Pelox::SweptCylinderCylinder(body);
    if (!body.m_bHit && !body.m_bStartedInside && !body.m_bInsideThroughout) return false;
    SCollisionHit& hit = shape.m_hit.m_hit;
    // A body that started inside can have its entry before the start of the motion; that counts as
    // a contact at fraction 0.
    hit.m_fFraction = std::max(body.m_fEntry, 0.0f);
    hit.m_vNormal = body.m_vNormal;
    hit.m_vPoint = Scale(Add(body.m_vContactPoint1, body.m_vContactPoint2), 0.5f);
    // The triangle flags are not written here, so the record keeps the entity's stop mask from
    // BuildShape.
    hit.m_uSurface = 0;
    return true;
}

// The unit cube placed on the entity's box: its transform scaled by the half extents and
// moved to its centre.
bool BoxTest(SCollideSweep& sweep, SCollideShape& shape)
{
    // Rows 0 to 2 hold the box's axes and row 3 its position. Each axis row is multiplied by its
    // own half extent, so with half extents 10, 20, 5 a unit-length first axis becomes 10 long;
    // the position is then replaced by the centre.
    igMatrix44f placement = shape.m_transform;
    const float scale[3] = {shape.m_vHalfExtents.x, shape.m_vHalfExtents.y, shape.m_vHalfExtents.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            placement.m[r][c] *= scale[r];
    placement.setTranslation({shape.m_vCenter.x, shape.m_vCenter.y, shape.m_vCenter.z});
    // A box is solid: the trace's own face choice applies, its stop masks do not.
    SCollideShape masks = sweep.m_moving;
    // Changed on a copy, because the masks in the sweep's moving shape are still needed for the
    // entities tested after this one.
    masks.m_uIncludeMask = masks.m_uExcludeMask = 0;
    return HullTrace(GetUnitBoxHull(), shape, sweep.m_vStart, sweep.m_vSkinMotion, sweep.m_vExtents, masks,
                     placement);
}

// Keeps the entities of the set whose collision box passes the test; their count.
template <class Keep> int32_t KeepByCollisionBox(SEntitySet& set, Keep keep)
{
    int32_t count = 0;
    IWorld* world = GetWorld();
    ForEachSlot(set,
                [&](int slot)
                {
                    // A slot without an entity, or an entity without collision bounds, is dropped
                    // like one that fails the test, so the count equals the slots left in the set.
                    CEntity* entity = world->GetEntityByIndex(slot);
                    const SBox* box = entity ? entity->GetCollisionBounds() : nullptr;
                    if (box && keep(*box))
                        ++count;
                    else
                        set.Clear(slot);
                });
    return count;
}

uint32_t WorldEntityHandle()
{
    uint32_t handle = 0;
    return GetWorld()->GetWorldEntityHandle(handle);
}
} // namespace

// Bit layout of the trace masks: kFlagStopWalk is bit 0, the flags after it up to
// kFlagStopProjectile follow in order, and kFlagCameraCollide is bit 8 (256). Other flags give 0.
// StopMaskOfFlags must use the same layout, or include and exclude masks would select the wrong
// surfaces.
uint32_t CollisionMaskOfFlag(int32_t flag)
{
    if (flag >= kFlagStopWalk && flag <= kFlagStopProjectile) return 1u << (flag - kFlagStopWalk);
    if (flag == kFlagCameraCollide) return 1u << 8;
    return 0;
}

uint32_t StopMaskOfFlags(const SEntityFlags& flags)
{
    // Moves the run of stop flags down to bit 0 in one step, which works only while they lie
    // together in the first flag word.
    uint32_t mask = (flags.m_auWords[0] >> kFlagStopWalk) & 0xFFu;
    if (flags.Test(kFlagCameraCollide)) mask |= 1u << 8;
    return mask;
}

// Coarse step only: entities are kept by the grid's answer without looking at their own boxes, so
// some may lie outside the given box.
bool CCollide::EntitiesInGridBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set)
{
    return GridCandidates(minimum, maximum, set);
}

// With overlap an entity stays when its collision box touches the given one, without it only when
// it lies entirely inside. The set is narrowed in place and the number left is returned.
int32_t CCollide::EntitiesInBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set, bool overlap)
{
    if (!GridCandidates(minimum, maximum, set)) return 0;
    return KeepByCollisionBox(
        set, [&](const SBox& box)
        { return overlap ? BoxesOverlap(box, minimum, maximum) : BoxInside(box, minimum, maximum); });
}

int32_t CCollide::EntitiesInSphere(const SVec3& center, float radius, SEntitySet& set, bool touch)
{
    // Radii below 1 are raised to 1, so a zero or negative radius still searches a small volume.
    const float r = std::max(radius, 1.0f);
    const SVec3 minimum = {center.x - r, center.y - r, center.z - r};
    const SVec3 maximum = {center.x + r, center.y + r, center.z + r};
    if (!GridCandidates(minimum, maximum, set)) return 0;
    return KeepByCollisionBox(set,
                              [&](const SBox& box)
                              {
                                  // Touching is judged against the cube around the sphere. With
                                  // radius 10 about the origin, a box whose nearest corner is at
                                  // (9, 9, 0) is kept, though that corner is 12.7 away.
                                  if (touch) return BoxesOverlap(box, minimum, maximum);
                                  for (int corner = 0; corner < 8; ++corner)
                                  {
                                      // The three bits of the number pick the maximum or minimum
                                      // per axis: corner 5 (binary 101) is maximum x, minimum y,
                                      // maximum z. A sphere is convex, so eight corners inside
                                      // mean the whole box is inside.
                                      const SVec3 p = {(corner & 1) ? box.m_vMax.x : box.m_vMin.x,
                                                       (corner & 2) ? box.m_vMax.y : box.m_vMin.y,
                                                       (corner & 4) ? box.m_vMax.z : box.m_vMin.z};
                                      if (LengthSquared(Sub(p, center)) > r * r) return false;
                                  }
                                  return true;
                              });
}

// Gathers what the tests need to know of an entity. False means it has no usable body; the kind is
// then round and the hull null. For a null entity the extents, centre and transform are left as
// they were.
bool CCollide::BuildShape(SCollideShape& shape, CEntity* entity)
{
    shape.m_pEntity = entity;
    shape.m_pHull = nullptr;
    ClearHit(shape.m_hit);
    if (!entity)
    {
        shape.m_iBodyKind = kBodyRound;
        return false;
    }
    entity->GetHalfExtents(shape.m_vHalfExtents);
    entity->GetCenter(shape.m_vCenter);
    shape.m_vOrigin = entity->GetOrigin();
    shape.m_iBodyKind = entity->GetBodyKind();
    shape.m_pHull = entity->GetCollisionHull();
    // Must come after ClearHit, which zeroes this field. It lets hits found without triangles
    // still report what the entity stops.
    shape.m_hit.m_hit.m_uTriangleFlags = StopMaskOfFlags(entity->GetFlags());
    if (shape.m_iBodyKind == kBodyNone || shape.m_iBodyKind > kBodyBox || shape.m_iBodyKind < 0)
    {
        shape.m_iBodyKind = kBodyRound;
        shape.m_pHull = nullptr;
        return false;
    }
    if (shape.m_pHull)
        entity->GetCollisionTransform(shape.m_transform);
    else
    {
        shape.m_transform.makeIdentity();
        // A hull kind without a hull becomes a cylinder, so code that sees a hull kind afterwards
        // can count on a hull pointer.
        if (shape.m_iBodyKind == kBodyHull || shape.m_iBodyKind == kBodyHullRound)
            shape.m_iBodyKind = kBodyCylinder;
        // BoxTest turns its cube by this transform, so a box needs it even without a hull.
        if (shape.m_iBodyKind == kBodyBox) entity->GetCollisionTransform(shape.m_transform);
    }
    return true;
}

void CCollide::BuildSweepRecord(SCollideSweep& sweep, CEntity* source, const SVec3& start, const SVec3& end,
                                const SVec3& extents, SEntitySet& set)
{
    sweep.m_fBestFraction = 1.0f;
    sweep.m_uBestEntity = 0;
    sweep.m_pSet = &set;
    sweep.m_vOffset = {0.0f, 0.0f, 0.0f};
    std::memset(&sweep.m_body, 0, sizeof(sweep.m_body));
    // Marks a sweep that cannot run: the set is emptied and the best fraction becomes 0, which
    // SweepEntities and Trace check before doing anything else.
    auto stop = [&]()
    {
        set.Reset();
        sweep.m_vSkinMotion = sweep.m_vDelta = {0.0f, 0.0f, 0.0f};
        sweep.m_fLength = 0.0f;
        sweep.m_fBestFraction = 0.0f;
    };
    sweep.m_vExtents = extents;
    sweep.m_vStart = start;
    if (source)
    {
        if (!BuildShape(sweep.m_moving, source)) return stop();
        const int32_t kind = sweep.m_moving.m_iBodyKind;
        if (kind == kBodyHull || kind == kBodyHullRound)
        {
            // The sweep may start away from where the entity stands, so its hull is shifted there.
            // With the centre at (100, 0, 50) and the start at (100, 0, 60), the offset (0, 0, 10)
            // is added to the translation row.
            sweep.m_vOffset = Sub(start, sweep.m_moving.m_vCenter);
            float* t = sweep.m_moving.m_transform.m[3];
            t[0] += sweep.m_vOffset.x;
            t[1] += sweep.m_vOffset.y;
            t[2] += sweep.m_vOffset.z;
        }
    }
    else
    {
        // The false result is expected here: without a source the sweep is a round body with the
        // caller's extents, or a ray when those are zero.
        BuildShape(sweep.m_moving, nullptr);
    }
    sweep.m_vDelta = Sub(end, start);
    sweep.m_fLength = std::sqrt(LengthSquared(sweep.m_vDelta));
    // Also protects the divisions by this length, just below and in RecordHit.
    if (sweep.m_fLength <= kMinMotion) return stop();
    // The tests run 1 unit past the end so that surfaces just beyond it are found; a motion of 99
    // is tested as 100. RecordHit takes the unit off again.
    sweep.m_vSkinMotion = Scale(sweep.m_vDelta, (sweep.m_fLength + 1.0f) / sweep.m_fLength);
    sweep.m_body.m_vPosition = start;
    sweep.m_body.m_fRadius = std::max(extents.x, extents.y);
    sweep.m_body.m_fHalfHeight = extents.z;
    sweep.m_body.m_vMotion = sweep.m_vSkinMotion;
}

int32_t CCollide::NarrowToSweptBox(const SVec3& minimum, const SVec3& maximum, SEntitySet& set,
                                   const SVec3& motion)
{
    // Grows the box only on the side it moves towards, then by 1 unit all round: x from 0 to 10
    // with a motion of -5 becomes -6 to 11.
    SVec3 lo = minimum, hi = maximum;
    const float m[3] = {motion.x, motion.y, motion.z};
    float* l[3] = {&lo.x, &lo.y, &lo.z};
    float* h[3] = {&hi.x, &hi.y, &hi.z};
    for (int a = 0; a < 3; ++a)
    {
        if (m[a] > 0.0f)
            *h[a] += m[a];
        else
            *l[a] += m[a];
        *l[a] -= 1.0f;
        *h[a] += 1.0f;
    }
    return GetCollide()->EntitiesInBox(lo, hi, set, true);
}

void CCollide::RecordHit(SCollideSweep& sweep, SCollideShape& shape, ICollisions* hits, bool awayFromContact)
{
    const uint32_t handle = shape.m_pEntity ? shape.m_pEntity->GetHandle() : 0;
    SCollisionHit* record = hits ? hits->AddHit(handle) : nullptr;
    // Leaves before the best fraction and entity are updated, so Trace's result comes from
    // recorded hits only.
    if (!record) return;
    const SCollisionHit& found = shape.m_hit.m_hit;
    const float d = std::sqrt(LengthSquared(Scale(sweep.m_vSkinMotion, found.m_fFraction)));
    // Turns a fraction of the lengthened motion into one of the real motion, stopping 1 unit and a
    // further 0.5 percent short of the contact. For length 99 and a found fraction of 0.5, d is 50
    // and the result is 49 * 0.995 / 99, about 0.492. A contact nearer than 1 unit gives 0, no
    // movement at all.
    const float fraction = d >= 1.0f ? (d - 1.0f) * 0.995f / sweep.m_fLength : 0.0f;
    const SVec3 position = Add(sweep.m_vStart, Scale(sweep.m_vDelta, fraction));
    const SVec3 normal = Normalised(found.m_vNormal, {1.0f, 0.0f, 0.0f});
    // For a swapped test, where the mover's hull was hit by the entity, the direction runs from
    // the entity's centre to the contact instead.
    const SVec3 away = awayFromContact ? Sub(position, found.m_vPoint) : Sub(found.m_vPoint, shape.m_vCenter);
    // Strictly smaller, so on a tie the earlier record wins: the world first, then the lower slot.
    if (fraction < sweep.m_fBestFraction)
    {
        sweep.m_fBestFraction = fraction;
        sweep.m_uBestEntity = handle;
    }
    record->m_vPoint = found.m_vPoint;
    record->m_uEntity = handle;
    record->m_vAway = Normalised(away, normal);
    record->m_uTriangleFlags = found.m_uTriangleFlags;
    record->m_vNormal = normal;
    record->m_uSurface = found.m_uSurface;
    record->m_vPosition = position;
    record->m_fFraction = fraction;
}

// Narrows the set to entities whose collision boxes overlap the box of the whole motion. No exact
// contact is computed, and the source is not removed from the set.
void CCollide::SweepEntities(const SVec3& start, const SVec3& end, const SVec3& extents, SEntitySet& set,
                             CEntity* source)
{
    SCollideSweep sweep;
    BuildSweepRecord(sweep, source, start, end, extents, set);
    if (sweep.m_fBestFraction == 0.0f) return;
    SVec3 minimum = Sub(start, extents), maximum = Add(start, extents);
    const int32_t kind = source ? sweep.m_moving.m_iBodyKind : kBodyRound;
    if (source && (kind == kBodyHull || kind == kBodyHullRound))
        if (const SBox* box = source->GetCollisionBounds())
        {
            // Hull bodies use their real bounds, shifted to the sweep's start, because the extents
            // passed in need not enclose them.
            minimum = Add(box->m_vMin, sweep.m_vOffset);
            maximum = Add(box->m_vMax, sweep.m_vOffset);
        }
    NarrowToSweptBox(minimum, maximum, set, sweep.m_vSkinMotion);
}

// Sweeps the source, or a plain body of the given extents, from start to end. The result, also
// written to out, is the handle of the nearest recorded hit, or 0. The set goes in as the
// candidates and comes back with those that were hit, plus the few left untested.
uint32_t& CCollide::Trace(uint32_t& out, const SVec3& start, const SVec3& end, const SVec3& extents,
                          uint32_t includeMask, uint32_t excludeMask, bool frontFaces, bool backFaces,
                          SEntitySet& set, ICollisions* hits, bool worldAlways, bool stopAtWorld,
                          CEntity* source)
{
    out = 0;
    SCollideSweep sweep;
    BuildSweepRecord(sweep, source, start, end, extents, set);
    if (sweep.m_fBestFraction == 0.0f) return out;
    SCollideShape& moving = sweep.m_moving;
    moving.m_uIncludeMask = includeMask;
    moving.m_uExcludeMask = excludeMask;
    moving.m_bFrontFaces = frontFaces;
    moving.m_bBackFaces = backFaces;
    const int32_t movingKind = source ? moving.m_iBodyKind : kBodyRound;
    IWorld* world = GetWorld();

    // The zone's static geometry first.
    const uint32_t worldHandle = world->IsValid(WorldEntityHandle()) ? WorldEntityHandle() : 0;
    // The slot is the handle's index part; -1 matches no slot in the loop below.
    const int32_t worldSlot = worldHandle ? static_cast<int32_t>(worldHandle & CWorld::kIndexMask) : -1;
    const bool worldInSet = worldSlot >= 0 && set.Test(worldSlot);
    bool worldHit = false;
    if (worldHandle && (worldAlways || worldInSet))
    {
        SCollideShape shape = {};
        // The world counts only through its hull, and BuildShape reports a hull kind that lacks
        // one as a cylinder.
        if (BuildShape(shape, world->GetEntity(worldHandle)) && shape.m_iBodyKind != kBodyCylinder)
        {
            bool contact;
            if (movingKind == kBodyHull)
                contact = HullBoxTrace(shape.m_pHull, shape, sweep.m_vSkinMotion, source->GetLocalBounds(),
                                       moving, shape.m_transform, moving.m_transform);
            else
                contact = HullTrace(shape.m_pHull, shape, sweep.m_vStart, sweep.m_vSkinMotion,
                                    sweep.m_vExtents, moving, shape.m_transform);
            if (contact)
            {
                RecordHit(sweep, shape, hits, true);
                worldHit = true;
            }
        }
    }

    // After a world hit the search box covers just the free part of the motion, dropping entities
    // behind the wall. This shortens the choice of candidates only; the tests below still sweep
    // the full motion.
    const SVec3 motion =
        stopAtWorld ? Scale(sweep.m_vSkinMotion, sweep.m_fBestFraction) : sweep.m_vSkinMotion;
    SVec3 minimum = Sub(start, extents), maximum = Add(start, extents);
    if (source && (movingKind == kBodyHull || movingKind == kBodyHullRound))
        if (const SBox* box = source->GetCollisionBounds())
        {
            minimum = Add(box->m_vMin, sweep.m_vOffset);
            maximum = Add(box->m_vMax, sweep.m_vOffset);
        }
    const int32_t left = NarrowToSweptBox(minimum, maximum, set, motion);
    if (left > 0)
    {
        // Moving the entity backwards against a resting mover is the same relative motion, so
        // swapped tests yield fractions that RecordHit can use unchanged.
        const SVec3 backMotion = Scale(sweep.m_vSkinMotion, -1.0f);
        ForEachSlot(set,
                    [&](int slot)
                    {
                        CEntity* entity = world->GetEntityByIndex(slot);
                        // The world was tested above, and a body never collides with itself.
                        if (slot == worldSlot || (source && entity == source))
                        {
                            set.Clear(slot);
                            return;
                        }
                        SCollideShape shape = {};
                        if (!BuildShape(shape, entity))
                        {
                            set.Clear(slot);
                            return;
                        }
                        const int32_t k = shape.m_iBodyKind;
                        const bool hullBody = k == kBodyHull || k == kBodyHullRound;
                        bool contact = false;
                        bool awayFromContact = true;
                        if (movingKind == kBodyBox) return; // moving boxes test nothing; the candidate stays
                        // An upright mover lets the target's kind choose the test: round may use
                        // ellipsoids, cylinder does not, hulls are traced and boxes use the unit
                        // cube.
                        if (movingKind == kBodyCylinder || movingKind == kBodyRound)
                        {
                            if (k == kBodyRound)
                                contact = BodyTest(sweep, shape, true);
                            else if (hullBody)
                                contact = HullTrace(shape.m_pHull, shape, sweep.m_vStart, sweep.m_vSkinMotion,
                                                    sweep.m_vExtents, moving, shape.m_transform);
                            else if (k == kBodyCylinder)
                                contact = BodyTest(sweep, shape, false);
                            else
                            {
                                if (LengthSquared(shape.m_vHalfExtents) <= kMinMotion)
                                    return; // left untested
                                contact = BoxTest(sweep, shape);
                            }
                        }
                        else if (movingKind == kBodyHullRound && hullBody)
                            contact = HullTrace(shape.m_pHull, shape, sweep.m_vStart, sweep.m_vSkinMotion,
                                                sweep.m_vExtents, moving, shape.m_transform);
                        else if (movingKind == kBodyHull && hullBody)
                        {
                            // The larger body supplies the hull and the smaller one the box. A
                            // mover of 16, 16, 36 (squared sum 1808) against an entity of 20, 20,
                            // 20 (1200) takes the swapped branch; equal sizes use the entity's
                            // hull.
                            if (LengthSquared(sweep.m_vExtents) <= LengthSquared(shape.m_vHalfExtents))
                                contact = HullBoxTrace(shape.m_pHull, shape, sweep.m_vSkinMotion,
                                                       source->GetLocalBounds(), moving, shape.m_transform,
                                                       moving.m_transform);
                            else
                            {
                                // The hit still goes into the entity's shape, so RecordHit files
                                // it under the entity's handle although the mover's hull was
                                // traced.
                                contact =
                                    HullBoxTrace(moving.m_pHull, shape, backMotion, entity->GetLocalBounds(),
                                                 moving, moving.m_transform, shape.m_transform);
                                awayFromContact = false;
                            }
                        }
                        else
                        {
                            // The moving hull against the entity seen from the moving body.
                            contact = HullTrace(moving.m_pHull, shape, shape.m_vCenter, backMotion,
                                                shape.m_vHalfExtents, moving, moving.m_transform);
                            awayFromContact = false;
                        }
                        if (contact)
                            RecordHit(sweep, shape, hits, awayFromContact);
                        else
                            set.Clear(slot);
                    });
    }
    // The loop or the narrowing may have dropped the world's slot, so a world hit is put back
    // here, but only if the caller had the world in the set.
    if (worldHit && worldInSet) set.Set(worldSlot);
    out = sweep.m_uBestEntity;
    return out;
}

ICollide* GetCollide()
{
    // Created on the first call and owned here; callers must not delete it.
    static CCollide s_collide;
    return &s_collide;
}

// Gives the entity back when it is of the "projectileent" class, otherwise null, also for a null
// entity.
CEntity* CollideAsTypedEntity(CEntity* entity)
{
    if (!entity) return nullptr;
    IEntityFactory* factory = FindEntityFactory("projectileent");
    if (std::strcmp(factory->GetTypeName().c_str(), "projectileent") != 0) return nullptr;
    return IsEntityOfClass(entity, *factory) ? entity : nullptr;
}
