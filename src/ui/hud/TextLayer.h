// The text layer: two text lines (font 0 with alpha blending, font 1 additive), each in
// its own procedural model hanging in an interface frame, that any code draws strings
// into during a frame. The HUD and the menu manager each own one.
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "ui/hud/ProcText.h"

class IModel;
class IPlayfield;

class CTextLayer
{
  public:
    static constexpr int32_t kLines = 2;
    // Flag bit 0: text is queued even while a popup dialog is open.
    static constexpr uint8_t kDrawOverDialog = 1;

    CTextLayer() = default;
    CTextLayer(const CTextLayer&) = delete;
    CTextLayer& operator=(const CTextLayer&) = delete;

    // Makes the line's model on first use; true also when no model could be made.
    bool EnsureLine(int32_t line);
    void Attach(IPlayfield* frame, float depth);
    void SetDepth(float depth);
    // Detaches and releases both models; the handles are empty afterwards.
    void Release(IPlayfield* frame);
    void Clear();
    // Queues the text unchanged (no formatting) with the colour as four floats.
    void DrawText(int32_t line, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, float scale,
                  uint32_t flags, const float (&rgba)[4], const char* text);
    void DrawTextBox(int32_t line, float x, float y, float boxWidth, float boxHeight, float scale,
                     uint32_t flags, const float (&rgba)[4], const char* text);
    void DrawTextF(int32_t line, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, float scale,
                   uint32_t flags, const float (&rgba)[4], const char* format, ...)
        __attribute__((format(printf, 10, 11)));
    CProcText* GetLine(int32_t line);
    IModel* GetLineModel(int32_t line);
    uint8_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint8_t flags) { m_uFlags = flags; }

  private:
    // False while a popup dialog hides this layer's text.
    bool MayDraw() const;
    CProcText m_aLines[kLines];
    CSafePtr<IModel> m_apModels[kLines];
    uint8_t m_uFlags = 0;
};
