// The state machine's think, start and forced change.
#include "ai/states/FSM.h"
#include "simulator/Simulator.h"

// Holds up to 50 states by id and runs the current one. Update asks that state for its wish, keeps
// it in m_iRequested, and on a change calls Exit, then Enter, then the new state's Update in the
// same tick. Start doesn't touch m_iRequested, so an earlier request still counts afterwards.
CFSMMachine::~CFSMMachine()
{
    // The states are members of the brain: their destructors run here, their memory stays.
    for (CFSMState*& state : m_apStates)
    {
        if (state) state->~CFSMState();
        state = nullptr;
    }
}

void CFSMMachine::AddState(CFSMState* state)
{
    if (state && IsSlot(int32_t(state->GetId()))) m_apStates[state->GetId()] = state;
}

bool CFSMMachine::SetNextState(int32_t id)
{
    if (!GetState(id)) return false;
    m_iNext = id;
    // A brain's change of state is a panic event for a running course.
    if (GetSimulator().IsCourseActive()) GetSimulator().OnPanicEvent();
    return true;
}

void CFSMMachine::Start()
{
    if (CFSMState* current = GetState(m_iCurrent)) current->Exit();
    m_iCurrent = m_iStart;
    for (CFSMState* state : m_apStates)
        if (state) state->Reset();
    if (CFSMState* current = GetState(m_iCurrent)) current->Enter();
}

void CFSMMachine::StartWithoutResets()
{
    if (CFSMState* current = GetState(m_iCurrent)) current->Exit();
    m_iCurrent = m_iStart;
    if (CFSMState* current = GetState(m_iCurrent)) current->Enter();
}

void CFSMMachine::ForceState(int32_t id)
{
    CFSMState* state = GetState(id);
    if (!state) return;
    m_iCurrent = id;
    // The request must follow the forced id, or the next Update would switch back to the older
    // request.
    m_iRequested = id;
    if (GetSimulator().IsCourseActive()) GetSimulator().OnPanicEvent();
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
    const uint32_t wanted = state->ChooseNext(control);
    if (wanted != kStay) m_iRequested = int32_t(wanted);
    // A request for an empty slot fails here, so the current state keeps running and the request
    // is tried again next tick.
    if (m_iRequested != int32_t(state->GetId()) && SetNextState(m_iRequested))
    {
        state->Exit();
        m_iCurrent = m_iNext;
        state = GetState(m_iCurrent);
        state->Enter();
    }
    return state->Update(control);
}
