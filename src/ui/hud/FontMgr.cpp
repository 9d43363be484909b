// The font manager: font tables and files, tokens, measuring and wrapping.
#include "ui/hud/FontMgr.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Display.h"
#include "core/Report.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "input/KeyboardController.h"
#include "render/ProcGeometry.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "ui/hud/ProcText.h"

namespace
{
constexpr const char* kHdTable = "ui/fonts/fonts_pc_hd.xmlb";
constexpr const char* kFhdTable = "ui/fonts/fonts_pc_fhd.xmlb";
constexpr uint32_t kTextureGroup = 3;

// A name usable after "$" and the code it stands for. FindToken compares whole names without
// regard to case, so DMG and DMG_FIRE don't get in each other's way.
struct STokenEntry
{
    const char* name;
    uint16_t value;
};
// LoadFonts copies these rows in order until its token array is full, and FindToken takes the
// first match, so of two rows with one name the earlier wins. A name that is also an input action
// is tried as an action first and reaches this table when that action has no glyph.
const STokenEntry kTokenTable[] = {
    {"Q", 65535},
    {"UACUTE", 40},
    {"PT_CHARGE", 41},
    {"PT_HOLD", 42},
    {"PT_TAP", 43},
    {"AR", 1500},
    {"DR", 1501},
    {"HP", 1502},
    {"EP", 1503},
    {"KB", 1504},
    {"XP", 1505},
    {"DMG_PHYSICAL", 1506},
    {"DMG_ENERGY", 1507},
    {"DMG_COLD", 1508},
    {"DMG_ELECTRICITY", 1509},
    {"DMG_WIND", 1510},
    {"DMG_MENTAL", 1511},
    {"DMG_RADIATION", 1512},
    {"DMG_FIRE", 1513},
    {"DMG", 1514},
    {"RES_PHYSICAL", 1515},
    {"RES_ENERGY", 1516},
    {"RES_MENTAL", 1517},
    {"RES_ELEMENTAL", 1518},
    {"RES_RADIATION", 1519},
    {"DMG_MAX", 1520},
    {"DMG_MIN", 1521},
    {"DMG_MELEE", 1522},
    {"DMG_BLEED", 1523},
    {"DMG_CRUSH", 1524},
    {"PRESS", 30},
    {"PRESS_CAP", 31},
    {"BUTTON", 32},
    {"BUTTON_CAP", 33},
    {"CONTROLLER", 34},
    {"VIBRATION", 35},
    {"R", 5},
    {"C", 6},
    {"TM", 7},
    {"DEGREE", 8},
    {"OE", 9},
    {"ELLIPSIS", 10008},
    {"SECTION", 10009},
    {"POUND", 11001},
    {"LEFT_STICK", 38},
    {"RIGHT_STICK", 39},
    {"DPAD_UP_ARROW", 10061},
    {"DPAD_DOWN_ARROW", 10061},
    {"DPAD_LEFT_ARROW", 10061},
    {"DPAD_RIGHT_ARROW", 10061},
};

// A missing attribute reads as 0, the same as a written 0; a caller that must tell them apart has
// to test for the attribute itself, as LoadFonts does for extratracking.
int32_t IntAttribute(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    return value ? int32_t(strtol(value, nullptr, 10)) : 0;
}

float FloatAttribute(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    return value ? strtof(value, nullptr) : 0.0f;
}

// Whether one of the comma-separated codes (at most 31 characters) is the language.
bool ListHasLanguage(const char* list, const char* language)
{
    // Works on a copy because each comma is overwritten with a terminator. "en,fr" is compared as
    // "en", then as "fr"; the last piece has no comma, which ends the loop. Blanks are not
    // trimmed, so they count as part of a code.
    char copy[32];
    snprintf(copy, sizeof(copy), "%s", list);
    for (char* piece = copy; piece;)
    {
        char* comma = strchr(piece, ',');
        if (comma) *comma = 0;
        if (language && strcasecmp(piece, language) == 0) return true;
        piece = comma ? comma + 1 : nullptr;
    }
    return false;
}

// A "#" column: three characters follow.
bool HasColumn(const char* text, int32_t i)
{
    // The tests run left to right and stop at the first zero, so nothing past the terminator is
    // read.
    return text[i + 1] && text[i + 2] && text[i + 3];
}

int32_t ColumnOf(const char* text, int32_t i)
{
    // The base is fixed at 10, so the leading zero in "#050" doesn't make it octal: the column is
    // 50.
    char digits[4] = {text[i + 1], text[i + 2], text[i + 3], 0};
    return int32_t(strtol(digits, nullptr, 10));
}

const char* WordOfToken(uint16_t code)
{
    return code == CFontMgr::kQuoteToken ? "\"" : GetStrings().Get(code);
}

bool IsNameStop(unsigned char c)
{
    // The underscore is let through because token names contain it: "$DMG_FIRE," stops at the
    // comma and not at the underscore. The argument is an unsigned char, since isspace and ispunct
    // are undefined for negative values.
    return c == 0 || c == 0xA0 || isspace(c) || (ispunct(c) && c != '_');
}
} // namespace

