// Scene-file information objects, time transforms, key-sequence transforms and the walks
// over a graph that the caches use (time ranges, named transforms, bounding boxes), with
// the scene-file fields of the graph nodes.
#include "gap/SceneInfo.h"
#include "gap/AnimationDatabase.h"
#include "gap/SceneData.h"
#include "gap/UserInfo.h"

#include <cmath>
#include <cstring>

namespace Gap::Sg
{
// The base sequence is defined ahead of the three types built on it, and igLightSet ahead of
// igLightStateSet, because meta objects within a file are constructed from top to bottom.
Core::igMetaObject igTransformSequence1_5::s_meta("igTransformSequence1_5", nullptr,
                                                  sizeof(igTransformSequence1_5),
                                                  Core::igCreateMetaInstance<igTransformSequence1_5>);
Core::igMetaObject igEnbayaTransformSource::s_meta("igEnbayaTransformSource", &igTransformSequence1_5::s_meta,
                                                   sizeof(igEnbayaTransformSource),
                                                   Core::igCreateMetaInstance<igEnbayaTransformSource>);
Core::igMetaObject igCompressedAnimationSequenceQS::s_meta(
    "igCompressedAnimationSequenceQS", &igTransformSequence1_5::s_meta,
    sizeof(igCompressedAnimationSequenceQS), Core::igCreateMetaInstance<igCompressedAnimationSequenceQS>);
Core::igMetaObject igTransformSequence::s_meta("igTransformSequence", &igTransformSequence1_5::s_meta,
                                               sizeof(igTransformSequence),
                                               Core::igCreateMetaInstance<igTransformSequence>);
Core::igMetaObject igAnimatedTransform::s_meta("igAnimatedTransform", &igTransform::s_meta,
                                               sizeof(igAnimatedTransform),
                                               Core::igCreateMetaInstance<igAnimatedTransform>);
Core::igMetaObject igMorphSequence::s_meta("igMorphSequence", nullptr, sizeof(igMorphSequence),
                                           Core::igCreateMetaInstance<igMorphSequence>);
Core::igMetaObject igMorphInstance::s_meta("igMorphInstance", &igNode::s_meta, sizeof(igMorphInstance),
                                           Core::igCreateMetaInstance<igMorphInstance>);
Core::igMetaObject igLight::s_meta("igLight", &Core::igNamedObject::s_meta, sizeof(igLight),
                                   Core::igCreateMetaInstance<igLight>);
Core::igMetaObject igLightSet::s_meta("igLightSet", &igGroup::s_meta, sizeof(igLightSet),
                                      Core::igCreateMetaInstance<igLightSet>);
Core::igMetaObject igLightStateSet::s_meta("igLightStateSet", &igLightSet::s_meta, sizeof(igLightStateSet),
                                           Core::igCreateMetaInstance<igLightStateSet>);
Core::igMetaObject igDataPump::s_meta("igDataPump", &Core::igNamedObject::s_meta, sizeof(igDataPump),
                                      Core::igCreateMetaInstance<igDataPump>);
Core::igMetaObject igDataPumpInfo::s_meta("igDataPumpInfo", &Core::igInfo::s_meta, sizeof(igDataPumpInfo),
                                          Core::igCreateMetaInstance<igDataPumpInfo>);
} // namespace Gap::Sg

namespace Gap::Core
{
igMetaObject igNamedObjectInfo::s_meta("igNamedObjectInfo", &igInfo::s_meta, sizeof(igNamedObjectInfo),
                                       igCreateMetaInstance<igNamedObjectInfo>);

igNamedObjectInfo* igNamedObjectInfo::instantiateFromPool(igMemoryPool* pool)
{
    return Core::instantiateFromPool<igNamedObjectInfo>(pool);
}

// The list is made on the first call, from the pool that holds this object, so an info object that
// is never asked for its objects carries none.
igObjectList& igNamedObjectInfo::getObjects()
{
    if (!m_objects) m_objects = igObjectList::instantiateFromPool(getPool());
    return *m_objects;
}
} // namespace Gap::Core

namespace Gap::Sg
{
namespace
{
// Assembles a little-endian word byte by byte, then copies its bits into a float, so the data
// needs no alignment.
float ReadFloat(const uint8_t* bytes)
{
    const uint32_t word =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// A name field: 1 to 63 bytes without a terminator inside.
bool SetNameField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size == 0 || size > uint32_t(Core::igNamedObject::kMaxName) || std::memchr(bytes, 0, size))
        return false;
    // The field has no terminator of its own, so it is added in a local copy one byte larger than
    // the longest name.
    char name[Core::igNamedObject::kMaxName + 1];
    std::memcpy(name, bytes, size);
    name[size] = 0;
    static_cast<Core::igNamedObject*>(o)->setName(name);
    return true;
}

// The sixteen floats are stored row by row: float 14 goes to row 3, column 2. The transform is
// changed only after all of them prove finite.
bool SetMatrixField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size != sizeof(float) * 16) return false;
    Math::igMatrix44f matrix;
    for (int i = 0; i < 16; ++i)
    {
        matrix.m[i / 4][i % 4] = ReadFloat(bytes + 4 * i);
        if (!std::isfinite(matrix.m[i / 4][i % 4])) return false;
    }
    static_cast<igTransform*>(o)->setMatrix(matrix);
    return true;
}

