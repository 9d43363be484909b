// Button prompts (a controller-button glyph with a blinking, pulsing or fading backing,
// over a hero in place of its input map or around the screen centre), the button hints
// that draw them, and the team combo announcement.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "combat/nodes/CombatNode.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "render/ModelComponents.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudComponents.h"
#include "ui/menus/MenuMgr.h"

namespace
{

// The glyph indices for a button's idle, released and pressed looks, its colour index for the menu
// manager, and the direction from the prompt centre. The vertical axis grows upwards, so dy -1
// lies below the centre.
struct SButtonLook
{
    uint32_t button;
    uint16_t plain, released, pressed;
    uint32_t colour;
    float dx, dy;
};
// Button 7 has no row, so rows are found by value and not by index. The directions form a cross: 4
// below, 5 right, 6 above, 8 left.
constexpr SButtonLook kButtons[4] = {{4, 34, 39, 38, 80, 0.0f, -1.0f},
                                     {5, 35, 41, 40, 81, 1.0f, 0.0f},
                                     {6, 37, 45, 44, 83, 0.0f, 1.0f},
                                     {8, 36, 43, 42, 82, -1.0f, 0.0f}};

const SButtonLook* FindButton(uint32_t button)
{
    for (const SButtonLook& look : kButtons)
        if (look.button == button) return &look;
    return nullptr;
}

// The matrix starts from identity, so it carries a position and no rotation or scale. A null model
// is accepted because CHudCombo::Show leaves a slot empty for a hero without a stat record.
void PlaceModel(IModel* model, const SVec3& p)
{
    if (!model) return;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    m.setTranslation({p.x, p.y, p.z});
    if (IModelTransform* place = model->GetTransform()) place->SetMatrix(m);
}
} // namespace

// Styles 4 and 6 are spinners: a turning plate under a fixed glyph, with no button needed. The
// other styles take glyph, place and colour from the button's row and put a backing under the
// glyph, so the backing must be submitted first.
void DrawButtonPrompt(IHud& hud, CActor* hero, uint32_t button, int32_t style, float rate, bool large)
{
    if (style < 0 || style > 6) return;
    const bool spinner = style == 4 || style == 6;
    const SButtonLook* look = FindButton(button);
    // The non-spinner paths below read look without a further test, so an unknown button has to
    // stop here.
    if (!spinner && !look) return;
    const float now = hud.GetGameTime();
    // The spinner styles keep this glyph; the other styles replace it.
    uint16_t glyph = 46;
    bool backingLarge = large;
    if (style == 0 || style == 3 || style == 5)
        glyph = large ? look->released : look->plain;
    else if (style == 1 || style == 2)
    {
        // The sine is negative for half of its period, so both looks last equally long. A rate of
        // 5 gives 39.25 radians a second, about six blinks.
        const bool blink = std::sin(now * 3.14f * 2.5f * rate) < 0.0f;
        glyph = blink ? look->pressed : look->released;
        backingLarge = true;
    }
    const CDisplay& display = GetDisplay();
    SVec3 p{};
    if (hero && large)
        hud.GetFrameValue(p, hero->GetPlayerIndex());
    else if (spinner)
        p = {display.GetScreenRight() - 78.0f, 0.0f, 78.0f};
    else
    {
        // Style 5 sits half as far out: button 5 goes 48 units right of the centre instead of 96.
        const float distance = style == 5 ? 48.0f : 96.0f;
        p = {display.GetScreenCenterX() + look->dx * distance, 0.0f,
             display.GetHalfHeight() / 2.0f + look->dy * distance};
    }
    if (!spinner)
    {
        const float* c = GetMenuMgr().GetColor(look->colour, 1.0f, 1.0f);
        // The colour is copied because its alpha is changed below; a missing colour counts as
        // opaque white.
        float colour[4] = {c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f, c ? c[3] : 1.0f};
        float size = 48.0f, height = 48.0f, lower = 0.0f;
        if (style == 1)
        {
            // t runs from 0 to 1 and starts again, so the backing grows from 48 to 96 units while
            // it fades out. At t 0.5 it is 72 wide, 61.2 high and at half alpha.
            const float t = std::fmod(now * 3.14f * 2.5f * rate, 6.28f) / 6.28f;
            colour[3] *= 1.0f - t;
            size = (t + 1.0f) * 48.0f;
            height = 0.85f * size;
            lower = 2.0f;
        }
        else
        {
            float t = 0.0f, f = 1.0f;
            if (hero && large && style != 2)
            {
                // A shallow pulse: t stays within 0 and 0.1, so the size moves between 60 and 64.8
                // units and the alpha loses a tenth at most.
                t = std::fabs(std::sin(now * 10.0f) * 0.1f);
                f = t + 1.25f;
            }
            else if (style == 5)
            {
                const float beat = now * rate;
                // The fractional part restarts rate times a second; the backing grows from 48 to
                // 72 units and fades to nothing each time.
                t = beat - std::floor(beat);
                f = 0.5f * t + 1.0f;
            }
            else
            {
                // Here rate acts as a level and not as a speed: 1 gives 36 units at full alpha,
                // 0.5 gives 60 units at half alpha.
                t = 1.0f - rate;
                f = t + 0.75f;
            }
            if (style != 3) colour[3] *= 1.0f - t;
            size = 48.0f * f;
            height = size;
            if (backingLarge)
            {
                height = 0.7f * size;
                lower = 0.2f * size;
            }
        }
        // DrawGlyph gets the left and top edges, while DrawGlyphRect below gets the centre itself.
        // A large backing of size 60 is 42 high and lowered by 12, so its top is 9 above p.
        const float at[3] = {p.x - size / 2.0f, p.y, p.z + height / 2.0f - lower}, box[2] = {size, height};
        hud.DrawGlyph(at, box, colour, 0.0f, 1.0f, 3, 1, 0);
    }
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float at[3] = {p.x, p.y, p.z};
    if (spinner)
        hud.DrawGlyphRect(at, 72.0f, white, (style == 4 ? -20.0f : 20.0f) * now, style == 4 ? 47 : 48, 1, -1);
    hud.DrawGlyphRect(at, 48.0f, white, 0.0f, glyph, 1, -1);
}

