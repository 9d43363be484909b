// The actor model's motions: a motion set (the named motions of one actor scene file),
// the motion cache that keeps the sets in a pool of 60 filed by group, and the
// skinned-actor component of a model that plays a set's motions on a clock, with blends,
// rates and root tracks.
#pragma once
#include <cstdint>
#include <new>

#include "actors/AnimTables.h"
#include "core/HandleStr.h"
#include "core/data/CacheHandles.h"
#include "core/MathUtils.h"
#include "gap/Animation.h"
#include "quib/string.h"
#include "render/ActorNodes.h"

namespace Gap::Sg
{
class igAnimationBinding;
class igAnimationDatabase;
class igAnimationTrack;
class igSkeleton;
} // namespace Gap::Sg
namespace Gap::Core
{
class igSceneFile;
class igObjectList;
} // namespace Gap::Core

// The root motion of one animation, read once from its track of the "motion" bone: the
// per-cycle travel of the root, its length, the track's constant translation, and whether
// the root motion is to be sampled. A default record is all zero.
struct SRootMotionRecord
{
    float vMotion[3];
    float fLength;
    float vTranslation[3];
    uint8_t bHasRootMotion;
};

// Root-motion questions about the animations of a motion, by animation index.
class IAnimMotion
{
  public:
    virtual ~IAnimMotion() = default;
    virtual void GetRootMotionVector(SVec3& out, int32_t index) const = 0;
    virtual float GetRootMotionLength(int32_t index) const = 0;
    virtual void GetRootTranslation(SVec3& out, int32_t index) const = 0;
    virtual bool HasRootMotion(int32_t index) const = 0;
    virtual bool IsRootAnimated(int32_t index) const = 0;
    // The root's translation at the time (a looping root adds its travel per cycle), and
    // the rotation's angles when asked; false without root motion (translation zero).
    virtual bool SampleRootMotion(int32_t index, float seconds, SVec3& translation, SVec3* angles) const = 0;
    virtual Gap::Sg::igAnimationDatabase* GetAnimationDatabase() const = 0;
};

// The motions of one scene file, in file order (at most kMaxMotions): one slot of the
// motion cache's pool.
class CAnimMotion final : public IAnimMotion
{
  public:
    static constexpr int32_t kMaxMotions = 175;
    ~CAnimMotion() override { Clear(); }

