// The motion path cache: animated transforms filed by "motionpaths/<file>/<node>" in
// groups, found through the shared name index, and answering where the transform is at
// a time. A path's transform sequence is a list of timed key matrices.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "core/data/CacheHandles.h"
#include "gap/Math.h"
#include "gap/SceneInfo.h"
#include "quib/string.h"

class IMotionPath
{
  public:
    virtual ~IMotionPath() = default;
    // The transform at the time (seconds); false, matrix untouched, without a sequence.
    virtual bool GetMatrixAt(float seconds, Gap::Math::igMatrix44f& out) const = 0;
    // Position, Euler angles (radians) and scale of the transform; false without a sequence.
    virtual bool GetTransformAt(float seconds, SVec3& position, SVec3* angles, SVec3* scale) const = 0;
    virtual bool IsAnimated() const = 0;
    virtual float GetDuration() const = 0;
};

struct SMotionKey
{
    float m_fTime;
    Gap::Math::igMatrix44f m_matrix;
};

// A path over a scene file's transform sequence (a plain one, or one with scale keys that
// carries a camera's field of view), or over a key list made in memory.
class CMotionPath final : public IMotionPath
{
  public:
    static constexpr int32_t kMaxKeys = 64;

    // Times must start at 0 or later and rise; false (the path keeps what it had) for no
    // keys, too many, or times out of order or not finite.
    bool SetKeys(const SMotionKey* keys, int32_t count);
    // A path over the sequence (one reference held); null leaves the key list.
    void SetSequence(Gap::Sg::igTransformSequence1_5* sequence) { m_sequence = sequence; }
    Gap::Sg::igTransformSequence1_5* GetSequence() const { return m_sequence.get(); }
    // True for a sequence with scale keys.
    bool IsCompressed() const;
    void Clear()
    {
        m_iKeys = 0;
        m_sequence = nullptr;
    }

    bool GetMatrixAt(float seconds, Gap::Math::igMatrix44f& out) const override;
    bool GetTransformAt(float seconds, SVec3& position, SVec3* angles, SVec3* scale) const override;
    bool IsAnimated() const override;
    float GetDuration() const override;

  private:
    Gap::igSmartPointer<Gap::Sg::igTransformSequence1_5> m_sequence;
    SMotionKey m_aKeys[kMaxKeys] = {};
    int32_t m_iKeys = 0;
};

class IMotionPathCache : public ICacheBase
{
  public:
    virtual CMotionPath* GetPath(uint32_t handle) = 0;
    virtual CMotionPath* Find(const char* name) = 0;
    virtual CMotionPath* Load(const char* name, const char* prefix, uint32_t group) = 0;
};

class CMotionPathCache final : public IMotionPathCache
{
  public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kLoadRecords = 32;

    ~CMotionPathCache() override;
    // Frees the slot of a live handle; a stale generation changes nothing.
    void ReleaseHandle(uint32_t handle, uint32_t group) override;
    void ReleaseGroup(uint32_t group) override;
    // Null for handle 0, a free slot or a stale generation.
    CMotionPath* GetPath(uint32_t handle) override;
    // "group:name" or "name": the name under its group, then under group 3, else loaded
    // under group 2.
    CMotionPath* Find(const char* name) override;
    // Reads the scene file "motionpaths/<prefix><name>" through the information cache and
    // files each animated transform of it as "motionpaths/<file>/<node>"; the first path
    // filed, null when the file is not there or files none. The load is recorded under its
    // group.
    CMotionPath* Load(const char* name, const char* prefix, uint32_t group) override;
    // Files the transforms with a sequence below the node (depth first; a transform's own
    // children are not looked at; with a prefix only transforms whose name begins with it)
    // as "<folder>/<node name>"; the first handle filed, 0 for none.
    uint32_t ScanMotionPaths(Gap::Sg::igNode* node, const char* folder, const char* prefix, uint32_t group);

    // Files a path under "<key name>" (lower-cased) in the group; the handle, or the handle
    // already filed under that key, 0 when the name index or the slots are full.
    uint32_t RegisterMotionPath(const CMotionPath& path, const char* keyName, uint32_t group);

    // The loads recorded for a group (every group for a negative id), and the n-th path name.
    int32_t GetLoadCount(int64_t group = -1) const;
    const char* GetLoadName(int32_t index) const;
    int32_t GetUsedSlots() const { return m_iUsed; }

  private:
    struct SSlot
    {
        CMotionPath m_path;
        uint32_t m_uGroup = 0;
        uint32_t m_uGeneration = 0;
        bool m_bUsed = false;
        quib::string_vs<256> m_key;
    };
    struct SLoad
    {
        quib::string_vs<256> m_name;
        uint32_t m_uGroup = 0;
        bool m_bUsed = false;
    };
    CMotionPath* FindFiled(const char* key);

    SSlot m_aSlots[kSlots];
    SLoad m_aLoads[kLoadRecords];
    int32_t m_iUsed = 0;
};

CMotionPathCache& GetMotionPathCache();
