// The subtitle list: its items, their text storage, loading and the active line's drawing.
#include "ui/hud/Subtitles.h"

#include <cstdio>
#include <cstring>

#include "app/Display.h"
#include "core/Clock.h"
#include "core/data/XmlbDocument.h"
#include "game/options/Options.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/MenuMgr.h"

CSubtitleList& GetHudSubtitles()
{
    static CSubtitleList s_list;
    return s_list;
}

void CSubtitleList::Clear()
{
    m_iCount = 0;
    m_iUsed = 1;
}

bool CSubtitleList::Append(const char* text, float time, float life)
{
    if (m_iCount >= kItems) return false;
    const int32_t length = int32_t(strlen(text)) + 1;
    SItem& item = m_aItems[m_iCount++];
    item.time = time;
    item.life = life;
    if (m_iUsed + length < kTextBytes)
    {
        item.offset = m_iUsed;
        memcpy(m_acText + m_iUsed, text, size_t(length));
        m_iUsed += length;
    }
    else
        item.offset = 0;
    return true;
}

void CSubtitleList::LoadFile(const char* name, int32_t pool)
{
    Clear();
    m_fStartTime = 0.0f;
    if (name && name[0])
    {
        XmlbDocument document;
        const bool loaded =
            pool < 0 ? document.Load(name, false, 4, false) : document.Load(name, true, uint32_t(pool), true);
        if (const XmlbNode* root = loaded ? document.GetRoot("SubTitles") : nullptr)
            for (const XmlbNode* item = root->GetFirstChild(); item && m_iCount < kItems;
                 item = item->GetNextSibling())
            {
                const char* text = item->FindAttribute("text");
                if (!text) continue;
                const char* time = item->FindAttribute("time");
                const char* life = item->FindAttribute("life");
                Append(text, time ? float(atof(time)) : 0.0f, life ? float(atof(life)) : 0.0f);
            }
    }
    m_fStartTime = GetClock().GetSeconds(false);
}

void CSubtitleList::ShowLine(const char* text, float life)
{
    Clear();
    if (!text) text = "";
    if (life < 0.0f) life = float(int32_t(strlen(text)) / 5);
    Append(text, 0.0f, life);
    m_fStartTime = GetClock().GetSeconds(false);
}

float CSubtitleList::GetTime() const
{
    const float t = GetClock().GetSeconds(false) - m_fStartTime;
    return t < 0.0f ? 0.0f : t;
}

void CSubtitleList::Draw(CTextLayer* layer, float time) const
{
    if (!layer || !GetOptions().GetSwitch(COptions::kSubtitles)) return;
    if (time < 0.0f) time = GetTime();
    int32_t active = -1;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aItems[i].time <= time && time < m_aItems[i].time + m_aItems[i].life) active = i;
    if (active < 0) return;
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), "%s", m_acText + m_aItems[active].offset);
    CFontMgr& fonts = GetFontMgr();
    const float h = fonts.LayoutText(450.0f, buffer, 0, true, 1.0f);
    const float w = fonts.MeasureText(buffer, 1.0f, 0);
    const CDisplay& display = GetDisplay();
    const float left = display.GetScreenCenterX() - w / 2.0f, bottom = display.GetSafeBottom() + h;
    const float halfLine = fonts.MeasureTextHeight(0, 1.0f) / 2.0f;
    const float* colour = GetMenuMgr().GetColor(0, 1.0f, 1.0f);
    const float rgba[4] = {colour ? colour[0] : 1.0f, colour ? colour[1] : 1.0f, colour ? colour[2] : 1.0f,
                           colour ? colour[3] : 1.0f};
    layer->DrawText(0, int32_t(left), int32_t(bottom - halfLine), int32_t(w), int32_t(h), 1.0f, 17, rgba,
                    buffer);
}
