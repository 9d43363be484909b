// The game entity's powerup and combat-node hooks: posting the attach, detach, effect and
// combat-node events, dispatching triggers to the attached powerups in list order,
// describing them, and the powerup tick and effect cycling events.
#include "entities/PowerupHooks.h"

#include <cstring>

#include "collision/Query.h"
#include "entities/GameEntity.h"

namespace
{
// One reusable event object per kind: a post overwrites m_value and schedules at once.
// CScheduler::AddEvent copies the argument bytes into its record, so the next post does not
// disturb one already queued. The record keeps the proxy pointer itself, so these objects need
// static lifetime.
CEventArgs<CGameEntity, EAttachPowerup, TPowerupHandleOverride> g_attachEvent;
CEventArgs<CGameEntity, EDetachPowerup, SPowerupHandle> g_detachEvent;
CEventArgs<CGameEntity, EAttachedPowerupEffect, SPowerupHandle> g_effectEvent;
CEventArgs<CGameEntity, ECombatNodeTrigger, SCNEventArgs> g_combatNodeEvent;

// The list stops at the first invalid handle, and after a pool's worth of entries so that
// a damaged list cannot loop.
constexpr int32_t kMaxListWalk = 4096;
} // namespace

bool CGameEntity::SchedulePowerupEffect(const SPowerupHandle& effect, bool force)
{
    IPowerupSystem* powerups = GetPowerupSystem();
    if (!powerups->IsEffectValid(effect)) return false;
    // force overrides a refusal to schedule, but not an invalid handle.
    if (!powerups->MayScheduleEffect(effect) && !force) return false;
    g_effectEvent.m_value = effect;
    return ScheduleEvent(&g_effectEvent, powerups->GetEffectLoopTime(effect));
}

bool CGameEntity::ScheduleAttachPowerup(const SPowerupHandle& definition, uint32_t value, uint64_t source,
                                        bool flag, float delay)
{
    if (!GetPowerupSystem()->IsDefinitionValid(definition)) return false;
    // Clears the whole record first, so that no field carries over from the previous post.
    g_attachEvent.m_value = {};
    g_attachEvent.m_value.m_definition = definition;
    g_attachEvent.m_value.m_uValue = value;
    g_attachEvent.m_value.m_uSource = source;
    g_attachEvent.m_value.m_bFlag = flag ? 1 : 0;
    return ScheduleEvent(&g_attachEvent, delay);
}

bool CGameEntity::ScheduleDetachPowerup(const SPowerupHandle& attached, float delay)
{
    if (!GetPowerupSystem()->IsAttachedValid(attached)) return false;
    g_detachEvent.m_value = attached;
    return ScheduleEvent(&g_detachEvent, delay);
}

// Returns the number of detach events posted, not of powerups removed. Posting leaves the list as
// it is until the events fire, so the walk can go on from the same entry.
int32_t CGameEntity::ScheduleDetachPowerupsByName(const char* name, float delay)
{
    IPowerupSystem* powerups = GetPowerupSystem();
    int32_t posted = 0;
    SPowerupHandle at = powerups->GetFirstAttached(m_powerupList);
    for (int32_t walked = 0; walked < kMaxListWalk && powerups->IsAttachedValid(at); ++walked)
    {
        if (powerups->DefinitionMatchesName(powerups->GetDefinitionOf(at), name) &&
            ScheduleDetachPowerup(at, delay))
            ++posted;
        at = powerups->GetNextAttached(at);
    }
    return posted;
}

void CGameEntity::DispatchPowerupTrigger(int32_t trigger, const SPowerupHandle& argument, uint32_t a,
                                         uint32_t b, uint32_t c, const SPowerupTriggerArgs* args)
{
    IPowerupSystem* powerups = GetPowerupSystem();
    SPowerupHandle at = powerups->GetFirstAttached(m_powerupList);
    if (!powerups->IsAttachedValid(at)) return;
    // While the charged bit is set, the deactivate trigger reaches no powerup; other triggers
    // pass.
    if ((m_uState3 & kS3Charged) && trigger == kPowerupDeactivate) return;
    for (int32_t walked = 0; walked < kMaxListWalk && powerups->IsAttachedValid(at); ++walked)
    {
        const SPowerupHandle definition = powerups->GetDefinitionOf(at);
        // An entry whose definition is no longer valid is skipped, and the walk goes on behind it.
        if (powerups->IsDefinitionValid(definition))
            powerups->OnTrigger(definition, at, trigger, argument.m_uIndex, a, b, c, args);
        at = powerups->GetNextAttached(at);
    }
}

