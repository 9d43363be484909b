// Script functions of actors, their AI and combat: refills and hero-wide switches,
// scripted animations and combat nodes, hand-over between player and AI, AI orders,
// acting on and killing entities, lasers, projectiles and challenges.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/AnimIds.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/ExternalCombatNodeInterface.h"
#include "core/HandleStr.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/LaserEnt.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/session/GameObject.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "simulator/Simulator.h"

namespace
{
using K = EScriptKind;

// Resolves an argument to an actor, or null when it does not lead to one, so callers must test the
// result. Most then do nothing, while SetDefaultTargetFn uses null to clear the target.
CActor* ActorArg(const SScriptArgs* args, int32_t index)
{
    return AsActor(ScriptEntityArg(args, index, K::Actor));
}

// Every hero of all players that is an actor.
template <class F> void ForEachHero(F&& visit)
{
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    // The list holds handles, not pointers, and each is resolved just before its visit. A hero
    // that no longer resolves, perhaps because an earlier visit removed it, is skipped.
    for (int32_t i = 0; i < count; ++i)
        if (CActor* actor = GetActor(heroes[i])) visit(actor);
}

// ---- Hero-wide ----

CVariable* RestoreEnergyFn(SScriptArgs*)
{
    // Adds the hero's whole maximum instead of working out the missing part: a hero at 30 of 100
    // is given 100. Capping the sum is left to AddEnergyReserve.
    ForEachHero([](CActor* hero) { hero->AddEnergyReserve(hero->GetMaxEnergy(), 2); });
    return nullptr;
}
CVariable* RestoreHealthFn(SScriptArgs*)
{
    ForEachHero([](CActor* hero) { hero->AddHealthBonus(hero->GetMaxHealth(), 1); });
    return nullptr;
}
CVariable* AddVorkanPipFn(SScriptArgs*)
{
    ForEachHero([](CActor* hero) { hero->AddSpecialMeter(1.0f); });
    return nullptr;
}
CVariable* ControlPlayerHeroWithAiFn(SScriptArgs* args)
{
    const float seconds = GetScriptArgFloat(args, 0);
    // Turns a duration into the value that SetAutoControlTime takes, in three ranges. Anything
    // below -0.5 becomes -1, anything from there up to 0.0001 becomes 0, and a larger value
    // becomes an absolute end time. At game time 120, an argument of 5 gives 125. The wide margins
    // keep float rounding from moving -1 or 0 into another range.
    const float time = seconds < -0.5f     ? -1.0f
                       : seconds < 0.0001f ? 0.0f
                                           : GetGameObject().GetGameTime() + seconds;
    ForEachHero(
        [&](CActor* hero)
        {
            // Heroes that are down or already run by the AI keep their present auto-control time.
            // The others all get the same value, since it was computed once before the loop.
            if (CountsAsLiving(hero) && !hero->IsAiControlled()) hero->SetAutoControlTime(time);
        });
    return nullptr;
}
CVariable* SetTeamFollowFn(SScriptArgs* args)
{
    const bool on = ScriptArgSwitch(args, 0);
    ForEachHero([&](CActor* hero) { GetAi().SetBrainTeamFollow(hero->GetBrain(), on); });
    return nullptr;
}
CVariable* ReviveHeroesFn(SScriptArgs*)
{
    const float base = GetGameObject().GetReviveValue();
    ForEachHero(
        [&](CActor* hero)
        {
            // Only heroes that do not count as living go further, so running this on a healthy
            // team neither moves nor revives anyone.
            if (CountsAsLiving(hero)) return;
            const SCharacterRecord* record = hero->GetStatRecord();
            // A hero whose revive countdown still runs is left to it.
            if (record && record->m_pStats && record->m_pStats->GetReviveCountdown() > 0.0f) return;
            // Scheduled with no delay, then the hero is lifted to 600 units above the session's
            // revive value while keeping x and y. With a revive value of 100 the hero ends up at z
            // 700, whatever height it fell to.
            hero->ScheduleResurrection(0.0f, 0, 1.0f, 0, nullptr, true);
            const SVec3& o = hero->GetOrigin();
            hero->SetOrigin({o.x, o.y, base + 600.0f});
        });
    return nullptr;
}

// ---- Actor actions ----

CVariable* PlayAnimFn(SScriptArgs* args)
{
    const char* animation = GetScriptArgText(args, 0);
    const char* modeText = GetScriptArgText(args, 2);
    const char* scriptName = GetScriptArgText(args, 3);
    // Argument 1 names the entities, so one call can animate several actors. Returning true goes
    // on to the next one, also after an actor that could not play the animation.
    ForEachScriptEntity(args, 1, K::Actor,
                        [&](CEntity* e)
                        {
                            CActor* actor = static_cast<CActor*>(e);
                            const int32_t mode = LookupScriptConstant(kPlayModeConstants, modeText);
                            // Mode 1 enters a different node from the other modes. The choice is
                            // made by number, so the values in kPlayModeConstants and this test
                            // must stay in step.
                            CCombatNode* node = actor->FindNode(mode == 1 ? "gen_anim_stop" : "gen_anim");
                            int32_t animId = -1;
                            // Both lookups come before anything is changed, so an actor without
                            // the node, or an unknown animation name, leaves the current node
                            // running and the loop settings untouched.
                            if (!node || !LookupAnimId(animation, animId)) return true;
                            if (CCombatNode* current = actor->GetCurrentNode()) current->Interrupt(actor);
                            // Clears the loop left by an earlier script call before the new node
                            // is entered. Otherwise mode 0, which sets no loop below, would
                            // inherit the old one.
                            actor->SetScriptLoop(handle_str<3>(), 0);
                            actor->EnterNode(nullptr, node, animId, -1.0f, 6, false, false, -1.0f);
                            // The loop always names "gen_anim", even when mode 1 entered
                            // "gen_anim_stop". It is set after EnterNode, so the node is entered
                            // with the loop cleared.
                            if (mode != 0) actor->SetScriptLoop(handle_str<3>("gen_anim"), mode);
                            // An empty argument skips the call, so no empty name is written over
                            // the actor's script animation name.
                            if (scriptName[0]) actor->SetScriptAnimName(handle_str<3>(scriptName));
                            return true;
                        });
    return nullptr;
}
CVariable* LoopCombatNodeFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    if (!actor) return nullptr;
    const char* nodeName = GetScriptArgText(args, 1);
    // Empty text is turned into a default handle instead of a handle built from "". The same value
    // then serves both the node lookup and the loop.
    const handle_str<3> name = nodeName[0] ? handle_str<3>(nodeName) : handle_str<3>();
    if (CCombatNode* node = actor->FindNode(name))
        actor->EnterNode(nullptr, node, -1, -1.0f, 0, false, false, -1.0f);
    // Runs whether or not the node was found: with an unknown name the actor stays in its current
    // node but still receives the loop name and mode.
    actor->SetScriptLoop(name, LookupScriptConstant(kPlayModeConstants, GetScriptArgText(args, 2)));
    return nullptr;
}
CVariable* SetCombatNodeFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    if (!actor) return nullptr;
    const char* nodeName = GetScriptArgText(args, 1);
    // Uses ChangeNode where loopCombatNode uses EnterNode, and leaves the loop settings alone.
    // When the actor has no such node, nothing changes.
    if (CCombatNode* node = actor->FindNode(nodeName[0] ? handle_str<3>(nodeName) : handle_str<3>()))
        actor->ChangeNode(node, true, -1);
    return nullptr;
}
CVariable* PlayCombatNodeTriggerFn(SScriptArgs* args)
{
    // The actor that owns the node is argument 1, while argument 0 names the victims. Without a
    // source there is no node to fire, so the call ends here.
    CActor* source = ActorArg(args, 1);
    if (!source) return nullptr;
    const char* nodeName = GetScriptArgText(args, 2);
    // Only the low eight bits survive the cast, so tags must lie between 0 and 255; 258 would fire
    // tag 2.
    const uint8_t tag = uint8_t(GetScriptArgInt(args, 3));
    const uint32_t sourceHandle = source->GetHandle();
    ForEachScriptEntity(args, 0, K::Actor,
                        [&](CEntity* victim)
                        {
                            // The source may have gone while an earlier event ran.
                            CActor* s = GetActor(sourceHandle);
                            // Returning false ends the walk, because no remaining victim can be
                            // served without the source. A source that merely lacks the node does
                            // not stop it.
                            if (!s) return false;
                            if (CCombatNode* node = s->FindNode(nodeName))
                                node->FireTaggedEvent(tag, victim, s);
                            return true;
                        });
    return nullptr;
}
CVariable* FaceEntityFn(SScriptArgs* args)
{
    // Tests only that both arguments were passed, not that they lead to an entity. The target is
    // then looked up once, so all the actors turn to the same one.
    if (!GetScriptArg(args, 0) || !GetScriptArg(args, 1)) return nullptr;
    const uint32_t target = FindScriptEntity(GetScriptArgText(args, 1));
    ForEachScriptEntity(args, 0, K::Actor,
                        [&](CEntity* e)
                        {
                            static_cast<CActor*>(e)->TurnToFaceEntity(target);
                            return true;
                        });
    return nullptr;
}
CVariable* DropWeaponFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    if (!actor) return nullptr;
    const SVec3 zero{0.0f, 0.0f, 0.0f};
    actor->DropWeapon(zero, zero, ScriptArgSwitch(args, 1), false);
    // The weapon is dropped first, and the follow-up node is optional: an actor without it has
    // still dropped the weapon.
    if (CCombatNode* node = actor->FindNode("DropActorAsWeapon"))
        actor->TryStartNodeForButton(node->GetHandler(), 254, 0);
    return nullptr;
}
CVariable* SetVictimFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    const uint32_t victim = FindScriptEntity(GetScriptArgText(args, 1));
    // A handle of 0 means the name found nothing. The actor then keeps the victim it had, so this
    // function cannot be used to clear one.
    if (actor && victim) actor->SetVictim(victim);
    return nullptr;
}
CVariable* SetNoTargetFn(SScriptArgs* args)
{
    if (CActor* actor = ActorArg(args, 0)) actor->SetNoTarget(ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* SetDefaultTargetFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    if (actor) actor->SetScriptFlag(CActor::kScriptDefaultTarget, true);
    // Reached even without an actor: handle 0 then clears the session's default target. Returning
    // early, as the neighbouring functions do, would take that ability away from scripts.
    GetGameObject().SetDefaultTarget(actor ? actor->GetHandle() : 0u);
    return nullptr;
}
CVariable* AddBoltonFn(SScriptArgs* args)
{
    // The script's argument order differs from the call's: argument 4 is the flag and goes in
    // ahead of argument 3. The flag is on only for exactly 1; other numbers count as off.
    if (CActor* actor = ActorArg(args, 0))
        GetExtrnalCombatNodeInterface().AddBoltOn(actor, GetScriptArgText(args, 1), GetScriptArgText(args, 2),
                                                  GetScriptArgInt(args, 4) == 1, GetScriptArgText(args, 3));
    return nullptr;
}
CVariable* RemoveBoltonFn(SScriptArgs* args)
{
    if (CActor* actor = ActorArg(args, 0))
        GetExtrnalCombatNodeInterface().RemoveBoltOns(actor, GetScriptArgInt(args, 1) == 1);
    return nullptr;
}
CVariable* ResurrectFn(SScriptArgs* args)
{
    // Unlike reviveHeroes, this takes a single actor, tests neither its life state nor a
    // countdown, and leaves its position alone.
    if (CActor* actor = ActorArg(args, 0)) actor->ScheduleResurrection(0.0f, 0, 0.5f, 1, nullptr, false);
    return nullptr;
}
CVariable* LevelUpFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    const int32_t levels = GetScriptArgInt(args, 1);
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (!record || levels < 1) return nullptr;
    // Finds the total experience for the target level, then grants the difference. At level 10
    // with 2 levels asked, the total for level 12 is looked up; if that is 5000 and the actor has
    // 4200, it gains 800. The signed 64-bit type lets the difference go negative instead of
    // wrapping.
    const int64_t needed =
        GetCharacters().GetExperienceForLevel(int32_t(record->GetEffectiveLevel()) + levels);
    const int64_t grant = needed - int64_t(record->GetExperience());
    // An actor that already has enough experience gets nothing. Without this test a negative
    // difference would turn into a huge unsigned grant.
    if (grant > 0) actor->GainExperience(uint32_t(grant));
    return nullptr;
}

