// The menu manager's own overlays: the status message in its framed box, the online player
// list, the loading text's sweep, the framed meter bars of menu items, the icon beside an
// item, and the HUD-sheet forwards that lend the HUD's texture sheets to the menus.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/Display.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "render/Playfield.h"
#include "script/ConversationSystem.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcIcons.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/hud/ProcRect.h"

namespace
{
constexpr uint16_t kTextLoading = 1026, kTextSaving = 4380, kTextInMenus = 4029, kTextPlaying = 4032;
constexpr uint32_t kStatusColour = 41;

// The expiry of the status message is stored and compared in this clock's seconds, so setting and
// reading a message must both take the time from here.
float RealSeconds()
{
    return GetClock().GetSeconds(false);
}

// A null colour becomes opaque white, so a colour that GetColor does not supply still leaves four
// usable components.
void CopyColour(float (&out)[4], const float* colour)
{
    for (int32_t i = 0; i < 4; ++i)
        out[i] = colour ? colour[i] : 1.0f;
}

// The first component lands in the lowest byte and the fourth in the highest. DrawMeterBar
// compares colours in this form, so two colours match when their bytes agree, even if the floats
// differ slightly.
uint32_t PackColour(const float* c)
{
    auto byte = [](float v) { return uint32_t(ColorByte(v)); };
    return byte(c[0]) | (byte(c[1]) << 8) | (byte(c[2]) << 16) | (byte(c[3]) << 24);
}

// Draws through the layer with its flag bit 0 set (text is queued even under an open popup
// dialog), restoring the flags afterwards.
void DrawOnLayer(CTextLayer& layer, int32_t line, float x, float y, float w, float h, int32_t flags,
                 const float (&colour)[4], const char* text)
{
    const uint8_t before = layer.GetFlags();
    layer.SetFlags(uint8_t(before | 1u));
    layer.DrawText(line, int32_t(x), int32_t(y), int32_t(w), int32_t(h), 1.0f, flags, colour, text);
    layer.SetFlags(before);
}

// Lets a faint layer follow its item's fade without exceeding its own strength: with a limit of
// 0.4 an alpha of 1.0 gives 0.4, while 0.25 stays 0.25.
float ClampAlpha(float alpha, float limit)
{
    return alpha < 0.0f ? 0.0f : (alpha > limit ? limit : alpha);
}

bool MenuFrameShown(CMenuMgr& menus)
{
    IPlayfield** frame = menus.GetUIFrame(0);
    return frame && *frame && (*frame)->IsEnabled();
}
} // namespace

// Status message ------------------------------------------------------------------------

const char* CMenuMgr::GetStatusMessage() const
{
    // A negative expiry marks a message without a time limit. It stays until SetStatusMessage
    // replaces it or ClearStatusMessage removes it.
    if (m_fStatusExpiry < 0.0f) return m_szStatusMessage;
    if (RealSeconds() >= m_fStatusExpiry)
    {
        // An expired message goes at the next read, and with it its priority.
        m_szStatusMessage[0] = 0;
        // The method is const but resets these members, so reading a message can change the state.
        // Zero is used because a negative expiry would mean "no limit", and priority -1 lets a
        // message of priority 0 in again.
        m_fStatusExpiry = 0.0f;
        m_iStatusPriority = -1;
        return "";
    }
    return m_szStatusMessage;
}

void CMenuMgr::SetStatusMessage(const char* text, int32_t priority, float duration)
{
    // A message of equal priority replaces the current one and a lower one is dropped: while 2 is
    // stored, 1 is ignored and 2 or 3 gets through.
    if (m_iStatusPriority > priority) return;
    strcpy_Safe(m_szStatusMessage, text ? text : "", int32_t(sizeof(m_szStatusMessage)));
    // Set at second 100 with a duration of 5, the message expires at 105. A negative duration is
    // stored unchanged, which GetStatusMessage takes as no limit.
    m_fStatusExpiry = duration >= 0.0f ? RealSeconds() + duration : duration;
    m_iStatusPriority = priority;
}

void CMenuMgr::ClearStatusMessage()
{
    m_szStatusMessage[0] = 0;
    m_fStatusExpiry = 0.0f;
    m_iStatusPriority = -1;
}

