// The game's mouse device: signal values from the window's mouse messages, reset after
// one update where they are events, and the named cursor table.
#include "app/engine/MouseInputDevice.h"

#include <cstring>

namespace
{
// Collects the window's mouse messages as signal values and hands them to the base device in a
// second step. handleMessage writes _messageSignals as messages arrive, and update passes a copy
// on through setCurrentSignals, with _messageCount telling it whether there is anything to pass.
// Buttons, wheel and moves count only after a set-focus message, and losing the focus zeroes
// everything. The cursor table is separate: initialize enters "default", loadCursor adds to it,
// and setCursor and applyCursor look the current name up in it.
struct SCursorKind
{
    const char* m_name;
    const char* m_file;
};
constexpr SCursorKind kCursorKinds[kCursorKindCount] = {
    {"default", "./cursors/cursor_normal.cur"},
    {"attack", "./cursors/cursor_attack.cur"},
    {"pickup", "./cursors/cursor_pickup.cur"},
};
} // namespace

const char* GetCursorFile(int32_t kind)
{
    // Kinds outside the table, such as -1 or 3, give null instead of reading past its ends.
    return kind >= 0 && kind < kCursorKindCount ? kCursorKinds[kind].m_file : nullptr;
}

const char* GetCursorName(int32_t kind)
{
    return kind >= 0 && kind < kCursorKindCount ? kCursorKinds[kind].m_name : nullptr;
}

