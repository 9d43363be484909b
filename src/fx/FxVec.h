// Small vector helpers the effect primitives share for their geometry.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/MathUtils.h"
#include "gap/Math.h"
#include "render/ProcGeometry.h"

namespace fxv
{
using VecOps::Add;
using VecOps::Cross;
using VecOps::Dot;
using VecOps::Scale;
using VecOps::Sub;

inline double Squared(const SVec3& a)
{
    return double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
}
inline SVec3 Lerp(const SVec3& a, const SVec3& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// The vector divided by its length when its squared length exceeds the limit; else as it is.
inline SVec3 NormalisedAbove(const SVec3& a, double limit)
{
    const double squared = Squared(a);
    if (!(squared > limit)) return a;
    const float inverse = float(1.0 / std::sqrt(squared));
    return Scale(a, inverse);
}
inline Gap::Math::igVec3f ToIg(const SVec3& a)
{
    return {a.x, a.y, a.z};
}
inline SVec3 FromIg(const Gap::Math::igVec3f& a)
{
    return {a.x, a.y, a.z};
}
// The point through the matrix (rotation and translation).
inline SVec3 Transform(const Gap::Math::igMatrix44f& m, const SVec3& p)
{
    return FromIg(m.transformPoint(ToIg(p)));
}
// a.x × first + a.y × second + a.z × third.
inline SVec3 InAxes(const SVec3& a, const SVec3 (&axes)[3])
{
    return Add(Add(Scale(axes[0], a.x), Scale(axes[1], a.y)), Scale(axes[2], a.z));
}

// One vertex into the plain or the lit builder of a strip.
struct SFxEmitter
{
    IProcGeometryBuilder& m_builder;
    IProcGeometryBuilderLit* m_pLit;
    uint32_t m_uColour;
    bool m_bTurned;
    void Begin()
    {
        if (m_pLit)
            m_pLit->Begin(1);
        else
            m_builder.Begin(1);
    }
    void Vertex(const SVec3& p, float u, float v)
    {
        const float position[3] = {p.x, p.y, p.z};
        const float uv[2] = {u, v};
        // The plain form is the builders' fast path; it is the turned form with no turn.
        if (m_bTurned)
            m_builder.AddVertexTurned(position, uv, m_uColour, true);
        else
            m_builder.AddVertex(position, uv, m_uColour);
    }
    void LitVertex(const SVec3& p, float u, float v, const SVec3& n, const SVec3& t, const SVec3& b)
    {
        const float position[3] = {p.x, p.y, p.z};
        const float uv[2] = {u, v};
        const float normal[3] = {n.x, n.y, n.z}, tangent[3] = {t.x, t.y, t.z}, binormal[3] = {b.x, b.y, b.z};
        m_pLit->AddVertexTurned(position, uv, normal, tangent, binormal, m_uColour, m_bTurned);
    }
    void End()
    {
        if (m_pLit)
            m_pLit->End();
        else
            m_builder.End();
    }
};
} // namespace fxv
