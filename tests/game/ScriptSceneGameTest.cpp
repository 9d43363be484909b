// Scripted scenes in the running game: placement, spawning and effect functions, the cut
// scenes of the demo zone and the demo stage, the command lines the menu functions build
// (and refuse), the HUD and dialog functions, the menu-opening functions and leaving.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "Engine/Sound/FModSoundSystem.h"
#include "app/Cheats.h"
#include "ai/Ai.h"
#include "game/map/Map.h"
#include "combat/nodes/CombatNode.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/data/Strings.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "game/ScriptCalls.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/ScriptValue.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

CEntity* Find(const char* name)
{
    return GetWorld()->FindEntityByName(name);
}
const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// An effect manager that knows "known_fx" (id 7) and records what it is asked to play.
class CRecordingFx final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_plays.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        return name && strcmp(name, "known_fx") == 0 ? 7u : 0u;
    }
    std::vector<SFxPlayParams> m_plays;
};

constexpr char kOpenMenu[] = "openmenu";
constexpr char kCloseMenu[] = "closemenu";
constexpr char kTarnwing[] = "settarnwingparms";
constexpr char kLoadMapOpenMenu[] = "loadmapopenmenu";

class ScriptSceneGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_reports.clear();
        g_lines.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        SetFxManager(nullptr);
        GetNetPlayManager().SetStateForTest(0);
        GameTest::TearDown();
    }
    void PlayDemoZone()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
        ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    }
    static CActor* Hero(int32_t i)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t n = GetGameObject().GetHeroes(heroes, -1);
        return i < n ? GetActor(heroes[i]) : nullptr;
    }
    static std::string Name(const CEntity* e) { return e->GetName().c_str(); }
    // A marker spawned at the world point.
    static CEntity* Marker(const char* name, const char* origin)
    {
        Call("spawn", {"", "waystone", name, origin, "0 0 0"});
        return Find(name);
    }
    // Runs the inline script line with the entity as its activator.
    static void RunAs(const CEntity* activator, const char* call)
    {
        const uint32_t handle = activator ? activator->GetHandle() : 0u;
        CPythonGameInterface& scripts = GetPythonGameInterface();
        if (activator)
            scripts.SetActivator(&handle);
        else
            scripts.ClearActivator();
        GetCommand().Execute((std::string("runscript ") + call).c_str());
        scripts.ClearActivator();
    }
    static void CaptureMenuCommands()
    {
        CCommand& command = GetCommand();
        for (const char* name : {"openmenu", "closemenu", "settarnwingparms", "loadmapopenmenu"})
            command.Unregister(name);
        command.Register("openmenu", Capture<kOpenMenu>);
        command.Register("closemenu", Capture<kCloseMenu>);
        command.Register("settarnwingparms", Capture<kTarnwing>);
        command.Register("loadmapopenmenu", Capture<kLoadMapOpenMenu>);
    }
    static std::string Lines()
    {
        std::string all;
        for (const std::string& l : g_lines)
            all += (all.empty() ? "" : "|") + l;
        g_lines.clear();
        return all;
    }
};

void ExpectAt(const CEntity* e, float x, float y, float z)
{
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->GetOrigin().x, x, 0.01f);
    EXPECT_NEAR(e->GetOrigin().y, y, 0.01f);
    EXPECT_NEAR(e->GetOrigin().z, z, 0.01f);
}
} // namespace