// Keys of seven floats each, in time order, finite, at most kMaxKeys.
bool SetKeysField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    // A key takes 28 bytes: the time in seconds, three translation values and three angles.
    constexpr uint32_t kKeySize = 7 * sizeof(float);
    if (size % kKeySize != 0 || size / kKeySize > uint32_t(igTransformSequence1_5::kMaxKeys)) return false;
    auto* sequence = static_cast<igTransformSequence1_5*>(o);
    for (uint32_t at = 0; at < size; at += kKeySize)
    {
        float v[7];
        for (int i = 0; i < 7; ++i)
        {
            v[i] = ReadFloat(bytes + at + 4 * i);
            if (!std::isfinite(v[i])) return false;
        }
        // The upper limit of a million seconds is 1e15 nanoseconds, well inside the range of
        // int64_t, so the conversion below cannot overflow.
        if (v[0] < 0.0f || v[0] > 1.0e6f) return false;
        // Goes through double because a float has too few digits for nanoseconds: 0.5 becomes
        // 500000000. appendKey refuses a time earlier than the key before it.
        if (!sequence->appendKey(int64_t(double(v[0]) * 1e9), {v[1], v[2], v[3]}, {v[4], v[5], v[6]}))
            return false;
    }
    return true;
}

// The scale keys of a sequence whose keys are read: one row-length triple per key.
// The key times of a morph: whole floats, at most the sequence's room, each in seconds
// within 0 to a million and none before the one before it.
bool SetMorphTimesField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    // A morph key here is only a time, 4 bytes each, so a 12-byte field gives 3 keys. An empty
    // field adds none and succeeds.
    if (size % sizeof(float) != 0 || size / sizeof(float) > uint32_t(igMorphSequence::kMaxKeys)) return false;
    auto* sequence = static_cast<igMorphSequence*>(o);
    for (uint32_t at = 0; at < size; at += sizeof(float))
    {
        const float t = ReadFloat(bytes + at);
        // The bounds are tested before the conversion to nanoseconds, and appendKey then checks
        // the order and the room.
        if (!std::isfinite(t) || t < 0.0f || t > 1.0e6f || !sequence->appendKey(int64_t(double(t) * 1e9)))
            return false;
    }
    return true;
}

// Gives each key that is already present its three scale factors, matching them by position. The
// keys must therefore be set first.
bool SetScaleKeysField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    auto* sequence = static_cast<igTransformSequence1_5*>(o);
    constexpr uint32_t kScaleSize = 3 * sizeof(float);
    // The size must fit the key count exactly: 5 keys need 60 bytes. Scales that arrive ahead of
    // the keys meet a count of 0 and are refused.
    if (size != uint32_t(sequence->getKeyCount()) * kScaleSize) return false;
    for (uint32_t at = 0, key = 0; at < size; at += kScaleSize, ++key)
    {
        const Math::igVec3f scale = {ReadFloat(bytes + at), ReadFloat(bytes + at + 4),
                                     ReadFloat(bytes + at + 8)};
        // setKeyScale turns down any factor that isn't finite and above zero.
        if (!sequence->setKeyScale(int(key), scale)) return false;
    }
    return true;
}

