// The engine layer's reflection, data lists, matrices and scene files: registration with
// fields, reading typed objects back, and refusing damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/MathUtils.h"
#include "gap/Math.h"
#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
#include "gap/Sg.h"

using namespace Gap::Core;
using Gap::Math::igMatrix44f;

namespace
{
// A test type with one field of every kind.
class igProbeInfo : public igInfo
{
  public:
    static igMetaObject s_meta;
    int32_t m_iCount = 0;
    float m_fScale = 0.0f;
    // Holds a reference of its own, so the list can outlive the scene that read it.
    Gap::igSmartPointer<igDataList> m_list;
    std::string m_bytes;
};
// Name, parent type, object size and creation function. The parent link is what lets isOfType and
// findFirst match a probe when asked for igInfo or igNamedObject.
igMetaObject igProbeInfo::s_meta("igProbeInfo", &igInfo::s_meta, sizeof(igProbeInfo),
                                 &igCreateMetaInstance<igProbeInfo>);
struct SProbeFields
{
    // Runs during static initialisation. g_probeFields stands after s_meta in the same source
    // file, so the type is constructed before fields are added to it. The order of the addField
    // calls is the order in which a file must store the fields.
    SProbeFields()
    {
        igMetaField f = {};
        f.m_name = "_count";
        f.m_kind = kFieldInt32;
        // The cast is unchecked: the setter relies on being called with an igProbeInfo, as are the
        // three below.
        f.m_setInt = [](igObject* o, int32_t v) { static_cast<igProbeInfo*>(o)->m_iCount = v; };
        igProbeInfo::s_meta.addField(f);
        // Cleared before each reuse, so that no setter or type of the previous field stays behind
        // in the next one.
        f = {};
        f.m_name = "_scale";
        f.m_kind = kFieldFloat;
        f.m_setFloat = [](igObject* o, float v) { static_cast<igProbeInfo*>(o)->m_fScale = v; };
        igProbeInfo::s_meta.addField(f);
        f = {};
        f.m_name = "_list";
        f.m_kind = kFieldObjectRef;
        // The type a referenced object must have. The setter casts its target without a check of
        // its own, so it depends on this one being enforced first.
        f.m_refMeta = &igDataList::s_meta;
        f.m_setRef = [](igObject* o, igObject* t)
        { static_cast<igProbeInfo*>(o)->m_list = static_cast<igDataList*>(t); };
        igProbeInfo::s_meta.addField(f);
        f = {};
        f.m_name = "_bytes";
        f.m_kind = kFieldBytes;
        // The data has an explicit length and no terminator, so the string is assigned by count.
        // This setter also reports success, which the other kinds do not.
        f.m_setBytes = [](igObject* o, const uint8_t* b, uint32_t n)
        {
            static_cast<igProbeInfo*>(o)->m_bytes.assign(reinterpret_cast<const char*>(b), n);
            return true;
        };
        igProbeInfo::s_meta.addField(f);
    }
} g_probeFields;

// A list, then a probe referring to it (ref names object `ref`).
std::vector<uint8_t> ProbeFile(uint32_t ref = 1, const char* type = "igProbeInfo")
{
    // Fields are written in the order the types registered them, since the reader matches them by
    // position. References count objects from 1: here 1 is the list, 2 the probe itself and 3 lies
    // past the end, while 0 refers to nothing.
    igSceneWriter w;
    w.beginObject("igDataList");
    // With 4 bytes per element, the 12 bytes of words read back as a count of 3.
    w.addInt("_mElementSize", 4);
    const uint32_t words[3] = {1, 2, 3};
    w.addBytes("_mData", words, sizeof(words));
    w.endObject();
    w.beginObject(type);
    w.addInt("_count", -7);
    w.addFloat("_scale", 2.5f);
    w.addRef("_list", ref);
    w.addBytes("_bytes", "abc", 3);
    w.endObject();
    return w.finish();
}
} // namespace

