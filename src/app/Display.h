// The display: creates the game's window and visual context from the graphics and
// viewer settings, chooses a 16:9 picture inside the window, keeps the main render
// targets and the frame's target state, and gives the user-interface measurements.
#pragma once
#include <cstdint>

#include "app/engine/Win32Window.h"
#include "gap/Window.h"

// The engine-independent display operations.
class IDisplay
{
  public:
    virtual ~IDisplay() = default;
    // Creates the window, visual context and targets; false when the window or the
    // context cannot be made (the caller ends the process with code 1).
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual void ClearAll() = 0;
    virtual void ClearColor() = 0;
    virtual void ClearDepth() = 0;
    virtual float GetAspect() const = 0;
    virtual float GetUIAspect() const = 0;
    // Pumps the window's messages; false when the window is gone.
    virtual bool PumpAndPresent() = 0;
    // The virtual screen: 512 x 384 units at 4:3; y grows upward.
    virtual float GetHalfWidth() const = 0;
    virtual float GetAspectWidth() const = 0;
    virtual float GetHalfHeight() const = 0;
    virtual float GetScreenLeft() const = 0;
    virtual float GetScreenBottom() const = 0;
    virtual float GetScreenRight() const = 0;
    virtual float GetScreenTop() const = 0;
    virtual float GetScreenCenterX() const = 0;
    virtual float GetSafeLeft() const = 0;
    virtual float GetSafeRight() const = 0;
    virtual float GetSafeBottom() const = 0;
    virtual float GetSafeTop() const = 0;
    virtual bool IsWidescreen() const = 0;
    virtual bool IsHighDefinition() const = 0;
    virtual bool IsFullHD() const = 0;
    virtual bool IsPal() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetViewportX() const = 0;
    virtual int32_t GetViewportY() const = 0;
    virtual int32_t GetViewportWidth() const = 0;
    virtual int32_t GetViewportHeight() const = 0;
    virtual bool IsSecondFlagClear() const = 0;
    virtual float GetUIScaleToReferenceX() const = 0;
    virtual float GetUIScaleToReferenceY() const = 0;
    virtual float GetUIOffsetX() const = 0;
    virtual float GetUIOffsetY() const = 0;
    virtual float GetUIScaleX() const = 0;
    virtual float GetUIScaleY() const = 0;
    virtual bool HasTitleSafeArea() const = 0;
    virtual bool HasRenderTargets() const = 0;
    virtual const char* GetVideoStandard() const = 0;
};

// The display operations that speak of the engine.
class IEngineDisplay : public IDisplay
{
  public:
    virtual Gap::igSmartPointer<Gap::Display::igVisualContext> GetRootGroup() const = 0;
    virtual Gap::igSmartPointer<Gap::Display::igWin32Window> GetWindow() const = 0;
    virtual int32_t GetTargetId(int32_t index) const = 0;
    virtual int32_t GetDepthTargetId(int32_t index) const = 0;
    virtual void GetTargetSize(int32_t index, int32_t& width, int32_t& height) const = 0;
    virtual const Gap::Display::igRenderTargetDesc* GetTargetDescription(int32_t index) const = 0;
    // Binds target index for drawing; false when the scene could not begin.
    virtual bool BeginRenderTarget(int32_t index, int32_t clearMode) = 0;
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ,
                             float farZ) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual uint32_t GetSpareValue() const = 0;
};

class CDisplay final : public IEngineDisplay
{
  public:
    static constexpr int32_t kTargetCount = 8;
    static constexpr float kVirtualWidth = 512.0f;
    static constexpr float kVirtualHeight = 384.0f;
    static constexpr float kSafeMarginX = 0.035f;
    static constexpr float kSafeMarginY = 0.075f;
    static constexpr float kWideAspect = 1.7777778f;

    bool Init() override;
    void Shutdown() override;
    void ClearAll() override;
    void ClearColor() override;
    void ClearDepth() override;
    float GetAspect() const override { return m_fAspect; }
    float GetUIAspect() const override { return m_fUIAspect; }
    // The display's scale setting (1 at construction): what screen-filling effects scale by.
    float GetSetting() const { return m_fSetting; }
    void SetSetting(float setting) { m_fSetting = setting; }
    bool PumpAndPresent() override;
    float GetHalfWidth() const override { return m_fAspect * kVirtualHeight * m_fContentScaleX; }
    float GetAspectWidth() const override { return kVirtualWidth * (4.0f / 3.0f) / m_fAspect * m_fUIScaleX; }
    float GetHalfHeight() const override { return m_fContentScaleY * kVirtualHeight; }
    float GetScreenLeft() const override { return -(GetHalfWidth() - kVirtualWidth) / 2.0f; }
    float GetScreenBottom() const override { return -(GetHalfHeight() - kVirtualHeight) / 2.0f; }
    float GetScreenRight() const override { return kVirtualWidth + (GetHalfWidth() - kVirtualWidth) / 2.0f; }
    float GetScreenTop() const override { return kVirtualHeight + (GetHalfHeight() - kVirtualHeight) / 2.0f; }
    float GetScreenCenterX() const override { return (GetScreenRight() + GetScreenLeft()) / 2.0f; }
    float GetSafeLeft() const override { return GetScreenLeft() + GetHalfWidth() * kSafeMarginX; }
    float GetSafeRight() const override { return GetScreenRight() - GetHalfWidth() * kSafeMarginX; }
    float GetSafeBottom() const override { return GetScreenBottom() + GetHalfHeight() * kSafeMarginY; }
    float GetSafeTop() const override { return GetScreenTop() - GetHalfHeight() * kSafeMarginY; }
    bool IsWidescreen() const override { return true; }
    bool IsHighDefinition() const override { return true; }
    bool IsFullHD() const override { return IsHighDefinition() && m_iDisplayHeight >= 1080; }
    bool IsPal() const override { return m_bPal; }
    int32_t GetWidth() const override { return m_iDisplayWidth; }
    int32_t GetHeight() const override { return m_iDisplayHeight; }
    int32_t GetViewportX() const override { return m_iViewportX; }
    int32_t GetViewportY() const override { return m_iViewportY; }
    int32_t GetViewportWidth() const override { return m_iViewportWidth; }
    int32_t GetViewportHeight() const override { return m_iViewportHeight; }
    bool IsSecondFlagClear() const override { return !m_bSecondFlag; }
    float GetUIScaleToReferenceX() const override { return m_fUIScaleToReferenceX; }
    float GetUIScaleToReferenceY() const override { return m_fUIScaleToReferenceY; }
    float GetUIOffsetX() const override { return m_fUIOffsetX; }
    float GetUIOffsetY() const override { return m_fUIOffsetY; }
    float GetUIScaleX() const override { return m_fUIScaleX; }
    float GetUIScaleY() const override { return m_fUIScaleY; }
    bool HasTitleSafeArea() const override { return true; }
    bool HasRenderTargets() const override { return true; }
    const char* GetVideoStandard() const override { return m_szVideoStandard; }

