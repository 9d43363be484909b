// The menu and HUD colour table: numbered colours read from "data/colors.xmlb", each of
// which may pulse towards a second colour; the named text styles of "data/styles.xmlb"
// and the colour a styled text shows in a frame.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "quib/map.h"
#include "ui/menus/MenuMgr.h"

namespace
{
struct SColorEntry
{
    float m_afValue[4];
    // A negative first channel means that the colour does not pulse.
    float m_afPulse[4];
};
// Static storage starts at zero, so an id the file never defines pulses from zero to zero and
// stays the zero colour.
SColorEntry g_aColors[CMenuMgr::kColorCount];

// The styles by the handle value of their interned names (0 for the unnamed style).
constexpr int32_t kMaxStyles = 32;
quib::map_vs<uint32_t, CMenuTextStyle, kMaxStyles> g_styles;

// The pulse: 40 % to 100 % of the way to the second colour, 1.5 cycles a second.
float PulseFactor()
{
    // At 0 seconds the factor is 0.7, at 1/6 second it peaks at 1.0, and at 1/2 second it is at
    // its lowest, 0.4.
    return 0.7f + 0.3f * std::sin(3.0f * 3.14159265f * GetMenuMgr().GetMenuTime());
}

// The output may be the same array as an input, since each channel is read before it is written;
// GetColor relies on this. The factor is not clamped.
void Lerp(const float* a, const float* b, float t, float* out)
{
    for (int32_t i = 0; i < 4; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

void Copy4(const float* from, float* to)
{
    for (int32_t i = 0; i < 4; ++i)
        to[i] = from[i];
}

// Channels missing from the text keep what the array held before, so callers must fill it first if
// that matters.
void ScanColor(const char* text, float out[4])
{
    sscanf(text, " %f %f %f %f ", &out[0], &out[1], &out[2], &out[3]);
}
} // namespace

void CMenuMgr::LoadColorTable()
{
    XmlbDocument document;
    if (!document.Load("data/colors.xmlb", false, 4, false)) return;
    const XmlbNode* root = document.GetRoot("colors");
    if (!root) return;
    for (const XmlbNode* element = root->FindChild("color"); element; element = element->GetNextSibling())
    {
        const char* idText = element->FindAttribute("id");
        // An element without an id counts as colour 0.
        const long id = idText ? strtol(idText, nullptr, 10) : 0;
        const char* platform = element->FindAttribute("platform");
        // Elements for other platforms are skipped before anything is written, so they cannot
        // replace the entry that applies here. Among those that do apply, a later element with the
        // same id wins.
        if (platform && GetStrings().IsForThisPlatform(platform, false) == 0) continue;
        if (id < 0 || id >= kColorCount) continue;
        SColorEntry& entry = g_aColors[id];
        if (const char* value = element->FindAttribute("value")) ScanColor(value, entry.m_afValue);
        // The pulse is switched off first, so a repeated id without a pulse attribute also drops
        // the pulse of the earlier element.
        for (float& channel : entry.m_afPulse)
            channel = -1.0f;
        if (const char* pulse = element->FindAttribute("pulse")) ScanColor(pulse, entry.m_afPulse);
    }
}

// The result points to one static buffer that the next call overwrites. A caller that needs two
// colours at once must copy the first.
const float* CMenuMgr::GetColor(uint32_t id, float saturation, float value)
{
    static float s_afColor[4] = {};
    // An id past the table is the zero colour, as an id the file never defines.
    if (id >= uint32_t(kColorCount))
    {
        s_afColor[0] = s_afColor[1] = s_afColor[2] = s_afColor[3] = 0.0f;
        return s_afColor;
    }
    const SColorEntry& entry = g_aColors[id];
    Copy4(entry.m_afValue, s_afColor);
    // Only the base colour is adjusted. The pulse colour is blended in afterwards as the file
    // gives it.
    if (saturation != 1.0f || value != 1.0f) AdjustColorHSV(s_afColor, saturation, value);
    if (entry.m_afPulse[0] >= 0.0f) Lerp(s_afColor, entry.m_afPulse, PulseFactor(), s_afColor);
    return s_afColor;
}

// Converts the colour to hue, saturation and value, scales the last two and converts back in
// place. The alpha channel is not touched.
void CMenuMgr::AdjustColorHSV(float* colour, float saturation, float value)
{
    if (!colour || (saturation == 1.0f && value == 1.0f)) return;
    const float r = colour[0], g = colour[1], b = colour[2];
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    float v = max;
    // Black has no largest channel to divide by, so its saturation is set to 0.
    float s = max > 0.0f ? (max - min) / max : 0.0f;
    float h = 0.0f;
    // A grey has no hue and would divide by zero here; it keeps hue 0.
    if (max > min)
    {
        if (r == max)
            h = (g - b) / (max - min);
        else if (g == max)
            h = (b - r) / (max - min) + 2.0f;
        else
            h = (r - g) / (max - min) + 4.0f;
        h *= 60.0f;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, which becomes 330
        // degrees.
        if (h < 0.0f) h += 360.0f;
    }
    s *= saturation;
    if (s > 1.0f) s = 1.0f;
    v *= value;
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    // For (0, 0.5, 1) the hue is 210, so the sector is 3 and f is 0.5. With both scales at 1, p is
    // 0 and q is 0.5, and case 3 returns the same colour.
    const float sector = std::floor(h / 60.0f);
    const float f = h / 60.0f - sector;
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    float out[3];
    // A tiny negative hue can round to exactly 360 when 360 is added; the remainder brings that
    // sector 6 back to 0.
    switch (int32_t(sector) % 6)
    {
    case 0:
        out[0] = v, out[1] = t, out[2] = p;
        break;
    case 1:
        out[0] = q, out[1] = v, out[2] = p;
        break;
    case 2:
        out[0] = p, out[1] = v, out[2] = t;
        break;
    case 3:
        out[0] = p, out[1] = q, out[2] = v;
        break;
    case 4:
        out[0] = t, out[1] = p, out[2] = v;
        break;
    default:
        out[0] = v, out[1] = p, out[2] = q;
        break;
    }
    colour[0] = out[0], colour[1] = out[1], colour[2] = out[2];
}

void CMenuMgr::LoadTextStyles()
{
    XmlbDocument document;
    if (!document.Load("data/styles.xmlb", false, 4, false)) return;
    XmlbIterator root;
    for (root.InitRoot(document, "styles"); root.IsValid(); root.Next())
    {
        XmlbIterator style;
        for (style.InitFirstChild(root, "style"); style.IsValid(); style.Next())
        {
            // A full table ends the whole load, even if the next style would only redefine a known
            // name.
            if (g_styles.full()) return;
            const char* name = style.GetString("name", "");
            const handle_str<0> key = name[0] ? handle_str<0>(name) : handle_str<0>();
            // A name seen before fills the entry it already has.
            if (g_styles.find(key.value()) == quib::null_index)
                g_styles.insert(key.value(), CMenuTextStyle{});
            const uint32_t at = g_styles.find(key.value());
            if (at == quib::null_index) continue;
            CMenuTextStyle& entry = g_styles.value(at);
            // All fields are set again, so a repeated name replaces the earlier style completely
            // and inherits nothing from it.
            entry.flags = 0;
            if (style.GetBool("default", false)) entry.flags |= CMenuTextStyle::kDefault;
            if (style.GetBool("allow_focus", true)) entry.flags |= CMenuTextStyle::kAllowFocus;
            // The colour ids are stored in one byte, so only values from 0 to 255 survive
            // unchanged.
            entry.noFocusColor = uint8_t(style.GetInt("color_nofocus", 0));
            entry.focusColor = uint8_t(style.GetInt("color_focus", 0));
            entry.highlightColor = uint8_t(style.GetInt("color_highlight", 0));
            entry.disabledColor = uint8_t(style.GetInt("color_disabled", 0));
            entry.focusTime = style.GetFloat("focus_time", 0.0f);
            entry.font = strcasecmp(style.GetString("font", ""), "big") == 0 ? 1 : 0;
        }
    }
}

int32_t CMenuMgr::GetTextStyleCount() const
{
    return g_styles.size();
}

// A null name looks up key 0, the unnamed style. The result is null only when no style was loaded
// at all.
const CMenuTextStyle* CMenuMgr::GetTextStyle(const handle_str<0>* name)
{
    const uint32_t key = name ? name->value() : 0u;
    const uint32_t at = g_styles.find(key);
    if (at != quib::null_index) return &g_styles.value(at);
    if (g_styles.empty()) return nullptr;
    // An unknown name: the first default style in key order, else the first style.
    for (uint32_t i = g_styles.begin(); i != quib::null_index; i = g_styles.next(i))
        if (g_styles.value(i).flags & CMenuTextStyle::kDefault) return &g_styles.value(i);
    return &g_styles.value(g_styles.begin());
}

const float* CMenuTextStyle::GetNoFocusColor() const
{
    return GetMenuMgr().GetColor(noFocusColor, 1.0f, 1.0f);
}
const float* CMenuTextStyle::GetFocusColor() const
{
    return GetMenuMgr().GetColor(focusColor, 1.0f, 1.0f);
}
const float* CMenuTextStyle::GetHighlightColor() const
{
    return GetMenuMgr().GetColor(highlightColor, 1.0f, 1.0f);
}
const float* CMenuTextStyle::GetDisabledColor() const
{
    return GetMenuMgr().GetColor(disabledColor, 1.0f, 1.0f);
}

// The blend is a time measured against the style's focus time: with a focus time of 0.2, a blend
// of 0.05 is a quarter of the way from the unfocused to the focused colour. Without an output or a
// style nothing is written.
void ComputeStyleColor(const CMenuTextStyle* style, float blend, float* out, bool enabled,
                       const float* alphaSource, const float* overrideColour)
{
    if (!out || !style) return;
    const float focusTime = style->focusTime;
    float noFocus[4], focus[4], highlight[4], base[4], target[4];
    // The getters all return GetColor's shared buffer, so each colour is copied before the next is
    // fetched.
    Copy4(style->GetNoFocusColor(), noFocus);
    Copy4(style->GetFocusColor(), focus);
    Copy4(style->GetHighlightColor(), highlight);
    const float clamped = blend < 0.0f ? 0.0f : blend > focusTime ? focusTime : blend;
    // With no focus time the blend stays unclamped, and any positive value counts as full focus.
    const float focused = focusTime > 0.0f ? clamped : blend;
    Copy4(highlight, target);
    if (overrideColour)
    {
        Copy4(overrideColour, base);
        // An override colour pulses towards a brighter version of itself: 0.4 becomes 0.6, while
        // 0.8 is capped at 1. The target's alpha is still the highlight's.
        for (int32_t i = 0; i < 3; ++i)
            target[i] = std::fmin(overrideColour[i] * 1.5f, 1.0f);
    }
    else if (focusTime > 0.0f)
        Lerp(noFocus, focus, clamped / focusTime, base);
    else
        Copy4(blend > 0.0f ? focus : noFocus, base);
    // Disabled comes last and so beats an override colour too. Making the target equal to the base
    // also stops the pulse.
    if (!enabled)
    {
        Copy4(style->GetDisabledColor(), base);
        Copy4(base, target);
    }
    // The test against zero keeps an unfocused text with no focus time from counting as fully
    // focused, since 0 >= 0 would hold.
    const bool fullyFocused = focused != 0.0f && focused >= focusTime;
    bool differs = false;
    for (int32_t i = 0; i < 4; ++i)
        differs |= target[i] != base[i];
    if (fullyFocused && differs)
        Lerp(base, target, PulseFactor(), out);
    else
        Copy4(base, out);
    // Applied to the finished colour, so it fades steady, pulsing and disabled texts alike.
    if (alphaSource) out[3] *= *alphaSource;
}
