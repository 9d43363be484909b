// The idle handlers: the brain's idle think (threats, cover, throwing what it holds), the
// base handler's pass (queued commands, hover, think rate, ambush, kept target, route,
// forced and new targets), the heroes' follow routine, the answers to team help and the
// per-class handlers.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "core/Report.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "entities/PhysicalEntity.h"
#include "powerups/PowerupSystem.h"

using namespace aihandler;

namespace
{
// Bits are numbered from 0 at the low end, so Bit(flags, 6) tests 0x40. The parameter is one byte,
// so only bits 0 to 7 mean anything.
inline bool Bit(uint8_t bits, int bit)
{
    return (bits >> bit) & 1u;
}
// The arithmetic is done in int, so the result is cast back to a byte. The argument must be a
// uint8_t variable because it is changed in place.
inline void ClearBit(uint8_t& bits, int bit)
{
    bits = uint8_t(bits & ~(1u << bit));
}

// Roster data: heroes whose names hold these fragments strike a target another actor holds
// with special move 4 and 3; a holder whose name holds the third becomes the target.
const char* const kHeldTargetFragments[2] = {"wrestler", "grappler"};
// These fragments are matched with strstr, so the match is case-sensitive and may fall anywhere in
// the character name.
const char kHolderTargetFragment[] = "jailer";

// The actor that holds the actor (its owner, holding it), or null.
CActor* HolderOf(CActor* actor)
{
    // Both sides must agree: the owner has to exist, differ from the actor and hold this very
    // actor. An owner that holds something else, or nothing, gives null.
    CActor* owner = GetActor(actor->GetOwner());
    return owner && owner != actor && owner->GetHeldEntity() == actor->GetHandle() ? owner : nullptr;
}

// Drops the entry at the read position of a ring of ten. Its in-use bit is cleared before the read
// index moves, since the bit is found through that index; after 9 the index wraps to 0. The order
// count never goes below zero.
void RemoveCommand(CActorAIDecision* b)
{
    SAIOrderQueue& q = b->mCommands;
    q.m_uInUse &= ~(1u << q.m_uRead);
    q.m_uRead = q.m_uRead + 1 == 10 ? 0 : q.m_uRead + 1;
    if (b->mOrderCount > 0) --b->mOrderCount;
}

// Power kinds answered by attacking the requester's foe, and those used on a friend.
bool IsAttackKind(uint32_t kind, float d)
{
    // Two kinds depend on the distance to the requester: kind 4 counts up to and including 120
    // units, kind 15 only beyond 144. Kind 4 at 130 units is neither an attack kind nor a friend
    // kind, so AnswerHelpRequest turns it down.
    switch (kind)
    {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 11:
    case 12:
    case 18:
    case 19:
    case 20:
        return true;
    case 4:
        return d <= 120.0f;
    case 15:
        return d > 144.0f;
    default:
        return false;
    }
}
bool IsFriendKind(uint32_t kind)
{
    return (kind >= 7 && kind <= 10) || kind == 13 || kind == 14;
}
} // namespace

// The higher the script level, the lower the priority it answers: level 0 needs 200, level 2 needs
// 75. Levels above 4 use the last entry, 10.
int32_t GetHelpMinimumPriority(uint32_t scriptLevel)
{
    static const int32_t kMinimum[5] = {200, 100, 75, 50, 10};
    return kMinimum[scriptLevel < 5 ? scriptLevel : 4];
}

// Help nearer than 350 units is always in reach. From there on the energy fraction e decides:
// above 0.7 any priority will do, above 0.35 it takes 50, above 0.15 it takes 75, and at 0.15 or
// less the answer is no. At 400 units with priority 60, e = 0.5 passes and e = 0.3 does not.
bool IsHelpWithinReach(float d, float e, int32_t priority)
{
    return !(d >= 350.0f && e <= 0.7f && (e <= 0.35f || priority < 50) && (e <= 0.15f || priority < 75));
}

