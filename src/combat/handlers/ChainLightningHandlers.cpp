// The channelled and the tapped chain lightning: the chains' upkeep, their target
// searches, the events fired on the linked victims and the bolts drawn between them.
#include "combat/handlers/ChainLightningHandlers.h"

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "characters/CharacterStyles.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/Entity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "render/AttachmentBones.h"

using namespace handlers;

namespace
{
constexpr uint32_t kAllAxes = 7u, kGroundAxes = 3u;

SVec3 Centre(const CEntity* entity)
{
    SVec3 c;
    entity->GetCenter(c);
    return c;
}

// A physical entity that still lives (health above 0 or exempt from death).
CPhysicalEntity* LiveTarget(uint32_t handle)
{
    CPhysicalEntity* physical = handle ? AsPhysicalEntity(GetEntity(handle)) : nullptr;
    if (!physical || !(physical->IsUndying() || physical->GetHealth() > 0.0f)) return nullptr;
    return physical;
}

bool IsFriendlyFireOn()
{
    return GetGameSwitches().bFriendlyFire;
}

// The physical entities an attack of the actor may reach: the actor and pass-through
// entities left out, the team filters unless friendly fire is on. Null when the pool is
// empty.
CStaticQuery* CreateLightningQuery(CActor* actor)
{
    CStaticQuery* query = CreateQueryOfClassName("physent");
    if (!query) return nullptr;
    query->CombineEntity(kQueryRemove, actor->GetHandle());
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    if (!IsFriendlyFireOn()) CCombatSystem::AddAttackTargetFilters(*query, actor);
    return query;
}

// The unit facing of the actor's model.
SVec3 Facing(CActor* actor)
{
    return UnitOr(GetModelForward(actor), AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z}));
}

// The hand's position; false when the bone has none (the model out of view), `out` then
// holding the fallback.
bool HandPosition(CActor* actor, const char* bone, const SVec3& fallback, SVec3& out)
{
    out = fallback;
    return actor->GetBonePosition(int32_t(GetBoneIndex(bone, nullptr)), out, false, false);
}

CCEEffectFile* EffectEvent(CCombatNode* node, uint8_t tag)
{
    CCombatNodeEvent* event = node ? node->FindEventByTag(tag) : nullptr;
    return event && event->IsA(EEventKind::CCEEffectFile) ? static_cast<CCEEffectFile*>(event) : nullptr;
}

// One bolt of the channelled lightning from the start to the end.
void PlayBolt(CActor* actor, const CCEEffectFile* effect, const SVec3& from, const SVec3& to)
{
    IFxManager* fx = GetFxManager();
    if (!fx || !effect) return;
    SFxPlayParams request = combat::MakeFxRequest(effect->GetEffectId(), from, Sub(to, from), 0);
    request.m_uFirstBone = 0xFFFFFFFFu; // no owner bone
    request.m_fTimeScale = actor->GetAnimTimeScale();
    request.m_fSizeScale = 1.0f;
    fx->PlayEffect(request);
}

// The end of the bolt thrown ahead with nobody to chain: 240 units along the facing, or
// where the first wall or projectile-stopping entity cuts the way.
SVec3 ForwardBoltEnd(CActor* actor)
{
    const SVec3 start = Centre(actor);
    const SVec3 end = Add(start, Scale(Facing(actor), CCHCalvaneChainLightning::kBoltLength));
    CStaticQuery* query = CreateLightningQuery(actor);
    if (!query) return end;
    query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
    query->CombineWorldEntity(kQueryAdd);
    query->TraceSegment(start, end, {0.0f, 0.0f, 0.0f});
    const SCollisionHit* hit = query->GetFirstHit();
    const SVec3 stop = hit ? CollisionHitGetPosition(hit) : end;
    ReleaseQuery(query);
    return stop;
}

// The channelled chain's next link near the point: in a first pass only actors (ahead of
// the actor while the chain is empty), in a second any physical entity.
uint32_t FindChannelledLink(CActor* actor, const CChainLightningData& record, const SVec3& from)
{
    CStaticQuery* query = CreateLightningQuery(actor);
    if (!query) return 0;
    query->FilterSphere(from, CCHCalvaneChainLightning::kLinkReach, 0, false);
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(from, kAllAxes));
    uint32_t found = 0;
    for (int32_t pass = 0; pass < 2 && order && !found; ++pass)
        for (int32_t i = 0; i < order->GetCount() && !found; ++i)
        {
            CEntity* candidate = order->GetEntity(i);
            if (!candidate || !LiveTarget(candidate->GetHandle())) continue;
            if (record.m_chain.Contains(candidate->GetHandle())) continue;
            if (pass == 0 && (!AsActor(candidate) || (record.m_chain.GetCount() == 0 &&
                                                      !IsLightningTargetInFront(actor, candidate))))
                continue;
            found = candidate->GetHandle();
        }
    ReleaseOrder(order);
    ReleaseQuery(query);
    return found;
}
} // namespace

