// Powerups on entities: applying with the stacking rule, removal, the tick, the lookups,
// the affect set and the stat-cache bookkeeping.
#include "powerups/EntityPowerups.h"

#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "entities/GameEntity.h"
#include "entities/Scheduler.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/Affecter.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupEffects.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "render/ShadowMgr.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// These numbers also index the affect set: 9, 10 and 11 lie in its first word and 63 is that
// word's last bit. CanAttachPowerup tests the three move attributes, CheckPowerupStacking the
// spend attribute.
constexpr int32_t kAttrMove = 9;
constexpr int32_t kAttrMoveAttack = 10;
constexpr int32_t kAttrMoveAttackMelee = 11;
constexpr int32_t kAttrSpendDamage = 63;
// With this status bit set, CanAttachPowerup refuses a definition that has a move affecter valued
// below 1.0.
constexpr uint8_t kStatusSlowImmune = 1u << 2;
constexpr uint8_t kMightLock = 1u << 0;
// An attached list longer than the pool is damaged; walks stop there.
constexpr int32_t kMaxWalk = 128;

// The entity stores a pool index and a pool address instead of a TAttachedRef. An empty head
// becomes the default handle, which GetAttachedHead reads back as an empty list.
void SetHead(CGameEntity* entity, const TAttachedRef& head)
{
    entity->GetPowerupListRef() = AttachedHandleFromRef(head);
}

bool MenuActive()
{
    return GetMenuMgr().IsAnyMenuActive();
}

// Zero and kNoneEntityHandle both stand for no entity. The result may be null, and each caller has
// its own fallback: CanAttachPowerup turns to the entity, RemovePowerupsBySourceTeam to the team
// "none".
CGameEntity* LiveGameEntity(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle ? GetGameEntity(handle) : nullptr;
}

// Calls remove(P) for every attached powerup with a valid definition that matches;
// answers whether any was removed.
template <class Match> bool RemoveWhere(CGameEntity* entity, Match match)
{
    bool removed = false;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        // Read before the removal, because RemovePowerup empties this link and releases the
        // powerup, so the walk could not go on from it afterwards.
        const TAttachedRef next = powerup->GetNextLink();
        // The order of the tests matters: match runs only on a valid definition, so the lambdas
        // passed in may dereference it without a check of their own.
        if (powerup->GetDefinition().IsValid() && match(*powerup) && RemovePowerup(entity, at))
            removed = true;
        at = next;
    }
    return removed;
}

// Whether the powerup is in the entity's list, and the one before it (none at the head).
bool FindInList(CGameEntity* entity, const TAttachedRef& attached, TAttachedRef& previous)
{
    // Use previous only when the answer is true. After a failed search it holds the last powerup
    // walked, which is nobody's neighbour.
    previous = {};
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        // A match at the head returns with previous still empty, which tells RemovePowerup to move
        // the head instead of relinking a neighbour.
        if (SameRef(at, attached)) return true;
        previous = at;
        at = at.Get()->GetNextLink();
    }
    return false;
}

bool NameMatches(const TPowerupRef& definition, const char* name)
{
    if (!definition.IsValid()) return false;
    // The name is turned into a string handle and the two handle values are compared, not the
    // characters. A null name is treated as an empty one.
    const handle_str<3> wanted(name ? name : "");
    return definition.Get()->GetName()->value() == wanted.value();
}
} // namespace

namespace
{
TAttachedRef AttachedRefIn(TAttachedPowerupPool* pool, const SPowerupHandle& handle)
{
    // The cast to the interface comes before the cast to an integer, since a base part of an
    // object may have another address than the whole. A handle with any other pool address gives
    // an empty reference, so its index is not applied to the wrong pool.
    if (!pool || handle.m_uPool != uint64_t(reinterpret_cast<uintptr_t>(
                                       static_cast<IPoolInterface<IAttachedPowerup>*>(pool))))
        return {};
    return {handle.m_uIndex, pool};
}
} // namespace

