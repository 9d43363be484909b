// The rectangle pool, the rectangle generators and the full-screen fade.
#include "ui/hud/ProcRect.h"
#include "ui/hud/Hud.h"

#include <cmath>

#include "app/Display.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

uint8_t ColorByte(float value)
{
    // The test is written as a negation so that NaN, which fails every comparison, takes the zero
    // branch and never reaches the cast below.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    // The cast drops the fraction: 0.5 gives 127.5 and is stored as 127.
    return uint8_t(value * 255.0f);
}

uint32_t PackColor(float r, float g, float b, float a)
{
    // Each component is clamped before it is shifted, so none can spill into its neighbour: (1, 0,
    // 0, 0.5) packs to 0x7F0000FF.
    return uint32_t(ColorByte(r)) | uint32_t(ColorByte(g)) << 8 | uint32_t(ColorByte(b)) << 16 |
           uint32_t(ColorByte(a)) << 24;
}

uint32_t PackColor(const float (&rgba)[4])
{
    return PackColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void UnpackColor(uint32_t colour, float (&rgba)[4])
{
    // Component i sits at bit 8 * i, the order PackColor writes. A value comes back in steps of
    // 1/255, so 0.5 is read as 127/255, about 0.498.
    for (int32_t i = 0; i < 4; ++i)
        rgba[i] = float((colour >> (8 * i)) & 0xFFu) * (1.0f / 255.0f);
}

void SProcRect::SetPosition(const float (&position)[3])
{
    x = position[0];
    // The middle element is the depth and the last one is y. The cast cuts toward zero, so -1.5
    // becomes -1.
    depth = int16_t(position[1]);
    y = position[2];
}

void SProcRect::GetPosition(float (&position)[3]) const
{
    position[0] = x;
    position[1] = float(depth);
    position[2] = y;
}

void SProcRect::SetSize(float w, float h)
{
    // Negative sizes and NaN both fail the test and become 0. AddFrame relies on this when its
    // border is wider than half the box.
    width = w > 0.0f ? w : 0.0f;
    height = h > 0.0f ? h : 0.0f;
}

namespace
{
// The pool: free indices in a ring (reused in the order freed) and the in-use marks.
struct SRectPool
{
    SProcRect records[kRectPoolSize];
    // Holds the free indices from read up to write. An index leaves the ring in AllocProcRect and
    // goes back in FreeProcRect.
    uint8_t ring[kRectPoolSize];
    bool used[kRectPoolSize];
    // read equals write both when the pool is empty and when it is full, so inUse is what tells
    // the two apart.
    int32_t read = 0, write = 0, inUse = 0;
    SRectPool()
    {
        for (int32_t i = 0; i < kRectPoolSize; ++i)
        {
            ring[i] = uint8_t(i);
            used[i] = false;
        }
    }
};
SRectPool& RectPool()
{
    // Built on the first call, so a generator constructed during static initialisation can already
    // take a record from it.
    static SRectPool s_pool;
    return s_pool;
}

// Emits vertices into the plain or the lit builder (lit vertices face the viewer).
class CRectEmitter
{
  public:
    // Lit output needs both the request and a builder that offers a lit interface; without either,
    // the vertices go to the plain builder.
    CRectEmitter(IProcGeometryBuilder& builder, bool lit)
        : m_builder(builder), m_pLit(lit ? builder.GetLitBuilder() : nullptr)
    {
    }
    void Begin()
    {
        if (m_pLit)
            m_pLit->BeginPrimitive(1);
        else
            m_builder.BeginPrimitive(1, nullptr, 0);
    }
    void Vertex(const SVec3& p, float u, float v, uint32_t colour)
    {
        if (m_pLit)
            m_pLit->AddVertex({p, u, v, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, colour});
        else
            m_builder.AddVertex({p, u, v, colour});
    }
    void End()
    {
        if (m_pLit)
            m_pLit->EndPrimitive();
        else
            m_builder.EndPrimitive();
    }

  private:
    IProcGeometryBuilder& m_builder;
    IProcGeometryBuilderLit* m_pLit;
};

// The next whole number above t (t itself plus one on a whole number).
float NextStep(float t)
{
    // fmod keeps the sign of t, hence the two branches: 1.25 gives 2, -0.25 gives 0 and -1.25
    // gives -1. A whole number must still move on by one, or the loops in DrawQuad would not
    // advance.
    const float frac = std::fmod(t, 1.0f);
    if (frac > 0.0f) return t + (1.0f - frac);
    if (frac < 0.0f) return t - frac;
    return t + 1.0f;
}

// Folds a texture-space value into its cell: forward over even cells, backward over odd.
float Fold(float value, float reference)
{
    // The pattern repeats every two cells, so the value is first reduced to that period: 0.25
    // stays 0.25, while 1.25 folds back to 0.75.
    float w = std::fmod(value, 2.0f);
    // Below zero the result is inverted at the end, so an even edge such as -2 is turned into 1
    // here to come out as 0. Without this it would come out as 1 and the picture would jump at
    // that edge.
    if (reference < 0.0f && w == 0.0f) w = 1.0f;
    if (std::fabs(w) > 1.0f) w = -std::fmod(w, 1.0f);
    if (w < 0.0f) w += 1.0f;
    if (reference < 0.0f) w = 1.0f - w;
    return w;
}

SVec3 Lerp(const SVec3& a, const SVec3& b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// Pairs of (u, v) in the corner order of GetTexCoords. v is 1 along the top edge and 0 along the
// bottom.
const float kBaseTexCoords[8] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
} // namespace

uint8_t AllocProcRect()
{
    SRectPool& pool = RectPool();
    // The full pool is caught before the ring is read, since its read slot then holds an index
    // that is still in use.
    if (pool.inUse >= kRectPoolSize) return kNoRect;
    const uint8_t index = pool.ring[pool.read];
    pool.read = (pool.read + 1) % kRectPoolSize;
    pool.used[index] = true;
    ++pool.inUse;
    // Clears what the previous owner left, so callers need to set just the fields that differ from
    // the defaults.
    pool.records[index] = SProcRect{};
    return index;
}

void FreeProcRect(uint8_t index)
{
    SRectPool& pool = RectPool();
    // kNoRect and an index that is already free are ignored. Putting an index into the ring twice
    // would hand one record to two owners. An index carries no generation, so its owner must drop
    // it once it is freed.
    if (index >= kRectPoolSize || !pool.used[index]) return;
    pool.used[index] = false;
    pool.ring[pool.write] = index;
    pool.write = (pool.write + 1) % kRectPoolSize;
    --pool.inUse;
}

SProcRect* GetProcRect(uint8_t index)
{
    SRectPool& pool = RectPool();
    // The pointer leads into the pool itself, so it must not be kept past the free of its index:
    // the record may then belong to someone else.
    return index < kRectPoolSize && pool.used[index] ? &pool.records[index] : nullptr;
}

int32_t GetProcRectsInUse()
{
    return RectPool().inUse;
}

SProcRect& GetSpareProcRect()
{
    // One record serves every rectangle that failed to get its own, so what one of them writes the
    // others read.
    static SProcRect s_spare;
    return s_spare;
}

const float* CProcRectBase::GetTexCoords(const SProcRect&) const
{
    // The whole texture for every record; coordIndex plays no part here. An override must also
    // return eight floats, because the drawing code reads four pairs.
    return kBaseTexCoords;
}

void CProcRectBase::DrawRect(IProcGeometryBuilder& builder, const SProcRect& rect, bool lit) const
{
    if (rect.kind == SProcRect::kQuad)
        DrawQuad(builder, rect, lit);
    else if (rect.kind == SProcRect::kRing)
        DrawRing(builder, rect, lit);
}

// Works out the four corners, then emits either one strip of four vertices or, when the texture
// repeats or is shifted, a grid of cells interpolated between those corners.
void CProcRectBase::DrawQuad(IProcGeometryBuilder& builder, const SProcRect& rect, bool lit) const
{
    const float* table = GetTexCoords(rect);
    float U[4], V[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        U[i] = table[2 * i];
        V[i] = table[2 * i + 1];
    }
    float scaleX = rect.scale[0], scaleY = rect.scale[1];
    // A scale of exactly -1 is a plain mirror image. Swapping the left and right u values and
    // setting the scale to 1 lets it use the four-vertex path below.
    if (scaleX == -1.0f)
    {
        scaleX = 1.0f;
        std::swap(U[0], U[2]);
        std::swap(U[1], U[3]);
    }
    // The same for the vertical mirror: top and bottom v values change places on both sides.
    if (scaleY == -1.0f)
    {
        scaleY = 1.0f;
        std::swap(V[0], V[1]);
        std::swap(V[2], V[3]);
    }
    const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
    // Corners relative to the centre, in the order of the texture table, so that the rotation
    // turns the quad about its middle.
    SVec3 c[4] = {{-hw, 0.0f, hh}, {-hw, 0.0f, -hh}, {hw, 0.0f, hh}, {hw, 0.0f, -hh}};
    // Applied before the rotation, so the slant turns together with the rectangle.
    c[0].x += float(rect.skew);
    c[2].x += float(rect.skew);
    const float cosR = std::cos(rect.rotation), sinR = std::sin(rect.rotation);
    // x and y of the record name the unrotated top left corner: at (100, 200) with size 40 by 20
    // the centre is (120, 190).
    const SVec3 centre = {rect.x + hw, float(rect.depth), rect.y - hh};
    for (SVec3& corner : c)
    {
        // With x to the right and z up, a positive angle turns clockwise: at a quarter turn a
        // point above the centre ends up to its right.
        const float x = corner.x * cosR + corner.z * sinR, z = -corner.x * sinR + corner.z * cosR;
        corner = {centre.x + x, centre.y + corner.y, centre.z + z};
    }
    CRectEmitter out(builder, lit);
    if (scaleX == 1.0f && scaleY == 1.0f && rect.offset[0] == 0.0f && rect.offset[1] == 0.0f)
    {
        out.Begin();
        for (int32_t i = 0; i < 4; ++i)
            out.Vertex(c[i], U[i], V[i], rect.colour);
        out.End();
        return;
    }
    // Tiled: one strip per row of whole texture cells, two vertices at every cell edge.
    const float s0 = rect.offset[0], s1 = rect.offset[0] + scaleX;
    const float t0 = rect.offset[1], t1 = rect.offset[1] + scaleY;
    // A negative scale reaches below the offset: scale -2 with offset 0 covers -2 to 0. Sorting
    // the ends lets both loops walk upward.
    const float sMin = std::fmin(s0, s1), sMax = std::fmax(s0, s1);
    const float tMin = std::fmin(t0, t1), tMax = std::fmax(t0, t1);
    // A vertical scale of 0 leaves no rows. Returning here also keeps tRange, the divisor below,
    // above zero.
    if (!(tMin < tMax)) return;
    const float sRange = sMax - sMin, tRange = tMax - tMin;
    // Steps from one whole texture row to the next. A scale of 2.5 with offset 0 gives the strips
    // 0 to 1, 1 to 2 and 2 to 2.5.
    for (float t = tMin; t < tMax;)
    {
        const float tNext = std::fmin(std::fmax(NextStep(t), tMin), tMax);
        const float ftTop = (t - tMin) / tRange, ftBottom = (tNext - tMin) / tRange;
        // Blends between the top and bottom v of the left corners, so a picture cut from a larger
        // sheet repeats inside its own rectangle.
        const float vTop = V[0] + (V[1] - V[0]) * Fold(t, t);
        const float vBottom = V[0] + (V[1] - V[0]) * Fold(tNext, t);
        out.Begin();
        // The end test sits in the middle, after the vertex pair, so the right edge at sMax is
        // emitted too. A scale of 1.5 gives pairs at s = 0, 1 and 1.5, with u folded to 0, 1 and
        // 0.5.
        for (float s = sMin;;)
        {
            // A horizontal scale of 0 has no range to divide by; one pair is emitted at the left
            // edge and the loop ends.
            const float fs = sRange > 0.0f ? (s - sMin) / sRange : 0.0f;
            // Interpolating the finished corners makes the cells follow the skew and the rotation.
            const SVec3 upper = Lerp(c[0], c[2], fs), lower = Lerp(c[1], c[3], fs);
            const float u = U[0] + (U[2] - U[0]) * Fold(s, s);
            out.Vertex(Lerp(upper, lower, ftTop), u, vTop, rect.colour);
            out.Vertex(Lerp(upper, lower, ftBottom), u, vBottom, rect.colour);
            if (s >= sMax) break;
            s = std::fmin(std::fmax(NextStep(s), sMin), sMax);
        }
        out.End();
        t = tNext;
    }
}

void CProcRectBase::DrawRing(IProcGeometryBuilder& builder, const SProcRect& rect, bool lit) const
{
    const float* table = GetTexCoords(rect);
    const int32_t n = rect.segments;
    // Without segments only the first pair is drawn, so no step is divided out.
    const float step = n > 0 ? (rect.endAngle - rect.startAngle) / float(n) : 0.0f;
    // Angle 0 points up and angles grow clockwise, because the sine goes into x and the cosine
    // into y.
    const float a = rect.startAngle + rect.rotation;
    float sinA = std::sin(a), cosA = std::cos(a);
    // Sine and cosine of one step are taken once; the loop then turns the direction by the
    // angle-sum formulas instead of calling sin and cos for each pair.
    const float sinStep = std::sin(step), cosStep = std::cos(step);
    const float depth = float(rect.depth);
    CRectEmitter out(builder, lit);
    out.Begin();
    // n segments need n + 1 pairs, each with an inner point at radius width and an outer point at
    // radius height.
    for (int32_t i = 0; i <= n; ++i)
    {
        // With a scale of 1 and four segments, p runs 0, 0.25, 0.5, 0.75, 1, so the picture is
        // bent once along the arc. The separate first case also avoids 0 / 0 when n is 0.
        const float p = i == 0 ? 1.0f - rect.scale[0] : float(i) * rect.scale[0] / float(n);
        out.Vertex({rect.x + rect.width * sinA, depth, rect.y + rect.width * cosA},
                   table[0] + (table[4] - table[0]) * p, table[1], rect.colour);
        out.Vertex({rect.x + rect.height * sinA, depth, rect.y + rect.height * cosA},
                   table[2] + (table[6] - table[2]) * p, table[3], rect.colour);
        // Held in a temporary because the new cosine still needs the old sine.
        const float nextSin = sinA * cosStep + cosA * sinStep;
        cosA = cosA * cosStep - sinA * sinStep;
        sinA = nextSin;
    }
    out.End();
}

// With the pool exhausted the index is kNoRect for the life of the object, and Rect then works on
// the spare record.
CProcRect::CProcRect() : m_uIndex(AllocProcRect()) {}

CProcRect::~CProcRect()
{
    FreeProcRect(m_uIndex);
}

SProcRect& CProcRect::Rect()
{
    SProcRect* rect = GetProcRect(m_uIndex);
    return rect ? *rect : GetSpareProcRect();
}

void CProcRect::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool lit)
{
    DrawRect(builder, Rect(), lit);
}

SProcRect* CProcRectList::NewRect()
{
    // Tested before allocating, so an index that the list could not store is never taken from the
    // pool.
    if (m_iCount >= kRectPoolSize) return nullptr;
    const uint8_t index = AllocProcRect();
    if (index == kNoRect) return nullptr;
    m_auIndices[m_iCount++] = index;
    return GetProcRect(index);
}

void CProcRectList::AddRect(const float (&position)[3], const float (&size)[2], const float (&rgba)[4],
                            float rotation, float uScale, uint16_t coordIndex, int8_t skew)
{
    // Tiling is horizontal only here. A uScale of 1 or -1 ends in the four-vertex path of
    // DrawQuad, as the offset is zero.
    const float scale[2] = {uScale, 1.0f}, offset[2] = {0.0f, 0.0f};
    AddRectEx(position, size, rgba, scale, offset, rotation, coordIndex, skew);
}

void CProcRectList::AddRectEx(const float (&position)[3], const float (&size)[2], const float (&rgba)[4],
                              const float (&scale)[2], const float (&offset)[2], float rotation,
                              uint16_t coordIndex, int8_t skew)
{
    SProcRect* rect = NewRect();
    // Without a record the rectangle is dropped silently; callers get no sign of it.
    if (!rect) return;
    rect->SetPosition(position);
    rect->SetSize(size[0], size[1]);
    rect->SetColor(rgba);
    rect->scale[0] = scale[0];
    rect->scale[1] = scale[1];
    rect->offset[0] = offset[0];
    rect->offset[1] = offset[1];
    rect->rotation = rotation;
    rect->coordIndex = coordIndex;
    rect->skew = skew;
}

void CProcRectList::AddArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                           uint8_t segments, const float (&rgba)[4], const float (&scale)[2],
                           const float (&offset)[2], float rotation, uint16_t coordIndex)
{
    SProcRect* rect = NewRect();
    if (!rect) return;
    rect->kind = SProcRect::kRing;
    rect->SetPosition(position);
    // The inner radius goes into width and the outer one into height, where DrawRing looks for
    // them.
    rect->SetSize(radii[0], radii[1]);
    // Angles are in radians, and the rotation is added to the start when the ring is drawn.
    rect->startAngle = angles[0];
    rect->endAngle = angles[1];
    rect->segments = segments;
    rect->SetColor(rgba);
    rect->scale[0] = scale[0];
    rect->scale[1] = scale[1];
    rect->offset[0] = offset[0];
    rect->offset[1] = offset[1];
    rect->rotation = rotation;
    rect->coordIndex = coordIndex;
}