// ---- Hand-over between player and AI ----

CVariable* ControlNpcFn(SScriptArgs* args)
{
    CActor* next = ActorArg(args, 0);
    CActor* current = ActorArg(args, 1);
    // The current actor must really be under player control and differ from the next one. All
    // refusals come before the first change, so a rejected call leaves both actors as they were.
    if (!next || !current || next == current || current->IsAiControlled()) return nullptr;
    const int32_t slot = current->GetPlayerIndex();
    if (slot < 0) return nullptr;
    // Only the slots change here: the hand-back and the take-over then flip the AI state
    // themselves (restarting the old leader's brain, stopping the new one's and starting
    // its use search), which they skip for an actor whose state was flipped already.
    current->SetPlayerSlot(-1);
    // The old leader's slot was released just before, so the two actors do not hold the same slot
    // at once. The number was saved earlier because the old leader no longer has it.
    next->SetPlayerSlot(slot);
    current->ReturnToAI();
    next->TakePlayerControl(0);
    const bool mark = ScriptArgSwitch(args, 2);
    // Both actors get the same flag value, so a call with the switch off also removes a mark left
    // by an earlier hand-over.
    current->SetScriptFlag(CActor::kScriptHandOver, mark);
    next->SetScriptFlag(CActor::kScriptHandOver, mark);
    // The slot is pointed at its new actor last, once both actors have changed sides.
    SetPlayerActor(slot, next->GetHandle());
    return nullptr;
}