TAttachedRef AttachedRefFromHandle(const SPowerupHandle& handle)
{
    return AttachedRefIn(GetAttachedPowerupPool(), handle);
}

SPowerupHandle AttachedHandleFromRef(const TAttachedRef& ref)
{
    if (!ref.m_pPool) return {};
    return SPowerupHandle{ref.m_uHandle, uint64_t(reinterpret_cast<uintptr_t>(ref.m_pPool))};
}

TAttachedRef GetAttachedHead(const CGameEntity* entity)
{
    // A null entity gives an empty reference, so a walk that starts here ends at once. RemoveWhere
    // and FindPowerupByName rely on this instead of testing the entity.
    return entity ? AttachedRefFromHandle(entity->GetPowerupListRef()) : TAttachedRef{};
}

TAttachedRef GetAttachedHead(const CGameEntity* entity, TAttachedPowerupPool* pool)
{
    // Saves the pool lookup for callers that already hold the pool; the handle's pool address is
    // still compared with it.
    return entity ? AttachedRefIn(pool, entity->GetPowerupListRef()) : TAttachedRef{};
}

bool IsActorEntity(const CGameEntity* entity)
{
    return entity && AsActor(const_cast<CGameEntity*>(entity)) != nullptr;
}

bool IsDetachedActorRecord(const CGameEntity* entity)
{
    // An actor counts as detached when looking up its own handle yields another object or none.
    // AddPowerup and RemovePowerup then skip the effects, the triggers and the tick, but still
    // keep the list and the affect bits.
    return IsActorEntity(entity) && GetEntity(entity->GetHandle()) != entity;
}

bool StartEntityEvent(CGameEntity* entity, COnlyOneEventBase* proxy, float delay)
{
    return ScheduleEntityEvent(entity, proxy, delay);
}

void MarkPowerupStatsDirty(CGameEntity* entity)
{
    CActor* actor = entity ? AsActor(entity) : nullptr;
    if (!actor) return;
    StatCache* cache = actor->GetRawStatCache();
    // GetNeutralStatCache takes no actor, so that cache is not this actor's own and is left
    // unmarked.
    if (!cache || cache == GetNeutralStatCache()) return;
    // While a trigger walks the node list it cannot be rebuilt: the mark waits for the
    // end of the walk.
    if (cache->mightFlags & kMightLock)
        cache->mightFlags |= StatCache::kMightDirtyPending;
    else
        cache->statusFlags |= StatCache::kStatusDirty;
}

void AddAffecterBits(CGameEntity* entity, const TPowerupRef& definition)
{
    if (!entity || !definition.IsValid()) return;
    uint64_t* bits = entity->GetAffectSet();
    TAffecterRef at = definition.Get()->GetAffecters();
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        IAffecter* affecter = at.Get();
        const int32_t attribute = affecter->GetAttribute();
        // The shift picks the word and the mask the bit: attribute 63 sets bit 63 of bits[0],
        // attribute 64 sets bit 0 of bits[1]. The 64-bit cast is needed because a plain int cannot
        // be shifted that far. Attributes outside 0 to kAttrCount - 1 are skipped, which keeps the
        // write inside the array.
        if (attribute >= 0 && attribute < kAttrCount) bits[attribute >> 6] |= uint64_t(1) << (attribute & 63);
        // OnAttach is called here and not in RebuildAffectMask, so removing one powerup does not
        // attach the affecters of the remaining ones a second time.
        affecter->OnAttach(entity);
        at = *affecter->GetNext();
    }
}

// A removal cannot simply clear the removed powerup's bits, because another powerup may affect the
// same attribute. With two powerups on attribute 9, bit 9 has to survive the loss of one, so both
// words are cleared and gathered again from what is still linked.
void RebuildAffectMask(CGameEntity* entity)
{
    if (!entity) return;
    uint64_t* bits = entity->GetAffectSet();
    bits[0] = bits[1] = 0;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        const TPowerupRef definition = at.Get()->GetDefinition();
        if (!definition.IsValid()) break;
        TAffecterRef affecter = definition.Get()->GetAffecters();
        for (int32_t m = 0; m < powerup_chain::kMaxWalk && affecter.IsValid(); ++m)
        {
            const int32_t attribute = affecter.Get()->GetAttribute();
            if (attribute >= 0 && attribute < kAttrCount)
                bits[attribute >> 6] |= uint64_t(1) << (attribute & 63);
            affecter = *affecter.Get()->GetNext();
        }
        at = at.Get()->GetNextLink();
    }
}

