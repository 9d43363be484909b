// The charge, skating and surfing handlers.
#include "combat/handlers/ChargeHandlers.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

using namespace handlers;

namespace
{
constexpr int32_t kTeamNone = 28;
// Set in the control's play flags when the skate ends because its button was let go.
constexpr uint32_t kRequestLeave = 1u << 2;
constexpr float kSurfTurnWindow = 0.1f;
// The material hit sound's category and reach.
constexpr uint32_t kImpactSoundCategory = 128;

// Different teams (not against a neutral), or the same team with friendly fire on; never
// for an actor of no team.
bool IsHostile(CActor* actor, CActor* other)
{
    const int32_t team = actor->GetTeam(), theirs = other->GetTeam();
    if (team == kTeamNone) return false;
    if (team != theirs) return theirs != kTeamNone;
    return GetGameSwitches().bFriendlyFire;
}

// An actor without a stat record counts as not large, so the charge can still carry it.
bool IsLarge(CActor* actor)
{
    const SCharacterRecord* record = actor->GetStatRecord();
    return record && (record->m_uFlagsA & kFlagA_Large);
}

// A null node leaves the actor where it is, so callers pass the result of a lookup without testing
// it.
void ChangeTo(CActor* actor, CCombatNode* node)
{
    if (node) actor->ChangeNode(node, true, -1);
}
} // namespace

// A null node or actor fails the test, which lets callers pass the current node straight in.
bool PassesUseTest(CCombatNode* node, CActor* actor)
{
    return node && actor && node->MeetsRequirements(actor, false) && node->CanAfford(actor);
}

// --- The charge.

void CCHChargeMove::OnMotionMark(CActor* actor)
{
    // The speed caps of the exit apply at the mark as well. Skating overrides this with an empty
    // body, so a mark does not end its hover.
    OnExit(actor);
}

void CCHChargeMove::OnExit(CActor* actor)
{
    if (!actor) return;
    SVec3 v = actor->GetVelocity();
    // The vertical cap comes first, so a steep fall does not eat into the horizontal share when
    // the whole is scaled. A velocity of (400, 0, 300) becomes (400, 0, 100), of length 412, and
    // then about (310, 0, 78).
    v.z = std::clamp(v.z, -kChargeLeaveVertical, kChargeLeaveVertical);
    const float speed = Length(v), limit = GetChargeSpeed();
    if (speed > limit) v = Scale(v, limit / speed);
    actor->SetVelocity(v);
}

void CCHChargeMove::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    const SVec3 f = AnglesToDirection(actor->GetAngles());
    const float speed = GetChargeSpeed();
    // The horizontal part is rewritten on each update, so the charge follows the facing at once.
    // The vertical part is kept so that a fall goes on.
    actor->SetVelocity({f.x * speed, f.y * speed, actor->GetVelocity().z});
}

void CCHChargeMove::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    HandleChargeContact(actor, GetEntity(other), contact, false);
}

// The exit cap, the drive and the half-speed wall test all read this, so an override shifts them
// together.
float CCHChargeMove::GetChargeSpeed()
{
    return kChargeSpeed;
}

bool CCHChargeMove::IsAutoSurf()
{
    return false;
}

void CCHChargeMove::HandleChargeContact(CActor* actor, CEntity* other, const SCollisionHit* contact, bool force)
{
    if (!actor || !other || !contact) return;
    const float now = GetGameTime();
    CActor* otherActor = AsActor(other);
    // Contact with the last victim is dropped for half a second, so one long touch does not fire
    // the node's event again and again. With a last charge time of 10.0, a touch at 10.3 is
    // ignored and one at 10.6 counts.
    if (otherActor && otherActor->GetHandle() == actor->GetLastChargeVictim() &&
        now - actor->GetLastChargeTime() < kChargeVictimInterval)
        return;
    bool solid = false;
    if (CPhysicalEntity* physical = AsPhysicalEntity(other))
    {
        const bool noPush = physical->TestFlag(kFlagNoPush);
        if (!physical->IgnoresDamage() || force)
        {
            // Health is read on both sides of the event to learn whether the blow did anything. A
            // target that lost none counts as solid, which rules out carrying it and sends it on
            // to the wall test.
            const float before = physical->GetHealth();
            if (CCombatNode* node = actor->GetCurrentNode()) node->FireTaggedEvent(1, actor, actor);
            solid = noPush || !(physical->GetHealth() < before);
        }
        else
            solid = noPush;
    }
    // A foe the charge can carry: alive, free to act, not grab-immune, not large.
    const bool foe = otherActor && otherActor->IsAlive() && otherActor->CanStartAction(0, true) &&
                     !otherActor->IsGrabImmune() && !IsLarge(otherActor) && IsHostile(actor, otherActor);
    // This comes after the event, so such an entity can still be struck, but it neither gets
    // carried nor stops the charge.
    if (IsEntityOfClass(other, "inventoryent")) return;
    if (!CollisionHitIsEntity(contact) && !solid && foe)
    {
        if (CCombatNode* special = actor->GetChainedNode(kChainSpecial))
        {
            // The victim is set before the node change so that the special move finds it when it
            // starts.
            actor->SetVictim(otherActor->GetHandle());
            actor->ChangeNode(special, true, -1);
        }
        // A foe that could be carried ends the handling here even when the node has no special
        // move, so it is not taken for a wall.
        return;
    }
    // An actor at rest gets the zero vector and a dot of 0, which is not head-on. Moving along (1,
    // 0, 0) against (-1, 0, 0) gives -1 and passes, while (-0.6, 0.8, 0) gives -0.6 and does not.
    const SVec3 u = UnitOr(actor->GetVelocity(), {0.0f, 0.0f, 0.0f});
    const float dot = Dot(u, CollisionHitGetPoint2(contact));
    const SVec3 point = CollisionHitGetPosition(contact);
    // Update keeps writing the full speed into the velocity, so the measured speed is what shows
    // that the charge is blocked. For the plain charge the limit is 160.
    if (!(actor->GetMeasuredSpeed() < 0.5f * GetChargeSpeed()) || !(dot < kChargeHeadOn)) return;
    // Contacts less than 14 units above the origin do not stop the charge, so it runs on over low
    // edges.
    if (point.z < actor->GetOrigin().z + kChargeImpactHeight) return;
    CCombatNode* touch = actor->GetChainedNode(kChainTouch);
    if (!touch) return;
    // An effect id of 0 skips only the effect; the sound and the node change still follow.
    if (const uint32_t effect = GetCombatSystem().GetEffectId(kChargeCollideEffect))
    {
        const SVec3 normal = CollisionHitGetNormal(contact);
        actor->PlayEffect(effect, 0, nullptr, &point, &normal, 0, nullptr, nullptr, -1, nullptr, 0.0f, 1.0f);
    }
    PlayMaterialHitSound(CollisionHitGetSurface(contact), kImpactSoundCategory, point, 1.0f, 1300.0f);
    actor->ChangeNode(touch, true, -1);
}

