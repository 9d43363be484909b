// The ground-decal manager: its pool of decals, the model that carries them and the
// geometry it writes for them every drawn frame.
#include "render/ShadowMgr.h"

#include <cmath>
#include <new>

#include "core/Memory.h"
#include "core/data/CacheHandles.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/TextureCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Keeps up to 32 ground decals in a slot pool and writes the visible ones as textured strips
// whenever the procedural model asks for geometry. Callers create a decal, then place, scale, flag
// and show it through its handle; the setters only store values, and a handle that no longer
// matches its slot changes nothing. Generate walks the slots, and DrawDecal picks the pieces from
// the flags and builds each in a local frame. The spin and pulse clocks belong to the manager, so
// the decals share one animation state. GetShadowMgr makes and initialises the manager on first
// use; ShutdownShadowMgr ends it.
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

SVec3 Cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float LengthSquared(const SVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
SVec3 Scaled(const SVec3& v, float k)
{
    return {v.x * k, v.y * k, v.z * k};
}
SVec3 Sum(const SVec3& a, const SVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
SVec3 Normalised(const SVec3& v)
{
    const float length = std::sqrt(LengthSquared(v));
    // A zero vector comes back unchanged, which avoids the division by zero; callers that need a
    // unit axis replace tiny vectors first.
    return length > 0.0f ? Scaled(v, 1.0f / length) : v;
}

// The rows of a turned frame: x = a cos - b sin, y = a sin + b cos.
void Turn(SDecalFrame& frame, const SVec3& a, const SVec3& b, float angle)
{
    // At 90 degrees x becomes -b and y becomes a. With perpendicular unit inputs the results stay
    // perpendicular and of unit length, so radii keep their measure.
    const float c = std::cos(angle * kDegrees), s = std::sin(angle * kDegrees);
    frame.m_vX = Sum(Scaled(a, c), Scaled(b, -s));
    frame.m_vY = Sum(Scaled(a, s), Scaled(b, c));
}

// A piece frame around the decal's origin, its z the decal's up and turned to the camera.
SDecalFrame DecalFrame(const SVec3& origin, const SVec3& up, const SVec3& cameraUp, float angle)
{
    SVec3 r = Cross(up, cameraUp);
    // With the camera's up parallel to the decal's the cross product vanishes and gives no
    // direction, so the y axis stands in.
    if (LengthSquared(r) <= 1e-10f) r.y = 1.0f;
    r = Normalised(r);
    // With r square to up, q is the camera's up flattened into the decal's plane. For up (0,0,1)
    // and camera up (0,1,0), r is (-1,0,0) and q is (0,1,0).
    SVec3 q = Cross(r, up);
    if (LengthSquared(q) <= 1e-10f) q.x = 1.0f;
    q = Normalised(q);
    SDecalFrame frame;
    Turn(frame, q, r, angle);
    // Up is taken at the length given, so a normal that is not of unit length would scale the
    // heights of the pieces.
    frame.m_vZ = up;
    frame.m_vOrigin = origin;
    return frame;
}

// A piece frame around the target: x along the target's direction from the world origin.
SDecalFrame TargetFrame(const SVec3& target, float angle)
{
    SVec3 f = LengthSquared(target) <= 1e-10f ? SVec3{1.0f, 0.0f, 0.0f} : Normalised(target);
    SVec3 r = Cross(f, {0.0f, 0.0f, 1.0f});
    // The squared length here is the horizontal part of f. Below 0.05 the target lies almost
    // straight above or below the origin, so another reference vector is crossed: f = (0,0,1) then
    // gives r = (-1,0,0).
    r = LengthSquared(r) < 0.05f ? Normalised(Cross(f, {0.0f, 1.0f, 1.0f})) : Normalised(r);
    SDecalFrame frame;
    Turn(frame, f, r, angle);
    frame.m_vZ = {0.0f, 0.0f, 1.0f};
    frame.m_vOrigin = target;
    return frame;
}

// Takes a point from the frame's local axes into the world: the origin plus each axis times its
// coordinate.
void Place(const SDecalFrame& frame, float x, float y, float z, float (&out)[3])
{
    out[0] = frame.m_vOrigin.x + frame.m_vX.x * x + frame.m_vY.x * y + frame.m_vZ.x * z;
    out[1] = frame.m_vOrigin.y + frame.m_vX.y * x + frame.m_vY.y * y + frame.m_vZ.y * z;
    out[2] = frame.m_vOrigin.z + frame.m_vX.z * x + frame.m_vY.z * y + frame.m_vZ.z * z;
}

void CopyColour(const float* from, float (&to)[4])
{
    // A null source gives all zeros, alpha included, so a missing colour does not leave old values
    // behind.
    for (int i = 0; i < 4; ++i)
        to[i] = from ? from[i] : 0.0f;
}

// Where the manager lives: memory pool 3, or this block when that pool is missing.
alignas(CShadowMgr) unsigned char g_fallback[sizeof(CShadowMgr)];
CShadowMgr* g_pShadowMgr = nullptr;
// Remembers which memory holds the manager, because only the pool's block may go back through
// PoolFree.
bool g_bInFallback = false;
} // namespace

CShadowMgr::CShadowMgr()
{
    // A handle is the slot index in the low five bits with a generation above it. Generations
    // start at 1, so slot 0 first hands out 32 and slot 1 hands out 33.
    for (int32_t i = 0; i < kMaxDecals; ++i)
        m_auHandles[i] = (1u << kGenerationShift) + uint32_t(i);
    ResetPool(false);
}

CShadowMgr::~CShadowMgr()
{
    Shutdown();
}

// Empties every slot and refills the free ring in index order. With advanceGenerations each slot's
// handle moves on, used or not, so handles from before the reset no longer match; the constructor
// passes false because it has just set them.
void CShadowMgr::ResetPool(bool advanceGenerations)
{
    for (int32_t i = 0; i < kMaxDecals; ++i)
    {
        m_aiFreeRing[i] = i;
        m_aDecals[i] = SShadowDecal{};
        if (!advanceGenerations) continue;
        const uint32_t next = m_auHandles[i] + (1u << kGenerationShift);
        m_auHandles[i] = int32_t(next) < 0 ? (1u << kGenerationShift) + uint32_t(i) : next;
    }
    m_iRead = m_iWrite = 0;
    m_iFree = kMaxDecals;
    m_uInUse = 0;
    m_iUsed = 0;
}

void CShadowMgr::Init()
{
    char key[kPoolKeyBufferSize];
    ITexture* texture = nullptr;
    // If the key cannot be formatted the texture stays null, and GetHandle turns that into handle
    // 0.
    if (FormatPoolKey(kPoolPermanent, kRingSheet, key) >= 0) GetTextureCache().GetTexture(texture, key);
    m_uTexture = GetTextureCache().GetHandle(texture);

    // Both this test and the clearing of generators below let Init run again without a second
    // model or a second registration of the manager.
    if (!m_pModel.Get()) CreateModel(m_pModel, GetProceduralModelPolicy());
    if (IModel* model = m_pModel.Get())
    {
        // The decals' vertices are written at world positions that change from frame to frame, so
        // the bounds cover a fixed, very large box instead of following them.
        model->SetBounds({-100000.0f, -100000.0f, -100000.0f}, {100000.0f, 100000.0f, 100000.0f});
        if (IModelAttributes* attributes = model->GetAttributes())
        {
            attributes->SetBlendMode(0);
            attributes->SetTexture(m_uTexture, 0);
        }
        if (auto* geometry = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry()))
        {
            geometry->ClearGenerators();
            geometry->AddGenerator(this);
            geometry->SetAutoStitch(true);
        }
        // Without a game or a main playfield the model is still made but stays unattached; one
        // already placed is not attached twice.
        IGame* game = GetGame();
        if (IPlayfield* main = game ? game->GetMainPlayfield() : nullptr; main && !model->IsPlaced())
            main->AttachModel(model);
    }

    // Menu colours 14 to 17 serve the four player slots. Each is fetched twice, with 1.0 for the
    // main ring and with 0.5 for the pale half ring that spins on it.
    for (int32_t k = 0; k < 4; ++k)
    {
        CopyColour(GetMenuMgr().GetColor(uint32_t(14 + k), 1.0f, 1.0f), m_aafPlayer[k]);
        CopyColour(GetMenuMgr().GetColor(uint32_t(14 + k), 0.5f, 1.0f), m_aafPale[k]);
    }
    CopyColour(GetMenuMgr().GetColor(38, 1.0f, 1.0f), m_afDefault);
    m_afWarning[0] = 1.0f;
    m_afWarning[1] = m_afWarning[2] = 0.0f;
    m_afWarning[3] = 1.0f;
    // A next time of zero lets each clock tick at the first drawn time above zero.
    m_ringSpin = {0.0, 0.0f};
    m_arcSpin = {0.0, 0.0f};
    m_pulse = {0.0, 20.0f};
}

