// hudsheets: draws the demo's four HUD texture sheets and writes the layout table of
// their rectangles in the same run, so the two never disagree.
//
//   hudsheets OUT_DIR LAYOUT.xml
//
// Writes OUT_DIR/hud_PC.png, hud_pc_n.png, hud_pc_s.png and hud_pc_g.png (256 x 256, the
// same cells on each, tinted per sheet) and the layout XML: a "coords" element holding
// the first 10 "coord" rectangles and a second "coords" element inside it holding the
// other 95, 105 in all. Cell 0 and the hero frame's ring cells are solid white (bars,
// rings, letterbox and tints take their colour from the vertex); the others are framed
// boxes with their index shown as bits.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 256;
constexpr int kCell = 16;
constexpr int kColumns = kSize / kCell;
constexpr int kCoords = 105;
constexpr int kFirstBlock = 10;

struct SSheet
{
    const char* file;
    unsigned char tint[3];
};
const SSheet kSheets[4] = {{"hud_PC.png", {255, 255, 255}},
                           {"hud_pc_n.png", {200, 220, 255}},
                           {"hud_pc_s.png", {255, 240, 200}},
                           {"hud_pc_g.png", {210, 255, 210}}};

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(kSize);
    image.height = png_uint_32(kSize);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

void Put(std::vector<unsigned char>& rgba, int x, int y, const unsigned char (&tint)[3], unsigned char alpha)
{
    unsigned char* p = &rgba[size_t((y * kSize + x) * 4)];
    p[0] = tint[0], p[1] = tint[1], p[2] = tint[2], p[3] = alpha;
}

// The cells the hero frame's rings are drawn with (the health, energy and special-meter
// arcs and the stat ticks): solid, so that a ring's filled part reads as a bar in its colour.
bool IsSolidCell(int index)
{
    return index == 0 || index == 93 || index == 94 || index == 96 || index == 101;
}

void DrawCell(std::vector<unsigned char>& rgba, int index, const unsigned char (&tint)[3])
{
    const int left = (index % kColumns) * kCell, top = (index / kColumns) * kCell;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            bool on = IsSolidCell(index);
            if (!on)
            {
                const bool frame = x == 1 || y == 1 || x == kCell - 2 || y == kCell - 2;
                const int bit = (y - 4) / 3 * 3 + (x - 4) / 3;
                const bool inner = x >= 4 && x < 13 && y >= 4 && y < 13 && (x - 4) % 3 < 2 && (y - 4) % 3 < 2;
                on = frame || (inner && bit < 7 && (index >> bit) & 1);
            }
            Put(rgba, left + x, top + y, tint, on ? 255 : 0);
        }
}

// One "coord" line of cell i, in the sheet's pixels.
std::string CoordLine(int i, const char* indent)
{
    const int left = (i % kColumns) * kCell, top = (i / kColumns) * kCell;
    char line[160];
    snprintf(line, sizeof(line), "%s<coord left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\"/>\n", indent,
             left, top, left + kCell, top + kCell);
    return line;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: hudsheets OUT_DIR LAYOUT.xml\n");
        return 2;
    }
    for (const SSheet& sheet : kSheets)
    {
        std::vector<unsigned char> rgba(size_t(kSize * kSize * 4), 0);
        for (int i = 0; i < kCoords; ++i)
            DrawCell(rgba, i, sheet.tint);
        const std::string path = std::string(argv[1]) + "/" + sheet.file;
        if (!WritePng(path, rgba))
        {
            fprintf(stderr, "hudsheets: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::string xml = "<!-- The HUD layout: written by tools/hudsheets with the four sheets it names. -->\n";
    char open[96];
    snprintf(open, sizeof(open), "<coords width=\"%d\" height=\"%d\">\n", kSize, kSize);
    xml += open;
    for (int i = 0; i < kFirstBlock; ++i)
        xml += CoordLine(i, "  ");
    snprintf(open, sizeof(open), "  <coords width=\"%d\" height=\"%d\">\n", kSize, kSize);
    xml += open;
    for (int i = kFirstBlock; i < kCoords; ++i)
        xml += CoordLine(i, "    ");
    xml += "  </coords>\n</coords>\n";
    FILE* out = fopen(argv[2], "wb");
    if (!out || fwrite(xml.data(), 1, xml.size(), out) != xml.size() || fclose(out) != 0)
    {
        fprintf(stderr, "hudsheets: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
