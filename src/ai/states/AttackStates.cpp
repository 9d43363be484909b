// The states with fighting and walking logic of their own: Attack, PathToPoint with its
// path-follow step, Patrol, Guarding, FlyingToPoint, NavJumping and the team combo's
// ComboStart.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorTeam.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"

namespace
{
// The bit of action 8, as PressHold would set it. It is written straight into m_uPressed below, so
// guard is pressed without being held.
constexpr uint32_t kGuardBit = 1u << 8;
// A team combo member's state once it can no longer fire (it died or quit the combo).
constexpr uint32_t kComboMemberLeft = 5;

inline bool Bit(uint8_t bits, int bit)
{
    return (bits >> bit) & 1u;
}
inline void ClearBit(uint8_t& bits, int bit)
{
    bits = uint8_t(bits & ~(1u << bit));
}
// Leaves out height: an actor right above its goal is at distance 0. Arrival tests that must
// respect height use Distance3.
float FlatDistance(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
float Distance3(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
// Guards the control against a NaN or infinite direction from the steering.
bool Finite(const SVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// An AI-run hero also has a player index, so the index alone does not prove that a person is
// playing. Null gives false.
bool IsPlayerDriven(const CActor* actor)
{
    return actor && actor->GetPlayerIndex() >= 0 && !actor->IsAiControlled();
}
// Sets the action as held and as newly pressed. The bits are added to those already there, so two
// calls make a combination: 7 and then 4 gives 0x90.
void PressHold(SActorControl* control, uint32_t action)
{
    if (!control) return;
    control->m_uHeld |= 1u << action;
    control->m_uPressed |= 1u << action;
}
// Replaces the direction and the stick as a pair, so the last call in an update wins.
void Write(SActorControl* control, const SVec3& direction, float speed)
{
    if (!control) return;
    control->m_vMoveDir = direction;
    control->m_fStick = speed;
}
void GoIdle(CActorAIDecision* brain)
{
    brain->SetState(1);
}
// Unlike GoIdle, which leaves mTarget alone, this also gives up the target. Use it where the
// target must not be taken up again straight away.
void DropAndIdle(CActorAIDecision* brain)
{
    brain->DropTarget();
    brain->SetState(1);
}
// Idle with the short random pause of the attack decision.
void IdleAfterDecision(CActorAIDecision* brain)
{
    brain->SetState(1);
    // A roll of 0.5 gives a pause of 0.15 seconds.
    brain->mWaitUntil = brain->mTimeNow + 0.3f * RandomFloat(true);
}
} // namespace

// ----- Attack -----

bool CStateAttack::Update(SActorControl* control)
{
    // Runs as a chain of numbered steps, most of which can end the update, so each step relies on
    // what those before it have ruled out and their order matters. Every path returns true.
    CActorAIDecision* b = GetOwner();
    CActor* actor = b->mActor;
    IAIAttackHandler* handler = b->GetAttackHandler();
    if (!actor || !handler) return true;
    IActorBrainQueries& queries = GetActorBrainQueries();
    CAi& ai = GetAiSystem();
    const uint32_t own = actor->GetHandle();
    // 1.
    actor->SetTarget(b->mTarget);
    // Renewed on each update to 0.15 seconds ahead, so the hold runs out by itself soon after this
    // state stops updating.
    queries.SetAttackHoldUntil(actor, b->mTimeNow + 0.15f);
    // 2. A locked move runs out first.
    if (queries.IsInLockedMove(actor) && !handler->IsGrabbing()) return true;
    // 3. Long-ranged enemies that keep away look for cover.
    if (Bit(b->mAggressionFlags, 0) && Bit(b->mAggressionFlags, 1) && b->IsLongRanged() &&
        (actor->GetTeam() == 30 || actor->GetTeam() == 31))
    {
        // The tests run left to right: the move is ordered only for cover more than 40 away. If no
        // cover is found, or the move is refused, the actor fights on from where it stands.
        SVec3 cover;
        if (b->FindCover(cover, b->mCoverPoint) && Distance3(cover, actor->GetOrigin()) > 40.0f &&
            b->MoveToPoint(cover))
            return true;
    }
    // 4.
    CEntity* target = GetEntityChecked(b->mTarget);
    // From here on target is not null. GoIdle keeps mTarget, so a switched-off mode bit does not
    // lose the target.
    if (!target || !Bit(b->mModeFlags, 0))
    {
        GoIdle(b);
        return true;
    }
    // 5. Paused AI or a no-target switch.
    const int32_t team = actor->GetTeam();
    if (GetMap().IsAIPaused() || (team == 30 && ai.GetEnemiesNoTarget()) ||
        (team == 29 && ai.GetHeroNoTarget()))
    {
        // Step 1 has just handed the target to the actor, so it is taken back here as well as from
        // the brain.
        actor->SetTarget(0);
        DropAndIdle(b);
        return true;
    }
    // Null for a target that is not an actor; the tests below that need an actor check for this.
    CActor* targetActor = AsActor(target);
    // 6. The lead-hero attacker rule; an enemy brain whose due attacker (the taunter it is
    // drawn to) is its own target is not held by it.
    const bool dueIsTarget = team != 29 && GetCurrentTaunter() != 0 && GetCurrentTaunter() == b->mTarget;
    // The rule applies only while gLeadHeroAttacker names an existing entity; a stale handle
    // switches it off.
    if (targetActor && !dueIsTarget && GetEntityChecked(gLeadHeroAttacker))
    {
        if (team == 29 && actor->GetPlayerIndex() >= 0)
        {
            // A hero turns to the lead attacker unless it already fights that one or has been
            // given a forced target. The new target is stored before going idle, so it is there
            // for the next decision.
            if (ai.GetPromptState() <= 2 && b->mTarget != gLeadHeroAttacker && b->mTarget != b->mForcedTarget)
            {
                b->mTarget = gLeadHeroAttacker;
                GoIdle(b);
                return true;
            }
        }
        else if ((team == 30 || team == 31) && b->mOrderCount == 0 && ai.GetBossId() == 0 &&
                 actor->GetSpecialMeter() <= 10.0f && ai.GetPromptState() <= 2)
        {
            // An enemy that is not the lead attacker gives up an AI-run hero.
            if (targetActor->GetTeam() == 29 && targetActor->IsAiControlled() && own != gLeadHeroAttacker)
            {
                DropAndIdle(b);
                return true;
            }
            if (IsPlayerDriven(targetActor) && own == gLeadHeroAttacker)
            {
                const CActorAIDecision* tb = GetActorAIDecision(targetActor->GetBrain());
                // The lead attacker leaves a player-driven hero who has more than one live
                // attacker. With one or none, or if the hero has no brain, it fights on and the
                // role is cleared instead.
                if (tb && tb->CountLiveAttackers() > 1)
                {
                    DropAndIdle(b);
                    return true;
                }
                gLeadHeroAttacker = 0;
            }
        }
    }
    // 7. Targets never fought.
    // A target carrying a time bomb (affect type 102) is dropped too.
    if (target == actor || (target->GetTeam() == team && !GetGameSwitches().bFriendlyFire) ||
        GetPowerupSystem()->HasPowerupMatching(GetGameEntity(target->GetHandle()), 102, nullptr))
    {
        // Friendly fire lifts the same-team test only; the actor itself and a carrier of that
        // affect are dropped in either case.
        DropAndIdle(b);
        return true;
    }
    // 8.
    if (b->ReactToThreats(actor->GetOrigin(), control)) return true;
    // 9. Dead, held, hidden or refusing targets.
    if (CPhysicalEntity* physical = AsPhysicalEntity(target))
        if (!physical->IsUndying() && physical->GetHealth() <= 0.0f)
        {
            // An undying target is fought on even with no health left.
            DropAndIdle(b);
            return true;
        }
    if (targetActor)
    {
        // Invisible, or made so by its powerups (the stat cache's invisible state).
        const StatCache* cache = targetActor->GetStatCache();
        const bool hidden = GetActorCombatQueries().IsInvisible(targetActor) ||
                            (cache && (cache->stateFlags & StatCache::kStateInvisible));
        // A target held in a grab is dropped at once, a hidden one only after mTargetGiveUpTime
        // has passed, so a brief disappearance does not end the fight.
        if (queries.IsHeldByGrab(targetActor) || (hidden && b->mTimeNow > b->mTargetGiveUpTime))
        {
            DropAndIdle(b);
            // The current thought carries its own copy of the target, so both are cleared and
            // neither keeps the old handle.
            b->mCurrentThought.m_uTarget = 0;
            b->mTarget = 0;
            return true;
        }
        CActorAIDecision* tb = GetActorAIDecision(targetActor->GetBrain());
        // Registering with the target's brain is part of the test: it happens on every update that
        // gets this far, and the target may refuse. The actor then goes idle but keeps its target
        // for another try. A protected move does not break off a grab that is already running.
        if ((tb && !tb->RegisterAttacker(own)) ||
            (queries.IsInProtectedMove(targetActor) && !handler->IsGrabbing()))
        {
            GoIdle(b);
            return true;
        }
    }
    if (Bit(b->mFlagsF, 3))
    {
        GoIdle(b);
        return true;
    }
    // 10. A move that locks the angles runs out.
    SAINodeInfo node;
    // GetCurrentNode fills node, so it must stand before the read of m_bLocksAngles; if it fails,
    // node is not looked at.
    if (handler->IsFree() && !handler->IsComboActive() && b->mRequestedAttack == 9 &&
        queries.GetCurrentNode(actor, node) && node.m_bLocksAngles)
        return true;
    // 11. Self powers of enemies; heroes off screen take their player's target.
    if (actor->GetPlayerIndex() < 0)
    {
        // Only actors without a player index choose a power here; heroes go on to the screen test.
        int32_t slot = -1;
        uint32_t kind = 0;
        if (!actor->HasValidEffectMarker() &&
            b->ChoosePower(512, slot, kind, Distance3(actor->GetOrigin(), target->GetOrigin()), true))
        {
            PressHold(control, 7);
            // The power button is 7, so slots 0 to 2 map to buttons 4 to 6 and slot 3 skips over
            // it to 8. Slot 1 presses 7 and 5 in the same update.
            PressHold(control, slot == 3 ? 8u : uint32_t(slot + 4));
            b->mWaitUntil = b->mTimeNow + 0.7f;
            return true;
        }
    }
    else if (!b->IsOnScreen(false))
    {
        // Engage the player's current target.
        CActor* hero = GetPlayerHero(actor->GetPlayerIndex());
        CActor* wanted = hero ? GetActor(hero->GetTarget()) : nullptr;
        // The hero's target is taken only if it lives and is not this actor. The update ends
        // either way, so an off-screen hero neither moves nor attacks from this state.
        if (wanted && wanted->IsAlive() && wanted != actor) b->mTarget = wanted->GetHandle();
        return true;
    }
    else
        ClearBit(b->mFlagsC, 6);
    // 12. A flyer close to a target that is not above it lands.
    if (actor->IsFlying() && Distance3(actor->GetOrigin(), target->GetOrigin()) < 120.0f &&
        target->GetOrigin().z <= actor->GetOrigin().z)
    {
        SVec3 ground;
        // Landing is asked for by a guard press, and only if the nearest ground point is walkable.
        if (GetPathGrid().IsWalkable(GetPathGrid().ClampToWalkable(ground, actor->GetOrigin())) && control)
            control->m_uPressed |= kGuardBit;
    }
    // 13. Movement.
    bool moved = true;
    // With bit 0 of mFlagsE clear, the brain closes in or holds near the target, and the outcome
    // in moved can stop the decision below. With it set, CombatPosition steers and moved stays
    // true.
    if (!Bit(b->mFlagsE, 0))
    {
        SVec3 direction = {0.0f, 0.0f, 0.0f};
        if (b->mAIClass == 4)
        {
            moved = b->ApproachTarget(direction, control);
            // This class writes its direction only on success; the other branch writes even after
            // a false result and so replaces whatever move the control held.
            if (moved) Write(control, direction, b->mSpeedScale);
        }
        else if (!Bit(b->mFlagsD, 3) && !handler->IsComboActive() && b->mSpecialMove == 0)
        {
            moved = b->HoldNearTarget(direction);
            // The direction starts at zero, so a call that leaves it untouched writes no direction
            // of travel.
            Write(control, direction, b->mSpeedScale);
        }
    }
    else
    {
        actor->SetAiBit(CActor::kAiLock, false);
        b->HoldBackWhenCramped();
        if (!(b->mAggressionFlags & 1u) && Bit(b->mAllowFlags, 0) && b->mCoverPoint == -1 &&
            GetGame()->GetGameTime() > b->mCoverRetryTime && !handler->IsComboActive() &&
            b->mSpecialMove == 0)
        {
            SVec3 direction = {0.0f, 0.0f, 0.0f};
            bool attack = false;
            // The control is written only if the call succeeds, the aggression test still holds
            // after it, and the direction is finite; otherwise the earlier move stands.
            if (b->CombatPosition(direction, control, attack) &&
                (!(b->mAggressionFlags & 1u) || b->mPostureDir == 2) && Finite(direction))
                Write(control, direction, b->mSpeedScale);
        }
        if (control) control->m_uHeld |= 0x800;
        actor->SetTarget(b->mTarget);
    }
    // 14. The decision.
    targetActor = GetActor(b->mTarget);
    // The line of fire is tested only while the brain still waits for its next action. Once the
    // wait is over the decision goes ahead without it.
    if (b->mWaitUntil > b->mTimeNow && targetActor && Bit(b->mFlagsE, 1))
    {
        bool blocked = false;
        if (!b->HasLineOfFire(blocked))
        {
            // Two kinds of failure: with blocked set the actor stays in the state and tries again
            // on the next update; without it the actor gives up its cover or goes idle.
            if (blocked) return true;
            if (b->mCoverPoint != -1 && !actor->IsGunMode())
            {
                b->SetState(1);
                // Listed cover points have indices below the count, and -1 means none. An index
                // equal to the count marks a computed position, which has no list entry to return
                // to and is forgotten here. A listed point keeps its index.
                if (b->mCoverPoint == ai.GetCoverPointCount())
                {
                    b->mCoverPoint = -1;
                    b->mFlagsC = uint8_t(b->mFlagsC & ~(1u << 7));
                }
                return true;
            }
            b->ClearCurrentThought();
            IdleAfterDecision(b);
            return true;
        }
    }
    CActor* hero = actor->GetPlayerIndex() >= 0 ? GetPlayerHero(actor->GetPlayerIndex()) : nullptr;
    const CActorAIDecision* heroBrain = hero ? GetActorAIDecision(hero->GetBrain()) : nullptr;
    // True for a ranged hero without orders whose target is either the player hero's own target or
    // one of that hero's attackers. Such an actor assists the hero and does not reach the
    // handler's own Think.
    const bool focused =
        handler->IsRanged() == 1 && hero && b->mOrderCount == 0 && GetEntityChecked(b->mTarget) &&
        !GetActorCombatQueries().IsDefaultTarget(AsPhysicalEntity(GetEntityChecked(b->mTarget))) &&
        (b->mTarget == hero->GetTarget() || (heroBrain && heroBrain->IsAttacker(b->mTarget)));
    uint32_t handle = own;
    if (focused)
    {
        // AssistLeader is asked only if the movement step succeeded. If it does nothing, an actor
        // with aggression bit 0 stays in the state, and any other goes idle for a moment.
        if ((moved && handler->AssistLeader(&handle, control, true)) || (b->mAggressionFlags & 1u))
            return true;
        IdleAfterDecision(b);
        return true;
    }
    // The team combo is tried before moved is looked at, so a combo can start even when the
    // movement step failed. Swapping the two tests would prevent that.
    if (b->TryStartTeamCombo() || !moved) return true;
    if (handler->Think(&handle, control)) return true;
    const CEntity* now = GetEntityChecked(b->mTarget);
    // The fight goes on while aggression bit 0 is set, while the last sighting has not expired, or
    // while the target stands within 60 of where it was seen. Otherwise the sighting is used up
    // and the actor pauses.
    if ((b->mAggressionFlags & 1u) || !(b->mTimeNow > b->mLastTargetSeen.m_fExpiry) ||
        (b->mLastTargetSeen.m_uFlag && now &&
         Distance3(b->mLastTargetSeen.m_vPosition, now->GetOrigin()) <= 60.0f))
        return true;
    b->mLastTargetSeen.m_uFlag = 0;
    IdleAfterDecision(b);
    return true;
}

// ----- PathToPoint -----

namespace
{
// The path-follow step: false while the walk goes on, true once it has ended.
bool FollowPath(CActorAIDecision* b, SActorControl* control)
{
    // Bit 0 of mFlagsC separates two kinds of walk: following the player's hero, whose goal is
    // moved as he moves, and a walk to a fixed goal. Both end when the path is lost or the goal is
    // reached.
    CActor* actor = b->mActor;
    IActorBrainQueries& queries = GetActorBrainQueries();
    // A flying actor runs the flight steering first.
    if (actor->IsFlying())
        b->HoverStep(control);
    else
        b->mJumpDir = 0;
    if (!queries.HasActivePath(actor))
    {
        queries.StopPath(actor);
        return true;
    }
    if (Bit(b->mFlagsC, 0))
    {
        CActor* hero = GetPlayerHero(actor->GetPlayerIndex());
        if (!hero) return true;
        const float d = Distance3(actor->GetOrigin(), hero->GetOrigin());
        const int32_t n = b->TakeFormationPlace(hero, actor);
        // The farther back, the faster, with later places slower. At distance 130, place 1 gives
        // (130 - 50) * 0.0125 = 1.0, plus 0.2 is 1.2. Place 2 gives 0.5 - 0.2 = 0.3, raised to
        // 0.4, plus 0.2 is 0.6. The result lies between 0.6 and 1.8 before the cap by mSpeedMax.
        float speed =
            std::fmin(std::fmax((d - (40.0f * float(n) + 10.0f)) * 0.0125f - float(n - 1) * 0.2f, 0.4f),
                      1.6f) +
            0.2f;
        speed = std::fmin(speed, b->mSpeedMax);
        // Applied after the cap, so this character stays a tenth below the speed the others get.
        if (std::strstr(actor->GetCharacter().c_str(), "rivak")) speed *= 0.9f;
        b->mSpeedScale = speed;
        SVec3 point;
        if (!b->GetFollowPoint(hero, n, point))
        {
            queries.StopPath(actor);
            return true;
        }
        const SVec3& v = hero->GetVelocity();
        // Compares the squared length with a tiny threshold, so rounding noise in the velocity
        // does not count as moving.
        const bool heroMoves = v.x * v.x + v.y * v.y + v.z * v.z > 5e-7f;
        if (FlatDistance(hero->GetOrigin(), b->mMoveGoal) > 40.1f || heroMoves)
        {
            // While the hero moves, the first follower heads for the hero himself; the others, and
            // the first once the hero stands still, head for their formation point.
            b->mMoveGoal = n == 1 && heroMoves ? hero->GetOrigin() : point;
            queries.MoveTo(actor, b->mMoveGoal, 20.0f);
            const SVec3& at = actor->GetOrigin();
            const SVec3& goal = b->mMoveGoal;
            // A flyer or swimmer changes to state 6 if the goal is more than 84 above or below it
            // or more than 200 away (40000 is 200 squared). Nearer goals are walked to.
            if (b->IsFlyingOrSwimming() &&
                (std::fabs(goal.z - at.z) > 84.0f || (goal.x - at.x) * (goal.x - at.x) +
                                                             (goal.y - at.y) * (goal.y - at.y) +
                                                             (goal.z - at.z) * (goal.z - at.z) >
                                                         40000.0f))
                b->SetState(6);
            else
                actor->NotifyCamera(b->mMoveGoal, 39.0f);
            return false;
        }
    }
    if (!queries.IsMoveDone(actor)) return false;
    if (Bit(b->mFlagsC, 0))
        if (CActor* hero = GetPlayerHero(actor->GetPlayerIndex()))
            if (FlatDistance(hero->GetOrigin(), b->mMoveGoal) > 30.0f)
            {
                SVec3 point;
                if (b->GetFollowPoint(hero, b->TakeFormationPlace(hero, actor), point))
                {
                    b->mMoveGoal = point;
                    queries.MoveTo(actor, point, 20.0f);
                    b->mMovePoint = point;
                    return false;
                }
            }
    queries.StopPath(actor);
    ClearBit(b->mFlagsC, 6);
    return true;
}
} // namespace

// Everything before the walk step can end the update or take the brain out of this state. Arrival
// is handled after FollowPath returns true, for one purpose at a time: pickup first, then cover,
// then a command target, then a chase.
bool CStatePathToPoint::Update(SActorControl* control)
{
    CActorAIDecision* b = GetOwner();
    CActor* actor = b->mActor;
    if (!actor) return false;
    // 1.
    if (b->LeavePathForThreatenedHero()) return true;
    if (b->StopIfRiding() || Bit(b->mFlagsI, 1)) return false;
    // 2. The pattern.
    b->StepPattern();
    // 3. A target on the way.
    if (!b->mPickupTarget && !b->mReturningToFollow && b->mTimeNow >= b->mFleeUntil &&
        b->mTimeNow >= b->mRetreatUntil && !b->IsBusy() && b->AcquireTarget(b->IdleTeam(), 0.5f, 0.8f))
        return true;
    // 4.
    if (b->ReactToThreats(actor->GetOrigin(), control)) return true;
    GetActorBrainQueries().SetGunMode(actor, false);
    // 5. A computed cover position that another actor already stands near is given up.
    if (b->mCoverPoint == GetAiSystem().GetCoverPointCount())
        if (CStaticQuery* near = CreateQueryOfType(&CActor::s_factory, actor->GetHandle()))
        {
            const bool taken = near->FilterSphere(b->mMoveGoal, 90.0f, 0, false) > 0 && !near->IsEmpty();
            // Released before the result is acted on, so the early return below does not leave the
            // query behind.
            ReleaseQuery(near);
            if (taken)
            {
                if (IAIAttackHandler* handler = b->GetAttackHandler()) handler->LeaveCover();
                b->SetState(1);
                return true;
            }
        }
    // 6.
    if (CActor* target = GetActor(b->mTarget))
        if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
            tb->RegisterAttacker(actor->GetHandle());
    // 7.
    if (!FollowPath(b, control)) return true;
    // The pickup is forgotten and guard pressed once, so the action is not repeated on the next
    // update. The guard time lies 5 to 10 seconds ahead: a roll of 0.5 gives 7.5.
    if (GetEntityChecked(b->mPickupTarget))
    {
        b->FaceEntity(b->mPickupTarget);
        b->mPickupTarget = 0;
        if (control) control->m_uPressed |= kGuardBit;
        b->SetState(5);
        if (IAIAttackHandler* handler = b->GetAttackHandler())
            handler->SetGuardTime(b->mTimeNow + 5.0f + 5.0f * RandomFloat(true));
        b->WaitFor(0.5f);
        // Makes the current thought due now instead of at its old time.
        b->mCurrentThought.m_fDueTime = b->mTimeNow;
    }
    else if (b->mCoverPoint != -1)
    {
        b->ArriveAtCover();
    }
    else if (!Bit(b->mFlagsC, 3))
    {
        CEntity* command = GetEntityChecked(b->mCommandTarget);
        if (command && AsPhysicalEntity(command) && b->mTimeNow < b->mFleeUntil)
        {
            // The timed move: walk on toward the command target until the flee time ends.
            b->SetState(1);
            // The move is ordered after the change to idle; the other way round, going idle would
            // end the new walk.
            b->MoveToPoint(command->GetOrigin());
            return true;
        }
        if (command) b->FaceEntity(b->mCommandTarget);
        b->mCommandTarget = 0;
        b->SetState(1);
        // The wait ends now, so the idle state can decide on its next update.
        b->mWaitUntil = b->mTimeNow;
    }
    else if (!b->ChaseStep(control))
    {
        // Reached when the chase step reports that it has nothing more to do; while it returns
        // true this state simply goes on. The wait afterwards lasts 0.4 to 0.6 seconds.
        ClearBit(b->mFlagsC, 3);
        b->SetState(5);
        b->TryOpenDoor(control);
        b->mWaitUntil = b->mTimeNow + 0.4f + 0.2f * RandomFloat(true);
        if (IAIAttackHandler* handler = b->GetAttackHandler()) handler->Reset();
    }
    return true;
}

// ----- Patrol and Guarding -----

namespace
{
// The targeting that both route states share; true when a target was taken.
bool RouteTargeting(CActorAIDecision* b, uint32_t team)
{
    // Stops the walk before the target is taken, so the route does not keep pulling the actor
    // away. Nothing is changed when no target is found. Unlike the attack state, it ignores the
    // answer to RegisterAttacker.
    uint32_t found = 0;
    if (!b->FindAttackTarget(team, found)) return false;
    CActor* actor = b->mActor;
    actor->ClearMoveRequest();
    GetActorBrainQueries().StopPath(actor);
    if (CActor* target = GetActor(found))
        if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
            tb->RegisterAttacker(actor->GetHandle());
    // The target goes into the thought and the brain alike, because the attack state clears and
    // reads them separately.
    b->mCurrentThought.m_uTarget = found;
    b->mTarget = found;
    // Team 29 acts after 1 second, others after 2 to 2.4. At time 10 with a roll of 0.5 the
    // thought is due at 12.2, and the brain waits until 12.3, just past it.
    b->mCurrentThought.m_fDueTime =
        actor->GetTeam() == 29 ? b->mTimeNow + 1.0f : b->mTimeNow + 2.0f + 0.4f * RandomFloat(true);
    b->mWaitUntil = b->mCurrentThought.m_fDueTime + 0.1f;
    b->SetState(1);
    return true;
}

// Null when the index is outside the route or reaches the fixed limit of 20, and also when the
// stored handle no longer names a waypoint. Callers treat all of these as the end of the route.
CWaypointEntity* CurrentWaypoint(CActorAIDecision* b)
{
    const int32_t i = b->mWaypointIndex;
    return i >= 0 && i < b->mWaypointCount && i < 20 ? AsWaypoint(GetEntityChecked(b->mWaypoints[i]))
                                                     : nullptr;
}

void EndRoute(CActorAIDecision* b)
{
    ClearBit(b->mFlagsC, 7);
    b->SetState(1);
}

// The current waypoint once the actor's move is done; null while it walks, or when the
// route has no waypoint left (the route then ends).
CWaypointEntity* WaypointOnArrival(CActorAIDecision* b)
{
    // Null has two meanings: still walking, with nothing changed, or route over, with the brain
    // already idle. The callers need do no more than return in both cases.
    if (!GetActorBrainQueries().IsMoveDone(b->mActor)) return nullptr;
    CWaypointEntity* waypoint = CurrentWaypoint(b);
    if (!waypoint) EndRoute(b);
    return waypoint;
}

// Sends the brain's actor to the waypoint.
void SendTo(CActorAIDecision* b, CWaypointEntity* waypoint)
{
    // Sets the goal, the path and the move point together and drops any followed entity, so no
    // older destination stays in force.
    b->mMoveGoal = waypoint->GetOrigin();
    GetActorBrainQueries().MoveTo(b->mActor, b->mMoveGoal, 20.0f);
    b->mActor->SetFollowEntity(0);
    b->mMovePoint = b->mMoveGoal;
}
} // namespace

bool CStatePatrol::Update(SActorControl*)
{
    CActorAIDecision* b = GetOwner();
    CActor* actor = b->mActor;
    if (!actor) return false;
    const uint32_t team = b->IdleTeam();
    // The "ignoreattacks" pattern state sets this bit; the actor then walks its route without
    // looking for targets.
    if (!Bit(b->mFlagsF, 1))
    {
        if (b->AcquireTarget(team, 0.5f, 0.8f))
        {
            // A target from AcquireTarget sets the route back to its first waypoint, while one
            // from RouteTargeting leaves the index where it was.
            b->mWaypointIndex = 0;
            ClearBit(b->mFlagsC, 7);
            return true;
        }
        if (RouteTargeting(b, team)) return true;
    }
    CWaypointEntity* waypoint = WaypointOnArrival(b);
    if (!waypoint) return true;
    // A move can end short of the waypoint. Then the waypoint does not act, the index stays, and
    // the actor is sent to the same point again.
    if (FlatDistance(actor->GetOrigin(), waypoint->GetOrigin()) < 100.0f)
    {
        waypoint->Act(actor, false, actor);
        // A waypoint with "_flee" in its name is the last of its route: it acts, and the patrol
        // ends there.
        if (std::strstr(waypoint->GetName().c_str(), "_flee"))
        {
            EndRoute(b);
            return true;
        }
        // Wraps around: with three waypoints the index runs 0, 1, 2, 0.
        b->mWaypointIndex = b->mWaypointIndex + 1 >= b->mWaypointCount ? 0 : b->mWaypointIndex + 1;
        waypoint = CurrentWaypoint(b);
        if (!waypoint)
        {
            EndRoute(b);
            return true;
        }
    }
    // By now waypoint is the one to go to next, so the speed belongs to the leg ahead.
    b->mSpeedScale = waypoint->GetSpeed();
    if (GetActorCombatQueries().IsDefaultTarget(actor))
    {
        // SetState can refuse state 27; the normal walk below is then the fallback.
        if (waypoint->IsBeeline() && b->SetState(27)) return true;
        SendTo(b, waypoint);
        b->WalkToGoal();
        return true;
    }
    b->mFlyToGoal = waypoint->IsFlyHere() ? 1 : 0;
    SendTo(b, waypoint);
    // Here the goal is set before the state changes, so both state 27 and the fallback to state 6
    // start with it in place.
    if (waypoint->IsBeeline() && b->SetState(27)) return false;
    b->SetState(6);
    return false;
}

bool CStateGuarding::Update(SActorControl*)
{
    CActorAIDecision* b = GetOwner();
    CActor* actor = b->mActor;
    if (!actor) return false;
    const uint32_t team = b->IdleTeam();
    // Orders come before guarding: the brain goes idle so that they can be carried out.
    if (b->mOrderCount != 0)
    {
        b->SetState(1);
        return true;
    }
    if (RouteTargeting(b, team)) return true;
    CWaypointEntity* waypoint = WaypointOnArrival(b);
    if (!waypoint) return true;
    const float d = Distance3(actor->GetOrigin(), waypoint->GetOrigin());
    // Bit 5 of mFlagsF remembers that the waypoint has acted, so standing at the post does not
    // trigger it again on each update.
    if (d <= 120.0f && !Bit(b->mFlagsF, 5))
    {
        waypoint->Act(actor, false, actor);
        b->mFlagsF = uint8_t(b->mFlagsF | (1u << 5));
    }
    // The index is not advanced, so the actor returns to the same post. At distance 100 the
    // waypoint acts and the actor is sent closer; at 50 it stays where it is.
    if (d > 72.0f)
    {
        b->mSpeedScale = waypoint->GetSpeed();
        b->mFlyToGoal = waypoint->IsFlyHere() ? 1 : 0;
        SendTo(b, waypoint);
        b->SetState(6);
    }
    return true;
}

// ----- FlyingToPoint -----

namespace
{
// The flight step: true once the flight has ended.
bool FlightStep(CActorAIDecision* b, SActorControl* control)
{
    CActor* actor = b->mActor;
    IActorBrainQueries& queries = GetActorBrainQueries();
    // An actor that neither flies nor can be controlled has no flight to steer, so the flight
    // counts as ended.
    if (!actor->IsFlying() && !actor->IsControllable()) return true;
    if (Bit(b->mFlagsC, 0))
    {
        CActor* hero = GetPlayerHero(actor->GetPlayerIndex());
        if (!hero) return true;
        const float d = FlatDistance(actor->GetOrigin(), hero->GetOrigin());
        // Slows down near the hero: a flat distance of 120 gives (120 - 60) / 120 = 0.5, plus 0.1
        // is 0.6. The result lies between 0.2 and 1.3 before the cap by mSpeedMax.
        b->mSpeedScale =
            std::fmin(std::fmin(std::fmax((d - 60.0f) / 120.0f, 0.1f), 1.2f) + 0.1f, b->mSpeedMax);
        SVec3 point;
        if (!b->GetFollowPoint(hero, b->TakeFormationPlace(hero, actor), point))
        {
            queries.StopPath(actor);
            return true;
        }
        // The goal is replaced only once the follow point is more than 90 away from it, so small
        // steps of the hero do not cause a new flight each time.
        if (Distance3(point, b->mMoveGoal) > 90.0f)
        {
            b->mMoveGoal = point;
            b->mMovePoint = point;
            if (b->CheckJumpOver() != 1) return true;
        }
    }
    const SVec3& at = actor->GetOrigin();
    // Taken after the goal may have been replaced, so the steering and the arrival test use the
    // current one.
    const float l = FlatDistance(at, b->mMoveGoal);
    bool acted = false;
    if (GetEntityChecked(b->mTarget) && actor->GetTeam() != 28 && b->GetAttackHandler())
    {
        uint32_t handle = actor->GetHandle();
        acted = b->GetAttackHandler()->TryPowerWhenDue(&handle, control);
    }
    // When a power was used, its presses stand alone in this update and no steering is written
    // over them.
    if (!acted)
    {
        // Far from the goal full speed replaces the follow speed set above, which therefore counts
        // only within 120 of it.
        if (l > 120.0f) b->mSpeedScale = 1.0f;
        // Dividing by the distance makes a flat unit direction; at distance 0 there is none, and
        // the division must be skipped.
        if (l > 0.0f)
            Write(control, {(b->mMoveGoal.x - at.x) / l, (b->mMoveGoal.y - at.y) / l, 0.0f}, b->mSpeedScale);
        if (b->mSpeedScale <= 0.5f)
        {
            // Slow and within 80 of the goal, the actor asks to land.
            if (actor->IsControllable() && l < 80.0f && control) control->m_uPressed |= kGuardBit;
        }
        // At a higher speed the flight steering runs; when it acts, a brain that follows no
        // hero sets its speed by the distance to the goal again.
        else if (b->HoverStep(control) && !Bit(b->mFlagsC, 0))
        {
            float speed = (l - 60.0f) / 120.0f;
            speed = (speed < 0.4f ? 0.4f : speed > 1.2f ? 1.2f : speed) + 0.1f;
            b->mSpeedScale = speed < b->mSpeedMax ? speed : b->mSpeedMax;
            // Written a second time because the speed has changed since the first write.
            if (l > 0.0f)
                Write(control, {(b->mMoveGoal.x - at.x) / l, (b->mMoveGoal.y - at.y) / l, 0.0f},
                      b->mSpeedScale);
        }
    }
    if (l >= 24.0f) return false;
    if (actor->GetPlayerIndex() >= 0)
        if (CActor* hero = GetPlayerHero(actor->GetPlayerIndex()))
        {
            SVec3 point;
            if (b->GetFollowPoint(hero, b->TakeFormationPlace(hero, actor), point))
            {
                if (Distance3(point, b->mMoveGoal) <= 30.0f) return true;
                b->mMoveGoal = point;
                return b->CheckJumpOver() == 1;
            }
        }
    queries.StopPath(actor);
    return true;
}
} // namespace

// Both kinds of end, arrival and a lost goal, lead to idle with the wait already over.
bool CStateFlyingToPoint::Update(SActorControl* control)
{
    CActorAIDecision* b = GetOwner();
    if (!b->mActor) return false;
    if (FlightStep(b, control))
    {
        b->SetState(1);
        b->mWaitUntil = b->mTimeNow;
    }
    return true;
}

// ----- NavJumping -----

bool CStateNavJumping::Update(SActorControl* control)
{
    CActorAIDecision* b = GetOwner();
    CActor* actor = b->mActor;
    if (!actor) return false;
    // mNavJumpStep times the jump in updates. The first launches (0 to 1), the second presses
    // action 6 (1 to 2), the tenth reaches 10 and the eleventh sets -1. At -1 no branch matches,
    // so the step stays there until the landing is confirmed.
    if (b->mNavJumpStep == 0)
    {
        b->mNavJumpStep = 1;
        b->FaceDirection(actor->GetOrigin(), DirectionToAngles(b->mNavJumpDir));
        const SVec3& v = actor->GetVelocity();
        // The launch keeps a faster run-up but is at least 240: 100 becomes 240, and 300 stays
        // 300.
        const float speed = std::fmax(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 240.0f);
        actor->SetVelocity({b->mNavJumpDir.x * speed, b->mNavJumpDir.y * speed, b->mNavJumpDir.z * speed});
    }
    else if (b->mNavJumpStep >= 1 && b->mNavJumpStep <= 9)
    {
        ++b->mNavJumpStep;
        if (b->mNavJumpStep == 2) PressHold(control, 6);
    }
    else if (b->mNavJumpStep == 10)
        b->mNavJumpStep = -1;
    // Written on each update, in the air as well, so the stick keeps pointing along the jump.
    Write(control, b->mNavJumpDir, 0.66f);
    IActorBrainQueries& queries = GetActorBrainQueries();
    SAINodeInfo current, jump;
    // The ids are compared only after both lookups have filled their nodes.
    const bool stillJumping = queries.GetCurrentNode(actor, current) &&
                              queries.FindChainedNode(actor, 4, false, jump) && current.m_uId == jump.m_uId;
    // The jump is over once the actor is on the ground, the step count has run out and the jump
    // node has ended. The step count keeps the updates before take-off from passing as a landing.
    if (queries.IsAirborne(actor) || b->mNavJumpStep != -1 || stillJumping) return true;
    if (Bit(b->mAllowFlags, 0) && GetEntityChecked(b->mGoalEntity))
    {
        b->MoveToEntity(GetEntityChecked(b->mGoalEntity)->GetName().c_str());
        b->MoveActorToEntity(b->mGoalEntity);
        // Cleared last, since both calls above still need the handle.
        b->mGoalEntity = 0;
        return true;
    }
    if (!Bit(b->mAllowFlags, 0))
    {
        // A clear allow bit 0 means the jump interrupted another state: the bit is set again and
        // that state resumed.
        b->mAllowFlags = uint8_t(b->mAllowFlags | 1u);
        b->SetState(b->mPrevState);
    }
    else
        b->SetState(1);
    return true;
}

// ----- ComboStart -----

bool CStateComboStart::Update(SActorControl* control)
{
    CActorAIDecision* b = GetOwner();
    CActor* actor = b->mActor;
    if (!actor) return false;
    // All members share this one record and each runs this update on it. A member in state 1 may
    // fire, 2 waits for the leader's opener, 4 has fired and 5 has left.
    CAi::STeamCombo& combo = GetAiSystem().GetTeamCombo();
    CActor* target = GetActor(combo.m_uTarget);
    if (!target)
    {
        // With the target gone the combo is over for everyone, not just for this member.
        combo.m_uPending = 0;
        b->SetState(1);
        return false;
    }
    // Limits the loops below to the first four members, whatever count is stored.
    const uint32_t count = combo.m_uCount < 4 ? combo.m_uCount : 4;
    // A member that died or whose brain quit the combo (a hit reaction, a new order) will
    // never fire: it is counted out so that the others do not wait for it. A leader that
    // left before its opener took the combo with it; one that left after firing ends its
    // opener, and the joined members fire next.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (combo.m_auState[i] >= 4 || combo.m_auMember[i] == actor->GetHandle()) continue;
        const CActor* member = GetActor(combo.m_auMember[i]);
        const CActorAIDecision* brain =
            member && member->IsAlive() ? GetActorAIDecision(member->GetBrain()) : nullptr;
        // Being alive is not enough: a member whose brain is in another state is counted out too.
        if (brain && brain->mState == CStateComboStart::kId) continue;
        combo.m_auState[i] = kComboMemberLeft;
    }
    // Member 0 is the leader. The leader skips this check, since it is running this update itself.
    if (count > 0 && combo.m_auMember[0] != actor->GetHandle())
    {
        const CActor* leader = GetActor(combo.m_auMember[0]);
        const CActorAIDecision* brain =
            leader && leader->IsAlive() ? GetActorAIDecision(leader->GetBrain()) : nullptr;
        if (!brain || brain->mState != CStateComboStart::kId)
        {
            const bool opened = combo.m_auState[0] == 4 || combo.m_uComboNode != 0;
            // With three members, a leader who fired and left turns {4, 2, 2} into {4, 1, 1}, so
            // the others fire next. One who left before firing turns {1, 2, 2} into {5, 5, 5}, and
            // nothing stays pending.
            combo.m_auState[0] = opened ? 4u : kComboMemberLeft;
            combo.m_uComboNode = 0;
            for (uint32_t i = 1; i < count; ++i)
                if (combo.m_auState[i] == 2) combo.m_auState[i] = opened ? 1u : kComboMemberLeft;
        }
    }
    // Worked out afresh from the member states: {4, 4, 5} leaves nothing pending, while one state
    // below 4 keeps the combo alive.
    combo.m_uPending = 0;
    int32_t me = -1;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (combo.m_auState[i] < 4) combo.m_uPending = 1;
        if (combo.m_auMember[i] == actor->GetHandle()) me = int32_t(i);
    }
    if (!combo.m_uPending)
    {
        b->SetState(1);
        return false;
    }
    // An actor that is not among the members has nothing to fire and stays until the combo ends.
    if (me < 0) return true;
    // A reference, so that the change to 4 below reaches the shared record and the other members
    // see it.
    uint32_t& state = combo.m_auState[me];
    if (state < 4) b->FaceEntity(combo.m_uTarget);
    IActorBrainQueries& queries = GetActorBrainQueries();
    if (state == 1)
    {
        const int32_t slot = combo.m_aiSlot[me];
        // The slot chooses the chain and its button as a pair: slot 1 gives 6 and button 5, slot 2
        // gives 7 and 8, slot 3 gives 8 and 6, and any other gives 5 and 4. Change them together.
        const int32_t chain = slot == 1 ? 6 : slot == 2 ? 7 : slot == 3 ? 8 : 5;
        const uint32_t face = slot == 1 ? 5u : slot == 2 ? 8u : slot == 3 ? 6u : 4u;
        SAINodeInfo node;
        // If no such node follows from the current one, the state stays 1 and the member tries
        // again on its next update.
        if (queries.FindChainedNode(actor, chain, false, node))
        {
            // The leader's node is remembered so that the end of the opener can be noticed below.
            if (me == 0) combo.m_uComboNode = node.m_uId;
            state = 4;
            PressHold(control, 7);
            PressHold(control, face);
            b->WaitFor(1.1f);
            return false;
        }
    }
    else if (state == 4 && me == 0 && combo.m_uComboNode)
    {
        SAINodeInfo current;
        // The opener is over once the leader's current node is no longer the remembered one.
        // Waiting members go from 2 to 1 and may fire; clearing the node makes this happen once.
        if (!queries.GetCurrentNode(actor, current) || current.m_uId != combo.m_uComboNode)
        {
            combo.m_uComboNode = 0;
            for (uint32_t i = 0; i < count; ++i)
                if (combo.m_auState[i] == 2) combo.m_auState[i] = 1;
        }
    }
    return true;
}
