// The world-acting script functions on the demo stage: entity properties, actors and
// their AI, the camera and the mood, each called the way the interpreter calls a native
// (its row found by name, its arguments as script values).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "fmodex/Fmod.h"
#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorPlayerControl.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/nodes/CombatNode.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/LaserEnt.h"
#include "game/GameFixture.h"
#include "game/ScriptCalls.h"
#include "game/map/Map.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "render/ModelIGB.h"
#include "render/Playfield.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/ScriptValue.h"
#include "script/natives/NativeConventions.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
CEntity* Find(const char* name)
{
    return GetWorld()->FindEntityByName(name);
}
CActor* FindActor(const char* name)
{
    return AsActor(Find(name));
}

class ScriptWorldGame : public GameTest
{
  protected:
    // The demo team seated and the stage loaded, before its timeline's first step.
    void LoadStage()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_TRUE(Exec("loadmap demo_stage"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
        ASSERT_NE(Find("stage_guard"), nullptr);
    }
    static uint32_t HeroAt(int32_t i)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t n = GetGameObject().GetHeroes(heroes, -1);
        return i < n ? heroes[i] : 0u;
    }
};
} // namespace

TEST_F(ScriptWorldGame, EntityPropertyFunctionsAsATableOfCases)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActor* guard = FindActor("stage_guard");
    CActor* grub = FindActor("stage_grub_1");
    CEntity* crate = Find("stage_crate");
    ASSERT_TRUE(guard && grub && crate);

    // Identity of a missing entity and a nameless one.
    EXPECT_EQ(Call("getIDString", {"no_such_entity"}), "0");
    EXPECT_EQ(Call("getIDString", {"stage_guard"}), std::to_string(guard->GetHandle()));
    uint32_t world = 0;
    GetWorld()->GetWorldEntityHandle(world);
    CEntity* worldEntity = GetEntity(world);
    ASSERT_NE(worldEntity, nullptr);
    const std::string worldId = std::to_string(world);
    EXPECT_EQ(Call("getName", {worldId.c_str()}),
              worldEntity->GetName().empty() ? "" : worldEntity->GetName().c_str());
    EXPECT_EQ(Call("getName", {"no_such_entity"}), "");

    // Health: capped at the maximum; the maximum leaves the health.
    const float max = guard->GetMaxHealth();
    Call("setHealth", {"stage_guard", "100000"});
    EXPECT_FLOAT_EQ(guard->GetHealth(), max);
    Call("setHealthMax", {"stage_guard", "1"});
    EXPECT_FLOAT_EQ(guard->GetMaxHealth(), 1.0f);
    EXPECT_FLOAT_EQ(guard->GetHealth(), max) << "the current health stays";
    Call("setHealthMax", {"stage_guard", std::to_string(int(max)).c_str()});

    // Structure: the low 8 bits, then at most 2.
    for (const char* value : {"5", "258"})
    {
        SCOPED_TRACE(value);
        Call("setStructure", {"stage_crate", "0"});
        Call("setStructure", {"stage_guard", value});
        EXPECT_EQ(guard->GetStructure(), 2);
    }

    // The list form moves every entity of a shared name, the single form one.
    CActor* grub2 = FindActor("stage_grub_2");
    ASSERT_NE(grub2, nullptr);
    Call("setName", {"stage_grub_1", "stage_grubs"});
    Call("setName", {"stage_grub_2", "stage_grubs"});
    Call("setPosZ", {"stage_grubs", "77"});
    EXPECT_FLOAT_EQ(grub->GetOrigin().z, 77.0f);
    EXPECT_FLOAT_EQ(grub2->GetOrigin().z, 77.0f);
    const float x1 = grub->GetOrigin().x, x2 = grub2->GetOrigin().x;
    Call("setPosX", {"stage_grubs", "-33"});
    EXPECT_EQ(int(grub->GetOrigin().x == -33.0f) + int(grub2->GetOrigin().x == -33.0f), 1);
    EXPECT_TRUE(grub->GetOrigin().x == x1 || grub2->GetOrigin().x == x2);
    Call("setPosZ", {"_ALL_HEROES_", "12"});
    EXPECT_FLOAT_EQ(GetEntity(HeroAt(0))->GetOrigin().z, 12.0f);
    EXPECT_EQ(Call("getPosZ", {"_HERO1_"}), "12");
    Call("setName", {"stage_grubs", "stage_grub_1"});
    grub2->Rename("stage_grub_2");
    grub->Rename("stage_grub_1");

    // Hint types by name; an unknown one is 12.
    Call("setHintType", {"stage_crate", "talk"});
    EXPECT_EQ(static_cast<CGameEntity*>(crate)->GetHintType(), 3);
    Call("setHintType", {"stage_crate", "no_such_hint"});
    EXPECT_EQ(static_cast<CGameEntity*>(crate)->GetHintType(), 12);

    // No weapon in hand, no name; a missing actor the same.
    EXPECT_EQ(Call("getHeldWeapon", {"stage_guard"}), "");
    EXPECT_EQ(Call("getHeldWeapon", {"no_such_entity"}), "");
    EXPECT_EQ(Call("getAIControlled", {"stage_guard"}), "1");

    // Living: an empty list and non-physical entities are not.
    EXPECT_EQ(Call("alive", {"no_such_entity"}), "0");
    EXPECT_EQ(Call("alive", {"stage_mark"}), "0");
    EXPECT_EQ(Call("alive", {"stage_guard"}), "1");

    // Visibility: an actor through its own switch; a game entity through its bits.
    Call("setInvisible", {"stage_guard", "TRUE"});
    EXPECT_TRUE(guard->TestState(CActor::kSInvisible));
    Call("setInvisible", {"stage_guard", "FALSE"});
    EXPECT_FALSE(guard->TestState(CActor::kSInvisible));
    Call("setInvisible", {"stage_crate", "TRUE"});
    EXPECT_FALSE(crate->TestFlag(kFlagDistanceCull));
    Call("setInvisible", {"stage_crate", "FALSE"});
    EXPECT_TRUE(crate->TestFlag(kFlagDistanceCull));
    static_cast<CGameEntity*>(crate)->SetState3Bit(CGameEntity::kS3NoDistanceCull, true);
    Call("setInvisible", {"stage_crate", "TRUE"});
    Call("setInvisible", {"stage_crate", "FALSE"});
    EXPECT_FALSE(crate->TestFlag(kFlagDistanceCull)) << "nodistancecull keeps it out of the cull";
    static_cast<CGameEntity*>(crate)->SetState3Bit(CGameEntity::kS3NoDistanceCull, false);

    // A side's actors hidden and shown; a side name not in the table names none.
    Call("setTeamInvisible", {"BEHAVED_TEAM_ENEMY", "TRUE"});
    EXPECT_FALSE(guard->TestFlag(kFlagDistanceCull));
    EXPECT_FALSE(guard->TestFlag(kFlagInView));
    Call("setTeamInvisible", {"behaved_team_enemy", "FALSE"});
    EXPECT_TRUE(guard->TestFlag(kFlagDistanceCull));
    Call("setTeamInvisible", {"BEHAVED_TEAM_NOBODY", "TRUE"});
    EXPECT_TRUE(guard->TestFlag(kFlagDistanceCull));

    // Sides: a known name moves the actor; an unknown one changes nothing.
    Call("setteam", {"BEHAVED_TEAM_ALT_ENEMY", "stage_grub_1"});
    EXPECT_TRUE(grub->TestFlag(kFlagTeamAltEnemy));
    EXPECT_FALSE(grub->TestFlag(kFlagTeamEnemy));
    const SEntityFlags before = grub->GetFlags();
    Call("setteam", {"BEHAVED_TEAM_NOBODY", "stage_grub_1"});
    EXPECT_TRUE(grub->GetFlags() == before);
    EXPECT_FALSE(grub->TestFlag(kFlagNoClip));

    // The boost caps the attribute and still shows its message in mode 3.
    SCharacterRecord* record = guard->GetStatRecord();
    ASSERT_NE(record, nullptr);
    record->m_attributes.SetAttribute(0, 250);
    const int32_t messages = GetHud().GetMessageCount();
    Call("permanentStatBoost", {"stage_guard", "striking"});
    EXPECT_EQ(record->m_attributes.GetAttribute(0), 250);
    EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);
    EXPECT_EQ(GetHud().GetMessageModeValue(), 3);
    EXPECT_NE(std::string(GetHud().GetNewestMessageText()).find("Striking +1"), std::string::npos)
        << GetHud().GetNewestMessageText();
    Call("permanentStatBoost", {"stage_guard", "no_such_stat"});
    EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);
}

