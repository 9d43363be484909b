// Floating text and the screen flash: their plain updates and the quads they generate.
#include "fx/FxTextPrimitives.h"

#include <cmath>
#include <cstring>

#include "app/Display.h"
#include "fx/FxVec.h"
#include "game/camera/Camera.h"
#include "ui/hud/FontMgr.h"

using namespace fxv;

namespace
{
// Both primitives' Update end here. The step goes through ScaleTimeStep before Integrate uses it,
// and the identity turn adds no rotation to the motion.
bool PlainUpdate(CFxProcPrimitiveBase& p, float now, float dt)
{
    p.ScaleTimeStep(dt);
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    p.Integrate(dt, now, turn);
    // The end itself still counts as alive: a start of 2 and a life of 0.5 give true up to and
    // including now = 2.5.
    return p.GetStartTime() + p.GetLife() >= now;
}
} // namespace

bool CFxTextPrimitive::Update(float now, float dt)
{
    return PlainUpdate(*this, now, dt);
}

bool CFxScreenFlashPrimitive::Update(float now, float dt)
{
    return PlainUpdate(*this, now, dt);
}

void CFxTextPrimitive::SetText(const char* text)
{
    std::memset(m_szText, 0, sizeof(m_szText));
    if (text) std::strncpy(m_szText, text, kTextBytes);
    // strncpy writes no terminator when the source fills the buffer. "ABCDEFGHIJ" copies A to H,
    // then H is overwritten and "ABCDEFG" remains.
    m_szText[kTextBytes - 1] = 0;
}

void CFxTextPrimitive::Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                                bool)
{
    const float t = GetLifeFraction(now);
    const float s = GetSize(t, 1.0f);
    const float qx = m_horizontal.Evaluate(t), qy = m_vertical.Evaluate(t);
    float rgba[4];
    // The comma operator fixes the order: GetColor fills rgba before PackColorABGR reads it.
    const uint32_t colour = (GetColor(rgba, t), PackColorABGR(rgba));
    const SVec3 p = Add(m_vAnchor, m_vOffset);
    CFontMgr& fonts = GetFontMgr();
    const float hu = fonts.GetHalfTexelU(0), hv = fonts.GetHalfTexelV(0);
    const float descender = float(fonts.GetDescender(0));
    const float measured = fonts.MeasureText(m_szText, 1.0f, 0);
    const SFontGlyph* glyphs = fonts.GetFont(0);
    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    SVec3 axes[3];
    // Without a view the letters lie in the axes of an identity view.
    GetViewAxes(view ? *view : identity, axes);
    const SVec3 &right = axes[1], &up = axes[2];
    // The pen runs in half units: it moves by a full advance before and after a glyph, and the 0.5
    // below halves the result. A measured width of 30 with three advances of 10 puts the pen at
    // -20, 0 and 20, so the glyphs centre at -10, 0 and 10 about the position.
    float pen = -measured;
    builder.Begin(1);
    // A null glyph table leaves an empty strip, still closed by End. The index bound stops the
    // walk at seven characters.
    for (int32_t i = 0; glyphs && i < kTextBytes - 1 && m_szText[i]; ++i)
    {
        // Codes above 127 are glyphs 128 to 255, as the font manager measures them.
        const SFontGlyph& g = glyphs[static_cast<unsigned char>(m_szText[i])];
        pen += float(g.horizAdvance);
        // The middle of the glyph's lower edge. Adding the height later puts the upper edge at
        // baseline minus descender.
        const SVec3 base = Add(Add(p, Scale(right, (pen + float(g.horizOffset)) * qx * s * 0.5f)),
                               Scale(up, (float(g.baseline) - descender - float(g.height)) * qy * s));
        const SVec3 halfWidth = Scale(right, float(g.width) * qx * s * 0.5f);
        const SVec3 height = Scale(up, float(g.height) * qy * s);
        const SVec3 p0 = Sub(base, halfWidth), p1 = Add(base, halfWidth);
        // V is flipped against the glyph table's t. The half texel is taken off the right and top
        // edges.
        const float u0 = g.s, u1 = g.s2 - hu, vTop = 1.0f - g.t - hv, vBottom = 1.0f - g.t2;
        const auto vertex = [&](const SVec3& at, float u, float v)
        {
            const float position[3] = {at.x, at.y, at.z};
            const float uv[2] = {u, v};
            builder.AddVertex(position, uv, colour);
        };
        // The repeated first and last vertices join the characters with empty triangles.
        vertex(Add(p0, height), u0, vTop);
        vertex(Add(p0, height), u0, vTop);
        // Six vertices a glyph is an even number, so the next glyph starts on the same strip
        // parity and its triangles wind the same way.
        vertex(p0, u0, vBottom);
        vertex(Add(p1, height), u1, vTop);
        vertex(p1, u1, vBottom);
        vertex(p1, u1, vBottom);
        pen += float(g.horizAdvance);
    }
    builder.End();
}

