// Grab, hold and ally throw. The holder's per-grab state is its grapple record (the
// victim event fills the offset, the hold nodes the deadlines); the victim's holder link is
// its owner handle, its grabbed mark the grab state's bit.
#include "combat/handlers/GrabHandlers.h"

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorGrab.h"
#include "combat/CombatHandlerData.h"
#include "combat/events/GrabSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "gap/Math.h"
#include "powerups/EntityPowerups.h"
#include "powerups/StatCache.h"

namespace
{
// Both sides use this mask: the holder's presses refresh the hold, the victim's count towards
// breaking it.
constexpr uint32_t kStruggleButtons = kActAttack | kActSmash | kActMove | kActGuard;
constexpr float kStickThreshold = 0.5f;
constexpr float kMoveStep = 0.1f;
// Delays before an owner link is cleared: after the holder's exit, after the victim finds the pair
// broken, and after the victim's own exit.
constexpr float kReleaseDelay = 0.5f, kVictimReleaseDelay = 0.6f, kExitReleaseDelay = 0.2f;
constexpr int32_t kStruggleSound = 5;
// The holder's player record notes when a "def_grab" victim refused it.
constexpr int32_t kDefGrabTiming = 31;

using grab::Add;
using grab::Cross;
using grab::Dot;
using grab::Scale;
using grab::Sub;
using grab::Unit;

CGrappleAttackerData* Record(CActor* holder)
{
    return holder ? g_grappleAttackerData.Get(holder->GetHandle()) : nullptr;
}

void RemoveRecord(CActor* holder)
{
    if (holder) g_grappleAttackerData.Remove(holder->GetHandle());
}

// A pair is linked both ways, by the holder's victim handle and the victim's owner handle. Either
// can be cleared first, so the handlers on each side also check the opposite link.
CActor* HeldVictim(CActor* holder)
{
    return holder ? GetActor(holder->GetVictim()) : nullptr;
}

CActor* Holder(CActor* victim)
{
    return victim ? GetActor(victim->GetOwner()) : nullptr;
}

bool IsGrabbed(CActor* actor)
{
    return (GetGrabBits(actor->GetHandle()) & grab_state::kGrabbed) != 0;
}

void SetGrabbed(CActor* actor, bool on)
{
    SetGrabBits(actor->GetHandle(), grab_state::kGrabbed, on);
}

CCombatNode* IdleNode(CActor* actor)
{
    SStyleSet* set = actor->GetStyleSet();
    return set ? FindNodeByName(*set, handle_str<3>("idle"), actor, nullptr) : nullptr;
}

// Forces the change at once, unlike SetNextNode, which only names the node to take next.
void ChangeToIdle(CActor* actor)
{
    if (CCombatNode* idle = IdleNode(actor)) actor->ChangeNode(idle, true, -1);
}

// An actor whose input was switched off shows its model and takes input again.
void RestoreInput(CActor* actor)
{
    if (!actor->TestState(CActor::kSInputIgnored)) return;
    actor->SetModelHidden(false);
    actor->SetNoInput(false);
}

// kFlagNoPush is left alone here; the victim keeps it until CCHGrabVictim::OnExit.
void ReleaseVictimMarks(CActor* victim)
{
    victim->SetEntityFlag(kFlagNoGravity, false);
    SetGrabbed(victim, false);
    RestoreInput(victim);
}

bool IsDeadActor(CActor* actor)
{
    return actor->IsDead();
}

// The direction chain the stick asks for: the larger axis wins, advance on a tie at zero.
int32_t StickChain(const SActorControl* control)
{
    const float advance = control->m_fAdvance, strafe = control->m_fStrafe;
    // Advance -0.7 with strafe 0.4 gives retreat. The comparison is strict, so equal non-zero axes
    // go to the strafe side: 0.5 and 0.5 give strafe right.
    if (std::fabs(advance) > std::fabs(strafe)) return advance > 0.0f ? kChainAdvance : kChainRetreat;
    if (strafe > 0.0f) return kChainStrafeRight;
    if (strafe < 0.0f) return kChainStrafeLeft;
    return kChainAdvance;
}
} // namespace

