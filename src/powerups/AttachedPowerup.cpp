// The attached powerup: its fields, initialisation with life and amount, the 0.1 s
// update with expiry, node-end removal and the aura share, its effects, and its release.
#include "powerups/AttachedPowerup.h"

#include <cmath>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/CharacterStyles.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "core/data/CacheHandles.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupScope.h"
#include "powerups/StatCache.h"

namespace
{
// Attribute ids the attached powerup reads.
constexpr int32_t kAttrSpendDamage = 63;
constexpr int32_t kAttrDamageCounter = 64;
constexpr int32_t kAttrDrainVictim = 78;
constexpr int32_t kAttrConfused = 85;
constexpr int32_t kAttrFear = 86;
// Damage types of mind effects (telekinesis 0x100 .. mental 0x800).
constexpr uint32_t kMindDamageTypes = 0xF00u;
constexpr int32_t kDefaultAssetPool = 12;

// Filters out both handles that name no entity, 0 and kNoneEntityHandle, so callers can pass
// m_uSource or m_uTarget unchecked and test only the result for null.
CActor* ActorOf(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle ? GetActor(handle) : nullptr;
}

CGameEntity* GameEntityOf(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle ? GetGameEntity(handle) : nullptr;
}

// Stricter than IsSourceValid: kNoneEntityHandle counts as a valid source there but is not live
// here, because callers go on to dereference GetEntity.
bool IsLive(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle && GetEntity(handle) != nullptr;
}

// The actor's stat cache, rebuilt first when it is dirty.
const StatCache* CleanStatCache(CActor* actor)
{
    // A null actor gives a null cache. The callers in Init read fields from the result without a
    // test, so they check the actor first.
    return actor ? actor->GetStatCache() : nullptr;
}
} // namespace

// Converting an out-of-range float to int16_t is undefined in C++, so the limits are tested before
// the cast. 40000.0 gives 32767, -3.7 gives -3 and NaN gives 0.
int16_t SaturateAmount(float value)
{
    // Only NaN differs from itself. It has to be caught first, since both range tests below are
    // false for NaN and it would reach the cast.
    if (!(value == value)) return 0;
    const float truncated = std::trunc(value);
    if (truncated >= 32767.0f) return 32767;
    if (truncated <= -32768.0f) return -32768;
    return int16_t(truncated);
}

bool IAttachedPowerup::AcceptsAttack(const SAttackInfo* attack) const
{
    // A null record is refused here, before PassesScopes. With a record and a definition, a
    // powerup that has no scoped "powerup_scope" affecter accepts every attack.
    return attack != nullptr && PassesScopes(kAttrPowerupScope, attack);
}

// Only clears the fields. Bolt-ons, slot effects and primary data are handed back by
// ReleaseAttachedPowerup, so resetting an attachment that still holds them loses the references to
// them.
void CAttachedPowerup::Reset()
{
    m_next = {};
    m_fLife = 0.0f;
    m_fStartTime = 0.0f;
    m_sCount = 0;
    // Not 0: IsSourceValid rejects 0, and Update would then remove the powerup as one whose source
    // has left the world.
    m_uSource = kNoneEntityHandle;
    m_uTarget = kNoneEntityHandle;
    m_definition = {};
    m_boltOns = {};
    m_fLevel = 0.0f;
    m_uApplyingNode = 0;
    m_fNextShareTime = 0.0f;
    m_savedSkin = {};
    m_sAmount = 0;
    m_effects = {};
    m_primaryData = {};
    m_uFlags = 0;
}

bool CAttachedPowerup::IsSourceValid() const
{
    if (m_uSource == kNoneEntityHandle) return true;
    return m_uSource != 0 && GetEntity(m_uSource) != nullptr;
}

bool CAttachedPowerup::SharesToOthers() const
{
    return m_definition.IsValid() && m_definition.Get()->GetShareRadius() > 0.0f;
}

