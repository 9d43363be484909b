// Deadlines of tests that wait for another process: the seconds a quiet host needs, scaled
// by how busy this host is, so that a loaded machine (every core taken by builds or other
// tests) gives the same waits the time they take there. QZT_TEST_TIME_SCALE sets the factor;
// without it the factor is the one-minute load per core, at least 1 and at most 4.
#pragma once
#include <cstdlib>
#include <unistd.h>

inline double TestTimeScale()
{
    if (const char* set = std::getenv("QZT_TEST_TIME_SCALE"))
    {
        const double scale = std::atof(set);
        if (scale >= 1.0 && scale <= 100.0) return scale;
    }
    double load = 0.0;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (getloadavg(&load, 1) != 1 || cores <= 0) return 1.0;
    const double scale = load / double(cores);
    return scale < 1.0 ? 1.0 : scale > 4.0 ? 4.0 : scale;
}

// The seconds to wait for what takes quietSeconds on a quiet host.
inline double ScaledSeconds(double quietSeconds)
{
    return quietSeconds * TestTimeScale();
}