bool IsLightningTargetInFront(CActor* actor, CEntity* target)
{
    if (!actor || !target) return false;
    const SVec3 facing = Facing(actor);
    const SVec3 ahead = Add(Centre(actor), Scale(facing, CCHCalvaneChainLightning::kInFrontDistance));
    return Dot(Sub(Centre(target), ahead), facing) >= 0.0f;
}

// --- The channelled chain.

void CCHCalvaneChainLightning::Update(CActor* actor, const SActorControl* control)
{
    // A released power has ended the channel: the motion may play on, but no chain grows
    // again from it.
    if (!actor || !IsSamePowerHeld(actor, control)) return;
    CChainLightningData* record = g_chainLightningData.Get(actor->GetHandle());
    if (!record) return;

    // A tick every quarter second, the first once the motion is a quarter through.
    const float now = GetGameTime();
    if (!(record->m_uFlags & CChainLightningData::kStarted))
    {
        if (actor->GetAnimTime(nullptr, false) < kTickInterval) return;
    }
    else if (!(now - actor->GetNodeEntryTime() > kTickInterval))
        return;
    actor->SetNodeEntryTime(now);
    record->m_uFlags |= CChainLightningData::kStarted;

    CCombatNode* node = actor->GetCurrentNode();
    int32_t maxLinks = 2;
    bool bothHands = false;
    if (CCombatNodeEvent* data = node ? node->FindEventByTag(kDataTag) : nullptr;
        data && data->IsA(EEventKind::CCELightningData))
    {
        const CCELightningData* lightning = static_cast<const CCELightningData*>(data);
        maxLinks = lightning->GetNumTargets(GetCharacterRecordOf(actor));
        bothHands = lightning->UsesBothHands();
    }
    // The chain holds 9 links: a count tuned above that gives a full chain.
    maxLinks = maxLinks < 0                                ? 0
               : maxLinks > CChainLightningData::kMaxLinks ? CChainLightningData::kMaxLinks
                                                           : maxLinks;

    // Links whose target died or vanished go, and the head also once it is behind the actor.
    TLightningChain<CChainLightningData::kMaxLinks>& chain = record->m_chain;
    SVec3 last = Centre(actor);
    for (int32_t link = chain.First(); link != chain.kNone;)
    {
        CPhysicalEntity* target = LiveTarget(chain.TargetAt(link));
        if (!target || (link == chain.First() && !IsLightningTargetInFront(actor, target)))
        {
            link = chain.Remove(link);
            continue;
        }
        last = Centre(target);
        link = chain.Next(link);
    }

    if (chain.GetCount() < maxLinks)
    {
        const uint32_t own = actor->GetTarget();
        if (LiveTarget(own) && !chain.Contains(own))
            chain.Append(own);
        else if (const uint32_t next = FindChannelledLink(actor, *record, last))
            chain.Append(next);
    }

    const CCEEffectFile* effect = EffectEvent(node, kEffectTag);
    const SVec3 centre = Centre(actor);
    SVec3 right, left;
    HandPosition(actor, "Bip01 R Hand", centre, right);
    const bool hasLeft = bothHands && HandPosition(actor, "Bip01 L Hand", centre, left);
    SVec3 previous = centre;
    for (int32_t link = chain.First(); link != chain.kNone; link = chain.Next(link))
    {
        const bool head = link == chain.First();
        const uint32_t handle = chain.TargetAt(link);
        if (node) node->FireTaggedEvent(head ? kHeadTag : kLinkTag, GetEntity(handle), actor);
        // The event may have removed the target: its handle is resolved again.
        CPhysicalEntity* target = AsPhysicalEntity(GetEntity(handle));
        if (!target) continue;
        const SVec3 end = Centre(target);
        if (effect)
        {
            PlayBolt(actor, effect, head ? right : previous, end);
            if (head && hasLeft) PlayBolt(actor, effect, left, end);
        }
        previous = end;
    }

    if (chain.GetCount() == 0 && effect)
    {
        const SVec3 end = ForwardBoltEnd(actor);
        PlayBolt(actor, effect, right, end);
        if (hasLeft) PlayBolt(actor, effect, left, end);
    }
}

bool CCHCalvaneChainLightning::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    CCombatNode* node = actor->GetCurrentNode();
    if (!(IsSamePowerHeld(actor, control) && node && node->CanAfford(actor)))
        g_chainLightningData.Remove(actor->GetHandle());
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

void CCHCalvaneChainLightning::OnExit(CActor* actor)
{
    if (actor) g_chainLightningData.Remove(actor->GetHandle());
}

// --- The tapped chain.