TAffecterRef CAttachedPowerup::FindAffecter(int32_t attribute) const
{
    return m_definition.IsValid() ? m_definition.Get()->FindAffecter(attribute) : TAffecterRef{};
}

// Affecters without a scope have no say, so a definition with no matching scoped affecter passes.
// One refusal is enough to fail. The share arguments tell AppliesTo whether this is an aura at all
// and whether this attachment is the original or a copy. kMaxWalk bounds the walk even if the
// chain loops.
bool CAttachedPowerup::PassesScopes(int32_t attribute, const SAttackInfo* attack) const
{
    if (!m_definition.IsValid()) return false;
    TAffecterRef at = m_definition.Get()->GetAffecters();
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        IAffecter* affecter = at.Get();
        if ((attribute == 0 || affecter->GetAttribute() == attribute) && affecter->GetScope().IsValid() &&
            !affecter->AppliesTo(attack, SharesToOthers(), !IsSharedCopy()))
            return false;
        at = *affecter->GetNext();
    }
    return true;
}

const char* CAttachedPowerup::MakeSkinKey(const char* text) const
{
    return FormatPoolKeyStatic(GetAssetPoolId(), text ? text : "");
}

// The answer can change during the attachment's life: once the source is no longer live the
// target's pool is used, and after that the default. Keys from MakeSkinKey change with it.
uint32_t CAttachedPowerup::GetAssetPoolId() const
{
    if (IsLive(m_uSource)) return GetEntity(m_uSource)->GetPoolId();
    if (IsLive(m_uTarget)) return GetEntity(m_uTarget)->GetPoolId();
    return kDefaultAssetPool;
}

// With 5 s of life, SetLife(-1) stores 0, so the expiry time becomes the start time. The opposite
// change, from negative to timed, is allowed. Init writes m_fLife directly and so does not pass
// through this rule.
void CAttachedPowerup::SetLife(float seconds)
{
    // A timed powerup cannot become permanent.
    m_fLife = m_fLife >= 0.0f && seconds < 0.0f ? 0.0f : seconds;
}

void CAttachedPowerup::SetAmount(float value)
{
    m_sAmount = SaturateAmount(value);
}

