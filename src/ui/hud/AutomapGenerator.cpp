// The ".zam" reader with its checks and the automap's strip generator.
#include "ui/hud/AutomapGenerator.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/Memory.h"
#include "core/files/FileMgr.h"
#include "render/ProcGeometryBuilder.h"
#include "ui/hud/AutoMap.h"

namespace
{
int16_t ReadI16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}
int32_t ReadI32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Vertex index k of a strip whose indices start at p (2-byte aligned in the pool's buffer):
// read as 16-bit values on a little-endian machine, so that the stream's stores, which
// cannot alias them, do not hold the reads back.
int32_t Index(const uint8_t* p, int32_t k)
{
    if constexpr (std::endian::native == std::endian::little)
        return int16_t(reinterpret_cast<const uint16_t*>(p)[k]);
    else
        return ReadI16(p + 2 * k);
}

// Explored states of a tile's zones.
enum EZoneState : uint8_t
{
    kZoneHidden = 0,
    kZoneBorder = 1,
    kZoneOpen = 2,
};

// The explored grid's rows as bit masks (bit x of row y set: cell hidden) and, beside them,
// the rows of cells with a hidden cell within Manhattan distance 2; cells outside the grid
// count as explored.
using URow = unsigned __int128;
// The rows a frame reads: the grid's 82 and one past its far edge, which the last tile row's
// upper zones belong to. That row is never hidden (outside the grid every cell is explored).
constexpr int32_t kGridRows = CAutoMap::kCells + 1;

struct SGridRows
{
    URow hidden[kGridRows] = {};
    URow nearHidden[kGridRows] = {};

    // Reads the rows r0..r1 (and the hidden rows two either side that their neighbours need).
    void Build(const uint8_t* grid, int32_t r0, int32_t r1)
    {
        const URow rowMask = (URow(1) << CAutoMap::kCells) - 1;
        // The column past the edge can be near a hidden cell, never hidden itself.
        const URow nearMask = (URow(1) << kGridRows) - 1;
        const int32_t h0 = r0 - 2 > 0 ? r0 - 2 : 0,
                      h1 = r1 + 2 < CAutoMap::kCells - 1 ? r1 + 2 : CAutoMap::kCells - 1;
        if constexpr (std::endian::native == std::endian::little)
        {
            // The words' bytes hold the cells in order: a row is 16 bytes from its first
            // cell's byte, shifted by that cell's bit (the copy is padded for the last row).
            uint8_t bytes[CAutoMap::kGridBytes + sizeof(URow)] = {};
            std::memcpy(bytes, grid, CAutoMap::kGridBytes);
            for (int32_t y = h0; y <= h1; ++y)
            {
                const int32_t start = y * CAutoMap::kCells;
                URow row;
                std::memcpy(&row, bytes + start / 8, sizeof(row));
                hidden[y] = (row >> (start % 8)) & rowMask;
            }
        }
        else
        {
            uint32_t words[CAutoMap::kWords];
            std::memcpy(words, grid, sizeof(words));
            for (int32_t y = h0; y <= h1; ++y)
            {
                const int32_t start = y * CAutoMap::kCells;
                URow row = 0;
                for (int32_t w = start / 32, shift = -(start % 32);
                     shift < CAutoMap::kCells && w < CAutoMap::kWords; ++w, shift += 32)
                    row |= shift >= 0 ? URow(words[w]) << shift : URow(words[w] >> -shift);
                hidden[y] = row & rowMask;
            }
        }
        for (int32_t y = r0; y <= r1; ++y)
        {
            const URow h = hidden[y];
            URow n = (h << 1) | (h >> 1) | (h << 2) | (h >> 2);
            if (y >= 1) n |= hidden[y - 1] | (hidden[y - 1] << 1) | (hidden[y - 1] >> 1);
            if (y + 1 < CAutoMap::kCells) n |= hidden[y + 1] | (hidden[y + 1] << 1) | (hidden[y + 1] >> 1);
            if (y >= 2) n |= hidden[y - 2];
            if (y + 2 < CAutoMap::kCells) n |= hidden[y + 2];
            nearHidden[y] = n & nearMask;
        }
        first = r0;
        last = r1;
    }
    // The rows' bits from cell x0 on: those of the next 31 tiles.
    void Window(int32_t x0, uint64_t (&h)[kGridRows], uint64_t (&n)[kGridRows]) const
    {
        for (int32_t y = first; y <= last; ++y)
        {
            h[y] = uint64_t(hidden[y] >> x0);
            n[y] = uint64_t(nearHidden[y] >> x0);
        }
    }
    int32_t first = 0, last = -1;
    uint32_t revision = 0; // the explored grid's revision the rows were read at
};

// The rows of the last frame on this thread, read again only when the explored grid or
// the window of rows changed: most frames reveal nothing new.
const SGridRows& GridRows(int32_t r0, int32_t r1)
{
    thread_local SGridRows s_rows;
    CAutoMap& grid = GetAutoMap();
    if (s_rows.revision != grid.GetGridRevision() || s_rows.first != r0 || s_rows.last != r1)
    {
        s_rows.Build(grid.GetExploredGrid(), r0, r1);
        s_rows.revision = grid.GetGridRevision();
    }
    return s_rows;
}

// By zone state: the colour's low bytes as the stream packs them (red in the low byte, then
// green and blue: hidden (0, 0, 255), border (0, 0, 119), open white) and whether the alpha
// shows.
constexpr uint32_t kRgb[3] = {0x00FF0000u, 0x00770000u, 0x00FFFFFFu};
constexpr uint32_t kShowAlpha[3] = {0u, 0xFFu, 0xFFu};
constexpr uint32_t Shade(EZoneState state)
{
    return (kShowAlpha[state] << 24) | kRgb[state];
}
// A zone's colour by its bits (hidden << 1 | near hidden), with the alpha byte as a mask of
// the vertex's alpha.
constexpr uint32_t kShade[4] = {Shade(kZoneOpen), Shade(kZoneBorder), Shade(kZoneHidden), Shade(kZoneHidden)};

// What one frame's strips share, and the tile a strip belongs to.
struct SStripFrame
{
    const CAutomapGenerator::SPoint* points = nullptr;
    float cx = 0.0f, cy = 0.0f, scale = 0.0f;
    float R2 = 0.0f, fadeStart = 0.0f, fadeStart2 = 0.0f;
    unsigned char* positions = nullptr;
    unsigned char* colours = nullptr;
    int32_t positionStride = 0, colourStride = 0;
    const uint8_t* indices = nullptr;
    float left = 0.0f, bottom = 0.0f;
    // The tile's one shade, or its zones' bits (zone i + 3 j at bit i + 3 j).
    uint32_t only = 0;
    uint32_t hidden9 = 0, near9 = 0;
};

// Writes n vertices of the strip from stream slot count on; the count after them. With
// kFade the corner map's rim fades; with kZones each vertex takes its zone's state, else
// the tile's one state.
template <bool kFade, bool kZones> int32_t EmitStrip(const SStripFrame& f, int32_t n, int32_t count)
{
    for (int32_t k = 0; k < n; ++k, ++count)
    {
        const CAutomapGenerator::SPoint& v = f.points[Index(f.indices, k)];
        const float dx = v.x - f.cx, dy = v.y - f.cy;
        uint32_t alpha = v.alpha;
        if constexpr (kFade)
        {
            // Chosen without branches, as the rim's vertices take either side at random:
            // beyond R nothing, within R - 240 the whole alpha (times 1, exactly).
            const float d2 = dx * dx + dy * dy;
            const float x = (std::sqrt(d2) - f.fadeStart) * (1.0f / CAutomapGenerator::kTileSize), x2 = x * x,
                        x4 = x2 * x2;
            float keep = d2 > f.fadeStart2 ? 1.0f - x4 * x4 : 1.0f;
            keep = d2 > f.R2 ? 0.0f : keep;
            alpha = uint32_t(int32_t(float(alpha) * keep));
        }
        uint32_t shade = f.only;
        if constexpr (kZones)
        {
            const float lx = v.x - f.left, ly = v.y - f.bottom;
            const uint32_t zone = uint32_t(int32_t(lx >= 60.0f) + int32_t(lx >= 180.0f)) +
                                  3u * uint32_t(int32_t(ly >= 60.0f) + int32_t(ly >= 180.0f));
            shade = kShade[(((f.hidden9 >> zone) & 1u) << 1) | ((f.near9 >> zone) & 1u)];
        }
        float* at = reinterpret_cast<float*>(f.positions + std::ptrdiff_t(count) * f.positionStride);
        at[0] = dx * f.scale;
        at[1] = 0.0f;
        at[2] = dy * f.scale;
        *reinterpret_cast<uint32_t*>(f.colours + std::ptrdiff_t(count) * f.colourStride) =
            shade & ((alpha << 24) | 0x00FFFFFFu);
    }
    return count;
}
} // namespace