// The animated chest lid of the demo zone takes the speed; a list led by an actor changes
// nothing, not even the lid behind the actor.
TEST_F(ScriptWorldGame, SetAnimSpeedStopsAtTheFirstActorOfItsList)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    auto rateOf = [](const char* name) -> float
    {
        CGameEntity* game = ToGameEntity(Find(name));
        IModelIGB* scene = game ? GetLoadedIGB(game->GetModel()) : nullptr;
        IRigidAnimCtrl* anim = scene ? scene->GetAnimCtrl() : nullptr;
        return anim ? anim->GetRate() : -1.0f;
    };
    ASSERT_FLOAT_EQ(rateOf("chest_lid_1"), 1.0f);
    Call("setAnimSpeed", {"chest_lid_1", "2.5"});
    EXPECT_FLOAT_EQ(rateOf("chest_lid_1"), 2.5f);
    // A list of one name: the first hero (the world's earliest actor), then the lid.
    CActor* hero = GetActor(HeroAt(0));
    ASSERT_NE(hero, nullptr);
    const std::string heroName = hero->GetName().c_str();
    CEntity* lid = Find("chest_lid_1");
    hero->Rename("chest_lid_1");
    ASSERT_EQ(FindScriptEntities("chest_lid_1"), 2);
    ASSERT_EQ(ScriptEntityList[0], hero) << "the actor leads the list";
    ASSERT_EQ(ScriptEntityList[1], lid);
    Call("setAnimSpeed", {"chest_lid_1", "0.5"});
    hero->Rename(heroName.c_str());
    EXPECT_FLOAT_EQ(rateOf("chest_lid_1"), 2.5f);
    // An entity without a scene of its own takes nothing and stops nothing.
    Call("setAnimSpeed", {"ferry_post", "3"});
    Call("setAnimSpeed", {"nobody_here", "3"});
    EXPECT_FLOAT_EQ(rateOf("chest_lid_1"), 2.5f);
}

