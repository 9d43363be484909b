// The null visual context: render targets as recorded sizes, the mode list from the
// engine settings, the viewport, clears and scenes recorded per frame.
#include "gap/Window.h"

#include <cstdlib>
#include <atomic>
#include <cstring>
#include <iterator>

namespace Gap
{
namespace Display
{
namespace
{
// Used by the constructor when the settings give no usable mode list. Rates are fractions, so
// 60000 over 1001 stands for about 59.94 Hz, which a whole number could not hold.
constexpr igDisplayMode kDefaultModes[] = {
    {1280, 720, 60, 1},
    {1920, 1080, 60000, 1001},
    {1920, 1080, 60, 1},
};
constexpr int32_t kMaxDimension = 16384;
// Bounds both parts of a rate. With at most three decimals the largest numerator parseModes can
// build is 1000000 * 1000 + 999, which still fits in an int32_t.
constexpr int32_t kMaxRateValue = 1000000;

// Moves text past the number only on success, so the caller can go straight on to the separator
// that follows. Fails when strtol finds no digits or the value lies outside low to high, both ends
// included; out is then left untouched. strtol skips leading white space, so a blank before a
// number is accepted.
bool ParseNumber(const char*& text, int32_t low, int32_t high, int32_t& out)
{
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || value < low || value > high) return false;
    out = int32_t(value);
    text = end;
    return true;
}
} // namespace

igVisualContext::igVisualContext()
{
    // Filling every byte with 0xFF makes each int8_t slot -1, the mark of an empty slot that
    // constantSlot stops its probing on. This has to happen before any constant name is looked up.
    memset(m_constantSlots, -1, sizeof(m_constantSlots));
    static std::atomic<uint32_t> s_instances{0};
    m_instanceSerial = ++s_instances;
    const char* text = nullptr;
    Core::igRegistry& settings = igGetEngineSettings();
    int section = settings.findSection("Display");
    if (section >= 0 && settings.getString(section, "modes", text))
        m_modeCount = parseModes(text, m_modes, kMaxModes);
    // Zero means either that no list was found or that parseModes refused it. The message is
    // printed only when a text was read, so a missing setting falls back silently.
    if (m_modeCount == 0)
    {
        if (text)
            Core::igReportPrintf("Display: the mode list setting is not valid, using the default list\n");
        m_modeCount = int32_t(sizeof(kDefaultModes) / sizeof(kDefaultModes[0]));
        static_assert(std::size(kDefaultModes) <= size_t(kMaxModes), "the default list fits the table");
        for (int32_t i = 0; i < m_modeCount; ++i)
            m_modes[i] = kDefaultModes[i];
    }
}

int32_t igVisualContext::parseModes(const char* text, igDisplayMode* modes, int32_t capacity)
{
    int32_t count = 0;
    while (text && *text)
    {
        while (*text == ' ' || *text == ',' || *text == '\t')
            ++text;
        if (!*text) break;
        igDisplayMode mode;
        // The order of the tests matters. Capacity is checked before anything is parsed, and each
        // ParseNumber leaves text on the separator that the next test consumes. If that separator
        // is the terminating zero, the comparison fails and the function returns before text is
        // read again.
        if (count >= capacity || !ParseNumber(text, 1, kMaxDimension, mode.m_width) || *text++ != 'x' ||
            !ParseNumber(text, 1, kMaxDimension, mode.m_height) || *text++ != '@' ||
            !ParseNumber(text, 1, kMaxRateValue, mode.m_refreshNumerator))
            return 0;
        if (*text == '/')
        {
            ++text;
            if (!ParseNumber(text, 1, kMaxRateValue, mode.m_refreshDenominator)) return 0;
        }
        else if (*text == '.')
        {
            // A decimal rate such as 59.94 becomes 59940 / 1000.
            ++text;
            int32_t scale = 1, fraction = 0;
            // Takes at most three decimals, with scale growing tenfold per digit. For 59.94 it
            // ends with fraction 94 and scale 100, which gives 5994 over 100.
            while (*text >= '0' && *text <= '9' && scale < 1000)
            {
                fraction = fraction * 10 + (*text++ - '0');
                scale *= 10;
            }
            // Scale still at 1 means no digit followed the point, as in "60."; a digit left over
            // means a fourth decimal, as in "59.9401". Both refuse the list.
            if (scale == 1 || (*text >= '0' && *text <= '9')) return 0;
            mode.m_refreshNumerator = mode.m_refreshNumerator * scale + fraction;
            mode.m_refreshDenominator = scale;
        }
        // An entry must end at a separator or at the end of the text, so trailing characters as in
        // "1280x720@60Hz" refuse the list.
        if (*text && *text != ',' && *text != ' ' && *text != '\t') return 0;
        modes[count++] = mode;
    }
    return count;
}

// m_failCreate makes exactly one call fail and then clears itself, leaving the stored info and the
// created state as they were. A successful call takes the next serial, starting at 1, from a
// counter shared by all contexts.
bool igVisualContext::create(const igVisualContextCreateInfo& info)
{
    if (m_failCreate)
    {
        m_failCreate = false;
        return false;
    }
    m_info = info;
    m_created = true;
    static uint32_t s_serial = 0;
    m_creationSerial = ++s_serial;
    m_swapChainFullScreen = info.m_fullScreen;
    return true;
}

// Depends on create having succeeded earlier; otherwise the context is marked failed even if the
// window has a device context. The window is stored in either case.
bool igVisualContext::attachWindow(igWindowHandle window)
{
    m_window = window;
    m_failed = !m_created || !igGetWindowBackend()->hasDeviceContext(window);
    return !m_failed;
}

// The size comes from the current render destination and the rate from the create info. Without a
// valid destination, getTargetSize reports -1 for both width and height.
void igVisualContext::getCurrentMode(igDisplayMode& mode) const
{
    mode = igDisplayMode{};
    getTargetSize(m_destination, mode.m_width, mode.m_height);
    mode.m_refreshNumerator = m_info.m_refreshNumerator;
    mode.m_refreshDenominator = m_info.m_refreshDenominator;
}

// The id is the index into m_targets, and ids are handed out in rising order. Textures, depth
// targets and destinations all use this one table, so each of them counts against kMaxTargets.
// Kind 1, which createRenderDestination uses, is the one kind marked as having no texture.
int32_t igVisualContext::createRenderTarget(const igRenderTargetDesc& desc)
{
    if (m_targetCount >= kMaxTargets || desc.m_width <= 0 || desc.m_height <= 0) return -1;
    m_targets[m_targetCount] = STarget{desc, false, desc.m_kind != 1};
    return m_targetCount++;
}

int32_t igVisualContext::createDepthTarget(int32_t width, int32_t height, int32_t format)
{
    igRenderTargetDesc desc;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_depthFormat = format;
    int32_t id = createRenderTarget(desc);
    if (id >= 0)
    {
        // createRenderTarget has just marked the entry as a textured colour target, so both flags
        // are corrected here. getRenderTargetTexture then returns -1 for a depth target.
        m_targets[id].m_depth = true;
        m_targets[id].m_texture = false;
    }
    return id;
}

bool igVisualContext::getTargetSize(int32_t id, int32_t& width, int32_t& height) const
{
    if (id < 0 || id >= m_targetCount)
    {
        width = height = -1;
        return false;
    }
    width = m_targets[id].m_desc.m_width;
    height = m_targets[id].m_desc.m_height;
    return true;
}

bool igVisualContext::getTargetDesc(int32_t id, igRenderTargetDesc& desc) const
{
    if (id < 0 || id >= m_targetCount) return false;
    desc = m_targets[id].m_desc;
    return true;
}

// Changes only the recorded size; the id, formats and flags stay. A bad id or a size that is not
// positive is ignored without notice.
void igVisualContext::resizeTarget(int32_t id, int32_t width, int32_t height)
{
    if (id >= 0 && id < m_targetCount && width > 0 && height > 0)
    {
        m_targets[id].m_desc.m_width = width;
        m_targets[id].m_desc.m_height = height;
    }
}

bool igVisualContext::setRenderTarget(int32_t id, int32_t depthId)
{
    // Lets a chosen target be refused after a number of successful binds. With m_refusedAfter at
    // 2, two binds of that id pass and the third is refused. The counter goes down only for the
    // matching id, because the id tests come first.
    if (id >= 0 && id == m_refusedTarget && m_refusedAfter-- <= 0)
    {
        // The test has just taken the counter below zero. Setting it back to 0 keeps later binds
        // of this id refused without counting down further. The earlier bindings stay in force and
        // nothing is recorded.
        m_refusedAfter = 0;
        return false;
    }
    // An id outside the table unbinds by storing -1, and the call still succeeds. With no target
    // bound, getDeviceViewport measures against the render destination instead.
    m_boundTarget = id >= 0 && id < m_targetCount ? id : -1;
    m_boundDepth = depthId >= 0 && depthId < m_targetCount ? depthId : -1;
    record(kDrawSetRenderTarget, m_boundTarget, m_boundDepth);
    return true;
}

// Registers a target of kind 1 and makes it the destination at once. The refresh value travels in
// m_flags. The full screen state changes only if the target could be created.
int32_t igVisualContext::createRenderDestination(int32_t width, int32_t height, bool fullScreen,
                                                 int32_t refresh)
{
    igRenderTargetDesc desc;
    desc.m_kind = 1;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_flags = refresh;
    m_destination = createRenderTarget(desc);
    if (m_destination >= 0) m_swapChainFullScreen = fullScreen;
    return m_destination;
}

bool igVisualContext::setRenderDestination(int32_t id)
{
    if (id < 0 || id >= m_targetCount) return false;
    m_destination = id;
    return true;
}

// The two unnamed float arguments are ignored; only the rectangle is stored and recorded.
void igVisualContext::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    record(kDrawSetViewport, x, y, width, height);
}