uint32_t GetStruggleCount(CActor* actor)
{
    const SCombatState* state = actor ? actor->GetCombatState() : nullptr;
    return state ? state->m_handler.m_uStruggleCount : 0;
}

void SetStruggleCount(CActor* actor, uint32_t count)
{
    // Without a combat state the count is dropped and GetStruggleCount keeps answering 0.
    if (SCombatState* state = actor ? actor->GetCombatState() : nullptr) state->m_handler.m_uStruggleCount = count;
}

int32_t GetGrabEscapeCount(CActor* victim, CActor* holder)
{
    // A level 10 victim held by a level 14 holder needs 8 - 10 + 14 = 12 presses: 6 at difficulty
    // 0, and 18 cut to 16 at difficulty 2. There is no lower limit, so a victim of much higher
    // level can get zero or less and breaks free at its first press. The victim must not be null.
    int32_t need = kGrabStruggleBase - victim->GetStatLevel() + (holder ? holder->GetStatLevel() : 0);
    switch (GetGame() ? GetGame()->GetDifficulty() : 1)
    {
    case 0:
        need /= 2;
        break;
    case 2:
        need += need / 2;
        break;
    default:
        break;
    }
    return need < kGrabStruggleMax ? need : kGrabStruggleMax;
}

SVec3 ComputeGrabOffset(CActor* holder, CActor* victim, float forward, float side, float up, bool motionTrack,
                        float startTime)
{
    if (!holder) return {0.0f, 0.0f, 0.0f};
    Gap::Math::igMatrix44f matrix;
    holder->GetModelMatrix(matrix);
    SVec3 f = Unit({matrix.m[0][0], matrix.m[0][1], matrix.m[0][2]});
    // A unit vector has a squared length of 1, so a value below 0.5 means the matrix row gave no
    // usable direction and the actor's angles serve instead.
    if (Dot(f, f) < 0.5f) f = Unit(AnglesToDirection(holder->GetAngles()));
    // Facing along +x this gives a right of -y, so forward 40, side 10 and up 5 become (40, -10,
    // 5).
    const SVec3 r = Unit(Cross(f, {0.0f, 0.0f, 1.0f}));
    SVec3 offset = Add(Add(Scale(f, forward), Scale(r, side)), {0.0f, 0.0f, up});
    if (holder->IsGrabOffsetScaled())
        offset = Scale(offset, holder->GetScale() / holder->GetCharacterScaleFactor());
    if (!motionTrack) return offset;
    if (holder->IsRootMotion() && holder->GetCurrentMotion() >= 0)
    {
        // The holder's root motion since the start time (from the motion's start without one).
        SVec3 root;
        holder->GetRootMotionDelta(root);
        if (startTime > 0.0f)
        {
            SVec3 start;
            holder->GetRootMotionAt(startTime, start);
            root = Sub(root, start);
        }
        // Taking off the holder's own root motion keeps the target point where it was in the
        // world: if the animation carried the holder 20 forward, an offset of 60 shrinks to 40.
        offset = Sub(offset, root);
    }
    if (victim)
    {
        SVec3 root;
        victim->GetRootMotionDelta(root);
        offset = Add(offset, root);
    }
    return offset;
}

// --- Holder side.

void CCHGrabHoldBase::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    actor->SetFlying(false, false);
    CGrappleAttackerData* record = HeldVictim(actor) ? Record(actor) : nullptr;
    // bStarted lets this run once per record. The zeroed entry time tells CCHGrabHold::OnEnter to
    // set up the timers, and the flag tells the victim that deadlines exist.
    if (record && !record->bStarted)
    {
        record->bStarted = true;
        actor->SetNodeEntryTime(0.0f);
    }
}

void CCHGrabHoldBase::OnMotionMark(CActor*) {}

