// The class registries: every "class" keyword of a powerup file with the factory of its
// definition class, and the keywords whose definitions get an attached class of their
// own ("default" is CPowerup; a keyword without an attached class of its own gets
// CAttachedPowerup). A keyword that neither table knows makes no definition.
#include <cstring>
#include <new>

#include "powerups/ActorChangePowerups.h"
#include "powerups/AttackModifierPowerups.h"
#include "powerups/CombatApplyPowerups.h"
#include "powerups/ControlPowerups.h"
#include "powerups/DefensivePowerups.h"
#include "powerups/EventPowerups.h"
#include "powerups/FreezePowerups.h"
#include "powerups/HarmingPowerups.h"
#include "powerups/HoldPowerups.h"
#include "powerups/OrbitPowerup.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupSystem.h"
#include "powerups/RagePowerups.h"
#include "powerups/RequirementPowerups.h"
#include "powerups/RiderPowerups.h"
#include "powerups/SecondaryPowerups.h"
#include "powerups/SoundPowerup.h"
#include "powerups/TetherPowerup.h"
#include "powerups/TouchPowerups.h"
#include "powerups/TriggerPowerups.h"

namespace
{
// Makes definitions of class T inside the shared definition pool instead of on the heap. Each
// instantiation differs only in the constructor it runs, so the registry can hold them all behind
// IPowerupFactory and pick one by keyword.
template <class T> class CPowerupFactory final : public IPowerupFactory
{
    // The object is built by placement new in a slot of fixed size, and placement new checks no
    // bounds. A class that grew past the slot would write into the next one, so the build stops
    // here instead.
    static_assert(sizeof(T) <= kPowerupDefSlot, "a definition class fits its pool slot");

  public:
    // Takes a free slot index from the pool and constructs a T there. The result is null when
    // there is no pool or when Take gives a negative index, so a caller has to test it before use.
    IPowerup* Create() override
    {
        TPowerupDefPool* pool = GetPowerupDefPool();
        if (!pool) return nullptr;
        const int32_t index = pool->GetPool().Take();
        if (index < 0) return nullptr;
        // The pool owns this memory, so the object goes back through the pool and must not be
        // passed to delete. The empty parentheses value-initialise T: a class without a
        // constructor of its own starts zeroed.
        return new (pool->GetPool().Slot(index)) T();
    }
};

// The same scheme for attached powerups, with their own pool and slot size. It is separate from
// the definition factory because the two kinds have different base classes and are registered in
// different maps.
template <class T> class CAttachedPowerupFactory final : public IAttachedPowerupFactory
{
    // Guards the attached slot size as the definition factory guards its own; a new field in an
    // attached class can be what trips it.
    static_assert(sizeof(T) <= kAttachedPowerupSlot, "an attached class fits its pool slot");

  public:
    // Null means no pool or no free slot. Nothing has been constructed in either case, so there is
    // nothing to give back.
    IAttachedPowerup* Create() override
    {
        TAttachedPowerupPool* pool = GetAttachedPowerupPool();
        if (!pool) return nullptr;
        const int32_t index = pool->GetPool().Take();
        if (index < 0) return nullptr;
        return new (pool->GetPool().Slot(index)) T();
    }
};

// The factories are objects of static lifetime because the tables below, and the registries filled
// from them, refer to them by address. Every definition factory here is used by exactly one table
// row.
CPowerupFactory<CPowerup> g_powerupFactory;
CPowerupFactory<CPUTriggerEvents> g_triggerEventsDefFactory;
CPowerupFactory<CPUTimeBomb> g_timeBombFactory;
CPowerupFactory<CPUWeaponRequire> g_requirementsFactory;
CPowerupFactory<CPURemoveOnEvents> g_removeOnEventsFactory;
CPowerupFactory<CPUVulnerableWhileAttacking> g_vulnerableFactory;
CPowerupFactory<CPUWeaponPowerup> g_weaponPowerupFactory;
CPowerupFactory<CPUSound> g_soundFactory;
CPowerupFactory<CPUTrailReplace> g_trailReplaceFactory;
CPowerupFactory<CPUScaleActor> g_scaleActorFactory;
CPowerupFactory<CPUSense> g_senseFactory;
CPowerupFactory<CPUSkillIncrease> g_skillIncreaseFactory;
CPowerupFactory<CPUResurrect> g_resurrectFactory;
CPowerupFactory<CPUAtkAdd> g_atkAddFactory;
CPowerupFactory<CPUAtkInstantPercent> g_atkInstantPercentFactory;
CPowerupFactory<CPUOnCritical> g_onCriticalFactory;
CPowerupFactory<CPUBoostWhenShared> g_boostWhenSharedFactory;
CPowerupFactory<CPUHurtAttacker> g_hurtAttackerFactory;
CPowerupFactory<CPUHarming> g_harmingFactory;
CPowerupFactory<CPUAddHarming> g_addHarmingFactory;
CPowerupFactory<CPUDelayedDamage> g_delayedDamageFactory;
CPowerupFactory<CPUAbsorb> g_absorbFactory;
CPowerupFactory<CPUForceField> g_forceFieldFactory;
CPowerupFactory<CPUInvulnerable> g_invulnerableFactory;
CPowerupFactory<CPUBorgDefense> g_borgDefenseFactory;
CPowerupFactory<CPUInvisible> g_invisibleFactory;
CPowerupFactory<CPUFreeze> g_freezeFactory;
CPowerupFactory<CPUCharged> g_chargedFactory;
CAttachedPowerupFactory<CAttachedPowerup> g_attachedFactory;
// Shared by four keywords: "callevents", "time_bomb", "charged" and "invulnerable". A change to
// CAPTriggerEvents therefore reaches attached powerups of all four.
CAttachedPowerupFactory<CAPTriggerEvents> g_triggerEventsFactory;
CAttachedPowerupFactory<CAPHarming> g_harmingAttachedFactory;
CAttachedPowerupFactory<CAPInvisible> g_invisibleAttachedFactory;
// The button-tap hold and the carried-actor weapon.
CPowerupFactory<CPUButtonTapCount> g_buttonTapCountFactory;
CPowerupFactory<CPUCarryActorAsWeapon> g_carryActorFactory;
CAttachedPowerupFactory<CAPButtonTapCount> g_buttonTapAttachedFactory;
CAttachedPowerupFactory<CAPCarryingActorAsWeapon> g_carryingAttachedFactory;
// The trigger, control, touch, orbit, rage and apply-in-combat classes.
CPowerupFactory<CPUHealthTrigger> g_healthTriggerFactory;
CPowerupFactory<CPUInteraction> g_interactionFactory;
CPowerupFactory<CPUChanceOfNewPowerup> g_chanceOfNewPowerupFactory;
CPowerupFactory<CPUStunned> g_stunnedFactory;
CPowerupFactory<CPUSuspend> g_suspendFactory;
CPowerupFactory<CPUPossession> g_possessionFactory;
CPowerupFactory<CPUTouchDamage> g_touchDamageFactory;
CPowerupFactory<CPUVacuum> g_vacuumFactory;
CPowerupFactory<CPUOrbitingProjectiles> g_orbitingProjectilesFactory;
CPowerupFactory<CPUBerserkerRage> g_berserkerRageFactory;
CPowerupFactory<CPUFeralRage> g_feralRageFactory;
CPowerupFactory<CPUApplyInCombat> g_applyInCombatFactory;
// The tether.
CPowerupFactory<CPUTethered> g_tetheredFactory;
CAttachedPowerupFactory<CAPTethered> g_tetheredAttachedFactory;
// The rider pair.
CPowerupFactory<CPURiderTop> g_riderTopFactory;
CPowerupFactory<CPURiderBottom> g_riderBottomFactory;
CPowerupFactory<CPUChangeFinisher> g_changeFinisherFactory;
CAttachedPowerupFactory<CAPHealthTrigger> g_healthTriggerAttachedFactory;
CAttachedPowerupFactory<CAPInteraction> g_interactionAttachedFactory;
CAttachedPowerupFactory<CAPOrbitingProjectiles> g_orbitingProjectilesAttachedFactory;
CAttachedPowerupFactory<CAPBerserkerRage> g_berserkerRageAttachedFactory;
CAttachedPowerupFactory<CAPApplyInCombat> g_applyInCombatAttachedFactory;
CAttachedPowerupFactory<CAPChangeFinisher> g_changeFinisherAttachedFactory;

// Each class keyword with the factory of its own class.
struct SDefinitionClass
{
    // Points to a string literal. Registration turns it into a handle_str value, and that value is
    // the key in the registry.
    const char* m_pszKeyword;
    // Not owned by the row; it is the address of one of the static factories above.
    IPowerupFactory* m_pFactory;
};
// A new definition class needs a factory above, a row here and a higher count in the assert below.
// It needs a row in kAttachedClasses only if its attached powerups carry state of their own:
// "harming" is in both tables, while "freeze" is only here and so gets the plain CAttachedPowerup.
const SDefinitionClass kPowerupClasses[] = {
    {"default", &g_powerupFactory},
    {"freeze", &g_freezeFactory},
    {"invisible", &g_invisibleFactory},
    {"trail_replace", &g_trailReplaceFactory},
    {"add_attack", &g_atkAddFactory},
    {"hurt_attacker", &g_hurtAttackerFactory},
    {"atk_instant_pct", &g_atkInstantPercentFactory},
    {"touch_damage", &g_touchDamageFactory},
    {"harming", &g_harmingFactory},
    {"add_harming", &g_addHarmingFactory},
    {"feral_rage", &g_feralRageFactory},
    {"time_bomb", &g_timeBombFactory},
    {"charged", &g_chargedFactory},
    {"stunned", &g_stunnedFactory},
    {"sound", &g_soundFactory},
    {"absorb", &g_absorbFactory},
    {"delayed_damage", &g_delayedDamageFactory},
    {"scale_actor", &g_scaleActorFactory},
    {"vacuum", &g_vacuumFactory},
    {"callevents", &g_triggerEventsDefFactory},
    {"suspend", &g_suspendFactory},
    {"boost_when_shared", &g_boostWhenSharedFactory},
    {"invulnerable", &g_invulnerableFactory},
    {"remove_on_events", &g_removeOnEventsFactory},
    {"tethered", &g_tetheredFactory},
    {"sense", &g_senseFactory},
    {"skillincrease", &g_skillIncreaseFactory},
    {"weapon_powerup", &g_weaponPowerupFactory},
    {"on_critical", &g_onCriticalFactory},
    {"berserker_rage", &g_berserkerRageFactory},
    {"health_trigger", &g_healthTriggerFactory},
    {"interaction", &g_interactionFactory},
    {"resurrect", &g_resurrectFactory},
    {"vulnerable_while_attacking", &g_vulnerableFactory},
    {"change_finisher", &g_changeFinisherFactory},
    {"apply_in_combat", &g_applyInCombatFactory},
    {"force_field", &g_forceFieldFactory},
    {"rider_top", &g_riderTopFactory},
    {"rider_bottom", &g_riderBottomFactory},
    {"orbiting_projectiles", &g_orbitingProjectilesFactory},
    {"borg_defense", &g_borgDefenseFactory},
    {"requirements", &g_requirementsFactory},
    {"possession", &g_possessionFactory},
    {"button_tap_cnt", &g_buttonTapCountFactory},
    {"carry_actor_as_weapon", &g_carryActorFactory},
    {"chance_of_new_powerup", &g_chanceOfNewPowerupFactory},
};
// Counts rows so that one cannot be dropped or added unnoticed. It does not look at the contents:
// a keyword entered twice or paired with the wrong factory still compiles.
static_assert(sizeof(kPowerupClasses) / sizeof(kPowerupClasses[0]) == 46);

// Pairs a keyword with the factory for its attached object. The keyword is that of the definition,
// so a row here has its counterpart in kPowerupClasses.
struct SAttachedClass
{
    const char* m_pszKeyword;
    IAttachedPowerupFactory* m_pFactory;
};
// The 16 rows use 13 factories, because the trigger-events factory stands in four of them.
const SAttachedClass kAttachedClasses[] = {
    {"default", &g_attachedFactory},         {"harming", &g_harmingAttachedFactory},
    {"invisible", &g_invisibleAttachedFactory}, {"callevents", &g_triggerEventsFactory},
    {"tethered", &g_tetheredAttachedFactory}, {"berserker_rage", &g_berserkerRageAttachedFactory},
    {"health_trigger", &g_healthTriggerAttachedFactory},  {"interaction", &g_interactionAttachedFactory},
    {"change_finisher", &g_changeFinisherAttachedFactory}, {"apply_in_combat", &g_applyInCombatAttachedFactory},
    {"time_bomb", &g_triggerEventsFactory},  {"orbiting_projectiles", &g_orbitingProjectilesAttachedFactory},
    {"button_tap_cnt", &g_buttonTapAttachedFactory},  {"carry_actor_as_weapon", &g_carryingAttachedFactory},
    // The exploded mark of "charged" and the earlier invulnerability "invulnerable" notes
    // are the class flag of their attached powerup.
    {"charged", &g_triggerEventsFactory},    {"invulnerable", &g_triggerEventsFactory},
};
// Has to be raised together with the table, like the count of the definition table.
static_assert(sizeof(kAttachedClasses) / sizeof(kAttachedClasses[0]) == 16);

} // namespace