// The course rule: while a simulator course runs, an actor on the enemy side that a player
// slot holds goes back to its brain before an AI order; outside a course it keeps its player.
TEST_F(ScriptWorldGame, TheCourseRuleFreesAnEnemyAPlayerSlotHolds)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    auto heldEnemy = []() -> CActor*
    {
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero) return nullptr;
        Call("setteam", {"BEHAVED_TEAM_ENEMY", hero->GetName().c_str()});
        return hero;
    };
    CActor* hero = heldEnemy();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetTeam(), int32_t(kFlagTeamEnemy));
    ASSERT_FALSE(GetSimulator().IsCourseActive());
    Call("setAIActive", {hero->GetName().c_str(), "TRUE"});
    EXPECT_EQ(hero->GetPlayerIndex(), 0) << "no course runs";
    EXPECT_FALSE(hero->IsAiControlled());
    Call("setteam", {"BEHAVED_TEAM_HERO", hero->GetName().c_str()});

    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    CSimulator& sim = GetSimulator();
    const float until = GameSeconds() + 10.0f;
    while (GameSeconds() < until && !(std::strcmp(GetMap().GetZoneName(), "demo_sim_arena") == 0 &&
                                      sim.IsCourseActive() && !sim.IsCoursePending()))
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(sim.IsCourseActive());
    hero = heldEnemy();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetPlayerIndex(), 0);
    ASSERT_FALSE(hero->IsAiControlled());
    Call("setAIActive2", {hero->GetName().c_str(), "TRUE"});
    EXPECT_EQ(hero->GetPlayerIndex(), -1) << "freed from its player slot";
    EXPECT_TRUE(hero->IsAiControlled()) << "back with its brain";
}

// A scripted animation interrupts the node the actor stands in: the node's events kept for
// an interruption fire then, and a plain change of node does not fire them.
TEST_F(ScriptWorldGame, PlayanimInterruptsTheCurrentNode)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActor* guard = FindActor("stage_guard");
    ASSERT_NE(guard, nullptr);
    auto nodeName = [&]() -> std::string
    {
        const CCombatNode* node = guard->GetCurrentNode();
        return node ? node->GetName()->c_str() : "";
    };
    FMOD::Null::SPlay play;
    // A plain change of node: no hum.
    Call("loopCombatNode", {"stage_guard", "gen_anim_cut", ""});
    ASSERT_EQ(nodeName(), "gen_anim_cut");
    FMOD::Null::ClearPlays();
    Call("loopCombatNode", {"stage_guard", "idle", ""});
    ASSERT_EQ(nodeName(), "idle");
    EXPECT_FALSE(FMOD::Null::GetPlay(0, play)) << "not interrupted";
    // The scripted animation cuts the pose short: its hum plays.
    Call("loopCombatNode", {"stage_guard", "gen_anim_cut", ""});
    ASSERT_EQ(nodeName(), "gen_anim_cut");
    FMOD::Null::ClearPlays();
    Call("playanim", {"ea_bored_loop_1", "stage_guard", "", ""});
    EXPECT_EQ(nodeName(), "gen_anim");
    EXPECT_TRUE(FMOD::Null::GetPlay(0, play)) << "the interruption's event";
}

