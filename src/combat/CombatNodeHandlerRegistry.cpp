// The combat-node handler registry: the keyword table in registration order, the map
// from interned keyword to handler object, and the lookup with its "%default%" fallback.
#include "combat/CombatNodeHandlerRegistry.h"

#include <cstring>

#include "combat/events/EventKeyTable.h"
#include "core/KeyIndex.h"

#include "combat/handlers/GuardDecideHandler.h"
#include "combat/handlers/IdleHandlers.h"
#include "combat/handlers/JumpHandlers.h"
#include "combat/handlers/ReactionHandlers.h"
// The movement, air, charge, flying, swimming and small-rule families.
#include "combat/handlers/AirHandlers.h"
#include "combat/handlers/FlyingHandlers.h"
#include "combat/handlers/SwimHandlers.h"
// Weapon, grenade and mounted-gun handlers.
#include "combat/handlers/WeaponHandlers.h"
// Grab, hold and ally throw.
#include "combat/handlers/GrabHandlers.h"
// Thrown, fastball and pop-up handlers.
#include "combat/handlers/ThrownHandlers.h"
// Pickup and carry handlers.
#include "combat/handlers/PickupHandlers.h"
// The button-tap challenge, climbing, the spinning top, stick press, repeat attack and
// twirl loops.
#include "combat/handlers/ButtonTapHandler.h"
#include "combat/handlers/ClimbingHandler.h"
#include "combat/handlers/StickHandlers.h"
// Push and pull, telekinesis, lock-on, beam, lunge and the returning projectile.
#include "combat/handlers/LockOnHandlers.h"
#include "combat/handlers/PushPullHandlers.h"
#include "combat/handlers/ReturningProjectileHandler.h"
#include "combat/handlers/TelekinesisHandler.h"
// The teleporting hero's dash start, frenzy dash and stomp.
#include "combat/handlers/TeleportHandlers.h"
// Single heroes' special moves and the rider decision.
#include "combat/handlers/HeroSpecialHandlers.h"
// The channelled and the tapped chain lightning.
#include "combat/handlers/ChainLightningHandlers.h"

