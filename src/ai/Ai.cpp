// The AI system: brain creation and release, handle resolution, the saved brain byte, the
// movement speed, the zone start and the brain operations that read or write a field.
#include "ai/Ai.h"

#include <cmath>
#include <cstring>
#include <new>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/patterns/PatternManager.h"
#include "ai/states/BossRecord.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "collision/PathGrid.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

// Callers name brains by handle rather than by pointer. CreateBrain takes a pool slot, builds one
// of five brain classes in it and gives the handle to the actor. The methods below resolve the
// handle through FindBrain at the moment of the call, then touch a field or pass the work to the
// brain or its team. A handle that finds no brain does nothing or yields a fallback value. Init
// sets the system-wide switches once, ResetForZone clears what brains, teams and attack handlers
// share between zones, and FreeBrain gives the slot back.
float gHitAndRunNextSmash = 0.0f;
// ResetForZone puts this, the quarry, the lead attacker and the two shared handler values back to
// zero, so none of them carries over into the next zone.
uint32_t AIPackLeader = 0;
uint32_t AIPackQuarry = 0;
uint32_t gLeadHeroAttacker = 0;
float gShadeWingNextShot = 0.0f;

namespace
{
// Has static lifetime because GetBrainMoveGoal and GetBrainHomePosition return its address when
// the handle finds no brain.
const SVec3 kZeroVector = {0.0f, 0.0f, 0.0f};
// Index of the brain's byte in the saved record, so a record passed to SaveBrainState or
// LoadBrainState needs at least 11 bytes.
constexpr int32_t kBrainByte = 10;

// The bit must lie in 0 to 7: a higher one is cut off by the cast back to eight bits and the call
// changes nothing. Setting bit 1 of 0x05 gives 0x07; clearing bit 0 of that gives 0x06.
inline void SetBit(uint8_t& bits, int bit, bool on)
{
    bits = uint8_t(on ? (bits | (1u << bit)) : (bits & ~(1u << bit)));
}
inline bool TestBit(uint8_t bits, int bit)
{
    return (bits >> bit) & 1u;
}

// Builds the brain in memory the pool already owns, so nothing is allocated here and the result
// must go back through the pool, never through delete. The size check stops the build if a new
// brain class outgrows its slot.
template <class T> CActorAIDecision* ConstructBrain(void* slot)
{
    static_assert(sizeof(T) <= CAi::kBrainSlotSize, "every brain class fits a pool slot");
    return new (slot) T();
}
} // namespace

IAI& GetAi()
{
    return GetAiSystem();
}

// Stays null until the first GetAiSystem call, so code that reads this pointer directly has to
// allow for null.
CAi* g_pAiSystem = nullptr;

// The system is built on the first call and lives until the program ends. Each call stores the
// pointer again, which changes nothing after the first.
CAi& GetAiSystem()
{
    static CAi s_ai;
    g_pAiSystem = &s_ai;
    return s_ai;
}

CAi::~CAi()
{
    // Clears the pointer only if it still names this object, so that nobody reaches the destroyed
    // system through it during shutdown.
    if (g_pAiSystem == this) g_pAiSystem = nullptr;
    m_teams.DestroyAll();
    m_brains.DestroyAll();
}

// The values set directly here are not touched by ResetZoneTuning, so a zone change that goes
// through it leaves the hero switches as they were. The result is true in every case.
bool CAi::Init()
{
    m_iTeamHelp = 25;
    m_bHeroLongRange = m_bHeroAttackVariant = false;
    m_bNodeNoticeA = m_bNodeNoticeB = m_bThrowOption = false;
    m_bHeroOnScreenRule = true;
    m_bEntityFollow = true;
    ResetZoneTuning();
    return true;
}

// Shared by Init and ResetForZone. The values -0.25 and -1 are also the ones StepAggressionBias
// and CycleDebugModeC wrap back to, so the three places have to be changed together.
void CAi::ResetZoneTuning()
{
    m_iOnScreenBudget = 2;
    m_iOnScreenCount = m_iOffScreenCount = 0;
    m_fRotationTime = 0.0f;
    m_fAggressionBias = -0.25f;
    m_iDebugModeA = m_iDebugModeB = 0;
    m_iAggressionOverride = 0;
    m_iDebugModeC = -1;
}

