// The brain's combat movement: positioning around the target, holding near it, the
// throwable search, navigation jumps, the leash home and the small movement switches.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"

namespace
{
// Masks for the held and pressed words of SActorControl. CombatPosition sets the lock bit in the
// held word only, and a roll bit in both words.
constexpr uint32_t kHoldTargetLock = 1u << 11;
constexpr uint32_t kRollLeft = 1u << 25;
constexpr uint32_t kRollRight = 1u << 26;
// Chance per reposition level that an armed actor weighs backing off. For a draw between 0 and 1,
// level 3 passes about 40 percent of the time and level 5 passes each time.
constexpr float kRepositionChance[6] = {0.0f, 0.05f, 0.15f, 0.4f, 0.6f, 1.0f};

// The shift works on a wider integer, so the result is cast back to the 8-bit flag field. The bit
// number must stay in 0 to 7.
inline void SetBit(uint8_t& bits, int bit, bool on)
{
    bits = uint8_t(on ? (bits | (1u << bit)) : (bits & ~(1u << bit)));
}

float FlatDistance(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

float Distance3(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

SVec3 YawDirection(float degrees)
{
    const float radians = degrees * (kPi / 180.0f);
    return {std::cos(radians), std::sin(radians), 0.0f};
}

// Guards the stored posture direction before it is handed out again, so a NaN or infinity never
// reaches the caller's direction.
bool Finite(const SVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An actor without a record counts as humanoid, which leaves rolls open to it in CombatPosition.
bool IsNonHumanoid(const CActorAIDecision& brain)
{
    const SCharacterRecord* record = brain.GetRecord();
    return record && (record->m_uFlagsB & kFlagB_NonHumanoid);
}
} // namespace

// Takes a fresh sample within 80 units but does not store it. IsCramped and HoldBackWhenCramped
// read mOpenSpace, so the caller has to write the result there. Without an actor the old value
// comes back.
float CActorAIDecision::SampleOpenSpace()
{
    return mActor ? GetPathGrid().WalkableFraction(mActor->GetOrigin(), 80.0f) : mOpenSpace;
}

// Walks a running total and returns the first positive entry at which it reaches v. With scores
// {1, 2, 0, 10}, v = 3 gives index 1 and v = 4 gives index 3. A v above the total gives -1.
int32_t CActorAIDecision::PickWeightedDirection(const int32_t (&scores)[4], int32_t v)
{
    int32_t total = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        total += scores[k];
        if (scores[k] > 0 && total >= v) return k;
    }
    return -1;
}

// Settles whether to hold back, then either keeps the running posture or scores four directions
// around the target (0 toward, 1 and 3 sideways, 2 away) and stores the pick as the new posture.
// True means direction holds a heading for this call. attack is only ever cleared here, never set.
bool CActorAIDecision::CombatPosition(SVec3& direction, SActorControl* control, bool& attack)
{
    if (mActor) mActor->SetTargetHandle(mTarget);
    CActor* target = GetActor(mTarget);
    if (!mActor || !target) return false;
    const SVec3& at = mActor->GetOrigin();
    const float d = FlatDistance(at, target->GetOrigin());
    float engage = 70.0f;
    CActor* lead = GetPlayerHero(GetPlayerIndex());
    IAIAttackHandler* handler = mAttackHandler;
    bool hold = handler && handler->ShouldHoldBack(d, lead);
    bool keep = false;
    if (!hold && mAIType != 2 && handler) keep = handler->GetEngageDistance(engage, d, lead);
    // Close in without a kept distance, the hold-back is cleared and the handler is asked again,
    // so an old hold does not outlive its cause. With the default engage distance this applies
    // below 80 units.
    if ((hold || mAIType == 2 || !keep) && d < engage + 10.0f && handler)
    {
        handler->SetHoldBack(false);
        hold = handler->ShouldHoldBack(d, lead);
    }
    const bool longRanged = IsLongRanged();
    // Too far for a short-ranged brain to circle: it goes to state 1, the same state
    // HoldNearTarget falls back to, and no direction is given.
    if (d > 190.0f && !longRanged)
    {
        if (handler) handler->SetHoldBack(false);
        SetState(1);
        mPostureTime = mTimeNow + 0.3f + 0.7f * RandomFloat(true);
        mWaitUntil = mTimeNow + 0.3f + 0.2f * RandomFloat(true);
        return false;
    }
    // Between 150 and 190 units a short-ranged brain drops any posture other than the straight
    // approach, and below only direction 0 is examined.
    const bool reconsider = d > 150.0f && mPostureDir != 0 && !longRanged;
    if (reconsider) mPostureSet = 0;
    // A stored posture is kept unless a roll is pending in bit 5 of mFlagsE, which forces a new
    // choice.
    if (mPostureSet && !(mFlagsE & (1u << 5)))
    {
        if (mPostureDir == 2 && d < 150.0f) attack = false;
        // While the posture timer runs, only the target lock is held. direction stays untouched
        // and the result is false.
        if (mTimeNow <= mPostureTime && !reconsider && !hold)
        {
            if (control) control->m_uHeld |= kHoldTargetLock;
            return false;
        }
        const float cell = GetPathGrid().GetCellSize();
        // Once the timer has run out, the same heading is repeated until the actor is half a cell
        // from where it was chosen, for at most 3 seconds. This keeps it from choosing again
        // before it has moved.
        if (Distance3(at, mPosturePos) < 0.5f * cell && mTimeNow - mPostureTime < 3.0f)
        {
            if (Finite(mPosturePoint)) direction = mPosturePoint;
            if (control) control->m_uHeld |= kHoldTargetLock;
            return true;
        }
    }
    mPostureSet = 0;
    const SVec3 toTarget = {target->GetOrigin().x - at.x, target->GetOrigin().y - at.y, 0.0f};
    // Standing on the target's spot leaves no heading to measure angles from, so the last
    // direction is returned with false.
    if (toTarget.x == 0.0f && toTarget.y == 0.0f)
    {
        direction = mPosturePoint;
        return false;
    }
    const float y0 = std::atan2(toTarget.y, toTarget.x) * (180.0f / kPi);
    const float d3 = Distance3(at, target->GetOrigin());
    IPathGrid& grid = GetPathGrid();
    const float cell = grid.GetCellSize();
    const bool armed = mActor->GetCurrentWeapon() != -1;
    // Offsets from the heading to the target. The sides lie at 95 and 265 rather than 90 and 270,
    // so a side step leans 5 degrees away from the target.
    static constexpr float kAngles[4] = {0.0f, 95.0f, 180.0f, 265.0f};
    // Each slot starts with the last direction, so a pick that falls back to an unexamined slot
    // still has a value to give.
    SVec3 candidates[4] = {mPosturePoint, mPosturePoint, mPosturePoint, mPosturePoint};
    int32_t scores[4] = {};
    bool sideFree[4] = {};
    SVec3 rollDir[4] = {};
    bool awayPossible = false;
    const uint32_t level = mRepositionLevel < 6 ? mRepositionLevel : 5;
    for (int32_t k = 0; k < 4; ++k)
    {
        bool examine;
        if (k == 2 && !reconsider)
        {
            const float r = RandomFloat(true);
            // Backing off is weighed when more than 20 units inside the kept distance, or well
            // inside attack range by chance. An attack range of 400 is capped to 350, which sets
            // the limit at 280 units.
            examine = (keep && d3 < engage - 20.0f) ||
                      (d3 <= std::fmin(mAttackRange, 350.0f) - 70.0f && (armed || mAIClass == 6 || mAIClass == 8) &&
                       r <= kRepositionChance[level]);
            examine = examine && !hold;
        }
        else if (!hold && !reconsider)
            examine = k != 0 || (d3 >= 200.0f && armed);
        else
            examine = k == 0;
        // A normal pass examines both sides, and the approach only from 200 units on with a
        // weapon. When holding back or reconsidering, just the approach is left.
        if (!examine) continue;
        const SVec3 v = YawDirection(y0 + kAngles[k]);
        const SVec3 p1 = {at.x + v.x * cell, at.y + v.y * cell, at.z};
        if (!grid.IsWalkable(p1)) continue;
        // CanWalkStraight answers 0 for a clear way. A hold or a reconsidered approach skips this
        // test and needs only a walkable cell.
        if (!hold && !reconsider && grid.CanWalkStraight(at, p1, 0) != 0) continue;
        // A requested orbit rules out the other directions: a negative mOrbitDir leaves slot 1,
        // otherwise slot 3. It does not apply while a distance is kept or the actor holds back.
        if (bOrbitSet && !keep && !hold)
        {
            const int32_t side = mOrbitDir < 0 ? 1 : 3;
            if (k != side) continue;
            scores[k] += 5;
        }
        // A roll needs three cells of clear ground where a step needs one, and it goes at a right
        // angle to the target instead of along the slanted side heading.
        if ((k == 1 || k == 3) && !IsNonHumanoid(*this))
        {
            const SVec3 p3 = {at.x + v.x * 3.0f * cell, at.y + v.y * 3.0f * cell, at.z};
            if (grid.IsWalkable(p3) && grid.CanWalkStraight(at, p3, 0) == 0)
            {
                sideFree[k] = true;
                rollDir[k] = YawDirection(y0 + (k == 1 ? 90.0f : 270.0f));
            }
        }
        candidates[k] = v;
        scores[k] += (k == 1 || k == 3) ? 2 : 1;
        // The current direction is strongly favoured so the actor does not jitter: a side already
        // in use scores 10 against 2 for the other side and 1 for backing away.
        if (k == mPostureDir) scores[k] += 8;
        if (k == 2) awayPossible = true;
    }
    const int32_t total = scores[0] + scores[1] + scores[2] + scores[3];
    // The orbit request lasts for one scoring pass, whether or not its side was free.
    bOrbitSet = 0;
    int32_t chosen = -1;
    bool atOnce = false;
    if ((hold || reconsider) && scores[0] > 0)
        chosen = 0;
    else if (keep && std::fabs(d3 - engage) > 24.0f && ((d3 >= engage && scores[0] > 0) ||
                                                         (d3 < engage && awayPossible && scores[2] > 0)))
    {
        // More than 24 units off the kept distance the actor closes in or backs away. With a
        // distance of 200, it approaches at 230 and retreats at 170; at 215 neither applies.
        chosen = d3 >= engage ? 0 : 2;
        atOnce = true;
    }
    else if ((mFlagsE & (1u << 5)) && (sideFree[1] || sideFree[3]))
    {
        // The roll request is used up only here, so it stays pending until a side has room.
        // mPostureSet is still 0 at this point, so the next call chooses afresh.
        SetBit(mFlagsE, 5, false);
        const int32_t side = sideFree[1] ? 1 : 3;
        mPostureDir = side;
        if (control)
        {
            const uint32_t roll = side == 1 ? kRollRight : kRollLeft;
            control->m_uHeld |= roll;
            control->m_uPressed |= roll;
        }
        direction = rollDir[side];
        mPostureTime = mTimeNow;
        return true;
    }
    else
    {
        if (total < 1)
        {
            // With no way open the posture becomes -1, which matches no slot, so nothing gets the
            // bonus for the current direction next time.
            mPostureDir = -1;
            return false;
        }
        const float r = RandomFloat(true);
        // Nearer than 150 units a possible retreat wins about nine times in ten, for a draw
        // between 0 and 1, before the weighted pick gets a turn.
        if (d3 < 150.0f && awayPossible && scores[2] > 0 && r > 0.1f)
        {
            chosen = 2;
            mPostureTime = mTimeNow;
        }
        else
        {
            chosen = PickWeightedDirection(scores, RandomInt(1, total - 1, true));
            if (chosen < 0) chosen = 0;
            // Keeping a direction lets the timer lapse at once, so the heading can be given again
            // on the next update. A change of direction starts a wait of at least 0.3 seconds.
            mPostureTime = chosen == mPostureDir ? mTimeNow : mTimeNow + 0.3f + 0.7f * RandomFloat(true);
            if (chosen == 2 && mActor->GetPlayerIndex() < 0) attack = false;
        }
    }
    mPostureDir = chosen;
    direction = candidates[chosen];
    if (atOnce) mPostureTime = mTimeNow;
    // Despite its name, mPosturePoint holds a direction. The place where the choice was made goes
    // to mPosturePos, which the half-cell test above measures from.
    mPosturePoint = direction;
    mPosturePos = at;
    mPostureSet = 1;
    mSpeedScale = 1.0f;
    if (control) control->m_fStick = 1.0f;
    return true;
}

// Within attack range plus 30 units the actor stands still and the result is true. Farther out it
// goes to state 1. A target that is missing or an actor off screen changes nothing.
bool CActorAIDecision::HoldNearTarget(SVec3& direction)
{
    CActor* target = GetActor(mTarget);
    if (!mActor || !target || !IsOnScreen(false)) return false;
    if (Distance3(mActor->GetOrigin(), target->GetOrigin()) <= mAttackRange + 30.0f)
    {
        direction = {0.0f, 0.0f, 0.0f};
        mSpeedScale = 0.0f;
        return true;
    }
    SetState(1);
    return false;
}

// A target under a human player's control never counts as cramped, however little open ground was
// last stored.
bool CActorAIDecision::IsCramped() const
{
    CActor* target = GetActor(mTarget);
    if (target && target->GetPlayerIndex() >= 0 && !target->IsAiControlled()) return false;
    return mOpenSpace < 0.9f;
}

bool CActorAIDecision::FindThrowable(uint32_t& out) const
{
    out = 0;
    if (!mActor) return false;
    SVec3 centre = mActor->GetOrigin();
    float radius = 200.0f;
    if (mGuardEntity)
    {
        IWorld* world = GetWorld();
        CEntity* guarded = world ? world->FindEntityByName(handle_str<3>::FromValue(mGuardEntity).c_str()) : nullptr;
        // The search moves to the guarded entity only if that is a waypoint. Otherwise it stays
        // within 200 units of the actor.
        if (AsWaypoint(guarded))
        {
            centre = guarded->GetOrigin();
            radius = mGuardRadius;
        }
    }
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, mActor->GetHandle());
    if (!query) return false;
    for (int32_t bit : {1, 4, 30, 31, 29})
        query->CombineTypeBits(kQueryRemove, bit);
    query->FilterSphere(centre, radius, 0, false);
    // Sorting and scoring both measure from the actor, even when the search sphere sits around a
    // waypoint.
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(mActor->GetOrigin(), 7));
    float best = 0.1f;
    if (order)
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            auto* entity = static_cast<CPhysicalEntity*>(order->GetEntity(i));
            if (!entity || entity->TestFlag(18)) continue;
            if (std::fabs(entity->GetOrigin().z - mActor->GetOrigin().z) > 54.0f) continue;
            // Weight counts less with distance: heaviness 3 at 100 units scores 1.5. At 200 units
            // the score is 0, so nothing beyond that can pass the 0.1 floor even when the guard
            // radius is larger.
            const float score =
                float(entity->GetHeaviness()) * (1.0f - Distance3(entity->GetOrigin(), mActor->GetOrigin()) * 0.005f);
            if (score > best && !entity->IgnoresDamage())
            {
                best = score;
                out = entity->GetHandle();
            }
        }
        ReleaseOrder(order);
    }
    // The query and the order made from it belong to this method. Each has to be released before
    // leaving, the order first.
    ReleaseQuery(query);
    return out != 0;
}

