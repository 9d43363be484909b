// PNG files through libpng's simplified interface, and the comparisons of the tests.
#include "platform_gl/Picture.h"

#include <cstdlib>
#include <png.h>

// A failure at the header leaves out as it was; a failure while decoding returns false with the
// new size and buffer already set.
bool ReadPng(const char* path, SPicture& out)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // Asking for RGBA makes libpng convert whatever the file holds, and PNG_IMAGE_SIZE below
    // counts by this format, so it must be set first.
    image.format = PNG_FORMAT_RGBA;
    out.m_width = int32_t(image.width);
    out.m_height = int32_t(image.height);
    out.m_rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, out.m_rgba.data(), 0, nullptr) != 0;
}

bool WritePng(const char* path, const SPicture& picture)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.m_width);
    image.height = png_uint_32(picture.m_height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means rows packed without gaps, so m_rgba must hold width * height * 4
    // bytes.
    return png_image_write_to_file(&image, path, 0, picture.m_rgba.data(), 0, nullptr) != 0;
}

// The factor must be at least 1. Columns and rows left over by the division are dropped: 1281 wide
// by 2 gives 640.
SPicture Shrink(const SPicture& picture, int32_t factor)
{
    SPicture out;
    out.m_width = picture.m_width / factor;
    out.m_height = picture.m_height / factor;
    out.m_rgba.assign(size_t(out.m_width) * size_t(out.m_height) * 4, 0);
    for (int32_t y = 0; y < out.m_height; ++y)
        for (int32_t x = 0; x < out.m_width; ++x)
            for (int32_t c = 0; c < 4; ++c)
            {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < factor; ++dy)
                    for (int32_t dx = 0; dx < factor; ++dx)
                        sum += picture.At(x * factor + dx, y * factor + dy)[c];
                // The mean is cut, not rounded: 255, 255, 255 and 254 sum to 1019, and 1019 / 4
                // gives 254.
                out.m_rgba[(size_t(y) * size_t(out.m_width) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t(sum / (factor * factor));
            }
    return out;
}

double DifferingShare(const SPicture& a, const SPicture& b, int32_t tolerance)
{
    if (a.m_width != b.m_width || a.m_height != b.m_height || a.m_width == 0) return 1.0;
    size_t differing = 0;
    for (int32_t y = 0; y < a.m_height; ++y)
        for (int32_t x = 0; x < a.m_width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                if (std::abs(int32_t(a.At(x, y)[c]) - int32_t(b.At(x, y)[c])) > tolerance)
                {
                    // One channel is enough: the break keeps a pixel from counting twice. Alpha is
                    // not compared.
                    ++differing;
                    break;
                }
    return double(differing) / (double(a.m_width) * double(a.m_height));
}

double MeanBrightness(const SPicture& picture)
{
    double sum = 0.0;
    const size_t pixels = size_t(picture.m_width) * size_t(picture.m_height);
    for (size_t i = 0; i < pixels; ++i)
        sum += (picture.m_rgba[i * 4] + picture.m_rgba[i * 4 + 1] + picture.m_rgba[i * 4 + 2]) / 3.0;
    // On the 0..255 scale, alpha left out; a picture without pixels gives 0.
    return pixels ? sum / double(pixels) : 0.0;
}