// Target, definition, count and source are stored even when the definition is invalid; the rest
// needs a valid one. m_fLevel is read for the amount, so SetLevel has to come before this call.
// m_sAmount and m_primaryData are not cleared, which lets a second Init on the same attachment
// keep them.
void CAttachedPowerup::Init(const TPowerupRef& definitionRef, CGameEntity* target, uint32_t source,
                            float lifeOverride)
{
    m_uTarget = target ? target->GetHandle() : kNoneEntityHandle;
    m_definition = definitionRef;
    IPowerup* definition = definitionRef.Get();
    // The count is narrowed to a signed byte, so 255 becomes -1. ConsumeCount spends nothing from
    // a count of zero or below.
    m_sCount = definition ? int16_t(int8_t(definition->GetCount())) : 0;
    m_uSource = source;
    if (!definitionRef.IsValid()) return;

    CActor* targetActor = target ? AsActor(target) : nullptr;
    const bool permanent = definition->IsPermanent();
    // Life: the override, else the definition's range for the source's (or target's) stats.
    if (!permanent)
    {
        // Exactly 0 means no override. A negative override is stored as it is, and GetExpiryTime
        // then reports 0, which Update reads as no expiry.
        if (lifeOverride != 0.0f)
            m_fLife = lifeOverride;
        else
        {
            CActor* contextActor = ActorOf(source);
            if (!contextActor) contextActor = targetActor;
            const SCharacterRecord* context = contextActor ? GetCharacterRecordOf(contextActor) : nullptr;
            m_fLife = definition->GetLife(context);
            const float maximum = definition->GetLifeMax(context);
            // A range of 4 to 10 s with a draw of 0.5 gives 4 + 0.5 * 6 = 7 s. A negative life, or
            // a maximum not above the life, is left without a draw.
            if (m_fLife >= 0.0f && maximum > m_fLife) m_fLife += RandomFloat(true) * (maximum - m_fLife);
        }
    }
    else
        m_fLife = lifeOverride == 0.0f ? -1.0f : lifeOverride;

    // The carriers' stats lengthen or shorten mind effects and drains.
    TAffecterRef at = definition->GetAffecters();
    // The adjustments apply once per matching affecter and build on each other, so two mind
    // affecters shorten the life twice.
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        IAffecter* affecter = at.Get();
        const int32_t attribute = affecter->GetAttribute();
        const TScopeRef scope = affecter->GetScope();
        // A powerup counts as a mind effect through its attribute or through any mind damage type
        // in an affecter's scope.
        const bool mind = attribute == kAttrConfused || attribute == kAttrFear ||
                          attribute == kAttrTeamSwitch ||
                          (scope.IsValid() && (scope.Get()->GetDamageTypes() & kMindDamageTypes));
        // Permanent powerups are left out because their life of -1 would be clamped to 0 below and
        // so become an expiry.
        if (mind && targetActor && !permanent)
        {
            const StatCache* cache = CleanStatCache(targetActor);
            // The bonus is taken off before scaling: 10 s with a bonus of 2 and a scale of 0.5
            // leaves 4 s. The result stops at 0, since a negative life would mean no expiry.
            const float life = (m_fLife - cache->mindControlBonus) * cache->mindControlScale;
            m_fLife = life > 0.0f ? life : 0.0f;
        }
        if (attribute == kAttrDrainVictim && source != 0 && !permanent)
            if (CActor* drainer = ActorOf(source))
            {
                // Drains use the stats of the source, not the carrier, and here the bonus is added
                // to the life.
                const StatCache* cache = CleanStatCache(drainer);
                const float life = (m_fLife + cache->drainTimeBonus) * cache->drainTimeScale;
                m_fLife = life > 0.0f ? life : 0.0f;
            }
        at = *affecter->GetNext();
    }

    // Amount: an absorb pool or a damage counter; a refresh never lowers it.
    TAffecterRef amount = definition->FindAffecter(kAttrSpendDamage);
    // The damage counter is only a fallback; a definition with both attributes takes its amount
    // from the first.
    if (!amount.IsValid()) amount = definition->FindAffecter(kAttrDamageCounter);
    if (amount.IsValid())
    {
        IAffecter* affecter = amount.Get();
        float second = 0.0f;
        const float value = affecter->GetValueRange(target, m_fLevel, &second);
        int32_t low = SaturateAmount(value), high = SaturateAmount(second);
        // A scaled damage counter is a fraction of the carrier's maximum health. It is multiplied
        // before truncation: 0.25 of 400 health gives 100, while truncating 0.25 first would give
        // 0.
        if (affecter->GetAttribute() == kAttrDamageCounter && affecter->GetAffectType() == AFFECT_SCALE &&
            targetActor)
        {
            low = SaturateAmount(value * targetActor->GetMaxHealth());
            high = SaturateAmount(second * targetActor->GetMaxHealth());
        }
        // The two ends may come in either order, so they are sorted for the draw. Both are already
        // saturated, so the drawn value fits m_sAmount.
        const int32_t drawn = RandomInt(low < high ? low : high, low < high ? high : low, true);
        if (drawn > m_sAmount) m_sAmount = int16_t(drawn);
    }

    if (m_fLife >= 0.0f) m_fStartTime = GetGameTime();
    // Allocated only when none is held, so a repeated Init keeps the existing data instead of
    // dropping its reference.
    if (definition->FindEffect(kEffectPrimary).IsValid() && !m_primaryData.IsValid())
        m_primaryData = GetPowerupAllocation().NewPrimaryData();
}