void igVisualContext::getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = m_viewport[0];
    y = m_viewport[1];
    width = m_viewport[2];
    height = m_viewport[3];
}

// Converts the stored viewport's y into a top edge through deviceTop, which needs the height of
// the surface drawn to: the bound target, or the destination if none is bound. If neither is valid
// it returns false with top at 0, while x, width and height are still filled in.
bool igVisualContext::getDeviceViewport(int32_t& x, int32_t& top, int32_t& width, int32_t& height) const
{
    x = m_viewport[0];
    width = m_viewport[2];
    height = m_viewport[3];
    top = 0;
    int32_t targetWidth = 0, targetHeight = 0;
    if (!getTargetSize(m_boundTarget >= 0 ? m_boundTarget : m_destination, targetWidth, targetHeight)) return false;
    top = deviceTop(targetHeight, m_viewport[1], m_viewport[3]);
    return true;
}

void igVisualContext::clear(uint32_t flags)
{
    record(kDrawClear, int32_t(flags), m_boundTarget);
}

// Needs a created context. m_failBegin refuses one call and is then cleared. Success restarts the
// draw count, so the current table is filled from index 0 again.
bool igVisualContext::beginScene()
{
    if (m_failBegin || !m_created)
    {
        m_failBegin = false;
        return false;
    }
    m_inScene = true;
    m_frameDraws = 0;
    record(kDrawBeginScene);
    return true;
}

