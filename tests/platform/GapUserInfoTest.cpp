// User-info nodes and transform sequences with a play mode read from scene files: the
// entries come back in step with their keys, damaged entries are refused.
#include <gtest/gtest.h>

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
    if (valueAsKey && !keyRefs.empty()) valueRefs[0] = keyRefs[0];
    writer.beginObject("igUserInfo");
    writer.addBytes("_name", "slot", 4);
    writer.addRef("_parent", 0);
    writer.addRef("_bound", 0);
    writer.addRefArray("_keys", keyRefs.data(), static_cast<uint32_t>(keyRefs.size()));
    writer.addRefArray("_values", valueRefs.data(), static_cast<uint32_t>(valueRefs.size()));
    writer.endObject();
    return writer.finish();
}
} // namespace

TEST(GapScene, UserInfoEntriesComeBackInStepWithTheirKeys)
{
    Gap::Sg::igRegisterSceneGraphFields();
    auto scene = std::make_unique<igSceneFile>();
    const std::vector<uint8_t> good = WriteUserInfo({"ItemName", "Model", "Count"}, {"gem", "", "#"});
    ASSERT_TRUE(scene->readFromMemory(good.data(), good.size())) << scene->getError();
    const int last = scene->getObjectCount() - 1;
    ASSERT_EQ(scene->getMeta(last), &Gap::Sg::igUserInfo::s_meta);
    const auto* info = static_cast<const Gap::Sg::igUserInfo*>(scene->getObject(last));
    ASSERT_EQ(info->getEntryCount(), 3);
    EXPECT_STREQ(info->getEntryAt(0)->key->getText(), "ItemName");
    ASSERT_TRUE(info->getEntryAt(0)->value->isOfType(&Gap::Sg::igStringValue::s_meta));
    EXPECT_STREQ(static_cast<const Gap::Sg::igStringValue*>(info->getEntryAt(0)->value.get())->getText(), "gem");
    EXPECT_STREQ(static_cast<const Gap::Sg::igStringValue*>(info->getEntryAt(1)->value.get())->getText(), "");
    ASSERT_TRUE(info->getEntryAt(2)->value->isOfType(&Gap::Sg::igIntValue::s_meta));
    EXPECT_EQ(static_cast<const Gap::Sg::igIntValue*>(info->getEntryAt(2)->value.get())->_value, 7);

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
    for (const auto& c : bad)
        EXPECT_FALSE(scene->readFromMemory(c.file.data(), c.file.size())) << c.name;
}

TEST(GapScene, ATransformSequenceCarriesItsPlayMode)
{
    Gap::Sg::igRegisterSceneGraphFields();
    Gap::Core::igSceneWriter writer;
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
    EXPECT_TRUE(sequence->getMeta()->isOfType(&Gap::Sg::igTransformSequence1_5::s_meta));
}