CFontMgr& GetFontMgr()
{
    static CFontMgr s_fonts;
    return s_fonts;
}

const SFontRecord& CFontMgr::Record(int32_t font) const
{
    // A font number out of range gets this default record, so callers can use the reference
    // without a check of their own.
    static const SFontRecord s_none;
    return font >= 0 && font < kFonts ? m_aFonts[font] : s_none;
}

bool CFontMgr::LoadFontFile(const char* name, SFontRecord& record)
{
    if (!name || !name[0]) return false;
    // A name too long for the path is refused rather than read under a cut name.
    char path[128];
    if (snprintf(path, sizeof(path), "ui/fonts/%s.xmlb", name) >= int(sizeof(path))) return false;
    XmlbDocument document;
    if (!document.Load(path, false, 4, false)) return false;
    const XmlbNode* root = document.GetRoot("FONT_TABLE");
    if (!root) return false;
    record.height = int16_t(IntAttribute(root, "height"));
    record.ascender = int16_t(IntAttribute(root, "ascender"));
    record.descender = int16_t(IntAttribute(root, "descender"));
    // A fractional point size is rounded down, so 23.7 is stored as 23.
    record.pointSize = int16_t(std::floor(FloatAttribute(root, "pointsize")));
    int32_t index = 0;
    // A glyph's code is its position among the root's children, not something stored with it: the
    // first child is code 0. Leaving one out of the file would shift the codes of all that follow.
    // Children past kGlyphs are ignored.
    for (const XmlbNode* glyph = root->GetFirstChild(); glyph && index < SFontRecord::kGlyphs;
         glyph = glyph->GetNextSibling(), ++index)
    {
        SFontGlyph& g = record.glyphs[index];
        g.s = FloatAttribute(glyph, "s");
        g.t = FloatAttribute(glyph, "t");
        g.s2 = FloatAttribute(glyph, "s2");
        g.t2 = FloatAttribute(glyph, "t2");
        g.horizAdvance = int16_t(IntAttribute(glyph, "horizAdvance"));
        g.width = int16_t(IntAttribute(glyph, "width"));
        g.height = int16_t(IntAttribute(glyph, "height"));
        g.horizOffset = int16_t(IntAttribute(glyph, "horizOffset"));
        g.baseline = IntAttribute(glyph, "baseline");
    }
    // Empty glyphs borrow a look-alike; the no-break space is a space.
    const int32_t pairs[3][2] = {{140, 240}, {156, 241}, {153, 191}};
    // Each pair is the code to fill and the code to copy from. The copy is made just when the
    // first has no width and the second has some, so a font that brings its own glyph keeps it.
    for (const auto& pair : pairs)
        if (record.glyphs[pair[0]].width == 0 && record.glyphs[pair[1]].width != 0)
            record.glyphs[pair[0]] = record.glyphs[pair[1]];
    record.glyphs[160] = record.glyphs[32];
    return true;
}