// Does nothing without an open scene, so a second call in a row does not count another frame.
void igVisualContext::endScene()
{
    if (!m_inScene) return;
    m_inScene = false;
    // Recorded before m_frames goes up, so the end entry carries the same frame number as the
    // draws of its scene.
    record(kDrawEndScene);
    ++m_frames;
    igEndSceneCallFrame();
    // The count has to be saved before it is zeroed. Flipping m_current then turns the table just
    // filled into the one getLastFrameDraw reads, and new draws go into the other.
    m_lastFrameDraws = m_frameDraws;
    m_current ^= 1;
    m_frameDraws = 0;
}

void igVisualContext::setState(int32_t which, int32_t value)
{
    if (which >= 0 && which < int32_t(sizeof(m_states) / sizeof(m_states[0]))) m_states[which] = value;
}

int32_t igVisualContext::getState(int32_t which) const
{
    return which >= 0 && which < int32_t(sizeof(m_states) / sizeof(m_states[0])) ? m_states[which] : 0;
}

// Every call counts as an attempt, refused ones included. While m_swapChainFailures is above zero,
// each call uses up one failure and leaves the full screen state alone.
bool igVisualContext::setSwapChainFullScreen(bool on)
{
    ++m_swapChainAttempts;
    if (m_swapChainFailures > 0)
    {
        --m_swapChainFailures;
        return false;
    }
    m_swapChainFullScreen = on;
    return true;
}

