// texgen: draws a texture image from a text description and writes it as a PNG.
//
//   texgen <description.tex.txt> <out.png>
//
// Description lines ('#' starts a comment; colours are RRGGBB, coordinates are pixels with
// 0 0 at the top left; the lines draw in order, each over what is drawn before it):
//   size WIDTH HEIGHT                 first, 4 to 512 each (a power of two)
//   fill RRGGBB                       the whole image in one colour
//   noise AMOUNT CELL SEED            value noise: each pixel lightened or darkened by up
//                                     to AMOUNT (0 to 1) of its colour, smooth over CELL pixels
//   grain AMOUNT SEED                 per-pixel noise of up to AMOUNT
//   tiles COLUMNS ROWS WIDTH RRGGBB [offset]
//                                     the edges of a grid of tiles, WIDTH pixels wide (offset:
//                                     every other row shifted by half a tile, as bricks)
//   bevel WIDTH AMOUNT COLUMNS ROWS   each tile's top and left edges lightened, its bottom
//                                     and right edges darkened by AMOUNT
//   rect X0 Y0 X1 Y1 RRGGBB           a filled rectangle (X1 and Y1 excluded)
//   disc X Y RADIUS RRGGBB            a filled disc
//   waves COUNT AMOUNT                bands across the image, lightened and darkened by AMOUNT
// The image wraps: noise and tiles repeat seamlessly across its edges.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct SImage
{
    int m_iWidth = 0, m_iHeight = 0;
    std::vector<float> m_rgb; // 3 floats a pixel, 0 to 1
    float* At(int x, int y)
    {
        x = ((x % m_iWidth) + m_iWidth) % m_iWidth;
        y = ((y % m_iHeight) + m_iHeight) % m_iHeight;
        return &m_rgb[size_t(y * m_iWidth + x) * 3];
    }
};

bool Colour(const std::string& word, float (&out)[3])
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 16);
    if (word.size() != 6 || !end || *end) return false;
    for (int k = 0; k < 3; ++k)
        out[k] = float((value >> (16 - 8 * k)) & 0xFF) / 255.0f;
    return true;
}

bool Number(const std::string& word, float& out)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return !word.empty() && end && !*end && std::isfinite(out);
}

// A hash of the lattice point into 0 .. 1.
float Lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

void Scale(float* p, float f)
{
    for (int k = 0; k < 3; ++k)
        p[k] = std::fmin(1.0f, std::fmax(0.0f, p[k] * f));
}

// Smooth noise over cells, wrapping at the image's size (cells that divide it repeat).
void Noise(SImage& image, float amount, int cell, uint32_t seed)
{
    const int cx = std::max(1, image.m_iWidth / cell), cy = std::max(1, image.m_iHeight / cell);
    for (int y = 0; y < image.m_iHeight; ++y)
        for (int x = 0; x < image.m_iWidth; ++x)
        {
            const float fx = float(x) * float(cx) / float(image.m_iWidth);
            const float fy = float(y) * float(cy) / float(image.m_iHeight);
            const int x0 = int(fx), y0 = int(fy);
            const float tx = fx - float(x0), ty = fy - float(y0);
            const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
            const auto l = [&](int i, int j) { return Lattice((x0 + i) % cx, (y0 + j) % cy, seed); };
            const float v =
                (l(0, 0) * (1 - sx) + l(1, 0) * sx) * (1 - sy) + (l(0, 1) * (1 - sx) + l(1, 1) * sx) * sy;
            Scale(image.At(x, y), 1.0f + amount * (2.0f * v - 1.0f));
        }
}

