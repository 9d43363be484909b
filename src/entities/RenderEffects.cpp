// Render effects, fades, visibility and spin of game entities: which render layers,
// colour and alpha each effect state gives the model, the tint, timed fades, showing and
// hiding, and the spin of the drawn model about an axis.
#include "entities/RenderEffects.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "core/Random.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/DataReadAhead.h"
#include "entities/EntityOwner.h"
#include "entities/GameEntity.h"
#include "game/session/Game.h"
#include "render/Model.h"

namespace
{
struct SEffectName
{
    const char* m_name;
    uint32_t m_uBit;
};
// "none" is a known name without a bit, which is why the lookup reports found separately from the
// returned 0. The two under-mouse bits have no name here, so they cannot be obtained by name.
const SEffectName kEffectNames[] = {
    {"none", 0},
    {"pain1", kFxPain1},
    {"pain2", kFxPain2},
    {"chilled", kFxChilled},
    {"metalfreeze", kFxMetalFreeze},
    {"radiation", kFxRadiation},
    {"radiated", kFxRadiated},
    {"fading", kFxFading},
    {"vorkan_fb", kFxVorkanFb},
    {"cloaked", kFxCloaked},
    {"burning", kFxBurning},
    {"invulnerable", kFxInvulnerable},
    {"regen", kFxRegen},
    {"enraged", kFxEnraged},
    {"invisible", kFxInvisible},
    {"cloaked_no_tint", kFxCloakedNoTint},
};

const SHighlightTints kDefaultTints = {{0.65f, 0.3f, 0.3f}, {0.2f, 0.4f, 0.2f}};
SHighlightTints g_tints = kDefaultTints;
bool g_bHighlightRead = false;

// Render layers are the model's shader-effect flags 0 to 4.
void Show(IModel* model, std::initializer_list<int> layers)
{
    for (int layer : layers)
        model->SetShaderFx(layer);
}

void Hide(IModel* model, std::initializer_list<int> layers)
{
    for (int layer : layers)
        model->ClearShaderFx(layer);
}

// The flash-like states: layers 0 and 1 hidden, a colour, the other three shown.
void Flash(IModel* model, float r, float g, float b)
{
    Hide(model, {0, 1});
    model->SetColor(r, g, b);
    Show(model, {2, 4, 3});
}

// A negative start means not started, and an end of -1 means that no end is set. With start 10 and
// end 12 the result is true at 11.9 and false at 12.
bool IsRunning(float start, float end, float now)
{
    return start >= 0.0f && (end == -1.0f || now < end);
}
} // namespace

uint32_t RenderEffectFromName(const char* name, bool& found)
{
    found = false;
    if (!name) return 0;
    for (const SEffectName& entry : kEffectNames)
        if (strcasecmp(entry.m_name, name) == 0)
        {
            found = true;
            return entry.m_uBit;
        }
    return 0;
}

// Fractions are cut off and values clamped: 300 gives 255, and -5 or a NaN gives 0, as the negated
// test catches both before the cast. {300, -5, 0} packs to 0x0000FF.
uint32_t PackTint(const SVec3& rgb)
{
    auto byte = [](float v)
    {
        const float scaled = v * (1.0f / 255.0f) * 255.0f;
        if (!(scaled > 0.0f)) return 0u;
        return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
    };
    return byte(rgb.x) | (byte(rgb.y) << 8) | (byte(rgb.z) << 16);
}

const SHighlightTints& GetHighlightTints()
{
    return g_tints;
}

void LoadEntityHighlightData()
{
    // Read once: a missing or damaged file keeps the default tints for the whole run.
    if (g_bHighlightRead) return;
    g_bHighlightRead = true;
    XmlbDocument document;
    if (!document.Load("data/entityHighlightData.xmlb", true, 4, true)) return;
    const XmlbNode* root = document.GetRoot("EntityData");
    if (!root) return;
    for (const XmlbNode* child = root->GetFirstChild(); child; child = child->GetNextSibling())
    {
        SVec3* target = nullptr;
        if (strcasecmp(child->GetName(), "EnemeyHighlight") == 0) target = &g_tints.m_vEnemy;
        if (strcasecmp(child->GetName(), "UsableObjectHighlight") == 0) target = &g_tints.m_vUsable;
        const char* text = target ? child->FindAttribute("tintColour") : nullptr;
        SVec3 colour = {};
        // Parses into a local, so a text with fewer than three numbers, such as "0.5 0.5", leaves
        // the tint as it was.
        if (text && std::sscanf(text, " %f %f %f ", &colour.x, &colour.y, &colour.z) == 3) *target = colour;
    }
}

