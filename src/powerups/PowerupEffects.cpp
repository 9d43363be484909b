// Running effects of attached powerups: playing a record, the slot operations of the
// attached powerup, cycling between the powerups that share a slot, hiding, and the
// replay of a running effect after its loop time.
#include "powerups/PowerupEffects.h"

#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Clock.h"
#include "entities/GameEntity.h"
#include "entities/Scheduler.h"
#include "game/session/Game.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"

namespace
{
// Upper bound on steps for the chain walks in this code. A chain that loops back on itself ends
// the walk after this many links instead of hanging the game; links beyond the bound are not
// visited.
constexpr int32_t kMaxWalk = powerup_chain::kMaxWalk;

// Both 0 and kNoneEntityHandle stand for no entity, and neither is looked up.
CGameEntity* LiveTarget(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle ? GetGameEntity(handle) : nullptr;
}

// The records of a definition, in chain order.
template <class F> void ForEachRecord(const TPowerupRef& definition, F&& visit)
{
    // An invalid definition simply has no records, so callers need no test of their own.
    if (!definition.IsValid()) return;
    TFxCoreRef at = definition.Get()->GetEffects();
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        // The link is copied before the visit, so the walk does not depend on what the visitor
        // does to the record. A return inside a visitor skips only that record; it cannot end the
        // walk.
        const TFxCoreRef next = *at.Get()->GetNext();
        visit(at);
        at = next;
    }
}

} // namespace

// A handle carries the address of its pool as a number. One from another pool, or an empty one,
// gives an empty reference. Whether the slot is still in use is not tested here; callers ask
// IsValid.
TPrimaryFxRef PrimaryFxRefFromHandle(const SPowerupHandle& handle)
{
    TPrimaryFxPool* pool = GetPrimaryFxPool();
    // The cast to the interface comes before the conversion to a number, because a base class may
    // sit at another address than the full object. The number must be formed the same way as in
    // PrimaryFxHandleFromRef or no handle would match.
    if (!pool || handle.m_uPool != uint64_t(reinterpret_cast<uintptr_t>(
                                       static_cast<IPoolInterface<IAttachedPrimaryFx>*>(pool))))
        return {};
    return {handle.m_uIndex, pool};
}

// Inverse of PrimaryFxRefFromHandle. A reference without a pool becomes the default handle.
SPowerupHandle PrimaryFxHandleFromRef(const TPrimaryFxRef& ref)
{
    if (!ref.m_pPool) return {};
    return SPowerupHandle{ref.m_uHandle, uint64_t(reinterpret_cast<uintptr_t>(ref.m_pPool))};
}

bool FxBelongsToSlot(int32_t slot, const TPowerupRef& definition, const TFxCoreRef& record)
{
    if (!definition.IsValid() || !record.IsValid()) return false;
    const int32_t bolt = record.Get()->GetBolt();
    // A record's own bolt decides alone: bolt 5 belongs to slot 5 and nothing else, whatever
    // "center_bolt" says.
    if (bolt != kFxSlotNone) return bolt == slot;
    // Slot -1 is only for the records without a bolt of a definition without
    // "center_bolt"; with it they show on 29 alone.
    const bool center = definition.Get()->IsCenterBolt();
    return center ? slot == kFxSlotCenter : slot == kFxSlotNone;
}

// Gives the one slot for which FxBelongsToSlot accepts the record, so the two rules have to change
// together. With bolt 5 it is 5; without a bolt it is 29 under "center_bolt" and -1 otherwise. An
// invalid record also gives -1.
int32_t FxSlotOf(const TPowerupRef& definition, const TFxCoreRef& record)
{
    if (!record.IsValid()) return kFxSlotNone;
    const int32_t bolt = record.Get()->GetBolt();
    if (bolt != kFxSlotNone) return bolt;
    return definition.IsValid() && definition.Get()->IsCenterBolt() ? kFxSlotCenter : kFxSlotNone;
}