TEST(GapMeta, TypesRegisterByNameWithTheirFieldsInOrder)
{
    const igMetaObject* meta = igMetaObject::find("igProbeInfo");
    ASSERT_EQ(meta, &igProbeInfo::s_meta);
    EXPECT_TRUE(meta->isOfType(&igNamedObject::s_meta));
    EXPECT_FALSE(meta->isOfType(&igDataList::s_meta));
    // Only the probe's own four fields are counted, and index 2 is the third one added.
    ASSERT_EQ(meta->getFieldCount(), 4);
    EXPECT_STREQ(meta->getField(2)->m_name, "_list");
    // The lookup is case-sensitive.
    EXPECT_EQ(igMetaObject::find("igprobeinfo"), nullptr);
    // A second type of the same name is not registered.
    igMetaObject twin("igProbeInfo", nullptr, 8, nullptr);
    // The twin is a local variable, so a registry that took it in would keep a pointer to a dead
    // object after this test.
    EXPECT_FALSE(twin.isRegistered());
    EXPECT_EQ(igMetaObject::find("igProbeInfo"), &igProbeInfo::s_meta);
    EXPECT_EQ(igInfo::s_meta.create(nullptr), nullptr); // abstract
}

TEST(GapScene, ObjectsComeBackTypedWithTheirFields)
{
    const std::vector<uint8_t> file = ProbeFile();
    auto scene = std::make_unique<igSceneFile>();
    ASSERT_TRUE(scene->readFromMemory(file.data(), file.size())) << scene->getError();
    ASSERT_EQ(scene->getObjectCount(), 2);
    EXPECT_EQ(scene->getMeta(0), &igDataList::s_meta);
    // Asked for the base type igInfo, the search passes over the data list at index 0 and returns
    // the probe at index 1.
    auto* probe = static_cast<igProbeInfo*>(scene->findFirst(&igInfo::s_meta));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_iCount, -7);
    EXPECT_EQ(probe->m_fScale, 2.5f);
    EXPECT_EQ(probe->m_bytes, "abc");
    ASSERT_EQ(probe->m_list.get(), scene->getObject(0));
    EXPECT_EQ(probe->m_list->getCount(), 3u);
    uint32_t second;
    // Byte 4 is where the second 4-byte element starts. Copying it out avoids reading a uint32_t
    // through a byte pointer.
    std::memcpy(&second, probe->m_list->getData() + 4, 4);
    EXPECT_EQ(second, 2u);
    // The list outlives the scene while something refers to it.
    Gap::igSmartPointer<igDataList> kept = probe->m_list;
    // Drops the scene's reference to the list and, with the probe, the one held by its field,
    // which leaves only kept.
    scene->clear();
    EXPECT_EQ(kept->getRefCount(), 1);
    EXPECT_EQ(kept->getByteCount(), 12u);
}

// A scene file built on memory that is not zero reads only the entries it filled, and
// lets go of its objects when destroyed.
TEST(GapScene, ASceneOnUnclearedMemoryHoldsOnlyWhatItRead)
{
    const std::vector<uint8_t> file = ProbeFile();
    alignas(igSceneFile) static unsigned char storage[sizeof(igSceneFile)];
    // Fills the storage with a non-zero pattern, so an entry the scene never set would show up as
    // a wild pointer instead of passing for null.
    std::memset(storage, 0xA5, sizeof(storage));
    igSceneFile* scene = new (storage) igSceneFile();
    EXPECT_EQ(scene->getObjectCount(), 0);
    EXPECT_EQ(scene->getObject(0), nullptr);
    EXPECT_EQ(scene->findFirst(&igInfo::s_meta), nullptr);
    ASSERT_TRUE(scene->readFromMemory(file.data(), file.size())) << scene->getError();
    // The file holds two objects, so index 2 is the first entry that was never filled.
    EXPECT_EQ(scene->getObject(2), nullptr);
    EXPECT_EQ(scene->getMeta(2), nullptr);
    Gap::igSmartPointer<igObject> kept = scene->getObject(0);
    EXPECT_EQ(kept->getRefCount(), 3) << "the scene, the probe's field and this pointer";
    // Reading again has to release the objects of the first read. Two of the three references go,
    // those of the scene and of the old probe, and the new list is a different object.
    ASSERT_TRUE(scene->readFromMemory(file.data(), file.size())) << "read again over its own objects";
    EXPECT_EQ(kept->getRefCount(), 1);
    // An object made by placement new has no matching delete, so the destructor is called by hand.
    // The storage itself is static and needs no release.
    scene->~igSceneFile();
}

