// The display: window and visual-context creation from the settings, the main render
// targets, binding targets for a frame and the message pump.
#include "app/Display.h"
#include "app/DebugScreen.h"

#include "app/Client.h"
#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/ViewerSettings.h"
#include "game/options/GraphicsOptions.h"
#include "os/Os.h"

#include <cmath>
#include <cstring>
#include <new>

using namespace Gap::Display;

namespace
{
constexpr uint32_t kWindowPool = 3;
constexpr uint32_t kContextPool = 6;
constexpr const char* kWindowTitle = "QZT";
// The game's title, the window's once the strings are loaded.
constexpr uint16_t kTitleText = 9000;

// The shared viewer settings: made on first use, freed with the last reference.
alignas(ViewerSettings) unsigned char g_viewerStorage[sizeof(ViewerSettings)];
ViewerSettings* g_viewer = nullptr;

// Builds the settings in static storage by placement new, from the graphics options of that
// moment. Each call needs one matching ReleaseViewerSettings, so CreateWindowAndContext releases
// on every return path once it has acquired them.
ViewerSettings& AcquireViewerSettings()
{
    if (!g_viewer)
    {
        CGraphicsOptions& options = GetGraphicsOptions();
        g_viewer = new (g_viewerStorage)
            ViewerSettings(options.m_iFullscreen != 0, options.m_iWidth, options.m_iHeight);
        g_viewer->ReadRegistry(igGetEngineSettings());
    }
    g_viewer->AddRef();
    return *g_viewer;
}

void ReleaseViewerSettings()
{
    if (g_viewer && g_viewer->Release())
    {
        // The object sits in static storage and can't be deleted, so its destructor is called by
        // hand. The null pointer makes the next acquire build the settings afresh.
        g_viewer->~ViewerSettings();
        g_viewer = nullptr;
    }
}

// The debug screen's message hook; it takes nothing in this program.
int64_t DebugScreenHook(uint32_t message, uint64_t wParam, int64_t lParam)
{
    GetDebugScreen().HandleMessage(message, wParam, lParam);
    return 0;
}

int64_t WindowedFilter(igWin32Window*, uint32_t message, uint64_t wParam, int64_t lParam, bool& passOn)
{
    DebugScreenHook(message, wParam, lParam);
    passOn = true;
    return 0;
}

// In full screen the background is never erased: the message is answered here.
int64_t FullScreenFilter(igWin32Window*, uint32_t message, uint64_t wParam, int64_t lParam, bool& passOn)
{
    DebugScreenHook(message, wParam, lParam);
    passOn = message != kMsgEraseBackground;
    return 0;
}

} // namespace

CDisplay& GetDisplay()
{
    static CDisplay s_display;
    return s_display;
}

IEngineDisplay& GetEngineDisplay()
{
    return GetDisplay();
}

// Places the picture in a window and returns its aspect. Within 0.1 of 16:9 the picture fills the
// window and keeps the window's own aspect; otherwise it is centred between bars. At 1024x768 the
// aspect is 1.33, so the height becomes 1024 * 0.5625 = 576 and y is (768 - 576) / 2 = 96. The
// division needs a height other than zero.
float CDisplay::FitPicture(int32_t width, int32_t height, int32_t& x, int32_t& y, int32_t& viewportWidth,
                           int32_t& viewportHeight)
{
    float aspect = float(width) / float(height);
    x = y = 0;
    viewportWidth = width;
    viewportHeight = height;
    if (fabsf(aspect - 16.0f / 9.0f) > 0.1f)
    {
        aspect = kWideAspect;
        viewportHeight = int32_t(float(width) * 0.5625f);
        // The window is wider than the picture: at 2560x1080 the full width would need 1440 rows.
        // The height is kept instead and the width is derived from it, which puts the bars at the
        // sides.
        if (viewportHeight >= height)
        {
            viewportWidth = int32_t(float(height) * kWideAspect);
            viewportHeight = height;
        }
        x = int32_t(float(width - viewportWidth) * 0.5f);
        y = int32_t(float(height - viewportHeight) * 0.5f);
    }
    return aspect;
}