void QueueEntityHighlightDataReadAhead(CFileSetReadAhead& set)
{
    if (!g_bHighlightRead) QueueCachedDocumentReadAhead(set, "data/entityHighlightData.xmlb", 4);
}

void ResetEntityHighlightData()
{
    g_tints = kDefaultTints;
    g_bHighlightRead = false;
}

// The caller ensures that m_pModel is set. A packed tint of 0 stands for no tint, so pure black
// from PackTint gives white with layer 1 shown; 0x0000FF gives full red with layer 1 hidden.
void CGameEntity::ApplyTint()
{
    if (m_uTint == 0)
    {
        m_pModel->SetColor(1.0f, 1.0f, 1.0f);
        Show(m_pModel, {1});
        return;
    }
    Hide(m_pModel, {1});
    m_pModel->SetColor(static_cast<float>(m_uTint & 0xFF) / 255.0f,
                       static_cast<float>((m_uTint >> 8) & 0xFF) / 255.0f,
                       static_cast<float>((m_uTint >> 16) & 0xFF) / 255.0f);
}

// Changes the stored bits, then shows the first effect that applies in the order of the tests
// below and returns its bit alone, or 0 for the plain look or a missing model. Chilled and burning
// together look chilled; burning shows once chilled is cleared. The bits are stored even without a
// model.
uint32_t CGameEntity::UpdateModel(uint32_t setBits, uint32_t clearBits)
{
    m_uRenderEffects = (m_uRenderEffects | setBits) & ~clearBits;
    const uint32_t s = m_uRenderEffects;
    IModel* m = m_pModel;
    if (!m) return 0;
    if (s & kFxInvisible)
    {
        Hide(m, {2});
        m->SetAlpha(0.0f);
        return kFxInvisible;
    }
    if (s & kFxPain1)
    {
        Hide(m, {0, 1});
        m->SetColor(0.8f, 0.8f, 0.8f);
        Show(m, {2, 3});
        Hide(m, {4});
        return kFxPain1;
    }
    if (s & kFxPain2)
    {
        Flash(m, 1.0f, 0.0f, 0.0f);
        return kFxPain2;
    }
    if (s & (kFxEnemyUnderMouse | kFxUsableUnderMouse))
    {
        const SVec3& c = (s & kFxEnemyUnderMouse) ? g_tints.m_vEnemy : g_tints.m_vUsable;
        Flash(m, c.x, c.y, c.z);
        return (s & kFxEnemyUnderMouse) ? kFxEnemyUnderMouse : kFxUsableUnderMouse;
    }
    if (s & kFxFading)
    {
        if (m_uState3 & kS3HideLayer0WhileFading)
            Hide(m, {0});
        else
            Show(m, {0});
        Hide(m, {2});
        Show(m, {3, 4});
        ApplyTint();
        return kFxFading;
    }
    if (s & kFxCloakedNoTint)
    {
        Show(m, {0, 4, 2});
        Hide(m, {3});
        m->SetAlpha(0.5f);
        ApplyTint();
        return kFxCloakedNoTint;
    }
    if (s & kFxCloaked)
    {
        Show(m, {0, 3, 4});
        Hide(m, {1});
        m->SetColor(0.0f, 0.0f, 0.0f);
        Hide(m, {2});
        m->SetAlpha(0.5f);
        return kFxCloaked;
    }
    if (s & kFxMetalFreeze)
    {
        Hide(m, {1});
        m->SetColor(0.54f, 0.58f, 0.65f);
        Show(m, {2, 4, 3, 0});
        return kFxMetalFreeze;
    }
    if (s & kFxChilled)
    {
        Flash(m, 0.5f, 0.5f, 1.0f);
        return kFxChilled;
    }
    if (s & (kFxRadiation | kFxRadiated))
    {
        Flash(m, 0.5f, 1.0f, 0.5f);
        return (s & kFxRadiation) ? kFxRadiation : kFxRadiated;
    }
    if (s & kFxBurning)
    {
        // An exempt entity keeps its present layers and colour, yet burning is still returned, so
        // the states below are not tested.
        if (!IsBurningExempt()) Flash(m, 0.95f, 0.31f, 0.3f);
        return kFxBurning;
    }
    if ((s & kFxVorkanFb) && m_fBaseAlpha == 1.0f)
    {
        Hide(m, {0});
        Show(m, {2, 3, 4});
        ApplyTint();
        return kFxVorkanFb;
    }
    if (s & kFxRegen)
    {
        Flash(m, 0.6f, 0.6f, 0.1f);
        return kFxRegen;
    }
    if (s & kFxInvulnerable)
    {
        Flash(m, 0.5f, 0.5f, 0.855f);
        return kFxInvulnerable;
    }
    if (s & kFxEnraged)
    {
        Flash(m, 1.0f, 0.0f, 0.0f);
        return kFxEnraged;
    }
    if (m_fBaseAlpha < 1.0f)
    {
        Hide(m, {2});
        m->SetAlpha(m_fBaseAlpha);
    }
    else
        Show(m, {2});
    Show(m, {0, 3, 4});
    ApplyTint();
    return 0;
}

