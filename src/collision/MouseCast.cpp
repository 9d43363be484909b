// The mouse cast's ground half and the grid ray walk over the floors.
#include "collision/MouseCast.h"

#include <cmath>

#include "collision/PathGrid.h"
#include "core/UIHandler.h"

namespace
{
void IgnoreSet(uint32_t, SUIVarValue&) {}
void IgnoreGet(SUIVarValue&) {}
} // namespace

bool SMouseCastResult::GetEntity(uint32_t& out) const
{
    if (m_iKind == kNothing) return false;
    out = m_uEntity;
    return true;
}

bool SMouseCastResult::GetPosition(SVec3& out) const
{
    if (m_iKind == kNothing) return false;
    out = m_vPosition;
    return true;
}

SMouseCastResult& GetMouseCastResult()
{
    static SMouseCastResult s_result = []
    {
        GetUIHandler().Register("drawmousecast", IgnoreSet, IgnoreGet);
        return SMouseCastResult{0, {0.0f, 0.0f, 0.0f}, SMouseCastResult::kNothing};
    }();
    return s_result;
}

bool MouseToNdc(const SMouseCastView& view, float& nx, float& ny)
{
    const float mx = view.m_fMouseX - view.m_fLeft, my = view.m_fMouseY - view.m_fTop;
    // A viewport without size has no pointer position to divide by.
    if (mx < 0.0f || my < 0.0f || !(view.m_fWidth > 0.0f) || !(view.m_fHeight > 0.0f)) return false;
    if (mx > view.m_fWidth || my > view.m_fHeight) return false;
    nx = mx / (view.m_fWidth * 0.5f) - 1.0f;
    ny = 1.0f - my / (view.m_fHeight * 0.5f);
    return true;
}

void NdcToWorldRay(const float m[16], float nx, float ny, SVec3& nearPoint, SVec3& farPoint)
{
    auto transform = [m](float x, float y, float z)
    {
        float out[4];
        for (int j = 0; j < 4; ++j)
            out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
        const float w = out[3] != 0.0f ? out[3] : 1.0f;
        return SVec3{out[0] / w, out[1] / w, out[2] / w};
    };
    nearPoint = transform(nx, ny, 0.0f);
    farPoint = transform(nx, ny, 1.0f);
}

void CastMouseToGround(const SMouseCastView& view, SMouseCastResult& result)
{
    float nx = 0.0f, ny = 0.0f;
    result.m_iKind = SMouseCastResult::kNothing;
    result.m_uEntity = 0;
    if (!MouseToNdc(view, nx, ny)) return;
    SVec3 p0, p1, ground;
    NdcToWorldRay(view.m_afInverseViewProjection, nx, ny, p0, p1);
    if (GetPathGrid().CastRay(p0, p1, ground))
    {
        result.m_iKind = SMouseCastResult::kGround;
        result.m_vPosition = ground;
    }
}

bool CPathGrid::CastRay(const SVec3& start, const SVec3& end, SVec3& out) const
{
    const float s = m_fCellSize;
    if (!(s > 0.0f) || m_uWidth == 0 || m_uHeight == 0) return false;
    float d[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    for (float& c : d)
        c /= length;

    // The height range spans the 255 levels of 12 units.
    const float lo[3] = {m_fCentreX, m_fCentreY, m_fBaseHeight};
    const float hi[3] = {m_fCentreX + float(m_uWidth) * s, m_fCentreY + float(m_uHeight) * s,
                         m_fBaseHeight + 255.0f * kLevelHeight};
    float p[3] = {start.x, start.y, start.z};
    for (int a = 0; a < 3; ++a)
        if ((p[a] < lo[a] && d[a] <= 0.0f) || (p[a] > hi[a] && d[a] >= 0.0f)) return false;

    SCellPos c = CellOf({p[0], p[1], p[2]});
    if (!IsInsideColumnRow(c.x, c.y))
    {
        float t = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            float entry = 0.0f;
            if (p[a] < lo[a])
                entry = (lo[a] - p[a]) / d[a];
            else if (p[a] > hi[a])
                entry = (hi[a] - p[a]) / d[a];
            if (entry > t) t = entry;
        }
        for (int a = 0; a < 3; ++a)
            p[a] += d[a] * t;
        c = CellOf({p[0], p[1], p[2]});
    }

    float tx = 0.0f, dtx = 0.0f, ty = 0.0f, dty = 0.0f, tz = 0.0f, dtz = 0.0f;
    if (d[0] != 0.0f)
    {
        tx = std::fabs(std::fmod(p[0] + s - m_fCentreX, s) / d[0]);
        dtx = std::fabs(s / d[0]);
    }
    if (d[1] != 0.0f)
    {
        ty = std::fabs(std::fmod(p[1] + s - m_fCentreY, s) / d[1]);
        dty = std::fabs(s / d[1]);
    }
    if (d[2] != 0.0f)
    {
        tz = std::fabs(std::fmod(p[2] + s - m_fBaseHeight, kLevelHeight) / d[2]);
        dtz = std::fabs(kLevelHeight / d[2]);
    }
    const int32_t sx = d[0] < 0.0f ? -1 : 1, sy = d[1] < 0.0f ? -1 : 1;

    // Each step leaves a cell or a level; the walk ends when it leaves the grid.
    for (int32_t guard = 0; guard < 4 * (kMaxSide + 255) + 16; ++guard)
    {
        float t;
        int axis;
        if (tx > 0.0f && tx < ty)
            axis = tx < tz ? 0 : 2;
        else
        {
            if (ty <= 0.0f) return false;
            axis = ty < tz ? 1 : 2;
        }
        if (axis == 0)
        {
            c.x += sx;
            t = tx;
            tx += dtx;
        }
        else if (axis == 1)
        {
            c.y += sy;
            t = ty;
            ty += dty;
        }
        else
        {
            if (tz <= 0.0f) return false;
            t = tz;
            tz += dtz;
        }
        if (!IsInsideColumnRow(c.x, c.y)) return false;
        const SVec3 q = {p[0] + d[0] * t, p[1] + d[1] * t, p[2] + d[2] * t};
        const SPathCell& cell = PeekCell(c.x, c.y);
        const uint8_t floors[2] = {cell.m_uFloorA, cell.m_uFloorB};
        const uint8_t flags[2] = {cell.m_uFlagsA, cell.m_uFlagsB};
        for (int f = 0; f < 2; ++f)
        {
            if (floors[f] == 255 || flags[f] == 0) continue;
            const float h = float(floors[f]) * kLevelHeight + m_fBaseHeight;
            if (std::fabs(h - q.z) <= 6.0f && std::fabs(h - p[2]) >= 6.0f && (flags[f] & kCellLoaded))
            {
                out = q;
                return true;
            }
        }
    }
    return false;
}
