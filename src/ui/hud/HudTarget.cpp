// The target panel: what one hero fights, as the large panel at the top of the screen
// (one panel at a time shows it) or a small health bar over the target's head, with a
// trailing health value after a loss.
#include <cmath>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudComponents.h"
#include "ui/menus/MenuMgr.h"

// Shared by the panels: the handle shown large, and the panel that claimed it. The pointer is
// compared and not followed; Shutdown clears it so that another panel can take over the same
// target.
uint32_t CHudTarget::s_uLargeTarget = 0;
const CHudTarget* CHudTarget::s_pLargeOwner = nullptr;

namespace
{

// SetTarget also needs a time when the panel has no owner, so the game's own clock stands in.
float Now(IHud* owner)
{
    return owner ? owner->GetGameTime() : GetGameObject().GetGameTime();
}

bool IsCharacter(const CActor* actor)
{
    return actor && actor->GetStatRecord() != nullptr;
}

bool HasPriorityMark(const CActor* actor)
{
    return IsCharacter(actor) && (actor->IsLeader() || actor->IsScriptedDefaultTarget());
}

// An undying actor counts as alive even at zero health.
bool IsAlive(const CActor* actor)
{
    return actor && (actor->IsUndying() || actor->GetHealth() > 0.0f);
}
} // namespace

void CHudTarget::Init(IHud* owner)
{
    m_pOwner = owner;
    SetActive(false);
}

void CHudTarget::Shutdown(bool)
{
    // The portrait is detached through the owner, so m_pOwner has to be cleared last.
    SetActive(false);
    ReleasePortrait();
    if (s_pLargeOwner == this) s_pLargeOwner = nullptr;
    m_pOwner = nullptr;
}

void CHudTarget::ReleasePortrait()
{
    if (!m_portrait) return;
    if (m_pOwner) m_pOwner->DetachModel(m_portrait, false);
    ReleaseModel(m_portrait);
    m_portrait = nullptr;
    m_uFlags = uint8_t(m_uFlags & ~(kPortraitShown | kFocusPortrait));
}

// Switching off also forgets the target but keeps the portrait loaded; switching on sets the flag
// and nothing else.
void CHudTarget::SetActive(bool on)
{
    m_bActive = on;
    if (on) return;
    if (m_portrait) m_uFlags = uint8_t(m_uFlags & ~kPortraitShown);
    m_uTarget = 0;
}