// The low three bits pick the name and bit 3 adds the wide suffix: code 9 gives "pal_wide" with
// pal set. Only index 1 sets pal; "mpal" and "eur60" don't. The suffix is left out unless it fits
// with its terminator, so "pal_wide" needs a size of at least 9.
void CDisplay::FormatVideoStandard(uint32_t code, char* out, int32_t size, bool& pal)
{
    static const char* const kStandards[8] = {"ntsc", "pal",   "hd",          "vesa",
                                              "mpal", "eur60", "progressive", "???"};
    uint32_t standard = code & 7;
    pal = standard == 1;
    strcpy_Safe(out, kStandards[standard], size);
    if ((code & 8) && int32_t(strlen(out)) + 5 < size) strcat(out, "_wide");
}

igWin32Window* CDisplay::CreateWindowAndContext()
{
    ViewerSettings& viewer = AcquireViewerSettings();
    CGraphicsOptions& options = GetGraphicsOptions();

    // Window and context stay in local pointers until everything has succeeded. A failed return
    // therefore leaves m_window as it was, and Init sees only the null result.
    Gap::igSmartPointer<igWin32Window> window;
    CreateInGamePool(window, kWindowPool);
    Gap::igSmartPointer<igVisualContext> context;
    if (window)
    {
        Gap::igSmartPointer<igVisualContext> made =
            igCreateVisualContext(GetMemory().GetEnginePool(kContextPool));
        context = made;
    }
    if (!window || !context)
    {
        ReleaseViewerSettings();
        return nullptr;
    }
    context->setMaxTextureAnisotropy(options.GetMaxAnisotropy());

    igVisualContextCreateInfo info;
    info.m_refreshNumerator = options.m_iRefreshNumerator;
    info.m_refreshDenominator = options.m_iRefreshDenominator;
    info.m_verticalSync = options.m_iVSync != 0;
    uint8_t interlaced = 0;
    GetBuildConfigSystem().GetBool("BUILD", "interlaced", interlaced, 0);
    info.m_interlaced = interlaced != 0;
    os::GetUserLocaleName(info.m_locale, int32_t(sizeof(info.m_locale)));
    info.m_fullScreen = viewer.m_bFullScreen;

    // An unusable size from the engine settings would divide by zero below.
    m_iDisplayWidth = viewer.m_iWidth;
    m_iDisplayHeight = viewer.m_iHeight;
    if (m_iDisplayWidth <= 0 || m_iDisplayHeight <= 0 || m_iDisplayWidth > CGraphicsOptions::kMaxDimension ||
        m_iDisplayHeight > CGraphicsOptions::kMaxDimension)
    {
        m_iDisplayWidth = options.m_iWidth;
        m_iDisplayHeight = options.m_iHeight;
    }

    if (viewer.m_bFullScreen)
    {
        window->setFullScreenDefault(true);
        window->setWindowProcFilter(FullScreenFilter);
    }
    else
    {
        window->setPosition(0, 0, true);
        window->setSize(m_iDisplayWidth, m_iDisplayHeight);
        window->setWindowProcFilter(WindowedFilter);
    }
    m_fAspect = FitPicture(m_iDisplayWidth, m_iDisplayHeight, m_iViewportX, m_iViewportY, m_iViewportWidth,
                           m_iViewportHeight);
    m_fContentScaleX = m_fContentScaleY = 1.0f;

    if (!context->create(info))
    {
        ReleaseViewerSettings();
        return nullptr;
    }
    // Slot 0 describes the back buffer. Init copies this description for the other targets, so the
    // colour and alpha bits chosen here carry over to them.
    igRenderTargetDesc& back = m_targetDescs[0];
    back = igRenderTargetDesc{};
    back.m_kind = 1;
    back.m_width = m_iDisplayWidth;
    back.m_height = m_iDisplayHeight;
    back.m_colorBits = viewer.m_iColorBits;
    back.m_alphaBits = viewer.m_iAlphaBits;
    back.m_depthBits = viewer.m_iDepthBits;
    back.m_stencilBits = viewer.m_iStencilBits;
    m_targetIds[0] = context->createRenderTarget(back);
    context->setRenderDestination(m_targetIds[0]);
    window->setVisualContext(context.get());

    if (!window->open(kWindowTitle, m_iDisplayWidth, m_iDisplayHeight))
    {
        m_targetIds[0] = -1;
        ReleaseViewerSettings();
        return nullptr;
    }
    if (viewer.m_bFullScreen) window->setCursorClipped(true);

    context->getTargetSize(m_targetIds[0], back.m_width, back.m_height);
    window->getSize(m_iDisplayWidth, m_iDisplayHeight);

    context->setState(2, 2);
    context->setState(3, 1);
    FormatVideoStandard(context->getVideoFormat(), m_szVideoStandard, int32_t(sizeof(m_szVideoStandard)),
                        m_bPal);
    ReleaseViewerSettings();

    // A display of 720 rows or fewer is measured against 1280x720, a taller one against 1920x1080,
    // so 768 rows already use the larger reference. Resize repeats these formulas, and the two
    // places must stay in step.
    m_fUIAspect = m_fUIScaleX / m_fUIScaleY * m_fAspect;
    bool small = m_iDisplayHeight <= 720;
    m_fUIScaleToReferenceX = GetHalfWidth() / (small ? 1280.0f : 1920.0f);
    m_fUIScaleToReferenceY = GetHalfHeight() / (small ? 720.0f : 1080.0f);
    context->setViewport(0, 0, m_iDisplayWidth, m_iDisplayHeight, 0.0f, 1.0f);
    m_window = window;
    // Recording the options the window was made from keeps the first FollowWindow from taking them
    // for a change. Clearing m_bTitled below lets it replace the provisional title once the
    // strings are there.
    AdoptWindowOptions();
    m_bTitled = false;
    return window.get();
}