// Returns the new handle, or 0 when the pool is full. The actor and the definition may each be
// null: without a definition the aitype counts as 0, and without an actor there is no record and
// the name is empty, but a brain is still made.
AIBrainHandle CAi::CreateBrain(CActor* actor, IEntityDef* def)
{
    int32_t aiType = 0;
    if (def)
    {
        const char* text = def->GetString("aitype", nullptr);
        // Text that does not start with a number gives 0, which selects none of the aitype classes
        // below.
        if (text) aiType = int32_t(std::strtol(text, nullptr, 10));
    }
    const SCharacterRecord* record =
        actor ? GetCharacters().GetRecordByHandle(actor->GetCharacter(), -1) : nullptr;
    const char* name = actor ? actor->GetName().c_str() : "";

    // A full pool refuses: the actor then runs without a brain. The refusal is reported
    // once until a brain is freed again.
    const int32_t index = m_brains.Take();
    if (index < 0)
    {
        if (!m_bPoolFullReported)
            ReportError("AI: no brain left for \"%s\" (all %d in use); it runs without one", name, kBrains);
        m_bPoolFullReported = true;
        return 0;
    }
    void* slot = m_brains.Slot(index);
    CActorAIDecision* brain = nullptr;
    // The order of the tests decides when several match. The character record wins over the
    // aitype, and the aitype over the name: a record of class 9 with aitype 8 gets CAITeleporter,
    // while aitype 6 gives CAIPackHunt even if the name holds the flying fragment.
    if (record && record->m_uAiClassType == 9)
        brain = ConstructBrain<CAITeleporter>(slot);
    else if (aiType == 7 || aiType == 8)
        brain = ConstructBrain<CAIProtect>(slot);
    else if (aiType == 6)
        brain = ConstructBrain<CAIPackHunt>(slot);
    else if (std::strstr(name, kFlyingCreatureFragment))
        brain = ConstructBrain<CAIFlyingCreatures>(slot);
    else
        brain = ConstructBrain<CActorAIDecision>(slot);
    const AIBrainHandle handle = m_brains.HandleAt(index);
    // The actor gets its handle before SetUp runs, so code reached from SetUp that asks the actor
    // for its brain already finds this one.
    if (actor) actor->SetBrain(handle);
    brain->SetUp(actor, def);
    return handle;
}

void CAi::FreeBrain(AIBrainHandle brain)
{
    // A stale or repeated handle names no live brain and is ignored, so a slot is never
    // queued twice.
    const int32_t index = m_brains.IndexOfHandle(brain);
    if (index >= 0)
    {
        m_brains.Release(index);
        // A slot is free again, so the next time the pool runs full is reported anew.
        m_bPoolFullReported = false;
    }
}

// Packs seven flags from two flag bytes into one: allow bits 0, 1, 4, 6 and 7 go to bits 0 to 4,
// mode bits 0 and 1 to bits 5 and 6, and bit 7 stays 0. Allow flags 0x13 with mode flags 0x02 give
// 1 + 2 + 4 + 64 = 0x47. LoadBrainState reads the same layout, so a change here needs the matching
// change there. When no brain is found, the record's byte is left as it was.
void CAi::SaveBrainState(AIBrainHandle brain, uint8_t* record)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b || !record) return;
    uint8_t byte = 0;
    SetBit(byte, 0, TestBit(b->mAllowFlags, 0));
    SetBit(byte, 1, TestBit(b->mAllowFlags, 1));
    SetBit(byte, 2, TestBit(b->mAllowFlags, 4));
    SetBit(byte, 3, TestBit(b->mAllowFlags, 6));
    SetBit(byte, 4, TestBit(b->mAllowFlags, 7));
    SetBit(byte, 5, TestBit(b->mModeFlags, 0));
    SetBit(byte, 6, TestBit(b->mModeFlags, 1));
    record[kBrainByte] = byte;
}

// Reverses the packing of SaveBrainState. Flag bits that are not in the byte keep their present
// value in the brain.
void CAi::LoadBrainState(AIBrainHandle brain, const uint8_t* record)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b || !record) return;
    const uint8_t byte = record[kBrainByte];
    SetBit(b->mAllowFlags, 0, TestBit(byte, 0));
    SetBit(b->mAllowFlags, 1, TestBit(byte, 1));
    SetBit(b->mAllowFlags, 4, TestBit(byte, 2));
    SetBit(b->mAllowFlags, 6, TestBit(byte, 3));
    SetBit(b->mAllowFlags, 7, TestBit(byte, 4));
    SetBit(b->mModeFlags, 0, TestBit(byte, 5));
    SetBit(b->mModeFlags, 1, TestBit(byte, 6));
    // Following a hero takes more than the flag, so a set bit also runs the brain's own follow
    // code. No hero is stored in the byte, hence the null.
    if (TestBit(b->mModeFlags, 1)) SetBrainFollowingHero(brain, true, nullptr);
}

bool CAi::StepBrain(AIBrainHandle brain, CActor* actor, SActorControl* control)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->Step(actor, control) : false;
}

void CAi::ReadBrainKeys(AIBrainHandle brain, IEntityDef* def)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->ReadKeys(def);
}

// Drops queued commands, orders and waypoints only. The state, the target and the ranges are not
// touched here; ResetBrainState is the call that goes through the brain's ResetState.
void CAi::ResetBrain(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    b->mCommands.Clear();
    b->mOrderCount = 0;
    std::memset(b->mWaypoints, 0, sizeof(b->mWaypoints));
    b->mWaypointIndex = b->mWaypointCount = 0;
    SetBit(b->mFlagsC, 7, false);
}

void CAi::SetAllow(AIBrainHandle brain, int bit, bool on)
{
    if (CActorAIDecision* b = FindBrain(brain)) SetBit(b->mAllowFlags, bit, on);
}

