// Scripts in the running game: the demo zone's script, queued by the zone load, counts its
// visits and waits a second of game time; an inline "runscript" waits for a signal; the
// lever's act script sets a game variable; the variables travel through the save stream
// and a reload; entity arguments resolve against the live world.
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "entities/kinds/PlayerStart.h"
#include "core/Command.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

namespace
{
int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}
int32_t ZoneVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetZoneVar(name);
    return v ? v->AsInt() : -1;
}
} // namespace

TEST_F(GameTest, TheZoneScriptCountsWaitsAndKeepsItsVariablesThroughASave)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    CScriptSystem& scripts = *GetScriptSystem();
    // Queued by the load, it runs at the first frame after it.
    EXPECT_EQ(GameVar("demo_visits"), -1);
    ASSERT_TRUE(Frame());
    const float ranAt = GameSeconds();
    EXPECT_EQ(GameVar("demo_visits"), 1);
    EXPECT_EQ(ZoneVar("demo_enters"), 1);
    EXPECT_EQ(ZoneVar("demo_waited"), -1);

    // Its wait of one second ends at the first frame after it, not before.
    float before = GameSeconds();
    for (int32_t i = 0; i < 200 && ZoneVar("demo_waited") < 0; ++i)
    {
        before = GameSeconds();
        ASSERT_TRUE(Frame());
    }
    EXPECT_EQ(ZoneVar("demo_waited"), 1);
    EXPECT_LE(before, ranAt + 1.0f);
    EXPECT_GT(GameSeconds(), ranAt + 1.0f);

    // An inline wait keeps its script loaded past the command's unload until the signal.
    ASSERT_TRUE(Exec("runscript waitsignal('demo_go')"));
    EXPECT_TRUE(scripts.HasSignalWaiter("demo_go"));
    EXPECT_NE(scripts.FindScript("waitsignal('demo_go')"), nullptr);
    const int32_t instances = scripts.GetInstancesInUse();
    EXPECT_TRUE(GetPythonGameInterface().Signal("demo_go"));
    EXPECT_EQ(scripts.FindScript("waitsignal('demo_go')"), nullptr);
    EXPECT_EQ(scripts.GetInstancesInUse(), instances - 1);

    // The lever's act script sets its game variable at the update after the act.
    CEntity* leverEntity = GetWorld()->FindEntityByName("gate_lever_1");
    ASSERT_NE(leverEntity, nullptr);
    ASSERT_TRUE(IsEntityOfClass(leverEntity, CActionEntity::s_factory));
    static_cast<CActionEntity*>(leverEntity)->OnActivate(nullptr, false, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_EQ(GameVar("lever_pull"), 1);

    // Written, reset, read back: the variables return to their slots, and the reload of
    // the restored zone runs the zone script, which finds its zone variable kept.
    CGame& game = GetGameObject();
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    std::vector<std::string> gameNames, zoneNames;
    for (int32_t i = 0; i < scripts.GetGameVarCount(); ++i)
        gameNames.push_back(scripts.GetGameVarName(i));
    for (int32_t i = 0; i < scripts.GetZoneVarCount(); ++i)
        zoneNames.push_back(scripts.GetZoneVarName(i));
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_EQ(scripts.GetGameVarCount(), 0);
    EXPECT_EQ(scripts.GetZoneVarCount(), 0);

    CSaveGameStream in;
    in.BeginRead(buffer.data(), stream.GetUsed());
    ASSERT_TRUE(game.ReadSaveGame(in, 0, false));
    ASSERT_EQ(scripts.GetGameVarCount(), int32_t(gameNames.size()));
    for (int32_t i = 0; i < scripts.GetGameVarCount(); ++i)
        EXPECT_EQ(gameNames[i], scripts.GetGameVarName(i));
    ASSERT_EQ(scripts.GetZoneVarCount(), int32_t(zoneNames.size()));
    for (int32_t i = 0; i < scripts.GetZoneVarCount(); ++i)
        EXPECT_EQ(zoneNames[i], scripts.GetZoneVarName(i));
    EXPECT_EQ(GameVar("lever_pull"), 1);
    for (int32_t i = 0; i < 100 && (GetMap().IsLoading() || GameVar("demo_visits") < 2); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(GameVar("demo_visits"), 2);
    EXPECT_EQ(ZoneVar("demo_enters"), 2);

    // A checkpoint keeps the game variables' values by position.
    game.PushCheckpoint();
    scripts.SetGameVar("lever_pull", 5);
    game.PopCheckpoint(false);
    EXPECT_EQ(GameVar("lever_pull"), 1);

    // A later load of the zone starts its variables anew and keeps the game's.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(GameVar("demo_visits"), 3);
    EXPECT_EQ(ZoneVar("demo_enters"), 1);
    EXPECT_EQ(ZoneVar("demo_waited"), -1);
}

TEST_F(GameTest, EntityArgumentsResolveAgainstTheWorld)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    SpawnEntity("player_start", "start_a", {100.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
    SpawnEntity("player_start", "start_b", {-100.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 0);
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("Tavi"));
    game.ChangeActivatingHero(1, handle_str<0>("brannoc"));
    game.SpawnHeroes(true, false);
    CActor* tavi = game.CreateHero("tavi", 0);
    CActor* brannoc = game.CreateHero("brannoc", 1);
    ASSERT_TRUE(tavi && brannoc);
    // Only player 0 has a controller: brannoc is handed to a player here.
    brannoc->TakePlayerControl(0);
    game.PlaceHeroesAtStart("", "");
    uint32_t heroes[CGame::kPlayers] = {};
    ASSERT_EQ(game.GetHeroes(heroes, -1), 2);

    CEntity* lever = GetWorld()->FindEntityByName("gate_lever_1");
    ASSERT_NE(lever, nullptr);
    const std::string leverId = std::to_string(lever->GetHandle());
    struct SCase
    {
        const char* m_pText;
        uint32_t m_uOne;
    };
    const SCase cases[] = {
        {"0", 0},               // searched as a name
        {"_HERO3_", 0},         // two heroes: searched as a name
        {"_hero1_", heroes[0]}, // any case
        {"_ALL_HEROES_", heroes[0]},
        {"_HERO2_", heroes[1]},
        {leverId.c_str(), lever->GetHandle()}, // an id as text
        {"gate_lever_1", lever->GetHandle()},  // a name
        {"no_such_thing", 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FindScriptEntity(c.m_pText), c.m_uOne) << c.m_pText;
    EXPECT_EQ(FindScriptEntities("_HERO3_"), 0);
    EXPECT_EQ(FindScriptEntities("_ALL_HEROES_"), 2);
    ASSERT_EQ(FindScriptEntities(leverId.c_str()), 1);
    EXPECT_EQ(ScriptEntityList[0], lever);

    // "_ACTIVE_HERO_" lists the heroes a player controls.
    tavi->SetAiControlled(true);
    ASSERT_EQ(FindScriptEntities("_ACTIVE_HERO_"), 1);
    EXPECT_EQ(ScriptEntityList[0]->GetHandle(), brannoc->GetHandle());
    tavi->SetAiControlled(false);

    // Enemies come in the order of the world's entity slots, the zone's own among them.
    uint32_t handles[kScriptEntityListSize] = {};
    const int32_t zoneEnemies = FindScriptEntityHandles("_ALL_ENEMIES_", handles);
    tavi->SetTeam(30);
    brannoc->SetTeam(30);
    const int32_t enemies = FindScriptEntityHandles("_ALL_ENEMIES_", handles);
    ASSERT_EQ(enemies, zoneEnemies + 2);
    int32_t switched = 0;
    for (int32_t i = 0; i < enemies; ++i)
    {
        if (i > 0)
        {
            EXPECT_LT(handles[i - 1] & 0xFFF, handles[i] & 0xFFF);
        }
        switched += handles[i] == tavi->GetHandle() || handles[i] == brannoc->GetHandle();
    }
    EXPECT_EQ(switched, 2);
    EXPECT_EQ(FindScriptEntity("_ALL_ENEMIES_"), handles[0]);
    tavi->SetTeam(29);
    brannoc->SetTeam(29);

    // A name carried by more than 64 entities fills the list and stops.
    for (int32_t i = 0; i < 70; ++i)
        ASSERT_NE(
            SpawnEntity("glow_lamp", "many_lamps", {float(i) * 10.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0),
            nullptr);
    EXPECT_EQ(FindScriptEntityHandles("many_lamps", handles), kScriptEntityListSize);
}

TEST_F(GameTest, ARunByNameLoadsTheScriptFileFirst)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    // The zone load reset the interpreter: the start-up script is no longer loaded.
    CScriptSystem& scripts = *GetScriptSystem();
    EXPECT_EQ(scripts.FindScript("scripts/menus/intro_normal.py"), nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("menus/intro_normal", true));
    EXPECT_NE(scripts.FindScript("scripts/menus/intro_normal.py"), nullptr);
    // Its if/elif/else chain took the first branch, and the script ended: no instance is
    // left waiting on a signal.
    EXPECT_EQ(GameVar("intro_mode"), 1);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    EXPECT_FALSE(GetPythonGameInterface().Signal("intro_done"));
    EXPECT_EQ(GameVar("intro_mode"), 1);
}