// Fills both registries, warms up the pools and then installs the system. The order matters: the
// trial object below is asked for by a keyword that the loops have just registered, and entities
// should reach the system only when the classes are in place.
void CPowerupAllocation::RegisterPowerupClasses()
{
    // The key is the numeric value of the keyword's handle, so a lookup has to build its
    // handle_str with the same template argument, 0, to find the row.
    for (const SDefinitionClass& row : kPowerupClasses)
        m_powerupClasses.insert(handle_str<0>(row.m_pszKeyword).value(), row.m_pFactory);
    for (const SAttachedClass& row : kAttachedClasses)
        m_attachedClasses.insert(handle_str<0>(row.m_pszKeyword).value(), row.m_pFactory);
    // Build the attached and node pools before play.
    handle_str<0> keyword("default");
    // The object itself is not wanted. It is created and released at once, so the pool exists
    // afterwards with nothing left in use by this step.
    TAttachedRef attached = CreateAttachedPowerup(keyword);
    ReleaseAttachedPowerup(attached);
    // Same round trip for the virtual function nodes: take one, give it straight back.
    TNodeRef node = NewVirtualFunctionNode();
    FreeVirtualFunctionNode(node);
    // Comes last, since from here on calls made through the powerup system arrive at the
    // definition system.
    InstallPowerupDefinitionSystem();
}