// True means that a threat or a move to cover used up the pass. Otherwise the result is the
// handler's, or false when there is no actor, no handler or a held thing is being thrown. The
// steps run in order of precedence, so a later one runs only if the earlier ones did not return.
bool CActorAIDecision::IdleThink(uint32_t team, SActorControl* control)
{
    // 1. A fresh start: nothing wanted, nothing pressed.
    mSpeedWanted = 0.0f;
    // The control record holds the actor's stick values and button words.
    if (control) *control = SActorControl();
    if (mActor) GetActorBrainQueries().StopPath(mActor);
    mReturningToFollow = 0;
    // 2. The pattern, with an empty queue and no route.
    if (mCommands.m_uInUse == 0 && mWaypointCount <= 0) StepPattern();
    // The pattern may step without an actor, but everything below reads mActor.
    if (!mActor) return false;
    // 3. Threats.
    if (ReactToThreats(mActor->GetOrigin(), control)) return true;
    // 4. Cover for ranged enemies.
    if ((mAggressionFlags & 3u) == 3u && IsLongRanged() &&
        (mActor->GetTeam() == 30 || mActor->GetTeam() == 31))
    {
        const float now = GetGame()->GetGameTime();
        if (now >= mNextCoverCheck)
        {
            // Set before the search, so a failed search also waits a full second before the next
            // one.
            mNextCoverCheck = now + 1.0f;
            SVec3 cover;
            if (FindCover(cover, mCoverPoint) && MoveToPoint(cover)) return true;
        }
    }
    // 5. A hero throws what it holds.
    if (mActor->GetTeam() == 29 && mActor->GetHeldEntity())
    {
        CEntity* held = GetEntityChecked(mActor->GetHeldEntity());
        const CActor* heldActor = AsActor(held);
        // A held object is thrown at once, a held actor only when its release bit is set. A handle
        // that no longer resolves falls through to the handler.
        if (held && (!heldActor || heldActor->TestAiBit(CActor::kAiHeldRelease)))
        {
            if (control) control->m_uPressed |= 0x10;
            return false;
        }
    }
    // 6. The handler.
    if (!mIdleHandler) return false;
    // Think takes a pointer to the handle, so it needs a local variable that lives through the
    // call.
    uint32_t handle = mActor->GetHandle();
    return mIdleHandler->Think(&handle, control, team);
}

void CAIBaseIdleHandler::RunCommand(CActor* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    // The entry is copied because most cases call RemoveCommand first, which moves the read index,
    // and still use the entry's values afterwards.
    const SAIOrderQueue::SEntry entry = b->mCommands.m_aEntries[b->mCommands.m_uRead];
    CEntity* entity = GetEntityChecked(entry.m_uEntity);
    CActor* other = AsActor(entity);
    switch (entry.m_uKind)
    {
    case 1:
        RemoveCommand(b);
        b->mSpecialMove = 0;
        break;
    case 5:
        // With a zero flag the command runs once. With any other flag it stays at the head of the
        // queue and is carried out again on later passes until its target is dead or gone.
        if (entry.m_uFlag == 0 || !other || other->IsDead()) RemoveCommand(b);
        if (other && !other->IsDead())
        {
            b->mTarget = entry.m_uEntity;
            b->SetState(2);
            b->mSpecialMove = int32_t(entry.m_uValue);
            // Bit 0 of mFlagsC is the bit FollowLeadHero sets when it sends the actor after the
            // lead hero. A team 29 actor loses it when it turns to attack.
            if (actor->GetTeam() == 29) ClearBit(b->mFlagsC, 0);
        }
        break;
    case 6:
        RemoveCommand(b);
        if (entity)
        {
            b->mMoveGoal = entity->GetOrigin();
            b->mSpeedScale = std::fmin(0.9f, b->mSpeedMax);
            b->SetState(6);
        }
        break;
    case 13:
        if (other)
        {
            RemoveCommand(b);
            b->mTarget = entry.m_uEntity;
            b->SetState(13);
        }
        else
        {
            // With no actor to aim at, 0x10 is pressed on each pass and the command stays queued
            // until the brain no longer carries anything.
            if (control) control->m_uPressed |= 0x10;
            if (!b->IsCarrying()) RemoveCommand(b);
        }
        break;
    case 14:
        RemoveCommand(b);
        if (other)
        {
            b->mPickupTarget = entry.m_uEntity;
            b->SetState(14);
        }
        break;
    case 22:
        RemoveCommand(b);
        if (entity && entity != actor)
        {
            b->FaceEntity(entry.m_uEntity);
            if (control) control->m_uPressed |= 0x100;
        }
        break;
    case 25:
        RemoveCommand(b);
        b->SetState(25);
        break;
    default:
        // No order operation queues such a command; left in place it would hold the queue
        // for good, so it goes and the refusal is reported.
        ReportError("AI: %s drops a queued command of unknown kind %u\n", actor->GetName().c_str(),
                    unsigned(entry.m_uKind));
        RemoveCommand(b);
        break;
    }
}