void CCHGrabHoldBase::OnExit(CActor* actor)
{
    if (!actor) return;
    if (CActor* victim = HeldVictim(actor))
    {
        // Both victim handles are cleared at once, but the owner handles last another half second.
        // The victim has to be looked up first, because HeldVictim finds nothing after this line.
        actor->SetVictim(0);
        victim->SetVictim(0);
        actor->ClearOwnerAfter(kReleaseDelay);
        victim->ClearOwnerAfter(kReleaseDelay);
    }
    RemoveRecord(actor);
}

void CCHGrabHoldBase::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    CActor* victim = HeldVictim(actor);
    if (!victim)
    {
        RemoveRecord(actor);
        return;
    }
    CGrappleAttackerData* record = Record(actor);
    // A victim without a record has no offset to be kept at, so the holder goes back to idle.
    if (!record)
    {
        actor->SetNextNode(IdleNode(actor));
        return;
    }
    RemovePowerupsByClass(victim, handle_str<0>("tethered"));
    // A forward offset of -1 switches the positioning off, so it cannot serve as a real distance.
    // The first hundredth of the animation is skipped as well.
    if (actor->GetAnimTimeLooped(false) < 0.01f || record->sForward == -1) return;

    // When both facing flags are set, this one wins and the victim is turned half a circle to look
    // at the holder.
    if (record->uFlags & CGrappleAttackerData::kVictimFace)
    {
        SVec3 angles = actor->GetAngles();
        angles.z = WrapAngle(angles.z + 3.14159265f);
        victim->SetAngles(angles);
    }
    else if (record->uFlags & CGrappleAttackerData::kVictimFacesAway)
        victim->SetAngles(actor->GetAngles());

    const SVec3 o = ComputeGrabOffset(actor, victim, float(record->sForward), float(record->sSide),
                                      float(uint16_t(record->iVertical)),
                                      (record->uFlags & CGrappleAttackerData::kMotionTrackOffset) != 0,
                                      record->fAnimTime);
    const SVec3 rel = Sub(victim->GetOrigin(), actor->GetOrigin());
    // Half of the error, so that each actor can cover its share. If the victim is 10 units short,
    // it moves 5 one way and the holder 5 the other.
    const SVec3 h = Scale(Sub(o, rel), 0.5f);
    // h is half the error, so a victim within 2 units of its place is left where it is.
    if (!(Dot(h, h) > 1.0f)) return;
    const bool noPush = actor->TestFlag(kFlagNoPush);
    if (!(record->uFlags & CGrappleAttackerData::kUseFakeBolting))
    {
        // A holder that may not be pushed stays put, and the victim covers the whole error.
        if (noPush)
            victim->SetMoveTarget(Scale(h, 2.0f), kMoveStep, 0, 0.0f, false, false);
        else
        {
            victim->SetMoveTarget(h, kMoveStep, 0, 0.0f, false, false);
            actor->SetMoveTarget(Scale(h, -1.0f), kMoveStep, 0, 0.0f, false, false);
        }
        return;
    }
    // A fake-bolted victim follows the holder's offset for as long as it is held.
    const SVec3 move = Scale(h, 2.0f);
    SVec3 allowed = move;
    victim->SweepMove(victim->GetOrigin(), move, true, allowed, nullptr);
    victim->SetOrigin(Add(victim->GetOrigin(), allowed));
    const float full = Dot(move, move);
    const float fraction = full > 0.0f ? std::sqrt(Dot(allowed, allowed) / full) : 1.0f;
    // The victim was stopped short by something in its way, so the holder moves back, unless it
    // may not be pushed.
    if (fraction < 0.99f && !noPush)
    {
        const SVec3 back = Scale(move, -(2.0f - fraction));
        SVec3 free = back;
        actor->SweepMove(actor->GetOrigin(), back, true, free, nullptr);
        actor->SetOrigin(Add(actor->GetOrigin(), free));
    }
}

bool CCHGrabHoldBase::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    const bool chose = CCombatNodeHandler::ChooseNextNode(actor, control);
    CCombatNode* next = actor ? actor->GetNextNode() : nullptr;
    // Nodes that share this handler belong to the same hold, so the record survives a change
    // between them and goes only when another handler takes over.
    if (chose && next && next->GetHandler() != this) RemoveRecord(actor);
    return chose;
}

