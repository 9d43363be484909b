// Skeletons, animation tracks and the animation database, with their scene-file fields.
#include "gap/AnimationDatabase.h"

#include <cmath>
#include <cstring>

namespace Gap::Sg
{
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
} // namespace Gap::Sg