bool CActorAIDecision::StartNavJump(int32_t code, float maximum)
{
    // The jump goes to the path follower's current point.
    CPath* path = mActor ? mActor->GetPathFollower() : nullptr;
    if (!path) return false;
    const SVec3 q = path->GetNextWaypoint();
    return StartNavJumpToward(q, code, maximum);
}

bool CActorAIDecision::StartNavJumpToward(const SVec3& q, int32_t code, float maximum)
{
    if (!mActor) return false;
    // Any code other than 4, or a jump already under way in state 20, reports true without
    // changing anything.
    if (code != 4 || mState == 20) return true;
    const SVec3& at = mActor->GetOrigin();
    const float flat = FlatDistance(at, q);
    // A goal straight above or below has no flat direction. The zero vector avoids a division by
    // zero.
    mNavJumpDir = flat > 0.0f ? SVec3{(q.x - at.x) / flat, (q.y - at.y) / flat, 0.0f} : SVec3{0.0f, 0.0f, 0.0f};
    mNavJumpStep = 0;
    const float dz = at.z - q.z;
    const float l3 = Distance3(at, q);
    float speed = 0.0f;
    bool feasible = true;
    // dz is positive when the goal lies lower. Within 12 units the jump counts as level and the
    // speed is three times the distance, so 100 units give 300. Clearing bit 0 of mAllowFlags also
    // makes OnBumped ignore pushes.
    if (std::fabs(dz) < 12.0f)
    {
        speed = 2.7f * l3 + 0.3f * l3;
        SetBit(mAllowFlags, 0, false);
    }
    else if (dz <= -12.0f)
    {
        // A launch the gravity cannot give (none, or a negative product) makes no jump.
        feasible = LaunchSpeedForHeight(1.0f, 24.0f - dz, GetMap().GetGravityStrength(), speed);
        // The launch height above adds 24 units of clearance: a goal 60 units up asks for 84.
        SetBit(mAllowFlags, 0, true);
    }
    else
    {
        // A drop takes speed off: 130 units away and 50 lower gives 351 - 100 = 251. The distance
        // is never less than the drop, so the speed cannot turn negative.
        speed = 2.7f * l3 - 2.0f * dz;
        SetBit(mAllowFlags, 0, false);
    }
    // Excess speed cancels the jump only when the limit is exactly 2000; under any other limit it
    // is cut down to that limit below. A cancelled jump goes to state 1, allows movement again and
    // still reports true.
    if (!feasible || (maximum == 2000.0f && speed > maximum))
    {
        mRangeB = 2000.0f;
        SetState(1);
        SetBit(mAllowFlags, 0, true);
        return true;
    }
    mRangeB = std::fmin(speed, maximum);
    // Bit 0 is still set only for an upward jump, so only then are the walk request and path
    // dropped before the jump state starts.
    if ((mAllowFlags & 1u) && mActor)
    {
        mActor->ClearMoveRequest();
        mActor->StopPath();
    }
    SetState(20);
    return true;
}