// A network message takes precedence over the stored one. The text then goes to the menu layer
// when the menu frame shows and the HUD is hidden, or to the HUD's own layer when the HUD is
// visible; otherwise nothing is drawn. Heights grow upwards here, so subtracting from the safe top
// moves down into the screen.
void CMenuMgr::DrawStatusMessage()
{
    char text[256];
    const char* network = GetNetManager().GetCurrentMessage();
    strcpy_Safe(text, network && network[0] ? network : GetStatusMessage(), int32_t(sizeof(text)));
    if (!text[0]) return;
    const CDisplay& display = GetDisplay();
    CFontMgr& fonts = GetFontMgr();
    IHud& hud = GetHud();
    CPopupDialog& popup = GetPopupDialog();
    const float b = 22.0f;
    float x = display.GetScreenCenterX(), y = display.GetSafeTop() + 4.0f;
    float colour[4];
    CopyColour(colour, GetColor(kStatusColour, 1.0f, 1.0f));
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.75f};
    if (MenuFrameShown(*this) && hud.IsHidden())
    {
        y = display.GetSafeTop() - 10.0f;
        x = x - 2.5f * b;
        if (const CMenu* menu = GetLiveMenu())
        {
            // Positions are ordered horizontal, depth, vertical. The live menu shifts the point
            // along with itself, and only the horizontal and vertical results are taken back.
            const float in[3] = {x, -800.0f, y};
            float out[3];
            menu->AdjustPosition(out, in);
            x = out[0];
            y = out[2];
        }
        if (popup.IsOpen() && popup.IsExtended())
        {
            // While the open popup is extended, which DrawPlayerList sets, the message goes to the
            // top left corner of the safe area and the position worked out above is discarded.
            y = display.GetSafeTop() - 1.0f;
            x = display.GetSafeLeft() + 1.0f;
        }
        x += 2.0f;
        // The message takes the room up to the right safe edge but at most 250 units: with the
        // edge at 600, a start at 400 gives 200 and a start at 300 gives 250.
        float w = display.GetSafeRight() - x;
        if (w > 250.0f) w = 250.0f;
        const float h = fonts.LayoutText(w, text, 0, true, 1.0f);
        DrawOnLayer(m_textLayer, 0, x, y - b * 0.25f, w, h, 16, colour, text);
        // The box starts 6 units left of the text and is 12 wider, which leaves a margin of 6 on
        // both sides.
        DrawHudGlyphScaled({x - 6.0f, 0.0f, y + 3.0f}, {w + 12.0f, h + 6.0f}, black, 0.0f, 1.0f, 0, 3, 0);
        return;
    }
    if (hud.IsHidden()) return;
    CTextLayer* layer = hud.GetTextLayer();
    if (!layer) return;
    float w = 250.0f;
    // The message sits 91 units above the safe bottom (80 plus half of 22), or 191 during a
    // conversation, 100 higher.
    y = display.GetSafeBottom() + 80.0f + b * 0.5f;
    if (GetConversationSystem().IsActive()) y = display.GetSafeBottom() + 191.0f;
    x = display.GetSafeRight() - b;
    if (popup.IsOpen())
    {
        y = display.GetSafeTop() - 1.0f;
        x = display.GetSafeLeft() + 1.0f;
        w = display.GetSafeRight() - 1.0f - x;
        const float h = fonts.LayoutText(w, text, 0, true, 1.0f);
        DrawOnLayer(*layer, 0, x, y - b * 0.25f, w, h, 16, colour, text);
        hud.DrawGlyph({x - 6.0f, 0.0f, y + 3.0f}, {w + 12.0f, h + 6.0f}, black, 0.0f, 1.0f, 0, 3, 0);
        return;
    }
    const float h = fonts.LayoutText(w, text, 0, true, 1.0f);
    const float tw = fonts.MeasureText(text, 1.0f, 0);
    const float lh = fonts.MeasureTextHeight(0, 1.0f);
    const float left = x - tw * 0.92f;
    // The height beyond a single line is added to the position, so wrapped text grows upwards:
    // with a line height of 20 and a laid-out height of 60 it starts 40 higher. The box below uses
    // the same shift and must change together with it.
    DrawOnLayer(*layer, 0, left, y - b * 0.75f + (h - lh), w, h, 18, colour, text);
    hud.DrawGlyph({left - 6.0f, 0.0f, y + 8.0f - b * 0.75f + (h - lh)}, {tw + 12.0f, h + 6.0f}, black, 0.0f,
                  1.0f, 0, 3, 0);
}

