// A font fixture: a display of a chosen height on the null backend and test fonts compiled
// into the scratch data folder. Glyphs advance 10 pixels (width 8, height 20, baseline
// 16) except: space 5, tab 7, "'" 6, "`" 9, code 12 advances 12, 240/241/191 advance
// 11/12/13, and 127, 140, 153, 156, 160 are empty.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Display.h"
#include "core/data/Strings.h"
#include "game/options/GraphicsOptions.h"
#include "render/ProcGeometry.h"
#include "support/SessionTestSupport.h"
#include "support/TextureFiles.h"
#include "ui/hud/FontMgr.h"

inline std::string TestFontXml(int pointSize)
{
    // The .7 shows how the reader rounds: 18 is written as 18.7 and must come back as 18.
    std::string xml = "<FONT_TABLE height=\"20\" ascender=\"16\" descender=\"4\" pointsize=\"" +
                      std::to_string(pointSize) + ".7\">";
    for (int code = 0; code < 300; ++code)
    {
        // A glyph's place in the list is its character code, so an empty one still needs its
        // element; leaving it out would shift each later code down by one.
        if (code == 127 || code == 140 || code == 153 || code == 156 || code == 160)
        {
            xml += "<glyph/>";
            continue;
        }
        int advance = 10, width = 8;
        if (code == 32) advance = 5, width = 0;
        if (code == 9) advance = 7, width = 0;
        if (code == 39) advance = 6;
        if (code == 96) advance = 9;
        if (code == 12) advance = 12;
        if (code == 240) advance = 11;
        if (code == 241) advance = 12;
        if (code == 191) advance = 13;
        xml += "<glyph s=\"0.25\" t=\"0.5\" s2=\"0.375\" t2=\"0.625\" horizAdvance=\"" +
               std::to_string(advance) + "\" width=\"" + std::to_string(width) +
               "\" height=\"20\" horizOffset=\"1\" baseline=\"16\"/>";
    }
    return xml + "</FONT_TABLE>";
}

class FontFixture : public ::testing::Test
{
  protected:
    // Runs once for each suite derived from the fixture, so files that a test of one suite
    // overwrote are written afresh for the next.
    static void SetUpTestSuite()
    {
        using sessiontest::WriteCompiled;
        // Each file has its own point size, so the size read back tells which one was loaded.
        WriteCompiled("ui/fonts/t_hd.xmlb", TestFontXml(18));
        WriteCompiled("ui/fonts/t_fhd.xmlb", TestFontXml(27));
        WriteCompiled("ui/fonts/t_fre.xmlb", TestFontXml(5));
        WriteCompiled("ui/fonts/fonts_pc_hd.xmlb", R"(<FONTFILES>
            <font data="t_hd" index="medium" texture="t_tex"/>
            <font data="t_hd" index="big" texture="t_tex" extratracking="2"/></FONTFILES>)");
        // The first medium entry names only other languages and must be passed over for the
        // second. The big entry's list has its match in last place and in capitals.
        WriteCompiled("ui/fonts/fonts_pc_fhd.xmlb", R"(<FONTFILES>
            <font data="t_fre" index="medium" language="fre,ger"/>
            <font data="t_fhd" index="medium" texture="t_tex"/>
            <font data="t_fhd" index="big" language="ger,ENG" texture="t_tex"/></FONTFILES>)");
        WriteCompiled("data/strings.xmlb", R"(<strings>
            <string id="42" text="hold"/><string id="1502" text="Health"/>
            <string id="1513" text="Fire damage"/><string id="40" text="u"/></strings>)");
        GetStrings().Load();
        std::filesystem::create_directories(sessiontest::Folder() + "/textures/fonts");
        // The folder must exist before the stream opens. The stream is a temporary, so the file is
        // closed and complete when this statement ends.
        std::ofstream(sessiontest::Folder() + "/textures/fonts/t_tex.igb", std::ios::binary)
            << TextureFileText(256, 128);
    }
    // Brings the display up at the height and loads the fonts.
    void Start(int height)
    {
        CGraphicsOptions& options = GetGraphicsOptions();
        // Saved before the size is changed, so that TearDown can put the options back.
        m_saved = options;
        options.m_iWidth = 1280;
        options.m_iHeight = height;
        options.m_iFullscreen = 0;
        ASSERT_TRUE(GetDisplay().Init());
        // Set as soon as Init succeeds, so TearDown shuts the display down even when loading the
        // fonts fails. A failed ASSERT here leaves only Start, not the test that called it.
        m_bDisplay = true;
        ASSERT_TRUE(GetFontMgr().LoadFonts());
    }
    void TearDown() override
    {
        if (m_bDisplay)
        {
            GetDisplay().Shutdown();
            GetGraphicsOptions() = m_saved;
        }
    }
    // Font pixels to virtual-screen units across and up.
    static float Sx() { return GetDisplay().GetUIScaleToReferenceX(); }
    static float Sy() { return GetDisplay().GetUIScaleToReferenceY(); }

    CGraphicsOptions m_saved;
    bool m_bDisplay = false;
};