    void GetRootMotionVector(SVec3& out, int32_t index) const override;
    float GetRootMotionLength(int32_t index) const override;
    void GetRootTranslation(SVec3& out, int32_t index) const override;
    bool HasRootMotion(int32_t index) const override;
    bool IsRootAnimated(int32_t index) const override;
    bool SampleRootMotion(int32_t index, float seconds, SVec3& translation, SVec3* angles) const override;
    Gap::Sg::igAnimationDatabase* GetAnimationDatabase() const override { return m_pDatabase; }
    // Reads the file's animation database (its first), the "bip01" and "motion" bones of
    // its skeleton and each animation's root-motion record (records from the shared pool
    // of 500; an animation beyond the pool reads as the zero record).
    void BuildRootMotion(const Gap::Core::igSceneFile& scene);
    int32_t GetRecordCount() const { return m_iRecordCount; }
    // The animation's track of the skeleton's bone through the animation's binding to the
    // skeleton (made when there is none); null without one or when the bone has no track.
    const Gap::Sg::igAnimationTrack* FindTrackForBone(int32_t index, int32_t bone);
    // Drops every animation's binding (made again when next needed); how many there were.
    int32_t DropBindings();
    int32_t GetBindingCount() const;
    // The file's animation tracks (null before a database is read).
    const Gap::Core::igObjectList* GetTracks() const { return m_pTracks; }
    int32_t GetMotionBone() const { return m_iMotionBone; }
    int32_t GetBip01Bone() const { return m_iBip01Bone; }
    void Clear();
    bool Add(Gap::Sg::igAnimation* animation);
    // The name the motion was asked for, without folder, extension or group.
    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name.assign(name); }
    int32_t GetCount() const { return m_iCount; }
    Gap::Sg::igAnimation* Get(int32_t index) const
    {
        return index >= 0 && index < m_iCount ? m_apAnimations[index] : nullptr;
    }
    // Case-insensitive; -1 when absent.
    int32_t Find(const char* name) const;
    // The motion's handle in its cache (slot and generation).
    uint32_t GetHandle() const { return m_uHandle; }

    // Models that point at the motion. One the cache released while models still use it
    // keeps its slot, found by no look-up, until the last of them lets go.
    void AddUser() const { ++m_iUsers; }
    static void DropUser(const CAnimMotion* motion);
    int32_t GetUsers() const { return m_iUsers; }

  private:
    friend class CAnimMotionCache;
    class CAnimMotionCache* m_pCache = nullptr;
    uint32_t m_uHandle = 0;
    uint32_t m_uGroup = 0;
    mutable int32_t m_iUsers = 0;
    bool m_bReleased = false;
    quib::string_vs<64> m_name;
    quib::string_vs<256> m_path;
    Gap::Sg::igAnimation* m_apAnimations[kMaxMotions] = {};
    int32_t m_iCount = 0;
    const SRootMotionRecord& Record(int32_t index) const;
    // The database, the records' handles and the bones' tracks of each animation (one
    // reference held on each).
    Gap::Sg::igAnimationDatabase* m_pDatabase = nullptr;
    uint32_t m_auRecords[kMaxMotions] = {};
    int32_t m_iRecordCount = 0;
    int32_t m_iBip01Bone = -1;
    int32_t m_iMotionBone = -1;
    quib::string_vs<64> m_bip01Name;
    quib::string_vs<64> m_motionName;
    Gap::Sg::igAnimationTrack* m_apMotionTracks[kMaxMotions] = {};
    Gap::Sg::igAnimationTrack* m_apBip01Tracks[kMaxMotions] = {};
    // The file's tracks (a reference held on each) and each animation's binding.
    Gap::Core::igObjectList* m_pTracks = nullptr;
    Gap::Sg::igAnimationBinding* m_apBindings[kMaxMotions] = {};
};

// The records in use of the shared root-motion record pool (tests).
int32_t GetRootMotionRecordsInUse();

// The motion caches' interface: the resource cache operations, then the motion look-ups.
class IAnimMotionCache : public ICacheBase
{
  public:
    virtual bool IsLoaded(const char* name) const = 0;
    virtual CAnimMotion* Find(const char* name) = 0;
    virtual CAnimMotion* Load(const char* name, uint32_t group) = 0;
    virtual void FreeAll() = 0;
};

// The actor motion cache: a pool of 60 motions read from "actors/<name>.igb", each filed
// in the shared name index under "<group>:<path>". A name may carry its own group prefix
// ("12:zone_arena"); a look-up tries that group, then the permanent group 3, and a miss
// loads the motion under group 2. Handles are the slot (low 6 bits) with a generation
// above it that grows each time the slot is freed.
class CAnimMotionCache final : public IAnimMotionCache
{
  public:
    static constexpr int32_t kSlots = 60;
    static constexpr uint32_t kSlotMask = 63;
    static constexpr uint32_t kGenerationStep = 64;
    static constexpr uint32_t kPermanentGroup = 3;
    static constexpr uint32_t kMissGroup = 2;

    CAnimMotionCache();
    // Leaves the motions as they are: the shared cache lives until the process ends, and
    // a cache of a test's own is cleared first.
    ~CAnimMotionCache() override = default;
    CAnimMotionCache(const CAnimMotionCache&) = delete;
    CAnimMotionCache& operator=(const CAnimMotionCache&) = delete;

    // Frees the slot of a live handle (a stale generation changes nothing); a motion that models still use is
    // only marked, and its slot frees when the last of them lets go.
    void ReleaseHandle(uint32_t handle, uint32_t group) override;
    // Releases the group's motions; then, as nothing unloads group 2, also the motions a
    // miss loaded that no model uses, and the memory of missing files.
    void ReleaseGroup(uint32_t group) override;
    bool IsLoaded(const char* name) const override;
    CAnimMotion* Find(const char* name) override;
    // The answer Find keeps for the name while it still stands, without a search or a
    // load: true with the motion (null for a kept miss), false where Find would search.
    bool FindKeptAnswer(const char* name, CAnimMotion*& motion) const;
    CAnimMotion* Load(const char* name, uint32_t group) override;
    // Drops the motions' engine bindings; the motions stay loaded.
    void FreeAll() override;
    int32_t GetFreeAllCount() const { return m_iFreeAllCount; }

