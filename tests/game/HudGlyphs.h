// What the game tests read of the HUD's drawn glyphs.
#pragma once
#include <cmath>
#include <cstdint>

#include "render/ProcGeometry.h"
#include "ui/hud/Hud.h"

// Whether every vertex of the primitive takes its texture from the glyph's rectangle of
// the HUD's layout table (glyph rectangles of the demo layout do not overlap).
inline bool IsGlyph(const SRecordedProcPrimitive& p, uint16_t glyph)
{
    const float* r = GetHud().GetCoordRect(glyph);
    float u0 = r[0], u1 = r[0], v0 = r[1], v1 = r[1];
    for (int32_t k = 1; k < 4; ++k)
    {
        u0 = std::fmin(u0, r[2 * k]), u1 = std::fmax(u1, r[2 * k]);
        v0 = std::fmin(v0, r[2 * k + 1]), v1 = std::fmax(v1, r[2 * k + 1]);
    }
    if (p.m_iVertexCount < 3 || !(u1 > u0)) return false;
    constexpr float e = 1e-4f;
    for (int32_t i = 0; i < p.m_iVertexCount; ++i)
    {
        const SProcVertex& v = p.m_aVertices[i];
        if (v.m_fU < u0 - e || v.m_fU > u1 + e || v.m_fV < v0 - e || v.m_fV > v1 + e) return false;
    }
    return true;
}
