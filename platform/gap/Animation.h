// The engine layer's skinned-actor animation, reduced to what the game asks of it: named
// motions with a length, a loop flag, a travel speed and a root track; a combiner that
// keeps the states of the motions it blends (local time = clock time x scale + bias);
// and the actor node whose animation system the combiner is. Motions are reflected
// types, so scene files carry them ("igAnimation" objects).
#pragma once
#include <cstdint>

#include "gap/Core.h"
#include "gap/Meta.h"

namespace Gap::Sg
{
class igAnimation : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igAnimation* instantiateFromPool(Core::igMemoryPool* pool);

    // Length in seconds (never negative).
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds > 0.0f ? seconds : 0.0f; }
    bool isLooping() const { return m_looping; }
    void setLooping(bool on) { m_looping = on; }
    // Travel speed of a locomotion motion in units per second, 0 for none.
    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    // The root track: the offset the root moves over the whole motion, linear in time.
    bool hasRootTrack() const { return m_hasRoot; }
    void setRootTrack(float x, float y, float z);
    void setRootAxis(int axis, float value);
    void setHasRootTrack(bool on) { m_hasRoot = on; }
    void getRootOffset(float (&out)[3]) const;
    // The root's offset at a time of the motion (held at the ends).
    void sampleRoot(float seconds, float (&out)[3]) const;

  private:
    float m_duration = 0.0f;
    float m_speed = 0.0f;
    float m_root[3] = {};
    bool m_looping = false;
    bool m_hasRoot = false;
};

// One motion the combiner plays. Times are in engine nanoseconds.
struct igAnimationState
{
    enum : int32_t
    {
        kPlaying = 1,
        kDiscarded = 3,
    };
    igAnimation* m_animation = nullptr;
    int32_t m_status = kPlaying;
    double m_timeScale = 1.0;
    int64_t m_timeBias = 0;
    int64_t m_blendDuration = 0;
    int32_t m_combineMode = 0;
    int32_t m_transitionMode = 0;

    int64_t getLocalTime(int64_t clock) const { return int64_t(double(clock) * m_timeScale) + m_timeBias; }
};

struct igAnimationBlendParameters
{
    igAnimation* m_animation = nullptr;
    int32_t m_combineMode = 1;
    int32_t m_transitionMode = 5;
    int32_t m_thirdMode = 0;
    int32_t m_fourth = -1;
    float m_blendStartRatio = -1.0f;
    float m_blendRatioRange = -1.0f;
    int64_t m_blendDuration = 0;
    int64_t m_startOffset = 0;
};

class igAnimationCombiner : public Core::igObject
{
  public:
    static constexpr int32_t kMaxStates = 8;
    static igAnimationCombiner* instantiateFromPool(Core::igMemoryPool* pool);
    ~igAnimationCombiner() override;

    // False when every state is taken (the oldest is then dropped first).
    bool addAnimation(const igAnimationBlendParameters& params);
    void removeAnimationState(int32_t index);
    void removeAllAnimations();
    int32_t getStateCount() const { return m_count; }
    igAnimationState* getState(int32_t index)
    {
        return index >= 0 && index < m_count ? &m_states[index] : nullptr;
    }
    // The first state of the motion, or null.
    igAnimationState* findState(const igAnimation* animation);
    void update(int64_t clock) { m_clock = clock; }
    int64_t getClock() const { return m_clock; }

  private:
    igAnimationState m_states[kMaxStates];
    int32_t m_count = 0;
    int64_t m_clock = 0;
};

// The contexts that decode compressed animation; one pool is shared by every decoder
// while a zone's content is loaded (null between zones).
class igEnbayaContextPool : public Core::igObject
{
  public:
    static igEnbayaContextPool* instantiateFromPool(Core::igMemoryPool* pool);
    static void setShared(igEnbayaContextPool* pool);
    static igEnbayaContextPool* getShared();
};
} // namespace Gap::Sg