SAutoMapShared& GetAutoMapShared()
{
    static SAutoMapShared s_shared;
    return s_shared;
}

bool ParseZamLayout(const uint8_t* data, int32_t size, SZamLayout& out)
{
    if (!data || size < SZamLayout::kHeaderBytes) return false;
    if (ReadI16(data) != CAutomapGenerator::kVersion) return false;
    SZamLayout layout;
    layout.originX = ReadI16(data + 2);
    layout.originY = ReadI16(data + 4);
    layout.vertexCount = ReadI16(data + 6);
    if (layout.vertexCount < 0) return false;
    layout.tableOffset =
        SZamLayout::kHeaderBytes + layout.vertexCount * 6 + ((layout.vertexCount & 1) ? 2 : 0);
    layout.listsOffset = layout.tableOffset + SZamLayout::kTableBytes;
    if (layout.listsOffset > size) return false;
    // The lists: each a count and that many vertex indices, to the end of the file.
    int32_t at = layout.listsOffset;
    while (at < size)
    {
        if (size - at < 2) return false;
        const int32_t count = ReadI16(data + at);
        at += 2;
        if (count < 0 || count > (size - at) / 2) return false;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t index = ReadI16(data + at + 2 * i);
            if (index < 0 || index >= layout.vertexCount) return false;
        }
        at += 2 * count;
        ++layout.listCount;
    }
    for (int32_t t = 0; t < SZamLayout::kTiles * SZamLayout::kTiles; ++t)
    {
        const int32_t entry = ReadI32(data + layout.tableOffset + 4 * t);
        if (entry != -1 && (entry < 0 || entry >= layout.listCount)) return false;
    }
    out = layout;
    return true;
}

