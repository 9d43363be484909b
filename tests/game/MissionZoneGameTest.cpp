// Missions, zone travel, checkpoints and extraction points through their script functions in
// the headless game: the demo mission completes its objective and its mission, a checkpoint
// goes through the side-mission stack, a zone restart reloads the zone, the travel lines are
// built safely, the extraction dialog offers its options with the revive countdown, and a
// simulator course's zone load keeps no arrival checkpoint.
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/data/Strings.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/GameFixture.h"
#include "game/ScriptCalls.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "simulator/Simulator.h"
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

constexpr char kLoadMap[] = "loadmap";
constexpr char kResetGame[] = "resetgame";
constexpr char kPopSideMission[] = "popsidemission";
constexpr char kLoadMapAddTeam[] = "loadmapaddteam";

const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// The integer answer of a native function that takes no argument.
int32_t CallInt(const char* name)
{
    CScriptSystem& system = *GetScriptSystem();
    const TFunctionLookup* row = system.FindNative(name);
    if (!row) return -999;
    SScriptArgs args = {};
    CVariable* result = row->m_pHandler(&args);
    const int32_t value = result ? result->AsInt() : -998;
    if (result) system.ReleaseValue(result);
    return value;
}

class MissionZoneGameTest : public GameTest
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
        GetNetPlayManager().SetStateForTest(0);
        GameTest::TearDown();
    }
    static std::string Reports()
    {
        std::string all;
        for (const std::string& r : g_reports)
            all += r;
        return all;
    }
    // A new game's first zone playing with its four heroes.
    void PlayNewGame()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
        const float until = GameSeconds() + 5.0f;
        while (GameSeconds() < until && GetMissionMgr().GetSaveBlock().iCount != 1)
            ASSERT_TRUE(Frame());
        ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    }
    static void CaptureTravelCommands()
    {
        CCommand& command = GetCommand();
        command.Unregister("loadmap");
        command.Unregister("resetgame");
        command.Unregister("popsidemission");
        command.Unregister("loadmapaddteam");
        command.Register("loadmap", Capture<kLoadMap>);
        command.Register("loadmapaddteam", Capture<kLoadMapAddTeam>);
        command.Register("resetgame", Capture<kResetGame>);
        command.Register("popsidemission", Capture<kPopSideMission>);
    }
    // Runs the script line, then the queued lines; what reached the captured commands.
    static std::string Lines(const char* call)
    {
        g_lines.clear();
        std::string line = std::string("runscript ") + call;
        GetCommand().Execute(line.c_str());
        GetCommand().Update();
        GetCommand().Update();
        std::string all;
        for (const std::string& l : g_lines)
            all += (all.empty() ? "" : "|") + l;
        return all;
    }
    static CActor* Hero(int32_t i)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t n = GetGameObject().GetHeroes(heroes, -1);
        return i < n ? GetActor(heroes[i]) : nullptr;
    }
    // A hero down with its revive wait.
    static void Down(CActor* hero, float wait)
    {
        hero->SetHealth(0.0f);
        hero->GetStatRecord()->m_pStats->SetReviveCountdown(wait);
    }
    static std::string Options()
    {
        const CPopupDialog& popup = GetPopupDialog();
        std::string all;
        for (int32_t i = 0; i < popup.GetOptionCount(); ++i)
            all += std::string(i ? "|" : "") + popup.GetOptionCommand(i) +
                   (popup.GetRecord(popup.GetLayer()).IsOptionEnabled(i) ? "" : "(off)");
        return all;
    }
};
} // namespace

