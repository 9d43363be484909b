// The ranged and special attack handlers: the shooters' and the artillery's gates, the
// robot enemy that turns in place and blocks, the flyer without navigation, the hit-and-run
// attackers, the teleporter, the shade wings and the hero side's ranged fighter.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "characters/weapons/Weapons.h"
#include "characters/CharacterRecord.h"
#include "combat/events/CombatNodeEvent.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/session/Game.h"

using namespace aihandler;

namespace
{
enum : int32_t
{
    kActSpinLeft = 27,
    kActSpinRight = 28,
    kStateIdle = 1,
    kStateAttack = 5,
};

// The flat unit direction from a to b; false when the points stand on one vertical.
bool FlatDirection(const SVec3& a, const SVec3& b, SVec3& out)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two points on one vertical leave `out` untouched, so each caller needs its own answer for a
    // false return. From (0, 0, 5) to (3, 4, 9) the length is 5 and the result is (0.6, 0.8, 0):
    // height plays no part.
    if (length <= 0.0f) return false;
    out = {dx / length, dy / length, 0.0f};
    return true;
}

// The attack notice to the target's brain; `kind` 1 for a power attack, 0 for melee.
void PostAttackNotice(CActor* acting, CActor* target, uint32_t kind)
{
    if (!acting || !target) return;
    // A target whose brain yields no CActorAIDecision gets no notice. The first word of the
    // payload carries the kind and the last one the attacker's handle.
    if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
    {
        const uint32_t payload[9] = {kind, 30, 0, 0, 0, 0, 0, 0, acting->GetHandle()};
        tb->AddThought(0.0f, kThoughtAttackNotice, acting->GetHandle(), payload, 0, 0.0f);
    }
}

// Aims the actor at a point (the aiming bit with a zero offset).
void AimAt(CActor* acting, const SVec3& point)
{
    GetActorBrainQueries().SetAimTrack(acting, point, {0.0f, 0.0f, 0.0f}, Now());
}

// A target too high above the actor (on another entity or flagged so) that is not coming
// down toward it.
bool TargetOutOfReach(CActor* acting, CActor* target, float height, bool eitherWay)
{
    // A missing actor counts as within reach, so a think that aims at an object with no target
    // actor passes this test and goes on.
    if (!acting || !target) return false;
    const float dz = target->GetOrigin().z - acting->GetOrigin().z;
    // With `eitherWay` a target far below counts too: for a height of 120, a dz of -150 is far
    // with it and not far without it.
    const bool far = eitherWay ? std::fabs(dz) > height : dz > height;
    if (!far) return false;
    uint32_t world = 0;
    if (GetWorld()) GetWorld()->GetWorldEntityHandle(world);
    const bool onEntity = target->GetSupport() != 0 && target->GetSupport() != world;
    // Height alone is not enough. A target that neither carries flag 2 nor stands on an entity
    // other than the world still counts as reachable, however high it is at the moment.
    if (!target->TestFlag(2) && !onEntity) return false;
    // Nor is one whose next node is the one its current node chains to for action 4.
    const CCombatNode* next = target->GetNextNode();
    return !next || next != target->GetChainedNode(4);
}

// The line of fire, the navigation cell and the engage test that every shooter's gate asks.
bool ShooterMayFire(CActorAIDecision* b)
{
    if (!b->mActor || !b->MayHeroAttack()) return false;
    // Any cell kind other than 0 under the actor forbids firing. This cheap test comes before the
    // line of fire, whose `blocked` answer is dropped here because the gate needs just the yes or
    // no.
    if (StandingCellKind(b->mActor->GetOrigin()) != 0) return false;
    bool blocked = false;
    return b->HasLineOfFire(blocked);
}

// The gates of the shooters: the lock, a live target actor, the line of fire and the band.
bool ShooterGate(CActorAIDecision* b, uint32_t* actor, CAIBaseAttackHandler* handler, bool flyingAllowance)
{
    if (!b || !b->mActor || Now() < b->mAttackLockUntil || !actor) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    // No object is asked for here, so a brain whose target is an object without an actor never
    // passes this gate. The artillery's gate resolves the object as well and can fire at one.
    if (!handler->ResolveActors(actor, acting, target, nullptr) || !target) return false;
    if (!ShooterMayFire(b)) return false;
    const float d = Distance3(acting->GetOrigin(), target->GetOrigin());
    return CAIEnemyRangedAttackHandler::InFiringBand(d, b->mAttackRange,
                                                     flyingAllowance && b->IsFlyingOrSwimming());
}
} // namespace

