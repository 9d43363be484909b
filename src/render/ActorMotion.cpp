// Motion sets, the motion cache and the skinned-actor component's clock.
#include "render/ActorMotion.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <strings.h>

#include "Engine/Sound/ResourcePath.h"
#include "collision/EnginePools.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Shutdown.h"
#include "gap/AnimationDatabase.h"
#include "render/AttachmentBones.h"
#include "render/scenelib/BoneQueries.h"
#include "core/files/FileMgr.h"
#include "gap/SceneData.h"
#include "gap/SceneFile.h"
#include "render/ResourceCaches.h"
#include "render/scenelib/ZipFile.h"

using Gap::Sg::igAnimation;

namespace
{
// Motions keep handles into this pool, not pointers, so the pool may go while motions still hold
// records. Null before the first use and again after shut-down; the code that reads it tests for
// null first.
SMotionPool* g_pRootMotion = nullptr;

void DestroyRootMotionRecords()
{
    // A second call, or one before the pool was made, does nothing. Clearing the pointer below
    // lets a later Clear skip its releases instead of reaching into freed memory.
    if (!g_pRootMotion) return;
    PoolFree(g_pRootMotion, kPoolPermanentAlias);
    g_pRootMotion = nullptr;
}

// The shared pool of root-motion records, made on first use in game pool 15 and given back
// by a shut-down callback; null when it cannot be had.
SMotionPool* RootMotionRecords()
{
    if (g_pRootMotion) return g_pRootMotion;
    void* block = PoolAllocZeroed(sizeof(SMotionPool), kPoolPermanentAlias, "RootMotionRecords");
    if (!block) return nullptr;
    g_pRootMotion = ConstructMotionPool(block);
    // Reached once for each pool made: a failed allocation has returned above with nothing
    // registered, and the next call tries again.
    RegisterShutdownCallback(DestroyRootMotionRecords);
    return g_pRootMotion;
}

// Takes a record, cleared; its handle, or 0 (record null) when the pool is full or absent.
uint32_t TakeRootMotionRecord(SRootMotionRecord*& record)
{
    // Set first, so that every early return leaves the caller with a null record next to the
    // handle 0.
    record = nullptr;
    SMotionPool* pool = RootMotionRecords();
    // A missing pool is turned into the same negative index as a refused Take, so both end as
    // handle 0, which Clear skips.
    const int32_t index = pool ? pool->Take() : -1;
    if (index < 0) return 0;
    record = &pool->m_aRecords[index];
    *record = SRootMotionRecord{};
    return pool->HandleAt(index);
}

// Record answers by reference, so it needs an object that outlives the call when there is no
// record. Callers can then read zeros without testing for null.
const SRootMotionRecord kZeroRecord = {};

// Ticks of a time in seconds (single precision, cut toward zero).
int64_t Ticks(float seconds)
{
    // Nanoseconds in a float are coarse for long times: 1.5 s gives exactly 1500000000, while near
    // 100 s neighbouring results lie 8192 ticks apart.
    const float ns = seconds * 1.0e9f;
    // NaN is the one value unequal to itself. It and values outside the 64-bit range are answered
    // here because converting them to an integer is undefined; 9.2e18 lies just below the limit of
    // about 9.223e18.
    if (!(ns == ns)) return 0;
    if (ns >= 9.2e18f) return INT64_MAX;
    if (ns <= -9.2e18f) return INT64_MIN;
    return int64_t(ns);
}
} // namespace

int32_t GetRootMotionRecordsInUse()
{
    return g_pRootMotion ? int32_t(g_pRootMotion->m_uUsed) : 0;
}

// Gives back the references and pool records the motion holds and empties it. TakeSlot calls it
// before filling a slot and FreeSlot when giving one up. The motion's name, path, group, handle
// and user count are left alone; those belong to the cache's slot handling.
void CAnimMotion::Clear()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_apAnimations[i]->release();
    m_iCount = 0;
    for (int32_t i = 0; i < m_iRecordCount; ++i)
    {
        // The shut-down callback may have freed the pool before the motions are cleared; then the
        // handle is just forgotten.
        if (m_auRecords[i] && g_pRootMotion) g_pRootMotion->Release(g_pRootMotion->IndexOf(m_auRecords[i]));
        m_auRecords[i] = 0;
        // BuildRootMotion took one reference for each track it kept. Either may be null when the
        // skeleton lacks the bone or the motion has no track for it.
        for (Gap::Sg::igAnimationTrack** track : {&m_apMotionTracks[i], &m_apBip01Tracks[i]})
        {
            if (*track) (*track)->release();
            *track = nullptr;
        }
    }
    m_iRecordCount = 0;
    DropBindings();
    if (m_pTracks) m_pTracks->release();
    m_pTracks = nullptr;
    if (m_pDatabase) m_pDatabase->release();
    m_pDatabase = nullptr;
    m_iBip01Bone = m_iMotionBone = -1;
    m_bip01Name.assign("");
    m_motionName.assign("");
}

// Reads the database, the two root bones, the track list and one root record per motion from the
// loaded scene. The animations must have been added first, since the loops run over m_iCount.
// Without a database or skeleton it stops early with no records, and the root queries then answer
// zeros or false.
void CAnimMotion::BuildRootMotion(const Gap::Core::igSceneFile& scene)
{
    using namespace Gap::Sg;
    auto* database = static_cast<igAnimationDatabase*>(scene.findFirst(&igAnimationDatabase::s_meta));
    if (!database) return;
    // This reference keeps the database, and the skeleton and skin reached through it, after the
    // scene object is gone; Clear releases it.
    database->addRef();
    m_pDatabase = database;
    const igSkeleton* skeleton = database->_skeleton.get();
    if (!skeleton) return;
    // The first bone of each name wins, and the walk ends as soon as both are known. An index that
    // stays -1 means the skeleton has no such bone.
    for (int32_t bone = 0; bone < skeleton->getBoneCount() && (m_iBip01Bone < 0 || m_iMotionBone < 0); ++bone)
    {
        char name[256];
        // A copy is made because the name is lowered in place and the skeleton's own text must
        // stay as it is. Longer names are cut to 255 characters.
        std::snprintf(name, sizeof(name), "%s", skeleton->getBoneName(bone));
        for (char* c = name; *c; ++c)
            *c = char(std::tolower(static_cast<unsigned char>(*c)));
        if (m_iBip01Bone < 0 && strcasecmp(name, "bip01") == 0)
        {
            m_iBip01Bone = bone;
            m_bip01Name.assign(name);
        }
        else if (m_iMotionBone < 0 && strcasecmp(name, "motion") == 0)
        {
            m_iMotionBone = bone;
            m_motionName.assign(name);
        }
    }
    m_pTracks = Gap::Core::igObjectList::instantiateFromPool(nullptr);
    if (m_pTracks)
    {
        // Bindings store positions in this list, so its order must not change while a binding
        // built from it exists.
        m_pTracks->addRef();
        for (int32_t k = 0; k < scene.getObjectCount(); ++k)
            if (scene.getMeta(k)->isOfType(&igAnimationTrack::s_meta)) m_pTracks->append(scene.getObject(k));
        // The combiner poses bones from each motion's own tracks.
        for (int32_t i = 0; i < m_iCount; ++i)
            m_apAnimations[i]->setTrackList(m_pTracks);
    }
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        SRootMotionRecord* record = nullptr;
        m_auRecords[i] = TakeRootMotionRecord(record);
        // Counted even when no record could be had, so that records, kept tracks and animations
        // share one index and Clear also releases the tracks of a motion without a record.
        m_iRecordCount = i + 1;
        // The tracks of the two bones, kept for the root queries.
        for (auto [bone, kept] :
             {std::pair{m_iMotionBone, &m_apMotionTracks[i]}, std::pair{m_iBip01Bone, &m_apBip01Tracks[i]}})
            if (const igAnimationTrack* track = bone >= 0 ? FindTrackForBone(i, bone) : nullptr)
            {
                *kept = const_cast<igAnimationTrack*>(track);
                (*kept)->addRef();
            }
        const igAnimationTrack* motion = m_apMotionTracks[i];
        if (!record || !motion) continue;
        // The constant rotation doubles as a carrier for root data. A unit quaternion has no
        // component above 1, so a fourth component of magnitude between 998 and 1000 cannot be a
        // real rotation. With -999 the flag is set and the first three numbers are the motion
        // vector; with 999 the vector is stored but the flag stays 0; with 0.7 the record stays
        // cleared.
        const float* q = motion->_constantQuaternion;
        const float w = std::fabs(q[3]);
        if (!(w > 998.0f && w < 1000.0f)) continue;
        record->bHasRootMotion = q[3] < 0.0f ? 1 : 0;
        std::memcpy(record->vMotion, q, sizeof(record->vMotion));
        // A vector of (3, 4, 0) gives 5. SampleRootMotion treats a length of zero as a root that
        // does not loop.
        record->fLength = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        std::memcpy(record->vTranslation, motion->_constantTranslation, sizeof(record->vTranslation));
    }
}

