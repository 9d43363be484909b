// Talent values: computing a talent's values at a learned level with interpolation,
// ranges and charged variants, registration owners, records that share a file's values,
// the compact parameter forms and the description formatter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RosterFixture.h"
#include "characters/Requirements.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "core/data/XmlCache.h"
#include "support/SessionTestSupport.h"

namespace
{
class TalentValuesTest : public RosterTest
{
  protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        sessiontest::WriteCompiled("data/talents/sela.xmlb", R"(<talents>
          <talent name="climb" power="p"><level count="10"/><talentvalues>
            <talentvalue name="tv_climb" level="1" value="10"/>
            <talentvalue name="tv_climb" level="5" value="50"/>
            <talentvalue name="tv_single" level="4" value="40"/>
            <talentvalue name="tv_flat" level="4" value="40" interpolate="false"/>
            <talentvalue name="tv_range" level="1" value="5 10"/>
            <talentvalue name="tv_seven" level="1" value="7"/>
            <talentvalue name="tv_charged" level="1" value="10" value_charged="20"/>
            <talentvalue name="tv_scaled" level="1" value="10" value_charged_scale="3"/>
            <talentvalue level="1" value="3"/>
          </talentvalues></talent>
          <talent name="gate_value"><level><require cat="level" level="%tv_climb"/></level></talent>
          <talent name="gate_level"><level><require cat="level" level="2"/></level></talent>
          <talent name="gate_talent"><level><require cat="talent" item="climb" level="3"/>
            <require cat="trait" item="mind" level="12"/></level></talent>
          <talent name="gate_seen"><level><require cat="level" level="50" degree="see"/></level></talent>
          <talent name="climb_twin" power="p"><talentvalues>
            <talentvalue name="tv_climb" level="1" value="99"/></talentvalues></talent>
        </talents>)");
        ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 9));
        m_pClimb = GetTalentSystem().GetTalentById(GetTalentSystem().FindTalentByName("climb"));
        ASSERT_NE(m_pClimb, nullptr);
    }
    void TearDown() override
    {
        GetTalentSystem().UnloadCategory(9);
        GetTalentValues().ClearCharacter(nullptr);
        RosterTest::TearDown();
    }
    static float Value(const SCharacterRecord* record, const char* name, float charge = 0.0f,
                       float* second = nullptr)
    {
        const uint16_t id = GetTalentValues().FindValueId(name);
        return GetTalentValues().GetValue(record, &id, second, charge);
    }
    const ITalent* m_pClimb = nullptr;
};
} // namespace

TEST_F(TalentValuesTest, LevelsInterpolateRangesAndChargesBlend)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    const struct
    {
        uint8_t m_learned; // 0 not learned
        const char* m_name;
        float m_charge;
        float m_value;
    } cases[] = {
        {3, "tv_climb", 0, 30},     {5, "tv_climb", 0, 50},   {7, "tv_climb", 0, 50},
        {0, "tv_climb", 0, 0},      {2, "tv_single", 0, 20},  {2, "tv_flat", 0, 0},
        {1, "tv_range", 0, 5},      {1, "tv_seven", 0, 7},    {1, "tv_charged", 0.5f, 15},
        {1, "tv_scaled", 0.5f, 20}, {1, "tv_charged", 1, 20},
    };
    for (const auto& c : cases)
    {
        GetTalentValues().ClearCharacter(sela);
        ASSERT_TRUE(
            m_pClimb->LoadValues(c.m_learned ? uint8_t(c.m_learned - 1) : uint8_t(255), sela, nullptr, true));
        EXPECT_FLOAT_EQ(Value(sela, c.m_name, c.m_charge), c.m_value)
            << c.m_name << " at " << int(c.m_learned);
    }
    float second = 0;
    m_pClimb->LoadValues(0, sela, nullptr, true);
    Value(sela, "tv_range", 0, &second);
    EXPECT_FLOAT_EQ(second, 10);
    Value(sela, "tv_seven", 0, &second);
    EXPECT_FLOAT_EQ(second, 7);
    EXPECT_EQ(GetTalentValues().FindValueId(""), 0) << "an entry without a name is skipped";
}

