// The subtitle list: its items, their text storage, loading, the active line's choice and
// its drawing, and the speaker names of the lines.
#include "ui/hud/Subtitles.h"

#include <cstdlib>
#include <cstring>

#include "app/Display.h"
#include "characters/Characters.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "game/options/Options.h"
#include "render/Playfield.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/MenuMgr.h"

// Keeps timed lines of text and draws the one due at the current moment. Loading a file or showing
// a single line first empties the list, then copies each text into the list's own storage through
// Append and TakeText, and stamps the start time that later timing is measured from. Drawing turns
// that elapsed time into an item with FindActive, expands speaker names in a local copy, measures
// the result, then queues the text and its panel. The public members mostly forward to the free
// functions, which hold the logic.
CSubtitleList& GetHudSubtitles()
{
    static CSubtitleList s_list;
    return s_list;
}

CSubtitleList::~CSubtitleList()
{
    ClearSubtitles(*this);
}

// Only zeroes the count; ClearSubtitles must hand back the text bytes first, because it walks the
// items by this count.
void CSubtitleList::ResetPool()
{
    m_iCount = 0;
}

// Storage grows upward from m_iUsed, which starts at 1. "Hi" needs 3 bytes, so it lands at offset
// 1 and m_iUsed becomes 4.
const char* CSubtitleList::TakeText(const char* text, uint32_t& length)
{
    const size_t n = strlen(text) + 1;
    if (n < size_t(kTextBytes) && m_iUsed + int32_t(n) < kTextBytes)
    {
        char* at = m_acText + m_iUsed;
        memcpy(at, text, n);
        m_iUsed += int32_t(n);
        length = uint32_t(n);
        return at;
    }
    // Nothing was taken here: ClearSubtitles recognises this pointer and does not subtract the
    // length of 1.
    length = 1;
    return m_acText; // byte 0: the empty string
}

// A full text storage still adds the item, with an empty text; only a full item table returns
// false. Null text is stored as an empty string.
bool CSubtitleList::Append(const char* text, float time, float life)
{
    if (m_iCount >= kItems) return false;
    SSubtitleItem& item = m_aItems[m_iCount++];
    item.text = TakeText(text ? text : "", item.length);
    item.time = time;
    item.life = life;
    return true;
}

void ClearSubtitles(CSubtitleList& list)
{
    // Given back last first; byte 0 (the empty string) is never taken.
    for (int32_t i = list.m_iCount - 1; i >= 0; --i)
    {
        SSubtitleItem& item = list.m_aItems[i];
        if (item.text != list.m_acText) list.m_iUsed -= int32_t(item.length);
        item = SSubtitleItem{};
    }
    // Keeps byte 0 reserved, so the shared empty string can't be overwritten by the next TakeText.
    if (list.m_iUsed < 1) list.m_iUsed = 1;
    list.ResetPool();
}

void CSubtitleList::Clear()
{
    ClearSubtitles(*this);
}

bool LoadSubtitles(CSubtitleList& list, const char* name, int32_t pool)
{
    XmlbDocument document;
    const bool loaded =
        pool < 0 ? document.Load(name, false, 4, false) : document.Load(name, true, uint32_t(pool), true);
    // Returning before the clear leaves the current items in place when the load fails. A file
    // that loads but lacks the root empties the list and still counts as success.
    if (!loaded) return false;
    ClearSubtitles(list);
    const XmlbNode* root = document.GetRoot("SubTitles");
    if (!root) return true;
    int32_t total = 0;
    for (const XmlbNode* item = root->FindChild("item"); item && list.m_iCount < CSubtitleList::kItems;
         item = item->FindNextSibling("item"))
    {
        const char* text = item->FindAttribute("text");
        if (!text) continue;
        // The length count is bounded, so one huge text can't inflate the total. Passing the limit
        // ends the loop instead of skipping the item: 1500 bytes followed by 600 makes 2100, over
        // 2048, and later shorter items are not read either.
        total += int32_t(strnlen(text, CSubtitleList::kTextBytes)) + 1;
        if (total > CSubtitleList::kTextBytes) break;
        const char* time = item->FindAttribute("time");
        const char* life = item->FindAttribute("life");
        // The text is copied because the document is local and ends with this function. A missing
        // life becomes 0, an empty interval that FindActive never selects.
        list.Append(text, time ? float(atof(time)) : 0.0f, life ? float(atof(life)) : 0.0f);
    }
    return true;
}

void LoadSubtitleFile(CSubtitleList& list, const char* name, int32_t pool)
{
    ClearSubtitles(list);
    list.m_fStartTime = 0.0f;
    if (name && name[0]) LoadSubtitles(list, name, pool);
    // Stamped after the load, so time spent reading the file does not eat into the first lines. It
    // is set even when nothing was loaded.
    list.m_fStartTime = GetClock().GetSeconds(true);
}

void CSubtitleList::LoadFile(const char* name, int32_t pool)
{
    LoadSubtitleFile(*this, name, pool);
}

void ShowSubtitleLine(CSubtitleList& list, const char* text, float life)
{
    ClearSubtitles(list);
    if (!text) text = "";
    // Integer division drops the remainder: 23 characters stay up for 4 seconds.
    if (life < 0.0f) life = float(int32_t(strlen(text)) / 5);
    list.Append(text, 0.0f, life);
    list.m_fStartTime = GetClock().GetSeconds(true);
}

