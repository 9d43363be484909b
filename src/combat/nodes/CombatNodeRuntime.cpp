// The combat node while an actor plays it: firing its events by time, tag and critical
// mode, the per-think update with its energy per second, entering and leaving, the
// handler forwarders, the use and cost tests, the effect spawn and the precache pass.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "combat/CombatNodeHandler.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "combat/nodes/NodeEventWalk.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"

namespace
{
// The events one chain of next tags has fired; a second visit or a chain deeper than
// the cap ends it.
struct SEventChain
{
    // Only the first m_iCount entries count; the rest stay null.
    const CCombatNodeEvent* m_apFired[CCombatNode::kMaxEventChain] = {};
    int32_t m_iCount = 0;

    // Returns false, recording nothing, when the event is already listed or the list is full, so
    // the caller must not run it in either case.
    bool Enter(const CCombatNodeEvent* event)
    {
        for (int32_t i = 0; i < m_iCount; ++i)
            if (m_apFired[i] == event) return false;
        if (m_iCount >= CCombatNode::kMaxEventChain) return false;
        m_apFired[m_iCount++] = event;
        return true;
    }
};

// Runs one event and then the chain of tags behind it. The result tells whether this event ran;
// what happens to its followers is dropped. The recursion ends because each level has to pass
// Enter on the one shared chain.
bool FireInChain(CCombatNode& node, CCombatNodeEvent* event, CEntity* owner, CActor* actor,
                 SEventChain& chain)
{
    if (!event) return false;
    if (CActor* ownerActor = AsActor(owner))
    {
        // The looped and non-looped flags are tested for actor owners alone; an event owned by
        // another kind of entity goes straight to Enter. An event refused by a flag also ends its
        // chain here, since its next tag is read after it has run.
        const bool reentered = ownerActor->IsReEntered();
        const uint8_t flags = event->GetFlags();
        if ((flags & CCombatNodeEvent::kFlagOnlyLooped) && !reentered) return false;
        if ((flags & CCombatNodeEvent::kFlagOnlyNonLooped) && reentered) return false;
        if (!chain.Enter(event)) return false;
        ++GetCombatCounts().m_uEventsFired;
        event->Execute(ownerActor, actor);
    }
    else
    {
        if (!chain.Enter(event)) return false;
        ++GetCombatCounts().m_uEventsFired;
        event->ExecuteOnEntity(owner, actor);
    }
    // Tag 0 means nothing follows. A tag that no event carries ends the chain through the null
    // test at the top.
    if (const uint8_t next = event->GetNextEventTag())
        FireInChain(node, node.FindEventByTag(next), owner, actor, chain);
    return true;
}

CombatEventPool& Events()
{
    return GetCombatStyles().GetEventPool();
}

// Reads a play speed field that holds one of two things. With the top bit clear its bits are a
// float, so 0x3F800000 gives 1.0. With the top bit set the low 16 bits are a talent value id, so
// 0x80000012 looks up id 0x12 for the record and charge. A negative literal speed therefore cannot
// be stored.
float DecodePlaySpeed(uint32_t field, const SCharacterRecord* record, float charge)
{
    if (field & 0x80000000u)
    {
        if (!record) return 0.0f;
        const uint16_t id = uint16_t(field & 0xFFFFu);
        return GetTalentValues().GetValue(record, &id, nullptr, charge);
    }
    float value;
    // Copying the bytes reinterprets them without breaking the language's aliasing rules, as a
    // pointer cast would.
    std::memcpy(&value, &field, sizeof(value));
    return value;
}
} // namespace

// Starts an empty chain for each call, so the guard against repeats covers one chain and not
// events fired by separate calls.
bool CCombatNode::FireEvent(CCombatNodeEvent* event, CEntity* owner, CActor* actor)
{
    SEventChain chain;
    return FireInChain(*this, event, owner, actor, chain);
}

bool CCombatNode::FireTaggedEvent(uint8_t tag, CEntity* owner, CActor* actor)
{
    return FireEvent(FindEventByTag(tag), owner, actor);
}

