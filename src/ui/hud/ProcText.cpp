// The text generator, its string pool and shared character buffer.
#include "ui/hud/ProcText.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/Display.h"
#include "input/KeyboardController.h"
#include "core/Clock.h"
#include "core/data/Strings.h"
#include "render/ModelComponents.h"
#include "render/ProcGeometry.h"
#include "ui/hud/FontMgr.h"
#include "ui/menus/MenuMgr.h"
#include "ui/hud/ProcRect.h"

namespace
{
// Records with generation-tested handles: index in the low 8 bits, generation above.
struct SStringPool
{
    SProcTextEntry records[kProcTextPoolSize];
    // The handle that currently fits each slot. Generations start at 1, so slot 3 begins with
    // 0x103 and no valid handle is 0, which stands for none.
    uint32_t handles[kProcTextPoolSize];
    bool used[kProcTextPoolSize];
    uint8_t ring[kProcTextPoolSize];
    int32_t read = 0, write = 0, inUse = 0;
    SStringPool() { Reset(true); }
    // Puts all slots back into the ring. On a later reset the generations move on instead of
    // restarting, so handles given out before stop matching.
    void Reset(bool first)
    {
        for (int32_t i = 0; i < kProcTextPoolSize; ++i)
        {
            ring[i] = uint8_t(i);
            used[i] = false;
            handles[i] = first ? (1u << 8) | uint32_t(i) : Advance(handles[i]);
        }
        read = write = inUse = 0;
    }
    static uint32_t Advance(uint32_t handle)
    {
        uint32_t generation = (handle >> 8) + 1;
        // 23 bits of generation above 8 bits of index fill 31 bits. It wraps to 1 and not to 0,
        // since slot 0 would otherwise get the handle 0.
        if (generation > 0x7FFFFFu) generation = 1; // the handle stays positive
        return generation << 8 | (handle & 0xFFu);
    }
    uint32_t Alloc()
    {
        // The full pool answers 0, which Find and Free both accept as no record.
        if (inUse >= kProcTextPoolSize) return 0;
        const uint8_t index = ring[read];
        read = (read + 1) % kProcTextPoolSize;
        used[index] = true;
        ++inUse;
        records[index] = SProcTextEntry{};
        return handles[index];
    }
    // Gives null for 0, for a handle from an earlier use of the slot, and for a slot that is free,
    // whose current handle would match but is not marked used.
    SProcTextEntry* Find(uint32_t handle)
    {
        const uint32_t index = handle & 0xFFu;
        return handle && handles[index] == handle && used[index] ? &records[index] : nullptr;
    }
    void Free(uint32_t handle)
    {
        // A stale handle or a second free ends here, so it cannot release a record that now
        // belongs to another string.
        if (!Find(handle)) return;
        const uint32_t index = handle & 0xFFu;
        used[index] = false;
        // Moving the generation on makes every remaining copy of the handle invalid: 0x103 is
        // followed by 0x203.
        handles[index] = Advance(handles[index]);
        ring[write] = uint8_t(index);
        write = (write + 1) % kProcTextPoolSize;
        --inUse;
    }
};
SStringPool& StringPool()
{
    static SStringPool s_pool;
    return s_pool;
}

struct STextBuffer
{
    // Strings lie end to end, each with its closing zero. Space is not returned string by string;
    // used goes back to 0 as a whole in CProcText::Clear.
    char bytes[kProcTextBufferSize];
    int32_t used = 0;
};
STextBuffer& TextBuffer()
{
    static STextBuffer s_buffer;
    return s_buffer;
}

// The share of a full line's height that an empty line takes, so a blank line is half as high by
// default.
float g_fTextScale = 0.5f;
int g_iPoolResets = 0;
SDrawnTextString g_aDrawn[kMaxDrawnStrings];
int32_t g_iDrawn = 0;
uint32_t g_uDrawnSerial = 0; // the recorded frame the drawn strings belong to

constexpr int32_t kMaxLineCodes = 511;
// Markup travels in the same list as the characters, in ranges above the glyph codes: colour 12 is
// 1012, and column 45 is 3045. DrawLine tests from the highest range down, so the order of these
// values matters.
constexpr int32_t kColourCode = 1000, kColourEnd = 2000, kColumnCode = 3000;
constexpr int32_t kButtonColour = 41;
// The keyboard's glyph codes begin above the fonts' byte codes.
constexpr uint16_t kFirstKeyGlyph = 256;

bool IsColumn(const char* text, int32_t i, int32_t length)
{
    // Just asks for three more non-zero bytes after the sign; whether they are digits is not
    // tested.
    return i + 3 < length && text[i + 1] && text[i + 2] && text[i + 3];
}
} // namespace