void CShadowMgr::SetColourForTest(int32_t slot, const float (&rgba)[4])
{
    // A slot outside 0 to 8 leaves the pointer null, and the loop below then writes nothing.
    float* to = slot >= 0 && slot < 4   ? m_aafPlayer[slot]
                : slot == 4             ? m_afDefault
                : slot >= 5 && slot < 9 ? m_aafPale[slot - 5]
                                        : nullptr;
    for (int i = 0; to && i < 4; ++i)
        to[i] = rgba[i];
}

void CShadowMgr::Shutdown()
{
    if (m_pModel.Get()) ReleaseModel(m_pModel);
    m_uTexture = 0;
    ResetPool(true);
}

// Masking keeps the index within 0 to 31 for whatever value is passed, so the array may be read
// before the handle is checked. The in-use bit is needed as well: a free slot already holds the
// handle it will give out next, which would otherwise match too early.
CShadowMgr::SShadowDecal* CShadowMgr::Find(uint32_t decal)
{
    const uint32_t index = decal & kIndexMask;
    if (decal == kNoDecal || m_auHandles[index] != decal || !(m_uInUse & (1u << index))) return nullptr;
    return &m_aDecals[index];
}

const CShadowMgr::SShadowDecal* CShadowMgr::GetDecal(uint32_t decal) const
{
    return const_cast<CShadowMgr*>(this)->Find(decal);
}

