// zamc: "zamc DESCRIPTION OUT" writes an automap file from a description of lines
// "origin TX TY" (in tiles of 240 units), "vertex X Y ALPHA" (world units, alpha 0..255,
// numbered from 0 in order) and "strip TX TY I0 I1 ..." (the triangle strip of tile
// (TX, TY), 0..40, through those vertices); '#' starts a comment. What the game's reader
// would refuse is refused here. "zamc check FILE" reads a file and prints what it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/hud/AutomapGenerator.h"

namespace
{
bool ReadFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    uint8_t block[4096];
    size_t got;
    // fread returns 0 both at end of file and on failure, so ferror decides afterwards which it
    // was. On a read error, out keeps the bytes read so far.
    while ((got = fread(block, 1, sizeof(block), f)) > 0)
        out.insert(out.end(), block, block + got);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Stores the low 16 bits, low byte first. Negative values keep their two's complement form: -2
// becomes FE FF.
void Put16(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, int32_t v)
{
    // The unsigned cast keeps the shifts well defined for negatives; the table's -1 becomes four
    // FF bytes.
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(uint8_t((uint32_t(v) >> (8 * i)) & 0xFF));
}

int Check(const char* path)
{
    std::vector<uint8_t> bytes;
    // The size limit is tested before the size is narrowed to int32_t for the parser.
    if (!ReadFile(path, bytes) || bytes.size() > size_t(CAutomapGenerator::kMaxFileBytes))
    {
        fprintf(stderr, "zamc: cannot read %s\n", path);
        return 1;
    }
    SZamLayout layout;
    if (!ParseZamLayout(bytes.data(), int32_t(bytes.size()), layout))
    {
        fprintf(stderr, "zamc: %s: not a valid automap file\n", path);
        return 1;
    }
    printf("%s: origin %d %d, %d vertices, %d strips\n", path, layout.originX, layout.originY, layout.vertexCount,
           layout.listCount);
    return 0;
}

struct SVertex
{
    int32_t x, y, alpha;
};

// Both ends are inclusive. It takes long so that parsed numbers are tested before they are
// narrowed to int32_t.
bool InRange(long v, long low, long high)
{
    return v >= low && v <= high;
}

// Parses the whole description into memory, lays out the bytes, has ParseZamLayout accept them,
// and only then touches the disk. A failure at any stage returns 1.
int Write(const char* description, const char* outPath)
{
    FILE* in = fopen(description, "r");
    if (!in)
    {
        fprintf(stderr, "zamc: cannot read %s\n", description);
        return 1;
    }
    long originX = 0, originY = 0;
    std::vector<SVertex> vertices;
    std::vector<std::vector<int32_t>> strips;
    // Maps a tile to its strip's index, with -1 for no strip. The slot is TX * kTiles + TY, so
    // with 41 tiles a side, tile (2, 3) uses slot 85.
    std::vector<int32_t> table(SZamLayout::kTiles * SZamLayout::kTiles, -1);
    char line[4096];
    int lineNumber = 0;
    bool ok = true;
    // Stops at the first bad line, so lineNumber still names it in the error message.
    while (ok && fgets(line, sizeof(line), in))
    {
        ++lineNumber;
        if (char* hash = strchr(line, '#')) *hash = 0;
        char* save = nullptr;
        const char* word = strtok_r(line, " \t\r\n", &save);
        if (!word) continue;
        std::vector<long> values;
        bool numbers = true;
        while (const char* token = strtok_r(nullptr, " \t\r\n", &save))
        {
            char* end = nullptr;
            const long v = strtol(token, &end, 10);
            // Characters left after the digits, as in "12x", spoil the line. A number too large
            // for long comes back as the nearest limit, which the range checks below refuse.
            if (!end || *end) numbers = false;
            values.push_back(v);
        }
        if (!numbers)
            ok = false;
        else if (strcmp(word, "origin") == 0 && values.size() == 2 && InRange(values[0], -32768, 32767) &&
                 InRange(values[1], -32768, 32767))
        {
            // A later origin line replaces an earlier one; without any, the origin stays 0 0.
            originX = values[0];
            originY = values[1];
        }
        else if (strcmp(word, "vertex") == 0 && values.size() == 3 && InRange(values[0], -32768, 32767) &&
                 InRange(values[1], -32768, 32767) && InRange(values[2], 0, 255) && vertices.size() < 32767)
            vertices.push_back({int32_t(values[0]), int32_t(values[1]), int32_t(values[2])});
        else if (strcmp(word, "strip") == 0 && values.size() >= 3 && values.size() - 2 <= 32767 &&
                 InRange(values[0], 0, SZamLayout::kTiles - 1) && InRange(values[1], 0, SZamLayout::kTiles - 1) &&
                 table[size_t(values[0] * SZamLayout::kTiles + values[1])] < 0)
        {
            std::vector<int32_t> strip;
            for (size_t i = 2; i < values.size() && ok; ++i)
            {
                // Only vertices already read may be named: after three, 0 to 2 pass; before the
                // first, the upper bound is -1 and nothing passes.
                ok = InRange(values[i], 0, long(vertices.size()) - 1);
                strip.push_back(int32_t(values[i]));
            }
            // Taken before the push, so the size is the new strip's own index.
            table[size_t(values[0] * SZamLayout::kTiles + values[1])] = int32_t(strips.size());
            strips.push_back(strip);
        }
        else
            ok = false;
    }
    fclose(in);
    if (!ok)
    {
        fprintf(stderr, "zamc: %s:%d: not a valid line (or a strip naming a later vertex or a tile twice)\n",
                description, lineNumber);
        return 1;
    }
    std::vector<uint8_t> out;
    Put16(out, CAutomapGenerator::kVersion);
    Put16(out, int32_t(originX));
    Put16(out, int32_t(originY));
    Put16(out, int32_t(vertices.size()));
    for (const SVertex& v : vertices)
    {
        Put16(out, v.x);
        Put16(out, v.y);
        out.push_back(uint8_t(v.alpha));
        out.push_back(0);
    }
    // The header takes 8 bytes and each vertex 6, so an odd count ends 2 bytes off a multiple of
    // 4. Three vertices end at 26, and the padding starts the table at 28.
    if (vertices.size() & 1) Put16(out, 0);
    for (int32_t entry : table)
        Put32(out, entry);
    for (const std::vector<int32_t>& strip : strips)
    {
        Put16(out, int32_t(strip.size()));
        for (int32_t index : strip)
            Put16(out, index);
    }
    // Parses the finished bytes with the same function that "check" uses, before any file is
    // created.
    SZamLayout layout;
    if (out.size() > size_t(CAutomapGenerator::kMaxFileBytes) ||
        !ParseZamLayout(out.data(), int32_t(out.size()), layout))
    {
        fprintf(stderr, "zamc: %s: the file would be refused by the game\n", description);
        return 1;
    }
    // Written beside the target, then renamed over it.
    const std::string temporary = std::string(outPath) + ".tmp";
    FILE* f = fopen(temporary.c_str(), "wb");
    // fflush brings out buffered write errors here, while the target is still untouched.
    const bool written = f && fwrite(out.data(), 1, out.size(), f) == out.size() && fflush(f) == 0;
    if (f) fclose(f);
    if (!written || rename(temporary.c_str(), outPath) != 0)
    {
        remove(temporary.c_str());
        fprintf(stderr, "zamc: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Tested first, so a description file named "check" has to be passed as "./check".
    if (argc == 3 && strcmp(argv[1], "check") == 0) return Check(argv[2]);
    if (argc == 3) return Write(argv[1], argv[2]);
    fprintf(stderr, "usage: zamc DESCRIPTION OUT | zamc check FILE\n");
    return 2;
}