void CDisplay::AdoptWindowOptions()
{
    const CGraphicsOptions& options = GetGraphicsOptions();
    m_bAppliedFullScreen = options.m_iFullscreen != 0;
    m_iAppliedWidth = options.m_iWidth;
    m_iAppliedHeight = options.m_iHeight;
    m_iAppliedVSync = options.m_iVSync;
}

// Brings every size-dependent value in line with a new window size; it doesn't touch the window
// itself. Sizes out of range are ignored, and so is the current size, which makes it harmless when
// the window reports back a size FollowWindow has just set. Targets 2, 3 and 4 don't depend on the
// window and keep their sizes.
void CDisplay::Resize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > CGraphicsOptions::kMaxDimension ||
        height > CGraphicsOptions::kMaxDimension)
        return;
    if (width == m_iDisplayWidth && height == m_iDisplayHeight) return;
    m_iDisplayWidth = width;
    m_iDisplayHeight = height;
    m_fAspect = FitPicture(width, height, m_iViewportX, m_iViewportY, m_iViewportWidth, m_iViewportHeight);
    m_targetDescs[0].m_width = width;
    m_targetDescs[0].m_height = height;
    if (m_visualContext && m_targetIds[0] >= 0)
    {
        m_visualContext->resizeTarget(m_targetIds[0], width, height);
        m_visualContext->setViewport(0, 0, width, height, 0.0f, 1.0f);
    }
    // The main scene target and the picture target hold the picture's area: they follow it.
    for (const int32_t index : {1, 5})
    {
        // Target 5 is not created when the start quality is below 1, so a missing target is passed
        // over. A depth target must be resized along with its colour target because the two are
        // bound together.
        if (!m_visualContext || m_targetIds[index] < 0) continue;
        m_targetDescs[index].m_width = m_iViewportWidth;
        m_targetDescs[index].m_height = m_iViewportHeight;
        m_visualContext->resizeTarget(m_targetIds[index], m_iViewportWidth, m_iViewportHeight);
        if (m_depthIds[index] >= 0)
            m_visualContext->resizeTarget(m_depthIds[index], m_iViewportWidth, m_iViewportHeight);
    }
    m_fUIAspect = m_fUIScaleX / m_fUIScaleY * m_fAspect;
    const bool small = height <= 720;
    m_fUIScaleToReferenceX = GetHalfWidth() / (small ? 1280.0f : 1920.0f);
    m_fUIScaleToReferenceY = GetHalfHeight() / (small ? 720.0f : 1080.0f);
    // The next bind sets the viewport of the new size.
    m_iCurrentTarget = -1;
}

