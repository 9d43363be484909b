// The menu and HUD colour table: numbered colours read from "data/colors.xmlb", each of
// which may pulse towards a second colour.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "ui/menus/MenuMgr.h"

namespace
{
struct SColorEntry
{
    float m_afValue[4];
    float m_afPulse[4];
};
SColorEntry g_aColors[CMenuMgr::kColorCount];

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
        const long id = idText ? strtol(idText, nullptr, 10) : 0;
        const char* platform = element->FindAttribute("platform");
        if (platform && GetStrings().IsForThisPlatform(platform, false) == 0) continue;
        if (id < 0 || id >= kColorCount) continue;
        SColorEntry& entry = g_aColors[id];
        if (const char* value = element->FindAttribute("value")) ScanColor(value, entry.m_afValue);
        for (float& channel : entry.m_afPulse)
            channel = -1.0f;
        if (const char* pulse = element->FindAttribute("pulse")) ScanColor(pulse, entry.m_afPulse);
    }
}

const float* CMenuMgr::GetColor(uint32_t id, float saturation, float value)
{
    static float s_afColor[4] = {};
    if (id >= uint32_t(kColorCount)) return s_afColor;
    const SColorEntry& entry = g_aColors[id];
    for (int32_t i = 0; i < 4; ++i)
        s_afColor[i] = entry.m_afValue[i];
    // TODO(ui/menus): adjust by hue, saturation and value when either factor is not 1.0.
    (void)saturation;
    (void)value;
    if (entry.m_afPulse[0] >= 0.0f)
    {
        const float t = 0.7f + 0.3f * std::sin(3.0f * 3.14159265f * m_fMenuTime);
        for (int32_t i = 0; i < 4; ++i)
            s_afColor[i] += (entry.m_afPulse[i] - s_afColor[i]) * t;
    }
    return s_afColor;
}
