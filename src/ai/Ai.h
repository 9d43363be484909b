// The AI system: the pool of 32 brains and 4 teams behind generation-tested handles, the
// AI-wide tuning values, the per-zone AI state and the hero trails. Everything outside
// the AI reaches it through IAI.
#pragma once
#include <cstdint>

#include "ai/AITeam.h"
#include "ai/ActorAIDecision.h"
#include "ai/HeroTrail.h"
#include "ai/IAI.h"
#include "core/HandlePool.h"

struct SAttackInfo;
class CEntity;

// The largest brain class rounded up to the slots' alignment; never above the record size.
constexpr size_t BrainSlotSize()
{
    size_t size = sizeof(CActorAIDecision);
    for (size_t s : {sizeof(CAITeleporter), sizeof(CAIProtect), sizeof(CAIPackHunt), sizeof(CAIFlyingCreatures)})
        size = s > size ? s : size;
    return (size + 15) / 16 * 16;
}
static_assert(BrainSlotSize() <= kBrainRecordSize, "every brain class fits a record");

class CAi final : public IAI
{
  public:
    static constexpr int32_t kBrains = 32;
    static constexpr int32_t kTeams = 4;
    static constexpr int32_t kTrails = 4;
    // Each slot as large as the largest brain class (at most the record size), so that the
    // brains of a zone lie closer together and fill fewer fresh pages.
    static constexpr size_t kBrainSlotSize = BrainSlotSize();
    using BrainPool = CHandlePool<CActorAIDecision, kBrains, kBrainSlotSize, 16>;
    using TeamPool = CHandlePool<CAITeam, kTeams, kAITeamRecordSize, 16>;

    CAi() = default;
    // Destroys the live teams, then the live brains, in slot order.
    ~CAi() override;

    // The record of a live brain's handle, else null.
    CActorAIDecision* FindBrain(AIBrainHandle brain) const { return m_brains.Find(brain); }
    BrainPool& GetBrainPool() { return m_brains; }
    TeamPool& GetTeamPool() { return m_teams; }

    // Tuning and per-zone values that the brains read.
    int32_t GetTeamHelpValue() const { return m_iTeamHelp; }
    void SetTeamHelpValue(int32_t value) { m_iTeamHelp = value; }
    void ResetTrailCounter() { m_iTrailCounter = 0; }
    int32_t GetTrailCounter() const { return m_iTrailCounter; }
    SHeroTrail& GetTrail(int32_t index) { return m_aTrails[index & 3]; }
    int32_t GetPromptState() const { return m_iPromptState; }
    float GetPromptLapse() const { return m_fPromptLapse; }
    int32_t GetOnScreenBudget() const { return m_iOnScreenBudget; }
    // The AI-wide alert flags for the players' heroes (bit 0 a threat now or within the hold).
    static constexpr uint32_t kAlertThreat = 1u << 0;
    uint32_t GetAlertFlags() const { return m_uAlertFlags; }
    float GetAlertHoldTime() const { return m_fAlertHoldTime; }
    // Bits 1 to 3: a hero's fighting node, a hero's team call, the hit reaction.
    void RaiseAlertFlags(uint32_t bits) { m_uAlertFlags |= bits; }
    // The one team combo of the zone: its target, up to four members (0 the leader) with
    // their power slots and states (1 leader, 2 joined).
    struct STeamCombo
    {
        uint32_t m_uTarget;
        uint32_t m_auMember[4];
        int32_t m_aiSlot[4];
        uint32_t m_auState[4];
        uint32_t m_uCount;
        // Some member has not fired yet; the leader's combo node while it runs.
        uint8_t m_uPending;
        uint32_t m_uSpare;
        uint32_t m_uComboNode;
    };
    STeamCombo& GetTeamCombo() { return m_teamCombo; }
    // The boss brain's actor, 0 for none.
    // The running boss of the boss record (states/BossRecord.h).
    uint32_t GetBossId() const;
    // A player's hero's threat value s at game time now: s >= 0.01 or a running hold sets
    // bit 0 (s above 0.01 holds it 2 s more); otherwise every alert flag clears.
    void ApplyThreatAlert(float threat, float now);
    // Hands out the next hero trail index.
    int32_t TakeTrailIndex();
    // Short-lived threat events that make AI actors step aside; a full table drops new ones.
    struct SThreatEvent
    {
        SVec3 m_vPosition;
        float m_fRadiusSq;
        uint32_t m_uTeam;
        float m_fExpiry;
        uint32_t m_uSource;
        uint32_t m_uKind;
    };
    static constexpr int32_t kThreatEvents = 20;
    // The table is the process-wide AIThreatEvents (below).
    SThreatEvent* GetThreatEvents();
    bool IsThreatTableDirty() const;
    void SetThreatTableDirty(bool dirty);
    // The script switches "heroNoTarget" and "enemiesNoTarget".
    bool GetHeroNoTarget() const { return m_bHeroNoTarget; }
    bool GetEnemiesNoTarget() const { return m_bEnemiesNoTarget; }
    void SetNoTargetSwitches(bool heroes, bool enemies)
    {
        m_bHeroNoTarget = heroes;
        m_bEnemiesNoTarget = enemies;
    }
    void EndPromptLapse()
    {
        m_iPromptState = 2;
        m_fPromptLapse = -1.0f;
    }

