// Skeletons, animation tracks and the animation database, with their scene-file fields.
#include "gap/AnimationDatabase.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "gap/Quaternion.h"

namespace Gap::Sg
{
// Describes skeletons, tracks and animation databases to the scene loader and computes the
// combiner's bone matrices. igRegisterAnimationDatabaseFields attaches the setters through which a
// loaded file fills these types. On the combiner side, setSkeleton prepares rest matrices and
// matches each state's tracks to bones by name, so that per-frame work needs only stored indices.
// update then moves the clock and evaluateBones layers the states, in list order, over the rest
// pose. Results stay in m_bones, where getBoneMatrix exposes them.
Core::igMetaObject igSkeleton::s_meta("igSkeleton", &Core::igNamedObject::s_meta, sizeof(igSkeleton),
                                      Core::igCreateMetaInstance<igSkeleton>);
Core::igMetaObject igAnimationTrack::s_meta("igAnimationTrack", &Core::igNamedObject::s_meta,
                                            sizeof(igAnimationTrack),
                                            Core::igCreateMetaInstance<igAnimationTrack>);
Core::igMetaObject igAnimationDatabase::s_meta("igAnimationDatabase", &Core::igNamedObject::s_meta,
                                               sizeof(igAnimationDatabase),
                                               Core::igCreateMetaInstance<igAnimationDatabase>);

igSkeleton* igSkeleton::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igSkeleton>(pool);
}
igAnimationTrack* igAnimationTrack::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAnimationTrack>(pool);
}
igAnimationDatabase* igAnimationDatabase::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAnimationDatabase>(pool);
}

igAnimationBinding* igAnimationBinding::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAnimationBinding>(pool);
}

// Parses a run of zero-terminated names; a bone's index is its place in the run. The nine bytes
// "hip", 0, "knee", 0 give bone 0 with length 3 and bone 1 with length 4, as the cursor goes 0, 4,
// 9. Empty input succeeds with no bones. An empty or overlong name, a missing terminator or too
// many bones returns false, and the names read before that point stay.
bool igSkeleton::setBoneNames(const uint8_t* bytes, uint32_t size)
{
    m_count = 0;
    uint32_t at = 0;
    while (at < size)
    {
        const void* end = std::memchr(bytes + at, 0, size - at);
        if (!end || m_count >= kMaxBones) return false;
        const uint32_t length = uint32_t(static_cast<const uint8_t*>(end) - (bytes + at));
        if (length == 0 || length > uint32_t(Core::igNamedObject::kMaxName)) return false;
        std::memcpy(m_names[m_count], bytes + at, length);
        m_names[m_count][length] = 0;
        ++m_count;
        at += length + 1;
    }
    return true;
}

namespace
{
// Reads exactly count little-endian floats; any other size is refused before writing. The word is
// built byte by byte, so neither host byte order nor alignment matters: 00 00 80 3F becomes
// 0x3F800000, which is 1.0. NaN and infinity are refused, though elements up to and including that
// one have been written by then.
bool ReadFloats(const uint8_t* bytes, uint32_t size, float* out, uint32_t count)
{
    if (size != count * 4) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t word = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                              uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
        std::memcpy(&out[i], &word, sizeof(float));
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// Refuses an empty name, one longer than kMaxName and one with a zero byte inside, so the stored
// text has the same length as the field.
bool SetName(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size == 0 || size > uint32_t(Core::igNamedObject::kMaxName) || std::memchr(bytes, 0, size))
        return false;
    char name[Core::igNamedObject::kMaxName + 1];
    std::memcpy(name, bytes, size);
    name[size] = 0;
    static_cast<Core::igNamedObject*>(o)->setName(name);
    return true;
}
} // namespace

