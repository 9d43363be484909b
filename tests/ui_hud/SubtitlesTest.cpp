// Subtitle lists: which item is active at a time, the single timed line, the text storage
// of each list, speaker names, and the drawing (switched off, wrapped and placed).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "FontFixture.h"
#include "core/Clock.h"
#include "game/options/Options.h"
#include "render/Scene.h"
#include "ui/hud/Subtitles.h"
#include "ui/hud/TextLayer.h"

namespace
{
class SubtitlesTest : public FontFixture
{
  protected:
    void SetUp() override
    {
        Start(720);
        // Stepped reads follow the set time alone, not the real timer of a busy host.
        GetClock().SetFixedRate(120.0f);
        GetClock().SetTime(100.0f, false);
        GetOptions().SetSwitch(COptions::kSubtitles, true);
    }
    void TearDown() override
    {
        m_layer.Clear();
        GetClock().ClearFixedRate();
        FontFixture::TearDown();
    }
    static void At(float seconds) { GetClock().SetTime(seconds, false); }
    // The strings queued on line 0 of the layer.
    int32_t Drawn() { return m_layer.GetLine(0)->GetStringCount(); }

    CTextLayer m_layer;
};

TEST_F(SubtitlesTest, TheLaterOfOverlappingItemsIsActiveAndLifeZeroNeverShows)
{
    sessiontest::WriteCompiled("subtitles/t_overlap.xmlb", R"(<SubTitles>
        <item text="first" time="0" life="3"/>
        <item time="1" life="9"/>
        <item text="second" time="2" life="2"/>
        <item text="never" time="5" life="0"/>
        <item text="untimed"/></SubTitles>)");
    CSubtitleList list;
    LoadSubtitleFile(list, "subtitles/t_overlap.xmlb", -1);
    ASSERT_EQ(list.GetCount(), 4) << "an item without text is skipped";
    EXPECT_NEAR(list.GetStartTime(), 100.0f, 1e-3f);
    const struct
    {
        float t;
        int32_t active;
    } cases[] = {{0.0f, 0}, {1.9f, 0}, {2.0f, 1}, {3.5f, 1}, {4.0f, -1}, {5.0f, -1}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(list.FindActive(c.t), c.active) << c.t;
    EXPECT_FLOAT_EQ(list.GetItem(3)->time, 0.0f) << "absent time and life read as 0";

    At(95.0f);
    EXPECT_FLOAT_EQ(GetSubtitleTime(list), 0.0f) << "a start in the future";
    At(102.5f);
    EXPECT_NEAR(GetSubtitleTime(list), 2.5f, 1e-3f);

    CSubtitleList missing;
    LoadSubtitleFile(missing, "subtitles/t_missing.xmlb", -1);
    EXPECT_EQ(missing.GetCount(), 0);
    EXPECT_NEAR(missing.GetStartTime(), 102.5f, 1e-3f);
}

TEST_F(SubtitlesTest, ASingleLineOfNegativeLifeStaysItsLengthOverFiveSeconds)
{
    CSubtitleList list;
    ShowSubtitleLine(list, "twenty-three characters", -1.0f);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_FLOAT_EQ(list.GetItem(0)->life, 4.0f);
    for (const auto& [t, drawn] : {std::pair{103.9f, 1}, std::pair{104.1f, 0}})
    {
        At(t);
        m_layer.Clear();
        DrawSubtitles(list, &m_layer, -1.0f);
        EXPECT_EQ(Drawn(), drawn) << t;
    }
}

TEST_F(SubtitlesTest, EachListKeepsItsOwnTextStorage)
{
    CSubtitleList hud, movie;
    LoadSubtitleFile(hud, "", -1);
    ShowSubtitleLine(hud, "hud line", 5.0f);
    sessiontest::WriteCompiled("subtitles/t_movie.xmlb", R"(<SubTitles>
        <item text="movie one" time="0" life="1"/><item text="movie two" time="1" life="1"/></SubTitles>)");
    LoadSubtitleFile(movie, "subtitles/t_movie.xmlb", -1);
    // Clearing the HUD's list and filling it again leaves the other list's texts as they were.
    ClearSubtitles(hud);
    ShowSubtitleLine(hud, "a much longer line that would overwrite what followed it", 5.0f);
    EXPECT_STREQ(movie.GetText(0), "movie one");
    EXPECT_STREQ(movie.GetText(1), "movie two");
    ClearSubtitles(hud);
    EXPECT_EQ(hud.GetUsedBytes(), 1);

    // A full storage gives the empty string; the total text of a file stops at 2048 bytes.
    std::string xml = "<SubTitles>";
    const std::string text(600, 'x');
    for (int i = 0; i < 5; ++i)
        xml += "<item text=\"" + text + "\" time=\"" + std::to_string(i) + "\" life=\"1\"/>";
    xml += "</SubTitles>";
    sessiontest::WriteCompiled("subtitles/t_full.xmlb", xml);
    LoadSubtitleFile(movie, "subtitles/t_full.xmlb", -1);
    EXPECT_EQ(movie.GetCount(), 3) << "the fourth text would pass 2048 bytes";
    EXPECT_EQ(std::strlen(movie.GetText(2)), 600u);
    CSubtitleList small;
    ShowSubtitleLine(small, std::string(2100, 'y').c_str(), 1.0f);
    EXPECT_STREQ(small.GetText(0), "") << "a text larger than the storage";
}

TEST(SubtitleSpeakers, NamesGetAColonAndBlankUnlessOneFollows)
{
    // Names outside the character table are written as they are.
    const struct
    {
        const char* in;
        int32_t size;
        const char* out;
    } cases[] = {
        {"%nobody%Hello", 64, "nobody: Hello"},
        {"%nobody%: Hello", 64, "nobody: Hello"},
        {"%nobody% :x", 64, "nobody :x"},
        {"%nobody% - :x", 64, "nobody:  - :x"},
        {"%nobody%", 64, "nobody: "},
        {"no token", 64, "no token"},
        {"%open", 64, "open: "},
        {"%nobody%Hello", 6, "nobod"},
    };
    for (const auto& c : cases)
    {
        char text[64];
        std::strcpy(text, c.in);
        ExpandSpeakerNames(text, c.size);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST_F(SubtitlesTest, SwitchedOffNothingDrawsWhileTimeRunsAndLongLinesGrowUpward)
{
    CSubtitleList list;
    ShowSubtitleLine(list, "short", 10.0f);
    GetOptions().SetSwitch(COptions::kSubtitles, false);
    At(101.0f);
    DrawSubtitles(list, &m_layer, -1.0f);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_NEAR(GetSubtitleTime(list), 1.0f, 1e-3f);
    GetOptions().SetSwitch(COptions::kSubtitles, true);
    DrawSubtitles(list, &m_layer, -1.0f);
    ASSERT_EQ(Drawn(), 1);
    const SProcTextEntry* shortLine = m_layer.GetLine(0)->GetString(0);
    ASSERT_NE(shortLine, nullptr);
    const int32_t shortY = shortLine->y;

    // 200 glyphs of 10 pixels pass the 450-unit wrap width: two lines, so the box's bottom
    // moves up by one line and the last line stays above the title-safe edge.
    m_layer.Clear();
    ShowSubtitleLine(list, std::string(100, 'a').append(" ").append(100, 'b').c_str(), 10.0f);
    DrawSubtitles(list, &m_layer, -1.0f);
    ASSERT_EQ(Drawn(), 1);
    const SProcTextEntry* longLine = m_layer.GetLine(0)->GetString(0);
    ASSERT_NE(longLine, nullptr);
    EXPECT_GT(longLine->y, shortY);
    EXPECT_NE(std::strchr(longLine->text, '\n'), nullptr) << "wrapped";
}
} // namespace