// Reads exactly four finite floats. Their range isn't limited, so values above 1 or below 0 pass.
bool SetColourField(float (&out)[4], const uint8_t* bytes, uint32_t size)
{
    if (size != 4 * sizeof(float)) return false;
    for (int i = 0; i < 4; ++i)
    {
        out[i] = ReadFloat(bytes + 4 * i);
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// Reads exactly three finite floats. It serves the box corners and also a light's position,
// direction and attenuation.
bool SetCornerField(Math::igVec3f& out, const uint8_t* bytes, uint32_t size)
{
    if (size != 3 * sizeof(float)) return false;
    out = {ReadFloat(bytes), ReadFloat(bytes + 4), ReadFloat(bytes + 8)};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Children end up in the order in which their parent fields are set. The result of appendChild
// isn't passed on, so a refused link doesn't refuse the field.
void SetParentField(Core::igObject* o, Core::igObject* target)
{
    // A node that cannot hang there (a cycle, a second parent) stays where it is.
    if (target) static_cast<igGroup*>(target)->appendChild(static_cast<igNode*>(o));
}

// Adds the name, parent and bound fields to a node type, and the matrix field if asked. Pass true
// only for types derived from igTransform, as SetMatrixField casts the object to that type without
// a check.
void AddNodeFields(Core::igMetaObject& meta, bool transform)
{
    Core::igMetaField f = {};
    f.m_kind = Core::kFieldBytes;
    f.m_name = "_name";
    f.m_setBytes = SetNameField;
    meta.addField(f);
    Core::igMetaField ref = {};
    ref.m_kind = Core::kFieldObjectRef;
    ref.m_name = "_parent";
    ref.m_refMeta = &igGroup::s_meta;
    ref.m_setRef = SetParentField;
    meta.addField(ref);
    ref.m_name = "_bound";
    ref.m_refMeta = &Math::igAABox::s_meta;
    // The target is handed on as it is, null included.
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igNode*>(o)->setBound(static_cast<Math::igAABox*>(target)); };
    meta.addField(ref);
    if (!transform) return;
    // The name descriptor is reused; its kind, a byte field, is the same for the matrix.
    f.m_name = "_matrix";
    f.m_setBytes = SetMatrixField;
    meta.addField(f);
}

} // namespace

// Lets code outside this file register the common fields for its own node types, since the helper
// above is local to the file. The same condition on the transform flag applies.
void igAddSceneNodeFields(Core::igMetaObject& meta, bool transform)
{
    AddNodeFields(meta, transform);
}

namespace
{
// Gives a at t = 0 and b at t = 1; going from 2 to 6 at t = 0.25 gives 3. A t outside that range
// isn't clamped, so the caller must keep it inside.
Math::igVec3f Lerp(const Math::igVec3f& a, const Math::igVec3f& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
} // namespace

// Registers the fields of the scene types in one pass. The descriptors f, flag and ref are reused
// from block to block, so a change to one of them carries into each later addField until it is set
// again.
void igRegisterSceneGraphFields()
{
    static bool s_done = false;
    if (s_done) return;
    // Set before any work is done, so a call that comes back here during registration returns
    // instead of adding the fields again.
    s_done = true;
    // Has its own flag, so it does no harm if it was already called directly.
    igRegisterSceneDataFields();
    igRegisterAnimationDatabaseFields();
    igRegisterUserInfoFields();
    // The box's two corners are separate fields and are not compared with each other here.
    Core::igMetaField corner = {};
    corner.m_kind = Core::kFieldBytes;
    corner.m_name = "_min";
    corner.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
    { return SetCornerField(static_cast<Math::igAABox*>(o)->_min, bytes, size); };
    Math::igAABox::s_meta.addField(corner);
    corner.m_name = "_max";
    corner.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
    { return SetCornerField(static_cast<Math::igAABox*>(o)->_max, bytes, size); };
    Math::igAABox::s_meta.addField(corner);
    AddNodeFields(igGroup::s_meta, false);
    AddNodeFields(igTransform::s_meta, true);
    AddNodeFields(igAnimatedTransform::s_meta, true);
    AddNodeFields(igMorphInstance::s_meta, false);
    // A skin's bone-select node: "_boneIndex", the bone's index in its file's skeleton.
    AddNodeFields(igModelViewMatrixBoneSelect::s_meta, false);
    {
        Core::igMetaField index = {};
        index.m_kind = Core::kFieldInt32;
        index.m_name = "_boneIndex";
        index.m_setInt = [](Core::igObject* o, int32_t value) {
            // Indices 0 to 63 are kept; anything else, such as 64 or a negative number, becomes
            // -1.
            static_cast<igModelViewMatrixBoneSelect*>(o)->setBoneIndex(value >= 0 && value < 64 ? value : -1);
        };
        igModelViewMatrixBoneSelect::s_meta.addField(index);
    }
    {
        Core::igMetaField times = {};
        times.m_kind = Core::kFieldBytes;
        times.m_name = "_keyTimes";
        times.m_setBytes = SetMorphTimesField;
        igMorphSequence::s_meta.addField(times);
        Core::igMetaField morph = {};
        morph.m_kind = Core::kFieldObjectRef;
        morph.m_name = "_morphSequence";
        morph.m_refMeta = &igMorphSequence::s_meta;
        morph.m_setRef = [](Core::igObject* o, Core::igObject* target)
        { static_cast<igMorphInstance*>(o)->setMorphSequence(static_cast<igMorphSequence*>(target)); };
        igMorphInstance::s_meta.addField(morph);
    }
    // Cameras: a node with its field of view (degrees) and near and far distances.
    AddNodeFields(igCamera::s_meta, false);
    {
        Core::igMetaField value = {};
        value.m_kind = Core::kFieldFloat;
        value.m_name = "_fieldOfView";
        value.m_setFloat = [](Core::igObject* o, float v) {
            // An integer or float setter returns nothing and so cannot refuse the field. Bad
            // values are replaced instead: an angle must lie strictly between 0 and 180, or 60 is
            // used.
            static_cast<igCamera*>(o)->setFieldOfView(std::isfinite(v) && v > 0.0f && v < 180.0f ? v : 60.0f);
        };
        igCamera::s_meta.addField(value);
        value.m_name = "_nearPlane";
        value.m_setFloat = [](Core::igObject* o, float v)
        { static_cast<igCamera*>(o)->setNearPlane(std::isfinite(v) && v > 0.0f ? v : 1.0f); };
        igCamera::s_meta.addField(value);
        value.m_name = "_farPlane";
        value.m_setFloat = [](Core::igObject* o, float v)
        { static_cast<igCamera*>(o)->setFarPlane(std::isfinite(v) && v > 0.0f ? v : 4096.0f); };
        igCamera::s_meta.addField(value);
    }
    Core::igMetaField ref = {};
    ref.m_kind = Core::kFieldObjectRef;
    ref.m_name = "_source";
    ref.m_refMeta = &igTransformSequence1_5::s_meta;
    // Attaches the key sequence that updateMatrix samples. The expected type is the base sequence,
    // so every sequence type derived from it can serve as a source.
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igAnimatedTransform*>(o)->setSource(static_cast<igTransformSequence1_5*>(target)); };
    igAnimatedTransform::s_meta.addField(ref);

    Core::igMetaField f = {};
    f.m_kind = Core::kFieldBytes;
    f.m_name = "_keys";
    f.m_setBytes = SetKeysField;
    igTransformSequence1_5::s_meta.addField(f);
    // Any value but zero turns translation on; with zero, getTransform leaves the keys'
    // translations out of the matrix.
    Core::igMetaField flag = {};
    flag.m_kind = Core::kFieldInt32;
    flag.m_name = "_hasTranslation";
    flag.m_setInt = [](Core::igObject* o, int32_t value)
    { static_cast<igTransformSequence1_5*>(o)->setHasTranslationKeys(value != 0); };
    igTransformSequence1_5::s_meta.addField(flag);
    // The compressed type takes the same keys and flag through the base class setters, and adds
    // its scale keys further down, after the keys they are matched against.
    igCompressedAnimationSequenceQS::s_meta.addField(f);
    igCompressedAnimationSequenceQS::s_meta.addField(flag);
    {
        // The frame time and translation scale are registered ahead of the frames because
        // setFrames reads both when it runs; values set afterwards would not change keys already
        // made.
        Core::igMetaField value = {};
        value.m_kind = Core::kFieldFloat;
        value.m_name = "_frameTime";
        value.m_setFloat = [](Core::igObject* o, float v)
        { static_cast<igEnbayaTransformSource*>(o)->setFrameTime(v); };
        igEnbayaTransformSource::s_meta.addField(value);
        value.m_name = "_translationScale";
        value.m_setFloat = [](Core::igObject* o, float v)
        { static_cast<igEnbayaTransformSource*>(o)->setTranslationScale(v); };
        igEnbayaTransformSource::s_meta.addField(value);
        Core::igMetaField frames = {};
        frames.m_kind = Core::kFieldBytes;
        frames.m_name = "_frames";
        // setFrames checks the data itself, and its result decides whether the field is accepted.
        frames.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return static_cast<igEnbayaTransformSource*>(o)->setFrames(bytes, size); };
        igEnbayaTransformSource::s_meta.addField(frames);
    }
    // From here f describes the scale keys, so the next block has to set both its name and its
    // setter back before it registers keys again.
    f.m_name = "_scaleKeys";
    f.m_setBytes = SetScaleKeysField;
    igCompressedAnimationSequenceQS::s_meta.addField(f);
    {
        f.m_name = "_keys";
        f.m_setBytes = SetKeysField;
        igTransformSequence::s_meta.addField(f);
        igTransformSequence::s_meta.addField(flag);
        // The mode is passed to setPlayMode as read, with no check at this point.
        Core::igMetaField mode = {};
        mode.m_kind = Core::kFieldInt32;
        mode.m_name = "_playMode";
        mode.m_setInt = [](Core::igObject* o, int32_t value)
        { static_cast<igTransformSequence*>(o)->setPlayMode(value); };
        igTransformSequence::s_meta.addField(mode);
    }
    f.m_name = "_keys";
    f.m_setBytes = SetKeysField;

    // igLightStateSet derives from igLightSet, so one set of setters that cast to igLightSet
    // serves both types.
    for (Core::igMetaObject* meta : {&igLightSet::s_meta, &igLightStateSet::s_meta})
    {
        AddNodeFields(*meta, false);
        Core::igMetaField flags = {};
        flags.m_kind = Core::kFieldInt32;
        flags.m_name = "_flags";
        flags.m_setInt = [](Core::igObject* o, int32_t value)
        { static_cast<igLightSet*>(o)->_flags = value; };
        meta->addField(flags);
        static const char* const kLightFields[] = {"_light0", "_light1", "_light2", "_light3"};
        Core::igMetaField light = {};
        light.m_kind = Core::kFieldObjectRef;
        light.m_refMeta = &igLight::s_meta;
        // Each of the four fields appends, so a gap in the file closes up: with only the first and
        // third set, the lights land in slots 0 and 1. A null light is ignored by appendLight.
        light.m_setRef = [](Core::igObject* o, Core::igObject* target)
        { static_cast<igLightSet*>(o)->appendLight(static_cast<igLight*>(target)); };
        for (const char* name : kLightFields)
        {
            light.m_name = name;
            meta->addField(light);
        }
    }
    // One name descriptor serves lights and data pumps alike, as both derive from igNamedObject,
    // the type SetNameField casts to.
    f.m_name = "_name";
    f.m_setBytes = SetNameField;
    igLight::s_meta.addField(f);
    igDataPump::s_meta.addField(f);
    {
        Core::igMetaField type = {};
        type.m_kind = Core::kFieldInt32;
        type.m_name = "_lightType";
        type.m_setInt = [](Core::igObject* o, int32_t value)
        { static_cast<igLight*>(o)->_lightType = value; };
        igLight::s_meta.addField(type);
        // The light's vectors and colours share this byte descriptor; each is given its own name
        // and setter, which wraps a reader of three or four floats around one member.
        Core::igMetaField v = {};
        v.m_kind = Core::kFieldBytes;
        v.m_name = "_position";
        v.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return SetCornerField(static_cast<igLight*>(o)->_position, bytes, size); };
        igLight::s_meta.addField(v);
        v.m_name = "_direction";
        v.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return SetCornerField(static_cast<igLight*>(o)->_direction, bytes, size); };
        igLight::s_meta.addField(v);
        v.m_name = "_ambient";
        v.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return SetColourField(static_cast<igLight*>(o)->_ambient, bytes, size); };
        igLight::s_meta.addField(v);
        v.m_name = "_diffuse";
        v.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return SetColourField(static_cast<igLight*>(o)->_diffuse, bytes, size); };
        igLight::s_meta.addField(v);
        v.m_name = "_specular";
        v.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return SetColourField(static_cast<igLight*>(o)->_specular, bytes, size); };
        igLight::s_meta.addField(v);
        v.m_name = "_attenuation";
        v.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return SetCornerField(static_cast<igLight*>(o)->_attenuation, bytes, size); };
        igLight::s_meta.addField(v);
    }
    static const char* const kPumpFields[] = {"_pump0", "_pump1", "_pump2", "_pump3"};
    Core::igMetaField pump = {};
    pump.m_kind = Core::kFieldObjectRef;
    pump.m_refMeta = &igDataPump::s_meta;
    // The first pump field makes the list, from the info object's own pool; the later ones append
    // to it. If the list cannot be made the pump is left out.
    pump.m_setRef = [](Core::igObject* o, Core::igObject* target)
    {
        auto* info = static_cast<igDataPumpInfo*>(o);
        if (!info->_dataPumpList)
            info->_dataPumpList = Core::igObjectList::instantiateFromPool(info->getPool());
        if (info->_dataPumpList && target) info->_dataPumpList->append(target);
    };
    for (const char* name : kPumpFields)
    {
        pump.m_name = name;
        igDataPumpInfo::s_meta.addField(pump);
    }

    f.m_name = "_name";
    f.m_setBytes = SetNameField;
    Core::igNamedObjectInfo::s_meta.addField(f);
    static const char* const kObjectFields[] = {"_object0", "_object1", "_object2", "_object3"};
    // The descriptor is still an object reference from its use for the animation source, so only
    // the type, the setter and the name are replaced. These fields take igInfo objects.
    ref.m_refMeta = &Core::igInfo::s_meta;
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    {
        // A null target is skipped before getObjects is called, so it neither adds an entry nor
        // creates the list.
        if (target) static_cast<Core::igNamedObjectInfo*>(o)->getObjects().append(target);
    };
    for (const char* name : kObjectFields)
    {
        ref.m_name = name;
        Core::igNamedObjectInfo::s_meta.addField(ref);
    }
}

