// The actor's trigger dispatch: only the attached powerups whose definitions take the
// trigger hear it, through the stat cache's node list, while the cache is locked against
// a rebuild.
#include "actors/Actor.h"
#include "entities/PowerupHooks.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupObjects.h"
#include "powerups/StatCache.h"

namespace
{
constexpr int32_t kMaxNodeWalk = 192;
}

void CActor::DispatchPowerupTrigger(int32_t trigger, const SPowerupHandle& argument, uint32_t a, uint32_t b,
                                    uint32_t c)
{
    if (!GetAttachedHead(this).IsValid()) return;
    if ((GetState3() & kS3Charged) && trigger == kPowerupDeactivate) return;
    StatCache* cache = GetStatCache();
    // Without a cache of its own the actor walks its list as any entity does.
    if (!cache || cache == GetNeutralStatCache())
    {
        CGameEntity::DispatchPowerupTrigger(trigger, argument, a, b, c);
        return;
    }
    if (trigger < 0 || trigger > 31 || !(cache->triggerMask >> trigger & 1u)) return;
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
                definition.Get()->OnTrigger(at, trigger, a, nullptr, nullptr, nullptr);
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
                target.Get()->GetDefinition().Get()->OnTrigger(target, trigger, a, nullptr, nullptr, nullptr);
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
