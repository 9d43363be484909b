// The colour table and the text styles read from small files in a scratch data folder:
// ids out of range, pulses, the hue-saturation-value adjustment, the style lookup, the
// 32-style limit and the colour a styled text shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui_menus/MenuDataFolder.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Compiles small colour and style tables into the shared scratch folder, loads them through the
// menu manager and compares the colours that come back. Each test writes its files first, then
// loads them, then sets the menu time, because a pulsing colour depends on the clock at the moment
// it is read. The manager and its clock are shared by the whole program, so tables and time carry
// over from one test to the next. The folder is registered while globals are initialised, since
// GoogleTest sets up its environments before the first test runs.
CDataFolderEnvironment* g_pData = MenuDataFolder();

// A failed ASSERT leaves only this helper, not the test that called it, so the test would go on
// with whatever file is already there.
void WriteCompiled(const std::string& path, const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    ASSERT_TRUE(g_pData->m_scratch.Write(path, std::string(bytes.begin(), bytes.end()))) << path;
}

// Holds the channels by value, so a result does not depend on what a later GetColor call does with
// its storage.
struct SRGBA
{
    float c[4];
};
SRGBA Color(uint32_t id, float saturation = 1.0f, float value = 1.0f)
{
    const float* p = GetMenuMgr().GetColor(id, saturation, value);
    return {{p[0], p[1], p[2], p[3]}};
}
void ExpectColor(const SRGBA& got, float r, float g, float b, float a, const char* what)
{
    EXPECT_NEAR(got.c[0], r, 1e-4f) << what;
    EXPECT_NEAR(got.c[1], g, 1e-4f) << what;
    EXPECT_NEAR(got.c[2], b, 1e-4f) << what;
    EXPECT_NEAR(got.c[3], a, 1e-4f) << what;
}

// The menu time at which the pulse is 40 % of the way (sin = -1) or all the way (sin = 1).
constexpr float kPulseLow = 0.5f, kPulseHigh = 1.0f / 6.0f;
// Moves the clock by the difference to t, as AdvanceMenuTime takes a step and not a time. A
// negative step is ignored, so the times asked for must rise: 1/6 first, then 0.5.
void SetMenuTime(float t)
{
    CMenuMgr& menus = GetMenuMgr();
    menus.AdvanceMenuTime(t - menus.GetMenuTime());
    // A pending skip swallows the first step and is cleared by it; the difference is then still
    // there and a second step covers it.
    if (std::fabs(menus.GetMenuTime() - t) > 1e-5f) menus.AdvanceMenuTime(t - menus.GetMenuTime());
}
} // namespace