void CGameEntity::SetAlpha(float alpha)
{
    m_fBaseAlpha = alpha > 0.0f ? (alpha > 1.0f ? 1.0f : alpha) : 0.0f;
    UpdateModel(0, 0);
    m_fFadeFactor = m_fBaseAlpha;
    OnAlphaChanged();
}

// Makes the fade exactly as long as its ramp, so all of it is the closing ramp of the EFade step,
// rising from 0 to the base alpha. Without a delay the first step runs inside this call.
void CGameEntity::FadeIn(float ramp, float delay)
{
    m_fFadeDuration = ramp;
    m_fFadeRamp = ramp;
    m_fFadeMinimum = 0.0f;
    m_fFadeStart = GetGameTime() + delay;
    if (delay <= 0.0f)
        OnEvent(EFade());
    else
    {
        // The step runs once the delay has passed; before that the entity holds its look.
        m_fadeEvent.Cancel();
        ScheduleEntityEvent(this, &m_fadeEvent, delay);
    }
}

// With a ramp of 2 the entity falls to 0 in 2 s, stays there until 18 s and is back at 20 s,
// unless the fade is changed first.
void CGameEntity::FadeOut(float ramp, float delay)
{
    // Has to come before the fields are set, because ScheduleFade refuses once start or duration
    // is non-zero. For a running fade it refuses too, and the step already queued picks up the new
    // values.
    ScheduleFade(delay);
    m_fFadeMinimum = 0.0f;
    m_fFadeRamp = ramp;
    m_fFadeDuration = 10.0f * ramp;
    m_fFadeStart = GetGameTime() + delay;
}

void CGameEntity::FadeFor(float delay, float duration, float minimum, float ramp)
{
    if (duration <= 0.0f && delay <= 0.0f)
    {
        HoldFade(true, minimum, ramp);
        return;
    }
    if (minimum >= 1.0f) HoldFade(false, m_fFadeMinimum, 0.2f);
    const float now = GetGameTime();
    // A fade under way keeps its start and gets a new end at now + duration: begun at 10, with now
    // 12 and a duration of 3, its length becomes 5 and its end 15.
    if (m_fFadeStart > 0.0f)
        m_fFadeDuration = now + duration - m_fFadeStart;
    else
    {
        if (!m_pModel) return;
        ScheduleFade(delay > 0.0f ? delay : 0.0f);
        m_fFadeDuration = duration;
        m_fFadeStart = now + delay;
    }
    m_fFadeMinimum = minimum;
    m_fFadeRamp = ramp;
}