    bool Init() override;
    bool Shutdown() override { return true; }
    AIBrainHandle CreateBrain(CActor* actor, IEntityDef* def) override;
    void FreeBrain(AIBrainHandle brain) override;
    void SaveBrainState(AIBrainHandle brain, uint8_t* record) override;
    void LoadBrainState(AIBrainHandle brain, const uint8_t* record) override;
    bool StepBrain(AIBrainHandle brain, CActor* actor, SActorControl* control) override;
    void ReadBrainKeys(AIBrainHandle brain, IEntityDef* def) override;
    void ResetBrain(AIBrainHandle brain) override;
    void SetBrainCanMove(AIBrainHandle brain, bool on) override;
    void SetBrainCanTarget(AIBrainHandle brain, bool on) override;
    void SetBrainCanThrow(AIBrainHandle brain, bool on) override { SetAllow(brain, 2, on); }
    void SetBrainCanChase(AIBrainHandle brain, bool on) override { SetAllow(brain, 3, on); }
    void SetBrainCanPatrol(AIBrainHandle brain, bool on) override { SetAllow(brain, 4, on); }
    void SetBrainCanGuard(AIBrainHandle brain, bool on) override { SetAllow(brain, 5, on); }
    void SetBrainCanReengage(AIBrainHandle brain, bool on) override { SetAllow(brain, 6, on); }
    void SetBrainKeepsRoute(AIBrainHandle brain, bool on) override { SetAllow(brain, 7, on); }
    void SetBrainCanEngage(AIBrainHandle brain, bool on) override;
    void SetBrainFollowingHero(AIBrainHandle brain, bool on, CActor* hero) override;
    void SetBrainLongRangeFlag(AIBrainHandle brain, bool on) override;
    bool CanBrainMove(AIBrainHandle brain) override { return TestAllow(brain, 0); }
    bool CanBrainTarget(AIBrainHandle brain) override { return TestAllow(brain, 1); }
    bool CanBrainThrow(AIBrainHandle brain) override { return TestAllow(brain, 2); }
    bool CanBrainChase(AIBrainHandle brain) override { return TestAllow(brain, 3); }
    bool CanBrainPatrol(AIBrainHandle brain) override { return TestAllow(brain, 4); }
    bool CanBrainGuard(AIBrainHandle brain) override { return TestAllow(brain, 5); }
    bool CanBrainReengage(AIBrainHandle brain) override { return TestAllow(brain, 6); }
    bool DoesBrainKeepRoute(AIBrainHandle brain) override { return TestAllow(brain, 7); }
    bool CanBrainEngage(AIBrainHandle brain) override;
    bool IsBrainFollowingHero(AIBrainHandle brain) override;
    bool IsBrainLongRange(AIBrainHandle brain) override;
    bool IsBrainNavJumping(AIBrainHandle brain) override;
    void FollowLeadHero(AIBrainHandle brain) override { SetBrainFollowingHero(brain, true, nullptr); }
    void SetBrainAttackRange(AIBrainHandle brain, float range) override;
    void SetBrainAlertRange(AIBrainHandle brain, float range) override;
    void SetBrainDecisionInterval(AIBrainHandle brain, float seconds) override;
    void SetBrainMeleeTimerOffset(AIBrainHandle brain, float seconds) override;
    void SetBrainMeleeTimerRandomAdd(AIBrainHandle brain, float seconds) override;
    void SetBrainRangedTimerOffset(AIBrainHandle brain, float seconds) override;
    void SetBrainGrabChance(AIBrainHandle brain, float chance) override;
    void SetBrainPickupThrowChance(AIBrainHandle brain, float chance) override;
    void SetBrainScriptLevel(AIBrainHandle brain, uint32_t level) override;
    uint32_t GetBrainScriptLevel(AIBrainHandle brain) override;
    void SetBrainFlee(AIBrainHandle brain, uint8_t mode) override;
    void SetBrainActive(AIBrainHandle brain, bool on) override;
    bool IsBrainPathing(AIBrainHandle brain) override;
    void SetBrainNoticeFlag(AIBrainHandle brain, bool on) override;
    bool GetBrainNoticeFlag(AIBrainHandle brain) override;
    void SetBrainMuzzlePoint(AIBrainHandle brain, const SVec3& point) override;
    void SetHoldAI(AIBrainHandle brain, bool hold, float radius) override;
    bool IsBrainHeld(AIBrainHandle brain) override;
    int32_t QueryBrainTarget(AIBrainHandle brain) override;
    float GetBrainAttackRange(AIBrainHandle brain) override;
    void SetBrainSpeedMax(AIBrainHandle brain, float speed) override;
    float SetBrainWaypointPath(AIBrainHandle brain, const char* path, int32_t start) override;
    bool NotifyBrainEmpty(AIBrainHandle brain, void*) override { return FindBrain(brain) != nullptr; }
    void ResetForZone() override;
    void ResetBrainState(AIBrainHandle brain) override;
    void SetBrainBehaviourKind(AIBrainHandle brain, uint32_t kind) override;
    void RunTeamUpdate(AIBrainHandle brain) override;
    int32_t OnBrainBumped(AIBrainHandle brain, uint32_t entity) override;
    void OnBrainHit(AIBrainHandle brain, const void* attack) override;
    void OnAttackerHit(AIBrainHandle, uint32_t) override {}
    void OnBrainNodeEvent(AIBrainHandle, uint16_t) override {}
    void SetBrainParam(AIBrainHandle brain, uint32_t value) override;
    void NoteBrainControl(AIBrainHandle, float, float, uint32_t) override {}
    void UpdateBrain(AIBrainHandle brain, SActorControl* control) override;
    bool EnterBrainPickup(AIBrainHandle brain) override;
    bool MoveBrainToActor(AIBrainHandle brain, uint32_t entity) override;
    bool OnBrainCollide(AIBrainHandle brain, uint32_t entity) override;
    int32_t OnBrainPathFailed(AIBrainHandle brain) override;
    bool SnapBrainPoint(AIBrainHandle brain, const SVec3& point, SVec3& out) override;
    bool IsBrainPathClear(AIBrainHandle brain, const SVec3& target, SVec3& out) override;
    bool SetBrainTarget(AIBrainHandle brain, uint32_t entity, bool force) override;
    bool ForceBrainTarget(AIBrainHandle brain, uint32_t entity, bool force) override;
    uint32_t GetBrainBehaviourKind(AIBrainHandle brain) override;
    uint32_t GetBrainParam(AIBrainHandle brain) override;
    float UpdateBrainSpeed(AIBrainHandle brain) override;
    uint32_t GetBrainPickupTarget(AIBrainHandle brain) override;
    const float* GetBrainRanges(AIBrainHandle brain) override;
    bool IsBrainOnPath(AIBrainHandle brain) override;
    void SetBrainOnPath(AIBrainHandle brain, bool on) override;
    const SVec3* GetBrainMoveGoal(AIBrainHandle brain) override;
    const SVec3* GetBrainHomePosition(AIBrainHandle brain) override;
    float GetBrainRangeB(AIBrainHandle brain) override;
    float GetBrainJumpSpeed(const CActor* actor) override;
    void SetBrainElevator(AIBrainHandle brain, uint32_t entity) override
    {
        if (CActorAIDecision* b = FindBrain(brain)) b->OnElevatorContact(entity);
    }
    bool MoveBrainToPoint(AIBrainHandle brain, const SVec3& point) override;
    // The node's name, "aitype", "is_power" and first attack event time (in seconds at the
    // actor's play speed) go to NoteNodeStarted.
    void OnBrainNodeStarted(AIBrainHandle brain, const CCombatNode* node) override;
    void NoteNodeStarted(AIBrainHandle brain, const SAINodeStart& node)
    {
        if (CActorAIDecision* b = FindBrain(brain)) b->OnNodeStarted(&node);
    }
    int32_t OnBrainPathLink(AIBrainHandle brain, int32_t code, float value) override;
    void QueueBrainAttack(AIBrainHandle brain, uint32_t first, uint32_t second, float delay, bool requireChain,
                          bool raiseEvent) override
    {
        if (CActorAIDecision* b = FindBrain(brain)) b->QueuePressThought(first, second, delay, requireChain, raiseEvent);
    }
    bool IsBrainWaiting(AIBrainHandle brain) override;
    void WaitBrain(AIBrainHandle brain, float seconds) override;
    void PauseBrain(AIBrainHandle brain, float seconds) override;
    void ClearBrainRequestedAttack(AIBrainHandle brain) override;
    int32_t ApplyBrainRequestedAttack(AIBrainHandle brain) override;
    void RefreshBrainHandlers(AIBrainHandle brain) override;
    uint32_t GetBrainTarget(AIBrainHandle brain) override;
    void SetBrainTargetHandle(AIBrainHandle brain, uint32_t entity) override;
    float GetBrainDangerRating(AIBrainHandle brain) override;
    void ChooseAttackHandler(AIBrainHandle brain, int32_t weapon) override;
    void DelayBrainAttack(AIBrainHandle brain, float seconds) override;
    int32_t GetBrainPowerButton(AIBrainHandle brain, uint32_t capability, uint32_t value) override;
    float GetBrainThreatLevel(AIBrainHandle brain) override;
    float FindBrainThreat(AIBrainHandle brain) override;
    void SetBrainAggression(AIBrainHandle brain, uint32_t level) override;
    uint32_t GetBrainAggression(AIBrainHandle brain) override;
    void RefreshAllBrains() override { CActorAIDecision::AssignPartners(); }
    void SetBrainLongRange(AIBrainHandle brain, bool on) override;
    void SetBrainCanFly(AIBrainHandle brain, bool on) override;
    void SetBrainHomeHere(AIBrainHandle brain, float distance) override;
    void SetBrainCoverGoto(AIBrainHandle brain, uint32_t value) override;
    void GuardEntity(AIBrainHandle brain, float distance, const char* entity) override;
    void NotifyBrain(uint32_t attacker, uint32_t victim, float distance) override;
    bool ConsumeBrainEvent(AIBrainHandle brain) override;
    int32_t ThinkForActor(CActor* actor, bool checkOnly) override;
    int32_t GetTeamCallMode(CActor* actor) override;
    void SetTeamOrder(CActor* actor, uint8_t code) override;
    bool GetTeamOrderFlag(CActor* actor, uint8_t& out) override;
    bool StepActorBrain(CActor* actor, SActorControl* control) override;
    bool FollowPlayerTrail(AIBrainHandle brain, bool force) override
    {
        CActorAIDecision* b = FindBrain(brain);
        return b ? b->FollowPlayerTrail(force) : false;
    }
    void OnActorDied(AIBrainHandle brain, uint32_t killer) override;
    uint32_t GetBrainAIClass(AIBrainHandle brain) override;
    bool SetBrainAttackTarget(AIBrainHandle brain, uint32_t entity, bool lock) override;
    void SetBrainTeamPlayer(AIBrainHandle brain, bool on) override;
    void Nothing() override {}
    float GetBossTuning(AIBrainHandle brain) override;
    void SetBossTuning(AIBrainHandle brain, float value) override;
    void PickUpEntity(AIBrainHandle brain, const char* entity) override;
    void PickUpAndThrow(AIBrainHandle brain, const char* entity) override;
    void PickUpAndThrowAt(AIBrainHandle brain, const char* object, const char* target) override;
    void MoveBrainToEntity(AIBrainHandle brain, const char* entity) override;
    void QueueAttackByName(AIBrainHandle brain, const char* entity, bool flag) override;
    void QueueAttackByHandle(AIBrainHandle brain, uint32_t entity, bool flag) override;
    void AttackEntityWithType(AIBrainHandle brain, const char* entity, uint32_t type, bool flag) override;
    uint32_t PickLeastEngagedEnemy(AIBrainHandle brain, bool nearLead) override
    {
        CActorAIDecision* b = FindBrain(brain);
        return b ? b->PickLeastEngagedEnemy(nearLead) : 0u;
    }
    void QueueGuardByName(AIBrainHandle brain, const char* entity) override;
    CActorAIDecision* GetBrainAlias(AIBrainHandle brain) override { return FindBrain(brain); }
    CActorAIDecision* GetBrainAlias2(AIBrainHandle brain) override { return FindBrain(brain); }
    void CommandBrainToEntity(AIBrainHandle brain, uint32_t entity, float time) override
    {
        if (CActorAIDecision* b = FindBrain(brain)) b->FleeFromEntity(entity, time);
    }
    AITeamHandle JoinTeam(AIBrainHandle brain, uint32_t unused) override;
    void FreeTeam(AITeamHandle team) override;
    CAITeam* GetTeam(AITeamHandle team) override { return m_teams.Find(team); }
    CAITeam* GetBrainTeam(AIBrainHandle brain) override;
    AITeamHandle GetBrainTeamHandle(AIBrainHandle brain) override;
    void UpdateTeams() override;
    void LeaveTeam(AITeamHandle team, AIBrainHandle brain) override;
    void TeamCommand(AITeamHandle team, int32_t row, int32_t excluded, uint32_t entity) override;
    void TeamForEach(AITeamHandle team, uint32_t target, uint32_t caller) override;
    void AddTeamHelpRequest(AITeamHandle team, uint32_t kinds, const uint32_t& requester, int32_t priority,
                            const uint32_t& subject, float duration) override;
    // A threat at the entity's centre, for its team, without a source and of kind 0.
    void RegisterThreat(uint32_t entity, float radius, float duration) override;
    void AddThreat(const SVec3& position, uint32_t team, float radius, float duration, uint32_t source,
                   uint32_t kind);
    bool PlayBossSound(const char* sound, int32_t volume, float gap) override;
    // Reads the pattern file under its own name; the template's handle, 0 when none.
    uint32_t LoadPattern(const char* pattern) override { return LoadPattern(pattern, pattern); }
    // Reads the pattern file under the pattern name (a character's).
    uint32_t LoadPattern(const char* file, const char* patternName);
    void SetPatternSequence(AIBrainHandle brain, const char* sequence) override;
    const char* GetLeadHeroName() override;
    CActor* ChooseLeadHero() override;
    void SetBrainFacing(AIBrainHandle brain, const SVec3& point) override;
    uint32_t GetRememberedLeadHero() override;
    void RememberLeadHero(uint32_t hero) override;
    void RestartTeamCombo(AIBrainHandle brain, uint32_t) override
    {
        if (CActorAIDecision* b = FindBrain(brain)) b->RestartTeamCombo();
    }
    void SetBrainTeamFollow(AIBrainHandle brain, bool on) override;
    void StartBrain(AIBrainHandle brain) override;
    void StopBrain(AIBrainHandle brain) override;
    void ToggleHeroLongRange() override;
    void ToggleHeroAttackVariant() override;
    void ToggleNodeNoticeA() override { m_bNodeNoticeA = !m_bNodeNoticeA; }
    void ToggleNodeNoticeB() override { m_bNodeNoticeB = !m_bNodeNoticeB; }
    void ToggleAttackOption() override { m_bThrowOption = !m_bThrowOption; }
    void ToggleHeroOnScreenRule() override { m_bHeroOnScreenRule = !m_bHeroOnScreenRule; }
    void CycleDebugModeA() override { m_iDebugModeA = m_iDebugModeA + 1 == 5 ? 0 : m_iDebugModeA + 1; }
    bool GetHeroLongRange() override { return m_bHeroLongRange; }
    bool GetHeroAttackVariant() override { return m_bHeroAttackVariant; }
    bool GetNodeNoticeA() override { return m_bNodeNoticeA; }
    bool GetNodeNoticeB() override { return m_bNodeNoticeB; }
    bool GetAttackOption() override { return m_bThrowOption; }
    bool GetHeroOnScreenRule() override { return m_bHeroOnScreenRule; }
    int32_t GetDebugModeA() override { return m_iDebugModeA; }
    int32_t GetDebugModeB() override { return m_iDebugModeB; }
    // The entity-follow tuning switch: while on (the default) a brain's hold check lets it
    // follow an entity.
    bool GetEntityFollow() const { return m_bEntityFollow; }
    void SetEntityFollow(bool on) { m_bEntityFollow = on; }
    void CycleDebugModeB() override { m_iDebugModeB = m_iDebugModeB + 1 == 3 ? 0 : m_iDebugModeB + 1; }
    void CycleAggressionOverride() override
    {
        m_iAggressionOverride = m_iAggressionOverride + 1 == 8 ? 0 : m_iAggressionOverride + 1;
    }
    int32_t GetAggressionOverride() override { return m_iAggressionOverride; }
    int32_t GetDebugModeC() override { return m_iDebugModeC; }
    float GetAggressionBias() override { return m_fAggressionBias; }
    void CycleDebugModeC() override;
    void StepAggressionBias() override;
    bool CanBrainStrafe(AIBrainHandle brain) override;
    void SetPromptState(int32_t state) override;
    void NotifyBrainEmpty2(AIBrainHandle, uint32_t, uint32_t) override {}
    float GetSurfTime() override { return m_fSurfTime; }
    void SetSurfTime(float time) override { m_fSurfTime = time; }