void CProcRectList::AddFrame(const float (&position)[3], const float (&size)[2], const float (&rgba)[4],
                             float border, const uint16_t* coordIndices, int32_t count)
{
    if (!coordIndices || count < 4) return;
    const float x = position[0], d = position[1], y = position[2], w = size[0], h = size[1], b = border;
    const float edgeH = h - 2.0f * b > 0.0f ? h - 2.0f * b : 0.0f;
    struct SPiece
    {
        float x, y, w, h, rotation;
        int32_t coord;
    };
    // Corner art is stored for the top right and turned in quarter turns for the others. A box at
    // (100, 200), 80 by 40 with border 10, has corners at x 100 and 170, y 200 and 170, and its
    // middle at (110, 190), 60 by 20.
    const SPiece pieces[9] = {
        {x, y, b, b, 1.5f * kPi, 0},
        {x + w - b, y, b, b, 0.0f, 0},
        {x, y + b - h, b, b, kPi, 0},
        {x + w - b, y + b - h, b, b, 0.5f * kPi, 0},
        {x + b, y, w - 2.0f * b, b, 0.0f, 1},
        {x + b, y + b - h, w - 2.0f * b, b, kPi, 1},
        {x, y - b, b, edgeH, kPi, 2},
        {x + w - b, y - b, b, edgeH, 0.0f, 2},
        {x + b, y - b, w - 2.0f * b, h - 2.0f * b, 0.0f, 3},
    };
    for (const SPiece& piece : pieces)
    {
        const float at[3] = {piece.x, d, piece.y}, extent[2] = {piece.w, piece.h};
        // Each piece is a pool record of its own, so a frame costs nine.
        AddRect(at, extent, rgba, piece.rotation, 1.0f, coordIndices[piece.coord], 0);
    }
}