// The first request for a motion builds its binding by comparing every bone name with the track
// names; later requests are one array read until DropBindings. The returned track carries no
// reference of its own, so a caller that keeps it must add one. Null for a bad index, a missing
// skeleton or a bone without a track.
const Gap::Sg::igAnimationTrack* CAnimMotion::FindTrackForBone(int32_t index, int32_t bone)
{
    using namespace Gap::Sg;
    const igSkeleton* skeleton = m_pDatabase ? m_pDatabase->_skeleton.get() : nullptr;
    if (index < 0 || index >= m_iCount || !skeleton || !m_pTracks || bone < 0 ||
        bone >= skeleton->getBoneCount())
        return nullptr;
    // A reference to the array's element, so that assigning the new binding below also stores it
    // for later calls.
    igAnimationBinding*& binding = m_apBindings[index];
    if (!binding)
    {
        // The binding maps each bone to the animation's first track of the bone's name.
        binding = igAnimationBinding::instantiateFromPool(nullptr);
        if (!binding) return nullptr;
        binding->addRef();
        binding->_skeleton = skeleton;
        for (int32_t b = 0; b < skeleton->getBoneCount(); ++b)
        {
            // Set before the search, so a bone that no track matches reads as "no track" at the
            // end.
            binding->_boneTracks[b] = -1;
            for (int32_t k = 0; k < m_pTracks->getCount(); ++k)
            {
                const auto* track = static_cast<const igAnimationTrack*>(m_pTracks->get(k));
                // The list holds the tracks of all motions in the file, and several motions can
                // have a track for the same bone; the name alone would pick another motion's
                // track.
                if (track->_animation == m_apAnimations[index] &&
                    strcasecmp(track->getName(), skeleton->getBoneName(b)) == 0)
                {
                    binding->_boneTracks[b] = int16_t(k);
                    break;
                }
            }
        }
    }
    const int32_t at = binding->_boneTracks[bone];
    return at >= 0 ? static_cast<const igAnimationTrack*>(m_pTracks->get(at)) : nullptr;
}

// The database and track list stay, so FindTrackForBone can rebuild a dropped binding when it is
// next asked. Returns how many were dropped.
int32_t CAnimMotion::DropBindings()
{
    int32_t dropped = 0;
    for (Gap::Sg::igAnimationBinding*& binding : m_apBindings)
        if (binding)
        {
            binding->release();
            binding = nullptr;
            ++dropped;
        }
    return dropped;
}

int32_t CAnimMotion::GetBindingCount() const
{
    int32_t count = 0;
    for (const Gap::Sg::igAnimationBinding* binding : m_apBindings)
        count += binding != nullptr;
    return count;
}

// Resolves the motion's handle in the shared pool. A bad index, a pool already gone, or a handle
// the pool no longer knows all give the zero record, so the getters built on this need no checks.
// The reference points into the pool; the getters copy out of it at once.
const SRootMotionRecord& CAnimMotion::Record(int32_t index) const
{
    if (index < 0 || index >= m_iRecordCount || !g_pRootMotion) return kZeroRecord;
    const SRootMotionRecord* record = g_pRootMotion->RecordOf(m_auRecords[index]);
    return record ? *record : kZeroRecord;
}

void CAnimMotion::GetRootMotionVector(SVec3& out, int32_t index) const
{
    const SRootMotionRecord& record = Record(index);
    out = {record.vMotion[0], record.vMotion[1], record.vMotion[2]};
}

float CAnimMotion::GetRootMotionLength(int32_t index) const
{
    return Record(index).fLength;
}

void CAnimMotion::GetRootTranslation(SVec3& out, int32_t index) const
{
    const SRootMotionRecord& record = Record(index);
    out = {record.vTranslation[0], record.vTranslation[1], record.vTranslation[2]};
}

bool CAnimMotion::HasRootMotion(int32_t index) const
{
    return Record(index).bHasRootMotion != 0;
}

// Judges by the motion bone's track, or by the Bip01 track when there is none. A source with
// exactly one key is a fixed pose and counts as not animated, as does a track without a source. A
// motion with neither track counts as animated.
bool CAnimMotion::IsRootAnimated(int32_t index) const
{
    if (index < 0 || index >= m_iCount || !m_pDatabase || !m_pDatabase->_skeleton) return false;
    const Gap::Sg::igAnimationTrack* track =
        index < m_iRecordCount && m_apMotionTracks[index]
            ? m_apMotionTracks[index]
            : (index < m_iRecordCount ? m_apBip01Tracks[index] : nullptr);
    if (!track) return true;
    const Gap::Sg::igTransformSequence1_5* source = track->_source.get();
    return source && source->getKeyCount() != 1;
}

// Gives the root's displacement, and its angles if asked for, at a time since the motion's start.
// When it returns false the translation is zero and the angles are untouched, so a caller must
// test the result before reading them.
bool CAnimMotion::SampleRootMotion(int32_t index, float seconds, SVec3& translation, SVec3* angles) const
{
    translation = {0.0f, 0.0f, 0.0f};
    if (!HasRootMotion(index)) return false;
    if (index >= m_iCount || !m_pDatabase || !m_pDatabase->_skeleton || m_iMotionBone < 0) return false;
    const int64_t ticks = Ticks(seconds);
    Gap::Math::igMatrix44f m;
    // Stays the identity when the track has no source; the call then succeeds with zero
    // translation and the identity's angles.
    m.makeIdentity();
    const Gap::Sg::igAnimationTrack* track = m_apMotionTracks[index];
    const Gap::Sg::igTransformSequence1_5* source = track ? track->_source.get() : nullptr;
    if (source)
    {
        const int64_t duration = source->getDuration();
        if (GetRootMotionLength(index) != 0.0f && source->getKeyCount() > 1 && duration > 0)
        {
            // A looping root: the time wraps at the duration, and every whole cycle adds the
            // travel of one cycle.
            const int64_t cycles = ticks / duration;
            // With a duration of 2 s and a time of 5 s, cycles is 2 and rest is 1 s: the result is
            // the position at 1 s plus twice the travel of a full cycle.
            const int64_t rest = ticks - cycles * duration;
            source->getTransform(rest, m);
            const Gap::Math::igVec3f at = m.getTranslation();
            translation = {at.x, at.y, at.z};
            if (cycles != 0)
            {
                Gap::Math::igVec3f travel;
                // With translation keys the last key already holds the end position; otherwise the
                // end has to be sampled from the sequence at its full duration.
                if (source->hasTranslationKeys())
                    travel = source->getLastKey()->_translation;
                else
                {
                    Gap::Math::igMatrix44f end;
                    source->getTransform(duration, end);
                    travel = end.getTranslation();
                }
                const float q = float(cycles);
                translation = {translation.x + q * travel.x, translation.y + q * travel.y,
                               translation.z + q * travel.z};
            }
        }
        else
        {
            // A root without a stored length, or with one key or no duration, is sampled at the
            // unwrapped time, which also avoids dividing by a zero duration.
            source->getTransform(ticks, m);
            const Gap::Math::igVec3f at = m.getTranslation();
            translation = {at.x, at.y, at.z};
        }
    }
    if (angles)
    {
        // decompose fills all three, but only the angles are passed on; the translation was worked
        // out above, including the whole cycles.
        Gap::Math::igVec3f scale, euler, shift;
        m.decompose(scale, euler, shift);
        *angles = {euler.x, euler.y, euler.z};
    }
    return true;
}

// Takes a reference that Clear gives back. A null animation or a full motion is refused without
// taking one; LoadPath goes on past a refusal, so animations beyond kMaxMotions are left out.
bool CAnimMotion::Add(igAnimation* animation)
{
    if (!animation || m_iCount >= kMaxMotions) return false;
    animation->addRef();
    m_apAnimations[m_iCount++] = animation;
    return true;
}

// The index found here is also the index of the motion's record and kept tracks, and the low part
// of an actor's animation id. With duplicate names the first one wins.
int32_t CAnimMotion::Find(const char* name) const
{
    if (!name) return -1;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (strcasecmp(m_apAnimations[i]->getName(), name) == 0) return i;
    return -1;
}

// Ends one use begun with AddUser. When the motion was released while in use, the last user's drop
// frees its slot, so the caller must not touch the motion afterwards. Null, or a motion with no
// users, is ignored.
void CAnimMotion::DropUser(const CAnimMotion* motion)
{
    if (!motion || motion->m_iUsers <= 0) return;
    if (--motion->m_iUsers == 0 && motion->m_bReleased && motion->m_pCache)
        motion->m_pCache->FreeSlot(int32_t(motion->m_uHandle & CAnimMotionCache::kSlotMask));
}

// Removes outline meshes from the graph below node: geometry whose name contains "_outline", or
// that has a geometry attribute without normals. A node passed with a null parent cannot be
// removed itself, only what hangs under it.
void PruneOutlineGeometry(Gap::Sg::igNode* node, Gap::Sg::igGroup* parent)
{
    using namespace Gap::Sg;
    if (!node) return;
    // An exact match of class: nodes of a class derived from igGeometry are not candidates and are
    // only walked as groups.
    if (node->getMeta() == &igGeometry::s_meta && parent)
    {
        const auto* geometry = static_cast<const igGeometry*>(node);
        bool outline = std::strstr(geometry->getName(), "_outline") != nullptr;
        for (int i = 0; !outline && i < geometry->getAttrCount(); ++i)
        {
            const igAttr* attr = geometry->getAttr(i);
            outline = attr->isOfType(&igGeometryAttr::s_meta) &&
                      !(static_cast<const igGeometryAttr*>(attr)->_vertexFormat & igGeometryAttr::kNormal);
        }
        if (outline)
        {
            // Removal may drop the last reference to the node, so nothing below this point may
            // look at it.
            parent->removeChild(node);
            return;
        }
    }
    if (!node->isOfType(&igGroup::s_meta)) return;
    auto* group = static_cast<igGroup*>(node);
    // From the last child: a walk that removes its child moves none still to be walked.
    for (int i = group->getChildCount() - 1; i >= 0; --i)
        PruneOutlineGeometry(group->getChild(i), group);
}