// Tells whether the actor should give up the chase. The leash must be switched on in mFlagsE, and
// large actors also need bit 6 of mFlagsG. Inside the guard radius, or without a target, the
// answer is false.
bool CActorAIDecision::IsOutsideLeash() const
{
    if (!mActor || !(mFlagsE & (1u << 6))) return false;
    const SCharacterRecord* record = GetRecord();
    const bool large = record && (record->m_uFlagsA & kFlagA_Large);
    if (large && !(mFlagsG & (1u << 6))) return false;
    // No leash while a simulator course runs.
    if (GetSimulator().IsCourseActive()) return false;
    const float d = FlatDistance(mActor->GetOrigin(), mHomePosition);
    CActor* target = GetActor(mTarget);
    if (d < mGuardRadius || !target) return false;
    // Bit 6 of mFlagsG tightens the leash. With a guard radius of 300 it ends at 300 with the bit
    // and at 600 without it; a target more than 600 from home ends the chase in both cases.
    const float k = (mFlagsG & (1u << 6)) ? 1.0f : 2.0f;
    if (d > mGuardRadius * k || FlatDistance(target->GetOrigin(), mHomePosition) > 2.0f * mGuardRadius) return true;
    const CActorAIDecision* theirs = GetActorAIDecision(target->GetBrain());
    if (!theirs) return false;
    for (int32_t i = 5; i >= 0; --i)
    {
        CActor* other = GetActor(theirs->mAttackers[i].m_uEntity);
        const CActorAIDecision* brain = other ? GetActorAIDecision(other->GetBrain()) : nullptr;
        // Of those attacking the same target, one that strayed over 50 units farther from its own
        // home lets this actor turn back. At 350 from home, another at 420 is enough, since 350 <
        // 370.
        if (brain && d < Distance3(other->GetOrigin(), brain->mHomePosition) - 50.0f) return true;
    }
    return false;
}