TEST_F(ScriptWorldGame, SetHealthLeavesADeadPlayerHeroOfCompetitiveCoopDead)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActor* hero = AsActor(GetEntity(HeroAt(0)));
    ASSERT_NE(hero, nullptr);
    ASSERT_GE(hero->GetPlayerIndex(), 0);
    hero->Kill();
    GetGameObject().SetCoopMode(true);
    Call("setHealth", {"_HERO1_", "50"});
    EXPECT_LE(hero->GetHealth(), 0.0f);
    GetGameObject().SetCoopMode(false);
    Call("setHealth", {"_HERO1_", "50"});
    EXPECT_FLOAT_EQ(hero->GetHealth(), std::fmin(50.0f, hero->GetMaxHealth()));
}

// A list-form act whose target's act runs a script resolving other names still acts on
// every entity of its own list.
TEST_F(ScriptWorldGame, ListFormActWalksItsOwnCopyOfTheList)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActionEntity* trigger = AsActionEntity(Find("stage_trigger"));
    CActionEntity* laser = AsActionEntity(Find("stage_laser"));
    CEntity* crate = Find("stage_crate");
    ASSERT_TRUE(trigger && laser && crate);
    // The trigger and the laser share a name; the trigger's act script, queued by its act,
    // resolves the crate and so refills the shared entity list.
    trigger->Rename("stage_pair");
    laser->Rename("stage_pair");
    const uint8_t triggerActs = trigger->GetActCount(), laserActs = laser->GetActCount();
    Call("act", {"stage_pair", "_HERO1_"});
    EXPECT_EQ(trigger->GetActCount(), triggerActs + 1);
    EXPECT_EQ(laser->GetActCount(), laserActs + 1);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(crate->TestFlag(kFlagDistanceCull)) << "the trigger's script ran";
    // A visit that resolves other names at once (as a script run now does) still walks
    // its own entities, not the refilled shared list's.
    std::vector<uint32_t> seen;
    ForEachScriptEntity("stage_pair", EScriptKind::Ent,
                        [&](CEntity* e)
                        {
                            seen.push_back(e->GetHandle());
                            EXPECT_EQ(FindScriptEntities("_ALL_ENEMIES_"), 11);
                            return true;
                        });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), trigger->GetHandle()), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), laser->GetHandle()), seen.end());
}