igTransformSequence1_5* igTransformSequence1_5::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTransformSequence1_5>(pool);
}

igTransformSequence* igTransformSequence::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTransformSequence>(pool);
}

igEnbayaTransformSource* igEnbayaTransformSource::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igEnbayaTransformSource>(pool);
}

// Unpacks fixed-rate frames into ordinary keys, after which the base class samples them like any
// other sequence. The frame time and translation scale must be set beforehand.
bool igEnbayaTransformSource::setFrames(const uint8_t* bytes, uint32_t size)
{
    // A frame is six signed 16-bit numbers, 12 bytes: three for the translation, then three for
    // the angles.
    constexpr uint32_t kFrameSize = 6 * sizeof(int16_t);
    // Maps the full 16-bit range to about half a turn either way: 32767 becomes pi and 16384 about
    // 1.5708.
    constexpr float kAngleStep = 3.14159265f / 32767.0f;
    // Frames are accepted only while the sequence has no keys, so they can't be mixed with keys
    // from elsewhere or loaded twice.
    if (getKeyCount() != 0 || !bytes || size % kFrameSize != 0 || size / kFrameSize > uint32_t(kMaxKeys))
        return false;
    const float count = float(size / kFrameSize);
    // Keeps the whole sequence within a million seconds, the same limit SetKeysField puts on a
    // key's time, so the times below fit in nanoseconds.
    if (!(std::isfinite(m_frameTime) && m_frameTime > 0.0f && m_frameTime * count <= 1.0e6f)) return false;
    if (!(std::isfinite(m_translationScale) && m_translationScale > 0.0f && m_translationScale < 1.0e6f))
        return false;
    for (uint32_t at = 0, index = 0; at < size; at += kFrameSize, ++index)
    {
        float v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = float(int16_t(uint16_t(bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8)));
        // Each time is worked out from the frame's index and not by adding to the last, so
        // rounding errors don't build up. With a frame time of 0.5, frames 0 to 3 fall at 0, 0.5,
        // 1 and 1.5 seconds.
        const int64_t time = int64_t(double(m_frameTime) * double(index) * 1e9);
        if (!appendKey(time, {v[0] * m_translationScale, v[1] * m_translationScale, v[2] * m_translationScale},
                       {v[3] * kAngleStep, v[4] * kAngleStep, v[5] * kAngleStep}))
            return false;
    }
    return true;
}