    // Teams (AITeam.cpp, TeamTactics.cpp): the per-team update (false: dissolve), the team
    // step of a member, and the routines the update and the brains run.
    bool TryAddToTeam(CAITeam& team, AIBrainHandle brain);
    bool UpdateTeam(CAITeam& team);
    bool StepTeamBrain(CActor* actor, SActorControl* control);
    void EnemyTactics(CAITeam& team);
    void PathDeconflict(CAITeam& team);
    void OnScreenRotation(CAITeam& team);
    void FollowFormation(CAITeam& team, CActor* player);
    // The swing of the follow point starts again (a player's hero out of danger).
    void ResetFormationSwing(CAITeam& team);
    bool FollowPoint(CAITeam& team, SVec3& out);
    float TeamThreatLevel(CAITeam& team);
    float TeamThreatSearch(CAITeam& team);
    void OrbitSpread(CAITeam& team, uint32_t target);
    // The team call of the caller; its mode (a kTeamCall value).
    int32_t TeamCall(CAITeam& team, CActor* caller, bool quiet, bool checkOnly);
    // What a team call of the caller would do, and at what, without doing any of it.
    int32_t AimTeamCall(CAITeam& team, CActor* caller, uint32_t& outTarget, CEntity*& outObject);
    static int32_t CountAttackers(const CActorAIDecision& brain);
    int32_t GetOnScreenCount() const { return m_iOnScreenCount; }
    SNodeUseHistory& GetNodeHistory(int32_t slot) { return m_aNodeHistory[slot & 3]; }
    // Boss fights that count the hits their boss takes.
    void FeedBossHit(const SAttackInfo& hit);
    // The points of the shared cover table; a brain's mCoverPoint equal to it marks a free
    // cover position.
    int32_t GetCoverPointCount() const;
    int32_t GetOffScreenCount() const { return m_iOffScreenCount; }

