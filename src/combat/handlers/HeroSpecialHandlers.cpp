/*
 * Steers single heroes' special moves by overriding the hooks of the shared node handlers: entry,
 * update, touch, exit and the choice of the next node. Decision nodes pick a follow-up on entry
 * and send the actor there themselves, while the others mostly put a node into the actor's
 * next-node field and report true, or fall back to the base handler's choice. Follow-ups are
 * looked up through the chains of the entered or current node, so the style data decides where a
 * move leads. The handlers keep no data of their own; what must last between calls lives on the
 * actor, such as its victim and node entry time.
 */
#include "combat/handlers/HeroSpecialHandlers.h"

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "combat/handlers/ChargeHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/MathUtils.h"
#include "core/Random.h"
#include "entities/Entity.h"
#include "entities/PhysicalEntity.h"
#include "game/session/Game.h"

namespace
{
// The node of the style named by the node's chain for the action, or null.
CCombatNode* StyleChainNode(CFightStyle* style, const CCombatNode* node, int32_t action)
{
    if (!style || !node) return nullptr;
    const handle_str<3>* name = node->GetChain(action);
    return name ? style->FindNode(*name) : nullptr;
}

// The node named by the current node's chain for the action, found in the actor's style
// set without a requirements test.
CCombatNode* ChainNodeByName(CActor* actor, int32_t action)
{
    // The chain is read from the node the actor is in now. As the lookup tests no requirements,
    // callers run PassesUseTest on the result before they report it as chosen.
    CCombatNode* current = actor->GetCurrentNode();
    SStyleSet* set = actor->GetStyleSet();
    if (!current || !set) return nullptr;
    const handle_str<3>* name = current->GetChain(action);
    return name ? FindNodeByName(*set, *name, nullptr, nullptr) : nullptr;
}

// The friendly player standing just ahead of the actor, or null.
CActor* FindFriendAhead(CActor* actor)
{
    CStaticQuery* query = CreateQueryOfClassName("actor");
    if (!query) return nullptr;
    // The actor itself and entities flagged as not colliding or not to be picked up are taken out,
    // so they can neither be found nor hide a friend behind them.
    query->CombineEntity(kQueryRemove, actor->GetHandle());
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->CombineTypeBits(kQueryRemove, kFlagNoPickup);
    query->SetTraceOption3(0);
    const SVec3 from = actor->GetOrigin();
    const SVec3 ahead = AnglesToDirection(actor->GetAngles());
    const float reach = CCHVaskelDecide::kFriendReach, half = CCHVaskelDecide::kFriendHalfSize;
    query->TraceSegment(from, {from.x + ahead.x * reach, from.y + ahead.y * reach, from.z + ahead.z * reach},
                        {half, half, half});
    // Only the nearest hit is judged: an enemy between the hero and a friend means no friend is
    // found.
    CActor* other = AsActor(CollisionHitGetEntity(query->GetFirstHit()));
    ReleaseQuery(query);
    // The friend must be free to act with the actor.
    if (!other || !other->CanStartAction(actor->GetHandle(), true) || actor->IsAiControlled() ||
        other->GetTeam() != actor->GetTeam() || other->GetPlayerIndex() < 0)
        return nullptr;
    return other;
}
} // namespace

// --- The decision: a held object or a friend ahead takes the "special" road.

