// The rigid animation controller of a model's scene: one animation track that plays
// forward or backward at a rate from a reference time, stops, jumps and may loop; and a
// null controller that computes its state from the calls so that tests can read it.
#pragma once
#include <cstdint>

class IRigidAnimCtrl
{
  public:
    virtual ~IRigidAnimCtrl() = default;
    // Plays from offset seconds into the track, counted from the reference time.
    virtual void PlayForward(float startTime, float referenceTime, float offset, float rate) = 0;
    virtual void PlayBackward(float startTime, float referenceTime, float offset, float rate) = 0;
    virtual void Stop(bool flag) = 0;
    // Plays again from where the track stands at the time, in its last direction.
    virtual void Restart(float time) = 0;
    // Keeps the track position at the time and goes on with the (signed) rate.
    virtual void Continue(float time, float rate) = 0;
    virtual bool IsRunning(float time) const = 0;
    virtual bool Loops() const = 0;
    // Seconds into the track at the game time; past either end while it plays unless it
    // loops.
    virtual float GetElapsed(float time) const = 0;
    // 0 when there is no animation.
    virtual float GetDuration() const = 0;
    virtual void JumpTo(float trackTime) = 0;
};

class CNullRigidAnimCtrl final : public IRigidAnimCtrl
{
  public:
    void Setup(float duration, bool loops);
    void PlayForward(float startTime, float referenceTime, float offset, float rate) override;
    void PlayBackward(float startTime, float referenceTime, float offset, float rate) override;
    void Stop(bool flag) override;
    void Restart(float time) override;
    void Continue(float time, float rate) override;
    bool IsRunning(float time) const override;
    bool Loops() const override { return m_bLoops; }
    float GetElapsed(float time) const override;
    float GetDuration() const override { return m_fDuration; }
    // Holds the track at that time until it plays again.
    void JumpTo(float trackTime) override;

    bool IsPlaying() const { return m_bPlaying; }
    // +rate forward, -rate backward.
    float GetRate() const { return m_fRate; }
    bool GetLastStopFlag() const { return m_bStopFlag; }
    int32_t GetPlayCount() const { return m_iPlays; }

  private:
    float m_fDuration = 0.0f;
    bool m_bLoops = false;
    bool m_bPlaying = false;
    bool m_bStopFlag = false;
    float m_fReference = 0.0f;
    float m_fOffset = 0.0f;
    float m_fRate = 1.0f;
    int32_t m_iPlays = 0;
};
