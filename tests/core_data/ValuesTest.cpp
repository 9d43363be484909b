// Tuning values: loading with the unset marker, number fields that hold a literal or a
// name, the index lookups and the highlighting of references.
#include "DataTest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/Values.h"
#include "core/data/XmlCache.h"

namespace
{
class ValuesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The cache is shared by the process, so a file held from an earlier test has to go before
        // this test's file is written and loaded.
        GetXmlCache().ReleaseGroup(4);
        // Each element is a case of its own: no max, a name in lower case, a min that is not a
        // number, a name the table does not know, and no name at all. The last two must not
        // disturb the others.
        datatest::WriteCompiled("data/values.xmlb", R"(<values>
            <value name="K3" min="5"/>
            <value name="k10" min="10" max="12"/>
            <value name="DMGS2" min="abc" max="3"/>
            <value name="unknown" min="1"/>
            <value min="1"/>
          </values>)");
        m_values.Load();
    }
    void TearDown() override { GetXmlCache().ReleaseGroup(4); }
    CValues m_values;
};
} // namespace

TEST_F(ValuesTest, LoadSetsNamedPairs)
{
    // Starts at -1, which no lookup here returns, so a call that fails to write the maximum shows
    // up.
    float max = -1;
    EXPECT_FLOAT_EQ(m_values.GetByIndex(4, &max), 5.0f); // K3 without max: (5, 5)
    EXPECT_FLOAT_EQ(max, 5.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(5, &max), 10.0f);
    EXPECT_FLOAT_EQ(max, 12.0f);
    // The two numbers are read apart from each other: "abc" gives 0 for the minimum while the
    // maximum of 3 stays.
    EXPECT_FLOAT_EQ(m_values.GetByIndex(0, &max), 0.0f); // not a number: 0
    EXPECT_FLOAT_EQ(max, 3.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(7, &max), 0.0f); // never set
    EXPECT_FLOAT_EQ(max, 0.0f);
    // Index 8 is one past the last name and reads as the pair (0, 0).
    EXPECT_FLOAT_EQ(m_values.GetByIndex(8, &max), 0.0f);
    EXPECT_FLOAT_EQ(max, 0.0f);
    // A negative index gives 0 too, and the caller may pass null when it does not want the
    // maximum.
    EXPECT_FLOAT_EQ(m_values.GetByIndex(-1, nullptr), 0.0f);

    // A missing file or another root keeps what was read.
    GetXmlCache().ReleaseGroup(4);
    // The root is wrong but holds a K3 with 9, so the 5 read at the end proves that neither this
    // load nor the one without a file changed the value.
    datatest::WriteCompiled("data/values.xmlb", "<other><value name='K3' min='9'/></other>");
    m_values.Load();
    GetXmlCache().ReleaseGroup(4);
    datatest::RemoveFile("data/values.xmlb");
    m_values.Load();
    EXPECT_FLOAT_EQ(m_values.GetByIndex(4, nullptr), 5.0f);
}

TEST_F(ValuesTest, NumberFieldsHoldLiteralsOrNames)
{
    struct SCase
    {
        const char* m_pszText;
        float m_fMin;
        float m_fMax;
    };
    // A field that starts as a number is read as one, otherwise the whole text must be a name. So
    // "+3" is no number here, although a scan would take the sign, and "K10 " is no name because
    // of its trailing space. Leading blanks are skipped, 0xA0 among them. In "1 x" the first
    // number stands and the second becomes 0, and -1e31 lies below the lowest accepted value.
    const SCase cases[] = {
        {"K10", 10, 12},       {"k3", 5, 5},    {"  0.5 2", 0.5f, 2}, {"-3", -3, -3},
        {"+3", 0, 0},          {"K10 ", 0, 0},  {"\xA0\xA0K3", 5, 5}, {"", 0, 0},
        {".25", 0.25f, 0.25f}, {"-1e31", 0, 0}, {"1 x", 1, 0},        {"-", 0, 0},
    };
    for (const SCase& c : cases)
    {
        float max = -1;
        EXPECT_FLOAT_EQ(m_values.GetByName(c.m_pszText, &max), c.m_fMin) << '"' << c.m_pszText << '"';
        EXPECT_FLOAT_EQ(max, c.m_fMax) << '"' << c.m_pszText << '"';
    }
    float max = -1;
    EXPECT_FLOAT_EQ(m_values.GetByName(nullptr, &max), 0.0f);
    EXPECT_FLOAT_EQ(max, 0.0f);
    // The names are compared without case.
    EXPECT_EQ(m_values.FindIndex("m_hlth99"), 7);
    // An unknown name gives 8, the index that GetByIndex reads as (0, 0).
    EXPECT_EQ(m_values.FindIndex("nope"), 8);
}

