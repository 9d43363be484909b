// The mouse controller: its mapping, the cursor samples, the camera drag and the
// target-lock vector.
#include "input/MouseController.h"

#include <cmath>

#include "core/Clock.h"
#include "gap/Window.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"

namespace
{
constexpr int32_t kActionTargetLock = 11;
// A horizontal step of 1 gives 0.35 and is raised to 0.6, a step of 4 gives 1.4, and a step of 10
// gives 3.5 and is cut to 2.0.
constexpr float kDragScale = 0.35f, kDragMin = 0.6f, kDragMax = 2.0f;
constexpr float kLockScale = 0.15f, kLockMin = 0.6f, kLockMax = 3.0f;
constexpr float kVerticalScale = 4.0f;

bool IsAction(int32_t action)
{
    return action >= 0 && action < IController::kActions;
}

float Clamp(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}
} // namespace

CMouseController::CMouseController()
{
    m_iIndex = -1;
    m_iPlayer = GetNetPlayManager().GetLocalPlayerId();
}

int32_t CMouseController::GetIndex() const
{
    return GetInput().GetMousePlayer();
}

uint32_t CMouseController::GetActionIcon(int32_t action) const
{
    return IsAction(action) ? m_auIcon[action] : 0;
}

bool CMouseController::SwapActions(int32_t a, int32_t b)
{
    if (!IsAction(a) || !IsAction(b)) return true;
    // The quiet stamp must be dropped when the entries move, or an update with unchanged signals
    // would skip the scan and miss an entry that is live in its new place.
    m_uQuietStamp = 0;
    SwapAt(m_aInputs, a, b);
    SwapAt(m_auIcon, a, b);
    return true;
}

void CMouseController::LoadMapping(const char* platform)
{
    m_uQuietStamp = 0;
    const SMouseTables tables = SelectMouseTables(platform);
    if (!tables.m_pActionToInput || !tables.m_pInputToSignal) return;
    for (int32_t a = 0; a < kActions; ++a)
        for (int32_t k = 0; k < kMaxEntries; ++k)
        {
            uint32_t inputId = 0;
            // A failed lookup ends the action's list, whereas an input without a signal is merely
            // passed over. The last entry that resolves supplies the icon.
            if (!tables.m_pActionToInput->GetInputId(uint32_t(a), k, inputId)) break;
            CEngineSignal signal;
            if (!tables.m_pInputToSignal->Find(inputId, signal)) continue;
            SInputs& inputs = m_aInputs[a];
            if (inputs.m_uCount < uint32_t(kMaxEntries))
                inputs.m_aEntries[inputs.m_uCount++] =
                    SEntry{signal.m_uModifier, signal.m_uSignal, signal.m_iScale};
            m_auIcon[a] = signal.m_uOrdinal;
        }
}

void CMouseController::Push(int32_t* samples, int32_t& count, int32_t& next, int32_t value)
{
    samples[next] = value;
    next = next + 1 == kSamples ? 0 : next + 1;
    if (count < kSamples) ++count;
}

int32_t CMouseController::Newest(const int32_t* samples, int32_t next)
{
    return samples[next == 0 ? kSamples - 1 : next - 1];
}

bool CMouseController::GetNewestSample(int32_t& x, int32_t& y) const
{
    if (m_iCountX == 0 || m_iCountY == 0) return false;
    x = Newest(m_aiSamplesX, m_iNextX);
    y = Newest(m_aiSamplesY, m_iNextY);
    return true;
}