namespace
{
using FConstructHandler = CCombatNodeHandler* (*)(CCombatNodeHandlerMap& map, handle_str<0> key);

template <class T> CCombatNodeHandler* Construct(CCombatNodeHandlerMap& map, handle_str<0> key)
{
    return map.emplace<T>(key);
}

struct SHandlerEntry
{
    const char* m_pszName;
    FConstructHandler m_pfnConstruct;
};

// Every handler keyword with the class it makes.
constexpr SHandlerEntry kHandlers[kCombatNodeHandlerEntries] = {
    {"ch_idle", &Construct<CCHIdle>},
    {"ch_bored_loop", &Construct<CCHBoredLoop>},
    {"ch_bored_generic", &Construct<CCHBoredGeneric>},
    {"ch_guard_decide", &Construct<CCHGuardDecide>},
    {"ch_move", &Construct<CCHMoveStandard>},
    {"ch_jump", &Construct<CCHJump>},
    {"ch_move_jump", &Construct<CCHMoveJump>},
    {"ch_move_jump_land", &Construct<CCHMoveJumpLand>},
    {"ch_tele_jump", &Construct<CCHTeleJump>},
    {"ch_jump_punch", &Construct<CCHJumpPunch>},
    {"ch_jump_smash", &Construct<CCHJumpHoldSmash>},
    {"ch_jump_smash_release", &Construct<CCHJumpSmashRelease>},
    {"ch_jump_lift_attack", &Construct<CCHJumpLiftAttack>},
    {"ch_dive_kick_prep", &Construct<CCHDiveKickPrep>},
    {"ch_dive_kick", &Construct<CCHDiveKick>},
    {"ch_teleport_stomp", &Construct<CCHTeleportStomp>},
    {"ch_teleport_frenzy_dash", &Construct<CCHTeleportFrenzyDash>},
    {"ch_teleport_dash_start", &Construct<CCHTeleportDashStart>},
    {"ch_move_tele_land", &Construct<CCHMoveTeleLand>},
    {"ch_strafe", &Construct<CCHStrafe>},
    {"ch_spin", &Construct<CCHSpin>},
    {"ch_flying", &Construct<CCHFlying>},
    {"ch_skating", &Construct<CCHSkating>},
    {"ch_surfing", &Construct<CCHSurfing>},
    {"ch_tavrin_surfing", &Construct<CCHTavrinSurfing>},
    {"ch_bumper_move", &Construct<CCHBumperMove>},
    {"ch_bfg", &Construct<CCHBFG>},
    {"ch_bfgfire", &Construct<CCHBFGFire>},
    {"ch_bfgend", &Construct<CCHBFGEnd>},
    {"ch_charge_move", &Construct<CCHChargeMove>},
    {"ch_jump_attack", &Construct<CCHJumpAttack>},
    {"ch_fly_charge", &Construct<CCHFlyCharge>},
    {"ch_fly_move", &Construct<CCHFlyMove>},
    {"ch_grab_hold_base", &Construct<CCHGrabHoldBase>},
    {"ch_grab_hold", &Construct<CCHGrabHold>},
    {"ch_grab_throw_ally", &Construct<CCHGrabThrowAlly>},
    {"ch_restore_visible_on_interrupt", &Construct<CCHRestoreVisibleOnInterrupt>},
    {"ch_hold_smash", &Construct<CCHHoldSmash>},
    {"ch_swim", &Construct<CCHSwim>},
    {"ch_move_swim", &Construct<CCHMoveSwim>},
    {"ch_move_swim_land", &Construct<CCHMoveSwimLand>},
    {"ch_swim_hold_smash", &Construct<CCHSwimHoldSmash>},
    {"ch_swim_charge", &Construct<CCHSwimCharge>},
    {"ch_team_vorkan", &Construct<CCHTeamVorkan>},
    {"ch_lock_strafe", &Construct<CCHLockStrafe>},
    {"ch_require_owner", &Construct<CCHRequireOwner>},
    {"ch_grab_victim", &Construct<CCHGrabVictim>},
    {"ch_grab_victim_no_break", &Construct<CCHGrabVictimNoBreak>},
    {"ch_thrown", &Construct<CCHThrownLoop>},
    {"ch_thrown_land", &Construct<CCHThrownLand>},
    {"ch_thrown_getup", &Construct<CCHThrownGetup>},
    {"ch_thrown_hit_wall", &Construct<CCHThrownHitWall>},
    {"ch_fastball", &Construct<CCHFastball>},
    {"ch_wall_lunge", &Construct<CCHWallLunge>},
    {"ch_pickup_grab", &Construct<CCHPickupStart>},
    {"ch_pickup", &Construct<CCHPickupEasy>},
    {"ch_pickup_idle", &Construct<CCHPickupIdle>},
    {"ch_pickup_walk", &Construct<CCHPickupWalk>},
    {"ch_pickup_throw", &Construct<CCHPickupThrow>},
    {"ch_popup", &Construct<CCHPopupBase>},
    {"ch_popup_land", &Construct<CCHPopupLand>},
    {"ch_air_spin", &Construct<CCHAirSpin>},
    {"ch_popup_attack", &Construct<CCHPopupAttack>},
    {"ch_pain", &Construct<CCHPain>},
    {"ch_trip", &Construct<CCHTrip>},
    {"ch_telekinesis", &Construct<CCHTelekinesis>},
    {"ch_lockon", &Construct<CCHLockOn>},
    {"ch_lockedon", &Construct<CCHLockedOn>},
    {"ch_constantbeam", &Construct<CCHConstantBeam>},
    {"ch_vaskeldecide", &Construct<CCHVaskelDecide>},
    {"ch_vaskelboltons", &Construct<CCHVaskelBoltOns>},
    {"ch_vaskelmovingboltons", &Construct<CCHVaskelMovingBoltOns>},
    {"ch_weapon_semi_auto", &Construct<CCHWeaponSemiAuto>},
    {"ch_grenade", &Construct<CCHGrenade>},
    {"ch_block", &Construct<CCHBlock>},
    {"ch_pushpull", &Construct<CCHPushPull>},
    {"ch_pushpull_begin", &Construct<CCHPushPullBegin>},
    {"ch_pushpull_lockon", &Construct<CCHPushPullLockon>},
    {"ch_pushpull_moving", &Construct<CCHPushPullMoving>},
    {"ch_pushpull_end", &Construct<CCHPushPullEnd>},
    {"ch_pushpullbreakout_moving", &Construct<CCHPushPullBreakoutMoving>},
    {"ch_push_moving", &Construct<CCHPushMoving>},
    {"ch_grivak_frenzy", &Construct<CCHGrivakFrenzy>},
    {"ch_grivak_lunge", &Construct<CCHGrivakLunge>},
    {"ch_ombral_fury", &Construct<CCHOmbralFury>},
    {"ch_calvane_chain_lightning", &Construct<CCHCalvaneChainLightning>},
    {"ch_button_tap_sequence", &Construct<CCHButtonTapSequence>},
    {"ch_arlox_sling_forward", &Construct<CCHArloxSlingForward>},
    {"ch_arlox_move_jump", &Construct<CCHArloxMoveJump>},
    {"ch_arlox_web_zip", &Construct<CCHArloxWebZip>},
    {"ch_pellora_stick", &Construct<CCHPelloraStickPress>},
    {"ch_twirl_stick_loop", &Construct<CCHTwirlStickLoop>},
    {"ch_twirl_stick_loop2", &Construct<CCHTwirlStickLoop2>},
    {"ch_repeat_attack", &Construct<CCHRepeatAttack>},
    {"ch_climbing", &Construct<CCHClimbing>},
    {"ch_lunge", &Construct<CCHLunge>},
    {"ch_brannoc_lightning", &Construct<CCHBrannocChainLightning>},
    {"ch_returning_projectile", &Construct<CCHReturningProjectile>},
    {"ch_stuck", &Construct<CCHStuck>},
    {"ch_cgidle", &Construct<CCHRiderDecide>},
    {"ch_bounce_roll", &Construct<CCHBounceRoll>},
    {"ch_bounce_dash", &Construct<CCHBounceDash>},
    {"ch_hold_leap", &Construct<CCHHoldLeap>},
    {"ch_morwick_spinning_top", &Construct<CCHMorwickSpinningTop>},
    {"ch_abort_node", &Construct<CCHAbortNode>},
    {kDefaultCombatNodeHandlerName, &Construct<CCombatNodeHandler>},
};

// The keywords in table order, and their index (ignoring case), made by the compiler.
constexpr auto kHandlerNames = KeyNamesOf<kCombatNodeHandlerEntries>(kHandlers, &SHandlerEntry::m_pszName);
constexpr TEventKeyTable<kCombatNodeHandlerEntries> kHandlerIndex(kHandlerNames.m_ap);

struct SRegistry
{
    CCombatNodeHandlerMap m_map;
    CCombatNodeHandler* m_apOrdered[kCombatNodeHandlerEntries] = {};
    // The "%default%" handler, looked up once: every node starts with it.
    CCombatNodeHandler* m_pDefault = nullptr;
    // What the map gives for each keyword, so that a node's lookup (through the keywords'
    // index) neither probes the interned texts nor walks the map.
    CCombatNodeHandler* m_apFound[kCombatNodeHandlerEntries] = {};