// Player list ---------------------------------------------------------------------------

void CMenuMgr::DrawPlayerList(const float* origin, bool detailed, float alpha)
{
    CNetPlayManager& net = GetNetPlayManager();
    CFontMgr& fonts = GetFontMgr();
    IHud& hud = GetHud();
    float offset = fonts.MeasureTextHeight(0, 1.0f) * 0.5f;
    CTextLayer* layer = nullptr;
    // The menu layer is used when a menu is active or the menu frame replaces a hidden HUD. If
    // neither layer applies, the loop still measures the lines but draws none, so the drawn count
    // stays 0.
    if (IsAnyMenuActive() || (MenuFrameShown(*this) && hud.IsHidden()))
        layer = &m_textLayer;
    else if (!hud.IsHidden())
        layer = hud.GetTextLayer();
    int32_t drawn = 0;
    const int32_t count = net.GetPlayerCount();
    // The count test belongs to the loop condition, so a lone player gets no list at all.
    for (int32_t i = 0; count > 1 && i < count; ++i)
    {
        const CNetPlayer* player = net.PlayerAt(i);
        if (!player) continue;
        const uint32_t flags = player->GetFlags();
        uint16_t status = kTextPlaying;
        unsigned char marker = 0xB5;
        int32_t colour = 3;
        // Saving is tested before the menu pause, so a player with both flags is listed as saving.
        if (flags & CNetPlayer::kFlagSaving)
        {
            status = kTextSaving;
            marker = 0xB9;
            colour = 6;
        }
        else if (flags & CNetPlayer::kFlagMenuPause)
        {
            status = kTextInMenus;
            marker = 0xBC;
            colour = 6;
        }
        char name[128];
        EscapeMenuText(player->GetNameText(), name, int32_t(sizeof(name)), 16);
        char line[256];
        // Each player id has its own text colour: id 0 writes ~14, id 3 writes ~17.
        const int32_t playerColour = 14 + player->GetId();
        if (detailed)
        {
            char statusText[128];
            strcpy_Safe(statusText, GetStrings().Get(status), int32_t(sizeof(statusText)));
            // The detailed line is the status and then the name, each closed by ~~. A saving
            // player with id 1 gets "~06", the status text, "~~ : ~15", the name and "~~".
            FormatToStringBuffer(line, int32_t(sizeof(line)), "~%02d%s~~ : ~%02d%s~~", colour, statusText,
                                 playerColour, name);
        }
        else
            FormatToStringBuffer(line, int32_t(sizeof(line)), "%c ~%02d%s~~", char(marker), playerColour,
                                 name);
        const float tw = fonts.MeasureText(line, 1.0f, 0);
        // The layout works on a copy and the untouched line is drawn. The layout width is twice
        // the measured width, which leaves room for the line without wrapping, and the height it
        // returns moves the next row down.
        char laid[256];
        strcpy_Safe(laid, line, int32_t(sizeof(laid)));
        const float h = fonts.LayoutText(2.0f * tw, laid, 0, true, 1.0f);
        const float x = detailed ? 80.0f : (origin ? origin[0] : 0.0f);
        const float y = (detailed ? 342.0f : (origin ? origin[2] : 0.0f)) - offset;
        offset += h;
        if (!layer) continue;
        const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
        DrawOnLayer(*layer, 0, x, y, tw, h, 16, white, line);
        ++drawn;
    }
    CPopupDialog& popup = GetPopupDialog();
    // Tells the popup whether a list stands beside it. DrawStatusMessage reads this state to place
    // its message, so a list without drawn rows must reset it.
    if (detailed && popup.IsOpen()) popup.SetExtended(drawn > 0);
}