// --- Skating and surfing.

void CCHSkating::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    // Update sets the vertical speed itself while hovering, so gravity must be off until OnExit
    // turns it on again.
    actor->SetEntityFlag(kFlagNoGravity, true);
    actor->SetFrictionOverride(kSkateFriction);
}

// Unlike the plain charge, this leaves the velocity uncapped. It is also called directly by Update
// and the node choice, and since it writes only fixed values, a second run changes nothing.
void CCHSkating::OnExit(CActor* actor)
{
    if (!actor) return;
    actor->SetEntityFlag(kFlagNoGravity, false);
    actor->SetGravityScale(1.0f);
    actor->Extras().m_handler.m_fSkateTime = 0.0f;
    actor->SetFrictionOverride(0.0f);
}

void CCHSkating::Update(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return;
    float speed = GetChargeSpeed();
    const bool automatic = IsAutoSurf();
    if (automatic)
    {
        IAI& ai = GetAi();
        const float t = ai.GetSurfTime(), now = GetGameTime();
        // OnTouch sets the surf time one second ahead, and the follow-up move starts in the last
        // tenth before it. After a turn at 5.0 the time is 6.0, so an update at 5.95 gets here.
        if (t > now && t - now < kSurfTurnWindow)
        {
            // Cleared first, so the next update does not start the move again.
            ai.SetSurfTime(0.0f);
            ChangeTo(actor, actor->FindNode("power6"));
        }
        speed = IsActionHeld(control, kActAttack) ? kAutoSurfFast : kAutoSurfSlow;
    }
    float& skate = actor->Extras().m_handler.m_fSkateTime;
    skate += control->m_fDt;
    // The 0.15 seconds let a skate that starts from rest pick up speed before slowness counts as
    // being blocked.
    if (actor->GetMeasuredSpeed() < 0.5f * speed && skate > kSkateStopTime)
    {
        OnExit(actor);
        ChangeTo(actor, actor->GetChainedNode(kChainIdle));
        return;
    }
    const SVec3 f = AnglesToDirection(actor->GetAngles());
    const SVec3 v = actor->GetVelocity();
    if (automatic)
    {
        const float vz = IsActionHeld(control, kActMove)    ? kAutoSurfClimb
                         : IsActionHeld(control, kActGuard) ? -kAutoSurfClimb
                                                            : 0.0f;
        // Each update keeps nine tenths of the old velocity, so the surfer swings wide instead of
        // turning on the spot. At speed 1260 along x, 1000 becomes 900 + 126 = 1026.
        const float keep = kAutoSurfSteer, steer = (1.0f - kAutoSurfSteer) * speed;
        actor->SetVelocity({keep * v.x + steer * f.x, keep * v.y + steer * f.y, vz});
        return;
    }
    // Hover: down toward the band's floor when high, up when low.
    const float height = actor->GetHeightAboveGround() + actor->GetLocalBounds().m_vMin.z;
    // Between 48 and 60 neither band applies, and this gap keeps the hover from flipping up and
    // down. A height of 80 gives -60, 30 gives 60 and 54 gives 0.
    const float vz = height > 60.0f && height < 120.0f  ? -kSkateHover
                     : height >= -20.0f && height < 48.0f ? kSkateHover
                                                          : 0.0f;
    actor->SetVelocity({f.x * speed, f.y * speed, vz});
}