bool CanAttachPowerup(CGameEntity* entity, const TPowerupRef& definitionRef, uint32_t source)
{
    if (!entity || !definitionRef.IsValid()) return false;
    IPowerup* definition = definitionRef.Get();
    if (!definition->CanApplyTo(entity->GetHandle())) return false;
    const bool actor = IsActorEntity(entity);
    if (!actor && !definition->AllowsNonActors()) return false;
    // A non-actor has already passed its own test above, so for a definition closed to actors the
    // answer depends on the entity's kind alone.
    if (!definition->AllowsActors()) return !actor;
    if (actor)
    {
        const StatCache* cache = AsActor(entity)->GetStatCache();
        if (cache && (cache->statusFlags & kStatusSlowImmune))
        {
            CGameEntity* context = LiveGameEntity(source);
            // Affecter values are evaluated for the source; the receiving entity takes its place
            // when the source handle finds nothing.
            if (!context) context = entity;
            TAffecterRef at = definition->GetAffecters();
            for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
            {
                IAffecter* affecter = at.Get();
                const int32_t attribute = affecter->GetAttribute();
                // One slowing affecter is enough to refuse the whole definition, whatever else it
                // carries: a move value of 0.7 is refused, while 1.0 and 1.2 pass.
                if ((attribute == kAttrMove || attribute == kAttrMoveAttack ||
                     attribute == kAttrMoveAttackMelee) &&
                    affecter->GetValue(context, 0.0f) < 1.0f)
                    return false;
                at = *affecter->GetNext();
            }
        }
    }
    return true;
}

bool CheckPowerupStacking(CGameEntity* entity, TAttachedRef& existing, const TPowerupRef& definitionRef,
                          uint32_t, float lifeOverride)
{
    if (!entity || !definitionRef.IsValid()) return false;
    IPowerup* definition = definitionRef.Get();
    // A positive override makes the application timed, zero leaves it to the definition, and a
    // negative one makes it untimed. So 5.0 is timed even for a permanent definition, and -1.0 is
    // untimed even for one that is not permanent.
    const bool timed = lifeOverride > 0.0f || (lifeOverride == 0.0f && !definition->IsPermanent());
    const bool mergeable = definition->IsNoStack() || timed || definition->IsRemoveOnNodeEnd() ||
                           definition->FindAffecter(kAttrSpendDamage).IsValid();
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        const TPowerupRef otherRef = powerup->GetDefinition();
        if (!otherRef.IsValid()) return false;
        IPowerup* other = otherRef.Get();
        // The attached side is judged by its own current life and amount, not by its definition,
        // since an earlier override may have given it another life. Both sides must be mergeable
        // for a refresh.
        const bool otherMergeable = other->IsNoStack() || powerup->GetLife() > 0.0f ||
                                    other->IsRemoveOnNodeEnd() || powerup->GetAmount() > 0;
        if (!other->IsForceStack() && otherMergeable && mergeable && other->Equals(*definition))
        {
            if (other->IsNoStackUseNew())
            {
                // The old instance is only posted for detaching, and the false answer makes
                // AddPowerup create a new one. Until the posted detach runs, both are in the list.
                entity->ScheduleDetachPowerup(AttachedHandleFromRef(at), 0.01f);
                return false;
            }
            existing = at;
            return true;
        }
        at = powerup->GetNextLink();
    }
    return false;
}