bool CAIEnemyRangedAttackHandler::InFiringBand(float d, float attackRange, bool flyingOrSwimming)
{
    // Walkers give up the last 80 units of their range, while flyers and swimmers use it all. With
    // a range of 400 the band is 60 to 320 on the ground and 60 to 400 in the air. A ground range
    // below 140 leaves no band at all, since the limit falls under 60.
    const float limit = flyingOrSwimming ? attackRange : attackRange - 80.0f;
    return d >= 60.0f && d <= limit;
}

bool CAIArtilleryAttackHandler::InFiringBand(float d, float attackRange, bool heroSide, bool meleeMode)
{
    // On the hero side, melee mode moves the near edge from 60 out to 110. The far edge is the
    // smaller of 400 and the attack range, so with a range of 600 a target at 450 is still
    // refused.
    if (heroSide && meleeMode && d < 110.0f) return false;
    return d >= 60.0f && d <= 400.0f && d <= attackRange;
}

CPhysicalEntity* CAIStandardAttackHandler::ResolveThinkTarget(uint32_t* actor, CActor*& acting,
                                                              CActor*& target, CPhysicalEntity*& object)
{
    // A failed look-up also ends a running combo, so that it is not taken up again later against
    // another target. After a successful look-up the object wins over the target actor. The result
    // can still be null, and callers must test it.
    if (!ResolveActors(actor, acting, target, &object))
    {
        mComboActive = 0;
        return nullptr;
    }
    return object ? object : target;
}

// ----- the shooters' gates -----

bool CAIEnemyRangedAttackHandler::TryPowerWhenDue(uint32_t* actor, SActorControl*)
{
    CActorAIDecision* b = mBrain;
    if (!b) return false;
    // Passing the gate just switches the brain's state; no button is pressed here. The `true`
    // grants the full attack range to a brain that flies or swims.
    if (!ShooterGate(b, actor, this, true)) return false;
    b->SetState(kStateAttack);
    return true;
}

bool CAIRangedAttackHandler::TryPowerWhenDue(uint32_t* actor, SActorControl*)
{
    CActorAIDecision* b = mBrain;
    if (!b || !ShooterGate(b, actor, this, false)) return false;
    b->SetState(kStateAttack);
    // Both timers move 0.2 s ahead. Think compares its melee press with mWaitUntil, so the first
    // swing after the change of state cannot come before that time is over.
    b->mWaitUntil = Now() + 0.2f;
    b->mNextThinkTime = Now() + 0.2f;
    return true;
}

bool CAIArtilleryAttackHandler::TryPowerWhenDue(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    const float now = Now();
    if (!b || !b->mActor || now < b->mAttackLockUntil || now < b->mAttackDelayUntil) return false;
    if (!ShooterMayFire(b)) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    if (!ResolveActors(actor, acting, target, &object)) return false;
    CPhysicalEntity* x = object ? object : target;
    if (!x) return false;
    const bool ai = acting->IsAiControlled();
    // Below a quarter of its energy an AI-controlled actor leaves the decision to the base class
    // gate. With a maximum of 200, 40 goes to the base gate, 100 is refused further down unless a
    // special move is set, and 150 or more goes on to the remaining tests.
    if (ai && acting->GetEnergy() < 0.25f * acting->GetMaxEnergy())
        return CAIBaseAttackHandler::TryPowerWhenDue(actor, control);
    if (target && target->GetTeam() == acting->GetTeam()) return false;
    const float d = Distance3(acting->GetOrigin(), x->GetOrigin());
    const bool hero = acting->GetTeam() == 29;
    if (hero && ai && !CanSpendEnergy(acting)) return false;
    if (b->mSpecialMove == 0 && acting->GetEnergy() < 0.75f * acting->GetMaxEnergy()) return false;
    // An AI-controlled actor with a door or cramped step among its next five
    // waypoints keeps walking rather than firing.
    if (ai)
        if (CPath* path = acting->GetPathFollower(); path && path->FindMoveCodeAhead(1, 3, 5) != 0)
            return false;
    if (IsRanged() == 0 || !InFiringBand(d, b->mAttackRange, hero, b->mMeleeMode != 0)) return false;
    // The control's movement and the path follower are both stopped before the change of state, so
    // that neither the stick nor an old path carries the actor on while it attacks.
    StopMoving(control);
    GetActorBrainQueries().StopPath(acting);
    b->SetState(kStateAttack);
    return true;
}