TEST(MenuColorsTest, TheTableKeepsItsIdsPulsesAndAdjustments)
{
    // Ids 99 and -1 lie just outside the table on either side. Id 8 comes twice, so a wrongly
    // accepted platform entry would turn red into green.
    WriteCompiled("data/colors.xmlb", R"(<colors>
        <color id="98" value="0.1 0.2 0.3 1"/>
        <color id="99" value="1 1 1 1"/>
        <color id="-1" value="1 1 1 1"/>
        <color id="5" value="0.8 0.4 0.2 1"/>
        <color id="6" value="0.6 0.2 0.2 1" pulse="0 0 0 1"/>
        <color id="7" value="0.5 0.5 0.5 1"/>
        <color id="8" value="1 0 0 1"/>
        <color id="8" platform="XB" value="0 1 0 1"/>
      </colors>)");
    CMenuMgr& menus = GetMenuMgr();
    menus.LoadColorTable();
    SetMenuTime(kPulseHigh);
    ExpectColor(Color(98), 0.1f, 0.2f, 0.3f, 1.0f, "98 is the last id stored");
    ExpectColor(Color(5), 0.8f, 0.4f, 0.2f, 1.0f, "a value without a pulse does not pulse");
    // An id past the table is the zero colour, whatever the call before left.
    ExpectColor(Color(99), 0.0f, 0.0f, 0.0f, 0.0f, "99 was never stored");
    ExpectColor(Color(0xFFFFFFFFu), 0.0f, 0.0f, 0.0f, 0.0f, "-1 as an id");
    ExpectColor(Color(4), 0.0f, 0.0f, 0.0f, 0.0f, "an id the file never defines");
    ExpectColor(Color(8), 1.0f, 0.0f, 0.0f, 1.0f, "another platform's entry is skipped");

    // An opaque black pulse: all the way at the pulse's top, 40 % at its bottom.
    ExpectColor(Color(6), 0.0f, 0.0f, 0.0f, 1.0f, "pulse top");
    SetMenuTime(kPulseLow);
    // 60 % of the colour remains: 0.6 * 0.6 = 0.36 and 0.2 * 0.6 = 0.12, with black adding
    // nothing.
    ExpectColor(Color(6), 0.36f, 0.12f, 0.12f, 1.0f, "pulse bottom");

    // Saturation 0 gives the grey of the brightest channel; a grey stays grey.
    ExpectColor(Color(5, 0.0f, 1.0f), 0.8f, 0.8f, 0.8f, 1.0f, "no saturation");
    // A grey has saturation 0, and 0 times 3 is still 0, so no hue can appear.
    ExpectColor(Color(7, 3.0f, 1.0f), 0.5f, 0.5f, 0.5f, 1.0f, "a grey under any saturation");
    ExpectColor(Color(5, 1.0f, 0.5f), 0.4f, 0.2f, 0.1f, 1.0f, "half the value");
    // The brightest channel would be 0.8 * 2 = 1.6 and is cut to 1; the others keep their ratio to
    // it. Cutting each channel alone would give 1, 0.8, 0.4 and shift the hue.
    ExpectColor(Color(5, 1.0f, 2.0f), 1.0f, 0.5f, 0.25f, 1.0f, "the value is capped at 1");
    float none[4] = {0.3f, 0.6f, 0.9f, 0.5f};
    menus.AdjustColorHSV(none, 1.0f, 1.0f);
    // Compared exactly, not within a tolerance: a trip through hue and back could alter the last
    // bits.
    EXPECT_EQ(none[1], 0.6f) << "factors of 1 change nothing";
    // Passes by returning: a null colour must be ignored, not written to.
    menus.AdjustColorHSV(nullptr, 0.5f, 0.5f);
}

