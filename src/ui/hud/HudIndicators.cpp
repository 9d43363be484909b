// The off-screen indicators, the overlay image and the team special-attack banners.
#include "ui/hud/HudIndicators.h"

#include <cmath>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "core/data/XmlCache.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kOverlayTexturePool = 3;
// RGBA rows indexed by m_iColour. Update reads the row without a range check and relies on
// SetTarget having turned an index outside 0 to 2 into 0.
constexpr float kIndicatorColours[3][4] = {{0.0f, 0.0f, 0.8f, 1.0f}, {0.8f, 0.0f, 0.0f, 1.0f}, {0.8f, 0.8f, 0.0f, 1.0f}};

void PlaceModelAt(IModel* model, const SVec3& p, float scale)
{
    // A null model is accepted, so callers can pass a portrait that was never loaded. The matrix
    // is rebuilt from identity, so whatever transform the model had before is replaced, not
    // combined.
    IModelTransform* place = model ? model->GetTransform() : nullptr;
    if (!place) return;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.setTranslation({p.x, p.y, p.z});
    place->SetMatrix(m);
}

void ReleaseAttached(IHud* owner, CSafePtr<IModel>& model)
{
    // The pointer is taken by reference and cleared at the end, so a second call on the same
    // portrait returns here. Detaching comes before the release, while the model is still held.
    if (!model) return;
    if (owner) owner->DetachModel(model, false);
    ReleaseModel(model);
    model = nullptr;
}
} // namespace

// ---- Off-screen indicators ----

bool PlaceOffscreenArrow(float px, float py, SOffscreenArrow& out)
{
    // HUD y grows upwards here: top is the larger value, and the tests further down depend on
    // that.
    const CDisplay& display = GetDisplay();
    const float left = display.GetScreenLeft(), right = display.GetScreenRight();
    const float top = display.GetScreenTop(), bottom = display.GetScreenBottom();
    const float cx = display.GetScreenCenterX(), cy = bottom + (top - bottom) * 0.5f;
    // The direction runs from the given point to the centre, so the arrow lands on the opposite
    // side from (px, py). Update passes a point lying away from the target, and the two reversals
    // cancel out.
    float dx = cx - px, dy = cy - py;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A target on the centre has no direction to point in.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    dx /= length;
    dy /= length;
    SOffscreenArrow a;
    // Both axes use the half width, which puts the arrow on a circle. With a half width of 320 the
    // radius is 352, so an arrow pointing straight right lies 352 from the centre before it is
    // pulled back to an edge.
    a.x = cx + dx * 1.1f * display.GetHalfWidth();
    a.y = cy + dy * 1.1f * display.GetHalfWidth();
    // Remembers which vertical edge was hit (-1 left, 1 right, 0 neither), so the top and bottom
    // cases can choose corner angles and portrait offsets.
    int32_t side = 0;
    if (a.x < left - 20.0f)
    {
        a.x = left;
        a.angle = -kPi / 2.0f;
        a.portraitX = 32.0f, a.portraitY = -8.0f;
        side = -1;
    }
    else if (a.x > right + 20.0f)
    {
        a.x = right;
        a.angle = kPi / 2.0f;
        a.portraitX = -16.0f, a.portraitY = -8.0f;
        side = 1;
    }
    if (a.y > top + 20.0f)
    {
        a.y = top;
        // Angle 0 points up and kPi / 2 points right, so the top right corner gets kPi / 4. This
        // overwrites the angle set by the left or right case.
        a.angle = side < 0 ? -kPi / 4.0f : side > 0 ? kPi / 4.0f : 0.0f;
        a.portraitX = side < 0 ? 26.0f : side > 0 ? -10.0f : 8.0f;
        a.portraitY = side == 0 ? -32.0f : -24.0f;
    }
    else if (a.y < bottom - 20.0f)
    {
        a.y = bottom;
        a.angle = side < 0 ? 5.0f * kPi / 4.0f : side > 0 ? 3.0f * kPi / 4.0f : kPi;
        a.portraitX = side < 0 ? 24.0f : side > 0 ? -8.0f : 8.0f;
        a.portraitY = side == 0 ? 16.0f : 10.0f;
    }
    const float safeLeft = display.GetSafeLeft(), safeRight = display.GetSafeRight();
    const float safeBottom = display.GetSafeBottom(), safeTop = display.GetSafeTop();
    a.x = a.x < safeLeft ? safeLeft : a.x > safeRight ? safeRight : a.x;
    a.y = a.y < safeBottom ? safeBottom : a.y > safeTop ? safeTop : a.y;
    // Keeps the arrow off the very edge of the safe area. One clamped to safeLeft ends at safeLeft
    // + 8, and one 4 units inside it ends 12 inside.
    if (a.x - safeLeft < 5.0f)
        a.x += 8.0f;
    else if (safeRight - a.x < 5.0f)
        a.x -= 8.0f;
    if (a.y - safeBottom < 5.0f)
        a.y += 8.0f;
    else if (safeTop - a.y < 5.0f)
        a.y -= 8.0f;
    // Written only on success, so a false return leaves the caller's arrow untouched.
    out = a;
    return true;
}