// Index 0 is the oldest call still kept. m_drawCallCount counts all calls since the last
// clearRecord, while the buffer holds the latest kMaxDrawCalls. If the buffer had 4 places and 6
// calls were made, kept would be 4 and index 0 would map to (6 - 4 + 0) % 4 = 2, the third call.
// An index past the kept calls gives null.
const igDrawCall* igVisualContext::getDrawCall(uint32_t index) const
{
    uint32_t kept = m_drawCallCount < uint32_t(kMaxDrawCalls) ? m_drawCallCount : uint32_t(kMaxDrawCalls);
    if (index >= kept) return nullptr;
    return &m_calls[(m_drawCallCount - kept + index) % kMaxDrawCalls];
}

// Old entries stay in memory but can no longer be reached through getDrawCall. Frame numbers
// restart at 0. The per-frame draw tables are not touched.
void igVisualContext::clearRecord()
{
    m_drawCallCount = 0;
    m_frames = 0;
}

// Writes into a ring, so once it is full the oldest entry is overwritten. Each entry is stamped
// with the number of frames finished so far.
void igVisualContext::record(igDrawCallKind kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    igDrawCall& call = m_calls[m_drawCallCount % kMaxDrawCalls];
    call.m_kind = kind;
    call.m_values[0] = a;
    call.m_values[1] = b;
    call.m_values[2] = c;
    call.m_values[3] = d;
    call.m_frame = m_frames;
    ++m_drawCallCount;
}

// A texture handle is the target id plus kTargetTextureBase, the same form createTexture returns.
int32_t igVisualContext::getRenderTargetTexture(int32_t id) const
{
    if (id < 0 || id >= m_targetCount || !m_targets[id].m_texture) return -1;
    return kTargetTextureBase + id;
}

// No pixels are copied; the result only tells whether a target is bound and the handle is not
// negative.
bool igVisualContext::copyRenderTargetToTexture(int32_t texture)
{
    return m_boundTarget >= 0 && texture >= 0;
}

// Textures are entries of kind 3 in the target table. A size that is not positive or a full table
// gives -1, tested before the base is added so that a failure cannot look like a handle.
int32_t igVisualContext::createTexture(int32_t width, int32_t height, int32_t format)
{
    igRenderTargetDesc desc;
    desc.m_kind = 3;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_colorFormat = format;
    const int32_t id = createRenderTarget(desc);
    return id < 0 ? -1 : kTargetTextureBase + id;
}

// The slot that holds the name's handle, or the empty slot where it would go.
int32_t igVisualContext::constantSlot(const char* name) const
{
    // An FNV-1a hash over the bytes of the name picks the first slot; the cast to uint8_t keeps
    // the result the same whether char is signed or not.
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c)
        hash = (hash ^ uint8_t(*c)) * 16777619u;
    int32_t slot = int32_t(hash % uint32_t(kConstantSlots));
    // Linear probing with wrap-around. It ends only at a matching name or an empty slot, so
    // kConstantSlots must stay larger than kMaxShaderConstants. No method takes a name out again,
    // which keeps the probe chains unbroken.
    while (m_constantSlots[slot] >= 0 && strcmp(m_constants[m_constantSlots[slot]].m_name, name) != 0)
        slot = (slot + 1) % kConstantSlots;
    return slot;
}

// Looks up without registering. An unknown name ends on an empty slot, whose content -1 is the
// answer.
int32_t igVisualContext::findShaderConstantHandle(const char* name) const
{
    return name ? m_constantSlots[constantSlot(name)] : -1;
}

int32_t igVisualContext::getShaderConstantHandle(const char* name)
{
    // The name must fit its field together with the terminating zero, because it is copied whole
    // below. Longer names are refused rather than cut, so two long names cannot fall together.
    if (!name || !name[0] || strlen(name) >= sizeof(m_constants[0].m_name)) return -1;
    const int32_t slot = constantSlot(name);
    // Covers two cases with one return: a known name gives its handle, and a new name with the
    // table full gives the -1 of the empty slot.
    if (m_constantSlots[slot] >= 0 || m_constantCount >= kMaxShaderConstants) return m_constantSlots[slot];
    SConstant& constant = m_constants[m_constantCount];
    memset(&constant, 0, sizeof(constant));
    memcpy(constant.m_name, name, strlen(name) + 1);
    // Handles are stored as int8_t, so kMaxShaderConstants must not exceed 128. A new constant
    // starts with all its values zero.
    m_constantSlots[slot] = int8_t(m_constantCount);
    return m_constantCount++;
}

void igVisualContext::setProjectionMatrix(const float value[16])
{
    if (value) memcpy(m_projection, value, sizeof(m_projection));
}