// ----- the robot enemy -----

float CAIWardrixAttackHandler::NextBlockTime() const
{
    float time;
    // The time is kept as raw bytes in mSpare. Copying them with memcpy avoids reading a float
    // through a pointer of another type; SetNextBlockTime must write the same bytes in the same
    // way.
    std::memcpy(&time, mSpare, sizeof(time));
    return time;
}

void CAIWardrixAttackHandler::SetNextBlockTime(float time)
{
    std::memcpy(mSpare, &time, sizeof(time));
}

bool CAIWardrixAttackHandler::TryPowerWhenDue(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control || Now() < b->mAttackLockUntil) return false;
    // The target lock is released before the tests below, so it is off for this call even when the
    // gate then refuses.
    control->m_uHeld &= ~(1u << kActTargetLock);
    control->m_uPressed &= ~(1u << kActTargetLock);
    CActor* acting = nullptr;
    CActor* target = nullptr;
    if (!ResolveActors(actor, acting, target, nullptr) || !target) return false;
    const float d = FlatDistance(acting->GetOrigin(), target->GetOrigin());
    bool blocked = false;
    int32_t slot = -1;
    uint32_t kind = 0;
    // The distance is flat, so height does not count against the 60 to 250 band. ChoosePower gets
    // false as its last argument here and its slot is dropped; Think chooses again with true when
    // it really presses.
    if (d < 60.0f || d > 250.0f || !b->HasLineOfFire(blocked) ||
        !b->ChoosePower(16, slot, kind, -1.0f, false))
        return false;
    // Losing the facing starts the count again, so the half second below has to be spent facing
    // the target. At 0.2 s per frame the sums are 0.2, 0.4 and 0.6, and the third call passes.
    if (b->TurnCheck(acting, target, false, 0.89f) != 0)
    {
        mFacingTime = 0.0f;
        return false;
    }
    mFacingTime += GetGame()->GetFrameTime();
    if (mFacingTime <= 0.5f) return false;
    b->SetState(kStateAttack);
    return true;
}

bool CAIWardrixAttackHandler::BlockStep(CActor* acting, CActor* target, CPhysicalEntity* object,
                                        SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    const float now = Now();
    // The sequence keeps its place in mGrabStep and mGrabTimer, the fields GrabStep of the
    // standard handler uses with other meanings for the same numbers. The steps run 0, 1, 5, 6, 7,
    // 9 and back to 0. Losing the target drops the sequence at whatever step it has reached.
    if (!target || now < NextBlockTime())
    {
        mGrabStep = 0;
        return false;
    }
    if (mGrabStep == 0)
    {
        const int32_t team = acting->GetTeam();
        // A block starts when the robot squarely faces a target actor with no object in play, bit
        // 0 of the aggression flags is clear and its team is 30 or 31. The distance and the
        // chained node are tested after that.
        if (b->TurnCheck(acting, target, false, 0.995f) != 0 || (b->mAggressionFlags & 1u) || object ||
            (team != 30 && team != 31))
            return false;
        if (!(Distance3(acting->GetOrigin(), target->GetOrigin()) < 80.0f && b->HasChainedNodeFree(3)))
            return false;
        // The switch below runs in the same call, so the guard is pressed at once rather than one
        // think later.
        mGrabStep = 1;
    }
    switch (mGrabStep)
    {
    case 1:
        if (b->HasChainedNodeFree(3))
        {
            PressHold(control, kActGuard);
            // Counted from the guard press, step 5 lasts 0.5 s, step 6 another 0.2 s and step 7 at
            // least 1.5 s, so the answering attack comes no sooner than about 2.2 s after it.
            mGrabTimer = now + 0.5f;
            StopMoving(control);
            mGrabStep = 5;
        }
        break;
    case 5:
        StopMoving(control);
        if (now > mGrabTimer)
        {
            mGrabStep = 6;
            mGrabTimer = now + 0.2f;
        }
        break;
    case 6:
        StopMoving(control);
        if (now > mGrabTimer)
        {
            mGrabStep = 7;
            mGrabTimer = now + 1.5f;
        }
        break;
    case 7:
        // The attack needs both the time and a chained node 1. Until both hold, the robot stands
        // still in this step and BlockStep goes on claiming the think.
        if (now > mGrabTimer && b->HasChainedNode(1))
        {
            Press(control, kActAttack);
            mGrabStep = 9;
            mGrabTimer = now + 0.5f;
        }
        StopMoving(control);
        break;
    default:
        if (now > mGrabTimer)
        {
            mGrabStep = 0;
            // The 8 s pause counts from the end of the sequence, not from its start. With the step
            // back at 0 this call returns false, so Think goes on to its normal attacks in the
            // same frame.
            SetNextBlockTime(now + 8.0f);
        }
        else
            StopMoving(control);
        break;
    }
    return mGrabStep != 0;
}

