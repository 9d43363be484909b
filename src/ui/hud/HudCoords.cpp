// The HUD's layout table (read from the layout file) and its drawing operations on the
// sheets: rectangles, glyphs fitted to a box, arcs, bars, strips, meters and the key
// names written over gamepad buttons for keyboard players.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/data/XmlbDocument.h"
#include "input/Input.h"
#include "input/KeyboardController.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr const char* kLayoutFile = "data/hud_coords_pc.xmlb";

// A missing attribute gives def, but one that is present and not numeric gives 0, because atof
// returns 0 for it.
float Attribute(const XmlbNode* node, const char* name, float def)
{
    const char* value = node->FindAttribute(name);
    return value ? float(atof(value)) : def;
}
} // namespace

// False means either that the table is already loaded or that the file could not be read. After a
// failed read the loaded flag stays clear, so the next call tries again, and the rectangles from
// an earlier load remain in place.
bool CHud::LoadHudCoords(bool reload)
{
    if (m_uFlagsB & kBCoordsLoaded) return false;
    XmlbDocument document;
    if (!document.Load(kLayoutFile, !reload, 4, reload)) return false;
    ++m_iCoordLoads;
    ReadHudCoords(document.GetRoot("coords"));
    m_uFlagsB |= kBCoordsLoaded;
    return true;
}

// A null root leaves the rectangles as they were but sets the count to 0.
void CHud::ReadHudCoords(const XmlbNode* root)
{
    // One counter runs through every block, nested ones included, so a rectangle's index is its
    // position in the whole file. Inserting a coord in the middle shifts every later index, and
    // the drawing code names rectangles by fixed numbers.
    int32_t read = 0;
    // Reads one "coords" block; further blocks may follow inside it in file order (the
    // binary form holds one root per file).
    auto block = [&](const XmlbNode* coords, auto& self) -> void
    {
        float width = Attribute(coords, "width", 256.0f), height = Attribute(coords, "height", 256.0f);
        // A size of 0 would divide by zero: it counts as the default.
        if (width == 0.0f) width = 256.0f;
        if (height == 0.0f) height = 256.0f;
        for (const XmlbNode* child = coords->GetFirstChild(); child; child = child->GetNextSibling())
        {
            if (strcasecmp(child->GetName(), "coords") == 0)
            {
                // The lambda receives itself as an argument because it cannot name itself. A
                // nested block reads its own width and height and falls back to 256, not to the
                // size of the block around it.
                self(child, self);
                continue;
            }
            if (strcasecmp(child->GetName(), "coord") != 0) continue;
            if (read >= kCoords)
            {
                // Surplus entries are counted but not stored, and the final count is clamped to
                // kCoords.
                ++read;
                continue;
            }
            const float left = Attribute(child, "left", 0.0f), top = Attribute(child, "top", 0.0f);
            const float right = Attribute(child, "right", 0.0f), bottom = Attribute(child, "bottom", 0.0f);
            float* corners = m_aCoordRects[read];
            // Pixels become fractions of the sheet, with v flipped so that the top edge is 1. On a
            // 256 by 256 sheet, left 64 gives u0 = 0.25, top 64 gives v0 = 0.75 and bottom 128
            // gives v1 = 0.5.
            const float u0 = left / width, u1 = right / width;
            const float v0 = 1.0f - top / height, v1 = 1.0f - bottom / height;
            // Corner order is left top, left bottom, right top, right bottom.
            const float table[8] = {u0, v0, u0, v1, u1, v0, u1, v1};
            for (int32_t i = 0; i < 8; ++i)
                corners[i] = table[i];
            // The aspect is height over width in pixels, not in sheet fractions, so a sheet that
            // is not square does not distort it: 64 wide and 32 high gives 0.5.
            const float w = std::fabs(right - left);
            // A rectangle of no width has no aspect.
            m_afCoordAspect[read] = w == 0.0f ? 0.0f : std::fabs(top - bottom) / w;
            ++read;
        }
    };
    if (root) block(root, block);
    m_iCoordCount = read < kCoords ? read : kCoords;
}

bool CHud::ReloadHudCoords()
{
    // The flag has to be cleared first, or LoadHudCoords would return at once without reading the
    // file.
    m_uFlagsB = uint8_t(m_uFlagsB & ~kBCoordsLoaded);
    return LoadHudCoords(true);
}

const float* CHud::GetCoordRect(uint16_t coordIndex)
{
    return m_aCoordRects[coordIndex < kCoords ? coordIndex : kCoords - 1];
}

float CHud::GetCoordAspect(int32_t i)
{
    // Callers name button coordinates past the table's end: they read its last entry.
    return m_afCoordAspect[i < 0 ? 0 : i < kCoords ? i : kCoords - 1];
}