TEST_F(ScriptWorldGame, ActorAndAiFunctionsAsATableOfCases)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CGame& game = GetGameObject();
    CActor* guard = FindActor("stage_guard");
    CActor* hero = AsActor(GetEntity(HeroAt(0)));
    ASSERT_TRUE(guard && hero);

    // The AI-drive time of the living player hero; a dead one is not touched.
    struct
    {
        const char* m_pSeconds;
        float m_fExpected;
    } drive[] = {{"-1", -1.0f}, {"0", 0.0f}, {"5", game.GetGameTime() + 5.0f}};
    for (const auto& c : drive)
    {
        SCOPED_TRACE(c.m_pSeconds);
        Call("controlPlayerHeroWithAI", {c.m_pSeconds});
        EXPECT_NEAR(hero->GetAutoControlTime(), c.m_fExpected, 0.01f);
    }

    // Scripted animations: the mode in any case; an unknown mode loops nothing; an
    // unknown animation leaves the actor.
    Call("playanim", {"ea_bored_loop_1", "stage_guard", "loop", "guard_idle"});
    EXPECT_EQ(guard->GetScriptLoopMode(), 2);
    EXPECT_STREQ(guard->GetScriptAnimName().c_str(), "guard_idle");
    Call("playanim", {"ea_bored_loop_1", "stage_guard", "SPIN", "guard_spin"});
    EXPECT_EQ(guard->GetScriptLoopMode(), 0);
    EXPECT_STREQ(guard->GetScriptAnimName().c_str(), "guard_spin");
    Call("playanim", {"no_such_anim", "stage_guard", "LOOP", "guard_none"});
    EXPECT_EQ(guard->GetScriptLoopMode(), 0);
    EXPECT_STREQ(guard->GetScriptAnimName().c_str(), "guard_spin");

    // Following: an actor of a player is not changed.
    IAI& ai = GetAi();
    const bool following = ai.IsBrainFollowingHero(hero->GetBrain());
    Call("setFollowingHero", {"_HERO1_", "TRUE"});
    EXPECT_EQ(ai.IsBrainFollowingHero(hero->GetBrain()), following);

    // Levels: 0 does nothing.
    const uint32_t xp = guard->GetStatRecord() ? guard->GetStatRecord()->GetExperience() : 0u;
    Call("levelUp", {"stage_guard", "0"});
    EXPECT_EQ(guard->GetStatRecord() ? guard->GetStatRecord()->GetExperience() : 0u, xp);

    // The default target: an actor, then a crate clears it.
    Call("setDefaultTarget", {"stage_guard"});
    EXPECT_EQ(game.GetDefaultTarget(), guard->GetHandle());
    Call("setDefaultTarget", {"stage_crate"});
    EXPECT_EQ(game.GetDefaultTarget(), 0u);

    // Refills reach the actor's reserve and bonus.
    hero->SetEnergy(0.0f);
    hero->SetHealth(1.0f, false);
    Call("restoreEnergy", {});
    Call("restoreHealth", {});
    EXPECT_FLOAT_EQ(hero->GetEnergyReserve(), hero->GetMaxEnergy());
    EXPECT_FLOAT_EQ(hero->GetHealthBonusTarget(), hero->GetMaxHealth());

    // The player slot moves to the other actor; not from an AI-controlled one.
    const int32_t slot = hero->GetPlayerIndex();
    ASSERT_GE(slot, 0);
    Call("controlNPC", {"stage_guard", "stage_grub_2"});
    EXPECT_TRUE(guard->IsAiControlled()) << "the grub is no player's";
    Call("controlNPC", {"stage_guard", "_HERO1_"});
    EXPECT_EQ(guard->GetPlayerIndex(), slot);
    EXPECT_TRUE(hero->IsAiControlled());
    // The take-over ran its course: the new leader looks for things to use.
    EXPECT_FALSE(guard->IsAiControlled());
    EXPECT_TRUE(guard->TestState(CActor::kSUseSearchPending)) << "the new leader can use nothing";

    // The laser keeps the target's text as written, an alias too; a missing target is refused.
    CLaserEntity* laser = static_cast<CLaserEntity*>(Find("stage_laser"));
    ASSERT_NE(laser, nullptr);
    Call("setLaserTarget", {"stage_laser", "_HERO1_"});
    EXPECT_STREQ(laser->GetTargetName(), "_HERO1_");
    Call("setLaserTarget", {"stage_laser", "no_such_entity"});
    EXPECT_STREQ(laser->GetTargetName(), "_HERO1_");

    // A dead hero keeps its drive time.
    Call("controlNPC", {"_HERO1_", "stage_guard"});
    hero->SetAutoControlTime(42.0f);
    hero->Kill();
    Call("controlPlayerHeroWithAI", {"5"});
    EXPECT_FLOAT_EQ(hero->GetAutoControlTime(), 42.0f);
}

