// Automap files made in memory for tests: a header, vertices with alpha, the tile table
// and the strips, each part open to damage.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct SZamSpec
{
    struct SVertex
    {
        int16_t x, y;
        uint8_t alpha;
    };
    struct SStrip
    {
        int32_t tx, ty;
        std::vector<int16_t> indices;
    };
    int16_t version = 10;
    int16_t originX = 0, originY = 0;
    std::vector<SVertex> vertices;
    std::vector<SStrip> strips;
    // Written in place of the vertex count when not -1 (the table still has the vertices).
    int32_t countOverride = -1;
    bool pad = true;
    // Tile entries written in place of the strips' numbers: (tile index, entry).
    std::vector<std::pair<int32_t, int32_t>> entries;
};

inline void ZamPut16(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

inline std::vector<uint8_t> MakeZam(const SZamSpec& spec)
{
    std::vector<uint8_t> out;
    ZamPut16(out, spec.version);
    ZamPut16(out, spec.originX);
    ZamPut16(out, spec.originY);
    ZamPut16(out, spec.countOverride >= -32768 && spec.countOverride != -1 ? spec.countOverride
                                                                            : int32_t(spec.vertices.size()));
    for (const SZamSpec::SVertex& v : spec.vertices)
    {
        ZamPut16(out, v.x);
        ZamPut16(out, v.y);
        out.push_back(v.alpha);
        out.push_back(0);
    }
    if (spec.pad && (spec.vertices.size() & 1)) ZamPut16(out, 0);
    std::vector<int32_t> table(41 * 41, -1);
    for (size_t k = 0; k < spec.strips.size(); ++k)
        table[size_t(spec.strips[k].tx * 41 + spec.strips[k].ty)] = int32_t(k);
    for (const auto& entry : spec.entries)
        table[size_t(entry.first)] = entry.second;
    for (int32_t entry : table)
        for (int32_t i = 0; i < 4; ++i)
            out.push_back(uint8_t((uint32_t(entry) >> (8 * i)) & 0xFF));
    for (const SZamSpec::SStrip& strip : spec.strips)
    {
        ZamPut16(out, int32_t(strip.indices.size()));
        for (int16_t index : strip.indices)
            ZamPut16(out, index);
    }
    return out;
}