// Plays one record on the carrier. A primary record returns the instance number needed to stop it
// later; other records return the result of the play call. 0 means that nothing was started or the
// record was refused.
uint32_t CAttachedPowerup::PlayEffect(IFxCoreData& effect, uint32_t a, uint32_t)
{
    CGameEntity* target = LiveTarget(m_uTarget);
    if (!target || !IsSourceValid() || !m_definition.IsValid()) return 0;
    // Despite its name, the bit being set means hidden: SetPowerupFxHidden sets it when hiding.
    // Here it silences actors only.
    if (AsActor(target) && (target->GetState3() & CGameEntity::kS3PowerupFxDisplay)) return 0;
    const CFxCoreData& record = static_cast<const CFxCoreData&>(effect);
    // A record can be limited by how the powerup is shared, so the filter is told whether this one
    // shares to others and whether it is the original, not a copy.
    if (!record.PassesShareFilter(SharesToOthers(), !IsSharedCopy())) return 0;
    IPowerup* definition = m_definition.Get();
    // The size and level follow the source's character and its current charge.
    const CActor* source = GetActor(m_uSource);
    // The source may be an entity that is not an actor. Then the record is null and the charge 0,
    // and size and level are worked out from those.
    const SCharacterRecord* sourceRecord = source ? source->GetStatRecord() : nullptr;
    const float charge = source ? source->GetChargeProgress() : 0.0f;
    // A chargeable definition keeps size 1; the charge still reaches its effects through the level
    // below.
    const float size = definition->IsFxChargeable() ? 1.0f : definition->GetFxSizeScale(sourceRecord, charge);
    const uint32_t level = record.GetFxLevel(sourceRecord, charge);
    const int32_t bolt = record.GetBolt();
    const uint32_t carrier = target->GetHandle();
    uint32_t instance = 0;
    uint32_t played = 0;
    // A primary record runs until stopped: it is a primitive that Stop frees.
    const bool running = record.GetUse() == kEffectPrimary;
    // An id or a name is enough to play. A record with neither goes straight on to its sound.
    if (record.GetEffectId() || record.GetEffectName()[0])
    {
        // Centred effects play at the carrier's origin. For bolt -1 under "center_bolt", this is
        // true, attach is false and the actor below is null, so even an actor takes the plain
        // entity call. With bolt 5 an actor plays on its bolt, and another entity passes its
        // handle to attach to.
        const bool centred = definition->IsCenterBolt() && bolt == kFxSlotNone;
        const bool attach = bolt >= 0 && !centred;
        const char* point = record.GetBoltPoint()[0] ? record.GetBoltPoint() : nullptr;
        CActor* actor = centred ? nullptr : AsActor(target);
        if (actor)
        {
            // The far end: the named second entity, or the actor itself at its second bolt.
            const char* far = record.GetBolt2Entity();
            const int32_t bolt2 = record.GetBolt2();
            // A named entity wins over the second bolt. Without a name, bolt2 7 gives the carrier
            // itself, and bolt2 -1 gives 0, no far end.
            const uint32_t second = far[0] ? ResolveEffectEntity(target, far) : bolt2 != -1 ? carrier : 0u;
            played = actor->PlayBoltedEffect(record.GetEffectId(), a, record.GetEffectName(), bolt, point, second,
                                             bolt2, record.GetBolt2Point()[0] ? record.GetBolt2Point() : nullptr,
                                             level, running ? &instance : nullptr, size);
        }
        else
            played = target->PlayEffect(record.GetEffectId(), a, record.GetEffectName(), &target->GetOrigin(),
                                        nullptr, level, running ? &instance : nullptr,
                                        attach ? &carrier : nullptr, bolt, point, 0.0f, size);
    }
    // Independent of the visual part: a record with only a sound is heard too.
    if (record.GetSound()[0])
        if (ISoundSystem* sound = GetSoundSystem())
            sound->Play3D(sound->GetSoundId(record.GetSound(), -1, 0), target->GetOrigin(), 1.0f, 0.0f,
                          1300.0f, 150.0f);
    return running ? instance : played;
}