// Takes the slot at the read end of the free ring. The new decal is invisible until
// SetDecalVisible is called, has scales of 1 and a value of 1, which is above the pulse limit, and
// carries only the ground-normal flag.
uint32_t CShadowMgr::CreateDecal(float size)
{
    if (m_iUsed >= kMaxDecals || m_iFree <= 0) return kNoDecal;
    const int32_t index = m_aiFreeRing[m_iRead];
    m_iRead = (m_iRead + 1) % kMaxDecals;
    --m_iFree;
    ++m_iUsed;
    m_uInUse |= 1u << index;
    SShadowDecal& d = m_aDecals[index];
    d = SShadowDecal{};
    d.m_vNormal = {0.0f, 0.0f, 1.0f};
    d.m_fSize = size;
    d.m_fExtra = 1.0f;
    d.m_fRingScale = 1.0f;
    d.m_fArcScale = 1.0f;
    d.m_fValue = 1.0f;
    d.m_uFlags = kFollowGroundNormal;
    return m_auHandles[index];
}

// Puts the slot at the back of the free ring, so the slots freed earlier are reused first, and
// moves the generation on at once. In a fresh pool, destroying handle 32 makes slot 0's next
// handle 64, while the next CreateDecal returns 33 from slot 1.
void CShadowMgr::DestroyDecal(uint32_t decal)
{
    if (!Find(decal)) return;
    const uint32_t index = decal & kIndexMask;
    m_uInUse &= ~(1u << index);
    --m_iUsed;
    ++m_iFree;
    m_aiFreeRing[m_iWrite] = int32_t(index);
    m_iWrite = (m_iWrite + 1) % kMaxDecals;
    // A generation that would reach the sign bit starts again at 1.
    const uint32_t next = m_auHandles[index] + (1u << kGenerationShift);
    // Keeping the sign bit clear also means no live handle can equal kNoDecal, whose bits are all
    // set.
    m_auHandles[index] = int32_t(next) < 0 ? (1u << kGenerationShift) + index : next;
}