TEST_F(TalentValuesTest, OwnersAndRecordsKeepTheirOwnValues)
{
    CTalentValues& values = GetTalentValues();
    const uint16_t id = values.FindValueId("tv_climb");
    EXPECT_EQ(values.GetValueTalent(id), GetTalentSystem().FindTalentByName("climb"))
        << "the second registration keeps the first owner";
    EXPECT_STREQ(values.GetValueName(id), "tv_climb");

    SCharacterRecord* sela = Record("sela");
    SCharacterRecord* tavi = Record("tavi");
    ASSERT_TRUE(sela && tavi);
    m_pClimb->LoadValues(4, sela, nullptr, true); // level 5: 50
    // Tavi holds sela's talent at level 1: its own entry, sela's stays.
    m_pClimb->LoadValues(0, tavi, nullptr, true);
    EXPECT_FLOAT_EQ(Value(tavi, "tv_climb"), 10);
    EXPECT_FLOAT_EQ(Value(sela, "tv_climb"), 50);
    // A record without entries of its own reads the file character's.
    EXPECT_FLOAT_EQ(Value(Record("odo"), "tv_climb"), 50);
    EXPECT_TRUE(values.ClearCharacter(tavi));
    EXPECT_FALSE(values.ClearCharacter(tavi));

    // The compact forms: a reference resolves for a record (0 without one), a number is itself.
    const uint16_t ref = ParseTalentValueRef("%tv_climb");
    EXPECT_EQ(ref, CTalentValues::kReferenceBit | id);
    EXPECT_FLOAT_EQ(ResolveTalentValueRef(ref, sela, 0), 50);
    EXPECT_FLOAT_EQ(ResolveTalentValueRef(ref, nullptr, 0), 0);
    EXPECT_EQ(ParseTalentValueRef("%nothing_here"), 0);
    EXPECT_EQ(ParseTalentValueRef("7"), 7);
    int32_t second = 0;
    EXPECT_EQ(ResolveTalentValueInt(ParseTalentValueRange("3 9"), nullptr, 0, &second), 3);
    EXPECT_EQ(second, 9);
    // A literal beyond the field takes its nearest bound and never reads as a reference (a
    // fuzzed fight style held "5.55e23").
    EXPECT_EQ(ResolveTalentValueInt(ParseTalentValueRange("5.55e23 -5.55e23"), nullptr, 0, &second), 0x7FFF);
    EXPECT_EQ(second, 0);
    EXPECT_FLOAT_EQ(ResolveTalentValueFloat(ParseTalentValueFloat("2.5"), nullptr, 0), 2.5f);
    EXPECT_FLOAT_EQ(ResolveTalentValueFloat(ParseTalentValueFloat("%tv_climb"), sela, 0), 50);
    EXPECT_FALSE(values.RegisterValue(1, "a_name_of_twenty_chr")) << "20 characters are too many";

    // A named value reads through the cache, which follows registrations.
    ASSERT_TRUE(values.RegisterValue(65535, "m_health"));
    values.CacheNamedValues();
    const uint16_t health = values.FindValueId("m_health");
    values.SetValue(sela, &health, 40.0f, 0);
    EXPECT_FLOAT_EQ(values.GetNamedValue(sela, CTalentValues::kMHealth, nullptr), 40.0f);
    values.UnregisterName("m_health");
    EXPECT_FLOAT_EQ(values.GetNamedValue(sela, CTalentValues::kMHealth, nullptr), 0.0f);
    // A cache asked for again with the names unchanged keeps its ids; a name registered
    // after a fill is found by the next one, and a cache kept since reads it too.
    values.CacheNamedValues();
    EXPECT_FLOAT_EQ(values.GetNamedValue(sela, CTalentValues::kMHealth, nullptr), 0.0f);
    ASSERT_TRUE(values.RegisterValue(65535, "m_health"));
    values.CacheNamedValues();
    values.CacheNamedValues();
    const uint16_t again = values.FindValueId("m_health");
    ASSERT_NE(again, 0);
    values.SetValue(sela, &again, 25.0f, 0);
    EXPECT_FLOAT_EQ(values.GetNamedValue(sela, CTalentValues::kMHealth, nullptr), 25.0f);
    values.UnregisterName("m_health");
    values.CacheNamedValues();
    EXPECT_FLOAT_EQ(values.GetNamedValue(sela, CTalentValues::kMHealth, nullptr), 0.0f);

    // Unloading the talents unregisters their names.
    GetTalentSystem().UnloadCategory(9);
    EXPECT_EQ(values.FindValueId("tv_climb"), 0);
}