// The meta objects know these fields only after this has run. The flag makes repeated calls
// harmless, since a second pass would add each field again.
void igRegisterAnimationDatabaseFields()
{
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    Core::igMetaField bytes = {};
    bytes.m_kind = Core::kFieldBytes;
    bytes.m_name = "_name";
    bytes.m_setBytes = SetName;
    igSkeleton::s_meta.addField(bytes);
    igAnimationTrack::s_meta.addField(bytes);
    igAnimationDatabase::s_meta.addField(bytes);
    bytes.m_name = "_boneInfoList";
    bytes.m_setBytes = [](Core::igObject* o, const uint8_t* data, uint32_t size)
    { return static_cast<igSkeleton*>(o)->setBoneNames(data, size); };
    igSkeleton::s_meta.addField(bytes);

    Core::igMetaField ref = {};
    ref.m_kind = Core::kFieldObjectRef;
    ref.m_name = "_animation";
    // The setter casts its target without a check, so m_refMeta must name the same type as the
    // cast. Change the two together.
    ref.m_refMeta = &igAnimation::s_meta;
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igAnimationTrack*>(o)->_animation = static_cast<igAnimation*>(target); };
    igAnimationTrack::s_meta.addField(ref);
    bytes.m_name = "_constantQuaternion";
    bytes.m_setBytes = [](Core::igObject* o, const uint8_t* data, uint32_t size)
    { return ReadFloats(data, size, static_cast<igAnimationTrack*>(o)->_constantQuaternion, 4); };
    igAnimationTrack::s_meta.addField(bytes);
    bytes.m_name = "_constantTranslation";
    bytes.m_setBytes = [](Core::igObject* o, const uint8_t* data, uint32_t size)
    { return ReadFloats(data, size, static_cast<igAnimationTrack*>(o)->_constantTranslation, 3); };
    igAnimationTrack::s_meta.addField(bytes);
    ref.m_name = "_source";
    ref.m_refMeta = &igTransformSequence1_5::s_meta;
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igAnimationTrack*>(o)->_source = static_cast<igTransformSequence1_5*>(target); };
    igAnimationTrack::s_meta.addField(ref);

    ref.m_name = "_skeleton";
    ref.m_refMeta = &igSkeleton::s_meta;
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igAnimationDatabase*>(o)->_skeleton = static_cast<igSkeleton*>(target); };
    igAnimationDatabase::s_meta.addField(ref);
    ref.m_name = "_skinnedGraph";
    ref.m_refMeta = &igNode::s_meta;
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igAnimationDatabase*>(o)->_skinnedGraph = static_cast<igNode*>(target); };
    igAnimationDatabase::s_meta.addField(ref);
}

// Compares without regard to case and returns the first match, or -1 for a null or unknown name.
int igSkeleton::findBone(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < m_count; ++i)
        if (strcasecmp(m_names[i], name) == 0) return i;
    return -1;
}

// ---------------------------------------------------------------------------------------
// The combiner's bones (declared with the combiner in gap/Animation.h).

namespace
{
// The track's matrix at the motion's local time.
void TrackMatrix(const igAnimationTrack& track, int64_t time, Math::igMatrix44f& out)
{
    // A transform sequence takes precedence; the constant rotation and translation count only
    // without one.
    if (const igTransformSequence1_5* source = track._source.get())
    {
        source->getTransform(time, out);
        return;
    }
    out.makeIdentity();
    Math::igQuaternionf q;
    q.x = track._constantQuaternion[0];
    q.y = track._constantQuaternion[1];
    q.z = track._constantQuaternion[2];
    q.w = track._constantQuaternion[3];
    // This is the squared length. A quaternion that is not close to unit length is skipped and the
    // rotation stays identity: a length of 1.004 gives about 1.008 and passes, while 1.01 gives
    // about 1.020 and does not.
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (std::fabs(norm - 1.0f) < 0.01f) q.getMatrix(out);
    const float* t = track._constantTranslation;
    out.setTranslation({t[0], t[1], t[2]});
}
} // namespace

// Rebuilds everything that depends on the bone numbering. For each bone the first rest track with
// the same name, ignoring case, supplies the rest matrix at time 0. restTracks is cast unchecked
// and must be an igObjectList of igAnimationTrack.
void igAnimationCombiner::setSkeleton(const igSkeleton* skeleton, const Core::igObject* restTracks)
{
    m_skeleton = const_cast<igSkeleton*>(skeleton);
    const auto* tracks = static_cast<const Core::igObjectList*>(restTracks);
    for (int32_t b = 0; b < kMaxBones; ++b)
    {
        m_hasRest[b] = false;
        if (!skeleton || !tracks || b >= skeleton->getBoneCount()) continue;
        for (int k = 0; k < tracks->getCount() && !m_hasRest[b]; ++k)
        {
            const auto* track = static_cast<const igAnimationTrack*>(tracks->get(k));
            if (strcasecmp(track->getName(), skeleton->getBoneName(b)) != 0) continue;
            TrackMatrix(*track, 0, m_rest[b]);
            m_hasRest[b] = true;
        }
    }
    // Stored track indices follow the old skeleton's bone order, so states already playing must be
    // matched again.
    for (int32_t i = 0; i < m_count; ++i)
        bindState(m_states[i]);
}