void CCHGrabHold::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    // The base has to run first: it zeroes the entry time that the test below reads.
    CCHGrabHoldBase::OnEnter(actor, control, params);
    if (!actor) return;
    CActor* victim = HeldVictim(actor);
    if (!victim)
    {
        RemoveRecord(actor);
        return;
    }
    CGrappleAttackerData* record = Record(actor);
    // A non-zero entry time means the hold is already running, and its deadlines and counters must
    // not start again.
    if (!record || actor->GetNodeEntryTime() != 0.0f) return;
    const float now = GetGameTime();
    record->fDeadline = now + kGrabDeadline;
    record->uCount = 0;
    record->fSecondDeadline = now + kGrabSecondDeadline;
    SetStruggleCount(actor, 0);
    // The victim's presses count from this hold: a counter left from an earlier grab would
    // let it break every later grab at its first press.
    SetStruggleCount(victim, 0);
    record->fRefreshUntil = now + kGrabRefresh;
    grab::PlayDebouncedSound(actor, kStruggleSound);
    // Moves the entry time off zero, so that entering another hold node does not pass the test
    // above again.
    actor->SetNodeEntryTime(actor->GetNodeEntryTime() + (GetGame() ? GetGame()->GetFrameTime() : 0.0f));
}

void CCHGrabHold::OnMotionMark(CActor* actor)
{
    if (!actor || !IsEntityHandleValid(actor->GetVictim())) return;
    if (CEntity* victim = GetEntity(actor->GetVictim()))
    {
        SEntityFlags flags = victim->GetFlags();
        flags.Assign(kFlagNoGravity, false);
        victim->SetFlagWords(flags);
    }
}

void CCHGrabHold::OnExit(CActor* actor)
{
    // The victim leaves its node while the pair is still linked, because the base exit clears the
    // handle it is found by.
    if (CActor* victim = HeldVictim(actor)) victim->ExitCurrentNode();
    CCHGrabHoldBase::OnExit(actor);
}

// The holder leaves its hold: the hold node's exit frees the victim and removes the record
// (the next node's start does not run it).
void LetGo(CActor* holder)
{
    if (CCombatNode* current = holder->GetCurrentNode())
        current->Exit(holder);
    else
        RemoveRecord(holder);
}

bool CCHGrabHold::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    CActor* victim = HeldVictim(actor);
    CGrappleAttackerData* record = victim ? g_grappleAttackerData.Find(actor->GetHandle()) : nullptr;
    if (!victim || !record)
    {
        // A hold whose record is gone (the holder walked off) lets its victim go: the victim
        // has no deadline without it and would stay grabbed by a holder that holds nothing.
        if (victim) LetGo(actor);
        actor->SetNextNode(IdleNode(actor));
        return true;
    }
    if (IsDeadActor(victim))
    {
        actor->SetNextNode(IdleNode(actor));
        if (CCombatNode* current = actor->GetCurrentNode()) current->Exit(actor);
        // The exit removed the record; the checks below go on without it.
        record = g_grappleAttackerData.Find(actor->GetHandle());
    }
    const StatCache* cache = victim->GetStatCache();
    if (cache && (cache->stateFlags & StatCache::kStateNoGrab))
    {
        // A victim that refuses grabs sends the holder to its special chain, and the refusal is
        // noted with its time.
        actor->SetPlayerTimingValue(victim, kDefGrabTiming, GetGameTime());
        actor->SetNextNode(actor->GetChainedNode(kChainSpecial));
        RemoveRecord(actor);
        return true;
    }
    // A victim put into its grabbed node this frame sets its grabbed mark when its own
    // think takes the node up; until then it is still held, whichever of the two thinks first.
    if (victim->GetOwner() != actor->GetHandle() || (!IsGrabbed(victim) && !victim->IsChangePending()))
    {
        // ChangeNode has already switched the node, so false is returned: there is no next node
        // left to take.
        ChangeToIdle(actor);
        return false;
    }
    const bool done = actor->GetAnimTime(nullptr, true) >= 1.0f;
    if (!(control->m_uPressed & kStruggleButtons))
    {
        // With no button pressed, a resting stick lets the animation play to its end and then goes
        // on to the idle chain.
        if (control->m_fStick < kStickThreshold)
        {
            if (!done) return false;
            actor->SetNextNode(actor->GetChainedNode(kChainIdle));
            return true;
        }
        // A stick at 0.5 or beyond ends the hold in its direction without waiting for the
        // animation. The node is picked before LetGo exits the current one.
        actor->SetNextNode(actor->GetChainedNode(StickChain(control)));
        LetGo(actor);
        return true;
    }
    // The record can be null here after the dead victim's branch above.
    if (record) record->fRefreshUntil = GetGameTime() + kGrabRefresh;
    if (!CCHGrabHoldBase::ChooseNextNode(actor, control)) return false;
    if (done) return true;
    CCombatNode* next = actor->GetNextNode();
    // Before the animation ends, a press may only cut it short for a real follow-up; the idle
    // chain has to wait.
    return next && next != actor->GetChainedNode(kChainIdle);
}