TEST_F(ScriptSceneGame, PlacementSpawningAndEffectsAsATableOfCases)
{
    ASSERT_NO_FATAL_FAILURE(PlayDemoZone());
    CEntity* m1 = Marker("scene_m1", "300 0 0");
    CEntity* m2 = Marker("scene_m2", "300 100 0");
    CEntity* m3 = Marker("scene_m3", "300 200 0");
    ASSERT_TRUE(m1 && m2 && m3);
    ExpectAt(m1, 300.0f, 0.0f, 0.0f);

    // spawn: world coordinates without a relative entity; offsets from a marker with one.
    const std::string id = Call("spawn", {"scene_m1", "waystone", "scene_rel", "10 20 0", "0 0 1"});
    CEntity* rel = Find("scene_rel");
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(id, std::to_string(rel->GetHandle()));
    ExpectAt(rel, 310.0f, 20.0f, 0.0f);
    EXPECT_NEAR(rel->GetAngles().z, m1->GetAngles().z + 1.0f, 1e-4f);
    EXPECT_EQ(Call("spawn", {"", "no_such_definition", "scene_none", "0 0 0", "0 0 0"}), "0");
    // A script line spawns the demo's spawnable grub at the marker.
    ASSERT_TRUE(Exec("runscript spawn(\"scene_m1\",\"demo_spawn_grub\",\"scene_grub\",\"5\",\"0\")"));
    CActor* grub = AsActor(Find("scene_grub"));
    ASSERT_NE(grub, nullptr);
    // Near the marker: an actor is placed on the path grid's free cells around its point.
    EXPECT_LT(std::hypot(grub->GetOrigin().x - 305.0f, grub->GetOrigin().y), 80.0f);

    // copyOriginAndAngles: a dead physical entity stays; an actor stands 0.1 above the
    // source in its idle node.
    Call("spawn", {"", "dropped_crate", "scene_crate", "-300 0 40", "0 0 0"});
    CPhysicalEntity* crate = static_cast<CPhysicalEntity*>(Find("scene_crate"));
    ASSERT_NE(crate, nullptr);
    crate->SetHealth(0.0f, false);
    const SVec3 crateAt = crate->GetOrigin();
    Call("copyOriginAndAngles", {"scene_crate", "scene_m1"});
    ExpectAt(crate, crateAt.x, crateAt.y, crateAt.z);
    CActor* hero0 = Hero(0);
    ASSERT_NE(hero0, nullptr);
    Call("copyOriginAndAngles", {Name(hero0).c_str(), "scene_m2"});
    ExpectAt(hero0, 300.0f, 100.0f, 0.1f);
    ASSERT_NE(hero0->GetCurrentNode(), nullptr);
    EXPECT_STREQ(hero0->GetCurrentNode()->GetName()->c_str(), "idle");

    // copyOAndANonActivators: the three heroes other than the activator, in list order.
    RunAs(Hero(1), "copyOAndANonActivators(\"scene_m1\",\"scene_m2\",\"scene_m3\")");
    ExpectAt(Hero(0), 300.0f, 0.0f, 0.1f);
    ExpectAt(Hero(2), 300.0f, 100.0f, 0.1f);
    ExpectAt(Hero(3), 300.0f, 200.0f, 0.1f);
    // Without an activator nobody moves.
    const SVec3 hero3At = Hero(3)->GetOrigin();
    RunAs(nullptr, "copyOAndANonActivators(\"scene_m3\",\"scene_m3\",\"scene_m3\")");
    ExpectAt(Hero(0), 300.0f, 0.0f, 0.1f);
    ExpectAt(Hero(3), hero3At.x, hero3At.y, hero3At.z);

    // moveHeroesToEnt with the second hero dead: the first at (40, 0, 10), the third at
    // (-40, 0, 10), the second left where it is (each then snapped to the path grid, whose
    // cell centres these points are).
    CEntity* gather = Marker("scene_gather", "-180 -180 0");
    ASSERT_NE(gather, nullptr);
    CActor* second = Hero(1);
    const SVec3 secondAt = second->GetOrigin();
    const float health = second->GetHealth();
    second->SetHealth(0.0f);
    Call("moveHeroesToEnt", {"scene_gather"});
    second->SetHealth(health);
    EXPECT_NEAR(Hero(0)->GetOrigin().x, -140.0f, 0.01f);
    EXPECT_NEAR(Hero(0)->GetOrigin().y, -180.0f, 0.01f);
    EXPECT_NEAR(Hero(2)->GetOrigin().x, -220.0f, 0.01f);
    EXPECT_NEAR(Hero(2)->GetOrigin().y, -180.0f, 0.01f);
    ExpectAt(second, secondAt.x, secondAt.y, secondAt.z);

    // Effects through a recording effect manager.
    CRecordingFx fx;
    SetFxManager(&fx);
    Call("spawnEffect", {"scene_m1", "missing_fx", "0 0 0", "0 0 0"});
    EXPECT_TRUE(fx.m_plays.empty()) << "an effect that cannot load plays nothing";
    Call("spawnEffect", {"scene_m1", "known_fx", "0 0 5", "0 0 0"});
    ASSERT_EQ(fx.m_plays.size(), 1u);
    const SFxPlayParams& at = fx.m_plays[0];
    EXPECT_EQ(at.m_uTemplateId, 7u);
    EXPECT_NEAR(at.m_vPosition.x, 300.0f, 0.01f);
    EXPECT_NEAR(at.m_vPosition.z, 5.0f, 0.01f);
    EXPECT_EQ(at.m_uFirstEntity, 0u);
    EXPECT_EQ(at.m_uFirstBone, uint32_t(-1));
    EXPECT_EQ(at.m_uSecondEntity, 0u);
    EXPECT_EQ(at.m_iSecondBone, -1);
    EXPECT_EQ(at.m_uPlayerNumber, 0u);
    EXPECT_FLOAT_EQ(at.m_fLifeOverride, -1.0f);
    EXPECT_FLOAT_EQ(at.m_fTimeScale, 1.0f);
    EXPECT_FLOAT_EQ(at.m_fSizeScale, 1.0f);
    for (float v : at.m_afColourOverride)
        EXPECT_FLOAT_EQ(v, -1.0f);
    EXPECT_EQ(at.m_uAttachModes & 7u, 0u);

    fx.m_plays.clear();
    const std::string owner = Name(Hero(0)), target = Name(Hero(2));
    Call("spawnEffectBone", {owner.c_str(), "no_such_bone", target.c_str(), "Bip01 Head", "known_fx", "2"});
    EXPECT_TRUE(fx.m_plays.empty()) << "a bone missing from the table plays nothing";
    Call("spawnEffectBone", {owner.c_str(), "Bip01 Head", target.c_str(), "no_such_bone", "known_fx", "2"});
    ASSERT_EQ(fx.m_plays.size(), 1u);
    EXPECT_EQ(fx.m_plays[0].m_uFirstEntity, Hero(0)->GetHandle());
    EXPECT_EQ(fx.m_plays[0].m_uSecondEntity, 0u) << "the target's missing bone leaves no target";
    EXPECT_EQ(fx.m_plays[0].m_iSecondBone, -1);
    EXPECT_EQ(fx.m_plays[0].m_uPlayerNumber, 2u);
    Call("spawnEffectBone", {owner.c_str(), "Bip01 Head", target.c_str(), "Bip01 Head", "known_fx", "0"});
    ASSERT_EQ(fx.m_plays.size(), 2u);
    EXPECT_EQ(fx.m_plays[1].m_uSecondEntity, Hero(2)->GetHandle());
    EXPECT_GE(fx.m_plays[1].m_iSecondBone, 0);
}

