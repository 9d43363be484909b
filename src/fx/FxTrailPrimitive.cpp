// The trail primitive: recording its point, and the B-spline strip through the history.
#include "fx/FxTrailPrimitive.h"

#include <cmath>

#include "entities/GameEntity.h"
#include "fx/FxSpawn.h"
#include "fx/FxVec.h"
#include "render/ModelComponents.h"

using namespace fxv;

namespace
{
// The uniform cubic B-spline of four values at s.
float Spline(float a, float b, float c, float d, float s)
{
    // The curve passes near its control values, not through them. It starts at (a + 4b + c) / 6
    // and ends at (b + 4c + d) / 6, which is the start of the next four values, so neighbouring
    // pieces meet. For 0, 6, 12, 18 it runs from 6 to 12.
    const float c3 = -a + 3.0f * b - 3.0f * c + d;
    const float c2 = 3.0f * a - 6.0f * b + 3.0f * c;
    const float c1 = 3.0f * c - 3.0f * a;
    const float c0 = a + 4.0f * b + c;
    return (((c3 * s + c2) * s + c1) * s + c0) / 6.0f;
}
} // namespace

void CFxTrailPrimitive::SetTiming(float start, float life)
{
    CFxProcPrimitiveBase::SetTiming(start, life);
    // The head may stay where it is: Ring finds the oldest point from head and count together, so
    // a history can begin at any slot.
    m_iCount = 0;
}

void CFxTrailPrimitive::PushTrailPoint(const SVec3& point, float length)
{
    // The head starts at -1, so the first point goes to slot 0; after slot 23 it wraps to 0.
    m_iHead = int16_t(m_iHead + 1 >= kPoints ? 0 : m_iHead + 1);
    if (m_iCount < kPoints)
        ++m_iCount;
    else
    {
        // The slot at the head held the oldest point; the next oldest becomes the oldest.
        m_fTotalLength -= m_afSegments[m_iHead];
        // The second modulo is needed because % keeps a negative sign: head 0 with 24 points gives
        // -23, then slot 1. That point's segment led to the one just dropped, so its length leaves
        // the total and becomes 0.
        const int32_t oldest = ((m_iHead - m_iCount + 1) % kPoints + kPoints) % kPoints;
        m_fTotalLength -= m_afSegments[oldest];
        m_afSegments[oldest] = 0.0f;
    }
    m_avPoints[m_iHead] = point;
    m_afSegments[m_iHead] = length;
    m_fTotalLength += length;
}

bool CFxTrailPrimitive::Update(float now, float dt)
{
    // The place is recorded before Integrate moves the primitive, so the history holds this
    // frame's starting position.
    SVec3 p = Add(m_vAnchor, m_vOffset);
    const float t = GetLifeFraction(now);
    const float angle = m_rotation.Evaluate(t), radius = m_rotationRadius.Evaluate(t);
    const float minimum = m_minimumSegment.Evaluate(t);
    if (angle != 0.0f || radius != 0.0f)
    {
        // A nearly still point has no direction of travel, so the orbit is laid about the world's
        // z axis instead.
        const SVec3 direction =
            Squared(m_vVelocity) > 0.0001 ? NormalisedAbove(m_vVelocity, 0.0) : SVec3{0.0f, 0.0f, 1.0f};
        SVec3 side, up;
        BuildBasisFromForward(direction, side, up);
        // Rebuilt from the cross product so that the orbit's plane is square to the direction. An
        // angle of 0 lies along up, a quarter turn along side.
        up = Cross(direction, side);
        const SVec3 orbit = Add(Scale(up, std::cos(angle)), Scale(side, std::sin(angle)));
        if (Squared(orbit) > 0.0001) p = Add(p, Scale(NormalisedAbove(orbit, 0.0), radius));
    }
    // A position that isn't finite is left out of the history, where it would spoil the total
    // length; time still advances.
    if (IsFiniteVec3(p.x, p.y, p.z))
    {
        CSafePtr<IModel>* slot = m_uAttachEntity ? GetEntityModelRef(m_uAttachEntity) : nullptr;
        if (IModel* model = slot ? slot->Get() : nullptr)
        {
            // Pushed off the model's origin (a negative push pulls in).
            const float off = m_pushOut.Evaluate(t);
            const Gap::Math::igVec3f c = ModelMatrixOf(model).getTranslation();
            // Points from the trail toward the model, so subtracting it below moves outward.
            // Within 0.01 units it stays unnormalised and the push is tiny.
            const SVec3 d = NormalisedAbove(Sub(FromIg(c), p), 0.0001);
            p = Sub(p, Scale(d, off));
        }
        const float length = m_iCount == 0 ? 0.0f : float(std::sqrt(Squared(Sub(p, m_avPoints[m_iHead]))));
        // The first two points are taken whatever their distance. After that the point must be
        // further than the minimum from the newest one; until then the ribbon's end stays at the
        // last recorded place.
        if (m_iCount <= 1 || length > minimum) PushTrailPoint(p, length);
    }
    ScaleTimeStep(dt);
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    Integrate(dt, now, turn);
    return m_fStartTime + m_fLife >= now;
}