// Fires the critical events that this play of the node has not fired yet: mode 2 in any case, mode
// 1 when the node is being interrupted. The actor's mask keeps one bit per event, by its position
// in the walk, so the order of the event list must not change while an actor is playing the node.
void CCombatNode::FireCriticalEvents(CEntity* owner, CActor* actor, bool interrupted)
{
    if (!HasCriticalEvents() || !actor) return;
    int32_t link = 0;
    int32_t i = 0;
    // The walk stops after 32 events because the mask has 32 bits, and shifting by 32 would be
    // undefined.
    for (CCombatNodeEvent* event = GetFirstEvent(link); event && i < 32;
         event = GetNextEvent(link, link), ++i)
    {
        const uint32_t bit = 1u << i;
        if (actor->GetFiredEvents() & bit) continue;
        const uint8_t mode = event->GetCriticalMode();
        if (mode == 2 || (mode == 1 && interrupted))
        {
            // Marked first, so that an event whose chain ends the node fires only once.
            actor->SetFiredEvents(actor->GetFiredEvents() | bit);
            FireEvent(event, owner, actor);
        }
        // A zero link means there is nothing to continue from.
        if (!link) break;
    }
}

// Begins a walk over the node's linked events. The link comes back beside the event because
// GetNextEvent continues from the link, not from the event. Stored indices use -1 for the end of
// the list, while the walking link uses 0.
CCombatNodeEvent* CCombatNode::GetFirstEvent(int32_t& link) const
{
    link = 0;
    EventLinkPool* links = m_iFirstLink != -1 ? GetEventLinkPool() : nullptr;
    const SEventLink* first = links ? links->Get(uint32_t(m_iFirstLink)) : nullptr;
    if (!first) return nullptr;
    link = m_iFirstLink;
    return GetCombatEvent(Events(), first->m_uEventHandle);
}

// The current link is taken by value and the next one is written by reference, so callers may pass
// the same variable for both. At the end of the list it returns null and sets next to 0.
CCombatNodeEvent* CCombatNode::GetNextEvent(int32_t link, int32_t& next) const
{
    next = 0;
    EventLinkPool* links = link ? GetEventLinkPool() : nullptr;
    const SEventLink* at = links ? links->Get(uint32_t(link)) : nullptr;
    if (!at || at->m_iNext == -1) return nullptr;
    const SEventLink* following = links->Get(uint32_t(at->m_iNext));
    if (!following) return nullptr;
    next = at->m_iNext;
    return GetCombatEvent(Events(), following->m_uEventHandle);
}

float CCombatNode::GetEventTime(int32_t i) const
{
    const CCombatNodeEvent* event = GetEvent(i);
    // A time of -1 tells the caller there is no event at that index.
    return event ? event->GetTime() : -1.0f;
}

// Returns the first event of the wanted attack type. Kind 9 accepts every type except 9, and an
// event of type 9 is skipped whatever is asked for.
CCombatNodeEvent* CCombatNode::FindEventOfKind(CActor* actor, float* seconds, int32_t kind) const
{
    for (int32_t i = 0; CCombatNodeEvent* event = GetEvent(i); ++i)
    {
        const int32_t type = event->GetAttackType();
        if (type == 9 || (kind != 9 && type != kind)) continue;
        if (seconds)
        {
            *seconds = event->GetTime();
            uint16_t motion = 0;
            // The event's time is a share of its motion, turned into seconds here: 0.5 of a 1.2
            // second motion played at speed 2 gives 0.3. When the animation is not found (255) or
            // the speed is not above zero, the time is handed back unconverted, which also avoids
            // dividing by zero.
            if (*seconds > 0.0f && actor && actor->FindAnimInTables(m_iAnimId, &motion) != 255)
            {
                const float speed = GetPlaySpeed(actor);
                const float length = actor->GetMotionDuration(motion);
                if (speed > 0.0f) *seconds = *seconds * length / speed;
            }
        }
        return event;
    }
    return nullptr;
}

