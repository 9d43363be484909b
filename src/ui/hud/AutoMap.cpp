// The explored-area grid and the automap's shared view state.
#include "ui/hud/AutoMap.h"

#include <cmath>
#include <atomic>
#include <cstring>

CAutoMap& GetAutoMap()
{
    // Built on the first call and kept until the program exits, so every caller shares one grid
    // and one view state.
    static CAutoMap s_autoMap;
    return s_autoMap;
}

namespace
{
// Revisions are unique in the process, so that a grid made again never repeats one.
uint32_t NextGridRevision()
{
    static std::atomic<uint32_t> s_revision{0};
    // Incremented before use, so the first revision is 1. The strip generator's row cache starts
    // at 0 and therefore reads the grid on its first use.
    return ++s_revision;
}
} // namespace

// A set bit means hidden, so a new map starts fully explored.
CAutoMap::CAutoMap()
{
    std::memset(m_auHidden, 0, sizeof(m_auHidden));
    m_uGridRevision = NextGridRevision();
}

// Only the pan state is cleared; the grid, origin, rotation and enabled flag stay.
void CAutoMap::Init()
{
    m_fPanTime = 0.0f;
    m_vPanOffset = {};
}

// The source must hold kGridBytes bytes. Null keeps the current grid and its revision.
void CAutoMap::SetExploredGrid(const uint8_t* grid)
{
    if (!grid) return;
    std::memcpy(m_auHidden, grid, sizeof(m_auHidden));
    m_uGridRevision = NextGridRevision();
}

// Also sets the 28 spare bits after the last of the 6724 cells, which no cell index reaches.
void CAutoMap::HideAll()
{
    std::memset(m_auHidden, 0xFF, sizeof(m_auHidden));
    m_uGridRevision = NextGridRevision();
}

void CAutoMap::RevealAll()
{
    std::memset(m_auHidden, 0, sizeof(m_auHidden));
    m_uGridRevision = NextGridRevision();
}

void CAutoMap::SetEnabled(bool on)
{
    m_uFlags = uint8_t(on ? (m_uFlags | kEnabled) : (m_uFlags & ~kEnabled));
}

// Afterwards RevealAt does nothing until SetEnabled(true) is called.
void CAutoMap::Reset()
{
    HideAll();
    SetEnabled(false);
}

// Cells outside the grid count as explored. Cell (5, 1) has index 87, which is bit 23 of word 2.
bool CAutoMap::IsCellHidden(int32_t x, int32_t y)
{
    if (x < 0 || x >= kCells || y < 0 || y >= kCells) return false;
    const int32_t index = x + kCells * y;
    return (m_auHidden[index / 32] >> (index % 32)) & 1u;
}

bool CAutoMap::IsPositionHidden(float x, float y)
{
    // The half makes the truncation pick the nearest cell: from origin 0, x = 170 gives cell 1 and
    // x = 190 gives cell 2.
    const float gx = x / kCellSize - float(m_iOriginX) + 0.5f, gy = y / kCellSize - float(m_iOriginY) + 0.5f;
    // Far outside the grid the truncation would not fit an integer.
    if (!(std::fabs(gx) < 1.0e6f) || !(std::fabs(gy) < 1.0e6f)) return false;
    return IsCellHidden(int32_t(gx), int32_t(gy));
}

template <class F> bool CAutoMap::WalkDisc(const SVec3& position, float radius, F&& visit)
{
    const float fx = position.x / kCellSize - float(m_iOriginX), fy = position.y / kCellSize - float(m_iOriginY);
    const float fn = radius / kCellSize;
    // Written as negated comparisons so that NaN is turned away too, before the integer casts.
    if (!(std::fabs(fx) < 1.0e6f) || !(std::fabs(fy) < 1.0e6f) || !(std::fabs(fn) < 1.0e6f)) return true;
    const int32_t cx = int32_t(fx), cy = int32_t(fy), n = int32_t(fn);
    // A radius below one cell touches nothing.
    if (n <= 0) return true;
    // The disc is symmetric: n cells either side of the centre cell.
    for (int32_t dy = -n; dy <= n; ++dy)
    {
        const int32_t y = cy + dy;
        if (y < 0 || y >= kCells) continue;
        for (int32_t dx = -n; dx <= n; ++dx)
        {
            const int32_t x = cx + dx;
            // Clipping comes before the visit, so visitors always get a valid index. A radius of
            // 480 gives n = 4: offset (0, 4) is in, but (3, 3) is out, as 18 exceeds 16.
            if (x < 0 || x >= kCells || dx * dx + dy * dy > n * n) continue;
            if (!visit(x + kCells * y)) return false;
        }
    }
    return true;
}

