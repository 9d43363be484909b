// The base attack handler's own routines, which every handler class inherits: the actor
// look-up, power use and its due gate, the way back to the follow point, waiting and
// holding back, leaving cover, helping the leader, spreading attackers over the heroes,
// the energy test, facing for a chain and the timed guard.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/CoverPoints.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "game/session/Game.h"
#include "simulator/Simulator.h"

using namespace aihandler;

// Each row is one combo, and AIComboLengths gives how many of its entries count. The value 30 only
// fills the rest: {4, 4, 5, 30} has length 3. The rows, the lengths and the weight columns share
// one index, so a new combo needs an entry in all three.
const int32_t AIComboTable[kAICombos][4] = {
    {4, 30, 30, 30}, {5, 30, 30, 30}, {4, 4, 30, 30}, {4, 4, 4, 30}, {4, 4, 5, 30}, {4, 4, 5, 5},
};
const int32_t AIComboLengths[kAICombos] = {1, 1, 2, 3, 3, 4};
// Weights are relative shares within a row, not probabilities. The medium row adds up to 1.1 and
// popsmash to 3.3, which is why SetComboLevel stores the sum of the row it picks.
const float AIComboWeights[kAIComboLevels][kAICombos] = {
    {0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}, // basic
    {0.3f, 0.3f, 0.3f, 0.0f, 0.0f, 0.0f}, // veryeasy
    {0.0f, 0.3f, 0.3f, 0.4f, 0.0f, 0.0f}, // easy
    {0.0f, 0.0f, 0.4f, 0.4f, 0.3f, 0.0f}, // medium
    {0.0f, 0.4f, 0.0f, 0.4f, 0.2f, 0.0f}, // hard
    {0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f}, // popup
    {0.0f, 0.0f, 2.0f, 0.3f, 0.5f, 0.5f}, // popsmash
};
// As in the combo table, 30 marks an empty place: row 0 has no button, rows 1 and 2 have one, and
// the rest pair a button with kActPower.
const int32_t AISpecialMoveButtons[7][2] = {
    {30, 30},
    {kActAttack, 30},
    {kActSmash, 30},
    {kActAttack, kActPower},
    {kActSmash, kActPower},
    {kActMove, kActPower},
    {kActGuard, kActPower},
};