TEST_F(MissionZoneGameTest, TheDemoMissionACheckpointARestartAndTheWayOutInThePlayedZone)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CMissionMgr& missions = GetMissionMgr();
    const SObjective* cue = missions.FindObjective("stage_cue");
    const SObjective* show = missions.FindObjective("stage_show");
    ASSERT_NE(cue, nullptr);
    ASSERT_NE(show, nullptr);
    ASSERT_FALSE(missions.IsObjectiveComplete(*show));

    // The demo mission: its objective and its mission complete, text 159 on the HUD, and
    // the closing script runs at the next update.
    ASSERT_TRUE(Exec("runscript demo_mission"));
    EXPECT_TRUE(missions.IsObjectiveComplete(*cue));
    EXPECT_TRUE(missions.IsObjectiveComplete(*show));
    EXPECT_STRCASEEQ(GetHud().GetNewestMessageText(), Text(159)) << "a type-3 message is upper-cased";
    EXPECT_STREQ(GetGameObject().GetMissionScriptName(), "stage_show");
    EXPECT_TRUE(GetGameObject().IsPlayerBusy(0)) << "the controls are locked";
    const CVariable* won = GetScriptSystem()->GetGameVar("mission_won");
    EXPECT_TRUE(!won || won->AsInt() == 0);
    ASSERT_TRUE(Frame());
    won = GetScriptSystem()->GetGameVar("mission_won");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(won->AsInt(), 1);
    GetGameObject().ClearControlLocks();

    // A checkpoint: the old record is popped at once and the zone pushed again on the next
    // update; the recovery pops it and starts the zone statistics again.
    SSideMissionStack& stack = missions.GetSaveBlock();
    ASSERT_EQ(stack.iCount, 1);
    ASSERT_TRUE(Exec("runscript checkpointSave()"));
    EXPECT_EQ(stack.iCount, 0);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(stack.iCount, 1);
    CZoneStats& stats = GetMap().GetZoneStats();
    stats.AddSecret(0, 0);
    ASSERT_GT(stats.GetPlayerStat(6, 0), 0.0f);
    const uint32_t before = Hero(0)->GetHandle();
    ASSERT_TRUE(Exec("runscript checkpointRecover()"));
    EXPECT_EQ(stats.GetPlayerStat(6, 0), 0.0f) << "the statistics start again";
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    ASSERT_NE(Hero(0), nullptr);
    EXPECT_NE(Hero(0)->GetHandle(), before) << "the return reloaded the checkpoint's zone";
    ASSERT_TRUE(Frame());
    EXPECT_EQ(stack.iCount, 1) << "the arrival's checkpoint in the popped one's place";

    // A hero down: the way out's act opens the dialog with the revive option disabled and
    // its countdown.
    CActor* lead = Hero(0);
    CActor* fallen = Hero(1);
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(fallen, nullptr);
    GetGameObject().ClearControlLocks();
    Down(fallen, 75.4f);
    IWorld* world = GetWorld();
    CActionEntity* exit = static_cast<CActionEntity*>(world->FindEntityByName("demo_exit"));
    ASSERT_NE(exit, nullptr);
    exit->Act(lead, false, nullptr);
    for (int32_t i = 0; i < 3 && !GetPopupDialog().IsLayerOpen(0); ++i)
        ASSERT_TRUE(Frame());
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_STREQ(popup.GetText(), Text(2000));
    EXPECT_TRUE(GetExtractionPointSystem().IsUnlockedByName("demo_zone"));
    const int32_t last = popup.GetOptionCount() - 1;
    ASSERT_GE(last, 3);
    EXPECT_STREQ(popup.GetOptionCommand(last), "reviveTeam()");
    EXPECT_EQ(std::string(popup.GetOptionText(last)), std::string(Text(3666)) + "  (01:15)");
    EXPECT_FALSE(popup.GetRecord(0).IsOptionEnabled(last));

    // The restart: "resetgame" locks the unlocked point again, and the zone loads again.
    ASSERT_TRUE(GetExtractionPointSystem().Activate("demo_zone"));
    handle_str<0> team[CGame::kPlayers];
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
        team[slot] = GetGameObject().GetPlayerCharacter(slot);
    ASSERT_FALSE(team[0].empty());
    ASSERT_TRUE(Exec("runscript restartZone()"));
    EXPECT_FALSE(GetExtractionPointSystem().IsUnlockedByName("demo_zone")) << "\"resetgame\" ran";
    EXPECT_EQ(GetCommand().GetQueuedCount(), 1) << "the zone load";
    EXPECT_FALSE(!GetHud().IsHidden());
    // The team kept through the reset comes back with the zone: the same heroes, all four.
    for (int32_t i = 0; i < 600 && !(GetMap().IsZoneActive() && !GetGameObject().IsMapLoading()); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(GetMap().IsZoneActive());
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    uint32_t heroes[CGame::kPlayers] = {};
    EXPECT_EQ(GetGameObject().GetHeroes(heroes, -1), 4);
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
        EXPECT_EQ(GetGameObject().GetPlayerCharacter(slot), team[slot]) << slot;
    EXPECT_EQ(Reports(), "");
}