// Clears everything first, so it can be called again, for instance after a change of display
// height or language. It returns false just for a missing table; a font or texture that fails is
// reported and the result is still true.
bool CFontMgr::LoadFonts()
{
    m_iPromptPlayer = -1;
    m_bLoaded = false;
    m_iFonts = 0;
    m_iTokens = 0;
    for (int32_t i = 0; i < kFonts; ++i)
    {
        m_aFonts[i] = SFontRecord{};
        m_files[i].assign("");
        m_textures[i].assign("");
    }
    // The display height picks the table: 720 still gets the HD one, 721 and above the FHD one.
    const char* table = GetDisplay().GetHeight() < 721 ? kHdTable : kFhdTable;
    m_table.assign(table);
    XmlbDocument document;
    const XmlbNode* root = document.Load(table, false, 4, false) ? document.GetRoot("FONTFILES") : nullptr;
    if (!root)
    {
        ReportError("CFontMgr::LoadFonts(): the font table \"%s\" is missing or damaged\n", table);
        return false;
    }
    m_bLoaded = true;
    const char* language = GetXmlCache().GetLanguageString();
    for (const XmlbNode* entry = root->GetFirstChild(); entry && m_iFonts < kFonts;
         entry = entry->GetNextSibling())
    {
        const char* data = entry->FindAttribute("data");
        const char* index = entry->FindAttribute("index");
        int32_t slot = -1;
        if (index && strcasecmp(index, "medium") == 0) slot = 0;
        if (index && strcasecmp(index, "big") == 0) slot = 1;
        // An entry whose index is missing or is neither medium nor big ends the reading of the
        // table; entries after it are not looked at.
        if (slot < 0) break;
        // An entry without a language list serves every language. One whose list lacks the current
        // language is passed over without being counted in m_iFonts.
        if (const char* languages = entry->FindAttribute("language"))
            if (!ListHasLanguage(languages, language)) continue;
        SFontRecord& record = m_aFonts[slot];
        record = SFontRecord{};
        if (!LoadFontFile(data, record))
        {
            // The font stays without glyphs: its texts draw nothing.
            record = SFontRecord{};
            ReportError("CFontMgr::LoadFonts(): the font \"%s\" of \"%s\" is missing or damaged\n",
                        data ? data : "", table);
            continue;
        }
        m_files[slot].assign(data);
        const char* texture = entry->FindAttribute("texture");
        char name[128];
        if (texture && texture[0] &&
            snprintf(name, sizeof(name), "textures/fonts/%s.png", texture) >= int(sizeof(name)))
            ReportError("CFontMgr::LoadFonts(): the font texture name \"%s\" is too long\n", texture);
        else if (texture && texture[0])
        {
            // The name is kept before the texture is loaded, so the draw log shows which file was
            // asked for even if it turned out to be missing.
            m_textures[slot].assign(name);
            ITexture* texture = nullptr;
            GetTextureCache().Load(texture, name, kTextureGroup, true, false);
            record.texture = GetTextureCache().GetHandle(texture);
            const uint32_t width = texture ? texture->GetWidth() : 0,
                           height = texture ? texture->GetHeight() : 0;
            // Half a texel in texture coordinates: a texture 512 wide gives 0.5 / 512, about
            // 0.00098. The test for a size above zero also keeps the division from running on
            // zero.
            if (width > 0 && height > 0)
            {
                record.halfTexelU = 0.5f / float(width);
                record.halfTexelV = 0.5f / float(height);
            }
            else
                ReportError("CFontMgr::LoadFonts(): the font texture \"%s\" is missing or no PNG\n", name);
            // Both edges move by the same amount, so a glyph's extent in the texture doesn't
            // change. The look-alike copies were made earlier, in LoadFontFile, so each copy is
            // shifted once like any other glyph.
            for (SFontGlyph& glyph : record.glyphs)
            {
                glyph.s -= record.halfTexelU;
                glyph.s2 -= record.halfTexelU;
                glyph.t -= record.halfTexelV;
                glyph.t2 -= record.halfTexelV;
            }
        }
        // The attribute is tested first because IntAttribute gives 0 for a missing one, which
        // would overwrite the record's own value.
        if (entry->FindAttribute("extratracking"))
            record.extraTracking = IntAttribute(entry, "extratracking");
        ++m_iFonts;
    }
    // This comes after the early return for a missing table, so without a table there are no token
    // names either.
    for (const STokenEntry& token : kTokenTable)
        if (m_iTokens < kMaxTokens)
        {
            snprintf(m_aTokens[m_iTokens].name, sizeof(m_aTokens[m_iTokens].name), "%s", token.name);
            m_aTokens[m_iTokens++].value = token.value;
        }
    return true;
}

bool CFontMgr::FindToken(const char* name, uint16_t& value) const
{
    for (int32_t i = 0; i < m_iTokens; ++i)
        if (strcasecmp(m_aTokens[i].name, name) == 0)
        {
            value = m_aTokens[i].value;
            return true;
        }
    return false;
}