// Returns true only when the last charge is spent. From a count of 3 the calls return false,
// false, then true with the powerup removed. A count of zero or below returns false and is left
// alone.
bool CAttachedPowerup::ConsumeCount(const TAttachedRef& self)
{
    if (m_sCount <= 0) return false;
    --m_sCount;
    if (m_sCount >= 1) return false;
    // Removal comes last, after the count is updated, so no member is touched once RemovePowerup
    // has run. If the carrier is gone, nothing is removed but the result is still true.
    if (CGameEntity* carrier = GameEntityOf(m_uTarget)) RemovePowerup(carrier, self);
    return true;
}

// The steps run in a fixed order, and each one that removes the powerup returns at once, because
// this object may no longer be in use afterwards.
void CAttachedPowerup::Update(const TAttachedRef& self)
{
    // 1. A carrier and a definition.
    CGameEntity* target = GameEntityOf(m_uTarget);
    if (!target || !m_definition.IsValid()) return;
    // 2. The source left the world.
    if (!IsSourceValid())
    {
        RemovePowerup(target, self);
        return;
    }
    // 3. and 4. The definition's think.
    m_definition.Get()->OnTrigger(self, kPowerupThink, m_uTarget, nullptr, nullptr, nullptr);
    // The think hook can remove this very powerup, so the reference is tested again and the
    // definition is fetched only after the call.
    if (!self.IsValid() || !m_definition.IsValid()) return;
    IPowerup* definition = m_definition.Get();
    const float now = GetGameTime();

    // 5. A carrier that just died keeps only what may stay on the dead.
    CActor* targetActor = AsActor(target);
    // The window is between health reaching zero and the death having fired. The bulk removal may
    // include this attachment, hence the immediate return.
    if (targetActor && targetActor->GetHealth() <= 0.0f &&
        !(targetActor->GetStateB() & CPhysicalEntity::kBDeathFired))
    {
        RemovePowerupsBulk(target, false, true);
        return;
    }
    // 6. A dead source takes its timed powerups with it.
    if (!definition->IsPermanent() || definition->IsRemoveOnDeath())
        if (CActor* sourceActor = ActorOf(m_uSource);
            sourceActor && sourceActor->GetHealth() <= 0.0f &&
            (sourceActor->GetStateB() & CPhysicalEntity::kBDeathFired))
        {
            // Reached only once the source's death has fired, unlike the carrier test above, which
            // needs it not to have fired. Permanent powerups come here only if marked for removal
            // on death.
            RemovePowerup(target, self);
            return;
        }
    // 7. Expiry: the only place a life runs out.
    const float expiry = GetExpiryTime();
    // An expiry of 0 stands for no expiry, so it must not be compared with the clock. Started at
    // 12.0 with 3 s of life, the powerup goes at the first update at or after 15.0.
    if (expiry > 0.0f && expiry <= now)
    {
        RemovePowerup(target, self);
        return;
    }
    // 8. A node-bound powerup ends with its node unless the carrier plays a node of the
    // same powerup tag.
    if (definition->IsRemoveOnNodeEnd())
        if (CActor* sourceActor = ActorOf(m_uSource);
            sourceActor && uintptr_t(sourceActor->GetCurrentNode()) != m_uApplyingNode)
        {
            // The source leaving the applying node starts this check, but the carrier's current
            // node decides it. With no carrier node or no applying node the powerup ends.
            bool stays = false;
            const CCombatNode* applying = reinterpret_cast<const CCombatNode*>(m_uApplyingNode);
            const CCombatNode* current = targetActor ? targetActor->GetCurrentNode() : nullptr;
            if (current && applying)
            {
                const handle_str<3>* tag = current->GetPowerupTag();
                // An empty tag never matches, so two untagged nodes do not keep the powerup. Case
                // is ignored.
                stays = tag->c_str()[0] && strcasecmp(tag->c_str(), applying->GetPowerupTag()->c_str()) == 0;
            }
            if (!stays)
            {
                RemovePowerup(target, self);
                return;
            }
        }
    // 9. Bolt-ons whose models could not be attached yet.
    AttachPendingBoltOns(target, self);
    // 10. The aura share.
    if (m_definition.IsValid() && definition->GetShareRadius() > 0.0f && now >= m_fNextShareTime &&
        !IsSharedCopy())
        ShareAura(self, target);
}