TEST_F(MissionZoneGameTest, ZoneTravelLinesAsOneTable)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CaptureTravelCommands();
    COptions& options = GetOptions();
    CGame& game = GetGameObject();
    // Called as a script would call them, with the texts whole (a console line would split
    // them at blanks and ";" first).
    struct SCase
    {
        const char* m_pFunction;
        const char* m_pFirst;
        const char* m_pSecond;
        const char* m_pLines;
    };
    const SCase cases[] = {
        {"loadMapKeepTeam", "demo_zone2", nullptr, "loadmap demo_zone2 0 0"},
        {"loadMap", "demo_zone2", nullptr, "loadmapaddteam demo_zone2"},
        {"loadMapAddTeam", "demo_zone2", nullptr, "resetgame|loadmapaddteam demo_zone2"},
        {"restartZone", nullptr, nullptr, "resetgame|loadmapaddteam demo_zone"},
        {"restorelastzone", "1 1", nullptr, "popsidemission 1 1"},
        // Texts that would add commands or arguments, break out of a quote or not fit.
        {"loadMapKeepTeam", "demo_zone2;newgame", nullptr, ""},
        {"loadMap", "demo zone2", nullptr, ""},
        {"loadMapAddTeam", "a\"b", nullptr, ""},
        {"loadMapKeepTeam", "a_zone_name_far_longer_than_any_command_line_may_carry_at_all_ever", nullptr,
         ""},
        {"restorelastzone", "1;resetgame", nullptr, ""},
        {"restorelastzone", "1\nresetgame", nullptr, ""},
        {"loadZoneAddTeam", "demo_zone2", "start')", nullptr},
        {"loadZoneAddTeam", "demo_zone2", "a;b", nullptr},
        {"loadZoneAddTeam", "demo\\zone2", "start", nullptr},
    };
    CScriptSystem& system = *GetScriptSystem();
    SGameState& state = *game.GetSavedState();
    for (const SCase& c : cases)
    {
        g_reports.clear();
        g_lines.clear();
        GetHud().Show();
        state.uTeamFlags = 0;
        const TFunctionLookup* row = system.FindNative(c.m_pFunction);
        ASSERT_NE(row, nullptr) << c.m_pFunction;
        SScriptArgs args = {};
        for (const char* text : {c.m_pFirst, c.m_pSecond})
            if (text) args.m_apArgs[args.m_iCount++] = system.MakeString(text);
        row->m_pHandler(&args);
        for (int32_t i = 0; i < args.m_iCount; ++i)
            system.ReleaseValue(args.m_apArgs[i]);
        GetCommand().Update();
        GetCommand().Update();
        std::string lines;
        for (const std::string& l : g_lines)
            lines += (lines.empty() ? "" : "|") + l;
        const std::string call = std::string(c.m_pFunction) + "(" + (c.m_pFirst ? c.m_pFirst : "") + ")";
        const bool refused = c.m_pLines ? !c.m_pLines[0] : true;
        EXPECT_EQ(lines, c.m_pLines ? c.m_pLines : "") << call;
        if (refused)
        {
            EXPECT_NE(Reports().find("refused"), std::string::npos)
                << call << ": the refusal reaches the user: " << Reports();
            EXPECT_TRUE(!GetHud().IsHidden()) << call;
            EXPECT_EQ(state.uTeamFlags, 0) << call;
        }
        else
            EXPECT_FALSE(!GetHud().IsHidden()) << call;
    }
    // While the loading menu is live a return to the last zone does nothing.
    EXPECT_EQ(Lines("loadZone(\"demo_zone2\",\"\")"), "");
    for (int32_t i = 0; i < 60 && strcasecmp(GetMenuMgr().GetLiveMenuName(), "loading") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(GetMenuMgr().GetLiveMenuName(), "loading");
    GetHud().Show();
    EXPECT_EQ(Lines("restorelastzone(\"1\")"), "");
    EXPECT_FALSE(GetHud().IsHidden());

    // The first zone's start flag: hard difficulty unlocked offline, difficulty 2 in the
    // network menu flow.
    struct SStart
    {
        bool m_bNetwork;
        bool m_bHardUnlocked;
        uint32_t m_uDifficulty;
        const char* m_pLine;
    };
    const SStart starts[] = {
        {false, false, 2, "loadmap demo_zone 0 0"},
        {false, true, 1, "loadmap demo_zone 0 1"},
        {true, true, 1, "loadmap demo_zone 0 0"},
        {true, false, 2, "loadmap demo_zone 0 1"},
    };
    for (const SStart& s : starts)
    {
        GetNetPlayManager().SetStateForTest(s.m_bNetwork ? 4u : 0u);
        options.GetRecord().SetBit(SOptionsRecord::kProgressFlags, 2, s.m_bHardUnlocked);
        game.SetDifficulty(s.m_uDifficulty);
        EXPECT_EQ(Lines("loadMapStartGame()"), s.m_pLine) << s.m_bNetwork << s.m_bHardUnlocked;
    }
    GetNetPlayManager().SetStateForTest(0);
}