// Number fields read bit for bit as the scan with "%f" (and "%f %f" where a space follows)
// reads them, whether the short path for plain decimals takes them or not.
TEST_F(ValuesTest, NumberFieldsReadAsTheScanReadsThem)
{
    const auto scan = [](const char* text, float& second)
    {
        // A number not read, below -1e29 or not finite becomes 0. NaN fails the comparison as
        // well. There is no upper limit except that the value must be finite.
        const auto sane = [](float v, bool read)
        { return read && v >= -1e29f && std::isfinite(v) ? v : 0.0f; };
        float first = 0.0f;
        second = 0.0f;
        int read;
        // Only a real space asks for two numbers. "1\t2" holds none, so 1 is both minimum and
        // maximum, while "1 \t 2" gives 1 and 2.
        if (strchr(text, ' '))
            read = sscanf(text, "%f %f", &first, &second);
        else
        {
            // A single number counts as two reads, so that the same value passes both checks
            // below.
            read = sscanf(text, "%f", &first) == 1 ? 2 : 0;
            second = first;
        }
        second = sane(second, read >= 2);
        return sane(first, read >= 1);
    };
    // The fixed texts lie around the limits of a short decimal path: 16777217 is 2^24 + 1 and has
    // no exact float, 99999999 rounds to 100000000, and others have many decimals, exponents,
    // hexadecimal digits, a second point or trailing letters.
    std::vector<std::string> cases = {"0",
                                      "-0",
                                      "1",
                                      "-1",
                                      "0.5",
                                      ".5",
                                      "-.5",
                                      "5.",
                                      "0.1",
                                      "0.3",
                                      "16777216",
                                      "16777217",
                                      "1234567",
                                      "12345678",
                                      "0.0000000001",
                                      "0.00000000001",
                                      "3.4028235",
                                      "1e3",
                                      "1E-2",
                                      "0x10",
                                      "1x",
                                      "-inf",
                                      "-nan",
                                      ".",
                                      "-.",
                                      "1..2",
                                      "2.5.1",
                                      "00012",
                                      "-00.0100",
                                      "1e",
                                      "7.0f",
                                      "1.5abc",
                                      "1 2",
                                      "1  2",
                                      "1\t2",
                                      "1 \t 2",
                                      "0.25 -0.75",
                                      "1 2 3",
                                      "1 2e1",
                                      "1 x",
                                      "1 ",
                                      "1,2 3",
                                      "1abc 2",
                                      "2 .",
                                      "3 -",
                                      "1e3 4",
                                      "99999999 1",
                                      "1 99999999",
                                      "4 0x2",
                                      "5\n6",
                                      "6\t7 8"};
    // A fixed seed gives the same 3000 texts in every run, so a failure can be repeated.
    uint64_t seed = 99;
    for (int32_t i = 0; i < 3000; ++i)
    {
        std::string text;
        // Even rounds make one number, odd rounds two with a space between them.
        for (int32_t part = 0; part < 1 + int32_t(i % 2); ++part)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const int32_t length = 1 + int32_t((seed >> 33) % 11);
            // Runs from -1 to length, and both ends mean no point. With a length of 3, the value 0
            // gives ".ddd", 2 gives "dd.d", and -1 or 3 gives "ddd". A generated number therefore
            // never ends in a point; "5." in the fixed list covers that.
            const int32_t point = int32_t((seed >> 40) % uint64_t(length + 2)) - 1;
            if (part) text += ' ';
            if ((seed >> 60) & 1) text += '-';
            for (int32_t d = 0; d < length; ++d)
            {
                if (d == point) text += '.';
                text += char('0' + (seed >> (d * 3 % 50)) % 10);
            }
        }
        cases.push_back(text);
    }
    for (const std::string& text : cases)
    {
        float max = -1, wantMax = -1;
        const float got = m_values.GetByName(text.c_str(), &max), want = scan(text.c_str(), wantMax);
        // The bytes are compared because == takes -0 and 0 as equal, and EXPECT_FLOAT_EQ would
        // also let the last bits differ.
        EXPECT_EQ(memcmp(&got, &want, sizeof(got)), 0) << '"' << text << "\": " << got << " against " << want;
        EXPECT_EQ(memcmp(&max, &wantMax, sizeof(max)), 0)
            << '"' << text << "\": " << max << " against " << wantMax;
    }
}

