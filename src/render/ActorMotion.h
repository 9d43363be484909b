// The actor model's motions: a motion set (the named motions of one actor scene file),
// the motion cache that loads each set once, and the skinned-actor component of a model
// that plays a set's motions on a clock, with blends, rates and root tracks.
#pragma once
#include <cstdint>

#include "actors/AnimTables.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "gap/Animation.h"
#include "quib/string.h"
#include "render/ActorNodes.h"

// The motions of one scene file, in file order (at most kMaxMotions).
class CAnimMotion
{
  public:
    static constexpr int32_t kMaxMotions = 175;
    ~CAnimMotion() { Clear(); }
    void Clear();
    bool Add(Gap::Sg::igAnimation* animation);
    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name.assign(name); }
    int32_t GetCount() const { return m_iCount; }
    Gap::Sg::igAnimation* Get(int32_t index) const
    {
        return index >= 0 && index < m_iCount ? m_apAnimations[index] : nullptr;
    }
    // Case-insensitive; -1 when absent.
    int32_t Find(const char* name) const;

    // Models that point at the set. A set the cache let go of while models still use it
    // lives on, out of the cache, until the last of them lets go.
    void AddUser() const { ++m_iUsers; }
    static void DropUser(const CAnimMotion* set);
    int32_t GetUsers() const { return m_iUsers; }

  private:
    friend class CMotionSets;
    mutable int32_t m_iUsers = 0;
    bool m_bOrphaned = false;
    // Held by a package group of the motion cache (not only loaded on a miss).
    bool m_bFiled = false;
    quib::string_vs<64> m_name;
    Gap::Sg::igAnimation* m_apAnimations[kMaxMotions] = {};
    int32_t m_iCount = 0;
};

// The motion objects behind the motion cache's records (CAnimMotionCache): each set is
// read from "actors/<name>.igb" on first use.
class CMotionSets final
{
  public:
    static constexpr int32_t kMaxSets = 32;
    // The set of the name (loaded on a miss); null when it cannot be loaded.
    CAnimMotion* Find(const char* name);
    bool IsLoaded(const char* name) const;
    // Adds a set made in memory (tests, tools); false when the cache is full.
    CAnimMotion* AddSet(const char* name);
    // Marks the set as held by a package group of the motion cache.
    void MarkFiled(CAnimMotion* set);
    // After a group was released: drops every set held by a group that no group holds
    // any more (as for a set that no package held, once no model uses it). A dropped set
    // that models still use goes when the last of them lets go.
    void ReleaseUnheld(const class CAnimMotionCache& cache);
    int32_t GetCount() const { return m_iCount; }
    void Clear();

  private:
    void DropAt(int32_t index);

    CAnimMotion* m_apSets[kMaxSets] = {};
    int32_t m_iCount = 0;
    // Sets whose file is not there: every actor of a character with a missing set asks for
    // it again, and each miss searches the archives and the disk. Forgotten by Clear.
    static constexpr int32_t kMaxMissing = 8;
    quib::string_vs<64> m_aMissing[kMaxMissing];
    int32_t m_iMissing = 0;
};
CMotionSets& GetMotionSets();

// The skinned-actor component of a model: eight motion sets (an animation id is set x
// 175 + index), the current motion with its speed, start time and start offset, and the
// combiner that blends motions.
class CModelActor
{
  public:
    static constexpr int32_t kSets = 8;
    CModelActor();
    ~CModelActor();
    CModelActor(const CModelActor&) = delete;
    CModelActor& operator=(const CModelActor&) = delete;

    bool SetMotionSet(int32_t set, const char* name);
    const CAnimMotion* GetMotionSet(int32_t set) const
    {
        return set >= 0 && set < kSets ? m_apSets[set] : nullptr;
    }
    bool FindAnimInSet(int32_t set, const char* name, int16_t* id) const;
    bool FindAnim(const char* name, int16_t* id) const;
    int16_t GetAnimId(const char* name) const;
    int16_t GetCurrentAnimId() const { return m_iCurrentId; }
    float GetCurrentAnimDuration() const;
    float GetAnimDuration(int32_t id) const;
    bool IsAnimLooping(int32_t id) const;
    bool HasRootMotion(int32_t id) const;
    void GetRootMotionVector(SVec3& out, int32_t id) const;
    bool SampleRootMotion(int32_t id, float time, SVec3& out) const;
    // Animation time in seconds at the clock time (not wrapped at the duration).
    float GetAnimTime(float now) const;
    float GetAnimTimeLeft(float now) const;
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed, float now);
    void ClearAnim();
    // Starts: a blend that keeps older states, the motion alone at time 0, a timed blend.
    const Gap::Sg::igAnimation* PlayAnim(float now, int32_t id, float speed, float offset);
    const Gap::Sg::igAnimation* SetAnim(float now, int32_t id, float speed);
    const Gap::Sg::igAnimation* BlendAnim(float now, int32_t id, float speed, float ratioStart,
                                          float ratioRange, float blend, float offset);
    void UpdateAnimation(float time);
    // What the combiner holds (tests): its state count and the last blend in seconds.
    int32_t GetStateCount() const { return m_pCombiner ? m_pCombiner->getStateCount() : 0; }
    float GetLastBlend() const { return m_fLastBlend; }
    Gap::Sg::igAnimation* GetAnimationById(int32_t id) const;

    // Named segments of the skin, shown unless hidden: a hidden one is a segment override
    // of the actor node's appearance (names compare without case; a hide past the
    // appearance's room is dropped).
    void HideSegment(const char* name);
    void ShowSegment(const char* name);
    void ShowAllSegments();
    bool IsSegmentHidden(const char* name) const;
    // How many hide and show calls the component took (tests).
    int32_t GetSegmentCalls() const { return m_iSegmentCalls; }
    // The component's scene-graph nodes: its top node, the actor node and the attachment nodes.
    CActorNodes& GetNodes() { return m_nodes; }
    const CActorNodes& GetNodes() const { return m_nodes; }

  private:
    const Gap::Sg::igAnimation* StartBlend(float now, Gap::Sg::igAnimation* animation, int32_t combine,
                                           int32_t transition, float speed, float ratioStart,
                                           float ratioRange, float blend, float offset);

    const CAnimMotion* m_apSets[kSets] = {};
    Gap::Sg::igAnimationCombiner* m_pCombiner = nullptr;
    Gap::Sg::igAnimation* m_pCurrent = nullptr;
    float m_fSpeed = 1.0f;
    float m_fStartTime = 0.0f;
    float m_fStartOffset = 0.0f;
    float m_fLastBlend = 0.0f;
    int16_t m_iCurrentId = 0;
    int32_t m_iSegmentCalls = 0;
    CActorNodes m_nodes;
};
