// The hero trails: sampling the hero's walkable position and the backward search for a
// point to fall back to, with its camera test and reachability probe.
#include "ai/HeroTrail.h"

#include <cstring>

#include "actors/Actor.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"

namespace
{
// Game time between sampling attempts. The 30 slots therefore span at least 14.5 units of it, and
// more when the hero pauses.
constexpr float kSampleInterval = 0.5f;
constexpr float kCameraMargin = 40.0f;
constexpr float kPlaceRaise = 24.0f;

float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

// Before the first wrap, slot 0 has no predecessor, so -1 ends a backward walk before it reaches
// slots not yet written.
int32_t SHeroTrail::PreviousIndex(int32_t index) const
{
    if (index > 0) return index - 1;
    return m_uWrapped ? kSamples - 1 : -1;
}

// An index of -1 clears slot 0, and anything lower is ignored.
void SHeroTrail::InvalidateNext(int32_t index)
{
    const int32_t next = index + 1 >= kSamples ? 0 : index + 1;
    if (next >= 0) m_aSamples[next].m_uValid = 0;
}

int32_t SHeroTrail::CountValid() const
{
    int32_t count = 0;
    for (const SSample& sample : m_aSamples)
        count += sample.m_uValid ? 1 : 0;
    return count;
}

void ResetTrail(SHeroTrail& trail)
{
    // Zero lets the next SampleTrail call sample at once, provided game time is above zero.
    trail.m_fNextSampleTime = 0.0f;
    trail.m_iWrite = 0;
    trail.m_uWrapped = 0;
    for (SHeroTrail::SSample& sample : trail.m_aSamples)
        sample = {{0.0f, 0.0f, 0.0f}, 0};
}

void SampleTrail(SHeroTrail& trail, CActor* actor)
{
    if (!actor) return;
    const float now = GetGame()->GetGameTime();
    if (now <= trail.m_fNextSampleTime) return;
    // Set before the snap, so a failed snap or an unchanged place also waits out the full
    // interval.
    trail.m_fNextSampleTime = now + kSampleInterval;
    SVec3 snapped;
    if (!GetPathGrid().SnapToGrid(actor->GetOrigin(), snapped, 0, false)) return;
    const int32_t last = trail.PreviousIndex(trail.m_iWrite);
    if (last >= 0)
    {
        const SVec3& previous = trail.m_aSamples[last].m_vPosition;
        // Exact comparison suffices for a repeated snap result, and it keeps a standing hero from
        // filling the ring with copies.
        if (previous.x == snapped.x && previous.y == snapped.y && previous.z == snapped.z) return;
    }
    trail.m_aSamples[trail.m_iWrite] = {snapped, 1};
    if (++trail.m_iWrite >= SHeroTrail::kSamples)
    {
        trail.m_iWrite = 0;
        trail.m_uWrapped = 1;
    }
}

bool FindTrailPoint(SHeroTrail& trail, SVec3& out, CActor* actor, const SVec3& from, const STrailQuery& query)
{
    if (!actor) return false;
    IPathGrid& grid = GetPathGrid();
    const float heroDistance = DistanceSquared(actor->GetOrigin(), from);
    int32_t chosen = -1;
    SVec3 point = {0.0f, 0.0f, 0.0f};
    int32_t index = trail.PreviousIndex(trail.m_iWrite);
    for (int32_t steps = 0; index >= 0 && steps < SHeroTrail::kSamples; ++steps)
    {
        // In a wrapped ring the write slot holds the oldest sample, and the walk stops there
        // without testing it. With m_iWrite 5 it visits 4 down to 0, then 29 down to 6.
        if (steps > 0 && index == trail.m_iWrite) break;
        SHeroTrail::SSample& sample = trail.m_aSamples[index];
        const int32_t current = index;
        // Stepped before the tests so that every continue below still moves on.
        index = trail.PreviousIndex(index);
        if (!sample.m_uValid) continue;
        SVec3 projected;
        if (!grid.IsWalkable(sample.m_vPosition) || !grid.SnapToGrid(sample.m_vPosition, projected, 0, false))
        {
            // Lost ground drops the sample for later searches too. The distance and camera tests
            // leave it valid, since their answers change with the query.
            sample.m_uValid = 0;
            continue;
        }
        if (DistanceSquared(projected, from) > heroDistance) continue;
        if (query.m_bCameraVisible && !GetCamera().ProjectPoint(projected, kCameraMargin, nullptr)) continue;
        chosen = current;
        point = projected;
        break;
    }
    if (chosen < 0) return false;

    // The hero must reach the point: a probe from the hero to it.
    SCollisionHit* hit = nullptr;
    const SVec3 none = {0.0f, 0.0f, 0.0f};
    // The trace answers true when it hit something on the way.
    const bool blocked = TraceOneShot(actor->GetHandle(), actor->GetOrigin(), point, none, hit) &&
                         CollisionHitIsValid(hit) && CollisionHitGetFraction(hit) < 1.0f;
    if (blocked && !query.m_bAcceptHits)
    {
        // No older sample is tried in this call. Dropping this one lets the next call look further
        // back.
        trail.m_aSamples[chosen].m_uValid = 0;
        return false;
    }
    if (query.m_bMoveThere)
    {
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        // Only the placement is raised; out receives the grid point itself.
        actor->TeleportTo({point.x, point.y, point.z + kPlaceRaise}, actor->GetAngles());
    }
    out = point;
    return true;
}
