// The font manager: the table chosen by the display height, language lists, the glyph
// fix-ups, the texel offsets, the markup's tokens, expansion and measuring, and wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Report.h"

#include "input/Input.h"
#include "input/InputTables.h"
#include "ui_hud/FontFixture.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class FontLoad : public FontFixture
{
};

TEST_F(FontLoad, A720DisplayReadsTheHdTable)
{
    Start(720);
    CFontMgr& fonts = GetFontMgr();
    EXPECT_STREQ(fonts.GetTableName(), "ui/fonts/fonts_pc_hd.xmlb");
    EXPECT_EQ(fonts.GetFontCount(), 2);
    EXPECT_EQ(fonts.GetPointSize(0), 18); // 18.7 rounded down
    EXPECT_EQ(fonts.GetHeight(0), 20);
    EXPECT_EQ(fonts.GetAscender(0), 16);
    EXPECT_EQ(fonts.GetDescender(0), 4);
    EXPECT_EQ(fonts.GetExtraTracking(1), 2);
    EXPECT_STREQ(fonts.GetTextureName(0), "textures/fonts/t_tex.png");
    EXPECT_NE(fonts.GetTexture(0), 0u);
    EXPECT_FLOAT_EQ(fonts.GetHalfTexelU(0), 0.5f / 256.0f);
    EXPECT_FLOAT_EQ(fonts.GetHalfTexelV(0), 0.5f / 128.0f);
    const SFontGlyph* glyphs = fonts.GetFont(0);
    EXPECT_FLOAT_EQ(glyphs['A'].s, 0.25f - 0.5f / 256.0f);
    EXPECT_FLOAT_EQ(glyphs['A'].t2, 0.625f - 0.5f / 128.0f);
    // Empty glyphs borrow their look-alikes; 160 is always the space; undefined glyphs
    // are empty with their far corner at 1.
    EXPECT_EQ(glyphs[140].horizAdvance, 11);
    EXPECT_EQ(glyphs[156].horizAdvance, 12);
    EXPECT_EQ(glyphs[153].horizAdvance, 13);
    EXPECT_EQ(glyphs[160].horizAdvance, 5);
    EXPECT_EQ(glyphs[400].width, 0);
    EXPECT_FLOAT_EQ(glyphs[400].s2, 1.0f - 0.5f / 256.0f);
}

// Typed text (the text entry's escape): the button glyphs and the bytes font 0 has no
// glyph for become 0xC7; a space and a tab, which advance without a width, stay.
TEST_F(FontLoad, TypedTextMarksTheBytesFontZeroCannotShowAndKeepsSpaces)
{
    Start(720);
    const char source[] = {'a', ' ', '\t', char(127), char(0xC2), char(0xA2), 'b', 0};
    const char expected[] = {'a', ' ', '\t', char(0xC7), char(0xC2), char(0xC7), 'b', 0};
    char out[32];
    EXPECT_EQ(GetMenuMgr().EscapeMenuText(source, out, int32_t(sizeof(out)), 100), 7);
    EXPECT_STREQ(out, expected);
}

TEST_F(FontLoad, A721DisplayReadsTheFhdTableAndSkipsOtherLanguages)
{
    Start(721);
    CFontMgr& fonts = GetFontMgr();
    EXPECT_STREQ(fonts.GetTableName(), "ui/fonts/fonts_pc_fhd.xmlb");
    // The French and German entry is passed over; the list naming this language is used.
    EXPECT_STREQ(fonts.GetFontFile(0), "t_fhd");
    EXPECT_EQ(fonts.GetPointSize(0), 27);
    EXPECT_STREQ(fonts.GetFontFile(1), "t_fhd");
    EXPECT_EQ(fonts.GetFontCount(), 2);
}

std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.push_back(message);
}

TEST_F(FontLoad, AMissingOrDamagedFontFileIsReportedAndLeavesTheFontEmpty)
{
    sessiontest::WriteCompiled("ui/fonts/t_bad.xmlb", "<NOT_A_FONT height=\"9\"/>");
    sessiontest::WriteCompiled("ui/fonts/fonts_pc_hd.xmlb", R"(<FONTFILES>
        <font data="t_none" index="medium"/><font data="t_bad" index="big"/>
        <font data="t_hd" index="medium"/><font data="t_hd" index="small"/></FONTFILES>)");
    core::SetErrorSink(Collect);
    Start(720);
    core::SetErrorSink(nullptr);
    CFontMgr& fonts = GetFontMgr();
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_NE(g_reports[0].find("t_none"), std::string::npos);
    EXPECT_NE(g_reports[1].find("t_bad"), std::string::npos);
    // The later medium entry loads; the big font stays without glyphs; "small" ends the table.
    EXPECT_EQ(fonts.GetFontCount(), 1);
    EXPECT_EQ(fonts.GetPointSize(0), 18);
    EXPECT_EQ(fonts.GetHeight(1), 0);
    EXPECT_EQ(fonts.GetFont(1)['A'].horizAdvance, 0);
    EXPECT_EQ(fonts.MeasureText("abc", 1.0f, 1), 0.0f);
}