  private:
    void SetAllow(AIBrainHandle brain, int bit, bool on);
    bool TestAllow(AIBrainHandle brain, int bit);
    // The tuning values that every zone start puts back.
    void ResetZoneTuning();

    BrainPool m_brains;
    TeamPool m_teams;
    SHeroTrail m_aTrails[kTrails];
    int32_t m_iTrailCounter = 0;

    int32_t m_iTeamHelp = 25;
    bool m_bHeroLongRange = false;
    bool m_bHeroAttackVariant = false;
    bool m_bNodeNoticeA = false;
    bool m_bNodeNoticeB = false;
    bool m_bThrowOption = false;
    bool m_bHeroOnScreenRule = true;
    int32_t m_iOnScreenBudget = 2;
    int32_t m_iOnScreenCount = 0;
    bool m_bEntityFollow = true;
    bool m_bPoolFullReported = false;
    int32_t m_iOffScreenCount = 0;
    float m_fRotationTime = 0.0f;
    float m_fAggressionBias = -0.25f;
    int32_t m_iDebugModeA = 0;
    int32_t m_iDebugModeB = 0;
    int32_t m_iAggressionOverride = 0;
    int32_t m_iDebugModeC = -1;
    float m_fBossTuning = 0.0f;
    int32_t m_iPromptState = 2;
    float m_fPromptLapse = -1.0f;