TEST_F(ScriptSceneGame, TheDemoCutSceneLocksFadesWaitsAndGivesTheControlsBack)
{
    ASSERT_NO_FATAL_FAILURE(PlayDemoZone());
    CHud& hud = GetHud();
    CGame& game = GetGameObject();
    const int32_t messages = hud.GetMessageCount();
    const SVec3 eye = *GetCamera().GetEye();
    const float start = GameSeconds();
    ASSERT_TRUE(Exec("runscript demo_cutscene"));
    EXPECT_TRUE(game.IsPlayerBusy(0)) << "the controls are locked";
    EXPECT_TRUE(hud.IsCutScene());
    EXPECT_FLOAT_EQ(hud.GetFade().targetAlpha, 1.0f);
    EXPECT_FLOAT_EQ(hud.GetFade().totalTime, 0.5f);
    EXPECT_TRUE(GetAiSystem().GetHeroNoTarget());
    EXPECT_TRUE(GetAiSystem().GetEnemiesNoTarget());
    // The script waits 0.5 s of game time before its next line.
    ASSERT_TRUE(RunUntil(start + 0.4f));
    EXPECT_EQ(hud.GetMessageCount(), messages);
    ASSERT_TRUE(RunUntil(start + 0.6f));
    EXPECT_EQ(hud.GetMessageCount(), messages + 1);
    EXPECT_STRCASEEQ(hud.GetNewestMessageText(), Text(155));
    EXPECT_EQ(hud.GetMessageModeValue(), 3);
    ASSERT_TRUE(RunUntil(start + 1.2f));
    const SVec3 moved = *GetCamera().GetEye();
    EXPECT_GT(std::fabs(moved.x - eye.x) + std::fabs(moved.y - eye.y) + std::fabs(moved.z - eye.z), 1.0f)
        << "the camera moved";
    // endCutScene at 1.5 s: the mode ends, the switches clear, the controls stay locked 0.1 s.
    ASSERT_TRUE(RunUntil(start + 1.55f));
    EXPECT_FALSE(hud.IsCutScene());
    EXPECT_FALSE(GetAiSystem().GetHeroNoTarget());
    EXPECT_TRUE(game.IsPlayerBusy(0));
    ASSERT_TRUE(RunUntil(start + 1.7f));
    EXPECT_FALSE(game.IsPlayerBusy(0)) << "the controls are given back";
}