bool CActorAIDecision::ReturnHome()
{
    if (!mActor) return false;
    // Bit 6 of mFlagsG skips the exemptions for team 29, a zero guard radius, a high danger rating
    // and the low camera modes.
    if (!(mFlagsG & (1u << 6)))
    {
        if (mActor->GetTeam() == 29 || mGuardRadius == 0.0f || mDangerRating > 10.0f) return false;
        if (GetCamera().GetMode() < 3) return false;
    }
    if (!IsOutsideLeash()) return false;
    // The target may be dropped only after the leash test, which answers false without one. The
    // bit set below makes IsBusy report true until SetReturningHome clears it.
    mTarget = 0;
    MoveToPoint(mHomePosition);
    SetBit(mFlagsE, 4, true);
    mSpeedScale = 0.9f;
    return true;
}

bool CActorAIDecision::IsBusy() const
{
    if (const_cast<CActorAIDecision*>(this)->IsPatternNodeBusy()) return true;
    if (const CAITeam* team = GetAiSystem().GetTeam(mTeam))
        if (mTimeNow < team->mRegroupUntil) return true;
    if (mCoverPoint != -1) return true;
    return (mFlagsE & (1u << 4)) != 0;
}

int32_t CActorAIDecision::GetPowerButton(uint32_t capability) const
{
    // Slots are tried in order and the first match wins: a capability in slots 1 and 2 gives
    // button 5. A result of 0 means no slot has it.
    static constexpr int32_t kButtons[4] = {4, 5, 8, 6};
    for (int32_t i = 0; i < 4; ++i)
        if (mPowerFlags[i] & capability) return kButtons[i];
    return 0;
}