void CFxScreenFlashPrimitive::HalfExtents(float fov, float aspect, float setting, float& halfWidth,
                                          float& halfHeight)
{
    const float product = fov * 0.75f * aspect * setting;
    // The product is a full angle in degrees, halved for the tangent; 100 is the distance Generate
    // places the quad at, and 1.08 lets it overlap the view's edges. With fov 60, aspect 4/3 and
    // setting 1 the angle is 60, so the half width is about 62.4 and the half height 46.8.
    const double h = std::tan(double(product) * 0.017453295 * 0.5) * 100.0 * 1.08;
    halfWidth = float(h);
    // A zero aspect gives a square instead of a division by zero.
    halfHeight = aspect != 0.0f ? float(h / double(aspect)) : float(h);
}

void CFxScreenFlashPrimitive::Generate(IProcGeometryBuilder& builder, float now,
                                       const Gap::Math::igMatrix44f* view, bool)
{
    const float t = GetLifeFraction(now);
    const float s = GetSize(t, 1.0f);
    const float scroll = m_uvScroll.Evaluate(t);
    // Keeps the fraction in 0 to 1 for negative scrolls too: -0.25 becomes 0.75.
    const float f = scroll - std::floor(scroll);
    const float scale = m_uvScale.Evaluate(t);
    float rgba[4];
    // The lit builder is null, so the flash is emitted through the plain builder whatever the
    // caller asks for. Bit 18 of the flags selects the turned vertex form.
    SFxEmitter out = {builder, nullptr, (GetColor(rgba, t), PackColorABGR(rgba)),
                      (m_uFlags & (1u << 18)) != 0};
    float hw = 0.0f, hh = 0.0f;
    HalfExtents(GetCamera().GetFOV(), GetDisplay().GetAspect(), GetDisplay().GetSetting(), hw, hh);
    Gap::Math::igMatrix44f identity, toWorld;
    identity.makeIdentity();
    // The inverse of the view gives the camera's axes and eye in world space. A view that can't be
    // inverted puts the quad at the world origin's axes.
    if (!(view ? *view : identity).invert(toWorld)) toWorld.makeIdentity();
    const SVec3 x = FromIg(toWorld.getRow(0)), y = FromIg(toWorld.getRow(1)), z = FromIg(toWorld.getRow(2));
    const SVec3 eye = FromIg(toWorld.getTranslation());
    // The camera looks along its negative z row, hence the subtraction. Anchor and offset then
    // shift the quad in world axes.
    const SVec3 centre = Add(Add(Sub(eye, Scale(z, 100.0f)), m_vAnchor), m_vOffset);
    const SVec3 sx = Scale(x, hw * s), sy = Scale(y, hh * s);
    Gap::Math::igMatrix44f place;
    place.makeTranslation(ToIg(centre));
    // Corners relative to the centre in strip order: lower left, upper left, lower right, upper
    // right. Swapping the middle two with the ends would fold the quad.
    Gap::Math::igVec3f corners[4] = {ToIg(Sub(Scale(sx, -1.0f), sy)), ToIg(Sub(sy, sx)), ToIg(Sub(sx, sy)),
                                     ToIg(Add(sx, sy))};
    place.transformPoints(corners, corners, 4);
    out.Begin();
    out.Vertex(FromIg(corners[0]), 0.0f, f);
    out.Vertex(FromIg(corners[1]), 0.0f, f + scale);
    out.Vertex(FromIg(corners[2]), 1.0f, f);
    out.Vertex(FromIg(corners[3]), 1.0f, f + scale);
    out.End();
}