    // Per-zone state that later AI routines fill; the zone start clears it.
    uint32_t m_uBossSoundState = 0;
    SNodeUseHistory m_aNodeHistory[4] = {};
    uint32_t m_uAlertFlags = 0;
    float m_fAlertHoldTime = 0.0f;
    int32_t m_iHeroRotation = 0;
    SVec3 m_vBossPoint = {0.0f, 0.0f, 0.0f};
    char m_szBossText[64] = {};
    STeamCombo m_teamCombo = {};
    bool m_bHeroNoTarget = false;
    bool m_bEnemiesNoTarget = false;
    // The automatic surfer's turn time.
    float m_fSurfTime = 0.0f;
};

// The AI system as its own code sees it.
// The threat events shared by every brain: 20 records of 32 bytes and the table's dirty
// byte; the cover table's build clears it.
struct SAIThreatEvents
{
    CAi::SThreatEvent m_aEvents[CAi::kThreatEvents];
    uint8_t m_uDirty;
};
static_assert(sizeof(CAi::SThreatEvent) == 32, "a threat event record is 32 bytes");
extern SAIThreatEvents AIThreatEvents;

CAi& GetAiSystem();
// The system once built: resolving a handle needs no call.
extern CAi* g_pAiSystem;

inline CActorAIDecision* GetActorAIDecision(AIBrainHandle brain)
{
    CAi* ai = g_pAiSystem;
    return (ai ? *ai : GetAiSystem()).FindBrain(brain);
}
// Shared by every attack handler of one kind; the zone start clears them.
extern float gHitAndRunNextSmash;
extern float gShadeWingNextShot;