TEST_F(MissionZoneGameTest, ExtractionDialogsOfferTheirOptions)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CGame& game = GetGameObject();
    game.ClearControlLocks();
    CActor* fallen = Hero(1);
    ASSERT_NE(fallen, nullptr);
    const uint32_t exit = GetWorld()->FindEntityByName("demo_exit")->GetHandle();
    const std::string change = "extractionPointChange(" + std::to_string(exit) + ",0)";
    const std::string changeLite = "extractionPointChange(" + std::to_string(exit) + ",1)";
    struct SCase
    {
        bool m_bOnline;
        float m_fWait; // < 0: no hero down
        const char* m_pCall;
        std::string m_options;
        const char* m_pCountdown;
    };
    const SCase cases[] = {
        {false, -1.0f, "extractionPoint('demo_exit')",
         "openmenu('worldmap')|" + change + "|saveAllPlayersProgress(4)", ""},
        {false, 0.0f, "extractionPoint('demo_exit')",
         "openmenu('worldmap')|" + change + "|saveAllPlayersProgress(4)|reviveTeam()", ""},
        {false, 75.4f, "extractionPoint('demo_exit')",
         "openmenu('worldmap')|" + change + "|saveAllPlayersProgress(4)|reviveTeam()(off)", " (01:15)"},
        // Rounded first: never "(01:60)".
        {false, 119.6f, "extractionPoint('demo_exit')",
         "openmenu('worldmap')|" + change + "|saveAllPlayersProgress(4)|reviveTeam()(off)", " (02:00)"},
        {true, -1.0f, "extractionPoint('demo_exit')",
         "openmenu('worldmap')|" + change + "|saveAllPlayersProgress(4)", ""},
        {false, -1.0f, "extractionPointLite('demo_exit','true','false','true')",
         changeLite + "|saveAllPlayersProgress(4)", ""},
        {false, 75.4f, "extractionPointLite('demo_exit','false','false','false')",
         "saveAllPlayersProgress(4)|reviveTeam()(off)", " (01:15)"},
    };
    for (const SCase& c : cases)
    {
        GetPopupDialog().CloseAll();
        GetNetPlayManager().SetStateForTest(c.m_bOnline ? 2u : 0u);
        fallen->SetHealth(c.m_fWait < 0.0f ? fallen->GetMaxHealth() : 0.0f);
        if (c.m_fWait >= 0.0f) Down(fallen, c.m_fWait);
        const int32_t primary = GetInput().GetPrimaryController();
        ASSERT_TRUE(Exec((std::string("runscript ") + c.m_pCall).c_str()));
        CPopupDialog& popup = GetPopupDialog();
        ASSERT_TRUE(popup.IsLayerOpen(0)) << c.m_pCall;
        EXPECT_EQ(Options(), c.m_options) << c.m_pCall << " wait " << c.m_fWait << " online " << c.m_bOnline;
        if (c.m_pCountdown[0])
        {
            EXPECT_EQ(std::string(popup.GetOptionText(popup.GetOptionCount() - 1)),
                      std::string(Text(3666)) + " " + c.m_pCountdown);
        }
        if (c.m_bOnline)
        {
            EXPECT_EQ(GetInput().GetPrimaryController(), primary);
        }
    }
    GetNetPlayManager().SetStateForTest(0);

    // A second player: competitive co-op is offered on and off, and while it is on no
    // hero is revived from here; online it is not offered.
    GetMultiplayer().AssignControllers(1);
    ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);
    const std::string full = "openmenu('worldmap')|" + change + "|saveAllPlayersProgress(4)";
    struct SCoop
    {
        bool m_bCompetitive;
        bool m_bOnline;
        std::string m_options;
    };
    const SCoop coops[] = {
        {false, false, full + "|reviveTeam()|setCompetitiveCoop('true')"},
        {true, false, full + "|setCompetitiveCoop('false')"},
        {false, true, full + "|reviveTeam()"},
        {true, true, full},
    };
    for (const SCoop& c : coops)
    {
        GetPopupDialog().CloseAll();
        game.SetCoopMode(c.m_bCompetitive);
        GetNetPlayManager().SetStateForTest(c.m_bOnline ? 2u : 0u);
        Down(fallen, 0.0f);
        ASSERT_TRUE(Exec("runscript extractionPoint('demo_exit')"));
        EXPECT_EQ(Options(), c.m_options) << "competitive " << c.m_bCompetitive << " online " << c.m_bOnline;
    }
    GetNetPlayManager().SetStateForTest(0);
    game.SetCoopMode(false);

    // Nothing while a cut scene holds every control.
    GetPopupDialog().CloseAll();
    game.LockControls(-1.0f, -1);
    ASSERT_TRUE(Exec("runscript extractionPoint('demo_exit')"));
    EXPECT_FALSE(GetPopupDialog().IsLayerOpen(0));
    game.ClearControlLocks();

    // The points by zone name through the extraction-point system.
    CExtractionPointSystem& points = GetExtractionPointSystem();
    points.LockAll();
    ASSERT_TRUE(Exec("runscript extractionUnlock('demo_zone2')"));
    EXPECT_TRUE(points.IsUnlockedByName("demo_zone2"));
    EXPECT_FALSE(points.IsUnlockedByName("demo_zone"));
    EXPECT_EQ(CallInt("isExtractionPointUnlocked"), 0);
    ASSERT_TRUE(Exec("runscript extractionUnlock('')"));
    EXPECT_EQ(CallInt("isExtractionPointUnlocked"), 1);

    // The blink portal: in the act of the stored portal zone it stands; a zone of another
    // act clears it; a name too short for an act folder answers no portal.
    struct SPortal
    {
        const char* m_pTitle;
        int32_t m_iResult;
        const char* m_pAfter;
    };
    const SPortal portals[] = {
        {"demo_zone2", 1, "demo_zone2"},
        {"dex_zone", 0, "none"},
        {"dem", 0, "dem"},
    };
    for (const SPortal& p : portals)
    {
        game.SetCurrentZoneTitle(p.m_pTitle);
        EXPECT_EQ(CallInt("isBlinkPortalActive"), p.m_iResult) << p.m_pTitle;
        EXPECT_STREQ(game.GetCurrentZoneTitle(), p.m_pAfter) << p.m_pTitle;
    }
}

