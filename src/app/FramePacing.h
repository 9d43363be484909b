// Frame pacing: waiting for a frame's due time by sleeping until shortly before it and
// spinning only the last part, the loop that starts frames at most once per minimum
// frame time, and the switch that lets a headless fixed-step run go unpaced.
#pragma once
#include <cstdint>

#include "gap/Core.h"

// What is left of a wait is spun rather than slept: a sleep may wake this much late.
constexpr int64_t kFrameSpinMarginNs = 300000;
// The main loop starts a frame at most 120 times a second.
constexpr int64_t kMinFrameNs = 8333333;

// Waits until remaining() (nanoseconds still to wait) is no longer above 0: sleeps
// (igTimer::sleep) while more than the spin margin remains, then reads it back to back.
template <class FRemaining> void SleepThenSpin(FRemaining remaining)
{
    for (int64_t left = remaining(); left > 0; left = remaining())
        if (left > kFrameSpinMarginNs) Gap::Core::igTimer::sleep(left - kFrameSpinMarginNs);
}

// False in a headless run with a fixed step: its frames then run back to back, since
// game time advances by the step whatever the wall clock does.
bool IsFramePacingOn();
void SetFramePacingOn(bool on);

// Calls frame() until it returns false, starting each call no earlier than minFrameNs
// of the engine timer after the previous start (at once after a longer frame, with no
// catching up), or back to back while pacing is off.
template <class FFrame> void RunPacedFrames(int64_t minFrameNs, FFrame frame)
{
    int64_t start = Gap::Core::igTimer::now();
    for (;;)
    {
        if (IsFramePacingOn())
        {
            const int64_t due = start + minFrameNs;
            SleepThenSpin([due] { return due - Gap::Core::igTimer::now(); });
        }
        start = Gap::Core::igTimer::now();
        if (!frame()) return;
    }
}