// Switching movement off also drops the current request and path. Switching it on does not bring
// them back.
void CActorAIDecision::SetCanMove(bool on)
{
    SetBit(mAllowFlags, 0, on);
    if (!on && mActor)
    {
        mActor->ClearMoveRequest();
        mActor->StopPath();
    }
}

// Bit 1 of mFlagsI also makes OnBumped return early, so a holding actor does not side-step when
// pushed.
void CActorAIDecision::SetHold(bool on, float distance)
{
    SetBit(mFlagsI, 1, on);
    mHoldDistance = distance;
    if (mActor) mActor->SetHintType(on ? 8 : 0);
}

// Both bits change together. The one in mFlagsC makes CheckJumpOver take over the height of a
// flying lead hero.
void CActorAIDecision::SetTeamFollow(bool on)
{
    SetBit(mFlagsI, 4, on);
    SetBit(mFlagsC, 0, on);
}

void CActorAIDecision::SetEntityGoal(bool on)
{
    SetBit(mFlagsC, 6, on);
    if (on) mCurrentThought.m_uTarget = 0;
}

void CActorAIDecision::SetIgnoreAttacks(bool on)
{
    SetBit(mFlagsF, 1, on);
}

void CActorAIDecision::SetReturningHome(bool on)
{
    SetBit(mFlagsE, 4, on);
}