// True only if no explored cell is met; the first one ends the walk. A disc that touches no grid
// cell also counts as hidden, unlike a single cell outside the grid.
bool CAutoMap::IsAreaHidden(const SVec3& position, float radius)
{
    if (!IsEnabled()) return true;
    return WalkDisc(position, radius,
                    [this](int32_t index) { return ((m_auHidden[index / 32] >> (index % 32)) & 1u) != 0; });
}

// The result is true in every case, so it does not tell whether anything was uncovered.
bool CAutoMap::RevealAt(const SVec3& position, float radius)
{
    if (!IsEnabled()) return true;
    WalkDisc(position, radius,
             [this](int32_t index)
             {
                 uint32_t& word = m_auHidden[index / 32];
                 const uint32_t bit = 1u << (index % 32);
                 // The revision moves only when a hidden cell opens, so a hero standing on
                 // explored ground does not force the generator to read its rows again.
                 if (word & bit)
                 {
                     word &= ~bit;
                     m_uGridRevision = NextGridRevision();
                 }
                 return true;
             });
    return true;
}

void CAutoMap::GetOrigin(float& x, float& y)
{
    x = float(m_iOriginX) * kCellSize;
    y = float(m_iOriginY) * kCellSize;
}

// The origin is kept in whole cells and the remainder is dropped: 250 is stored as 2 and read back
// as 240. Values that would not fit 16 bits, and NaN, become 0.
void CAutoMap::SetOrigin(float x, float y)
{
    const float gx = x / kCellSize, gy = y / kCellSize;
    m_iOriginX = std::fabs(gx) < 32767.0f ? int16_t(gx) : 0;
    m_iOriginY = std::fabs(gy) < 32767.0f ? int16_t(gy) : 0;
}

void CAutoMap::SetValueA(const uint32_t (&pair)[2])
{
    m_auPairA[0] = pair[0];
    m_auPairA[1] = pair[1];
}

void CAutoMap::SetValueB(const uint32_t (&pair)[2])
{
    m_auPairB[0] = pair[0];
    m_auPairB[1] = pair[1];
}

// Stick values up to 0.5 are ignored. The angle turns first, so the move already follows the new
// heading: at speed 1, dx = 1 for 0.1 seconds moves 200 units along x at angle 0, or along y at a
// quarter turn.
void CAutoMap::PanAndRotate(SVec3& position, float& angle, float dx, float dy, float turn, float dt, float speed)
{
    SVec3 offset{};
    if (std::fabs(dx) > 0.5f) offset.x = dx * 2000.0f * dt * speed;
    if (std::fabs(dy) > 0.5f) offset.y = dy * 2000.0f * dt * speed;
    if (std::fabs(turn) > 0.5f) angle -= turn * 3.0f * dt * speed;
    // The offset turned about the vertical axis by the new angle.
    const float c = std::cos(angle), s = std::sin(angle);
    position.x += offset.x * c - offset.y * s;
    position.y += offset.x * s + offset.y * c;
    position.z += offset.z;
}

// With the origin at 240, x = 600 becomes 5 - 2 = 3. Height has no origin to subtract.
SVec3 WorldToAutoMapGrid(const SVec3& world, float* scale)
{
    float ox = 0.0f, oy = 0.0f;
    GetAutoMap().GetOrigin(ox, oy);
    const float k = 1.0f / CAutoMap::kCellSize;
    if (scale) *scale = k;
    return {world.x * k - ox * k, world.y * k - oy * k, world.z * k};
}