// Holds the fade at minimum without an end, or releases it back to the base alpha. A minimum below
// 0 or from 1 up turns the call into a release and leaves the stored minimum alone.
void CGameEntity::HoldFade(bool hold, float minimum, float ramp)
{
    m_fFadeRamp = ramp;
    if (!(minimum >= 0.0f && minimum < 1.0f))
        hold = false;
    else
        m_fFadeMinimum = minimum;
    const float now = GetGameTime();
    if (!(m_fFadeStart > 0.0f))
    {
        if (!hold) return;
        m_fFadeStart = now;
        // A negative duration marks a fade without an end: the EFade step then skips both its end
        // test and its closing ramp.
        m_fFadeDuration = -1.0f;
        m_fadeEvent.Cancel();
        ScheduleEntityEvent(this, &m_fadeEvent, 0.0f);
        return;
    }
    if (m_fadeEvent.IsPending()) RescheduleEntityEvent(this, &m_fadeEvent, 0.0f);
    if (hold)
        m_fFadeDuration = -1.0f;
    else
    {
        // Puts the end one ramp from now, so the closing ramp begins at the minimum: at time 10
        // with a ramp of 0.5, the start becomes 9.5 and the end 10.5.
        m_fFadeStart = now - ramp;
        m_fFadeDuration = 2.0f * ramp;
    }
}

bool CGameEntity::ScheduleFade(float delay)
{
    if (m_fFadeDuration != 0.0f || m_fFadeStart != 0.0f) return false;
    m_fadeEvent.Cancel();
    return ScheduleEntityEvent(this, &m_fadeEvent, delay);
}

void CGameEntity::CancelFade()
{
    m_fadeEvent.Cancel();
    m_fFadeStart = 0.0f;
    m_fFadeDuration = 0.0f;
}

void CGameEntity::OnEvent(const EFade&)
{
    const float now = GetGameTime();
    const float start = m_fFadeStart;
    const float end = start + m_fFadeDuration;
    if (start <= 0.0f || now < start || (now >= end && m_fFadeDuration >= 0.0f))
    {
        m_fFadeStart = m_fFadeDuration = 0.0f;
        UpdateModel(0, kFxFading);
        return;
    }
    const float ramp = m_fFadeRamp > 0.0f ? m_fFadeRamp : 1e-6f;
    float f;
    // The slack of 0.0001 lets a fade no longer than its ramp, as FadeIn makes it, take this
    // rising branch from its first step. The falling branch would give 1 there, a moment of full
    // visibility.
    if (m_fFadeDuration >= 0.0f && now > end - m_fFadeRamp - 0.0001f)
        f = 1.0f - (1.0f - m_fFadeMinimum) * (end - now) / ramp;
    else if (now < start + m_fFadeRamp)
        f = 1.0f - (1.0f - m_fFadeMinimum) * (now - start) / ramp;
    else
        f = m_fFadeMinimum;
    f *= m_fBaseAlpha;
    // The alpha is set only if fading is the look shown, so a state tested earlier keeps its own.
    // A match also proves that m_pModel is not null.
    if (UpdateModel(kFxFading, 0) == kFxFading) m_pModel->SetAlpha(f);
    m_fFadeFactor = f;
    OnAlphaChanged();
    // CScheduler::Update fires events strictly earlier than its time, so a step set for the
    // current time waits for a later one instead of repeating within the pass.
    ScheduleEntityEvent(this, &m_fadeEvent, 0.0f);
}

void CGameEntity::SetVisibleFlag(bool visible, bool apply)
{
    SetState3Bit(kS3NoDistanceCull, visible);
    SetFlag(kFlagDistanceCull, !visible);
    if (apply) SetVisible(visible);
}

void CGameEntity::RefreshVisibleFlag()
{
    // The bit turns distance culling off and shows the entity. Without it, culling is turned on
    // again if there is a model, and the visibility stays as it is.
    if (m_uState3 & kS3NoDistanceCull)
    {
        SetFlag(kFlagDistanceCull, false);
        SetVisible(true);
    }
    else if (HasModel())
        SetFlag(kFlagDistanceCull, true);
}

void CGameEntity::SetVisible(bool visible)
{
    CActionEntity::SetVisible(visible);
    if (!visible)
    {
        if (m_pModel && m_pModel->IsPlaced()) RemoveModelFromMainPlayfield(m_pModel);
        // Only hints of a registered type are ever shown (RegisterHint), so only those have
        // an icon to withdraw.
        if (IsRegisteredHintType(m_uHintType)) WithdrawHint();
        return;
    }
    if (m_pModel && !m_pModel->IsPlaced()) AddModelToMainPlayfield(m_pModel);
    if (m_pModel) PushModelTransform();
    RegisterHint();
}