// Picks the record whose stats pay for this node. It is the actor's own, unless the node's style
// belongs to another character and sits in layer 4 of the actor's set or in none of its layers,
// which StyleSetLayerOf reports as 6.
SCharacterRecord* CCombatNode::GetStatRecordFor(CActor* actor) const
{
    SCharacterRecord* own = actor ? actor->GetStatRecord() : nullptr;
    SCharacterRecord* styleCharacter = m_pStyle ? m_pStyle->GetCharacter() : nullptr;
    if (styleCharacter && styleCharacter != own && actor && actor->GetStyleSet())
    {
        const int32_t layer = StyleSetLayerOf(*actor->GetStyleSet(), m_pStyle);
        if (layer == 4 || layer == 6) return styleCharacter;
    }
    return own;
}

// Refusals that have nothing to do with cost come first, then the pass for some AI actors, and
// last the sum of energy and health. Nothing is deducted here; Update charges the energy per
// second.
bool CCombatNode::CanAfford(CActor* actor) const
{
    if (!actor) return false;
    if (actor->IsFlying() && IsNoFlying()) return false;
    if (!IsNonCombat() && GetMap().IsCombatLocked()) return false;
    SCharacterRecord* own = actor->GetStatRecord();
    if (IsPower() && actor->GetPlayerIndex() != -1)
    {
        if (actor->GetCurrentWeapon() >= 0) return false;
        if (actor->IsActorAsWeapon()) return false;
    }
    if (actor->GetPlayerRecordFloat(0) > 0.0f && own)
    {
        // The node's name picks one of four power slots, and the node is refused until game time
        // reaches the time stored for that slot. A result of 4 or more means the node is in no
        // slot and has no such wait.
        const uint32_t slot = own->FindPowerSlot(m_name.c_str());
        if (slot < 4 && actor->GetPlayerRecordFloat(int32_t(slot)) > GetGameTime()) return false;
    }
    // An AI actor whose brain event is not consumed passes without any cost test, so the call has
    // to stay behind the refusals above.
    if (actor->IsAiControlled() && !GetAi().ConsumeBrainEvent(actor->GetBrain())) return true;
    float cost = 0.0f, health = 0.0f;
    // A node with a running cost must be affordable for its first quarter second, the interval
    // Update waits before charging. A rate of 20 asks for 5 energy up front.
    if (HasEnergyPerSecond()) cost = float(int16_t(GetEnergyPerSecond(GetStatRecordFor(actor)))) * 0.25f;
    int32_t link = 0;
    for (CCombatNodeEvent* event = GetFirstEvent(link); event; event = GetNextEvent(link, link))
    {
        if (!(event->IsPowerAIFree() && actor->IsAiControlled()))
        {
            cost += event->GetPowerCost(actor);
            health += event->GetHealthCost(actor);
        }
        if (!link) break;
    }
    if (!(cost > 0.0f) && !(health > 0.0f)) return true;
    // The scales below apply to energy alone; the health cost is compared unscaled. A cost of 10
    // with a scale of 0.8 needs 8 energy.
    cost *= actor->GetFreshStatCache().powerCostScale;
    if (actor->IsFlying() && own) cost *= GetTalentValues().GetNamedValue(own, 2, nullptr);
    // Having exactly the cost is enough, for energy as for health.
    return actor->GetEnergy() >= cost && (health == 0.0f || health <= actor->GetHealth());
}

// The handler runs first and also gets a null actor. The power start time is zeroed for a node
// that is not a power and set to now when the start parameters name a node other than the actor's
// current one. A power entered without parameters, or again from itself, keeps the earlier time.
void CCombatNode::Enter(CActor* actor, const SActorControl* source, SNodeStartParams* params)
{
    if (m_pHandler) m_pHandler->OnEnter(actor, source, params);
    if (!actor) return;
    if (!IsPower())
        actor->SetPowerStartTime(0.0f);
    else if (params && params->m_pNode != actor->GetCurrentNode())
        actor->SetPowerStartTime(GetGameTime());
}