bool CAi::TestAllow(AIBrainHandle brain, int bit)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mAllowFlags, bit);
}

// Switching off also drops the actor's pending move request and its path, since the flag alone
// would leave those in place. Switching on only sets the flag: the dropped path does not come
// back.
void CAi::SetBrainCanMove(AIBrainHandle brain, bool on)
{
    SetAllow(brain, 0, on);
    // The brain is looked up only when switching off; with on set, b is null and the block is
    // skipped.
    if (CActorAIDecision* b = on ? nullptr : FindBrain(brain))
        if (b->mActor)
        {
            b->mActor->ClearMoveRequest();
            b->mActor->StopPath();
        }
}

// Both directions drop the current target and put the brain in state 1, so even a repeated call
// with the same value makes a brain lose its target. Switching off also clears the target held in
// the current thought.
void CAi::SetBrainCanTarget(AIBrainHandle brain, bool on)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    SetBit(b->mAllowFlags, 1, on);
    b->mTarget = 0;
    b->SetState(1);
    if (!on) b->mCurrentThought.m_uTarget = 0;
}

// Goes through SetBrainCanTarget first, so it has the same side effects on target and state. The
// engage flag and the targeting flag end up equal.
void CAi::SetBrainCanEngage(AIBrainHandle brain, bool on)
{
    SetBrainCanTarget(brain, on);
    if (CActorAIDecision* b = FindBrain(brain)) SetBit(b->mModeFlags, 0, on);
}

void CAi::SetBrainFollowingHero(AIBrainHandle brain, bool on, CActor* hero)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->SetFollowingHero(on, hero);
}

// Clears bit 0 of the aggression flags whether the flag goes on or off. ToggleHeroLongRange writes
// the same mode bit but leaves the aggression flags alone.
void CAi::SetBrainLongRangeFlag(AIBrainHandle brain, bool on)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    SetBit(b->mModeFlags, 2, on);
    SetBit(b->mAggressionFlags, 0, false);
}

bool CAi::CanBrainEngage(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mModeFlags, 0);
}
bool CAi::IsBrainFollowingHero(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mModeFlags, 1);
}
bool CAi::IsBrainLongRange(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mModeFlags, 2);
}
bool CAi::IsBrainNavJumping(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && b->mState == 20;
}

// These setters store the value as given, with no range check and no follow-up work.
// SetBrainTargetHandle, for instance, replaces the target without the state change that
// SetBrainCanTarget makes.
#define QZT_AI_SETTER(Name, Type, Field)                                                                     \
    void CAi::Name(AIBrainHandle brain, Type value)                                                          \
    {                                                                                                        \
        if (CActorAIDecision* b = FindBrain(brain)) b->Field = value;                                        \
    }
// The default is returned for a handle that finds no brain. Where it is 0, the caller can't tell
// that case from a brain whose field really holds 0; GetBrainAIClass answers 12 instead.
#define QZT_AI_GETTER(Name, Type, Field, Default)                                                            \
    Type CAi::Name(AIBrainHandle brain)                                                                      \
    {                                                                                                        \
        CActorAIDecision* b = FindBrain(brain);                                                              \
        return b ? b->Field : Default;                                                                       \
    }

QZT_AI_SETTER(SetBrainAttackRange, float, mAttackRange)
QZT_AI_SETTER(SetBrainAlertRange, float, mAlertRange)
QZT_AI_SETTER(SetBrainDecisionInterval, float, mDecisionInterval)
QZT_AI_SETTER(SetBrainMeleeTimerOffset, float, mMeleeTimerOffset)
QZT_AI_SETTER(SetBrainMeleeTimerRandomAdd, float, mMeleeTimerRandomAdd)
QZT_AI_SETTER(SetBrainRangedTimerOffset, float, mRangedTimerOffset)
QZT_AI_SETTER(SetBrainGrabChance, float, mGrabChance)
QZT_AI_SETTER(SetBrainPickupThrowChance, float, mPickupThrowChance)
QZT_AI_SETTER(SetBrainScriptLevel, uint32_t, mScriptLevel)
QZT_AI_SETTER(SetBrainFlee, uint8_t, mFleeMode)
QZT_AI_SETTER(SetBrainSpeedMax, float, mSpeedMax)
QZT_AI_SETTER(SetBrainBehaviourKind, uint32_t, mBehaviourKind)
QZT_AI_SETTER(SetBrainParam, uint32_t, mBrainParam)
QZT_AI_SETTER(SetBrainTargetHandle, uint32_t, mTarget)
QZT_AI_SETTER(SetBrainCoverGoto, uint32_t, mCoverGoto)
QZT_AI_GETTER(GetBrainScriptLevel, uint32_t, mScriptLevel, 0u)
QZT_AI_GETTER(GetBrainAttackRange, float, mAttackRange, 0.0f)
QZT_AI_GETTER(GetBrainBehaviourKind, uint32_t, mBehaviourKind, 0u)
QZT_AI_GETTER(GetBrainParam, uint32_t, mBrainParam, 0u)
QZT_AI_GETTER(GetBrainPickupTarget, uint32_t, mPickupTarget, 0u)
QZT_AI_GETTER(GetBrainRangeB, float, mRangeB, 0.0f)
QZT_AI_GETTER(GetBrainTarget, uint32_t, mTarget, 0u)
QZT_AI_GETTER(GetBrainDangerRating, float, mDangerRating, 0.0f)
QZT_AI_GETTER(GetBrainAggression, uint32_t, mAggression, 0u)
QZT_AI_GETTER(GetBrainAIClass, uint32_t, mAIClass, 12u)
QZT_AI_GETTER(GetBrainTeamHandle, AITeamHandle, mTeam, 0u)
#undef QZT_AI_SETTER
#undef QZT_AI_GETTER

