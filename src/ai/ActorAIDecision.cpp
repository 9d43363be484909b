// The brain record: construction with its state machine and the "AITeamHelp" variable,
// destruction, the state change and reset, aggression levels, long range and the
// confinement and guard-area tests.
#include "ai/ActorAIDecision.h"
#include "ai/patterns/PatternManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/Ai.h"
#include "core/Random.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/UIHandler.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"

namespace
{
// Builds, steers and tears down the record that holds one actor's AI state. The constructor fills
// the state machine and starts it in state 1; after that SetState makes the changes, doing the old
// state's exit work before the new state's entry work, and ResetState goes through it too. Many
// switches are single bits in byte-wide flag fields, so different methods share a field and must
// touch only their own bits. The team-help value belongs to the AI system, not to a brain, and is
// reached by name through the UI handler.
void SetTeamHelpVariable(uint32_t operation, SUIVarValue& value)
{
    if (!(operation & kUIVarSet)) return;
    // Text that does not start with a number is read as 0.
    GetAiSystem().SetTeamHelpValue(int32_t(std::strtol(value.m_text.c_str(), nullptr, 10)));
}

// Answers the team-help value the setter writes and the help requests read.
void GetTeamHelpVariable(SUIVarValue& value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(GetAiSystem().GetTeamHelpValue()));
    value.m_text.assign(text);
    value.m_iValue = GetAiSystem().GetTeamHelpValue();
    // Both forms are filled in and flagged, so a reader can take the text or the integer.
    value.m_uFlags = uint8_t(SUIVarValue::kText | SUIVarValue::kInteger);
}

inline void SetBit(uint8_t& bits, int bit, bool on)
{
    // Touches one bit and keeps the other seven: turning bit 2 on in 0b1010 gives 0b1110. The bit
    // must be 0 to 7.
    bits = uint8_t(on ? (bits | (1u << bit)) : (bits & ~(1u << bit)));
}

// Ids that have a state object.
bool HasStateObject(uint32_t id)
{
    for (uint32_t known : kBrainStateOrder)
        if (known == id) return true;
    return false;
}
} // namespace

CActorAIDecision::CActorAIDecision() : mStateMachine(1)
{
    mTimeNow = GetGame()->GetGameTime();
    // The random share spreads out the first thinks of brains built at the same moment.
    mNextThinkTime = mTimeNow + mDecisionInterval * (1.0f + RandomFloat(true));
    GetAiSystem().ResetTrailCounter();
    mCommands.Clear();
    // A name the registry holds already (an earlier brain registered it) stays as it is,
    // and the registry never lets a name go: once it holds this one, later brains skip the
    // call. A full registry is asked again, and reports again, as before.
    static bool s_bTeamHelpHeld = false;
    if (!s_bTeamHelpHeld)
        s_bTeamHelpHeld = GetUIHandler().Register("AITeamHelp", SetTeamHelpVariable, GetTeamHelpVariable) ||
                          GetUIHandler().GetGetter("AITeamHelp") != nullptr;
    // The states must be in the machine before its start state is chosen and it is started.
    mStates.BuildInto(this, mStateMachine);
    mStateMachine.SetStartState(1);
    // The brain's states keep the base's empty Reset (SBrainStates::Add checks it).
    mStateMachine.StartWithoutResets();
    bFSMEnabled = 1;
}

CActorAIDecision::~CActorAIDecision()
{
    DestroyAttackHandler();
    mIdleHandler = nullptr;
    // The instance belongs to the pattern manager, which may already be unloaded when a brain
    // dies, so that is tested before it is asked to free anything.
    if (mPatternState && IsPatternManagerLoaded()) GetPatternManager().FreeInstance(mPatternState);
    mPatternState = 0;
    // The team lists its members by brain handle, which is read from the actor, so leaving needs
    // the actor still in place. It may free the team.
    if (mTeam && mActor) GetAi().LeaveTeam(mTeam, mActor->GetBrain());
    mCommands.Clear();
}

void CActorAIDecision::DestroyAttackHandler()
{
    // The explicit destructor call ends the handler but frees no memory. Clearing the pointer
    // afterwards makes a second call harmless.
    if (mAttackHandler) mAttackHandler->~IAIAttackHandler();
    mAttackHandler = nullptr;
}