void CShadowMgr::SetDecal(uint32_t decal, const SVec3& position, float height, const SVec3& normal,
                          float extra, float sizeFactor)
{
    SShadowDecal* d = Find(decal);
    if (!d) return;
    d->m_vPosition = position;
    d->m_fHeight = height;
    d->m_vNormal = normal;
    d->m_fExtra = extra;
    // The factor accumulates over calls: a size of 10 set twice with 0.5 ends at 2.5, so a caller
    // that only moves the decal passes 1.
    d->m_fSize *= sizeFactor;
}

void CShadowMgr::SetDecalVisible(uint32_t decal, bool visible)
{
    if (SShadowDecal* d = Find(decal)) d->m_uVisible = visible ? 1 : 0;
}

void CShadowMgr::SetDecalAxesA(uint32_t decal, const SVec3& point, const SVec3& vector, float ringScale)
{
    SShadowDecal* d = Find(decal);
    if (!d) return;
    d->m_vOwnerPoint = point;
    d->m_vOwnerVector = vector;
    d->m_fRingScale = ringScale;
}

void CShadowMgr::SetDecalAxesB(uint32_t decal, const SVec3& targetPosition, const SVec3& targetPoint,
                               float arcScale)
{
    SShadowDecal* d = Find(decal);
    if (!d) return;
    d->m_vTargetPosition = targetPosition;
    d->m_vTargetPoint = targetPoint;
    d->m_fArcScale = arcScale;
}

void CShadowMgr::SetDecalValue(uint32_t decal, float value)
{
    if (SShadowDecal* d = Find(decal)) d->m_fValue = value;
}

void CShadowMgr::SetDecalFlags(uint32_t decal, uint32_t bits)
{
    // Bits are added to those already set; switching from one ring to another takes a
    // ClearDecalFlags call too.
    if (SShadowDecal* d = Find(decal)) d->m_uFlags |= bits;
}

void CShadowMgr::ClearDecalFlags(uint32_t decal, uint32_t bits)
{
    if (SShadowDecal* d = Find(decal)) d->m_uFlags &= ~bits;
}

void CShadowMgr::ClearDecalFlags2(uint32_t decal, uint32_t bits)
{
    ClearDecalFlags(decal, bits);
}

void CShadowMgr::ResetDecalFlags(uint32_t decal)
{
    // Masking keeps the ground-normal bit only where it was set; it does not turn it back on.
    if (SShadowDecal* d = Find(decal)) d->m_uFlags &= kFollowGroundNormal;
}

void CShadowMgr::ResetAllDecalFlags()
{
    for (int32_t i = 0; i < kMaxDecals; ++i)
        if (m_uInUse & (1u << i)) m_aDecals[i].m_uFlags &= kFollowGroundNormal;
}

uint32_t CShadowMgr::PackColour(const float (&rgba)[4])
{
    // Each product is truncated toward zero; a component outside 0..1 is held to it first
    // so that the conversion stays defined.
    const auto byte = [](float v)
    {
        // The comparisons are written so that a NaN falls to 0. A component of 0.5 gives 127.5 and
        // is cut to 127, so {1, 0, 0, 0.5} packs to 0x7F0000FF.
        const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return uint32_t(int32_t(c * 255.0f)) & 0xFFu;
    };
    return byte(rgba[3]) << 24 | byte(rgba[2]) << 16 | byte(rgba[1]) << 8 | byte(rgba[0]);
}

// Lets a shared clock step at most once per 0.025 of time. A second decal drawn at the same time
// gets false, so more decals do not speed the animation up, and a long frame gives one step with
// no catching up.
bool CShadowMgr::Tick(SClock& clock, float time)
{
    if (!(double(time) > clock.m_dNext)) return false;
    clock.m_dNext = double(time) + 0.025;
    return true;
}

