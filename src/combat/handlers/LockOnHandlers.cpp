// The lock-on, locked-on, constant beam and lunge handlers and the lock-on loop sound.
#include "combat/handlers/LockOnHandlers.h"

#include <cmath>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/HandlerActorState.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "gap/Math.h"

using namespace handlers;

namespace
{
constexpr int32_t kRayBone = 6;
// About a quarter turn in radians, added to the bone's second angle before the ray is built.
constexpr float kRayPitch = 1.57f;
constexpr float kRayLength = 2048.0f;
constexpr float kRayHalfSize = 0.05f;
constexpr float kLoopMaxDistance = 1300.0f, kLoopMinDistance = 150.0f;

// Lets the lock-on ray accept teammates, and the lunge accept both teammates and actors of no
// team.
bool FriendlyFire()
{
    return GetGameSwitches().bFriendlyFire;
}

// An undying actor counts as alive even at zero health; a null one never does.
bool IsAliveActor(CActor* actor)
{
    return actor && (actor->IsUndying() || actor->GetHealth() > 0.0f);
}

// The node the current node names for the action, found in the actor's style set.
CCombatNode* ChainNode(CActor* actor, int32_t action)
{
    // Gives null when there is no current node, chain name or style set, and callers queue that
    // null as it is.
    CCombatNode* node = actor->GetCurrentNode();
    const handle_str<3>* name = node ? node->GetChain(action) : nullptr;
    SStyleSet* set = actor->GetStyleSet();
    if (!name || name->empty() || !set) return nullptr;
    return FindNodeByName(*set, *name, nullptr, nullptr);
}

// Clears the victim's hold timer and rewrites its owner: holder 0 sets it free, an actor's handle
// makes that actor its owner.
void Release(CActor* victim, uint32_t holder)
{
    if (!victim) return;
    if (SHandlerActorSideState* state = GetHandlerSideState(victim)) state->m_fHoldTimer = 0.0f;
    victim->SetOwner(holder);
}
} // namespace

// --- The loop sound.

void StartLockOnLoopSound(CActor* actor, bool fromEnteredNode)
{
    SEventActorState* state = GetEventActorState(actor);
    if (!state) return;
    // On entry the sound event belongs to the node being entered, so the caller chooses which of
    // the two nodes is searched.
    CCombatNode* node = fromEnteredNode ? actor->GetEnteringNode() : actor->GetCurrentNode();
    CCombatNodeEvent* event = node ? node->FindEventByTag(CCHLockOn::kLoopSoundTag) : nullptr;
    // One loop per actor: a stored handle other than -1 blocks a new start until
    // StopLockOnLoopSound resets it.
    if (!event || state->m_iBeamLoopSound != -1) return;
    const int32_t id = GetResolvedSoundId(event);
    if (id == -1) return;
    state->m_iBeamLoopSound = GetSoundSystem()->PlayAtLimited(id, actor->GetOrigin(), 1.0f, 0.0f,
                                                              kLoopMaxDistance, kLoopMinDistance, false);
    state->m_pBeamNode = node;
}

void StopLockOnLoopSound(CActor* actor)
{
    SEventActorState* state = GetEventActorState(actor);
    if (!state) return;
    if (state->m_iBeamLoopSound != -1 && GetSoundSystem()->IsPlaying(state->m_iBeamLoopSound))
        GetSoundSystem()->StopInstance(state->m_iBeamLoopSound);
    // Reset even when the sound has already ended by itself, since a stale handle would block the
    // next start.
    state->m_iBeamLoopSound = -1;
    state->m_pBeamNode = nullptr;
}

int32_t GetLockOnLoopSound(const CActor* actor)
{
    const SEventActorState* state = GetEventActorState(actor);
    return state ? state->m_iBeamLoopSound : -1;
}

// --- Lock-on.

void CCHLockOn::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (actor) StartLockOnLoopSound(actor, true);
}

void CCHLockOn::OnMotionMark(CActor* actor)
{
    // The mark can end the sound before the node does. The stop on exit then finds -1 and has
    // nothing left to silence.
    if (actor) StopLockOnLoopSound(actor);
}

void CCHLockOn::OnExit(CActor* actor)
{
    // The qualified name makes this a direct call to this class's version, whatever a derived
    // class overrides.
    CCHLockOn::OnMotionMark(actor);
}

void CCHLockOn::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    // The sound is moved first, so it keeps following the actor even when the ray below returns
    // early.
    const int32_t loop = GetLockOnLoopSound(actor);
    if (loop != -1 && GetSoundSystem()->IsPlaying(loop))
        GetSoundSystem()->SetInstancePosition(loop, actor->GetOrigin());

    SVec3 bone, angles;
    if (!actor->GetBonePositionAlt(kRayBone, bone, angles, true, true)) return;
    // Must come before the rotation is built, so that the start offset and the ray direction share
    // the same turned angles.
    angles.y += kRayPitch;
    Gap::Math::igMatrix44f rotation;
    rotation.makeEulerRotation(angles.x, angles.y, angles.z);
    // Shifts the start 10 units along the negative y axis of the turned frame, not of the world.
    const Gap::Math::igVec3f offset = rotation.transformVector({0.0f, -10.0f, 0.0f});
    const SVec3 start = Add(bone, SVec3{offset.x, offset.y, offset.z});
    const SVec3 direction = AnglesToDirection(angles);
    SCollisionHit* hit = nullptr;
    const SVec3 end = Add(start, Scale(direction, kRayLength));
    if (!TraceOneShot(actor->GetHandle(), start, end, {kRayHalfSize, kRayHalfSize, kRayHalfSize}, hit))
        return;
    CActor* victim = AsActor(CollisionHitGetEntity(hit));
    if (!victim) return;
    if (victim->GetTeam() == actor->GetTeam() && !FriendlyFire()) return;
    // Set before the node change, because the node entered may look for its victim, as
    // CCHLockedOn::Update does. Without a special chain the actor stays here with the victim
    // stored, and the next update traces again.
    actor->SetVictim(victim->GetHandle());
    if (CCombatNode* special = actor->GetChainedNode(kChainSpecial)) actor->ChangeNode(special, true, -1);
}

