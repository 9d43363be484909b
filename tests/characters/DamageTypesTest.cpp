// The damage keyword tables and categories as one table of cases.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/DamageTypes.h"

TEST(DamageTypes, KeywordsAndCategories)
{
    struct SType
    {
        const char* text;
        uint32_t value;
    };
    // Keywords match without regard to case, and unknown, empty and null texts fall back to 0x80.
    for (const SType& c : {SType{"dmg_fire", 0x10000}, SType{"DMG_Blade", 0x2}, SType{"dmg_nothing", 0x80},
                           SType{"", 0x80}, SType{"dmg_special", 0x20000000}})
        EXPECT_EQ(ParseDamageType(c.text), c.value) << c.text;
    EXPECT_EQ(ParseDamageType(nullptr), 0x80u);

    // Modifiers are combined bit by bit: stun and trip together give 0x60. Unknown words and
    // repeated spaces add nothing, and two different keywords can share a bit, as 0x20000000
    // shows.
    for (const SType& c : {SType{"dmgmod_stun dmgmod_trip", 0x60}, SType{"dmgmod_no_atk_roll", 0x20000000},
                           SType{"dmgmod_unblockable", 0x20000000}, SType{"DMGMOD_PIERCE  unknown", 0x8000},
                           SType{"", 0}, SType{"dmgmod_none", 0}})
        EXPECT_EQ(ParseDamageModifiers(c.text), c.value) << c.text;
    // At most 127 characters are read: a keyword past them is lost.
    char longText[200];
    std::memset(longText, ' ', sizeof(longText));
    // Twelve bytes are the 11 letters and their terminator, so the text ends at index 161, inside
    // the array.
    std::memcpy(longText + 150, "dmgmod_stun", 12);
    EXPECT_EQ(ParseDamageModifiers(longText), 0u);

    struct SCategory
    {
        uint32_t flags;
        int32_t category;
        uint32_t flag;
    };
    // The flag stands for the category, not for the input: 0x1000 gives category 2 and flag
    // 0x8000. Categories 0 and 5 both answer 0x80, and no flags at all count as category 5.
    for (const SCategory& c :
         {SCategory{0x10000000, 5, 0x80}, SCategory{0x20000000, 0, 0x80}, SCategory{0x81, 0, 0x80},
          SCategory{0x80 | 0x100000, 0, 0x80}, SCategory{0x800, 1, 0x800}, SCategory{0x1000, 2, 0x8000},
          SCategory{0x40000, 3, 0x800000}, SCategory{0x8000000, 4, 0x8000000}, SCategory{0, 5, 0x80}})
    {
        EXPECT_EQ(GetDamageCategory(c.flags), c.category) << std::hex << c.flags;
        EXPECT_EQ(GetDamageCategoryFlag(c.flags), c.flag) << std::hex << c.flags;
    }

    char text[8] = "ab";
    // Eight bytes hold seven characters and the terminator, so "ab" takes just "cdefg" from the
    // added text.
    AppendText(text, "cdefghij", int32_t(sizeof(text)));
    EXPECT_STREQ(text, "abcdefg");
    AppendText(text, "x", int32_t(sizeof(text)));
    EXPECT_STREQ(text, "abcdefg") << "a full buffer stays terminated";
}
