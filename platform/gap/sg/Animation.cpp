// Motions, their reflected fields, and the combiner's state list.
#include "gap/Animation.h"

#include "gap/AnimationDatabase.h"
#include "gap/Window.h"

namespace Gap::Sg
{
// Keeps motions and the ordered list of motions that a combiner is playing. Scene loading fills an
// igAnimation through the field setters registered at the bottom, and a caller passes it to
// addAnimation inside igAnimationBlendParameters. That call makes a state which holds a reference
// to the motion, is stamped with the combiner's clock and is bound to the skeleton's bones. States
// sit packed from index 0 in the order they were added, and removal keeps that order. One
// process-wide slot for a shared igEnbayaContextPool lives here as well.
Core::igMetaObject igAnimation::s_meta("igAnimation", &Core::igNamedObject::s_meta, sizeof(igAnimation),
                                       &Core::igCreateMetaInstance<igAnimation>);

igAnimation* igAnimation::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAnimation>(pool);
}

void igAnimation::setRootTrack(float x, float y, float z)
{
    m_root[0] = x;
    m_root[1] = y;
    m_root[2] = z;
    m_hasRoot = true;
}

// Sets one axis and leaves m_hasRoot alone, so the value reads back as zero until that flag is
// set. An axis outside 0 to 2 is ignored.
void igAnimation::setRootAxis(int axis, float value)
{
    if (axis >= 0 && axis < 3) m_root[axis] = value;
}

void igAnimation::getRootOffset(float (&out)[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = m_hasRoot ? m_root[i] : 0.0f;
}

void igAnimation::sampleRoot(float seconds, float (&out)[3]) const
{
    // A motion without a positive duration counts as finished, which also avoids a division by
    // zero. With a duration of 2 and seconds of 0.5, f is 0.25, so a root x of 8 yields 2.
    float f = m_duration > 0.0f ? seconds / m_duration : 1.0f;
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    for (int i = 0; i < 3; ++i)
        out[i] = m_hasRoot ? m_root[i] * f : 0.0f;
}

igAnimationCombiner* igAnimationCombiner::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAnimationCombiner>(pool);
}

igAnimationCombiner::~igAnimationCombiner()
{
    removeAllAnimations();
}

// Returns true only if a slot was free. False has two meanings: for a null motion nothing was
// added, while for a full list the oldest state was dropped and the new one still went in.
bool igAnimationCombiner::addAnimation(const igAnimationBlendParameters& params)
{
    if (!params.m_animation) return false;
    const bool room = m_count < kMaxStates;
    if (!room) removeAnimationState(0);
    igAnimationState& state = m_states[m_count++];
    state = igAnimationState{};
    state.m_animation = params.m_animation;
    state.m_animation->addRef();
    state.m_blendDuration = params.m_blendDuration;
    state.m_combineMode = params.m_combineMode;
    state.m_transitionMode = params.m_transitionMode;
    state.m_thirdMode = params.m_thirdMode;
    // Adding this bias to the clock gives the start offset now and advances with the clock later.
    // At clock 5000 with offset 1000 the bias is -4000, so clock 5200 maps to 1200.
    state.m_timeBias = params.m_startOffset - m_clock;
    state.m_startClock = m_clock;
    bindState(state);
    // The null backend's record of the play: whose skeleton, which motion, from where and
    // over how long a blend.
    Display::igSceneCall call;
    call.m_kind = Display::kSceneAnimPlay;
    call.m_type = Display::igSceneCall::kPlayMotion;
    const igSkeleton* skeleton = getSkeleton();
    Display::igCopySceneCallName(call.m_owner, skeleton ? skeleton->getName() : "");
    Display::igCopySceneCallName(call.m_detail, params.m_animation->getName());
    // Times are kept in nanoseconds and recorded in seconds: 1500000000 becomes 1.5.
    call.m_values[0] = float(double(params.m_startOffset) * 1e-9);
    call.m_values[1] = float(double(params.m_blendDuration) * 1e-9);
    call.m_values[2] = float(params.m_combineMode);
    Display::igRecordSceneCall(call);
    return room;
}

// Gives back the reference taken in addAnimation, then closes the gap. Order matters because
// evaluateBones layers states by index. An index out of range does nothing.
void igAnimationCombiner::removeAnimationState(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    if (m_states[index].m_animation) m_states[index].m_animation->release();
    for (int32_t i = index + 1; i < m_count; ++i)
        m_states[i - 1] = m_states[i];
    m_states[--m_count] = igAnimationState{};
}