bool CAIWardrixAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    // Entering the attack uses up the facing time, so the gate has to collect its half second anew
    // before the next one.
    mFacingTime = 0.0f;
    StopMoving(control);
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    if (!ResolveActors(actor, acting, target, &object)) return false;
    // A running block sequence has first claim on the think: turning, retargeting and powers wait
    // until it returns false.
    if (BlockStep(acting, target, object, control)) return true;
    const float now = Now();
    if (!target && object)
    {
        // An object is attacked after turning in place: -1 spins left, 1 and 99 spin right, and
        // any other answer means the facing is good enough to press. The turn toward a target
        // actor further down reads the answers the same way.
        const int32_t turn = b->TurnCheck(acting, object, false, 0.995f);
        if (turn == -1)
            PressHold(control, kActSpinLeft);
        else if (turn == 1 || turn == 99)
            PressHold(control, kActSpinRight);
        else
        {
            b->WaitFor(0.4f);
            const int32_t move = b->mSpecialMove;
            if (move >= 1 && move <= 6)
            {
                if (AISpecialMoveButtons[move][0] != 30) Press(control, AISpecialMoveButtons[move][0]);
                if (AISpecialMoveButtons[move][1] != 30) Hold(control, AISpecialMoveButtons[move][1]);
            }
        }
        return true;
    }
    if (!target) return false;
    // A player's hero near by draws the robot's attention away from a computer's one.
    if (now > mNextRetargetTime && target->IsAiControlled())
        for (int32_t player = 0; player < 4; ++player)
        {
            CActor* hero = GetPlayerHero(player);
            if (!hero || !hero->IsAlive() || !IsPlayerDriven(hero)) continue;
            if (Distance3(hero->GetOrigin(), acting->GetOrigin()) <= 480.0f)
            {
                // The brain's handle and the local pointer change together, so the rest of this
                // think already turns to and strikes the player's hero. The 4 s pause on
                // retargeting starts with a switch, not with a search that found nobody in range.
                b->mTarget = hero->GetHandle();
                target = hero;
                mNextRetargetTime = now + 4.0f;
            }
            break;
        }
    if (now < b->mWaitUntil) return true;
    b->StepPattern();
    // Registering here tells the target who attacks it, but the answer is ignored. The flyer and
    // the shade wings give up their think when the target refuses them.
    if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
        tb->RegisterAttacker(acting->GetHandle());
    if (mTurnInPlace)
    {
        const int32_t turn = b->TurnCheck(acting, target, false, 0.995f);
        if (turn == -1)
        {
            PressHold(control, kActSpinLeft);
            return true;
        }
        if (turn == 1 || turn == 99)
        {
            PressHold(control, kActSpinRight);
            return true;
        }
    }
    if (TargetOutOfReach(acting, target, 236.0f, false)) return false;
    const float d = Distance3(acting->GetOrigin(), target->GetOrigin());
    int32_t slot = -1;
    uint32_t kind = 0;
    // Beyond 100 units the mask is 16, at 100 or less it is 4. ChoosePower runs before bit 2 of
    // the allow flags is looked at; if either says no, the think falls through to the melee part.
    if (b->ChoosePower(d > 100.0f ? 16u : 4u, slot, kind, -1.0f, true) && (b->mAllowFlags & (1u << 2)))
    {
        PressHold(control, kActPower);
        PressHold(control, PowerButton(slot));
        Hold(control, kActTargetLock);
        AimAt(acting, target->GetOrigin());
        PostAttackNotice(acting, target, 1);
        StopMoving(control);
        b->mWaitUntil = now + 0.5f + RandomFloat(true) * 0.5f;
        return true;
    }
    if (d < 110.0f)
    {
        const float r = RandomFloat(true);
        if (b->mAllowFlags & (1u << 3))
        {
            PostAttackNotice(acting, target, 0);
            // A draw of 0.7 gives an attack and one of 0.5 a smash, so the smash is about twice as
            // frequent. The lock bit is taken off again after the press.
            Press(control, r > 0.66f ? kActAttack : kActSmash);
            control->m_uHeld &= ~(1u << kActTargetLock);
            b->mPostureTime = now + 0.4f;
            StopMoving(control);
        }
    }
    // A pause after every think, near or far.
    b->mWaitUntil = now + 0.5f;
    return true;
}

