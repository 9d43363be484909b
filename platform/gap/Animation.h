// The engine layer's skinned-actor animation, reduced to what the game asks of it: named
// motions with a length, a loop flag, a travel speed and a root track; a combiner that
// keeps the states of the motions it blends (local time = clock time x scale + bias);
// and the actor node whose animation system the combiner is. Motions are reflected
// types, so scene files carry them ("igAnimation" objects).
#pragma once
#include <cstdint>

#include "gap/Core.h"
#include "gap/Math.h"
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
    // The list of its file's tracks (an object list, held) that the motion's tracks are
    // among; set when the motion's file is read into a motion set, null before.
    void setTrackList(Core::igObject* tracks) { m_tracks = tracks; }
    const Core::igObject* getTrackList() const { return m_tracks.get(); }

  private:
    igSmartPointer<Core::igObject> m_tracks;
    float m_duration = 0.0f;
    float m_speed = 0.0f;
    float m_root[3] = {};
    bool m_looping = false;
    bool m_hasRoot = false;
};

class igSkeleton;
class igAnimationTrack;

// One motion the combiner plays. Times are in engine nanoseconds.
struct igAnimationState
{
    static constexpr int32_t kMaxBones = 64;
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
    int32_t m_thirdMode = 0;
    // The clock when the state was added (its blend runs from there).
    int64_t m_startClock = 0;
    // For each bone of the combiner's skeleton, the index of the motion's track of the bone
    // in the combiner's track list (-1: the bone keeps what the earlier states give it).
    int16_t m_boneTracks[kMaxBones] = {};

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

// The combiner of a skinned actor: the states of the motions it plays and, once set up for
// a skeleton, one model-space matrix per bone, evaluated at each update.
//
// How the modes are taken (this engine layer's meaning of the numbers):
// - combine mode 0 replaces: the state's tracks override what earlier states give a bone;
//   combine mode 1 blends: the state's tracks are mixed into the earlier states' result with
//   a weight that rises linearly from 0 to 1 over the state's blend duration from when it
//   was added. Any other value is taken as 1.
// - the transition mode, the third mode and the fourth value are kept on the state and not
//   otherwise used: the last-added states lead, and the component prunes the old ones.
// - a looping motion's local time wraps at its duration; a motion played once holds its
//   ends. A track's matrix is its key sequence at that time, or, without one, its constant
//   translation turned by its constant quaternion (a marker quaternion whose w is far from
//   unit length, as root tracks carry, turns nothing).
class igAnimationCombiner : public Core::igObject
{
  public:
    static constexpr int32_t kMaxStates = 8;
    static constexpr int32_t kMaxBones = igAnimationState::kMaxBones;
    static igAnimationCombiner* instantiateFromPool(Core::igMemoryPool* pool);
    ~igAnimationCombiner() override;

    // Sets the combiner up for the skeleton (held); the rest pose of each bone is its first
    // track among the actor file's tracks (an object list) at time 0. States are bound to
    // the bones by the names of their motions' tracks; a bone that no state moves keeps
    // its rest pose, and one without a rest pose stays as initializeBones left it.
    void setSkeleton(const igSkeleton* skeleton, const Core::igObject* restTracks);
    const igSkeleton* getSkeleton() const;
    // Zeroes the bone matrix of the bone, or of every bone for -1.
    void initializeBones(int32_t bone);
    int32_t getBoneCount() const;
    // The bone's matrix after the last update; null outside the skeleton.
    const Math::igMatrix44f* getBoneMatrix(int32_t bone) const;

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
    // Advances to the clock and evaluates the bone matrices.
    void update(int64_t clock);
    int64_t getClock() const { return m_clock; }

  private:
    void bindState(igAnimationState& state) const;
    void evaluateBones();

    igAnimationState m_states[kMaxStates];
    int32_t m_count = 0;
    int64_t m_clock = 0;
    igSmartPointer<Core::igObject> m_skeleton;
    Math::igMatrix44f m_bones[kMaxBones] = {};
    Math::igMatrix44f m_rest[kMaxBones] = {};
    bool m_hasRest[kMaxBones] = {};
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
