// The game's one clock: an engine nanosecond timer with pausing, an adjustable pause
// offset, a lap mark and an optional fixed time step.
#pragma once
#include <cstdint>

#include "gap/Core.h"

class IClock
{
  public:
    virtual ~IClock() = default;
    virtual void Shutdown() = 0;
    virtual void SetFixedRate(float rate) = 0;
    virtual void ClearFixedRate() = 0;
    virtual void SetTime(float seconds, bool resetPause) = 0;
    virtual int64_t Step() = 0;
    virtual void TogglePause() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPaused() const = 0;
    virtual float GetSeconds(bool stepped) const = 0;
    virtual float GetGameSeconds() const = 0;
    virtual float GetPausedAt() const = 0;
    virtual float GetLapSeconds() const = 0;
    virtual float MarkLap() = 0;
    virtual void AddPauseOffset(float seconds) = 0;
    virtual void SetPendingStep(float seconds) = 0;
};

class CClock : public IClock
{
  public:
    CClock();
    ~CClock() override;

    void Shutdown() override;
    void SetFixedRate(float rate) override;
    void ClearFixedRate() override;
    void SetTime(float seconds, bool resetPause) override;
    int64_t Step() override;
    void TogglePause() override;
    void Pause() override;
    void Resume() override;
    bool IsPaused() const override { return m_bPaused; }
    float GetSeconds(bool stepped) const override;
    float GetGameSeconds() const override;
    float GetPausedAt() const override;
    float GetLapSeconds() const override;
    float MarkLap() override;
    void AddPauseOffset(float seconds) override;
    void SetPendingStep(float seconds) override;

    int64_t GetFixedStep() const { return m_iFixedStep; }
    // The fixed step of a whole run (a repeatable run's option): the game's own rates come
    // and go over it, and clearing them returns to it rather than to the timer.
    void SetRunFixedRate(float rate);
    int64_t GetGameNanoseconds() const;
    // GetSeconds' reading in whole nanoseconds: a span between two of these is exact,
    // where the difference of two float readings loses more the longer the clock has run.
    int64_t GetNanoseconds(bool stepped) const;

  private:
    int64_t RawReading() const;
    int64_t TimerReading() const;

    Gap::igSmartPointer<Gap::Core::igTimer> m_timer;
    int64_t m_iPausedAt = 0;
    int64_t m_iPauseOffset = 0;
    int64_t m_iLapMark = 0;
    bool m_bPaused = false;
    int64_t m_iPendingStep = 0;
    int64_t m_iFixedStep = 0;
    int64_t m_iSteppedTime = 0;
    int64_t m_iRunStep = 0;
};

CClock& GetClock();