void CSubtitleList::ShowLine(const char* text, float life)
{
    ShowSubtitleLine(*this, text, life);
}

float GetSubtitleTime(const CSubtitleList& list)
{
    const float t = GetClock().GetSeconds(true) - list.GetStartTime();
    return t < 0.0f ? 0.0f : t;
}

float CSubtitleList::GetTime() const
{
    return GetSubtitleTime(*this);
}

// The scan does not stop at the first match, so a later item wins an overlap. With one item at 0
// for 5 seconds and another at 3 for 4 seconds, t = 4 gives index 1.
int32_t CSubtitleList::FindActive(float t) const
{
    int32_t active = -1;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aItems[i].time <= t && t < m_aItems[i].time + m_aItems[i].life) active = i;
    return active;
}

void ExpandSpeakerNames(char* text, int32_t size)
{
    if (!text || size <= 0) return;
    // The output is written over the input and may grow longer than it, so reading goes through
    // this copy.
    char source[1024];
    strcpy_Safe(source, text, int32_t(sizeof(source)));
    int32_t out = 0;
    auto put = [&](char c)
    {
        // Characters beyond size - 1 are dropped, which leaves room for the terminator written at
        // the end.
        if (out >= size - 1) return;
        text[out++] = c;
    };
    auto putText = [&](const char* s)
    {
        for (; *s; ++s)
            put(*s);
    };
    int32_t read = 0;
    for (const char* c = source; *c;)
    {
        if (*c != '%')
        {
            put(*c++);
            ++read;
            continue;
        }
        const char* name = ++c;
        while (*c && *c != '%')
            ++c;
        char token[128];
        const size_t length = size_t(c - name) < sizeof(token) - 1 ? size_t(c - name) : sizeof(token) - 1;
        memcpy(token, name, length);
        token[length] = 0;
        if (*c == '%') ++c;
        read = int32_t(c - source);
        const int16_t index = GetCharacters().FindCharacter(token, int8_t(-1));
        // An index below 2 prints the token as written; from 2 up the display name is used, and an
        // empty one prints nothing.
        if (index >= 2)
        {
            const handle_str<0>* display = GetCharacters().GetEntryCharacterName(index);
            if (display && display->c_str()[0]) putText(display->c_str());
        }
        else
            putText(token);
        bool colon = false;
        // The scan stops at the terminator, so it never reads past a short tail. When the token
        // itself is printed, "%bob%hi" becomes "bob: hi", while "%bob%: hi" keeps its own colon.
        for (int32_t k = 0; k < 3 && c[k]; ++k)
            if (c[k] == ':') colon = true;
        if (!colon && read < 1021) putText(": ");
    }
    text[out] = 0;
}

void DrawSubtitles(const CSubtitleList& list, CTextLayer* layer, float time)
{
    if (!layer || !GetOptions().GetSwitch(COptions::kSubtitles)) return;
    if (time < 0.0f) time = GetSubtitleTime(list);
    const int32_t active = list.FindActive(time);
    if (active < 0) return;
    char buffer[1024];
    strcpy_Safe(buffer, list.GetText(active), int32_t(sizeof(buffer)));
    // Names are expanded before measuring, so the box and the panel fit the text that is shown.
    ExpandSpeakerNames(buffer, int32_t(sizeof(buffer)));
    CFontMgr& fonts = GetFontMgr();
    const float h = fonts.LayoutText(450.0f, buffer, 0, true, 1.0f);
    const float w = fonts.MeasureText(buffer, 1.0f, 0);
    const CDisplay& display = GetDisplay();
    const float left = display.GetScreenCenterX() - w / 2.0f, bottom = display.GetSafeBottom() + h;
    const float halfLine = fonts.MeasureTextHeight(0, 1.0f) * display.GetUIScaleToReferenceY() / 2.0f;
    const float* colour = GetMenuMgr().GetColor(0, 1.0f, 1.0f);
    const float rgba[4] = {colour ? colour[0] : 1.0f, colour ? colour[1] : 1.0f, colour ? colour[2] : 1.0f,
                           colour ? colour[3] : 1.0f};
    layer->DrawText(0, int32_t(left), int32_t(bottom - halfLine), int32_t(w), int32_t(h), 1.0f, 17, rgba,
                    buffer);
    // The panel starts 7 units left of the text and is 14 wider, a margin of 7 on either side.
    const float position[3] = {left - 7.0f, -600.0f, bottom + 2.0f};
    const float size[2] = {w + 14.0f, h + 4.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    IHud& hud = GetHud();
    IPlayfield** frame = GetMenuMgr().GetUIFrame(0);
    // With the HUD hidden, the panel goes through the menu manager if the menu frame is enabled;
    // otherwise it is left out, though the text is already queued.
    const bool menuFrameShown = frame && *frame && (*frame)->IsEnabled();
    if (menuFrameShown && hud.IsHidden())
        GetMenuMgr().DrawHudGlyphScaled(position, size, black, 0.0f, 1.0f, 0, 1, 0);
    else if (!hud.IsHidden())
        hud.DrawGlyph(position, size, black, 0.0f, 1.0f, 0, 1, 0);
}

void CSubtitleList::Draw(CTextLayer* layer, float time) const
{
    DrawSubtitles(*this, layer, time);
}