float SetTextScale(float scale)
{
    // The old value is returned so that a caller can put it back afterwards.
    const float previous = g_fTextScale;
    g_fTextScale = scale;
    return previous;
}

float GetTextScale()
{
    return g_fTextScale;
}

void ResetProcTextPool()
{
    // Generators keep their lists, but the handles in them no longer find a record, so those
    // strings are not drawn.
    StringPool().Reset(false);
    ++g_iPoolResets;
}

int GetProcTextPoolResetCount()
{
    return g_iPoolResets;
}

int32_t GetProcTextRecordsInUse()
{
    return StringPool().inUse;
}

int32_t GetProcTextBufferUsed()
{
    return TextBuffer().used;
}

int32_t GetDrawnTextStringCount()
{
    // The log is cleared lazily, by the first string of a new frame. Until then its contents
    // belong to an older frame and are reported as none.
    return g_uDrawnSerial == GetProcFrameSerial() ? g_iDrawn : 0;
}

const SDrawnTextString* GetDrawnTextString(int32_t index)
{
    return index >= 0 && index < GetDrawnTextStringCount() ? &g_aDrawn[index] : nullptr;
}

CProcText::CProcText() : m_pTextBuffer(TextBuffer().bytes) {}

void CProcText::Clear()
{
    SStringPool& pool = StringPool();
    for (int32_t i = 0; i < m_iStrings; ++i)
        pool.Free(m_auStrings[i]);
    m_iStrings = 0;
    m_iColourDepth = 0;
    // The buffer is shared by all text generators and records point into it, so it can be reused
    // only once no string is in use anywhere.
    if (pool.inUse == 0) TextBuffer().used = 0;
}

const SProcTextEntry* CProcText::GetString(int32_t i) const
{
    return i >= 0 && i < m_iStrings ? StringPool().Find(m_auStrings[i]) : nullptr;
}

void CProcText::AddText(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, float scale,
                        uint32_t flags, uint32_t colour, const char* text, int32_t length, int32_t start,
                        int32_t count)
{
    if (!text) return;
    char copy[2048];
    int32_t size;
    if (length < 0)
        size = int32_t(strnlen(text, 2047));
    else
    {
        size = int32_t(strnlen(text, size_t(length < 2044 ? length : 2044)));
        // Text past the visible part is cut, so start 2 and count 3 on ten characters keep five.
        // The part before start stays, because Generate counts positions from the beginning of the
        // string.
        if (count >= 0 && start >= 0 && start + count < size) size = start + count;
    }
    memcpy(copy, text, size_t(size));
    copy[size] = 0;

    SStringPool& pool = StringPool();
    // The cheap refusals come before measuring: no font, a full pool or a full list.
    if (m_iFont == kNoFont || pool.inUse >= kProcTextPoolSize || m_iStrings >= kMaxStrings) return;
    CFontMgr& fonts = GetFontMgr();
    const CDisplay& display = GetDisplay();
    // The added half makes the casts to int below round to the nearest unit instead of cutting.
    const float width = fonts.MeasureText(copy, scale, m_iFont) + 0.5f;
    const float sx = display.GetUIScaleToReferenceX(), sy = display.GetUIScaleToReferenceY();
    // A text 80 wide in a box of 200 moves right by 60 when centred and by 120 when set to the
    // right. With neither flag x is left alone.
    if (flags & kCentreX)
        x += (boxWidth - int32_t(width)) / 2;
    else if (flags & kRight)
        x += boxWidth - int32_t(width);
    // Moves y from the bottom of the box to the line the glyphs stand on. Font metrics are brought
    // to the box's units with scale and sy first.
    if (flags & kCentreY)
        y += (boxHeight - int32_t(float(fonts.GetHeight(m_iFont) / 2) * scale * sy)) / 2;
    else if (flags & kTop)
        y += int32_t(float(boxHeight) - float(fonts.GetAscender(m_iFont)) * scale * sy);
    else
        y -= int32_t(float(fonts.GetDescender(m_iFont)) * scale * sy);

    STextBuffer& buffer = TextBuffer();
    // Tested before a record is taken, so there is nothing to undo. A string that does not fit is
    // dropped whole.
    if (buffer.used + size + 1 > kProcTextBufferSize) return;
    const uint32_t handle = pool.Alloc();
    SProcTextEntry* entry = pool.Find(handle);
    // The scales are divisors below and must be positive. Free ignores the 0 handle of a failed
    // allocation.
    if (!entry || sx <= 0.0f || sy <= 0.0f)
    {
        pool.Free(handle);
        return;
    }
    char* stored = buffer.bytes + buffer.used;
    memcpy(stored, copy, size_t(size) + 1);
    buffer.used += size + 1;
    m_auStrings[m_iStrings++] = handle;
    // Stored divided by the display scale; DrawLine multiplies by the same scale when it places
    // the glyphs.
    entry->x = int16_t(float(x) / sx);
    entry->y = int16_t(float(y) / sy);
    entry->width = int16_t(width / sx);
    entry->scale = scale;
    entry->flags = flags;
    // Generate leaves out a string once it is older than kProcTextMaxAge.
    entry->time = GetClock().GetSeconds(true);
    entry->text = stored;
    entry->length = int16_t(size);
    entry->colour = colour;
    entry->start = start;
    entry->count = count;
}

