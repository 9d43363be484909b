// Pictures of the tests: RGBA rows top first, read from and written to PNG files, shrunk,
// compared within a tolerance, and their mean brightness.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SPicture
{
    int32_t m_width = 0, m_height = 0;
    std::vector<uint8_t> m_rgba;
    const uint8_t* At(int32_t x, int32_t y) const { return &m_rgba[(size_t(y) * size_t(m_width) + size_t(x)) * 4]; }
};

bool ReadPng(const char* path, SPicture& out);
bool WritePng(const char* path, const SPicture& picture);
// Each output pixel the mean of a factor x factor block.
SPicture Shrink(const SPicture& picture, int32_t factor);
// The share of pixels (0..1) with a channel (red, green, blue) more than tolerance apart;
// 1 for pictures of different sizes.
double DifferingShare(const SPicture& a, const SPicture& b, int32_t tolerance);
double MeanBrightness(const SPicture& picture);
