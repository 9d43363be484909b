// Game clock arithmetic, all in 64-bit nanoseconds; getters convert to float seconds.
#include "core/Clock.h"
#include "core/Memory.h"

namespace
{
float ToSeconds(int64_t ns) { return float(double(ns) * 1e-9); }
// The product is a float, so it carries about 24 significant bits: near 100 seconds the result
// moves in steps of 8192 ns. The cast drops any fraction.
int64_t ToNanoseconds(float seconds) { return int64_t(seconds * 1e9f); }
} // namespace

CClock::CClock()
{
    m_timer = CreateInGamePool<Gap::Core::igTimer>(kPoolPermanent);
    if (m_timer)
        m_timer->start();
}

CClock::~CClock() { m_timer = nullptr; }

void CClock::Shutdown() { m_timer = nullptr; }

int64_t CClock::TimerReading() const { return m_timer ? m_timer->getElapsedTime() : 0; }

int64_t CClock::RawReading() const { return m_iFixedStep != 0 ? m_iSteppedTime : TimerReading(); }

int64_t CClock::GetGameNanoseconds() const
{
    // While paused the reading stays at the moment of the pause, so game time stands still unless
    // the offset is changed.
    return (m_bPaused ? m_iPausedAt : RawReading()) - m_iPauseOffset;
}

void CClock::SetFixedRate(float rate)
{
    // A rate of 0 leaves the current step as it is, which also avoids the division by zero.
    if (rate != 0.0f)
        m_iFixedStep = ToNanoseconds(1.0f / rate);
}

void CClock::SetRunFixedRate(float rate)
{
    SetFixedRate(rate);
    m_iRunStep = rate != 0.0f ? m_iFixedStep : 0;
}

void CClock::ClearFixedRate()
{
    if (m_iRunStep != 0)
    {
        m_iFixedStep = m_iRunStep;
        m_iPendingStep = 0;
        return;
    }
    // The timer goes on from the stepped reading: the steps held back while a game waited
    // would otherwise come back at once as real time.
    if (m_iFixedStep != 0 && m_timer) m_timer->setElapsedTime(m_iSteppedTime);
    m_iFixedStep = 0;
    m_iPendingStep = 0;
}

void CClock::SetTime(float seconds, bool resetPause)
{
    int64_t ns = ToNanoseconds(seconds);
    if (m_timer)
        m_timer->setElapsedTime(ns);
    // Timer and stepped reading get the same value, so the new time holds whichever of them
    // RawReading picks.
    m_iSteppedTime = ns;
    if (resetPause)
    {
        // Without this, a paused clock keeps its old game time, and Resume absorbs the jump into
        // the offset.
        m_iPausedAt = ns;
        m_iPauseOffset = 0;
    }
}

int64_t CClock::Step()
{
    // A pending step replaces the fixed step from this call on; 0 means none is waiting.
    if (m_iPendingStep != 0)
    {
        m_iFixedStep = m_iPendingStep;
        m_iPendingStep = 0;
    }
    m_iSteppedTime += m_iFixedStep;
    return m_iFixedStep;
}

void CClock::TogglePause()
{
    if (m_bPaused)
        Resume();
    else
        Pause();
}

void CClock::Pause()
{
    // A second Pause must not move the mark, or the time already spent paused would count as game
    // time.
    if (m_bPaused)
        return;
    m_iPausedAt = RawReading();
    m_bPaused = true;
}

void CClock::Resume()
{
    if (!m_bPaused)
        return;
    // Paused at 10 s and resumed at 14 s, the offset grows by 4 s and game time goes on from where
    // it stopped.
    m_iPauseOffset += RawReading() - m_iPausedAt;
    m_bPaused = false;
}

int64_t CClock::GetNanoseconds(bool stepped) const
{
    return stepped && m_iFixedStep != 0 ? m_iSteppedTime : TimerReading();
}

float CClock::GetSeconds(bool stepped) const { return ToSeconds(GetNanoseconds(stepped)); }

float CClock::GetGameSeconds() const { return ToSeconds(GetGameNanoseconds()); }
float CClock::GetPausedAt() const { return ToSeconds(m_iPausedAt); }
float CClock::GetLapSeconds() const { return ToSeconds(GetGameNanoseconds() - m_iLapMark); }

float CClock::MarkLap()
{
    m_iLapMark = GetGameNanoseconds();
    return ToSeconds(m_iLapMark);
}

// A positive amount sets game time back, since the offset is subtracted.
void CClock::AddPauseOffset(float seconds) { m_iPauseOffset += ToNanoseconds(seconds); }
void CClock::SetPendingStep(float seconds) { m_iPendingStep = ToNanoseconds(seconds); }

CClock& GetClock()
{
    static CClock clock;
    return clock;
}
