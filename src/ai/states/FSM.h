// The brain's finite-state machine: states addressed by id 1..49 (50 means "stay"), the
// machine that runs the current one, and the base of the brain states. A state knows its
// owner only: its id is the slot the machine files it in.
#pragma once
#include <cstddef>
#include <cstdint>

class CActorAIDecision;
struct SActorControl;

class CFSMState
{
  public:
    static constexpr uint32_t kStay = 50;

    explicit CFSMState(CActorAIDecision* owner) : m_pOwner(owner) {}
    virtual ~CFSMState() = default;
    virtual void Enter() {}
    virtual void Exit() {}
    virtual bool Update(SActorControl*) { return true; }
    virtual void Reset() {}
    virtual uint32_t ChooseNext(SActorControl*) { return kStay; }

    CActorAIDecision* GetOwner() const { return m_pOwner; }

  protected:
    CActorAIDecision* m_pOwner;
};

// Base of the brain states.
class CFSMAIState : public CFSMState
{
  public:
    using CFSMState::CFSMState;
};

// A machine is itself a state (no owner); it holds its states but does not own them.
// Each filled slot keeps the distance in bytes from the machine to its state: a brain's
// states lie beside its machine, and 16 bits a slot keep the brain (one per actor, all
// of it written when the actor is made) a few hundred bytes smaller than pointers would.
class CFSMMachine : public CFSMState
{
  public:
    static constexpr int32_t kSlots = 50;

    CFSMMachine() : CFSMState(nullptr) {}
    ~CFSMMachine() override;
    CFSMMachine(const CFSMMachine&) = delete;
    CFSMMachine& operator=(const CFSMMachine&) = delete;

    bool Update(SActorControl* control) override;
    // Stores a state in the slot of the id; a later state of the same id replaces it. False
    // (nothing stored) for a null state, an id outside the slots, or a state lying more
    // than 32 KB from the machine.
    bool AddState(uint32_t id, CFSMState* state)
    {
        if (!state || !IsSlot(int32_t(id))) return false;
        const std::ptrdiff_t at = reinterpret_cast<const char*>(state) - reinterpret_cast<const char*>(this);
        if (at == 0 || at < INT16_MIN || at > INT16_MAX) return false;
        m_aiAt[id] = int16_t(at);
        return true;
    }
    void SetStartState(int32_t id) { m_iStart = id; }
    void RequestState(int32_t id) { m_iRequested = id; }
    bool SetNextState(int32_t id);
    void Start();
    // Makes a filled slot current without leaving the old state; an empty slot does nothing.
    void ForceState(int32_t id);

    int32_t GetCurrentId() const { return m_iCurrent; }
    CFSMState* GetState(int32_t id) const
    {
        if (!IsSlot(id) || m_aiAt[id] == 0) return nullptr;
        return reinterpret_cast<CFSMState*>(const_cast<char*>(reinterpret_cast<const char*>(this)) +
                                            m_aiAt[id]);
    }

  private:
    static bool IsSlot(int32_t id) { return id >= 0 && id < kSlots; }

    int32_t m_iCurrent = 0;
    int32_t m_iStart = 0;
    int32_t m_iNext = 0;
    int32_t m_iRequested = 0;
    int16_t m_aiAt[kSlots] = {}; // 0: an empty slot (no state lies at the machine itself)
};
