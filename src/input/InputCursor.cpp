// The input system's mouse side: the cursor kinds, hiding the system cursor for several
// reasons at once and while the mouse is idle, the scaled cursor position and the raw
// mouse buttons.
#include "input/Input.h"

#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "core/Clock.h"
#include "gap/Core.h"
#include "os/Os.h"

namespace
{
constexpr uint32_t kIdleReason = 1;
// MOVE_X, MOVE_Y and the four pad directions.
constexpr uint32_t kWalkActions = (1u << 0) | (1u << 1) | (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17);
constexpr uint32_t kPower = 1u << 7, kAttackOrSmash = (1u << 4) | (1u << 5);

float RealSeconds()
{
    // Scaled in double before the cast: 2,500,000,000 ns becomes 2.5.
    return float(double(Gap::Core::igTimer::now()) * 1e-9);
}
} // namespace

void CInput::ShowSystemCursor(bool show)
{
    // The display counter shows the cursor while it is 0 or more.
    if (show)
    {
        // From a counter of -2, two calls reach 0 and end the loop; the hiding loop below ends
        // once the counter is negative.
        while (os::ShowCursor(true) < 0)
        {
        }
    }
    else
    {
        while (os::ShowCursor(false) >= 0)
        {
        }
    }
}

void CInput::SetCursorHidden(uint32_t reasonBit, bool hide)
{
    if (hide)
    {
        // Only the step from no reason to the first one hides the cursor. With reasons 1 and 2
        // set, dropping 1 leaves 2, so it stays hidden.
        const bool was = m_uHideMask != 0;
        m_uHideMask |= reasonBit;
        if (!was && m_uHideMask != 0) ShowSystemCursor(false);
        return;
    }
    const bool was = m_uHideMask != 0;
    m_uHideMask &= ~reasonBit;
    if (was && m_uHideMask == 0) ShowSystemCursor(true);
}

void CInput::SetCursorKind(int32_t kind)
{
    Gap::Display::igWin32MouseInputDevice* mouse = GetMouseDevice();
    if (!mouse) return;
    // -1 sets a null cursor; a kind without a name leaves the current one.
    if (kind == -1)
        mouse->setCursor(nullptr);
    else if (const char* name = GetCursorName(kind))
        mouse->setCursor(name);
}

bool CInput::GetMousePosition(int32_t& x, int32_t& y) const
{
    x = y = 0;
    const Gap::Display::igWin32MouseInputDevice* mouse = GetMouseDevice();
    int32_t sx = 0, sy = 0;
    if (!mouse || !mouse->isInClientArea() || !m_mouse.GetNewestSample(sx, sy)) return false;
    x = sx;
    y = sy;
    os::SRect client;
    // From here on the position is valid, so a failure to scale returns it unscaled with true.
    if (!m_inputContext->getClientRect(client)) return true;
    const int32_t width = client.m_right - client.m_left, height = client.m_bottom - client.m_top;
    // A minimised window has no client area to scale from.
    if (width <= 0 || height <= 0) return true;
    const int32_t displayWidth = GetDisplay().GetWidth(), displayHeight = GetDisplay().GetHeight();
    // Only the distance from the client edge is scaled. With a display 1280 wide, a client width
    // of 640, left 100 and x 200, this gives 2 * 100 + 100 = 300.
    if (width != displayWidth)
        x = int32_t(float(displayWidth) / float(width) * float(x - client.m_left)) + client.m_left;
    if (height != displayHeight)
        y = int32_t(float(displayHeight) / float(height) * float(y - client.m_top)) + client.m_top;
    return true;
}

uint32_t CInput::GetMouseButtons() const
{
    const Gap::Display::igBaseInputDevice* mouse = GetMouseDevice();
    uint32_t buttons = 0;
    for (int32_t b = 0; mouse && b < 3; ++b)
        if (mouse->getSignal(b) > 0.0f) buttons |= 1u << b;
    return buttons;
}

int32_t CInput::GetPressedMouseButton() const
{
    const Gap::Display::igBaseInputDevice* mouse = GetMouseDevice();
    if (!mouse) return -1;
    // The highest button wins: with signals 0 and 2 both on, the result is 3.
    if (mouse->getSignal(2) > 0.0f) return 3;
    if (mouse->getSignal(1) > 0.0f) return 2;
    if (mouse->getSignal(0) > 0.0f) return 1;
    return -1;
}

void CInput::UpdateCursor()
{
    const Gap::Display::igWin32MouseInputDevice* mouse = GetMouseDevice();
    if (!mouse) return;
    const bool inside = mouse->isInClientArea();
    if (inside != m_bInsideWindow)
    {
        // While a reason hides the cursor, it is shown outside the window and hidden again on the
        // way back; the mask stays as it is.
        if (m_uHideMask != 0) ShowSystemCursor(!inside);
        m_bInsideWindow = inside;
    }
    int32_t x = 0, y = 0;
    const bool valid = GetMousePosition(x, y);
    const uint32_t m = m_mouse.GetActionMask();
    if (m == 0 && (!valid || (x == m_iCursorX && y == m_iCursorY)))
    {
        const uint32_t k = m_keyboard.GetActionMask();
        const int32_t d = mouse->getId();
        // An idle mouse hides the cursor unless its controller d has no action beyond the
        // keyboard's, no walk action is held, and bits 4 or 5 come only together with bit 7. With
        // the pad showing the same actions, keyboard mask 0x10 hides it and 0x90 does not. An
        // exception leaves the cursor as it was.
        const bool excepted = d >= 0 && d <= 3 && (GetController(d)->GetActionMask() & ~k) == 0 &&
                              (k & kWalkActions) == 0 && ((k & kPower) != 0 || (k & kAttackOrSmash) == 0);
        if (!excepted) SetCursorHidden(kIdleReason, true);
        return;
    }
    SetCursorHidden(kIdleReason, false);
    // The clock is read only when the cursor shows activity.
    m_fCursorActivity = RealSeconds();
    m_iCursorX = x;
    m_iCursorY = y;
}