// ----- what the attack code reads of the brain's position -----

bool CActorAIDecision::HoldBackWhenCramped()
{
    // The result is false on each path; the effect is on the attack handler, which is switched
    // from waiting to holding back when open ground is short. Human-controlled targets are left
    // out, as in IsCramped.
    CActor* target = GetActor(mTarget);
    if (!target || !mActor || !mAttackHandler) return false;
    if (mActor->GetPlayerIndex() >= 0 && mAttackHandler->IsRanged() == 1 &&
        Distance3(mActor->GetOrigin(), target->GetOrigin()) > 120.0f)
        return false;
    const CActorAIDecision* tb = GetActorAIDecision(target->GetBrain());
    if ((target->GetPlayerIndex() >= 0 && !target->IsAiControlled()) || (tb && (tb->mFlagsH & (1u << 5))))
        return false;
    if (mOpenSpace < 0.9f && mAttackHandler->IsWaiting())
    {
        mAttackHandler->SetWaiting(false);
        mAttackHandler->SetHoldBack(true);
    }
    return false;
}

bool CActorAIDecision::HasLineOfFire(bool& blocked)
{
    blocked = false;
    CPhysicalEntity* target = AsPhysicalEntity(GetEntityChecked(mTarget));
    if (!target || !mActor) return false;
    SVec3 aim;
    target->GetCenter(aim);
    const SVec3& at = mActor->GetOrigin();
    const SVec3 muzzle = {at.x + mMuzzleOffset.x, at.y + mMuzzleOffset.y, at.z + mMuzzleOffset.z};
    if (FlatDistance(at, target->GetOrigin()) <= 0.0f) return false;
    // From 600 units on, the way counts as free without a trace.
    if (Distance3(muzzle, aim) >= 600.0f) return true;
    // A 15 x 15 x 15 box: only a struck entity other than the target blocks.
    SVec3 hit;
    uint8_t struckAny = 0;
    uint32_t struck = 0;
    // blocked is raised only when the trace itself fails. Another entity in the way gives false
    // with blocked still false, so callers can tell the two cases apart.
    if (!TraceLine(muzzle, aim, {15.0f, 15.0f, 15.0f}, hit, mTracePriority, struckAny, true, 0, &struck))
    {
        blocked = true;
        return false;
    }
    return !struckAny || struck == 0 || struck == target->GetHandle();
}

