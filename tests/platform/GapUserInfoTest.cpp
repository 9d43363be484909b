// User-info nodes and transform sequences with a play mode read from scene files: the
// entries come back in step with their keys, damaged entries are refused; compressed
// transform sources decode their frames into keys, and damaged frames are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
#include "gap/UserInfo.h"

using Gap::Core::igSceneFile;

namespace
{
// A user-info node with the keys and the values (a text, or a number for a text of "#").
std::vector<uint8_t> WriteUserInfo(const std::vector<std::string>& keys, const std::vector<std::string>& texts,
                                   bool valueAsKey = false)
{
    // The keys and values are written first because the node refers to them by what endObject
    // returns. The user-info node is thus the last object in the file, and the test below looks
    // for it there.
    Gap::Core::igSceneWriter writer;
    std::vector<uint32_t> keyRefs, valueRefs;
    for (const std::string& key : keys)
    {
        writer.beginObject("igStringKey");
        writer.addBytes("_text", key.data(), static_cast<uint32_t>(key.size()));
        keyRefs.push_back(writer.endObject());
    }
    for (const std::string& text : texts)
    {
        // The text "#" is a marker for an integer value of 7, so this helper cannot write it as a
        // string.
        if (text == "#")
        {
            writer.beginObject("igIntValue");
            writer.addInt("_value", 7);
        }
        else
        {
            writer.beginObject("igStringValue");
            writer.addBytes("_text", text.data(), static_cast<uint32_t>(text.size()));
        }
        valueRefs.push_back(writer.endObject());
    }
    // Points the first value reference at the first key, giving an entry whose value is an object
    // of the wrong class. This needs at least one text, as it overwrites an existing element.
    if (valueAsKey && !keyRefs.empty()) valueRefs[0] = keyRefs[0];
    writer.beginObject("igUserInfo");
    writer.addBytes("_name", "slot", 4);
    writer.addRef("_parent", 0);
    writer.addRef("_bound", 0);
    // Keys and values are two separate arrays, matched by index. Their lengths come from the two
    // arguments and may differ.
    writer.addRefArray("_keys", keyRefs.data(), static_cast<uint32_t>(keyRefs.size()));
    writer.addRefArray("_values", valueRefs.data(), static_cast<uint32_t>(valueRefs.size()));
    writer.endObject();
    return writer.finish();
}
} // namespace

TEST(GapScene, UserInfoEntriesComeBackInStepWithTheirKeys)
{
    // Each test in this file registers the fields itself, so it can also run alone. In a full run
    // the call is made several times.
    Gap::Sg::igRegisterSceneGraphFields();
    auto scene = std::make_unique<igSceneFile>();
    const std::vector<uint8_t> good = WriteUserInfo({"ItemName", "Model", "Count"}, {"gem", "", "#"});
    ASSERT_TRUE(scene->readFromMemory(good.data(), good.size())) << scene->getError();
    const int last = scene->getObjectCount() - 1;
    ASSERT_EQ(scene->getMeta(last), &Gap::Sg::igUserInfo::s_meta);
    const auto* info = static_cast<const Gap::Sg::igUserInfo*>(scene->getObject(last));
    ASSERT_EQ(info->getEntryCount(), 3);
    EXPECT_STREQ(info->getEntryAt(0)->key->getText(), "ItemName");
    // The class is asserted before the cast: a failed ASSERT ends the test, so static_cast is
    // never applied to a value of another class.
    ASSERT_TRUE(info->getEntryAt(0)->value->isOfType(&Gap::Sg::igStringValue::s_meta));
    EXPECT_STREQ(static_cast<const Gap::Sg::igStringValue*>(info->getEntryAt(0)->value.get())->getText(), "gem");
    EXPECT_STREQ(static_cast<const Gap::Sg::igStringValue*>(info->getEntryAt(1)->value.get())->getText(), "");
    ASSERT_TRUE(info->getEntryAt(2)->value->isOfType(&Gap::Sg::igIntValue::s_meta));
    EXPECT_EQ(static_cast<const Gap::Sg::igIntValue*>(info->getEntryAt(2)->value.get())->_value, 7);

    // The text cases go one past the limit they name: 64 characters against 63 for a key, and 128
    // against 127 for a value.
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
    } bad[] = {
        {"a key longer than 63 characters", WriteUserInfo({std::string(64, 'k')}, {"v"})},
        {"a text longer than 127 characters", WriteUserInfo({"k"}, {std::string(128, 't')})},
        {"a key where a value belongs", WriteUserInfo({"k"}, {"v"}, true)},
        {"more than 16 entries", WriteUserInfo(std::vector<std::string>(17, "k"), {})},
    };
    // The scene that was read successfully above is used again, so a damaged file has to be
    // refused by an object that already holds a loaded scene.
    for (const auto& c : bad)
        EXPECT_FALSE(scene->readFromMemory(c.file.data(), c.file.size())) << c.name;
}