void CHudEvent::Draw()
{
    if (!m_bActive || !m_pOwner || type > 1) return;
    CActor* actor = GetActor(params[0]);
    if (!actor || actor->IsAiControlled()) return;
    DrawButtonPrompt(*m_pOwner, actor, uint32_t(actor->GetButtonHintButton()), actor->GetButtonHintStyle(),
                     5.0f, type == 0);
}

// A handle that yields no actor still draws, since the prompt is placed around the screen centre
// and needs no hero. An AI-controlled hero gets none.
void CHud::ShowActorPrompt(uint32_t actor, uint32_t button, int32_t kind, float rate, float)
{
    CActor* hero = GetActor(actor);
    if (hero && hero->IsAiControlled()) return;
    DrawButtonPrompt(*this, hero, button, kind, rate, false);
}

// ---- CHudCombo ----

void CHudCombo::SetActive(bool on)
{
    // Models are attached or detached on a change of state alone, so a repeated call does not
    // attach them twice. They must therefore be loaded before the combo is switched on.
    if (on != m_bActive && m_pOwner)
        for (IModel* model : {static_cast<IModel*>(modelA), static_cast<IModel*>(modelB)})
        {
            if (!model) continue;
            if (on)
                m_pOwner->AttachModel(model, true, false);
            else
                m_pOwner->DetachModel(model, false);
        }
    m_bActive = on;
}

void CHudCombo::Reset()
{
    // Detaching comes first, while the model pointers still exist. The names are emptied because
    // FormatTitle decides by their first character.
    SetActive(false);
    ReleaseModel(modelA);
    ReleaseModel(modelB);
    modelA = modelB = nullptr;
    heroA = heroB = 0;
    nameA[0] = nameB[0] = 0;
}

void CHudCombo::Shutdown(bool)
{
    Reset();
}

bool CHudCombo::Update(float now)
{
    // Expiry just detaches the heads; they stay loaded until the next Reset.
    if (m_bActive && endTime <= now) SetActive(false);
    return true;
}

void CHudCombo::Show(uint32_t a, uint32_t b, uint32_t kindIn, int32_t pointsIn, const char* name)
{
    // Bad arguments are refused before Reset, so they leave a running combo untouched.
    if (!a || !b || !IsEntityHandleValid(a) || !IsEntityHandleValid(b) || kindIn >= 2) return;
    Reset();
    // A given name fills nameA alone and is shown as the whole title. It has to be written after
    // Reset, which empties both names.
    if (name) snprintf(nameA, sizeof(nameA), "%s", name);
    CActor* heroes[2] = {GetActor(a), GetActor(b)};
    CSafePtr<IModel>* models[2] = {&modelA, &modelB};
    for (int32_t k = 0; k < 2; ++k)
    {
        CActor* hero = heroes[k];
        if (!hero || !hero->GetStatRecord()) continue;
        GetMenuMgr().LoadHeroHeadModel(*models[k], hero->GetStatRecord()->m_name.c_str(), true, 1);
        if (name) continue;
        // The move whose hit made the combo: the node of the hero's combo node name.
        const CCombatNode* node = hero->FindNode(hero->GetComboNodeName());
        const char* text = !node    ? nullptr
                           : k == 0 ? node->GetComboTextStarter()
                                    : node->GetComboTextFinisher();
        char* out = k == 0 ? nameA : nameB;
        if (text) snprintf(out, 64, "%s", text);
    }
    heroA = a;
    heroB = b;
    kind = kindIn;
    points = pointsIn;
    // Draw works out the start as endTime minus the same 2 seconds, so the two numbers must change
    // together.
    endTime = (m_pOwner ? m_pOwner->GetGameTime() : GetGameObject().GetGameTime()) + 2.0f;
    SetActive(true);
}