void igVisualContext::setViewMatrix(const float value[16])
{
    if (value) memcpy(m_viewMatrix, value, sizeof(m_viewMatrix));
}

void igVisualContext::setModelMatrix(const float value[16])
{
    if (value) memcpy(m_modelMatrix, value, sizeof(m_modelMatrix));
}

// Replaces the first four floats of the constant and leaves the rest. Vectors, matrices and bools
// share the same storage, so a matrix written earlier keeps its other twelve values.
void igVisualContext::setShaderConstantVector(int32_t handle, const float value[4])
{
    if (handle >= 0 && handle < m_constantCount && value)
        memcpy(m_constants[handle].m_value, value, 4 * sizeof(float));
}

bool igVisualContext::getShaderConstantVector(int32_t handle, float value[4]) const
{
    if (handle < 0 || handle >= m_constantCount || !value) return false;
    memcpy(value, m_constants[handle].m_value, 4 * sizeof(float));
    return true;
}

bool igVisualContext::getShaderConstantMatrix(int32_t handle, float value[16]) const
{
    if (handle < 0 || handle >= m_constantCount || !value) return false;
    memcpy(value, m_constants[handle].m_value, 16 * sizeof(float));
    return true;
}

// A bool is stored as a vector with 1 or 0 in the first component, which is the component
// getShaderConstantBool tests.
void igVisualContext::setShaderConstantBool(int32_t handle, bool on)
{
    const float value[4] = {on ? 1.0f : 0.0f, 0, 0, 0};
    setShaderConstantVector(handle, value);
}

bool igVisualContext::getShaderConstantBool(int32_t handle) const
{
    float value[4] = {};
    return getShaderConstantVector(handle, value) && value[0] != 0.0f;
}

void igVisualContext::setShaderConstantMatrix(int32_t handle, const float value[16])
{
    if (handle >= 0 && handle < m_constantCount && value)
        memcpy(m_constants[handle].m_value, value, 16 * sizeof(float));
}

// Switching a unit off keeps its texture binding, so switching it on again restores it. recordDraw
// reports -1 for a unit that is off.
void igVisualContext::setTextureEnabled(int32_t unit, bool on)
{
    if (unit >= 0 && unit < igDrawRecord::kUnits) m_units[unit].m_enabled = on;
}

bool igVisualContext::isTextureEnabled(int32_t unit) const
{
    return unit >= 0 && unit < igDrawRecord::kUnits && m_units[unit].m_enabled;
}

void igVisualContext::bindTexture(int32_t unit, int32_t texture)
{
    if (unit >= 0 && unit < igDrawRecord::kUnits) m_units[unit].m_texture = texture;
}

int32_t igVisualContext::getBoundTexture(int32_t unit) const
{
    return unit >= 0 && unit < igDrawRecord::kUnits ? m_units[unit].m_texture : -1;
}

void igVisualContext::setTextureFilter(int32_t unit, int32_t minFilter, int32_t magFilter)
{
    if (unit < 0 || unit >= igDrawRecord::kUnits) return;
    m_units[unit].m_minFilter = minFilter;
    m_units[unit].m_magFilter = magFilter;
}

void igVisualContext::setTextureWrap(int32_t unit, int32_t wrapS, int32_t wrapT)
{
    if (unit < 0 || unit >= igDrawRecord::kUnits) return;
    m_units[unit].m_wrapS = wrapS;
    m_units[unit].m_wrapT = wrapT;
}

bool igVisualContext::getTextureSampling(int32_t unit, int32_t filters[2], int32_t wraps[2]) const
{
    if (unit < 0 || unit >= igDrawRecord::kUnits) return false;
    filters[0] = m_units[unit].m_minFilter;
    filters[1] = m_units[unit].m_magFilter;
    wraps[0] = m_units[unit].m_wrapS;
    wraps[1] = m_units[unit].m_wrapT;
    return true;
}

// The null context has no pixels to give, so this always fails with a size of 0 by 0 and leaves
// the buffer untouched.
bool igVisualContext::readBackPresentation(uint8_t*, int32_t, int32_t& width, int32_t& height)
{
    width = height = 0;
    return false;
}

void igVisualContext::setSwitch(igRenderSwitch which, bool on)
{
    if (which >= 0 && which < kSwitchCount) m_switches[which] = on;
}

bool igVisualContext::getSwitch(igRenderSwitch which) const
{
    return which >= 0 && which < kSwitchCount && m_switches[which];
}

