// The effect manager's primitives without a template: floating text in the first font and
// lines between two points, made in group 12.
#include "fx/FxLinePrimitives.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxSpawn.h"
#include "fx/FxTextPrimitives.h"
#include "render/TextureCache.h"
#include "ui/hud/FontMgr.h"

namespace
{
// Builds text and line effects straight from the caller's arguments. Each spawn clears the
// manager's current effect and primitive, takes a primitive from the pool, fills in its motion,
// look and timing, and only then offers it to the live list with its texture. The caller gets null
// when the step is zero, the pool gives nothing or the list refuses. SpawnLineSimple goes through
// SpawnLine with motionless ends and constant curves.
constexpr SFxPrimitiveNames kNoNames = {nullptr, nullptr, nullptr, nullptr};

SFxCurve Constant(float value)
{
    return {0.0f, 0.0f, value, 10000.0f, -10000.0f};
}
} // namespace

IFxPrimitive* CFxManager::SpawnText(const SVec3& position, const SVec3& velocity, const SVec3& acceleration,
                                    float drag, const SFxCurve& size, const char* text,
                                    const SFxCurve& horizontal, const SFxCurve& vertical, const SFxCurve& red,
                                    const SFxCurve& green, const SFxCurve& blue, const SFxCurve& alpha,
                                    float life, uint32_t flags)
{
    m_uCurrentEffect = m_uCurrentPrimitive = 0;
    // A zero step spawns nothing. The test comes before the pool is touched, so there is no
    // primitive to give back.
    if (m_fStep == 0.0f) return nullptr;
    CFxPrimitivePool& pool = GetFxPrimitivePool();
    auto* p = static_cast<CFxTextPrimitive*>(CreateFxTextPrimitive(pool, 12, kNoNames));
    if (!p) return nullptr;
    p->SetGroup(12);
    p->SetMotion(position, velocity, acceleration, drag);
    p->SetSize(size, 1.0f);
    p->SetText(text);
    p->SetTextScale(horizontal, vertical);
    p->SetColors(red, green, blue);
    p->SetAlpha(alpha);
    // Life is counted from the manager's own clock at the moment of the spawn.
    p->SetTiming(m_fClock, life);
    p->SetPrimitiveFlags(flags);
    p->SetTrackedHandle(0);
    ITexture* font = GetTextureCache().FindByHandle(GetFontMgr().GetTexture(0));
    if (!AddLivePrimitive(p, font, 0, 0, "", 0, nullptr))
    {
        // A refused primitive is in no live list, so it must go back here or its pool slot would
        // stay taken.
        pool.Return(p);
        return nullptr;
    }
    return p;
}

IFxPrimitive* CFxManager::SpawnLine(const SVec3& start, const SVec3& velocity, const SVec3& acceleration,
                                    float drag, const SVec3& end, const SVec3& endVelocity,
                                    const SVec3& endAcceleration, float endDrag, const SFxCurve& size,
                                    const SFxCurve& red, const SFxCurve& green, const SFxCurve& blue,
                                    const SFxCurve& alpha, float life, uint32_t flags, const char* texture,
                                    uint32_t blend)
{
    m_uCurrentEffect = m_uCurrentPrimitive = 0;
    if (m_fStep == 0.0f) return nullptr;
    CFxPrimitivePool& pool = GetFxPrimitivePool();
    IFxPrimitive* p = CreateFxLinePrimitive(pool, 12, kNoNames);
    if (!p) return nullptr;
    p->SetGroup(12);
    // Both ends are free points moved only by the motion given below, so neither may keep an
    // attachment.
    p->ClearAttachment();
    p->ClearEndAttachment();
    p->SetMotion(start, velocity, acceleration, drag);
    p->SetEndMotion(end, endVelocity, endAcceleration, endDrag);
    p->SetSize(size, 1.0f);
    p->SetColors(red, green, blue);
    p->SetAlpha(alpha);
    p->SetTiming(m_fClock, life);
    p->SetPrimitiveFlags(flags);
    p->SetTrackedHandle(0);
    // Without a texture name the image stays null and the line is still offered to the live list.
    ITexture* image = nullptr;
    if (texture && texture[0]) GetTextureCache().GetTexture(image, texture);
    if (!AddLivePrimitive(p, image, blend, 0, "", 0, nullptr))
    {
        pool.Return(p);
        return nullptr;
    }
    return p;
}

IFxPrimitive* CFxManager::SpawnLineSimple(const SVec3& start, const SVec3& end, float width,
                                          const float (&colour)[3], float life, const char* texture)
{
    const SVec3 zero = {0.0f, 0.0f, 0.0f};
    // Zero velocity, acceleration and drag leave both ends where the caller put them for the whole
    // life.
    return SpawnLine(start, zero, zero, 0.0f, end, zero, zero, 0.0f, Constant(width), Constant(colour[0]),
                     Constant(colour[1]), Constant(colour[2]), Constant(0.0f), life, 0, texture, 1);
}