// Returns 0 when there is no glyph, which ParseIconToken takes as the sign to try the name as a
// word. Player -1 means whoever holds the primary controller, or player 0 if nobody does.
uint32_t CFontMgr::GetActionGlyph(int32_t player, int32_t action)
{
    CInput& input = GetInput();
    if (player == -1)
    {
        const int32_t primary = GetMultiplayer().GetPrimaryController();
        const int32_t mapped = primary >= 0 ? input.GetPlayerForController(primary) : -1;
        player = mapped >= 0 ? mapped : 0;
    }
    // Keyboard icons are returned as they are, while gamepad icons are moved up by
    // kButtonGlyphBase.
    if (player == input.GetKeyboardPlayer()) return input.GetKeyboardController().GetActionIcon(action);
    // A player without a gamepad has no glyph; the token is then read as a word.
    const IController* controller = input.GetController(player);
    return controller ? controller->GetActionIcon(action) + kButtonGlyphBase : 0;
}

// Called with position on the "$"; on return it is on the last character consumed, so the caller's
// own ++i goes on behind the token. Tried in order: a number in brackets, an input action with a
// glyph, the token table, and last the name read as a decimal number. The kind says whether the
// result is a glyph or a string code.
uint16_t CFontMgr::ParseIconToken(const char* text, int32_t& position, int32_t end, int32_t* kind,
                                  int32_t* actionId)
{
    if (kind) *kind = kTokenWord;
    if (actionId) *actionId = 0;
    if (!text) return 0;
    int32_t p = position + 1;
    const bool braced = p < end && text[p] == '{';
    if (braced) ++p;
    char name[64];
    int32_t length = 0;
    int32_t last = p - 1;
    if (p < end && text[p] == '$')
        last = p; // "$$": no name, the second dollar is consumed
    else
    {
        // The name is put in capitals for the action lookup and stops at 63 characters, leaving
        // room for the terminator. For "$HP now" last becomes 2, and the caller resumes at the
        // blank; for "${HP}" the closing brace is consumed too and last is 4.
        while (p < end && length < 63 && !IsNameStop(static_cast<unsigned char>(text[p])))
            name[length++] = char(toupper(static_cast<unsigned char>(text[p++])));
        last = p - 1;
        if (braced && p < end && text[p] == '}') last = p;
    }
    name[length] = 0;
    position = last;
    // A number in brackets after the name: a direct glyph code.
    if (last + 1 < end && text[last + 1] == '[')
    {
        int32_t q = last + 2;
        uint32_t n = 0;
        while (q < end && text[q] && text[q] != ']' && text[q] != ' ')
        {
            // Characters that aren't digits are skipped, and the value is kept to 16 bits at each
            // step, so a long number wraps instead of overflowing: 65541 becomes 5.
            if (isdigit(static_cast<unsigned char>(text[q])))
                n = (n * 10 + uint32_t(text[q] - '0')) & 0xFFFFu;
            ++q;
        }
        // In "$[300]" the name is empty, n becomes 300 and position moves to the closing bracket.
        // With n at 0 the position stays before the bracket, so the bracket remains ordinary text
        // and the name is looked up as usual.
        if (n != 0)
        {
            position = q < end && text[q] == ']' ? q : q - 1;
            if (kind) *kind = kTokenGlyph;
            return uint16_t(n);
        }
    }
    if (length > 0)
    {
        const int32_t action = GetInput().GetActionId(name);
        if (action != 0)
        {
            // Reported before the glyph is known, so the caller learns the action even when the
            // token ends up as a word.
            if (actionId) *actionId = action;
            const uint32_t glyph = GetActionGlyph(m_iPromptPlayer, action);
            if (glyph != 0)
            {
                if (kind) *kind = kTokenGlyph;
                return uint16_t(glyph);
            }
        }
        uint16_t value = 0;
        if (FindToken(name, value)) return value;
    }
    // Reached by plain numbers such as "$41", which gives string code 41. A name with no leading
    // digits gives 0.
    return uint16_t(strtoul(name, nullptr, 10));
}

