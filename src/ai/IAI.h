// The AI system's interface: every operation other subsystems use to reach a brain. A
// brain operation takes the brain handle first; on a handle that names no live brain it
// does nothing and answers false, 0, null or the default named beside it.
#pragma once
#include <cstdint>

#include "ai/AiTypes.h"
#include "core/MathUtils.h"

class CActor;
class CAITeam;
class CActorAIDecision;
class CCombatNode;
class IEntityDef;
struct SActorControl;

// What a team call does: nothing (no team, a quiet zone), call the team back to the caller,
// or send it at the caller's target.
constexpr int32_t kTeamCallNone = 0;
constexpr int32_t kTeamCallRegroup = 1;
constexpr int32_t kTeamCallAttack = 2;

class IAI
{
  public:
    virtual ~IAI() = default;
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    // 0 when the pool is full: the actor then runs without a brain.
    virtual AIBrainHandle CreateBrain(CActor* actor, IEntityDef* def) = 0;
    // Ignores a handle that names no live brain.
    virtual void FreeBrain(AIBrainHandle brain) = 0;
    // The brain byte of the actor's saved-state record (its byte 10).
    virtual void SaveBrainState(AIBrainHandle brain, uint8_t* record) = 0;
    virtual void LoadBrainState(AIBrainHandle brain, const uint8_t* record) = 0;
    virtual bool StepBrain(AIBrainHandle brain, CActor* actor, SActorControl* control) = 0;
    virtual void ReadBrainKeys(AIBrainHandle brain, IEntityDef* def) = 0;
    virtual void ResetBrain(AIBrainHandle brain) = 0;
    virtual void SetBrainCanMove(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanTarget(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanThrow(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanChase(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanPatrol(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanGuard(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanReengage(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainKeepsRoute(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanEngage(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainFollowingHero(AIBrainHandle brain, bool on, CActor* hero) = 0;
    virtual void SetBrainLongRangeFlag(AIBrainHandle brain, bool on) = 0;
    virtual bool CanBrainMove(AIBrainHandle brain) = 0;
    virtual bool CanBrainTarget(AIBrainHandle brain) = 0;
    virtual bool CanBrainThrow(AIBrainHandle brain) = 0;
    virtual bool CanBrainChase(AIBrainHandle brain) = 0;
    virtual bool CanBrainPatrol(AIBrainHandle brain) = 0;
    virtual bool CanBrainGuard(AIBrainHandle brain) = 0;
    virtual bool CanBrainReengage(AIBrainHandle brain) = 0;
    virtual bool DoesBrainKeepRoute(AIBrainHandle brain) = 0;
    virtual bool CanBrainEngage(AIBrainHandle brain) = 0;
    virtual bool IsBrainFollowingHero(AIBrainHandle brain) = 0;
    virtual bool IsBrainLongRange(AIBrainHandle brain) = 0;
    virtual bool IsBrainNavJumping(AIBrainHandle brain) = 0;
    virtual void FollowLeadHero(AIBrainHandle brain) = 0;
    virtual void SetBrainAttackRange(AIBrainHandle brain, float range) = 0;
    virtual void SetBrainAlertRange(AIBrainHandle brain, float range) = 0;
    virtual void SetBrainDecisionInterval(AIBrainHandle brain, float seconds) = 0;
    virtual void SetBrainMeleeTimerOffset(AIBrainHandle brain, float seconds) = 0;
    virtual void SetBrainMeleeTimerRandomAdd(AIBrainHandle brain, float seconds) = 0;
    virtual void SetBrainRangedTimerOffset(AIBrainHandle brain, float seconds) = 0;
    virtual void SetBrainGrabChance(AIBrainHandle brain, float chance) = 0;
    virtual void SetBrainPickupThrowChance(AIBrainHandle brain, float chance) = 0;
    virtual void SetBrainScriptLevel(AIBrainHandle brain, uint32_t level) = 0;
    virtual uint32_t GetBrainScriptLevel(AIBrainHandle brain) = 0;
    virtual void SetBrainFlee(AIBrainHandle brain, uint8_t mode) = 0;
    virtual void SetBrainActive(AIBrainHandle brain, bool on) = 0;
    virtual bool IsBrainPathing(AIBrainHandle brain) = 0;
    virtual void SetBrainNoticeFlag(AIBrainHandle brain, bool on) = 0;
    virtual bool GetBrainNoticeFlag(AIBrainHandle brain) = 0;
    virtual void SetBrainMuzzlePoint(AIBrainHandle brain, const SVec3& point) = 0;
    virtual void SetHoldAI(AIBrainHandle brain, bool hold, float radius) = 0;
    virtual bool IsBrainHeld(AIBrainHandle brain) = 0;
    virtual int32_t QueryBrainTarget(AIBrainHandle brain) = 0;
    // 0.0 without a brain.
    virtual float GetBrainAttackRange(AIBrainHandle brain) = 0;
    virtual void SetBrainSpeedMax(AIBrainHandle brain, float speed) = 0;
    // -1.0 without a brain.
    virtual float SetBrainWaypointPath(AIBrainHandle brain, const char* path, int32_t start) = 0;
    virtual bool NotifyBrainEmpty(AIBrainHandle brain, void* pointer) = 0;
    virtual void ResetForZone() = 0;
    virtual void ResetBrainState(AIBrainHandle brain) = 0;
    virtual void SetBrainBehaviourKind(AIBrainHandle brain, uint32_t kind) = 0;
    virtual void RunTeamUpdate(AIBrainHandle brain) = 0;
    virtual int32_t OnBrainBumped(AIBrainHandle brain, uint32_t entity) = 0;
    virtual void OnBrainHit(AIBrainHandle brain, const void* attack) = 0;
    virtual void OnAttackerHit(AIBrainHandle brain, uint32_t entity) = 0;
    virtual void OnBrainNodeEvent(AIBrainHandle brain, uint16_t value) = 0;
    virtual void SetBrainParam(AIBrainHandle brain, uint32_t value) = 0;
    virtual void NoteBrainControl(AIBrainHandle brain, float a, float b, uint32_t entity) = 0;
    virtual void UpdateBrain(AIBrainHandle brain, SActorControl* control) = 0;
    virtual bool EnterBrainPickup(AIBrainHandle brain) = 0;
    virtual bool MoveBrainToActor(AIBrainHandle brain, uint32_t entity) = 0;
    virtual bool OnBrainCollide(AIBrainHandle brain, uint32_t entity) = 0;
    virtual int32_t OnBrainPathFailed(AIBrainHandle brain) = 0;
    virtual bool SnapBrainPoint(AIBrainHandle brain, const SVec3& point, SVec3& out) = 0;
    // Whether the brain's actor can walk to the target unblocked; out is the grid point to use.
    virtual bool IsBrainPathClear(AIBrainHandle brain, const SVec3& target, SVec3& out) = 0;
    virtual bool SetBrainTarget(AIBrainHandle brain, uint32_t entity, bool force) = 0;
    virtual bool ForceBrainTarget(AIBrainHandle brain, uint32_t entity, bool force) = 0;
    virtual uint32_t GetBrainBehaviourKind(AIBrainHandle brain) = 0;
    virtual uint32_t GetBrainParam(AIBrainHandle brain) = 0;
    // 1.0 without a brain.
    virtual float UpdateBrainSpeed(AIBrainHandle brain) = 0;
    virtual uint32_t GetBrainPickupTarget(AIBrainHandle brain) = 0;
    virtual const float* GetBrainRanges(AIBrainHandle brain) = 0;
    virtual bool IsBrainOnPath(AIBrainHandle brain) = 0;
    virtual void SetBrainOnPath(AIBrainHandle brain, bool on) = 0;
    // Never null: a zero vector without a brain.
    virtual const SVec3* GetBrainMoveGoal(AIBrainHandle brain) = 0;
    virtual const SVec3* GetBrainHomePosition(AIBrainHandle brain) = 0;
    virtual float GetBrainRangeB(AIBrainHandle brain) = 0;
    // The jump speed of the actor's brain (its second range); 0 without an actor or brain.
    virtual float GetBrainJumpSpeed(const CActor* actor) = 0;
    virtual void SetBrainElevator(AIBrainHandle brain, uint32_t entity) = 0;
    virtual bool MoveBrainToPoint(AIBrainHandle brain, const SVec3& point) = 0;
    virtual void OnBrainNodeStarted(AIBrainHandle brain, const CCombatNode* node) = 0;
    virtual int32_t OnBrainPathLink(AIBrainHandle brain, int32_t code, float value) = 0;
    virtual void QueueBrainAttack(AIBrainHandle brain, uint32_t first, uint32_t second, float delay, bool a,
                                  bool b) = 0;
    virtual bool IsBrainWaiting(AIBrainHandle brain) = 0;
    virtual void WaitBrain(AIBrainHandle brain, float seconds) = 0;
    virtual void PauseBrain(AIBrainHandle brain, float seconds) = 0;
    virtual void ClearBrainRequestedAttack(AIBrainHandle brain) = 0;
    virtual int32_t ApplyBrainRequestedAttack(AIBrainHandle brain) = 0;
    virtual void RefreshBrainHandlers(AIBrainHandle brain) = 0;
    virtual uint32_t GetBrainTarget(AIBrainHandle brain) = 0;
    virtual void SetBrainTargetHandle(AIBrainHandle brain, uint32_t entity) = 0;
    virtual float GetBrainDangerRating(AIBrainHandle brain) = 0;
    virtual void ChooseAttackHandler(AIBrainHandle brain, int32_t weapon) = 0;
    virtual void DelayBrainAttack(AIBrainHandle brain, float seconds) = 0;
    virtual int32_t GetBrainPowerButton(AIBrainHandle brain, uint32_t capability, uint32_t value) = 0;
    // -1.0 without a brain.
    virtual float GetBrainThreatLevel(AIBrainHandle brain) = 0;
    virtual float FindBrainThreat(AIBrainHandle brain) = 0;
    virtual void SetBrainAggression(AIBrainHandle brain, uint32_t level) = 0;
    virtual uint32_t GetBrainAggression(AIBrainHandle brain) = 0;
    virtual void RefreshAllBrains() = 0;
    virtual void SetBrainLongRange(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainCanFly(AIBrainHandle brain, bool on) = 0;
    virtual void SetBrainHomeHere(AIBrainHandle brain, float distance) = 0;
    virtual void SetBrainCoverGoto(AIBrainHandle brain, uint32_t value) = 0;
    virtual void GuardEntity(AIBrainHandle brain, float distance, const char* entity) = 0;
    virtual void NotifyBrain(uint32_t attacker, uint32_t victim, float distance) = 0;
    virtual bool ConsumeBrainEvent(AIBrainHandle brain) = 0;
    // The team call of the actor's team (the flag: check only); its mode, kTeamCallNone
    // without a team or in a quiet zone.
    virtual int32_t ThinkForActor(CActor* actor, bool flag) = 0;
    // The mode a team call of the actor would take now; changes nothing, so the HUD may
    // ask it every frame.
    virtual int32_t GetTeamCallMode(CActor* actor) = 0;
    virtual bool GetTeamOrderFlag(CActor* actor, uint8_t& out) = 0;
    // A player's order to the team of the actor's brain: the code, for 20 s of game time.
    virtual void SetTeamOrder(CActor* actor, uint8_t code) = 0;
    virtual bool StepActorBrain(CActor* actor, SActorControl* control) = 0;
    virtual bool FollowPlayerTrail(AIBrainHandle brain, bool on) = 0;
    virtual void OnActorDied(AIBrainHandle brain, uint32_t killer) = 0;
    // 12 without a brain.
    virtual uint32_t GetBrainAIClass(AIBrainHandle brain) = 0;
    virtual bool SetBrainAttackTarget(AIBrainHandle brain, uint32_t entity, bool flag) = 0;
    virtual void SetBrainTeamPlayer(AIBrainHandle brain, bool on) = 0;
    virtual void Nothing() = 0;
    virtual float GetBossTuning(AIBrainHandle brain) = 0;
    virtual void SetBossTuning(AIBrainHandle brain, float value) = 0;
    virtual void PickUpEntity(AIBrainHandle brain, const char* entity) = 0;
    virtual void PickUpAndThrow(AIBrainHandle brain, const char* entity) = 0;
    virtual void PickUpAndThrowAt(AIBrainHandle brain, const char* object, const char* target) = 0;
    virtual void MoveBrainToEntity(AIBrainHandle brain, const char* entity) = 0;
    virtual void QueueAttackByName(AIBrainHandle brain, const char* entity, bool flag) = 0;
    virtual void QueueAttackByHandle(AIBrainHandle brain, uint32_t entity, bool flag) = 0;
    virtual void AttackEntityWithType(AIBrainHandle brain, const char* entity, uint32_t kind, bool flag) = 0;
    virtual uint32_t PickLeastEngagedEnemy(AIBrainHandle brain, bool nearLeadHero) = 0;
    virtual void QueueGuardByName(AIBrainHandle brain, const char* entity) = 0;
    virtual CActorAIDecision* GetBrainAlias(AIBrainHandle brain) = 0;
    virtual CActorAIDecision* GetBrainAlias2(AIBrainHandle brain) = 0;
    virtual void CommandBrainToEntity(AIBrainHandle brain, uint32_t entity, float value) = 0;
    virtual AITeamHandle JoinTeam(AIBrainHandle brain, uint32_t value) = 0;
    virtual void FreeTeam(AITeamHandle team) = 0;
    virtual CAITeam* GetTeam(AITeamHandle team) = 0;
    virtual CAITeam* GetBrainTeam(AIBrainHandle brain) = 0;
    virtual AITeamHandle GetBrainTeamHandle(AIBrainHandle brain) = 0;
    virtual void UpdateTeams() = 0;
    virtual void LeaveTeam(AITeamHandle team, AIBrainHandle brain) = 0;
    virtual void TeamCommand(AITeamHandle team, int32_t a, int32_t b, uint32_t entity) = 0;
    virtual void TeamForEach(AITeamHandle team, uint32_t a, uint32_t b) = 0;
    virtual void AddTeamHelpRequest(AITeamHandle team, uint32_t kinds, const uint32_t& requester,
                                    int32_t priority, const uint32_t& subject, float duration) = 0;
    virtual void RegisterThreat(uint32_t entity, float radius, float duration) = 0;
    // A timed boss sound for the active player's actor: the sound's name, its level and the
    // seconds before the next one may play; false when none played.
    virtual bool PlayBossSound(const char* sound, int32_t volume, float gap) = 0;
    virtual uint32_t LoadPattern(const char* pattern) = 0;
    virtual void SetPatternSequence(AIBrainHandle brain, const char* sequence) = 0;
    virtual const char* GetLeadHeroName() = 0;
    // The lead hero the last lead-hero choice recorded (0 for none); reading it chooses nothing.
    virtual uint32_t GetRememberedLeadHero() = 0;
    // Records the hero the player now leads as the AI's lead hero (0 forgets it).
    virtual void RememberLeadHero(uint32_t hero) = 0;
    virtual CActor* ChooseLeadHero() = 0;
    virtual void RestartTeamCombo(AIBrainHandle brain, uint32_t value) = 0;
    // A beam's start point, handed to the brain's attack handler as its shot's aim point.
    virtual void SetBrainFacing(AIBrainHandle brain, const SVec3& point) = 0;
    virtual void SetBrainTeamFollow(AIBrainHandle brain, bool on) = 0;
    virtual void StartBrain(AIBrainHandle brain) = 0;
    virtual void StopBrain(AIBrainHandle brain) = 0;
    virtual void ToggleHeroLongRange() = 0;
    virtual void ToggleHeroAttackVariant() = 0;
    virtual void ToggleNodeNoticeA() = 0;
    virtual void ToggleNodeNoticeB() = 0;
    virtual void ToggleAttackOption() = 0;
    virtual void ToggleHeroOnScreenRule() = 0;
    virtual void CycleDebugModeA() = 0;
    virtual bool GetHeroLongRange() = 0;
    virtual bool GetHeroAttackVariant() = 0;
    virtual bool GetNodeNoticeA() = 0;
    virtual bool GetNodeNoticeB() = 0;
    virtual bool GetAttackOption() = 0;
    virtual bool GetHeroOnScreenRule() = 0;
    virtual int32_t GetDebugModeA() = 0;
    virtual int32_t GetDebugModeB() = 0;
    virtual void CycleDebugModeB() = 0;
    virtual void CycleAggressionOverride() = 0;
    virtual int32_t GetAggressionOverride() = 0;
    virtual int32_t GetDebugModeC() = 0;
    virtual float GetAggressionBias() = 0;
    virtual void CycleDebugModeC() = 0;
    virtual void StepAggressionBias() = 0;
    virtual bool CanBrainStrafe(AIBrainHandle brain) = 0;
    virtual void SetPromptState(int32_t state) = 0;
    virtual void NotifyBrainEmpty2(AIBrainHandle brain, uint32_t a, uint32_t b) = 0;
    // The global surf time in game seconds that the automatic surfing move reads and sets.
    virtual float GetSurfTime() = 0;
    virtual void SetSurfTime(float time) = 0;
};

IAI& GetAi();
// The brain a handle names, or null for 0, a stale handle or a free slot. Inline: every
// AI operation resolves a handle first.
inline CActorAIDecision* GetActorAIDecision(AIBrainHandle brain);

// The resolution needs the pool's layout.
#include "ai/Ai.h"