void DetachOlderExclusivePowerups(CGameEntity* entity, uint32_t source, uintptr_t node)
{
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        // Powerups from the same source and the same node stay, so one node can hold several
        // exclusive ones. Posting the detach leaves the links alone, which lets the walk read the
        // next link afterwards.
        if (powerup->IsExclusive() && powerup->GetSource() == source && powerup->GetApplyingNode() != node)
            entity->ScheduleDetachPowerup(AttachedHandleFromRef(at), 0.01f);
        at = powerup->GetNextLink();
    }
}

bool AddPowerup(CGameEntity* entity, const TPowerupRef& definitionRef, TAttachedRef* out, uint32_t& source,
                uintptr_t node, bool sharedCopy, bool exclusive, float lifeOverride)
{
    // 1. and 2.
    if (!entity || !definitionRef.IsValid() || !CanAttachPowerup(entity, definitionRef, source)) return false;
    IPowerup* definition = definitionRef.Get();
    // source is a reference, so the caller sees the correction: a handle that finds no entity
    // becomes the receiving entity's own. CanAttachPowerup has already run with the handle as it
    // was passed.
    if (source == 0 || source == kNoneEntityHandle || !GetEntity(source)) source = entity->GetHandle();
    const bool detached = IsDetachedActorRecord(entity);
    CActor* actor = AsActor(entity);
    // 3. The dead take a powerup meant for the living only in their first second.
    if (!detached && !definition->AttachToDead())
        if (CPhysicalEntity* physical = AsPhysicalEntity(entity); physical && physical->GetHealth() <= 0.0f)
        {
            // A non-actor without health is refused at once, as there is no death time to measure
            // the first second from.
            if (!actor) return false;
            const float died = actor->GetDeathTime();
            // With a death time of 20.0 the powerup is still accepted at 20.8 and refused at 21.5.
            // A death time of zero does not refuse it.
            if (died > 0.0f && died + 1.0f < GetGameTime()) return false;
        }
    // 4. A refresh or a new instance.
    TAttachedRef powerupRef;
    const bool reused = CheckPowerupStacking(entity, powerupRef, definitionRef, source, lifeOverride);
    if (!reused)
    {
        handle_str<0> className = *definition->GetClassName();
        powerupRef = GetPowerupAllocation().CreateAttachedPowerup(className);
        if (!powerupRef.IsValid()) return false;
    }
    // 5.
    IAttachedPowerup* powerup = powerupRef.Get();
    // Init also runs on a reused instance, and that is the refresh: it receives the new source and
    // life override. Linking, affect bits, skin and the activate trigger are left to new
    // instances.
    powerup->Init(definitionRef, entity, source, lifeOverride);
    // A zero node does not overwrite, so a refreshed powerup keeps the node set earlier unless
    // Init changes it.
    if (node) powerup->SetApplyingNode(node);
    powerup->SetSharedCopy(sharedCopy);
    powerup->SetNextShareTime(0.0f);
    if (out) *out = powerupRef;
    // 7. A new powerup is linked, sets its bits and shows itself.
    if (!reused)
    {
        if (exclusive && actor && entity->GetTeam() == kFlagTeamHero)
            DetachOlderExclusivePowerups(entity, source, node);
        powerup->SetExclusive(exclusive);
        // The old head must be read into the link before SetHead replaces it; in the other order
        // the powerup would point to itself and the rest of the list would be lost.
        powerup->SetNextLink(GetAttachedHead(entity));
        SetHead(entity, powerupRef);
        if (!powerupRef.IsValid()) return false;
        AddAffecterBits(entity, definitionRef);
        if (!detached)
        {
            const char* skin = definition->IsSkinSwapInDefault() ? "default" : definition->GetSkin();
            const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
            const bool humanoid = !record || !(record->m_uFlagsB & kFlagB_NonHumanoid);
            if (actor && skin[0] && humanoid)
            {
                // A swap keeps the skin it replaces, to put it back when the powerup goes.
                if (!definition->IsSkinSwap())
                    actor->AddModelSkin(powerup->MakeSkinKey(skin));
                else if (strcasecmp(definition->GetSkin(), powerup->GetSavedSkin().c_str()) != 0)
                {
                    // The current skin name has to be saved before SetSkin changes it, or
                    // RemovePowerup would have only the swapped skin to return to.
                    powerup->SetSavedSkin(actor->GetSkinName());
                    actor->SetSkin(skin, int32_t(powerup->GetAssetPoolId()));
                }
            }
            if (actor && definition->IsNoShadow())
                GetShadowMgr().ClearDecalFlags(actor->GetDecal(), CShadowMgr::kFollowGroundNormal);
            powerup->PlayEffectsFor(kEffectActivation, 0, 0, 0);
            CycleNewPowerupFx(entity, powerupRef);
            if (!MenuActive()) ScheduleCyclingFx(entity);
            // Fired after the linking and the affect bits, so that a handler which looks at the
            // entity finds the new powerup in place.
            definition->OnTrigger(powerupRef, kPowerupActivate, powerup->GetTarget(), nullptr, nullptr,
                                  nullptr);
        }
    }
    // 6. The tick runs while the list is not empty; one that comes while a menu is
    // active only re-arms.
    if (!detached && GetAttachedHead(entity).IsValid())
        StartEntityEvent(entity, entity->GetPowerupTickEvent(), 0.1f);
    // 8.
    MarkPowerupStatsDirty(entity);
    return true;
}