// Starts this powerup's primary records for one slot and keeps a node for each in m_effects. self
// must refer to this same object, because each node is initialised with it.
void CAttachedPowerup::StartSlotEffects(const TAttachedRef& self, int32_t slot)
{
    CGameEntity* target = LiveTarget(m_uTarget);
    if (!target || !m_primaryData.IsValid() || !m_definition.IsValid()) return;
    bool started = false;
    ForEachRecord(m_definition, [&](const TFxCoreRef& record) {
        IFxCoreData* r = record.Get();
        // Only records with an effect id get a node, although PlayEffect would accept a name
        // alone.
        if (!FxBelongsToSlot(slot, m_definition, record) || !r->GetEffectId() || r->GetUse() != kEffectPrimary ||
            !r->PassesShareFilter(SharesToOthers(), !IsSharedCopy()))
            return;
        // When the pool has no node left, this record is skipped and the remaining ones are still
        // tried.
        const TPrimaryFxRef fx = GetPowerupAllocation().NewPrimaryFx();
        if (!fx.IsValid()) return;
        fx.Get()->Init(self, record);
        fx.Get()->Start(target, fx);
        // The first node becomes the head of the list; later ones are inserted behind it.
        if (!m_effects.IsValid())
            m_effects = fx;
        else
            m_effects.Get()->InsertAfter(fx);
        started = true;
    });
    // Stamped only if something really started. CyclePowerupFxSlot compares these times to find
    // whose turn it is.
    if (started) m_primaryData.Get()->SetValue(slot, GetGameTime());
}

// Ends and frees the nodes of one slot, or of every slot when "all" is set; the slot number is
// then ignored.
void CAttachedPowerup::StopSlotEffects(int32_t slot, bool all)
{
    if (!m_definition.IsValid()) return;
    TPrimaryFxRef at = m_effects;
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPrimaryFx* fx = at.Get();
        const TFxCoreRef record = fx->GetFxCoreData();
        if (!record.IsValid()) break;
        // Copied now because the node may be freed below, and its link must not be read after
        // that.
        TPrimaryFxRef next = *fx->GetNext();
        if (all || FxBelongsToSlot(slot, m_definition, record))
        {
            // The order counts: stop while the node is intact, unlink it from the list, then free
            // it. Remove gets the head as well, since the node taken out can be the head.
            fx->Stop();
            fx->Remove(m_effects, at);
            GetPowerupAllocation().FreePrimaryFx(at);
        }
        at = next;
    }
}

bool CAttachedPowerup::HasSlotEffects(int32_t slot) const
{
    TPrimaryFxRef at = m_effects;
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        const TFxCoreRef record = at.Get()->GetFxCoreData();
        if (!record.IsValid()) return false;
        if (FxBelongsToSlot(slot, m_definition, record)) return true;
        at = *at.Get()->GetNext();
    }
    return false;
}

// Gives the nodes back without calling Stop on them; StopSlotEffects is the one that ends running
// effects.
void CAttachedPowerup::ReleaseSlotEffects()
{
    TPrimaryFxRef at = m_effects;
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        TPrimaryFxRef next = *at.Get()->GetNext();
        // The link is cleared so that the node does not return to the pool still pointing into
        // this list.
        at.Get()->SetNext({});
        GetPowerupAllocation().FreePrimaryFx(at);
        at = next;
    }
    m_effects = {};
}

// Without primary data the answer is 0, which the cycle reads as a very early start.
float CAttachedPowerup::GetSlotStartTime(int32_t slot) const
{
    return m_primaryData.IsValid() ? m_primaryData.Get()->GetValue(slot) : 0.0f;
}

