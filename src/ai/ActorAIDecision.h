// The brain of one actor: everything the AI keeps about that actor between thinks (its
// state machine, target, orders, ranges, timers, permissions, power summary, handlers and
// team link), built in place in a slot of the AI system's pool. The subclasses the brain
// creation chooses change its behaviour through the same virtual operations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "ai/AiTypes.h"
#include "ai/handlers/AttackHandlers.h"
#include "ai/handlers/IdleHandlers.h"
#include "ai/states/States.h"
#include "core/MathUtils.h"

class CEntity;
class CActor;
class CWaypointEntity;
class CCombatNode;
class IEntityDef;
struct SActorControl;
struct SCharacterRecord;

// A short-lived instruction queued for a brain: 2 press, 3 attack notice, 4 gun. The due
// time is 0 or less for a free slot, -1 once it has fired for good.
struct CAIThought
{
    uint32_t m_uKind = 0;
    uint32_t m_uTarget = 0;
    float m_fDueTime = 0.0f;
    uint32_t m_auPayload[9] = {0, 30};
    uint8_t m_uRepeat = 0;
    float m_fRepeatTime = 0.0f;
};
// The payload of a press thought: actions A and B, move direction, speed, patience, flags.
enum : uint32_t
{
    kThoughtPress = 2,
    kThoughtAttackNotice = 3,
    kThoughtGun = 4,
    kPressNeedsChain = 1u << 0,
    kPressSetsCounter = 1u << 1,
};

// Up to 10 orders in a ring with an in-use mask.
struct SAIOrderQueue
{
    struct SEntry
    {
        uint32_t m_uKind;
        uint32_t m_uEntity;
        uint8_t m_uFlag;
        uint32_t m_uValue;
    };
    uint32_t m_uInUse = 0;
    SEntry m_aEntries[10] = {};
    uint32_t m_uWrite = 0;
    uint32_t m_uRead = 0;
    void Clear()
    {
        m_uInUse = 0;
        m_uWrite = m_uRead = 0;
    }
};

// What the power summary learns of one power slot's combat node.
struct SAIPowerNode
{
    bool m_bExists = false;
    int32_t m_iReuse = 0;     // the node's reuse value
    bool m_bCanUse = false;   // "aicanuse"
    bool m_bBlocking = false; // the node's blocking flag
    uint32_t m_uKind = 0;     // "aitype"
    int32_t m_iReuseTime = 0; // "aireusetime", seconds; negative starts on cool-down
    uint8_t m_uCombo = 0;     // low 4 bits "aicombotype", next 4 "aicomborange"
    bool m_bAcceptsRecord = true;
};

enum : uint32_t
{
    kAIComboStart = 1,
};

// A character record's AI statistics as the set-up reads them; without a record, the
// brain's own defaults.
struct SBrainStats
{
    uint32_t m_uAIClass = 12; // the record's class value; 9 (teleporter) and 5 (flier without navigation) are consulted
    bool m_bForceRanged = false;
    int32_t m_iAlertRadius = 300;
    int32_t m_iAttackRange = 70;
    float m_fMeleeTimerOffset = 0.6f;
    float m_fMeleeTimerRandomAdd = 1.2f;
    float m_fRangedTimerOffset = 1.2f;
    float m_fGrabChance = 10.0f;          // percent
    float m_fPickupThrowChance = 35.0f;   // percent
    float m_fPickupWeaponChance = 100.0f; // percent
    bool m_bNonHumanoidSkeleton = false;
    uint32_t m_uScriptLevel = 2;
    float m_fDangerRating = 5.0f;
    int32_t m_iComboLevel = 2;
    bool m_bCanFly = false;
    bool m_bNoStrafe = false;
    uint8_t m_uWillFlee = 0;
    float m_fFleeDistance = 100.0f;
};
SBrainStats ReadBrainStats(const SCharacterRecord* record);

constexpr int32_t kAIPowerKinds = 21;
// Capability bits of each power kind.
extern const uint32_t AIPowerKindMasks[kAIPowerKinds];
// The band of distances (minimum, maximum) in which a power of each kind is used.
extern const float AIPowerRangeTable[kAIPowerKinds][2];