class Markup : public FontFixture
{
  protected:
    void SetUp() override
    {
        Start(720);
        BuildActionNameMap(); // the input system's action names, as its start-up builds them
    }
};

TEST_F(Markup, TokensExpandAndMeasure)
{
    CFontMgr& fonts = GetFontMgr();
    const int32_t attack = GetInput().GetActionId("ATTACK");
    ASSERT_NE(attack, 0);
    const uint32_t glyph = fonts.GetActionGlyph(-1, attack);
    ASSERT_NE(glyph, 0u);
    const std::string actionToken = "$[" + std::to_string(glyph) + "]";
    struct
    {
        const char* text;
        std::string expanded;
        float width; // font pixels
    } cases[] = {
        {"$HP", "Health", 60},
        {"$Q", "\"", 10},
        {"$42", "hold", 40},
        {"$ATTACK", actionToken, glyph < 512 ? 10.0f : 0.0f},
        {"|$HP", "|$HP", 30},
        {"${DMG_FIRE}x", "Fire damagex", 115},
        {"$DMG_FIRE[12]", "$[12]", 12},
        {"$[12]", "$[12]", 12},
        {"~5word~~", "~5word~~", 40},
        {"~ab", "~ab", 20},
        {"#012x", "#012x", 22},
        {"ab#", "ab#", 30},
        {"ab#1", "ab#1", 40},
        {"$[1005]", "$[1005]", 0},
        {"a\tb", "a\tb", 27},
        {"`", "`", 6},
        {"a\\nbcd", "a\nbcd", 60},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        char expanded[128];
        fonts.ExpandTokens(c.text, expanded, sizeof(expanded));
        EXPECT_EQ(std::string(expanded), c.expanded);
        EXPECT_NEAR(fonts.MeasureText(c.text, 1.0f, 0) / Sx(), c.width, 1e-3f);
    }
    // The token codes and kinds.
    struct
    {
        const char* text;
        uint16_t code;
        int32_t kind, last;
    } tokens[] = {
        {"$DMG_FIRE[12]", 12, CFontMgr::kTokenGlyph, 12},
        {"$[12]", 12, CFontMgr::kTokenGlyph, 4},
        {"${DMG_FIRE}x", 1513, CFontMgr::kTokenWord, 10},
        {"$Q", 65535, CFontMgr::kTokenWord, 1},
        {"$$", 0, CFontMgr::kTokenWord, 1},
        {"$[1005]", 1005, CFontMgr::kTokenGlyph, 6},
    };
    for (const auto& t : tokens)
    {
        SCOPED_TRACE(t.text);
        int32_t at = 0, kind = -1, action = -1;
        EXPECT_EQ(fonts.ParseIconToken(t.text, at, int32_t(strlen(t.text)), &kind, &action), t.code);
        EXPECT_EQ(kind, t.kind);
        EXPECT_EQ(at, t.last);
    }
    // The destination is always ended, also when the word does not fit.
    char tiny[4];
    fonts.ExpandTokens("$HP", tiny, sizeof(tiny));
    EXPECT_STREQ(tiny, "Hea");
    EXPECT_EQ(fonts.MeasureText(nullptr, 1.0f, 0), 0.0f);
}

TEST_F(Markup, LayoutBreaksAtTheLastSpaceStopsOnAWideCharacterAndEndsWithoutAnEmptyLine)
{
    CFontMgr& fonts = GetFontMgr();
    const float line = std::ceil(18.0f) * Sy();
    char words[] = "abc def";
    EXPECT_NEAR(fonts.LayoutText(50.0f * Sx(), words, 0, true, 1.0f), 2.0f * line, 1e-3f);
    EXPECT_STREQ(words, "abc\ndef");
    char wide[] = "abc";
    EXPECT_NEAR(fonts.LayoutText(5.0f * Sx(), wide, 0, true, 1.0f), line, 1e-3f);
    EXPECT_STREQ(wide, "abc");
    char ended[] = "abc\n";
    EXPECT_NEAR(fonts.LayoutText(0.0f, ended, 0, true, 1.0f), line, 1e-3f);
    char blank[] = "abc\n\ndef";
    EXPECT_NEAR(fonts.LayoutText(0.0f, blank, 0, true, 1.0f), (2.0f + GetTextScale()) * line, 1e-3f);
    // Without wrapping the line still ends before the character that does not fit.
    char unwrapped[] = "abc def";
    EXPECT_NEAR(fonts.LayoutText(50.0f * Sx(), unwrapped, 0, false, 1.0f), 2.0f * line, 1e-3f);
    EXPECT_STREQ(unwrapped, "abc def");
    EXPECT_EQ(fonts.LayoutText(0.0f, nullptr, 0, true, 1.0f), 0.0f);
}
} // namespace