// Gives a slot to the powerup that started there longest ago. If A started at 10 and B, now
// showing, at 14, B stops and A starts with a new stamp, say 18; on the next pass B is the oldest.
// Returns whether a cycling effect holds the slot.
bool CyclePowerupFxSlot(CGameEntity* entity, int32_t slot)
{
    if (!entity || (entity->GetState3() & CGameEntity::kS3PowerupFxDisplay)) return false;
    TAttachedRef current, best;
    // Negative means no candidate yet, so the first one is accepted whatever its time.
    float bestTime = -1.0f;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        const TPowerupRef definition = powerup->GetDefinition();
        if (!definition.IsValid()) break;
        const TAttachedRef self = at;
        ForEachRecord(definition, [&](const TFxCoreRef& record) {
            IFxCoreData* r = record.Get();
            if (r->GetUse() != kEffectPrimary || !FxBelongsToSlot(slot, definition, record) ||
                !r->PassesShareFilter(powerup->SharesToOthers(), !powerup->IsSharedCopy()))
                return;
            // Such records run beside the cycle: they are started if absent and do not compete. A
            // slot with only these returns false, so on its own it does not keep the cycle event
            // going.
            if (r->IsNeverCycle())
            {
                if (!powerup->HasSlotEffects(slot)) powerup->StartSlotEffects(self, slot);
                return;
            }
            if (powerup->HasSlotEffects(slot)) current = self;
            const float t = powerup->GetSlotStartTime(slot);
            // With equal times the powerup nearer the head of the list keeps its place.
            if (bestTime < 0.0f || t < bestTime)
            {
                best = self;
                bestTime = t;
            }
        });
        at = powerup->GetNextLink();
    }
    // A powerup alone in its slot is both best and current, so its effect runs on without a
    // restart.
    if (SameRef(best, current) && best.IsValid() == current.IsValid()) return current.IsValid();
    if (!best.IsValid()) return current.IsValid();
    // The old effect stops before the new one starts, so two cycling powerups do not overlap in
    // the slot.
    if (current.IsValid()) current.Get()->StopSlotEffects(slot, false);
    best.Get()->StartSlotEffects(best, slot);
    return true;
}

void ScheduleCyclingFx(CGameEntity* entity)
{
    if (entity) ScheduleEntityEvent(entity, entity->GetPowerupCycleEvent(), kPowerupFxCycleTime);
}

void CyclePowerupFx(CGameEntity* entity)
{
    if (!entity) return;
    bool shown = false;
    // The call stands to the left of "||" on purpose. The other way round, the first slot that
    // shows something would short-circuit the rest, and they would no longer cycle.
    for (int32_t slot = kFxSlotNone; slot <= kFxSlotCenter; ++slot) shown = CyclePowerupFxSlot(entity, slot) || shown;
    // With nothing to show the event is not renewed and cycling ends. While hidden every slot
    // reports false, yet the event is renewed so that cycling can resume afterwards.
    if (!shown && !(entity->GetState3() & CGameEntity::kS3PowerupFxDisplay)) return;
    ScheduleCyclingFx(entity);
}

// Cycles just the slots that the new powerup's primary records use, so it can appear at once
// instead of waiting for the next event. It does not schedule that event.
void CycleNewPowerupFx(CGameEntity* entity, const TAttachedRef& attached)
{
    if (!entity || !attached.IsValid()) return;
    const TPowerupRef definition = attached.Get()->GetDefinition();
    ForEachRecord(definition, [&](const TFxCoreRef& record) {
        if (record.Get()->GetUse() == kEffectPrimary) CyclePowerupFxSlot(entity, FxSlotOf(definition, record));
    });
}

void SetPowerupFxHidden(CGameEntity* entity, bool hide)
{
    if (!entity) return;
    const bool hidden = entity->GetState3() & CGameEntity::kS3PowerupFxDisplay;
    // Showing again starts nothing directly; the effects return when the scheduled cycle event
    // runs.
    if (!hide && hidden) ScheduleCyclingFx(entity);
    if (hide && !hidden)
    {
        TAttachedRef at = GetAttachedHead(entity);
        for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
        {
            // With "all" set the slot argument has no effect, and effects outside the cycle are
            // stopped as well.
            at.Get()->StopSlotEffects(kFxSlotNone, true);
            at = at.Get()->GetNextLink();
        }
    }
    entity->SetState3Bit(CGameEntity::kS3PowerupFxDisplay, hide);
}