// ---------------------------------------------------------------------------------------
// The motion cache

namespace
{
// The name of a look-up split into its group prefix (0 without one, or for one of 24 or
// more) and the name after it.
const char* SplitGroup(const char* name, uint32_t& group)
{
    group = 0;
    // The name returned points into the caller's string: "5:hero" gives group 5 and "hero", and a
    // name without a colon comes back unchanged with group 0.
    const char* colon = std::strchr(name, ':');
    if (!colon) return name;
    ParsePoolPrefix(name, group);
    return colon + 1;
}

// The motion file's path: "actors/" and ".igb" each added unless the name holds them, cut
// to 255 characters (a path made so is its own path).
void MotionPath(const char* name, char (&out)[256])
{
    const char* path = MakeResourcePath(name, "actors/", ".igb");
    const size_t length = strnlen(path, sizeof(out) - 1);
    std::memcpy(out, path, length);
    out[length] = 0;
}

// The characters "%i:" prints for the group.
size_t PrefixLength(uint32_t group)
{
    // The group is printed as a signed number, so 0xFFFFFFFF counts as "-1:", three characters,
    // the same as "15:". The 64-bit type lets the smallest 32-bit value be negated without
    // overflow.
    const int64_t id = int32_t(group);
    size_t length = id < 0 ? 2 : 1;
    for (uint64_t left = uint64_t(id < 0 ? -id : id); left >= 10; left /= 10)
        ++length;
    return length + 1;
}

// A hash of the key "<group>:<path>" as the shared index compares it (cut to its first
// kCacheKeySize - 1 characters, A-Z as a-z): keys the index takes for one have one hash.
// The prefix is never cut, so the group itself, the cut path's length and a few of its
// last characters before the extension do.
uint32_t FiledKeyHash(uint32_t group, const char* path)
{
    // The hash is a filter in front of the shared index. Two different keys with one hash cost a
    // needless search, but one key with two hashes would hide a loaded motion, so the cut and the
    // case folding here must follow the index's own comparison.
    size_t prefix = 2; // a digit and the colon
    const int64_t id = int32_t(group);
    if (id < 0) ++prefix;
    for (uint64_t left = uint64_t(id < 0 ? -id : id); left >= 10; left /= 10)
        ++prefix;
    const size_t length = strnlen(path, size_t(kCacheKeySize - 1) - prefix);
    uint32_t hash = group * 2654435761u ^ uint32_t(length);
    for (size_t back : {5u, 6u, 7u, 9u, 12u})
        if (length > back)
        {
            // Characters are counted back from the end, past the extension that the paths share.
            // For "actors/hero01.igb", 17 characters long, the five picked are 0, o, r, h and r.
            const unsigned char c = static_cast<unsigned char>(path[length - 1 - back]);
            hash = hash * 31u + (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
    return hash;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The hash under which a look-up of the name is kept, or 0 for a name too long for an entry
// of the room. Eight characters at a time: the names are short, and asked often.
uint32_t LookUpHash(const char* name, uint32_t group, size_t room)
{
    // A name that does not fit an entry with its terminator hashes to 0; FindKept and Keep both
    // take 0 as "not kept", so such a name is looked up in full each time.
    const size_t length = strnlen(name, room);
    if (length >= room) return 0;
    // Group and length go into the seed, so the same name asked for in two groups, or two short
    // names differing only in length, start from different values. Letter case counts here: "Hero"
    // and "hero" are kept as separate answers.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ (uint64_t(group) << 32 | length);
    const auto mix = [&hash](uint64_t word)
    {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
    };
    // Whole words, then a last one that ends with the name (overlapping the one before);
    // a name under eight characters in two overlapping halves, or byte by byte.
    if (length >= 8)
    {
        uint64_t word;
        // The loop leaves the final word to the copy below. A name of 20 characters is read at 0,
        // 8 and 12, the last two overlapping by four; one of 16 is read at 0 and 8 without
        // overlap. No read passes the end of the name.
        for (size_t i = 0; i + 8 < length; i += 8)
        {
            std::memcpy(&word, name + i, sizeof(word));
            mix(word);
        }
        std::memcpy(&word, name + length - 8, sizeof(word));
        mix(word);
    }
    else if (length >= 4)
    {
        // For a name of 6 characters the halves are characters 0 to 3 and 2 to 5, so each one is
        // covered.
        uint32_t low, high;
        std::memcpy(&low, name, sizeof(low));
        std::memcpy(&high, name + length - 4, sizeof(high));
        mix(uint64_t(high) << 32 | low);
    }
    else
    {
        uint64_t word = 0;
        for (size_t k = 0; k < length; ++k)
            word |= uint64_t(uint8_t(name[k])) << (8 * k);
        mix(word);
    }
    const uint32_t folded = uint32_t(hash ^ (hash >> 32));
    // 0 is taken as the mark for a name that is not kept, so a real hash of 0 becomes 1.
    return folded ? folded : 1;
}
} // namespace

// A file whose name is just four or five digits, with or without an extension, goes to the group
// that MapPoolAlias gives; others keep the group asked for. "actors/0101.igb" and
// "actors/01012.igb" are mapped, "actors/0101_x.igb" is not. Loading and looking up must both go
// through here, or a motion would be filed under one group and sought under another.
uint32_t ResolveMotionGroup(const char* name, uint32_t group)
{
    if (!name) return group;
    const char* base = std::strrchr(name, '/');
    if (!base) base = std::strrchr(name, '\\');
    base = base ? base + 1 : name;
    // The tests run left to right and stop at the first character that is no digit, the terminator
    // included, so a name shorter than four characters is not read past its end.
    if (!(IsDigit(base[0]) && IsDigit(base[1]) && IsDigit(base[2]) && IsDigit(base[3]))) return group;
    const char fifth = base[4];
    const bool numbered =
        fifth == '\0' || fifth == '.' || (IsDigit(fifth) && (base[5] == '\0' || base[5] == '.'));
    return numbered ? GetMemory().MapPoolAlias(group) : group;
}

CAnimMotionCache& GetAnimMotionCache()
{
    static CAnimMotionCache s_cache;
    return s_cache;
}

// Builds an empty motion in every slot's raw storage and queues the slots in ascending order.
// Handles begin at the first generation, so slot 0 does not get the handle 0, which means "none".
CAnimMotionCache::CAnimMotionCache()
{
    for (int32_t i = 0; i < kSlots; ++i)
    {
        new (m_aStorage[i]) CAnimMotion();
        m_auHandles[i] = kGenerationStep | uint32_t(i);
        m_aiFreeRing[i] = i;
    }
    m_iFreeCount = kSlots;
}

// Turns a handle into its motion, or null for 0, for a slot not in use and for a handle of an
// earlier generation. A handle kept past its motion's end thus finds nothing rather than the
// slot's next motion.
CAnimMotion* CAnimMotionCache::GetMotion(uint32_t handle) const
{
    const uint32_t slot = handle & kSlotMask;
    // The slot number is checked before it is used as a shift count; a shift by 64 or more would
    // be undefined.
    if (!handle || slot >= uint32_t(kSlots) || !(m_uUsedBits & (uint64_t(1) << slot))) return nullptr;
    if (m_auHandles[slot] != handle) return nullptr;
    return const_cast<CAnimMotion*>(&Motion(int32_t(slot)));
}

CAnimMotion* CAnimMotionCache::FindFiled(uint32_t group, const char* path) const
{
    // Only a slot filed under a key of the same hash can be the index's answer; most
    // look-ups are misses and end here without a search of the shared index.
    const uint32_t hash = FiledKeyHash(group, path);
    bool candidate = false;
    // Visits the used slots only: the count of trailing zeros names the lowest one and bits &
    // (bits - 1) removes it. With bits 1010 in binary, slots 1 and 3 are compared.
    for (uint64_t bits = m_uUsedBits; bits && !candidate; bits &= bits - 1)
        candidate = m_auFiledHashes[__builtin_ctzll(bits)] == hash;
    if (!candidate) return nullptr;
    char key[kPoolKeyBufferSize];
    FormatPoolKey(group, path, key);
    const SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), key);
    // The index is shared, so an entry for the same key may belong to another owner and is then no
    // answer. The handle still goes through GetMotion, which rejects a stale one.
    return entry && entry->m_pOwner == this ? GetMotion(entry->m_uHandle) : nullptr;
}

// Asks whether the motion is filed under the name's group or the permanent one. Unlike Find, it
// does not load the file.
bool CAnimMotionCache::IsLoaded(const char* name) const
{
    if (!name || !name[0]) return false;
    uint32_t group = 0;
    const char* bare = SplitGroup(name, group);
    return IsFiled(bare, group);
}

bool CAnimMotionCache::IsFiled(const char* bare, uint32_t group) const
{
    const uint32_t hash = LookUpHash(bare, group, kLookUpNameSize);
    int32_t slot = -1;
    // A kept miss holds as long as its stamp, since taking a slot changes the stamp. A kept hit
    // needs a second look: a motion released while in use leaves its slot filled, without a change
    // of stamp.
    if (FindKept(bare, group, hash, slot) && (slot < 0 || StillFiled(slot))) return slot >= 0;
    char path[256];
    MotionPath(bare, path);
    const CAnimMotion* motion = FindFiled(ResolveMotionGroup(path, group), path);
    if (!motion) motion = FindFiled(kPermanentGroup, path);
    Keep(bare, group, hash, motion);
    return motion != nullptr;
}

// Makes every kept answer invalid at once by moving to a new stamp, without touching the entries.
// It must be called whenever a slot is taken or freed, or the list of missing files changes.
void CAnimMotionCache::Changed()
{
    if (++m_uStamp != 0) return;
    // Past the last stamp: every kept answer goes, and the stamps start again.
    for (SLookUp(&row)[kLookUpWays] : m_aLookUps)
        for (SLookUp& kept : row)
            kept.m_uStamp = 0;
    // Entries were just set to 0, so the current stamp has to be a different value or they would
    // all count as valid.
    m_uStamp = 1;
}

// Looks through the one row the hash selects. True means the answer is known, with slot -1 for a
// known miss; false means it must be worked out. The row is reordered even though the method is
// const, as the kept answers are not part of the cache's visible state.
bool CAnimMotionCache::FindKept(const char* name, uint32_t group, uint32_t hash, int32_t& slot) const
{
    if (!hash) return false;
    SLookUp(&row)[kLookUpWays] = m_aLookUps[hash % uint32_t(kLookUpRows)];
    for (int32_t way = 0; way < kLookUpWays; ++way)
    {
        const SLookUp& kept = row[way];
        // The cheap number tests come first and the text is compared last. The text has to be
        // compared, since two names can share a hash.
        if (kept.m_uStamp != m_uStamp || kept.m_uHash != hash || kept.m_uGroup != group ||
            std::strcmp(kept.m_szName, name) != 0)
            continue;
        slot = kept.m_iSlot;
        // The latest used goes first.
        if (way > 0)
        {
            // Copied because kept refers into the row and the shift overwrites it. A hit at way 2
            // turns A, B, C into C, A, B.
            const SLookUp used = kept;
            for (int32_t i = way; i > 0; --i)
                row[i] = row[i - 1];
            row[0] = used;
        }
        return true;
    }
    return false;
}

void CAnimMotionCache::Keep(const char* name, uint32_t group, uint32_t hash, const CAnimMotion* motion) const
{
    if (!hash) return;
    // The new answer goes first and the row's last, the least lately used, goes; a kept
    // answer for the same name is replaced in its place.
    SLookUp(&row)[kLookUpWays] = m_aLookUps[hash % uint32_t(kLookUpRows)];
    int32_t way = kLookUpWays - 1;
    // New and reused entries go to the front, so the valid ones stand ahead of the outdated ones.
    // The first outdated way therefore also shows that no valid entry for this name follows, and a
    // row does not hold a name twice.
    for (int32_t i = 0; i < kLookUpWays - 1; ++i)
        if (row[i].m_uStamp != m_uStamp ||
            (row[i].m_uHash == hash && row[i].m_uGroup == group && std::strcmp(row[i].m_szName, name) == 0))
        {
            way = i;
            break;
        }
    for (int32_t i = way; i > 0; --i)
        row[i] = row[i - 1];
    SLookUp& kept = row[0];
    kept.m_uStamp = m_uStamp;
    kept.m_uHash = hash;
    kept.m_uGroup = group;
    // The slot number is kept rather than a pointer, with -1 for a miss; StillFiled checks the
    // slot again before a hit is used.
    kept.m_iSlot = motion ? int32_t(motion->m_uHandle & kSlotMask) : -1;
    // The hash was made only for a name that fits.
    std::memcpy(kept.m_szName, name, std::strlen(name) + 1);
}

CAnimMotion* CAnimMotionCache::StillFiled(int32_t slot) const
{
    // The slot was filed under its motion's group and path when it was kept; the index
    // answers any key it takes for that one with the same entry.
    const CAnimMotion& motion = Motion(slot);
    char key[kPoolKeyBufferSize];
    FormatPoolKey(motion.m_uGroup, motion.m_path.c_str(), key);
    const SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), key);
    CAnimMotion* filed = entry && entry->m_pOwner == this ? GetMotion(entry->m_uHandle) : nullptr;
    // The entry may by now lead to a different slot, when the old motion was released and the same
    // path loaded anew; then the kept answer must not be used.
    return filed == &motion ? filed : nullptr;
}