TEST(MenuColorsTest, StylesAreFoundByNameFallBackToTheDefaultAndGiveTheirColours)
{
    WriteCompiled("data/colors.xmlb", R"(<colors>
        <color id="1" value="0 0 0 1"/>
        <color id="2" value="1 1 1 1"/>
        <color id="3" value="1 0 0 1"/>
        <color id="4" value="0.2 0.2 0.2 0.5"/>
      </colors>)");
    // The first "chosen" has a font and no colour, the second a colour and no font, so the checks
    // can tell a replaced entry from a merged one.
    std::string styles = R"(<styles>
        <style name="plain" color_nofocus="1" color_focus="2" color_highlight="3" color_disabled="4"
               focus_time="0.25"/>
        <style name="chosen" default="true" font="BIG" allow_focus="false"/>
        <style name="chosen" default="true" allow_focus="false" color_nofocus="2"/>
        <style name="instant" color_nofocus="1" color_focus="2" color_highlight="3" color_disabled="4"/>)";
    // With plain, chosen and instant stored, filler0 to filler28 are the 4th to 32nd styles and
    // the last eleven find no room.
    for (int i = 0; i < 40; ++i)
        styles += "<style name=\"filler" + std::to_string(i) + "\"/>";
    styles += "</styles>";
    WriteCompiled("data/styles.xmlb", styles);
    CMenuMgr& menus = GetMenuMgr();
    menus.LoadColorTable();
    menus.LoadTextStyles();
    // A repeated name fills the entry it has; the 33rd distinct style and later are ignored.
    EXPECT_EQ(menus.GetTextStyleCount(), 32);
    const handle_str<0> chosenName("chosen");
    const CMenuTextStyle* chosen = menus.GetTextStyle(&chosenName);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->noFocusColor, 2) << "the later element filled it";
    EXPECT_EQ(chosen->font, 0) << "and it names no font";
    const handle_str<0> filler28("filler28"), filler29("filler29"), unknown("no such style");
    // An unknown name yields the default style, so only a different pointer proves that filler28
    // has an entry of its own.
    EXPECT_NE(menus.GetTextStyle(&filler28), menus.GetTextStyle(&unknown)) << "the 32nd style is kept";
    EXPECT_EQ(menus.GetTextStyle(&filler29), chosen) << "the 33rd is not";
    EXPECT_EQ(menus.GetTextStyle(&unknown), chosen) << "an unknown name gives the default style";
    EXPECT_EQ(menus.GetTextStyle(nullptr), chosen);

    const handle_str<0> plainName("plain"), instantName("instant");
    const CMenuTextStyle* plain = menus.GetTextStyle(&plainName);
    const CMenuTextStyle* instant = menus.GetTextStyle(&instantName);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(instant, nullptr);
    EXPECT_TRUE(plain->flags & CMenuTextStyle::kAllowFocus);
    EXPECT_FALSE(chosen->flags & CMenuTextStyle::kAllowFocus);
    // The pulse is at 40 % here: white towards red gives 1 - 0.4 = 0.6 in green and blue, hence
    // the 0.6 in the cases.
    SetMenuTime(kPulseLow);
    struct SCase
    {
        const char* what;
        const CMenuTextStyle* style;
        // Seconds of focus, not a fraction: with a focus time of 0.25, 0.1 gives 0.1 / 0.25 = 0.4.
        float blend;
        bool enabled;
        const float* overrideColour;
        float expected[4];
    };
    // The expected 0.72 lies 40 % of the way from 0.6 to 0.9, one and a half times this blue.
    const float blue[4] = {0.0f, 0.0f, 0.6f, 1.0f};
    const SCase cases[] = {
        {"unfocused", plain, 0.0f, true, nullptr, {0, 0, 0, 1}},
        {"0.1 of 0.25 s is 40 % of the way, no pulse", plain, 0.1f, true, nullptr, {0.4f, 0.4f, 0.4f, 1}},
        {"fully focused pulses towards the highlight", plain, 0.25f, true, nullptr, {1, 0.6f, 0.6f, 1}},
        {"past the focus time the same", plain, 3.0f, true, nullptr, {1, 0.6f, 0.6f, 1}},
        {"a disabled item never pulses", plain, 0.25f, false, nullptr, {0.2f, 0.2f, 0.2f, 0.5f}},
        {"disabled wins over an override", plain, 0.25f, false, blue, {0.2f, 0.2f, 0.2f, 0.5f}},
        {"an override pulses towards its brighter self", plain, 0.25f, true, blue, {0, 0, 0.72f, 1}},
        {"focus time 0 switches at once", instant, 0.01f, true, nullptr, {1, 0.6f, 0.6f, 1}},
        {"focus time 0, no focus", instant, 0.0f, true, nullptr, {0, 0, 0, 1}},
    };
    for (const SCase& c : cases)
    {
        // -1 is no channel value, so a channel left unwritten fails its comparison.
        float out[4] = {-1, -1, -1, -1};
        ComputeStyleColor(c.style, c.blend, out, c.enabled, nullptr, c.overrideColour);
        ExpectColor({{out[0], out[1], out[2], out[3]}}, c.expected[0], c.expected[1], c.expected[2],
                    c.expected[3], c.what);
    }
    // The item's alpha scales the result.
    const float half = 0.5f;
    float out[4] = {};
    // Colour 1 has alpha 1, so an item alpha of 0.5 leaves 1 * 0.5.
    ComputeStyleColor(plain, 0.0f, out, true, &half, nullptr);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
}
