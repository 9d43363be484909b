// The text generator: strings queued during a frame with a box, alignment flags, a scale
// and a colour, drawn with the text markup as glyph quads at the next generation and then
// forgotten. Queued strings live in a shared pool of 256 records and one shared character
// buffer; the pool is reset after every rendered frame.
#pragma once
#include <cstdint>

#include "render/ProcGeometry.h"

struct SProcTextEntry
{
    int16_t x, y;  // origin in font pixels
    int16_t width; // the whole string's width in font pixels
    float scale;
    uint32_t flags;
    float time; // clock seconds when queued
    const char* text;
    int16_t length;
    uint32_t colour;
    int32_t start; // first visible character
    int32_t count; // -1: to the end
};

constexpr int32_t kProcTextPoolSize = 256;
constexpr int32_t kProcTextBufferSize = 8196;
// A string waiting longer than this (seconds) is dropped unseen.
constexpr float kProcTextMaxAge = 0.25f;

class CProcText final : public IProcGeometryGenerator
{
  public:
    static constexpr int32_t kNoFont = -1;
    static constexpr int32_t kMaxStrings = 128;
    // Alignment flags: centre across, right, top, centre up and down; else the bottom.
    static constexpr uint32_t kCentreX = 1, kRight = 2, kTop = 4, kCentreY = 8;

    CProcText();
    ~CProcText() override { Clear(); }
    CProcText(const CProcText&) = delete;
    CProcText& operator=(const CProcText&) = delete;

    // Frees every queued string; the shared buffer empties once no string is queued.
    void Clear();
    void SetFont(int32_t font) { m_iFont = font; }
    int32_t GetFont() const { return m_iFont; }
    // Every line's height is multiplied by the line scale (1 by default).
    void SetLineScale(float scale) { m_fLineScale = scale; }
    float GetLineScale() const { return m_fLineScale; }
    // x, y: the box's lower-left corner in virtual-screen units. length < 0: the whole
    // text; count < 0: no limit. Nothing is queued without a font or room.
    void AddText(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, float scale, uint32_t flags,
                 uint32_t colour, const char* text, int32_t length, int32_t start, int32_t count);
    void AddTextF(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, float scale, uint32_t flags,
                  uint32_t colour, const char* format, ...) __attribute__((format(printf, 9, 10)));
    int32_t GetStringCount() const { return m_iStrings; }
    // The queued record of string i, null for a stale or missing one.
    const SProcTextEntry* GetString(int32_t i) const;

    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "Text"; }

  private:
    struct SLineCode
    {
        int32_t code;
        bool visible;
    };
    void DrawLine(IProcGeometryBuilder& builder, const SLineCode* codes, int32_t count, int32_t x0, int32_t y,
                  const SProcTextEntry& entry, uint32_t& colour);

    int32_t m_iFont = kNoFont;
    float m_fLineScale = 1.0f;
    uint32_t m_auColourStack[4] = {};
    int32_t m_iColourDepth = 0;
    char* m_pTextBuffer;
    uint32_t m_auStrings[kMaxStrings] = {};
    int32_t m_iStrings = 0;
    int32_t m_iTabColumn = 0;
    // Per generation: the font metrics in use.
    struct SMetrics
    {
        float sx, sy, offX, offY, vBase;
        int32_t spaceAdvance;
    } m_metrics = {};
};

// The global scale of an empty line's height (0.5 at start); Set returns the old value.
float SetTextScale(float scale);
float GetTextScale();

// Frees every string record and advances every generation (after each rendered frame).
void ResetProcTextPool();
int GetProcTextPoolResetCount();
// Records in use and bytes held in the shared buffer (tests, the draw log).
int32_t GetProcTextRecordsInUse();
int32_t GetProcTextBufferUsed();

// Strings the text generators drew in the latest recorded frame: the generator's name,
// the origin in virtual-screen units, the font, the colour and the text as queued (cut to
// 127 bytes).
struct SDrawnTextString
{
    const char* generator;
    float x, y;
    int32_t font;
    uint32_t colour;
    char text[128];
};
constexpr int32_t kMaxDrawnStrings = 256;
int32_t GetDrawnTextStringCount();
const SDrawnTextString* GetDrawnTextString(int32_t index);