// As IsLoaded of the key "<group>:<name>" (cut to 255 characters), without making the key
// and reading its group back: a group outside 0 to 23 counts as group 0.
bool CAnimMotionCache::HasMotionSet(const char* name, uint32_t group) const
{
    if (!name) name = "";
    // The prefix takes its share of the key first. For group 12 the prefix "12:" is three
    // characters, and the name gets what is left before the terminator.
    const size_t room = kPoolKeyBufferSize - 1 - PrefixLength(group);
    char cut[kPoolKeyBufferSize];
    if (strnlen(name, room + 1) > room)
    {
        std::memcpy(cut, name, room);
        cut[room] = 0;
        name = cut;
    }
    // The signed comparison sends values with the top bit set, such as -1 passed as a group, to
    // group 0 as well.
    return IsFiled(name, int32_t(group) >= 0 && group < kPoolPrefixLimit ? group : 0);
}

// Finds a motion by a name with an optional group prefix, and loads its file when it is not filed.
// The search goes from kept answers to the name's own group, then the permanent group, then the
// disk. The result is not counted as used: a caller that keeps it must call AddUser.
CAnimMotion* CAnimMotionCache::Find(const char* name)
{
    if (!name || !name[0]) return nullptr;
    // The whole name, prefix included, is kept under kNoSearchedGroup, apart from the bare names
    // that IsFiled keeps under their real group.
    const uint32_t hash = LookUpHash(name, kNoSearchedGroup, kLookUpNameSize);
    int32_t slot = -1;
    if (FindKept(name, kNoSearchedGroup, hash, slot))
    {
        if (slot < 0) return nullptr;
        // A motion no longer filed falls through to the full search, which may load the file
        // again; the answer it gives then replaces the outdated one.
        if (CAnimMotion* motion = StillFiled(slot)) return motion;
    }
    uint32_t group = 0;
    const char* bare = SplitGroup(name, group);
    char path[256];
    MotionPath(bare, path);
    const uint32_t filed = ResolveMotionGroup(path, group);
    CAnimMotion* motion = FindFiled(filed, path);
    if (!motion) motion = FindFiled(kPermanentGroup, path);
    // The path is its own motion path, and group 3 was searched just now.
    if (!motion) motion = LoadPath(path, kMissGroup, filed);
    // A motion found is kept, and so is the miss of a missing file: the list answers for
    // the file until it forgets it or a slot is taken, and either changes the stamp.
    if (motion || IsMissing(path)) Keep(name, kNoSearchedGroup, hash, motion);
    return motion;
}

// Answers from the kept look-ups alone, without searching or loading. True with a null motion
// means the name is empty or known to be missing; false means nothing usable is kept and Find is
// needed.
bool CAnimMotionCache::FindKeptAnswer(const char* name, CAnimMotion*& motion) const
{
    motion = nullptr;
    if (!name || !name[0]) return true;
    int32_t slot = -1;
    if (!FindKept(name, kNoSearchedGroup, LookUpHash(name, kNoSearchedGroup, kLookUpNameSize), slot))
        return false;
    if (slot < 0) return true;
    motion = StillFiled(slot);
    return motion != nullptr;
}

bool CAnimMotionCache::IsMissing(const char* path) const
{
    for (int32_t i = 0; i < m_iMissing; ++i)
        if (strcasecmp(m_aMissing[i].c_str(), path) == 0) return true;
    return false;
}

// Files an empty motion under the path and group and returns it for the caller to fill. Null, with
// nothing changed in the cache, when no slot is free or the shared index is absent, full or
// refuses the key.
CAnimMotion* CAnimMotionCache::TakeSlot(const char* path, uint32_t group)
{
    CCacheHandleMap* index = GetCacheHandles();
    if (m_iFreeCount <= 0 || !index || IsCacheHandleMapFull(index)) return nullptr;
    const int32_t slot = m_aiFreeRing[m_iFreeHead];
    // The index comes first because it can still refuse; the slot leaves the free ring only after
    // it has accepted, so a refusal needs no undoing.
    if (!AddCacheHandle(index, path, group, this, m_auHandles[slot])) return nullptr;
    m_auFiledHashes[slot] = FiledKeyHash(group, path);
    m_iFreeHead = (m_iFreeHead + 1) % kSlots;
    --m_iFreeCount;
    m_uUsedBits |= uint64_t(1) << slot;
    ++m_iUsed;
    // A name kept as a miss may be the very one just filed, so the old answers must go.
    Changed();
    CAnimMotion& motion = Motion(slot);
    motion.Clear();
    motion.m_pCache = this;
    motion.m_uHandle = m_auHandles[slot];
    motion.m_uGroup = group;
    motion.m_iUsers = 0;
    motion.m_bReleased = false;
    // The motion keeps its bare name: the path's last part without the extension.
    const char* base = std::strrchr(path, '/');
    // "actors/hero.igb" becomes "hero"; a longer last part is cut to 63 characters before the
    // extension is looked for.
    char bare[64];
    std::snprintf(bare, sizeof(bare), "%s", base ? base + 1 : path);
    if (char* dot = std::strstr(bare, ".igb")) *dot = '\0';
    motion.m_name.assign(bare);
    motion.m_path.assign(path);
    return &motion;
}

