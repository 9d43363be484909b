// The class registries: every "class" keyword of a powerup file with the factory of its
// definition class, and the keywords whose definitions get an attached class of their
// own. A class not built yet registers under its keyword with the behaviour of CPowerup
// or CAttachedPowerup.
#include <new>

#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupSystem.h"

namespace
{
template <class T> class CPowerupFactory final : public IPowerupFactory
{
    static_assert(sizeof(T) <= kPowerupDefSlot, "a definition class fits its pool slot");

  public:
    IPowerup* Create() override
    {
        TPowerupDefPool* pool = GetPowerupDefPool();
        if (!pool) return nullptr;
        const int32_t index = pool->GetPool().Take();
        if (index < 0) return nullptr;
        return new (pool->GetPool().Slot(index)) T();
    }
};

template <class T> class CAttachedPowerupFactory final : public IAttachedPowerupFactory
{
    static_assert(sizeof(T) <= kAttachedPowerupSlot, "an attached class fits its pool slot");

  public:
    IAttachedPowerup* Create() override
    {
        TAttachedPowerupPool* pool = GetAttachedPowerupPool();
        if (!pool) return nullptr;
        const int32_t index = pool->GetPool().Take();
        if (index < 0) return nullptr;
        return new (pool->GetPool().Slot(index)) T();
    }
};

CPowerupFactory<CPowerup> g_powerupFactory;
CAttachedPowerupFactory<CAttachedPowerup> g_attachedFactory;
CAttachedPowerupFactory<CAPTriggerEvents> g_triggerEventsFactory;

// TODO(powerups): each class keyword gets the factory of its own class when its class
// is built.
constexpr const char* kPowerupClasses[] = {
    "default",
    "freeze",
    "invisible",
    "trail_replace",
    "add_attack",
    "hurt_attacker",
    "atk_instant_pct",
    "touch_damage",
    "harming",
    "add_harming",
    "feral_rage",
    "time_bomb",
    "charged",
    "stunned",
    "sound",
    "absorb",
    "delayed_damage",
    "scale_actor",
    "vacuum",
    "callevents",
    "suspend",
    "boost_when_shared",
    "invulnerable",
    "remove_on_events",
    "tethered",
    "sense",
    "skillincrease",
    "weapon_powerup",
    "on_critical",
    "berserker_rage",
    "health_trigger",
    "interaction",
    "resurrect",
    "vulnerable_while_attacking",
    "change_finisher",
    "apply_in_combat",
    "force_field",
    "rider_top",
    "rider_bottom",
    "orbiting_projectiles",
    "borg_defense",
    "requirements",
    "possession",
    "button_tap_cnt",
    "carry_actor_as_weapon",
    "chance_of_new_powerup",
};
static_assert(sizeof(kPowerupClasses) / sizeof(kPowerupClasses[0]) == 46);

struct SAttachedClass
{
    const char* m_pszKeyword;
    IAttachedPowerupFactory* m_pFactory;
};
const SAttachedClass kAttachedClasses[] = {
    {"default", &g_attachedFactory},         {"harming", &g_attachedFactory},
    {"invisible", &g_attachedFactory},       {"callevents", &g_triggerEventsFactory},
    {"tethered", &g_attachedFactory},        {"berserker_rage", &g_attachedFactory},
    {"health_trigger", &g_attachedFactory},  {"interaction", &g_attachedFactory},
    {"change_finisher", &g_attachedFactory}, {"apply_in_combat", &g_attachedFactory},
    {"time_bomb", &g_triggerEventsFactory},  {"orbiting_projectiles", &g_attachedFactory},
    {"button_tap_cnt", &g_attachedFactory},  {"carry_actor_as_weapon", &g_attachedFactory},
};
static_assert(sizeof(kAttachedClasses) / sizeof(kAttachedClasses[0]) == 14);
} // namespace

void CPowerupAllocation::RegisterPowerupClasses()
{
    for (const char* keyword : kPowerupClasses)
        m_powerupClasses.insert(handle_str<0>(keyword).value(), &g_powerupFactory);
    for (const SAttachedClass& row : kAttachedClasses)
        m_attachedClasses.insert(handle_str<0>(row.m_pszKeyword).value(), row.m_pFactory);
    // Build the attached and node pools before play.
    handle_str<0> keyword("default");
    TAttachedRef attached = CreateAttachedPowerup(keyword);
    ReleaseAttachedPowerup(attached);
    TNodeRef node = NewVirtualFunctionNode();
    FreeVirtualFunctionNode(node);
    InstallPowerupDefinitionSystem();
}
