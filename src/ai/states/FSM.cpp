// The state machine's think, start and forced change.
#include "ai/states/FSM.h"

CFSMMachine::~CFSMMachine()
{
    // The states are members of the brain: their destructors run here, their memory stays.
    for (int32_t id = 0; id < kSlots; ++id)
        if (CFSMState* state = GetState(id))
        {
            state->~CFSMState();
            m_aiAt[id] = 0;
        }
}

bool CFSMMachine::SetNextState(int32_t id)
{
    if (!GetState(id)) return false;
    m_iNext = id;
    return true;
}

void CFSMMachine::Start()
{
    if (CFSMState* current = GetState(m_iCurrent)) current->Exit();
    m_iCurrent = m_iStart;
    for (int32_t id = 0; id < kSlots; ++id)
        if (CFSMState* state = GetState(id)) state->Reset();
    if (CFSMState* current = GetState(m_iCurrent)) current->Enter();
}

void CFSMMachine::ForceState(int32_t id)
{
    CFSMState* state = GetState(id);
    if (!state) return;
    m_iCurrent = id;
    m_iRequested = id;
    state->Enter();
}

bool CFSMMachine::Update(SActorControl* control)
{
    CFSMState* state = GetState(m_iCurrent);
    if (!state)
    {
        m_iCurrent = m_iStart;
        return false;
    }
    if (!state->GetOwner()) return false;
    // The state's id is the slot it was found in.
    const int32_t id = m_iCurrent;
    const uint32_t wanted = state->ChooseNext(control);
    if (wanted != kStay) m_iRequested = int32_t(wanted);
    if (m_iRequested != id && SetNextState(m_iRequested))
    {
        state->Exit();
        m_iCurrent = m_iNext;
        state = GetState(m_iCurrent);
        state->Enter();
    }
    return state->Update(control);
}