bool RemovePowerup(CGameEntity* entity, const TAttachedRef& attachedIn)
{
    // Copied: the caller's reference may live in the powerup that is released here.
    const TAttachedRef attached = attachedIn;
    if (!entity || !attached.IsValid()) return false;
    // Look the powerup up first: one that is not in this list changes nothing.
    TAttachedRef previous;
    if (!FindInList(entity, attached, previous)) return false;
    IAttachedPowerup* powerup = attached.Get();
    const TPowerupRef definitionRef = powerup->GetDefinition();
    const bool detached = IsDetachedActorRecord(entity);
    // 2. The deactivate trigger may itself remove the powerup.
    if (!detached && !(entity->GetState3() & CGameEntity::kS3Charged) && definitionRef.IsValid())
    {
        definitionRef.Get()->OnTrigger(attached, kPowerupDeactivate, powerup->GetTarget(), nullptr, nullptr,
                                       nullptr);
        // An empty list or a dead reference means the trigger has already taken the powerup away.
        // The answer is still true because it is gone, and touching it further would use a
        // released object.
        if (!GetAttachedHead(entity).IsValid() || !attached.IsValid())
        {
            MarkPowerupStatsDirty(entity);
            return true;
        }
    }
    // 4. The actor's look comes back and the affecters let go.
    if (!detached && IsActorEntity(entity) && definitionRef.IsValid())
    {
        IPowerup* definition = definitionRef.Get();
        if (definition->RemoveSkinOnExit())
        {
            // The swapped skin gives way to the one it replaced.
            const char* skin = definition->IsSkinSwapInDefault() ? "default" : definition->GetSkin();
            const handle_str<3> savedName = powerup->GetSavedSkin();
            // Returning to the powerup's own skin would change nothing, so that case falls back to
            // the default. If the powerup's skin is "stone", a saved "Stone" gives "default" and a
            // saved "blue" gives "blue"; case is ignored.
            const char* saved = strcasecmp(savedName.c_str(), skin) == 0 ? "default" : savedName.c_str();
            if (definition->IsSkinSwap() && skin[0])
            {
                if (saved[0]) AsActor(entity)->SetSkin(saved, int32_t(CActor::kOwnPool));
            }
            else if (definition->GetSkin()[0] && skin[0])
                AsActor(entity)->RemoveModelSkin(powerup->MakeSkinKey(skin));
        }
        // A definition that defers its render effect, as CPUInvulnerable does, is passed over
        // here.
        if (definition->GetRenderFx() && !definition->DefersRenderFx())
            entity->UpdateModel(0, definition->GetRenderFx());
        if (definition->IsNoShadow())
            GetShadowMgr().SetDecalFlags(AsActor(entity)->GetDecal(), CShadowMgr::kFollowGroundNormal);
        powerup->PlayEffectsFor(kEffectDeactivation, 0, 0, 0);
        TAffecterRef at = definition->GetAffecters();
        for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
        {
            at.Get()->OnDetach(entity);
            at = *at.Get()->GetNext();
        }
    }
    // 5. Unlink; the trigger may have changed the list, so the neighbour is found again.
    if (!FindInList(entity, attached, previous))
    {
        MarkPowerupStatsDirty(entity);
        return false;
    }
    // In the list C, B, A, removing B links C to A, while removing C has no previous powerup and
    // makes B the head.
    if (previous.IsValid())
        previous.Get()->SetNextLink(powerup->GetNextLink());
    else
        SetHead(entity, powerup->GetNextLink());
    powerup->SetNextLink({});
    // 6.
    TAttachedRef release = attached;
    GetPowerupAllocation().ReleaseAttachedPowerup(release);
    RebuildAffectMask(entity);
    MarkPowerupStatsDirty(entity);
    return true;
}