TEST(GapScene, ATransformSequenceCarriesItsPlayMode)
{
    Gap::Sg::igRegisterSceneGraphFields();
    Gap::Core::igSceneWriter writer;
    // Two keys of seven floats, each beginning with its time in seconds. The second starts with 2,
    // which gives the duration of 2000000000 nanoseconds expected below.
    const float keys[14] = {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0};
    writer.beginObject("igTransformSequence");
    writer.addBytes("_keys", keys, sizeof(keys));
    writer.addInt("_hasTranslation", 1);
    writer.addInt("_playMode", Gap::Sg::kPlayOnce);
    writer.endObject();
    const std::vector<uint8_t> file = writer.finish();
    auto scene = std::make_unique<igSceneFile>();
    ASSERT_TRUE(scene->readFromMemory(file.data(), file.size())) << scene->getError();
    const auto* sequence = static_cast<const Gap::Sg::igTransformSequence*>(scene->getObject(0));
    EXPECT_EQ(sequence->getPlayMode(), Gap::Sg::kPlayOnce);
    EXPECT_EQ(sequence->getDuration(), 2000000000);
    // The sequence also counts as an igTransformSequence1_5, so code written for that base can
    // take either kind.
    EXPECT_TRUE(sequence->getMeta()->isOfType(&Gap::Sg::igTransformSequence1_5::s_meta));
}

TEST(GapScene, ACompressedTransformSourceDecodesItsFramesIntoKeys)
{
    Gap::Sg::igRegisterSceneGraphFields();
    // Frames of six int16: tx, ty, tz, roll, pitch, yaw.
    const auto frames = [](std::initializer_list<int16_t> values)
    {
        // Writes the low byte first, whatever the byte order of the machine. The cast to uint16_t
        // keeps the bit pattern of negative values: -8 is 0xfff8 and becomes the bytes f8, ff.
        std::vector<uint8_t> out;
        for (int16_t v : values)
        {
            out.push_back(uint8_t(uint16_t(v) & 0xff));
            out.push_back(uint8_t(uint16_t(v) >> 8));
        }
        return out;
    };
    struct SCase
    {
        const char* m_pszWhat;
        float m_fFrameTime;
        float m_fScale;
        std::vector<uint8_t> m_frames;
        // Puts _frames ahead of the two numbers needed to decode it. The reader refuses that
        // order, so a writer has to put out the frame time and the scale first.
        bool m_bFramesFirst;
        bool m_bRead;
    };
    // A frame is 12 bytes, so 13 bytes are no whole number of frames. The case past a million
    // seconds needs its second frame: the first lies at time 0, the second at 2000000 seconds. In
    // the good case 400, -8 and 4 times the scale 0.25 give the translation 100, -2, 1.
    const SCase cases[] = {
        {"two frames", 0.5f, 0.25f, frames({0, 0, 0, 0, 0, 0, 400, -8, 4, 0, 0, 32767}), false, true},
        {"a broken frame size", 0.5f, 0.25f, std::vector<uint8_t>(13, 0), false, false},
        {"65 frames", 0.01f, 1.0f, std::vector<uint8_t>(65 * 12, 0), false, false},
        {"no frame time", 0.0f, 1.0f, frames({0, 0, 0, 0, 0, 0}), false, false},
        {"a scale that is not a number", 0.5f, std::nanf(""), frames({0, 0, 0, 0, 0, 0}), false, false},
        {"past a million seconds", 2.0e6f, 1.0f, frames({0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), false, false},
        {"the frames before the scales", 0.5f, 0.25f, frames({0, 0, 0, 0, 0, 0}), true, false},
    };
    for (const SCase& c : cases)
    {
        // Adds the case's description to each failure message, since the checks in the loop are
        // the same lines for all cases.
        SCOPED_TRACE(c.m_pszWhat);
        Gap::Core::igSceneWriter writer;
        writer.beginObject("igEnbayaTransformSource");
        const auto bytes = static_cast<uint32_t>(c.m_frames.size());
        if (c.m_bFramesFirst) writer.addBytes("_frames", c.m_frames.data(), bytes);
        writer.addFloat("_frameTime", c.m_fFrameTime);
        writer.addFloat("_translationScale", c.m_fScale);
        if (!c.m_bFramesFirst) writer.addBytes("_frames", c.m_frames.data(), bytes);
        writer.endObject();
        const std::vector<uint8_t> file = writer.finish();
        auto scene = std::make_unique<igSceneFile>();
        ASSERT_EQ(scene->readFromMemory(file.data(), file.size()), c.m_bRead) << scene->getError();
        // A refused file has no object to look at. The checks from here on apply to the good case,
        // and their numbers are written for it.
        if (!c.m_bRead) continue;
        const auto* source = static_cast<const Gap::Sg::igTransformSequence1_5*>(scene->getObject(0));
        ASSERT_TRUE(source->getMeta()->isOfType(&Gap::Sg::igEnbayaTransformSource::s_meta));
        ASSERT_EQ(source->getKeyCount(), 2);
        // The second frame lies one frame time after the first: 0.5 seconds, or 500000000
        // nanoseconds.
        EXPECT_EQ(source->getDuration(), 500000000);
        EXPECT_TRUE(source->hasTranslationKeys());
        const auto* last = source->getLastKey();
        EXPECT_FLOAT_EQ(last->_translation.x, 100.0f);
        EXPECT_FLOAT_EQ(last->_translation.y, -2.0f);
        EXPECT_FLOAT_EQ(last->_translation.z, 1.0f);
        // Yaw ends up in the z angle. 32767, the largest int16, stands for half a turn, so the
        // full range of the number covers the angles up to pi.
        EXPECT_NEAR(last->_angles.z, 3.14159265f, 1e-5f);
        // Halfway, the transform is between the two keys.
        Gap::Math::igMatrix44f at;
        // 250000000 is half of the duration, so x lies midway between 0 and 100. Transforming the
        // origin leaves the translation alone to be seen, as a rotation does not move that point.
        source->getTransform(250000000, at);
        const Gap::Math::igVec3f moved = at.transformPoint({0, 0, 0});
        EXPECT_NEAR(moved.x, 50.0f, 1e-3f);
    }
}