void CProcRectList::Clear()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        FreeProcRect(m_auIndices[i]);
    m_iCount = 0;
}

void CProcRectList::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool lit)
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (const SProcRect* rect = GetProcRect(m_auIndices[i])) DrawRect(builder, *rect, lit);
    // The list lives for one drawing, so the owner must add its rectangles again before the next.
    Clear();
}

const float* CProcHUD::GetTexCoords(const SProcRect& rect) const
{
    // coordIndex chooses the entry in the HUD's table, so each rectangle of one list can show
    // another part of the texture.
    return GetHud().GetCoordRect(rect.coordIndex);
}

void CProcHUD::Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                        bool lit)
{
    CProcRectList::Generate(builder, time, view, lit);
    Clear();
}

void CProcFullScreen::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool lit)
{
    // The spare record is shared, so it must not be resized and drawn as a full-screen quad.
    if (!HasRecord()) return;
    const CDisplay& display = GetDisplay();
    SProcRect& rect = Rect();
    const float left = display.GetScreenLeft(), top = display.GetScreenTop();
    // Edges are read at every draw, so the quad follows a change of the display. The added 100 in
    // each size gives 50 units beyond both sides; the colour is the one thing kept from the
    // record.
    rect.x = left - 50.0f;
    rect.y = top + 50.0f;
    rect.depth = -1;
    rect.SetSize(display.GetScreenRight() - left + 100.0f, top - display.GetScreenBottom() + 100.0f);
    DrawQuad(builder, rect, lit);
}