TEST_F(ScriptWorldGame, ActorMarksBoltOnsAndPlacement)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActor* guard = FindActor("stage_guard");
    CActor* hero = AsActor(GetEntity(HeroAt(0)));
    ASSERT_TRUE(guard && hero);

    Call("setDestroyObjects", {"stage_guard", "TRUE"});
    EXPECT_TRUE(guard->GetDestroyObjects());
    Call("setDestroyObjects", {"stage_guard", "FALSE"});
    EXPECT_FALSE(guard->GetDestroyObjects());

    // The default target: the actor's mark and the combat queries' answer.
    Call("setDefaultTarget", {"stage_guard"});
    EXPECT_TRUE(guard->TestScriptFlag(CActor::kScriptDefaultTarget));
    EXPECT_TRUE(GetActorCombatQueries().IsDefaultTarget(guard));
    EXPECT_FALSE(GetActorCombatQueries().IsDefaultTarget(hero));
    Call("setDefaultTarget", {"stage_crate"});
    EXPECT_FALSE(GetActorCombatQueries().IsDefaultTarget(guard));

    // Bolt-ons: slot 1 with the flag 1, slot 3 otherwise; an unknown bone attaches nothing.
    Call("addBolton", {"stage_guard", "models/props/demo_club", "Bip01 R Hand", "", "1"});
    EXPECT_NE(guard->GetBoltOnModel(1), nullptr);
    Call("addBolton", {"stage_guard", "models/props/demo_club", "Bip01 L Hand", "", "0"});
    EXPECT_NE(guard->GetBoltOnModel(3), nullptr);
    Call("addBolton", {"stage_guard", "models/props/demo_club", "Bip01 R Hand", "", "1"});
    EXPECT_NE(guard->GetBoltOnModel(1), nullptr) << "replaces what the slot held";
    Call("removeBolton", {"stage_guard", "1"});
    EXPECT_EQ(guard->GetBoltOnModel(1), nullptr);
    EXPECT_NE(guard->GetBoltOnModel(3), nullptr);
    Call("removeBolton", {"stage_guard", "0"});
    EXPECT_EQ(guard->GetBoltOnModel(3), nullptr);
    Call("addBolton", {"stage_guard", "models/props/demo_club", "no bone", "", "1"});
    EXPECT_EQ(guard->GetBoltOnModel(1), nullptr);

    // The hand-over mark goes to both actors.
    Call("controlNPC", {"stage_guard", "_HERO1_", "TRUE"});
    EXPECT_TRUE(guard->TestScriptFlag(CActor::kScriptHandOver));
    EXPECT_TRUE(hero->TestScriptFlag(CActor::kScriptHandOver));
    Call("controlNPC", {"_HERO1_", "stage_guard", "FALSE"});
    EXPECT_FALSE(guard->TestScriptFlag(CActor::kScriptHandOver));
    EXPECT_FALSE(hero->TestScriptFlag(CActor::kScriptHandOver));
    EXPECT_GE(hero->GetPlayerIndex(), 0);

    // A game entity is placed at the angles at once: its model takes them without a turn.
    CGameEntity* crate = static_cast<CGameEntity*>(Find("stage_crate"));
    ASSERT_NE(crate, nullptr);
    Call("setAngles", {"stage_crate", " 0 0 2 "});
    SVec3 model{};
    crate->GetModelAngles(model);
    EXPECT_FLOAT_EQ(crate->GetAngles().z, 2.0f);
    EXPECT_FLOAT_EQ(model.z, 2.0f);

    // Rumble with no entity reaches every player's hero (rumble switched on in the options).
    CController* pad = static_cast<CController*>(GetInput().GetController(hero->GetPlayerIndex()));
    ASSERT_NE(pad, nullptr);
    GetInput().SetRumbleEnabled(true);
    // A pad rumbles once it has been used: one press of A (signal 5) arms it.
    Gap::Display::igGetNullInputBackend().getPad(0)->setSignal(5, 1.0f);
    ASSERT_TRUE(Frame());
    Gap::Display::igGetNullInputBackend().getPad(0)->setSignal(5, 0.0f);
    ASSERT_TRUE(Frame());
    Call("vibrate", {"", "RUMBLE", "0.8", "1"});
    EXPECT_TRUE(pad->IsMotorRunning(1));

    // An AI-controlled hero keeps its drive time.
    if (CActor* second = AsActor(GetEntity(HeroAt(1))))
    {
        ASSERT_TRUE(second->IsAiControlled());
        second->SetAutoControlTime(7.0f);
        Call("controlPlayerHeroWithAI", {"5"});
        EXPECT_FLOAT_EQ(second->GetAutoControlTime(), 7.0f);
    }
}

TEST_F(ScriptWorldGame, ReviveHeroesPassesOverARunningCountdownAndLiftsTheOthers)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActor* hero = AsActor(GetEntity(HeroAt(0)));
    ASSERT_TRUE(hero && hero->GetStatRecord() && hero->GetStatRecord()->m_pStats);
    IStatsData* stats = hero->GetStatRecord()->m_pStats;
    hero->Kill();
    stats->SetReviveCountdown(5.0f);
    const float z = hero->GetOrigin().z;
    Call("reviveHeroes", {"TRUE"});
    EXPECT_FLOAT_EQ(hero->GetOrigin().z, z) << "its countdown runs";
    stats->SetReviveCountdown(0.0f);
    Call("reviveHeroes", {"TRUE"});
    EXPECT_FLOAT_EQ(hero->GetOrigin().z, GetGameObject().GetReviveValue() + 600.0f);
}

TEST_F(ScriptWorldGame, DefaultTargetLeadsAFollowerWhileTheLeadHeroHasNoTarget)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CActor* guard = FindActor("stage_guard");
    CActor* lead = AsActor(GetEntity(HeroAt(0)));
    CActor* follower = FindActor("stage_grub_2");
    ASSERT_TRUE(guard && lead && follower);
    // The grub joins the heroes and follows them under its AI.
    Call("setteam", {"BEHAVED_TEAM_HERO", "stage_grub_2"});
    ASSERT_TRUE(follower->IsAiControlled());
    CActorAIDecision* brain = GetActorAIDecision(follower->GetBrain());
    ASSERT_NE(brain, nullptr);
    lead->SetTarget(0);
    guard->SetOrigin({lead->GetOrigin().x + 100.0f, lead->GetOrigin().y, lead->GetOrigin().z});
    SVec3 out{};
    Call("setDefaultTarget", {"stage_guard"});
    EXPECT_TRUE(brain->GetFollowPosition(out));
    EXPECT_FLOAT_EQ(out.x, guard->GetOrigin().x);
    EXPECT_FLOAT_EQ(out.y, guard->GetOrigin().y);
    Call("setDefaultTarget", {"stage_crate"});
    brain->GetFollowPosition(out);
    EXPECT_FALSE(out.x == guard->GetOrigin().x && out.y == guard->GetOrigin().y);
}