SVec3 CShadowMgr::CameraUp() const
{
    // The test axis is held by pointer, so it must outlive its use here.
    if (m_pTestUp) return *m_pTestUp;
    SVec3 forward{}, right{}, up{};
    GetCamera().GetAxes(forward, right, up);
    return up;
}

// Writes the ring as strips of inner and outer vertex pairs. The angle runs on from strip to strip
// while u starts again in each, so the texture span repeats once per strip.
void CShadowMgr::DrawDecalRing(IProcGeometryBuilder& builder, const SDecalRingStyle& style,
                               const SDecalFrame& frame, float startAngle, float sweep) const
{
    // Written as a negated comparison so that a NaN strip count is refused as well; a count of at
    // least 1 also keeps the division below valid.
    if (!(style.m_fStrips >= 1.0f) || style.m_iSegments <= 0) return;
    const int32_t n = int32_t(float(style.m_iSegments) / style.m_fStrips);
    if (n <= 0) return;
    // The step is spread over all segments, not those of one strip: a 360 degree sweep in 24
    // segments turns 15 degrees each time.
    const float step = sweep / float(style.m_iSegments) * kDegrees;
    const float uStep = (style.m_fUEnd - style.m_fUStart) / float(n);
    // One sine and cosine of the step are enough, since each later point is the previous one
    // rotated by that step.
    const float stepCos = std::cos(step), stepSin = std::sin(step);
    float c = std::cos(startAngle * kDegrees), s = std::sin(startAngle * kDegrees);
    const uint32_t colour = PackColour(style.m_afColour);
    for (int32_t k = 0; float(k) < style.m_fStrips; ++k)
    {
        builder.Begin(1);
        float u = style.m_fUStart;
        for (int32_t i = 0; i <= n; ++i)
        {
            float p[3];
            const float inner[2] = {u, style.m_fVInner}, outer[2] = {u, style.m_fVOuter};
            Place(frame, style.m_fInnerRadius * c, style.m_fInnerRadius * s, style.m_fInnerHeight, p);
            builder.AddVertex(p, inner, colour);
            Place(frame, style.m_fOuterRadius * c, style.m_fOuterRadius * s, style.m_fOuterHeight, p);
            builder.AddVertex(p, outer, colour);
            // Leaving before the rotation keeps the angle at the strip's last edge, so the next
            // strip starts exactly there without a gap.
            if (i == n) break;
            // The new cosine waits in a temporary because the sine's update still needs the old
            // one.
            const float nc = c * stepCos - s * stepSin;
            s = s * stepCos + c * stepSin;
            c = nc;
            u += uStep;
        }
        builder.End();
    }
}

void CShadowMgr::DrawDecalQuad(IProcGeometryBuilder& builder, const SDecalQuadStyle& style,
                               const SDecalFrame& frame) const
{
    const float hw = style.m_fWidth * 0.5f, hl = style.m_fLength * 0.5f;
    const uint32_t colour = PackColour(style.m_afColour);
    // The corners zigzag, as a strip of two triangles needs. Length runs along the frame's x and
    // width along its y, and the texture's v follows the length.
    const float corners[4][3] = {{-hl, hw, 0.0f}, {hl, hw, 0.0f}, {-hl, -hw, 0.0f}, {hl, -hw, 0.0f}};
    const float uv[4][2] = {{style.m_fUStart, style.m_fVSecond},
                            {style.m_fUStart, style.m_fVFirst},
                            {style.m_fUEnd, style.m_fVSecond},
                            {style.m_fUEnd, style.m_fVFirst}};
    builder.Begin(1);
    for (int i = 0; i < 4; ++i)
    {
        float p[3];
        Place(frame, corners[i][0], corners[i][1], corners[i][2], p);
        builder.AddVertex(p, uv[i], colour);
    }
    builder.End();
}

