// An entity stepping clear of another's bounds (a thrown object leaving its thrower, a
// minion leaving its summoner): flat trial moves around the other, the one straight away
// from it first, each swept against everything but the other.
#include <cmath>

#include "collision/Query.h"
#include "entities/GameEntity.h"

namespace
{
bool OverlapFlat(const SBox& a, const SBox& b)
{
    return a.m_vMin.x < b.m_vMax.x && b.m_vMin.x < a.m_vMax.x && a.m_vMin.y < b.m_vMax.y && b.m_vMin.y < a.m_vMax.y;
}
} // namespace

bool CGameEntity::MoveClearOf(CEntity* other)
{
    if (!other || other == this) return false;
    const SBox* mine = GetBounds();
    const SBox* theirs = other->GetBounds();
    if (!mine || !theirs || !OverlapFlat(*mine, *theirs)) return true;
    SVec3 a, b, halfA, halfB;
    GetCenter(a);
    other->GetCenter(b);
    GetHalfExtents(halfA);
    other->GetHalfExtents(halfB);
    // Far enough that the two boxes cannot touch whatever the direction.
    const float reach = std::hypot(halfA.x, halfA.y) + std::hypot(halfB.x, halfB.y) + 1.0f;
    const float dx = a.x - b.x, dy = a.y - b.y;
    const float base = dx * dx + dy * dy > 1e-6f ? std::atan2(dy, dx) : other->GetAngles().z;
    CStaticQuery* query = CreateQueryAll(m_uHandle);
    if (query) query->CombineEntity(kQueryRemove, other->GetHandle());
    bool clear = false;
    // Straight away first, then ever wider to either side, and last toward the other's back.
    static constexpr float kTurns[8] = {0.0f, 0.785398f, -0.785398f, 1.570796f, -1.570796f, 2.356194f, -2.356194f, 3.141593f};
    for (float turn : kTurns)
    {
        const float yaw = base + turn;
        const SVec3 offset = {b.x + std::cos(yaw) * reach - a.x, b.y + std::sin(yaw) * reach - a.y, 0.0f};
        SVec3 allowed, away;
        uint32_t hit = 0;
        SweepMove(m_vOrigin, offset, allowed, away, hit, query);
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        const float moved = std::sqrt(allowed.x * allowed.x + allowed.y * allowed.y);
        if (length > 0.0f && moved < length * 0.999f) continue;
        Move(offset, {0.0f, 0.0f, 0.0f}, query);
        clear = true;
        break;
    }
    ReleaseQuery(query);
    return clear;
}
