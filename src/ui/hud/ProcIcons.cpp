// The icon pool and the icon quads.
#include "ui/hud/ProcIcons.h"

#include <cmath>

#include "ui/hud/ProcRect.h"

namespace
{
// One fixed pool serves the icon lists. The ring is a queue of free indices, taken at read and
// given back at write. Both positions are equal when the pool is full and when it is empty, so
// inUse tells the two apart.
struct SIconPool
{
    SProcIcon records[kIconPoolSize];
    // Indices are stored as bytes, here and in CProcIcons, so the pool size must not exceed 256.
    uint8_t ring[kIconPoolSize];
    bool used[kIconPoolSize];
    int32_t read = 0, write = 0, inUse = 0;
    SIconPool()
    {
        for (int32_t i = 0; i < kIconPoolSize; ++i)
        {
            ring[i] = uint8_t(i);
            used[i] = false;
        }
    }
};
SIconPool& IconPool()
{
    static SIconPool s_pool;
    return s_pool;
}

int32_t AllocIcon()
{
    SIconPool& pool = IconPool();
    if (pool.inUse >= kIconPoolSize) return -1;
    const uint8_t index = pool.ring[pool.read];
    pool.read = (pool.read + 1) % kIconPoolSize;
    pool.used[index] = true;
    ++pool.inUse;
    // The record is reset because its last user's values are still in it.
    pool.records[index] = SProcIcon{};
    return index;
}

void FreeIcon(uint8_t index)
{
    SIconPool& pool = IconPool();
    // An index freed twice would stand in the ring twice and be handed to two users, so a second
    // release is ignored.
    if (index >= kIconPoolSize || !pool.used[index]) return;
    pool.used[index] = false;
    pool.ring[pool.write] = index;
    pool.write = (pool.write + 1) % kIconPoolSize;
    --pool.inUse;
}
} // namespace

int32_t GetProcIconsInUse()
{
    return IconPool().inUse;
}

void CProcIcons::AddIconEx(const float (&position)[3], const float (&rgba)[4], const float (&size)[2],
                           uint8_t cell, float rotation, uint8_t lastCell)
{
    // A full list or an exhausted pool drops the icon without a sign to the caller.
    if (m_iCount >= kIconPoolSize) return;
    const int32_t index = AllocIcon();
    if (index < 0) return;
    SProcIcon& icon = IconPool().records[index];
    icon.colour = PackColor(rgba);
    icon.x = position[0];
    icon.y = position[2];
    icon.depth = int16_t(position[1]);
    icon.width = int16_t(size[0]);
    icon.height = int16_t(size[1]);
    icon.cell = cell;
    icon.lastCell = lastCell;
    // A non-finite angle would never wrap; it counts as no rotation.
    if (!std::isfinite(rotation)) rotation = 0.0f;
    // Far angles are reduced in one step, so the loops below have little left to do.
    if (rotation > 2.0f * kTwoPi || rotation < -kTwoPi) rotation = std::fmod(rotation, kTwoPi);
    while (rotation > kTwoPi)
        rotation -= kTwoPi;
    while (rotation < 0.0f)
        rotation += kTwoPi;
    // The turn is stored in 255 steps: a quarter turn becomes 63, which Generate reads back as
    // about 88.9 degrees.
    icon.rotation = uint8_t(int32_t(rotation / kTwoPi * 255.0f));
    m_auIndices[m_iCount++] = uint8_t(index);
}

void CProcIcons::AddIcon(const float (&position)[3], const float (&rgba)[4], float size, uint8_t cell,
                         float rotation, uint8_t lastCell)
{
    const float both[2] = {size, size};
    AddIconEx(position, rgba, both, cell, rotation, lastCell);
}

void CProcIcons::Clear()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        FreeIcon(m_auIndices[i]);
    m_iCount = 0;
}

// The pointer leads into the shared pool and holds until Clear or Generate gives the record back.
const SProcIcon* CProcIcons::GetIcon(int32_t i) const
{
    return i >= 0 && i < m_iCount ? &IconPool().records[m_auIndices[i]] : nullptr;
}

void CProcIcons::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool)
{
    // The high four bits hold the columns less one and the low four the rows less one: 0x73 means
    // 8 columns and 4 rows.
    const int32_t columns = (m_uLayout >> 4) + 1, rows = (m_uLayout & 15) + 1;
    const float cellU = 1.0f / float(columns), cellV = 1.0f / float(rows);
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const SProcIcon& icon = IconPool().records[m_auIndices[i]];
        float hw = float(icon.width) / 2.0f, hh = float(icon.height) / 2.0f;
        // Icons less than two units across are widened to two, so a zero or negative size still
        // gives a quad.
        if (hw < 1.0f) hw = 1.0f;
        if (hh < 1.0f) hh = 1.0f;
        SVec3 c[4] = {{-hw, 0.0f, -hh}, {-hw, 0.0f, hh}, {hw, 0.0f, -hh}, {hw, 0.0f, hh}};
        const float angle = float(icon.rotation) * kTwoPi / 255.0f;
        const float cosR = std::cos(angle), sinR = std::sin(angle);
        for (SVec3& corner : c)
        {
            // The corner is turned around the icon's own centre, so this must come before the
            // position is added.
            if (icon.rotation != 0)
                corner = {corner.x * cosR + corner.z * sinR, 0.0f, -corner.x * sinR + corner.z * cosR};
            corner = {icon.x + corner.x, float(icon.depth), icon.y + corner.z};
        }
        // Cells count from the top left, with v 1 at the top. In 8 by 4 cells, cell 10 gives u0
        // 0.25 and vTop 0.75; a last cell of 19 then gives u1 0.5 and vBottom 0.25, a block of two
        // by two.
        const float u0 = float(icon.cell % columns) / float(columns);
        const float vTop = 1.0f - float(icon.cell / columns) / float(rows);
        float u1 = u0 + cellU, vBottom = vTop - cellV;
        if (icon.lastCell != kSingleCell)
        {
            u1 = float(icon.lastCell % columns + 1) / float(columns);
            // The bottom of the last cell's row (rows counted from the top).
            vBottom = 1.0f - float(icon.lastCell / columns + 1) / float(rows);
        }
        // The order must match the corners in c: bottom left, top left, bottom right, top right.
        const float uv[4][2] = {{u0, vBottom}, {u0, vTop}, {u1, vBottom}, {u1, vTop}};
        builder.BeginPrimitive(1, nullptr, 0);
        for (int32_t k = 0; k < 4; ++k)
            builder.AddVertex({c[k], uv[k][0], uv[k][1], icon.colour});
        builder.EndPrimitive();
    }
    // Generating uses the icons up and returns their records to the pool, so they must be added
    // again before the next call.
    Clear();
}