TEST_F(ScriptWorldGame, CameraFunctionsReachTheCameraAndThePlayfield)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    IPlayfield* main = GetGameObject().GetMainPlayfield();
    ASSERT_NE(main, nullptr);
    float nearZ = 0.0f, farZ = 0.0f;
    Call("cameraSetClipPlane", {"-1"});
    main->GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(nearZ, 32.0f);
    EXPECT_FLOAT_EQ(farZ, 4096.0f);
    Call("cameraSetClipPlane", {"0"});
    main->GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(farZ, 0.0f);

    CZephraCamera& camera = GetCamera();
    const float fov = camera.GetFOV();
    Call("cameraFOV", {"200", "0"});
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(camera.GetFOV(), fov) << "beyond 180 the camera refuses";

    // The relative move in world axes lands at the eye plus the offset.
    ASSERT_NE(camera.GetEye(), nullptr);
    const SVec3 eye = *camera.GetEye();
    Call("cameraMoveRelative", {"10 20 30", "0", "FALSE"});
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(camera.GetEye()->x, eye.x + 10.0f, 0.5f);
    EXPECT_NEAR(camera.GetEye()->y, eye.y + 20.0f, 0.5f);
    EXPECT_NEAR(camera.GetEye()->z, eye.z + 30.0f, 0.5f);
    // In the camera's axes the first component runs along its first axis.
    SVec3 a{}, b{}, c{};
    camera.GetPosition(a, b, c);
    const SVec3 from = *camera.GetEye();
    Call("cameraMoveRelative", {"40 0 0", "0", "TRUE"});
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(camera.GetEye()->x, from.x + 40.0f * a.x, 0.5f);
    EXPECT_NEAR(camera.GetEye()->y, from.y + 40.0f * a.y, 0.5f);

    // The screen fade reaches the HUD.
    Call("cameraFade", {"0.25", "2"});
    EXPECT_FLOAT_EQ(GetHud().GetFade().remainingTime, 2.0f);
    EXPECT_FLOAT_EQ(GetHud().GetFade().targetAlpha, 0.25f);
    EXPECT_FLOAT_EQ(GetHud().GetFade().totalTime, 2.0f);

    // A missing second entity or fifth argument does nothing.
    const SVec3 still = *camera.GetEye();
    const int32_t mode = camera.GetMode();
    Call("cameraFocusToEntityYaw", {"stage_guard", "300", "10", "no_such_entity", "0"});
    Call("cameraFollowMotionPathRelative", {"paths", "stage", "FALSE", "", "no_such_entity", "FALSE"});
    EXPECT_EQ(camera.GetMode(), mode);
    EXPECT_FLOAT_EQ(camera.GetEye()->x, still.x);
}

// The focus functions pass the distance, the second angle and the yaw in their order:
// the eye stands the distance away, the second angle lifts it, the yaw turns it.
TEST_F(ScriptWorldGame, TheFocusFunctionsPassTheirArgumentsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CEntity* guard = Find("stage_guard");
    ASSERT_NE(guard, nullptr);
    CZephraCamera& camera = GetCamera();
    struct SEye
    {
        float m_fFlat, m_fHeight, m_fX, m_fY;
    };
    auto focus = [&](const char* second, const char* yaw) -> SEye
    {
        Call("cameraFocusToEntity", {"stage_guard", "300", second, yaw, "0"});
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(Frame());
        const SVec3 e = *camera.GetEye();
        const SVec3 g = guard->GetOrigin();
        const float dx = e.x - g.x, dy = e.y - g.y;
        return {std::sqrt(dx * dx + dy * dy), e.z - g.z, dx, dy};
    };
    const SEye level = focus("0", "0");
    const SEye lifted = focus("30", "0");
    const SEye turned = focus("0", "90");
    EXPECT_GT(std::fabs(lifted.m_fHeight - level.m_fHeight), 100.0f) << "the third argument tilts";
    EXPECT_NEAR(turned.m_fFlat, level.m_fFlat, 5.0f) << "the fourth argument turns at the same distance";
    const float dot = turned.m_fX * level.m_fX + turned.m_fY * level.m_fY;
    EXPECT_NEAR(dot / (level.m_fFlat * turned.m_fFlat), 0.0f, 0.1f) << "a quarter turn";
    EXPECT_GT(level.m_fFlat, 250.0f);
}