// Returns false only when states 10 or 11 are not allowed, and then nothing has changed. Otherwise
// the state finally entered may differ from the one asked for; see the exit from state 8.
bool CActorAIDecision::SetState(uint32_t id)
{
    if (id == 10 && !(mAllowFlags & (1u << 4))) return false;
    if (id == 11 && !(mAllowFlags & (1u << 5))) return false;
    switch (mState)
    {
    case 5:
        mPostureSet = 0;
        mPostureDir = -1;
        if (mActor)
        {
            mActor->SetTarget(0);
            mActor->SetGunMode(false);
        }
        break;
    case 8:
        SetBit(mFlagsE, 4, mActor && mActor->GetPlayerIndex() < 0 && IsLongRanged());
        // State 8 entered from 17 always leads on to 18, whatever was asked for: 17, 8, then a
        // request for 1 ends in 18. This comes before the entry work below, which therefore acts
        // on the changed id.
        if (mPrevState == 17) id = 18;
        break;
    case 11:
        SetBit(mFlagsF, 5, false);
        break;
    case 20:
        SetBit(mAllowFlags, 0, true);
        break;
    default:
        break;
    }
    if (id == 5)
    {
        mPostureSet = 0;
        mPostureTime = 0.0f;
        if (mActor)
        {
            mActor->SetTarget(0);
            mActor->SetFollowEntity(0);
            mActor->ClearMoveRequest();
            GetActorBrainQueries().SetNodeRequest(mActor, 0, nullptr);
        }
        // Aims the handler at the centre of the brain's target only when coming from another
        // state; going from 5 to 5 keeps the present aim point.
        if (mState != 5 && mAttackHandler)
            if (CEntity* target = mTarget ? GetEntity(mTarget) : nullptr)
            {
                SVec3 centre;
                target->GetCenter(centre);
                mAttackHandler->SetAimPoint(centre);
            }
    }
    else if (id == 14)
        mWaitUntil = mTimeNow + 0.1f;
    // Remembers one step back only, and the rule for leaving state 8 relies on it, so it must be
    // set after the switch above has read it.
    mPrevState = mState;
    mState = id;
    if (mSpeedScale > mSpeedMax) mSpeedScale = mSpeedMax;
    if (HasStateObject(id))
    {
        bFSMEnabled = 1;
        mStateMachine.ForceState(int32_t(id));
    }
    else
    {
        // An id without a state object parks the machine in state 1 and turns it off, while mState
        // keeps the real id. Read mState, not the machine, to learn the brain's state.
        bFSMEnabled = 0;
        mStateMachine.ForceState(1);
    }
    return true;
}

void CActorAIDecision::ResetState()
{
    mActivity = 0;
    SetState(1);
    mTarget = 0;
    mMoveGoal = mSidestepDir = mLeaderLastPos = {0.0f, 0.0f, 0.0f};
    mBumper = 0;
    mFollowYaw = -1.0f;
    mBrainParam = 0;
    // Clears bits 1 and 3 and sets bit 2, so 0b1010 becomes 0b0100; the other bits stay.
    mFlagsC = uint8_t((mFlagsC & ~((1u << 1) | (1u << 3))) | (1u << 2));
    if (mActor && mActor->GetPlayerIndex() >= 0)
    {
        CAi& ai = GetAiSystem();
        // The index is checked against the trail count because -1 stands for no trail.
        if (mTrailIndex >= 0 && mTrailIndex < CAi::kTrails) ResetTrail(ai.GetTrail(mTrailIndex));
        ai.ResetTrailCounter();
        mTrailIndex = -1;
    }
}

bool CActorAIDecision::IsLongRanged()
{
    // The limit itself is excluded: an attack range of exactly 121 is not long.
    return mAttackHandler && mAttackHandler->IsRanged() == 1 && mAttackRange > 121.0f;
}