void CProcText::AddTextF(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, float scale,
                         uint32_t flags, uint32_t colour, const char* format, ...)
{
    if (m_iFont == kNoFont || !format) return;
    // One buffer for all calls: longer output is cut by vsnprintf, and AddText copies the text
    // before the next call can overwrite it.
    static char s_buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(s_buffer, sizeof(s_buffer), format, arguments);
    va_end(arguments);
    // Length -1 takes the text up to its closing zero, and count -1 puts no end to the visible
    // part.
    AddText(x, y, boxWidth, boxHeight, scale, flags, colour, s_buffer, -1, 0, -1);
}

// Lays out one line in up to two passes, the first to measure it for alignment, the second to emit
// the glyphs. The colour, the colour stack and the column outlast the call, so markup opened on
// one line still holds on the next.
void CProcText::DrawLine(IProcGeometryBuilder& builder, const SLineCode* codes, int32_t count, int32_t x0,
                         int32_t y, const SProcTextEntry& entry, uint32_t& colour)
{
    CFontMgr& fonts = GetFontMgr();
    const SFontGlyph* glyphs = fonts.GetFont(m_iFont);
    const float scale = entry.scale;
    const SMetrics& m = m_metrics;
    int32_t align = 0;
    if (entry.flags & (kCentreX | kRight))
    {
        // Starts at the column carried over from earlier lines, in unscaled font units like the
        // advances.
        int32_t w = m_iTabColumn;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t code = codes[i].code;
            if (code >= kColumnCode)
                w = code - kColumnCode;
            else if (code < SFontRecord::kGlyphs)
                w += code == 9 ? 2 * m.spaceAdvance : glyphs[code].horizAdvance;
        }
        const int32_t lineWidth = int32_t(float(w) * scale);
        // Aligns the line within the width of the whole text: with width 100, a line of 60 is
        // moved by 20 when centred and by 40 when set to the right.
        align =
            entry.flags & kCentreX ? int32_t(float(entry.width - lineWidth) * 0.5f) : entry.width - lineWidth;
    }
    int32_t pen = x0 + align + int32_t(float(m_iTabColumn) * scale);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t code = codes[i].code;
        if (code >= kColumnCode)
        {
            m_iTabColumn = code - kColumnCode;
            // Measured from the aligned start of the line, not from the pen, so columns line up
            // whatever text precedes them.
            pen = x0 + align + int32_t(float(m_iTabColumn) * scale);
        }
        else if (code >= kColourEnd)
        {
            // An end mark without an open colour is ignored.
            if (m_iColourDepth > 0) colour = m_auColourStack[--m_iColourDepth];
        }
        else if (code >= kColourCode)
        {
            const float* rgb = GetMenuMgr().GetColor(uint32_t(code - kColourCode), 1.0f, 1.0f);
            // Saves the colour to return to; the stack takes four.
            if (m_iColourDepth < 4) m_auColourStack[m_iColourDepth++] = colour;
            // Replaces red, green and blue but keeps the alpha, so a string that is fading stays
            // equally transparent in every colour.
            colour = (colour & 0xFF000000u) | uint32_t(ColorByte(rgb[0])) | uint32_t(ColorByte(rgb[1])) << 8 |
                     uint32_t(ColorByte(rgb[2])) << 16;
        }
        else if (code < SFontRecord::kGlyphs)
        {
            const SFontGlyph& g = glyphs[code];
            const int32_t advance = code == 9 ? int32_t(2.0f * float(m.spaceAdvance) * scale)
                                              : int32_t(float(g.horizAdvance) * scale);
            // Hidden characters emit nothing but still move the pen below, so text that appears
            // letter by letter does not shift.
            if (code != 9 && code != 32 && codes[i].visible)
            {
                // Each edge is cut to a whole unit before the offset and the display scale are
                // applied, which keeps glyph edges on the same grid.
                const float left = (float(int32_t(float(g.horizOffset) * scale) + pen) + m.offX) * m.sx;
                const float right =
                    (float(int32_t(float(g.width + g.horizOffset) * scale) + pen) + m.offX) * m.sx;
                const float top = (float(int32_t(float(g.baseline) * scale) + y) + m.offY) * m.sy;
                const float bottom =
                    (float(int32_t(float(g.baseline - g.height) * scale) + y) + m.offY) * m.sy;
                const float vTop = m.vBase - g.t, vBottom = m.vBase - g.t2;
                // The first and last corners are doubled. All glyphs share one strip, and the
                // repeated vertices make triangles without area between one glyph and the next.
                const SProcVertex quad[6] = {
                    {{left, 0.0f, top}, g.s, vTop, colour},
                    {{left, 0.0f, top}, g.s, vTop, colour},
                    {{left, 0.0f, bottom}, g.s, vBottom, colour},
                    {{right, 0.0f, top}, g.s2, vTop, colour},
                    {{right, 0.0f, bottom}, g.s2, vBottom, colour},
                    {{right, 0.0f, bottom}, g.s2, vBottom, colour},
                };
                builder.AddVertices(quad, 6);
            }
            pen += advance;
        }
    }
}