struct SAttackInfo;

// What a started combat node tells the brains: its name, its "aitype", whether it is
// "is_power", and the time of its first event (seconds from the start) when it has one.
struct SAINodeStart
{
    uint32_t m_uName = 0;
    int32_t m_iAIType = 0;
    bool m_bIsPower = false;
    bool m_bHasEvent = false;
    float m_fFirstEvent = 0.0f;
};
// The combat nodes one player's actor started last (15, oldest first from m_iNext on).
struct SNodeUseHistory
{
    static constexpr int32_t kEntries = 15;
    struct SEntry
    {
        float m_fTime;
        uint32_t m_uName;
    } m_aEntries[kEntries] = {};
    int32_t m_iNext = 0;
};
void RecordNodeUse(SNodeUseHistory& history, uint32_t name, float now);
// Whether the name's entries of the last 15 s weigh at least the threshold (the oldest 0,
// the newest 14); cheat 3 turns the test off.
bool IsRepeatedNode(const SNodeUseHistory& history, uint32_t name, float threshold, float now);

class CActorAIDecision
{
  public:
    CActorAIDecision();
    virtual bool IsReady() { return true; }
    virtual bool IsReadyToThink() { return true; }
    virtual ~CActorAIDecision();
    virtual void SetUp(CActor* actor, IEntityDef* def);
    virtual bool Step(CActor* actor, SActorControl* control);
    virtual void ReadKeys(IEntityDef* def);
    virtual int32_t OnPathFailed();
    // Another actor pushes into the brain's actor (BumpReaction.cpp); 1 when it steps aside.
    virtual int32_t OnBumped(uint32_t entity);
    virtual bool IdleThink(uint32_t team, SActorControl* control);

    CActorAIDecision(const CActorAIDecision&) = delete;
    CActorAIDecision& operator=(const CActorAIDecision&) = delete;

    // The state change: refuses patrol and guard without permission.
    bool SetState(uint32_t id);
    void ResetState();
    void ChooseAttackHandler(int32_t weapon);
    void RefreshPowerInfo();
    // The summary of four power slots' nodes (an empty slot has no node).
    void ApplyPowerSummary(const SAIPowerNode (&nodes)[4]);
    void SetAggressionLevel(uint32_t level);
    void SetLongRange(bool on);
    bool IsFlyingOrSwimming() const;
    bool IsLongRanged();
    void AssignHeroPowers();
    void RestoreHeroPowers();
    bool IsWithinConfinement(const SVec3& point);
    bool IsInGuardArea(const CEntity* entity) const;
    // The actor's character record, or null.
    SCharacterRecord* GetRecord() const;
    bool IsHeroSide() const;
    bool IsEnemySide() const;

    // The brain update, the pre-step, the enemies switch, fear and the boss dispatch that
    // open every step; true when they ended it (with its result).
    bool StepPrelude(CActor* actor, SActorControl* control, bool& result);
    // Per-think bookkeeping and the pre-step that may spend the think elsewhere.
    void UpdateBrain(SActorControl* control);
    bool PreStep(bool& result, SActorControl* control, uint32_t& team);
    // Moves a brain from activity 0 to 1.
    void Restart();
    bool OnCollide(uint32_t entity);
    bool ApproachTarget(SVec3& direction, SActorControl* control);
    bool IsCarrying() const;
    void OnActorDied(CEntity* killer);
    int32_t GetPlayerIndex() const;
    // True for an actor that no player drives (a computer hero included).
    bool IsAiDriven() const;

    // Orders. A sequence that does not fit the queue whole is refused and reported.
    struct SOrder
    {
        uint32_t m_uKind;
        uint32_t m_uEntity;
        uint8_t m_uFlag = 0;
        uint32_t m_uValue = 0;
    };
    bool PushOrders(const SOrder* orders, int32_t count);
    void ResetOrders();
    void MoveToEntity(const char* name);
    void PickUpEntity(const char* name);
    void PickUpAndThrow(const char* name);
    void PickUpAndThrowAt(const char* object, const char* target);
    void QueuePickUpAndThrow(uint32_t object, uint32_t target);
    bool ForceTarget(uint32_t entity, bool force);
    bool SetForcedTarget(uint32_t entity, bool force);
    void SetTargetHandle(uint32_t entity) { mTarget = entity; }
    float SetWaypointPath(const char* route, int32_t start);
    void WaitFor(float seconds);