// The tick keeps itself going by scheduling the next one at its end. Once the list is empty it
// stops, and the next AddPowerup on a live entity starts it again.
void TickAttachedPowerups(CGameEntity* entity)
{
    if (!entity || !GetAttachedHead(entity).IsValid()) return;
    if (!MenuActive())
    {
        TAttachedRef at = GetAttachedHead(entity);
        for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
        {
            IAttachedPowerup* powerup = at.Get();
            // Update may remove this powerup, after which its own link is no longer usable.
            const TAttachedRef next = powerup->GetNextLink();
            if (!powerup->GetDefinition().IsValid())
            {
                // A definition released under it (a zone teardown): unlinked and released
                // without triggers.
                RemovePowerup(entity, at);
            }
            else
                powerup->Update(at);
            // If Update emptied the list, the saved next link refers to a powerup no longer
            // attached, so the walk ends and no new tick is scheduled.
            if (!GetAttachedHead(entity).IsValid()) return;
            at = next;
        }
    }
    if (GetAttachedHead(entity).IsValid()) StartEntityEvent(entity, entity->GetPowerupTickEvent(), 0.1f);
}

void AttachPendingBoltOns(CGameEntity* entity, const TAttachedRef& attached)
{
    if (!entity || !attached.IsValid() || !IsActorEntity(entity)) return;
    const TPowerupRef definition = attached.Get()->GetDefinition();
    if (!definition.IsValid()) return;
    TBoltOnRef at = definition.Get()->GetBoltOns();
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        const CPowerupBoltOn* boltOn = static_cast<const CPowerupBoltOn*>(at.Get());
        // HasBoltOnFrom prevents duplicates, so this can be called repeatedly and fills in just
        // the bolt-ons still to be hung.
        if (boltOn->GetModel()[0] && boltOn->GetBolt()[0] && !attached.Get()->HasBoltOnFrom(at))
        {
            // A model that cannot be made or hung yet is tried again on the next tick.
            TAttachedBoltOnRef made = GetPowerupAllocation().NewAttachedBoltOn(at);
            if (made.IsValid())
            {
                CBoltOn& record = made.Get()->GetRecord();
                // The model must be attached before it can be hung on the bone, and the && keeps
                // that order. If either step fails the record is freed, so repeated attempts do
                // not use up records.
                if (record.Attach(boltOn->GetModel(), attached.Get()->GetAssetPoolId()) &&
                    record.AttachToBone(entity->GetModel(), boltOn->GetBoltIndex(), nullptr))
                    attached.Get()->AddBoltOn(made);
                else
                    GetPowerupAllocation().FreeAttachedBoltOn(made);
            }
        }
        at = *at.Get()->GetNext();
    }
}