// Returns false on every path. What the pass decided is left in the brain's state, target, current
// thought and wait time, and in mFoundNothing. The steps are ordered: queued commands come before
// the think-rate gate, and choosing a new target comes last.
bool CAIBaseIdleHandler::Think(uint32_t* actorHandle, SActorControl* control, uint32_t team)
{
    CActorAIDecision* b = mBrain;
    // 1. A live actor.
    CActor* actor = b && actorHandle ? GetActor(*actorHandle) : nullptr;
    if (!actor || actor->IsDead()) return false;
    // 2. Commands spend the pass.
    if (b->mOrderCount > 0 && !Bit(b->mFlagsC, 7))
    {
        // Runs ahead of the think-rate gate, so a queued command does not wait for mWaitUntil.
        // While bit 7 of mFlagsC marks a waypoint route, the queue is left alone.
        RunCommand(actor, control);
        return false;
    }
    // 3. Hover.
    if (actor->IsFlying() && !b->mFlyToGoal && !Bit(b->mFlagsD, 3) && control)
    {
        // IdleThink blanks the control record at the start of each pass, so these bits must be set
        // anew each time. That is why this comes before the think-rate gate.
        control->m_uHeld |= 0x100;
        control->m_uPressed |= 0x100;
    }
    // 4. The think rate.
    const float now = GetGame()->GetGameTime();
    if (now < b->mWaitUntil) return false;
    // The random part spreads the brains' thinking over time. With a draw of 0.5, an actor without
    // a player slot thinks again after 0.25 s and one with a slot after 0.125 s.
    b->mWaitUntil =
        actor->GetPlayerIndex() < 0 ? now + 0.2f + 0.1f * RandomFloat(true) : now + 0.25f * RandomFloat(true);
    // 6. Fidget.
    if (actor->GetPatternStat() > 1 && now > b->mNextFidgetTime)
    {
        b->mNextFidgetTime = now + 10.0f;
        actor->AlertNearbyActors(false);
    }
    // 7. A pending ambush.
    if (Bit(b->mFlagsF, 0))
    {
        // The ambush springs on the nearest foe in reach; with none it ends and the brain may
        // take targets again.
        if (const uint32_t foe = b->FindAmbushTarget())
        {
            // Old orders are cleared first, so that the ambush attack does not queue up behind
            // them.
            b->ResetOrders();
            b->QueueAttack(foe, 3, true);
            return false;
        }
        ClearBit(b->mFlagsF, 0);
        // Bit 1 is the one tested at step 10 below; without it the brain would leave there before
        // looking for a target.
        b->mAllowFlags = uint8_t(b->mAllowFlags | 2u);
    }
    // 8. The kept target.
    if (Bit(b->mAllowFlags, 6) && !(b->mAggressionFlags & 1u) && !Bit(b->mFlagsC, 7) &&
        ((Bit(b->mModeFlags, 0) && Bit(b->mAllowFlags, 1)) || Bit(b->mModeFlags, 1)))
    {
        const bool following = Bit(b->mFlagsH, 2);
        if (following)
        {
            CActor* kept = GetActor(b->mTarget);
            // In following mode, a target that is missing, dead or run by the AI is replaced by
            // the first living hero that a player drives, in slot order. If there is none, mTarget
            // stays as it was.
            if (!kept || kept->IsAiControlled() || kept->IsDead())
                for (int32_t player = 0; player < 4; ++player)
                {
                    CActor* hero = GetPlayerHero(player);
                    if (hero && hero->IsAlive() && IsPlayerDriven(hero))
                    {
                        b->mTarget = hero->GetHandle();
                        break;
                    }
                }
        }
        // A zone that forbids targeting keeps no target.
        CActor* kept = GetActor(b->mTarget);
        // The target must be alive and on another team, and heroes with a player slot do not use
        // this step. In following mode a target nearer than 90 units does not qualify either, and
        // the pass goes on to the steps below.
        if (kept && kept->IsAlive() && !GetMap().ForbidsTargeting() &&
            !(actor->GetTeam() == 29 && actor->GetPlayerIndex() >= 0) && uint32_t(kept->GetTeam()) != team &&
            (!following || Distance3(actor->GetOrigin(), kept->GetOrigin()) >= 90.0f))
        {
            b->mCurrentThought.m_uTarget = b->mTarget;
            // The thought falls due before the next think: at time 20.0 it is due at 20.3 and the
            // brain thinks again at 20.4.
            b->mCurrentThought.m_fDueTime = now + 0.3f;
            b->mWaitUntil = b->mCurrentThought.m_fDueTime + 0.1f;
            return false;
        }
    }
    // 9. The waypoint route.
    if (Bit(b->mFlagsC, 7))
    {
        // A route that is no longer allowed loses its mark unless the brain is in state 1 or 8.
        // The pass then goes on to the targeting steps.
        if (!Bit(b->mAllowFlags, 7) && b->mState != 1 && b->mState != 8)
            ClearBit(b->mFlagsC, 7);
        else
        {
            const int32_t index = b->mWaypointIndex;
            CWaypointEntity* waypoint =
                index >= 0 && index < 20 ? AsWaypoint(GetEntityChecked(b->mWaypoints[index])) : nullptr;
            // SetState can refuse. If state 27 is refused for a beeline waypoint, the usual route
            // state is tried: 11 for fewer than two waypoints, 10 otherwise. If that is refused
            // too, the brain goes on to look for targets.
            if (waypoint && waypoint->IsBeeline() && b->SetState(27)) return false;
            if (b->SetState(b->mWaypointCount < 2 ? 11 : 10)) return false;
        }
    }
    // 10. Targeting allowed.
    if (!Bit(b->mAllowFlags, 1) || actor->GetTeam() == 28 || (b->mBehaviourKind == 0 && !Bit(b->mFlagsC, 6)))
        return false;
    // 11. A forced target.
    if (b->mForcedTarget)
    {
        // A living forced target is taken without any test of team, distance or view, and its
        // thought is due at once. A dead or vanished one is forgotten below, so the normal search
        // can go on in the same pass.
        CActor* forced = GetActor(b->mForcedTarget);
        if (forced && forced->IsAlive())
        {
            b->mCurrentThought.m_uTarget = b->mForcedTarget;
            b->mTarget = b->mForcedTarget;
            b->mCurrentThought.m_fDueTime = now;
            b->mWaitUntil = now + 0.1f;
            return false;
        }
        b->mForcedTarget = 0;
    }
    // 12. A new target.
    CActor* lead = GetPlayerHero(b->GetPlayerIndex());
    uint32_t found = 0;
    // The search stands near the end of the chain, so it runs only when the cheaper conditions
    // hold. The handle in found is used only after the search succeeds.
    if (lead && !(b->mFlagsF & 3u) && !Bit(b->mFlagsC, 6) &&
        (b->IsOnScreen(false) || Bit(b->mModeFlags, 2) || Bit(b->mAggressionFlags, 5)) &&
        b->FindAttackTarget(team, found) && GetActor(found))
    {
        // A target that is ignored still ends the pass without setting mFoundNothing, so a hero
        // does not start following its lead on that pass.
        if (!ShouldIgnoreTarget(team, found, lead))
        {
            if (CActorAIDecision* tb = GetActorAIDecision(GetActor(found)->GetBrain()))
                tb->RegisterAttacker(actor->GetHandle());
            b->mTarget = found;
            b->mCurrentThought.m_uTarget = found;
            // Team 29 actors, and brains whose pickup target still exists, act at once. Others get
            // a random delay, 0.1 s for a draw of 0.5.
            const bool atOnce = actor->GetTeam() == 29 || GetEntityChecked(b->mPickupTarget);
            const float due = atOnce ? now : now + 0.2f * RandomFloat(true);
            b->mCurrentThought.m_fDueTime = due;
            b->mWaitUntil = due;
        }
        return false;
    }
    // Reached only when the brain was allowed to target and came up empty. The earlier returns
    // leave the mark alone, so CAIHeroIdleHandler follows its lead only after a full but fruitless
    // pass.
    mFoundNothing = 1;
    return false;
}