void CHudOffscreen::Init(IHud* owner)
{
    m_pOwner = owner;
    m_bActive = false;
}

void CHudOffscreen::ReleasePortrait()
{
    SetActive(false);
    ReleaseAttached(m_pOwner, m_portrait);
}

void CHudOffscreen::Shutdown(bool)
{
    // Must come before the owner is cleared, because detaching the portrait goes through the
    // owner.
    ReleasePortrait();
    m_pOwner = nullptr;
}

void CHudOffscreen::SetActive(bool on)
{
    if (on == m_bActive) return;
    // The flag changes even without a portrait or owner. An indicator with no portrait still
    // counts as active and shows just the arrow glyph.
    m_bActive = on;
    if (!m_portrait || !m_pOwner) return;
    if (on)
        m_pOwner->AttachModel(m_portrait, true, false);
    else
        m_pOwner->DetachModel(m_portrait, false);
}

void CHudOffscreen::SetTarget(uint32_t entity, int32_t colourIndex)
{
    // Going inactive first makes the next SetActive(true) from Update a real change, which is what
    // attaches a newly loaded portrait. If the flag stayed true, that call would return early.
    SetActive(false);
    // Repeating the same entity keeps its portrait and changes only the colour; the load is not
    // tried again.
    if (entity != m_uTarget)
    {
        ReleasePortrait();
        const CActor* actor = GetActor(entity);
        if (actor && actor->GetStatRecord() && entity == AIFocusTarget)
            GetMenuMgr().LoadHeroHeadModel(m_portrait, actor->GetStatRecord()->m_name.c_str(), true, 1);
    }
    m_uTarget = entity;
    m_iColour = colourIndex < 0 || colourIndex > 2 ? 0 : colourIndex;
}

bool CHudOffscreen::Update(float)
{
    const CActor* target = GetActor(m_uTarget);
    if (!m_pOwner || !m_pOwner->IsPlayInputAllowed() || !target || target->GetHealth() < 0.0f)
    {
        SetActive(false);
        return true;
    }
    CZephraCamera& camera = GetCamera();
    SVec3 screen{};
    if (camera.IsEntityOnScreen(m_uTarget, kMargin, &screen))
    {
        SetActive(false);
        return true;
    }
    // A point a little way from the camera's reference point, away from the target.
    const SVec3 r = *camera.GetReferencePoint();
    // The offset is cut to 50 units however far the target is: a target 300 along +x from r gives
    // (-300, 0, 0), then (-50, 0, 0). A zero length skips the division and projects r itself.
    SVec3 away = VecOps::Sub(r, target->GetOrigin());
    const float length = VecLength(away);
    if (length > 0.0f) away = VecOps::Scale(away, 50.0f / length);
    SVec3 projected{};
    camera.ProjectToHud(projected, VecOps::Add(r, away));
    SOffscreenArrow arrow;
    if (!PlaceOffscreenArrow(projected.x, projected.z, arrow))
    {
        SetActive(false);
        return true;
    }
    m_arrow = arrow;
    // The portrait is moved before SetActive(true) below, so it is already in position when it
    // gets attached. The projected x and z are the HUD plane, and y carries depth.
    if (m_portrait) PlaceModelAt(m_portrait, {arrow.x + arrow.portraitX, kDepth, arrow.y + arrow.portraitY}, 1.0f);
    const float at[3] = {arrow.x, kDepth, arrow.y};
    m_pOwner->DrawGlyphRect(at, 16.0f, kIndicatorColours[m_iColour], arrow.angle, kArrowGlyph, 1, -1);
    SetActive(true);
    return true;
}

