// The procedural text generator that text panes and HUD texts draw through, and the pool
// of procedural interface texts, emptied after every rendered frame.
#pragma once
#include <cstdint>

#include "render/ProcGeometry.h"

// A text generator with its font. The glyph layout comes with the HUD's text drawing;
// until then it builds no primitives.
class CProcText final : public IProcGeometryGenerator
{
  public:
    static constexpr int32_t kNoFont = -1;

    void Generate(IProcGeometryBuilder&) override {}
    const char* GetGeneratorName() const override { return "proctext"; }
    void SetFont(int32_t font) { m_iFont = font; }
    int32_t GetFont() const { return m_iFont; }

  private:
    int32_t m_iFont = kNoFont;
};

void ResetProcTextPool();
// How many times the pool was reset (tests).
int GetProcTextPoolResetCount();