void CCombatNode::Exit(CActor* actor)
{
    if (m_pHandler) m_pHandler->OnExit(actor);
    // Leaving counts as an interruption, so critical events of modes 1 and 2 that are still
    // unfired run now; the fired mask keeps the others from running twice.
    FireCriticalEvents(actor, actor, true);
}

void CCombatNode::OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact)
{
    if (m_pHandler) m_pHandler->OnTouch(actor, other, contact);
}

void CCombatNode::OnEndAction(CActor* actor)
{
    if (m_pHandler) m_pHandler->OnEndAction(actor);
}

void CCombatNode::OnMotionMark(CActor* actor)
{
    if (m_pHandler) m_pHandler->OnMotionMark(actor);
}

void CCombatNode::UpdateChains(CActor* actor, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    if (m_pHandler) m_pHandler->UpdateChains(actor, a, b, c, d, e);
}

bool CCombatNode::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    return m_pHandler ? m_pHandler->ChooseNextNode(actor, control) : false;
}

// Asks whether the action leads to a usable node, with fallbacks and requirements resolved by
// FindChainedNode. CanAfford is not consulted.
bool CCombatNode::AcceptsChain(int32_t action, CActor* actor) const
{
    SStyleSet* set = actor ? actor->GetStyleSet() : nullptr;
    return set && FindChainedNode(*set, this, action, actor) != nullptr;
}

void CCombatNode::Update(CActor* actor, const SActorControl* control)
{
    if (m_pHandler) m_pHandler->Update(actor, control);
    if (!actor) return;
    SCharacterRecord* record = GetStatRecordFor(actor);
    if (!HasEnergyPerSecond() || !record) return;
    const float now = GetGameTime();
    const float elapsed = now - actor->GetNodeEntryTime();
    // Energy is charged in steps of more than a quarter second, for the whole time since the last
    // step. At a rate of 8, a step of 0.3 seconds costs 2.4.
    if (!(elapsed > 0.25f)) return;
    const float rate = float(int16_t(GetEnergyPerSecond(record)));
    float cost = rate * elapsed;
    // A step that would cost a fraction of a point costs a full one: a rate of 2 over 0.3 seconds
    // is 0.6 and is charged as 1.
    if (cost > 0.0f && cost < 1.0f) cost = 1.0f;
    actor->ApplyEnergyCost(cost);
    // The entry time doubles as the time of the last charge. Without moving it forward, each later
    // think would charge the earlier seconds again.
    actor->SetNodeEntryTime(now);
}

// The handler's answer wins when it gives one; otherwise an equal priority is enough to interrupt.
bool CCombatNode::AllowsInterruption(int32_t priority, CActor* actor) const
{
    bool allowed = false;
    if (m_pHandler && m_pHandler->OverrideInterrupt(actor, priority, &allowed)) return allowed;
    return priority >= m_iPriority;
}

float CCombatNode::GetPlaySpeed(CActor* actor) const
{
    if (actor) return DecodePlaySpeed(m_uPlaySpeed, actor->GetStatRecord(), actor->GetChargeProgress());
    // Without an actor there is no record to look a talent value up in, so a speed of that form is
    // 0. Callers that divide by the result have to test it, as FindEventOfKind does.
    return (m_uPlaySpeed & 0x80000000u) ? 0.0f : DecodePlaySpeed(m_uPlaySpeed, nullptr, 0.0f);
}