uint32_t FindNextLightningTarget(CActor* actor, CBrannocChainLightningData* record, bool targetActorsOnly)
{
    if (!actor || !record || record->m_chain.IsFull()) return 0;
    const uint32_t own = actor->GetTarget();
    if (LiveTarget(own) && !record->m_chain.Contains(own))
    {
        record->m_chain.Append(own);
        return own;
    }
    CStaticQuery* query = CreateLightningQuery(actor);
    if (!query) return 0;
    query->FilterSphere(Centre(actor), CCHBrannocChainLightning::kSearchRadius, 0, false);
    // The order is ascending: against the reversed facing the best-aligned come first.
    const SVec3 facing = Facing(actor);
    CSortByDotProduct sort(actor->GetOrigin(), {-facing.x, -facing.y, 0.0f}, kGroundAxes);
    sort.m_bFlatten = true;
    CStaticOrder* order = CreateOrder(*query, sort);
    uint32_t found = 0;
    for (int32_t pass = 0; pass < 2 && order && !found; ++pass)
        for (int32_t i = 0; i < order->GetCount() && !found; ++i)
        {
            CEntity* candidate = order->GetEntity(i);
            if (!candidate || ((pass == 0 || targetActorsOnly) && !AsActor(candidate))) continue;
            if (!LiveTarget(candidate->GetHandle()) || record->m_chain.Contains(candidate->GetHandle()))
                continue;
            found = candidate->GetHandle();
        }
    ReleaseOrder(order);
    ReleaseQuery(query);
    if (found) record->m_chain.Append(found);
    return found;
}

bool CCHBrannocChainLightning::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor) return false;
    // Once the node may chain out, presses no longer strike.
    if (actor->IsTimerWithinLimit()) return CCombatNodeHandler::ChooseNextNode(actor, control);
    CBrannocChainLightningData* record = g_brannocChainLightningData.Find(actor->GetHandle());
    CCombatNode* node = actor->GetCurrentNode();
    if (record && node)
    {
        const float now = GetGameTime();
        const bool strike =
            IsSamePowerPressedNow(actor, control) && now - actor->GetNodeEntryTime() > kStrikeInterval;
        TLightningChain<CBrannocChainLightningData::kMaxLinks>& chain = record->m_chain;
        if (strike)
        {
            actor->SetNodeEntryTime(now);
            actor->StampCombatTick();
            for (int32_t link = chain.First(); link != chain.kNone;)
                link = LiveTarget(chain.TargetAt(link)) ? chain.Next(link) : chain.Remove(link);
            if (chain.GetCount() < record->m_uMaxLinks)
                FindNextLightningTarget(actor, record, record->m_uTargetActorsOnly != 0);
        }
        const CCEEffectFile* effect = EffectEvent(node, kEffectTag);
        const bool draw = effect && now >= record->m_fNextEffectTime;
        IFxManager* fx = GetFxManager();
        if (draw && fx) record->m_fNextEffectTime = now + fx->GetLoopTime(effect->GetEffectId(), true);
        for (int32_t link = chain.First(); link != chain.kNone; link = chain.Next(link))
        {
            const uint32_t handle = chain.TargetAt(link);
            if (!AsPhysicalEntity(GetEntity(handle))) continue;
            if (strike) node->FireTaggedEvent(kStrikeTag, GetEntity(handle), actor);
            CPhysicalEntity* target = AsPhysicalEntity(GetEntity(handle));
            if (!draw || !fx || !target) continue;
            const SVec3 from = Centre(actor);
            SFxPlayParams request = combat::MakeFxRequest(effect->GetEffectId(), from, Sub(Centre(target), from),
                                                       EvalEffectLevel(effect, actor));
            request.m_uFirstEntity = actor->GetHandle();
            request.m_uFirstBone = uint32_t(int32_t(int16_t(effect->GetBone())));
            request.m_firstNode.Assign(effect->GetPointName());
            request.m_uSecondEntity = handle;
            request.m_iSecondBone = int32_t(int16_t(effect->GetBone2()));
            request.m_secondNode.Assign(effect->GetPoint2Name());
            request.m_fTimeScale = actor->GetAnimTimeScale();
            request.m_fSizeScale = 1.0f;
            fx->PlayEffect(request);
        }
    }
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}

void CCHBrannocChainLightning::OnExit(CActor* actor)
{
    if (actor) g_brannocChainLightningData.Remove(actor->GetHandle());
}

// --- The tapped chain's start event.

void CCEBrannocLightningInit::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    CBrannocChainLightningData* record = g_brannocChainLightningData.Get(owner->GetHandle());
    if (!record) return;
    const int32_t targets = GetNumTargets(GetCharacterRecordOf(owner));
    record->m_uMaxLinks = uint16_t(targets + 1);
    record->m_chain.Clear();
    record->m_uTargetActorsOnly = m_uTargetActorsOnly;
    const uint32_t victim = FindNextLightningTarget(owner, record, m_uTargetActorsOnly != 0);
    CCombatNode* node = owner->GetCurrentNode();
    CCombatNodeEvent* first =
        node ? node->FindEventByTag(CCHBrannocChainLightning::kFirstVictimTag) : nullptr;
    if (first && AsPhysicalEntity(GetEntity(victim))) node->FireEvent(first, GetEntity(victim), owner);
}