// Empties a slot and queues it for reuse. The used bit guards against freeing a slot twice, which
// would put it into the ring two times and hand it to two motions.
void CAnimMotionCache::FreeSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlots || !(m_uUsedBits & (uint64_t(1) << slot))) return;
    CAnimMotion& motion = Motion(slot);
    motion.Clear();
    motion.m_bReleased = false;
    motion.m_iUsers = 0;
    m_uUsedBits &= ~(uint64_t(1) << slot);
    --m_iUsed;
    Changed();
    // The next generation; one that would turn the handle negative starts again at 1.
    uint32_t next = m_auHandles[slot] + kGenerationStep;
    // The new handle is what makes old copies of the previous one fail in GetMotion and
    // ReleaseHandle.
    if (next & 0x80000000u) next = kGenerationStep | uint32_t(slot);
    m_auHandles[slot] = next;
    // The slot goes to the ring's end while TakeSlot takes from its head, so a freed slot waits
    // behind all the other free ones. With the head at 5 and three free slots it is written at
    // position 8, modulo kSlots.
    m_aiFreeRing[(m_iFreeHead + m_iFreeCount) % kSlots] = slot;
    ++m_iFreeCount;
}

// Files an empty motion without reading a file. Unlike Load, it answers null when the path is
// already filed in its group or the permanent one, so a result is a new motion.
CAnimMotion* CAnimMotionCache::AddMotion(const char* name, uint32_t group)
{
    if (!name || !name[0]) return nullptr;
    char path[256];
    MotionPath(name, path);
    const uint32_t g = ResolveMotionGroup(path, group);
    if (FindFiled(g, path) || FindFiled(kPermanentGroup, path)) return nullptr;
    return TakeSlot(path, g);
}

// Returns the motion already filed for the path, or reads the file into the given group.
// kNoSearchedGroup tells LoadPath that no search has been made yet.
CAnimMotion* CAnimMotionCache::Load(const char* name, uint32_t group)
{
    if (!name || !name[0]) return nullptr;
    char path[256];
    MotionPath(name, path);
    return LoadPath(path, group, kNoSearchedGroup);
}

// Loads a motion file and files it under group. The argument searched names the group the caller
// has already looked in, along with the permanent one, so Find does not pay for the same search
// twice; any other group is still searched to avoid filing a path twice.
CAnimMotion* CAnimMotionCache::LoadPath(const char* path, uint32_t group, uint32_t searched)
{
    const uint32_t g = ResolveMotionGroup(path, group);
    if (searched == kNoSearchedGroup)
    {
        if (CAnimMotion* motion = FindFiled(g, path)) return motion;
        if (CAnimMotion* motion = FindFiled(kPermanentGroup, path)) return motion;
    }
    else if (g != searched && g != kPermanentGroup)
    {
        if (CAnimMotion* motion = FindFiled(g, path)) return motion;
    }
    // Tested before the file is opened, so a load that could not be filed, or a file known to be
    // absent, costs no reading.
    if (m_iFreeCount <= 0 || IsCacheHandleMapFull(GetCacheHandles()) || IsMissing(path)) return nullptr;
    // The scene ends with this call. What the motion needs later survives through the references
    // taken by Add and BuildRootMotion.
    Gap::Core::igSceneFile scene;
    if (!Tolan::SceneLib::LoadEngineScene(scene, path, nullptr))
    {
        // Only a file that is not there is remembered: a present file that failed to load
        // is tried again, and reported the first time (until the memory is forgotten).
        if (!GetFileMgr().FileExists(path))
        {
            if (m_iMissing < kMaxMissing)
            {
                m_aMissing[m_iMissing++].assign(path);
                // A new entry in the list allows Find to keep the miss, and the stamp must change
                // before that answer is stored, not after.
                Changed();
            }
        }
        else if (!WasReported(path))
        {
            ReportError("actor file %s cannot be read: %s", path, scene.getError());
            if (m_iReported < kMaxMissing) m_aReported[m_iReported++].assign(path);
        }
        return nullptr;
    }
    // Counted in a pass of its own, so that a file without animations is turned away before a slot
    // and an index entry are taken.
    int32_t animations = 0;
    for (int32_t i = 0; i < scene.getObjectCount(); ++i)
    {
        const Gap::Core::igMetaObject* meta = scene.getMeta(i);
        animations += meta && meta->isOfType(&igAnimation::s_meta);
    }
    // A file without motions is no motion.
    if (animations == 0) return nullptr;
    CAnimMotion* motion = TakeSlot(path, g);
    if (!motion) return nullptr;
    for (int32_t i = 0; i < scene.getObjectCount(); ++i)
    {
        const Gap::Core::igMetaObject* meta = scene.getMeta(i);
        if (meta && meta->isOfType(&igAnimation::s_meta))
            motion->Add(static_cast<igAnimation*>(scene.getObject(i)));
    }
    // Needs the animations added just above: it hands each one the track list and reads its root
    // record.
    motion->BuildRootMotion(scene);
    // The bindings the records were read through are dropped until they are needed again.
    motion->DropBindings();
    // The skin loses its outline geometry and shares its textures and geometry with the
    // group's other scenes.
    if (Gap::Sg::igAnimationDatabase* database = motion->GetAnimationDatabase())
        if (Gap::Sg::igNode* skin = database->_skinnedGraph.get())
        {
            // Pruned first, so that outline geometry about to be dropped is not offered to the
            // sharing cache. The null parent keeps the skin's top node itself in place.
            PruneOutlineGeometry(skin, nullptr);
            GetIGBSharingCache().ShareSceneGraph(skin, g, nullptr, true);
        }
    return motion;
}

// With users left, the motion is only marked, so actors still holding its pointer keep a filled
// slot until DropUser frees it for the last of them. Without users the slot is freed at once.
void CAnimMotionCache::ReleaseHandle(uint32_t handle, uint32_t)
{
    const int32_t slot = int32_t(handle & kSlotMask);
    // A stale handle (an older generation of the slot) must not free the slot's newer motion.
    if (slot >= kSlots || !(m_uUsedBits & (uint64_t(1) << slot)) || m_auHandles[slot] != handle) return;
    CAnimMotion& motion = Motion(slot);
    if (motion.m_iUsers > 0)
        motion.m_bReleased = true;
    else
        FreeSlot(slot);
}

// Gives back only what can be rebuilt: the track bindings go, while the motions, their handles and
// their users stay as they are.
void CAnimMotionCache::FreeAll()
{
    ++m_iFreeAllCount;
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (m_uUsedBits & (uint64_t(1) << slot)) Motion(slot).DropBindings();
}

// Releases this cache's entries of one group and then forgets the missing and reported files.
// Motions that Find loaded on demand lie in kMissGroup; those nobody uses are dropped along with
// any other group.
void CAnimMotionCache::ReleaseGroup(uint32_t group)
{
    CCacheHandleMap* index = GetCacheHandles();
    ReleaseCacheHandles(index, group, this);
    if (group != kMissGroup)
        for (int32_t i = 0; i < kSlots; ++i)
        {
            const CAnimMotion& motion = Motion(i);
            if ((m_uUsedBits & (uint64_t(1) << i)) && !motion.m_bReleased && motion.m_uGroup == kMissGroup &&
                motion.m_iUsers == 0)
            {
                char path[256];
                // The path is copied so that the key passed on does not lie inside the motion
                // being removed.
                std::snprintf(path, sizeof(path), "%s", motion.m_path.c_str());
                RemoveCacheHandle(index, path, kMissGroup, this);
            }
        }
    // A file that was missing may come with the next zone's packages.
    m_iMissing = 0;
    m_iReported = 0;
    // Kept misses rest on the list just emptied and would otherwise hide a file that has since
    // appeared.
    Changed();
}

// A negative group counts the motions of all groups. Released motions that are only waiting for
// their last user are left out.
int32_t CAnimMotionCache::GetCount(int64_t group) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        const CAnimMotion& motion = Motion(i);
        if ((m_uUsedBits & (uint64_t(1) << i)) && !motion.m_bReleased &&
            (group < 0 || motion.m_uGroup == uint64_t(group)))
            ++count;
    }
    return count;
}

// Releases every group a name prefix can select. A motion in use is only marked by ReleaseHandle
// and keeps its slot until its last user drops it.
void CAnimMotionCache::Clear()
{
    for (uint32_t group = 0; group < kPoolPrefixLimit; ++group)
        ReleaseCacheHandles(GetCacheHandles(), group, this);
    m_iMissing = 0;
    m_iReported = 0;
    Changed();
}

bool CAnimMotionCache::WasReported(const char* path) const
{
    for (int32_t i = 0; i < m_iReported; ++i)
        if (strcasecmp(m_aReported[i].c_str(), path) == 0) return true;
    return false;
}