void CFxTrailPrimitive::Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                                 bool lit)
{
    const int32_t n = m_iCount;
    // Three points are the least the two closing pairs and the first pair need; with exactly three
    // the spline loop doesn't run.
    if (n < 3) return;
    const float t = GetLifeFraction(now);
    float rgba[4];
    SFxEmitter out = {builder, lit ? builder.GetLitBuilder() : nullptr,
                      (GetColor(rgba, t), PackColorABGR(rgba)), (m_uFlags & (1u << 18)) != 0};
    const float scale = m_uvScale.Evaluate(t);
    // Points that all coincide have no length to spread the texture over: every along
    // coordinate is 0.
    const bool measured = m_fTotalLength > 0.0f && std::isfinite(1.0f / m_fTotalLength);
    // A total so small that its reciprocal overflows is handled like a zero length.
    const float inverse = measured ? 1.0f / m_fTotalLength : 0.0f;
    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    SVec3 axes[3];
    GetViewAxes(view ? *view : identity, axes);
    const SVec3& forward = axes[0];
    const float width = GetSize(t, 1.0f);
    // A negative scale swaps the strip's two edges in v as well as reversing the along coordinate.
    const float vA = scale < 0.0f ? 0.0f : 1.0f, vB = scale < 0.0f ? 1.0f : 0.0f;

    SVec3 points[kPoints], directions[kPoints], sides[kPoints];
    float along[kPoints];
    for (int32_t k = 0; k < n; ++k)
        points[k] = GetPoint(k);
    // There is one direction and one side fewer than points, which is why the last point reuses
    // the entries at n - 2.
    for (int32_t k = 0; k + 1 < n; ++k)
    {
        directions[k] = NormalisedAbove(Sub(points[k + 1], points[k]), 0.0001);
        // Square to both the view's forward axis and the segment, which turns the ribbon's face to
        // the camera.
        sides[k] = Cross(forward, directions[k]);
    }
    along[0] = measured ? GetSegmentLength(0) : 0.0f;
    // Distance travelled as a share of the total: segments 0, 2 and 6 at scale 1 give 0, 0.25 and
    // 1. The last value is set outright, free of summing error.
    for (int32_t k = 1; k <= n - 2; ++k)
        along[k] = along[k - 1] + scale * GetSegmentLength(k) * inverse;
    along[n - 1] = measured ? scale : 0.0f;
    const auto fade = [&](int32_t k)
    {
        if (m_uFlags & (1u << 4)) return 1.0f;
        // Scales the width, not the colour. With 24 points at age 0 the oldest has half width and
        // point 12 onward full width; at age 1 points up to 12 have none. Bit 4 turns this off.
        const float f = float(k) / float(n) + 0.5f - t;
        return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    };
    const bool negative = scale * GetSegmentLength(1) * inverse < 0.0f;
    const auto pair = [&](const SVec3& q, const SVec3& side, float f, float a, const SVec3& direction)
    {
        const SVec3 half = Scale(side, f * width * 0.5f);
        if (!out.m_pLit)
        {
            out.Vertex(Add(q, half), a, vA);
            out.Vertex(Sub(q, half), a, vB);
            return;
        }
        // The tangent follows growing u and the binormal growing v, so the lighting frame matches
        // a texture mirrored by a negative scale.
        const SVec3 tangent = negative ? Scale(direction, -1.0f) : direction;
        const SVec3 binormal = NormalisedAbove(Scale(side, f * width * (vA - vB)), 1e-10);
        const SVec3 normal = Cross(binormal, tangent);
        out.LitVertex(Add(q, half), a, vA, normal, tangent, binormal);
        out.LitVertex(Sub(q, half), a, vB, normal, tangent, binormal);
    };
    out.Begin();
    pair(points[0], sides[0], fade(0), along[0], NormalisedAbove(Sub(points[1], points[0]), 1e-10));
    // The spline needs one point before and two after, so i stops at n - 3. The ends are drawn at
    // their recorded places by the pairs outside the loop.
    for (int32_t i = 1; i <= n - 3; ++i)
    {
        const SVec3 &a = points[i - 1], &b = points[i], &c = points[i + 1], &d = points[i + 2];
        // Samples at 0, 0.25, 0.5 and 0.75; 1 is left out because the next piece starts there. A
        // full history gives 21 × 4 + 3 = 87 pairs.
        for (float s = 0.0f; s < 0.9f; s += 0.25f)
        {
            const SVec3 q = {Spline(a.x, b.x, c.x, d.x, s), Spline(a.y, b.y, c.y, d.y, s),
                             Spline(a.z, b.z, c.z, d.z, s)};
            pair(q, Lerp(sides[i - 1], sides[i], s), fade(i), along[i] + (along[i + 1] - along[i]) * s,
                 directions[i]);
        }
    }
    pair(points[n - 2], sides[n - 2], fade(n - 2), along[n - 2], directions[n - 2]);
    pair(points[n - 1], sides[n - 2], fade(n - 1), along[n - 1], directions[n - 2]);
    out.End();
}