// Applies time-limited copies of the definition to entities within the share radius, then sets the
// time of the next round. Update calls it only for the original, so copies do not spread further.
void CAttachedPowerup::ShareAura(const TAttachedRef& self, CGameEntity* target)
{
    IPowerup* definition = m_definition.Get();
    const float now = GetGameTime();
    float shareLife = definition->GetShareLife();
    if (!definition->IsPermanent())
    {
        // Copies must not outlast the original: with a share life of 1.0 s and 0.3 s left, they
        // get 0.3 s. An expired original gives 0, which stops the loop below.
        const float left = GetExpiryTime() - now;
        const float remaining = left > 0.0f ? left : 0.0f;
        if (remaining < shareLife) shareLife = remaining;
    }
    bool shared = false;
    CPhysicalEntity* physical = AsPhysicalEntity(target);
    const bool deadTarget = physical && physical->IsDead();
    // A dead carrier shares with nobody, yet the code after the query still runs and records a
    // round without recipients.
    CStaticQuery* query = deadTarget ? nullptr : CreateQueryAll(0);
    if (query)
    {
        const bool physents = definition->SharesPhysents();
        const bool enemies = definition->SharesEnemies();
        if (physents)
            query->CombineExactType(kQueryKeep, &CPhysicalEntity::s_factory);
        else
            query->CombineType(kQueryKeep, target->GetFactory());
        // Sides are judged from the source while it is live, otherwise from the carrier.
        const int32_t sourceTeam = IsLive(m_uSource) ? GetEntity(m_uSource)->GetTeam() : target->GetTeam();
        if (!enemies)
            query->CombineTypeBits(kQueryKeep, target->GetTeam());
        else if (sourceTeam == kFlagTeamHero)
        {
            if (physents)
                query->CombineTypeBits(kQueryRemove, kFlagTeamHero);
            else
            {
                // Enemies of the heroes: team 30 and team 31 of the target's kind.
                CStaticQuery* alternative = CreateQueryCopy(*query);
                // The copy was taken before this line narrows the query. Keeping one team and then
                // the other on a single query would leave only entities matching both, so each
                // team is filtered separately and the results are joined.
                query->CombineTypeBits(kQueryKeep, kFlagTeamEnemy);
                if (alternative)
                {
                    alternative->CombineTypeBits(kQueryKeep, kFlagTeamAltEnemy);
                    query->CombineQuery(kQueryAdd, *alternative);
                    ReleaseQuery(alternative);
                }
                query->CombineType(kQueryKeep, target->GetFactory());
            }
        }
        else
            query->CombineTypeBits(kQueryKeep, kFlagTeamHero);
        // The carrier lies inside its own sphere and already has the original.
        query->CombineEntity(kQueryRemove, target->GetHandle());
        query->FilterSphere(target->GetOrigin(), definition->GetShareRadius(), 0, false);
        CStaticOrder* order = CreateOrder(*query, CSortOrder());
        if (order)
        {
            CActor* targetActor = AsActor(target);
            // A share life of 0 must not be applied: Init reads an override of 0 as none and would
            // use the definition's own life.
            for (int32_t i = 0; i < order->GetCount() && shareLife > 0.0f; ++i)
            {
                CEntity* entity = order->GetEntity(i);
                CGameEntity* other = entity ? ToGameEntity(entity) : nullptr;
                if (!other) continue;
                CActor* otherActor = AsActor(other);
                // When sharing covers both physical entities and enemies, actors without a team
                // are passed over; objects that are not actors still receive the powerup.
                if (otherActor && other->GetTeam() == kFlagTeamNone && physents && enemies) continue;
                if (otherActor && targetActor && otherActor->IsCharacterApplied() &&
                    targetActor->IsCharacterApplied())
                    continue;
                CPhysicalEntity* otherPhysical = AsPhysicalEntity(other);
                if (otherPhysical && otherPhysical->IsDead()) continue;
                uint32_t source = m_uSource;
                TAttachedRef copy;
                if (AddPowerup(other, m_definition, &copy, source, m_uApplyingNode, true, false, shareLife))
                {
                    // Pushes the copy's next share about 1,000,000 s ahead, in addition to the
                    // IsSharedCopy test in Update. AddPowerup can succeed without filling in the
                    // copy, hence the check.
                    if (copy.IsValid()) copy.Get()->SetNextShareTime(now + 1000000.0f);
                    shared = true;
                }
            }
            ReleaseOrder(order);
        }
        ReleaseQuery(query);
    }
    // Applying copies can run other powerup code, so the attachment is checked again before its
    // fields are written.
    if (!self.IsValid()) return;
    SetSharedLastUpdate(shared);
    if (m_definition.IsValid()) m_definition.Get()->OnShared(self);
    // Copies are renewed before they run out: a share life of 0.5 s gives a step of 0.4 s, and 2 s
    // is capped at 0.5 s. The definition's full share life is used, not the value shortened by the
    // remaining time.
    const float step = definition->GetShareLife() * 0.8f;
    m_fNextShareTime = now + (step < 0.5f ? step : 0.5f);
}