bool WritePng(const char* path, SImage& image)
{
    std::vector<unsigned char> rgba(size_t(image.m_iWidth * image.m_iHeight) * 4);
    for (size_t i = 0; i < size_t(image.m_iWidth * image.m_iHeight); ++i)
    {
        for (int k = 0; k < 3; ++k)
            rgba[4 * i + size_t(k)] =
                static_cast<unsigned char>(std::lround(image.m_rgb[3 * i + size_t(k)] * 255.0f));
        rgba[4 * i + 3] = 255;
    }
    const std::string temp = std::string(path) + ".tmp";
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.m_iWidth);
    png.height = png_uint_32(image.m_iHeight);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, temp.c_str(), 0, rgba.data(), 0, nullptr)) return false;
    if (std::rename(temp.c_str(), path) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool PowerOfTwo(float v)
{
    const int n = int(v);
    return float(n) == v && n >= 4 && n <= 512 && (n & (n - 1)) == 0;
}

// One line drawn into the image; false with the error set for a bad one.
bool DrawLine(const std::vector<std::string>& w, SImage& image, std::string& error)
{
    float v[8] = {};
    const auto numbers = [&](size_t from, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (!Number(w[from + i], v[i]))
            {
                error = "not a number: '" + w[from + i] + "'";
                return false;
            }
        return true;
    };
    float colour[3] = {};
    const std::string& kind = w[0];
    if (kind == "size")
    {
        if (w.size() != 3 || !numbers(1, 2) || !PowerOfTwo(v[0]) || !PowerOfTwo(v[1]) || image.m_iWidth)
        {
            error = "'size' comes first, once: a width and a height, powers of two from 4 to 512";
            return false;
        }
        image.m_iWidth = int(v[0]);
        image.m_iHeight = int(v[1]);
        image.m_rgb.assign(size_t(image.m_iWidth * image.m_iHeight) * 3, 0.5f);
        return true;
    }
    if (!image.m_iWidth)
    {
        error = "'size' comes first";
        return false;
    }
    if (kind == "fill")
    {
        if (w.size() != 2 || !Colour(w[1], colour))
        {
            error = "'fill' takes a colour RRGGBB";
            return false;
        }
        for (size_t i = 0; i < image.m_rgb.size(); ++i)
            image.m_rgb[i] = colour[i % 3];
        return true;
    }
    if (kind == "noise" || kind == "grain")
    {
        const size_t count = kind == "noise" ? 3 : 2;
        if (w.size() != 1 + count || !numbers(1, count) || v[0] < 0.0f || v[0] > 1.0f ||
            (kind == "noise" && (v[1] < 1.0f || v[1] > 512.0f)))
        {
            error = "'" + kind + "' takes an amount from 0 to 1" + (count == 3 ? ", a cell size" : "") +
                    " and a seed";
            return false;
        }
        if (kind == "noise")
            Noise(image, v[0], int(v[1]), uint32_t(v[2]));
        else
            for (int y = 0; y < image.m_iHeight; ++y)
                for (int x = 0; x < image.m_iWidth; ++x)
                    Scale(image.At(x, y), 1.0f + v[0] * (2.0f * Lattice(x, y, uint32_t(v[1])) - 1.0f));
        return true;
    }
    if (kind == "tiles" || kind == "bevel")
    {
        const bool tiles = kind == "tiles";
        const bool offset = tiles && w.size() == 6 && w[5] == "offset";
        if (w.size() != (tiles ? 5u : 5u) + (offset ? 1u : 0u) || !numbers(1, tiles ? 3 : 4) ||
            (tiles && !Colour(w[4], colour)) || v[0] < 1.0f || v[1] < (tiles ? 1.0f : 0.0f))
        {
            error = tiles ? "'tiles' takes columns, rows, an edge width, a colour and maybe 'offset'"
                          : "'bevel' takes a width, an amount, columns and rows";
            return false;
        }
        const int columns = tiles ? int(v[0]) : int(v[2]), rows = tiles ? int(v[1]) : int(v[3]);
        const int width = tiles ? int(v[2]) : int(v[0]);
        if (columns < 1 || rows < 1 || columns > image.m_iWidth || rows > image.m_iHeight)
        {
            error = "at least one tile and at most one a pixel";
            return false;
        }
        const int tw = image.m_iWidth / columns, th = image.m_iHeight / rows;
        for (int y = 0; y < image.m_iHeight; ++y)
            for (int x = 0; x < image.m_iWidth; ++x)
            {
                const int row = y / th;
                const int sx = x + ((offset && (row & 1)) ? tw / 2 : 0);
                const int lx = sx % tw, ly = y % th;
                float* p = image.At(x, y);
                if (tiles)
                {
                    if (lx < width || ly < width)
                        for (int k = 0; k < 3; ++k)
                            p[k] = colour[k];
                }
                else if (lx < width || ly < width)
                    Scale(p, 1.0f + v[1]);
                else if (lx >= tw - width || ly >= th - width)
                    Scale(p, 1.0f - v[1]);
            }
        return true;
    }
    if (kind == "rect")
    {
        if (w.size() != 6 || !numbers(1, 4) || !Colour(w[5], colour))
        {
            error = "'rect' takes two corners and a colour";
            return false;
        }
        for (int y = std::max(0, int(v[1])); y < std::min(image.m_iHeight, int(v[3])); ++y)
            for (int x = std::max(0, int(v[0])); x < std::min(image.m_iWidth, int(v[2])); ++x)
                std::memcpy(image.At(x, y), colour, sizeof(colour));
        return true;
    }
    if (kind == "disc")
    {
        if (w.size() != 5 || !numbers(1, 3) || !Colour(w[4], colour))
        {
            error = "'disc' takes a centre, a radius and a colour";
            return false;
        }
        for (int y = 0; y < image.m_iHeight; ++y)
            for (int x = 0; x < image.m_iWidth; ++x)
            {
                const float dx = float(x) + 0.5f - v[0], dy = float(y) + 0.5f - v[1];
                if (dx * dx + dy * dy <= v[2] * v[2]) std::memcpy(image.At(x, y), colour, sizeof(colour));
            }
        return true;
    }
    if (kind == "waves")
    {
        if (w.size() != 3 || !numbers(1, 2) || v[0] < 1.0f || v[1] < 0.0f || v[1] > 1.0f)
        {
            error = "'waves' takes a count of bands and an amount from 0 to 1";
            return false;
        }
        for (int y = 0; y < image.m_iHeight; ++y)
            for (int x = 0; x < image.m_iWidth; ++x)
            {
                const float t = float(y) / float(image.m_iHeight) +
                                0.15f * std::sin(6.2831853f * float(x) / float(image.m_iWidth));
                Scale(image.At(x, y), 1.0f + v[1] * std::sin(6.2831853f * std::round(v[0]) * t));
            }
        return true;
    }
    error = "unknown line kind '" + kind + "'";
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: texgen <description.tex.txt> <out.png>\n");
        return 2;
    }
    FILE* in = std::fopen(argv[1], "r");
    if (!in)
    {
        std::fprintf(stderr, "texgen: cannot open %s\n", argv[1]);
        return 1;
    }
    SImage image;
    char line[512];
    int number = 0;
    std::string error;
    while (std::fgets(line, sizeof(line), in))
    {
        ++number;
        if (!std::strchr(line, '\n') && !std::feof(in))
            error = "line too long";
        else
        {
            if (char* hash = std::strchr(line, '#')) *hash = 0;
            std::vector<std::string> words;
            for (char* word = std::strtok(line, " \t\r\n"); word; word = std::strtok(nullptr, " \t\r\n"))
                words.emplace_back(word);
            if (!words.empty()) DrawLine(words, image, error);
        }
        if (!error.empty())
        {
            std::fclose(in);
            std::fprintf(stderr, "texgen: %s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        }
    }
    std::fclose(in);
    if (!image.m_iWidth)
    {
        std::fprintf(stderr, "texgen: %s: no 'size' line\n", argv[1]);
        return 1;
    }
    if (!WritePng(argv[2], image))
    {
        std::fprintf(stderr, "texgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("texgen: %s: %d x %d\n", argv[2], image.m_iWidth, image.m_iHeight);
    return 0;
}
