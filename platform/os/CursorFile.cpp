// Cursor files: a directory of images with hot spots, each a bitmap of 32-bit colour
// stored bottom-up and followed by its one-bit mask. The first image this layer can show
// (uncompressed 32-bit colour, at most 64 x 64) is the cursor; every size and offset is
// checked against the file before it is used.
#include "os/Os.h"

#include <cstring>
#include <vector>

namespace os
{
namespace
{
constexpr size_t kMaxCursorFile = 256 * 1024;
constexpr size_t kDirectoryBytes = 6, kEntryBytes = 16, kInfoBytes = 40;

uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

// One image of the directory into the picture; the reason when it is not one to show.
const char* ReadImage(const uint8_t* data, size_t size, const uint8_t* entry, SCursorImage& image)
{
    const uint32_t bytes = U32(entry + 8), offset = U32(entry + 12);
    if (offset > size || bytes > size - offset || bytes < kInfoBytes) return "an image lies outside the file";
    const uint8_t* info = data + offset;
    const uint32_t infoSize = U32(info), compression = U32(info + 16);
    const int32_t width = int32_t(U32(info + 4)), doubled = int32_t(U32(info + 8));
    const uint32_t planes = U16(info + 12), bits = U16(info + 14);
    if (infoSize < kInfoBytes || infoSize > bytes) return "an image header is damaged";
    if (bits != 32 || planes != 1 || compression != 0) return "an image is not of uncompressed 32-bit colour";
    if (width < 1 || width > kMaxCursorSize || doubled < 2 || doubled % 2 || doubled / 2 > kMaxCursorSize)
        return "an image is larger than 64 x 64 pixels";
    const int32_t height = doubled / 2;
    const size_t colourBytes = size_t(width) * size_t(height) * 4;
    const size_t maskBytes = size_t((width + 31) / 32) * 4 * size_t(height);
    if (bytes - infoSize < colourBytes + maskBytes) return "an image is shorter than its size";
    const uint32_t hotX = U16(entry + 4), hotY = U16(entry + 6);
    if (hotX >= uint32_t(width) || hotY >= uint32_t(height)) return "the hot spot lies outside the image";
    const uint8_t* colour = info + infoSize;
    const uint8_t* mask = colour + colourBytes;
    const size_t maskRow = size_t((width + 31) / 32) * 4;
    bool anyAlpha = false;
    for (size_t i = 0; i < colourBytes; i += 4)
        anyAlpha |= colour[i + 3] != 0;
    image.m_width = width;
    image.m_height = height;
    image.m_hotX = int32_t(hotX);
    image.m_hotY = int32_t(hotY);
    for (int32_t y = 0; y < height; ++y)
    {
        const int32_t row = height - 1 - y; // stored bottom-up
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = colour + (size_t(row) * size_t(width) + size_t(x)) * 4;
            const bool masked = (mask[size_t(row) * maskRow + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
            // A picture without alpha takes its transparency from the mask alone.
            uint32_t alpha = anyAlpha ? p[3] : 0xFFu;
            if (masked) alpha = 0;
            image.m_pixels[y * width + x] = alpha << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return nullptr;
}
} // namespace

bool ReadCursorFile(const char* path, SCursorImage& image, const char** reason)
{
    const char* why = nullptr;
    std::vector<uint8_t> data(kMaxCursorFile);
    size_t size = 0;
    const EUserFile read =
        path && *path ? ReadUserFile(path, data.data(), data.size(), size) : EUserFile::kMissing;
    if (read != EUserFile::kOk)
        why = DescribeUserFile(read);
    else if (size < kDirectoryBytes || U16(data.data()) != 0 || U16(data.data() + 2) != 2)
        why = "not a cursor file";
    else
    {
        const uint32_t count = U16(data.data() + 4);
        if (count == 0 || kDirectoryBytes + size_t(count) * kEntryBytes > size)
            why = "the image directory is damaged";
        for (uint32_t i = 0; i < count && !why; ++i)
        {
            why = ReadImage(data.data(), size, data.data() + kDirectoryBytes + i * kEntryBytes, image);
            if (!why) break;
            if (i + 1 < count) why = nullptr; // try the next image
        }
    }
    if (reason) *reason = why ? why : "";
    return why == nullptr;
}
} // namespace os