// ----- the flyer without navigation -----

bool CAIFlyNoNavAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    if (!ResolveActors(actor, acting, target, nullptr) || !target) return false;
    // Height is kept before the wait is tested, so the flyer holds its 12 units during the pause
    // between attacks too.
    b->KeepHeight(control, 12.0f);
    const float now = Now();
    if (now < b->mWaitUntil) return false;
    CActorAIDecision* tb = GetActorAIDecision(target->GetBrain());
    if (tb && !tb->RegisterAttacker(acting->GetHandle())) return false;
    if (FlatDistance(acting->GetOrigin(), target->GetOrigin()) > b->mAttackRange) return false;
    int32_t slot = -1;
    uint32_t kind = 0;
    if (b->ChoosePower(4, slot, kind, -1.0f, true))
    {
        PressHold(control, kActPower);
        PressHold(control, kActAttack);
        Hold(control, kActTargetLock);
        PostAttackNotice(acting, target, 1);
        control->m_fStick = 0.0f;
        // The pause after a power is 3 s plus up to 2 s by the draw, set apart from the brain's
        // melee timers that the strike below uses.
        b->mWaitUntil = now + 3.0f + RandomFloat(true) * 2.0f;
        return true;
    }
    if (RecordFlag(acting, 1, kFlagB_AiNoMelee) || !(now > b->mWaitUntil)) return false;
    if (b->mAllowFlags & (1u << 3))
    {
        PostAttackNotice(acting, target, 0);
        // An invulnerable actor still posts its notice, turns and starts the pause, but presses
        // nothing.
        if (!acting->IsInvulnerable())
        {
            Press(control, kActAttack);
            Hold(control, kActTargetLock);
        }
        b->mPostureTime = now + 0.4f;
        SVec3 dir;
        // Straight above or below the target there is no flat direction, and the move direction
        // stays as it was.
        if (FlatDirection(acting->GetOrigin(), target->GetOrigin(), dir)) control->m_vMoveDir = dir;
        if (target != acting) b->FaceEntity(target->GetHandle());
    }
    // The pause is set even when bit 3 of the allow flags kept the strike from happening, so the
    // next try waits as well.
    b->mWaitUntil = now + b->mMeleeTimerOffset + RandomFloat(true) * b->mMeleeTimerRandomAdd;
    return true;
}

// ----- hit and run -----

bool CAIHitAndRunAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    CPhysicalEntity* x = ResolveThinkTarget(actor, acting, target, object);
    if (!x) return false;
    const float now = Now();
    int32_t slot = -1;
    uint32_t kind = 0;
    // The first ChoosePower call, with false, just finds the slot, because the chained node to
    // test depends on it: 5 for slot 0, otherwise 7. The call is repeated with true once that node
    // is there. mNextThinkTime serves as the 10 s pause between powers.
    if (now > b->mNextThinkTime && b->ChoosePower(4, slot, kind, -1.0f, false) &&
        b->HasChainedNode(slot == 0 ? 5 : 7))
    {
        b->ChoosePower(4, slot, kind, -1.0f, true);
        PressHold(control, kActPower);
        PressHold(control, PowerButton(slot));
        AimAt(acting, x->GetOrigin());
        b->mNextThinkTime = now + 10.0f;
        b->WaitFor(1.0f);
        return true;
    }
    FaceFlat(b, x->GetOrigin());
    // Two clocks must both have run out: the handler's own 3 s and a 1 s one shared by all
    // hit-and-run attackers. After a smash at time 10 this one waits until past 13, while another
    // may smash after 11, so a group does not strike in the same moment.
    if (now > mNextSmashTime && now > gHitAndRunNextSmash && b->HasChainedNode(6))
    {
        mNextSmashTime = now + 3.0f;
        gHitAndRunNextSmash = now + 1.0f;
        PressHold(control, kActPower);
        PressHold(control, kActSmash);
        b->WaitFor(0.4f);
    }
    return true;
}