TEST_F(TalentValuesTest, TheFormatterColoursReferencesWithinTheDestination)
{
    CTalentValues& values = GetTalentValues();
    SCharacterRecord* record = Record("tavi");
    ASSERT_NE(record, nullptr);
    const struct
    {
        const char* m_name;
        float m_value, m_second, m_charged;
    } stored[] = {{"fv_plain", 12, 12, 0},    {"fv_charged", 12, 12, 18},   {"fv_range", 10, 15, 0},
                  {"fv_up", 1.25f, 1.25f, 0}, {"fv_down", 0.75f, 0.75f, 0}, {"fv_reach", 120, 120, 0},
                  {"fv_tenth", 1.1f, 1.1f, 0}, {"fv_less", 0.9f, 0.9f, 0}};
    for (const auto& s : stored)
    {
        ASSERT_TRUE(values.RegisterValue(65535, s.m_name));
        const uint16_t id = values.FindValueId(s.m_name);
        values.SetValue(record, &id, s.m_value, 0);
        if (s.m_second != s.m_value) values.SetValue(record, &id, s.m_second, 1);
        if (s.m_charged) values.SetValue(record, &id, s.m_charged, 2);
    }
    const char* language = GetXmlCache().GetLanguageString();
    const bool inches = language && (language[0] == 'e' || language[0] == 'E');
    const struct
    {
        const char* m_source;
        const char* m_expected;
    } cases[] = {
        {"Hits %fv_plain times", "Hits ~0312~~ times"},
        {"%fv_charged", "~0312~~ ~37(18)~~"},
        {"%fv_range.", "~0310-15~~."},
        {"%fv_up:S", "~03+25%~~"},
        {"%fv_down:s", "~03-25%~~"},
        {"%fv_tenth:S %fv_less:S", "~03+10%~~ ~03-10%~~"}, // a float's last bit makes no whole point
        {"%fv_reach:R", inches ? "~0310~~" : "~033.0~~"},
        {"%fv_plain<charged>!", "!"},
        {"100% sure", "100% sure"},
        {"%fv_plain:Q", "~0312~~Q"},
        {"%fv_plain:X", "~030-0~~"}, // no menu shows a hero for the record
    };
    for (const auto& c : cases)
    {
        char out[64];
        EXPECT_TRUE(values.FormatValue(c.m_source, out, sizeof(out), record));
        EXPECT_STREQ(out, c.m_expected) << c.m_source;
    }
    // Every write stops at the destination's end, prefix and suffix included.
    for (int32_t size : {1, 2, 4, 9})
    {
        std::vector<char> out(size_t(size), 'x');
        values.FormatValue("%fv_charged", out.data(), size, record);
        EXPECT_EQ(std::string(out.data()), std::string("~0312~~ ~37(18)~~").substr(0, size_t(size - 1)));
    }
    values.ClearCharacter(record);
    for (const auto& s : stored)
        values.UnregisterName(s.m_name);
}

