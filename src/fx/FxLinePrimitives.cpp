// The line, lightning, cylinder and bezier primitives: the two points' update with their
// attachments, and the strips the four shapes generate.
#include "fx/FxLinePrimitives.h"

#include <cmath>
#include <utility>

#include "entities/Entity.h"
#include "entities/GameEntity.h"
#include "fx/FxVec.h"

using namespace fxv;

namespace
{
// The start-attachment bits of "primitiveFlags" and the end bits of "primitiveFlags2" that
// stand for them: own transform, following entity, non-following entity, camera, keep
// height, faded movement.
struct SBitPair
{
    uint32_t m_uStart;
    uint32_t m_uEnd;
};
constexpr SBitPair kEndBits[] = {{1u << 7, 1u << 3},  {1u << 20, 1u << 0}, {1u << 23, 1u << 2},
                                 {1u << 10, 1u << 4}, {1u << 11, 1u << 5}, {1u << 22, 1u << 1}};
// Bits 10, 20 and 23: camera, following entity and non-following entity, the start bits that name
// something to attach to.
constexpr uint32_t kStartAttached = 0x900400u;
// Bits 0, 2 and 4, the partners of those three start bits in kEndBits.
constexpr uint32_t kEndAttached = 0x15u;

// With keep set the vector holds its direction while the thing it is attached to turns.
void Turn(SVec3& v, const Gap::Math::igMatrix44f& turn, bool keep)
{
    if (!keep) TurnFxVector(v, turn);
}

// The limit is compared with the squared length: 0.0001 leaves vectors of 0.01 or shorter as they
// are.
void TurnAbove(SVec3& v, const Gap::Math::igMatrix44f& turn, double limit)
{
    if (Squared(v) > limit) v = FromIg(turn.transformPointProjective(ToIg(v)));
}

// The offset moves by the velocity from before this step, then acceleration applies, then drag.
// With velocity 10, acceleration 20, drag 0.5 and dt 0.1 the offset gains 1 and the velocity
// becomes 12, then 11.4. Another order would change every path.
void Step(SVec3& offset, SVec3& velocity, const SVec3& acceleration, float drag, float dt)
{
    offset = Add(offset, Scale(velocity, dt));
    velocity = Add(velocity, Scale(acceleration, dt));
    velocity = Scale(velocity, 1.0f - dt * drag);
}

// The width factor along the bolt or the curve at f.
float Taper(uint32_t flags, float f)
{
    // Bit 4 alone thins toward the end and bit 19 alone widens from the start. Both together make
    // a tent, full at the middle and half width at f = 0.25; neither keeps the full width.
    if (flags & (1u << 4)) return (flags & (1u << 19)) ? 1.0f - 2.0f * std::fabs(f - 0.5f) : 1.0f - f;
    return (flags & (1u << 19)) ? f : 1.0f;
}

// Repeated interpolation between neighbouring control points: f = 0 gives p[0] and f = 1 gives
// p[3], while the two inner points only pull the curve.
SVec3 Bezier(const SVec3 (&p)[4], float f)
{
    const SVec3 a = Lerp(p[0], p[1], f), b = Lerp(p[1], p[2], f), c = Lerp(p[2], p[3], f);
    const SVec3 d = Lerp(a, b, f), e = Lerp(b, c, f);
    return Lerp(d, e, f);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The line's points

void CFxLinePrimitive::SetEndMotion(const SVec3& anchor, const SVec3& velocity, const SVec3& acceleration,
                                    float drag)
{
    m_vEndAnchor = anchor;
    m_vEndVelocity = velocity;
    m_vEndAcceleration = acceleration;
    m_fEndDrag = drag;
}

// The flags are read here, so they must be in m_uFlags2 before the curve is set. The scale goes
// into the three coefficients once, not into each evaluation.
void CFxLinePrimitive::SetEndWidth(const SFxCurve& curve, float scale)
{
    m_endWidth = curve;
    const uint32_t both = kFxFlag2ScaleSize | kFxFlag2OwnerScale;
    if ((m_uFlags2 & both) == both)
    {
        m_endWidth.a *= scale;
        m_endWidth.b *= scale;
        m_endWidth.c *= scale;
    }
}

float CFxLinePrimitive::GetEndWidth(float t, float factor) const
{
    float width = m_endWidth.Evaluate(t) * factor;
    const uint32_t both = kFxFlag2ScaleSize | kFxFlag2OwnerScale;
    // The start's entity is the owner for the end width too. Its scale is read at each call, so
    // the width follows an owner that changes size, and a lost owner simply leaves the width
    // unscaled.
    if ((m_uFlags2 & both) == both && IsEntityHandleValid(m_uAttachEntity))
        if (const CEntity* owner = GetEntity(m_uAttachEntity)) width *= owner->GetScale();
    return width;
}

// Exchanges every attachment field of the two ends, so a second call restores them. A field left
// out would make the end's work overwrite the start's state.
void CFxLinePrimitive::SwapAttachments()
{
    std::swap(m_uAttachEntity, m_uEndEntity);
    std::swap(m_iAttachBone, m_iEndBone);
    std::swap(m_attachNode, m_endNode);
    std::swap(m_vAttachLastPosition, m_vEndLastPosition);
    std::swap(m_attachLastOrientation, m_endLastOrientation);
}

// Puts the end's attachment and flags in the start's place, so that the code written for the start
// serves the end. It must be paired with EndEndAttachment and cannot be nested, because there is a
// single slot for the saved flags.
void CFxLinePrimitive::BeginEndAttachment()
{
    SwapAttachments();
    m_uSavedFlags = m_uFlags;
    // A clear end bit also clears its start bit, otherwise the start's settings would act on the
    // end. For example, end bit 4 sets bit 10, and without it bit 10 is cleared.
    for (const SBitPair& pair : kEndBits)
        m_uFlags = (m_uFlags2 & pair.m_uEnd) ? (m_uFlags | pair.m_uStart) : (m_uFlags & ~pair.m_uStart);
}

// Changes made to the attachment fields in between stay with the end, while changes to m_uFlags
// are thrown away with the borrowed bits.
void CFxLinePrimitive::EndEndAttachment()
{
    m_uFlags = m_uSavedFlags;
    SwapAttachments();
}

void CFxLinePrimitive::SetEndAttachment(uint32_t entity, int32_t bone, float now, handle_str<3> node)
{
    BeginEndAttachment();
    // SetAttachment writes the start's fields, which hold the end's attachment until the swap
    // back.
    SetAttachment(entity, bone, now, node);
    EndEndAttachment();
}

void CFxLinePrimitive::GetEndAttachment(uint32_t& entity, int32_t& bone, handle_str<3>& node) const
{
    entity = m_uEndEntity;
    bone = m_iEndBone;
    node = m_endNode;
}

// Gives the pose recorded for the end's attachment without looking up the entity.
void CFxLinePrimitive::GetEndAttachState(SVec3& position, SVec3& direction) const
{
    position = m_vEndLastPosition;
    const Gap::Math::igVec3f angles = m_endLastOrientation.getEulerAngles();
    direction = AnglesToDirection({angles.x, angles.y, angles.z});
}

bool CFxLinePrimitive::GetEndAttachMatrix(Gap::Math::igMatrix44f& out, float now, bool setDefaultName)
{
    BeginEndAttachment();
    const bool found = GetAttachMatrix(out, now, setDefaultName);
    // The swap is undone whether or not a matrix was found, since returning early would leave the
    // two ends exchanged.
    EndEndAttachment();
    return found;
}

bool CFxLinePrimitive::FollowEndAttachment(float t, SVec3& movement, Gap::Math::igMatrix44f& turn, float now)
{
    BeginEndAttachment();
    const bool moved = FollowAttachment(t, movement, turn, now);
    EndEndAttachment();
    return moved;
}

// Mode 1 lets the start lead a free end, mode 2 follows only the end's attachment and mode 3
// follows each end's own. The offsets are stepped first, so a turn found afterwards also applies
// to this frame's travel.
void CFxLinePrimitive::UpdateEndPoints(float dt, float now, int32_t mode, Gap::Math::igMatrix44f& startTurn,
                                       Gap::Math::igMatrix44f& endTurn, bool& startMoved, bool& endMoved)
{
    startMoved = endMoved = false;
    Step(m_vOffset, m_vVelocity, m_vAcceleration, m_fDrag, dt);
    Step(m_vEndOffset, m_vEndVelocity, m_vEndAcceleration, m_fEndDrag, dt);
    const float t = GetLifeFraction(now);
    SVec3 movement = {0.0f, 0.0f, 0.0f};
    // Separate bits of m_uFlags2 let the end's offset, velocity and acceleration each ignore the
    // turn; the start has its own three.
    const auto turnEnd = [this](const Gap::Math::igMatrix44f& turn)
    {
        Turn(m_vEndOffset, turn, m_uFlags2 & (1u << 28));
        Turn(m_vEndVelocity, turn, m_uFlags2 & (1u << 22));
        Turn(m_vEndAcceleration, turn, m_uFlags2 & (1u << 23));
    };
    if (mode != 2)
    {
        if (FollowAttachment(t, movement, startTurn, now))
        {
            startMoved = true;
            // Movement goes to the anchor and the turn to the offset, so the point's own travel
            // swings about the attachment.
            m_vAnchor = Add(m_vAnchor, movement);
            Turn(m_vOffset, startTurn, m_uFlags2 & (1u << 20));
            Turn(m_vVelocity, startTurn, m_uFlags2 & (1u << 18));
            Turn(m_vAcceleration, startTurn, m_uFlags2 & (1u << 19));
            if (mode == 1)
            {
                // The free end point rides along with the start.
                endTurn = startTurn;
                m_vEndAnchor = Add(m_vEndAnchor, movement);
                turnEnd(endTurn);
            }
        }
        // A free end has no attachment of its own to follow, and it has already taken the start's
        // movement above.
        if (mode == 1) return;
    }
    // Cleared so that the start's movement cannot be added to the end's anchor as well.
    movement = {0.0f, 0.0f, 0.0f};
    if (FollowEndAttachment(t, movement, endTurn, now))
    {
        endMoved = true;
        m_vEndAnchor = Add(m_vEndAnchor, movement);
        turnEnd(endTurn);
    }
}

bool CFxLinePrimitive::UpdateLine(float now, float dt, Gap::Math::igMatrix44f& startTurn,
                                  Gap::Math::igMatrix44f& endTurn, bool& moved)
{
    ScaleTimeStep(dt);
    const bool start = (m_uFlags & kStartAttached) != 0, end = (m_uFlags2 & kEndAttached) != 0;
    int32_t mode = 1;
    if (end && !start)
        mode = 2;
    else if (end && start)
    {
        // With both ends attached, losing either entity ends the line at once, before any point
        // moves.
        if (!IsEntityHandleValid(m_uAttachEntity) || !IsEntityHandleValid(m_uEndEntity)) return false;
        mode = 3;
    }
    bool startMoved = false, endMoved = false;
    UpdateEndPoints(dt, now, mode, startTurn, endTurn, startMoved, endMoved);
    moved = startMoved || endMoved;
    // The points are updated before the life test, and the last instant still counts: a line
    // started at 10 with life 2 is alive at exactly 12.
    return m_fStartTime + m_fLife >= now;
}

bool CFxLinePrimitive::Update(float now, float dt)
{
    Gap::Math::igMatrix44f startTurn, endTurn;
    // An end that does not move may leave its matrix unwritten, so both start as identity.
    startTurn.makeIdentity();
    endTurn.makeIdentity();
    bool moved = false;
    return UpdateLine(now, dt, startTurn, endTurn, moved);
}

SVec3 CFxLinePrimitive::GetStartPoint() const
{
    return Add(m_vAnchor, m_vOffset);
}

SVec3 CFxLinePrimitive::GetEndPoint() const
{
    return Add(m_vEndAnchor, m_vEndOffset);
}

// ---------------------------------------------------------------------------------------
// Geometry

void CFxLinePrimitive::StartFrame(float now, const Gap::Math::igMatrix44f* view, float factor,
                                  double minimumLength, SFrame& f) const
{
    f.t = GetLifeFraction(now);
    // The factor turns a width into what the shape needs: 0.5 gives the distance from the centre
    // line to each edge of a ribbon, 1 leaves the value whole for the cylinder.
    f.w1 = GetSize(f.t, factor);
    f.w2 = GetEndWidth(f.t, factor);
    const float scroll = m_uvScroll.Evaluate(f.t);
    // Only the fraction is kept, which drops whole texture repeats: 3.25 becomes 0.25 and -0.25
    // becomes 0.75.
    f.scroll = scroll - std::floor(scroll);
    f.scale = m_uvScale.Evaluate(f.t);
    float rgba[4];
    // The comma operator makes GetColor fill rgba before it is packed.
    f.colour = (GetColor(rgba, f.t), PackColorABGR(rgba));
    f.p1 = GetStartPoint();
    f.p2 = GetEndPoint();
    const SVec3 d = Sub(f.p2, f.p1);
    const double squared = Squared(d);
    const double length = std::sqrt(squared);
    // The points must be more than 0.01 apart, as the limit is on the square. Testing for the good
    // case and negating it also sends a distance that is not a number to the fallback.
    f.coincident = !(squared > 0.0001 && length >= minimumLength);
    if (f.coincident)
    {
        // A fixed direction and unit length avoid dividing by a distance near zero and give the
        // shapes a usable axis.
        f.direction = {0.0f, 0.0f, 1.0f};
        f.length = 1.0f;
    }
    else
    {
        f.direction = Scale(d, float(1.0 / length));
        f.length = float(length);
    }
    // Bit 6 ties the texture repeats to the length, so a stretched line does not stretch its
    // picture: 200 units multiply the scale by 4.
    if (m_uFlags & (1u << 6)) f.scale *= 0.02f * f.length;
    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    SVec3 axes[3];
    GetViewAxes(view ? *view : identity, axes);
    // Not normalised: the ribbon narrows as it turns toward the viewer.
    f.side = Cross(f.direction, axes[0]);
}

void CFxLinePrimitive::Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                                bool lit)
{
    SFrame f;
    StartFrame(now, view, 0.5f, 1e-8, f);
    SFxEmitter out = {builder, lit ? builder.GetLitBuilder() : nullptr, f.colour,
                      (m_uFlags & (1u << 18)) != 0};
    const SVec3 s1 = Scale(f.side, f.w1), s2 = Scale(f.side, f.w2);
    out.Begin();
    if (out.m_pLit)
    {
        // The side vector shrinks with the viewing angle, so lighting takes a unit copy while the
        // corners keep the shrunken one.
        const SVec3 unit = NormalisedAbove(f.side, 1e-10);
        const SVec3 normal = Cross(f.direction, unit);
        // The corners alternate between start and end, first on one edge and then on the other, so
        // that the strip's two triangles cover the ribbon.
        out.LitVertex(Sub(f.p1, s1), 0.0f, f.scroll, normal, unit, f.direction);
        out.LitVertex(Sub(f.p2, s2), 0.0f, f.scroll + f.scale, normal, unit, f.direction);
        out.LitVertex(Add(f.p1, s1), 1.0f, f.scroll, normal, unit, f.direction);
        out.LitVertex(Add(f.p2, s2), 1.0f, f.scroll + f.scale, normal, unit, f.direction);
    }
    else
    {
        out.Vertex(Sub(f.p1, s1), 0.0f, f.scroll);
        out.Vertex(Sub(f.p2, s2), 0.0f, f.scroll + f.scale);
        out.Vertex(Add(f.p1, s1), 1.0f, f.scroll);
        out.Vertex(Add(f.p2, s2), 1.0f, f.scroll + f.scale);
    }
    out.End();
}

// ---------------------------------------------------------------------------------------
// Lightning

int32_t CFxLightningPrimitive::CountPoints(float length) const
{
    // Clamped before the conversion, so that no length (a huge one, or one that is not
    // finite) converts out of range.
    const float count = length * 0.11111111f + 0.5f;
    // A length of 90 gives 10.5 and so 10 points. At least 2 are needed because Generate divides
    // by n - 1; a length that is not a number fails both comparisons and also gets 2.
    int32_t n = count >= 32.0f ? 32 : count >= 2.0f ? int32_t(count) : 2;
    // A tapered bolt needs inner points to show its width: with 2 points the tent taper would be
    // zero at both.
    if ((m_uFlags & ((1u << 4) | (1u << 19))) && n < 4) n = 4;
    return n;
}

void CFxLightningPrimitive::Generate(IProcGeometryBuilder& builder, float now,
                                     const Gap::Math::igMatrix44f* view, bool)
{
    SFrame f;
    StartFrame(now, view, 0.5f, 1e-8, f);
    const float chaos = m_chaos.Evaluate(f.t);
    const int32_t n = CountPoints(f.length);
    // Draws advance this copy, not the member, so an unchanged seed gives the same bolt again next
    // frame.
    uint32_t state = m_uSeed;
    // The bolt keeps its shape and changes it with a chance of 16 % a frame, from the next.
    if (FxRegenerates(m_uRegen)) ++m_uSeed;
    SVec3 jitterSide, jitterUp;
    BuildBasisFromForward(f.direction, jitterSide, jitterUp);
    SVec3 jitter = {0.0f, 0.0f, 0.0f}, base = f.p1;
    const float step = f.length / float(n - 1);
    // The bolt takes its width from the start alone; only the taper changes it along the way.
    const SVec3 side = Scale(f.side, f.w1);
    SFxEmitter out = {builder, nullptr, f.colour, (m_uFlags & (1u << 18)) != 0};
    out.Begin();
    for (int32_t i = 0; i < n; ++i)
    {
        const float at = float(i) / float(n - 1);
        SVec3 point = f.p1;
        // Both end points are placed exactly, so the jitter never pulls the bolt off its ends.
        if (i == n - 1)
            point = f.p2;
        else if (i > 0)
        {
            // Two separate statements fix the order of the draws, which the order of evaluating
            // arguments would not.
            const float a = FxJitterDraw(state);
            const float b = FxJitterDraw(state);
            const SVec3 offset = Scale(Add(Scale(jitterSide, b), Scale(jitterUp, a)), chaos);
            // With bit 5 each point strays on its own; without it the offsets add up into a
            // wandering path.
            jitter = (m_uFlags & (1u << 5)) ? offset : Add(jitter, offset);
            // The factor is 0 at the ends, 0.75 a quarter of the way along and 1 in the middle, so
            // the path returns to the line.
            point = Add(base, Scale(jitter, 4.0f * at * (1.0f - at)));
        }
        const float k = Taper(m_uFlags, at);
        const float u = at * f.scale + f.scroll;
        out.Vertex(Sub(point, Scale(side, k)), 0.0f, u);
        out.Vertex(Add(point, Scale(side, k)), 1.0f, u);
        // The base walks the straight line without the jitter, one step per point, so offsets do
        // not alter the spacing along it.
        base = Add(base, Scale(NormalisedAbove(Sub(f.p2, base), 0.0001), step));
    }
    out.End();
}

// ---------------------------------------------------------------------------------------
// The cylinder

void CFxCylinderPrimitive::SetDirection(const SVec3& direction)
{
    m_vReference = NormalisedAbove(direction, 0.0001);
}

void CFxCylinderPrimitive::SetArc(const SFxCurve& startArc, const SFxCurve& endArc, int32_t segments)
{
    m_startArc = startArc;
    m_endArc = endArc;
    // The count must be at least 1, as Generate divides by it, and must fit the 16-bit field;
    // anything else becomes 23.
    m_iSegments = int16_t(segments <= 0 || segments > 32767 ? 23 : segments);
}

bool CFxCylinderPrimitive::Update(float now, float dt)
{
    Gap::Math::igMatrix44f startTurn, endTurn;
    startTurn.makeIdentity();
    endTurn.makeIdentity();
    bool moved = false;
    const bool alive = UpdateLine(now, dt, startTurn, endTurn, moved);
    // The reference turns with the start so the arc keeps its facing on the attachment. If only
    // the end moved, startTurn is still the identity.
    if (moved) TurnFxVector(m_vReference, startTurn);
    return alive;
}

void CFxCylinderPrimitive::Generate(IProcGeometryBuilder& builder, float now,
                                    const Gap::Math::igMatrix44f* view, bool lit)
{
    SFrame f;
    StartFrame(now, view, 1.0f, 0.0001, f);
    const float r1 = f.w1;
    float r2 = f.w2;
    // The end width read as a full cone angle in degrees, over the true distance.
    if (m_uFlags & (1u << 3))
        r2 = float(std::sqrt(Squared(Sub(f.p2, f.p1)))) * std::tan(r2 * 0.5f * 0.01745329f) * 2.0f;
    const float a0 = m_startArc.Evaluate(f.t), a1 = m_endArc.Evaluate(f.t);
    const float rotation = m_rotation.Evaluate(f.t), radius = m_rotationRadius.Evaluate(f.t);
    float scale = f.scale, startRing = 1.0f, endRing = 0.0f;
    // A negative scale flips the texture between the rings: the sign goes into the ring
    // coordinates and the size into the step around the arc.
    if (scale < 0.0f)
    {
        scale = -scale;
        startRing = 0.0f;
        endRing = 1.0f;
    }
    // Both axes are perpendicular to the cylinder's and as long as the sine of the angle between
    // it and the unit reference. A reference 30 degrees off the axis therefore halves the radii,
    // and a parallel one gives zero.
    SVec3 x = Scale(Cross(f.direction, m_vReference), -1.0f);
    SVec3 y = Cross(f.direction, x);
    SVec3 shift = {0.0f, 0.0f, 0.0f};
    if (rotation != 0.0f || radius != 0.0f)
    {
        const float c = std::cos(rotation), s = std::sin(rotation);
        // Both turned axes need the old x and y, so neither may be assigned until both are
        // computed.
        const SVec3 turnedX = Add(Scale(x, c), Scale(y, s));
        const SVec3 turnedY = Sub(Scale(y, c), Scale(x, s));
        x = turnedX;
        y = turnedY;
        // The whole shape shifts along the turned y axis, so a changing rotation carries it around
        // the line.
        shift = Scale(y, radius);
    }
    // An empty arc leaves before Begin, so no strip is opened.
    if (a1 - a0 == 0.0f) return;
    SFxEmitter out = {builder, lit ? builder.GetLitBuilder() : nullptr, f.colour,
                      (m_uFlags & (1u << 18)) != 0};
    const int32_t n = m_iSegments;
    const float angleStep = (a1 - a0) / float(n), textureStep = scale / float(n);
    // Coincident points put the end ring on the start ring.
    const SVec3 far = Add(f.p1, Scale(f.direction, f.coincident ? 0.0f : f.length));
    const SVec3 unitX = NormalisedAbove(x, 1e-10), unitY = NormalisedAbove(y, 1e-10);
    out.Begin();
    // n segments need n + 1 pairs of vertices. On a full circle the last pair lies on the first
    // but has its own texture coordinate, which closes the picture.
    for (int32_t i = 0; i <= n; ++i)
    {
        const float a = a0 + float(i) * angleStep;
        const float c = std::cos(a), s = std::sin(a);
        const SVec3 d = Add(Scale(x, c), Scale(y, s));
        const float u = f.scroll + float(i) * textureStep;
        const SVec3 start = Add(Add(f.p1, Scale(d, r1)), shift);
        const SVec3 end = Add(Add(far, Scale(d, r2)), shift);
        if (out.m_pLit)
        {
            const SVec3 tangent = Sub(Scale(unitX, s), Scale(unitY, c));
            // The factor is 1 or -1, so the binormal points toward the ring with texture
            // coordinate 1, also when the scale flips the rings.
            const SVec3 binormal = NormalisedAbove(Scale(Sub(start, end), startRing - endRing), 1e-10);
            const SVec3 normal = Cross(binormal, tangent);
            out.LitVertex(start, u, startRing, normal, tangent, binormal);
            out.LitVertex(end, u, endRing, normal, tangent, binormal);
        }
        else
        {
            out.Vertex(start, u, startRing);
            out.Vertex(end, u, endRing);
        }
    }
    out.End();
}

// ---------------------------------------------------------------------------------------
// The bezier

void CFxBezierPrimitive::SetArc(const SFxCurve&, const SFxCurve&, int32_t segments)
{
    // The arcs have no meaning for a curve and are ignored; only the segment count is taken, with
    // 24 for one out of range.
    m_iSegments = int16_t(segments < 1 || segments > 32767 ? 24 : segments);
}

bool CFxBezierPrimitive::Update(float now, float dt)
{
    Gap::Math::igMatrix44f startTurn, endTurn;
    startTurn.makeIdentity();
    endTurn.makeIdentity();
    bool moved = false;
    const bool alive = UpdateLine(now, dt, startTurn, endTurn, moved);
    if (moved)
    {
        // The handles are offsets from their points, so they obey the same keep bits as the
        // points' offsets: 20 for the start and 28 for the end.
        if (!(m_uFlags2 & (1u << 20))) TurnAbove(m_vStartHandle, startTurn, 0.0001);
        if (!(m_uFlags2 & (1u << 28))) TurnAbove(m_vEndHandle, endTurn, 0.0001);
    }
    return alive;
}

void CFxBezierPrimitive::Generate(IProcGeometryBuilder& builder, float now,
                                  const Gap::Math::igMatrix44f* view, bool lit)
{
    SFrame f;
    StartFrame(now, view, 0.5f, 1e-8, f);
    const float rotation = m_rotation.Evaluate(f.t);
    float share = m_length.Evaluate(f.t);
    // The limit keeps the number of drawn points within the segment count, and so the curve
    // parameter within 1.
    share = share < -1.0f ? -1.0f : share > 1.0f ? 1.0f : share;
    const float chaos = m_chaos.Evaluate(f.t);
    SVec3 startHandle = m_vStartHandle, endHandle = m_vEndHandle;
    if (rotation != 0.0f)
    {
        Gap::Math::igMatrix44f turn;
        // Only the handles spin about the line between the points, so the curve rolls while its
        // ends stay in place.
        turn.makeAxisAngleRotation(ToIg(f.direction), rotation);
        startHandle = FromIg(turn.transformVector(ToIg(startHandle)));
        endHandle = FromIg(turn.transformVector(ToIg(endHandle)));
    }
    const SVec3 points[4] = {f.p1, Add(f.p1, startHandle), Add(f.p2, endHandle), f.p2};
    SFxEmitter out = {builder, lit ? builder.GetLitBuilder() : nullptr, f.colour,
                      (m_uFlags & (1u << 18)) != 0};
    out.Begin();
    const int32_t n = m_iSegments;
    // With 24 segments a share of 0.5 draws 12 points. Rounding is upward before the sign is
    // dropped, so 0.3 gives 8 and -0.3 gives 7; either way drawing begins at the start point.
    const int32_t count = int32_t(std::fabs(std::ceil(float(n) * share)));
    if (count < 1)
    {
        // The strip is already open here, so it is closed even with nothing in it.
        out.End();
        return;
    }
    // As with lightning, the draws use a copy of the seed, so the shape holds until the seed moves
    // on.
    uint32_t state = m_uSeed;
    if (FxRegenerates(m_uRegen)) ++m_uSeed;
    SVec3 jitterSide, jitterUp;
    BuildBasisFromForward(f.direction, jitterSide, jitterUp);
    SVec3 jitter = {0.0f, 0.0f, 0.0f};
    // One segment has no parameter step and one drawn point no along step: both take 0.
    const float perSegment = n > 1 ? 1.0f / float(n - 1) : 0.0f;
    const float perPoint = count > 1 ? 1.0f / float(count - 1) : 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        // The parameter counts over the whole curve, so a smaller share cuts the curve short
        // instead of squeezing it.
        const float at = float(i) * perSegment;
        SVec3 c = Bezier(points, at);
        const float width = ((1.0f - at) * f.w1 + at * f.w2) * Taper(m_uFlags, at);
        // The first and last drawn points take no jitter, even where the share ends the curve
        // early.
        if (i > 0 && i < count - 1)
        {
            const float a = FxJitterDraw(state);
            const float b = FxJitterDraw(state);
            const SVec3 offset = Scale(Add(Scale(jitterSide, b), Scale(jitterUp, a)), chaos);
            jitter = (m_uFlags & (1u << 5)) ? offset : Add(jitter, offset);
            c = Add(c, Scale(jitter, 4.0f * at * (1.0f - at)));
        }
        // The texture is spread over the drawn points, not over the parameter, so a shortened
        // curve still shows the full span.
        const float u = float(i) * perPoint * f.scale + f.scroll;
        const SVec3 side = Scale(f.side, width);
        if (out.m_pLit)
        {
            // The tangent comes from a point a twentieth of a segment ahead, or behind once that
            // would reach the curve's end.
            const float ahead = (float(i) + 0.05f) * perSegment;
            SVec3 tangent = ahead < 1.0f
                                ? Sub(Bezier(points, ahead), Bezier(points, at))
                                : Sub(Bezier(points, at), Bezier(points, (float(i) - 0.05f) * perSegment));
            // Multiplying by the texture scale before normalising turns the tangent around when a
            // negative scale reverses the texture.
            tangent = NormalisedAbove(Scale(tangent, f.scale), 1e-10);
            out.LitVertex(Sub(c, side), 0.0f, u, Cross(tangent, side), side, tangent);
            out.LitVertex(Add(c, side), 1.0f, u, Cross(tangent, side), side, tangent);
        }
        else
        {
            out.Vertex(Sub(c, side), 0.0f, u);
            out.Vertex(Add(c, side), 1.0f, u);
        }
    }
    out.End();
}