    // Facing; each does nothing while the current combat node locks the angles.
    void SetFacing(const SVec3& angles);
    void SetOriginAndAngles(const SVec3& position, const SVec3& angles);
    void FaceDirection(const SVec3& position, const SVec3& angles);
    bool DirectionTo(uint32_t entity, SVec3& out) const;
    void FaceEntity(uint32_t entity);
    bool FaceEntityAngles(uint32_t entity, SVec3& out) const;
    int32_t TurnCheck(CActor* actor, CEntity* target, bool allowStateChange, float cosine);

    // Threats, attacker counts and the orders of scripts and teams.
    void RegisterThreat(const SVec3& position, uint32_t team, float radius, float duration, uint32_t source,
                        uint32_t kind);
    bool ReactToThreats(const SVec3& position, SActorControl* control);
    float GetThreatLevel() const;
    int32_t CountLiveAttackers() const;
    int32_t CountOtherAttackers(uint32_t entity) const;
    float GetDistress() const;
    // Posts the hero's help requests to its team, at most every 0.25 s (fast) or 1 s.
    void PostTeamHelp(bool fast);
    // Node notices (NodeNotices.cpp): the brain's actor started a combat node; the side
    // (-1 left, +1 right) on which the actor can roll away from the attacker; a reaction
    // thought that presses the action for 0.45 s.
    void OnNodeStarted(const SAINodeStart* node);
    bool FindDodgeSide(CActor* attacker, int32_t& side);
    void AddReactionThought(uint32_t action, uint32_t source);
    // The hit reaction (HitReaction.cpp), and the turn on an attacker it makes.
    void OnHit(const SAttackInfo& hit);
    void TurnOnAttacker(uint32_t attacker);
    // An attack or shot met the entity, which is not an actor.
    void OnAttackObstructed(uint32_t entity);
    // Makes the entity the target and sends the actor toward it; false unless an actor.
    bool SetAttackTarget(uint32_t entity, bool lock);
    void MoveActorToEntity(uint32_t entity);
    // How the pushed actor lies from the pusher's facing: 0 ahead, -1 or +1 aside, 99 behind.
    int32_t GetBumpSide(CActor* pusher, CActor* pushed, bool idleWhenBehind, float threshold);
    void QueueAttackByName(const char* name, bool flag);
    void QueueAttackByHandle(uint32_t entity, bool flag);
    void AttackEntityWithType(const char* name, uint32_t type, bool flag);
    void QueueAttack(uint32_t entity, uint32_t extra, bool flag);
    void QueueGoAndFace(const char* name);
    void ClearCommands() { ResetOrders(); }
    void Pause(float seconds);
    void ResetTargets();
    // Runs from the actor (8 flee steps; a time above 0 starts the flee timer) and keeps it
    // as the command target.
    void FleeFromEntity(uint32_t entity, float time);
    // A fear powerup makes the brain flee its source, a confusion powerup pauses it.
    void ApplyFearAndConfusion();
    void ClearCurrentThought()
    {
        mCurrentThought.m_fDueTime = -1.0f;
        mCurrentThought.m_uTarget = 0;
    }
    bool MayHeroAttack() const;
    bool IsOnScreen(bool strict) const;
    bool TakeThoughtTarget(const CAIThought& thought);
    bool GetAnglesToward(SVec3& out, uint32_t entity) const;
    bool LeavePathForThreatenedHero();
    // Shows a hidden enemy once a player's hero can see it (the line test decides).
    void RevealCheck(int32_t priority);
    // The throttled line test; false when it cannot run this think (the answer is not known).
    bool TraceLine(const SVec3& from, const SVec3& to, int32_t priority, bool& clear);
    // Cover, flight and line tests (CoverPoints.cpp). The full line test sweeps the box in
    // sight mode (tiles, doors, the world) or body mode (bodies but the ignored one); a
    // test that ran gives the entity it struck (0 for none, or a hit without one).
    bool TraceLine(const SVec3& from, const SVec3& to, const SVec3& box, SVec3& hit, int32_t priority,
                   uint8_t& blocked, bool sight, uint32_t ignore, uint32_t* struck = nullptr);
    bool CanSeeEntity(uint32_t entity);
    static void BuildCoverPoints();
    static CWaypointEntity* GetCoverWaypoint(int32_t index);
    bool FindNearestHeroPosition(SVec3& out) const;
    bool FindCover(SVec3& out, int32_t held);
    void ArriveAtCover();
    bool FleeFrom(const SVec3& threat, SVec3& out, int32_t steps, bool startTimer);
    // Hero following on or off; on follows the given hero, or the primary player's hero.
    void SetFollowingHero(bool on, CActor* hero);
    // An object to pick up and throw (or a weapon to take) on the way to the target.
    bool FindPickup(SVec3& position, uint32_t& handle, float radius, float tolerance);