TEST_F(ValuesTest, NumbersReadBitForBitAsTheScanfFormsReadThem)
{
    // The reference: "%f %f" when the text holds a space, else "%f" taken twice; a value
    // not read, out of range or not finite is 0.
    const auto reference = [](const char* text, float& max)
    {
        // Leading blanks go before the search for a space. Otherwise "  5" would count as the form
        // with two numbers and lose its maximum, where it should give 5 for both.
        while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
               *text == '\f' || static_cast<unsigned char>(*text) == 0xA0)
            ++text;
        float first = 0.0f, second = 0.0f;
        int read;
        // When the text runs out before a number, sscanf returns EOF, which is negative and so
        // fails both checks like a count of 0.
        if (std::strchr(text, ' '))
            read = std::sscanf(text, "%f %f", &first, &second);
        else
        {
            read = std::sscanf(text, "%f", &first) == 1 ? 2 : 0;
            second = first;
        }
        const auto sane = [](float v, bool ok) { return ok && v >= -1e29f && std::isfinite(v) ? v : 0.0f; };
        max = sane(second, read >= 2);
        return sane(first, read >= 1);
    };
    // Many texts break off inside a number: after an exponent letter or its sign, after "0x", or
    // within "inf" and "nan". With a second number behind them they also show whether the scan
    // goes on. -1e29 is still accepted and -1.1e29 is not; 3.4028235e38 is the largest float,
    // while 3.4028236e38 overflows and becomes 0. The literal holding \xa0 is split because the 2
    // would otherwise join the escape.
    const char* const cases[] = {"1",
                                 "1.",
                                 ".5",
                                 "-.5",
                                 "-0",
                                 "1e3",
                                 "1e",
                                 "1e+",
                                 "1E5x",
                                 "-",
                                 "-.",
                                 ".",
                                 "1.5.5",
                                 "1,5",
                                 "3 4",
                                 "3  4",
                                 "3\t4",
                                 "3 \t4",
                                 "1 x",
                                 "1 ",
                                 "1 2 3",
                                 "1e40",
                                 "-1e40",
                                 "1e-50",
                                 "1e-40",
                                 "00012",
                                 "-nan",
                                 "-inf",
                                 "-infin",
                                 "5 .",
                                 "5 -",
                                 "5 1e",
                                 "5 -infin",
                                 "0.1",
                                 "16777217",
                                 "-0 -0",
                                 "2 nan",
                                 ".e1",
                                 "1 \v2",
                                 "1 \xa0"
                                 "2",
                                 "4 - 5",
                                 "-1e29",
                                 "-1.1e29",
                                 "3.4028235e38",
                                 "3.4028236e38",
                                 "0x10",
                                 "0x",
                                 "-0x",
                                 "5 -0x",
                                 "0x1p3",
                                 "7 -0x1.8p1",
                                 "-0X1 2",
                                 "12345678901234567890",
                                 "9e99999999999",
                                 "0.000000000000000000000000000000000000000000001",
                                 "1e 5",
                                 "1e+ 5",
                                 "1.e 5",
                                 "0.5e 2",
                                 "1e5e 3",
                                 "1ee 3",
                                 "1e+- 3",
                                 "-infi 3",
                                 "-info 3",
                                 "-infinity5 3",
                                 "-nan(12) 3",
                                 "5 1e 3",
                                 "- 5"};
    for (const char* text : cases)
    {
        // The two maxima start at different values, so a GetByName that leaves its own unwritten
        // cannot match by chance.
        float expectedMax = 0.0f, max = -1.0f;
        const float expected = reference(text, expectedMax);
        const float got = m_values.GetByName(text, &max);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
            << '"' << text << "\" " << got << " " << expected;
        EXPECT_EQ(std::memcmp(&max, &expectedMax, sizeof(float)), 0) << '"' << text << "\" " << max;
    }
}

TEST_F(ValuesTest, FormatTextMarksReferences)
{
    struct SCase
    {
        const char* m_pszSource;
        int32_t m_iSize;
        const char* m_pszExpected;
    };
    // These strings are declared before the cases, which keep only pointers into them.
    const std::string longName(40, 'a');
    const std::string longSource = "^" + longName;
    // A marked reference holds at most 31 characters. Of the 40, 31 stand between the marks and
    // the other 9 follow as plain text.
    const std::string longExpected = "~03" + longName.substr(0, 31) + "~~" + longName.substr(31);
    // A caret opens a mark with "~03" and "~~" closes it after the letters, digits and points; the
    // reference itself is kept, not replaced by its value. Repeated carets open one mark, and a
    // caret with nothing to mark, or with only a point, is dropped. A size of 10 holds the nine
    // characters of "Deals ~03" and the terminator, so the text ends there without a closing mark.
    const SCase cases[] = {
        {"Deals ^25 damage, ^K2.5x", 64, "Deals ~0325~~ damage, ~03K2.5x~~"},
        {"ends in ^", 64, "ends in "},
        {"^^a and ^.b and ^. c", 64, "~03a~~ and ~03.b~~ and . c"},
        {"Deals ^25", 10, "Deals ~03"},
        {"plain", 1, ""},
        {longSource.c_str(), 64, longExpected.c_str()},
    };
    for (const SCase& c : cases)
    {
        // One byte more than the largest size used, so the byte behind the destination can be
        // checked in each case.
        char out[65];
        memset(out, 'z', sizeof(out));
        const int32_t length = m_values.FormatText(c.m_pszSource, out, c.m_iSize);
        EXPECT_STREQ(out, c.m_pszExpected) << c.m_pszSource;
        // The returned length leaves out the terminator and, for a text that was cut, counts what
        // was written.
        EXPECT_EQ(length, int32_t(strlen(c.m_pszExpected)));
        EXPECT_EQ(out[c.m_iSize], 'z') << "wrote past the destination";
    }
    char out[4];
    // A null source, a null destination and a size of 0 each give a length of 0.
    EXPECT_EQ(m_values.FormatText(nullptr, out, 4), 0);
    EXPECT_EQ(m_values.FormatText("x", nullptr, 4), 0);
    EXPECT_EQ(m_values.FormatText("x", out, 0), 0);
}