void CHud::AddSheetRect(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                        float rotation, const float (&scale)[2], const float (&offset)[2],
                        uint16_t coordIndex, int32_t sheet, int8_t skew)
{
    m_sheets.AddRect(position, size, colour, rotation, scale, offset, coordIndex, sheet, skew);
}

void CHud::DrawGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                     float rotation, float uScale, uint16_t coordIndex, int32_t sheet, int8_t skew)
{
    m_sheets.AddRectColored(position, size, colour, rotation, uScale, coordIndex, sheet, skew);
}

// Fits the glyph inside a square of side box, centred on position, keeping its proportions. With
// box 32, an aspect of 2 gives 16 by 32 and an aspect of 0.5 gives 32 by 16.
void CHud::DrawGlyphRect(const float (&position)[3], float box, const float (&colour)[4], float rotation,
                         uint16_t coordIndex, int32_t sheet, int32_t controller)
{
    const float aspect = GetCoordAspect(coordIndex);
    float w = box, h = box * aspect;
    if (aspect > 1.0f)
    {
        w = box / aspect;
        h = box;
    }
    // Rectangles are placed by their top left corner and the third coordinate grows upward, hence
    // minus half the width and plus half the height.
    const float at[3] = {position[0] - w / 2.0f, position[1], position[2] + h / 2.0f};
    const float size[2] = {w, h};
    // False means a key label has taken the glyph's place, so the sheet rectangle is left out.
    if (!DrawButtonGlyph(at, size, colour, coordIndex, controller)) return;
    const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
    AddSheetRect(at, size, colour, rotation, scale, offset, coordIndex, sheet, 0);
}

void CHud::AddSheetArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                       uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                       const float (&offset)[2], float rotation, uint16_t coordIndex, int32_t sheet)
{
    m_sheets.AddArc(position, radii, angles, segments, colour, scale, offset, rotation, coordIndex, sheet);
}

void CHud::DrawGlyphArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                        uint8_t segments, const float (&colour)[4], const float (&scale)[2],
                        const float (&offset)[2], float rotation, uint16_t coordIndex, int32_t sheet)
{
    AddSheetArc(position, radii, angles, segments, colour, scale, offset, rotation, coordIndex, sheet);
}

void CHud::DrawBar(const float (&position)[3], const float (&size)[2], float alpha, int32_t style)
{
    m_sheets.DrawBar(position, size, alpha, style);
}

void CHud::DrawGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                          const float (&ends)[2])
{
    m_sheets.DrawGlyphStrip(position, size, alpha, ends);
}

// Writes the key's label for a button coordinate when the controller in question is the keyboard.
// The result tells the caller whether to draw the sheet glyph as well: true for coordinates
// outside the ranges below, for gamepads and for styles 1 and 4, false for styles 2 and 3.
bool CHud::DrawButtonGlyph(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                           uint16_t coordIndex, int32_t controller)
{
    int32_t action = -1, style = 0;
    const int32_t c = coordIndex;
    if (c >= 34 && c <= 37)
    {
        const int32_t actions[4] = {4, 5, 8, 6};
        action = actions[c - 34];
        style = 2;
    }
    else if (c >= 38 && c <= 45)
    {
        const int32_t actions[4] = {4, 5, 8, 6};
        // Two neighbouring coordinates share one action: 38 and 39 give 4, 44 and 45 give 6.
        action = actions[(c - 38) / 2];
        style = 3;
    }
    else if (c >= 58 && c <= 62)
    {
        const int32_t actions[5] = {17, 17, 15, 16, 14};
        action = actions[c - 58];
        style = 4;
    }
    else if (c >= 106 && c <= 109)
    {
        const int32_t actions[4] = {6, 4, 8, 5};
        action = actions[c - 106];
        style = 1;
    }
    if (action < 0) return true;
    CInput& input = GetInput();
    const bool keyboard =
        controller == -1 ? input.IsPrimaryOnKeyboard() : input.GetKeyboardPlayer() == controller;
    if (!keyboard) return true;
    CFontMgr& fonts = GetFontMgr();
    char text[32];
    // A keyboard glyph is a code the fonts do not draw: its key's label stands for it.
    const uint32_t glyph = fonts.GetActionGlyph(controller, action);
    // When no label can be formed, the text becomes a $[code] token carrying the glyph number.
    if (!CKeyboardController::FormatGlyphLabel(glyph, text, int32_t(sizeof(text))))
        snprintf(text, sizeof(text), "$[%u]", glyph);
    const int32_t x = int32_t(position[0]), y = int32_t(position[2]);
    const int32_t w = int32_t(size[0]), h = int32_t(size[1]);
    float scale = 1.0f, tx = float(x), ty = float(y);
    uint32_t flags = 0;
    bool answer = true;
    switch (style)
    {
    case 1:
        tx = float(x) + 0.1f * float(w);
        ty = float(y) - 0.35f * float(h);
        break;
    case 2:
    case 3:
    {
        scale = 1.5f;
        const float width = fonts.MeasureText(text, 1.0f, 0);
        // The width is measured at scale 1, so it is multiplied by the 1.5 the text is drawn with.
        // The factor is a little under one half, which puts the label slightly right of centre: x
        // 100, w 40 and a width of 22 start the text at about 105.
        tx = float(x + w / 2) - 1.5f * width * 0.45454544f;
        ty = float(y) - (style == 2 ? 0.46f : 0.6f) * float(h);
        answer = false;
        break;
    }
    default:
        flags = 2;
        ty = float(y) - 0.8f * float(h);
        break;
    }
    m_textLayer.DrawText(0, int32_t(tx), int32_t(ty), w, h, scale, flags, colour, text);
    return answer;
}