void CMouseController::Update(const Gap::Display::igBaseInputDevice* device, CInput& input)
{
    BeginUpdate();
    // One zero sample per axis gives Newest something to return on the first update, which
    // therefore measures its movement from 0.
    if (!m_bPrimed)
    {
        m_bPrimed = true;
        m_iCountX = m_iCountY = 0;
        m_iNextX = m_iNextY = 0;
        Push(m_aiSamplesX, m_iCountX, m_iNextX, 0);
        Push(m_aiSamplesY, m_iCountY, m_iNextY, 0);
    }
    // The previous position has to be read before the push, which makes the new sample the newest.
    // Without a device the old position is pushed again, so the movement is 0.
    m_iPreviousX = Newest(m_aiSamplesX, m_iNextX);
    m_iPreviousY = Newest(m_aiSamplesY, m_iNextY);
    Push(m_aiSamplesX, m_iCountX, m_iNextX, device ? int32_t(device->getSignal(kSignalX)) : m_iPreviousX);
    Push(m_aiSamplesY, m_iCountY, m_iNextY, device ? int32_t(device->getSignal(kSignalY)) : m_iPreviousY);
    const int32_t dx = Newest(m_aiSamplesX, m_iNextX) - m_iPreviousX;
    const int32_t dy = Newest(m_aiSamplesY, m_iNextY) - m_iPreviousY;

    // An entry is live when its signal is not 0 and its modifier, if any, is held. With
    // none live the entries do nothing, and they stay so while the signals stay.
    const uint64_t stamp = device ? device->getSignalStamp() : 0;
    const bool look = device && stamp != m_uQuietStamp;
    // The pad and its target lock matter only to the entries' look.
    IController* pad = look ? input.GetController(m_iPlayer) : nullptr;
    const bool locked = look && pad->IsActionDown(kActionTargetLock);
    bool live = false;
    for (int32_t a = 0; look && a < kActions; ++a)
        for (uint32_t e = 0; e < m_aInputs[a].m_uCount; ++e)
        {
            const SEntry& entry = m_aInputs[a].m_aEntries[e];
            float v = device->getSignal(int32_t(entry.m_uSignal)) * float(entry.m_iScale);
            if (entry.m_uModifier != 0 && device->getSignal(int32_t(entry.m_uModifier)) == 0.0f) continue;
            if (v == 0.0f) continue;
            // Set before the movement tests, so a drag button held with the mouse at rest still
            // counts as live and the next update scans again.
            live = true;
            if (locked)
            {
                // Zero movement is left out because the length is a divisor below. With dx 6 and
                // dy 8 the length is 10 and s is 1.5, so axis 2 gets -0.9 and axis 3 gets 1.2.
                if ((a != 2 && a != 4) || (dx == 0 && dy == 0)) continue;
                const float fx = float(dx), fy = float(dy);
                const float length = std::sqrt(fx * fx + fy * fy);
                const float s = Clamp(length * kLockScale, kLockMin, kLockMax);
                pad->SetAxis(2, -fx * s / length);
                pad->SetAxis(3, fy * s / length);
                m_uCurrent |= (1u << 2) | (1u << 3);
                continue;
            }
            // Actions 0 and 1 pass the scaled signal on to the pad. From 4 on, an action sets a
            // bit in this controller's own mask and leaves the pad alone.
            if (a <= 1)
            {
                pad->SetAxis(a, v);
                m_uCurrent |= 1u << a;
            }
            else if (a == 2)
            {
                // The drag takes its size from the movement; the signal merely enables it. The
                // limits follow the sign, so a slow drag to the left gives -0.6.
                if (dx == 0) continue;
                v = float(dx) * kDragScale;
                v = dx > 0 ? Clamp(v, kDragMin, kDragMax) : Clamp(v, -kDragMax, -kDragMin);
                pad->SetAxis(2, v);
                m_uCurrent |= 1u << 2;
            }
            else if (a == 3)
            {
                pad->SetAxis(3, -v * kVerticalScale);
                m_uCurrent |= 1u << 3;
            }
            else
                m_uCurrent |= 1u << a;
        }
    // A live entry clears the stamp to force another scan. Otherwise the stamp is kept, and the
    // scan is skipped until the device reports a different one.
    if (device) m_uQuietStamp = live ? 0 : stamp;
    // The clock is read only for a frame with input: without, the frame's end changes nothing.
    if (m_uCurrent != 0) EndUpdate(GetClock().GetSeconds(true));
}