// --- Constant beam.

void CCHConstantBeam::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    // This handler uses the node entry time as the time of the next pulse; zero makes the first
    // pulse due at once.
    if (actor) actor->SetNodeEntryTime(0.0f);
}

void CCHConstantBeam::Update(CActor* actor, const SActorControl*)
{
    const SEventActorState* state = GetEventActorState(actor);
    if (!state || !state->m_bBeam) return;
    const float now = GetGameTime();
    if (now < actor->GetNodeEntryTime()) return;
    const float interval = state->m_fBeamInterval;
    // Counted from now, so a long frame gives one pulse and no catching up. An interval of 0.5
    // with a random part of 0.2 puts the next pulse 0.5 to 0.7 seconds away.
    actor->SetNodeEntryTime(now + RandomFloatRange(interval, interval + state->m_fBeamIntervalRandom, false));
    CCombatNode* node = actor->GetEnteringNode();
    if (!node) return;
    // Fires in table order and passes over tags the node lacks; the actor is handed over for both
    // arguments.
    for (const uint8_t tag : kPulseTags)
        if (CCombatNodeEvent* event = node->FindEventByTag(tag)) event->Execute(actor, actor);
}

// --- Locked on.

void CCHLockedOn::OnMotionMark(CActor* actor)
{
    // With the victim dropped, the next Update finds nobody alive and goes to "idle".
    if (actor) actor->SetVictim(0);
}

void CCHLockedOn::Update(CActor* actor, const SActorControl*)
{
    // The node holds as long as the victim lives. Without a style set or an "idle" node the actor
    // remains here.
    if (!actor || IsAliveActor(GetActor(actor->GetVictim()))) return;
    SStyleSet* set = actor->GetStyleSet();
    CCombatNode* idle = set ? FindNodeByName(*set, handle_str<3>("idle"), nullptr, nullptr) : nullptr;
    if (idle) actor->ChangeNode(idle, true, -1);
}

// --- Lunge.

void CCHLunge::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    const SVec3 facing = AnglesToDirection(actor->GetAngles());
    // Rewritten on every update so the rush keeps its speed and follows the facing; z is kept so
    // that rising or falling goes on.
    actor->SetVelocity({facing.x * kSpeed, facing.y * kSpeed, actor->GetVelocity().z});
}

void CCHLunge::OnMotionMark(CActor* actor)
{
    if (actor) actor->SetVelocity({0.0f, 0.0f, actor->GetVelocity().z});
}

void CCHLunge::OnExit(CActor* actor)
{
    if (!actor) return;
    // The victim must be freed before its handle is cleared, as the handle is the only way to find
    // it here.
    Release(GetActor(actor->GetVictim()), 0);
    actor->SetVictim(0);
    CCHLunge::OnMotionMark(actor);
}

bool CCHLunge::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // Entered at 10.0, the lunge accepts no choice until 10.25.
    if (!actor || GetGameTime() - actor->GetNodeEntryTime() < kChoiceDelay) return false;
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

void CCHLunge::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (!actor) return;
    CActor* foe = GetActor(other);
    bool seized = false;
    if (foe)
    {
        const int32_t mine = actor->GetTeam(), theirs = foe->GetTeam();
        // A foe must be on another team, and that team must not be the "none" team, unless
        // friendly fire lifts both conditions.
        if ((mine != theirs && theirs != kFlagTeamNone) || FriendlyFire())
        {
            const SCharacterRecord* record = foe->GetStatRecord();
            const bool nonHumanoid = record && (record->m_uFlagsB & kFlagB_NonHumanoid);
            // Only a foe that can counter and is not flagged non-humanoid is seized; any other
            // valid foe ends the rush through the idle chain.
            if (foe->CanCounter() && !nonHumanoid)
            {
                actor->SetNextNode(ChainNode(actor, kChainSpecial));
                if (CCombatNode* node = actor->GetCurrentNode())
                    node->FireTaggedEvent(kSeizeEventTag, foe, actor);
                seized = true;
            }
            else
            {
                actor->SetNextNode(ChainNode(actor, kChainIdle));
            }
        }
    }
    else if (contact && contact->m_vPoint.z - actor->GetOrigin().z >= kWallContactHeight)
    {
        // Low contacts such as the floor are ignored: with the origin at z 100, a hit at 110 lets
        // the rush go on and one at 114 stops it.
        actor->SetNextNode(ChainNode(actor, kChainIdle));
    }
    // Null when no branch queued a node or the chain had none; the lunge then simply continues.
    CCombatNode* next = actor->GetNextNode();
    if (!next) return;
    actor->SetNodeEntryTime(GetGameTime());
    actor->ChangeNode(next, true, -1);
    if (!foe) return;
    // Done after ChangeNode, because the lunge's OnExit releases the victim and clears the handle,
    // which would undo a seizure recorded earlier.
    Release(foe, seized ? actor->GetHandle() : 0);
    actor->SetVictim(seized ? foe->GetHandle() : 0);
}