// The navigation jump and the jump handler share the brain's second range as its jump speed.
float CAi::GetBrainJumpSpeed(const CActor* actor)
{
    return actor ? GetBrainRangeB(actor->GetBrain()) : 0.0f;
}

void CAi::SetBrainActive(AIBrainHandle brain, bool on)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    // The restart and the stop of the actor's movement come with the brain update code.
    b->mActivity = on ? 0 : 2;
}

bool CAi::IsBrainPathing(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && b->mState == 3;
}

void CAi::SetBrainNoticeFlag(AIBrainHandle brain, bool on)
{
    if (CActorAIDecision* b = FindBrain(brain)) SetBit(b->mFlagsF, 2, on);
}
bool CAi::GetBrainNoticeFlag(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mFlagsF, 2);
}

// Turns a world point into an offset from the actor's origin, then rotates it by the actor's
// angles with z negated. A point at (110, 50, 20) with the actor at (100, 50, 0) gives (10, 0, 20)
// before the rotation. Without an actor the old offset stays.
void CAi::SetBrainMuzzlePoint(AIBrainHandle brain, const SVec3& point)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b || !b->mActor) return;
    const SVec3& origin = b->mActor->GetOrigin();
    const SVec3& angles = b->mActor->GetAngles();
    const SVec3 relative = {point.x - origin.x, point.y - origin.y, point.z - origin.z};
    b->mMuzzleOffset = RotateByAngles(relative, {angles.x, angles.y, -angles.z});
}

// The radius is stored on release as well, so a call that ends the hold also overwrites the old
// distance.
void CAi::SetHoldAI(AIBrainHandle brain, bool hold, float radius)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    SetBit(b->mFlagsI, 1, hold);
    b->mHoldDistance = radius;
    // A held actor shows the hold icon.
    if (b->mActor) b->mActor->SetHintType(hold ? 8 : 0);
}
bool CAi::IsBrainHeld(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mFlagsI, 1);
}

// Despite the name, no target comes back: the result is 1 when the brain's CheckHold says yes, and
// 0 when it says no or there is no brain. The call can change the brain, because it may end the
// hold.
int32_t CAi::QueryBrainTarget(AIBrainHandle brain)
{
    // The hold check: a due hold is released, and a held brain may not act.
    CActorAIDecision* b = FindBrain(brain);
    return b && b->CheckHold(0) ? 1 : 0;
}

// The result is -1 when no brain is found; otherwise it is whatever the brain's own
// SetWaypointPath reports.
float CAi::SetBrainWaypointPath(AIBrainHandle brain, const char* path, int32_t start)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->SetWaypointPath(path, start) : -1.0f;
}

uint32_t CAi::GetBossId() const
{
    return uint32_t(gBossId);
}

// Resets state that outlives a single brain. The brain refresh comes before the teams are freed,
// so it still runs with the old teams in place.
void CAi::ResetForZone()
{
    // 1. The boss.
    m_uBossSoundState = 0;
    ResetBossRecord();
    // 2. Every brain refreshes what it knows.
    RefreshAllBrains();
    CActorAIDecision::BuildCoverPoints();
    // 3. The AI's script switches: heroes and enemies have targets.
    GetGameSwitches().bAllAiActive = true;
    SetNoTargetSwitches(false, false);
    CActor::SetThrownVictimSwitch(false);
    // 4. Every team goes, and every team handle a brain holds is stale from now on.
    m_teams.FreeAll();
    // 5. Values shared by every handler of one kind.
    gHitAndRunNextSmash = 0.0f;
    gShadeWingNextShot = 0.0f;
    // 6. The node-use histories.
    for (SNodeUseHistory& history : m_aNodeHistory)
        history = SNodeUseHistory();
    // 7. The hero trails.
    m_iTrailCounter = 0;
    for (SHeroTrail& trail : m_aTrails)
        ResetTrail(trail);
    // 8. The remaining per-zone state.
    m_uAlertFlags = 0;
    m_fAlertHoldTime = 0.0f;
    gLeadHeroAttacker = 0;
    AIFocusTarget = 0;
    m_iHeroRotation = 0;
    AIPackLeader = 0;
    AIPackQuarry = 0;
    m_vBossPoint = kZeroVector;
    // Only the first character is cleared, which is enough to make the text empty.
    m_szBossText[0] = 0;
    for (SThreatEvent& event : AIThreatEvents.m_aEvents)
        event = {{0.0f, 0.0f, 0.0f}, 0.0f, 28u, 0.0f, 0u, 0u};
    AIThreatEvents.m_uDirty = 0;
    m_teamCombo = {};
    // 9. The prompt.
    m_iPromptState = 2;
    // SetPromptState replaces this with a real game time, 20 seconds ahead of the call.
    m_fPromptLapse = -1.0f;
    // 10. The tuning values.
    ResetZoneTuning();
}