    // The six attacker slots through which brains tell each other who attacks whom.
    bool RegisterAttacker(uint32_t attacker);
    bool IsAttacker(uint32_t entity) const;
    uint32_t GetLastAttacker() const;
    void EngageTarget(uint32_t target);

    // Target acquisition, team-combo approach, holds.
    bool FindAttackTarget(uint32_t team, uint32_t& out);
    bool AcquireTarget(uint32_t team, float heroDelay, float otherDelay);
    bool IsTargetFightingAI() const;
    uint32_t PickLeastEngagedEnemy(bool nearLead);
    uint32_t CountLeaderAttackers() const;
    bool TryStartTeamCombo();
    void RestartTeamCombo();
    bool FindComboApproach(CActor* target, uint32_t type, int32_t& slot) const;
    // Nothing stands between the actor and the target for a combo approach.
    bool IsComboWayClear(CActor* target) const;
    bool CheckHold(uint32_t entity);
    // Counts a failed path toward the chased target; after a few in a row from the same spot
    // the target is given up (dropped, and passed over by the target search for a while).
    void NoteChaseFailure(uint32_t noted);
    bool IsTargetGivenUp(uint32_t entity) const;
    // The focus target's upkeep in the target search; the count of the AI heroes' attackers.
    int32_t UpdateFocusTarget(uint32_t team, int32_t aiCandidates, CActor* const* heroes, int32_t heroCount);
    // Takes back the actor's pending node request (state 3) by entering "idle".
    void ResetNodeRequest();
    // The first player-controlled actor gets the first AI-driven actor with a player slot as
    // partner when its partner entry is empty or stale.
    static void AssignPartners();
    // The pick-up decisions on the way to a target: whether the brain may take one, and the
    // walk to it.
    bool MayPickUpOnTheWay(uint32_t team) const;
    void HeadForPickup(const SVec3& point);

    // Movement steps the states run.
    bool BeelineStep(SActorControl* control);
    bool MoveToPoint(const SVec3& point);
    float SampleOpenSpace();
    // The flight plan of the path states: 1 when the way to the goal is clear at the jump
    // height (a brain that can fly takes off), 0 otherwise.
    int32_t CheckJumpOver(SActorControl* control = nullptr);
    // Pursuit (Pursuit.cpp): the path set-up of state 2, the chase step of state 4, the
    // pursuit and chase toward mTarget, keeping weapon range, the move to an ally's
    // formation place.
    bool SetUpPathToTarget(uint32_t team);
    bool ChaseStep(SActorControl* control);
    bool PursueStep(SActorControl* control);
    bool ChaseTarget();
    bool KeepWeaponRange(uint32_t target);
    bool MoveToActor(uint32_t entity);
    // A player-controlled hero touching an "elev" entity calls its team to the elevator.
    void OnElevatorContact(uint32_t entity);
    // Sends the actor to mMoveGoal (false for a target outside the confinement).
    bool WalkToGoal();
    // The actor flies now.
    bool CanFlyNow() const;
    // Combat positioning around the target; the weighted pick of a direction by scores.
    bool CombatPosition(SVec3& direction, SActorControl* control, bool& attack);
    static int32_t PickWeightedDirection(const int32_t (&scores)[4], int32_t v);
    bool HoldNearTarget(SVec3& direction);
    bool IsCramped() const;
    bool FindThrowable(uint32_t& out) const;
    // A navigation jump toward the path follower's point q (the follower is the actor's).
    bool StartNavJump(int32_t code, float maximum);
    bool StartNavJumpToward(const SVec3& q, int32_t code, float maximum);
    bool ReturnHome();
    bool IsOutsideLeash() const;
    bool IsBusy() const;
    int32_t GetPowerButton(uint32_t capability) const;
    void SetCanMove(bool on);
    void SetHold(bool on, float distance);
    void SetTeamFollow(bool on);
    void SetEntityGoal(bool on);
    void SetIgnoreAttacks(bool on);
    void SetReturningHome(bool on);
    // The riding check: true (brain sent to Idle) while the actor stands on a moving mover.
    bool StopIfRiding();
    // The actor's team as the Idle state hands it to the idle think.
    uint32_t IdleTeam() const;