igCompressedAnimationSequenceQS*
igCompressedAnimationSequenceQS::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igCompressedAnimationSequenceQS>(pool);
}

// Sets the scale of an existing key. Zero and negative factors are refused, as they would flatten
// or mirror the rows they multiply in getTransform, and so are infinities and NaN.
bool igTransformSequence1_5::setKeyScale(int index, const Math::igVec3f& scale)
{
    if (index < 0 || index >= m_count || !(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f) ||
        !std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        return false;
    m_keys[index]._scale = scale;
    return true;
}

// Keys must arrive in time order, which the search in getTransform depends on. Equal times are
// allowed and give a sudden jump. A refused key leaves the sequence as it was.
bool igTransformSequence1_5::appendKey(int64_t time, const Math::igVec3f& translation,
                                       const Math::igVec3f& angles)
{
    if (m_count >= kMaxKeys || (m_count && time < m_keys[m_count - 1]._time)) return false;
    m_keys[m_count++] = {time, translation, angles};
    return true;
}

// Builds the matrix for a time in nanoseconds. Before the first key and after the last the nearest
// key holds, without looping or extrapolation; a sequence without keys gives the identity.
void igTransformSequence1_5::getTransform(int64_t time, Math::igMatrix44f& out) const
{
    out.makeIdentity();
    if (!m_count) return;
    Math::igVec3f translation = m_keys[0]._translation, angles = m_keys[0]._angles, scale = m_keys[0]._scale;
    // Testing the end first covers the sequence with one key, and means the search below is sure
    // to find a later key.
    if (time >= m_keys[m_count - 1]._time)
    {
        translation = m_keys[m_count - 1]._translation;
        angles = m_keys[m_count - 1]._angles;
        scale = m_keys[m_count - 1]._scale;
    }
    else if (time > m_keys[0]._time)
        for (int i = 1; i < m_count; ++i)
            if (time < m_keys[i]._time)
            {
                // Key b is the first one later than the time, so a is at or before it and the
                // divisor is above zero even where keys share a time. With keys at 1 and 3
                // seconds, a time of 1.5 gives t = 0.25.
                const Key& a = m_keys[i - 1];
                const Key& b = m_keys[i];
                const float t = float(double(time - a._time) / double(b._time - a._time));
                translation = Lerp(a._translation, b._translation, t);
                // The three angles are blended as plain numbers, without looking for the shorter
                // way round: going from 3 to -3 passes through 0.
                angles = Lerp(a._angles, b._angles, t);
                scale = Lerp(a._scale, b._scale, t);
                break;
            }
    out.makeEulerRotation(angles.x, angles.y, angles.z);
    // Each factor lengthens one row of the upper 3 by 3 part, so the translation isn't scaled. A
    // factor of exactly 1 is skipped, as it would change nothing.
    const float rows[3] = {scale.x, scale.y, scale.z};
    for (int r = 0; r < 3; ++r)
        if (rows[r] != 1.0f)
            for (int c = 0; c < 3; ++c)
                out.m[r][c] *= rows[r];
    // Without the flag the matrix keeps the translation it had after the rotation was built,
    // whatever the keys hold.
    if (m_hasTranslation) out.setTranslation(translation);
}

igMorphSequence* igMorphSequence::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igMorphSequence>(pool);
}