    Gap::igSmartPointer<Gap::Display::igVisualContext> GetRootGroup() const override
    {
        return m_visualContext;
    }
    Gap::igSmartPointer<Gap::Display::igWin32Window> GetWindow() const override { return m_window; }
    int32_t GetTargetId(int32_t index) const override;
    // The texture id of a display target, negative for one that has none (the
    // presentation surface, or target 5 below graphics quality 1).
    int32_t GetRenderTargetTexture(int32_t index) const;
    // The factor that scales the virtual interface screen (1 unless the content is scaled).
    float GetContentScale() const { return m_fContentScaleY; }
    int32_t GetDepthTargetId(int32_t index) const override;
    void GetTargetSize(int32_t index, int32_t& width, int32_t& height) const override;
    const Gap::Display::igRenderTargetDesc* GetTargetDescription(int32_t index) const override;
    bool BeginRenderTarget(int32_t index, int32_t clearMode) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ) override;
    void BeginFrame() override;
    void EndFrame() override;
    uint32_t GetSpareValue() const override { return m_uSpare; }

    Gap::igSmartPointer<Gap::Display::igDefaultInterfaceManager> GetInterfaceManager() const
    {
        return m_interfaceManager;
    }
    // The 16:9 picture of a window: aspect and viewport (exposed for its callers' tests).
    static float FitPicture(int32_t width, int32_t height, int32_t& x, int32_t& y, int32_t& viewportWidth,
                            int32_t& viewportHeight);
    // The video standard text of a video format code.
    static void FormatVideoStandard(uint32_t code, char* out, int32_t size, bool& pal);
    // Once a frame: the graphics options' full screen, size and vsync applied to the window
    // when they changed, a size the window was given by the player followed, and the title.
    void FollowWindow();
    // The options as they stand are what the window has (after the window was made and the
    // options read its mode back): only later changes are applied.
    void AdoptWindowOptions();
    // The window's picture drawn at a new size: the presentation target, the 16:9 viewport
    // inside it and the interface scales (the menus keep their 4:3 area).
    void Resize(int32_t width, int32_t height);
    bool IsFullScreen() const { return m_bAppliedFullScreen; }

  private:
    Gap::Display::igWin32Window* CreateWindowAndContext();
    void CreateRenderTargets();
    int32_t CreateTarget(int32_t index, bool withDepth);
    void Clear(uint32_t flags);

    Gap::Display::igRenderTargetDesc m_targetDescs[kTargetCount];
    int32_t m_targetIds[kTargetCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_depthIds[kTargetCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_iCurrentTarget = -1;
    bool m_bFrameBegun = false;
    Gap::igSmartPointer<Gap::Display::igWin32Window> m_window;
    Gap::igSmartPointer<Gap::Display::igVisualContext> m_visualContext;
    float m_fAspect = 4.0f / 3.0f;
    float m_fSetting = 1.0f;
    float m_fUIAspect = 4.0f / 3.0f;
    uint32_t m_uClearFlags = Gap::Display::kClearColor | Gap::Display::kClearDepth;
    Gap::igSmartPointer<Gap::Display::igDefaultInterfaceManager> m_interfaceManager;
    int32_t m_iDisplayWidth = 0;
    int32_t m_iDisplayHeight = 0;
    int32_t m_iViewportX = 0;
    int32_t m_iViewportY = 0;
    int32_t m_iViewportWidth = 0;
    int32_t m_iViewportHeight = 0;
    char m_szVideoStandard[20] = {};
    bool m_bPal = false;
    bool m_bSecondFlag = false;
    float m_fUIScaleToReferenceX = 0.0f;
    float m_fUIScaleToReferenceY = 0.0f;
    float m_fUIScaleX = 1.0f;
    float m_fUIScaleY = 1.0f;
    float m_fUIOffsetX = 0.0f;
    float m_fUIOffsetY = 0.0f;
    float m_fContentScaleX = 1.0f;
    float m_fContentScaleY = 1.0f;
    uint32_t m_uSpare = 0;
    // What the window was last given of the graphics options.
    bool m_bAppliedFullScreen = false;
    int32_t m_iAppliedWidth = 0;
    int32_t m_iAppliedHeight = 0;
    int32_t m_iAppliedVSync = -1;
    bool m_bTitled = false;
};

CDisplay& GetDisplay();
IEngineDisplay& GetEngineDisplay();