void igAnimationCombiner::removeAllAnimations()
{
    // Removing from the end means no state has to be shifted.
    while (m_count > 0)
        removeAnimationState(m_count - 1);
}

// Returns the first match, or null. The pointer refers to an array slot, so removing a state can
// make it refer to a different motion.
igAnimationState* igAnimationCombiner::findState(const igAnimation* animation)
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_states[i].m_animation == animation) return &m_states[i];
    return nullptr;
}

namespace
{
// Held until replaced or cleared; never destroyed at exit (the engine's pools may go first).
igSmartPointer<igEnbayaContextPool>& SharedEnbayaPool()
{
    static auto* s_pool = new igSmartPointer<igEnbayaContextPool>();
    return *s_pool;
}
} // namespace

igEnbayaContextPool* igEnbayaContextPool::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igEnbayaContextPool>(pool);
}

void igEnbayaContextPool::setShared(igEnbayaContextPool* pool)
{
    SharedEnbayaPool() = pool;
}

igEnbayaContextPool* igEnbayaContextPool::getShared()
{
    return SharedEnbayaPool().get();
}
} // namespace Gap::Sg

namespace
{
using Gap::Core::igMetaField;
using Gap::Core::igObject;
using Gap::Sg::igAnimation;

igAnimation* Anim(igObject* o)
{
    return static_cast<igAnimation*>(o);
}

// The scene-file fields, every one present and in this order: "_name" (bytes),
// "_duration", "_loop" (int), "_speed", "_rootX", "_rootY", "_rootZ" and "_root" (int,
// non-zero when the motion has a root track).
struct SAnimationFields
{
    // Runs during static initialisation. The object is defined below igAnimation::s_meta in the
    // same file, so the meta object is already constructed here.
    SAnimationFields()
    {
        igMetaField f = {};
        f.m_kind = Gap::Core::kFieldBytes;
        f.m_name = "_name";
        f.m_setBytes = [](igObject* o, const uint8_t* bytes, uint32_t size)
        {
            // The buffer starts zeroed and the loop stops at kMaxName, so the name is terminated
            // even when cut short. Zero bytes inside the name become spaces.
            char name[Gap::Core::igNamedObject::kMaxName + 1] = {};
            for (uint32_t i = 0; i < size && i < uint32_t(Gap::Core::igNamedObject::kMaxName); ++i)
                name[i] = bytes[i] ? char(bytes[i]) : ' ';
            Anim(o)->setName(name);
            return true;
        };
        igAnimation::s_meta.addField(f);
        f = {};
        f.m_kind = Gap::Core::kFieldFloat;
        f.m_name = "_duration";
        f.m_setFloat = [](igObject* o, float v) { Anim(o)->setDuration(v); };
        igAnimation::s_meta.addField(f);
        f = {};
        f.m_kind = Gap::Core::kFieldInt32;
        f.m_name = "_loop";
        f.m_setInt = [](igObject* o, int32_t v) { Anim(o)->setLooping(v != 0); };
        igAnimation::s_meta.addField(f);
        f = {};
        f.m_kind = Gap::Core::kFieldFloat;
        f.m_name = "_speed";
        f.m_setFloat = [](igObject* o, float v) { Anim(o)->setSpeed(v); };
        igAnimation::s_meta.addField(f);
        // The float kind set for "_speed" still applies to the three axis fields.
        f.m_name = "_rootX";
        f.m_setFloat = [](igObject* o, float v) { Anim(o)->setRootAxis(0, v); };
        igAnimation::s_meta.addField(f);
        f.m_name = "_rootY";
        f.m_setFloat = [](igObject* o, float v) { Anim(o)->setRootAxis(1, v); };
        igAnimation::s_meta.addField(f);
        f.m_name = "_rootZ";
        f.m_setFloat = [](igObject* o, float v) { Anim(o)->setRootAxis(2, v); };
        igAnimation::s_meta.addField(f);
        f = {};
        f.m_kind = Gap::Core::kFieldInt32;
        f.m_name = "_root";
        f.m_setInt = [](igObject* o, int32_t v) { Anim(o)->setHasRootTrack(v != 0); };
        igAnimation::s_meta.addField(f);
    }
} g_animationFields;
} // namespace