TEST_F(MissionZoneGameTest, MissionsObjectivesSecretsAndTheUnderwaterZone)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CMissionMgr& missions = GetMissionMgr();
    const SObjective* relics = missions.FindObjective("gather_relics");
    ASSERT_NE(relics, nullptr);
    // A misspelled command shows the objective; an unknown query answers 0.
    ASSERT_TRUE(Exec("runscript objective('gather_relics','EOBJCMD_HIDE')"));
    ASSERT_TRUE(missions.IsObjectiveHidden(*relics));
    ASSERT_TRUE(Exec("runscript objective('gather_relics','EOBJCMD_SHOOW')"));
    EXPECT_FALSE(missions.IsObjectiveHidden(*relics));
    ASSERT_TRUE(Exec("runscript objective('gather_relics','EOBJCMD_INCREMENT')"));
    struct SQuery
    {
        const char* m_pQuery;
        int32_t m_iResult;
    };
    const SQuery queries[] = {{"COUNT", 1}, {"count_goal", 3}, {"COMPLETE", 0}, {"HIDDEN", 0}, {"COUNTS", 0}};
    const TFunctionLookup* getObjective = GetScriptSystem()->FindNative("getObjective");
    ASSERT_NE(getObjective, nullptr);
    for (const SQuery& q : queries)
    {
        CScriptSystem& system = *GetScriptSystem();
        SScriptArgs args = {{system.MakeString("gather_relics"), system.MakeString(q.m_pQuery)}, 2};
        CVariable* result = getObjective->m_pHandler(&args);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->AsInt(), q.m_iResult) << q.m_pQuery;
        system.ReleaseValue(result);
        system.ReleaseValue(args.m_apArgs[0]);
        system.ReleaseValue(args.m_apArgs[1]);
    }
    // An existing objective's text goes on the HUD at once; an unknown one adds nothing.
    const int32_t messages = GetHud().GetMessageCount();
    ASSERT_TRUE(Exec("runscript immediateObjective('gather_relics')"));
    EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);
    EXPECT_STREQ(GetHud().GetNewestMessageText(), relics->acDescName);
    ASSERT_TRUE(Exec("runscript immediateObjective('no_such_goal')"));
    EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);

    // Two secrets found by the lead hero: the second text takes the first one's place and
    // both reach the zone statistics.
    CActor* lead = Hero(0);
    ASSERT_NE(lead, nullptr);
    const int32_t texts = GetHud().GetLastMessageId();
    CPythonGameInterface& scripts = GetPythonGameInterface();
    const uint32_t handle = lead->GetHandle();
    scripts.SetActivator(&handle);
    ASSERT_TRUE(Exec("runscript secretFound()"));
    ASSERT_TRUE(Exec("runscript secretFound()"));
    scripts.ClearActivator();
    EXPECT_EQ(GetHud().GetLastMessageId(), texts + 1) << "the second secret refreshes the first's message";
    EXPECT_STREQ(GetHud().GetNewestMessageText(), Text(1259));
    EXPECT_EQ(GetMap().GetZoneStats().GetPlayerStat(6, lead->GetPlayerIndex()), 2.0f);

    // Under water: the map's bit, the slower fall with its drag, and a brain set up now
    // does not strafe.
    CActor* enemy = nullptr;
    IWorld* world = GetWorld();
    for (const char* name : {"blink_imp_1"})
        if (CActor* a = AsActor(world->FindEntityByName(name)); a && a->GetBrain()) enemy = a;
    ASSERT_NE(enemy, nullptr);
    CActorAIDecision* brain = GetActorAIDecision(enemy->GetBrain());
    ASSERT_NE(brain, nullptr);
    brain->ChooseAttackHandler(-1);
    const bool dryStrafe = (brain->mFlagsE & 1u) != 0;
    ASSERT_TRUE(Exec("runscript setUnderWater(1)"));
    EXPECT_TRUE(GetMap().IsUnderwater());
    EXPECT_EQ(GetMap().GetGravityStrength(), 400.0f) << "the water's slow fall";
    EXPECT_EQ(GetMap().GetAirFriction(), 3.0f);
    brain->ChooseAttackHandler(-1);
    EXPECT_EQ(brain->mFlagsE & 1u, 0u);
    EXPECT_TRUE(dryStrafe) << "the imp strafes on dry land";
    ASSERT_TRUE(Exec("runscript setUnderWater(0)"));
    EXPECT_FALSE(GetMap().IsUnderwater());
    EXPECT_EQ(GetMap().GetGravityStrength(), 1300.0f);
    EXPECT_EQ(GetMap().GetAirFriction(), 0.0f);
    brain->ChooseAttackHandler(-1);
    EXPECT_EQ((brain->mFlagsE & 1u) != 0, dryStrafe);
}