void CProcLoadImage::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool lit)
{
    CRectEmitter out(builder, lit);
    out.Begin();
    // Same corner order as DrawQuad. The top edge lies at depth -105 and the bottom at -72, so the
    // picture leans; the record's position and colour are not used.
    out.Vertex({0.0f, -105.0f, 375.0f}, 0.0f, 1.0f, 0xFFFFFFFFu);
    out.Vertex({0.0f, -72.0f, -7.0f}, 0.0f, 0.0f, 0xFFFFFFFFu);
    out.Vertex({512.0f, -105.0f, 375.0f}, 1.0f, 1.0f, 0xFFFFFFFFu);
    out.Vertex({512.0f, -72.0f, -7.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
    out.End();
}

CProcTitleSafe::CProcTitleSafe()
{
    const CDisplay& display = GetDisplay();
    m_fTop = display.GetSafeTop();
    m_fBottom = display.GetSafeBottom();
    m_fRight = display.GetSafeRight();
    m_fLeft = display.GetSafeLeft();
}

void SFullScreenFade::Init(IPlayfield* frameIn, float depth)
{
    // A second call changes nothing, not even the frame or the depth, until Release has run.
    if (flags & kCreated) return;
    frame = frameIn;
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A new record is opaque white. Alpha must start at 0, because ApplyAlpha attaches the model
    // on the step up from 0.
    generator.SetColor(clear);
    GetMenuMgr().CreateProcModel(model, &generator);
    if (model)
    {
        Gap::Math::igMatrix44f transform;
        transform.makeIdentity();
        transform.setTranslation({0.0f, depth, 0.0f});
        if (IModelTransform* place = model->GetTransform()) place->SetMatrix(transform);
        // Set once, while the quad takes its size from the display at each draw, hence bounds far
        // wider than the quad.
        model->SetBounds({-10000.0f, 0.0f, -10000.0f}, {10000.0f, 0.0f, 10000.0f});
        // Ordinary alpha blending, in the model's attributes (what a playfield's cull draws with).
        if (IModelAttributes* attributes = model->GetAttributes()) attributes->SetBlendMode(0);
    }
    flags |= kCreated;
}

void SFullScreenFade::StartFade(float target, float seconds)
{
    targetAlpha = target;
    if (seconds > 0.0f)
    {
        // currentAlpha keeps the value the fade starts from until Update reaches the end.
        remainingTime = totalTime = seconds;
        return;
    }
    // A time of zero or less jumps to the target and shows it at once, without waiting for Update.
    currentAlpha = target;
    remainingTime = totalTime = 0.0f;
    ApplyAlpha(currentAlpha);
}

void SFullScreenFade::Update(float dt)
{
    float alpha = currentAlpha;
    if (remainingTime > 0.0f && totalTime > 0.0f)
    {
        remainingTime -= dt;
        // Linear from currentAlpha to targetAlpha: from 0 to 1 over 2 seconds, after 0.5 seconds
        // 1.5 remain and alpha is (0 - 1) * 1.5 / 2 + 1 = 0.25.
        alpha = (currentAlpha - targetAlpha) * remainingTime / totalTime + targetAlpha;
    }
    // The last step may overshoot and leave a negative time, which would carry alpha past the
    // target; it is pinned here.
    if (remainingTime <= 0.0f) alpha = currentAlpha = targetAlpha;
    // Changes just the alpha shown. The clock has already run on, so the fade is at its proper
    // place when the dialog closes.
    if (!(flags & kShowOverDialog) && GetPopupDialog().IsOpen()) alpha = 0.0f;
    ApplyAlpha(alpha);
}

void SFullScreenFade::ApplyAlpha(float alpha)
{
    float rgba[4];
    generator.Rect().GetColor(rgba);
    const float old = rgba[3];
    const float clamped = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    // Compared as packed bytes, so a change too small to alter the stored colour costs nothing.
    if (PackColor(0.0f, 0.0f, 0.0f, clamped) == generator.Rect().colour || !frame) return;
    if (model)
    {
        // Going from a visible alpha to 0 takes the model out of the frame, and leaving 0 puts it
        // in; changes between visible values just recolour it.
        if (alpha <= 0.0f && old > 0.0f) frame->DetachModel(model);
        if (alpha > 0.0f && old <= 0.0f) frame->AttachModel(model);
    }
    generator.Rect().colour = PackColor(0.0f, 0.0f, 0.0f, clamped);
}

float SFullScreenFade::GetAlpha() const
{
    // Read from the record, so it gives the alpha on show, in steps of 1/255, and not the state of
    // the fade.
    float rgba[4];
    generator.Rect().GetColor(rgba);
    return rgba[3];
}

void SFullScreenFade::SetHidden(bool hide)
{
    // Asking for the present state again does nothing, so this method does not detach or attach
    // twice in a row.
    if (!(flags & kCreated) || !frame || !model || hide == bool(flags & kHidden)) return;
    if (hide)
        frame->DetachModel(model);
    else
        frame->AttachModel(model);
    flags = uint8_t(hide ? flags | kHidden : flags & ~kHidden);
}

void SFullScreenFade::Release()
{
    if (!(flags & kCreated)) return;
    if (model)
    {
        // Detached first, then cut off from the generator, which is a member of this struct and
        // may go away with it, and released last.
        if (frame) frame->DetachModel(model);
        ClearProcModelGenerators(model);
        ReleaseModel(model);
    }
    flags &= uint8_t(~kCreated);
}