CModelActor::CModelActor()
{
    // The actor component's engine objects are made in game pool 4.
    Gap::igSmartPointer<Gap::Sg::igAnimationCombiner> combiner;
    m_pCombiner = CreateAnimationCombinerInPool(combiner, kPoolGame).get();
    // The smart pointer gives up its reference at the end of the constructor; this one belongs to
    // the member and is released by Load or the destructor.
    if (m_pCombiner) m_pCombiner->addRef();
    // -1 stands for a bone that was not found, so HasBone answers false until Load has looked the
    // bones up.
    for (int32_t& bone : m_aiBones)
        bone = -1;
    if (Gap::Sg::igActor* node = m_nodes.GetActorNode()) node->setAnimationSystem(m_pCombiner);
}

// Each motion set and the skin count as one use apiece. Dropping them may free slots of motions
// that were released while this actor held them.
CModelActor::~CModelActor()
{
    for (const CAnimMotion*& set : m_apSets)
    {
        CAnimMotion::DropUser(set);
        set = nullptr;
    }
    CAnimMotion::DropUser(m_pSkinMotion);
    m_pSkinMotion = nullptr;
    if (m_pCombiner) m_pCombiner->release();
}

// Installs the skeleton and skin of a motion file. Every step that can fail runs before the
// actor's own members are replaced, so when it returns false the old combiner, skin motion and
// bones are still in place.
bool CModelActor::Load(const char* name)
{
    using namespace Gap::Sg;
    if (!name || !name[0]) return false;
    CAnimMotion* motion = GetAnimMotionCache().Find(name);
    igAnimationDatabase* database = motion ? motion->GetAnimationDatabase() : nullptr;
    if (!database || !database->_skeleton) return false;
    // The database's skinned graph is its skin; without one nothing is installed, so the
    // old skin is never posed by another skeleton.
    if (!database->_skinnedGraph) return false;
    char skin[256];
    // The skin is named without its group prefix: "5:hero" becomes "hero".
    if (!StripPoolPrefix(name, skin, int32_t(sizeof(skin)))) std::snprintf(skin, sizeof(skin), "%s", name);
    Gap::igSmartPointer<igAnimationCombiner> made;
    igAnimationCombiner* combiner = CreateAnimationCombinerInPool(made, kPoolGame).get();
    if (!combiner) return false;
    combiner->addRef();
    combiner->setSkeleton(database->_skeleton.get(), motion->GetTracks());
    combiner->initializeBones(-1);
    if (!m_nodes.SetSkin(skin, database->_skinnedGraph.get()))
    {
        combiner->release();
        return false;
    }
    if (m_pCombiner) m_pCombiner->release();
    m_pCombiner = combiner;
    // The skin's body is posed by this combiner's bones.
    if (Gap::Sg::igActor* node = m_nodes.GetActorNode()) node->setAnimationSystem(m_pCombiner);
    // The current animation was playing in the combiner just released; the new one has no states
    // yet.
    m_pCurrent = nullptr;
    // Added before the old use is dropped: when the same motion is loaded again its count must not
    // pass through 0, which would free it if it had been released.
    motion->AddUser();
    CAnimMotion::DropUser(m_pSkinMotion);
    m_pSkinMotion = motion;
    // Looked up once here because the indices belong to this skeleton; GetBoneMatrix and HasBone
    // then read the table.
    for (int32_t bone = 0; bone < kAttachmentBones; ++bone)
        m_aiBones[bone] = FindSkeletonBone(GetBoneName(bone));
    // The old nodes point at the old skeleton's bones.
    m_nodes.DropAttachmentNodes();
    // Sets the actor node's bound from the new skin's box.
    OnDetachedFromBone();
    return true;
}

// Hangs the skin of another motion file on the loaded model. True also covers the cases with
// nothing to attach; false means a bad name, a failed look-up or a refused skin.
bool CModelActor::AttachSkin(const char* name)
{
    using namespace Gap::Sg;
    if (!name || !name[0] || !m_nodes.GetActorNode()) return false;
    CAnimMotion* motion = GetAnimMotionCache().Find(name);
    const igAnimationDatabase* database = motion ? motion->GetAnimationDatabase() : nullptr;
    if (!database) return false;
    igAppearance* appearance = m_nodes.GetAppearance();
    // Without a skin, or before a model was loaded, nothing is attached.
    if (!database->_skinnedGraph || !appearance || !HasSkeleton()) return true;
    char skinName[256];
    if (!StripPoolPrefix(name, skinName, int32_t(sizeof(skinName))))
        std::snprintf(skinName, sizeof(skinName), "%s", name);
    // Refused rather than cut, since DetachSkin finds the skin by comparing its whole name.
    if (std::strlen(skinName) > size_t(igSkin::kMaxName)) return false;
    // Held here until the appearance takes it, so a full list frees it again.
    Gap::igSmartPointer<igSkin> skin = igSkin::instantiateFromPool(nullptr);
    if (!skin) return false;
    skin->setName(skinName);
    skin->setSkinnedGraph(database->_skinnedGraph.get());
    return appearance->addAttachedSkin(skin.get());
}

// Removes the first attached skin of that name, ignoring case and any group prefix. A name that is
// not attached still gives true; false means there is no actor node or no name.
bool CModelActor::DetachSkin(const char* name)
{
    Gap::Sg::igAppearance* appearance = m_nodes.GetAppearance();
    if (!m_nodes.GetActorNode() || !name) return false;
    char skinName[256];
    if (!StripPoolPrefix(name, skinName, int32_t(sizeof(skinName))))
        std::snprintf(skinName, sizeof(skinName), "%s", name);
    for (int i = 0; appearance && i < appearance->getAttachedSkinCount(); ++i)
        if (strcasecmp(appearance->getAttachedSkin(i)->getName(), skinName) == 0)
        {
            appearance->removeAttachedSkin(i);
            break;
        }
    return true;
}

namespace
{
void DropBounds(Gap::Sg::igNode* node)
{
    if (!node) return;
    node->setBound(nullptr);
    if (!node->getMeta()->isOfType(&Gap::Sg::igGroup::s_meta)) return;
    auto* group = static_cast<Gap::Sg::igGroup*>(node);
    for (int i = group->getChildCount() - 1; i >= 0; --i)
        DropBounds(group->getChild(i));
}

Gap::Sg::igNode* SkinGraphOf(const CAnimMotion* motion)
{
    const Gap::Sg::igAnimationDatabase* database = motion ? motion->GetAnimationDatabase() : nullptr;
    return database ? database->_skinnedGraph.get() : nullptr;
}
} // namespace

// Takes the bounds off the actor node, the top node and the whole skin graph while the model hangs
// on a bone. OnDetachedFromBone restores the actor node's bound from the box it saved.
void CModelActor::OnAttachedToBone()
{
    if (Gap::Sg::igActor* node = m_nodes.GetActorNode()) node->setBound(nullptr);
    if (Gap::Sg::igGroup* top = m_nodes.GetTop()) top->setBound(nullptr);
    DropBounds(SkinGraphOf(m_pSkinMotion));
}

void CModelActor::OnDetachedFromBone()
{
    Gap::Sg::igActor* node = m_nodes.GetActorNode();
    if (!node) return;
    // The box kept from the skin's bound: hanging on a bone drops the skin's own bound, and
    // the box still comes back when the model is taken off.
    const Gap::Sg::igNode* skin = SkinGraphOf(m_pSkinMotion);
    if (skin && skin->getBound())
    {
        if (!m_box) m_box = Gap::Math::igAABox::instantiateFromPool(nullptr);
        if (!m_box) return;
        // The corners are copied, not shared, so the box outlives the skin's bound. When the skin
        // has no bound, the box saved earlier is used as it is.
        m_box->_min = skin->getBound()->_min;
        m_box->_max = skin->getBound()->_max;
    }
    if (m_box) node->setBound(m_box.get());
}

const Gap::Sg::igSkeleton* CModelActor::GetSkeleton() const
{
    return m_pCombiner ? m_pCombiner->getSkeleton() : nullptr;
}

// Tries the name as given, then with spaces as underscores: "Bip01 R Hand" is sought again as
// "Bip01_R_Hand". An unknown bone gives a negative index, but a missing skeleton or name gives 0,
// so the result alone does not prove that a bone exists.
int32_t CModelActor::FindSkeletonBone(const char* name) const
{
    const Gap::Sg::igSkeleton* skeleton = GetSkeleton();
    if (!skeleton || !name) return 0;
    const int32_t found = skeleton->findBone(name);
    if (found >= 0) return found;
    char underscored[256];
    std::snprintf(underscored, sizeof(underscored), "%s", name);
    for (char* c = underscored; *c; ++c)
        if (*c == ' ') *c = '_';
    return skeleton->findBone(underscored);
}

// True only when the bone's matrix differs from the identity in some entry, so a bone posed
// exactly at the identity also gives false, with the identity in out. For an index outside the
// skeleton out is not written.
bool CModelActor::GetSkeletonBoneMatrix(int32_t index, Gap::Math::igMatrix44f& out) const
{
    const Gap::Sg::igSkeleton* skeleton = GetSkeleton();
    if (!skeleton || index < 0 || index >= skeleton->getBoneCount()) return false;
    const Gap::Math::igMatrix44f* bone = m_pCombiner->getBoneMatrix(index);
    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    // Read as 16 numbers in a row: 3, 7 and 11 are the last column, zero in an affine matrix, and
    // 15 must be 1. A first column of all zeros marks a matrix that has not been filled.
    const float* m = bone ? &bone->m[0][0] : nullptr;
    // A matrix that is no placement (never posed, or not affine) reads as the identity.
    const bool usable = m && std::fabs(m[15] - 1.0f) <= 0.000001f && m[3] == 0.0f && m[7] == 0.0f &&
                        m[11] == 0.0f && (m[0] != 0.0f || m[4] != 0.0f || m[8] != 0.0f);
    out = usable ? *bone : identity;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(out.m[r][c] - identity.m[r][c]) >= 0.0000005f) return true;
    return false;
}

