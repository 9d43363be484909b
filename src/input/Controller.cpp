// The controllers' shared masks and the gamepad: mapping, per-frame update, freezing
// and the rumble bookkeeping.
#include "input/Controller.h"

#include <cstring>

#include "app/engine/MouseInputDevice.h"
#include "core/Clock.h"
#include "input/Input.h"
#include "input/InputTables.h"
#include "online/session/NetPlayManager.h"

namespace
{
bool IsBit(int32_t bit)
{
    return bit >= 0 && bit < 32;
}

bool IsAction(int32_t action)
{
    return action >= 0 && action < IController::kActions;
}

float Now()
{
    return GetClock().GetSeconds(true);
}

// The controller whose pressed and released masks are not filtered: the primary one,
// or the host player's in an online game with a host.
int32_t UnfilteredIndex()
{
    int32_t p = GetInput().GetPrimaryController();
    CNetPlayManager& net = GetNetPlayManager();
    if (net.IsSessionActive() && net.GetHostPlayerId() != -1) p = net.GetHostPlayerId();
    return p;
}
} // namespace

// Shared ---------------------------------------------------------------------------------

bool CControllerBase::WasActiveWithin(float seconds) const
{
    return m_bActive && Now() - m_fLastInput < seconds;
}

bool CControllerBase::IsActionDown(int32_t action) const
{
    return IsBit(action) && (m_uCurrent & (1u << action)) != 0;
}

uint32_t CControllerBase::GetPressedMask() const
{
    const uint32_t pressed = (m_uPrevious ^ m_uCurrent) & m_uCurrent;
    return UnfilteredIndex() == GetPressIndex() ? pressed : pressed & ~m_uSuppression;
}

uint32_t CControllerBase::GetReleasedMask() const
{
    const uint32_t released = (m_uPrevious ^ m_uCurrent) & ~m_uCurrent;
    return UnfilteredIndex() == GetPressIndex() ? released : released & ~m_uSuppression;
}

bool CControllerBase::WasActionPressed(int32_t action) const
{
    return IsBit(action) && (GetPressedMask() & (1u << action)) != 0;
}

bool CControllerBase::WasActionReleased(int32_t action) const
{
    return IsBit(action) && (GetReleasedMask() & (1u << action)) != 0;
}

void CControllerBase::SetAction(int32_t action, bool on)
{
    if (!IsBit(action)) return;
    if (on)
        m_uCurrent |= 1u << action;
    else
        m_uCurrent &= ~(1u << action);
}

void CControllerBase::SetAllActions(bool on)
{
    if (on)
        m_uCurrent |= kActionBits;
    else
        m_uCurrent &= ~kActionBits;
}

void CControllerBase::InjectPress(uint32_t bits)
{
    m_uCurrent |= bits;
    m_uPrevious &= ~bits;
}

void CControllerBase::ReleaseActions()
{
    m_uHeldThroughReset |= (m_uCurrent | m_uDeviceMask) & kActionBits;
    m_bResetThisFrame = true;
    SetAllActions(false);
}

void CControllerBase::BeginUpdate()
{
    // An action held through a reset leaves the hold once a frame has read it up; the first
    // frame after the reset is the one that reads the device again.
    if (m_bResetThisFrame)
        m_bResetThisFrame = false;
    else
        m_uHeldThroughReset &= m_uCurrent;
    m_uPrevious = m_uCurrent | m_uHeldThroughReset;
    m_uCurrent = 0;
}

void CControllerBase::EndUpdate(float now)
{
    if (m_uCurrent == 0) return;
    m_fLastInput = now;
    m_bActive = true;
}

// Gamepad ------------------------------------------------------------------------------

void CController::ResetActivityTimer()
{
    m_fLastInput = 0.0f;
    m_bActive = false;
}

float CController::GetAxis(int32_t axis) const
{
    return axis >= 0 && axis < kAxes ? m_afAxes[axis] : 0.0f;
}

void CController::SetAxis(int32_t axis, float value)
{
    if (axis < 0 || axis >= kAxes) return;
    m_afAxes[axis] = value;
    m_uAxesStamp = 0;
}

float CController::GetThreshold(int32_t action) const
{
    return IsAction(action) ? m_afThreshold[action] : 0.0f;
}

int32_t CController::GetInputCount(int32_t action) const
{
    return IsAction(action) ? m_aInputs[action].m_iCount : 0;
}

uint32_t CController::GetActionIcon(int32_t action) const
{
    return IsAction(action) ? m_auIcon[action] : 0;
}

void CController::SetActionInputs(int32_t action, const int32_t* signals, int32_t count, float threshold,
                                  bool invert)
{
    if (!IsAction(action)) return;
    SInputs& inputs = m_aInputs[action];
    inputs.m_iCount = 0;
    for (int32_t i = 0; signals && i < count && i < kMaxInputs; ++i)
        inputs.m_aiSignal[inputs.m_iCount++] = signals[i];
    m_afThreshold[action] = threshold;
    m_uInvert = invert ? (m_uInvert | (1u << action)) : (m_uInvert & ~(1u << action));
    ForgetComputed();
}

