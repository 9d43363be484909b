// The key index: whole keys in any case find their row, a repeated key its first row, and
// prefixes, longer keys and unknown keys nothing.
#include <gtest/gtest.h>
#include <string>

#include "core/KeyIndex.h"

TEST(KeyIndex, FindsWholeKeysIgnoringCase)
{
    static const char* const kKeys[] = {"Name", "name_tag", "abort_time", "NAME", "icon", "", "i"};
    CKeyIndex index;
    ASSERT_TRUE(index.Build(kKeys, 7));
    const struct
    {
        const char* m_pKey;
        int32_t m_iRow;
    } cases[] = {
        {"name", 0},      {"NaMe", 0},  {"NAME_TAG", 1}, {"abort_time", 2}, {"ICON", 4}, {"", 5},
        {"i", 6},         {"nam", -1},  {"names", -1},   {"name_", -1},     {"abort", -1},
        {"icons", -1},    {"xyz", -1},  {"abort-time", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(index.Find(c.m_pKey), c.m_iRow) << c.m_pKey;
    EXPECT_EQ(index.Find(nullptr), -1);
}

TEST(KeyIndex, RefusesAListThatDoesNotFit)
{
    static std::string s_names[CKeyIndex::kSlots];
    const char* keys[CKeyIndex::kSlots];
    for (int32_t i = 0; i < CKeyIndex::kSlots; ++i)
    {
        s_names[i] = "key" + std::to_string(i);
        keys[i] = s_names[i].c_str();
    }
    CKeyIndex index;
    ASSERT_TRUE(index.Build(keys, CKeyIndex::kSlots / 2));
    for (int32_t i = 0; i < CKeyIndex::kSlots / 2; ++i) EXPECT_EQ(index.Find(keys[i]), i) << keys[i];
    EXPECT_FALSE(index.Build(keys, CKeyIndex::kSlots / 2 + 1));
    EXPECT_EQ(index.Find("key0"), -1) << "a refused list finds nothing";
    EXPECT_FALSE(index.Build(nullptr, 1));
}
