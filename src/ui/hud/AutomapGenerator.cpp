// The ".zam" reader with its checks and the automap's strip generator.
#include "ui/hud/AutomapGenerator.h"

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

// Explored states of a tile's zones.
enum EZoneState : uint8_t
{
    kZoneHidden = 0,
    kZoneBorder = 1,
    kZoneOpen = 2,
};

uint8_t CellState(CAutoMap& grid, int32_t x, int32_t y)
{
    if (grid.IsCellHidden(x, y)) return kZoneHidden;
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
        {
            const int32_t manhattan = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
            if (manhattan == 0 || manhattan > 2) continue;
            if (grid.IsCellHidden(x + dx, y + dy)) return kZoneBorder;
        }
    return kZoneOpen;
}

// 0..2: which of the tile's three zones along one axis a local coordinate falls in.
int32_t ZoneOf(float local)
{
    return local < 60.0f ? 0 : local < 180.0f ? 1 : 2;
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
    layout.tableOffset = SZamLayout::kHeaderBytes + layout.vertexCount * 6 + ((layout.vertexCount & 1) ? 2 : 0);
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
    auto** table = ParseZamLayout(data, size, layout)
                       ? static_cast<const uint8_t**>(
                             PoolAllocZeroed(uint32_t(tiles * sizeof(const uint8_t*)), kPool, "automap tiles"))
                       : nullptr;
    // The list starts, found by one walk, so that each tile takes its list's address.
    auto* lists = static_cast<int32_t*>(
        table && layout.listCount ? PoolAllocUncleared(uint32_t(layout.listCount * 4), kPool, "automap lists")
                                  : nullptr);
    if (!table || (layout.listCount && !lists))
    {
        PoolFree(table, kPool);
        PoolFree(data, kPool);
        return false;
    }
    for (int32_t k = 0, at = layout.listsOffset; k < layout.listCount; ++k)
    {
        lists[k] = at;
        at += 2 + 2 * ReadI16(data + at);
    }
    for (int32_t t = 0; t < tiles; ++t)
    {
        const int32_t entry = ReadI32(data + layout.tableOffset + 4 * t);
        table[t] = entry >= 0 ? data + lists[entry] : nullptr;
    }
    PoolFree(lists, kPool);
    m_pData = data;
    m_ppTiles = table;
    m_pVertices = data + SZamLayout::kHeaderBytes;
    m_layout = layout;
    GetAutoMap().SetOrigin(float(layout.originX) * kTileSize, float(layout.originY) * kTileSize);
    return true;
}

void CAutomapGenerator::Free()
{
    PoolFree(m_ppTiles, kPool);
    PoolFree(m_pData, kPool);
    m_ppTiles = nullptr;
    m_pData = nullptr;
    m_pVertices = nullptr;
    m_layout = SZamLayout();
}

const uint8_t* CAutomapGenerator::GetTileList(int32_t tx, int32_t ty) const
{
    if (!m_ppTiles || tx < 0 || ty < 0 || tx >= SZamLayout::kTiles || ty >= SZamLayout::kTiles) return nullptr;
    return m_ppTiles[tx * SZamLayout::kTiles + ty];
}