// ---- Overlay image ----

CHudOverlay::~CHudOverlay()
{
    if (!m_model) return;
    // The model was created with the address of m_rect, a member of this object, so its generators
    // are cleared before the model is released.
    ClearProcModelGenerators(m_model);
    ReleaseModel(m_model);
}

void CHudOverlay::Init(IHud* owner)
{
    m_pOwner = owner;
    // A model kept by Shutdown(true) is reused here instead of being created again.
    if (!m_model) GetMenuMgr().CreateProcModel(m_model, &m_rect);
    SetActive(false);
}

void CHudOverlay::Draw()
{
    // Anchor and colour reach the rectangle only through this call, so changes to them show after
    // the next Draw.
    const float at[3] = {m_vAnchor.x, m_vAnchor.y, m_vAnchor.z};
    m_rect.SetPosition(at);
    m_rect.SetColor(colour);
}

void CHudOverlay::SetActive(bool on)
{
    // Without an owner or model the flag is left as it was, which is why Shutdown also resets it
    // directly.
    if (!m_pOwner || !m_model || on == m_bActive) return;
    m_bActive = on;
    if (on)
        m_pOwner->AttachModel(m_model, true, false);
    else
        m_pOwner->DetachModel(m_model, false);
}

void CHudOverlay::Shutdown(bool keep)
{
    SetActive(false);
    m_bActive = false;
    // With keep set, the overlay is only hidden: model, texture and owner stay for later use.
    if (keep) return;
    if (m_model)
    {
        ClearProcModelGenerators(m_model);
        ReleaseModel(m_model);
        m_model = nullptr;
    }
    m_uTexture = 0;
    m_pOwner = nullptr;
}

void CHudOverlay::SetSize(float w, float h)
{
    SProcRect& rect = m_rect.Rect();
    // Negative sizes become 0, and so does NaN, since it fails the comparison.
    rect.width = w > 0.0f ? w : 0.0f;
    rect.height = h > 0.0f ? h : 0.0f;
}

void CHudOverlay::SetTextureByName(const char* name)
{
    if (!m_model || !name || !name[0]) return;
    ITexture* texture = nullptr;
    const uint32_t handle =
        GetTextureCache().GetHandle(GetTextureCache().Load(texture, name, kOverlayTexturePool, true, false));
    // A failed load keeps the previous texture. A name given before the model exists is dropped,
    // not remembered.
    if (!handle) return;
    m_uTexture = handle;
    SetProcModelTexture(m_model, handle);
    SetProcModelLit(m_model, false);
}

void CHudOverlay::SetTexture(uint32_t texture, bool option)
{
    if (!m_model || !texture) return;
    m_uTexture = texture;
    SetProcModelTexture(m_model, texture);
    SetProcModelLit(m_model, option);
}

// ---- Team special-attack banners ----