void CAi::ResetBrainState(AIBrainHandle brain)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->ResetState();
}

// The brain serves only as a gate: UpdateTeams takes no argument and is run when this brain's
// actor is not controlled by the AI. Calling this for an AI-controlled actor therefore does
// nothing.
void CAi::RunTeamUpdate(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (b && b->mActor && !b->mActor->IsAiControlled()) UpdateTeams();
}

int32_t CAi::OnBrainBumped(AIBrainHandle brain, uint32_t entity)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->OnBumped(entity) : 0;
}

void CAi::UpdateBrain(AIBrainHandle brain, SActorControl* control)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->UpdateBrain(control);
}

bool CAi::OnBrainCollide(AIBrainHandle brain, uint32_t entity)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->OnCollide(entity) : false;
}

// A killer of 0 means there is none and reaches the brain as null, without an entity lookup.
void CAi::OnActorDied(AIBrainHandle brain, uint32_t killer)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->OnActorDied(killer ? GetEntity(killer) : nullptr);
}

void CAi::PickUpEntity(AIBrainHandle brain, const char* entity)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->PickUpEntity(entity);
}

void CAi::PickUpAndThrow(AIBrainHandle brain, const char* entity)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->PickUpAndThrow(entity);
}

void CAi::PickUpAndThrowAt(AIBrainHandle brain, const char* object, const char* target)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->PickUpAndThrowAt(object, target);
}

void CAi::MoveBrainToEntity(AIBrainHandle brain, const char* entity)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->MoveToEntity(entity);
}

// True means only that a brain was found and put in state 14, not that there is something to pick
// up.
bool CAi::EnterBrainPickup(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return false;
    b->SetState(14);
    return true;
}

bool CAi::MoveBrainToActor(AIBrainHandle brain, uint32_t entity)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && b->MoveToActor(entity);
}

int32_t CAi::OnBrainPathFailed(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->OnPathFailed() : 0;
}

// The brain is used only to check the handle; the snapped point depends on the given point and the
// grid alone.
bool CAi::SnapBrainPoint(AIBrainHandle brain, const SVec3& point, SVec3& out)
{
    if (!FindBrain(brain)) return false;
    return GetPathGrid().SnapToGrid(point, out, 0, false);
}

// Answers whether the actor can walk straight to the target. The out point receives the target's
// grid point on success only and is otherwise left untouched.
bool CAi::IsBrainPathClear(AIBrainHandle brain, const SVec3& target, SVec3& out)
{
    // Non-finite coordinates are turned away first, since they would spoil the snapping and the
    // conversion of the distance to a whole number of steps.
    const CActorAIDecision* b = FindBrain(brain);
    if (!b || !b->mActor || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    // The target's grid point, reached by a straight walk from the actor's own cell.
    IPathGrid& grid = GetPathGrid();
    SVec3 point, from;
    if (!grid.SnapToGrid(target, point, 0, false) || !grid.SnapToGrid(b->mActor->GetOrigin(), from, 0, false))
        return false;
    // Every half cell of the way lies on walkable ground; the last cell takes the actor.
    const float dx = point.x - from.x, dy = point.y - from.y;
    // A cell size of zero or less falls back to 1, which keeps the division below valid.
    const float cell = grid.GetCellSize() > 0.0f ? grid.GetCellSize() : 1.0f;
    // The added 1 keeps each step shorter than half a cell. At distance 100 with cells of 16, 100
    // / 8 = 12.5 becomes 12 + 1 = 13 steps of about 7.7. Distance counts x and y only. If both
    // points coincide there is one step and the loop has nothing to test.
    const int32_t steps = int32_t(sqrtf(dx * dx + dy * dy) / (cell * 0.5f)) + 1;
    for (int32_t i = 1; i < steps; ++i)
    {
        const float t = float(i) / float(steps);
        if (!grid.IsWalkable({from.x + dx * t, from.y + dy * t, from.z + (point.z - from.z) * t}))
            return false;
    }
    // The loop leaves out both end points, so this last call is what covers the destination. The
    // actor's own handle is passed along with it.
    const uint32_t self = b->mActor->GetHandle();
    if (grid.CanWalkStraight(point, from, &self) != kMoveFree) return false;
    out = point;
    return true;
}

bool CAi::SetBrainTarget(AIBrainHandle brain, uint32_t entity, bool force)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->SetForcedTarget(entity, force) : false;
}