// --- Victim side.

void CCHGrabVictim::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    actor->SetEntityFlag(kFlagNoGravity, true);
    SetGrabbed(actor, true);
    // OnMotionMark gives back gravity and clears the grabbed mark, but this flag stays set until
    // OnExit.
    actor->SetEntityFlag(kFlagNoPush, true);
}

void CCHGrabVictim::Update(CActor* actor, const SActorControl*)
{
    // A levitated victim skips the holder check, so a missing holder does not end its node here.
    if (!actor || (GetGrabBits(actor->GetHandle()) & grab_state::kLevitated)) return;
    if (CActor* holder = Holder(actor))
    {
        // A holder that let go unlinks the pair 0.6 s later. The clear is scheduled once:
        // scheduling it again every think would push it back for ever and leave the
        // victim held by nobody.
        if (holder->GetVictim() != actor->GetHandle() || !holder->GetCurrentNode())
        {
            if (!holder->IsClearOwnerPending()) holder->ClearOwnerAfter(kVictimReleaseDelay);
            if (!actor->IsClearOwnerPending()) actor->ClearOwnerAfter(kVictimReleaseDelay);
        }
        return;
    }
    // With no holder left the victim frees itself: its marks go first, then it is forced into
    // idle.
    ReleaseVictimMarks(actor);
    ChangeToIdle(actor);
}

bool CCHGrabVictim::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    CActor* holder = Holder(actor);
    if (!holder)
        return actor->GetAnimTime(nullptr, true) >= 1.0f && CCombatNodeHandler::ChooseNextNode(actor, control);
    // Only a hold that began has deadlines; before it the victim waits.
    CGrappleAttackerData* record = g_grappleAttackerData.Find(holder->GetHandle());
    if (!record || !record->bStarted) return false;

    bool broken = false;
    // Stunned and AI-controlled victims cannot struggle; for them only the time limits below break
    // the hold.
    if (!actor->IsStunned() && !actor->IsAiControlled() && (control->m_uPressed & kStruggleButtons))
    {
        // Counts frames with a press, not buttons, so two buttons pressed in the same frame add
        // one.
        const uint32_t count = GetStruggleCount(actor) + 1;
        SetStruggleCount(actor, count);
        actor->SetBufferedPresses(0);
        const int32_t need = GetGrabEscapeCount(actor, holder);
        const bool quick = (control->m_uPressed & kActGuard) && holder->GetNodeEntryTime() < kGrabQuickEscape;
        // Both sides are widened to a signed type because need can be negative. Compared as
        // unsigned, -2 would become a huge number and the first press would not break the hold.
        broken = quick || int64_t(count) >= int64_t(need);
    }
    if (!broken)
    {
        const float now = GetGameTime();
        // The deadline is fixed while the refresh moves. For a hold begun at 10.0 the deadline is
        // 15.0; a holder press at 10.6 moves the refresh limit to 11.6, but no pressing carries
        // the hold past 15.0.
        broken = now > record->fDeadline || now > record->fRefreshUntil;
        if (!broken)
            return actor->GetAnimTime(nullptr, true) >= 1.0f && CCombatNodeHandler::ChooseNextNode(actor, control);
    }
    // The usual way out; the branch for a pair that is no longer linked replaces it with idle.
    actor->SetNextNode(actor->GetChainedNode(kChainSpecial2));
    if (holder->GetVictim() == actor->GetHandle())
    {
        // The holder is forced out of its hold in the same step, and its record goes so that no
        // deadline outlives the grab.
        if (CCombatNode* breakNode = holder->FindNode("grabbreak")) holder->ChangeNode(breakNode, true, -1);
        RemoveRecord(holder);
    }
    else
    {
        // The holder no longer names this victim, so the owner link is cut now and the scheduled
        // clear is cancelled as needless.
        actor->SetOwner(0);
        actor->CancelClearOwner();
        actor->SetNextNode(IdleNode(actor));
    }
    return actor->GetNextNode() != nullptr;
}