bool CGameEntity::IsSpinning() const
{
    return IsRunning(m_fSpinStart, m_fSpinEnd, GetGameTime());
}

void CGameEntity::FixSpinAxis(const SVec3& d)
{
    int index = 0;
    const float a[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    if (a[1] > a[index]) index = 1;
    if (a[2] > a[index]) index = 2;
    const float component = index == 0 ? d.x : index == 1 ? d.y : d.z;
    SVec3 e = {0.0f, 0.0f, 0.0f};
    (index == 0 ? e.x : index == 1 ? e.y : e.z) = component > 0.0f ? 1.0f : -1.0f;
    m_uDominantSpinAxis = (m_uDominantSpinAxis & ~3u) | static_cast<uint32_t>(index);
    // Rounding can push the dot product just past 1, where acos would return a NaN.
    const float dot = std::fmax(-1.0f, std::fmin(1.0f, e.x * d.x + e.y * d.y + e.z * d.z));
    m_fTiltAngle = std::acos(dot);
    m_vTiltAxis = {1.0f, 0.0f, 0.0f};
    if (std::fabs(m_fTiltAngle) > 0.1f)
    {
        const SVec3 c = {e.y * d.z - e.z * d.y, e.z * d.x - e.x * d.z, e.x * d.y - e.y * d.x};
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        if (length > 0.0f) m_vTiltAxis = {c.x / length, c.y / length, c.z / length};
    }
    m_vSpinAxis = e;
}

void CGameEntity::StartSpin(float speed, const SVec3* direction, bool resetAngles, bool hold)
{
    if (TestFlag(kFlagNoPush)) return;
    // Set or cleared before the 0.3 s test, so a call turned away there still changes whether the
    // spin is held.
    m_uState2 = hold ? (m_uState2 | kS2SpinHeld) : (m_uState2 & ~kS2SpinHeld);
    const float now = GetGameTime();
    const bool running = IsSpinning();
    if (running && now - m_fSpinStart < 0.3f) return;
    m_fSpinSpeed = speed;
    SVec3 d;
    if (!direction)
    {
        m_fSpinStart = now;
        // Draws again while the vector is shorter than 0.1, so that the normalising below has a
        // usable direction.
        do
            d = {RandomSigned(true), RandomSigned(true), RandomSigned(true)};
        while (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f);
    }
    else
    {
        d = *direction;
        const bool near = std::fabs(d.x - m_vSpinAxis.x) <= 0.2f && std::fabs(d.y - m_vSpinAxis.y) <= 0.2f &&
                          std::fabs(d.z - m_vSpinAxis.z) <= 0.2f;
        // Keeping the start for nearly the same axis lets the turn go on, since the angle grows
        // from that time.
        if (!(running && near)) m_fSpinStart = now;
    }
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    m_fSpinEnd = -1.0f;
    if (resetAngles) SetAngles({0.0f, 0.0f, 0.0f});
    FixSpinAxis(d);
    ScheduleModelCatchUp(0.0f);
}

void CGameEntity::StopSpin(bool atOnce, bool force)
{
    if ((m_uState2 & kS2SpinHeld) && !force) return;
    if (atOnce)
    {
        m_fSpinStart = m_fSpinEnd = -1.0f;
        return;
    }
    const float now = GetGameTime();
    if (!(m_fSpinStart >= 0.0f && m_fSpinEnd == -1.0f)) return;
    // The angle is elapsed time times speed, so the speed is raised before t is worked out. At 5
    // or more, the stop takes at most about 0.31 s.
    if (m_fSpinSpeed < 5.0f) m_fSpinSpeed = 5.0f;
    const float quarter = kPi * 0.5f;
    const float t = (now - m_fSpinStart) * m_fSpinSpeed;
    // Ends the spin at the next quarter turn. At speed 5 after 1 s, t is 5, three quarters are
    // complete and the fourth ends at 6.283, so the spin runs 1.283 / 5, about 0.26 s, longer.
    // Exactly on a quarter it makes one more.
    m_fSpinEnd = now + ((std::floor(t / quarter) + 1.0f) * quarter - t) / m_fSpinSpeed;
    m_fTiltAngle = m_fTiltAngle <= quarter ? 0.0f : kPi;
    ScheduleModelCatchUp(0.0f);
}