// Same rule as for transform keys: times never go backwards, equal ones are allowed, and a full
// sequence refuses more.
bool igMorphSequence::appendKey(int64_t time)
{
    if (m_count >= kMaxKeys || (m_count > 0 && time < m_times[m_count - 1])) return false;
    m_times[m_count++] = time;
    return true;
}

igMorphInstance* igMorphInstance::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igMorphInstance>(pool);
}

igAnimatedTransform* igAnimatedTransform::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igAnimatedTransform>(pool);
}

// Samples the source at the given time and makes the result this node's matrix. Without a source
// the matrix already set stays, so the node acts as a plain transform.
void igAnimatedTransform::updateMatrix(int64_t time)
{
    if (!m_source) return;
    Math::igMatrix44f matrix;
    m_source->getTransform(time, matrix);
    setMatrix(matrix);
}

igLight* igLight::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igLight>(pool);
}
igLightSet* igLightSet::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igLightSet>(pool);
}
igLightStateSet* igLightStateSet::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igLightStateSet>(pool);
}
igDataPump* igDataPump::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igDataPump>(pool);
}
igDataPumpInfo* igDataPumpInfo::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igDataPumpInfo>(pool);
}

// Adds to the end and fails on a null light or a full set. The same light can be added twice, as
// there is no test for duplicates.
bool igLightSet::appendLight(igLight* light)
{
    if (!light || m_count >= kMaxLights) return false;
    m_lights[m_count++] = light;
    return true;
}