// A replay needs a live node, a record with an effect id and a powerup that is still there; an
// effect known only by name does not qualify.
bool IsPrimaryFxReplayable(const SPowerupHandle& handle)
{
    const TPrimaryFxRef fx = PrimaryFxRefFromHandle(handle);
    if (!fx.IsValid()) return false;
    const TFxCoreRef record = fx.Get()->GetFxCoreData();
    return record.IsValid() && record.Get()->GetEffectId() && fx.Get()->GetAttached().IsValid();
}

float GetPrimaryFxLoopTime(const SPowerupHandle& handle)
{
    const TPrimaryFxRef fx = PrimaryFxRefFromHandle(handle);
    if (!fx.IsValid() || !fx.Get()->GetFxCoreData().IsValid()) return 0.0f;
    return GetFxManager()->GetLoopTime(fx.Get()->GetFxCoreData().Get()->GetEffectId(), true);
}

// Replays a running effect on request. The handle may have been kept for a while, so everything it
// leads to is checked again: the node, its powerup, the entity's list and the expiry time.
void StartAttachedEffect(CGameEntity* entity, const SPowerupHandle& handle)
{
    const TPrimaryFxRef fx = PrimaryFxRefFromHandle(handle);
    if (!entity || !fx.IsValid()) return;
    const TAttachedRef attached = fx.Get()->GetAttached();
    if (!attached.IsValid()) return;
    bool listed = false;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid() && !listed; ++n)
    {
        // A valid powerup is not enough; it must still hang on this entity, or the effect would
        // play on the wrong carrier.
        listed = SameRef(at, attached);
        at = at.Get()->GetNextLink();
    }
    if (!listed) return;
    const float expiry = attached.Get()->GetExpiryTime();
    // An expiry of 0 or less means no time limit. The end itself counts as expired: with expiry 12
    // at time 12 nothing plays.
    if (expiry > 0.0f && expiry <= GetGameTime()) return;
    // While paused only an actor whose character record is applied replays.
    const CActor* actor = AsActor(entity);
    if (GetClock().IsPaused() && !(actor && actor->IsCharacterApplied())) return;
    // An actor whose effects are off plays nothing now and asks again, forced.
    if (actor && !actor->AreEffectsAllowed())
    {
        entity->SchedulePowerupEffect(handle, true);
        return;
    }
    fx.Get()->Start(entity, fx);
}

// Turns the name in a record into an entity handle, or 0 if there is none. "victim" and "target"
// are read from the actor, ignoring case; for a carrier that is not an actor they are searched for
// like other names.
uint32_t ResolveEffectEntity(CGameEntity* carrier, const char* name)
{
    if (!name || !name[0]) return 0;
    if (CActor* actor = carrier ? AsActor(carrier) : nullptr)
    {
        if (strcasecmp(name, "victim") == 0) return actor->GetVictim();
        if (strcasecmp(name, "target") == 0) return actor->GetTarget();
    }
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return 0;
    query->CombineNamed(kQueryKeep, handle_str<3>(name), 0);
    uint32_t found = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
    {
        float best = 0.0f;
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CEntity* entity = order->GetEntity(i);
            // Keeps the entity with the highest key. The first is taken whatever its key, so
            // negative keys work despite best starting at 0. On a tie the later one wins: keys 3,
            // 5, 5 give the third.
            if (!entity || (found && order->GetKey(i) < best)) continue;
            best = order->GetKey(i);
            found = entity->GetHandle();
        }
        // The order was made from the query, so it is released first. The query is released even
        // when no order could be made.
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return found;
}
