// The rigid animation controller of a model's scene: it plays, pauses, reverses and scrubs
// the scene's node animation through a time transform above the scene, whose local time is
// bias + engine time × scale (times in nanoseconds). Callers pass game times in seconds.
#pragma once
#include <cstdint>

#include "gap/Core.h"

namespace Gap::Sg
{
class igTimeTransform1_5;
}

class IRigidAnimCtrl
{
  public:
    virtual ~IRigidAnimCtrl() = default;
    // At game time b0 (a when b0 is 0) the animation stands at the position and then runs
    // at the rate; false without an animation.
    virtual bool Play(float a, float b0, float position, float rate) = 0;
    virtual bool PlayReverse(float a, float b0, float position, float rate) = 0;
    // Scale 0 and the bias at the largest 64-bit value (the smallest with the flag).
    virtual bool Stop(bool flag) = 0;
    // Freezes the animation where it stands at the time; the scale before the call.
    virtual float Pause(float now) = 0;
    // Runs on from the frozen position at the time with the rate.
    virtual bool Resume(float now, float rate) = 0;
    virtual bool IsPaused() const = 0;
    virtual bool GetAnimFlag() const = 0;
    // The local time in seconds at the game time; 0 without an animation.
    virtual float GetTime(float now) const = 0;
    virtual bool SetRate(float rate) = 0;
    virtual float GetRate() const = 0;
    virtual float GetDuration() const = 0;
    // Freezes the animation at the position.
    virtual bool SetTime(float position) = 0;
    // SetTime of the duration × fraction; false unless 0 <= fraction <= 1.
    virtual bool SetNormalizedTime(float fraction) = 0;
    virtual float GetNormalizedTime(float now) const = 0;
};

class CRigidAnimCtrl final : public IRigidAnimCtrl
{
  public:
    static constexpr int64_t kNoTime = INT64_MAX;
    CRigidAnimCtrl();
    ~CRigidAnimCtrl() override;
    CRigidAnimCtrl(const CRigidAnimCtrl&) = delete;
    CRigidAnimCtrl& operator=(const CRigidAnimCtrl&) = delete;

    bool Play(float a, float b0, float position, float rate) override;
    bool PlayReverse(float a, float b0, float position, float rate) override;
    bool Stop(bool flag) override;
    float Pause(float now) override;
    bool Resume(float now, float rate) override;
    bool IsPaused() const override;
    bool GetAnimFlag() const override { return m_bAnimFlag; }
    float GetTime(float now) const override;
    bool SetRate(float rate) override;
    float GetRate() const override;
    float GetDuration() const override;
    bool SetTime(float position) override;
    bool SetNormalizedTime(float fraction) override;
    float GetNormalizedTime(float now) const override;

    // The animation range (engine times) and flag of a loaded scene, with a new time
    // transform (scale 1, bias 0); null when it cannot be made.
    Gap::Sg::igTimeTransform1_5* Setup(int64_t start, int64_t end, bool flag);
    // No animation: the range cleared and the time transform given back.
    void Clear();
    Gap::Sg::igTimeTransform1_5* GetTimeTransform() const { return m_time.get(); }
    bool HasAnimation() const { return m_time && m_iStart != kNoTime; }

  private:
    Gap::igSmartPointer<Gap::Sg::igTimeTransform1_5> m_time;
    int64_t m_iStart = kNoTime;
    int64_t m_iEnd = kNoTime;
    bool m_bAnimFlag = false;
};

// The engine time in nanoseconds at which the scene is drawn now (the zone playfield's).
int64_t GetEngineTimeNs();