// Moves the later lights down one slot, so their order holds but their indices change.
bool igLightSet::removeLight(int index)
{
    if (index < 0 || index >= m_count) return false;
    for (int i = index + 1; i < m_count; ++i)
        m_lights[i - 1] = m_lights[i];
    // After the shift the last slot still repeats its neighbour; clearing it leaves no light in a
    // slot beyond the count.
    m_lights[--m_count] = nullptr;
    return true;
}

void igLightSet::clearLights()
{
    // The slots are cleared as well as the count, so none goes on naming a light that is no longer
    // in the set.
    for (int i = 0; i < m_count; ++i)
        m_lights[i] = nullptr;
    m_count = 0;
}

namespace
{
// Paths to the cameras below the node, appended to the list (made on the first).
void CollectCameras(igNode* node, igGraphPath& path, igSmartPointer<igGraphPathList>& list,
                    Core::igMemoryPool* pool)
{
    // The node joins the caller's path here, so the path always ends at the node being looked at.
    // If the path won't take it, the whole branch below is left out.
    if (!node || !path.append(node)) return;
    if (node->isOfType(&igCamera::s_meta))
    {
        // Made only when a camera turns up, so a scene without cameras leaves the list null and
        // not empty.
        if (!list) list = igGraphPathList::instantiateFromPool(pool);
        // Each list entry gets a path object of its own, separate from the working path of the
        // walk.
        igSmartPointer<igGraphPath> copy = igGraphPath::instantiateFromPool(pool);
        if (list && copy)
        {
            for (int i = 0; i < path.getCount(); ++i)
                copy->append(path.getNode(i));
            list->append(copy.get());
        }
    }
    if (node->isOfType(&igGroup::s_meta))
        for (igNode* child : static_cast<igGroup*>(node)->getChildren())
        {
            // The path is rebuilt up to this node for each child.
            igSmartPointer<igGraphPath> below = igGraphPath::instantiateFromPool(pool);
            if (!below) return;
            for (int i = 0; i < path.getCount(); ++i)
                below->append(path.getNode(i));
            CollectCameras(child, *below, list, pool);
        }
}
} // namespace

// Rebuilds the list from the scene graph as it is now. Later changes to the graph aren't noticed,
// so call it again after cameras are added, moved or removed.
void igSceneInfo::updateCameraList()
{
    // The old list is dropped first, so a scene that has lost its cameras, or has no graph, ends
    // with a null list.
    m_cameras = nullptr;
    igSmartPointer<igGraphPath> path = igGraphPath::instantiateFromPool(getPool());
    if (path) CollectCameras(m_sceneGraph.get(), *path, m_cameras, getPool());
}

// Finds the earliest start and the latest end over the transform and morph sequences in the graph.
// Ranges of 1 to 2 and 1.5 to 5 seconds give 1 to 5. With no keys at all, or a null root, both
// times are 0 and animated is false.
void ComputeAnimationTimeRange(const igNode* root, int64_t& start, int64_t& end, bool& animated)
{
    start = end = 0;
    animated = false;
    bool any = false;
    const auto take = [&](int64_t first, int64_t last, int keys)
    {
        // The first sequence sets both ends outright. Otherwise the initial zeros would count as a
        // time, and a range starting at 1 second would be reported as starting at 0.
        if (!any || first < start) start = first;
        if (!any || last > end) end = last;
        any = true;
        // A single key is a fixed pose: it still widens the range, but only a sequence with two or
        // more keys counts as animated.
        animated = animated || keys > 1;
    };
    // Depth first; each level keeps its group and the index of the next child to visit
    // there, so a group of any number of children is walked whole.
    constexpr int kMaxDepth = 64;
    // The walk uses this fixed array in place of recursion, so its stack use doesn't depend on the
    // graph.
    struct SLevel
    {
        const igGroup* m_group;
        int m_next;
    };
    SLevel levels[kMaxDepth];
    int depth = 0;
    const igNode* node = root;
    while (node)
    {
        // A node is measured before its children are visited. Sequences without keys are skipped,
        // as they have no times to offer.
        if (node->isOfType(&igAnimatedTransform::s_meta))
            if (const igTransformSequence1_5* sequence =
                    static_cast<const igAnimatedTransform*>(node)->getSource();
                sequence && sequence->getKeyCount() > 0)
                take(sequence->getStartTime(), sequence->getDuration(), sequence->getKeyCount());
        if (node->isOfType(&igMorphInstance::s_meta))
            if (const igMorphSequence* morph = static_cast<const igMorphInstance*>(node)->getMorphSequence();
                morph && morph->getKeyCount() > 0)
                take(morph->getStartTime(), morph->getEndTime(), morph->getKeyCount());
        // A group found when all 64 levels are in use is measured but not entered, so its children
        // don't count towards the range.
        if (node->isOfType(&igGroup::s_meta) && depth < kMaxDepth)
            levels[depth++] = {static_cast<const igGroup*>(node), 0};
        node = nullptr;
        // Takes the next child of the deepest open group. A null child means that the group is
        // finished, so it is closed and the one above it goes on; when none is left node stays
        // null and the outer loop ends.
        while (!node && depth > 0)
        {
            SLevel& level = levels[depth - 1];
            node = level.m_group->getChild(level.m_next++);
            if (!node) --depth;
        }
    }
}