    SRegistry()
    {
        for (int32_t i = 0; i < kCombatNodeHandlerEntries; ++i)
            m_apOrdered[i] = kHandlers[i].m_pfnConstruct(m_map, handle_str<0>(kHandlers[i].m_pszName));
        m_pDefault = FindInMap(kDefaultCombatNodeHandlerName);
        for (int32_t i = 0; i < kCombatNodeHandlerEntries; ++i)
            m_apFound[i] = FindInMap(kHandlers[i].m_pszName);
    }

    // The map's handler of an interned name, or null.
    CCombatNodeHandler* FindInMap(const char* name)
    {
        const uint32_t at = m_map.find(handle_str<0>::Find(name));
        return at == quib::null_index ? nullptr : m_map.value(at);
    }
};

SRegistry& GetRegistry()
{
    static SRegistry s_registry;
    return s_registry;
}

// Fills the registry before the program's entry.
const bool g_bRegistered = (GetRegistry(), true);
} // namespace

const char* GetCombatNodeHandlerName(int32_t index)
{
    return index >= 0 && index < kCombatNodeHandlerEntries ? kHandlers[index].m_pszName : nullptr;
}

CCombatNodeHandler* GetCombatNodeHandlerAt(int32_t index)
{
    return index >= 0 && index < kCombatNodeHandlerEntries ? GetRegistry().m_apOrdered[index] : nullptr;
}

CCombatNodeHandler* GetCombatNodeHandler(const char* name)
{
    SRegistry& registry = GetRegistry();
    // The map is keyed by the exact keywords: a name that is no keyword in any case is
    // none of them, and one that matches a keyword exactly finds what the map holds for it.
    const int32_t row = kHandlerIndex.Find(kHandlerNames.m_ap, name);
    if (row < 0) return registry.m_pDefault;
    if (strcmp(kHandlers[row].m_pszName, name) == 0)
        return registry.m_apFound[row] ? registry.m_apFound[row] : registry.m_pDefault;
    // Another case of a keyword: asked of the map, which stores nothing for it.
    CCombatNodeHandler* handler = registry.FindInMap(name);
    return handler ? handler : registry.m_pDefault;
}

CCombatNodeHandler* GetDefaultCombatNodeHandler()
{
    return GetRegistry().m_pDefault;
}

const CCombatNodeHandlerMap& GetCombatNodeHandlerMap()
{
    return GetRegistry().m_map;
}
