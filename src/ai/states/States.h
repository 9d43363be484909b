// The brain states, one class per state id; the brain holds one object of each. The
// generic states' updates are in GenericStates.cpp, the attack, path, patrol, guard,
// flight, jump and team-combo states' in AttackStates.cpp; the boss states answer true
// until their own behaviour is built.
#pragma once
#include <new>
#include <type_traits>

#include "ai/states/FSM.h"

// Declares the states that run in a CActorAIDecision's state machine, and the block of memory they
// live in. Each class hands its kId and the owning brain to CFSMAIState and supplies its own
// Update; those numbered 34 to 49 also override Enter. SBrainStates::BuildInto constructs one
// object of each class in its slot of m_storage and passes the pointer to the machine. A slot has
// sizeof(CFSMAIState) bytes, so a state class cannot add data that makes it larger, which the
// assertions at the end check. What a state must remember between updates therefore lives outside
// the derived class.
class CStateIdle final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 1;
    explicit CStateIdle(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateInitPathToCharacter final : public CFSMAIState
{
  public:
    // The id belongs to the class, not to its place in storage: this state has id 2 and slot 1,
    // and further on the two numbers drift apart.
    static constexpr uint32_t kId = 2;
    explicit CStateInitPathToCharacter(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateCheckPathToChar final : public CFSMAIState
{
  public:
    // Id 3 is built fifth, in slot 4, after ids 6 and 9, so neither the number nor the order of
    // declaration tells the slot.
    static constexpr uint32_t kId = 3;
    explicit CStateCheckPathToChar(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStatePathToEnemy final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 4;
    explicit CStatePathToEnemy(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateAttack final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 5;
    // Being explicit, the constructor keeps a bare owner pointer from turning silently into a
    // temporary state object.
    explicit CStateAttack(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateInitPathToPoint final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 6;
    explicit CStateInitPathToPoint(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStatePathToPoint final : public CFSMAIState
{
  public:
    // The numbers skip 7 here, and later 12 and several more. No class in this header has those
    // ids, and they take no slot in SBrainStates.
    static constexpr uint32_t kId = 8;
    explicit CStatePathToPoint(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateInWay final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 9;
    explicit CStateInWay(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStatePatrol final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 10;
    explicit CStatePatrol(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateGuarding final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 11;
    explicit CStateGuarding(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateThrowing final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 13;
    explicit CStateThrowing(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStatePickup final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 14;
    explicit CStatePickup(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateStartFlyingToPoint final : public CFSMAIState
{
  public:
    // Ids 15 and 16 are built the other way round: CStateFlyingToPoint takes slot 7 and this state
    // slot 8, which is why kBrainStateOrder reads 16, 15.
    static constexpr uint32_t kId = 15;
    explicit CStateStartFlyingToPoint(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateFlyingToPoint final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 16;
    explicit CStateFlyingToPoint(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateNavJumping final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 20;
    explicit CStateNavJumping(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateTurnAndFace final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 24;
    explicit CStateTurnAndFace(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateEndPatternSeq final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 25;
    explicit CStateEndPatternSeq(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateBeeline final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 27;
    explicit CStateBeeline(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateHeroCombatPosturing final : public CFSMAIState
{
  public:
    // Ids 28 and 29 are built late, in slots 32 and 33, after the states with ids 34 to 46.
    static constexpr uint32_t kId = 28;
    explicit CStateHeroCombatPosturing(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateEnemyCombatPosturing final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 29;
    explicit CStateEnemyCombatPosturing(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
class CStateComboStart final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 30;
    explicit CStateComboStart(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    bool Update(SActorControl* control) override;
};
// The first state that overrides Enter as well as Update. The classes declared above it take the
// Enter their base provides.
class CStateBrasko final : public CFSMAIState
{
  public:
    // From here to 49 the ids run without a gap, though the slots do not follow the same order.
    static constexpr uint32_t kId = 34;
    explicit CStateBrasko(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateKrogath final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 35;
    explicit CStateKrogath(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateSkellow final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 36;
    explicit CStateSkellow(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateSylquine final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 37;
    explicit CStateSylquine(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateHaldrun final : public CFSMAIState
{
  public:
    // Id 38 takes slot 25, because ids 43 and 44 are built between 37 and 38.
    static constexpr uint32_t kId = 38;
    explicit CStateHaldrun(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateGhorrat final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 39;
    explicit CStateGhorrat(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateThessiq final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 40;
    explicit CStateThessiq(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateDurmak final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 41;
    explicit CStateDurmak(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateNhollow final : public CFSMAIState
{
  public:
    // Id 42 takes slot 26, directly after 38 and ahead of 39, 40 and 41.
    static constexpr uint32_t kId = 42;
    explicit CStateNhollow(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateVesk final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 43;
    explicit CStateVesk(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateUmbrath final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 44;
    explicit CStateUmbrath(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateQuellan final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 45;
    explicit CStateQuellan(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateOrrisa final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 46;
    explicit CStateOrrisa(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateVantrok final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 47;
    explicit CStateVantrok(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateJevvetBot final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 48;
    explicit CStateJevvetBot(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};
class CStateZarquil final : public CFSMAIState
{
  public:
    static constexpr uint32_t kId = 49;
    explicit CStateZarquil(CActorAIDecision* owner) : CFSMAIState(owner, kId) {}
    void Enter() override;
    bool Update(SActorControl* control) override;
};

// One slot for each class above. The count is smaller than the highest id because the ids have
// gaps: id 49 sits in slot 36, so an id must not be used as an index. A new state raises this
// number and needs an entry in the table below, an Add call in BuildInto and a size assertion. Too
// many table entries stop the build, but with too few the compiler fills the end with 0, which is
// no state's id.
constexpr int32_t kBrainStateCount = 37;
// The ids in the order the brain builds and registers its states.
constexpr uint32_t kBrainStateOrder[kBrainStateCount] = {1,  2,  6,  9,  3,  4,  8,  16, 15, 5,  10, 11, 13,
                                                         14, 20, 24, 25, 27, 30, 34, 35, 36, 37, 43, 44, 38,
                                                         42, 39, 40, 41, 45, 46, 28, 29, 47, 48, 49};

// Storage of one brain's state objects. The machine destroys them (it runs their
// destructors without freeing), so they are built in place here rather than as members.
// No brain state has a Reset of its own (Add checks it), so a machine just built from them
// starts without calling their Resets.
struct SBrainStates
{
    // Raw bytes, left uninitialised until BuildInto runs. The alignas puts the first slot on the
    // boundary CFSMAIState needs, and since a type's size is a multiple of its alignment, the
    // following slots fall on one too. The array runs no destructor for the objects in it. A copy
    // of this struct would hold copied bytes while the machine still pointed into the original, so
    // the struct must stay at one address for as long as the machine uses the states.
    alignas(CFSMAIState) unsigned char m_storage[kBrainStateCount][sizeof(CFSMAIState)];

    // Builds every state and adds it to the machine in construction order.
    void BuildInto(CActorAIDecision* owner, CFSMMachine& machine)
    {
        // The literal index is both the slot and the place in construction order, and entry i of
        // kBrainStateOrder is the kId of the class added with index i. Nothing in this header
        // compares the two, so a reordering has to be made in both places. Each index appears
        // once: a repeated one would construct an object over a live one and give the machine two
        // pointers to the same bytes. For the same reason a block is not built again while its
        // states are alive.
        Add<CStateIdle>(0, owner, machine);
        Add<CStateInitPathToCharacter>(1, owner, machine);
        Add<CStateInitPathToPoint>(2, owner, machine);
        Add<CStateInWay>(3, owner, machine);
        Add<CStateCheckPathToChar>(4, owner, machine);
        Add<CStatePathToEnemy>(5, owner, machine);
        Add<CStatePathToPoint>(6, owner, machine);
        Add<CStateFlyingToPoint>(7, owner, machine);
        Add<CStateStartFlyingToPoint>(8, owner, machine);
        Add<CStateAttack>(9, owner, machine);
        Add<CStatePatrol>(10, owner, machine);
        Add<CStateGuarding>(11, owner, machine);
        Add<CStateThrowing>(12, owner, machine);
        Add<CStatePickup>(13, owner, machine);
        Add<CStateNavJumping>(14, owner, machine);
        Add<CStateTurnAndFace>(15, owner, machine);
        Add<CStateEndPatternSeq>(16, owner, machine);
        Add<CStateBeeline>(17, owner, machine);
        Add<CStateComboStart>(18, owner, machine);
        // Slots 19 to 31 hold ids 34 to 46 in the order 34 to 37, 43, 44, 38, 42, 39 to 41, 45,
        // 46.
        Add<CStateBrasko>(19, owner, machine);
        Add<CStateKrogath>(20, owner, machine);
        Add<CStateSkellow>(21, owner, machine);
        Add<CStateSylquine>(22, owner, machine);
        Add<CStateVesk>(23, owner, machine);
        Add<CStateUmbrath>(24, owner, machine);
        Add<CStateHaldrun>(25, owner, machine);
        Add<CStateNhollow>(26, owner, machine);
        Add<CStateGhorrat>(27, owner, machine);
        Add<CStateThessiq>(28, owner, machine);
        Add<CStateDurmak>(29, owner, machine);
        Add<CStateQuellan>(30, owner, machine);
        Add<CStateOrrisa>(31, owner, machine);
        Add<CStateHeroCombatPosturing>(32, owner, machine);
        Add<CStateEnemyCombatPosturing>(33, owner, machine);
        Add<CStateVantrok>(34, owner, machine);
        Add<CStateJevvetBot>(35, owner, machine);
        // Index 36 is the last valid one, kBrainStateCount - 1. Another Add without a larger count
        // would construct past the end of m_storage.
        Add<CStateZarquil>(36, owner, machine);
    }

  private:
    // Constructs a T in its slot and hands it to the machine. The index is not checked at run
    // time, and T must fit its slot, which the assertions below establish for the classes they
    // name.
    template <class T> void Add(int32_t index, CActorAIDecision* owner, CFSMMachine& machine)
    {
        // The type of &T::Reset names the class in which Reset was found. With no override that is
        // CFSMState and the types match; if a state, or CFSMAIState, declared its own Reset, the
        // type would point to a member of that class and the build would stop here. Without the
        // check, such a Reset would silently not run on a newly built machine.
        static_assert(std::is_same_v<decltype(&T::Reset), void (CFSMState::*)()>,
                      "a brain state keeps the base's Reset, which does nothing");
        // Placement new allocates nothing: it runs T's constructor on the slot's bytes and returns
        // their address. The object must therefore not be passed to delete; it ends by a direct
        // destructor call, and its bytes go with the struct.
        machine.AddState(new (m_storage[index]) T(owner));
    }
};
// A state must fill exactly one slot. One that grew past it would write into the start of the next
// slot when constructed, and the following Add would then overwrite its tail.
static_assert(sizeof(CStateIdle) == sizeof(CFSMAIState));
static_assert(sizeof(CStateInitPathToCharacter) == sizeof(CFSMAIState));
static_assert(sizeof(CStateCheckPathToChar) == sizeof(CFSMAIState));
static_assert(sizeof(CStatePathToEnemy) == sizeof(CFSMAIState));
static_assert(sizeof(CStateAttack) == sizeof(CFSMAIState));
static_assert(sizeof(CStateInitPathToPoint) == sizeof(CFSMAIState));
static_assert(sizeof(CStatePathToPoint) == sizeof(CFSMAIState));
static_assert(sizeof(CStateInWay) == sizeof(CFSMAIState));
static_assert(sizeof(CStatePatrol) == sizeof(CFSMAIState));
static_assert(sizeof(CStateGuarding) == sizeof(CFSMAIState));
static_assert(sizeof(CStateThrowing) == sizeof(CFSMAIState));
static_assert(sizeof(CStatePickup) == sizeof(CFSMAIState));
static_assert(sizeof(CStateStartFlyingToPoint) == sizeof(CFSMAIState));
static_assert(sizeof(CStateFlyingToPoint) == sizeof(CFSMAIState));
static_assert(sizeof(CStateNavJumping) == sizeof(CFSMAIState));
static_assert(sizeof(CStateTurnAndFace) == sizeof(CFSMAIState));
static_assert(sizeof(CStateEndPatternSeq) == sizeof(CFSMAIState));
static_assert(sizeof(CStateBeeline) == sizeof(CFSMAIState));
// The assertions follow the order in which the classes are declared, not the slots, so this line
// stands before CStateComboStart's although its slot comes later.
static_assert(sizeof(CStateHeroCombatPosturing) == sizeof(CFSMAIState));
static_assert(sizeof(CStateEnemyCombatPosturing) == sizeof(CFSMAIState));
static_assert(sizeof(CStateComboStart) == sizeof(CFSMAIState));
static_assert(sizeof(CStateBrasko) == sizeof(CFSMAIState));
static_assert(sizeof(CStateKrogath) == sizeof(CFSMAIState));
static_assert(sizeof(CStateSkellow) == sizeof(CFSMAIState));
static_assert(sizeof(CStateSylquine) == sizeof(CFSMAIState));
static_assert(sizeof(CStateHaldrun) == sizeof(CFSMAIState));
static_assert(sizeof(CStateGhorrat) == sizeof(CFSMAIState));
static_assert(sizeof(CStateThessiq) == sizeof(CFSMAIState));
static_assert(sizeof(CStateDurmak) == sizeof(CFSMAIState));
static_assert(sizeof(CStateNhollow) == sizeof(CFSMAIState));
static_assert(sizeof(CStateVesk) == sizeof(CFSMAIState));
static_assert(sizeof(CStateUmbrath) == sizeof(CFSMAIState));
static_assert(sizeof(CStateQuellan) == sizeof(CFSMAIState));
static_assert(sizeof(CStateOrrisa) == sizeof(CFSMAIState));
static_assert(sizeof(CStateVantrok) == sizeof(CFSMAIState));
static_assert(sizeof(CStateJevvetBot) == sizeof(CFSMAIState));
// Add does not check the size itself, so a class left out of this list would still compile. A new
// state needs its own line here.
static_assert(sizeof(CStateZarquil) == sizeof(CFSMAIState));