bool RemovePowerupsBulk(CGameEntity* entity, bool all, bool keepAttachToDead)
{
    if (!entity) return false;
    bool removed = false;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        const TAttachedRef next = powerup->GetNextLink();
        const TPowerupRef definition = powerup->GetDefinition();
        bool remove = all;
        // Without all, only powerups with life left are taken: one with life 3.0 goes, one with
        // life 0 stays. keepAttachToDead spares those whose definition allows the dead, and a
        // powerup with a stale definition stays too.
        if (!all && definition.IsValid())
            remove = powerup->GetLife() > 0.0f && !(keepAttachToDead && definition.Get()->AttachToDead());
        // With all, a powerup whose definition went stale is unlinked and released too.
        if (remove && RemovePowerup(entity, at)) removed = true;
        at = next;
    }
    return removed;
}

bool RemovePowerupsByClass(CGameEntity* entity, handle_str<0> className)
{
    return RemoveWhere(entity, [&](IAttachedPowerup& p)
                       { return p.GetDefinition().Get()->GetClassName()->value() == className.value(); });
}

bool RemovePowerupsByDef(CGameEntity* entity, const TPowerupRef& definition, bool deferred)
{
    if (!entity) return false;
    if (!deferred)
        return RemoveWhere(entity, [&](IAttachedPowerup& p)
                           { return SameRef(p.GetDefinition(), definition) && definition.IsValid(); });
    bool posted = false;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        // In the deferred form nothing is unlinked yet. True means at least one detach was
        // accepted for posting, not that a powerup is already gone.
        if (powerup->GetDefinition().IsValid() && SameRef(powerup->GetDefinition(), definition) &&
            entity->ScheduleDetachPowerup(AttachedHandleFromRef(at), 0.01f))
            posted = true;
        at = powerup->GetNextLink();
    }
    return posted;
}

bool RemovePowerupsByName(CGameEntity* entity, const char* name)
{
    return RemoveWhere(entity, [&](IAttachedPowerup& p) { return NameMatches(p.GetDefinition(), name); });
}

bool RemovePowerupsBySourceTeam(CGameEntity* entity, int32_t team)
{
    if (team < kFlagTeamNone || team > kFlagTeamAltEnemy) return false;
    return RemoveWhere(entity,
                       [&](IAttachedPowerup& p)
                       {
                           CGameEntity* source = LiveGameEntity(p.GetSource());
                           // A powerup whose source can no longer be found counts as belonging to
                           // no team, so a call with kFlagTeamNone removes these as well.
                           if (!source) return team == kFlagTeamNone;
                           return source->GetTeam() == team;
                       });
}

bool FindPowerupByName(CGameEntity* entity, const char* name, TAttachedRef* out)
{
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        const TPowerupRef definition = at.Get()->GetDefinition();
        // A stale definition ends the search with false, even if a match lies further on. out is
        // written only when the answer is true.
        if (!definition.IsValid()) return false;
        if (NameMatches(definition, name))
        {
            if (out) *out = at;
            return true;
        }
        at = at.Get()->GetNextLink();
    }
    return false;
}

CGameEntity* GetPowerupSourceEntity(CGameEntity* entity, const TAttachedRef& attached)
{
    IAttachedPowerup* powerup = attached.Get();
    return powerup ? GetPowerupSourceEntity(entity, *powerup) : nullptr;
}

CGameEntity* GetPowerupSourceEntity(CGameEntity* entity, IAttachedPowerup& powerup)
{
    if (!powerup.IsSourceValid()) return nullptr;
    // A source marked valid may still have no live entity. The target is then tried, and last the
    // entity passed in, so callers with a non-null entity get null only when the source is not
    // valid.
    if (CGameEntity* source = LiveGameEntity(powerup.GetSource())) return source;
    if (CGameEntity* target = LiveGameEntity(powerup.GetTarget())) return target;
    return entity;
}

// Null is an ordinary answer here: the chosen entity may be missing or may not be an actor.
// Because of the fallbacks, the record can be that of the target or of the entity itself.
const SCharacterRecord* GetPowerupSourceStats(CGameEntity* entity, const TAttachedRef& attached)
{
    CGameEntity* source = GetPowerupSourceEntity(entity, attached);
    CActor* actor = source ? AsActor(source) : nullptr;
    return actor ? GetCharacterRecordOf(actor) : nullptr;
}