bool CActorAIDecision::GetFollowPosition(SVec3& out)
{
    if (!mActor)
    {
        out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    // The script's default target: a hero-side actor goes for it while the lead hero
    // targets it or has no target at all.
    CActor* defaultTarget = IdleTeam() == 29 ? GetActor(GetGameObject().GetDefaultTarget()) : nullptr;
    // True is returned only when out is the default target's own position. The other results fill
    // out as well but return false, so false does not mean that out is unusable.
    if (defaultTarget)
    {
        CActor* lead = GetPlayerHero(GetPlayerIndex());
        const uint32_t leadTarget = lead ? lead->GetTarget() : 0u;
        if (lead && (leadTarget == defaultTarget->GetHandle() || !GetEntity(leadTarget)))
        {
            // While the lead hero is 420 units or more from the default target, companions keep to
            // their place around the lead instead of running ahead.
            if (FlatDistance(lead->GetOrigin(), defaultTarget->GetOrigin()) >= 420.0f)
            {
                GetFollowPoint(lead, TakeFormationPlace(lead, mActor), out);
                return false;
            }
            out = defaultTarget->GetOrigin();
            return true;
        }
        out = mActor->GetOrigin();
        return false;
    }
    CActor* w = IdleTeam() == 29 ? mActor : GetActor(mTarget);
    if (!w)
    {
        out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    const CActorAIDecision* wb = GetActorAIDecision(w->GetBrain());
    // A team is found only through a valid brain, so wb can be used freely after the check below.
    CAITeam* team = wb ? GetAiSystem().GetTeam(wb->mTeam) : nullptr;
    SVec3 point;
    if (!team || !GetAiSystem().FollowPoint(*team, point))
    {
        out = mActor->GetOrigin();
        return false;
    }
    // The lead hero (and an actor in its first place) is followed where it stands; the others
    // at the team's follow point. An enemy that chases the lead hero thus closes on the hero
    // itself, not on the point its companions walk to.
    CActor* lead = GetPlayerHero(wb->GetPlayerIndex());
    const int32_t place = lead ? TakeFormationPlace(lead, w) : 0;
    if (w == lead || place == 0)
        out = w->GetOrigin();
    else
        out = team->mFollowPoint[place == 2 ? 0 : place == 3 ? 1 : 2];
    return false;
}

bool CActorAIDecision::WalkToGoal()
{
    if (!mActor) return false;
    // The confinement test looks at the target's position, not at the goal. Without a physical
    // target the walk starts untested.
    if (CEntity* target = GetEntityChecked(mTarget))
        if (AsPhysicalEntity(target) && !IsWithinConfinement(target->GetOrigin())) return false;
    GetActorBrainQueries().MoveTo(mActor, mMoveGoal, 20.0f);
    mActor->SetFollowEntity(0);
    mActor->SetAiThinkTime(0.0f);
    mMovePoint = mMoveGoal;
    GetActorBrainQueries().SetGunMode(mActor, false);
    return true;
}

uint32_t CActorAIDecision::FindAmbushTarget() const
{
    if (!mActor) return 0;
    const int32_t own = mActor->GetTeam();
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, mActor->GetHandle());
    if (!query) return 0;
    query->CombineTypeBits(kQueryRemove, 1);
    query->CombineTypeBits(kQueryRemove, 28);
    // Only teams 28 to 31 have a type bit to filter by. The loop therefore checks the team again,
    // which covers actors of any other team.
    if (own >= 28 && own <= 31) query->CombineTypeBits(kQueryRemove, int32_t(own));
    query->FilterSphere(mActor->GetOrigin(), mAlertRange, 0, false);
    uint32_t found = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(mActor->GetOrigin(), 7)))
    {
        for (int32_t i = 0; i < order->GetCount() && !found; ++i)
        {
            CActor* other = AsActor(order->GetEntity(i));
            if (other && other != mActor && other->IsAlive() && other->GetTeam() != own &&
                other->GetTeam() != 28)
                found = other->GetHandle();
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return found;
}

// Presses sink or rise to bring a hovering actor to its height. False means it is still rising;
// true means done or nothing to do, which includes a missing actor or control.
bool CActorAIDecision::HoverStep(SActorControl* control)
{
    if (!mActor || !control) return true;
    auto press = [control](int32_t action)
    {
        control->m_uHeld |= 1u << action;
        control->m_uPressed |= 1u << action;
    };
    constexpr int32_t kSink = 8, kRise = 6; // "GUARD" sinks, "MOVE" rises
    // 1. A pending vertical step.
    if (mJumpDir != 0)
    {
        // A positive step or -1 sinks once and is then cleared. Any other negative value keeps
        // rising on each call until IsControllable reports true.
        if (mJumpDir > 0 || mJumpDir == -1)
            press(kSink);
        else if (!mActor->IsControllable())
        {
            press(kRise);
            return true;
        }
        mJumpDir = 0;
        return true;
    }
    // 2. A vertical step is wanted elsewhere.
    if (mFlagsD & (1u << 6)) return true;
    // 3. The target height.
    const SVec3& at = mActor->GetOrigin();
    bool low = false;
    IPathGrid& grid = GetPathGrid();
    SVec3 ground;
    grid.ClampToWalkable(ground, at);
    const bool walkable = grid.IsWalkable(ground);
    // With bit 4 set by CheckJumpOver the stored height is the aim, otherwise 48 units above
    // walkable ground. The margin of 4 stops bobbing: for a height of 300 the actor sinks above
    // 304 and rises below 296.
    if (mFlagsD & (1u << 4))
    {
        if (at.z > mJumpTargetHeight + 4.0f) press(kSink);
        low = at.z < mJumpTargetHeight - 4.0f;
    }
    else if (walkable && std::fabs(at.z - (ground.z + 48.0f)) > 4.0f)
    {
        if (at.z >= ground.z + 48.0f)
            press(kSink);
        else
            low = true;
    }
    // 4. A low actor rises; the step is done once it stands at its height over the ground.
    bool result = true;
    if (low && !mActor->IsControllable())
    {
        press(kRise);
        const SBox* box = mActor->GetBounds();
        const float half = box ? 0.5f * (box->m_vMax.z - box->m_vMin.z) : 0.0f;
        // Done when the origin is half the body height above ground, give or take 1: for a box 72
        // tall, 36 units up. Over ground that is not walkable a rising actor never reports done.
        result = walkable && std::fabs(at.z - ground.z - half) <= 1.0f;
    }
    // 5.
    mLastGroundHeight = at.z;
    return result;
}

// A simpler form of HoverStep with a height given by the caller and no pending steps. For a height
// of 48, an actor 60 above ground sinks. Without walkable ground below nothing is pressed.
void CActorAIDecision::KeepHeight(SActorControl* control, float height)
{
    if (!mActor || !control) return;
    const SVec3& at = mActor->GetOrigin();
    IPathGrid& grid = GetPathGrid();
    SVec3 ground;
    grid.ClampToWalkable(ground, at);
    if (!grid.IsWalkable(ground)) return;
    const float above = at.z - ground.z;
    if (std::fabs(above - height) <= 4.0f) return;
    const int32_t action = above > height ? 8 : 6; // "GUARD" sinks, "MOVE" rises
    control->m_uHeld |= 1u << action;
    control->m_uPressed |= 1u << action;
}

// Returns 1 when the way to the goal is free at flight height, else 0. The height and flag bits it
// sets for HoverStep remain even when the sweep then hits something.
int32_t CActorAIDecision::CheckJumpOver(SActorControl* control)
{
    if (!mActor) return 0;
    const SVec3 at = mActor->GetOrigin();
    // 1. The goal: the target in the path set-ups, else the move goal.
    mLastGroundHeight = at.z - 1.0f;
    if (mState == 2 || mState == 6)
    {
        CActor* target = GetActor(mTarget);
        if (!target) return 0;
        mMoveGoal = target->GetOrigin();
    }
    const SVec3 goal = mMoveGoal;
    // 2. Near the goal and about level with it there is nothing to jump over.
    float h = goal.z + 48.0f;
    SetBit(mFlagsD, 6, false);
    if (std::fabs(at.z - goal.z) < 84.0f && Distance3(at, goal) < 200.0f) return 0;
    // 3. The height the way is swept at, and the height the flight aims for.
    const float top = mActor->IsFlying() ? at.z : at.z + 72.0f;
    // The sweep uses the higher of the two heights. For a walker level with its goal at height 0,
    // h goes from 48 to 72 and the box travels at 90.
    if (top > h + 4.0f) h = top;
    if (goal.z + 48.0f > at.z)
    {
        mJumpTargetHeight = goal.z + 48.0f;
        SetBit(mFlagsD, 4, true);
    }
    else
        SetBit(mFlagsD, 4, false);
    if (mFlagsC & 1u)
        if (CActor* lead = GetPlayerHero(GetPlayerIndex()); lead && lead->IsFlying())
        {
            // The height of a flying lead hero replaces the one taken from the goal, even when
            // that is lower.
            mJumpTargetHeight = lead->GetOrigin().z;
            SetBit(mFlagsD, 4, true);
        }
    // 4. A 24 x 24 x 12 box swept from the actor to the goal at that height.
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, mActor->GetHandle());
    if (!query) return 0;
    // The target, the actor's own team and type bit 1 are taken out so that they cannot count as
    // obstacles.
    if (GetEntityChecked(mTarget)) query->CombineEntity(kQueryRemove, mTarget);
    query->CombineTypeBits(kQueryRemove, EffectiveTeam(mActor));
    query->CombineTypeBits(kQueryRemove, 1);
    query->TraceSegment({at.x, at.y, h + 18.0f}, {goal.x, goal.y, h + 18.0f}, {12.0f, 12.0f, 6.0f});
    const bool hit = query->GetFirstHit() != nullptr;
    ReleaseQuery(query);
    if (hit) return 0;
    // A brain able to fly whose actor is still on the ground takes off first, and the wait keeps
    // it from acting for a quarter of a second.
    if (IsFlyingOrSwimming() && !mActor->IsFlying())
    {
        if (control)
        {
            control->m_uHeld |= 1u << 6; // "MOVE" takes off
            control->m_uPressed |= 1u << 6;
        }
        QueuePressThought(6, 0, 0.2f, false, false);
        mWaitUntil = mTimeNow + 0.25f;
    }
    return 1;
}