bool CModelActor::GetBoneMatrixByName(const char* name, Gap::Math::igMatrix44f& out) const
{
    return GetSkeletonBoneMatrix(FindSkeletonBone(name), out);
}

bool CModelActor::GetBoneMatrix(int32_t bone, Gap::Math::igMatrix44f& out) const
{
    // An attachment number out of range reads attachment bone 0 instead of failing.
    if (bone < 0 || bone >= kAttachmentBones) bone = 0;
    return GetSkeletonBoneMatrix(m_aiBones[bone], out);
}

bool CModelActor::HasBone(int32_t bone) const
{
    const Gap::Sg::igSkeleton* skeleton = GetSkeleton();
    return skeleton && bone >= 0 && bone < kAttachmentBones && m_aiBones[bone] >= 0 &&
           m_aiBones[bone] < skeleton->getBoneCount();
}

// Returns the node that follows an attachment bone. A node made earlier is still returned when the
// skeleton lacks the bone, but a new one is asked for only if the bone exists. The flag is set
// whenever a node is returned, whether new or not.
Gap::Sg::igModelViewMatrixBoneSelect* CModelActor::GetAttachmentNode(int32_t bone, uint8_t* made)
{
    if (made) *made = 0;
    if (bone < 0 || bone >= kAttachmentBones) return nullptr;
    Gap::Sg::igModelViewMatrixBoneSelect* node = HasBone(bone) || m_nodes.FindAttachmentNode(bone)
                                                     ? m_nodes.GetAttachmentNode(bone, m_aiBones[bone])
                                                     : nullptr;
    if (node && made) *made = 1;
    return node;
}

// Null means the set is empty, while an empty text means it holds a motion without a database.
const char* CModelActor::GetMotionSetName(int32_t set) const
{
    const CAnimMotion* motion = GetMotionSet(set);
    if (!motion) return nullptr;
    const Gap::Sg::igAnimationDatabase* database = motion->GetAnimationDatabase();
    return database ? database->getName() : "";
}

bool CModelActor::GetHiddenSegments(SSegmentNames& out) const
{
    out.m_iCount = 0;
    const Gap::Sg::igAppearance* appearance = m_nodes.GetAppearance();
    if (!appearance) return false;
    for (int i = 0; i < appearance->getSegmentOverrideCount() && out.m_iCount < SSegmentNames::kMax; ++i)
    {
        const char* name = appearance->getSegmentOverrideName(i);
        char* entry = out.m_aszNames[out.m_iCount++];
        entry[0] = 0;
        // A name of 31 characters or more leaves an empty entry that is still counted, so entries
        // keep the order of the overrides; SetHiddenSegments passes over empty ones.
        if (name && std::strlen(name) < 31) std::snprintf(entry, 32, "%s", name);
    }
    return true;
}

bool CModelActor::SetHiddenSegments(const SSegmentNames& names)
{
    if (!m_nodes.GetAppearance()) return false;
    // The list replaces what was hidden before rather than adding to it.
    ShowAllSegments();
    // The count is held to 0 through kMax before it is used as a loop bound. In the loop, an entry
    // without a terminator in its 32 characters is skipped, as reading it as text would run past
    // it.
    const int32_t count = names.m_iCount < 0
                              ? 0
                              : (names.m_iCount > SSegmentNames::kMax ? SSegmentNames::kMax : names.m_iCount);
    for (int32_t i = 0; i < count; ++i)
        if (names.m_aszNames[i][0] && std::memchr(names.m_aszNames[i], 0, 32))
            HideSegment(names.m_aszNames[i]);
    return true;
}

// Freezes the actor's clock and each animation state, blending ones included. With a scale of 0
// the bias alone is the local time, so a state at 2 s stays at 2 s however far the clock runs.
void CModelActor::Pause(float now)
{
    m_uFlags |= kFlagPaused;
    m_fPauseTime = now;
    const int64_t clock = Ticks(now);
    for (int32_t i = 0; m_pCombiner && i < m_pCombiner->getStateCount(); ++i)
    {
        Gap::Sg::igAnimationState* state = m_pCombiner->getState(i);
        state->m_timeBias = state->getLocalTime(clock);
        state->m_timeScale = 0.0;
    }
}

void CModelActor::Resume(float now, float speed)
{
    // Not paused (a motion started since the pause plays already): only the speed changes.
    if (!IsPaused())
    {
        SetSpeed(speed, now);
        return;
    }
    // The clock goes on from the time it stood at, whatever the new speed.
    const float stood = GetAnimTime(m_fPauseTime);
    m_uFlags = uint16_t(m_uFlags & ~kFlagPaused);
    m_fSpeed = speed;
    m_fStartTime = now;
    m_fStartOffset = stood;
    const int64_t clock = Ticks(now);
    for (int32_t i = 0; m_pCombiner && i < m_pCombiner->getStateCount(); ++i)
    {
        Gap::Sg::igAnimationState* state = m_pCombiner->getState(i);
        const int64_t local = state->getLocalTime(clock);
        state->m_timeScale = speed;
        // Chosen so that the local time does not jump. Stopped at 2 s and resumed at clock 10 s
        // with speed 0.5, the bias is 2 - 5 = -3 s; at clock 12 s the state is at 6 - 3 = 3 s.
        state->m_timeBias = local - int64_t(double(clock) * double(speed));
    }
}

const char* CModelActor::GetCurrentAnimName() const
{
    return m_pCurrent ? m_pCurrent->getName() : "";
}

// Puts the named motion into a set, loading it if need be. An empty name just clears the set and
// counts as success. When the motion cannot be had the set stays empty; the former one is not put
// back.
bool CModelActor::SetMotionSet(int32_t set, const char* name)
{
    if (set < 0 || set >= kSets) return false;
    CAnimMotion::DropUser(m_apSets[set]);
    m_apSets[set] = nullptr;
    if (!name || !name[0]) return true;
    m_apSets[set] = GetAnimMotionCache().Find(name);
    if (m_apSets[set]) m_apSets[set]->AddUser();
    return m_apSets[set] != nullptr;
}

// Binds a motion the caller already has, without a look-up, and counts this actor as a user of it.
// Null empties the set.
void CModelActor::BindMotionSet(int32_t set, const CAnimMotion* motion)
{
    if (set < 0 || set >= kSets) return;
    CAnimMotion::DropUser(m_apSets[set]);
    m_apSets[set] = motion;
    if (motion) motion->AddUser();
}

bool CModelActor::FindAnimInSet(int32_t set, const char* name, int16_t* id) const
{
    const CAnimMotion* motion = GetMotionSet(set);
    const int32_t at = motion ? motion->Find(name) : -1;
    if (at < 0) return false;
    // Motion 3 of set 2 gets 2 * kMaxMotions + 3; GetAnimationById takes it apart again with a
    // division and a remainder.
    if (id) *id = int16_t(set * CAnimMotion::kMaxMotions + at);
    return true;
}

// Sets are searched from 0 upward, and the first that has the name wins. The id is 0 after a
// failure, which is also the id of set 0's first motion, so only the returned value tells the two
// apart.
bool CModelActor::FindAnim(const char* name, int16_t* id) const
{
    if (id) *id = 0;
    for (int32_t set = 0; name && set < kSets; ++set)
        if (FindAnimInSet(set, name, id)) return true;
    return false;
}

int16_t CModelActor::GetAnimId(const char* name) const
{
    int16_t id = 0;
    return FindAnim(name, &id) ? id : int16_t(0);
}

// Finds something to play for any id that is not negative. An index past the end of its set gives
// that set's first motion, and an empty set gives the first motion of the highest filled set from
// 6 down to 0. Null is left for a negative id or when those sets are empty too.
igAnimation* CModelActor::GetAnimationById(int32_t id) const
{
    if (id < 0) return nullptr;
    const int32_t set = id / CAnimMotion::kMaxMotions;
    const int32_t index = id % CAnimMotion::kMaxMotions;
    if (const CAnimMotion* motion = GetMotionSet(set); motion && motion->GetCount() > 0)
        if (igAnimation* animation = motion->Get(index < motion->GetCount() ? index : 0)) return animation;
    for (int32_t fallback = 6; fallback >= 0; --fallback)
        if (const CAnimMotion* motion = m_apSets[fallback]; motion && motion->GetCount() > 0)
            return motion->Get(0);
    return nullptr;
}

float CModelActor::GetCurrentAnimDuration() const
{
    return m_pCurrent ? m_pCurrent->getDuration() : 0.0f;
}

float CModelActor::GetAnimDuration(int32_t id) const
{
    const igAnimation* animation = GetAnimationById(id);
    return animation ? animation->getDuration() : 0.0f;
}

bool CModelActor::IsAnimLooping(int32_t id) const
{
    const igAnimation* animation = GetAnimationById(id);
    return animation && animation->isLooping();
}