void CAIHitAndRunAttackHandler::OnHitLanded(CActor* victim)
{
    CActorAIDecision* b = mBrain;
    // A hit on anybody but the brain's current target does not start a retreat.
    if (!b || !b->mActor || !victim || victim->GetHandle() != b->mTarget) return;
    SVec3 away;
    // The direction runs from the victim to the attacker, so the retreat leads away from the
    // victim. With one straight above the other, the x axis is taken instead.
    if (!FlatDirection(victim->GetOrigin(), b->mActor->GetOrigin(), away)) away = {1.0f, 0.0f, 0.0f};
    const float yaw = std::atan2(away.y, away.x);
    IPathGrid& grid = GetPathGrid();
    SVec3 from = b->mActor->GetOrigin();
    SVec3 snapped;
    if (grid.SnapToGrid(from, snapped, 0, false)) from = snapped;
    // The first five tries go straight back and the last two turn one radian to either side.
    static const float kOffsets[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f};
    SVec3 best = from;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < 7; ++i)
    {
        const SVec3 dir = {std::cos(yaw + kOffsets[i]), std::sin(yaw + kOffsets[i]), 0.0f};
        SVec3 end = from;
        int32_t steps = 0;
        // Each ray walks up to eight steps of 40 units, 320 at most, and stops before the first
        // cell that is not walkable, so `end` is a walkable point or the start itself.
        for (; steps < 8; ++steps)
        {
            const SVec3 next = {end.x + dir.x * 40.0f, end.y + dir.y * 40.0f, end.z};
            if (!grid.IsWalkable(next)) break;
            end = next;
        }
        const float dx = end.x - from.x, dy = end.y - from.y;
        if (dx * dx + dy * dy > bestSq)
        {
            bestSq = dx * dx + dy * dy;
            best = end;
        }
        // The number of steps that ends the search grows with the index. Four steps straight back
        // are enough at index 0, as 4 > 3, while the side ray at index 5 needs six. Otherwise the
        // longest ray found so far wins, and the earlier one on a tie.
        if (steps > 3 + i / 2) break;
    }
    // bestSq is a squared length. A single step of 40 gives 1600 and passes; an attacker that is
    // hemmed in keeps 0 and stays with its target.
    if (bestSq <= 119.0f) return;
    mFleeing = 1;
    b->MoveToPoint(best);
    b->mRetreatUntil = Now() + b->mRunTime;
    // The target is stored in mCommandTarget before it is cleared. In the other order the handle
    // would be lost.
    b->mCommandTarget = b->mTarget;
    b->mTarget = 0;
}

// ----- the teleporter -----

bool CAITeleporterAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    if (!ResolveActors(actor, acting, target, nullptr)) return false;
    const float now = Now();
    // Bits 0 and 1 of the flags mark a strike owed after a teleport: bit 0 after a jump to the
    // target, bit 1 after a jump away from it. While one is owed and node 5 is chained, the think
    // does nothing else, even while the actor still has to turn.
    if ((mTeleportFlags & 3u) && b->HasChainedNode(5))
    {
        if (target)
        {
            FaceFlat(b, target->GetOrigin());
            if (b->TurnCheck(acting, target, false, 0.95f) == 0)
            {
                if (mTeleportFlags & 1u)
                {
                    // Bit 0 survives the press until more than 1 s has passed since the teleport,
                    // so plain strikes can repeat in that time. Bit 1 is cleared at once and gives
                    // a single power attack.
                    if (now - mLastTeleportTime > 1.0f) mTeleportFlags = uint8_t(mTeleportFlags & ~1u);
                    PressHold(control, RandomFloat(true) <= 0.5f ? kActAttack : kActSmash);
                }
                else
                {
                    mTeleportFlags = uint8_t(mTeleportFlags & ~2u);
                    PressHold(control, kActPower);
                    PressHold(control, kActAttack);
                }
            }
        }
        return true;
    }
    if (now > mNextTeleportTime && b->HasChainedNode(6))
    {
        PressHold(control, kActPower);
        PressHold(control, kActGuard);
        // The pause is 5 to 9 s divided by the rate; at a rate of 2 it is 2.5 to 4.5 s.
        mNextTeleportTime = now + (RandomFloat(true) * 4.0f + 5.0f) / float(mTeleportRate);
        mLastTeleportTime = now;
        const SVec3& at = acting->GetOrigin();
        if (!target)
        {
            // Without a target the jump goes 80 units along the actor's own yaw, and no strike is
            // owed afterwards.
            const float yaw = acting->GetAngles().z;
            mDestination = {at.x + std::cos(yaw) * 80.0f, at.y + std::sin(yaw) * 80.0f, at.z};
        }
        else
        {
            const SVec3& t = target->GetOrigin();
            const SVec3 to = {t.x - at.x, t.y - at.y, t.z - at.z};
            const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
            if (length <= 0.0f)
                mDestination = t;
            else
            {
                const SVec3 u = {to.x / length, to.y / length, to.z / length};
                // From x = 0, a target at x = 100 gives a destination of 80, 20 units short of it.
                // A target at x = 50 is too close, and the destination is -180, on the side away
                // from it. Each case sets its own flag for the strike that follows.
                if (length >= 80.0f)
                {
                    mDestination = {t.x - u.x * 20.0f, t.y - u.y * 20.0f, t.z - u.z * 20.0f};
                    mTeleportFlags = uint8_t(mTeleportFlags | 1u);
                }
                else
                {
                    mDestination = {at.x - u.x * 180.0f, at.y - u.y * 180.0f, at.z - u.z * 180.0f};
                    mTeleportFlags = uint8_t(mTeleportFlags | 2u);
                }
            }
        }
        // The teleport move's strike goes to the point ("AINoAttack" marks).
        GetTeleportMark(acting).vAiDestination = mDestination;
    }
    // The standard think runs in the same call even after a teleport was pressed, so its combos,
    // powers and waits act on the same control.
    return CAIStandardAttackHandler::Think(actor, control);
}