// ---- AI orders ----

// While a simulator course runs, an enemy that a player slot holds goes back to its brain.
void CourseRule(CActor* actor)
{
    // All three conditions must hold: outside a course, for other teams, or for an enemy without a
    // player slot, the actor is left alone. Callers run this before their own order, so the brain
    // is already back in charge when the order reaches it.
    if (!GetSimulator().IsCourseActive() || actor->GetTeam() != kFlagTeamEnemy || actor->GetPlayerIndex() < 0)
        return;
    // The slot goes first and ReturnToAI follows, the same order as in ControlNpcFn, where
    // flipping the AI state beforehand would make the hand-back skip its work.
    actor->SetPlayerSlot(-1);
    actor->ReturnToAI();
}
CVariable* SetAggressionFn(SScriptArgs* args)
{
    const uint32_t level = uint32_t(GetScriptArgInt(args, 1));
    ForEachScriptEntity(args, 0, K::Actor,
                        [&](CEntity* e)
                        {
                            GetAi().SetBrainAggression(static_cast<CActor*>(e)->GetBrain(), level);
                            return true;
                        });
    return nullptr;
}
CVariable* AttackEntityWithTypeFn(SScriptArgs* args)
{
    CActor* attacker = ActorArg(args, 0);
    CEntity* target = ScriptEntityArg(args, 1);
    if (!attacker || !target) return nullptr;
    const int32_t kind = LookupScriptConstant(kAttackKindConstants, GetScriptArgText(args, 2));
    // Passes the entity's own name instead of the script's text, so an alias has been resolved by
    // now. An entity without a name is passed as null, not as an empty string.
    GetAi().AttackEntityWithType(attacker->GetBrain(),
                                 target->GetName().empty() ? nullptr : target->GetName().c_str(),
                                 uint32_t(kind), ScriptArgSwitch(args, 3));
    return nullptr;
}
CVariable* MoveToEntityFn(SScriptArgs* args)
{
    // The destination goes to the AI as plain text and is not looked up here, so a wrong name does
    // not stop the call at this point.
    if (CActor* actor = ActorArg(args, 0))
        GetAi().MoveBrainToEntity(actor->GetBrain(), GetScriptArgText(args, 1));
    return nullptr;
}
CVariable* SetPatternSequenceFn(SScriptArgs* args)
{
    if (CActor* actor = ActorArg(args, 0))
        GetAi().SetPatternSequence(actor->GetBrain(), GetScriptArgText(args, 1));
    return nullptr;
}
CVariable* SetFollowingHeroFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    // An actor that holds a player slot is refused, even if the AI is steering it at the moment,
    // because the test looks at the slot and not at who is in control.
    if (!actor || actor->GetPlayerIndex() >= 0) return nullptr;
    // The hero to follow is chosen at the time of the call: the script's activator, or else the
    // primary hero. It is passed along when following is switched off too.
    GetAi().SetBrainFollowingHero(actor->GetBrain(), ScriptArgSwitch(args, 1),
                                  ScriptActivatorOrPrimaryHero());
    return nullptr;
}
CVariable* SetCanMoveFn(SScriptArgs* args)
{
    if (CActor* actor = ActorArg(args, 0))
        GetAi().SetBrainCanMove(actor->GetBrain(), ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* SetFleeFn(SScriptArgs* args)
{
    if (CActor* actor = ActorArg(args, 0))
        GetAi().SetBrainFlee(actor->GetBrain(), ScriptArgSwitch(args, 1) ? 1 : 0);
    return nullptr;
}
CVariable* BeATeamPlayerFn(SScriptArgs* args)
{
    if (CActor* actor = ActorArg(args, 0))
        GetAi().SetBrainTeamPlayer(actor->GetBrain(), ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* StopHoldAiFn(SScriptArgs* args)
{
    // Can only release a hold; no argument of this function starts one.
    if (CActor* actor = ActorArg(args, 0)) GetAi().SetHoldAI(actor->GetBrain(), false, 0.0f);
    return nullptr;
}
CVariable* SetWaypointPathFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    if (!actor) return nullptr;
    CourseRule(actor);
    GetAi().SetBrainWaypointPath(actor->GetBrain(), GetScriptArgText(args, 1), GetScriptArgInt(args, 2));
    return nullptr;
}
CVariable* SetAiActiveFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    if (!actor) return nullptr;
    CourseRule(actor);
    GetAi().SetBrainActive(actor->GetBrain(), ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* SetAiActive2Fn(SScriptArgs* args)
{
    // Does what setAIActive does, but for all the actors that argument 0 leads to. The switch is
    // read once and applies to each of them, and the course rule is checked per actor.
    const bool on = ScriptArgSwitch(args, 1);
    ForEachScriptEntity(args, 0, K::Actor,
                        [&](CEntity* e)
                        {
                            CActor* actor = static_cast<CActor*>(e);
                            CourseRule(actor);
                            GetAi().SetBrainActive(actor->GetBrain(), on);
                            return true;
                        });
    return nullptr;
}

// ---- Entity actions ----

CVariable* ActOn(SScriptArgs* args, bool silent)
{
    // Shared body of act and actSilent, which differ only in the silent flag. The activator is
    // optional: a name that finds nothing gives handle 0, and the entities then act with a null
    // activator.
    const uint32_t activator = FindScriptEntity(GetScriptArgText(args, 1));
    ForEachScriptEntity(args, 0, K::ActionEnt,
                        [&](CEntity* e)
                        {
                            // Resolved each time: an earlier act may have removed it.
                            static_cast<CActionEntity*>(e)->Act(activator ? GetEntity(activator) : nullptr,
                                                                silent, nullptr);
                            return true;
                        });
    return nullptr;
}
CVariable* ActFn(SScriptArgs* args)
{
    return ActOn(args, false);
}
CVariable* ActSilentFn(SScriptArgs* args)
{
    return ActOn(args, true);
}
CVariable* EnableTargetsFn(SScriptArgs* args)
{
    ForEachScriptEntity(args, 0, K::ActionEnt,
                        [](CEntity* e)
                        {
                            static_cast<CActionEntity*>(e)->EnableTargets();
                            return true;
                        });
    return nullptr;
}
CVariable* KillEntityFn(SScriptArgs* args)
{
    ForEachScriptEntity(args, 0, K::GameEnt,
                        [](CEntity* e)
                        {
                            e->Kill(false, false);
                            return true;
                        });
    return nullptr;
}
CVariable* KillEntitySilentFn(SScriptArgs* args)
{
    // Accepts the broad kind Ent, where killEntity asks for GameEnt, so the casts below need their
    // own kind tests.
    ForEachScriptEntity(args, 0, K::Ent,
                        [](CEntity* e)
                        {
                            // The two kind tests are independent, and an entity that passes both
                            // has both records silenced. This happens before Kill, so the change
                            // is in place when the entity dies.
                            if (IsScriptKind(e, K::ActionEnt))
                                static_cast<CActionEntity*>(e)->SilenceActRecord();
                            if (IsScriptKind(e, K::PhysEnt))
                                static_cast<CPhysicalEntity*>(e)->SilenceDeathRecord();
                            e->Kill(false, false);
                            return true;
                        });
    return nullptr;
}
CVariable* SwapInStumpFn(SScriptArgs* args)
{
    ForEachScriptEntity(args, 0, K::Ent,
                        [](CEntity* e)
                        {
                            // Drops the death record instead of silencing it, and leaves the act
                            // record alone. Entities of other kinds are simply killed.
                            if (IsScriptKind(e, K::PhysEnt))
                                static_cast<CPhysicalEntity*>(e)->DropDeathRecord();
                            e->Kill(false, false);
                            return true;
                        });
    return nullptr;
}
CVariable* ForceWinFn(SScriptArgs* args)
{
    // The kind filter is what makes the cast valid: an entity of another kind comes back as null
    // and nothing is won.
    if (CEntity* e = ScriptEntityArg(args, 0, K::ChallengeEnt)) static_cast<CChallengeEntity*>(e)->Win();
    return nullptr;
}
CVariable* SetLaserTargetFn(SScriptArgs* args)
{
    CEntity* laser = ScriptEntityArg(args, 0, K::LaserEnt);
    // The target must exist; the laser keeps the text as written (an alias stays one).
    if (laser && ScriptEntityArg(args, 1))
        static_cast<CLaserEntity*>(laser)->SetTargetName(GetScriptArgText(args, 1));
    return nullptr;
}
CVariable* SetHomingIdFn(SScriptArgs* args)
{
    CEntity* projectile = ScriptEntityArg(args, 0, K::ProjectileEnt);
    CEntity* target = ScriptEntityArg(args, 1);
    if (!projectile || !target) return nullptr;
    CProjectileEntity* p = static_cast<CProjectileEntity*>(projectile);
    // Only a projectile that carries attack info can be given a target. The handle ties it to this
    // one entity, whereas setLaserTarget stores a name.
    if (p->HasAttackInfo()) p->SetHomingTarget(target->GetHandle());
    return nullptr;
}

// Each row binds a function to its script name, followed by the return type and one letter per
// argument. For playCombatNodeTrigger, "aasi" means two entity arguments, a text and an integer,
// matching indexes 0 to 3 in the function. Switches are declared as text, "s". When a function
// reads its arguments at other indexes, its row must change with it.
const TFunctionLookup kRows[] = {
    {RestoreEnergyFn, "restoreEnergy", "n", ""},
    {RestoreHealthFn, "restoreHealth", "n", ""},
    {AddVorkanPipFn, "addVorkanPip", "n", ""},
    {ControlPlayerHeroWithAiFn, "controlPlayerHeroWithAI", "n", "f"},
    {SetTeamFollowFn, "setTeamFollow", "n", "s"},
    {ReviveHeroesFn, "reviveHeroes", "n", "s"},
    {PlayAnimFn, "playanim", "n", "sass"},
    {LoopCombatNodeFn, "loopCombatNode", "n", "ass"},
    {SetCombatNodeFn, "setCombatNode", "n", "as"},
    {PlayCombatNodeTriggerFn, "playCombatNodeTrigger", "n", "aasi"},
    {FaceEntityFn, "faceEntity", "n", "aa"},
    {DropWeaponFn, "dropWeapon", "n", "as"},
    {SetVictimFn, "setVictim", "n", "aa"},
    {SetNoTargetFn, "setNoTarget", "n", "as"},
    {SetDefaultTargetFn, "setDefaultTarget", "n", "a"},
    {AddBoltonFn, "addBolton", "n", "asssd"},
    {RemoveBoltonFn, "removeBolton", "n", "ad"},
    {ResurrectFn, "resurrect", "n", "a"},
    {LevelUpFn, "levelUp", "n", "ai"},
    {ControlNpcFn, "controlNPC", "n", "aas"},
    {SetAggressionFn, "setAggression", "n", "ai"},
    {AttackEntityWithTypeFn, "attackEntityWithType", "n", "aass"},
    {MoveToEntityFn, "moveToEntity", "n", "as"},
    {SetPatternSequenceFn, "setPatternSequence", "n", "as"},
    {SetFollowingHeroFn, "setFollowingHero", "n", "as"},
    {SetCanMoveFn, "setCanMove", "n", "as"},
    {SetFleeFn, "setFlee", "n", "as"},
    {BeATeamPlayerFn, "beATeamPlayer", "n", "as"},
    {StopHoldAiFn, "stopHoldAI", "n", "a"},
    {SetWaypointPathFn, "setWaypointPath", "n", "asi"},
    {SetAiActiveFn, "setAIActive", "n", "as"},
    {SetAiActive2Fn, "setAIActive2", "n", "as"},
    {ActFn, "act", "n", "aa"},
    {ActSilentFn, "actSilent", "n", "aa"},
    {EnableTargetsFn, "enableTargets", "n", "a"},
    {KillEntityFn, "killEntity", "n", "a"},
    {KillEntitySilentFn, "killEntitySilent", "n", "a"},
    {SwapInStumpFn, "swapInStump", "n", "a"},
    {ForceWinFn, "forceWin", "n", "a"},
    {SetLaserTargetFn, "setLaserTarget", "n", "aa"},
    {SetHomingIdFn, "setHomingID", "n", "aa"},
};
} // namespace

SNativeTable GetActorAiNatives()
{
    // The count is derived from the array, so a new row needs no other change here. The rows have
    // static storage, so the pointer stays valid after the return.
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