TEST_F(ScriptSceneGame, TheStageCutSceneSpawnsAGrubAtTheMarkerAtSevenSeconds)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 6.8f));
    EXPECT_EQ(Find("stage_called_grub"), nullptr);
    ASSERT_TRUE(RunUntil(start + 7.1f));
    EXPECT_TRUE(GetHud().IsCutScene());
    ASSERT_TRUE(RunUntil(start + 7.7f));
    CActor* grub = AsActor(Find("stage_called_grub"));
    ASSERT_NE(grub, nullptr);
    EXPECT_NEAR(grub->GetOrigin().x, 0.0f, 1.0f);
    EXPECT_NEAR(grub->GetOrigin().y, 100.0f, 1.0f);
    EXPECT_FALSE(GetHud().IsCutScene());
}

TEST_F(ScriptSceneGame, MenuCommandLinesAsATableWithTheUnsafeOnesRefused)
{
    ASSERT_NO_FATAL_FAILURE(PlayDemoZone());
    CaptureMenuCommands();
    // The menu-opening functions: codexMenu sets its filter and opens when it can.
    GetMenuMgr().SetCodexFilter(0);
    Call("codexMenu", {"5"});
    EXPECT_EQ(Lines(), "openmenu codex");
    EXPECT_EQ(GetMenuMgr().GetCodexFilter(), 5);
    // During an online game the review function opens its menu, the controller stays.
    GetNetPlayManager().SetStateForTest(2);
    const int32_t primary = GetInput().GetPrimaryController();
    RunAs(Hero(1), "reviewMenu()");
    EXPECT_EQ(Lines(), "openmenu review");
    EXPECT_EQ(GetInput().GetPrimaryController(), primary);
    GetNetPlayManager().SetStateForTest(0);
    const std::string longName(300, 'm');
    const std::string longToken(60, 't');
    struct SCase
    {
        const char* function;
        std::vector<std::string> args;
        const char* lines; // what reached the commands
        bool refused;
    };
    const SCase cases[] = {
        {"openmenu", {"review"}, "openmenu review", false},
        {"openmenu", {"shop 2"}, "openmenu shop 2", false},
        {"closemenu", {"review"}, "closemenu review", false},
        {"openmenu", {"review;quit"}, "", true},
        {"closemenu", {"a\nquit"}, "", true},
        {"openmenu", {longName}, "", true},
        {"tarnwingMenu",
         {"x", "demo_zone", "script"},
         "settarnwingparms x demo_zone script FALSE FALSE",
         false},
        {"tarnwingMenu", {"x", "demo zone", "script"}, "", true},
        {"tarnwingMenu", {"x", "demo_zone;quit", "script"}, "", true},
        {"tarnwingMenu", {longToken, longToken, "script"}, "", true},
        {"loadMapOpenMenu", {"demo_zone", "review"}, "loadmapopenmenu demo_zone review", false},
        {"loadMapOpenMenu", {"demo zone", "review"}, "", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.function) + " " + (c.args.empty() ? "" : c.args[0].substr(0, 20)));
        g_reports.clear();
        const char* a[3] = {"", "", ""};
        for (size_t i = 0; i < c.args.size() && i < 3; ++i)
            a[i] = c.args[i].c_str();
        Call(c.function, {a[0], a[1], a[2]});
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(!g_reports.empty(), c.refused) << "each refusal is reported";
    }
    // startMovie: an empty first name does nothing, also with a second name.
    GetMenuMgr().SetNextMovie("before");
    Call("startMovie", {"", "second"});
    EXPECT_EQ(Lines(), "");
    EXPECT_STREQ(GetMenuMgr().GetNextMovie(), "before");
    Call("startMovie", {"intro", ""});
    EXPECT_EQ(Lines(), "openmenu movie");
    EXPECT_STREQ(GetMenuMgr().GetNextMovie(), "intro");
    // With a menu pending nothing runs, no part of a line, and the filter stays.
    GetMenuMgr().RequestMenu("myteam", nullptr);
    Call("reviewConcept", {});
    Call("codexMenu", {"9"});
    EXPECT_EQ(Lines(), "");
    EXPECT_EQ(GetMenuMgr().GetCodexFilter(), 5);
}

