// The engine's base input devices: signal values per update, the base mouse with its
// position and cursor name, and the keyboard's key state.
#include "gap/Window.h"

#include <cstring>

namespace Gap
{
namespace Display
{
float igBaseInputDevice::getSignal(int32_t signal) const
{
    return signal >= 0 && signal < m_signalCount ? m_signals[signal] : 0.0f;
}

void igBaseInputDevice::setCurrentSignals(const float* values, int32_t count)
{
    if (!values || count < 0) count = 0;
    m_signalCount = count < kMaxSignals ? count : kMaxSignals;
    if (m_signalCount) memcpy(m_signals, values, sizeof(float) * size_t(m_signalCount));
}

int32_t igMouseInputDevice::setSignalValue(int32_t signal, float value)
{
    if (signal != kSignalX && signal != kSignalY) return 1;
    m_position[signal - kSignalX] = value;
    return 0;
}

void igMouseInputDevice::setCursor(const char* name)
{
    m_cursorName[0] = 0;
    if (name && strlen(name) < sizeof(m_cursorName)) strcpy(m_cursorName, name);
}

bool igMouseInputDevice::loadCursor(const char*, const char*, bool)
{
    return false;
}

bool igKeyboardInputDevice::handleMessage(uint32_t message, uint64_t wParam, int64_t)
{
    bool down = message == kMsgKeyDown || message == kMsgSysKeyDown;
    if (!down && message != kMsgKeyUp && message != kMsgSysKeyUp) return false;
    if (wParam >= sizeof(m_keys)) return false;
    m_keys[wParam] = down ? 1 : 0;
    return true;
}

bool igKeyboardInputDevice::isKeyDown(int32_t virtualKey) const
{
    return virtualKey >= 0 && virtualKey < int32_t(sizeof(m_keys)) && m_keys[virtualKey];
}
} // namespace Display
} // namespace Gap