    // Files a motion made in memory (tests, tools) under the group; null when the pool or
    // the name index is full or the name is already filed there or under group 3.
    CAnimMotion* AddMotion(const char* name, uint32_t group);
    // The motion of a handle; null for a free slot or a stale generation.
    CAnimMotion* GetMotion(uint32_t handle) const;
    // True when the name (without prefix) is filed under the group or group 3.
    bool HasMotionSet(const char* name, uint32_t group) const;
    // Motions filed under the group (every group for a negative id); used slots.
    int32_t GetCount(int64_t group = -1) const;
    int32_t GetUsedSlots() const { return m_iUsed; }
    // Changes whenever what the look-ups can answer changes (a slot taken or freed, the
    // missing files remembered or forgotten); never 0.
    uint32_t GetStamp() const { return m_uStamp; }
    // Releases every group (tests).
    void Clear();

  private:
    friend class CAnimMotion;
    CAnimMotion* FindFiled(uint32_t group, const char* path) const;
    // The name without a group prefix filed under the group or group 3.
    bool IsFiled(const char* bare, uint32_t group) const;
    // Load of a motion path; searched is a group whose look-up (with group 3's) just
    // missed, or kNoSearchedGroup.
    static constexpr uint32_t kNoSearchedGroup = 0xFFFFFFFFu;
    CAnimMotion* LoadPath(const char* path, uint32_t group, uint32_t searched);
    CAnimMotion* TakeSlot(const char* path, uint32_t group);
    void FreeSlot(int32_t slot);
    bool IsMissing(const char* path) const;
    // A change of what the look-ups can answer: a slot taken or freed, the missing files
    // remembered or forgotten.
    void Changed();
    // The kept answers of IsFiled (group the one asked) and Find (group kNoSearchedGroup):
    // the slot of the motion found, or -1. hash is the name's look-up hash, 0 for a name
    // that is not kept.
    bool FindKept(const char* name, uint32_t group, uint32_t hash, int32_t& slot) const;
    void Keep(const char* name, uint32_t group, uint32_t hash, const CAnimMotion* motion) const;
    // The motion of a kept slot while the shared index still files it there.
    CAnimMotion* StillFiled(int32_t slot) const;

    CAnimMotion& Motion(int32_t slot)
    {
        return *std::launder(reinterpret_cast<CAnimMotion*>(m_aStorage[slot]));
    }
    const CAnimMotion& Motion(int32_t slot) const
    {
        return *std::launder(reinterpret_cast<const CAnimMotion*>(m_aStorage[slot]));
    }

    // The motions, built in place once.
    alignas(CAnimMotion) unsigned char m_aStorage[kSlots][sizeof(CAnimMotion)];
    uint32_t m_auHandles[kSlots] = {};
    // The hash of the key each used slot is filed under in the shared index.
    uint32_t m_auFiledHashes[kSlots] = {};
    uint64_t m_uUsedBits = 0;
    int32_t m_aiFreeRing[kSlots] = {};
    int32_t m_iFreeHead = 0;
    int32_t m_iFreeCount = 0;
    int32_t m_iUsed = 0;
    int32_t m_iFreeAllCount = 0;
    // Motion files that are not there: every actor of a character with a missing set asks
    // for it again, and each miss searches the archives and the disk.
    static constexpr int32_t kMaxMissing = 8;
    quib::string_vs<256> m_aMissing[kMaxMissing];
    int32_t m_iMissing = 0;
    // Damaged files reported already (each is reported once until the memory goes).
    bool WasReported(const char* path) const;
    quib::string_vs<256> m_aReported[kMaxMissing];
    int32_t m_iReported = 0;
    // Answers of look-ups by name, each valid while the stamp it was kept under is the
    // cache's: the actors of one character ask the same names one after another, and a
    // repeated look-up ends here without forming paths and trying groups. A kept miss
    // stands until the stamp changes; a kept motion is checked against the shared index,
    // which can lose its entries without the cache (it goes at shut-down). A name's hash
    // picks a row of four, kept with the latest used first; a name too long for an entry
    // is not kept.
    static constexpr int32_t kLookUpRows = 32;
    static constexpr int32_t kLookUpWays = 4;
    static constexpr int32_t kLookUpNameSize = 52;
    struct SLookUp
    {
        uint32_t m_uStamp; // 0: empty
        uint32_t m_uGroup;
        uint32_t m_uHash;
        int32_t m_iSlot;
        char m_szName[kLookUpNameSize];
    };
    uint32_t m_uStamp = 1;
    mutable SLookUp m_aLookUps[kLookUpRows][kLookUpWays] = {};
};
CAnimMotionCache& GetAnimMotionCache();