bool CAi::ForceBrainTarget(AIBrainHandle brain, uint32_t entity, bool force)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->ForceTarget(entity, force) : false;
}

// Returns the speed factor for this call and moves mSpeedWanted along, so each extra call in a
// frame speeds up the ramp. Without a brain the factor is 1.
float CAi::UpdateBrainSpeed(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return 1.0f;
    const float now = GetGame()->GetGameTime();
    if (CAITeam* team = GetTeam(b->mTeam))
        if (now < team->mOrderUntil && b->mState != 8) return 1.5f;
    // On screen as the brain decision counts it (a hero the on-screen rotation flagged
    // counts too); off screen the wanted speed is the scale itself.
    if (b->IsOnScreen(false))
    {
        // On screen the speed starts at 0.23 and climbs by 1 per 0.65 seconds. Towards a scale of
        // 1.0 that takes 0.77 * 0.65, about half a second. The last step may overshoot the scale,
        // and the next call pulls it back. The mSpeedWantedMax limit holds in this branch only.
        if (b->mSpeedWanted < 0.22f)
            b->mSpeedWanted = 0.23f;
        else if (b->mSpeedWanted < b->mSpeedScale)
            b->mSpeedWanted += GetGame()->GetFrameTime() / 0.65f;
        else if (b->mSpeedWanted > b->mSpeedScale)
            b->mSpeedWanted = b->mSpeedScale;
        if (b->mSpeedWanted > b->mSpeedWantedMax) b->mSpeedWanted = b->mSpeedWantedMax;
    }
    else
        b->mSpeedWanted = b->mSpeedScale;
    // Used here as the upper limit of the returned factor. The stored mSpeedWanted is not cut: a
    // scale of 3 off screen stays 3 in the brain while the caller gets 2.5.
    constexpr float kSpawnRadius = 2.5f;
    return b->mSpeedWanted < kSpawnRadius ? b->mSpeedWanted : kSpawnRadius;
}

// Gives the address of mAlertRange inside the brain itself, so it must not be kept after the brain
// is freed. Callers have to check for null, unlike with the two position getters below.
const float* CAi::GetBrainRanges(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? &b->mAlertRange : nullptr;
}

bool CAi::IsBrainOnPath(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mFlagsD, 1);
}
void CAi::SetBrainOnPath(AIBrainHandle brain, bool on)
{
    if (CActorAIDecision* b = FindBrain(brain)) SetBit(b->mFlagsD, 1, on);
}

// Never null: without a brain the caller gets the shared zero vector, which looks the same as a
// goal at the world's origin. Otherwise the pointer leads into the brain and is valid only as long
// as the brain is.
const SVec3* CAi::GetBrainMoveGoal(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? &b->mMoveGoal : &kZeroVector;
}
const SVec3* CAi::GetBrainHomePosition(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? &b->mHomePosition : &kZeroVector;
}

bool CAi::MoveBrainToPoint(AIBrainHandle brain, const SVec3& point)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->MoveToPoint(point) : false;
}

int32_t CAi::OnBrainPathLink(AIBrainHandle brain, int32_t code, float value)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && b->StartNavJump(code, value) ? 1 : 0;
}

bool CAi::IsBrainWaiting(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mFlagsD, 0);
}

void CAi::WaitBrain(AIBrainHandle brain, float seconds)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->WaitFor(seconds);
}

void CAi::PauseBrain(AIBrainHandle brain, float seconds)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->Pause(seconds);
}

void CAi::ClearBrainRequestedAttack(AIBrainHandle brain)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->mRequestedAttack = -1;
}

// Hands the stored request to the attack handler, even when it is the -1 left by
// ClearBrainRequestedAttack, and does not clear it. A result of 1 says that a handler was asked,
// not that an attack began.
int32_t CAi::ApplyBrainRequestedAttack(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b || !b->mAttackHandler) return 0;
    b->mAttackHandler->RequestAttack(b->mRequestedAttack);
    return 1;
}

void CAi::RefreshBrainHandlers(AIBrainHandle brain)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->RefreshPowerInfo();
}

void CAi::ChooseAttackHandler(AIBrainHandle brain, int32_t weapon)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->ChooseAttackHandler(weapon);
}

// Counts from the brain's own mTimeNow, not from the game clock. A new call replaces the earlier
// moment, so a short delay can cut a longer one off.
void CAi::DelayBrainAttack(AIBrainHandle brain, float seconds)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->mAttackDelayUntil = b->mTimeNow + seconds;
}

// The lowest slot that shares a bit with the capability wins. With slot flags 1, 6, 4, 0 and
// capability 4, slots 1 and 2 both match and the result is 5, from slot 1. A capability with
// several bits needs just one of them to match, and 0 matches nothing, giving 30. The last
// parameter is not used.
int32_t CAi::GetBrainPowerButton(AIBrainHandle brain, uint32_t capability, uint32_t)
{
    // Face actions "ATTACK", "SMASH", "MOVE" and "GUARD" pick power slots 0..3; 30 is none.
    static const int32_t kButtons[4] = {4, 5, 6, 8};
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return 30;
    for (int32_t slot = 0; slot < 4; ++slot)
        if (b->mPowerFlags[slot] & capability) return kButtons[slot];
    return 30;
}

