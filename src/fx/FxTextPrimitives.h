// The primitives drawn in the camera's plane: floating text of up to seven characters in
// the first font's glyphs, laid out along the camera's right axis about its position, and
// the screen flash, a coloured quad that fills the view 100 units before the camera.
#pragma once
#include <cstdint>

#include "fx/FxProcPrimitive.h"

class CFxTextPrimitive final : public CFxProcPrimitiveBase
{
  public:
    static constexpr int32_t kTextBytes = 8;
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 16; }
    // At most seven characters are kept; null is the empty text.
    void SetText(const char* text);
    void SetTextScale(const SFxCurve& horizontal, const SFxCurve& vertical)
    {
        m_horizontal = horizontal;
        m_vertical = vertical;
    }
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetText() const { return m_szText; }

  private:
    SFxCurve m_vertical, m_horizontal;
    char m_szText[kTextBytes] = {};
};

class CFxScreenFlashPrimitive final : public CFxProcPrimitiveBase
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 12; }
    void SetUVAnimation(const SFxCurve& scroll, const SFxCurve& scale) override
    {
        m_uvScroll = scroll;
        m_uvScale = scale;
    }
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    // The quad's half width and half height at size 1 for a field of view in degrees, an
    // aspect ratio and the display's scale setting.
    static void HalfExtents(float fov, float aspect, float setting, float& halfWidth, float& halfHeight);

  private:
    SFxCurve m_uvScroll, m_uvScale;
};