namespace Gap::Sg
{
class igNode;
class igGroup;
} // namespace Gap::Sg
// Takes out of the skin graph below the node the outline geometry: every node that is
// exactly a geometry node and has a parent, when its name holds "_outline" or one of its
// geometry attributes has vertices without normals. Every child is visited once, also the
// one that moves into the place of a removed one.
void PruneOutlineGeometry(Gap::Sg::igNode* node, Gap::Sg::igGroup* parent);

// The group a motion is filed under: a numbered actor file (four or five digits, then the
// end or a '.') maps an alias group onto its pool; any other name keeps the group.
uint32_t ResolveMotionGroup(const char* name, uint32_t group);

// The names of the hidden segments of an actor's skin: at most ten of up to 31 characters.
struct SSegmentNames
{
    static constexpr int32_t kMax = 10;
    char m_aszNames[kMax][32];
    int32_t m_iCount;
};

// The skinned-actor component of a model: the skeleton, combiner and skin of its actor
// file, eight motion sets (an animation id is set x 175 + index), the current motion with
// its speed, start time and start offset, and the combiner that blends motions and poses
// the skeleton's bones.
class CModelActor
{
  public:
    static constexpr int32_t kSets = 8;
    static constexpr int32_t kAttachmentBones = 29;
    CModelActor();
    ~CModelActor();
    CModelActor(const CModelActor&) = delete;
    CModelActor& operator=(const CModelActor&) = delete;

    // Sets up skeleton, combiner and skin from the actor file of the name ("<group>:<skin>"
    // as the motion cache finds it): the skin of the file's name (without group), else its
    // first. False, with the actor left as it was, when the file, its database or its skin
    // is missing. A load drops the current animation and the attachment nodes (the models
    // hung on them leave the scene until they are hung again).
    bool Load(const char* name);
    // The skin's name, "" without one.
    const char* GetSkinName() const { return m_nodes.GetSkinName(); }
    // True once a load has given the component a skeleton.
    bool HasSkeleton() const { return GetSkeleton() != nullptr; }
    const Gap::Sg::igSkeleton* GetSkeleton() const;
    // The skeleton's index of the name; where the name is not there, the name with '_' for
    // each blank; negative when absent, 0 without a skeleton.
    int32_t FindSkeletonBone(const char* name) const;
    // The skeleton index of an attachment bone (0 to 28), negative when the skeleton lacks it.
    int32_t GetSkeletonIndex(int32_t bone) const
    {
        return bone >= 0 && bone < kAttachmentBones ? m_aiBones[bone] : -1;
    }
    // The bone's current matrix in model space; an unusable matrix gives the identity. True
    // when the matrix is not the identity.
    bool GetSkeletonBoneMatrix(int32_t index, Gap::Math::igMatrix44f& out) const;
    bool GetBoneMatrixByName(const char* name, Gap::Math::igMatrix44f& out) const;
    // By attachment bone; an index outside 0 to 28 is taken as 0.
    bool GetBoneMatrix(int32_t bone, Gap::Math::igMatrix44f& out) const;
    // True for an attachment bone the skeleton has.
    bool HasBone(int32_t bone) const;
    // The node that models hung on the attachment bone (0 to 28) hang under, made on first
    // use with the skeleton's index of the bone; null for another index and for a bone the
    // skeleton lacks. made (when given) is 1 when a node is answered.
    Gap::Sg::igModelViewMatrixBoneSelect* GetAttachmentNode(int32_t bone, uint8_t* made);

