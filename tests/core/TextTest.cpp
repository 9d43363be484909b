// Bounded copying and formatting, the scratch ring, path helpers, name tables, CRC-32.
#include "core/Text.h"

#include "core/Report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks the text helpers, including what they do with null pointers, sizes of zero and results
// that do not fit. Helpers that report misuse send it to the error sink, which the fixture points
// at CollectMessage, so a test can compare the exact messages in g_messages. The list is shared by
// the fixture's tests and emptied before each one.
std::vector<std::string> g_messages;
// Stores a copy of the text, so the list stays valid whatever happens to the reporter's buffer.
void CollectMessage(const char* message)
{
    g_messages.emplace_back(message);
}

// Collects what the error sink receives during one test.
class TextTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_messages.clear();
        core::SetErrorSink(&CollectMessage);
    }
    // Takes the sink out again, so reports made after the test no longer reach g_messages.
    void TearDown() override { core::SetErrorSink(nullptr); }
};

TEST_F(TextTest, FormatToStringBufferBoundsAndErrors)
{
    char buffer[8];
    EXPECT_EQ(FormatToStringBuffer(buffer, sizeof(buffer), "%d-%s", 42, "ab"), 5);
    EXPECT_STREQ(buffer, "42-ab");
    // Eight characters need nine bytes with the terminator. A cut result returns -1 but sends no
    // message, unlike the bad arguments below.
    EXPECT_EQ(FormatToStringBuffer(buffer, sizeof(buffer), "%s", "12345678"), -1);
    EXPECT_STREQ(buffer, "1234567"); // cut, still terminated
    EXPECT_EQ(FormatToStringBuffer(buffer, sizeof(buffer), "%s", "1234567"), 7);
    EXPECT_TRUE(g_messages.empty());

    // Five bytes include the terminator; the text must survive all the refused calls that follow.
    std::memcpy(buffer, "keep", 5);
    EXPECT_EQ(FormatToStringBuffer(nullptr, 8, "x"), -1);
    EXPECT_EQ(FormatToStringBuffer(buffer, 0, "x"), -1);
    EXPECT_EQ(FormatToStringBuffer(buffer, -4, "x"), -1);
    const char* noFormat = nullptr;
    EXPECT_EQ(FormatToStringBuffer(buffer, 8, noFormat, 0), -1);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(g_messages, (std::vector<std::string>{"FormatToStringBuffer(): buffer is 0!\n",
                                                    "FormatToStringBuffer(): bufferSize is <=0!\n",
                                                    "FormatToStringBuffer(): bufferSize is <=0!\n",
                                                    "FormatToStringBuffer(): format is 0!\n"}));
}

TEST_F(TextTest, FormatStringIsBoundedByTheArray)
{
    char small[4];
    // The size comes from the array type: four bytes keep three characters and the terminator.
    EXPECT_EQ(FormatString(small, "%s", "abcdef"), -1);
    EXPECT_STREQ(small, "abc");
    char big[16];
    EXPECT_EQ(FormatString(big, "%03d", 7), 3);
    EXPECT_STREQ(big, "007");
}

TEST_F(TextTest, ScratchRingWrapsAfterFour)
{
    const char* first = FormatToTempBuffer("one %d", 1);
    const char* p2 = FormatToTempBuffer("two");
    const char* p3 = FormatToTempBuffer("three");
    const char* p4 = FormatToTempBuffer("four");
    EXPECT_STREQ(first, "one 1");
    EXPECT_TRUE(first != p2 && first != p3 && first != p4);
    // The fifth call reuses the first buffer, so a returned text lasts through three further calls
    // and is overwritten by the fourth.
    const char* fifth = FormatToTempBuffer("five");
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "five");
    EXPECT_STREQ(p4, "four");
}