// Appends behind the m_iCount entries already in out, so the caller sets the count before the
// first call. With 3 entries present, one more fits and the walk then ends. The result is true
// even when nothing was added.
bool CGameEntity::DescribePowerups(int32_t, SPowerupDescriptionList& out)
{
    IPowerupSystem* powerups = GetPowerupSystem();
    SPowerupHandle at = powerups->GetFirstAttached(m_powerupList);
    for (int32_t walked = 0; walked < kMaxListWalk && out.m_iCount < SPowerupDescriptionList::kMax &&
                             powerups->IsAttachedValid(at);
         ++walked)
    {
        const SPowerupHandle definition = powerups->GetDefinitionOf(at);
        SPowerupDescriptionList::SEntry& entry = out.m_aEntries[out.m_iCount];
        bool flag = false;
        if (out.m_iCount >= 0 && powerups->IsDefinitionValid(definition) &&
            powerups->GetDescription(definition, at, entry.m_szText, SPowerupDescriptionList::kTextSize,
                                     &flag))
        {
            // Ends the text within its 64 bytes, whatever GetDescription wrote.
            entry.m_szText[SPowerupDescriptionList::kTextSize - 1] = '\0';
            entry.m_afColor[0] = entry.m_afColor[1] = entry.m_afColor[2] = 1.0f;
            entry.m_fAlpha = 1.0f;
            entry.m_fPulse = 0.0f;
            // Bit 0 carries the definition's flag.
            entry.m_uFlags = flag ? 1 : 0;
            // Counted only now, so a powerup without a description leaves its slot to the next
            // one.
            ++out.m_iCount;
        }
        at = powerups->GetNextAttached(at);
    }
    return true;
}

// Forgets the list head and clears the state bits that go with it. It does not ask the powerup
// system to remove anything, as OnWorldRemove does.
void CGameEntity::ResetPowerupList()
{
    m_powerupList = {};
    m_uState3 = static_cast<uint8_t>(m_uState3 & ~(kS3Charged | kS3PowerupFxCycling | kS3PowerupFxDisplay));
}

void CGameEntity::OnWorldRemove()
{
    GetPowerupSystem()->RemovePowerupsBulk(this, 1, false);
}

bool CGameEntity::PostCombatNodeTrigger(ICombatNodeTriggers* node, int32_t kind, uint32_t target, float delay)
{
    if (!node) return false;
    const uint64_t data = node->GetTriggerData(kind);
    if (!data) return false;
    // A zero or stale target falls back to this entity. The event carries the bare node pointer,
    // so the node has to live until the event fires.
    g_combatNodeEvent.m_value = {data, node, target && IsEntityHandleValid(target) ? target : m_uHandle};
    return ScheduleEvent(&g_combatNodeEvent, delay);
}

// Moves the tick event to now plus delay. False can also mean that it was already set for that
// time, within 1e-6 s, and not that nothing is queued.
bool CGameEntity::ArmPowerupTick(float delay)
{
    return RescheduleEntityEvent(this, &m_powerupTickEvent, delay);
}

bool CGameEntity::ArmPowerupFxCycle(float delay)
{
    return RescheduleEntityEvent(this, &m_powerupCycleEvent, delay);
}

// The definition was valid when posted but may have gone during the delay, so it is tested again;
// the detach and effect handlers do the same.
void CGameEntity::OnEvent(const EAttachPowerup&, const TPowerupHandleOverride& args)
{
    if (GetPowerupSystem()->IsDefinitionValid(args.m_definition))
        GetPowerupSystem()->AddPowerup(this, args.m_definition, args.m_uValue, args.m_uSource,
                                       args.m_bFlag != 0);
}

void CGameEntity::OnEvent(const EDetachPowerup&, const SPowerupHandle& attached)
{
    if (GetPowerupSystem()->IsAttachedValid(attached)) GetPowerupSystem()->RemovePowerup(this, attached);
}

void CGameEntity::OnEvent(const EAttachedPowerupEffect&, const SPowerupHandle& effect)
{
    if (GetPowerupSystem()->IsEffectValid(effect)) GetPowerupSystem()->StartAttachedEffect(this, effect);
}

void CGameEntity::OnEvent(const ECombatNodeTrigger&, const SCNEventArgs& args)
{
    IEntityFactory* actor = FindRegisteredFactory("actor");
    IEntityFactory* physical = FindRegisteredFactory("physent");
    CEntity* target = GetEntity(args.m_uTarget);
    // The target may have died since the post, so its handle is resolved here. Each factory is
    // tested before it is dereferenced for the class check.
    if (!target || !actor || !IsEntityOfClass(target, *actor) || !args.m_uData || !args.m_pNode) return;
    if (!physical || !IsEntityOfClass(this, *physical)) return;
    args.m_pNode->FireTrigger(args.m_uData, this, target);
}

void CGameEntity::OnEvent(const EAttachedPowerup&)
{
    GetPowerupSystem()->TickAttachedPowerups(this);
}

void CGameEntity::OnEvent(const ECyclingPowerupFx&)
{
    GetPowerupSystem()->CyclePowerupFx(this);
}