void CHudCombo::FormatTitle(char (&out)[128], const char* language) const
{
    // Both names together may be longer than the title: it is cut at its size.
    char joined[256];
    // nameB without nameA is not shown; that case takes the fallback string chosen by kind.
    if (nameA[0] && nameB[0])
    {
        // Setting bit 0x20 makes the first letter lower case. For languages starting with f, s or
        // i the second hero's name comes first, joined by the link string; a null language keeps
        // the plain order.
        const char c = language ? char(language[0] | 0x20) : 0;
        const char* link = GetStrings().Get(3663);
        if (c == 'f' || c == 's' || c == 'i')
            snprintf(joined, sizeof(joined), "%s %.64s %s!", nameB, link ? link : "", nameA);
        else
            snprintf(joined, sizeof(joined), "%s %s!", nameA, nameB);
    }
    else if (nameA[0])
        snprintf(joined, sizeof(joined), "%s", nameA);
    else
    {
        const char* fallback = GetStrings().Get(kind == 0 ? 143 : 144);
        snprintf(joined, sizeof(joined), "%.127s", fallback ? fallback : "");
    }
    // At most 127 characters are copied, which leaves room for the terminator: a joined text of
    // 130 loses its last three.
    const size_t n = strnlen(joined, sizeof(out) - 1);
    std::memcpy(out, joined, n);
    out[n] = 0;
}

float CHudCombo::GetHalfWidth() const
{
    char title[128];
    FormatTitle(title, GetXmlCache().GetLanguageString());
    // The heads stand 20 units outside the text, but at least 85 from the centre: a title 200 wide
    // gives 120, one 100 wide gives 85.
    const float w = GetFontMgr().MeasureText(title, 1.0f, 0) * 0.5f + 20.0f;
    return w > 85.0f ? w : 85.0f;
}

void CHudCombo::Draw()
{
    if (!m_bActive || kind >= 2 || !m_pOwner) return;
    IHud& hud = *m_pOwner;
    const CDisplay& display = GetDisplay();
    const float now = hud.GetGameTime();
    const float d = now - (endTime - 2.0f);
    // t is 1 above the screen and 0 in place. It eases down over the first 0.2 seconds and up
    // again over the last 0.2; 0.1 seconds after the start it is 0.5.
    float t = 0.0f;
    if (d < 0.2f)
        t = std::cos(d * 5.0f * kPi) * 0.5f + 0.5f;
    else if (now > endTime - 0.2f)
        t = 1.0f - (std::cos((0.2f - (endTime - now)) * 5.0f * kPi) * 0.5f + 0.5f);
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    // With the anchor at 300 and the screen top at 384, t 1 gives 404, 20 above the top, and t 0.5
    // gives 352.
    const SVec3 p{m_vAnchor.x, m_vAnchor.y, m_vAnchor.z + t * (display.GetScreenTop() - m_vAnchor.z + 20.0f)};
    char title[128];
    FormatTitle(title, GetXmlCache().GetLanguageString());
    CTextLayer* text = hud.GetTextLayer();
    const int32_t boxHeight = int32_t(display.GetHalfHeight());
    if (text)
    {
        const float gold[4] = {0.8f, 0.7f, 0.0f, 1.0f};
        text->DrawText(0, int32_t(p.x - 75.0f), int32_t(p.z), 150, boxHeight, 1.0f, 1, gold, title);
    }
    const float w = GetHalfWidth();
    PlaceModel(modelA, {p.x - w, p.y - 100.0f, p.z - 8.0f});
    PlaceModel(modelB, {p.x + w, p.y - 100.0f, p.z - 8.0f});
    // The bar starts at its left edge and reaches a quarter of w beyond each head: for w 100 it
    // runs from -125 to 125 around the centre.
    const float bar[3] = {p.x - 1.25f * w, p.y, p.z + 12.0f}, size[2] = {2.5f * w, 40.0f};
    hud.DrawBar(bar, size, 1.0f, 0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float left[3] = {p.x - w, p.y - 100.0f, p.z - 8.0f}, right[3] = {p.x + w, p.y - 100.0f, p.z - 8.0f};
    hud.DrawGlyphRect(left, 46.0f, white, 0.0f, 102, 1, -1);
    hud.DrawGlyphRect(right, 46.0f, white, 0.0f, 102, 1, -1);
    if (points != 0 && text)
    {
        char bonus[64];
        snprintf(bonus, sizeof(bonus), "+%d %s", points, GetStrings().Get(132));
        const float blue[4] = {0.5f, 0.7f, 0.8f, 1.0f};
        text->DrawText(0, int32_t(p.x - 75.0f), int32_t(p.z - 16.0f), 150, boxHeight, 1.0f, 1, blue, bonus);
    }
}