TEST_F(ScriptWorldGame, TheNextZoneLoadPutsTheFarDistanceBack)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    Call("cameraSetClipPlane", {"900"});
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_stage"));
    float nearZ = 0.0f, farZ = 0.0f;
    GetGameObject().GetMainPlayfield()->GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(nearZ, 32.0f);
    EXPECT_FLOAT_EQ(farZ, 4096.0f);
}

TEST_F(ScriptWorldGame, MoodFunctionsSetLightsMusicAndRumble)
{
    ASSERT_NO_FATAL_FAILURE(LoadStage());
    CGame& game = GetGameObject();
    // Past the stage's own light fade.
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    // At once for "0" and "", over two seconds for "2".
    for (const char* seconds : {"0", ""})
    {
        SCOPED_TRACE(seconds);
        Call("setPartyLightColor", {"0.1 0.2 0.3", seconds});
        EXPECT_FLOAT_EQ(game.GetPartyLightColor().r, 0.1f);
        EXPECT_FLOAT_EQ(game.GetPartyLightColor().b, 0.3f);
        Call("setPartyLightColor", {"0.9 0.9 0.9", seconds});
    }
    Call("setPartyLightColor", {"0.1 0.1 0.1", "2"});
    ASSERT_TRUE(Frame());
    EXPECT_GT(game.GetPartyLightColor().r, 0.5f) << "fading, not there yet";
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_NEAR(game.GetPartyLightColor().r, 0.1f, 0.01f);

    // A colour with fewer than three numbers: the rest are 1.0.
    Call("setBossPartyLightColor", {"0.5"});
    EXPECT_FLOAT_EQ(game.GetBossPartyLightColor().r, 0.5f);
    EXPECT_FLOAT_EQ(game.GetBossPartyLightColor().g, 1.0f);
    EXPECT_FLOAT_EQ(game.GetBossPartyLightColor().b, 1.0f);

    // The music override fades in, and an empty cue fades it out and gives it back.
    Call("setMusicOverride", {"music/stage_theme", "0.7"});
    EXPECT_NE(GetGameSound().GetOverrideTrack(), -1);
    EXPECT_EQ(GetGameSound().GetMusicTarget(), CGameSound::kStateOverride);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_EQ(GetGameSound().GetMusicState(), CGameSound::kStateOverride);
    Call("setMusicOverride", {"", "0.7"});
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_EQ(GetGameSound().GetOverrideTrack(), -1);
    EXPECT_NE(GetGameSound().GetMusicState(), CGameSound::kStateOverride);

    // Rumble aimed at an AI-controlled actor starts no motor.
    CActor* hero = AsActor(GetEntity(HeroAt(0)));
    ASSERT_TRUE(hero && hero->GetPlayerIndex() >= 0);
    CController* pad = static_cast<CController*>(GetInput().GetController(hero->GetPlayerIndex()));
    ASSERT_NE(pad, nullptr);
    Call("vibrate", {"stage_guard", "RUMBLE", "0.8", "1"});
    EXPECT_FALSE(pad->IsMotorRunning(1));
    EXPECT_FALSE(pad->IsMotorRunning(0));

    // An unknown sound plays nothing, a known one plays at the entity.
    FMOD::Null::ClearPlays();
    Call("sound", {"", "no/such/sound", "stage_guard", ""});
    FMOD::Null::SPlay play;
    EXPECT_FALSE(FMOD::Null::GetPlay(0, play));
    Call("sound", {"", "char/brannoc_v/victory", "stage_guard", ""});
    EXPECT_TRUE(FMOD::Null::GetPlay(0, play));

    // The lights follow the sound level, held within 0 to 1.
    struct CLevelSound final : ISoundSystem
    {
        float m_fLevel = 0.0f;
        float GetSoundLevel() const override { return m_fLevel; }
        int32_t GetSoundId(const char*, int32_t, int32_t) override { return -1; }
        void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    } levels;
    ISoundSystem* real = GetSoundSystem();
    SetSoundSystem(&levels);
    const struct
    {
        float m_fLevel, m_fActs;
    } sounds[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.5f, 0.5f}};
    for (const auto& c : sounds)
    {
        SCOPED_TRACE(c.m_fLevel);
        levels.m_fLevel = c.m_fLevel;
        Call("fadeLightsWithSounds", {"0.8 0.6 0.4", "0"});
        EXPECT_NEAR(game.GetAmbientLightColor().r, 0.8f * c.m_fActs, 1e-4f);
        EXPECT_NEAR(game.GetAmbientLightColor().b, 0.4f * c.m_fActs, 1e-4f);
        EXPECT_NEAR(game.GetPartyLightRadiusScale(), c.m_fActs, 1e-4f);
    }
    SetSoundSystem(real);

    Call("setGameSpeed", {"0.5"});
}
