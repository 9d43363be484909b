// The input system's controllers and mode bits.
#include "input/Input.h"

#include "game/players/Multiplayer.h"
#include "input/InputTables.h"

void CController::SetAction(int32_t action, bool on)
{
    if (action < 0 || action >= 32) return;
    if (on)
        m_uActions |= 1u << action;
    else
        m_uActions &= ~(1u << action);
}

bool CController::IsActionDown(int32_t action) const
{
    return action >= 0 && action < 32 && (m_uActions & (1u << action)) != 0;
}

void CInput::Initialize()
{
    BuildActionNameMap();
    for (int32_t i = 0; i < kControllers; ++i)
        m_controllers[i].Init(i);
    m_iPrimary = 0;
    m_iSecondary = -1;
    m_iControllerCount = 1;
    m_uPresent = 0xF;
    m_bInitialised = true;
}

void CInput::SetInputModeBits(uint32_t bits, bool on)
{
    if (on)
        m_uModeBits |= bits;
    else
        m_uModeBits &= ~bits;
}

IController* CInput::GetController(int32_t index)
{
    if (!m_bInitialised || index < 0 || index >= kControllers) return nullptr;
    return &m_controllers[index];
}

CInput& GetInput()
{
    static CInput s_input;
    return s_input;
}

void CInput::Update(int32_t, bool, bool)
{
    ++m_uPolls;
    if (m_bInitialised) GetMultiplayer().UpdateJoinButtons();
}
