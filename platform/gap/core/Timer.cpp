// Nanosecond timers over the system's monotonic clock, and the tick counter.
#include "gap/Core.h"

#include "gap/Thread.h"

#include <time.h>

namespace Gap::Core
{
namespace
{
int64_t SystemNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The coarse clock holds the time of the last kernel tick: never ahead of the precise
// clock, and behind it by its resolution while ticks come on time; on a loaded or virtual
// machine a tick can come late (seen: by more than a resolution), so the margin is three
// resolutions. 0 when the clock is missing.
int64_t CoarseNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t CoarseMargin()
{
    timespec ts;
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &ts) != 0 || ts.tv_sec != 0 || ts.tv_nsec <= 0) return 0;
    return 3 * int64_t(ts.tv_nsec);
}

igTimer::SleepFunction g_sleep = nullptr;
const int64_t g_engineStart = SystemNow();
} // namespace

igTimer::TimeSource igTimer::s_source = nullptr;
const int64_t igTimer::s_coarseMargin = CoarseMargin();

void igTimer::setTimeSource(TimeSource source) { s_source = source; }
int64_t igTimer::now() { return s_source ? s_source() : SystemNow(); }

void igTimer::setSleepFunction(SleepFunction sleep) { g_sleep = sleep; }
void igTimer::sleep(int64_t nanoseconds)
{
    if (nanoseconds <= 0) return;
    if (nanoseconds > 1000000000) nanoseconds = 1000000000;
    if (g_sleep)
        g_sleep(nanoseconds);
    else
        igSleepNanoseconds(nanoseconds);
}

igTimer* igTimer::instantiateFromPool(igMemoryPool* pool) { return Core::instantiateFromPool<igTimer>(pool); }

// The coarse read comes first, so that m_coarseStart <= m_start.
void igTimer::start()
{
    m_coarseStart = CoarseNow();
    m_start = now();
}
int64_t igTimer::getElapsedTime() const { return now() - m_start; }
double igTimer::getElapsedTimeDouble() const { return double(getElapsedTime()) * 1e-9; }
void igTimer::setElapsedTime(int64_t nanoseconds)
{
    m_coarseStart = CoarseNow() - nanoseconds;
    m_start = now() - nanoseconds;
}

uint32_t igGetTickCount() { return uint32_t((SystemNow() - g_engineStart) / 1000000); }
} // namespace Gap::Core
