// The sprite, oriented sprite and spark primitives: their updates, the sprites' homing
// integration and the quads they generate.
#include "fx/FxSpritePrimitives.h"

#include <cmath>

#include "fx/FxVec.h"
#include "game/camera/Camera.h"

using namespace fxv;

namespace
{
// The flags2 bits that keep the rotation axis and the orient axis from turning with the
// attachment (bits 8, 9, 12, 17 and bits 13 to 16).
constexpr uint32_t kKeepRotationAxis = (1u << 8) | (1u << 9) | (1u << 12) | (1u << 17);
// While one of these bits is set, Update leaves the stored orient axis unturned. Bits 13 and 14
// also choose the oriented sprite's facing in Generate: 13 reads the stored axis in camera space,
// 14 takes the velocity instead.
constexpr uint32_t kKeepOrientAxis = (1u << 13) | (1u << 14) | (1u << 15) | (1u << 16);

// The vector given in camera space (forward, right, up) in world axes.
SVec3 InCameraSpace(const SVec3& v)
{
    SVec3 axes[3];
    GetCamera().GetAxes(axes[0], axes[1], axes[2]);
    return InAxes(v, axes);
}

// Fills forward, right and up in that order: the sprites build their quad on entries 1 and 2, the
// spark uses entry 0 as the line of sight. The view may be null.
void ViewAxes(const Gap::Math::igMatrix44f* view, SVec3 (&axes)[3])
{
    if (view)
    {
        CFxProcPrimitiveBase::GetViewAxes(*view, axes);
        return;
    }
    // The identity view's: forward z, right x, up y.
    axes[0] = {0.0f, 0.0f, 1.0f};
    axes[1] = {1.0f, 0.0f, 0.0f};
    axes[2] = {0.0f, 1.0f, 0.0f};
}

// |a|² above the limit: a normalised and its length; else 0.
float UnitAbove(SVec3& a, double limit)
{
    // The limit is held against the squared length, so 0.0001 accepts vectors longer than 0.01.
    // The negated comparison also turns away a NaN. A refused vector keeps its value, and the 0
    // returned tells the caller.
    const double squared = Squared(a);
    if (!(squared > limit)) return 0.0f;
    const double length = std::sqrt(squared);
    a = Scale(a, float(1.0 / length));
    return float(length);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Sprites

bool CFxSpritePrimitive::Integrate(float dt, float now, Gap::Math::igMatrix44f& turn)
{
    const bool followed = ApplyAttachment(dt, now, turn);
    if (m_uFlags & (1u << 4))
    {
        // Homing works the velocity out anew each step: 10 units with 0.5 s left give 20 units a
        // second, and after a step of 0.1 s the remaining 8 units over 0.4 s give 20 again.
        // Acceleration and drag play no part on this path.
        const SVec3 target = Add(m_vEndAnchor, m_vEndOffset);
        const SVec3 p = Add(m_vAnchor, m_vOffset);
        const float remaining = m_fStartTime + m_fLife - now;
        // At the very end the last velocity stays in use.
        if (remaining > 1e-6f) m_vVelocity = Scale(Sub(target, p), 1.0f / remaining);
        m_vOffset = Add(m_vOffset, Scale(m_vVelocity, dt));
        return followed;
    }
    // The offset moves by the old velocity before that is accelerated and then damped; another
    // order would bend the flight differently. A drag of 2 over a step of 0.1 s leaves 0.8 of the
    // velocity.
    m_vOffset = Add(m_vOffset, Scale(m_vVelocity, dt));
    m_vVelocity = Add(m_vVelocity, Scale(m_vAcceleration, dt));
    m_vVelocity = Scale(m_vVelocity, 1.0f - dt * m_fDrag);
    return followed;
}

void CFxSpritePrimitive::TurnRotationAxis(const Gap::Math::igMatrix44f& turn)
{
    if (!(m_uFlags2 & kKeepRotationAxis)) TurnFxVector(m_vRotationAxis, turn);
}

bool CFxSpritePrimitive::Update(float now, float dt)
{
    ScaleTimeStep(dt);
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    if (Integrate(dt, now, turn)) TurnRotationAxis(turn);
    return m_fStartTime + m_fLife >= now;
}

SVec3 CFxSpritePrimitive::RotationAxisNow() const
{
    // Bit 9 wins when both bits are set. The result can have any length, zero included, so Corners
    // measures it before use.
    if (m_uFlags2 & (1u << 9)) return m_vVelocity;
    if (m_uFlags2 & (1u << 8)) return InCameraSpace(m_vRotationAxis);
    return m_vRotationAxis;
}

// The corners are relative to the primitive's position, in the order left-down, left-up,
// right-down, right-up before any turn. EmitQuad relies on this order for its texture coordinates
// and for the edges it takes as tangent and binormal.
[[gnu::always_inline]] inline void CFxSpritePrimitive::Corners(float t, const SVec3& right, const SVec3& up, SVec3 (&c)[4]) const
{
    float angle = m_rotation.Evaluate(t);
    const float radius = m_rotationRadius.Evaluate(t);
    c[0] = Sub(Scale(right, -1.0f), up);
    c[1] = Sub(up, right);
    c[2] = Sub(right, up);
    c[3] = Add(right, up);
    // Neither a turn nor an orbit: the plain square, with no axis to measure.
    if (angle == 0.0f && radius == 0.0f) return;
    SVec3 axis = RotationAxisNow();
    const float length = UnitAbove(axis, 0.0001);
    // An axis no longer than 0.01 gives no direction to turn about: the angle is cleared and the
    // orbit below is skipped too, which leaves the plain square.
    if (length < 1e-7f) angle = 0.0f;
    if (radius != 0.0f && length > 1e-7f)
    {
        SVec3 side, sideUp;
        BuildBasisFromForward(axis, side, sideUp);
        // The shift has to come before the rotation, so that the angle carries the whole quad
        // round the axis. Added afterwards, it would hold the quad at one place while it spins
        // there.
        const SVec3 orbit = Scale(side, radius);
        for (SVec3& corner : c)
            corner = Add(corner, orbit);
    }
    if (angle != 0.0f)
    {
        Gap::Math::igMatrix44f rotation;
        rotation.makeAxisAngleRotation(ToIg(axis), angle);
        Gap::Math::igVec3f points[4];
        for (int32_t i = 0; i < 4; ++i)
            points[i] = ToIg(c[i]);
        rotation.transformPoints(points, points, 4);
        for (int32_t i = 0; i < 4; ++i)
            c[i] = FromIg(points[i]);
    }
}

[[gnu::always_inline]] inline void CFxSpritePrimitive::EmitQuad(IProcGeometryBuilder& builder, float t, const SVec3 (&c)[4], bool lit) const
{
    // Sprites keep the base's colour, size and life fraction: called directly, they inline.
    float rgba[4];
    CFxPrimitiveBase::GetColor(rgba, t);
    // The lit builder is asked for only on a lit pass; if it comes back null, the quad takes one
    // of the unlit paths below.
    SFxEmitter out = {builder, lit ? builder.GetLitBuilder() : nullptr, PackColorABGRInline(rgba),
                      (m_uFlags & (1u << 18)) != 0};
    const SVec3 p = Add(m_vAnchor, m_vOffset);
    static constexpr float kUV[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    out.Begin();
    if (out.m_pLit)
    {
        // Both edges come from the finished corners, so the lighting frame follows the spin:
        // corner 0 to 2 runs along right, corner 0 to 1 along up.
        const SVec3 tangent = NormalisedAbove(Sub(c[2], c[0]), 1e-10);
        const SVec3 binormal = NormalisedAbove(Sub(c[1], c[0]), 1e-10);
        const SVec3 normal = Cross(binormal, tangent);
        for (int32_t i = 0; i < 4; ++i)
            out.LitVertex(Add(p, c[i]), kUV[i][0], kUV[i][1], normal, tangent, binormal);
    }
    else if (out.m_bTurned)
        for (int32_t i = 0; i < 4; ++i)
            out.Vertex(Add(p, c[i]), kUV[i][0], kUV[i][1]);
    else
    {
        float positions[4][3];
        for (int32_t i = 0; i < 4; ++i)
        {
            positions[i][0] = p.x + c[i].x;
            positions[i][1] = p.y + c[i].y;
            positions[i][2] = p.z + c[i].z;
        }
        builder.AddQuad(positions, kUV, out.m_uColour);
    }
    out.End();
}

void CFxSpritePrimitive::Generate(IProcGeometryBuilder& builder, float now,
                                  const Gap::Math::igMatrix44f* view, bool lit)
{
    const float t = CFxPrimitiveBase::GetLifeFraction(now);
    const float h = CFxPrimitiveBase::GetSize(t, 0.5f);
    SVec3 axes[3];
    ViewAxes(view, axes);
    SVec3 corners[4];
    // The axes are scaled to half edges, so the quad spans 2h each way, centred on the position
    // unless it orbits.
    Corners(t, Scale(axes[1], h), Scale(axes[2], h), corners);
    EmitQuad(builder, t, corners, lit);
}

// ---------------------------------------------------------------------------------------
// The oriented sprite

void CFxOrientedSpritePrimitive::SetDirection(const SVec3& direction)
{
    // The direction given here becomes the up reference. The facing is chosen separately in
    // Generate.
    m_vUp = NormalisedAbove(direction, 0.0001);
}

bool CFxOrientedSpritePrimitive::Update(float now, float dt)
{
    ScaleTimeStep(dt);
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    if (Integrate(dt, now, turn))
    {
        TurnRotationAxis(turn);
        if (!(m_uFlags2 & kKeepOrientAxis)) TurnFxVector(m_vOrientAxis, turn);
        // Unlike the two axes above, the up reference turns with the attachment whatever the flags
        // say.
        TurnFxVector(m_vUp, turn);
    }
    return m_fStartTime + m_fLife >= now;
}

void CFxOrientedSpritePrimitive::Generate(IProcGeometryBuilder& builder, float now,
                                          const Gap::Math::igMatrix44f* view, bool lit)
{
    const float t = CFxPrimitiveBase::GetLifeFraction(now);
    const float h = CFxPrimitiveBase::GetSize(t, 0.5f);
    SVec3 facing = (m_uFlags2 & (1u << 14))   ? m_vVelocity
                   : (m_uFlags2 & (1u << 13)) ? InCameraSpace(m_vOrientAxis)
                                              : m_vOrientAxis;
    // The facing must be longer than about 0.0003, since 1e-7 is a squared limit. Otherwise, as
    // with the velocity of a sprite at rest, the quad faces the view like a plain sprite.
    const float k = UnitAbove(facing, 1e-7);
    SVec3 across, upward;
    if (k > 1e-7f)
    {
        // Neither is normalised: the quad shrinks as the up reference nears the facing axis.
        upward = Cross(m_vUp, facing);
        // The facing has unit length here, so across is as long as upward. With a unit up
        // reference 30 degrees off the facing, both are 0.5 long and the quad's edges are halved.
        across = Cross(facing, upward);
    }
    else
    {
        SVec3 axes[3];
        ViewAxes(view, axes);
        across = axes[1];
        upward = axes[2];
    }
    SVec3 corners[4];
    Corners(t, Scale(across, h), Scale(upward, h), corners);
    EmitQuad(builder, t, corners, lit);
}

// ---------------------------------------------------------------------------------------
// The spark

void CFxSparkPrimitive::SetMotion(const SVec3& anchor, const SVec3& velocity, const SVec3& acceleration,
                                  float drag)
{
    CFxProcPrimitiveBase::SetMotion(anchor, velocity, acceleration, drag);
    // Points back against the velocity, so the streak has a direction before its first Update.
    m_vDirection = NormalisedAbove(Scale(velocity, -1.0f), 0.0001);
}

bool CFxSparkPrimitive::Update(float now, float dt)
{
    ScaleTimeStep(dt);
    // Integrate changes the offset, so the old one is kept to find the way back. A step of zero
    // length leaves the last direction standing.
    const SVec3 before = m_vOffset;
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    Integrate(dt, now, turn);
    // A short step is kept as it is, so that a spark that hardly moves is not drawn.
    if (dt > 0.0f) m_vDirection = NormalisedAbove(Sub(before, m_vOffset), 0.0001);
    return m_fStartTime + m_fLife >= now;
}

void CFxSparkPrimitive::Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                                 bool)
{
    const float t = GetLifeFraction(now);
    const float h = GetSize(t, 0.5f);
    float length = m_length.Evaluate(t);
    const float angle = m_rotation.Evaluate(t);
    const float radius = m_rotationRadius.Evaluate(t);
    // With bit 2 the speed sets the length: below 0.1 nothing is drawn, below 2 the factor is
    // 1/64, up to 128 it is speed / 128, and beyond that the full length stays. A speed of 32
    // gives a quarter, and the first two ranges meet at 2 / 128 = 1/64.
    if (m_uFlags & (1u << 2))
    {
        const double speed2 = Squared(m_vVelocity);
        if (speed2 < 0.01) return;
        if (speed2 < 4.0)
            length *= 1.0f / 64.0f;
        else if (speed2 < 16384.0)
            length *= float(std::sqrt(speed2)) / 128.0f;
    }
    else if (Squared(m_vDirection) < 0.1)
        return;
    SVec3 axes[3];
    ViewAxes(view, axes);
    // Not normalised: the streak narrows as it points at the camera.
    const SVec3 w = Scale(Cross(m_vDirection, axes[0]), h);
    SVec3 orbit = {0.0f, 0.0f, 0.0f};
    if (angle != 0.0f || radius != 0.0f)
    {
        SVec3 side, up;
        BuildBasisFromForward(m_vDirection, side, up);
        up = Cross(m_vDirection, side);
        // At angle 0 the shift points along up and it swings towards side as the angle grows. Its
        // length is then set to the radius, so an angle without a radius moves nothing.
        orbit = Add(Scale(up, std::cos(angle)), Scale(side, std::sin(angle)));
        orbit =
            Squared(orbit) > 0.0001 ? Scale(NormalisedAbove(orbit, 0.0), radius) : SVec3{0.0f, 0.0f, 0.0f};
    }
    float rgba[4];
    // The comma operator makes sure the colour is filled in before it is packed.
    SFxEmitter out = {builder, nullptr, (GetColor(rgba, t), PackColorABGR(rgba)),
                      (m_uFlags & (1u << 18)) != 0};
    const SVec3 p = Add(Add(m_vAnchor, m_vOffset), orbit);
    // The head sits at the position and the tail lies behind it; the second texture coordinate
    // runs from 0 at the head to 1 at the tail.
    const SVec3 tail = Add(p, Scale(m_vDirection, length));
    out.Begin();
    out.Vertex(Sub(p, w), 0.0f, 0.0f);
    out.Vertex(Add(p, w), 1.0f, 0.0f);
    out.Vertex(Sub(tail, w), 0.0f, 1.0f);
    out.Vertex(Add(tail, w), 1.0f, 1.0f);
    out.End();
}
