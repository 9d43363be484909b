// The stat-cache factors the actor's node control, think and control pass read: the
// summed powerup effects turned into speed and rate multipliers.
#pragma once
#include "powerups/StatCache.h"

// (physics add + 1) x physics scale, in [0, 2].
inline float StatSpeedFactor(const StatCache& cache)
{
    const float f = (cache.physicsBonus + 1.0f) * cache.physicsScale;
    return f < 0.0f ? 0.0f : f > 2.0f ? 2.0f : f;
}
// (add + 1) x scale, at most the speed cap and at least 0.
inline float StatCappedFactor(float add, float scale, float cap)
{
    float f = (add + 1.0f) * scale;
    f = f > cap ? cap : f;
    return f < 0.0f ? 0.0f : f;
}
inline float StatMoveFactor(const StatCache& cache)
{
    return StatCappedFactor(cache.moveBonus, cache.moveScale, cache.moveLimit);
}
inline float StatMoveAttackFactor(const StatCache& cache)
{
    return StatCappedFactor(cache.moveAttackBonus, cache.moveAttackScale, cache.moveLimit);
}
inline float StatMeleeAttackFactor(const StatCache& cache)
{
    const float f = cache.moveAttackMeleeScale;
    return f < 0.0f ? 0.0f : f > 2.5f ? 2.5f : f;
}