void CAttachedPowerup::PlayEffectsFor(int32_t use, int32_t customIndex, uint32_t a, uint32_t b)
{
    if (!m_definition.IsValid()) return;
    TFxCoreRef at = m_definition.Get()->GetEffects();
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        IFxCoreData* effect = at.Get();
        const CFxCoreData* record = static_cast<const CFxCoreData*>(effect);
        // Both the use and the custom index must match, and a record with an empty effect name is
        // skipped.
        if (effect->GetUse() == use && effect->GetCustomIndex() == customIndex && record->GetEffectName()[0])
            PlayEffect(*effect, a, b);
        at = *effect->GetNext();
    }
}

bool CAttachedPowerup::HasBoltOnFrom(const TBoltOnRef& boltOn) const
{
    TAttachedBoltOnRef at = m_boltOns;
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        if (SameRef(at.Get()->GetDefinition(), boltOn)) return true;
        at = *at.Get()->GetNext();
    }
    return false;
}

// The first bolt-on becomes the head; later ones are linked behind it, so the head stays the same
// until ReleaseBoltOns.
void CAttachedPowerup::AddBoltOn(const TAttachedBoltOnRef& boltOn)
{
    if (!boltOn.IsValid()) return;
    if (!m_boltOns.IsValid())
        m_boltOns = boltOn;
    else
        m_boltOns.Get()->InsertAfter(boltOn);
}

void CAttachedPowerup::ReleaseBoltOns()
{
    TAttachedBoltOnRef at = m_boltOns;
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        // The next link is copied out first, because the following lines clear it and free the
        // bolt-on that holds it.
        TAttachedBoltOnRef next = *at.Get()->GetNext();
        at.Get()->SetNext({});
        GetPowerupAllocation().FreeAttachedBoltOn(at);
        at = next;
    }
    m_boltOns = {};
}

// Everything the attachment holds is handed back before its own slot, since the raw pointer is
// used up to the last step. Calling it with an invalid reference only empties that reference.
void CPowerupAllocation::ReleaseAttachedPowerup(TAttachedRef& ref)
{
    if (!ref.IsValid())
    {
        ref = {};
        return;
    }
    IAttachedPowerup* attached = ref.Get();
    attached->ReleaseBoltOns();
    const TPowerupRef definition = attached->GetDefinition();
    if (definition.IsValid() && !definition.Get()->KillFxOnDeath()) attached->StopSlotEffects(-1, true);
    attached->ReleaseSlotEffects();
    TPrimaryDataRef primary = attached->GetPrimaryData();
    if (primary.IsValid()) FreePrimaryData(primary);
    Free(ref);
}