void CProcText::Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f* view, bool)
{
    if (m_iFont == kNoFont)
    {
        // The strings are given back even when nothing can be drawn, or they would keep their
        // records and buffer space.
        Clear();
        return;
    }
    CFontMgr& fonts = GetFontMgr();
    const CDisplay& display = GetDisplay();
    const float lineSize = float(fonts.GetPointSize(m_iFont)) * m_fLineScale;
    SMetrics& m = m_metrics;
    m.sx = display.GetUIScaleToReferenceX();
    m.sy = display.GetUIScaleToReferenceY();
    const float a = view ? view->m[3][0] : 0.0f, b = view ? view->m[3][1] : 0.0f;
    // Takes the fraction out of the view's shift: at 3.25 units the term is 3 - 3.25 = -0.25, so
    // the text lands on a whole unit. A zero scale is not divided by.
    m.offX = display.GetUIOffsetX() + (m.sx > 0.0f ? std::floor(a / m.sx) - a / m.sx : 0.0f);
    m.offY = display.GetUIOffsetY() + (m.sy > 0.0f ? std::floor(b / m.sy) - b / m.sy : 0.0f);
    // One texel of the font's texture is twice its half texel (the size read at loading).
    m.vBase = 1.0f - 2.0f * fonts.GetHalfTexelV(m_iFont);
    m.spaceAdvance = fonts.GetAdvance(m_iFont, ' ');
    const float now = GetClock().GetSeconds(true);

    // The log places each string where its model puts it (a menu item's text lies in its
    // model's own space; the text layers sit at the origin).
    float placeX = 0.0f, placeY = 0.0f;
    if (const IModel* owner = GetGeneratingProcModel())
    {
        const Gap::Math::igMatrix44f placement = ModelMatrixOf(const_cast<IModel*>(owner));
        placeX = placement.m[3][0];
        placeY = placement.m[3][2];
    }
    builder.BeginPrimitive(1, nullptr, 0);
    for (int32_t s = 0; s < m_iStrings; ++s)
    {
        const SProcTextEntry* entry = StringPool().Find(m_auStrings[s]);
        // Strings skipped here are still freed by the Clear at the end.
        if (!entry || entry->time < now - kProcTextMaxAge) continue;
        if (g_uDrawnSerial != GetProcFrameSerial())
        {
            g_uDrawnSerial = GetProcFrameSerial();
            g_iDrawn = 0;
        }
        // Strings past the limit are drawn as usual and just not logged.
        if (g_iDrawn < kMaxDrawnStrings)
        {
            SDrawnTextString& drawn = g_aDrawn[g_iDrawn++];
            drawn = {GetName(),
                     float(entry->x) * m.sx + placeX,
                     float(entry->y) * m.sy + placeY,
                     m_iFont,
                     entry->colour,
                     {}};
            snprintf(drawn.text, sizeof(drawn.text), "%s", entry->text);
        }
        const char* text = entry->text;
        const int32_t length = entry->length;
        int32_t y = entry->y;
        uint32_t colour = entry->colour;
        // Each string begins at column 0, whatever the one before it set.
        m_iTabColumn = 0;
        bool visible = false;
        SLineCode line[kMaxLineCodes];
        int32_t codes = 0;
        auto push = [&](int32_t code)
        {
            // Codes past the limit of a line are dropped. Each code stores the visibility of the
            // character being read at that moment.
            if (codes < kMaxLineCodes) line[codes++] = {code, visible};
        };
        auto breakLine = [&]()
        {
            DrawLine(builder, line, codes, entry->x, y, *entry, colour);
            // With line size 20 and scale 1, a line with text is 20 high and an empty one 10 at
            // the default text scale.
            const float height = codes > 0 ? entry->scale * lineSize : entry->scale * lineSize * g_fTextScale;
            // A break that lies outside the visible part does not move down, so the first visible
            // line stands at the string's own y.
            if (visible) y -= int32_t(std::ceil(height));
            codes = 0;
        };
        // i counts raw bytes, so markup counts toward start and count as well; the branches below
        // advance i past what they use.
        for (int32_t i = 0; i < length; ++i)
        {
            // Characters before start, and from start + count on, are not drawn.
            visible = i >= entry->start && (entry->count < 0 || i < entry->start + entry->count);
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '|' && i + 1 < length)
                push(static_cast<unsigned char>(text[++i]));
            else if (c == 10 || c == 13)
                breakLine();
            else if (c == '~' && i + 1 < length)
            {
                const unsigned char next = static_cast<unsigned char>(text[i + 1]);
                if (next == '~')
                {
                    push(kColourEnd);
                    ++i;
                }
                else if (isdigit(next))
                {
                    int32_t n = next - '0';
                    ++i;
                    // At most two digits are read, so ~123 selects colour 12 and then draws a 3.
                    if (i + 1 < length && isdigit(static_cast<unsigned char>(text[i + 1])))
                        n = n * 10 + (text[++i] - '0');
                    push(kColourCode + n);
                }
                else
                    push(kColourCode);
            }
            else if (c == '#' && IsColumn(text, i, length))
            {
                char digits[4] = {text[i + 1], text[i + 2], text[i + 3], 0};
                // strtol stops at the first byte that is no digit, so #045 gives column 45 and
                // letters give column 0.
                push(kColumnCode + int32_t(strtol(digits, nullptr, 10)));
                i += 3;
            }
            else if (c == '$')
            {
                int32_t kind = CFontMgr::kTokenWord;
                const uint16_t code = fonts.ParseIconToken(text, i, length, &kind, nullptr);
                char label[24];
                if (kind == CFontMgr::kTokenGlyph && code >= kFirstKeyGlyph &&
                    CKeyboardController::FormatGlyphLabel(code, label, int32_t(sizeof(label))))
                {
                    // A keyboard key: the fonts draw no glyph for it, its label stands there.
                    push(kColourCode + kButtonColour);
                    for (const char* l = label; *l; ++l)
                        push(static_cast<unsigned char>(*l));
                    push(kColourEnd);
                }
                else if (kind == CFontMgr::kTokenGlyph)
                {
                    // Only codes of the font are glyphs; larger ones would read as markup.
                    if (code < SFontRecord::kGlyphs)
                    {
                        push(kColourCode + kButtonColour);
                        push(code);
                        push(kColourEnd);
                    }
                }
                else
                {
                    // The looked-up text is pushed byte by byte and not parsed again, so markup
                    // signs in it are drawn as characters.
                    const char* word = code == CFontMgr::kQuoteToken ? "\"" : GetStrings().Get(code);
                    const unsigned char first = static_cast<unsigned char>(word[0]);
                    // A string of one character gets the button colour. Longer words and the four
                    // characters excluded here keep the text's colour, and an empty word adds
                    // nothing.
                    if (first && !word[1] && first != 0xBD && first != 0xBE && first != 0xF8 && first != '"')
                    {
                        push(kColourCode + kButtonColour);
                        push(first);
                        push(kColourEnd);
                    }
                    else
                        for (; *word; ++word)
                            push(static_cast<unsigned char>(*word));
                }
            }
            else if (c == '`' || c == 146)
                push('\'');
            else
                push(c);
        }
        // The last line has no break after it, so it is drawn here.
        DrawLine(builder, line, codes, entry->x, y, *entry, colour);
    }
    builder.EndPrimitive();
    // Strings last for one drawing; the owner adds them again for the next.
    Clear();
}