    // Thoughts (Thoughts.cpp). A full queue drops the new thought.
    void AddThought(float delay, uint32_t kind, uint32_t target, const uint32_t (&payload)[9], uint8_t repeat,
                    float repeatTime);
    bool RunThoughts(SActorControl* control);
    bool PursueThoughtTarget(SActorControl* control);
    void FirePressThoughtsNow();
    void CancelPressThoughts();
    void SetThoughtTarget(uint32_t entity) { mCurrentThought.m_uTarget = entity; }
    void DropTarget()
    {
        mCurrentThought.m_uTarget = 0;
        mTarget = 0;
    }
    bool IsIdleOrMoving() const { return mState == 1 || mState == 6 || mState == 7 || mState == 8; }
    bool TryOpenDoor(SActorControl* control);
    // The current node chains to a node for the chain action (free: one that takes input).
    bool HasChainedNode(int32_t action) const;
    bool HasChainedNodeFree(int32_t action) const;
    // The nearest living player-controlled hero, or null.
    CActor* FindNearestPlayerHero() const;
    // An actor of the players' heroes that a player drives and whose target is the entity.
    bool IsTargetOfPlayerHero(uint32_t entity) const;

    // Power choice and aiming (PowerChoice.cpp).
    bool ChoosePower(uint32_t mask, int32_t& slot, uint32_t& kind, float distance, bool startCooldown);
    void AimPowerShot(uint32_t target, int32_t button, SActorControl* control);
    void SetAimTrack(const SVec3& position, const SVec3& velocity, float time);
    float GetThrowChance() const;
    bool TestPowerRange(uint32_t entity);
    void QueuePressThought(uint32_t a, uint32_t b, float delay, bool requireChain, bool raiseEvent);

    // Positioning the attack code reads (CombatMovement.cpp).
    bool HoldBackWhenCramped();
    // Boss mode (states/BossStates.cpp): the per-think dispatch by boss id with the
    // surrounded power (true ends the think), the crowd test and the taunt by chance.
    bool BossStep(SActorControl* control);
    bool CountCrowd(float radius) const;
    // The nearest living player-controlled hero within the distance of `from` (the brain's
    // actor when null), else the last AI-controlled one within it in the hero list.
    CActor* FindNearestHero(CActor* from, float maxDistance) const;
    void MaybeTaunt(float chance);
    // The boss hook of a boss-mode brain in a think in which it waits, and the beams the
    // tactics play (three effects: along the full and the unit vector, and at the end).
    void BossHook(SActorControl* control);
    void PlayBeam(uint32_t from, uint32_t to, uint32_t effect);
    void PlayBeamPoints(const SVec3& from, const SVec3& to, uint32_t effect);
    // The brain's attack pattern (patterns/): one step, entering the current node, and
    // whether the current node is unfinished; each does nothing without a pattern.
    void StepPattern();
    void EnterPatternNode();
    bool IsPatternNodeBusy();
    // Keeps the actor `height` above the walkable ground under it: "GUARD" sinks, "MOVE" rises.
    void KeepHeight(SActorControl* control, float height);
    // The flight steering of a flying actor, think by think: a pending vertical step, then the
    // target height (the brain's, or 48 over the walkable ground). True unless it pressed a
    // rise that has not brought the actor to its height yet.
    bool HoverStep(SActorControl* control);
    // The ambush search: the nearest living actor of another side (not teamless) within the
    // alert range of the waiting brain's actor; 0 when none.
    uint32_t FindAmbushTarget() const;
    bool HasLineOfFire(bool& blocked);
    bool GetFollowPosition(SVec3& out);
    // Formation places and the follow point behind a hero; "did nothing" until the hero
    // following exists: no place, and the point is the hero's own position.
    // Hero following (HeroFollowing.cpp): the place (0..3) the own actor takes behind the
    // lead hero, the point of a place, the catch-up along the trail, the halt where the
    // actor stands and whether the actor lies outside the middle of the screen.
    int32_t TakeFormationPlace(CActor* lead, CActor* own);
    bool GetFollowPoint(CActor* lead, int32_t place, SVec3& out) const;
    bool FollowPlayerTrail(bool force);
    void HaltInPlace();
    bool IsOffScreen() const;