// Queued orders take precedence over help. The request's index is carried along so that
// ExpireHelpRequest can close the same entry later.
bool CAIBaseIdleHandler::AnswerTeamHelp(uint32_t*, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    CAITeam* team = b ? GetAi().GetTeam(b->mTeam) : nullptr;
    if (!b || b->mOrderCount != 0 || !team) return false;
    int32_t index = -1;
    const SAITeamHelpRequest* entry = team->FindHelpRequest(b->mCapabilityMask, Now(), index);
    if (!entry) return false;
    SAIHelpRequest request;
    request.m_uKindMask = entry->m_uKindMask;
    request.m_uRequester = entry->m_uRequester;
    request.m_uTarget = entry->m_uSubject;
    request.m_iPriority = entry->m_iPriority;
    request.m_iIndex = index;
    return AnswerHelpRequest(request, control);
}

void CAIBaseIdleHandler::ExpireHelpRequest(const SAIHelpRequest& request)
{
    if (CAITeam* team = mBrain ? GetAi().GetTeam(mBrain->mTeam) : nullptr) team->CloseHelpRequest(request.m_iIndex, Now());
}

// A request passes three gates in turn: its priority against the script level, the distance
// against the energy left, and a usable power from its kind mask. Only an answered request is
// closed; one that is turned down stays open.
bool CAIBaseIdleHandler::AnswerHelpRequest(const SAIHelpRequest& request, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    CActor* actor = b ? b->mActor : nullptr;
    CEntity* requester = GetEntityChecked(request.m_uRequester);
    if (!actor || !requester || request.m_iPriority < GetHelpMinimumPriority(b->mScriptLevel)) return false;
    const float d = Distance3(actor->GetOrigin(), requester->GetOrigin());
    // An actor with no maximum energy counts as empty. This avoids dividing by zero and limits it
    // to requests nearer than 350 units.
    const float e = actor->GetMaxEnergy() > 0.0f ? actor->GetEnergy() / actor->GetMaxEnergy() : 0.0f;
    if (!IsHelpWithinReach(d, e, request.m_iPriority)) return false;
    int32_t slot = -1;
    uint32_t kind = 0;
    if (!b->ChoosePower(request.m_uKindMask, slot, kind, -1.0f, true)) return false;
    IActorBrainQueries& queries = GetActorBrainQueries();
    if (IsAttackKind(kind, d))
    {
        queries.SetPowerTarget(actor, request.m_uTarget);
        b->QueueAttack(request.m_uRequester, uint32_t(slot + 3), false);
        ExpireHelpRequest(request);
        return true;
    }
    // Unlike the attack branch, this needs a target that resolves to an actor and more than 2
    // units of energy. The power is pressed on this pass instead of being queued as an attack.
    if (IsFriendKind(kind) && AsActor(GetEntityChecked(request.m_uTarget)) && actor->GetEnergy() > 2.0f)
    {
        queries.SetPowerTarget(actor, request.m_uTarget);
        if (control)
        {
            PressHold(control, PowerButton(slot));
            control->m_uHeld |= 0x80;
        }
        ExpireHelpRequest(request);
        // An actor that answers its own request has nobody to turn to.
        if (requester != actor) b->FaceEntity(request.m_uRequester);
        return true;
    }
    return false;
}

