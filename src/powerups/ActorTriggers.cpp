// The actor's trigger dispatch: only the attached powerups whose definitions take the
// trigger hear it, through the stat cache's node list, while the cache is locked against
// a rebuild. And the release of the holds that attackers put on a victim.
#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/MathUtils.h"
#include "entities/PowerupHooks.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/HoldPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupObjects.h"
#include "powerups/StatCache.h"

namespace
{
constexpr int32_t kMaxNodeWalk = 192;
}

void CActor::DispatchPowerupTrigger(int32_t trigger, const SPowerupHandle& argument, uint32_t a, uint32_t b,
                                    uint32_t c, const SPowerupTriggerArgs* args)
{
    if (!GetAttachedHead(this).IsValid()) return;
    if ((GetState3() & kS3Charged) && trigger == kPowerupDeactivate) return;
    StatCache* cache = GetStatCache();
    // Without a cache of its own the actor walks its list as any entity does.
    if (!cache || cache == GetNeutralStatCache())
    {
        CGameEntity::DispatchPowerupTrigger(trigger, argument, a, b, c, args);
        return;
    }
    if (trigger < 0 || trigger > 31 || !(cache->triggerMask >> trigger & 1u)) return;
    SAttackInfo* attack = args ? args->m_pAttack : nullptr;
    void* trail = args ? args->m_pTrail : nullptr;
    void* control = args ? args->m_pControl : nullptr;
    const bool outer = !(cache->mightFlags & StatCache::kMightLock);
    cache->mightFlags |= StatCache::kMightLock;
    if (cache->mightFlags & StatCache::kMightNodesMissing)
    {
        // Some attachment has no node: the attached list is walked instead, and the
        // powerups that take triggers hear it as they would through the nodes.
        TAttachedRef at = GetAttachedHead(this);
        for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
        {
            const TAttachedRef next = at.Get()->GetNextLink();
            const TPowerupRef definition = at.Get()->GetDefinition();
            if (definition.IsValid() && definition.Get()->GetTriggerMask() && at.Get()->IsSourceValid())
                definition.Get()->OnTrigger(at, trigger, a, attack, trail, control);
            at = next;
        }
    }
    else
    {
        TNodeRef node = cache->triggerNodes;
        for (int32_t n = 0; n < kMaxNodeWalk && node.IsValid(); ++n)
        {
            const TAttachedRef target = node.Get()->GetTarget();
            if (target.IsValid() && target.Get()->GetDefinition().IsValid())
                target.Get()->GetDefinition().Get()->OnTrigger(target, trigger, a, attack, trail, control);
            node = node.Get()->GetNext();
        }
    }
    if (!outer) return;
    cache->mightFlags = uint8_t(cache->mightFlags & ~StatCache::kMightLock);
    if (cache->mightFlags & StatCache::kMightDirtyPending)
    {
        cache->mightFlags = uint8_t(cache->mightFlags & ~StatCache::kMightDirtyPending);
        cache->statusFlags |= StatCache::kStatusDirty;
    }
}

void RunVictimPowerups(CGameEntity* entity, int32_t* count, const char* name, const char* partner,
                       bool resetTaps, bool release, SAttackInfo* attack, CGameEntity* sourceFilter)
{
    if (count) *count = 0;
    if (!entity || !name) return;
    // Yaw turns of the strikes of the first three holds: from behind, the right, the left.
    static constexpr float kTurns[3] = {kPi, 1.5f * kPi, 0.5f * kPi};
    int32_t matches = 0;
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* hold = at.Get();
        const TAttachedRef next = hold->GetNextLink();
        const TPowerupRef definition = hold->GetDefinition();
        if (!definition.IsValid()) break;
        const uint32_t sourceHandle = hold->GetSource();
        CActor* source = sourceHandle && sourceHandle != kNoneEntityHandle ? GetActor(sourceHandle) : nullptr;
        const bool filtered = !sourceFilter || static_cast<CGameEntity*>(source) == sourceFilter;
        if (!filtered || strcasecmp(definition.Get()->GetName()->c_str(), name) != 0)
        {
            at = next;
            continue;
        }
        ++matches;
        if (CPUButtonTapCount* tapHold = PowerupCast<CPUButtonTapCount>(*definition.Get()))
        {
            CAPButtonTapCount* taps = static_cast<CAPButtonTapCount*>(hold);
            if (resetTaps) taps->SetTapCount(0);
            if (release)
            {
                taps->SetFired(true);
                tapHold->Release(at);
            }
        }
        if (source && source->IsAlive())
        {
            if (release)
            {
                source->KnockDown(AsActor(entity));
                entity->ScheduleDetachPowerup(AttachedHandleFromRef(at), 0.25f);
                TAttachedRef partnerHold;
                if (partner && FindPowerupByName(source, partner, &partnerHold))
                    source->ScheduleDetachPowerup(AttachedHandleFromRef(partnerHold), 0.0f);
            }
            if (attack)
            {
                attack->bAllowSelf = 1;
                if (matches <= 3)
                {
                    float yaw = entity->GetAngles().z + kTurns[matches - 1];
                    yaw = std::remainder(yaw, kTwoPi);
                    attack->vDirection = AnglesToDirection({0.0f, 0.0f, yaw});
                }
                // The source strikes itself with the record, on its own behalf.
                GetCombatSystem().HitVictim(source, source, *attack, true);
            }
        }
        at = next;
    }
    if (count) *count = matches;
}