// Draws a meter in layers: the whole shape at half opacity, the filled part over it, then the
// white end pieces. Position is the top left of the middle section, and the caps, a quarter of the
// height wide, lie outside it. The two unnamed floats are ignored.
void CHud::DrawFrame(const float (&position)[3], const float (&size)[2], float fill, float, float,
                     bool paleRed, bool bluePulse, bool yellowPulse)
{
    const float x = position[0], d = position[1], y = position[2], w = size[0], h = size[1];
    const float c = h / 4.0f;
    const float t = GetGameTime();
    float F[4] = {0.8f, 0.0f, 0.0f, 1.0f};
    // The first matching state wins, in the order blue, pale red, yellow. The plain red skips the
    // HSV adjustment.
    bool replaced = true;
    if (bluePulse)
        F[0] = 0.5f, F[1] = 0.5f, F[2] = 0.85f + 0.15f * std::sin(15.0f * t);
    else if (paleRed)
        F[0] = 1.0f, F[1] = 0.6f, F[2] = 0.6f;
    else if (yellowPulse)
    {
        const float k = 0.85f + 0.15f * std::sin(10.0f * t);
        F[0] = k, F[1] = k, F[2] = 0.0f;
    }
    else
        replaced = false;
    if (replaced) GetMenuMgr().AdjustColorHSV(F, 1.0f, 0.8f);
    const float fillColour[4] = {F[0], F[1], F[2], F[3]};
    const float body[4] = {F[0], F[1], F[2], 0.5f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A negative horizontal scale flips a piece, so one cap image serves both ends.
    const float plain[2] = {1.0f, 1.0f}, mirrored[2] = {-1.0f, 1.0f}, none[2] = {0.0f, 0.0f};
    auto rect = [&](float px, float py, float sw, float sh, const float(&colour)[4], const float(&scale)[2],
                    uint16_t coord) {
        AddSheetRect({px, d, py}, {sw, sh}, colour, 0.0f, scale, none, coord, 1, 0);
    };
    rect(x, y, w, h, body, plain, 89);
    rect(x - c, y, c, h, body, plain, 86);
    rect(x + w, y, c, h, body, mirrored, 86);
    if (fill < 1.0f)
    {
        float L = fill * w;
        // The filled length includes both caps. With w 100, h 40 and fill 0.5, c is 10, L is 50
        // and r is 30: the left cap covers x - 10 to x, the middle runs to x + 30 and the tip ends
        // at x + 40.
        const float r = L - c - c;
        if (L > 0.0f)
        {
            const float part = L < c ? L : c;
            // A length shorter than the cap shows only that share of the cap's image instead of
            // squeezing it. The test on c avoids dividing by zero for a meter of no height.
            const float scale[2] = {c > 0.0f ? part / c : 1.0f, 1.0f};
            rect(x - c, y, part, h, fillColour, scale, 86);
            L -= part;
        }
        if (r > 0.0f) rect(x, y, r, h, fillColour, plain, 89);
        // L has already lost the left cap here. With c 10 and a filled length of 15, r is negative
        // and a tip 5 wide starts directly at x.
        if (L > 0.0f) rect(x + (r > 0.0f ? r : 0.0f), y, L < c ? L : c, h, fillColour, plain, 88);
    }
    else
    {
        rect(x - c, y, c, h, fillColour, plain, 86);
        rect(x, y, w, h, fillColour, plain, 89);
        rect(x + w, y, c, h, fillColour, mirrored, 86);
    }
    // The end pieces are about a third taller than the meter and raised by half the difference, so
    // they stick out equally above and below.
    const float H2 = 1.33f * h, b = 0.33f * H2, dy = (H2 - h) / 2.0f;
    rect(x - b, y + dy, b, H2, white, mirrored, 85);
    rect(x + w, y + dy, b, H2, white, plain, 85);
}