// Returns the first match in depth-first order, the root included, so with duplicate names the one
// reached first wins. The comparison is case-sensitive, and a node of another type with the same
// name is passed over while its children are still searched.
igTransform* FindNamedTransform(igNode* root, const char* name)
{
    if (!root || !name) return nullptr;
    if (root->isOfType(&igTransform::s_meta) && std::strcmp(root->getName(), name) == 0)
        return static_cast<igTransform*>(root);
    if (!root->isOfType(&igGroup::s_meta)) return nullptr;
    for (igNode* child : static_cast<igGroup*>(root)->getChildren())
        if (igTransform* found = FindNamedTransform(child, name)) return found;
    return nullptr;
}

namespace
{
// Adds the node's own bound and then those of its children to the running box. The toRoot matrix
// takes points from the space this node's bound is given in to the space of the result.
void GrowBox(const igNode* node, const Math::igMatrix44f& toRoot, Math::igVec3f& minimum,
             Math::igVec3f& maximum, bool& any, int depth)
{
    // Cuts off the branch at a fixed depth, which limits the recursion; bounds deeper than that
    // are left out.
    if (!node || depth > 64) return;
    if (const Math::igAABox* bound = node->getBound())
    {
        // All eight corners are transformed, not just the two extremes, because after a rotation
        // any of them can be the outermost. Bit 0 of the number picks x, bit 1 y and bit 2 z.
        for (int corner = 0; corner < 8; ++corner)
        {
            const Math::igVec3f p = toRoot.transformPoint({corner & 1 ? bound->_max.x : bound->_min.x,
                                                           corner & 2 ? bound->_max.y : bound->_min.y,
                                                           corner & 4 ? bound->_max.z : bound->_min.z});
            // The first corner replaces the starting zeros, so the origin isn't drawn into a box
            // that lies away from it.
            if (!any) minimum = maximum = p;
            any = true;
            minimum = {std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z)};
            maximum = {std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z)};
        }
    }
    if (!node->isOfType(&igGroup::s_meta)) return;
    // A node's bound is in its parent's space; its children are placed by its matrix.
    Math::igMatrix44f below = toRoot;
    // The node's matrix is applied first and the path above it second. Groups that aren't
    // transforms pass their own space on unchanged.
    if (node->isOfType(&igTransform::s_meta))
        Math::igMatrix44f::multiply(below, static_cast<const igTransform*>(node)->getMatrix(), toRoot);
    for (const igNode* child : static_cast<const igGroup*>(node)->getChildren())
        GrowBox(child, below, minimum, maximum, any, depth + 1);
}
} // namespace

// Returns false, with both corners at zero, if no node visited has a bound; a caller must test
// this, since zero corners can also be a real result.
bool MakeBoundingBox(const igNode* root, Math::igVec3f& minimum, Math::igVec3f& maximum)
{
    Math::igMatrix44f identity;
    identity.makeIdentity();
    bool any = false;
    minimum = maximum = {0.0f, 0.0f, 0.0f};
    // Starting from the identity gives the box in the space around the root: the root's own matrix
    // is applied to its children but not to its own bound.
    GrowBox(root, identity, minimum, maximum, any, 0);
    return any;
}

namespace
{
// Wraps the corners in a new box object from the given pool. Null means no root, no bound anywhere
// in the graph, or no box from the pool.
igSmartPointer<Math::igAABox> MakeBoxObject(const igNode* root, Core::igMemoryPool* pool)
{
    Math::igVec3f minimum, maximum;
    if (!root || !MakeBoundingBox(root, minimum, maximum)) return nullptr;
    igSmartPointer<Math::igAABox> box = Math::igAABox::instantiateFromPool(pool);
    if (!box) return nullptr;
    box->_min = minimum;
    box->_max = maximum;
    return box;
}
} // namespace

Core::igMetaObject igBoundingBoxesMaker::s_meta("igBoundingBoxesMaker", nullptr, sizeof(igBoundingBoxesMaker),
                                                Core::igCreateMetaInstance<igBoundingBoxesMaker>);

igBoundingBoxesMaker* igBoundingBoxesMaker::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igBoundingBoxesMaker*>(s_meta.create(pool));
}

// Gives the same result as igVolumeFactory::makeBoundingVolume, as both go through MakeBoxObject;
// a change there affects the two alike.
igSmartPointer<Math::igAABox> igBoundingBoxesMaker::make(const igNode* root, Core::igMemoryPool* pool) const
{
    return MakeBoxObject(root, pool);
}

igSmartPointer<Math::igAABox> igVolumeFactory::makeBoundingVolume(const igNode* node, Core::igMemoryPool* pool)
{
    return MakeBoxObject(node, pool);
}
} // namespace Gap::Sg