// A brain in a team answers with the team's level, one without a live team with its own. The -1
// stands for no brain.
float CAi::GetBrainThreatLevel(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return -1.0f;
    CAITeam* team = GetTeam(b->mTeam);
    return team ? TeamThreatLevel(*team) : b->GetThreatLevel();
}

// Differs from GetBrainThreatLevel only for brains in a team, where TeamThreatSearch supplies the
// answer.
float CAi::FindBrainThreat(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return -1.0f;
    CAITeam* team = GetTeam(b->mTeam);
    return team ? TeamThreatSearch(*team) : b->GetThreatLevel();
}

// An actor that is null, has no brain or belongs to no live team gets kTeamCallNone, and the team
// code is not entered.
int32_t CAi::ThinkForActor(CActor* actor, bool checkOnly)
{
    CAITeam* team = actor ? GetBrainTeam(actor->GetBrain()) : nullptr;
    if (!team) return kTeamCallNone;
    return TeamCall(*team, actor, false, checkOnly);
}

// The order belongs to the whole team, whichever member is passed. It lasts 20 seconds, and a
// newer order replaces both the kind and the end time. UpdateBrainSpeed reads that end time.
void CAi::SetTeamOrder(CActor* actor, uint8_t code)
{
    CAITeam* team = actor ? GetBrainTeam(actor->GetBrain()) : nullptr;
    if (!team) return;
    team->mOrderKind = code;
    team->mOrderUntil = GetGameTime() + 20.0f;
}

void CAi::QueueAttackByName(AIBrainHandle brain, const char* entity, bool flag)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->QueueAttackByName(entity, flag);
}

void CAi::QueueAttackByHandle(AIBrainHandle brain, uint32_t entity, bool flag)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->QueueAttackByHandle(entity, flag);
}

void CAi::AttackEntityWithType(AIBrainHandle brain, const char* entity, uint32_t type, bool flag)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->AttackEntityWithType(entity, type, flag);
}

void CAi::QueueGuardByName(AIBrainHandle brain, const char* entity)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->QueueGoAndFace(entity);
}

void CAi::SetBrainAggression(AIBrainHandle brain, uint32_t level)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->SetAggressionLevel(level);
}

void CAi::SetBrainLongRange(AIBrainHandle brain, bool on)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->SetLongRange(on);
}

void CAi::SetBrainCanFly(AIBrainHandle brain, bool on)
{
    if (CActorAIDecision* b = FindBrain(brain)) SetBit(b->mFlagsD, 2, on);
}

// Stores half of the given distance as the guard radius, so 300 becomes 150. Without an actor the
// old home position stays, but the radius still changes.
void CAi::SetBrainHomeHere(AIBrainHandle brain, float distance)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    if (b->mActor) b->mHomePosition = b->mActor->GetOrigin();
    b->mGuardRadius = distance * 0.5f;
}

// A distance of 0 ends the guarding; the radius and home position then keep their last values.
// Otherwise the home is the entity's position at the time of this call and does not follow it
// later. The distance is stored whole here, whereas SetBrainHomeHere halves it.
void CAi::GuardEntity(AIBrainHandle brain, float distance, const char* entity)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    if (distance == 0.0f)
    {
        b->mGuardEntity = 0;
        SetBit(b->mFlagsG, 6, false);
        return;
    }
    b->mGuardEntity = handle_str<3>(entity).value();
    IWorld* world = GetWorld();
    if (CEntity* guarded = world && entity ? world->FindEntityByName(entity) : nullptr)
    {
        b->mGuardRadius = distance;
        b->mHomePosition = guarded->GetOrigin();
        SetBit(b->mFlagsG, 6, true);
    }
}

// Reading clears the counter, so several actions since the last call count as one: a counter of 3
// gives true once and then false.
bool CAi::ConsumeBrainEvent(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b || b->mActionCounter == 0) return false;
    b->mActionCounter = 0;
    return true;
}

// The result is the opposite of what the step returned. An actor whose handle finds no brain
// therefore gives true, because StepBrain answers false for it, while a null actor gives false. An
// actor in a live team is stepped by StepTeamBrain instead of StepBrain.
bool CAi::StepActorBrain(CActor* actor, SActorControl* control)
{
    if (!actor) return false;
    if (GetBrainTeam(actor->GetBrain())) return !StepTeamBrain(actor, control);
    return !StepBrain(actor->GetBrain(), actor, control);
}

void CAi::SetBrainTeamPlayer(AIBrainHandle brain, bool on)
{
    if (CActorAIDecision* b = FindBrain(brain)) SetBit(b->mFlagsG, 7, on);
}

// There is one value for the whole system; the handle only decides whether it may be read. What
// one brain sets through SetBossTuning, the others read as well.
float CAi::GetBossTuning(AIBrainHandle brain)
{
    return FindBrain(brain) ? m_fBossTuning : 0.0f;
}