// m_blend holds the colour factors in places 0 and 1 and the alpha factors in places 2 and 3.
// recordDraw relies on this layout.
void igVisualContext::setBlendFunction(int32_t source, int32_t dest)
{
    m_blend[0] = source;
    m_blend[1] = dest;
}

void igVisualContext::getBlendFunction(int32_t& source, int32_t& dest) const
{
    source = m_blend[0];
    dest = m_blend[1];
}

void igVisualContext::setAlphaBlendFunction(int32_t source, int32_t dest)
{
    m_blend[2] = source;
    m_blend[3] = dest;
}

void igVisualContext::getAlphaBlendFunction(int32_t& source, int32_t& dest) const
{
    source = m_blend[2];
    dest = m_blend[3];
}

namespace
{
// Null gives an empty name, and a longer name is cut to kNameSize - 1 characters so that the
// terminating zero fits. The out buffer must hold kNameSize bytes.
void CopyName(char* out, const char* name)
{
    size_t n = name ? strnlen(name, igDrawRecord::kNameSize - 1) : 0;
    if (n) memcpy(out, name, n);
    out[n] = 0;
}
} // namespace

void igVisualContext::setVertexShader(const char* program)
{
    CopyName(m_vertexShader, program);
    ++m_shaderBinds;
}

void igVisualContext::setPixelShader(const char* program)
{
    CopyName(m_pixelShader, program);
    ++m_shaderBinds;
}

// Only slot 0 is kept; arrays for other slots are ignored. drawPrimitive fails while no array is
// set.
void igVisualContext::setVertexArray(int32_t slot, igVertexArray* array)
{
    if (slot == 0) m_vertexArray = array;
}

bool igVisualContext::drawPrimitive(int32_t primitive, int32_t first, int32_t count)
{
    if (!m_vertexArray || first < 0 || count <= 0 || first + count > m_vertexArray->getVertexCount())
        return false;
    return recordDraw(primitive, first, count);
}

// The vertices are only tested for null and never read, and the vertex count has no upper limit
// here.
bool igVisualContext::drawUserPrimitive(int32_t primitive, const void* vertices, int32_t first, int32_t count,
                                        int32_t)
{
    if (!vertices || first < 0 || count <= 0) return false;
    return recordDraw(primitive, first, count);
}

bool igVisualContext::drawParticles(const void* vertices, int32_t count, int32_t particles)
{
    if (particles <= 0) return false;
    // The particle count reaches recordDraw through this member rather than as an argument. It
    // must be reset after the draw, or later ordinary draws would be recorded as particles.
    m_pendingParticles = particles;
    const bool drawn = drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, vertices, 0, count, kUserLayoutPlain);
    m_pendingParticles = 0;
    return drawn;
}