float CHudTarget::GetHealthFraction(uint32_t handle)
{
    const CActor* actor = GetActor(handle);
    // Written as a negated comparison so that a NaN maximum is refused along with zero and
    // negative ones, before the division.
    if (!actor || !(actor->GetMaxHealth() > 0.0f)) return 0.0f;
    const float f = actor->GetHealth() / actor->GetMaxHealth();
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

void CHudTarget::SetTarget(uint32_t target, uint32_t source)
{
    if (target != 0)
    {
        if (target != m_uTarget)
        {
            // SetActive(false) is used here to forget the old target, so the active state is saved
            // around it. The portrait goes too, because Draw loads one just when none is there.
            const bool was = m_bActive;
            SetActive(false);
            ReleasePortrait();
            m_bActive = was;
        }
        // The time is renewed even when the target is unchanged, which restarts the quarter-second
        // grace period in Draw.
        if (IsEntityHandleValid(target)) m_fSetTime = Now(m_pOwner);
    }
    if (target != m_uTarget)
    {
        // A zero target from no source or from the current source does not clear the panel: the
        // old target stays until Draw drops it or another call replaces it. A zero from a
        // different source does clear it.
        if (target == 0 && (source == 0 || source == m_uSource))
        {
            m_uSource = source;
            return;
        }
        // Starting from the new target's own fraction keeps the previous target's health from
        // showing as a loss.
        m_fShownHealth = GetHealthFraction(target);
        m_fChangeTime = Now(m_pOwner);
        m_uTarget = target;
    }
    m_uSource = source;
}

// The draw first decides between the large panel and the small bar, then draws the text lines,
// updates the trailing health and the flags, and draws the health frame last. The small bar can
// end the draw early and switch the panel off.
void CHudTarget::Draw()
{
    if (!m_pOwner) return;
    IHud& hud = *m_pOwner;
    CGame& game = GetGameObject();
    const CDisplay& display = GetDisplay();
    const float now = Now(m_pOwner);
    float size[2] = {224.0f, 24.0f};
    float at[3] = {m_vAnchor.x - 112.0f, m_vAnchor.y + 100.0f, m_vAnchor.z - 5.0f};
    m_uFlags = uint8_t(m_uFlags & ~(kFocusPortrait | kLarge));
    const CActor* source = GetActor(m_uSource);
    if (!IsCharacter(source)) source = nullptr;
    CActor* target = GetActor(m_uTarget);
    const bool character = IsCharacter(target);
    float current = 0.0f;
    SHudTargetLines lines;
    // Otherwise current stays 0 and no target lines are filled in.
    if (hud.IsPlayInputAllowed() && !game.GetRuntimeFlag0())
    {
        current = GetHealthFraction(m_uTarget);
        if (target) target->FillTargetInfo(source, lines);
    }
    // One panel shows its target large: a marked character takes it from an unmarked one.
    const CActor* large = GetActor(s_uLargeTarget);
    if (HasPriorityMark(target) && !HasPriorityMark(large)) s_uLargeTarget = 0;
    // The panel that claimed the shared target keeps it; another panel showing the same
    // target draws the small bar.
    const bool mine = s_uLargeTarget == m_uTarget && (s_pLargeOwner == this || !s_pLargeOwner);
    // A panel is large if it holds the claim already or if the claimed handle is no longer valid.
    // A target without a stat record does not get the large panel.
    if ((mine || !IsEntityHandleValid(s_uLargeTarget)) && character)
    {
        m_uFlags |= kLarge;
        s_uLargeTarget = m_uTarget;
        s_pLargeOwner = this;
        if (!m_portrait && target->GetStatRecord())
        {
            GetMenuMgr().LoadHeroHeadModel(m_portrait, target->GetStatRecord()->m_name.c_str(), true, 0);
            if (m_portrait) hud.AttachModel(m_portrait, true, false);
            if (m_uTarget == AIFocusTarget) m_uFlags |= kFocusPortrait;
        }
    }
    CFontMgr& fonts = GetFontMgr();
    CTextLayer* text = hud.GetTextLayer();
    if (m_uFlags & kLarge)
    {
        // m_bActive still has its value from before this draw; the new one is worked out near the
        // end.
        if (m_bActive && m_portrait && text)
        {
            char one[2] = "A";
            // The layout result for a single letter serves as the step from one line to the next.
            const float L = fonts.LayoutText(512.0f, one, 0, true, 1.0f);
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            text->DrawText(0, int32_t(m_vAnchor.x - 50.0f), int32_t(m_vAnchor.z - 5.0f - 11.0f), 100, 18,
                           1.0f, 1, white, lines.lines[0].text);
            float above = 0.0f;
            for (int32_t k = 1; k < lines.count && k < SHudTargetLines::kLines; ++k)
            {
                const SHudTargetLine& line = lines.lines[k];
                // An empty line is skipped before the step is added, so it leaves no gap.
                if (!line.text[0]) continue;
                const float y = m_vAnchor.z - 5.0f - (above + 23.0f);
                // The text swells to 1.2 times its size at pulse 0.5 and is back to normal at 0
                // and 1.
                const float scale = 1.0f + 0.2f * std::sin(line.pulse * kPi);
                text->DrawText(0, int32_t(m_vAnchor.x - 256.0f), int32_t(y), 512, 18, scale, 1, line.colour,
                               line.text);
                if (line.pulse > 0.0f)
                {
                    const float w = fonts.MeasureText(line.text, 1.0f, 0) * (1.0f + line.pulse);
                    const float h = L * (1.0f + line.pulse);
                    // The glow grows, turns white and fades as the pulse rises. At 0.5 it is 1.5
                    // times the text's size, halfway to white and at half alpha.
                    const float ease = 1.0f - (std::cos(line.pulse * kPi) * 0.5f + 0.5f);
                    float glow[4];
                    for (int32_t c = 0; c < 3; ++c)
                        glow[c] = line.colour[c] + (1.0f - line.colour[c]) * ease;
                    glow[3] = 1.0f - line.pulse;
                    const float gAt[3] = {m_vAnchor.x - w / 2.0f, m_vAnchor.y, y + h / 2.0f};
                    const float gSize[2] = {w, h};
                    const float scaleXY[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
                    hud.AddSheetRect(gAt, gSize, glow, 0.0f, scaleXY, offset, 5, 1, 0);
                }
                above += L;
            }
        }
        if (m_portrait) m_uFlags |= kPortraitShown;
    }
    else
    {
        size[0] = 48.0f;
        size[1] = 12.0f;
        if (target)
        {
            SVec3 head = target->GetOrigin();
            head.z += 80.0f;
            SVec3 s;
            GetCamera().WorldToScreen(s, head, nullptr);
            // Half of the 48-unit bar is taken off to centre it over the head. The limits below
            // hold it at the edge of the safe area; the right one leaves room for the full width,
            // so a safe edge at 492 stops x at 444.
            float x = s.x - 24.0f, y = s.z;
            const float x0 = display.GetSafeLeft(), x1 = display.GetSafeRight() - 48.0f;
            const float y0 = display.GetSafeBottom(), y1 = display.GetSafeTop() - 12.0f;
            x = x < x0 ? x0 : x > x1 ? x1 : x;
            y = y < y0 ? y0 : y > y1 ? y1 : y;
            at[0] = x;
            at[2] = y;
        }
        const bool dead = !target || (!target->IsUndying() && target->GetHealth() <= 0.0f);
        // The small bar lasts as long as the source still has this target and the target lives.
        // SetActive(false) also forgets the handle, so SetTarget must supply it again.
        if (dead || !source || source->GetTarget() != m_uTarget)
        {
            SetActive(false);
            return;
        }
        float y = at[2] + 10.0f;
        for (int32_t k = 1; k < lines.count && k < SHudTargetLines::kLines && text; ++k)
        {
            const SHudTargetLine& line = lines.lines[k];
            if (!(line.flags & 1)) continue;
            // The measured width is cut to a whole number and one is added, so 40.6 gives a box of
            // 41.
            const float w = fonts.MeasureText(line.text, 1.0f, 0);
            text->DrawText(0, int32_t(at[0] + 24.0f - w / 2.0f), int32_t(y), int32_t(w) + 1, 18, 1.0f, 1,
                           line.colour, line.text);
            y += fonts.MeasureTextHeight(0, 1.0f);
        }
    }
    // A character whose health trigger fires at a fraction shows its health low at or
    // below it.
    bool low = false;
    // A target exists from here on, since without one the small branch has returned. With a
    // threshold of 0.25 and a maximum of 200, health counts as low from 50 down.
    if (character)
        if (const float threshold = target->GetStatCache()->lowHealthThreshold; threshold > 0.0f)
            low = target->GetHealth() <= threshold * target->GetMaxHealth();
    // The shown value follows the real one with a delay. After a drop from 0.8 to 0.5 it is still
    // above 0.5 for a while and gives the trail; after healing it lies below and the trail is 0.
    BlendFloatsToward(&m_fShownHealth, &current, 1, 0.2f, game.GetFrameTime());
    // The trail shows only a loss: never below the current health.
    const float trail = m_fShownHealth > current ? m_fShownHealth : 0.0f;
    m_fLastTrail = trail;
    m_uFlags = IsAlive(target) ? uint8_t(m_uFlags | kEngaged) : uint8_t(m_uFlags & ~kEngaged);
    // An unbreakable target (not merely one whose invulnerability runs out) is not fought.
    const bool engaged = target && target->IsEngaged();
    // A newly set target keeps its engaged flag for a quarter of a second, so the source has time
    // to take up the same target.
    if (now - m_fSetTime > 0.25f &&
        (!target || (source && source->GetTarget() != m_uTarget) || (engaged && !target->IsTimerRunning())))
        m_uFlags = uint8_t(m_uFlags & ~kEngaged);
    // Half the bar width plus a margin of 10: 122 for the large panel and 34 for the small bar.
    // The large one counts as inside with its anchor between -122 and 634.
    const int32_t k = int32_t(size[0]) / 2 + 10;
    const bool inside = m_vAnchor.x > float(-k) && m_vAnchor.x < 512.0f + float(k) && m_vAnchor.z > -20.0f &&
                        m_vAnchor.z < 404.0f;
    m_bActive = inside && (target || m_portrait);
    if (!m_bActive) return;
    if ((target && !target->TestFlag(2)) || (!target && (m_uFlags & kPortraitShown)))
        hud.DrawFrame(at, size, current, trail, 0.0f, engaged, low, !character);
}
