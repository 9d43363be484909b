// The key index: whole keys in any case find their row, a repeated key its first row, and
// prefixes, longer keys and unknown keys nothing.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <strings.h>

#include "core/KeyIndex.h"
#include "core/Text.h"

// One index is built twice here. The look-ups of the long keys at the end pass only if the second
// Build replaces the ten short keys, since both lists number their rows from 0.
TEST(KeyIndex, FindsWholeKeysIgnoringCase)
{
    // Row 3 repeats row 0 in another case, so no look-up can return 3. The empty text at row 5 is
    // a key like the others, found by "" and not treated as a miss.
    static const char* const kKeys[] = {"Name",        "name_tag", "abort_time", "NAME",
                                        "icon",        "",         "i",          "noslidingagainstworld",
                                        "caf\xc3\xa9", "Z@[`{"};
    CKeyIndex index;
    ASSERT_TRUE(index.Build(kKeys, 10));
    // The last rows guard the case folding. '@' and '`', '[' and '{', and the bytes 0x89 and 0xA9
    // differ only in bit 0x20, as 'A' and 'a' do. Folding by that bit alone would make "Z`[`{"
    // match row 9, but only letters A to Z may fold.
    const struct
    {
        const char* m_pKey;
        int32_t m_iRow;
    } cases[] = {
        {"name", 0},
        {"NaMe", 0},
        {"NAME_TAG", 1},
        {"abort_time", 2},
        {"ICON", 4},
        {"", 5},
        {"i", 6},
        {"nam", -1},
        {"names", -1},
        {"name_", -1},
        {"abort", -1},
        {"icons", -1},
        {"xyz", -1},
        {"abort-time", -1},
        {"NoSlidingAgainstWorld", 7},
        {"noslidingagainstworl", -1},
        {"noslidingagainstworldx", -1},
        {"NAME_TAG_", -1},
        {"CAF\xc3\xa9", 8},
        {"caf\xc3\x89", -1},
        {"z@[`{", 9},
        {"Z`[`{", -1},
        {"Z@{`{", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(index.Find(c.m_pKey), c.m_iRow) << c.m_pKey;
    EXPECT_EQ(index.Find(nullptr), -1);

    // Keys past 65535 bytes are compared whole too.
    static const std::string s_long(70000, 'k'), s_longer = s_long + "k";
    // differs has the length of s_long and departs from it only in byte 69999, so a compare that
    // stops early or goes by length would wrongly give row 0.
    const std::string upper(70000, 'K'), differs = std::string(69999, 'k') + "j";
    const char* const longKeys[] = {s_long.c_str(), s_longer.c_str()};
    ASSERT_TRUE(index.Build(longKeys, 2));
    EXPECT_EQ(index.Find(upper.c_str()), 0);
    EXPECT_EQ(index.Find((upper + "K").c_str()), 1);
    EXPECT_EQ(index.Find(differs.c_str()), -1);
    EXPECT_EQ(index.Find((s_longer + "k").c_str()), -1);
}

TEST(KeyIndex, KeysAlikeAtBothEndsAreToldApart)
{
    // One length, the same first and last eight bytes: only the middle tells them apart.
    static std::string s_names[100];
    const char* keys[100];
    for (int32_t i = 0; i < 100; ++i)
    {
        // Starting at 1000 keeps the number at four digits, so every name has 8 + 4 + 8 = 20
        // bytes. The two misses below, 0999 and 1100, lie just outside the stored 1000 to 1099.
        s_names[i] = "SameHead" + std::to_string(1000 + i) + "SameTail";
        keys[i] = s_names[i].c_str();
    }
    CKeyIndex index;
    ASSERT_TRUE(index.Build(keys, 100));
    for (int32_t i = 0; i < 100; ++i)
    {
        std::string lower = s_names[i];
        for (char& c : lower)
            c = char(tolower(c));
        EXPECT_EQ(index.Find(lower.c_str()), i) << lower;
    }
    EXPECT_EQ(index.Find("SameHead0999SameTail"), -1);
    EXPECT_EQ(index.Find("SameHead1100SameTail"), -1);
}

// Half of kSlots is the most keys Build takes. One more makes it return false, and the keys of the
// earlier successful Build are gone as well: "key0" was row 0 a moment before and now gives -1.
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

TEST(KeyIndex, NameValueTablesAnswerAsTheirLinearSearch)
{
    // A null name ends the table, and an empty name ends the search too: "after" stands behind ""
    // and is not found, nor is "" itself. "WALK" repeats "walk", so its value 3 is never returned.
    static const SNameValue kTable[] = {{"walk", 1}, {"Run", 2}, {"WALK", 3}, {"jump", 4}, {"", 5}, {"after", 6},
                                        {nullptr, 0}};
    const CNameValueIndex index(kTable);
    const struct
    {
        const char* m_pName;
        bool m_bFound;
        int32_t m_iValue;
    } cases[] = {{"walk", true, 1}, {"Walk", true, 1}, {"run", true, 2}, {"JUMP", true, 4},
                 {"", false, -1},   {"after", false, -1}, {"wal", false, -1}, {"walks", false, -1}};
    for (const auto& c : cases)
    {
        // Both results start at -1 because a miss must leave the output as it was. The expected -1
        // in the missing cases checks just that.
        int32_t value = -1, linear = -1;
        EXPECT_EQ(index.Find(c.m_pName, value), c.m_bFound) << c.m_pName;
        EXPECT_EQ(value, c.m_iValue) << c.m_pName;
        EXPECT_EQ(LookupValueByName(kTable, c.m_pName, linear), c.m_bFound) << c.m_pName;
        EXPECT_EQ(linear, value) << c.m_pName;
    }
    int32_t value = -1;
    EXPECT_FALSE(index.Find(nullptr, value));
    EXPECT_FALSE(CNameValueIndex(nullptr).Find("walk", value));

    // A table longer than the index holds finds nothing rather than a part of it.
    static std::string s_names[CNameValueIndex::kMaxRows + 1];
    // Room for kMaxRows + 1 named rows, one too many, and the null row that ends them.
    static SNameValue s_rows[CNameValueIndex::kMaxRows + 2];
    for (int32_t i = 0; i <= CNameValueIndex::kMaxRows; ++i)
    {
        s_names[i] = "row" + std::to_string(i);
        s_rows[i] = {s_names[i].c_str(), i};
    }
    s_rows[CNameValueIndex::kMaxRows + 1] = {nullptr, 0};
    EXPECT_FALSE(CNameValueIndex(s_rows).Find("row0", value));
    // Ending the table one row earlier leaves exactly kMaxRows named rows, the largest table that
    // is still indexed.
    s_rows[CNameValueIndex::kMaxRows] = {nullptr, 0};
    const CNameValueIndex full(s_rows);
    EXPECT_TRUE(full.Find("ROW255", value));
    EXPECT_EQ(value, 255);
}

// The inline compare answers as strcasecmp does in the C locale, over letters, the bytes
// beside them, bytes above 127, prefixes and empty texts.
TEST(KeyIndex, EqualsNoCaseAnswersAsStrcasecmp)
{
    const char* const texts[] = {"",     "a",    "A",     "ab",  "AB",    "aB",      "abc",      "b",
                                 "@",    "`",    "[",     "{",   "Z",     "z",       "\xc3\xa9", "\xc3\x89",
                                 "name", "NAME", "names", "nam", "na me", "Name\x80"};
    for (const char* a : texts)
        for (const char* b : texts)
            EXPECT_EQ(EqualsNoCase(a, b), strcasecmp(a, b) == 0) << a << " / " << b;
}

// Keys of every length across the compare's word sizes and its long-key limit: the index
// answers each look-up as a scan of the list with strcasecmp, for the key in another case,
// one byte changed (to a byte beside a letter, too), shortened, lengthened and unknown.
TEST(KeyIndex, FindAnswersAsAStrcasecmpScanForEveryLength)
{
    std::vector<std::string> keys;
    for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 25, 253, 254, 255, 256, 257, 300})
    {
        std::string key;
        // 7 and 12 share no factor, so the step visits all twelve characters before repeating, and
        // length shifts the start. Length 3 picks places 3, 10 and 5, giving "m[q".
        for (size_t i = 0; i < length; ++i)
            key += "aZ_m@q9Y`x[{"[(i * 7 + length) % 12];
        keys.push_back(key);
    }
    // The pointers are taken only once keys is complete. A push_back that reallocates can move the
    // short strings stored inside their objects and leave earlier c_str() pointers dangling.
    std::vector<const char*> pointers;
    for (const std::string& key : keys)
        pointers.push_back(key.c_str());
    CKeyIndex index;
    ASSERT_TRUE(index.Build(pointers.data(), int32_t(pointers.size())));
    std::vector<std::string> queries = {"", "unknown"};
    for (const std::string& key : keys)
    {
        std::string upper = key, lower = key;
        for (char& c : upper)
            c = char(toupper(c));
        for (char& c : lower)
            c = char(tolower(c));
        queries.insert(queries.end(), {key, upper, lower, key.substr(0, key.size() - 1), key + "a", key + "A"});
        // No key is empty, so size() - 1 cannot wrap. For a one-byte key the three places coincide
        // and the queries merely repeat.
        for (size_t at : {size_t(0), key.size() / 2, key.size() - 1})
            for (char with : {'@', '`', 'b', 'Q'})
            {
                // A changed byte need not cause a miss: the key of length 5 starts with 'q', and
                // 'Q' there still matches it. That is why the expected row comes from the scan
                // below and is not fixed as -1.
                std::string changed = key;
                changed[at] = with;
                queries.push_back(changed);
            }
    }
    for (const std::string& query : queries)
    {
        // The loop stops at the first match, so scan holds the lowest matching row, or -1 like a
        // miss in Find.
        int32_t scan = -1;
        for (size_t row = 0; row < keys.size() && scan < 0; ++row)
            if (strcasecmp(keys[row].c_str(), query.c_str()) == 0) scan = int32_t(row);
        EXPECT_EQ(index.Find(query.c_str()), scan) << query.size() << " " << query;
    }
}