TEST_F(TalentValuesTest, RequirementsReadTalentLevelsAndTalentValues)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    auto gate = [](const char* name, CRequirements& set)
    {
        const ITalent* t = GetTalentSystem().GetTalentById(GetTalentSystem().FindTalentByName(name));
        ASSERT_NE(t, nullptr) << name;
        ASSERT_TRUE(t->LoadRequirements(0, &set)) << name;
    };
    CRequirements value, level, talent, seen;
    gate("gate_value", value);
    gate("gate_level", level);
    gate("gate_talent", talent);
    gate("gate_seen", seen);

    // A "%" level needs what the value is: 50 at climb level 5, 10 at level 1; 0 without a record.
    m_pClimb->LoadValues(4, sela, nullptr, true);
    EXPECT_FALSE(value.Evaluate(sela, 0));
    EXPECT_TRUE(value.Evaluate(nullptr, 0));
    char name[32] = "";
    EXPECT_TRUE(value.GetLevelValueName(name, sizeof(name)));
    EXPECT_STREQ(name, "tv_climb");
    EXPECT_FALSE(level.GetLevelValueName(name, sizeof(name)));

    // Without a record a level need compares with the highest hero level (1 here).
    EXPECT_FALSE(level.Evaluate(nullptr, 0));
    Roster().SetCharacterLevel("sela", 2);
    EXPECT_TRUE(level.Evaluate(nullptr, 0));

    // A talent need counts the held levels; the trait need the attribute.
    const uint16_t climb = GetTalentSystem().FindTalentByName("climb");
    ASSERT_TRUE(sela->m_attributes.HoldsTalent(climb));
    ASSERT_TRUE(sela->m_attributes.SetAttribute(2, 14));
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(climb, 2));
    EXPECT_FALSE(talent.Evaluate(sela, 0));
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(climb, 3));
    EXPECT_TRUE(talent.Evaluate(sela, 0));
    ASSERT_TRUE(sela->m_attributes.SetAttribute(2, 11));
    EXPECT_FALSE(talent.Evaluate(sela, 0)) << "mind 11 of 12";

    // A "see" requirement is skipped above its degree.
    EXPECT_FALSE(seen.Evaluate(sela, 0));
    EXPECT_TRUE(seen.Evaluate(sela, 2));
}

// The parameter words that entity kinds, combat events, weapons and powerups resolve: a
// 16-bit word is a number or, with bit 15, a talent value id in its low 15 bits; a 32-bit
// float word is a float or, with bit 31, the id in bits 16 to 30.
TEST_F(TalentValuesTest, ParameterWordsResolveNumbersAndTalentValues)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    m_pClimb->LoadValues(4, sela, nullptr, true);
    const uint16_t id = GetTalentValues().FindValueId("tv_climb");
    ASSERT_NE(id, 0);
    const uint32_t floatRef = ParseTalentValueFloat("%tv_climb");
    EXPECT_EQ(floatRef, 0x80000000u | uint32_t(id) << 16);
    const uint32_t intRef = ParseTalentValueRange("%tv_climb");
    EXPECT_EQ(intRef, uint32_t(0x8000u | id));
    const struct
    {
        uint32_t m_word;
        bool m_float;
        bool m_record;
        float m_value;
        int32_t m_second;
    } cases[] = {
        {ParseTalentValueRange("3 9"), false, true, 3, 9},  {ParseTalentValueRange("3 9"), false, false, 3, 9},
        {intRef, false, true, 50, 50},                      {intRef, false, false, 0, 0},
        {ParseTalentValueFloat("2.5"), true, false, 2.5f, 0}, {floatRef, true, true, 50, 0},
        {floatRef, true, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        const SCharacterRecord* record = c.m_record ? sela : nullptr;
        if (c.m_float)
        {
            EXPECT_FLOAT_EQ(ResolveTalentValueFloat(c.m_word, record, 0), c.m_value) << std::hex << c.m_word;
            continue;
        }
        int32_t second = -1;
        EXPECT_EQ(ResolveTalentValueInt(c.m_word, record, 0, &second), int32_t(c.m_value)) << std::hex << c.m_word;
        EXPECT_EQ(second, c.m_second) << std::hex << c.m_word;
    }
}