TEST_F(ScriptSceneGame, HudDialogAndMenuFunctions)
{
    ASSERT_NO_FATAL_FAILURE(PlayDemoZone());
    CHud& hud = GetHud();
    // setHudVisible: "TRUE" in any case shows the HUD, another text hides it.
    for (const char* text : {"true", "TRUE", "True"})
    {
        Call("setHudVisible", {"no"});
        EXPECT_TRUE(hud.GetFlag6());
        Call("setHudVisible", {text});
        EXPECT_FALSE(hud.GetFlag6()) << text;
    }
    // hudMessage: the localized text in message mode 3.
    Call("hudMessage", {"155", "2.0", "1 0"});
    EXPECT_STRCASEEQ(hud.GetNewestMessageText(), Text(155));
    EXPECT_EQ(hud.GetMessageModeValue(), 3);

    // AreYouSure: an empty first text shows the localized text unchanged even with its
    // placeholder; a given text fills "%s"; the second option starts selected.
    CPopupDialog& popup = GetPopupDialog();
    Call("AreYouSure", {"150", "", "", "endgame()"});
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_STREQ(popup.GetText(), Text(150));
    EXPECT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(0), "endgame()");
    EXPECT_EQ(popup.GetSelection(), 1);
    EXPECT_TRUE(popup.GetFlag7());
    popup.CloseAll();
    Call("AreYouSureNotHostOnly", {"150", "Brannoc}%d", "", ""});
    EXPECT_STREQ(popup.GetText(), "Brannoc %d has gained a level!");
    EXPECT_FALSE(popup.GetFlag7());
    popup.CloseAll();

    // imageViewer: "concept" (also with "comic") announces a concept item, neither nothing.
    Call("imageViewer", {"comic_concept_01"});
    EXPECT_STREQ(hud.GetNewestMessageText(), Text(153));
    Call("imageViewer", {"comic_page_02"});
    EXPECT_STREQ(hud.GetNewestMessageText(), Text(154));
    Call("imageViewer", {"poster_03"});
    EXPECT_STREQ(hud.GetNewestMessageText(), Text(154)) << "neither: nothing shown";

    // setMyteamType 2 requests the team menu without the team-changed mark.
    GetMenuMgr().SetTeamChanged(false);
    Call("setMyteamType", {"2"});
    EXPECT_FALSE(GetMenuMgr().GetTeamChanged());
    EXPECT_STREQ(GetMenuMgr().GetRequestedMenuName(), "myteam");

    // lockCombat sets the map's combat lock and clears it, and hands it to the sound system.
    const CSoundSystem* sound = static_cast<const CSoundSystem*>(GetDefaultSoundSystem());
    Call("lockCombat", {"TRUE"});
    EXPECT_TRUE(GetMap().IsCombatLocked());
    EXPECT_TRUE(sound->GetMapFlag());
    Call("lockCombat", {"FALSE"});
    EXPECT_FALSE(GetMap().IsCombatLocked());
    EXPECT_FALSE(sound->GetMapFlag());

    // cheatDialog reaches the cheats' answer: the dialog is answered.
    g_reports.clear();
    ASSERT_TRUE(Exec("runscript cheatDialog(0)"));
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(GetCheats().GetState(), CCheats::kWaiting);
}

TEST_F(ScriptSceneGame, SetAllAiActiveHoldsEveryActorsAiUntilTheNextZoneStart)
{
    ASSERT_NO_FATAL_FAILURE(PlayDemoZone());
    ASSERT_TRUE(Exec("runscript setallaiactive(0)"));
    EXPECT_FALSE(GetGameSwitches().bAllAiActive);
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
    EXPECT_TRUE(GetGameSwitches().bAllAiActive) << "the zone start sets it on again";
}

TEST_F(ScriptSceneGame, ExitGameRequestsTheQuit)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("runscript exitGame()"));
    EXPECT_FALSE(Frame()) << "the main loop ends after the frame";
}
