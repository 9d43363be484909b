// Writes a colour cursor file: one 32-bit image (rows top-down, 0xAARRGGBB pixels) with
// its hot spot, stored as the cursor format keeps it: a directory of one entry, then the
// bitmap bottom-up with a transparency mask after it.
#pragma once
#include <cstdint>
#include <vector>

namespace curc
{
inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

// The file's bytes; width and height 1 to 256, pixels holding width x height values.
inline std::vector<uint8_t> WriteCursorFile(int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                                            const std::vector<uint32_t>& pixels)
{
    const uint32_t maskRow = uint32_t((width + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + uint32_t(width * height) * 4 + maskRow * uint32_t(height);
    std::vector<uint8_t> out;
    Put16(out, 0); // reserved
    Put16(out, 2); // a cursor
    Put16(out, 1); // one image
    out.push_back(uint8_t(width >= 256 ? 0 : width));
    out.push_back(uint8_t(height >= 256 ? 0 : height));
    out.push_back(0); // no palette
    out.push_back(0);
    Put16(out, uint32_t(hotX));
    Put16(out, uint32_t(hotY));
    Put32(out, imageBytes);
    Put32(out, 22); // the image follows the directory
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height * 2)); // colour and mask
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[size_t(y * width + x)];
            out.push_back(uint8_t(p));       // blue
            out.push_back(uint8_t(p >> 8));  // green
            out.push_back(uint8_t(p >> 16)); // red
            out.push_back(uint8_t(p >> 24)); // alpha
        }
    for (int32_t y = height - 1; y >= 0; --y)
    {
        std::vector<uint8_t> row(maskRow, 0);
        for (int32_t x = 0; x < width; ++x)
            if ((pixels[size_t(y * width + x)] >> 24) == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}
} // namespace curc