    IAIAttackHandler* GetAttackHandler() const { return mAttackHandler; }
    IAIIdleHandler* GetIdleHandler() const { return mIdleHandler; }
    CFSMMachine& GetMachine() { return mStateMachine; }

    // Fields, named as every AI routine reads them.
    float mPlayerTargetDelay = 0.0f;
    CFSMMachine mStateMachine;
    SBrainStates mStates;
    uint8_t bFSMEnabled = 1;
    uint32_t mActivity = 0;
    uint32_t mState = 1;
    uint32_t mPrevState = 1;
    CActor* mActor = nullptr;
    uint32_t mAIClass = 12;
    uint32_t mTarget = 0;
    float mWaitUntil = 0.0f;
    uint32_t mBehaviourKind = 2;
    SVec3 mMovePoint = {0.0f, 0.0f, 0.0f};
    float mFollowYaw = -1.0f;
    SVec3 mMoveGoal = {0.0f, 0.0f, 0.0f};
    SVec3 mSidestepDir = {0.0f, 0.0f, 0.0f};
    SVec3 mLeaderLastPos = {0.0f, 0.0f, 0.0f};
    CAIThought mThoughts[4];
    uint32_t mKnownHealth = 0;
    CAIThought mCurrentThought;
    uint32_t mPickupTarget = 0;
    uint32_t mWeaponPickup = 0;
    struct
    {
        uint32_t m_uEntity;
        float m_fTime;
    } mAttackers[6] = {};
    uint32_t mPowerComboType[4] = {};
    uint32_t mPowerComboRange[4] = {};
    float mComboReadyTime = 0.0f;
    int32_t mTrailIndex = -1;
    float mTrailTime = 0.0f;
    uint32_t mBrainParam = 0;
    float mNextThinkTime = 0.0f;
    float mNextHelpTime = 0.0f;
    float mNextGrabTime = 0.0f;
    uint32_t mForcedTarget = 0;
    uint32_t mGoalEntity = 0;
    uint32_t mWaypoints[20] = {};
    int32_t mWaypointIndex = 0;
    int32_t mWaypointCount = 0;
    uint32_t mCoverState = 0;
    float mCoverRetryTime = 0.0f;
    int32_t mCoverPoint = -1;
    int32_t mCoverSide = 0;
    SVec3 mMuzzleOffset = {41.0f, -6.0f, 46.0f};
    SVec3 mPosturePos = {0.0f, 0.0f, 0.0f};
    uint8_t mPostureSet = 0;
    SVec3 mPosturePoint = {1.0f, 0.0f, 0.0f};
    int32_t mPostureDir = -1;
    float mPostureTime = 0.0f;
    uint8_t mAllowFlags = 0xff;
    uint8_t mModeFlags = 1;
    // The range block that GetBrainRanges hands out: mAlertRange ... mSpeedMax.
    float mAlertRange = 300.0f;
    float mAttackRange = 70.0f;
    float mDecisionInterval = 1.0f;
    float mMeleeTimerOffset = 0.6f;
    float mMeleeTimerRandomAdd = 1.2f;
    float mRangedTimerOffset = 1.2f;
    float mGrabChance = 0.1f;
    float mPickupThrowChance = 0.35f;
    float mPickupWeaponChance = 1.0f;
    uint32_t mScriptLevel = 2;
    float mSpeedMax = 2.5f;
    uint8_t mFlagsC = 1u << 2;
    // Bit 3 is read by later routines and set by none: it stays clear.
    uint8_t mFlagsD = 0;
    uint8_t mFlagsE = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 6);
    // Bit 3 is read by later routines and set by none: it stays clear.
    uint8_t mFlagsF = 0;
    uint8_t mFlagsG = 1u << 5;
    uint8_t mFlagsH = 0;
    uint8_t mFlagsI = (1u << 2) | (1u << 4) | (1u << 5);
    uint8_t mRevealCursor = 0;
    uint8_t mPatrolIdle = 1;
    int32_t mActionCounter = 0;
    int32_t mJumpDir = 0;
    float mJumpTargetHeight = 0.0f;
    float mLastGroundHeight = 0.0f;
    float mAttackDelayUntil = 0.0f;
    float mAlertScale = 1.0f;
    float mNextPickupSearch = 0.0f;
    float mTargetGiveUpTime = 0.0f;
    int32_t mTracePriority = 0;
    float mRangeB = 450.0f;
    int32_t mNavJumpStep = 0;
    uint32_t mFollowDelay = 0;
    int32_t mOrbitDir = 0;
    uint8_t bOrbitSet = 0;
    SVec3 mNavJumpDir = {0.0f, 0.0f, 0.0f};
    int32_t mRequestedAttack = -1;
    SAIOrderQueue mCommands;
    uint32_t mOrderCount = 0;
    int32_t mSpecialMove = 0;
    uint32_t mCapabilityMask = 0;
    uint32_t mPowerKind[4] = {};
    uint32_t mPowerFlags[4] = {};
    float mPowerCooldown[4] = {};
    float mPowerReadyTime[4] = {};
    uint8_t mFlyToGoal = 0;
    uint8_t mFleeMode = 0;
    float mFleeDistance = 100.0f;
    float mDangerRating = 5.0f;
    float mNextFidgetTime = 0.0f;
    uint8_t mOnScreen = 0;
    uint8_t mReturningToFollow = 0;
    float mRetargetTime = 0.0f;
    float mGuardRadius = 400.0f;
    SVec3 mHomePosition = {0.0f, 0.0f, 0.0f};
    uint32_t mCoverGoto = 0;
    uint32_t mAggression = 3;
    float mForcedTargetUntil = 0.0f;
    float mOpenSpace = 0.5f;
    float mOpenSpaceTime = 0.0f;
    float mNextCoverCheck = 0.0f;
    struct
    {
        uint8_t m_uFlag;
        float m_fExpiry;
        SVec3 m_vPosition;
    } mLastTargetSeen = {};
    // A chase whose path keeps failing where the actor stands (a closed door, a gap the grid
    // does not cross) gives its target up for a while: the target search passes it over.
    struct
    {
        uint32_t m_uTarget;
        int32_t m_iCount;
        SVec3 m_vPosition;
        uint32_t m_uGivenUp;
        float m_fGivenUpUntil;
    } mChaseFailures = {};
    float mHoldDistance = 0.0f;
    // The guarded entity's instance name (an interned name handle), 0 none.
    uint32_t mGuardEntity = 0;
    IAIAttackHandler* mAttackHandler = nullptr;
    alignas(16) unsigned char mAttackHandlerStorage[kAttackHandlerStorage];
    IAIIdleHandler* mIdleHandler = nullptr;
    alignas(16) unsigned char mIdleHandlerStorage[kIdleHandlerStorage];
    uint32_t mTeam = 0;
    float mWaitEndTime = 0.0f;
    float mWaitStartTime = 0.0f;
    int32_t mPatternSequence = 0;
    int32_t mPatternNode = 0;
    uint32_t mPatternState = 0;
    uint32_t mPatternInterrupt = 0;
    uint32_t mMeleeMode = 1;
    float mTimeNow = 0.0f;
    float mAttackLockUntil = 0.0f;
    float mSpeedWantedMax = 1.5f;
    float mSpeedScale = 0.5f;
    float mSpeedWanted = 0.0f;
    float mPostureUntil = 0.0f;
    float mPatrolSpeed = 0.5f;
    float mRunTime = 4.0f;
    uint32_t mAIType = 0;
    float mRetreatUntil = 0.0f;
    uint32_t mCommandTarget = 0;
    float mFleeUntil = 0.0f;
    uint32_t mProtectedEntity = 0;
    float mPackTimer = 0.0f;
    uint32_t mPackState = 0;
    uint8_t mAggressionFlags = (1u << 1) | (1u << 4);
    uint32_t mRepositionLevel = 2;
    uint32_t mBumper = 0;
    float mBumpReactTime = 0.0f;
    float mNextSidestepTime = 0.0f;
    uint32_t mSavedPowerName[2] = {};
    // Read by later routines; the power summary and the handler choice clear them.
    uint32_t mTeamComboCount = 0;
    float mTeamHelpTimer = 0.0f;

  private:
    // The object search of FindCover, and the gun stance thought queued at a cover.
    bool FindObjectCover(SVec3& out, CActor* target);
    void QueueGunThought();
    template <class T> T* BuildAttackHandler();
    template <class T> T* BuildIdleHandler();
    void DestroyAttackHandler();
};

