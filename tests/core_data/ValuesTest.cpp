// Tuning values: loading with the unset marker, number fields that hold a literal or a
// name (read as the scan reads them), the index lookups and the highlighting of references.
#include "DataTest.h"

#include <cmath>
#include <cstdio>

#include "core/data/Values.h"
#include "core/data/XmlCache.h"

namespace
{
class ValuesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetXmlCache().ReleaseGroup(4);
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
    float max = -1;
    EXPECT_FLOAT_EQ(m_values.GetByIndex(4, &max), 5.0f); // K3 without max: (5, 5)
    EXPECT_FLOAT_EQ(max, 5.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(5, &max), 10.0f);
    EXPECT_FLOAT_EQ(max, 12.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(0, &max), 0.0f); // not a number: 0
    EXPECT_FLOAT_EQ(max, 3.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(7, &max), 0.0f); // never set
    EXPECT_FLOAT_EQ(max, 0.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(8, &max), 0.0f);
    EXPECT_FLOAT_EQ(max, 0.0f);
    EXPECT_FLOAT_EQ(m_values.GetByIndex(-1, nullptr), 0.0f);

    // A missing file or another root keeps what was read.
    GetXmlCache().ReleaseGroup(4);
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
    EXPECT_EQ(m_values.FindIndex("m_hlth99"), 7);
    EXPECT_EQ(m_values.FindIndex("nope"), 8);
}

TEST_F(ValuesTest, FormatTextMarksReferences)
{
    struct SCase
    {
        const char* m_pszSource;
        int32_t m_iSize;
        const char* m_pszExpected;
    };
    const std::string longName(40, 'a');
    const std::string longSource = "^" + longName;
    const std::string longExpected = "~03" + longName.substr(0, 31) + "~~" + longName.substr(31);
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
        char out[65];
        memset(out, 'z', sizeof(out));
        const int32_t length = m_values.FormatText(c.m_pszSource, out, c.m_iSize);
        EXPECT_STREQ(out, c.m_pszExpected) << c.m_pszSource;
        EXPECT_EQ(length, int32_t(strlen(c.m_pszExpected)));
        EXPECT_EQ(out[c.m_iSize], 'z') << "wrote past the destination";
    }
    char out[4];
    EXPECT_EQ(m_values.FormatText(nullptr, out, 4), 0);
    EXPECT_EQ(m_values.FormatText("x", nullptr, 4), 0);
    EXPECT_EQ(m_values.FormatText("x", out, 0), 0);
}

// Numbers are read directly when plain and by the scan otherwise; either way each text
// gives the very floats the scan of "%f %f" (with a space) or "%f" gives.
TEST_F(ValuesTest, NumberFieldsReadAsTheScanDoes)
{
    auto scanned = [](const char* text, float& max)
    {
        while (*text == ' ' || (*text >= '\t' && *text <= '\r') || static_cast<unsigned char>(*text) == 0xA0)
            ++text;
        float first = 0.0f, second = 0.0f;
        int read;
        if (strchr(text, ' '))
            read = sscanf(text, "%f %f", &first, &second);
        else
        {
            read = sscanf(text, "%f", &first) == 1 ? 2 : 0;
            second = first;
        }
        auto sane = [](float v, bool ok) { return ok && v >= -1e29f && std::isfinite(v) ? v : 0.0f; };
        max = sane(second, read >= 2);
        return sane(first, read >= 1);
    };
    std::vector<std::string> texts = {
        "0", "-0", "7", "0.1", "-0.1", ".5", "-.5", "5.", "-5.", "00012.50", "16777216", "16777217",
        "-16777217", "0.30000001", "3.4028235", "1234567.89", "0.0000000001", "0.00000000001",
        "123456789012345678901234567890", "0.1234567890123456789012", "1e3", "1e", "1.5e-3", "0x10",
        "0x1p3", "1.5abc", "1,5", "1..5", "--1", "-", ".", "-.", "-inf", "-nan", "12\t", "5 6", "5  -6.25",
        "5\t6 7", "5 ", "5 x", "5 6e2", "5 0x1p3", "5 .", "5 +6", "5 -", "1,5 2", "-1e30 4", "4 -1e30",
        "99999999 0.33333334", "-0 -0", "1.17549435 2.5",
    };
    // Short and long decimals of many magnitudes, as data files write them.
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const double value = double(int32_t(seed)) / double(1u << (seed % 31));
        char text[64];
        snprintf(text, sizeof(text), "%.*f", int(seed >> 28) % 12, value);
        texts.push_back(text);
        snprintf(text + strlen(text), 24, " %.*f", int(seed >> 24) % 9, -value / 7.0);
        texts.push_back(text);
    }
    for (const std::string& text : texts)
    {
        float max = -1.0f, expectedMax = -1.0f;
        const float min = m_values.GetByName(text.c_str(), &max);
        const float expected = scanned(text.c_str(), expectedMax);
        EXPECT_EQ(memcmp(&min, &expected, sizeof(min)), 0) << '"' << text << "\": " << min << " against " << expected;
        EXPECT_EQ(memcmp(&max, &expectedMax, sizeof(max)), 0)
            << '"' << text << "\": " << max << " against " << expectedMax;
    }
}
