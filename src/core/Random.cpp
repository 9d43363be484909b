// The local and synchronised random streams and the draw counter.
#include "core/Random.h"

#include <cmath>

#include "gap/Core.h"

namespace
{
constexpr uint32_t kSyncedStart = 8675309;
constexpr uint32_t kLocalFallbackSeed = 9834734;
constexpr float kBelowOne = 0x1.fffffep-1f;

uint32_t g_syncedState = kSyncedStart;
uint32_t g_localState = 0;
uint32_t g_syncedDraws = 0;

// The engine's tick counter, the source of the local stream's seed.
uint32_t ReadTickCount()
{
    return Gap::Core::igGetTickCount();
}

// 16807 * x mod (2^31 - 1) in signed 32-bit arithmetic (Schrage's method).
uint32_t ParkMillerStep(uint32_t state)
{
    const int32_t x = static_cast<int32_t>(state);
    int32_t next = 16807 * (x % 127773) - 2836 * (x / 127773);
    if (next < 0) next += 2147483647;
    return static_cast<uint32_t>(next);
}

uint32_t NextState(bool synced)
{
    if (synced)
    {
        ++g_syncedDraws;
        g_syncedState = ParkMillerStep(g_syncedState);
        return g_syncedState;
    }
    if (g_localState == 0)
    {
        const int32_t ticks = static_cast<int32_t>(ReadTickCount());
        const uint32_t magnitude =
            ticks < 0 ? 0u - static_cast<uint32_t>(ticks) : static_cast<uint32_t>(ticks);
        g_localState = magnitude ? magnitude : kLocalFallbackSeed;
    }
    g_localState = ParkMillerStep(g_localState);
    return g_localState;
}
} // namespace

float RandomFloat(bool synced)
{
    // States close to 2^31 round up to 1.0f; keep the result inside [0, 1).
    const float value = static_cast<float>(NextState(synced)) * 0x1p-31f;
    return value < 1.0f ? value : kBelowOne;
}

float RandomSigned(bool synced)
{
    return 2.0f * RandomFloat(synced) - 1.0f;
}

float RandomFloatRange(float lo, float hi, bool synced)
{
    return lo + (hi - lo) * RandomFloat(synced);
}

int32_t RandomInt(int32_t a, int32_t b, bool synced)
{
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    const float span = static_cast<float>(hi - lo + 1);
    // Rounded down, so that a negative lower bound is as likely as any other value.
    const int64_t value =
        static_cast<int64_t>(std::floor(span * RandomFloat(synced) + static_cast<float>(lo)));
    return static_cast<int32_t>(value < lo ? lo : value > hi ? hi : value);
}

void SeedRandom(uint32_t seed, bool synced)
{
    if (synced)
    {
        g_syncedState = seed;
        g_syncedDraws = 0;
    }
    else
        g_localState = seed;
}

uint32_t GetRandomSeed(bool synced)
{
    return synced ? g_syncedState : g_localState;
}

uint32_t GetSyncedRandomDraws()
{
    return g_syncedDraws;
}