// Runs on each message pump and compares the graphics options with the values last applied, not
// with the window's real state. Each change is thus acted on once, and a window the player has
// resized isn't pulled back to the size in the options.
void CDisplay::FollowWindow()
{
    if (!m_window) return;
    igWindowBackend* backend = igGetWindowBackend();
    const igWindowHandle handle = m_window->getHandle();
    if (!m_bTitled && handle)
    {
        // The game's title from the data's strings, once they are loaded.
        const char* title = GetStringText(kTitleText);
        // An empty text or the missing-string placeholder means the title isn't available yet.
        // m_bTitled then stays false and the lookup is tried again on the next pump.
        if (title[0] && strncmp(title, "**Missing String", 16) != 0)
        {
            backend->setTitle(handle, title);
            m_bTitled = true;
        }
    }
    const CGraphicsOptions& options = GetGraphicsOptions();
    const bool fullScreen = options.m_iFullscreen != 0;
    if (fullScreen != m_bAppliedFullScreen)
    {
        // A switch of mode also settles the size: the desktop's in full screen, the options' in a
        // window. Both applied sizes are recorded at the end, so a resolution changed together
        // with the mode isn't handled a second time by the branch below.
        m_bAppliedFullScreen = fullScreen;
        m_window->setFullScreen(fullScreen, options.m_iWidth, options.m_iHeight, -1);
        if (handle) backend->setFullScreen(handle, fullScreen);
        if (fullScreen)
        {
            const igDisplayMode desktop = GetDesktopDisplayMode();
            Resize(desktop.m_width, desktop.m_height);
        }
        else
        {
            m_window->setSize(options.m_iWidth, options.m_iHeight);
            Resize(options.m_iWidth, options.m_iHeight);
        }
        m_iAppliedWidth = options.m_iWidth;
        m_iAppliedHeight = options.m_iHeight;
        Gap::Core::igReportPrintf("Display: %s %dx%d (window flags 0x%x)\n",
                                  fullScreen ? "full screen" : "windowed", m_iDisplayWidth, m_iDisplayHeight,
                                  handle ? backend->getSystemFlags(handle) : 0u);
    }
    else if (options.m_iWidth != m_iAppliedWidth || options.m_iHeight != m_iAppliedHeight)
    {
        // The new size is recorded even in full screen, where nothing is resized. It isn't lost:
        // the switch back to a window reads the size from the options again.
        m_iAppliedWidth = options.m_iWidth;
        m_iAppliedHeight = options.m_iHeight;
        // Full screen stays on the desktop's mode; a window takes the mode's size.
        if (!fullScreen)
        {
            m_window->setSize(options.m_iWidth, options.m_iHeight);
            Resize(options.m_iWidth, options.m_iHeight);
            Gap::Core::igReportPrintf("Display: windowed %dx%d\n", m_iDisplayWidth, m_iDisplayHeight);
        }
    }
    if (options.m_iVSync != m_iAppliedVSync)
    {
        m_iAppliedVSync = options.m_iVSync;
        backend->setSwapInterval(options.m_iVSync ? 1 : 0);
    }
    // A size the player or the system gave the window (the SDL backend reports it).
    int32_t width = 0, height = 0;
    // This comes last, so a size reported by the window overrides the one set from the options
    // earlier in the same pass. The options themselves are left unchanged.
    if (m_window->takeSizeChange(width, height)) Resize(width, height);
}

// The slot's description must be filled in first, as both targets take their size from it. Depth
// is made only when the colour target succeeded. The index isn't checked, and the visual context
// must exist.
int32_t CDisplay::CreateTarget(int32_t index, bool withDepth)
{
    const igRenderTargetDesc& desc = m_targetDescs[index];
    m_targetIds[index] = m_visualContext->createRenderTarget(desc);
    if (withDepth && m_targetIds[index] >= 0)
        m_depthIds[index] = m_visualContext->createDepthTarget(desc.m_width, desc.m_height, desc.m_depthBits);
    return m_targetIds[index];
}