// ----- the shade wings -----

bool CAIShadesWingAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    CPhysicalEntity* x = ResolveThinkTarget(actor, acting, target, object);
    if (!x) return false;
    // The target's brain is asked for a place when its actor is what the wings go for; an object
    // in play skips the question. A refusal ends the think.
    if (target && !object)
        if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
            if (!tb->RegisterAttacker(acting->GetHandle())) return false;
    // Within 80 units the wings fight like a standard melee attacker, unless they are shooters
    // only, which then do nothing here.
    if (Distance3(acting->GetOrigin(), x->GetOrigin()) < 80.0f)
        return mShooterOnly ? false : CAIStandardAttackHandler::Think(actor, control);
    if (mShooterOnly && b->mPostureSet && b->mPostureDir == 2) return false;
    const float now = Now();
    StopMoving(control);
    FaceFlat(b, x->GetOrigin());
    // As with the hit-and-run smash, a 3 s clock of its own and a 1 s clock shared by all wings
    // space out the shots. Between shots the wings stand still, face the target and still return
    // true.
    if (now > mNextShotTime && now > gShadeWingNextShot && b->HasChainedNode(5))
    {
        mNextShotTime = now + 3.0f;
        gShadeWingNextShot = now + 1.0f;
        PressHold(control, kActPower);
        PressHold(control, kActAttack);
    }
    return true;
}

// ----- the hero side's ranged fighter -----

void CAIRangedAttackHandler::SetAimPoint(const SVec3& point)
{
    if (mBrain && mBrain->mActor) AimAt(mBrain->mActor, point);
}

bool CAIRangedAttackHandler::TryPendingPowerShot(SActorControl*)
{
    CActorAIDecision* b = mBrain;
    if (!b || mPowerShotChance <= 0.0f) return false;
    // The draw is made just when the target still exists. A success books special move 4, which a
    // later Think turns into buttons, and uses up the chance.
    if (GetEntityChecked(b->mTarget) && RandomFloat(true) < mPowerShotChance)
    {
        b->mSpecialMove = 4;
        mPowerShotChance = 0.0f;
        mPowerShotArmed = 0;
        return true;
    }
    // After a miss an armed shot is dropped, with a short wait in gun mode. An unarmed one keeps
    // its chance and is drawn again at the next think.
    if (mPowerShotArmed)
    {
        if (b->mActor && b->mActor->TestState(CActor::kSGunMode)) b->WaitFor(0.4f);
        mPowerShotArmed = 0;
        mPowerShotChance = 0.0f;
    }
    return false;
}