void CCHGrabVictim::OnMotionMark(CActor* actor)
{
    if (actor) ReleaseVictimMarks(actor);
}

void CCHGrabVictim::OnExit(CActor* actor)
{
    if (!actor) return;
    CActor* holder = Holder(actor);
    // The clear is scheduled only if the holder has already dropped this victim; while the pair is
    // linked, the holder's own exit schedules it.
    if (holder && holder->GetVictim() != actor->GetHandle()) actor->ClearOwnerAfter(kExitReleaseDelay);
    actor->SetEntityFlag(kFlagNoPush, false);
    ReleaseVictimMarks(actor);
}

void CCHGrabVictimNoBreak::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    // Only the grabbed mark is set. Gravity and pushing stay as they are, and this handler counts
    // no presses and checks no deadlines.
    if (actor) SetGrabbed(actor, true);
}

void CCHGrabVictimNoBreak::OnExit(CActor* actor)
{
    if (actor) SetGrabbed(actor, false);
}

bool CCHGrabVictimNoBreak::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    const bool chose = CCombatNodeHandler::ChooseNextNode(actor, control);
    // The mark is cleared as soon as a next node is chosen, without waiting for the exit.
    if (chose && actor) SetGrabbed(actor, false);
    return chose;
}

// --- Ally throw.

void CCHGrabThrowAlly::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    CActor* ally = HeldVictim(actor);
    if (!ally)
    {
        ChangeToIdle(actor);
        return;
    }
    grab::LinkOwners(actor, ally);
    SStyleSet* set = ally->GetStyleSet();
    // An ally without this node keeps its current one but is still moved and turned below.
    CCombatNode* node = set ? FindNodeByName(*set, handle_str<3>("throwallyvictim"), ally, nullptr) : nullptr;
    if (node)
        ally->TryEnterNode(node, -1, params ? params->m_fPlaySpeed : -1.0f, 0, true, false, ally->IsBallState() ? 5 : 0);
    // The ally starts at the thrower's origin, and its angles are then set to the thrower's.
    ally->TeleportTo(actor->GetOrigin(), ally->GetAngles());
    ally->SetAnglesNow(actor->GetAngles());
}

void CCHGrabThrowAlly::Update(CActor* actor, const SActorControl*)
{
    CActor* ally = HeldVictim(actor);
    // HeldVictim returns null for a null actor, so this check covers both pointers.
    if (!ally) return;
    // Here the holder follows the held actor: the ally's movement carries both, while the facing
    // comes from the thrower.
    actor->SetOrigin(ally->GetOrigin());
    ally->SetAngles(actor->GetAngles());
}

void CCHGrabThrowAlly::OnMotionMark(CActor* actor)
{
    if (actor) actor->SetEntityFlag(kFlagNoGravity, false);
}

void CCHGrabThrowAlly::OnExit(CActor* actor)
{
    // Restores gravity even if the animation was cut off before its motion mark.
    OnMotionMark(actor);
}