// Only a team 29 brain with a lead hero ignores targets, and only those that count as default
// targets. It does so when GetFollowPosition reports no follow position.
bool CAIBaseIdleHandler::ShouldIgnoreTarget(uint32_t team, uint32_t target, CActor* leadHero)
{
    CPhysicalEntity* entity = target ? AsPhysicalEntity(GetEntityChecked(target)) : nullptr;
    if (!leadHero || !mBrain || team != 29 || !entity || !GetActorCombatQueries().IsDefaultTarget(entity))
        return false;
    SVec3 point;
    return !mBrain->GetFollowPosition(point);
}

bool CAIHeroIdleHandler::Think(uint32_t* actor, SActorControl* control, uint32_t team)
{
    // The base pass only ever sets this mark, so it must be cleared first. Otherwise an old mark
    // would make the hero follow after a pass that did find a target.
    mFoundNothing = 0;
    const bool result = CAIBaseIdleHandler::Think(actor, control, team);
    if (mFoundNothing && actor) FollowLeadHero(GetActor(*actor));
    return result;
}

// Needs a brain, since b is used before any test. Think meets this, because mFoundNothing is set
// only by a pass that had one. Helping with the lead hero's target is tried first, and the
// formation move is reached only when that gives no attack.
void CAIHeroIdleHandler::FollowLeadHero(CActor* actor)
{
    CActorAIDecision* b = mBrain;
    CActor* lead = GetPlayerHero(b->GetPlayerIndex());
    if (!actor || !lead) return;
    if (b->mFollowDelay > 0)
    {
        // The delay counts calls, not seconds: a value of 3 skips the next three calls.
        --b->mFollowDelay;
        return;
    }
    // Assist the lead hero's target.
    CActor* target = GetActor(lead->GetTarget());
    if (b->mMeleeMode != 0 && actor->GetTeam() == 29 && target && !target->TestFlag(18) &&
        target->IsAlive() && !Bit(b->mFlagsC, 6) && !GetAiSystem().GetHeroNoTarget())
    {
        // A target in another actor's hands: its holder is the actor it is attached to.
        CActor* holder = HolderOf(target);
        if (holder && holder->GetHoldState() == CActor::kHoldStateHolding)
        {
            const char* name = actor->GetCharacter().c_str();
            const uint32_t special = std::strstr(name, kHeldTargetFragments[0])   ? 4u
                                     : std::strstr(name, kHeldTargetFragments[1]) ? 3u
                                                                                  : 0u;
            if (special != 0)
            {
                // This attack goes against the held actor, not its holder. Orders are cleared
                // first so that it is next in line.
                b->ResetOrders();
                b->QueueAttack(target->GetHandle(), special, false);
                return;
            }
        }
        if (holder && std::strstr(holder->GetCharacter().c_str(), kHolderTargetFragment))
        {
            // The holder becomes the target, so its own holder has to be looked up again; the test
            // below refuses a target that is itself being held.
            target = holder;
            holder = HolderOf(target);
        }
        // A target carrying a time bomb (affect type 102) is not a good one.
        const bool good = target->GetSpawnRecord() == 0 && !holder &&
                          !GetActorBrainQueries().IsHeldByGrab(target) &&
                          !GetPowerupSystem()->HasPowerupMatching(target, 102, nullptr) &&
                          target->GetMaxHealth() >= 100.0f && target->GetHealthFraction() <= 0.8f;
        // A good target is at most 36 units higher or lower than the actor, has a maximum health
        // of at least 100 and has lost a fifth or more of it. Of 200 health, 150 left qualifies
        // and 170 does not.
        if (good && std::fabs(target->GetOrigin().z - actor->GetOrigin().z) <= 36.0f)
        {
            b->mTarget = target->GetHandle();
            b->mCurrentThought.m_uTarget = target->GetHandle();
            b->ResetOrders();
            b->QueueAttackByHandle(target->GetHandle(), false);
            return;
        }
    }
    // Follow in formation.
    if (actor->GetTeam() != 29) return;
    // The actor must share the lead's player slot, or have no slot at all and carry bit 7 of
    // mFlagsG.
    const bool mayFollow = actor->GetPlayerIndex() == lead->GetPlayerIndex() ||
                           (actor->GetPlayerIndex() < 0 && Bit(b->mFlagsG, 7));
    // The brain's follow test: the lead hero may be followed and no hold keeps the brain.
    if (!mayFollow || !b->CheckHold(lead->GetHandle())) return;
    const int32_t place = b->TakeFormationPlace(lead, actor);
    SVec3 point;
    b->GetFollowPoint(lead, place, point);
    const SVec3& leadAt = lead->GetOrigin();
    const float leadMoved = FlatDistance(leadAt, b->mLeaderLastPos);
    // With bit 4 set, the follower stays put until the lead is more than 60 units from the place
    // stored at the last move. Bit 6 overrides this.
    if (Bit(b->mFlagsC, 4) && Distance3(leadAt, b->mLeaderLastPos) <= 60.0f && !Bit(b->mFlagsC, 6)) return;
    // Bit 2 of mFlagsE switches off the distance and turn tests below. It is lifted once the lead
    // has gone more than 40.1 units over the ground.
    if (leadMoved > 40.1f) ClearBit(b->mFlagsE, 2);
    float yaw = std::fmod(lead->GetAngles().z, kTwoPi);
    // std::fmod keeps the sign of its first argument, so a negative yaw gets a full turn added:
    // -0.5 becomes about 5.78. The stored yaw is therefore never negative, as the test on
    // mFollowYaw below relies on.
    if (yaw < 0.0f) yaw += kTwoPi;
    const float far = GetPathGrid().GetCellSize() > 41.0f ? 105.0f : 90.0f;
    // A lead hero in the air is followed only while it flies or may be steered.
    if (!IsEntityHandleValid(lead->GetSupport()) && !lead->IsFlying() && !lead->IsControllable()) return;
    // A follower the off-screen test keeps in view moves only while the camera is in mode 9.
    if (!b->IsOffScreen() && GetCamera().GetMode() != 9) return;
    const float toPoint = Distance3(actor->GetOrigin(), point);
    // A follower that is off screen moves whatever the tests below say.
    bool move = !b->IsOnScreen(false);
    // Any one of three reasons will do: the lead moved, the point is far off, or the lead turned
    // by more than an eighth of a circle. A follower 20 units from its point stays; one 31 units
    // away moves once the lead has gone 25.
    if (!move && !Bit(b->mFlagsE, 2))
        move = (toPoint > 30.0f && leadMoved > 24.0f) || (toPoint > far && b->mFollowYaw >= 0.0f) ||
               (toPoint > 30.0f && std::fabs(yaw - b->mFollowYaw) > 0.7853982f);
    if (!move) return;
    b->mTarget = lead->GetHandle();
    b->SetState(6);
    b->mFlagsC = uint8_t(b->mFlagsC | 1u);
    b->mMoveGoal = point;
    // The yaw and the lead's position are stored only when a move starts, so later calls measure
    // from this moment. Without that, the same turn or step would set off the move again and
    // again.
    b->mFollowYaw = yaw;
    b->mLeaderLastPos = leadAt;
    // Clears bits 4 and 6, the stay-put mark and its override, now that the follower is on its
    // way.
    b->mFlagsC = uint8_t(b->mFlagsC & ~((1u << 4) | (1u << 6)));
}

