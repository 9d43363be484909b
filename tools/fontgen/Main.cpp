// fontgen: draws the demo's own bitmap font, a 5 x 7 pixel design scaled to a cell size,
// and writes its texture (PNG, white glyphs on clear alpha) and the matching "FONT_TABLE"
// glyph table together.
//
//   fontgen CELL POINTSIZE OUT.png OUT.xml
//
// Glyphs 0-255 are the byte codes, then a few direct codes above 255. Letters, digits and
// the common marks have their own shapes (lower case shares the capitals' shapes, one
// pixel row shorter, its top stroke kept); controller button glyphs (162 up) are rings with
// the button number inside as bits; other codes are framed boxes showing their code as bits.
// Control codes other than the tab, and 140, 153, 156 and 160, are left empty (the game
// fills them).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kGlyphs = 264;
constexpr int kColumns = 16;
constexpr int kFirstButton = 162;
constexpr int kButtons = 16;

// Rows of five bits (bit 4 the left column), top to bottom.
struct SShape
{
    char code;
    unsigned char rows[7];
};
const SShape kShapes[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},  {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},  {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},  {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},  {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},  {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},  {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},  {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},  {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},  {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},  {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},  {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},  {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},  {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},  {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},  {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},  {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},  {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},  {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},  {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},  {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},  {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {'"', {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},  {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},  {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},  {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},  {'$', {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}},
    {'~', {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00}},  {'|', {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},  {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'[', {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}},  {']', {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},  {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},  {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
};

const unsigned char* ShapeOf(int code)
{
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    for (const SShape& shape : kShapes)
        if (shape.code == code) return shape.rows;
    return nullptr;
}

bool IsEmpty(int code)
{
    return (code < 32 && code != 9) || code == 140 || code == 153 || code == 156 || code == 160 ||
           code == 127;
}

// The glyph's 5 x 7 design.
void Design(int code, unsigned char (&rows)[7])
{
    memset(rows, 0, sizeof(rows));
    if (code == ' ' || code == 9 || IsEmpty(code)) return;
    if (const unsigned char* shape = ShapeOf(code))
    {
        memcpy(rows, shape, sizeof(rows));
        if (code >= 'a' && code <= 'z')
        {
            // Lower case: the capital one row shorter, standing on the baseline. The row left
            // out is the first that repeats the one above it (a straight stroke), else the
            // next to last, so that the top and bottom strokes stay and the letter reads.
            int drop = 5;
            for (int r = 1; r <= 5; ++r)
                if (shape[r] == shape[r - 1])
                {
                    drop = r;
                    break;
                }
            rows[0] = 0;
            for (int r = 0, out = 1; r < 7; ++r)
                if (r != drop) rows[out++] = shape[r];
        }
        return;
    }
    if (code >= kFirstButton && code < kFirstButton + kButtons)
    {
        const int n = code - kFirstButton;
        const unsigned char ring[7] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
        memcpy(rows, ring, sizeof(rows));
        rows[2] |= (n & 1 ? 0x04 : 0) | (n & 2 ? 0x02 : 0);
        rows[4] |= (n & 4 ? 0x08 : 0) | (n & 8 ? 0x04 : 0);
        return;
    }
    // A framed box with the code's bits inside (three rows of three).
    rows[0] = rows[6] = 0x1F;
    for (int r = 1; r < 6; ++r)
        rows[r] = 0x11;
    for (int bit = 0; bit < 9; ++bit)
        if (code & (1 << bit))
            rows[1 + (bit / 3) * 2 > 5 ? 5 : 1 + (bit / 3) * 2] |= uint8_t(0x08 >> (bit % 3));
}

bool WritePng(const char* path, int width, int height, const std::vector<unsigned char>& rgba)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: fontgen CELL POINTSIZE OUT.png OUT.xml\n");
        return 2;
    }
    const int cell = atoi(argv[1]);
    const int pointSize = atoi(argv[2]);
    if (cell < 8 || cell > 128 || pointSize < 1 || pointSize > cell)
    {
        fprintf(stderr, "fontgen: CELL must be 8-128 and POINTSIZE 1-CELL\n");
        return 2;
    }
    const int px = cell / 8; // one design pixel in texels
    const int rows = (kGlyphs + kColumns - 1) / kColumns;
    int width = 1, height = 1;
    while (width < kColumns * cell)
        width *= 2;
    while (height < rows * cell)
        height *= 2;
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4, 0);
    const int ascender = px * 8 - px; // the design's top row sits one pixel below the cell top
    const int descender = cell - ascender;

    std::string table;
    char line[512];
    snprintf(line, sizeof(line),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!-- Written by fontgen %d %d: glyphs 0-%d of the demo font, cell %d texels, on a "
             "%d x %d texture. -->\n"
             "<FONT_TABLE height=\"%d\" ascender=\"%d\" descender=\"%d\" pointsize=\"%d\">\n",
             cell, pointSize, kGlyphs - 1, cell, width, height, cell, ascender, descender, pointSize);
    table += line;
    for (int code = 0; code < kGlyphs; ++code)
    {
        unsigned char design[7];
        Design(code, design);
        const int cx = (code % kColumns) * cell, cy = (code / kColumns) * cell;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (design[r] & (0x10 >> c))
                    for (int y = 0; y < px; ++y)
                        for (int x = 0; x < px; ++x)
                        {
                            const size_t at = (size_t(cy + px + r * px + y) * size_t(width) +
                                               size_t(cx + px / 2 + c * px + x)) *
                                              4;
                            rgba[at] = rgba[at + 1] = rgba[at + 2] = rgba[at + 3] = 255;
                        }
        int glyphWidth = 6 * px, advance = 6 * px + px / 2;
        if (code == ' ') glyphWidth = 0, advance = 4 * px;
        if (code == 9) glyphWidth = 0, advance = 8 * px;
        if (IsEmpty(code)) glyphWidth = 0, advance = 0;
        if (glyphWidth == 0 && advance == 0)
        {
            table += "  <glyph/>\n";
            continue;
        }
        // The font manager takes half a texel off s and t, and the text generator one more
        // texel off v (v = 1 at the texture's top row): written half a texel right of and
        // above the cell's edges, a glyph's box lands on texel edges, so that a glyph drawn
        // at whole pixels samples the centres of its texels and its strokes stay sharp.
        const double s = (cx + 0.5) / width, t = (cy - 0.5) / height;
        const double s2 = (cx + glyphWidth + 0.5) / width, t2 = (cy + cell - 0.5) / height;
        snprintf(line, sizeof(line),
                 "  <glyph s=\"%.6f\" t=\"%.6f\" s2=\"%.6f\" t2=\"%.6f\" horizAdvance=\"%d\" width=\"%d\" "
                 "height=\"%d\" horizOffset=\"0\" baseline=\"%d\"/>\n",
                 s, t, s2, t2, advance, glyphWidth, cell, ascender);
        table += line;
    }
    table += "</FONT_TABLE>\n";
    if (!WritePng(argv[3], width, height, rgba))
    {
        fprintf(stderr, "fontgen: cannot write %s\n", argv[3]);
        return 1;
    }
    FILE* out = fopen(argv[4], "wb");
    if (!out || fwrite(table.data(), 1, table.size(), out) != table.size() || fclose(out) != 0)
    {
        fprintf(stderr, "fontgen: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
