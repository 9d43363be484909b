// The default combat system: resolved hits go to the victim's damage path, hit reactions
// are noted for whoever needs to see them.
#include "combat/CombatSystem.h"

#include "entities/PhysicalEntity.h"

namespace
{
ICombatSystem* g_pCombat = nullptr;
} // namespace

void CCombatSystem::HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool)
{
    ++m_iHits;
    CPhysicalEntity* physical = AsPhysicalEntity(victim);
    if (!physical) return;
    if (attacker) attack.hAttacker = attacker->GetHandle();
    attack.hVictim = physical->GetHandle();
    physical->ReceiveDamage(attack, true, false, true);
}

void CCombatSystem::PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool noDamage, bool)
{
    m_reactions[m_iReactions % kLogSize] = {victim, noDamage, attack.fDamage};
    ++m_iReactions;
}

bool CCombatSystem::GetReaction(int32_t back, SReaction& out) const
{
    if (back < 0 || back >= kLogSize || back >= m_iReactions) return false;
    out = m_reactions[(m_iReactions - 1 - back) % kLogSize];
    return true;
}

CCombatSystem& GetDefaultCombatSystem()
{
    static CCombatSystem s_combat;
    return s_combat;
}

ICombatSystem& GetCombatSystem()
{
    return g_pCombat ? *g_pCombat : GetDefaultCombatSystem();
}

void SetCombatSystem(ICombatSystem* system)
{
    g_pCombat = system;
}