// Loading text --------------------------------------------------------------------------

void CMenuMgr::DrawLoadingText(float p)
{
    // Below a progress of 0.33 the letters fly in from the right one after another; from there
    // they are all lit, and from 0.85 they dim together. Each call also restarts the fade at zero
    // and closes the popups, even when the text turns out empty.
    char text[64];
    strcpy_Safe(text, GetStrings().Get(kTextLoading), int32_t(sizeof(text)));
    if (char* dot = strchr(text, '.')) *dot = 0;
    m_fade.StartFade(0.0f, 0.0f);
    GetPopupDialog().CloseAll();
    const int32_t n = int32_t(strlen(text));
    // The step below is one divided by the letter count, so an empty text must leave here.
    if (n == 0) return;
    const char* language = GetXmlCache().GetLanguageString();
    const bool tall = language && language[0] == 'i';
    const float hb = tall ? 35.0f : 50.0f;
    const CDisplay& display = GetDisplay();
    DrawHudBar({display.GetScreenLeft() - 20.0f, -790.0f, hb + 30.0f - 3.0f},
               {display.GetHalfWidth() + 40.0f, hb}, 1.0f, 1);
    const float clamped = p < 0.0f ? 0.0f : (p > 0.33f ? 0.33f : p);
    // Stretches the progress range 0 to 0.33 to about 0 to 1. With 7 letters and p = 0.165, q is
    // 0.5: three letters are lit, the fourth is arriving, and f is 0.5 because half of its flight
    // remains.
    const float q = clamped * 3.030303f;
    int32_t lit = int32_t(float(n) * q);
    if (lit < 0) lit = 0;
    if (lit > n - 1) lit = n - 1;
    // With lit equal to the letter count no index matches it, so no letter is still arriving after
    // this point.
    if (p >= 0.33f) lit = n;
    const float step = 1.0f / float(n);
    const float f = 1.0f - std::fmod(q, step) / step;
    const float xe = tall ? 300.0f : 180.0f;
    float y = 52.0f;
    if (tall)
    {
        const CMenu* live = GetLiveMenu();
        y = live && StrNCmpNoCase(GetLiveMenuName(), "loading", 64) == 0 && GetLoadingText()[0] ? 77.0f
                                                                                                : 45.0f;
    }
    CFontMgr& fonts = GetFontMgr();
    float xi = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        float a;
        if (p >= 0.85f)
        {
            // Falls from 1.0 at a progress of 0.85 to 0.5 at 0.925 and stays there, for all
            // letters alike.
            a = (1.0f - p) * 6.666668f;
            a = a < 0.5f ? 0.5f : (a > 1.0f ? 1.0f : a);
        }
        else
            a = i < lit ? 1.0f : 0.5f;
        const char letter[2] = {text[i], 0};
        const float colour[4] = {1.0f, 1.0f, 1.0f, a};
        DrawOnLayer(m_textLayer, 1, 28.0f + xi, y, 512.0f, 20.0f, 0, colour, letter);
        const float wi = std::ceil(fonts.MeasureText(letter, 1.0f, 0));
        if (i == lit && p < 0.33f)
        {
            // Interpolates from the entry point xe to the letter's resting place as f falls from 1
            // to 0. For the first letter with xe = 180 and f = 0.5 this is 152 * 0.5 + 28 = 104,
            // drawn at half alpha.
            const float xs = std::trunc((xe - xi - 28.0f) * f + (xi + 28.0f));
            const float arriving[4] = {1.0f, 1.0f, 1.0f, 1.0f - f};
            DrawOnLayer(m_textLayer, 1, xs, y, 512.0f, 20.0f, 0, arriving, letter);
            const float trail[4] = {1.0f, 1.0f, 1.0f, (1.0f - f) * 0.33f};
            const float length = (xe - xs) * 0.5f;
            const float offset[2] = {0.0f, 0.0f};
            DrawHudGlyph({xs + wi * 0.75f + length, 0.0f, y + 11.0f}, {length, 20.0f}, trail, 0.0f,
                         {1.0f, 1.0f}, offset, 4, 1, 3);
            DrawHudGlyph({xs + wi * 0.75f, 0.0f, y + 11.0f}, {length, 20.0f}, trail, 0.0f, {-1.0f, 1.0f},
                         offset, 4, 1, 3);
        }
        xi += wi;
    }
}