namespace
{
// One pose on the banner's path. DrawBanner blends between two neighbouring keys.
struct SBannerKey
{
    float titleX, portraitX, alpha;
};

// The four keys of the banner's path at the display's edges.
void BannerKeys(SBannerKey (&keys)[4], float& bottom)
{
    const CDisplay& display = GetDisplay();
    const char* language = GetXmlCache().GetLanguageString();
    const float shift = language && (language[0] == 'i' || language[0] == 'I') ? 70.0f : 0.0f;
    const float right = display.GetScreenRight(), left = display.GetScreenLeft();
    const float centre = display.GetScreenCenterX();
    keys[0] = {right + 75.0f, right + 50.0f, 1.0f};
    keys[1] = {centre - 60.0f - shift, centre - 85.0f - shift, 1.0f};
    // Equal keys make the middle segment a hold at the resting place.
    keys[2] = keys[1];
    keys[3] = {left + 70.0f, left + 45.0f, 0.0f};
    bottom = display.GetSafeBottom();
}
// Limits of the three segments in remaining time, counting down: slide in from 4 to 3.75, hold
// until 0.25, then leave while fading.
constexpr float kSegmentStart[3] = {4.0f, 3.75f, 0.25f};
constexpr float kSegmentEnd[3] = {3.75f, 0.25f, 0.0f};
} // namespace

void CHudTeamVorkan::Init(IHud* owner)
{
    m_pOwner = owner;
    m_bActive = false;
}

void CHudTeamVorkan::Clear()
{
    m_bActive = false;
    // Portraits are detached and released before the entries go, since the list holds the pointers
    // needed to do it.
    for (int32_t i = m_list.First(); i >= 0; i = m_list.Next(i))
        ReleaseAttached(m_pOwner, m_list[i].portrait);
    m_list.Clear();
}

void CHudTeamVorkan::Shutdown(bool)
{
    Clear();
}

void CHudTeamVorkan::SetActive(bool on)
{
    // Switching off discards the banners; it does not just hide them.
    if (on)
        m_bActive = true;
    else
        Clear();
}

const CHudTeamVorkan::SBanner* CHudTeamVorkan::GetBanner(int32_t i) const
{
    // Here i counts entries from the first and is not a list index. A negative or too large i runs
    // off the end and gives null.
    for (int32_t k = m_list.First(); k >= 0; k = m_list.Next(k), --i)
        if (i == 0) return &m_list[k];
    return nullptr;
}

float CHudTeamVorkan::GetRemaining(int32_t i) const
{
    const SBanner* banner = GetBanner(i);
    if (!banner) return 0.0f;
    const float r = kLife - (GetMenuMgr().GetMenuTime() - banner->startTime);
    return r > 0.0f ? r : 0.0f;
}

void CHudTeamVorkan::Show(uint32_t entity, handle_str<3> title, handle_str<3> subtitle)
{
    const float now = GetMenuMgr().GetMenuTime();
    // A full list gives up its first entry before Add is called, so there is room for the new one.
    if (m_list.Count() >= kBanners)
    {
        const int32_t oldest = m_list.First();
        ReleaseAttached(m_pOwner, m_list[oldest].portrait);
        m_list.Remove(oldest);
    }
    // Whatever still shows starts leaving.
    for (int32_t i = m_list.First(); i >= 0; i = m_list.Next(i))
        if (m_list[i].startTime > now - 3.75f) m_list[i].startTime = now - 3.75f;
    const int32_t index = m_list.Add();
    if (index < 0) return;
    SBanner& banner = m_list[index];
    const CActor* actor = GetActor(entity);
    if (actor && actor->GetStatRecord())
    {
        banner.title = title;
        banner.subtitle = subtitle;
        banner.startTime = now;
        GetMenuMgr().LoadHeroHeadModel(banner.portrait, actor->GetStatRecord()->m_name.c_str(), true, 1);
        if (banner.portrait && m_pOwner) m_pOwner->AttachModel(banner.portrait, true, false);
    }
    else
        // Nothing to show: the entry starts already run out, so the display can end.
        banner.startTime = now - kLife;
    m_bActive = true;
}

