// Fuzz target of the font tables and font files: an even first byte makes the input the
// font table (both the "hd" and "fhd" one) of a data folder, an odd one makes it the font
// file a fixed table names. The fonts load or are refused; every glyph a text measures
// stays inside its font. Never a crash.
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzDataFolder.h"
#include "core/Report.h"
#include "ui/hud/FontMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
void Quiet(const char*) {}

const std::vector<char>& FixedTable()
{
    static const std::vector<char> table = []
    {
        const char* text = R"(<FONTFILES><font index="medium" data="fuzz"/>
            <font index="big" data="fuzz"/></FONTFILES>)";
        std::vector<char> bytes;
        std::string error;
        if (!xmlbc::CompileXml(text, std::strlen(text), bytes, error)) std::abort();
        return bytes;
    }();
    return table;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    core::SetErrorSink(Quiet);
    const bool table = (data[0] & 1u) == 0;
    const uint8_t* body = data + 1;
    const std::vector<char>& fixed = FixedTable();
    for (const char* name : {"ui/fonts/fonts_pc_hd.xmlb", "ui/fonts/fonts_pc_fhd.xmlb"})
        if (table)
            fuzzdata::Write(name, body, size - 1);
        else
            fuzzdata::Write(name, reinterpret_cast<const uint8_t*>(fixed.data()), fixed.size());
    if (!table) fuzzdata::Write("ui/fonts/fuzz.xmlb", body, size - 1);
    auto fonts = std::make_unique<CFontMgr>();
    fonts->LoadFonts();
    char text[] = "Ab $[3] \\n wrapped text";
    for (int32_t font = 0; font < CFontMgr::kFonts; ++font)
    {
        fonts->MeasureText(text, 1.0f, font);
        fonts->LayoutText(100.0f, text, font, true, 1.0f);
    }
    return 0;
}