bool CAutomapGenerator::LoadData(const char* path)
{
    Free();
    if (!path || !path[0]) return false;
    IFileMgr& files = GetFileMgr();
    const int32_t size = files.FileSize(path);
    if (size < SZamLayout::kHeaderBytes || size > kMaxFileBytes) return false;
    auto* data = static_cast<uint8_t*>(PoolAllocUncleared(uint32_t(size), kPool, "automap data"));
    if (!data) return false;
    if (files.FileLoad(path, data, size) != size)
    {
        PoolFree(data, kPool);
        return false;
    }
    return Adopt(data, size);
}

bool CAutomapGenerator::LoadFromMemory(const uint8_t* data, int32_t size)
{
    Free();
    if (!data || size < SZamLayout::kHeaderBytes || size > kMaxFileBytes) return false;
    auto* copy = static_cast<uint8_t*>(PoolAllocUncleared(uint32_t(size), kPool, "automap data"));
    if (!copy) return false;
    std::memcpy(copy, data, size_t(size));
    return Adopt(copy, size);
}

bool CAutomapGenerator::Adopt(uint8_t* data, int32_t size)
{
    SZamLayout layout;
    const int32_t tiles = SZamLayout::kTiles * SZamLayout::kTiles;
    auto* table = ParseZamLayout(data, size, layout)
                      ? static_cast<STile*>(PoolAllocZeroed(uint32_t(tiles * sizeof(STile)), kPool, "automap tiles"))
                      : nullptr;
    // The list starts, found by one walk, so that each tile takes its list's address.
    auto* lists = static_cast<int32_t*>(
        table && layout.listCount ? PoolAllocUncleared(uint32_t(layout.listCount * 4), kPool, "automap lists")
                                  : nullptr);
    // The vertices as floats, read once here rather than every frame.
    const int32_t points = layout.vertexCount > 0 ? layout.vertexCount : 1;
    auto* point = static_cast<SPoint*>(
        table ? PoolAllocUncleared(uint32_t(points * int32_t(sizeof(SPoint))), kPool, "automap vertices")
              : nullptr);
    if (!table || !point || (layout.listCount && !lists))
    {
        PoolFree(point, kPool);
        PoolFree(lists, kPool);
        PoolFree(table, kPool);
        PoolFree(data, kPool);
        return false;
    }
    for (int32_t i = 0; i < layout.vertexCount; ++i)
    {
        const uint8_t* v = data + SZamLayout::kHeaderBytes + 6 * i;
        point[i] = {float(ReadI16(v)), float(ReadI16(v + 2)), v[4]};
    }
    for (int32_t k = 0, at = layout.listsOffset; k < layout.listCount; ++k)
    {
        lists[k] = at;
        at += 2 + 2 * ReadI16(data + at);
    }
    for (int32_t t = 0; t < tiles; ++t)
    {
        const int32_t entry = ReadI32(data + layout.tableOffset + 4 * t);
        if (entry < 0) continue;
        STile& tile = table[t];
        const uint8_t* list = data + lists[entry];
        tile.indices = list + 2;
        tile.count = ReadI16(list);
        const float left = float((int32_t(layout.originX) + t / SZamLayout::kTiles) * 240);
        const float bottom = float((int32_t(layout.originY) + t % SZamLayout::kTiles) * 240);
        bool within = true;
        for (int32_t k = 0; k < tile.count && within; ++k)
        {
            const SPoint& v = point[ReadI16(tile.indices + 2 * k)];
            within = v.x >= left && v.x <= left + kTileSize && v.y >= bottom && v.y <= bottom + kTileSize;
        }
        tile.inside = within ? 1 : 0;
    }
    PoolFree(lists, kPool);
    m_pData = data;
    m_pTiles = table;
    m_pPoints = point;
    m_layout = layout;
    GetAutoMap().SetOrigin(float(layout.originX) * kTileSize, float(layout.originY) * kTileSize);
    return true;
}