// Destination must not overlap source: it is emptied before source is measured. The result is
// terminated in every case where destination has room for a byte; text that doesn't fit is cut
// without notice.
void CFontMgr::ExpandTokens(const char* source, char* destination, int32_t size)
{
    if (!destination || size < 1) return;
    destination[0] = 0;
    if (!source) return;
    int32_t out = 0;
    auto put = [&](char c)
    {
        // Holds back one byte for the terminator: a size of 4 takes three characters.
        if (out + 1 >= size) return false;
        destination[out++] = c;
        return true;
    };
    auto putText = [&](const char* text)
    {
        for (; *text; ++text)
            if (!put(*text)) return false;
        return true;
    };
    const int32_t length = int32_t(strlen(source));
    bool literal = false;
    for (int32_t i = 0; i < length; ++i)
    {
        const char c = source[i];
        if (c == '$' && !literal)
        {
            int32_t kind = kTokenWord;
            const uint16_t code = ParseIconToken(source, i, length, &kind, nullptr);
            bool fits;
            if (kind == kTokenGlyph)
            {
                // A keyboard key's glyph is no code of the fonts: its label is written.
                char token[24];
                // A code below 256 is written back as "$[n]", which ParseIconToken later reads as
                // the same glyph when the text is measured or laid out. The same form is used when
                // no key label can be made.
                if (code < 256 || !CKeyboardController::FormatGlyphLabel(code, token, int32_t(sizeof(token))))
                    snprintf(token, sizeof(token), "$[%u]", unsigned(code));
                fits = putText(token);
            }
            else
                fits = putText(WordOfToken(code));
            if (!fits) break;
            continue;
        }
        // A bar makes the next dollar plain text. Both characters are kept in the output, because
        // the measuring and layout passes read the bar in the same way.
        literal = c == '|';
        if (c == '\\' && source[i + 1] == 'n')
        {
            if (!put('\n')) break;
            ++i;
            continue;
        }
        if (!put(c)) break;
    }
    destination[out] = 0;
}

// Rounded up to a whole unit, so 23 points at scale 0.5 give 12. The display's UI factor is not
// included; LayoutText multiplies by it.
float CFontMgr::MeasureTextHeight(int32_t font, float scale) const
{
    return std::ceil(float(Record(font).pointSize) * scale);
}

// Returns the width of the widest line. Line breaks put x back to 0, and widest is updated with
// each glyph, since a column mark may also move x to the left.
float CFontMgr::MeasureText(const char* text, float scale, int32_t font)
{
    if (!text) return 0.0f;
    const int32_t length = int32_t(strlen(text));
    float x = 0.0f, widest = 0.0f;
    auto add = [&](uint32_t code)
    {
        // Codes past the font's glyphs are no glyphs.
        if (code >= uint32_t(SFontRecord::kGlyphs)) return;
        x += float(GetAdvance(font, code)) * scale;
        if (x > widest) widest = x;
    };
    for (int32_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 10 || c == 13)
            x = 0.0f;
        else if (c == '#' && HasColumn(text, i))
        {
            // A column is a position from the start of the line, not a distance. With advances of
            // 10 at scale 1, "AB#100C" goes 20, 100, 110. The mark alone doesn't widen the line;
            // the glyph after it does.
            x = float(ColumnOf(text, i)) * scale;
            i += 3;
        }
        else if (c == '|' && text[i + 1])
            add(static_cast<unsigned char>(text[++i]));
        else if (c == '~')
        {
            // A tilde and up to two digits take no width: in "~123" the 3 is measured as text. A
            // tilde at the very end finishes the text.
            if (!text[i + 1]) break;
            if (text[i + 1] == '~')
                ++i;
            else if (isdigit(static_cast<unsigned char>(text[i + 1])))
            {
                ++i;
                if (isdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
            }
        }
        else if (c == '$')
        {
            int32_t kind = kTokenWord;
            const int32_t end = i + 32 < length ? i + 32 : length;
            const uint16_t code = ParseIconToken(text, i, end, &kind, nullptr);
            if (kind == kTokenGlyph)
                add(code);
            else
                for (const char* word = WordOfToken(code); *word; ++word)
                    add(static_cast<unsigned char>(*word));
        }
        else if (c == '`' || c == 146)
            add('\'');
        else
            add(c);
    }
    // The sum is in font units until here; LayoutText divides its width limit by the same factor,
    // so the two agree.
    return widest * GetDisplay().GetUIScaleToReferenceX();
}