// The order matters: the window supplies the context, and the context makes the targets. The
// RenderFrame calls between the steps let the window process messages during start-up. Only a
// missing window or context fails the call; a target that can't be made just keeps a negative id,
// which BeginRenderTarget skips.
bool CDisplay::Init()
{
    m_bPal = false;
    if (!CreateWindowAndContext()) return false;
    m_visualContext = m_window->getVisualContext();
    if (!m_visualContext) return false;
    GetClient()->RenderFrame(0);

    int32_t clearColor = 0;
    GetConfigSystem().GetInt("DISPLAY_OPTIONS", "clearcolor", clearColor, 0);
    m_visualContext->setClearColor(uint32_t(clearColor));
    m_visualContext->setState(0, 0);
    m_uClearFlags = kClearColor | kClearDepth;
    if (m_visualContext->getDepthStencilBits() > 0) m_uClearFlags |= kClearStencil;

    GetClient()->RenderFrame(0);
    CreateInGamePool(m_interfaceManager, kContextPool);
    // Without a manager Init still succeeds, but PumpAndPresent then returns false from its first
    // call.
    if (m_interfaceManager) m_interfaceManager->addWindow(m_window.get());
    m_visualContext->setState(1, 1);

    igRenderTargetDesc& main = m_targetDescs[1];
    // The copy comes first and the overrides after it. The size is the picture's, not the
    // window's: a 1024x768 window gives a 1024x576 target. Targets 2 and 3 then inherit everything
    // but their fixed 320x176.
    main = m_targetDescs[0];
    main.m_kind = 2;
    main.m_depthBits = 24;
    main.m_stencilBits = 8;
    main.m_flags = 32;
    main.m_width = m_iViewportWidth;
    main.m_height = m_iViewportHeight;
    CreateTarget(1, true);
    m_targetDescs[2] = main;
    m_targetDescs[2].m_width = 320;
    m_targetDescs[2].m_height = 176;
    CreateTarget(2, true);
    m_targetDescs[3] = m_targetDescs[2];
    CreateTarget(3, true);
    CreateRenderTargets();
    return true;
}

// Makes targets 4 and 5, and does nothing when the start quality is below 1. Target 4 is twice the
// quality's buffer size wide and four times high, so a size of 1024 gives 2048x4096. Its
// description is copied from target 1, which must therefore be filled in before this call.
void CDisplay::CreateRenderTargets()
{
    if (GetGraphicsOptions().m_iStartQuality < 1) return;
    int32_t size = GetGraphicsOptions().GetBufferSizeForQuality();
    int32_t depth = m_visualContext->createDepthTarget(2 * size, 4 * size, 20);
    m_visualContext->setState(4, 3);
    m_visualContext->setState(5, 1);
    igRenderTargetDesc& shadow = m_targetDescs[4];
    shadow = m_targetDescs[1];
    shadow.m_kind = 2;
    shadow.m_width = 2 * size;
    shadow.m_height = 4 * size;
    shadow.m_flags = 32;
    m_targetIds[4] = m_visualContext->createRenderTarget(shadow);
    // The depth target was made before the colour target, so its id is kept only if the colour
    // target exists. Otherwise the slot would offer depth without a target to go with it.
    m_depthIds[4] = m_targetIds[4] >= 0 ? depth : -1;
    igRenderTargetDesc& picture = m_targetDescs[5];
    picture = m_targetDescs[1];
    picture.m_kind = 2;
    picture.m_width = m_iViewportWidth;
    picture.m_height = m_iViewportHeight;
    CreateTarget(5, false);
}

// The ids are reset first, so no slot still names a target once the context goes. The window
// leaves the manager and is closed before the pointers are dropped. Afterwards the clear, viewport
// and frame methods find no context and do nothing.
void CDisplay::Shutdown()
{
    for (int32_t i = 0; i < kTargetCount; ++i)
        m_targetIds[i] = m_depthIds[i] = -1;
    m_iCurrentTarget = -1;
    m_bFrameBegun = false;
    if (m_interfaceManager) m_interfaceManager->removeAllWindows();
    if (m_window) m_window->close();
    m_window = nullptr;
    m_visualContext = nullptr;
    m_interfaceManager = nullptr;
}

void CDisplay::Clear(uint32_t flags)
{
    if (m_visualContext && m_visualContext->getRenderTarget() >= 0) m_visualContext->clear(flags);
}

void CDisplay::ClearAll()
{
    Clear(m_uClearFlags | kClearColor | kClearDepth);
}
void CDisplay::ClearColor()
{
    Clear(kClearColor);
}
void CDisplay::ClearDepth()
{
    // Depth (and stencil where the target has it) only: each playfield clears depth before
    // its scene, over the colour the playfields before it drew into the same target.
    Clear((m_uClearFlags & ~uint32_t(kClearColor)) | kClearDepth);
}

// Messages are processed first, so a resize that arrives with them can be picked up by
// FollowWindow in the same call. False means there is no window, no manager or no system window
// behind it any more.
bool CDisplay::PumpAndPresent()
{
    if (!m_window || !m_interfaceManager) return false;
    m_interfaceManager->processMessages();
    FollowWindow();
    return m_window->hasSystemWindow();
}