void CCHVaskelDecide::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams* params)
{
    if (!actor) return;
    actor->SetVelocity({0.0f, 0.0f, 0.0f});
    CEntity* held = GetEntity(actor->GetHeldEntity());
    // A held actor is not an object here; with one in hand the decision goes on to the friend
    // search.
    const bool heldObject = held && AsPhysicalEntity(held) && !AsActor(held);
    CCombatNode* entered = params ? params->m_pNode : nullptr;
    CFightStyle* style = entered ? entered->GetStyle() : nullptr;
    CCombatNode* next = nullptr;
    // Passed on to ChangeNode below; only the road with a held object turns it off.
    bool leaveCurrent = true;
    if (heldObject && style)
    {
        next = StyleChainNode(style, entered, kChainSpecial);
        leaveCurrent = false;
    }
    // Also reached with an object in hand when the style has no "special" node for it.
    if (!next)
        if (CActor* friendAhead = FindFriendAhead(actor))
        {
            next = StyleChainNode(style, entered, kChainSpecial);
            // The friend becomes the victim before the node change, so the shared move knows its
            // partner.
            actor->SetVictim(friendAhead->GetHandle());
        }
    if (!next)
    {
        if (!style) return;
        // The solo move is the only road with a use test. If it fails, the hero stays put, says
        // there is no power and the error sound plays.
        next = StyleChainNode(style, entered, kChainSpecial2);
        if (!next || !PassesUseTest(next, actor))
        {
            // params needs no test here: a style was found, and it can only have come from params.
            params->m_uFlags |= SNodeStartParams::kNoMotion | SNodeStartParams::kNoChainLock;
            actor->SayNoPower();
            PlayPowerErrorSound();
            return;
        }
    }
    // The start still in progress gets the follow-up's animation, so the decision node does not
    // show one of its own.
    if (params) params->m_iAnim = next->GetAnimId();
    actor->ChangeNode(next, leaveCurrent, -1);
}

// --- Bolt-ons: the closing events when the node is left.

void CCHVaskelBoltOns::OnMotionMark(CActor*) {}

void CCHVaskelBoltOns::OnExit(CActor* actor)
{
    // Relies on the node being left still being the current one at this point, as its events are
    // the ones to fire.
    CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    if (!node) return;
    for (uint8_t tag : kClosingTags)
        node->FireTaggedEvent(tag, actor, actor);
}

void CCHVaskelMovingBoltOns::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    const SVec3 f = AnglesToDirection(actor->GetAngles());
    // The horizontal velocity is replaced at each update while the vertical part is kept, so
    // rising or falling goes on. Facing (0.6, 0.8) gives 72 and 96 units per second.
    actor->SetVelocity({f.x * kSpeed, f.y * kSpeed, actor->GetVelocity().z});
}

bool CCHVaskelMovingBoltOns::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // Holding the power button repeats the move through the "special" chain as long as the use
    // test passes. Otherwise the base handler chooses, as it does when the button is released.
    if (actor && IsSamePowerHeld(actor, control))
    {
        CCombatNode* next = ChainNodeByName(actor, kChainSpecial);
        actor->SetNextNode(next);
        if (next && PassesUseTest(next, actor)) return true;
    }
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

// --- Fury: a power animation of the synchronised stream, no choice at its very start.

void CCHOmbralFury::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    const int32_t pick = RandomInt(0, 2, true);
    // The clamp keeps the index inside the three entries whatever the draw returns; a draw of 1
    // picks animation 131.
    if (params) params->m_iAnim = kFuryAnims[pick < 0 ? 0 : pick > 2 ? 2 : pick];
    CCombatNodeHandler::OnEnter(actor, control, params);
}

void CCHOmbralFury::OnExit(CActor* actor)
{
    // Leaving the node always shows the model again, so a fury that is cut short cannot leave the
    // hero invisible.
    if (actor) actor->SetModelHidden(false);
}

bool CCHOmbralFury::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || GetGameTime() - actor->GetNodeEntryTime() <= kChoiceDelay) return false;
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

// --- Rider decision: a rider on a mount of its kind rides, a mount carrying one carries.