// Returns the height of the laid-out text. When wrapping, it changes the caller's text by turning
// spaces into line breaks; the length stays the same, so the buffer needs no spare room, but it
// must be writable.
float CFontMgr::LayoutText(float maxWidth, char* text, int32_t font, bool wrap, float scale)
{
    if (!text) return 0.0f;
    if (scale <= 0.0001f) scale = 1.0f;
    const CDisplay& display = GetDisplay();
    const float fx = display.GetUIScaleToReferenceX(), fy = display.GetUIScaleToReferenceY();
    // The limit is brought into font units once, instead of scaling each advance: a width of 300
    // with a factor of 0.5 allows 600. A width of zero or less means practically no limit.
    const float limit = maxWidth > 0.0f && fx > 0.0f ? std::ceil(maxWidth / fx) : 100000.0f;
    const float lineHeight = MeasureTextHeight(font, scale) * fy;
    const float space = float(GetAdvance(font, ' ')) * scale;
    const int32_t length = int32_t(strlen(text));
    float height = 0.0f, startColumn = 0.0f, x = 0.0f;
    int32_t glyphsInLine = 0, spaceAt = -1;
    bool lineHasContent = false;
    auto endLine = [&]()
    {
        // A blank line is GetTextScale() times a full line high. The next line starts at the last
        // "#" column, not at 0, so wrapped text stays indented.
        height += lineHeight * (lineHasContent ? 1.0f : GetTextScale());
        x = startColumn;
        glyphsInLine = 0;
        spaceAt = -1;
        lineHasContent = false;
    };
    for (int32_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 10 || c == 13)
        {
            endLine();
            continue;
        }
        lineHasContent = true;
        // Kept because a token or a bar moves i forward; the character break below has to return
        // to where the item began.
        const int32_t first = i;
        float advance = 0.0f;
        if (c == '#' && HasColumn(text, i))
        {
            x = startColumn = float(ColumnOf(text, i)) * scale;
            i += 3;
            continue;
        }
        if (c == '~')
        {
            if (!text[i + 1]) break;
            if (text[i + 1] == '~')
                ++i;
            else if (isdigit(static_cast<unsigned char>(text[i + 1])))
            {
                ++i;
                if (isdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
            }
            continue;
        }
        if (c == '|' && text[i + 1])
            advance = float(GetAdvance(font, static_cast<unsigned char>(text[++i]))) * scale;
        else if (c == '$')
        {
            int32_t kind = kTokenWord;
            const uint16_t code = ParseIconToken(text, i, length, &kind, nullptr);
            if (kind == kTokenGlyph)
                advance = code < SFontRecord::kGlyphs ? float(GetAdvance(font, code & 0xFFu)) * scale : 0.0f;
            else
                for (const char* word = WordOfToken(code); *word; ++word)
                    advance += float(GetAdvance(font, static_cast<unsigned char>(*word))) * scale;
        }
        else if (c == 9)
            advance = 2.0f * space;
        else if (c == '`' || c == 146)
            advance = float(GetAdvance(font, '\'')) * scale;
        else
        {
            // Noted before the width test, so a space that itself overflows can become the break.
            if (c == ' ') spaceAt = i;
            advance = float(GetAdvance(font, c)) * scale;
        }
        if (x + advance > limit)
        {
            if (wrap && spaceAt >= 0)
            {
                // The last space breaks the line; what follows it is laid out anew.
                text[spaceAt] = '\n';
                // The loop's ++i then continues with the character after the break. With a limit
                // of 100 and advances of 10, "HELLO WORLD AGAIN" overflows at the D, becomes
                // "HELLO\nWORLD AGAIN" and goes on from the W; the second line breaks likewise,
                // giving three lines.
                i = spaceAt;
                endLine();
                continue;
            }
            if (glyphsInLine == 0) // nothing fits this line: stop rather than loop
            {
                endLine();
                return height;
            }
            endLine();
            lineHasContent = true;
            // Without a usable space the item is measured again on a new line. The text isn't
            // changed here, so this break shows in the returned height alone.
            i = first - 1;
            continue;
        }
        x += advance;
        ++glyphsInLine;
    }
    // Counts a last line that has no line break behind it. Text ending in a break adds nothing
    // more, so "A" with and without one has the same height.
    if (lineHasContent) endLine();
    return height;
}