template <class T> inline T* CActorAIDecision::BuildAttackHandler()
{
    static_assert(sizeof(T) <= kAttackHandlerStorage, "an attack handler fits its storage");
    DestroyAttackHandler();
    T* handler = new (mAttackHandlerStorage) T();
    mAttackHandler = handler;
    return handler;
}

template <class T> inline T* CActorAIDecision::BuildIdleHandler()
{
    static_assert(sizeof(T) <= kIdleHandlerStorage, "an idle handler fits its storage");
    T* handler = new (mIdleHandlerStorage) T();
    mIdleHandler = handler;
    return handler;
}

// The subclasses the brain creation chooses; their own behaviour comes with their code.
class CAITeleporter final : public CActorAIDecision
{
};
class CAIProtect final : public CActorAIDecision
{
  public:
    bool Step(CActor* actor, SActorControl* control) override;
    bool GuardPartner();
};
class CAIPackHunt final : public CActorAIDecision
{
  public:
    void SetUp(CActor* actor, IEntityDef* def) override;
    bool Step(CActor* actor, SActorControl* control) override;
    int32_t OnPathFailed() override;
    int32_t OnBumped(uint32_t entity) override;
    void LeaderStep();
    bool MemberStep();
};

// The pack hunters' leader and quarry, and the enemy chosen to fight the lead hero; the
// zone start clears them.
extern uint32_t AIPackLeader;
extern uint32_t AIPackQuarry;
extern uint32_t gLeadHeroAttacker;
class CAIFlyingCreatures final : public CActorAIDecision
{
};