TEST(GapScene, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = ProbeFile();
    struct SCase
    {
        const char* m_name;
        std::vector<uint8_t> m_file;
    };
    // Copies the good file and replaces one byte, so each such case differs from a readable file
    // in a single place.
    auto edited = [&good](size_t at, uint8_t value)
    {
        std::vector<uint8_t> f = good;
        f[at] = value;
        return f;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // Raises the stored body size along with the added byte, so the sizes agree and the leftover
    // byte itself must cause the refusal. The "body size" case does the opposite: it changes the
    // size and adds no byte.
    trailing[12] = static_cast<uint8_t>(trailing[12] + 1);
    // The probe's first field name length sits after the list object and the type name.
    const std::vector<uint8_t> listOnly = []
    {
        igSceneWriter w;
        w.beginObject("igDataList");
        w.addInt("_mElementSize", 4);
        w.addBytes("_mData", "abcd", 4);
        w.endObject();
        return w.finish();
    }();
    const size_t probeAt = listOnly.size();
    // The byte count takes four bytes, low byte first, and stands before the 3 bytes of data, so
    // its low byte is 4 + 3 = 7 from the end.
    std::vector<uint8_t> longBytes = good;
    // The last field's byte count: 3 bytes of data end the file.
    longBytes[longBytes.size() - 7] = 200;
    const SCase cases[] = {
        {"empty", {}},
        {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"cut body", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bad magic", edited(0, 'X')},
        {"bad version", edited(4, 2)},
        {"too many objects", edited(10, 1)},
        {"body size", edited(12, static_cast<uint8_t>(good[12] + 1))},
        {"trailing bytes", trailing},
        {"unknown type", ProbeFile(1, "igNoSuchType")},
        {"abstract type", ProbeFile(1, "igInfo")},
        {"reference past the objects", ProbeFile(3)},
        {"reference to the wrong type", ProbeFile(2)},
        {"byte field past the end", longBytes},
        {"field name changed", edited(probeAt + 2 + 11 + 2 + 2 + 1, 'X')},
        {"field count", edited(probeAt + 2 + 11, 3)},
    };
    for (const SCase& c : cases)
    {
        auto scene = std::make_unique<igSceneFile>();
        EXPECT_FALSE(scene->readFromMemory(c.m_file.data(), c.m_file.size())) << c.m_name;
        // Nothing may remain of a refused file, even when the list object ahead of the fault was
        // sound.
        EXPECT_EQ(scene->getObjectCount(), 0) << c.m_name;
        // Only the prefix shared by the messages is checked here; FieldNamesAreMatchedExactly
        // checks full texts and byte positions.
        EXPECT_NE(std::strstr(scene->getError(), "scene file refused"), nullptr) << c.m_name;
    }
    auto scene = std::make_unique<igSceneFile>();
    EXPECT_FALSE(scene->readFromFile("/nonexistent/scene.igb"));
    // The same scene has just failed to open a file, so this shows that a failure does not spoil
    // later reads.
    ASSERT_TRUE(scene->readFromMemory(good.data(), good.size())) << scene->getError();
}

// The first field's name is matched in place against the type's field: a malformed name
// (empty, overlong, holding a zero byte, cut short) is a bad header, a well-formed other
// name or kind a mismatch, both at the field's first byte.
TEST(GapScene, FieldNamesAreMatchedExactly)
{
    struct SCase
    {
        std::string m_name; // '@' stands for a zero byte
        bool m_float;       // written as a float instead of an int
        // Null when the file must be accepted.
        const char* m_error;
    };
    // Byte 31 is the start of the first field: 16 bytes of file header, 2 for the length of the
    // type name, 11 for "igProbeInfo" and 2 for the field count.
    const char* kBad = "scene file refused: bad field header (at byte 31)";
    const char* kOther = "scene file refused: field does not match the object type (at byte 31)";
    // "_scale" is a real field of the type but not its first, so it counts as a mismatch: fields
    // are matched by position, not searched for. 63 characters is the longest well-formed name,
    // and 64 is already a bad header.
    const SCase cases[] = {
        {"_count", false, nullptr},
        {"_count", true, kOther},
        {"_Count", false, kOther},
        {"_counts", false, kOther},
        {"_coun", false, kOther},
        {"_scale", false, kOther},
        {"", false, kBad},
        {"_co@nt", false, kBad},
        {"_count@", false, kBad},
        {"@", false, kBad},
        {std::string(63, 'x'), false, kOther},
        {std::string(64, 'x'), false, kBad},
    };
    for (const SCase& c : cases)
    {
        // The writer takes a C string, which a zero byte would cut short. A '#' keeps the place,
        // and the zero is patched into the finished file.
        std::string written = c.m_name;
        for (char& ch : written)
            if (ch == '@') ch = '#';
        igSceneWriter w;
        w.beginObject("igProbeInfo");
        if (c.m_float)
            w.addFloat(written.c_str(), 1.0f);
        else
            w.addInt(written.c_str(), 5);
        // The remaining fields are correct and in order, so the first field alone decides the
        // result.
        w.addFloat("_scale", 2.5f);
        w.addRef("_list", 0);
        w.addBytes("_bytes", "abc", 3);
        w.endObject();
        std::vector<uint8_t> file = w.finish();
        // The name's characters start 2 bytes after the field, behind its length. For "_co@nt" the
        // zero goes to 31 + 2 + 3 = byte 36.
        for (size_t i = 0; i < c.m_name.size(); ++i)
            if (c.m_name[i] == '@') file[31 + 2 + i] = 0;
        auto scene = std::make_unique<igSceneFile>();
        const bool ok = scene->readFromMemory(file.data(), file.size());
        EXPECT_EQ(ok, c.m_error == nullptr) << c.m_name;
        if (c.m_error)
            EXPECT_STREQ(scene->getError(), c.m_error) << c.m_name;
        else
            EXPECT_EQ(static_cast<igProbeInfo*>(scene->getObject(0))->m_iCount, 5);
    }
    // Cut short inside the name and before the kind byte.
    igSceneWriter w;
    w.beginObject("igProbeInfo");
    w.addInt("_count", 5);
    w.addFloat("_scale", 2.5f);
    w.addRef("_list", 0);
    w.addBytes("_bytes", "abc", 3);
    w.endObject();
    const std::vector<uint8_t> whole = w.finish();
    // The first cut keeps the name length and "_co", the second all six characters of "_count" but
    // no kind byte.
    for (size_t keep : {size_t(31 + 2 + 3), size_t(31 + 2 + 6)})
    {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
        const uint32_t body = static_cast<uint32_t>(cut.size() - 16);
        // Stores the shortened body size in the header, low byte first, so the size check passes
        // and the reader gets as far as the cut field. Keeping 36 bytes gives a body of 20.
        for (int i = 0; i < 4; ++i)
            cut[12 + i] = static_cast<uint8_t>(body >> (8 * i));
        auto scene = std::make_unique<igSceneFile>();
        EXPECT_FALSE(scene->readFromMemory(cut.data(), cut.size()));
        EXPECT_STREQ(scene->getError(), kBad) << keep;
    }
}

// The rotation skips the library for zero angles: every element must be what the
// library's sines and cosines give, over zeros of both signs mixed with other angles.
TEST(GapMath, EulerRotationMatchesTheLibraryBitForBit)
{
    // All 1331 combinations of these are tried. 1e-30 is not zero and its sine is not zero either,
    // so a shortcut that treats small angles as zero would fail. Infinity and NaN must come out as
    // NaN wherever the library's values do.
    const float values[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.5f, -2.75f, 3.14159265f, 100.0f, 1e20f,
                            INFINITY, NAN};
    for (float roll : values)
        for (float pitch : values)
            for (float yaw : values)
            {
                const float cr = std::cos(roll), sr = std::sin(roll);
                const float cp = std::cos(pitch), sp = std::sin(pitch);
                const float cy = std::cos(yaw), sy = std::sin(yaw);
                // The products are written out in full because the signs of zeros matter: for a
                // pitch of 0.0 the element -sp is -0.0, and a shortcut storing plain 0.0 would be
                // a mismatch.
                float expected[4][4] = {{cp * cy, cp * sy, -sp, 0.0f},
                                        {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp, 0.0f},
                                        {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp, 0.0f},
                                        {0.0f, 0.0f, 0.0f, 1.0f}};
                igMatrix44f m;
                m.makeEulerRotation(roll, pitch, yaw);
                // The same bits (the sign of a zero counts); any NaN matches any NaN, since
                // the compiler may order a product's operands, which picks the NaN's sign.
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                    {
                        const float got = m.m[r][c], want = expected[r][c];
                        if (std::isnan(got) && std::isnan(want)) continue;
                        // Compares bytes because == takes 0.0 and -0.0 for equal.
                        EXPECT_EQ(std::memcmp(&got, &want, sizeof(float)), 0)
                            << roll << " " << pitch << " " << yaw << " [" << r << "][" << c << "] " << got
                            << " vs " << want;
                    }
            }
}

TEST(GapMath, EulerRowsAndInverse)
{
    const SVec3 angleSets[] = {{0, 0, 0}, {0.3f, -0.7f, 2.1f}, {-1.2f, 0.4f, -2.9f}};
    for (const SVec3& a : angleSets)
    {
        igMatrix44f m;
        m.makeEulerRotation(a.x, a.y, a.z);
        // Ties the matrix to the angle convention of the core maths: x is roll, y pitch and z yaw,
        // and the first row is the direction the angles face.
        const SVec3 facing = AnglesToDirection(a);
        EXPECT_NEAR(m.m[0][0], facing.x, 1e-6);
        EXPECT_NEAR(m.m[0][1], facing.y, 1e-6);
        EXPECT_NEAR(m.m[0][2], facing.z, 1e-6);
        // Set after the rotation is built, so the inverse has to undo both parts.
        m.setTranslation({1, 2, 3});
        igMatrix44f inv, product;
        ASSERT_TRUE(m.invert(inv));
        igMatrix44f::multiply(product, m, inv);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5);
        const Gap::Math::igVec3f p = m.transformPoint({0, 0, 0});
        // Exact on purpose: for the origin the rotation contributes only zeros, which leaves the
        // translation unchanged.
        EXPECT_EQ(p.z, 3.0f);
    }
    igMatrix44f flat;
    flat.makeIdentity();
    // A zero on the diagonal makes the determinant zero, so there is no inverse to give.
    flat.m[2][2] = 0.0f;
    igMatrix44f out;
    EXPECT_FALSE(flat.invert(out));
}

// The inverse of scale, rotation and translation takes world points back into the local
// box; the projective form divides by w, and a zero scale has no inverse.
TEST(GapMath, InverseOfAffineTransformsAndProjectivePoints)
{
    struct SCase
    {
        float m_fScale;
        SVec3 m_vAngles;
        Gap::Math::igVec3f m_vOrigin;
    };
    const SCase cases[] = {
        {1.0f, {0, 0, 0}, {0, 0, 0}},
        {2.0f, {0, 0, 0.785398f}, {100, -50, 10}},
        {0.5f, {0.2f, -0.4f, 2.5f}, {-7, 3, 900}},
    };
    for (const SCase& c : cases)
    {
        igMatrix44f scale, rotation, m;
        scale.makeIdentity();
        scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = c.m_fScale;
        rotation.makeEulerRotation(c.m_vAngles.x, c.m_vAngles.y, c.m_vAngles.z);
        // The scale is the same on all axes, so the order of the two factors does not change the
        // product. The translation is set afterwards and is therefore not scaled.
        igMatrix44f::multiply(m, scale, rotation);
        m.setTranslation(c.m_vOrigin);
        igMatrix44f inverse;
        ASSERT_TRUE(m.invert(inverse));
        const Gap::Math::igVec3f local = {3.0f, -4.0f, 5.0f};
        const Gap::Math::igVec3f world = m.transformPoint(local);
        const Gap::Math::igVec3f back = inverse.transformPointProjective(world);
        // The tolerance is wider than in the test above because of the origin at 900, where
        // neighbouring floats are about 0.00006 apart, and undoing the 0.5 scale doubles such an
        // error.
        EXPECT_NEAR(back.x, local.x, 1e-3);
        EXPECT_NEAR(back.y, local.y, 1e-3);
        EXPECT_NEAR(back.z, local.z, 1e-3);
    }
    igMatrix44f projective;
    projective.makeIdentity();
    // Makes w come out as 2 for any point, so {4, 6, 8} is divided down to {2, 3, 4}.
    projective.m[3][3] = 2.0f;
    const Gap::Math::igVec3f halved = projective.transformPointProjective({4, 6, 8});
    EXPECT_FLOAT_EQ(halved.x, 2.0f);
    EXPECT_FLOAT_EQ(halved.z, 4.0f);
    igMatrix44f flat, out;
    flat.makeIdentity();
    flat.m[0][0] = flat.m[1][1] = flat.m[2][2] = 0.0f;
    out.makeIdentity();
    EXPECT_FALSE(flat.invert(out));
    // Set to identity before the call, out must still be one after the refused inversion.
    EXPECT_TRUE(out.isIdentity());
}

// Marker nodes: a name and a row-major matrix of 16 floats; an empty or overlong name and
// a matrix of the wrong size refuse the file.
TEST(GapScene, MarkerNodesCarryTheirNameAndTransform)
{
    // The matrix size is a parameter so that a short one can be written. It must not exceed 64,
    // the size of m, or the writer would read past the array.
    auto write = [](const std::string& name, uint32_t matrixBytes)
    {
        Gap::Core::igSceneWriter writer;
        writer.beginObject("igMarkerNode");
        writer.addBytes("_mName", name.data(), static_cast<uint32_t>(name.size()));
        // The translation is the fourth row, {5, -6, 60}, as the checks on getTranslation below
        // expect.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -6, 60, 1};
        writer.addBytes("_mMatrix", m, matrixBytes);
        writer.endObject();
        return writer.finish();
    };
    auto scene = std::make_unique<igSceneFile>();
    const std::vector<uint8_t> good = write("grab1", 64);
    ASSERT_TRUE(scene->readFromMemory(good.data(), good.size())) << scene->getError();
    ASSERT_EQ(scene->getMeta(0), &Gap::Sg::igMarkerNode::s_meta);
    const auto* marker = static_cast<const Gap::Sg::igMarkerNode*>(scene->getObject(0));
    EXPECT_STREQ(marker->m_name, "grab1");
    EXPECT_EQ(marker->m_transform.getTranslation().y, -6.0f);
    EXPECT_EQ(marker->m_transform.getTranslation().z, 60.0f);
    // The refused names have 0 and 32 characters, and 60 bytes are one float short of a matrix.
    // Each is read into the scene that already holds the good file.
    for (const std::vector<uint8_t>& bad : {write("", 64), write(std::string(32, 'm'), 64), write("grab1", 60)})
        EXPECT_FALSE(scene->readFromMemory(bad.data(), bad.size()));
}

// A morph's key times come from its scene-file field (whole, in order, within range) and
// count in a graph's animation time range beside the animated transforms, however many
// children the groups on the way have.
TEST(GapScene, MorphInstancesCountInTheAnimationTimeRange)
{
    auto write = [](const std::vector<float>& times)
    {
        Gap::Core::igSceneWriter writer;
        writer.beginObject("igMorphSequence");
        writer.addBytes("_keyTimes", times.data(), static_cast<uint32_t>(times.size() * sizeof(float)));
        // endObject returns the number by which later objects refer to this one, so the instance
        // below can point at the sequence without counting objects.
        const uint32_t sequence = writer.endObject();
        writer.beginObject("igMorphInstance");
        writer.addBytes("_name", "blob", 4);
        writer.addRef("_parent", 0);
        writer.addRef("_bound", 0);
        writer.addRef("_morphSequence", sequence);
        writer.endObject();
        return writer.finish();
    };
    auto scene = std::make_unique<igSceneFile>();
    const std::vector<uint8_t> good = write({0.5f, 1.0f, 3.0f});
    ASSERT_TRUE(scene->readFromMemory(good.data(), good.size())) << scene->getError();
    ASSERT_EQ(scene->getMeta(1), &Gap::Sg::igMorphInstance::s_meta);
    auto* morph = static_cast<Gap::Sg::igMorphInstance*>(scene->getObject(1));
    ASSERT_NE(morph->getMorphSequence(), nullptr);
    EXPECT_EQ(morph->getMorphSequence()->getKeyCount(), 3);
    // Key times are float seconds in the file and whole nanoseconds in memory: 3.0 becomes
    // 3000000000.
    EXPECT_EQ(morph->getMorphSequence()->getEndTime(), 3000000000);
    // The NaN needs a case of its own because it compares false with everything, so a check that
    // only looks for a smaller or negative time would let it through.
    for (const std::vector<float>& bad : {std::vector<float>{2.0f, 1.0f}, std::vector<float>{-1.0f},
                                          std::vector<float>{NAN}, std::vector<float>(65, 1.0f)})
    {
        const std::vector<uint8_t> bytes = write(bad);
        EXPECT_FALSE(scene->readFromMemory(bytes.data(), bytes.size())) << bad.size();
    }

    // Under the 80th child of the root, with an animated transform of one key elsewhere.
    Gap::igSmartPointer<Gap::Sg::igGroup> root = Gap::Sg::igGroup::instantiateFromPool(nullptr);
    // These take the indexes 0 to 78, so holder becomes the 80th child at index 79. Each temporary
    // pointer ends with its statement, which leaves the group to the root's reference.
    for (int i = 0; i < 79; ++i)
        root->appendChild(
            Gap::igSmartPointer<Gap::Sg::igGroup>(Gap::Sg::igGroup::instantiateFromPool(nullptr)).get());
    Gap::igSmartPointer<Gap::Sg::igGroup> holder = Gap::Sg::igGroup::instantiateFromPool(nullptr);
    root->appendChild(holder.get());
    Gap::igSmartPointer<Gap::Sg::igMorphInstance> blob =
        Gap::Sg::igMorphInstance::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Sg::igMorphSequence> keys =
        Gap::Sg::igMorphSequence::instantiateFromPool(nullptr);
    ASSERT_TRUE(keys->appendKey(500000000));
    ASSERT_TRUE(keys->appendKey(3000000000));
    blob->setMorphSequence(keys.get());
    holder->appendChild(blob.get());
    Gap::igSmartPointer<Gap::Sg::igAnimatedTransform> still =
        Gap::Sg::igAnimatedTransform::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Sg::igTransformSequence1_5> one =
        Gap::Sg::igTransformSequence1_5::instantiateFromPool(nullptr);
    ASSERT_TRUE(one->appendKey(100000000, {0, 0, 0}, {0, 0, 0}));
    still->setSource(one.get());
    // Puts the transform in a different branch from the morph, so the range has to be gathered
    // across the whole graph.
    static_cast<Gap::Sg::igGroup*>(root->getChild(3))->appendChild(still.get());
    int64_t start = -1, end = -1;
    bool animated = false;
    Gap::Sg::ComputeAnimationTimeRange(root.get(), start, end, animated);
    // The start comes from the transform's key at 0.1 seconds, earlier than the morph's first at
    // 0.5, and the end from the morph's last key at 3 seconds.
    EXPECT_EQ(start, 100000000);
    EXPECT_EQ(end, 3000000000);
    EXPECT_TRUE(animated);
    // The transform's single key alone is a range without animation.
    holder->removeChild(blob.get());
    // The variables still hold the previous result, so the call has to overwrite them: end falls
    // from 3000000000 to 100000000 and animated goes back to false.
    Gap::Sg::ComputeAnimationTimeRange(root.get(), start, end, animated);
    EXPECT_EQ(start, 100000000);
    EXPECT_EQ(end, 100000000);
    EXPECT_FALSE(animated);
}
