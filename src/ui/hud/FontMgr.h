// The font manager: the two bitmap fonts of the interface (0 "medium", 1 "big") loaded
// from the font table that fits the display height, the "$" tokens for button glyphs and
// localised words, and the measuring and wrapping of marked-up text.
//
// Text markup: byte 10 or 13 breaks the line; "|" c draws byte c as a glyph; "~" with one
// or two digits pushes that colour of the colour table, "~~" pops it, "~" before any other
// character pushes colour 0; "#" and three digits move the pen to that column; "$NAME",
// "${NAME}", "$NAME[n]" and "$[n]" are tokens; a tab is twice a space; "`" and byte 146
// draw as "'". Glyph codes made by the markup: 0-511 glyphs, 1000 + n colour n, 2000 end
// of colour, 3000 + n column n.
#pragma once
#include <cstdint>

#include "quib/string.h"

struct SFontGlyph
{
    int16_t width = 0;
    int16_t height = 0;
    int16_t horizAdvance = 0;
    int16_t horizOffset = 0;
    int32_t baseline = 0;
    float s = 0.0f, t = 0.0f;
    float s2 = 1.0f, t2 = 1.0f;
};

struct SFontRecord
{
    static constexpr int32_t kGlyphs = 512;
    int16_t pointSize = 0;
    int16_t height = 0;
    int16_t ascender = 0;
    int16_t descender = 0;
    int32_t extraTracking = 0;
    float halfTexelU = 0.0f;
    float halfTexelV = 0.0f;
    SFontGlyph glyphs[kGlyphs];
    uint32_t texture = 0;
};

class IFontMgr
{
  public:
    virtual ~IFontMgr() = default;
    virtual bool LoadFonts() = 0;
    virtual void Shutdown() = 0;
    virtual const SFontGlyph* GetFont(int32_t font) const = 0;
    virtual int32_t GetHeight(int32_t font) const = 0;
    virtual int32_t GetAscender(int32_t font) const = 0;
    virtual int32_t GetDescender(int32_t font) const = 0;
    virtual int32_t GetPointSize(int32_t font) const = 0;
    virtual uint32_t GetTexture(int32_t font) const = 0;
    virtual float GetHalfTexelU(int32_t font) const = 0;
    virtual float GetHalfTexelV(int32_t font) const = 0;
    virtual int32_t GetExtraTracking(int32_t font) const = 0;
    virtual void SetPromptPlayer(int32_t player) = 0;
    virtual uint32_t GetActionGlyph(int32_t player, int32_t action) = 0;
    virtual float MeasureText(const char* text, float scale, int32_t font) = 0;
    virtual float MeasureTextHeight(int32_t font, float scale) const = 0;
    virtual float LayoutText(float maxWidth, char* text, int32_t font, bool wrap, float scale) = 0;
    virtual uint16_t ParseIconToken(const char* text, int32_t& position, int32_t end, int32_t* kind,
                                    int32_t* actionId) = 0;
    virtual void ExpandTokens(const char* source, char* destination, int32_t size) = 0;
};

class CFontMgr final : public IFontMgr
{
  public:
    static constexpr int32_t kFonts = 2;
    static constexpr int32_t kMaxTokens = 52;
    // The glyph code of the first controller button glyph.
    static constexpr uint32_t kButtonGlyphBase = 162;
    // Token kinds: a glyph code, or a localised word (its string id; kQuoteToken a quote).
    static constexpr int32_t kTokenGlyph = 0;
    static constexpr int32_t kTokenWord = 1;
    static constexpr uint16_t kQuoteToken = 65535;

    // Reads the "hd" table for a display of at most 720 pixels, else the "fhd" one; false
    // (reported) when the table is missing or damaged.
    bool LoadFonts() override;
    void Shutdown() override {}
    const SFontGlyph* GetFont(int32_t font) const override { return Record(font).glyphs; }
    int32_t GetHeight(int32_t font) const override { return Record(font).height; }
    int32_t GetAscender(int32_t font) const override { return Record(font).ascender; }
    int32_t GetDescender(int32_t font) const override { return Record(font).descender; }
    int32_t GetPointSize(int32_t font) const override { return Record(font).pointSize; }
    uint32_t GetTexture(int32_t font) const override { return Record(font).texture; }
    float GetHalfTexelU(int32_t font) const override { return Record(font).halfTexelU; }
    float GetHalfTexelV(int32_t font) const override { return Record(font).halfTexelV; }
    int32_t GetExtraTracking(int32_t font) const override { return Record(font).extraTracking; }
    void SetPromptPlayer(int32_t player) override { m_iPromptPlayer = player; }
    int32_t GetPromptPlayer() const { return m_iPromptPlayer; }
    // The glyph showing the action on the player's device (-1: the primary player's); 0
    // when the player has no device.
    uint32_t GetActionGlyph(int32_t player, int32_t action) override;
    // The width of the widest line in virtual-screen units; 0 for a null text.
    float MeasureText(const char* text, float scale, int32_t font) override;
    float MeasureTextHeight(int32_t font, float scale) const override;
    // Wraps the text in place to the width (0 or less: none) and answers its height in
    // virtual-screen units; 0 for a null text.
    float LayoutText(float maxWidth, char* text, int32_t font, bool wrap, float scale) override;
    // Reads the "$" token at position (left on its last character), bounded by end.
    uint16_t ParseIconToken(const char* text, int32_t& position, int32_t end, int32_t* kind,
                            int32_t* actionId) override;
    // Replaces the word tokens by their words, keeps glyph tokens as "$[n]", turns "\n"
    // into a line break; the destination is always terminated.
    void ExpandTokens(const char* source, char* destination, int32_t size) override;

    // What was loaded: the table, each font's file and texture ("" for none).
    bool IsLoaded() const { return m_bLoaded; }
    int32_t GetFontCount() const { return m_iFonts; }
    const char* GetTableName() const { return m_table.c_str(); }
    const char* GetFontFile(int32_t font) const
    {
        return font == 1 ? m_files[1].c_str() : m_files[0].c_str();
    }
    const char* GetTextureName(int32_t font) const
    {
        return font == 1 ? m_textures[1].c_str() : m_textures[0].c_str();
    }
    // The token table's value of an upper-case name; false when it has none.
    bool FindToken(const char* name, uint16_t& value) const;
    // The advance of a glyph code in font pixels (0 outside the font).
    int32_t GetAdvance(int32_t font, uint32_t code) const
    {
        return code < uint32_t(SFontRecord::kGlyphs) ? Record(font).glyphs[code].horizAdvance : 0;
    }

  private:
    const SFontRecord& Record(int32_t font) const;
    bool LoadFontFile(const char* name, SFontRecord& record);

    SFontRecord m_aFonts[kFonts];
    int32_t m_iPromptPlayer = -1;
    bool m_bLoaded = false;
    int32_t m_iFonts = 0;
    quib::string_vs<64> m_table;
    quib::string_vs<128> m_files[kFonts];
    quib::string_vs<128> m_textures[kFonts];
    struct SToken
    {
        char name[24];
        uint16_t value;
    };
    SToken m_aTokens[kMaxTokens] = {};
    int32_t m_iTokens = 0;
};

CFontMgr& GetFontMgr();