// Meter bar -----------------------------------------------------------------------------

void CMenuMgr::DrawMeterBar(const float (&p)[3], float width, const float (&c)[4], const float (&k)[4],
                            float value, float previous)
{
    // The frame, the track and the fill are each built from a cap, a stretched middle and the same
    // cap mirrored by a negative scale. Value and previous are percentages of the width.
    const float W = width;
    DrawHudGlyphScaled(p, {12.0f, 18.0f}, c, 0.0f, 1.0f, 63, 1, 0);
    DrawHudGlyphScaled({p[0] + 12.0f, p[1], p[2]}, {W - 24.0f, 18.0f}, c, 0.0f, 1.0f, 64, 1, 0);
    DrawHudGlyphScaled({p[0] + W - 12.0f, p[1], p[2]}, {12.0f, 18.0f}, c, 0.0f, -1.0f, 63, 1, 0);
    const uint32_t packed = PackColour(k);
    // Picks the cap glyph whose table colour equals k; the middle piece is the glyph after it. The
    // two arrays are matched by index, and a colour found in neither entry keeps 71.
    uint16_t g = 71;
    static const uint32_t s_ids[4] = {53, 51, 60, 88};
    static const uint16_t s_glyphs[4] = {65, 67, 69, 71};
    for (int32_t i = 0; i < 4; ++i)
        if (const float* table = GetColor(s_ids[i], 1.0f, 1.0f); table && PackColour(table) == packed)
        {
            g = s_glyphs[i];
            break;
        }
    // The track is inset by 3 on both sides. For a width of 100 the middle is 68, and 13 + 68 + 13
    // = 94, which is the width less 6.
    const float wi = std::floor(W - 32.0f);
    const float trackColour[4] = {c[0], c[1], c[2], ClampAlpha(c[3], 0.4f)};
    const float ty = p[2] - 3.0f;
    DrawHudGlyphScaled({p[0] + 3.0f, p[1] - 2.0f, ty}, {13.0f, 12.0f}, trackColour, 0.0f, 1.0f, g, 1, 0);
    DrawHudGlyphScaled({p[0] + 16.0f, p[1] - 2.0f, ty}, {wi, 12.0f}, trackColour, 0.0f, 1.0f, uint16_t(g + 1),
                       1, 0);
    DrawHudGlyphScaled({p[0] + 16.0f + wi, p[1] - 2.0f, ty}, {13.0f, 12.0f}, trackColour, 0.0f, -1.0f, g, 1,
                       0);
    auto fill = [&](float percent, const float(&colour)[4], float depth)
    {
        // Splits the filled length into left cap, middle and right cap. At width 100, 50 percent
        // gives 47 units: 13, 34 and 0. 100 percent is limited to 94: 13, 68 and 13. At 3 percent
        // or less the length is not positive and nothing is drawn.
        float L = W * 0.01f * percent - 3.0f;
        if (L > W - 6.0f) L = W - 6.0f;
        const float a = L < 13.0f ? L : 13.0f;
        float m = L - a;
        m = m < 0.0f ? 0.0f : (m > wi ? wi : m);
        float r = L - a - m;
        if (r > 13.0f) r = 13.0f;
        if (a > 0.0f)
            DrawHudGlyphScaled({p[0] + 3.0f, depth, ty}, {a, 12.0f}, colour, 0.0f, a / 13.0f, g, 1, 0);
        if (m > 0.0f)
            DrawHudGlyphScaled({p[0] + a + 3.0f, depth, ty}, {m, 12.0f}, colour, 0.0f, 1.0f, uint16_t(g + 1),
                               1, 0);
        if (r > 0.0f)
            DrawHudGlyphScaled({p[0] + a + 3.0f + m, depth, ty}, {r, 12.0f}, colour, 0.0f, -r / 13.0f, g, 1,
                               0);
    };
    // The previous value is drawn faded and only when it differs from the current one. The depths
    // go down in steps of two, from the frame over the track and the previous value to the current
    // value, which keeps the layers apart.
    if (previous != 0.0f && previous != value)
    {
        const float fadedColour[4] = {c[0], c[1], c[2], ClampAlpha(c[3], 0.45f)};
        fill(previous, fadedColour, p[1] - 4.0f);
    }
    if (value != 0.0f) fill(value, c, p[1] - 6.0f);
}