TEST_F(TextTest, StrcpySafeCutsAndReports)
{
    char dest[4] = "zz";
    strcpy_Safe(dest, "abcdef", sizeof(dest));
    EXPECT_STREQ(dest, "abc");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "strcpy_Safe(): Dest buffer (4 bytes) too small to hold \"abcdef\"!\n");

    g_messages.clear();
    strcpy_Safe(dest, "abc", sizeof(dest)); // exactly size - 1: fits, no message
    EXPECT_STREQ(dest, "abc");
    EXPECT_TRUE(g_messages.empty());

    // Each refused call reports its own reason and leaves the destination as it was.
    strcpy_Safe(dest, nullptr, 4);
    strcpy_Safe(nullptr, "a", 4);
    strcpy_Safe(dest, "x", 0);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(g_messages,
              (std::vector<std::string>{"strcpy_Safe(): psSrc == NULL!\n", "strcpy_Safe(): psDest == NULL!\n",
                                        "strcpy_Safe(): iDestSize == 0!\n"}));
}

TEST_F(TextTest, SafeStrNCopyAlwaysTerminates)
{
    char dest[5];
    // Filling with x makes a missing terminator show up.
    std::memset(dest, 'x', sizeof(dest));
    SafeStrNCopy(dest, "abcdefg", 5);
    EXPECT_STREQ(dest, "abcd");
    // The space after a short text is zeroed as well: the c and d left from the call before must
    // be gone.
    SafeStrNCopy(dest, "ab", 5);
    EXPECT_EQ(std::memcmp(dest, "ab\0\0\0", 5), 0);
}