void CAutomapGenerator::Free()
{
    PoolFree(m_pPoints, kPool);
    PoolFree(m_pTiles, kPool);
    PoolFree(m_pData, kPool);
    m_pPoints = nullptr;
    m_pTiles = nullptr;
    m_pData = nullptr;
    m_layout = SZamLayout();
}

const uint8_t* CAutomapGenerator::GetTileList(int32_t tx, int32_t ty) const
{
    if (!m_pTiles || tx < 0 || ty < 0 || tx >= SZamLayout::kTiles || ty >= SZamLayout::kTiles)
        return nullptr;
    const STile& tile = m_pTiles[tx * SZamLayout::kTiles + ty];
    return tile.indices ? tile.indices - 2 : nullptr;
}

void CAutomapGenerator::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool)
{
    if (!HasData()) return;
    float* positions = nullptr;
    uint32_t* colours = nullptr;
    float* uvs = nullptr;
    int32_t positionStride = 0, colourStride = 0, uvStride = 0, room = 0;
    builder.GetWritePointers(positions, colours, uvs, positionStride, colourStride, uvStride, room);
    const SAutoMapShared& view = GetAutoMapShared();
    const float cx = view.centre.x, cy = view.centre.y;
    const float ftx = cx / kTileSize - float(m_layout.originX),
                fty = cy / kTileSize - float(m_layout.originY);
    if (!positions || !colours || room <= 0 || !(std::fabs(ftx) < 1.0e6f) || !(std::fabs(fty) < 1.0e6f))
    {
        builder.EndRaw(1, 0);
        return;
    }
    const float R = view.radius, fadeStart = R - kTileSize;
    const float R2 = R * R, fadeStart2 = fadeStart > 0.0f ? fadeStart * fadeStart : 0.0f;
    const float scale = view.scale;
    const bool fade = view.mode == 1;
    const int32_t zoom = view.zoom;
    const int32_t tcx = int32_t(ftx), tcy = int32_t(fty);
    // Every tile of the table can be drawn, the last row and column too.
    constexpr int32_t kLast = SZamLayout::kTiles;
    const int32_t x0 = tcx - zoom > 0 ? tcx - zoom : 0, x1 = tcx + zoom < kLast ? tcx + zoom : kLast;
    const int32_t y0 = tcy - zoom > 0 ? tcy - zoom : 0, y1 = tcy + zoom < kLast ? tcy + zoom : kLast;
    // The explored rows from the window's first tile on (the last tile row reads the row past
    // the grid's edge); a zoom wider than 31 tiles takes the window again further on.
    uint64_t hiddenBits[kGridRows] = {}, nearBits[kGridRows] = {};
    const SGridRows& rows = GridRows(2 * y0, 2 * y1);
    int32_t windowTile = x0;
    rows.Window(2 * x0, hiddenBits, nearBits);
    auto* p = reinterpret_cast<unsigned char*>(positions);
    auto* c = reinterpret_cast<unsigned char*>(colours);
    int32_t count = 0;
    // One vertex into the streams; the colour is already in the stream's order.
    auto emit = [&](float x, float y, uint32_t colour)
    {
        float* at = reinterpret_cast<float*>(p + std::ptrdiff_t(count) * positionStride);
        at[0] = x;
        at[1] = 0.0f;
        at[2] = y;
        *reinterpret_cast<uint32_t*>(c + std::ptrdiff_t(count) * colourStride) = colour;
        ++count;
    };
    SStripFrame strip;
    strip.points = m_pPoints;
    strip.cx = cx;
    strip.cy = cy;
    strip.scale = scale;
    strip.R2 = R2;
    strip.fadeStart = fadeStart;
    strip.fadeStart2 = fadeStart2;
    strip.positions = p;
    strip.colours = c;
    strip.positionStride = positionStride;
    strip.colourStride = colourStride;
    const uint8_t* previousLast = nullptr;
    for (int32_t tx = x0; tx < x1; ++tx)
    {
        if (2 * (tx - windowTile) + 3 > 64)
        {
            windowTile = tx;
            rows.Window(2 * tx, hiddenBits, nearBits);
        }
        for (int32_t ty = y0; ty < y1; ++ty)
        {
            const STile& tile = m_pTiles[tx * SZamLayout::kTiles + ty];
            int32_t n = tile.count;
            if (n <= 0) continue;
            const float leftWorld = float((int32_t(m_layout.originX) + tx) * 240);
            const float bottomWorld = float((int32_t(m_layout.originY) + ty) * 240);
            const float left = leftWorld - cx, bottom = bottomWorld - cy;
            // The nearest and farthest of the four corners.
            const float l2 = left * left, r2 = (left + kTileSize) * (left + kTileSize);
            const float b2 = bottom * bottom, t2 = (bottom + kTileSize) * (bottom + kTileSize);
            const float nearest = (l2 < r2 ? l2 : r2) + (b2 < t2 ? b2 : t2);
            const float farthest = (l2 > r2 ? l2 : r2) + (b2 > t2 ? b2 : t2);
            if (nearest > R2) continue;
            const uint8_t* indices = tile.indices;
            // Two degenerate triangles join this strip to the one before.
            if (previousLast && count + 2 <= room)
            {
                const SPoint& a = m_pPoints[ReadI16(previousLast)];
                const SPoint& b = m_pPoints[ReadI16(indices)];
                emit((a.x - cx) * scale, (a.y - cy) * scale, 0);
                emit((b.x - cx) * scale, (b.y - cy) * scale, 0);
            }
            previousLast = indices + 2 * (n - 1);
            // Zone (i, j) of the tile is explored cell (2 tx + i, 2 ty + j).
            const int32_t offset = 2 * (tx - windowTile);
            uint32_t hidden9 = 0, near9 = 0;
            for (int32_t j = 0; j < 3; ++j)
            {
                hidden9 |= (uint32_t(hiddenBits[2 * ty + j] >> offset) & 7u) << (3 * j);
                near9 |= (uint32_t(nearBits[2 * ty + j] >> offset) & 7u) << (3 * j);
            }
            if (n > room - count) n = room - count;
            // A strip inside its tile in one state takes that state's colour; one whose
            // vertices all lie within R - 240 of the centre needs no fade.
            const bool uniform = tile.inside &&
                                 (hidden9 == 0x1FFu || (hidden9 == 0 && (near9 == 0 || near9 == 0x1FFu)));
            strip.only = kShade[hidden9 ? 2 : near9 ? 1 : 0];
            strip.hidden9 = hidden9;
            strip.near9 = near9;
            const bool fading = fade && !(tile.inside && farthest <= fadeStart2);
            strip.indices = indices;
            strip.left = leftWorld;
            strip.bottom = bottomWorld;
            if (fading)
                count = uniform ? EmitStrip<true, false>(strip, n, count)
                                : EmitStrip<true, true>(strip, n, count);
            else
                count = uniform ? EmitStrip<false, false>(strip, n, count)
                                : EmitStrip<false, true>(strip, n, count);
        }
    }
    builder.EndRaw(1, count);
}
