// The actor's size: its scale and collision box from the character's size and scale
// factor, timed scale changes, scaling against its owner, making room for a growing box
// against walls and ceilings, and the bounds queries.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "entities/GameEntity.h"
#include "characters/CharacterRecord.h"
#include "render/Model.h"

namespace
{
ActorSweepFn g_pSweep = nullptr;

SVec3 Plus(const SVec3& a, const SVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

SVec3 Times(const SVec3& a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}

float& Component(SVec3& v, int32_t i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The growth of a box corner component under the ratio.
float Growth(float v, float k)
{
    return v * k - v;
}
// The size an actor without a record takes: a fresh record's, built once when first asked.
const float* DefaultRecordSize()
{
    static const SCharacterRecord s_fallback;
    return s_fallback.m_afSize;
}
} // namespace

void SetActorSweep(ActorSweepFn sweep)
{
    g_pSweep = sweep;
}

float CActor::GetCharacterScaleFactor() const
{
    const float f = m_pRecord ? m_pRecord->m_fScaleFactor : 1.0f;
    // A stat file can give 0 (or worse); every division by the factor takes 1.0 then.
    return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

namespace
{
// The actor's current factor: entity scale over the character's scale factor, 1.0 when
// the scale holds nothing to divide.
float CurrentFactor(const CActor& actor)
{
    const float c = actor.GetScale() / actor.GetCharacterScaleFactor();
    return std::isfinite(c) && c > 0.0f ? c : 1.0f;
}
} // namespace

bool CActor::SweepBox(const SVec3& from, const SVec3& move, int32_t mode, SVec3& reachable)
{
    if (g_pSweep) return g_pSweep(this, from, move, reachable);
    // The actor's own sweep stops where the collision class of its team stops (mode 0:
    // walking).
    return SweepMove(from, move, mode == 0, reachable, nullptr);
}

bool CActor::SetScale(float factor, bool roomCheck)
{
    if (!std::isfinite(factor) || factor <= 0.0f) return false;
    const float sf = GetCharacterScaleFactor();
    const bool ignoreBounds = m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_IgnoreBoundsScaling);
    const float s = ignoreBounds ? factor : factor * sf;
    if (roomCheck && !MakeRoomForScale(factor, false)) return false;
    const float* size = m_pRecord ? m_pRecord->m_afSize : DefaultRecordSize();
    const SVec3 lo = {-size[0] * 0.5f * s, -size[1] * 0.5f * s, 0.0f};
    const SVec3 hi = {size[0] * 0.5f * s, size[1] * 0.5f * s, size[2] * s};
    SetLocalBox(lo, hi);
    if (HasModel()) GetModel()->SetBounds(lo, hi);
    m_fScale = factor * sf;
    PushModelTransform();
    CommitOrigin();
    return true;
}

void CActor::StartScaleChange(float target, float duration, bool roomCheck)
{
    // Not a number counts as below the range.
    if (!(target >= 0.3f)) target = 0.3f;
    if (target > 2.5f) target = 2.5f;
    if (!(duration >= 0.1f)) duration = 0.1f;
    m_fScaleRate = (target - CurrentFactor(*this)) / duration;
    m_fScaleTarget = target;
    SetForm(kFormScaleRoomCheck, roomCheck);
    SetForm(kFormScaleRunning, true);
}

void CActor::EndScaleChange()
{
    SetScale(1.0f, false);
    SetForm(kFormScaleRunning, false);
    m_fScaleTarget = 1.0f;
}

void CActor::StepScaleChange(float seconds)
{
    if (TestForm(kFormScaleFromEvent) && !GetActor(GetOwner()))
    {
        // The actor it followed is gone (or no longer its owner): back to its own size, also
        // when the change toward the owner's size has long been reached.
        m_fScaleTarget = 1.0f;
        SetForm(kFormScaleFromEvent, false);
        SetForm(kFormScaleRunning, true);
    }
    if (!TestForm(kFormScaleRunning)) return;
    const float goal = GetSizeFactor();
    const float c = CurrentFactor(*this);
    const float step = std::fabs(m_fScaleRate) * (seconds > 0.0f ? seconds : 0.0f);
    float next = goal > c ? c + step : c - step;
    // Without a rate (a rescale for a changed stat cache) the size is taken at once.
    const bool reached = m_fScaleRate == 0.0f || (goal > c ? next >= goal : next <= goal);
    if (reached) next = goal;
    if (SetScale(next, TestForm(kFormScaleRoomCheck)) && reached) SetForm(kFormScaleRunning, false);
}

void CActor::ScaleRelativeToOwner(float ratio, float duration, bool both)
{
    CActor* owner = GetActor(GetOwner());
    if (!owner || !(ratio > 0.0f) || !(owner->GetScale() > 0.0f)) return;
    const float own = GetScale(), theirs = owner->GetScale();
    if (std::fabs(own / theirs - ratio) < 0.01f) return;
    float target = theirs * ratio;
    if (both) target = (own + target) * 0.5f;
    StartScaleChange(target / (GetLeaderSizeFactor() * GetCharacterScaleFactor()), duration, true);
    SetForm(kFormScaleFromEvent, true);
    if (!both) return;
    const float halfway = ((own / ratio) + theirs) * 0.5f;
    owner->StartScaleChange(halfway / (owner->GetLeaderSizeFactor() * owner->GetCharacterScaleFactor()), duration,
                            true);
    owner->SetForm(kFormScaleFromEvent, true);
}

bool CActor::MakeRoomForScale(float factor, bool horizontalOnly)
{
    const float c = CurrentFactor(*this);
    if (!(factor > c)) return true;
    const float k = factor / c;
    const SBox kept = m_localBox;
    const SVec3 keptOrigin = m_vOrigin;
    SBox work = kept;
    auto undo = [&] {
        SetOrigin(keptOrigin);
        SetLocalBox(kept.m_vMin, kept.m_vMax);
        return false;
    };
    SVec3 reach;
    if (!horizontalOnly)
    {
        const SVec3 up = {0.0f, 0.0f, Growth(kept.m_vMax.z, k) + 1.0f};
        if (SweepBox(m_vOrigin, up, 0, reach)) return undo();
        const float lift = Growth(kept.m_vMin.z, k);
        if (lift != 0.0f) SetOrigin(Plus(m_vOrigin, {0.0f, 0.0f, lift}));
        work.m_vMin.z *= k;
        work.m_vMax.z *= k;
        SetLocalBox(work.m_vMin, work.m_vMax);
    }
    SVec3 forward = AnglesToDirection(m_vAngles);
    const float length = VecLength(forward);
    forward = length > 0.0f ? Times(forward, 1.0f / length) : SVec3{1.0f, 0.0f, 0.0f};
    SVec3 side, up;
    BuildBasisFromForward(forward, side, up);
    const SVec3 axes[2] = {forward, side};
    for (int32_t i = 0; i < 2; ++i)
    {
        const float plus = Growth(Component(work.m_vMax, i), k);
        const float minus = std::fabs(Growth(Component(work.m_vMin, i), k));
        const float e = plus + minus + 2.0f;
        float freePlus = e, freeMinus = e;
        if (SweepBox(m_vOrigin, Times(axes[i], e), 0, reach)) freePlus = VecLength(reach);
        if (SweepBox(m_vOrigin, Times(axes[i], -e), 0, reach)) freeMinus = VecLength(reach);
        if (freePlus + freeMinus < e) return undo();
        // Stand 1 unit clear of what the box would grow into.
        float shift = 0.0f;
        if (freePlus < plus)
            shift = freePlus - plus - 1.0f;
        else if (freeMinus < minus)
            shift = minus - freeMinus + 1.0f;
        if (shift != 0.0f) SetOrigin(Plus(m_vOrigin, Times(axes[i], shift)));
        Component(work.m_vMin, i) *= k;
        Component(work.m_vMax, i) *= k;
        SetLocalBox(work.m_vMin, work.m_vMax);
    }
    // The caller sets the final box.
    SetLocalBox(kept.m_vMin, kept.m_vMax);
    return true;
}

// The actor's box already carries its scale (SetScale sizes it), so its world box is the box
// turned by the angles and placed at the origin, not scaled a second time: a scaled box would
// float the actor's feet above its origin by the box height times (scale - 1), and every sweep
// and ground probe, which start from the box's centre, would then miss the floor beneath it.
void CActor::UpdateBounds()
{
    CGameEntity::UpdateBounds();
    const float s = m_fScale;
    if (!std::isfinite(s) || s <= 0.0f || s == 1.0f) return;
    const bool sameHullBox = std::memcmp(&m_secondBox, &m_worldBox, sizeof(SBox)) == 0;
    // The collision transform's rows hold the scaled rotation; dividing them by the scale
    // leaves the turn alone.
    Gap::Math::igMatrix44f m;
    GetCollisionTransform(m);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            m.m[r][c] /= s;
    m.m[3][0] = m_vOrigin.x;
    m.m[3][1] = m_vOrigin.y;
    m.m[3][2] = m_vOrigin.z;
    const SBox box = TransformedBox(m, m_localBox.m_vMin, m_localBox.m_vMax);
    m_worldBox = box;
    if (sameHullBox) m_secondBox = box;
}

void CActor::GetHalfExtents(SVec3& out) const
{
    out = {(m_localBox.m_vMax.x - m_localBox.m_vMin.x) * 0.5f, (m_localBox.m_vMax.y - m_localBox.m_vMin.y) * 0.5f,
           (m_localBox.m_vMax.z - m_localBox.m_vMin.z) * 0.5f};
}