namespace Gap
{
namespace Display
{
void igWin32MouseInputDevice::initialize()
{
    memset(_messageSignals, 0, sizeof(_messageSignals));
    memset(_resetSignals, 0, sizeof(_resetSignals));
    _messageCount = 0;
    // An empty name marks a free slot, so clearing the entries empties the whole table.
    for (SCursor& cursor : _cursors)
        cursor = SCursor{};
    strcpy(_cursors[0].m_name, "default");
    _cursors[0].m_handle = os::kArrowCursor;
    // The base version is called on purpose of its name only: the override would also set the
    // system cursor if the mouse were in the client area.
    igMouseInputDevice::setCursor("default");
}

os::CursorHandle igWin32MouseInputDevice::findCursor(const char* name) const
{
    if (!name) return 0;
    // Free slots are skipped by their empty name, so an empty name finds nothing.
    for (const SCursor& cursor : _cursors)
        if (cursor.m_name[0] && strcmp(cursor.m_name, name) == 0) return cursor.m_handle;
    return 0;
}

// The value as the messages left it, which the base device does not have until the next update. An
// index out of range reads as 0.
float igWin32MouseInputDevice::getMessageSignal(int32_t signal) const
{
    return signal >= 0 && signal < kMouseSignalCount ? _messageSignals[signal] : 0.0f;
}

bool igWin32MouseInputDevice::loadCursor(const char* name, const char* file, bool replace)
{
    // The length must stay below kMaxCursorName to leave room for the terminating zero that strcpy
    // writes.
    if (!name || strlen(name) >= size_t(kMaxCursorName)) return false;
    SCursor* entry = nullptr;
    for (SCursor& cursor : _cursors)
        if (cursor.m_name[0] && strcmp(cursor.m_name, name) == 0) entry = &cursor;
    if (entry && !replace) return true;
    // Emptying the old entry first frees its slot for the search below, so a replacement finds
    // room even in a full table. It may land in an earlier free slot than before.
    if (entry) *entry = SCursor{};
    os::CursorHandle handle = os::LoadCursorFromFile(file);
    if (!handle) return true;
    for (SCursor& cursor : _cursors)
        if (!cursor.m_name[0])
        {
            strcpy(cursor.m_name, name);
            cursor.m_handle = handle;
            return true;
        }
    return false; // the table is full
}

void igWin32MouseInputDevice::setCursor(const char* name)
{
    igMouseInputDevice::setCursor(name);
    os::CursorHandle handle = findCursor(getCursorName());
    // Outside the client area the pointer is left alone; the new name then shows through
    // applyCursor once the mouse is back inside.
    if (_mouseInClientArea && handle) os::SetCursor(handle);
}

int32_t igWin32MouseInputDevice::applyCursor()
{
    os::CursorHandle handle = findCursor(getCursorName());
    if (!_mouseInClientArea || !handle) return 1;
    os::SetCursor(handle);
    return 0;
}

void igWin32MouseInputDevice::setPositionFrom(int64_t lParam, bool screen)
{
    int32_t x = igPointParamX(lParam), y = igPointParamY(lParam);
    int32_t originX = 0, originY = 0;
    // Messages from the window frame carry screen coordinates, so the client origin is taken off.
    // With the origin at (100, 50), a press at (90, 70) becomes (-10, 20): frame positions can be
    // negative.
    if (screen && igGetWindowBackend()->getClientOrigin(_windowHandle, originX, originY))
    {
        x -= originX;
        y -= originY;
    }
    _messageSignals[kSignalMouseX] = float(x);
    _messageSignals[kSignalMouseY] = float(y);
}

void igWin32MouseInputDevice::setButton(int32_t signal, float value, bool reset, int64_t lParam, bool screen)
{
    _messageSignals[signal] = value;
    // Marks the value as an event, which update sets back to 0 after passing it on once.
    if (reset) _resetSignals[signal] = 1;
    setPositionFrom(lParam, screen);
}

void igWin32MouseInputDevice::handleMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Counted before any filtering, so even an ignored message makes the next update pass the
    // signals on.
    ++_messageCount;
    if (message == kMsgSetFocus)
    {
        _hasFocus = true;
        return;
    }
    if (message == kMsgKillFocus)
    {
        _trackingMouseEvent = false;
        _mouseInClientArea = false;
        // Buttons still held would otherwise stay down, as their release goes to another window.
        // The next update passes the zeros on.
        memset(_messageSignals, 0, sizeof(_messageSignals));
        _hasFocus = false;
        return;
    }
    if (message == kMsgMouseLeave)
    {
        os::SRect client;
        if (igGetWindowBackend()->getClientRect(_windowHandle, client))
        {
            int32_t last = client.m_right - 1, bottom = client.m_bottom - 1;
            float x = _messageSignals[kSignalMouseX], y = _messageSignals[kSignalMouseY];
            // Each coordinate goes to the nearer end of its own range, a tie to the far one. In an
            // 800 by 600 client area, a last position of (790, 200) gives 790 < 9, false, so x is
            // 799, and 200 < 399, true, so y is 0.
            _messageSignals[kSignalMouseX] = x - 0.0f < float(last) - x ? 0.0f : float(last);
            _messageSignals[kSignalMouseY] = y - 0.0f < float(bottom) - y ? 0.0f : float(bottom);
        }
        _trackingMouseEvent = false;
        _mouseInClientArea = false;
        return;
    }
    if (!_hasFocus) return;