void CAutomapGenerator::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool)
{
    if (!HasData()) return;
    float* positions = nullptr;
    uint32_t* colours = nullptr;
    float* uvs = nullptr;
    int32_t positionStride = 0, colourStride = 0, uvStride = 0, room = 0;
    builder.GetWritePointers(positions, colours, uvs, positionStride, colourStride, uvStride, room);
    if (!positions || !colours || room <= 0)
    {
        builder.EndRaw(1, 0);
        return;
    }
    const SAutoMapShared& view = GetAutoMapShared();
    CAutoMap& grid = GetAutoMap();
    const float cx = view.centre.x, cy = view.centre.y;
    const float R = view.radius, fadeStart = R - kTileSize;
    const float scale = view.scale;
    const bool fade = view.mode == 1;
    const int32_t zoom = view.zoom;
    const float ox = float(m_layout.originX), oy = float(m_layout.originY);
    const float ftx = cx / kTileSize - ox, fty = cy / kTileSize - oy;
    if (!(std::fabs(ftx) < 1.0e6f) || !(std::fabs(fty) < 1.0e6f))
    {
        builder.EndRaw(1, 0);
        return;
    }
    const int32_t tcx = int32_t(ftx), tcy = int32_t(fty);
    const int32_t x0 = tcx - zoom > 0 ? tcx - zoom : 0, x1 = tcx + zoom < 40 ? tcx + zoom : 40;
    const int32_t y0 = tcy - zoom > 0 ? tcy - zoom : 0, y1 = tcy + zoom < 40 ? tcy + zoom : 40;
    auto* p = reinterpret_cast<unsigned char*>(positions);
    auto* c = reinterpret_cast<unsigned char*>(colours);
    auto* w = reinterpret_cast<unsigned char*>(uvs);
    int32_t count = 0;
    auto emit = [&](float x, float y, uint32_t colour)
    {
        if (count >= room) return;
        float* at = reinterpret_cast<float*>(p + std::ptrdiff_t(count) * positionStride);
        at[0] = x;
        at[1] = 0.0f;
        at[2] = y;
        // The stream keeps the builder's own order (alpha, red, green, blue from the top).
        *reinterpret_cast<uint32_t*>(c + std::ptrdiff_t(count) * colourStride) = SwapRedBlue(colour);
        if (w)
        {
            float* uv = reinterpret_cast<float*>(w + std::ptrdiff_t(count) * uvStride);
            uv[0] = uv[1] = 0.0f;
        }
        ++count;
    };
    const float R2 = R * R;
    const uint8_t* previousLast = nullptr;
    for (int32_t tx = x0; tx < x1; ++tx)
        for (int32_t ty = y0; ty < y1; ++ty)
        {
            const uint8_t* list = m_ppTiles[tx * SZamLayout::kTiles + ty];
            if (!list) continue;
            const float left = (ox + float(tx)) * kTileSize, bottom = (oy + float(ty)) * kTileSize;
            bool near = false;
            for (int32_t k = 0; k < 4 && !near; ++k)
            {
                const float dx = left + ((k & 1) ? kTileSize : 0.0f) - cx;
                const float dy = bottom + ((k & 2) ? kTileSize : 0.0f) - cy;
                near = dx * dx + dy * dy <= R2;
            }
            if (!near) continue;
            const int32_t n = ReadI16(list);
            if (n <= 0) continue;
            const uint8_t* indices = list + 2;
            // Two degenerate triangles join this strip to the one before.
            if (previousLast)
            {
                const uint8_t* a = m_pVertices + 6 * ReadI16(previousLast);
                const uint8_t* b = m_pVertices + 6 * ReadI16(indices);
                emit((float(ReadI16(a)) - cx) * scale, (float(ReadI16(a + 2)) - cy) * scale, 0);
                emit((float(ReadI16(b)) - cx) * scale, (float(ReadI16(b + 2)) - cy) * scale, 0);
            }
            previousLast = indices + 2 * (n - 1);
            uint8_t states[3][3];
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j)
                    states[i][j] = CellState(grid, 2 * tx + i, 2 * ty + j);
            for (int32_t k = 0; k < n; ++k)
            {
                const uint8_t* v = m_pVertices + 6 * ReadI16(indices + 2 * k);
                const float vx = float(ReadI16(v)), vy = float(ReadI16(v + 2));
                float alpha = float(v[4]);
                if (fade)
                {
                    const float dx = vx - cx, dy = vy - cy;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d > R)
                        alpha = 0.0f;
                    else if (d > fadeStart)
                    {
                        const float x = (d - fadeStart) / kTileSize, x2 = x * x, x4 = x2 * x2;
                        alpha *= 1.0f - x4 * x4;
                    }
                }
                const uint8_t state = states[ZoneOf(vx - left)][ZoneOf(vy - bottom)];
                const uint32_t a = uint32_t(alpha) << 24;
                const uint32_t colour = state == kZoneHidden   ? 0x00FF0000u
                                        : state == kZoneBorder ? (a | 0x00770000u)
                                                               : (a | 0x00FFFFFFu);
                emit((vx - cx) * scale, (vy - cy) * scale, colour);
            }
        }
    builder.EndRaw(1, count);
}