// Builds a Think that looks at team help first. When a request is answered, the base pass is
// skipped, so nothing else overrides the power or attack just chosen.
#define QZT_HELP_FIRST_THINK(CLASS, BASE)                                                                    \
    bool CLASS::Think(uint32_t* actor, SActorControl* control, uint32_t team)                                \
    {                                                                                                        \
        if (AnswerTeamHelp(actor, control)) return false;                                                    \
        return BASE::Think(actor, control, team);                                                            \
    }
// The base named here decides what happens when there is no help to give. The first four go
// through CAIHeroIdleHandler and so may follow the lead hero; the last two use the plain base pass
// and do not.
QZT_HELP_FIRST_THINK(CAIBrawlerIdleHandler, CAIHeroIdleHandler)
QZT_HELP_FIRST_THINK(CAIArtilleryIdleHandler, CAIHeroIdleHandler)
QZT_HELP_FIRST_THINK(CAIAffectorIdleHandler, CAIHeroIdleHandler)
QZT_HELP_FIRST_THINK(CAISupportIdleHandler, CAIHeroIdleHandler)
QZT_HELP_FIRST_THINK(CAIWardrixIdleHandler, CAIBaseIdleHandler)
QZT_HELP_FIRST_THINK(CAIShadesIdleHandler, CAIBaseIdleHandler)
#undef QZT_HELP_FIRST_THINK

bool CAIFlyNoNavIdleHandler::Think(uint32_t* actor, SActorControl* control, uint32_t team)
{
    CActor* self = actor ? GetActor(*actor) : nullptr;
    // Presses 0x40 on each pass until the actor is flying, ahead of the help check, so it is
    // pressed whichever way the pass goes. Once in the air, the base pass takes over with its
    // hover press.
    if (self && !self->IsFlying() && control)
    {
        control->m_uHeld |= 0x40;
        control->m_uPressed |= 0x40;
    }
    if (AnswerTeamHelp(actor, control)) return false;
    return CAIBaseIdleHandler::Think(actor, control, team);
}
