// The null visual context: render targets as recorded sizes, the mode list from the
// engine settings, the viewport, clears and scenes recorded per frame.
#include "gap/Window.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Gap
{
namespace Display
{
namespace
{
constexpr igDisplayMode kDefaultModes[] = {
    {1280, 720, 60, 1},
    {1920, 1080, 60000, 1001},
    {1920, 1080, 60, 1},
};
constexpr int32_t kMaxDimension = 16384;
constexpr int32_t kMaxRateValue = 1000000;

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
    const char* text = nullptr;
    Core::igRegistry& settings = igGetEngineSettings();
    int section = settings.findSection("Display");
    if (section >= 0 && settings.getString(section, "modes", text))
        m_modeCount = parseModes(text, m_modes, kMaxModes);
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
            while (*text >= '0' && *text <= '9' && scale < 1000)
            {
                fraction = fraction * 10 + (*text++ - '0');
                scale *= 10;
            }
            if (scale == 1 || (*text >= '0' && *text <= '9')) return 0;
            mode.m_refreshNumerator = mode.m_refreshNumerator * scale + fraction;
            mode.m_refreshDenominator = scale;
        }
        if (*text && *text != ',' && *text != ' ' && *text != '\t') return 0;
        modes[count++] = mode;
    }
    return count;
}

bool igVisualContext::create(const igVisualContextCreateInfo& info)
{
    if (m_failCreate)
    {
        m_failCreate = false;
        return false;
    }
    m_info = info;
    m_created = true;
    m_swapChainFullScreen = info.m_fullScreen;
    return true;
}

bool igVisualContext::attachWindow(igWindowHandle window)
{
    m_window = window;
    m_failed = !m_created || !igGetWindowBackend()->hasDeviceContext(window);
    return !m_failed;
}

void igVisualContext::getCurrentMode(igDisplayMode& mode) const
{
    mode = igDisplayMode{};
    getTargetSize(m_destination, mode.m_width, mode.m_height);
    mode.m_refreshNumerator = m_info.m_refreshNumerator;
    mode.m_refreshDenominator = m_info.m_refreshDenominator;
}

int32_t igVisualContext::createRenderTarget(const igRenderTargetDesc& desc)
{
    if (m_targetCount >= kMaxTargets || desc.m_width <= 0 || desc.m_height <= 0) return -1;
    m_targets[m_targetCount] = STarget{desc, false};
    return m_targetCount++;
}

int32_t igVisualContext::createDepthTarget(int32_t width, int32_t height, int32_t format)
{
    igRenderTargetDesc desc;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_depthFormat = format;
    int32_t id = createRenderTarget(desc);
    if (id >= 0) m_targets[id].m_depth = true;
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

void igVisualContext::resizeTarget(int32_t id, int32_t width, int32_t height)
{
    if (id >= 0 && id < m_targetCount && width > 0 && height > 0)
    {
        m_targets[id].m_desc.m_width = width;
        m_targets[id].m_desc.m_height = height;
    }
}

void igVisualContext::setRenderTarget(int32_t id, int32_t depthId)
{
    m_boundTarget = id >= 0 && id < m_targetCount ? id : -1;
    m_boundDepth = depthId >= 0 && depthId < m_targetCount ? depthId : -1;
    record(kDrawSetRenderTarget, m_boundTarget, m_boundDepth);
}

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

void igVisualContext::clear(uint32_t flags)
{
    record(kDrawClear, int32_t(flags), m_boundTarget);
}

bool igVisualContext::beginScene()
{
    if (m_failBegin || !m_created)
    {
        m_failBegin = false;
        return false;
    }
    m_inScene = true;
    record(kDrawBeginScene);
    return true;
}

void igVisualContext::endScene()
{
    if (!m_inScene) return;
    m_inScene = false;
    record(kDrawEndScene);
    ++m_frames;
}

void igVisualContext::setState(int32_t which, int32_t value)
{
    if (which >= 0 && which < int32_t(sizeof(m_states) / sizeof(m_states[0]))) m_states[which] = value;
}

int32_t igVisualContext::getState(int32_t which) const
{
    return which >= 0 && which < int32_t(sizeof(m_states) / sizeof(m_states[0])) ? m_states[which] : 0;
}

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

const igDrawCall* igVisualContext::getDrawCall(uint32_t index) const
{
    uint32_t kept = m_drawCallCount < uint32_t(kMaxDrawCalls) ? m_drawCallCount : uint32_t(kMaxDrawCalls);
    if (index >= kept) return nullptr;
    return &m_calls[(m_drawCallCount - kept + index) % kMaxDrawCalls];
}

void igVisualContext::clearRecord()
{
    m_drawCallCount = 0;
    m_frames = 0;
}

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

igVisualContext* igCreateVisualContext(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igVisualContext>(pool);
}
} // namespace Display
} // namespace Gap
