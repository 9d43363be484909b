// The motion path cache: key-matrix transform sequences filed in 16 generation-tested
// slots under the shared name index, with the loads of scene files recorded per group.
#include "render/MotionPathCache.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "Engine/Sound/ResourcePath.h"
#include "render/IGBInfoCache.h"
#include "render/ResourceCaches.h"

using Gap::Math::igMatrix44f;

namespace
{
// Files transform sequences in a fixed array of slots and hands out handles that go stale once
// their slot is freed. Load reads a scene through the information cache, ScanMotionPaths walks its
// nodes, and RegisterMotionPath puts each sequence found into a free slot and the shared name
// index. Find tries the index under two keys before it falls back to Load. A path answers from its
// sequence when it has one, otherwise from its own key list.
constexpr uint32_t kSlotMask = 15;
// The low 4 bits of a handle are the slot and the bits above them the generation plus one.
constexpr uint32_t kGenerationStep = 16;

// Appends text while the whole stays below the buffer's size.
void AppendBounded(char* out, size_t size, const char* text)
{
    if (!text) return;
    const size_t used = std::strlen(out), extra = std::strlen(text);
    // Text that does not fit is dropped whole, not cut: with 250 of 256 bytes used, 5 more
    // characters fit and 6 do not. The extra byte copied is the terminator.
    if (used + extra < size) std::memcpy(out + used, text, extra + 1);
}
void CopyBounded(char* out, size_t size, const char* text)
{
    // AppendBounded measures the buffer with strlen, so it must be a valid empty string first;
    // null or overlong text leaves it empty.
    out[0] = '\0';
    AppendBounded(out, size, text);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Paths

bool CMotionPath::SetKeys(const SMotionKey* keys, int32_t count)
{
    if (!keys || count <= 0 || count > kMaxKeys) return false;
    // All keys are checked before the first is copied, since a failure halfway must leave the old
    // list whole.
    for (int32_t i = 0; i < count; ++i)
    {
        const float t = keys[i].m_fTime;
        // Strictly rising times also keep the divisor in GetMatrixAt above zero.
        if (!std::isfinite(t) || t < 0.0f || (i > 0 && !(t > keys[i - 1].m_fTime))) return false;
    }
    for (int32_t i = 0; i < count; ++i)
        m_aKeys[i] = keys[i];
    m_iKeys = count;
    return true;
}

bool CMotionPath::IsCompressed() const
{
    return m_sequence && m_sequence->getMeta() == &Gap::Sg::igCompressedAnimationSequenceQS::s_meta;
}

bool CMotionPath::IsAnimated() const
{
    if (m_sequence) return m_sequence->getKeyCount() != 1;
    return m_iKeys > 0 && m_iKeys != 1;
}

float CMotionPath::GetDuration() const
{
    // Sequences count in nanoseconds: 1500000000 becomes 1.5 seconds.
    if (m_sequence) return float(double(m_sequence->getDuration()) * 1e-9);
    return m_iKeys > 0 ? m_aKeys[m_iKeys - 1].m_fTime : 0.0f;
}

bool CMotionPath::GetMatrixAt(float seconds, igMatrix44f& out) const
{
    if (m_sequence)
    {
        const double ns = double(seconds) * 1e9;
        // Converting NaN or a double outside the 64-bit range to an integer is undefined, so NaN
        // becomes 0 and huge times are clamped.
        const int64_t time = !(ns == ns)     ? 0
                             : ns >= 9.2e18  ? INT64_MAX
                             : ns <= -9.2e18 ? INT64_MIN
                                             : int64_t(ns);
        m_sequence->getTransform(time, out);
        return true;
    }
    if (m_iKeys <= 0) return false;
    // The negated test sends a NaN time to the first key, together with times at or before it.
    if (!(seconds > m_aKeys[0].m_fTime))
    {
        out = m_aKeys[0].m_matrix;
        return true;
    }
    for (int32_t i = 1; i < m_iKeys; ++i)
        if (seconds <= m_aKeys[i].m_fTime)
        {
            const SMotionKey& a = m_aKeys[i - 1];
            const SMotionKey& b = m_aKeys[i];
            // The first key at or after the time closes the span: between keys at 1 and 3 seconds,
            // a time of 1.5 gives t = 0.25.
            const float t = (seconds - a.m_fTime) / (b.m_fTime - a.m_fTime);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    out.m[r][c] = a.m_matrix.m[r][c] + (b.m_matrix.m[r][c] - a.m_matrix.m[r][c]) * t;
            return true;
        }
    // Times past the last key hold its matrix.
    out = m_aKeys[m_iKeys - 1].m_matrix;
    return true;
}

bool CMotionPath::GetTransformAt(float seconds, SVec3& position, SVec3* angles, SVec3* scale) const
{
    igMatrix44f m;
    m.makeIdentity();
    if (!GetMatrixAt(seconds, m)) return false;
    position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    float lengths[3];
    // Translation sits in row 3, and the lengths of rows 0 to 2 are the scale; dividing by them
    // below leaves pure directions.
    for (int r = 0; r < 3; ++r)
        lengths[r] = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    if (scale) *scale = {lengths[0], lengths[1], lengths[2]};
    if (angles)
    {
        // Row 0 is the facing direction, row 1 the side; the roll comes from row 1's height.
        const SVec3 facing =
            lengths[0] > 0.0f ? SVec3{m.m[0][0] / lengths[0], m.m[0][1] / lengths[0], m.m[0][2] / lengths[0]}
                              : SVec3{1, 0, 0};
        const SVec3 a = DirectionToEuler(facing);
        const float side = lengths[1] > 0.0f ? m.m[1][2] / lengths[1] : 0.0f;
        const float c = std::cos(a.y);
        // Row 1's height is the sine of the roll times the cosine of a.y, so the division leaves
        // the sine: 0.433 over 0.866 gives 0.5, a roll of 30 degrees. Rounding can push it past 1,
        // where asin gives NaN, hence the clamp.
        const float s = c != 0.0f ? side / c : 0.0f;
        *angles = {std::asin(s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s)), a.y, a.z};
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The cache

CMotionPathCache::~CMotionPathCache() = default;

namespace
{
uint32_t HandleOf(int32_t slot, uint32_t generation)
{
    // Adding one keeps 0 free to mean no handle. Slot 3 gives 19 at generation 0 and 35 after one
    // release.
    return uint32_t(slot) + (generation + 1) * kGenerationStep;
}
} // namespace

void CMotionPathCache::ReleaseHandle(uint32_t handle, uint32_t)
{
    const int32_t at = int32_t(handle & kSlotMask);
    SSlot& slot = m_aSlots[at];
    // The whole handle is compared, so releasing it twice, or after the slot was reused, does not
    // free another path.
    if (!slot.m_bUsed || handle != HandleOf(at, slot.m_uGeneration)) return;
    slot.m_path.Clear();
    slot.m_bUsed = false;
    slot.m_key.assign("");
    // From here on GetPath rejects the handle just released, even when the slot is filled again.
    ++slot.m_uGeneration;
    --m_iUsed;
}

void CMotionPathCache::ReleaseGroup(uint32_t group)
{
    // Paths are released by way of the shared name index; the load records are not in it and are
    // reset below.
    ReleaseCacheHandles(GetCacheHandles(), group, this);
    for (SLoad& load : m_aLoads)
        if (load.m_bUsed && load.m_uGroup == group) load = SLoad();
}

CMotionPath* CMotionPathCache::GetPath(uint32_t handle)
{
    if (handle == 0) return nullptr;
    const int32_t at = int32_t(handle & kSlotMask);
    SSlot& slot = m_aSlots[at];
    return slot.m_bUsed && handle == HandleOf(at, slot.m_uGeneration) ? &slot.m_path : nullptr;
}

CMotionPath* CMotionPathCache::FindFiled(const char* key)
{
    SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), key);
    // The index is shared, so an entry filed by another cache counts as not found even when its
    // key matches.
    return entry && entry->m_pOwner == this ? GetPath(entry->m_uHandle) : nullptr;
}

CMotionPath* CMotionPathCache::Find(const char* name)
{
    if (!name) return nullptr;
    const char* colon = std::strchr(name, ':');
    char body[256];
    CopyBounded(body, sizeof(body), MakeResourcePath(colon ? colon + 1 : name, "motionpaths/", nullptr));
    char key[256] = {};
    if (colon)
    {
        // The text before the colon becomes the group part, cut to 255 characters; a name without
        // a colon is looked up with an empty group part.
        const size_t length = size_t(colon - name) < sizeof(key) - 1 ? size_t(colon - name) : sizeof(key) - 1;
        std::memcpy(key, name, length);
        key[length] = '\0';
    }
    AppendBounded(key, sizeof(key), ":");
    AppendBounded(key, sizeof(key), body);
    if (CMotionPath* path = FindFiled(key)) return path;
    char permanent[kPoolKeyBufferSize];
    FormatPoolKey(3, body, permanent);
    if (CMotionPath* path = FindFiled(permanent)) return path;
    return Load(body, nullptr, 2);
}

CMotionPath* CMotionPathCache::Load(const char* name, const char* prefix, uint32_t group)
{
    if (!name || !*name) return nullptr;
    char inner[256];
    CopyBounded(inner, sizeof(inner), MakeResourcePath(name, prefix, nullptr));
    char path[256];
    CopyBounded(path, sizeof(path), MakeResourcePath(inner, "motionpaths/", nullptr));
    // The load is recorded before the file is read, so a failed one counts too. With all 32
    // records taken it goes on unrecorded.
    for (SLoad& load : m_aLoads)
        if (!load.m_bUsed)
        {
            load.m_name.assign(path);
            load.m_uGroup = group;
            load.m_bUsed = true;
            break;
        }
    // The file's scene is filed with the information cache; its paths are the cache's own.
    SIGBInfo* record = GetIGBInfoCache().Load(path, group);
    if (!record || !record->pRoot) return nullptr;
    char folder[256];
    CopyBounded(folder, sizeof(folder), path);
    // The extension is cut only when no slash follows the dot: "motionpaths/cam.igb" becomes
    // "motionpaths/cam", while "motionpaths/a.b/cam" stays whole.
    if (char* dot = std::strrchr(folder, '.'); dot && !std::strchr(dot, '/')) *dot = '\0';
    const uint32_t handle = ScanMotionPaths(record->pRoot.get(), folder, nullptr, group);
    if (handle == 0) return nullptr;
    SSlot& slot = m_aSlots[handle & kSlotMask];
    slot.m_uGroup = group;
    return GetPath(handle);
}

uint32_t CMotionPathCache::ScanMotionPaths(Gap::Sg::igNode* node, const char* folder, const char* prefix,
                                           uint32_t group)
{
    using namespace Gap::Sg;
    if (!node) return 0;
    if (node->getMeta()->isOfType(&igTransform::s_meta))
    {
        const char* name = node->getName() ? node->getName() : "";
        // A transform whose name fails the prefix falls through to the search of its children; one
        // that passes ends the descent, with or without a sequence.
        if (!prefix || !*prefix || std::strncmp(name, prefix, std::strlen(prefix)) == 0)
        {
            igTransformSequence1_5* source = node->getMeta()->isOfType(&igAnimatedTransform::s_meta)
                                                 ? static_cast<igAnimatedTransform*>(node)->getSource()
                                                 : nullptr;
            if (!source) return 0;
            char key[256];
            CopyBounded(key, sizeof(key), folder);
            AppendBounded(key, sizeof(key), "/");
            AppendBounded(key, sizeof(key), name);
            CMotionPath path;
            path.SetSequence(source);
            return RegisterMotionPath(path, key, group);
        }
    }
    uint32_t first = 0;
    if (node->getMeta()->isOfType(&igGroup::s_meta))
        for (igNode* child : static_cast<igGroup*>(node)->getChildren())
        {
            // The scan goes on after the first hit because each call files paths as it goes; only
            // the first handle is kept for the result.
            const uint32_t handle = ScanMotionPaths(child, folder, prefix, group);
            if (!first) first = handle;
        }
    return first;
}

uint32_t CMotionPathCache::RegisterMotionPath(const CMotionPath& path, const char* keyName, uint32_t group)
{
    CCacheHandleMap* index = GetCacheHandles();
    if (!keyName || IsCacheHandleMapFull(index)) return 0;
    char lower[256];
    CopyBounded(lower, sizeof(lower), keyName);
    for (char* c = lower; *c; ++c)
        *c = char(std::tolower(static_cast<unsigned char>(*c)));
    char key[kPoolKeyBufferSize];
    FormatPoolKey(group, lower, key);
    // Scanning the same file again in one group therefore takes no further slots; the new path is
    // dropped.
    if (SCacheHandle* entry = FindCacheHandle(index, key)) return entry->m_uHandle;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        SSlot& slot = m_aSlots[i];
        if (slot.m_bUsed) continue;
        const uint32_t handle = HandleOf(i, slot.m_uGeneration);
        // The index entry is made before the slot is touched, so a failure leaves the slot free
        // and m_iUsed right.
        if (!AddCacheHandle(index, lower, group, this, handle)) return 0;
        slot.m_path = path;
        slot.m_uGroup = group;
        slot.m_bUsed = true;
        slot.m_key.assign(lower);
        ++m_iUsed;
        return handle;
    }
    return 0;
}

int32_t CMotionPathCache::GetLoadCount(int64_t group) const
{
    int32_t count = 0;
    for (const SLoad& load : m_aLoads)
        count += load.m_bUsed && (group < 0 || load.m_uGroup == uint32_t(group));
    return count;
}

const char* CMotionPathCache::GetLoadName(int32_t index) const
{
    int32_t n = 0;
    for (const SLoad& load : m_aLoads)
        if (load.m_bUsed && n++ == index) return load.m_name.c_str();
    return nullptr;
}

CMotionPathCache& GetMotionPathCache()
{
    // Built on the first call and shared by later callers.
    static CMotionPathCache s_cache;
    return s_cache;
}
