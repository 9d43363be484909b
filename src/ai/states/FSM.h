// The brain's finite-state machine: states addressed by id 1..49 (50 means "stay"), the
// machine that runs the current one, and the base of the brain states.
#pragma once
#include <cstdint>

class CActorAIDecision;
struct SActorControl;

class CFSMState
{
  public:
    static constexpr uint32_t kStay = 50;

    CFSMState(CActorAIDecision* owner, uint32_t id) : m_pOwner(owner), m_uId(id) {}
    virtual ~CFSMState() = default;
    virtual void Enter() {}
    virtual void Exit() {}
    virtual bool Update(SActorControl*) { return true; }
    virtual void Reset() {}
    virtual uint32_t ChooseNext(SActorControl*) { return kStay; }

    CActorAIDecision* GetOwner() const { return m_pOwner; }
    uint32_t GetId() const { return m_uId; }

  protected:
    CActorAIDecision* m_pOwner;
    uint32_t m_uId;
};

// Base of the brain states.
class CFSMAIState : public CFSMState
{
  public:
    using CFSMState::CFSMState;
};

// A machine is itself a state (no owner); it holds its states but does not own them.
class CFSMMachine : public CFSMState
{
  public:
    static constexpr int32_t kSlots = 50;

    explicit CFSMMachine(uint32_t id) : CFSMState(nullptr, id) {}
    ~CFSMMachine() override;
    CFSMMachine(const CFSMMachine&) = delete;
    CFSMMachine& operator=(const CFSMMachine&) = delete;

    bool Update(SActorControl* control) override;
    // Stores a state in the slot of its id; a later state of the same id replaces it.
    void AddState(CFSMState* state);
    void SetStartState(int32_t id) { m_iStart = id; }
    void RequestState(int32_t id) { m_iRequested = id; }
    bool SetNextState(int32_t id);
    // Leaves the current state, resets every state and enters the start state.
    void Start();
    // As Start for a machine whose states all keep the base's Reset, which does nothing:
    // it leaves the current state and enters the start state.
    void StartWithoutResets();
    // Makes a filled slot current without leaving the old state; an empty slot does nothing.
    void ForceState(int32_t id);

    int32_t GetCurrentId() const { return m_iCurrent; }
    CFSMState* GetState(int32_t id) const { return IsSlot(id) ? m_apStates[id] : nullptr; }

  private:
    static bool IsSlot(int32_t id) { return id >= 0 && id < kSlots; }

    int32_t m_iCurrent = 0;
    int32_t m_iStart = 0;
    int32_t m_iNext = 0;
    int32_t m_iRequested = 0;
    CFSMState* m_apStates[kSlots] = {};
};