// A simulator course's zone load keeps no arrival checkpoint, while an ordinary one does.
TEST_F(MissionZoneGameTest, ACourseZoneLoadSavesNoArrivalCheckpoint)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CGame& game = GetGameObject();
    SSideMissionStack& stack = GetMissionMgr().GetSaveBlock();
    ASSERT_EQ(stack.iCount, 1);
    ASSERT_STREQ(stack.Top()->acZoneName, "demo_zone");
    const int32_t checkpoints = game.GetCheckpointCount();

    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_sim_arena"));
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetSimulator().IsCourseActive());
    EXPECT_STREQ(stack.Top() ? stack.Top()->acZoneName : "", "demo_zone")
        << "no checkpoint of the course's zone";
    EXPECT_EQ(game.GetCheckpointCount(), checkpoints);

    // An ordinary zone load keeps its arrival checkpoint.
    GetSimulator().EndCourse();
    ASSERT_FALSE(GetSimulator().IsCourseActive());
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    for (int32_t i = 0; i < 20 && !(stack.Top() && std::strcmp(stack.Top()->acZoneName, "demo_zone2") == 0);
         ++i)
        ASSERT_TRUE(Frame());
    ASSERT_NE(stack.Top(), nullptr);
    EXPECT_STREQ(stack.Top()->acZoneName, "demo_zone2");
}

