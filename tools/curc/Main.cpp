// curc: makes a cursor file from a text picture.
//
//   curc NAME.cur.txt NAME.cur
//
// The text: "size W H", "hotspot X Y", "colour C RRGGBBAA" for each one-character colour,
// then "pixels" and one line a row of colour characters (a short row or a missing one is
// transparent). "#" starts a comment line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "curc/CursorFile.h"

namespace
{
// Returns the exit status 1, so that a caller can report and leave in one statement. A line of 0
// marks an error not tied to one line of the text, such as a file that cannot be opened.
int Fail(const std::string& file, int line, const std::string& what)
{
    std::fprintf(stderr, "curc: %s:%d: %s\n", file.c_str(), line, what.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: curc NAME.cur.txt NAME.cur\n");
        return 2;
    }
    const std::string inPath = argv[1];
    std::ifstream in(inPath);
    if (!in) return Fail(inPath, 0, "cannot be opened");
    int32_t width = 0, height = 0, hotX = 0, hotY = 0;
    std::map<char, uint32_t> colours;
    std::vector<std::string> rows;
    bool pixels = false;
    std::string text;
    int line = 0;
    while (std::getline(in, text))
    {
        ++line;
        // Text with CR LF line ends keeps the CR after getline; left in, it would count as one
        // more pixel and make a full row too long.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Once "pixels" is seen, each line is a row, even a blank one or one starting with "#", so
        // "#" can serve as a colour character.
        if (pixels)
        {
            rows.push_back(text);
            continue;
        }
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        std::string key;
        words >> key;
        if (key == "size")
        {
            if (!(words >> width >> height) || width < 1 || height < 1 || width > 256 || height > 256)
                return Fail(inPath, line, "size needs a width and a height of 1 to 256");
        }
        else if (key == "hotspot")
        {
            if (!(words >> hotX >> hotY)) return Fail(inPath, line, "hotspot needs x and y");
        }
        else if (key == "colour")
        {
            // Reading by words means a space can never be defined as a colour, so a space in a
            // pixel row is an error. The digit test comes before strtoul, which would also take a
            // sign or a "0x" prefix.
            std::string c, rgba;
            if (!(words >> c >> rgba) || c.size() != 1 || rgba.size() != 8 ||
                rgba.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Fail(inPath, line, "colour needs one character and RRGGBBAA");
            const uint32_t v = uint32_t(std::strtoul(rgba.c_str(), nullptr, 16));
            // FF800040 gives 0x40 << 24 | 0x00FF8000 = 0x40FF8000. A repeated character takes its
            // last colour.
            colours[c[0]] = (v & 0xFFu) << 24 | v >> 8; // to 0xAARRGGBB
        }
        else if (key == "pixels")
            pixels = true;
        else
            return Fail(inPath, line, "unknown line \"" + key + "\"");
    }
    // These checks wait for the end of the text, so "hotspot" may come before "size".
    if (width == 0) return Fail(inPath, line, "no size");
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return Fail(inPath, line, "the hot spot lies outside the picture");
    if (int32_t(rows.size()) > height) return Fail(inPath, line, "more rows than the height");
    // Zero is fully transparent, which fills whatever short or missing rows leave out.
    std::vector<uint32_t> image(size_t(width * height), 0);
    for (size_t y = 0; y < rows.size(); ++y)
    {
        if (int32_t(rows[y].size()) > width)
            return Fail(inPath, 0, "pixel row " + std::to_string(y + 1) + " is longer than the width");
        for (size_t x = 0; x < rows[y].size(); ++x)
        {
            auto c = colours.find(rows[y][x]);
            if (c == colours.end())
                return Fail(inPath, 0,
                            "pixel row " + std::to_string(y + 1) + " uses an unknown colour '" + rows[y][x] +
                                "'");
            image[y * size_t(width) + x] = c->second;
        }
    }
    const std::vector<uint8_t> bytes = curc::WriteCursorFile(width, height, hotX, hotY, image);
    const std::string outPath = argv[2];
    const std::string temp = outPath + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return Fail(outPath, 0, "cannot be written");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and because
    // buffered data may fail only then. The rename runs last, so a failed write never reaches the
    // output name.
    if (std::fclose(out) != 0 || !written || std::rename(temp.c_str(), outPath.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return Fail(outPath, 0, "cannot be written");
    }
    return 0;
}
