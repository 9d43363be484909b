// The engine's base input devices: signal values per update, the base mouse with its
// position and cursor name, and the keyboard's key state.
#include "gap/Window.h"

#include <atomic>
#include <cstring>

namespace Gap
{
namespace Display
{
// Keeps the state behind the input devices as plain arrays that messages write and signal reads
// consult. The base device stores up to kMaxSignals floats, of which the first m_signalCount are
// valid. The keyboard turns window messages into key codes and records presses in setKey; update
// then publishes the taps gathered since the previous update, so getSignal can still report a key
// that went down and up between two updates.
uint64_t igBaseInputDevice::nextSignalStamp()
{
    // fetch_add returns the old value, so the first stamp is 1. Relaxed order is enough because
    // only the counter itself must be consistent between threads.
    static std::atomic<uint64_t> s_last{0};
    return s_last.fetch_add(1, std::memory_order_relaxed) + 1;
}

float igBaseInputDevice::getSignal(int32_t signal) const
{
    return signal >= 0 && signal < m_signalCount ? m_signals[signal] : 0.0f;
}

bool igBaseInputDevice::setSignal(int32_t signal, float value)
{
    if (signal < 0 || signal >= kMaxSignals) return false;
    // Writing past the end zeroes the gap first: with 2 signals, setting signal 5 clears 2 to 4
    // and makes the count 6.
    for (int32_t i = m_signalCount; i < signal; ++i)
        m_signals[i] = 0.0f;
    if (signal >= m_signalCount) m_signalCount = signal + 1;
    m_signals[signal] = value;
    touchSignals();
    return true;
}

void igBaseInputDevice::setCurrentSignals(const float* values, int32_t count)
{
    // A null array empties the device, whatever the count says.
    if (!values || count < 0) count = 0;
    m_signalCount = count < kMaxSignals ? count : kMaxSignals;
    if (m_signalCount) memcpy(m_signals, values, sizeof(float) * size_t(m_signalCount));
    touchSignals();
}

int32_t igMouseInputDevice::setSignalValue(int32_t signal, float value)
{
    if (signal != kSignalX && signal != kSignalY) return 1;
    m_position[signal - kSignalX] = value;
    return 0;
}

void igMouseInputDevice::setCursor(const char* name)
{
    // Cleared first, so a null name or one that does not fit with its terminator leaves an empty
    // name.
    m_cursorName[0] = 0;
    if (name && strlen(name) < sizeof(m_cursorName)) strcpy(m_cursorName, name);
}

bool igMouseInputDevice::loadCursor(const char*, const char*, bool)
{
    return false;
}

int32_t igKeyboardInputDevice::keyCodeOf(int32_t virtualKey)
{
    if (virtualKey < 0 || virtualKey >= kKeyCount) return -1;
    // Virtual key, key code: shift, control, alt, page up and down, end, home, the arrows
    // (left, up, right, down), insert and delete.
    static constexpr int32_t kMoved[][2] = {{0x10, 200}, {0x11, 202}, {0x12, 204}, {0x21, 132}, {0x22, 133},
                                            {0x23, 134}, {0x24, 135}, {0x25, 128}, {0x26, 129}, {0x27, 130},
                                            {0x28, 131}, {0x2D, 136}, {0x2E, 137}};
    for (const auto& moved : kMoved)
        if (moved[0] == virtualKey) return moved[1];
    // 0x65 gives 177, while a key outside the table and both ranges, such as 0x41, keeps its
    // number.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return 172 + (virtualKey - 0x60); // keypad digits
    if (virtualKey >= 0x70 && virtualKey <= 0x7F) return 144 + (virtualKey - 0x70); // function keys
    return virtualKey;
}

bool igKeyboardInputDevice::handleMessage(uint32_t message, uint64_t wParam, int64_t)
{
    bool down = message == kMsgKeyDown || message == kMsgSysKeyDown;
    if (!down && message != kMsgKeyUp && message != kMsgSysKeyUp) return false;
    // Compared at 64 bits, before the narrowing cast could turn a large value into a valid key.
    if (wParam >= uint64_t(kKeyCount)) return false;
    return setKey(keyCodeOf(int32_t(wParam)), down);
}

bool igKeyboardInputDevice::isKeyDown(int32_t virtualKey) const
{
    const int32_t code = keyCodeOf(virtualKey);
    return code >= 0 && m_keys[code];
}

bool igKeyboardInputDevice::setKey(int32_t keyCode, bool down)
{
    if (keyCode < 0 || keyCode >= kKeyCount) return false;
    // Only a change from up to down counts, so auto-repeat of a held key is no new press.
    if (down && !m_keys[keyCode]) m_downSinceUpdate[keyCode] = 1;
    // A tap needs both press and release since the last update.
    if (!down && m_keys[keyCode] && m_downSinceUpdate[keyCode]) m_tapped[keyCode] = 1;
    m_keys[keyCode] = down ? 1 : 0;
    touchSignals();
    return true;
}

void igKeyboardInputDevice::update()
{
    // Runs before the copy, while the taps shown so far can still be compared with the new ones.
    if (memcmp(m_tapShown, m_tapped, sizeof(m_tapShown)) != 0) touchSignals();
    memcpy(m_tapShown, m_tapped, sizeof(m_tapShown));
    memset(m_tapped, 0, sizeof(m_tapped));
    memset(m_downSinceUpdate, 0, sizeof(m_downSinceUpdate));
}

void igKeyboardInputDevice::releaseAllKeys()
{
    memset(m_keys, 0, sizeof(m_keys));
    memset(m_downSinceUpdate, 0, sizeof(m_downSinceUpdate));
    memset(m_tapped, 0, sizeof(m_tapped));
    memset(m_tapShown, 0, sizeof(m_tapShown));
    touchSignals();
}

float igKeyboardInputDevice::getSignal(int32_t keyCode) const
{
    return keyCode >= 0 && keyCode < kKeyCount && (m_keys[keyCode] || m_tapShown[keyCode]) ? 1.0f : 0.0f;
}
} // namespace Display
} // namespace Gap