// The demo stage's timeline completes its show mission 9 s after the load and travels on
// to the landing a second later.
TEST_F(MissionZoneGameTest, TheStageCompletesItsMissionAndTravelsOn)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    const float start = GameSeconds();
    const SObjective* show = GetMissionMgr().FindObjective("stage_show");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(RunUntil(start + 8.8f));
    EXPECT_FALSE(GetMissionMgr().IsObjectiveComplete(*show));
    ASSERT_TRUE(RunUntil(start + 9.3f));
    EXPECT_TRUE(GetMissionMgr().IsObjectiveComplete(*show));
    EXPECT_STREQ(GetGameObject().GetMissionScriptName(), "stage_show");
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_stage");
    ASSERT_TRUE(RunUntil(start + 11.0f));
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone2");
    EXPECT_EQ(Reports(), "");
}

// The landing's stair, a step in front of the party's start, leads to the stage, whose
// show ends its mission and takes the party back to the landing.
TEST_F(MissionZoneGameTest, TheLandingsStairLeadsToTheStageWhoseMissionEndsOnTheLanding)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;loadmap demo_zone2"));
    CActor* lead = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(lead, nullptr);
    // The lead's use search finds the stair from the start.
    lead->UseSearch(false);
    CEntity* stair = GetWorld()->FindEntityByName("stage_stair");
    ASSERT_NE(stair, nullptr);
    ASSERT_EQ(lead->GetUseTarget(), stair->GetHandle());
    lead->UseObject();
    for (int i = 0; i < 600 && std::strcmp(GetMap().GetCurrentZoneName(), "demo_stage") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_stage");
    const float start = GameSeconds();
    const SObjective* show = GetMissionMgr().FindObjective("stage_show");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(RunUntil(start + 9.5f));
    EXPECT_TRUE(GetMissionMgr().IsObjectiveComplete(*show));
    ASSERT_TRUE(RunUntil(start + 11.5f));
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone2");
}