    // Adds the skin of another actor file (the one of the name without group, else its
    // first) to the appearance's attached skins; false when the file or its database is
    // missing. Detach takes the first attached skin of the name (case-insensitive) off.
    bool AttachSkin(const char* name);
    bool DetachSkin(const char* name);
    // Hung on a bone, the model is not culled by boxes of its own: the actor node, the top
    // group and the skin's graph lose their bounds; taken off, the actor node's box is back.
    void OnAttachedToBone();
    void OnDetachedFromBone();

    // The name of the set's animation database, "" when it has none, null for an empty set.
    const char* GetMotionSetName(int32_t set) const;
    // The hidden segments' names (false without an appearance), and a new list of them.
    bool GetHiddenSegments(SSegmentNames& out) const;
    bool SetHiddenSegments(const SSegmentNames& names);

    bool SetMotionSet(int32_t set, const char* name);
    // As SetMotionSet of a name the motion cache answers with this motion.
    void BindMotionSet(int32_t set, const CAnimMotion* motion);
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
    // Root motion of an id: the records of the id's own set (no fallback); nothing for a
    // negative id or an empty set.
    bool HasRootMotion(int32_t id) const;
    void GetRootMotionVector(SVec3& out, int32_t id) const;
    float GetRootMotionLength(int32_t id) const;
    bool SampleRootMotion(int32_t id, float time, SVec3& out) const;
    // For a negative id whether the current animation's root is animated (kept at its
    // start).
    bool IsRootAnimated(int32_t id) const;
    // Animation time in seconds at the clock time (not wrapped at the duration; the pause
    // time while paused).
    float GetAnimTime(float now) const;
    float GetAnimTimeLeft(float now) const;
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed, float now);
    // Freezes every state at its time; Resume runs them on at the speed.
    void Pause(float now);
    void Resume(float now, float speed);
    bool IsPaused() const { return (m_uFlags & kFlagPaused) != 0; }
    // The current animation's name, "" without one.
    const char* GetCurrentAnimName() const;
    void ClearAnim();
    // Starts: a blend that keeps older states, the motion alone at time 0, a timed blend.
    const Gap::Sg::igAnimation* PlayAnim(float now, int32_t id, float speed, float offset);
    const Gap::Sg::igAnimation* SetAnim(float now, int32_t id, float speed);
    const Gap::Sg::igAnimation* BlendAnim(float now, int32_t id, float speed, float ratioStart,
                                          float ratioRange, float blend, float offset);
    const Gap::Sg::igAnimation* PlayAnimByName(float now, const char* name, float speed, float offset)
    {
        return PlayAnim(now, GetAnimId(name), speed, offset);
    }
    const Gap::Sg::igAnimation* SetAnimByName(float now, const char* name, float speed)
    {
        return SetAnim(now, GetAnimId(name), speed);
    }
    const Gap::Sg::igAnimation* BlendAnimByName(float now, const char* name, float speed, float ratioStart,
                                                float ratioRange, float blend, float offset)
    {
        return BlendAnim(now, GetAnimId(name), speed, ratioStart, ratioRange, blend, offset);
    }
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
    static constexpr uint16_t kFlagPaused = 1;
    static constexpr uint16_t kFlagRootAnimated = 2;
    const CAnimMotion* RootMotionSet(int32_t id) const;
    // Stores the id of a start and whether its root is animated.
    void NoteStart(int32_t id);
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
    float m_fPauseTime = 0.0f;
    // The actor file the skeleton and skin came from (a user of it while loaded).
    const CAnimMotion* m_pSkinMotion = nullptr;
    // The actor node's box: the skin graph's bound when it has one.
    Gap::igSmartPointer<Gap::Math::igAABox> m_box;
    int32_t m_aiBones[kAttachmentBones];
    int16_t m_iCurrentId = 0;
    uint16_t m_uFlags = 0;
    int32_t m_iSegmentCalls = 0;
    CActorNodes m_nodes;
};