// The hero actor of a player slot, or null.
CActor* GetPlayerHero(int32_t player);
// The formation behind the lead hero: entry 0 the lead hero, 1 to 3 the followers.
extern uint32_t AIFormation[4];
// The lead hero that ChooseLeadHero recorded, its partner, and the partners by player slot.
extern uint32_t AILeadHero;
extern uint32_t AILeadPartner;
extern uint32_t AIPartners[4];
// The focus target the brains share while the AI prompt state is 2; the zone start clears it.
extern uint32_t AIFocusTarget;
// The facing quadrant of a yaw in degrees: 0 A (below 45 or from 315), 1 B, 2 C, 3 D.
int32_t FormationQuadrant(float yawDegrees);

// The storage of one pool slot.
constexpr size_t kBrainRecordSize = 3320;

// The fragment of an entity name that marks the flying creatures.
extern const char kFlyingCreatureFragment[];

// Shuffles the first two of `count` candidates, each swapped with a candidate drawn from
// the synchronised stream; positions at or past the count stay.
void ShuffleHeroPowerCandidates(const char** candidates, int32_t count);
// What the power summary and the hero power assignment read of a power's combat node (an
// empty record for none), and whether the assignment may give the power to a hero.
SAIPowerNode DescribePowerNode(const CCombatNode* node, const SCharacterRecord* record);
bool IsAssignablePowerNode(const SAIPowerNode& node);