// The small story functions: the game-over code by name, the special mode, the recall
// switch, the act, objective categories, the briefing mark and the travel by the team menu.
TEST_F(MissionZoneGameTest, TheSmallStoryFunctions)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CGame& game = GetGameObject();

    // The first hero schedules the game over in 3 s with the named code; an unknown name
    // is the default.
    struct SGameOver
    {
        const char* m_pCall;
        int32_t m_iCode;
    };
    const SGameOver overs[] = {{"gameover('GAMEOVER_NUKE')", 5},
                               {"gameover('gameover_bystander_died')", 1},
                               {"gameover('GAMEOVER_WARDEN_DIED')", 2},
                               {"gameover('GAMEOVER_SOMETHING')", 0}};
    for (const SGameOver& o : overs)
    {
        ASSERT_TRUE(Exec((std::string("runscript ") + o.m_pCall).c_str()));
        int32_t code = -1;
        EXPECT_NEAR(GetScheduledGameOverTime(&code), GetGameTime() + 3.0f, 0.01f) << o.m_pCall;
        EXPECT_EQ(code, o.m_iCode) << o.m_pCall;
    }

    ASSERT_TRUE(Exec("runscript setSpecialMode('VORKAN_Mode')"));
    EXPECT_STREQ(handle_str<0>::FromValue(game.GetSpecialMode()).c_str(), "vorkan_mode");
    ASSERT_TRUE(Exec("runscript setSpecialMode('')"));
    EXPECT_EQ(game.GetSpecialMode(), 0u);
    ASSERT_TRUE(Exec("runscript setRecallActive('true')"));
    EXPECT_TRUE(game.IsRecallActive());
    ASSERT_TRUE(Exec("runscript setRecallActive('false')"));
    EXPECT_FALSE(game.IsRecallActive());
    ASSERT_TRUE(Exec("runscript addObjectiveCategory('side')"));
    EXPECT_TRUE(game.HasObjectiveCategory("side"));
    ASSERT_TRUE(Exec("runscript newMissionBriefing()"));
    EXPECT_TRUE(game.GetRuntimeFlag7());
    ASSERT_TRUE(Exec("runscript setCurrentAct(2)"));
    EXPECT_EQ(game.GetCurrentAct(), 2);
    EXPECT_EQ(GetMissionMgr().FindObjective("gather_relics"), nullptr) << "act 2 has other objectives";
    ASSERT_TRUE(Exec("runscript setCurrentAct(1)"));
    EXPECT_NE(GetMissionMgr().FindObjective("gather_relics"), nullptr);

    // The recall of the script's activator: to the act's town centre, keeping the way back.
    CActor* lead = Hero(0);
    ASSERT_NE(lead, nullptr);
    GetCommand().ClearPending();
    const uint32_t handle = lead->GetHandle();
    GetPythonGameInterface().SetActivator(&handle);
    ASSERT_TRUE(Exec("runscript recallZone()"));
    GetPythonGameInterface().ClearActivator();
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "demo_zone");
    EXPECT_EQ(GetCommand().GetQueuedCount(), 1) << "the zone change";
    GetCommand().ClearPending();

    // The mission-complete dialog accepts with the completed mission's script.
    game.CompleteMission("stage_show");
    ASSERT_TRUE(Exec("runscript missionComplete2()"));
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_STREQ(popup.GetText(), Text(162));
    EXPECT_STREQ(popup.GetScriptOk(), "stage_show");
    EXPECT_STREQ(popup.GetHelpText(1), Text(2050));
    EXPECT_FALSE(popup.CanCancel());
    popup.CloseAll();

    // The mission lines no command takes are kept, and the HUD stays as it is.
    GetCommand().ClearPending();
    GetHud().Show();
    ASSERT_TRUE(Exec("runscript beginMission('stage_show')"));
    EXPECT_EQ(GetCommand().GetQueuedCount(), 1);
    EXPECT_TRUE(!GetHud().IsHidden());
    GetCommand().ClearPending();

    // The team menu's travel: the team-flags bit and the characters menu.
    SGameState& state = *game.GetSavedState();
    state.uTeamFlags = 0;
    ASSERT_TRUE(Exec("runscript loadZoneAddTeam('demo_zone2','start')"));
    EXPECT_EQ(state.uTeamFlags & 2u, 2u);
}
