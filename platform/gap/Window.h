// The engine layer's display area: messages and the system-window backend, the window
// and event-receiver interfaces, the visual context with its render targets and mode
// list, the window interface manager, the base input devices and the engine settings
// ("engine.ini"). The null backend needs no screen and records what it was asked.
#pragma once
#include <cstdint>

#include "gap/Core.h"
#include "os/Os.h"

namespace Gap
{
namespace Display
{
// ---------------------------------------------------------------------------------
// Messages (numbered as the game's window procedure expects them)

enum igMessageId : uint32_t
{
    kMsgDestroy = 0x0002,
    kMsgMove = 0x0003,
    kMsgSize = 0x0005,
    kMsgSetFocus = 0x0007,
    kMsgKillFocus = 0x0008,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,
    kMsgEraseBackground = 0x0014,
    kMsgActivateApp = 0x001C,
    kMsgSetCursor = 0x0020,
    kMsgNcLButtonDown = 0x00A1,
    kMsgNcLButtonUp = 0x00A2,
    kMsgNcLButtonDblClk = 0x00A3,
    kMsgNcRButtonDown = 0x00A4,
    kMsgNcRButtonUp = 0x00A5,
    kMsgNcRButtonDblClk = 0x00A6,
    kMsgNcMButtonDown = 0x00A7,
    kMsgNcMButtonUp = 0x00A8,
    kMsgNcMButtonDblClk = 0x00A9,
    kMsgKeyDown = 0x0100,
    kMsgKeyUp = 0x0101,
    kMsgSysKeyDown = 0x0104,
    kMsgSysKeyUp = 0x0105,
    kMsgSysCommand = 0x0112,
    kMsgMenuChar = 0x0120,
    kMsgMouseMove = 0x0200,
    kMsgLButtonDown = 0x0201,
    kMsgLButtonUp = 0x0202,
    kMsgLButtonDblClk = 0x0203,
    kMsgRButtonDown = 0x0204,
    kMsgRButtonUp = 0x0205,
    kMsgRButtonDblClk = 0x0206,
    kMsgMButtonDown = 0x0207,
    kMsgMButtonUp = 0x0208,
    kMsgMButtonDblClk = 0x0209,
    kMsgMouseWheel = 0x020A,
    kMsgDeviceChange = 0x0219,
    kMsgMouseLeave = 0x02A3,
};

// Parameter values the window procedure looks at.
constexpr uint64_t kSizeRestored = 0, kSizeMinimized = 1;
constexpr uint64_t kSysCommandScreenSave = 0xF140, kSysCommandMonitorPower = 0xF170;
constexpr uint64_t kDeviceNodesChanged = 0x0007;
constexpr int32_t kKeyLeftWindows = 0x5B, kKeyRightWindows = 0x5C;
constexpr int64_t kMenuCharClose = 0x10000;
constexpr int32_t kWheelDelta = 120;

struct igMessage
{
    uint32_t m_message = 0;
    uint64_t m_wParam = 0;
    int64_t m_lParam = 0;
};

// Packs two signed 16-bit coordinates the way position messages carry them.
inline int64_t igMakePointParam(int32_t x, int32_t y)
{
    return int64_t((uint32_t(uint16_t(int16_t(x)))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}
inline int32_t igPointParamX(int64_t lParam)
{
    return int16_t(uint16_t(uint64_t(lParam) & 0xFFFF));
}
inline int32_t igPointParamY(int64_t lParam)
{
    return int16_t(uint16_t((uint64_t(lParam) >> 16) & 0xFFFF));
}

// ---------------------------------------------------------------------------------
// System windows

enum igWindowStyle : uint32_t
{
    kStylePopup = 1,  // no frame (full screen)
    kStyleFramed = 2, // caption, system menu and minimize box
};

enum igShowState : int32_t
{
    kShowHidden = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
};

using igWindowHandle = uint64_t; // 0 = none

// The native windows behind engine windows. The null backend keeps each window's
// size, place and message queue in memory; a screen backend sits beside it.
class igWindowBackend
{
  public:
    virtual ~igWindowBackend() = default;
    virtual const char* getName() const = 0;
    virtual bool registerClass(const char* className) = 0;
    virtual void unregisterClass(const char* className) = 0;
    virtual bool isClassRegistered(const char* className) const = 0;
    // Creates a window of the given outer rectangle; 0 on failure.
    virtual igWindowHandle createWindow(const char* className, const char* title, int32_t x, int32_t y,
                                        int32_t width, int32_t height, uint32_t style) = 0;
    virtual void destroyWindow(igWindowHandle window) = 0;
    virtual bool isWindow(igWindowHandle window) const = 0;
    virtual bool hasDeviceContext(igWindowHandle window) const = 0;
    // Takes the next waiting message of the window; false when none waits.
    virtual bool takeMessage(igWindowHandle window, igMessage& out) = 0;
    virtual bool postMessage(igWindowHandle window, const igMessage& message) = 0;
    virtual void moveWindow(igWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void showWindow(igWindowHandle window, igShowState state) = 0;
    virtual igShowState getShowState(igWindowHandle window) const = 0;
    virtual void setTitle(igWindowHandle window, const char* title) = 0;
    // The outer rectangle in screen coordinates and the client rectangle (0, 0, w, h).
    virtual bool getWindowRect(igWindowHandle window, os::SRect& rect) const = 0;
    virtual bool getClientRect(igWindowHandle window, os::SRect& rect) const = 0;
    // Screen position of the client area's top-left corner.
    virtual bool getClientOrigin(igWindowHandle window, int32_t& x, int32_t& y) const = 0;
    // Grows a client rectangle to the outer rectangle of the style.
    virtual void adjustRect(os::SRect& rect, uint32_t style) const = 0;
    // Full screen on the desktop's mode, or back to a window; false when refused.
    virtual bool setFullScreen(igWindowHandle window, bool on) = 0;
    virtual bool isFullScreen(igWindowHandle window) const = 0;
    // The system window flags of a screen backend (0 for the null one), for the reports.
    virtual uint32_t getSystemFlags(igWindowHandle) const { return 0; }
    // Waits for the display's refresh at each present (the current drawing context's).
    virtual void setSwapInterval(int32_t) {}
    // Input a script plays into a screen backend's window as the windowing system's own
    // events, so that it reaches the game as a player's keys and mouse do: a key by its
    // virtual key; a mouse move to window pixels (x, y), a button (0 left, 1 middle,
    // 2 right) pressed or let go, or wheel steps. False when the backend has no such queue
    // (the null one), and the caller feeds the input devices itself.
    virtual bool pushKey(int32_t /*virtualKey*/, bool /*down*/) { return false; }
    virtual bool pushMouseMove(int32_t /*x*/, int32_t /*y*/) { return false; }
    virtual bool pushMouseButton(int32_t /*button*/, bool /*down*/) { return false; }
    virtual bool pushMouseWheel(int32_t /*steps*/) { return false; }
};

// The backend in use: the setting "backend" of the engine settings' section "Display"
// ("null", the default). An unknown name is reported and the null backend used.
igWindowBackend* igGetWindowBackend();
igWindowBackend* igGetNullWindowBackend();
// Chooses a backend by name ("null", "sdl"); false (and no change) for an unknown one. A
// screen backend that cannot start (no display) is reported once and the null one used.
bool igSelectWindowBackend(const char* name);
// The SDL2 screen backend, started on first use; null (with the reason) when the build has
// no SDL2 or there is no display. Its windows can carry an OpenGL 3.3 core context.
igWindowBackend* igStartSdlWindowBackend(const char*& reason);
// The SDL window behind a window of the SDL backend (an SDL_Window*); null for others.
void* igGetSdlNativeWindow(igWindowHandle window);
// The system cursor the SDL backend shows (0 before any), and the SDL cursor (an
// SDL_Cursor*) made for a cursor handle; null when none was made.
os::CursorHandle igGetSdlShownCursor();
void* igGetSdlCursor(os::CursorHandle cursor);

// Posts a message to a window of the backend in use; with no window (no screen) the
// message is recorded instead: the first 16 since the last clear are kept in order.
bool igPostWindowMessage(igWindowHandle window, const igMessage& message);
uint32_t igGetUnownedMessageCount();
const igMessage* igGetUnownedMessage(uint32_t index);
void igClearUnownedMessages();

// The engine settings registry, filled from "engine.ini" (sections "Viewer", "Display").
Core::igRegistry& igGetEngineSettings();
// Loads "<folder>/engine.ini" ("" = working folder); false when there is no such file.
bool igLoadEngineSettings(const char* folder);

// ---------------------------------------------------------------------------------
// Visual context

struct igDisplayMode
{
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_refreshNumerator = 0;
    int32_t m_refreshDenominator = 1;
};

struct igVisualContextCreateInfo
{
    int32_t m_refreshNumerator = 60;
    int32_t m_refreshDenominator = 1;
    bool m_verticalSync = true;
    bool m_interlaced = false;
    bool m_fullScreen = false;
    char m_locale[86] = {};
};

// A render-target creation record. A bit count or format of -1 means "default".
struct igRenderTargetDesc
{
    int32_t m_kind = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_colorFormat = -1;
    int32_t m_depthFormat = -1;
    int32_t m_colorBits = -1;
    int32_t m_alphaBits = -1;
    int32_t m_depthBits = -1;
    int32_t m_stencilBits = -1;
    int32_t m_flags = 0;
};

enum igClearFlags : uint32_t
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
};

enum igDrawCallKind : uint32_t
{
    kDrawSetRenderTarget,
    kDrawSetViewport,
    kDrawClear,
    kDrawBeginScene,
    kDrawEndScene,
    // A triangle list, strip or fan draw: target, primitive, first vertex, vertex count.
    kDrawPrimitive,
};

// Primitive kinds of drawPrimitive.
enum IG_GFX_DRAW : int32_t
{
    IG_GFX_DRAW_TRIANGLES = 3, // whole triangles, three vertices each
    IG_GFX_DRAW_TRIANGLE_STRIP = 4,
    IG_GFX_DRAW_TRIANGLE_FAN = 5,
};

enum IG_GFX_TEXTURE_FILTER : int32_t
{
    IG_GFX_TEXTURE_FILTER_NEAREST = 0,
    IG_GFX_TEXTURE_FILTER_LINEAR = 1,
};

enum IG_GFX_TEXTURE_WRAP : int32_t
{
    IG_GFX_TEXTURE_WRAP_CLAMP = 0,
    IG_GFX_TEXTURE_WRAP_REPEAT = 1,
};

enum IG_GFX_BLENDING_FUNCTION : int32_t
{
    IG_GFX_BLENDING_FUNCTION_ZERO = 0,
    IG_GFX_BLENDING_FUNCTION_ONE = 1,
    IG_GFX_BLENDING_FUNCTION_SRC_COLOR = 2,
    IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_COLOR = 3,
    IG_GFX_BLENDING_FUNCTION_SRC_ALPHA = 4,
    IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA = 5,
    IG_GFX_BLENDING_FUNCTION_DST_ALPHA = 6,
    IG_GFX_BLENDING_FUNCTION_ONE_MINUS_DST_ALPHA = 7,
};

// Switches of the drawing state that the context keeps as on or off.
enum igRenderSwitch : int32_t
{
    kSwitchAlphaTest,
    kSwitchDepthTest,
    kSwitchDepthWrite,
    kSwitchBlend,
    kSwitchSeparateAlphaBlend,
    kSwitchFaceCull,
    kSwitchCount,
};

// Colour-mask bits.
enum igColorMask : uint32_t
{
    kColorMaskRed = 1,
    kColorMaskGreen = 2,
    kColorMaskBlue = 4,
    kColorMaskAlpha = 8,
    kColorMaskRgb = 7,
    kColorMaskAll = 15,
};

// A vertex array on the device: positions with up to one set of 2D texture coordinates.
class igVertexArray : public Core::igObject
{
  public:
    static constexpr int32_t kMaxVertices = 64;
    static constexpr uint32_t kFormatPosition = 1, kFormatTexCoord0 = 2;
    uint32_t getFormat() const { return m_format; }
    int32_t getVertexCount() const { return m_count; }
    const float* getPosition(int32_t i) const { return i >= 0 && i < m_count ? m_positions[i] : nullptr; }
    const float* getTexCoord(int32_t i) const { return i >= 0 && i < m_count ? m_texCoords[i] : nullptr; }

  private:
    friend class igVertexArray2Helper;
    uint32_t m_format = 0;
    int32_t m_count = 0;
    float m_positions[kMaxVertices][3] = {};
    float m_texCoords[kMaxVertices][2] = {};
};

// Builds a vertex array: the format and count first, then the vertices, then finish.
class igVertexArray2Helper
{
  public:
    // False for a count outside 1 .. kMaxVertices.
    bool begin(uint32_t format, int32_t count, Core::igMemoryPool* pool = nullptr);
    void setPosition(int32_t i, float x, float y, float z);
    void setTexCoord(int32_t i, float u, float v);
    // The finished array (null when begin failed); the helper lets go of it.
    igSmartPointer<igVertexArray> finish();

  private:
    igSmartPointer<igVertexArray> m_array;
};

// One draw of a frame as the null context saw it, with the state it was drawn under.
struct igDrawRecord
{
    static constexpr int32_t kUnits = 8;
    static constexpr int32_t kNameSize = 40;
    int32_t m_target = -1;
    // The engine's viewport (y from the bottom edge) and its top edge on the device.
    int32_t m_viewport[4] = {};
    int32_t m_deviceViewportTop = 0;
    char m_vertexShader[kNameSize] = {};
    char m_pixelShader[kNameSize] = {};
    // The texture bound at each enabled unit, -1 for a unit that is off.
    int32_t m_textures[kUnits] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_filters[kUnits] = {};
    int32_t m_wraps[kUnits] = {};
    bool m_blend = false;
    int32_t m_blendSource = 0, m_blendDest = 0;
    bool m_separateAlpha = false;
    int32_t m_alphaSource = 0, m_alphaDest = 0;
    uint32_t m_colorMask = kColorMaskAll;
    bool m_alphaTest = false, m_depthTest = false, m_depthWrite = false;
    int32_t m_primitive = 0, m_first = 0, m_count = 0;
    // The constants "texture0.texelsize" (x, y), "lighting.bloom" and
    // "color.alphamodulate" (x) held at the draw.
    float m_texelSize[2] = {};
    float m_bloom = 0.0f;
    float m_alphaModulate = 0.0f;
    // The particles a particle draw shows (0 for any other draw).
    int32_t m_particles = 0;
    // The model matrix (local to world, translation in the last row) held at the draw.
    float m_model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// One recorded call of a frame: its kind and up to four values.
struct igDrawCall
{
    igDrawCallKind m_kind = kDrawClear;
    int32_t m_values[4] = {};
    uint32_t m_frame = 0;
};

// The drawing device and swap chain of a window. This class is the null backend:
// targets are sizes without pixels, every call is recorded and frames are counted.
class igVisualContext : public Core::igObject
{
  public:
    static constexpr int32_t kMaxTargets = 32;
    static constexpr int32_t kMaxModes = 64;
    static constexpr int32_t kMaxDrawCalls = 256;

    // Fills the mode list from the setting "modes" of the engine settings' section
    // "Display" ("1280x720@60, 1920x1080@60000/1001"), else the default list.
    igVisualContext();

    virtual bool create(const igVisualContextCreateInfo& info);
    bool isCreated() const { return m_created; }
    // Advances, process-wide, at every successful create (0 before the first): handles
    // taken from one device are no good on the next.
    uint32_t getCreationSerial() const { return m_creationSerial; }
    const igVisualContextCreateInfo& getCreateInfo() const { return m_info; }

    // Binds the context to a window's device context; false (failed state) without one.
    virtual bool attachWindow(igWindowHandle window);
    bool isFailed() const { return m_failed; }
    igWindowHandle getWindow() const { return m_window; }

    int32_t getModeCount() const { return m_modeCount; }
    const igDisplayMode* getModes() const { return m_modes; }
    // The mode in use: the render destination's size and the creation refresh rate.
    void getCurrentMode(igDisplayMode& mode) const;
    // Parses a mode list text; the number of modes read (0 when the text has an error).
    static int32_t parseModes(const char* text, igDisplayMode* modes, int32_t capacity);

    // Render targets. Ids are -1 when creation failed.
    virtual int32_t createRenderTarget(const igRenderTargetDesc& desc);
    virtual int32_t createDepthTarget(int32_t width, int32_t height, int32_t format);
    bool getTargetSize(int32_t id, int32_t& width, int32_t& height) const;
    bool getTargetDesc(int32_t id, igRenderTargetDesc& desc) const;
    void resizeTarget(int32_t id, int32_t width, int32_t height);
    // False (nothing changes) for a target a test made refuse.
    virtual bool setRenderTarget(int32_t id, int32_t depthId);
    // Failure injection: after `allowed` more binds of the target, binding it is refused
    // until cleared (an id of -1 clears).
    void refuseRenderTarget(int32_t id, int32_t allowed = 0)
    {
        m_refusedTarget = id;
        m_refusedAfter = allowed;
    }
    // The texture id of a render target, -1 for the render destination, a depth target or
    // an unknown id. Texture ids of targets are kTargetTextureBase + the target's id.
    static constexpr int32_t kTargetTextureBase = 1000;
    int32_t getRenderTargetTexture(int32_t id) const;
    // Copies the current target into a texture; false without a current target.
    virtual bool copyRenderTargetToTexture(int32_t texture);
    // Makes a texture of the size (format ignored by the null context); its id.
    virtual int32_t createTexture(int32_t width, int32_t height, int32_t format);

    // Shader constants by name: a handle made on first use (-1 when the table is full or
    // the name empty); find gives -1 for a name never made.
    static constexpr int32_t kMaxShaderConstants = 64;
    int32_t getShaderConstantHandle(const char* name);
    int32_t findShaderConstantHandle(const char* name) const;
    void setShaderConstantVector(int32_t handle, const float value[4]);
    bool getShaderConstantVector(int32_t handle, float value[4]) const;
    void setShaderConstantBool(int32_t handle, bool value);
    bool getShaderConstantBool(int32_t handle) const;
    int32_t getShaderConstantCount() const { return m_constantCount; }
    // A number no other context of the process shares, so that a handle kept for one
    // context is never taken for another made later at the same address.
    uint32_t getInstanceSerial() const { return m_instanceSerial; }
    // The name of a handle's constant; null for an unknown handle.
    const char* getShaderConstantName(int32_t handle) const
    {
        return handle >= 0 && handle < m_constantCount ? m_constants[handle].m_name : nullptr;
    }
    void setShaderConstantMatrix(int32_t handle, const float value[16]);
    // All sixteen values a constant holds (a vector's in the first four).
    bool getShaderConstantMatrix(int32_t handle, float value[16]) const;

    // The projection and view matrices the next draws use (16 floats, row-major, row
    // vectors); identity until set.
    void setProjectionMatrix(const float value[16]);
    const float* getProjectionMatrix() const { return m_projection; }
    void setViewMatrix(const float value[16]);
    const float* getViewMatrix() const { return m_viewMatrix; }
    // The model matrix of what is drawn next (local to world); the identity until set.
    void setModelMatrix(const float value[16]);
    const float* getModelMatrix() const { return m_modelMatrix; }

    // Texture units.
    void setTextureEnabled(int32_t unit, bool on);
    bool isTextureEnabled(int32_t unit) const;
    void bindTexture(int32_t unit, int32_t texture);
    int32_t getBoundTexture(int32_t unit) const;
    void setTextureFilter(int32_t unit, int32_t minFilter, int32_t magFilter);
    void setTextureWrap(int32_t unit, int32_t wrapS, int32_t wrapT);
    // A unit's filters (minification, magnification) and wraps (s, t); false outside the units.
    bool getTextureSampling(int32_t unit, int32_t filters[2], int32_t wraps[2]) const;

    // Switches, blending and the colour mask.
    void setSwitch(igRenderSwitch which, bool on);
    bool getSwitch(igRenderSwitch which) const;
    void setBlendFunction(int32_t source, int32_t dest);
    void getBlendFunction(int32_t& source, int32_t& dest) const;
    void setAlphaBlendFunction(int32_t source, int32_t dest);
    void getAlphaBlendFunction(int32_t& source, int32_t& dest) const;
    void setColorMask(uint32_t mask) { m_colorMask = mask & kColorMaskAll; }
    uint32_t getColorMask() const { return m_colorMask; }

    // Shader programs by name (the bind attributes apply them); null or empty unbinds.
    virtual void setVertexShader(const char* program);
    virtual void setPixelShader(const char* program);
    const char* getVertexShader() const { return m_vertexShader; }
    const char* getPixelShader() const { return m_pixelShader; }
    // How many times a shader program was bound.
    uint32_t getShaderBindCount() const { return m_shaderBinds; }

    // Vertex arrays and draws: a draw outside the bound array's vertices is refused.
    void setVertexArray(int32_t slot, igVertexArray* array);
    igVertexArray* getVertexArray() const { return m_vertexArray.get(); }
    virtual bool drawPrimitive(int32_t primitive, int32_t first, int32_t count);
    // A draw of count vertices from first of a vertex store the caller holds (procedural
    // geometry, written each frame); refused without vertices or for an empty range. The
    // layout is the builders' plain vertex (position, colour, uv: 24 bytes) or its lit one
    // (with normal, tangent and binormal after them: 60 bytes).
    static constexpr int32_t kUserLayoutPlain = 0, kUserLayoutLit = 1;
    virtual bool drawUserPrimitive(int32_t primitive, const void* vertices, int32_t first, int32_t count,
                                   int32_t layout = kUserLayoutPlain);
    // A particle array's sprites: one strip of count plain vertices (four a particle, the
    // particles joined by repeated vertices), drawn as a user primitive whose record keeps
    // the particle count. Refused for no particles.
    bool drawParticles(const void* vertices, int32_t count, int32_t particles);
    // Asks the device to drop its copies of textures and buffers; counted.
    virtual void releaseDeviceCopies() { ++m_deviceReleases; }
    // The drawing backend behind the context: "null" here, "sdl" for a live OpenGL one.
    virtual const char* getBackendName() const { return "null"; }
    // Copies the last presented frame as rows of RGBA bytes, top row first, into out (of
    // capacity bytes); false when the backend keeps no pixels or out is too small.
    virtual bool readBackPresentation(uint8_t* out, int32_t capacity, int32_t& width, int32_t& height);
    uint32_t getDeviceReleaseCount() const { return m_deviceReleases; }

    // The draws of the frame in progress and of the last frame ended (at most
    // kMaxFrameDraws each are kept; the counts go on).
    static constexpr int32_t kMaxFrameDraws = 256;
    int32_t getLastFrameDrawCount() const { return m_lastFrameDraws; }
    const igDrawRecord* getLastFrameDraw(int32_t index) const;
    int32_t getFrameDrawCount() const { return m_frameDraws; }
    const igDrawRecord* getFrameDraw(int32_t index) const;
    int32_t getRenderTarget() const { return m_boundTarget; }
    int32_t getDepthTarget() const { return m_boundDepth; }
    // The render destination is the window's back buffer.
    int32_t createRenderDestination(int32_t width, int32_t height, bool fullScreen, int32_t refresh);
    int32_t getRenderDestination() const { return m_destination; }
    // Makes an existing target the render destination (false for an unknown id).
    bool setRenderDestination(int32_t id);
    void invalidateRenderDestination() { m_destination = -1; }

    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ);
    // The viewport as set: the engine's, whose y counts from the bottom edge of the target.
    void getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // The device's top edge of a viewport of the engine's in a target of the height:
    // height - y - viewport height.
    static int32_t deviceTop(int32_t targetHeight, int32_t y, int32_t height) { return targetHeight - y - height; }
    // The viewport as the device takes it: its top edge in the bound target (the render
    // destination when none is bound); false, top 0, when that target has no size.
    bool getDeviceViewport(int32_t& x, int32_t& top, int32_t& width, int32_t& height) const;
    virtual void clear(uint32_t flags);
    void setClearColor(uint32_t color) { m_clearColor = color; }
    uint32_t getClearColor() const { return m_clearColor; }
    virtual bool beginScene();
    // Ends the scene and presents the frame.
    virtual void endScene();
    bool isInScene() const { return m_inScene; }
    int32_t getDepthStencilBits() const { return m_stencilBits; }

    // Engine switches whose effect the backend defines; the null one stores them.
    void setState(int32_t which, int32_t value);
    int32_t getState(int32_t which) const;
    void setMaxTextureAnisotropy(int32_t value) { m_maxAnisotropy = value; }
    int32_t getMaxTextureAnisotropy() const { return m_maxAnisotropy; }
    // Video format code: low three bits the standard, bit 3 wide screen.
    uint32_t getVideoFormat() const { return m_videoFormat; }
    void setVideoFormat(uint32_t code) { m_videoFormat = code; }

    // Full-screen ownership of the display mode and the swap chain's state.
    virtual void releaseDisplayMode() { m_ownsDisplayMode = false; }
    virtual void acquireDisplayMode() { m_ownsDisplayMode = true; }
    bool ownsDisplayMode() const { return m_ownsDisplayMode; }
    virtual bool getSwapChainFullScreen() const { return m_swapChainFullScreen; }
    // False when the swap chain refuses; tests make it refuse a number of times.
    virtual bool setSwapChainFullScreen(bool on);
    void failSwapChainSwitches(int32_t count) { m_swapChainFailures = count; }
    int32_t getSwapChainSwitchAttempts() const { return m_swapChainAttempts; }

    // Record of the frames and their calls (the newest kMaxDrawCalls).
    uint32_t getFrameCount() const { return m_frames; }
    uint32_t getDrawCallCount() const { return m_drawCallCount; }
    const igDrawCall* getDrawCall(uint32_t index) const; // 0 = oldest kept
    void clearRecord();

    // Failure injection for the next creation or scene (tests).
    void failNextCreate() { m_failCreate = true; }
    void failNextBeginScene() { m_failBegin = true; }

  private:
    struct STarget
    {
        igRenderTargetDesc m_desc;
        bool m_depth = false;
        bool m_texture = false;
    };
    struct SConstant
    {
        char m_name[48];
        float m_value[16];
    };
    struct SUnit
    {
        bool m_enabled = false;
        int32_t m_texture = -1;
        int32_t m_minFilter = 0, m_magFilter = 0;
        int32_t m_wrapS = 1, m_wrapT = 1;
    };
    void record(igDrawCallKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
    // Records a draw whose range was checked, with the state it is drawn under.
    bool recordDraw(int32_t primitive, int32_t first, int32_t count);

    igVisualContextCreateInfo m_info;
    bool m_created = false;
    bool m_failed = false;
    igWindowHandle m_window = 0;
    igDisplayMode m_modes[kMaxModes];
    int32_t m_modeCount = 0;
    STarget m_targets[kMaxTargets];
    int32_t m_targetCount = 0;
    int32_t m_boundTarget = -1;
    int32_t m_boundDepth = -1;
    int32_t m_destination = -1;
    int32_t m_viewport[4] = {};
    uint32_t m_clearColor = 0;
    bool m_inScene = false;
    int32_t m_stencilBits = 8;
    int32_t m_states[16] = {};
    int32_t m_maxAnisotropy = 1;
    uint32_t m_videoFormat = 2 | 8; // hd, wide
    bool m_ownsDisplayMode = true;
    bool m_swapChainFullScreen = false;
    int32_t m_swapChainFailures = 0;
    int32_t m_swapChainAttempts = 0;
    uint32_t m_frames = 0;
    igDrawCall m_calls[kMaxDrawCalls];
    uint32_t m_drawCallCount = 0;
    bool m_failCreate = false;
    bool m_failBegin = false;
    uint32_t m_creationSerial = 0;
    int32_t m_refusedTarget = -1;
    int32_t m_refusedAfter = 0;
    SConstant m_constants[kMaxShaderConstants];
    int32_t m_constantCount = 0;
    // The constants' handles by the hash of their names (open addressing, -1 empty), so
    // that the lookups every draw makes take one comparison rather than a walk of the table.
    static constexpr int32_t kConstantSlots = 2 * kMaxShaderConstants;
    int8_t m_constantSlots[kConstantSlots];
    uint32_t m_instanceSerial = 0;
    int32_t m_recordHandles[3] = {-1, -1, -1};
    int32_t constantSlot(const char* name) const;
    float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SUnit m_units[igDrawRecord::kUnits];
    // The device starts with depth testing and depth writes on.
    bool m_switches[kSwitchCount] = {false, true, true, false, false, false};
    float m_modelMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_blend[4] = {IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO,
                          IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO};
    uint32_t m_colorMask = kColorMaskAll;
    char m_vertexShader[igDrawRecord::kNameSize] = {};
    char m_pixelShader[igDrawRecord::kNameSize] = {};
    igSmartPointer<igVertexArray> m_vertexArray;
    uint32_t m_deviceReleases = 0;
    uint32_t m_shaderBinds = 0;
    igDrawRecord m_draws[2][kMaxFrameDraws];
    int32_t m_frameDraws = 0;
    // The particle count the next recorded draw takes (drawParticles).
    int32_t m_pendingParticles = 0;
    int32_t m_lastFrameDraws = 0;
    int32_t m_current = 0;
};

// A visual context of the selected backend, created in the pool (default when null): the
// OpenGL one when the window backend is "sdl", else the null one.
igVisualContext* igCreateVisualContext(Core::igMemoryPool* pool);
// The drawing backend of the contexts made last: "sdl" while an OpenGL context draws,
// "null" otherwise (no screen, or the OpenGL layer fell back).
const char* igGetVideoBackendName();

// ---------------------------------------------------------------------------------
// The scene-call record

// Beside the draws, the null backend keeps what the scene was told between them: motions
// and rigid animations set running, rigid animations held at a time, model colours,
// segments shown or hidden and interface light slots written. Each call carries the frame
// it was made in (the frames any visual context had ended before it, process-wide). The
// newest kSceneCallsKept calls of each kind are kept; the totals go on.
enum igSceneCallKind : int32_t
{
    kSceneAnimPlay,
    kSceneAnimPhase,
    kSceneColor,
    kSceneSegment,
    kSceneLightSlot,
    kSceneCallKinds,
};

struct igSceneCall
{
    static constexpr int32_t kNameSize = 48;
    static constexpr int32_t kValues = 12;
    // Play: 0 an actor's motion, 1 a rigid animation. Segment: 1 hidden, 0 shown. Light
    // slot: 0 omni, 1 directional. Phase: 1 when the hold is a stop (at an end of time).
    static constexpr int32_t kPlayMotion = 0, kPlayRigid = 1;
    static constexpr int32_t kLightOmni = 0, kLightDirectional = 1;
    igSceneCallKind m_kind = kSceneAnimPlay;
    int32_t m_type = 0;
    uint32_t m_frame = 0;
    // The segment's number (-1 for a named one), the light slot; -1 otherwise.
    int32_t m_index = -1;
    // Who was told: the actor's skeleton, the animated scene, the model's scene ("" when
    // unnamed).
    char m_owner[kNameSize] = {};
    // What: the motion's name, the segment's name ("*" for every segment).
    char m_detail[kNameSize] = {};
    // Motion play: start offset and blend time in seconds, combine mode. Rigid play: rate
    // and the local time in seconds at clock 0. Phase: the time held, in seconds. Colour:
    // red, green, blue, alpha. Light slot: the ten omni or twelve directional values.
    float m_values[kValues] = {};
};

constexpr int32_t kSceneCallsKept = 32;
// Records the call (its kind as given, its frame stamped); safe from any thread.
void igRecordSceneCall(const igSceneCall& call);
// Calls of the kind recorded since the last clear, and those kept (at most
// kSceneCallsKept); a kept call copied out (index 0 the oldest kept), false outside them.
uint32_t igGetSceneCallTotal(igSceneCallKind kind);
int32_t igGetSceneCallCount(igSceneCallKind kind);
bool igGetSceneCall(igSceneCallKind kind, int32_t index, igSceneCall& out);
// Frames ended so far: a call of the frame in progress carries this number, one of the last
// frame ended this number - 1.
uint32_t igGetSceneCallFrame();
void igClearSceneCalls();
// A visual context ended a frame.
void igEndSceneCallFrame();
// Copies a name into a record's field, cut to fit (null gives "").
void igCopySceneCallName(char (&field)[igSceneCall::kNameSize], const char* name);

// ---------------------------------------------------------------------------------
// Windows and their events

class igWindow;

// Receives what a window reports while its messages are pumped.
class igEventReceiver
{
  public:
    virtual ~igEventReceiver() = default;
    virtual void onCloseRequest(igWindow* window) = 0;
    virtual void onMove(igWindow* window, int32_t x, int32_t y) = 0;
    virtual void onFullScreenSwitch(igWindow* window, int32_t width, int32_t height) = 0;
};

class igEventProducer
{
  public:
    virtual ~igEventProducer() = default;
};

// An engine window: what the display and the interface manager call.
class igWindow : public igEventProducer, public Core::igObject
{
  public:
    // Pumps the waiting messages; the time spent, in seconds.
    virtual double processMessages(igEventReceiver* receiver) = 0;
    virtual bool open(const char* title, int32_t width, int32_t height) = 0;
    virtual void close() = 0;
    virtual void setPosition(int32_t x, int32_t y, bool quiet) = 0;
    virtual void getPosition(int32_t& x, int32_t& y) const = 0;
    virtual void setSize(int32_t width, int32_t height) = 0;
    virtual void getSize(int32_t& width, int32_t& height) const = 0;
    virtual void getDesktopSize(int32_t& width, int32_t& height) const = 0;
    virtual bool setFullScreen(bool on, int32_t width, int32_t height, int32_t bitDepth) = 0;
    virtual bool isFullScreen() const = 0;
    virtual igVisualContext* getVisualContext() const = 0;
    virtual void setVisualContext(igVisualContext* context) = 0;
    virtual void setCursorClipped(bool on) = 0;
    // The system window exists.
    virtual bool hasSystemWindow() const = 0;
};

// ---------------------------------------------------------------------------------
// Window interface manager

// Runs the message pump of the windows it manages and answers their close requests
// by closing them.
class igDefaultInterfaceManager : public Core::igObject, public igEventReceiver
{
  public:
    static constexpr int32_t kMaxWindows = 4;
    ~igDefaultInterfaceManager() override;

    bool addWindow(igWindow* window);
    void removeAllWindows();
    igWindow* getWindow(int32_t index) const;
    // Pumps every window; returns the seconds spent.
    double processMessages();
    double getLastPumpTime() const { return m_lastPumpTime; }
    int32_t getMoveCount() const { return m_moves; }
    int32_t getFullScreenSwitchCount() const { return m_switches; }

    void onCloseRequest(igWindow* window) override;
    void onMove(igWindow* window, int32_t x, int32_t y) override;
    void onFullScreenSwitch(igWindow* window, int32_t width, int32_t height) override;

  private:
    igWindow* m_windows[kMaxWindows] = {};
    int32_t m_count = 0;
    double m_lastPumpTime = 0.0;
    int32_t m_moves = 0;
    int32_t m_switches = 0;
};

// ---------------------------------------------------------------------------------
// Input devices

// The engine side of an input device: its id, its kind and the signal values of the
// last update. Backends (the null one, a real one later) fill the signals.
class igBaseInputDevice : public Core::igObject
{
  public:
    static constexpr int32_t kMaxSignals = 32;
    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    int32_t getSignalCount() const { return m_signalCount; }
    // 0 for a signal the device does not have.
    virtual float getSignal(int32_t signal) const;
    // Takes the values of one update (at most kMaxSignals).
    void setCurrentSignals(const float* values, int32_t count);
    // Sets one signal, growing the signal count to cover it; false outside 0..31.
    bool setSignal(int32_t signal, float value);
    // Per-frame poll of the device; the base keeps its values.
    virtual void update() {}
    // A number that changes whenever a signal may have changed, never 0 and never the
    // same for two devices, so that what was computed from the signals at one stamp
    // holds while the stamp stays.
    uint64_t getSignalStamp() const { return m_signalStamp; }

  protected:
    // A subclass whose getSignal reads its own state calls this when that state changes.
    void touchSignals() { m_signalStamp = nextSignalStamp(); }

  private:
    static uint64_t nextSignalStamp();

    int32_t m_id = 0;
    int32_t m_signalCount = 0;
    float m_signals[kMaxSignals] = {};
    uint64_t m_signalStamp = nextSignalStamp();
};

// The engine's mouse: cursor position signals and named cursors. The base versions
// keep the position and the cursor name and refuse every cursor.
class igMouseInputDevice : public igBaseInputDevice
{
  public:
    static constexpr int32_t kSignalX = 8, kSignalY = 9;
    static constexpr int32_t kMaxCursorName = 32;
    // 0 when done, 1 when refused.
    virtual int32_t setSignalValue(int32_t signal, float value);
    virtual void setCursor(const char* name);
    virtual bool loadCursor(const char* name, const char* file, bool replace);
    // The current cursor name; null when none.
    const char* getCursorName() const { return m_cursorName[0] ? m_cursorName : nullptr; }
    virtual bool isInClientArea() const { return false; }

  protected:
    char m_cursorName[kMaxCursorName] = {};
    float m_position[2] = {};
};

// The engine's keyboard: 256 key signals, 1.0 while the key is down. Window key
// messages arrive by virtual key and are turned into the engine's key codes (letters,
// digits and the space keep their character; arrows, function keys, the keypad and the
// modifiers move above 127).
class igKeyboardInputDevice : public igBaseInputDevice
{
  public:
    static constexpr int32_t kKeyCount = 256;
    // True when the device took the message.
    virtual bool handleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    bool isKeyDown(int32_t virtualKey) const;
    // The key code of a window virtual key (-1 outside 0..255).
    static int32_t keyCodeOf(int32_t virtualKey);
    // Sets a key by its engine key code (a backend or a script); false outside 0..255.
    bool setKey(int32_t keyCode, bool down);
    void releaseAllKeys();
    // 1.0 while the key of that code is down, and for the update after a tap that went
    // down and up between two updates (so that no frame misses it); 0 outside 0..255.
    float getSignal(int32_t keyCode) const override;
    // A frame's input update: the taps since the last one count as down until the next.
    void update() override;

  private:
    uint8_t m_keys[kKeyCount] = {};
    uint8_t m_downSinceUpdate[kKeyCount] = {};
    uint8_t m_tapped[kKeyCount] = {};
    uint8_t m_tapShown[kKeyCount] = {};
};

} // namespace Display
} // namespace Gap