void CController::LoadMapping(const char* platform)
{
    ForgetComputed();
    m_uInvert = 0;
    const SGamepadTables tables = SelectGamepadTables(platform);
    if (!tables.m_pActionToName || !tables.m_pNameToButton) return;
    for (int32_t a = 0; a < kActions; ++a)
        for (int32_t k = 0; k < kMaxInputs; ++k)
        {
            handle_str<0> name;
            if (!tables.m_pActionToName->GetButtonName(uint32_t(a), k, name)) break;
            CControllerButtonNameToEngineButtonInfo::SEngineButton button;
            if (!tables.m_pNameToButton->Find(name, button)) continue;
            SInputs& inputs = m_aInputs[a];
            if (inputs.m_iCount < kMaxInputs)
                inputs.m_aiSignal[inputs.m_iCount++] = int32_t(button.m_uSignal);
            m_afThreshold[a] = button.m_fThreshold;
            if (button.m_uFlags & 1) m_uInvert |= 1u << a;
            m_auIcon[a] = button.m_uOrdinal;
        }
}

bool CController::SwapActions(int32_t a, int32_t b)
{
    if (!IsAction(a) || !IsAction(b)) return true;
    ForgetComputed();
    SwapAt(m_aInputs, a, b);
    SwapAt(m_afThreshold, a, b);
    SwapAt(m_auIcon, a, b);
    const uint32_t bitA = (m_uInvert >> a) & 1u, bitB = (m_uInvert >> b) & 1u;
    m_uInvert = (m_uInvert & ~((1u << a) | (1u << b))) | (bitA << b) | (bitB << a);
    return true;
}

void CController::Compute(const Gap::Display::igBaseInputDevice* device, uint32_t& mask, float* axes) const
{
    // A device whose signals are as they were when this mapping last read them gives
    // what it gave then: the poll runs every frame and every loading step, and the
    // signals seldom change between two.
    const uint64_t stamp = device ? device->getSignalStamp() : 0;
    if (stamp != 0 && stamp == m_uComputedStamp)
    {
        mask = m_uComputedMask;
        memcpy(axes, m_afComputedAxes, sizeof(m_afComputedAxes));
        return;
    }
    mask = 0;
    for (int32_t a = 0; a < kActions; ++a)
    {
        // The signals are summed first and the sum tested before any inversion, so an
        // inverted action fed by two signals reads -(s1 + s2).
        float sum = 0.0f;
        for (int32_t i = 0; device && i < m_aInputs[a].m_iCount; ++i)
            sum += device->getSignal(m_aInputs[a].m_aiSignal[i]);
        const bool on = a <= 3 ? (sum < -0.5f || sum > 0.5f) : sum > m_afThreshold[a];
        if (on) mask |= 1u << a;
        if (m_uInvert & (1u << a)) sum = -sum;
        axes[a] = sum;
    }
    if (stamp == 0) return;
    m_uComputedStamp = stamp;
    m_uComputedMask = mask;
    memcpy(m_afComputedAxes, axes, sizeof(m_afComputedAxes));
}

void CController::FinishFrame(bool device)
{
    // The clock is read only for a running motor or a frame with input: without either
    // the frame changes nothing here.
    if (m_uCurrent == 0 && !(device && (m_abMotorRunning[0] || m_abMotorRunning[1]))) return;
    const float now = Now();
    for (int32_t m = 0; device && m < 2; ++m)
        if (m_abMotorRunning[m] && m_afMotorEnd[m] < now) m_abMotorRunning[m] = false;
    if (m_uCurrent != 0) m_bRumbleArmed = true;
    EndUpdate(now);
}

void CController::UpdateFromDevice(const Gap::Display::igBaseInputDevice* device)
{
    BeginUpdate();
    // The axes still hold what the kept result gave, unless something wrote them since.
    const uint64_t stamp = device ? device->getSignalStamp() : 0;
    if (stamp != 0 && stamp == m_uAxesStamp && stamp == m_uComputedStamp)
        m_uCurrent = m_uComputedMask;
    else if (device)
    {
        Compute(device, m_uCurrent, m_afAxes); // writes every axis
        m_uAxesStamp = stamp;
    }
    else
        ClearAxes();
    FinishFrame(device != nullptr);
}

void CController::SetFromValues(uint32_t mask, const float* axes)
{
    ForgetHeldThroughReset();
    m_uPrevious = m_uCurrent;
    m_uCurrent = mask;
    for (int32_t i = 0; i < kAxes; ++i)
        m_afAxes[i] = axes ? axes[i] : 0.0f;
    m_uAxesStamp = 0;
    FinishFrame(false);
}

void CController::ClearFrame()
{
    BeginUpdate();
    ClearAxes();
}

void CController::ClearState()
{
    ReleaseActions();
    ClearAxes();
}

void CController::ClearAxes()
{
    for (float& axis : m_afAxes)
        axis = 0.0f;
    m_uAxesStamp = 0;
}

void CController::Freeze()
{
    if (!m_bFrozen)
    {
        m_uFrozenMask = m_uCurrent;
        for (int32_t i = 0; i < kAxes; ++i)
            m_afFrozenAxes[i] = m_afAxes[i];
        m_bFrozen = true;
    }
    m_uCurrent = 0;
    ClearAxes();
}

void CController::Thaw()
{
    if (!m_bFrozen) return;
    m_uCurrent = m_uFrozenMask;
    for (int32_t i = 0; i < kAxes; ++i)
        m_afAxes[i] = m_afFrozenAxes[i];
    m_uAxesStamp = 0;
    m_bFrozen = false;
}

void CController::StartMotor(int32_t motor, float strength, float seconds)
{
    if (!m_bRumbleArmed || !(strength >= kMinRumbleStrength)) return;
    if (seconds > kMaxRumbleSeconds) seconds = kMaxRumbleSeconds;
    const int32_t m = motor == 1 ? 1 : 0;
    m_afMotorEnd[m] = Now() + seconds;
    m_abMotorRunning[m] = true;
}
