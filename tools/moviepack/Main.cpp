// moviepack: "moviepack DESCRIPTION OUT" writes a movie file from a description of lines
// "width N", "height N", "rate N", "divisor N" and "frames N" ('#' starts a comment); each
// frame is one colour that shifts from frame to frame. "moviepack check FILE" reads a movie
// file and prints its header, or why it is refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gap/Movie.h"

namespace
{
bool ReadFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    uint8_t block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), f)) > 0)
        out.insert(out.end(), block, block + got);
    // fread returns 0 both at the end of the file and on an error, so ferror tells which one ended
    // the loop.
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

int Check(const char* path)
{
    std::vector<uint8_t> image;
    if (!ReadFile(path, image))
    {
        fprintf(stderr, "moviepack: cannot read %s\n", path);
        return 1;
    }
    Gap::igMovieHeader header;
    char error[128];
    if (!Gap::igReadMovieHeader(image.data(), image.size(), header, error, sizeof(error)))
    {
        fprintf(stderr, "moviepack: %s: %s\n", path, error);
        return 1;
    }
    printf("%s: %ux%u, %u/%u frames per second, %u frames\n", path, header.m_width, header.m_height,
           header.m_rate, header.m_divisor, header.m_frameCount);
    return 0;
}

// Parses the description into a header, builds the whole movie in memory, reads its header back
// and only then opens the output, so a refused description leaves an existing output file
// untouched.
int Pack(const char* description, const char* outPath)
{
    FILE* in = fopen(description, "r");
    if (!in)
    {
        fprintf(stderr, "moviepack: cannot read %s\n", description);
        return 1;
    }
    Gap::igMovieHeader header;
    char line[256];
    int lineNumber = 0;
    while (fgets(line, sizeof(line), in))
    {
        ++lineNumber;
        // Cutting at '#' first turns a line that is all comment into a blank one, which the next
        // scan skips.
        if (char* hash = strchr(line, '#')) *hash = 0;
        char key[32];
        unsigned long value = 0;
        if (sscanf(line, " %31s", key) != 1) continue;
        // %*31s passes over the key without storing or counting it, so a result of 1 means the
        // number was read. Text after the number is ignored.
        if (sscanf(line, " %*31s %lu", &value) != 1 || value > 0xffffffffu)
        {
            fprintf(stderr, "moviepack: %s:%d: a key needs a number\n", description, lineNumber);
            fclose(in);
            return 1;
        }
        // A repeated key overwrites the earlier value, and an absent key leaves the header's
        // default.
        if (strcmp(key, "width") == 0)
            header.m_width = uint32_t(value);
        else if (strcmp(key, "height") == 0)
            header.m_height = uint32_t(value);
        else if (strcmp(key, "rate") == 0)
            header.m_rate = uint32_t(value);
        else if (strcmp(key, "divisor") == 0)
            header.m_divisor = uint32_t(value);
        else if (strcmp(key, "frames") == 0)
            header.m_frameCount = uint32_t(value);
        else
        {
            fprintf(stderr, "moviepack: %s:%d: unknown key \"%s\"\n", description, lineNumber, key);
            fclose(in);
            return 1;
        }
    }
    fclose(in);
    // Bytes in one frame at 4 bytes a pixel: 64 by 32 gives 8192.
    const size_t frame = size_t(header.m_width) * header.m_height * 4u;
    std::vector<uint8_t> image(Gap::igMovieHeader::kSize + frame * header.m_frameCount);
    Gap::igWriteMovieHeader(header, image.data());
    for (uint32_t f = 0; f < header.m_frameCount; ++f)
        for (size_t p = 0; p < frame; p += 4)
        {
            uint8_t* px = image.data() + Gap::igMovieHeader::kSize + f * frame + p;
            // The casts keep the low 8 bits, so values wrap: in frame 37 the first byte is 259,
            // stored as 3, and the third reaches 0 at frame 85 and goes on at 253. The second
            // follows p, which steps by 4, so it repeats every 64 pixels.
            px[0] = uint8_t(f * 7), px[1] = uint8_t(p), px[2] = uint8_t(255 - f * 3), px[3] = 255;
        }
    Gap::igMovieHeader check;
    char error[128];
    if (!Gap::igReadMovieHeader(image.data(), image.size(), check, error, sizeof(error)))
    {
        fprintf(stderr, "moviepack: %s: %s\n", description, error);
        return 1;
    }
    FILE* out = fopen(outPath, "wb");
    if (!out || fwrite(image.data(), 1, image.size(), out) != image.size())
    {
        fprintf(stderr, "moviepack: cannot write %s\n", outPath);
        if (out) fclose(out);
        return 1;
    }
    // fclose writes out what is still buffered, so its failure also counts as a failed write.
    return fclose(out) == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Tested first, so a description file named just "check" is taken as the command.
    if (argc == 3 && strcmp(argv[1], "check") == 0) return Check(argv[2]);
    if (argc == 3) return Pack(argv[1], argv[2]);
    fprintf(stderr, "usage: moviepack DESCRIPTION OUT | moviepack check FILE\n");
    return 2;
}