float CHudTeamVorkan::DrawBanner(SBanner& banner, float now)
{
    // Moves the banner to its leaving segment. With now at 11, a start of 10 becomes 7.25, while a
    // start of 7 is already further along and stays. The change is permanent, so the banner does
    // not return if the flag is set again.
    if (!GetGameObject().IsStateFlag3() && banner.startTime > now - 3.75f) banner.startTime = now - 3.75f;
    float r = kLife - (now - banner.startTime);
    if (r < 0.0f) r = 0.0f;
    SBannerKey keys[4];
    float bottom = 0.0f;
    BannerKeys(keys, bottom);
    int32_t segment = 2;
    // A shared limit such as 3.75 matches the earlier segment, which ends on the key where the
    // next one starts, so there is no jump.
    for (int32_t s = 0; s < 3; ++s)
        if (r <= kSegmentStart[s] && r >= kSegmentEnd[s])
        {
            segment = s;
            break;
        }
    const float span = kSegmentStart[segment] - kSegmentEnd[segment];
    // Cosine easing from 0 to 1 as r falls. In the first segment r = 3.875 gives -0.5, a cosine of
    // 0 and f = 0.5, halfway between the keys.
    const float f = 1.0f - (std::cos(((r - kSegmentStart[segment]) / span) * kPi) * 0.5f + 0.5f);
    const SBannerKey& a = keys[segment];
    const SBannerKey& b = keys[segment + 1];
    const float titleX = a.titleX + (b.titleX - a.titleX) * f;
    const float portraitX = a.portraitX + (b.portraitX - a.portraitX) * f;
    const float alpha = a.alpha + (b.alpha - a.alpha) * f;
    const float portraitY = bottom + 12.0f;
    // Without an owner nothing is drawn, but the remaining time is still returned so Draw can end
    // the display.
    if (!m_pOwner) return r;
    const char* title = banner.title.c_str();
    const float width = title && title[0] ? GetFontMgr().MeasureText(title, 1.0f, 1) : 0.0f;
    // Alpha is passed as the model's scale, so the portrait shrinks away while the bar, frame and
    // title fade.
    if (banner.portrait) PlaceModelAt(banner.portrait, {portraitX + 2.0f, -20.0f, portraitY + 3.0f}, alpha);
    const float barAt[3] = {portraitX - 30.0f, 0.0f, portraitY + 23.0f};
    const float barSize[2] = {width + 75.0f, 40.0f};
    m_pOwner->DrawBar(barAt, barSize, alpha, 0);
    const float frameAt[3] = {portraitX + 2.0f, 0.0f, portraitY + 3.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    m_pOwner->DrawGlyphRect(frameAt, 46.0f, white, 0.0f, 102, 1, -1);
    if (CTextLayer* layer = m_pOwner->GetTextLayer(); layer && title && title[0])
    {
        const float* c = GetMenuMgr().GetColor(41, 1.0f, 1.0f);
        const float colour[4] = {c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f, alpha};
        layer->DrawText(1, int32_t(titleX), int32_t(bottom + 16.0f), 500, 20, 1.0f, 0, colour, title);
    }
    return r;
}

void CHudTeamVorkan::Draw()
{
    if (m_list.Count() == 0) return;
    // Init clears the flag but not the list, so entries can exist while inactive. Their portraits
    // are parked far below the display.
    if (!m_bActive)
    {
        for (int32_t i = m_list.First(); i >= 0; i = m_list.Next(i))
            PlaceModelAt(m_list[i].portrait, {0.0f, 0.0f, -9999.0f}, 1.0f);
        return;
    }
    const float now = GetMenuMgr().GetMenuTime();
    float longest = 0.0f;
    for (int32_t i = m_list.First(); i >= 0; i = m_list.Next(i))
    {
        const float r = DrawBanner(m_list[i], now);
        if (r > longest) longest = r;
    }
    // Ends only when the longest-lasting banner has run out, and after the loop, because
    // SetActive(false) empties the list being walked.
    if (longest <= 0.0f) SetActive(false);
}
