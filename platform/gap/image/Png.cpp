// PNG bytes decoded to RGBA pixels through libpng's memory reader.
#include "gap/Texture.h"

#include <cstdio>
#include <cstdlib>
#include <png.h>

namespace Gap::Gfx
{
// Decodes a PNG in memory into a malloc'd block of RGBA bytes with libpng's simplified reader. The
// image takes over the new pixels only once the whole decode has succeeded, so a failure keeps the
// old picture and writes a reason to error when one is given.
bool igImage::loadPng(const void* bytes, size_t size, char* error, size_t errorSize)
{
    const auto fail = [&](const char* why)
    {
        if (error && errorSize) std::snprintf(error, errorSize, "%s", why);
        return false;
    };
    if (!bytes || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0)
        return fail("not a PNG image");
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return fail(image.message);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
    {
        png_image_free(&image);
        return fail("the image's side is 0 or too large");
    }
    image.format = PNG_FORMAT_RGBA;
    // Four bytes a pixel without row padding: 2 by 3 pixels take 24 bytes.
    const size_t pixelBytes = PNG_IMAGE_SIZE(image);
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(pixelBytes));
    if (!pixels)
    {
        png_image_free(&image);
        return fail("no memory for the pixels");
    }
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr))
    {
        // libpng releases its own state when the finishing read fails, so only the pixels are
        // freed here.
        std::free(pixels);
        return fail(image.message);
    }
    clear();
    m_pixels = pixels;
    m_width = image.width;
    m_height = image.height;
    return true;
}
} // namespace Gap::Gfx
