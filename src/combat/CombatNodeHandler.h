// The combat-node handler base: a stateless object shared by every actor that plays a
// node naming it. Its operations' base behaviour is also that of the "%default%" handler.
#pragma once
#include <cstdint>

class CActor;
class CCombatNode;
class CEntity;
struct SActorControl;
struct SCollisionHit;
struct SNodeStartParams;
struct SVec3;

// Input action bits of the control record's held and pressed words.
enum : uint32_t
{
    kActAttack = 1u << 4,
    kActSmash = 1u << 5,
    kActMove = 1u << 6,
    kActPower = 1u << 7,
    kActGuard = 1u << 8,
    kActBlock = 1u << 12,
    kActRollLeft = 1u << 25,
    kActRollRight = 1u << 26,
    kActSpinLeft = 1u << 27,
    kActSpinRight = 1u << 28,
};

// The actions of a node's chain table.
enum EChainAction : int32_t
{
    kChainIdle = 0,
    kChainAttack = 1,
    kChainSmash = 2,
    kChainGuard = 3,
    kChainMove = 4,
    kChainPower0 = 5,
    kChainPower3 = 8,
    kChainAttackHold = 9,
    kChainSmashHold = 10,
    kChainMoveHold = 11,
    kChainGuardHold = 12,
    kChainWalk = 13,
    kChainRun = 14,
    kChainSprint = 15,
    kChainStrafeLeft = 16,
    kChainStrafeRight = 17,
    kChainAdvance = 18,
    kChainRetreat = 19,
    kChainRollLeft = 20,
    kChainRollRight = 21,
    kChainGroundAttack = 22,
    kChainGroundSmash = 23,
    kChainSpecial = 24,
    kChainSpecial2 = 25,
    kChainTouch = 29,
    kChainSpinLeft = 30,
    kChainSpinRight = 31,
    kChainBlocking = 32,
    kChainSamePowerHold = 33,
    kChainSamePowerClick = 34,
};

// The button table: entries 0..3 the plain moves, 4..7 the powers (the same buttons with
// POWER held); the power slot of a power action is the action minus 5.
struct SChainButton
{
    int32_t m_iAction;
    uint32_t m_uButton;
};
inline constexpr SChainButton kChainButtons[8] = {
    {kChainAttack, kActAttack}, {kChainSmash, kActSmash},   {kChainGuard, kActGuard}, {kChainMove, kActMove},
    {5, kActAttack},            {6, kActSmash},             {7, kActGuard},           {8, kActMove},
};

// The interface sound a power that cannot be used plays.
inline constexpr const char* kPowerErrorSound = "menu/menu_error";

class CCombatNodeHandler
{
  public:
    virtual ~CCombatNodeHandler() = default;

    // Called when the actor enters a node of this handler. Base: stamps the actor's node
    // entry time.
    virtual void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params);
    // Called once per node run when the chain-lock mark passes. Base: nothing.
    virtual void OnMotionMark(CActor* actor);
    // Called once per node run when the end-action mark passes. Base: nothing.
    virtual void OnEndAction(CActor* actor);
    // Called when the actor leaves the node by a forced exit (not when it follows the
    // next node chosen here). Base: nothing.
    virtual void OnExit(CActor* actor);
    // Called every think while the node plays. Base: nothing.
    virtual void Update(CActor* actor, const SActorControl* control);
    virtual void UpdateChains(CActor* actor, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    // Fills usable[35] (and blocked[35] when given) with the nodes the current node chains
    // for the button table's entries: plain, power or both. False without an actor, a
    // usable table, a style set or a current node.
    virtual bool FillChainSlots(CActor* actor, bool powerPressed, bool plainPressed, CCombatNode** usable,
                                CCombatNode** blocked);
    // Stores the chosen node as the actor's next node and answers true; false leaves it.
    virtual bool ChooseNextNode(CActor* actor, const SActorControl* control);
    // Called from the actor's collision while the node plays, with the contact when the
    // collision has one. Base: the touch chain.
    virtual void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact);
    // Whether a node with this handler may be offered to the entity of the handle.
    virtual bool CanUse(const uint32_t* entityHandle);
    // An answer for the node on whether a request of `priority` may interrupt it; false
    // leaves the decision to the node.
    virtual bool OverrideInterrupt(CEntity* entity, int32_t priority, bool* allowed);
    // An override of the actor's shadow size factor; false keeps the actor's own.
    virtual bool GetShadowScale(CActor* actor, float* scale);
    // The code of the actor's current prompt.
    virtual int32_t GetPromptKind(CActor* actor);
    // True for the handler that decides between guard moves.
    virtual bool IsGuardDecision();
    // The ground attack on a target lying in reach, or null.
    virtual CCombatNode* GroundAttack(CActor* actor, const SActorControl* control);
    // The handler's reaction to a button pressed for the actor; true when it handled it.
    // Base: false.
    virtual bool OnButton(int32_t button, CActor* actor);
    // The name of the node the handler starts for a chain action; null for none (base).
    virtual const char* GetChainNodeName(int32_t action);

    // Shared helpers of the handler families.
    static bool IsActionHeld(const SActorControl* control, uint32_t bit);
    static bool WasActionPressed(const SActorControl* control, uint32_t bit);
    // Whether POWER is held and the word has the button of the first power slot whose
    // power name occurs in the current node's name.
    static bool IsSamePowerPressed(CActor* actor, const SActorControl* control, uint32_t word);
    static bool IsSamePowerPressedNow(CActor* actor, const SActorControl* control);
    static bool IsSamePowerHeld(CActor* actor, const SActorControl* control);
    // Strafe first, advance or retreat only with no strafe; no second choice.
    static bool ChooseStrafeOrAdvance(CActor* actor, const SActorControl* control);
    // The walk, run or sprint chain that the stick's speed asks for.
    static bool ChooseWalkRunSprint(CActor* actor, const SActorControl* control);
    // "menu/menu_error", at most once in 0.6 s of game time for all actors together.
    static void PlayPowerErrorSound();
    // Forgets when the error sound last played (a new session).
    static void ResetPowerErrorSound();
    // Acquires a target within 60 units and 52.5 degrees ahead; when it is a live actor
    // lying on the ground and the chain is given, turns toward it and returns that node.
    static CCombatNode* ChooseGroundTargetNode(CActor* actor, int32_t chainAction);
};

// Handlers change the control record they are handed (the stick magnitude, the request
// flags): the record is the think's own, only passed on as read-only by the node.
SActorControl* MutableControl(const SActorControl* control);