// Has no fallback, unlike GetAnimationById: an id whose set is empty yields null, and the root
// queries then answer zero or false.
const CAnimMotion* CModelActor::RootMotionSet(int32_t id) const
{
    return id >= 0 ? GetMotionSet(id / CAnimMotion::kMaxMotions) : nullptr;
}

bool CModelActor::HasRootMotion(int32_t id) const
{
    const CAnimMotion* motion = RootMotionSet(id);
    return motion && motion->HasRootMotion(id % CAnimMotion::kMaxMotions);
}

void CModelActor::GetRootMotionVector(SVec3& out, int32_t id) const
{
    out = {0.0f, 0.0f, 0.0f};
    if (const CAnimMotion* motion = RootMotionSet(id))
        motion->GetRootMotionVector(out, id % CAnimMotion::kMaxMotions);
}

float CModelActor::GetRootMotionLength(int32_t id) const
{
    const CAnimMotion* motion = RootMotionSet(id);
    return motion ? motion->GetRootMotionLength(id % CAnimMotion::kMaxMotions) : 0.0f;
}

bool CModelActor::SampleRootMotion(int32_t id, float time, SVec3& out) const
{
    out = {0.0f, 0.0f, 0.0f};
    const CAnimMotion* motion = RootMotionSet(id);
    return motion && motion->SampleRootMotion(id % CAnimMotion::kMaxMotions, time, out, nullptr);
}

bool CModelActor::IsRootAnimated(int32_t id) const
{
    // A negative id asks about the current animation, whose answer NoteStart stored in the flag.
    if (id < 0) return (m_uFlags & kFlagRootAnimated) != 0;
    const CAnimMotion* motion = RootMotionSet(id);
    if (!motion || !motion->GetAnimationDatabase()) return false;
    return motion->IsRootAnimated(id % CAnimMotion::kMaxMotions);
}

// Records the id and root state of the animation about to start. A negative id leaves the root
// flag as it was, since IsRootAnimated then answers from that same flag.
void CModelActor::NoteStart(int32_t id)
{
    m_iCurrentId = int16_t(id);
    const bool animated = IsRootAnimated(id);
    m_uFlags = uint16_t(animated ? (m_uFlags | kFlagRootAnimated) : (m_uFlags & ~kFlagRootAnimated));
}

// The time within the current animation, not wrapped at its duration. Started at 10 s with speed 2
// and offset 1, it is (13 - 10) * 2 + 1 = 7 at clock 13 s. While paused the clock stands at the
// pause time.
float CModelActor::GetAnimTime(float now) const
{
    const float t = IsPaused() ? m_fPauseTime : now;
    const float d = GetCurrentAnimDuration();
    if (d > -0.0001f && d < 0.0001f) return 0.0f;
    return (t - m_fStartTime) * m_fSpeed + m_fStartOffset;
}

// Clock seconds, not animation seconds: at 2 s of 6 s with speed 2, 2 s are left. A speed near 0
// gives 0 instead of a division by it, and past the end the result is held at 0.
float CModelActor::GetAnimTimeLeft(float now) const
{
    if (m_fSpeed > -0.0001f && m_fSpeed < 0.0001f) return 0.0f;
    const float left = (GetCurrentAnimDuration() - GetAnimTime(now)) / m_fSpeed;
    return left > 0.0f ? left : 0.0f;
}

void CModelActor::SetSpeed(float speed, float now)
{
    // Taken with the old speed, before the fields change; it becomes the new offset, so the
    // animation time runs on without a jump.
    const float t = GetAnimTime(now);
    m_fStartTime = now;
    m_fStartOffset = t;
    const float old = m_fSpeed;
    m_fSpeed = speed;
    if (!m_pCurrent || !m_pCombiner) return;
    if (Gap::Sg::igAnimationState* state = m_pCombiner->findState(m_pCurrent))
    {
        const int64_t o = int64_t(double(now) * 1e9);
        // Makes up for the changed scale at this moment. Going from speed 1 to 0.5 at clock 10 s
        // adds 10 - 5 = 5 s to the bias, and the local time is the same before and after.
        state->m_timeBias += int64_t(double(o) * old) - int64_t(double(o) * speed);
        state->m_timeScale = speed;
    }
}

// Resets the actor's own record of what is playing. The combiner's states and the motion sets are
// not touched.
void CModelActor::ClearAnim()
{
    m_pCurrent = nullptr;
    m_fSpeed = 1.0f;
    m_fStartTime = m_fStartOffset = m_fPauseTime = 0.0f;
    m_iCurrentId = 0;
    m_uFlags = uint16_t(m_uFlags & ~(kFlagPaused | kFlagRootAnimated));
}

const igAnimation* CModelActor::StartBlend(float now, igAnimation* animation, int32_t combine,
                                           int32_t transition, float speed, float ratioStart,
                                           float ratioRange, float blend, float offset)
{
    // The clock is set even when there is no animation to start; the previous one then stays
    // current and its time is counted from now.
    m_fSpeed = speed;
    m_fStartTime = now;
    m_fStartOffset = offset;
    // A motion started while paused plays: its time is counted from now, not from the pause.
    m_uFlags = uint16_t(m_uFlags & ~kFlagPaused);
    if (!animation || !m_pCombiner) return nullptr;
    m_pCurrent = animation;
    // Keep at most the two latest other states.
    int32_t visited = 0;
    // Runs from the latest state down, so a removal does not move the states still to be visited.
    // Removed ones count as visited too: of five states, the last two may stay and the other three
    // go. An older state of the same animation is removed so that findState below meets the new
    // one.
    for (int32_t i = m_pCombiner->getStateCount() - 1; i >= 0; --i)
    {
        ++visited;
        const Gap::Sg::igAnimationState* state = m_pCombiner->getState(i);
        if (state->m_animation == animation || state->m_status == Gap::Sg::igAnimationState::kDiscarded ||
            visited >= 3)
            m_pCombiner->removeAnimationState(i);
    }
    Gap::Sg::igAnimationBlendParameters params;
    params.m_animation = animation;
    params.m_combineMode = combine;
    params.m_transitionMode = transition;
    params.m_blendStartRatio = ratioStart;
    params.m_blendRatioRange = ratioRange;
    int64_t duration = int64_t(double(blend) * 1e9);
    // A blend without length still gets one tick, so the combiner is not given a duration of 0.
    params.m_blendDuration = duration > 0 ? duration : 1;
    params.m_startOffset = int64_t(double(offset) * 1e9);
    m_fLastBlend = blend > 0.0f ? blend : 0.0f;
    m_pCombiner->addAnimation(params);
    if (Gap::Sg::igAnimationState* state = m_pCombiner->findState(animation))
    {
        const int64_t o = now > 0.0f ? int64_t(double(now) * 1e9) : 0;
        state->m_timeScale = speed;
        // Puts the local time at offset when the clock reads now. Started at 10 s with speed 2 and
        // offset 0.5, the bias is -19.5 s, and one second later the state is at 22 - 19.5 = 2.5 s.
        state->m_timeBias = params.m_startOffset - int64_t(double(o) * speed);
    }
    return animation;
}

// Starts an animation without a blend time, yet through StartBlend, so up to two earlier states
// stay in the combiner; SetAnim removes them all.
const igAnimation* CModelActor::PlayAnim(float now, int32_t id, float speed, float offset)
{
    NoteStart(id);
    return StartBlend(now, GetAnimationById(id), 0, 4, speed, 0.0f, 1.0f, 0.0f, offset);
}

const igAnimation* CModelActor::BlendAnim(float now, int32_t id, float speed, float ratioStart,
                                          float ratioRange, float blend, float offset)
{
    NoteStart(id);
    return StartBlend(now, GetAnimationById(id), 1, 5, speed, ratioStart, ratioRange, blend, offset);
}

// Starts an animation from its beginning as the combiner's sole state.
const igAnimation* CModelActor::SetAnim(float now, int32_t id, float speed)
{
    NoteStart(id);
    igAnimation* animation = GetAnimationById(id);
    m_fStartOffset = 0.0f;
    m_fStartTime = now;
    m_fSpeed = speed;
    m_fLastBlend = 0.0f;
    m_uFlags = uint16_t(m_uFlags & ~kFlagPaused);
    if (!animation || !m_pCombiner) return nullptr;
    // Done only after the animation is known to exist, so a failed start leaves the old states
    // posing the model.
    m_pCombiner->removeAllAnimations();
    m_pCurrent = animation;
    Gap::Sg::igAnimationBlendParameters params;
    params.m_animation = animation;
    params.m_combineMode = 0;
    params.m_transitionMode = 4;
    params.m_blendStartRatio = 0.0f;
    params.m_blendRatioRange = 1.0f;
    params.m_blendDuration = 1;
    m_pCombiner->addAnimation(params);
    if (Gap::Sg::igAnimationState* state = m_pCombiner->findState(animation))
    {
        state->m_timeScale = speed;
        // The local time is 0 at now and grows with speed from there.
        state->m_timeBias = -int64_t(double(now) * double(speed) * 1e9);
    }
    return animation;
}

// Takes the absolute clock, not a step. It must be the same clock as the now given to the start,
// pause and speed methods, because the states' biases are worked out from that.
void CModelActor::UpdateAnimation(float time)
{
    if (m_pCombiner) m_pCombiner->update(int64_t(double(time) * 1e9));
}