// Draws the slots in index order and ignores the last two arguments. The count rises on every
// call, even when no decal is visible.
void CShadowMgr::Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f*, bool)
{
    ++m_uGenerated;
    for (int32_t i = 0; i < kMaxDecals; ++i)
        if ((m_uInUse & (1u << i)) && m_aDecals[i].m_uVisible) DrawDecal(builder, m_aDecals[i], time);
}

// Builds one decal's pieces from its flags. It is not const because drawing also steps the
// manager's clocks.
void CShadowMgr::DrawDecal(IProcGeometryBuilder& builder, const SShadowDecal& d, float time)
{
    const uint32_t flags = d.m_uFlags;
    // The decal's up: the ground normal while the frame follows it and the ground is not
    // steep, else the world's.
    SVec3 up = {0.0f, 0.0f, 1.0f};
    // For a unit normal, 0.7 is a slope of about 45 degrees.
    if ((flags & kFollowGroundNormal) && d.m_vNormal.z >= 0.7f) up = d.m_vNormal;
    const SVec3 cameraUp = CameraUp();
    const float s = d.m_fRingScale, t = d.m_fArcScale;
    // The band rises from the ground at radius 20 to a height of 4 at radius 15. The radii follow
    // the ring scale, the heights do not.
    const auto ringA = [&](const float(&colour)[4])
    {
        SDecalRingStyle style = {
            0.0f,      0.25f,     0.01f, 0.49f, {colour[0], colour[1], colour[2], colour[3]}, 24, 1.0f,
            15.0f * s, 20.0f * s, 4.0f,  0.0f};
        DrawDecalRing(builder, style, DecalFrame(d.m_vPosition, up, cameraUp, 0.0f), 0.0f, 360.0f);
    };
    // A side of 40 reaches 20 from the centre, the same as the outer radius of the ring, so the
    // two stay matched at any scale.
    const auto square = [&](const float(&colour)[4])
    {
        SDecalQuadStyle style = {
            0.51f, 0.99f, 0.01f, 0.99f, {colour[0], colour[1], colour[2], colour[3]}, 40.0f * s, 40.0f * s};
        DrawDecalQuad(builder, style, DecalFrame(d.m_vPosition, up, cameraUp, 180.0f));
    };

    // Arcs without a player ring take the default colour.
    float arcColour[4] = {m_afDefault[0], m_afDefault[1], m_afDefault[2], m_afDefault[3]};
    float arcOffset = 0.0f;
    // The default rings win over the player rings: with both sets of bits present no player ring
    // is drawn and the arcs keep the default colour.
    if (flags & (kDefaultRing | kDefaultRingAlt))
    {
        float c[4] = {m_afDefault[0], m_afDefault[1], m_afDefault[2], 0.5f};
        if (flags & kDefaultRingAlt) CopyColour(GetMenuMgr().GetColor(41, 1.0f, 1.0f), c);
        square(c);
        ringA(c);
    }
    else if (flags & kPlayerRings)
    {
        int32_t k = 0;
        // The branch guarantees that one of the four bits is set, so the search ends; the lowest
        // wins, as 0x8 with 0x20 gives k = 1.
        while (!(flags & (kPlayerRing1 << k)))
            ++k;
        const float(&p)[4] = m_aafPlayer[k];
        const float(&q)[4] = m_aafPale[k];
        const float c[4] = {p[0], p[1], p[2], 0.5f};
        square(c);
        ringA(c);
        if (Tick(m_ringSpin, time))
        {
            m_ringSpin.m_fValue += 15.0f;
            // The angle runs 0, 15 and so on to 360; the next step reaches 375 and goes back to 0.
            if (m_ringSpin.m_fValue > 360.0f) m_ringSpin.m_fValue = 0.0f;
        }
        SDecalRingStyle ringB = {0.25f,      0.5f,       0.5f, 1.0f, {q[0], q[1], q[2], 0.5f}, 12, 1.0f,
                                 16.25f * s, 18.75f * s, 3.8f, 0.2f};
        DrawDecalRing(builder, ringB, DecalFrame(d.m_vPosition, up, cameraUp, m_ringSpin.m_fValue), 0.0f,
                      180.0f);
        // Each arc covers 20 degrees and the four stand 90 apart, so shifts of 0, 18, 36 and 54
        // keep the arcs of different players around one target mostly apart.
        arcOffset = 18.0f * float(k);
        for (int i = 0; i < 4; ++i)
            arcColour[i] = p[i];
    }

    if (flags & (kRingHostile | kRingFriendly))
    {
        if (Tick(m_arcSpin, time))
        {
            m_arcSpin.m_fValue += 2.0f;
            // Subtracting keeps the motion even over the wrap: 360 steps to 362 and becomes 2.
            if (m_arcSpin.m_fValue > 360.0f) m_arcSpin.m_fValue -= 360.0f;
        }
        SDecalRingStyle arc = {
            0.296875f, 0.5f, 0.0f,      0.40625f,  {arcColour[0], arcColour[1], arcColour[2], arcColour[3]},
            4,         1.0f, 20.0f * t, 30.0f * t, 2.0f,
            2.0f};
        // The same arc is drawn at four quarter turns. With an offset of 36 and a spin of 10 the
        // frames stand at 46, 136, 226 and 316 degrees.
        for (int i = 0; i < 4; ++i)
            DrawDecalRing(builder, arc,
                          TargetFrame(d.m_vTargetPosition, arcOffset + m_arcSpin.m_fValue + 90.0f * float(i)),
                          -20.0f, 20.0f);
    }

    // A ring scale of 0 or less has no pulse (its alpha would divide by zero).
    if ((flags & kWarningPulse) && d.m_fValue <= 0.25f && s > 0.0f)
    {
        // Fades the pulse as it grows: at scale 1 a radius of 20 gives 0.5, 35 gives 0.25 and 50
        // gives 0. The radius is shared by decals of any scale, so it can pass 50 times a smaller
        // scale; the negative alpha is then held to 0 by PackColour.
        const float alpha = (50.0f * s - m_pulse.m_fValue) * 0.5f / (30.0f * s);
        if (Tick(m_pulse, time))
        {
            m_pulse.m_fValue += 1.0f;
            if (m_pulse.m_fValue > 50.0f * s) m_pulse.m_fValue = 20.0f * s;
        }
        // The inner edge stays at 20 times the scale while the outer edge takes the clock's
        // radius, so the band widens outward from the ring's edge.
        SDecalRingStyle pulse = {
            0.265625f, 0.28125f,         0.51f, 0.01f, {1.0f, 0.0f, 0.0f, alpha}, 24, 1.0f,
            20.0f * s, m_pulse.m_fValue, 0.0f,  0.0f};
        DrawDecalRing(builder, pulse, DecalFrame(d.m_vPosition, up, cameraUp, 0.0f), 0.0f, 360.0f);
    }
}

CShadowMgr& GetShadowMgr()
{
    if (!g_pShadowMgr)
    {
        void* memory = PoolAllocZeroed(sizeof(CShadowMgr), kPoolPermanent, "CShadowMgr");
        g_bInFallback = memory == nullptr;
        g_pShadowMgr = new (g_bInFallback ? static_cast<void*>(g_fallback) : memory) CShadowMgr();
        // The pointer is set before Init runs, so a GetShadowMgr call made during Init would get
        // this manager and not start a second one.
        g_pShadowMgr->Init();
    }
    return *g_pShadowMgr;
}

bool HasShadowMgr()
{
    return g_pShadowMgr != nullptr;
}

void ShutdownShadowMgr()
{
    if (!g_pShadowMgr) return;
    g_pShadowMgr->Shutdown();
    // The object was built by placement new, so its destructor is called by hand before the memory
    // is returned; the fallback block is static and is left for the next manager.
    g_pShadowMgr->~CShadowMgr();
    if (!g_bInFallback) PoolFree(g_pShadowMgr, kPoolPermanent);
    g_pShadowMgr = nullptr;
}