bool CAIRangedAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    if (!ResolveActors(actor, acting, target, &object)) return false;
    CPhysicalEntity* x = object ? object : target;
    if (!x) return false;
    const float now = Now();
    // The wait is read before the calls below can move it; the melee press further down compares
    // with this earlier value.
    const float waitUntil = b->mWaitUntil;
    // A gunner whose line of fire fails with nothing in the way goes back to Idle.
    if (IsBulletWeapon(acting->GetCurrentWeapon()))
    {
        bool blocked = false;
        if (!b->HasLineOfFire(blocked) && !blocked) b->SetState(kStateIdle);
    }
    if (TryPendingPowerShot(control))
    {
        if (target && target != acting) FaceFlat(b, target->GetOrigin());
        b->WaitFor(0.6f);
        return true;
    }
    // A cover point whose waypoint is of kind 2 (its preferred action) skips the power use.
    const CWaypointEntity* cover = CActorAIDecision::GetCoverWaypoint(b->mCoverPoint);
    if (!(cover && cover->GetPreferredAction() == 2) && TryPower(actor, control))
    {
        // With an attack request open the stick is left alone after a power; otherwise the actor
        // stands still.
        if (GetAttackRequest() == -1) control->m_fStick = 0.0f;
        return true;
    }
    const int32_t move = b->mSpecialMove;
    if (move >= 1 && move <= 6)
    {
        if (x != acting) FaceFlat(b, x->GetOrigin());
        b->WaitFor(0.2f);
        if (MayPress(acting))
        {
            if (AISpecialMoveButtons[move][0] != 30) Press(control, AISpecialMoveButtons[move][0]);
            if (AISpecialMoveButtons[move][1] != 30) Hold(control, AISpecialMoveButtons[move][1]);
        }
        if (b->mCoverPoint == -1) b->SetState(kStateIdle);
        // The move is dropped whether or not the buttons could be pressed, so a special move gets
        // one try. Outside cover the brain also goes back to Idle.
        b->mSpecialMove = 0;
        return true;
    }
    const float d = Distance3(acting->GetOrigin(), x->GetOrigin());
    if (d > b->mAttackRange) return false;
    if (TargetOutOfReach(acting, target, 120.0f, true)) return false;
    if (b->mPostureDir == 2)
    {
        // Backing away only the waiting check runs: a wait whose time is over ends, which
        // sets the holding back.
        if (IsWaiting() && now >= b->mWaitUntil) SetWaiting(false);
        return true;
    }
    // The idle handler takes a pointer to a handle, so a local copy is passed. When it answers a
    // call for help, the attack state ends and this think presses nothing more.
    uint32_t handle = acting->GetHandle();
    if (b->GetIdleHandler() && b->GetIdleHandler()->AnswerTeamHelp(&handle, control))
    {
        b->SetState(kStateIdle);
        return true;
    }
    // Melee is used close up, when shooting is not allowed, or when the actor is off screen.
    // Everything else goes on to the pickup search at the end.
    if (d <= 75.0f || !(b->mAllowFlags & (1u << 2)) || !b->IsOnScreen(false))
    {
        if (d <= 100.0f) Hold(control, kActTargetLock);
        if (now > waitUntil)
        {
            if (b->mAllowFlags & (1u << 3))
            {
                if (d <= 100.0f) LeaveCover();
                if (target && !object) PostAttackNotice(acting, target, 0);
                if (!acting->IsInvulnerable())
                    Press(control, RandomFloat(true) <= 0.35f ? kActSmash : kActAttack);
                control->m_uHeld &= ~(1u << kActTargetLock);
                b->mPostureTime = now + 0.4f;
                control->m_vMoveDir = {0.0f, 0.0f, 0.0f};
            }
            // Against a player-driven hero, an object or nothing, the random part of the pause is
            // halved. With an offset of 1, a random add of 2 and a draw of 0.5 the pause is 1.5 s
            // instead of 2 s.
            const bool gentle = !target || object || IsPlayerDriven(target);
            b->mWaitUntil = now + b->mMeleeTimerOffset +
                            RandomFloat(true) * b->mMeleeTimerRandomAdd * (gentle ? 0.5f : 1.0f);
        }
        return true;
    }
    SVec3 at;
    uint32_t pickup = 0;
    // With no pickup found the actor's pick-up bit is cleared and the think ends without a shot.
    // Otherwise the power attack is aimed at the spot found, not at the target.
    if (!b->FindPickup(at, pickup, 80.0f, 0.0f))
    {
        acting->SetAiBit(CActor::kAiPickUp, false);
        return true;
    }
    FaceFlat(b, at);
    PressHold(control, kActPower);
    PressHold(control, kActAttack);
    SetShotAimPoint(at);
    return true;
}