// Takes a snapshot of the state at the moment of the draw, so later state changes do not alter it.
// Strips, fans and plain triangle lists are accepted; another primitive returns false and leaves
// no trace in either record.
bool igVisualContext::recordDraw(int32_t primitive, int32_t first, int32_t count)
{
    if (primitive != IG_GFX_DRAW_TRIANGLE_STRIP && primitive != IG_GFX_DRAW_TRIANGLE_FAN &&
        primitive != IG_GFX_DRAW_TRIANGLES)
        return false;
    record(kDrawPrimitive, m_boundTarget, primitive, first, count);
    if (m_frameDraws < kMaxFrameDraws)
    {
        igDrawRecord& draw = m_draws[m_current][m_frameDraws];
        // The place still holds a draw from an earlier frame. Resetting it gives default values to
        // the fields that are filled only if a shader constant exists.
        draw = igDrawRecord{};
        draw.m_target = m_boundTarget;
        memcpy(draw.m_viewport, m_viewport, sizeof(m_viewport));
        int32_t x = 0, width = 0, height = 0;
        // The result is not checked: without a valid target or destination the top is recorded as
        // 0.
        getDeviceViewport(x, draw.m_deviceViewportTop, width, height);
        memcpy(draw.m_vertexShader, m_vertexShader, sizeof(m_vertexShader));
        memcpy(draw.m_pixelShader, m_pixelShader, sizeof(m_pixelShader));
        for (int32_t i = 0; i < igDrawRecord::kUnits; ++i)
        {
            draw.m_textures[i] = m_units[i].m_enabled ? m_units[i].m_texture : -1;
            draw.m_filters[i] = m_units[i].m_minFilter;
            draw.m_wraps[i] = m_units[i].m_wrapS;
        }
        draw.m_blend = m_switches[kSwitchBlend];
        draw.m_blendSource = m_blend[0];
        draw.m_blendDest = m_blend[1];
        draw.m_separateAlpha = m_switches[kSwitchSeparateAlphaBlend];
        draw.m_alphaSource = m_blend[2];
        draw.m_alphaDest = m_blend[3];
        draw.m_colorMask = m_colorMask;
        draw.m_alphaTest = m_switches[kSwitchAlphaTest];
        draw.m_depthTest = m_switches[kSwitchDepthTest];
        draw.m_depthWrite = m_switches[kSwitchDepthWrite];
        draw.m_primitive = primitive;
        draw.m_first = first;
        // Names are looked up until they are first found; the handles can then be kept, since a
        // handle never changes once given out. A handle of -1 makes getShaderConstantVector return
        // false, so the field keeps its default.
        draw.m_count = count;
        // The three constants every record carries, found once they exist (handles last).
        if (m_recordHandles[0] < 0) m_recordHandles[0] = findShaderConstantHandle("texture0.texelsize");
        if (m_recordHandles[1] < 0) m_recordHandles[1] = findShaderConstantHandle("lighting.bloom");
        if (m_recordHandles[2] < 0) m_recordHandles[2] = findShaderConstantHandle("color.alphamodulate");
        float texel[4] = {};
        if (getShaderConstantVector(m_recordHandles[0], texel))
        {
            draw.m_texelSize[0] = texel[0];
            draw.m_texelSize[1] = texel[1];
        }
        float value[4] = {};
        if (getShaderConstantVector(m_recordHandles[1], value))
            draw.m_bloom = value[0];
        if (getShaderConstantVector(m_recordHandles[2], value))
            draw.m_alphaModulate = value[0];
        memcpy(draw.m_model, m_modelMatrix, sizeof(draw.m_model));
        draw.m_particles = m_pendingParticles;
    }
    // Counts draws beyond kMaxFrameDraws too, although their details are dropped. The getters
    // therefore limit the count before they index the table.
    ++m_frameDraws;
    return true;
}

// Reads the table that endScene put aside. The entry stays intact while the next frame is drawn
// and may be overwritten in the frame after that.
const igDrawRecord* igVisualContext::getLastFrameDraw(int32_t index) const
{
    const int32_t kept = m_lastFrameDraws < kMaxFrameDraws ? m_lastFrameDraws : kMaxFrameDraws;
    return index >= 0 && index < kept ? &m_draws[m_current ^ 1][index] : nullptr;
}

const igDrawRecord* igVisualContext::getFrameDraw(int32_t index) const
{
    const int32_t kept = m_frameDraws < kMaxFrameDraws ? m_frameDraws : kMaxFrameDraws;
    return index >= 0 && index < kept ? &m_draws[m_current][index] : nullptr;
}

// Lets go of any unfinished array first, so after a failure the helper holds none and the setters
// do nothing. The count must lie from 1 to kMaxVertices.
bool igVertexArray2Helper::begin(uint32_t format, int32_t count, Core::igMemoryPool* pool)
{
    m_array = nullptr;
    if (count <= 0 || count > igVertexArray::kMaxVertices) return false;
    m_array = Core::instantiateFromPool<igVertexArray>(pool);
    if (!m_array) return false;
    m_array->m_format = format;
    m_array->m_count = count;
    return true;
}

void igVertexArray2Helper::setPosition(int32_t i, float x, float y, float z)
{
    if (!m_array || i < 0 || i >= m_array->m_count) return;
    m_array->m_positions[i][0] = x;
    m_array->m_positions[i][1] = y;
    m_array->m_positions[i][2] = z;
}

void igVertexArray2Helper::setTexCoord(int32_t i, float u, float v)
{
    if (!m_array || i < 0 || i >= m_array->m_count) return;
    m_array->m_texCoords[i][0] = u;
    m_array->m_texCoords[i][1] = v;
}

// Hands the array over and leaves the helper empty. The local pointer keeps the array alive while
// the member is cleared, and later setter calls cannot change it until begin supplies a new one.
igSmartPointer<igVertexArray> igVertexArray2Helper::finish()
{
    igSmartPointer<igVertexArray> done = m_array;
    m_array = nullptr;
    return done;
}

} // namespace Display
} // namespace Gap
