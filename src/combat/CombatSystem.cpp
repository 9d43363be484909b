// The combat system object: attack ids, the switches, the record tests of special
// attacks, the node lookup and the installed system.
#include "combat/CombatSystem.h"

#include "combat/nodes/CombatStyles.h"
#include "entities/World.h"
#include "game/session/Game.h"

namespace
{
// Null stands for the game's own system, so nothing has to be installed before the first use. The
// pointer owns nothing: an installed system must stay alive until another call replaces it.
ICombatSystem* g_pCombat = nullptr;
} // namespace

CCombatSystem::CCombatSystem()
{
    // -1 marks an entry without a sound. The zeros of the member's initialiser would pass for an
    // id in PlayHitSound, which plays 0 and up.
    for (int32_t& sound : m_aiSounds)
        sound = -1;
}

uint32_t CCombatSystem::NextAttackId()
{
    // The counter starts at 0, so the first attack gets 30 and the next 60, with 29 numbers free
    // between neighbours.
    m_uAttackId += 30;
    return m_uAttackId;
}

uint8_t CCombatSystem::GetExtinguishLevel(const SAttackInfo& attack) const
{
    return (attack.uDamageMods & kModExtinguish) ? attack.uDamageLevel : 0;
}

uint8_t CCombatSystem::GetWeldLevel(const SAttackInfo& attack) const
{
    return (attack.uDamageMods & 0x4000u) ? attack.uDamageLevel : 0;
}

uint8_t CCombatSystem::GetShockLevel(const SAttackInfo& attack) const
{
    const bool shock = (attack.uDamageType & 0x20000u) || (attack.uDamageMods & (kModDrain | 0x200u));
    return shock ? attack.uDamageLevel : 0;
}

uint8_t CCombatSystem::GetEnergizeLevel(const SAttackInfo& attack) const
{
    const bool energize =
        (attack.uDamageMods & 0x2000u) || (attack.uDamageType & (0xf000u | 0x30000u | 0xf000000u));
    return energize ? attack.uDamageLevel : 0;
}

uint8_t CCombatSystem::GetEnvironmentLevel(const SAttackInfo& attack) const
{
    const uint32_t type = attack.uDamageType;
    // The type is compared whole, not bit by bit: 0x1000 alone passes, while 0x1100 gives level 0
    // although IsForceAttack accepts it.
    const bool environment =
        (attack.uDamageMods & kModEnvironment) && (type == 0x100u || type == 0x1000u || type == 0x40000u);
    return environment ? attack.uDamageLevel : 0;
}

bool CCombatSystem::IsForceAttack(const SAttackInfo& attack) const
{
    return (attack.uDamageType & (0x80000u | 0x1000u | 0x100u)) != 0;
}

CCombatNode* CCombatSystem::FindNodeByRef(const SCombatNodeRef& ref)
{
    // The style named, or the default style when the reference names none.
    const char* name = ref.style.empty() ? kDefaultFightStylePath : ref.style.c_str();
    // A named style that is not found gives null; the default style stands in only for an empty
    // name.
    CFightStyle* style = GetCombatStyles().FindStyle(name);
    return style ? style->FindNode(ref.node) : nullptr;
}

bool CCombatSystem::HasTimePassed(float time)
{
    return GetGameTime() >= time;
}

CCombatSystem& GetDefaultCombatSystem()
{
    static CCombatSystem s_combat;
    return s_combat;
}

SCombatCounts& GetCombatCounts()
{
    static SCombatCounts s_counts;
    return s_counts;
}

ICombatSystem& GetCombatSystem()
{
    return g_pCombat ? *g_pCombat : GetDefaultCombatSystem();
}

void SetCombatSystem(ICombatSystem* system)
{
    g_pCombat = system;
}