TEST_F(TextTest, CaseHelpers)
{
    char text[] = "Mixed_Case9";
    StrLower(text);
    EXPECT_STREQ(text, "mixed_case9");
    StrUpper(text);
    EXPECT_STREQ(text, "MIXED_CASE9");

    struct SCase
    {
        const char* m_pA;
        const char* m_pB;
        int32_t m_iN;
        int32_t m_iResult;
    };
    // The sign is the reverse of strcmp: 1 when the first text sorts before the second, -1 when
    // after. "[" before "A" shows that letters are compared in lower case, since '[' is 91, 'A' 65
    // and 'a' 97. A count beyond the texts stops at their end, and a count of 0 compares equal.
    const SCase cases[] = {
        {"Hello", "hELLO", 5, 0},   {"abc", "abd", 3, 1},  {"abd", "abc", 3, -1},
        {"abcX", "abcY", 3, 0},     {"abc", "abc", 10, 0}, {"ab", "abc", 10, 1},
        {"abc", "ab", 10, -1},      {"[", "A", 1, 1}, // '[' > 'A', < 'a'
        {"anything", "else", 0, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(StrNCmpNoCase(c.m_pA, c.m_pB, c.m_iN), c.m_iResult) << c.m_pA << " / " << c.m_pB;
}

TEST_F(TextTest, PathHelpers)
{
    struct SCase
    {
        const char* m_pPath;
        const char* m_pStripped;
        const char* m_pFileName;
    };
    // Both slash kinds separate folders. Only the last dot of the file name starts an extension,
    // so the dot in "maps.old" or "dir.x" is left alone.
    const SCase cases[] = {
        {"a/b.c", "a/b", "b.c"},
        {"data\\maps.old\\level", "data\\maps.old\\level", "level"},
        {"dir.x/file", "dir.x/file", "file"},
        {"archive.tar.gz", "archive.tar", "archive.tar.gz"},
        {"noext", "noext", "noext"},
        {"mixed\\a/b\\c.txt", "mixed\\a/b\\c", "c.txt"},
        {"", "", ""},
    };
    for (const SCase& c : cases)
    {
        EXPECT_STREQ(StripExtension(c.m_pPath), c.m_pStripped) << c.m_pPath;
        EXPECT_STREQ(GetFileNamePart(c.m_pPath), c.m_pFileName) << c.m_pPath;
    }
    // Null stays null here, whereas StripExtension turns it into an empty text.
    EXPECT_EQ(GetFileNamePart(nullptr), nullptr);
    EXPECT_STREQ(StripExtension(nullptr), "");

    // The stripped path is cut to 255 characters, so this 304-character path comes back without
    // reaching its dot.
    const std::string longPath = std::string(300, 'p') + ".ext";
    EXPECT_EQ(std::string(StripExtension(longPath.c_str())), std::string(255, 'p'));
}

TEST_F(TextTest, EncodeSpacesBothWays)
{
    char out[16];
    EncodeSpaces("a b  c", out, sizeof(out), true);
    EXPECT_STREQ(out, "a}b}}c");
    EncodeSpaces("a}b}}c", out, sizeof(out), false);
    EXPECT_STREQ(out, "a b  c");
    // A capacity of 4 leaves room for "one" and the terminator, so the output ends before the
    // encoded space.
    EncodeSpaces("one two", out, 4, true);
    EXPECT_STREQ(out, "one");
}

TEST_F(TextTest, NameValueTables)
{
    // The entry with the empty name ends the table, which hides both its own value 9 and "After".
    // Walk and Run share 3, and looking up by value returns the first of them.
    const SNameValue table[] = {{"Idle", 0}, {"Walk", 3}, {"Run", 3}, {"", 9}, {"After", 7}};
    int32_t value = -1;
    EXPECT_TRUE(LookupValueByName(table, "wALK", value));
    EXPECT_EQ(value, 3);
    // Reset so that the check below can show that failed lookups leave the value alone.
    value = -1;
    EXPECT_FALSE(LookupValueByName(table, "After", value)); // past the empty-name end
    EXPECT_FALSE(LookupValueByName(nullptr, "Idle", value));
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(LookupNameByValue(table, 3), "Walk");
    EXPECT_EQ(LookupNameByValue(table, 9), nullptr);
    EXPECT_EQ(LookupNameByValue(nullptr, 0), nullptr);
}

TEST_F(TextTest, Crc32RawOmitsFinalInversion)
{
    // 0xCBF43926 is the standard CRC-32 of these nine digits; the raw form is its complement.
    EXPECT_EQ(Crc32Raw("123456789", 9), ~0xCBF43926u);
    // Empty or null input gives 0 rather than the complement of a standard result.
    EXPECT_EQ(Crc32Raw("", 0), 0u);
    EXPECT_EQ(Crc32Raw(nullptr, 4), 0u);
    EXPECT_EQ(Crc32Raw("a", 1), ~0xE8B7BE43u);
}

// Texts that compare alike ignoring case hash alike, at every length around the eight-byte
// steps; texts that differ elsewhere spread over the low bits that tables use.
TEST(CaseFoldedHash, AgreesWithCaseInsensitiveEquality)
{
    for (const std::string& text :
         {std::string(""), std::string("a"), std::string("Data/X"), std::string("data/abc"),
          std::string("4:data/values.XMLB"), std::string("12:MAPS/demo_zone.navb"), std::string(17, 'Q'),
          std::string("\xC0\xE9z\x01~_[")})
    {
        // Only ASCII letters are switched, so bytes such as 0xC0 and 0xE9 and the signs next to
        // the letter ranges stay the same in both copies.
        std::string lower = text, upper = text;
        for (size_t i = 0; i < text.size(); ++i)
        {
            lower[i] = char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
            upper[i] = char(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i]);
        }
        EXPECT_EQ(CaseFoldedHash(lower.data(), lower.size()), CaseFoldedHash(upper.data(), upper.size()))
            << text;
        // Only the bytes counted are hashed.
        const std::string longer = text + "tail";
        EXPECT_EQ(CaseFoldedHash(longer.data(), text.size()), CaseFoldedHash(text.data(), text.size())) << text;
    }
    std::vector<int> used(1024, 0);
    for (int i = 0; i < 512; ++i)
    {
        const std::string name = "4:data/item" + std::to_string(i) + ".xmlb";
        // The low ten bits pick one of 1024 slots, as a table of that size would.
        ++used[CaseFoldedHash(name.data(), name.size()) & 1023];
    }
    int crowded = 0;
    for (int count : used)
        crowded += count > 3 ? 1 : 0;
    EXPECT_LE(crowded, 8) << "similar names spread over a table's slots";
}
} // namespace