void CActorAIDecision::SetAggressionLevel(uint32_t level)
{
    const int32_t override = GetAiSystem().GetAggressionOverride();
    // A non-zero override replaces the level asked for, and it is the override that gets stored in
    // mAggression.
    if (override != 0) level = uint32_t(override);
    SetBit(mAggressionFlags, 2, false);
    mAggression = level;
    // The same bit SetLongRange sets, so choosing a level ends that mode and replaces its alert
    // range.
    SetBit(mModeFlags, 2, false);
    auto bits01 = [this](bool bit0, bool bit1)
    {
        SetBit(mAggressionFlags, 0, bit0);
        SetBit(mAggressionFlags, 1, bit1);
    };
    // Levels without a case, such as 3, and level 6 for a brain that is not long ranged, end at
    // the bottom with a range of 660 and both low bits off.
    switch (level)
    {
    case 1:
        mAlertRange = 100.0f;
        bits01(true, false);
        return;
    case 2:
        mAlertRange = 250.0f;
        bits01(false, false);
        return;
    case 4:
        mAlertRange = 720.0f;
        bits01(false, false);
        return;
    case 5:
        mAlertRange = 850.0f;
        bits01(false, false);
        SetBit(mFlagsE, 6, false);
        return;
    case 6:
        if (IsLongRanged())
        {
            mAlertRange = 650.0f;
            // Bit 0 is the opposite of bit 5 of the same field, so bit 5 has to be set before this
            // level is chosen.
            bits01(!(mAggressionFlags & (1u << 5)), true);
            SetBit(mFlagsE, 6, false);
            return;
        }
        break;
    case 7:
        mAlertRange = 650.0f;
        bits01(true, false);
        return;
    case 8:
        mAlertRange = 650.0f;
        bits01(true, true);
        SetBit(mAggressionFlags, 2, true);
        SetBit(mFlagsE, 6, false);
        return;
    default:
        break;
    }
    mAlertRange = 660.0f;
    bits01(false, false);
}

void CActorAIDecision::SetLongRange(bool on)
{
    SetBit(mModeFlags, 2, on);
    SetBit(mFlagsE, 3, on);
    // Turning it off does not bring back the level's range: level 5 at 850 goes to 1000 and then
    // to 450.
    mAlertRange = on ? 1000.0f : 450.0f;
}

bool CActorAIDecision::IsFlyingOrSwimming() const
{
    // This flag answers at once, without looking at the map or the style layers.
    if (mFlagsD & (1u << 2)) return true;
    // Under water, an actor whose layer 5 is the swimming style swims.
    if (!mActor || !GetMap().IsUnderwater()) return false;
    SStyleSet* set = mActor->GetStyleSet();
    const CFightStyle* swimming = set ? GetStyleLayer(*set, 5) : nullptr;
    return swimming &&
           strcasecmp(swimming->GetPathName()->c_str(), "data/fightstyles/interact_swimming") == 0;
}

namespace
{
// Searches the world by name on each call, so no pointer is kept that could outlive the entity. No
// name, no world and no match all give null.
CEntity* FindGuardedEntity(uint32_t name)
{
    if (!name) return nullptr;
    const handle_str<3> text = handle_str<3>::FromValue(name);
    IWorld* world = GetWorld();
    return world ? world->FindEntityByName(text.c_str()) : nullptr;
}

float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

// Not a pure test: a point outside the radius also interrupts the running pattern, so call it only
// for a point the brain really means to use.
bool CActorAIDecision::IsWithinConfinement(const SVec3& point)
{
    CEntity* guarded = FindGuardedEntity(mGuardEntity);
    // With nothing to guard, each point counts as inside.
    if (!guarded) return true;
    // Compares squares to avoid a root: a radius of 200 allows up to 40000, so a point 201 away
    // (40401) is outside.
    if (DistanceSquared(point, guarded->GetOrigin()) > mGuardRadius * mGuardRadius)
    {
        mPatternInterrupt = 1;
        if (mPatternState && IsPatternManagerLoaded())
            GetPatternManager().DispatchInterrupt(mPatternState, mPatternSequence, mPatternNode, this);
        return false;
    }
    return true;
}

// The same distance rule without the interrupt, so it can be asked freely. A null entity is
// outside even when nothing is guarded, and one exactly on the radius is inside.
bool CActorAIDecision::IsInGuardArea(const CEntity* entity) const
{
    if (!entity) return false;
    CEntity* guarded = FindGuardedEntity(mGuardEntity);
    if (!guarded) return true;
    return DistanceSquared(entity->GetOrigin(), guarded->GetOrigin()) <= mGuardRadius * mGuardRadius;
}