void CCombatNode::Precache(bool release)
{
    // The energy flag is rebuilt on each pass, for loading and release alike: first from the
    // energy per second, then set again by any event with a power cost.
    m_uFlagsD =
        HasEnergyPerSecond() ? uint8_t(m_uFlagsD | kDCostsEnergy) : uint8_t(m_uFlagsD & ~kDCostsEnergy);
    ForEachNodeEvent(*this, [&](CCombatNodeEvent* event) {
        GetClient()->RenderFrame(0);
        event->Precache(release);
        if (event->HasPowerCost()) m_uFlagsD |= kDCostsEnergy;
    });
    // A node whose talent (the character's talent named like it, else its first plain
    // requirement) is a boost is marked as one.
    const SCharacterRecord* character = m_pStyle ? m_pStyle->GetCharacter() : nullptr;
    if (!character) return;
    uint16_t id = character->m_attributes.FindLearnedTalent(GetName() ? GetName()->c_str() : nullptr);
    if (id == CTalentSystem::kNoTalent)
    {
        int32_t cursor = 0;
        id = GetRequirementsIfAny().FindPlainRequirement(cursor);
    }
    const ITalent* talent = GetTalentSystem().GetTalentById(id);
    // When no talent is found, or the style has no character, the boost mark keeps its earlier
    // value.
    if (!talent) return;
    m_uFlagsC = talent->GetType() == CTalent::kBoost ? uint8_t(m_uFlagsC | kCTalentType3)
                                                     : uint8_t(m_uFlagsC & ~kCTalentType3);
}

void CCombatNode::QueuePrecacheReads(CFileSetReadAhead& set) const
{
    ForEachNodeEvent(*this, [&](const CCombatNodeEvent* event) { event->QueuePrecacheReads(set); });
}

// Fills one effect request from an entity, with an optional bone and an optional second end. The
// result is 0 on every path, so it tells the caller nothing about whether an effect was played.
uint32_t CCombatNode::SpawnEffect(CEntity* entity, uint32_t effectId, int32_t bone, const char* sourceName,
                                  const SVec3* position, const SVec3* direction, uint32_t value,
                                  float number1, uint32_t target, int32_t targetBone,
                                  const char* targetName, float number2, float scale)
{
    if (!entity) return 0;
    CActor* actor = AsActor(entity);
    if (actor && !ActorFxEnabled(actor)) return 0;
    // A scale of -1 stands for the actor's own scale; for an entity that is not an actor it is
    // passed on unchanged.
    if (scale == -1.0f && actor) scale = actor->GetScale();
    SFxPlayParams request = {};
    request.m_uTemplateId = effectId;
    // An actor's bone gives the position and direction; given ones replace them.
    SVec3 at = entity->GetOrigin(), towards = AnglesToDirection(entity->GetAngles());
    if (actor && bone != -1)
    {
        SVec3 boneDirection = towards;
        actor->GetBonePositionAndDirection(bone, at, boneDirection, false, false);
        // A bone direction with an infinite or NaN part is dropped and the entity's facing kept,
        // so that such values do not reach the effect.
        if (std::isfinite(boneDirection.x) && std::isfinite(boneDirection.y) && std::isfinite(boneDirection.z))
            towards = boneDirection;
    }
    request.m_vPosition = position ? *position : at;
    request.m_vDirection = direction ? *direction : towards;
    request.m_uFirstEntity = entity->GetHandle();
    request.m_uFirstBone = uint32_t(bone);
    request.m_firstNode.Assign(sourceName);
    request.m_iSecondBone = -1;
    // The second end goes to the target if that entity still exists. If it does not, a given
    // target bone is taken on the source entity itself, and with no bone the effect has one end.
    if (target && GetEntity(target))
    {
        request.m_uSecondEntity = target;
        request.m_iSecondBone = targetBone;
        request.m_secondNode.Assign(targetName);
    }
    else if (targetBone != -1)
    {
        request.m_uSecondEntity = entity->GetHandle();
        request.m_iSecondBone = targetBone;
        request.m_secondNode.Assign(targetName);
    }
    request.m_uPlayerNumber = value;
    request.m_fLifeOverride = number1;
    request.m_fTimeScale = scale;
    request.m_fSizeScale = number2;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    request.m_uAttachModes = 0;
    GetFxManager()->PlayEffect(request);
    return 0;
}