void CAi::SetBossTuning(AIBrainHandle brain, float value)
{
    if (FindBrain(brain)) m_fBossTuning = value;
}

CAITeam* CAi::GetBrainTeam(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? GetTeam(b->mTeam) : nullptr;
}

// Kept outside CAi. GetThreatEvents hands out this live array, so writes through the returned
// pointer change the shared table, and the dirty mark has to be set separately.
SAIThreatEvents AIThreatEvents = {};

CAi::SThreatEvent* CAi::GetThreatEvents()
{
    return AIThreatEvents.m_aEvents;
}

bool CAi::IsThreatTableDirty() const
{
    return AIThreatEvents.m_uDirty != 0;
}

void CAi::SetThreatTableDirty(bool dirty)
{
    AIThreatEvents.m_uDirty = dirty ? 1 : 0;
}

uint32_t CAi::GetRememberedLeadHero()
{
    return AILeadHero;
}

void CAi::RememberLeadHero(uint32_t hero)
{
    AILeadHero = hero;
}

// Passes an aim point to the attack handler and does not turn the actor here. Without a handler
// the point is dropped.
void CAi::SetBrainFacing(AIBrainHandle brain, const SVec3& point)
{
    CActorAIDecision* b = FindBrain(brain);
    if (IAIAttackHandler* handler = b ? b->GetAttackHandler() : nullptr) handler->SetShotAimPoint(point);
}

// Chooses the lead hero anew on each call rather than using the one from RememberLeadHero. With no
// hero the result is an empty string, never null.
const char* CAi::GetLeadHeroName()
{
    CActor* lead = ChooseLeadHero();
    return lead ? lead->GetName().c_str() : "";
}

// Two flags in different bytes are written together so that they agree; code that changes one of
// them alone would break that.
void CAi::SetBrainTeamFollow(AIBrainHandle brain, bool on)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    SetBit(b->mFlagsC, 0, on);
    SetBit(b->mFlagsI, 4, on);
}

// Only assigns the hero powers, and StopBrain gives them back. The brain's activity is a separate
// matter, set by SetBrainActive.
void CAi::StartBrain(AIBrainHandle brain)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->AssignHeroPowers();
}

void CAi::StopBrain(AIBrainHandle brain)
{
    if (CActorAIDecision* b = FindBrain(brain)) b->RestoreHeroPowers();
}

// Flips the common switch and then writes its value to each hero, so heroes whose flag had drifted
// apart are brought back in step. The alert range becomes 1000 or 450, and a range set earlier
// with SetBrainAlertRange is lost. Heroes without an actor or a brain are skipped.
void CAi::ToggleHeroLongRange()
{
    m_bHeroLongRange = !m_bHeroLongRange;
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = GetActor(game.GetHero(i)))
            if (CActorAIDecision* b = FindBrain(hero->GetBrain()))
            {
                SetBit(b->mModeFlags, 2, m_bHeroLongRange);
                b->mAlertRange = m_bHeroLongRange ? 1000.0f : 450.0f;
            }
}

// Works like ToggleHeroLongRange with another flag. The combo level is set to 6 in both
// directions, for heroes that have an attack handler.
void CAi::ToggleHeroAttackVariant()
{
    m_bHeroAttackVariant = !m_bHeroAttackVariant;
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = GetActor(game.GetHero(i)))
            if (CActorAIDecision* b = FindBrain(hero->GetBrain()))
            {
                SetBit(b->mFlagsI, 6, m_bHeroAttackVariant);
                if (b->mAttackHandler) b->mAttackHandler->SetComboLevel(6);
            }
}

// Runs through -1, 1, 2, 3, 4 and back to -1. The value 0 is stepped over.
void CAi::CycleDebugModeC()
{
    if (m_iDebugModeC == -1)
        m_iDebugModeC = 1;
    else if (++m_iDebugModeC == 5)
        m_iDebugModeC = -1;
}

// Runs through -0.25, 0, 0.25, 0.5, 0.75 and 1.0; the next step, 1.25, exceeds 1.1 and wraps to
// -0.25.
void CAi::StepAggressionBias()
{
    m_fAggressionBias += 0.25f;
    if (m_fAggressionBias > 1.1f) m_fAggressionBias = -0.25f;
}

bool CAi::CanBrainStrafe(AIBrainHandle brain)
{
    CActorAIDecision* b = FindBrain(brain);
    return b && TestBit(b->mFlagsE, 0);
}

// Each call restarts the 20 seconds, even for the same state: set at game time 100, the lapse is
// 120.
void CAi::SetPromptState(int32_t state)
{
    m_iPromptState = state;
    m_fPromptLapse = GetGame()->GetGameTime() + 20.0f;
}

bool CAi::PlayBossSound(const char* sound, int32_t volume, float gap)
{
    // A script's boss sound is for the active player's actor.
    uint32_t listener = GetActivePlayerActor();
    // The leading colons are needed: without them the name would find this method instead of the
    // free function.
    return ::PlayBossSound(sound, float(volume), listener, gap);
}