    switch (message)
    {
    case kMsgMouseMove:
        // The first move asks for a leave notification; the system sends it once.
        _trackingMouseEvent = true;
        _mouseInClientArea = true;
        setPositionFrom(lParam, false);
        return;
    case kMsgLButtonDown:
    case kMsgMButtonDown:
    case kMsgRButtonDown:
        setButton(message == kMsgLButtonDown   ? kSignalLeftButton
                  : message == kMsgMButtonDown ? kSignalMiddleButton
                                               : kSignalRightButton,
                  1.0f, false, lParam, false);
        // With the capture the window also gets the release of a button let go outside it.
        os::SetCapture(_windowHandle);
        return;
    case kMsgLButtonUp:
    case kMsgMButtonUp:
    case kMsgRButtonUp:
        setButton(message == kMsgLButtonUp   ? kSignalLeftButton
                  : message == kMsgMButtonUp ? kSignalMiddleButton
                                             : kSignalRightButton,
                  0.0f, false, lParam, false);
        os::ReleaseCapture();
        return;
    case kMsgLButtonDblClk:
    case kMsgMButtonDblClk:
    case kMsgRButtonDblClk:
        // A double click sets only its own signal; the button signal and the position stay as they
        // were.
        _messageSignals[message == kMsgLButtonDblClk   ? kSignalLeftDoubleClick
                        : message == kMsgMButtonDblClk ? kSignalMiddleDoubleClick
                                                       : kSignalRightDoubleClick] = 1.0f;
        _resetSignals[message == kMsgLButtonDblClk   ? kSignalLeftDoubleClick
                      : message == kMsgMButtonDblClk ? kSignalMiddleDoubleClick
                                                     : kSignalRightDoubleClick] = 1;
        return;
    case kMsgNcLButtonDown:
    case kMsgNcMButtonDown:
    case kMsgNcRButtonDown:
        // A press on the frame is an event of one update, so it does not depend on a release
        // message that the system's own move or resize handling may take.
        setButton(message == kMsgNcLButtonDown   ? kSignalLeftButton
                  : message == kMsgNcMButtonDown ? kSignalMiddleButton
                                                 : kSignalRightButton,
                  1.0f, true, lParam, true);
        return;
    case kMsgNcLButtonUp:
    case kMsgNcMButtonUp:
    case kMsgNcRButtonUp:
        setButton(message == kMsgNcLButtonUp   ? kSignalLeftButton
                  : message == kMsgNcMButtonUp ? kSignalMiddleButton
                                               : kSignalRightButton,
                  0.0f, false, lParam, true);
        return;
    case kMsgMouseWheel:
    {
        // The delta is the signed high word of wParam: 0xFF88 must read as -120, not 65416, or
        // every backward turn would count as forward.
        int32_t delta = int16_t(uint16_t((wParam >> 16) & 0xFFFF));
        // The division drops the fraction, so a delta smaller than one kWheelDelta gives 0 steps.
        int32_t steps = delta / kWheelDelta;
        int32_t signal = delta >= 0 ? kSignalWheelForward : kSignalWheelBack;
        _messageSignals[signal] = float(steps < 0 ? -steps : steps);
        _resetSignals[signal] = 1;
        return;
    }
    default:
        return;
    }
}

void igWin32MouseInputDevice::update()
{
    if (_messageCount == 0) return;
    _messageCount = 0;
    float values[kMouseSignalCount];
    // The copy is taken before the events are cleared, so each event reaches the base device once.
    memcpy(values, _messageSignals, sizeof(values));
    for (int32_t i = 0; i < kMouseSignalCount; ++i)
        if (_resetSignals[i] && _messageSignals[i] != 0.0f)
        {
            _messageSignals[i] = 0.0f;
            _resetSignals[i] = 0;
            // A cleared event counts as a new message, so the next update passes the zero on. A
            // wheel turn of 2 gives 2 in the first update and 0 in the second; the third returns
            // at once if no message came.
            ++_messageCount;
        }
    setCurrentSignals(values, kMouseSignalCount);
}

int32_t igWin32MouseInputDevice::setSignalValue(int32_t signal, float value)
{
    // Buttons and the wheel cannot be set from here; 1 means refused or failed, 0 means done.
    if (signal != kSignalMouseX && signal != kSignalMouseY) return 1;
    float previous = _messageSignals[signal];
    _messageSignals[signal] = value;
    igMouseInputDevice::setSignalValue(signal, value);
    // The system cursor moves by the difference, so the window's place on the screen is not
    // needed: x from 100 to 130 takes a cursor at 540 to 570.
    int32_t step = int32_t(value - previous);
    int32_t x = 0, y = 0;
    if (!os::GetCursorPos(x, y)) return 1;
    if (signal == kSignalMouseX)
        x += step;
    else
        y += step;
    return os::SetCursorPos(x, y) ? 0 : 1;
}
} // namespace Display
} // namespace Gap