void CCHRiderDecide::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor) return;
    SCharacterRecord* record = actor->GetStatRecord();
    CActor* owner = GetActor(actor->GetOwner());
    CActor* held = GetActor(actor->GetHeldEntity());
    const char* paired = nullptr;
    // Two actors are of one kind when they share the same character record. The one with such an
    // owner is the rider and takes "power3"; the one holding such an actor is the mount and takes
    // "power4". Being owned is tested first.
    if (owner && record && owner->GetStatRecord() == record)
        paired = "power3";
    else if (held && record && held->GetStatRecord() == record)
        paired = "power4";
    // A start that arrives already abandoned counts as settled too, and does not go through the
    // idle entry.
    bool settled = params && (params->m_uFlags & SNodeStartParams::kAbandon);
    if (paired)
    {
        actor->ChangeNode(actor->FindNode(paired), true, -1);
        if (params) params->m_uFlags |= SNodeStartParams::kAbandon;
        settled = true;
    }
    if (settled)
    {
        // The actor skips the idle entry, so its brain's handlers are refreshed here.
        GetAi().RefreshBrainHandlers(actor->GetBrain());
        return;
    }
    CCHIdle::OnEnter(actor, control, params);
}

// --- The climbing hero: a held jump zips, the zip loops, the sling stops on contact.

bool CCHArloxMoveJump::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // The base jump always makes its choice first; the zip then overrides it when its conditions
    // hold.
    const bool chose = CCHJump::ChooseNextNode(actor, control);
    // The button must be held from an earlier press. A fresh press belongs to the base jump, and a
    // carried weapon rules out the zip.
    if (actor && IsActionHeld(control, kActMove) && !WasActionPressed(control, kActMove) &&
        actor->GetCurrentWeapon() == -1 && actor->GetAnimTime(nullptr, true) >= kZipFrom)
    {
        CCombatNode* zip = actor->GetChainedNode(kChainSpecial5);
        actor->SetNextNode(zip);
        return zip != nullptr;
    }
    return chose;
}

bool CCHArloxWebZip::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // Releasing the button ends the zip at once through the idle chain. While it is held the node
    // waits for the animation's end and then chains through "special5" for the next round.
    int32_t action = kChainIdle;
    if (IsActionHeld(control, kActMove))
    {
        if (actor->GetAnimTime(nullptr, true) < 1.0f) return false;
        action = kChainSpecial5;
    }
    CCombatNode* next = actor->GetChainedNode(action);
    actor->SetNextNode(next);
    if (!next) return false;
    // The change is made here as well as recorded as the next node.
    actor->ChangeNode(next, true, -1);
    return true;
}

void CCHArloxSlingForward::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    // The sling's flight is its own: the knockback motion does not run during it.
    if (actor)
        if (SCombatState* state = actor->GetCombatState()) state->m_uKnockState |= 0x02;
    CCombatNodeHandler::OnEnter(actor, control, params);
}

void CCHArloxSlingForward::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    CEntity* entity = actor ? GetEntity(other) : nullptr;
    if (!entity) return;
    CPhysicalEntity* body = AsPhysicalEntity(entity);
    // Only an actor or a physical entity that is not dead stops the sling; the hero flies on
    // through other contacts.
    if (!AsActor(entity) && !(body && !body->IsDead())) return;
    // The base handler deals with the contact first, while the sling is still the current node;
    // the change to the "special" node comes last.
    CCombatNodeHandler::OnTouch(actor, other, contact);
    if (CCombatNode* special = actor->GetChainedNode(kChainSpecial)) actor->ChangeNode(special, true, -1);
}

// --- Frenzy and lunge.

bool CCHGrivakFrenzy::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    // The frenzy wants a new press, not a held button, for each further round. Besides the use
    // test it needs a character record and a stats value of at least 1.
    if (actor && IsSamePowerPressedNow(actor, control))
    {
        CCombatNode* next = ChainNodeByName(actor, kChainSpecial);
        actor->SetNextNode(next);
        if (next && PassesUseTest(next, actor) && actor->GetStatRecord() && actor->GetStatsValue() >= 1.0f)
            return true;
    }
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

void CCHGrivakLunge::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    // The entry time is set 0.4 s ahead and serves as the start signal: entered at 10.0, Update
    // passes nothing to the lunge until the time is past 10.4.
    if (actor) actor->SetNodeEntryTime(GetGameTime() + kStartDelay);
}

void CCHGrivakLunge::Update(CActor* actor, const SActorControl* control)
{
    if (actor && GetGameTime() > actor->GetNodeEntryTime()) CCHLunge::Update(actor, control);
}