void DrawIconBesideItem(CProcIcons& icons, const char* itemName, uint8_t cell)
{
    const CMenu* live = GetMenuMgr().GetLiveMenu();
    const CMenuItem* item = live && itemName ? live->FindItem(itemName) : nullptr;
    // No icon is drawn without a live menu, without the named item, or until the item has faded in
    // beyond 0.8.
    if (!item || item->GetSceneAlpha() <= 0.8f) return;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The item's right edge at mid-height: its focus point moved right by half its width.
    float position[3];
    item->GetFocusPoint(position);
    position[0] += float(item->m_iWidth) / 2.0f;
    icons.AddIcon(position, white, 16.0f, cell, 0.0f, 255);
}

// HUD-sheet forwards --------------------------------------------------------------------

void CMenuMgr::EnsureHudSheets()
{
    // The forwards below call this before they add anything, so a menu can draw with the HUD's
    // sheets without preparing them itself.
    LoadHudTextures(m_hudSheets, m_apFrames[0], false);
}

void CMenuMgr::DrawHudGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                            float rotation, const float (&scale)[2], const float (&offset)[2], uint16_t glyph,
                            int32_t sheet, int8_t skew)
{
    EnsureHudSheets();
    m_hudSheets.AddRect(position, size, colour, rotation, scale, offset, glyph, sheet, skew);
}

void CMenuMgr::DrawHudGlyphScaled(const float (&position)[3], const float (&size)[2],
                                  const float (&colour)[4], float rotation, float uScale, uint16_t glyph,
                                  int32_t sheet, int8_t skew)
{
    EnsureHudSheets();
    m_hudSheets.AddRectColored(position, size, colour, rotation, uScale, glyph, sheet, skew);
}

void CMenuMgr::DrawHudArc(const float (&centre)[3], const float (&radii)[2], const float (&angles)[2],
                          uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                          const float (&offset)[2], float rotation, uint16_t glyph, int32_t sheet)
{
    EnsureHudSheets();
    m_hudSheets.AddArc(centre, radii, angles, segments, colour, scale, offset, rotation, glyph, sheet);
}

void CMenuMgr::DrawHudArcAt(const float (&centre)[2], const float (&radii)[2], const float (&angles)[2],
                            uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                            const float (&offset)[2], float rotation, uint16_t glyph, int32_t sheet)
{
    DrawHudArc({centre[0], centre[1], 1.0f}, radii, angles, segments, colour, scale, offset, rotation, glyph,
               sheet);
}

void CMenuMgr::DrawHudBar(const float (&position)[3], const float (&size)[2], float value, int32_t kind)
{
    EnsureHudSheets();
    m_hudSheets.DrawBar(position, size, value, kind);
}

void CMenuMgr::DrawHudGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                                 const float (&ends)[2])
{
    EnsureHudSheets();
    m_hudSheets.DrawGlyphStrip(position, size, alpha, ends);
}

void CMenuMgr::DrawHudGlyphFitted(const float (&centre)[3], float boxSize, const float (&colour)[4],
                                  float rotation, uint16_t glyph, int32_t sheet)
{
    // The aspect is height over width, and the longer side fills the box: in a box of 40 an aspect
    // of 2 gives 20 by 40, and 0.5 gives 40 by 20.
    const float a = GetHud().GetGlyphAspect(glyph);
    float w = boxSize, h = boxSize * a;
    if (a > 1.0f)
    {
        w = boxSize / a;
        h = boxSize;
    }
    const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
    // DrawHudGlyph gets a corner here, so the centre is moved left by half the width and up by
    // half the height.
    DrawHudGlyph({centre[0] - w / 2.0f, centre[1], centre[2] + h / 2.0f}, {w, h}, colour, rotation, scale,
                 offset, glyph, sheet, 0);
}