int32_t CDisplay::GetTargetId(int32_t index) const
{
    return index >= 0 && index < kTargetCount ? m_targetIds[index] : -1;
}

int32_t CDisplay::GetDepthTargetId(int32_t index) const
{
    return index >= 0 && index < kTargetCount ? m_depthIds[index] : -1;
}

int32_t CDisplay::GetRenderTargetTexture(int32_t index) const
{
    return m_visualContext ? m_visualContext->getRenderTargetTexture(GetTargetId(index)) : -1;
}

void CDisplay::GetTargetSize(int32_t index, int32_t& width, int32_t& height) const
{
    width = height = -1;
    if (m_visualContext) m_visualContext->getTargetSize(GetTargetId(index), width, height);
}

const igRenderTargetDesc* CDisplay::GetTargetDescription(int32_t index) const
{
    return index >= 0 && index < kTargetCount ? &m_targetDescs[index] : nullptr;
}

// Binds a target, opens the frame's scene on the first bind and clears as asked. A target that
// doesn't exist returns true with nothing changed; false means the context refused the target or
// the scene.
bool CDisplay::BeginRenderTarget(int32_t index, int32_t clearMode)
{
    int32_t id = GetTargetId(index);
    if (id < 0 || !m_visualContext) return true;
    // A target the context refuses leaves the current one bound.
    if (id != m_iCurrentTarget && !m_visualContext->setRenderTarget(id, m_depthIds[index])) return false;
    // The scene is opened once per frame, by whichever target is bound first, and stays open
    // across later binds until EndFrame closes it.
    if (!m_bFrameBegun)
    {
        if (!m_visualContext->beginScene())
        {
            if (m_iCurrentTarget != m_targetIds[0])
            {
                m_iCurrentTarget = m_targetIds[0];
                m_visualContext->setRenderTarget(m_targetIds[0], -1);
            }
            return false;
        }
        m_bFrameBegun = true;
    }
    // Binding the current target again keeps its viewport and ignores clearMode. Two calls for
    // target 1 with mode 3 in one frame clear it only once; EndFrame forgets the current target,
    // so the next frame clears again.
    if (id == m_iCurrentTarget) return true;
    m_iCurrentTarget = id;
    int32_t width = 0, height = 0;
    m_visualContext->getTargetSize(id, width, height);
    // A target of the window's size gets the picture's rectangle, any other its whole area. With a
    // 1024x768 window the back buffer draws at 0,96 in 1024x576, while the main target, itself
    // 1024x576, starts at 0,0.
    if (width == m_iDisplayWidth && height == m_iDisplayHeight)
        m_visualContext->setViewport(m_iViewportX, m_iViewportY, m_iViewportWidth, m_iViewportHeight, 0.0f,
                                     1.0f);
    else
        m_visualContext->setViewport(0, 0, width, height, 0.0f, 1.0f);
    if (clearMode == 1)
        ClearColor();
    else if (clearMode == 2)
        ClearDepth();
    else if (clearMode == 3)
        ClearAll();
    return true;
}

void CDisplay::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ)
{
    if (m_visualContext) m_visualContext->setViewport(x, y, width, height, nearZ, farZ);
}

// Clears the whole back buffer when there are bars, since drawing confined to the picture's
// viewport would leave old contents in them. It binds the target without setting m_iCurrentTarget,
// so it belongs after EndFrame and before the first BeginRenderTarget, which then binds again and
// restores the picture's viewport.
void CDisplay::BeginFrame()
{
    if ((m_iViewportX == 0 && m_iViewportY == 0) || !m_visualContext || m_targetIds[0] < 0) return;
    m_visualContext->setRenderTarget(m_targetIds[0], -1);
    m_visualContext->setViewport(0, 0, m_iDisplayWidth, m_iDisplayHeight, 0.0f, 1.0f);
    m_visualContext->clear(kClearColor);
}

void CDisplay::EndFrame()
{
    // Forgetting the target makes the next BeginRenderTarget bind, set the viewport and clear even
    // if it asks for the same one. A second call in a row has no further effect, as the scene is
    // ended only if one was begun.
    m_iCurrentTarget = -1;
    if (m_bFrameBegun && m_visualContext) m_visualContext->endScene();
    m_bFrameBegun = false;
}