const igSkeleton* igAnimationCombiner::getSkeleton() const
{
    return static_cast<const igSkeleton*>(m_skeleton.get());
}

int32_t igAnimationCombiner::getBoneCount() const
{
    const igSkeleton* skeleton = getSkeleton();
    return skeleton ? skeleton->getBoneCount() : 0;
}

// A negative bone clears all of them. The matrices become all zero, not identity, and stay so
// until evaluateBones has a rest pose or a track for the bone.
void igAnimationCombiner::initializeBones(int32_t bone)
{
    for (int32_t b = 0; b < kMaxBones; ++b)
        if (bone < 0 || bone == b) std::memset(&m_bones[b], 0, sizeof(m_bones[b]));
}

const Math::igMatrix44f* igAnimationCombiner::getBoneMatrix(int32_t bone) const
{
    return bone >= 0 && bone < getBoneCount() ? &m_bones[bone] : nullptr;
}

// Stores, for each bone, the index of its track in the motion's track list, or -1 for none. A
// track must point at this motion as well as carry the bone's name, and the first such track wins.
// evaluateBones uses the indices directly, so the order of the list must not change while the
// state is bound.
void igAnimationCombiner::bindState(igAnimationState& state) const
{
    const igSkeleton* skeleton = getSkeleton();
    const auto* tracks = state.m_animation
                             ? static_cast<const Core::igObjectList*>(state.m_animation->getTrackList())
                             : nullptr;
    for (int32_t b = 0; b < kMaxBones; ++b)
    {
        state.m_boneTracks[b] = -1;
        if (!skeleton || !tracks || b >= skeleton->getBoneCount() || !state.m_animation) continue;
        for (int k = 0; k < tracks->getCount(); ++k)
        {
            const auto* track = static_cast<const igAnimationTrack*>(tracks->get(k));
            if (track->_animation == state.m_animation &&
                strcasecmp(track->getName(), skeleton->getBoneName(b)) == 0)
            {
                state.m_boneTracks[b] = int16_t(k);
                break;
            }
        }
    }
}

// The clock is stored first because evaluateBones reads it. addAnimation stamps new states with
// the same value, so a motion added between updates starts at the last clock given here.
void igAnimationCombiner::update(int64_t clock)
{
    m_clock = clock;
    evaluateBones();
}

void igAnimationCombiner::evaluateBones()
{
    const int32_t bones = getBoneCount();
    for (int32_t b = 0; b < bones; ++b)
    {
        Math::igMatrix44f result = m_rest[b];
        bool have = m_hasRest[b];
        for (int32_t i = 0; i < m_count; ++i)
        {
            const igAnimationState& state = m_states[i];
            const int16_t at = state.m_boneTracks[b];
            if (at < 0 || state.m_status == igAnimationState::kDiscarded) continue;
            const auto* tracks = static_cast<const Core::igObjectList*>(state.m_animation->getTrackList());
            const auto* track = tracks ? static_cast<const igAnimationTrack*>(tracks->get(at)) : nullptr;
            if (!track) continue;
            int64_t time = state.getLocalTime(m_clock);
            const int64_t duration = int64_t(double(state.m_animation->getDuration()) * 1e9);
            if (duration > 0 && state.m_animation->isLooping())
            {
                // The remainder keeps the sign of time, so negative values are moved up by one
                // period: with a duration of 2000, -500 becomes 1500. A zero duration takes the
                // other branch and never reaches the modulo.
                time %= duration;
                if (time < 0) time += duration;
            }
            else
                time = time < 0 ? 0 : (time > duration ? duration : time);
            Math::igMatrix44f m;
            TrackMatrix(*track, time, m);
            float weight = 1.0f;
            // Only a state with a non-zero combine mode, a real blend time and something beneath
            // it fades in. The fade counts from m_startClock, so a start offset does not shorten
            // it: 300 into a blend of 1200 gives a weight of 0.25.
            if (state.m_combineMode != 0 && state.m_blendDuration > 1 && have)
            {
                const double f = double(m_clock - state.m_startClock) / double(state.m_blendDuration);
                weight = f <= 0.0 ? 0.0f : (f >= 1.0 ? 1.0f : float(f));
            }
            if (!have || weight >= 1.0f)
                result = m;
            else
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        result.m[r][c] += (m.m[r][c] - result.m[r][c]) * weight;
            have = true;
        }
        // With neither a rest pose nor a usable track, the bone keeps its previous matrix.
        if (have) m_bones[b] = result;
    }
}
} // namespace Gap::Sg