namespace aihandler
{
float Now()
{
    return GetGame()->GetGameTime();
}

// The grid's cell kind and its walkable test can disagree for a position. A cell marked blocked
// that still passes IsWalkable is reported as free, so callers see blocked only when both agree.
uint8_t StandingCellKind(const SVec3& position)
{
    IPathGrid& grid = GetPathGrid();
    const uint8_t kind = grid.GetCellAt(position);
    return kind == kMoveBlocked && grid.IsWalkable(position) ? uint8_t(kMoveFree) : kind;
}

// Ignores height, unlike Distance3. A lead hero that rises 50 units on the spot has moved 0 by
// this measure and 50 by the other, and FollowLeadHero uses both.
float FlatDistance(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float Distance3(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A player index alone is not enough: an actor that has a player slot but is run by the AI does
// not count. Null gives false.
bool IsPlayerDriven(const CActor* actor)
{
    return actor && actor->GetPlayerIndex() >= 0 && !actor->IsAiControlled();
}

// Team 29 counts as it stands. Teams 30 and 31 count only while the actor carries the
// team-switched flag.
bool IsHeroSideActor(const CActor* actor)
{
    if (!actor) return false;
    const int32_t team = actor->GetTeam();
    return team == 29 || ((team == 30 || team == 31) && actor->TestFlag(kFlagTeamSwitched));
}

// An undying entity counts as alive even at zero health, so a check on health alone would give a
// different answer.
bool IsAliveEntity(const CPhysicalEntity* entity)
{
    return entity && (entity->IsUndying() || entity->GetHealth() > 0.0f);
}

const SCharacterRecord* RecordOf(const CActor* actor)
{
    return actor ? GetCharacters().GetRecordByName(actor->GetCharacter().c_str(), -1) : nullptr;
}

// Selector 0 reads m_uFlagsA, 1 reads m_uFlagsB and every other value reads m_uFlagsC. An actor
// without a record reads as having the flag clear.
bool RecordFlag(const CActor* actor, int which, uint8_t bit)
{
    const SCharacterRecord* record = RecordOf(actor);
    if (!record) return false;
    const uint8_t flags = which == 0 ? record->m_uFlagsA : which == 1 ? record->m_uFlagsB : record->m_uFlagsC;
    return (flags & bit) != 0;
}

void FaceFlat(CActorAIDecision* brain, const SVec3& point)
{
    if (!brain->mActor) return;
    const SVec3& at = brain->mActor->GetOrigin();
    SVec3 d = {point.x - at.x, point.y - at.y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // With the point straight above, below or on the actor there is no flat direction. Leaving
    // here keeps the old facing and avoids dividing by zero.
    if (length <= 0.0f) return;
    d = {d.x / length, d.y / length, 0.0f};
    brain->SetFacing(DirectionToAngles(d));
}
} // namespace aihandler

void CAIBaseAttackHandler::SetComboLevel(int32_t level)
{
    // The weight table has seven rows; a level outside them keeps the current one.
    if (level < 0 || level >= kAIComboLevels) return;
    mComboLevel = level;
    // The sum belongs to the level just stored, so both must change together. For the popsmash row
    // it is 2.0 + 0.3 + 0.5 + 0.5 = 3.3.
    float sum = 0.0f;
    for (float weight : AIComboWeights[level])
        sum += weight;
    mWeightSum = sum;
}

// An invulnerable actor may press only if its brain has bit 5 of mFlagsH set and the actor has a
// known weapon. Other actors may press freely.
bool CAIBaseAttackHandler::MayPress(CActor* acting) const
{
    if (!acting) return false;
    if (!acting->IsInvulnerable()) return true;
    return mBrain && (mBrain->mFlagsH & (1u << 5)) && GetActorBrainQueries().HasKnownWeapon(acting);
}

// On success exactly one of target and *object is set, depending on whether the brain's target is
// an actor. A caller that passes no object pointer gets false for a target that is not an actor. A
// false result can still leave acting, target or *object filled, for example when the target is
// dead, so callers must test the result first.
bool CAIBaseAttackHandler::ResolveActors(const uint32_t* actor, CActor*& acting, CActor*& target,
                                         CPhysicalEntity** object)
{
    acting = nullptr;
    target = nullptr;
    if (object) *object = nullptr;
    if (!mBrain || !actor || !*actor) return false;
    acting = GetActor(*actor);
    if (!acting || !mBrain->mTarget) return false;
    CEntity* entity = GetEntityChecked(mBrain->mTarget);
    if (!entity) return false;
    target = AsActor(entity);
    if (target) return IsAliveEntity(target);
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    if (!object || !physical) return false;
    *object = physical;
    return IsAliveEntity(physical);
}

// Returns true only when a power was pressed or its presses were queued. The gates come first,
// then the line of fire, the choice of power and the press. For ranged handlers on team 29 a range
// check follows, whether or not anything was pressed.
bool CAIBaseAttackHandler::TryPower(uint32_t* actor, SActorControl* control)
{
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    if (!control || !ResolveActors(actor, acting, target, &object) || IsComboActive() ||
        GetActorBrainQueries().IsNodeBusy(acting))
        return false;
    CPhysicalEntity* x = object ? object : target;
    if (!x) return false;
    if (target && target->GetTeam() == acting->GetTeam()) return false;
    CActorAIDecision* b = mBrain;
    // The refresh has to come before ChoosePower and before the range check at the end, which
    // reads mPowerKind.
    if (b->mFlagsH & (1u << 6)) b->RefreshPowerInfo();
    const float now = Now();
    // A running course also lets a brain with a special move use powers.
    if ((b->mSpecialMove != 0 && !GetSimulator().IsCourseActive()) || !(now >= b->mNextThinkTime || (b->mFlagsE & (1u << 3)))) return false;
    // A brain on a valid cover point skips the line-of-fire test, and so does one with both bits 0
    // and 6 of mAggressionFlags set (0x41).
    const bool holdsTablePoint = b->mCoverPoint >= 0 && b->mCoverPoint < AICoverPoints.m_iCount;
    if (!holdsTablePoint && !((b->mAggressionFlags & 0x41u) == 0x41u) && (b->mFlagsE & (1u << 1)))
    {
        bool blocked = false;
        if (!b->HasLineOfFire(blocked))
        {
            // State 2 is requested only when the missing line of fire is not reported as blocked.
            // Both cases leave before mNextThinkTime moves, so the next call may test again at
            // once.
            if (!blocked) b->SetState(2);
            return false;
        }
    }
    // The gate moves before a power is chosen, so a pass that finds none also costs 0.3 s: at time
    // 12.0 the next try is due at 12.3.
    b->mNextThinkTime = now + 0.3f;
    const float d = Distance3(acting->GetOrigin(), x->GetOrigin());
    int32_t slot = -1;
    uint32_t kind = 0;
    bool pressed = false;
    // Mask 4 is tried only when mask 1024 yields nothing. Whichever call succeeds fills slot and
    // kind.
    if (b->ChoosePower(1024, slot, kind, d, true) || b->ChoosePower(4, slot, kind, d, true))
    {
        const int32_t button = PowerButton(slot);
        // Slots 0, 1 and 2 give actions 4, 5 and 6, while slot 3 uses kActGuard instead of 7. This
        // value is for aiming; the pressed button comes from PowerButton.
        const int32_t aimAction = slot == 3 ? kActGuard : slot + 4;
        if (!RecordFlag(acting, 0, kFlagA_Large))
        {
            PressHold(control, kActPower);
            PressHold(control, button);
            acting->SetTarget(b->mTarget);
            GetActorBrainQueries().SetTargetLockUntil(acting, now + 1.0f);
            b->AimPowerShot(b->mTarget, aimAction, control);
        }
        else
        {
            // A large actor turns first: the two presses wait up to 10 s for their nodes.
            uint32_t payload[9] = {kActPower, 30, 0, 0, 0, 0, 0, 0, 0};
            float patience = 10.0f;
            // The payload is an array of 32-bit words, so the float's bits are copied in. A plain
            // assignment would store the integer 10 instead of the bit pattern of 10.0f.
            std::memcpy(&payload[6], &patience, sizeof(patience));
            b->AddThought(0.0f, kThoughtPress, 0, payload, 0, 0.0f);
            // Only the first word changes between the two thoughts: kActPower is queued first,
            // then the slot's button, with the same patience.
            payload[0] = uint32_t(button);
            b->AddThought(0.0f, kThoughtPress, 0, payload, 0, 0.0f);
            b->AimPowerShot(b->mTarget, aimAction, control);
            b->SetState(24);
        }
        b->WaitFor(0.5f);
        pressed = true;
    }
    if (acting->GetTeam() == 29 && IsRanged() == 1)
    {
        // One power whose range strictly contains d is enough to leave the flags alone. If none of
        // the four fits, bit 0 of mAggressionFlags is cleared. A kind outside the table is read as
        // kind 0, which keeps the index in bounds.
        for (int32_t i = 0; i < 4; ++i)
        {
            const uint32_t k = b->mPowerKind[i] < uint32_t(kAIPowerKinds) ? b->mPowerKind[i] : 0;
            if (AIPowerRangeTable[k][0] < d && d < AIPowerRangeTable[k][1]) return pressed;
        }
        b->mAggressionFlags = uint8_t(b->mAggressionFlags & ~1u);
    }
    return pressed;
}

// Narrows TryPower to ranged handlers outside team 29 that have no special move and no queued
// orders. The actor must also be past its attack lock and not stand on a cell of kind 1 or 3.
bool CAIBaseAttackHandler::TryPowerWhenDue(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !b->mActor || Now() < b->mAttackLockUntil) return false;
    const uint8_t cell = StandingCellKind(b->mActor->GetOrigin());
    if (cell == 1 || cell == 3 || b->mActor->GetTeam() == 29 || IsRanged() != 1 || b->mSpecialMove != 0 ||
        b->mOrderCount != 0)
        return false;
    return TryPower(actor, control);
}

// True means the brain was given a new course: state 2 towards an off-screen target driven by a
// player, or state 6 back to the follow point. Every false return leaves the brain's state as it
// was.
bool CAIBaseAttackHandler::TryReturnToFollowPoint()
{
    CActorAIDecision* b = mBrain;
    if (!b || !b->mActor) return false;
    if (b->IsCramped() && b->IsOnScreen(false)) return false;
    const float now = Now();
    // A forced target holds the brain only while its time runs and its handle still resolves, so a
    // vanished target does not block the return.
    if (now < b->mForcedTargetUntil && GetEntityChecked(b->mForcedTarget)) return false;
    SVec3 p = {0.0f, 0.0f, 0.0f};
    b->GetFollowPosition(p);
    // A follow point at exactly zero counts as none, which is why p starts at zero. A brain with a
    // cover point stays there.
    if ((p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) || b->mCoverPoint != -1) return false;
    CActor* target = GetActor(b->mTarget);
    if (!b->IsOnScreen(false) && IsPlayerDriven(target))
    {
        b->SetState(2);
        b->mFlagsC = uint8_t(b->mFlagsC & ~1u);
        return true;
    }
    // Ranged handlers do not walk back, nor do actors within 170 units of the point. Bits 0 and 1
    // of mFlags, waiting and holding back, also stop the return.
    if (IsRanged() == 1 || Distance3(b->mActor->GetOrigin(), p) <= 170.0f || (mFlags & 3u)) return false;
    const CActorAIDecision* tb = target ? GetActorAIDecision(target->GetBrain()) : nullptr;
    // True for a target whose own handler is not ranged and whose danger rating is below 10.1. Any
    // other target, or none, allows the return only if player slot 0 has a hero.
    const bool weakMelee =
        tb && tb->GetAttackHandler() && tb->GetAttackHandler()->IsRanged() != 1 && tb->mDangerRating < 10.1f;
    if (!weakMelee && !GetPlayerHero(0)) return false;
    b->mMoveGoal = p;
    // Caps the speed at 0.9: a maximum of 1.2 gives 0.9, while 0.6 stays 0.6.
    b->mSpeedScale = std::fmin(0.9f, b->mSpeedMax);
    b->mPickupTarget = 0;
    if (b->mActor) b->mActor->ClearMoveRequest();
    b->SetState(6);
    b->mFlagsC = uint8_t(b->mFlagsC & ~1u);
    // IdleThink resets this mark at the start of each of its passes.
    b->mReturningToFollow = 1;
    return true;
}

// Turning waiting on stamps the start time and lifts the hold-back. Turning it off sets the end
// time 5 s ahead and holds back. Without a brain only bit 0 of mFlags changes.
void CAIBaseAttackHandler::SetWaiting(bool on)
{
    mFlags = uint8_t(on ? (mFlags | 1u) : (mFlags & ~1u));
    if (!mBrain) return;
    if (!on)
    {
        mBrain->mWaitEndTime = Now() + 5.0f;
        SetHoldBack(true);
    }
    else
    {
        mBrain->mWaitStartTime = Now();
        SetHoldBack(false);
    }
}

void CAIBaseAttackHandler::LeaveCover()
{
    if (!mBrain) return;
    mBrain->mAggressionFlags = uint8_t(mBrain->mAggressionFlags & ~1u);
    // The reservation is released through the index, so this must happen before mCoverPoint is
    // reset. The range test keeps -1 and stale indices out of the table.
    if (mBrain->mCoverPoint >= 0 && mBrain->mCoverPoint < AICoverPoints.m_iCount)
        AICoverPoints.m_aPoints[mBrain->mCoverPoint].m_fReservedUntil = 0.0f;
    if (mBrain->mCoverPoint != -1) mBrain->mCoverPoint = -1;
    if (mBrain->mActor) GetActorBrainQueries().SetGunMode(mBrain->mActor, false);
    mBrain->mCoverState = 0;
}

// Within 70 units the actor fights through Think and returns its result. Farther away a team 29
// actor may use a power from mask 16 for its leader. All other paths return true.
bool CAIBaseAttackHandler::AssistLeader(uint32_t* actor, SActorControl* control, bool keepOwnTarget)
{
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    if (!ResolveActors(actor, acting, target, &object)) return true;
    CPhysicalEntity* x = object ? object : target;
    if (!x || !control) return true;
    if (Distance3(acting->GetOrigin(), x->GetOrigin()) < 70.0f)
    {
        // Hold-back is lifted just for this Think call. Afterwards only bit 1 is put back, so
        // other flag changes made by Think survive: with 2 saved and 1 left by Think, mFlags ends
        // as 3.
        const uint8_t kept = mFlags;
        SetHoldBack(false);
        const bool result = Think(actor, control);
        mFlags = uint8_t((mFlags & ~2u) | (kept & 2u));
        return result;
    }
    if (acting->GetTeam() != 29) return true;
    CActor* leader = GetPlayerHero(acting->GetPlayerIndex() >= 0 ? acting->GetPlayerIndex() : 0);
    int32_t slot = -1;
    uint32_t kind = 0;
    if (!mBrain->ChoosePower(16, slot, kind, -1.0f, true)) return true;
    CEntity* aim = nullptr;
    // The facing point is picked in order: the actor's own target if it is to be kept, the
    // leader's target, then the first of the leader's attackers that still resolves. With none of
    // them the facing stays and the power is pressed anyway.
    if (keepOwnTarget && target)
        aim = target;
    else if (leader && GetActor(leader->GetTarget()))
        aim = GetActor(leader->GetTarget());
    else if (leader)
        if (const CActorAIDecision* lb = GetActorAIDecision(leader->GetBrain()))
            for (const auto& slotEntry : lb->mAttackers)
                if ((aim = GetEntityChecked(slotEntry.m_uEntity)) != nullptr) break;
    if (aim) FaceFlat(mBrain, aim->GetOrigin());
    PressHold(control, kActPower);
    PressHold(control, PowerButton(slot));
    return true;
}

// Only hero-side actors are held to the limit, half of their maximum: with 80 at most, 40 is
// enough and 39 is not. Null is not hero-side and gives true, so the energy is never read through
// it.
bool CAIBaseAttackHandler::CanSpendEnergy(CActor* actor)
{
    if (!IsHeroSideActor(actor)) return true;
    return actor->GetEnergy() >= 0.5f * actor->GetMaxEnergy();
}

// Returns true on every path; the outcome is the brain's mTarget. The target is kept when it is
// nearer than 100 units or has at most one live attacker.
bool CAIBaseAttackHandler::SpreadAttackers(CActor* actor, CActor* target)
{
    if (!mBrain || !actor || !target) return true;
    float d = Distance3(actor->GetOrigin(), target->GetOrigin());
    const CActorAIDecision* tb = GetActorAIDecision(target->GetBrain());
    int32_t n = tb ? tb->CountLiveAttackers() : 0;
    if (d < 100.0f || n <= 1) return true;
    CActor* choice = target;
    const float now = Now();
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* candidate = GetPlayerHero(player);
        if (!candidate || candidate == actor || !candidate->IsAlive()) continue;
        const CActorAIDecision* cb = GetActorAIDecision(candidate->GetBrain());
        if (cb && !cb->IsOnScreen(false)) continue;
        const float dc = Distance3(actor->GetOrigin(), candidate->GetOrigin());
        // While the best choice so far has more than one attacker, distance does not matter. Once
        // it is down to one or none, only a nearer hero is considered.
        if (!(dc < d || n > 1)) continue;
        const bool ai = candidate->IsAiControlled();
        mBrain->mRetargetTime = now + (ai ? 2.0f : 5.0f);
        const int32_t c = cb ? cb->CountLiveAttackers() : 0;
        // An AI-run hero counts as having one attacker more than it has. With n = 3, such a hero
        // with 1 attacker scores 2 and is taken, and n becomes 1. After that only a nearer hero
        // scoring 0 can replace it.
        if ((ai ? 1 : 0) + c < n)
        {
            choice = candidate;
            n = c;
            d = dc;
        }
    }
    mBrain->mTarget = choice->GetHandle();
    return true;
}

void CAIBaseAttackHandler::FaceTargetForChain(int32_t action)
{
    if (!mBrain || !mBrain->mActor) return;
    SAINodeInfo node;
    // FindChainedNode fills node, so it must run before m_bTurnsToTarget is read. kActSmash asks
    // for chain 2, any other action for chain 1.
    if (GetActorBrainQueries().FindChainedNode(mBrain->mActor, action == kActSmash ? 2 : 1, false, node) &&
        node.m_bTurnsToTarget && GetActor(mBrain->mTarget))
        mBrain->FaceEntity(mBrain->mTarget);
}

// An mGuardTime of zero means no guard is armed. When the time has passed but chained node 3 is
// not free, the guard stays armed and later calls try again. Once it fires, the time is zeroed so
// it presses only once.
bool CAIBaseAttackHandler::TryTimedGuard(SActorControl* control)
{
    if (!mBrain || GetAi().GetAttackOption() || !(mGuardTime > 0.0f)) return false;
    if (Now() > mGuardTime && mBrain->HasChainedNodeFree(3))
    {
        if (control) PressHold(control, kActGuard);
        mGuardTime = 0.0f;
        mBrain->mFlagsI = uint8_t(mBrain->mFlagsI & ~(1u << 5));
        return true;
    }
    return false;
}