bool CCHSkating::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    const bool automatic = IsAutoSurf();
    if (IsSamePowerHeld(actor, control) || (IsActionHeld(control, kActMove) && !automatic))
    {
        if (PassesUseTest(actor->GetCurrentNode(), actor))
        {
            CCombatNode* hold = actor->GetChainedNode(kChainSamePowerHold);
            if (!hold) return false;
            // The hold node is stored early, but the choice is reported only near the end of the
            // animation, so the loop is not cut short.
            actor->SetNextNode(hold);
            // The hold node restarts at the end of its animation.
            return actor->GetAnimTime(nullptr, true) > 0.99f;
        }
        // The power can no longer be paid for or its requirements fail, so the hover ends even
        // though the button is still held.
        OnExit(actor);
        actor->SetNextNode(actor->GetChainedNode(kChainIdle));
        return true;
    }
    if (automatic) return LeaveByChain(actor, CCombatNodeHandler::ChooseNextNode(actor, control));
    OnExit(actor);
    actor->SetNextNode(actor->GetChainedNode(kChainIdle));
    MutableControl(control)->m_uPlayFlags |= kRequestLeave;
    return true;
}

bool CCHSkating::LeaveByChain(CActor* actor, bool chosen)
{
    // The next node starts without this node's exit: a chain that leaves the board ends
    // the hover here, or the rider would go on weightless in the new move.
    CCombatNode* next = actor->GetNextNode();
    // Staying on the same node, or a choice not yet due, keeps the hover going.
    if (chosen && next && next != actor->GetCurrentNode()) OnExit(actor);
    return chosen;
}

void CCHSkating::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (!actor) return;
    CEntity* entity = GetEntity(other);
    if (IsAutoSurf())
    {
        // The automatic surfer reacts only to what it turns at.
        const char* name = entity ? entity->GetName().c_str() : nullptr;
        const bool turn = name && (strcasecmp(name, kSurfTurnName) == 0 || strcasecmp(name, kSurfBossName) == 0);
        IAI& ai = GetAi();
        const float now = GetGameTime();
        // A surf time still ahead blocks a second turn at the same object; that touch goes on to
        // the contact handling below.
        if (turn && !(now < ai.GetSurfTime()))
        {
            ai.SetSurfTime(now + 1.0f);
            SVec3 angles = actor->GetAngles();
            angles.z += kPi;
            actor->SetAnglesNow(angles);
            ChangeTo(actor, actor->FindNode("power7"));
            return;
        }
        if (!turn) return;
    }
    if (!AsActor(entity))
    {
        const SVec3 away = CollisionHitGetPoint2(contact);
        if (contact && (away.z < -0.99f || away.z > 0.99f))
        {
            SVec3 v = actor->GetVelocity();
            // A nearly level surface pushes the skater off instead of counting as a collision.
            // With an upward direction, a vertical speed of -60 becomes 30.
            v.z += away.z < 0.0f ? -kSurfSurfaceNudge : kSurfSurfaceNudge;
            actor->SetVelocity(v);
            return;
        }
    }
    HandleChargeContact(actor, entity, contact, false);
}

float CCHSkating::GetChargeSpeed()
{
    return kChargeSpeed;
}

bool CCHSkating::IsAutoSurf()
{
    return false;
}

// This answer alone switches the inherited update, node choice and touch handling to their
// automatic branches.
bool CCHSurfing::IsAutoSurf()
{
    return true;
}

float CCHTavrinSurfing::GetChargeSpeed()
{
    return kTavrinBoardSpeed;
}

bool CCHTavrinSurfing::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    CCombatNode* current = actor->GetCurrentNode();
    if (!PassesUseTest(current, actor))
    {
        const handle_str<3>* fallback = current ? current->GetFallback() : nullptr;
        CCombatNode* next = fallback && !fallback->empty() ? actor->FindNode(*fallback) : nullptr;
        // A missing or unknown fallback ends in idle, so the rider does not stay on a board it
        // cannot use.
        actor->SetNextNode(next ? next : actor->FindNode("idle"));
        OnExit(actor);
        return true;
    }
    if (HasLanded(actor) && IsActionHeld(control, kActGuard))
    {
        ChangeTo(actor, actor->FindNode("idle"));
        OnExit(actor);
        // The node has already been changed directly, so no choice is reported.
        return false;
    }
    const bool result = CCombatNodeHandler::ChooseNextNode(actor, control);
    // A base choice other than idle wins over the special move below.
    if (result && actor->GetNextNode() != actor->GetChainedNode(kChainIdle)) return LeaveByChain(actor, true);
    CCombatNode* special = actor->GetChainedNode(kChainSpecial);
    if (special && !IsActionHeld(control, kActAttack) && !IsActionHeld(control, kActSmash))
    {
        actor->SetNextNode(special);
        return LeaveByChain(actor, true);
    }
    // What is left is idle or no choice, and idle is accepted only while the timer is within its
    // limit.
    return LeaveByChain(actor, actor->IsTimerWithinLimit() ? result : false);
}
