// Conversations in the running game on the demo zone: the ferryman's file comes with the
// zone's package list, a script starts it, the panel shows its line and responses, an
// accept press chooses, the end restores the game, run-once starts and the chosen marks
// of the zone are kept; and the game's systems hold still while a conversation runs.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "fmodex/Fmod.h"
#include "actors/ActorPlayerControl.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "app/TextPanePool.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/ScriptCalls.h"
#include "game/missions/MissionMgr.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "render/ModelComponents.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/ScriptValue.h"
#include "support/ProgramRun.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/PopupDialog.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
constexpr int32_t kSignalA = 5;

class ConversationGame : public GameTest
{
  protected:
    void LoadZone()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
        ASSERT_NE(Talks().FindFile("demo_ferryman"), nullptr) << "loaded through the package list";
    }
    static CConversationSystem& Talks() { return GetConversationSystem(); }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    void Accept()
    {
        Gap::Display::igGetNullInputBackend().getPad(0)->setSignal(kSignalA, 1.0f);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        Gap::Display::igGetNullInputBackend().getPad(0)->setSignal(kSignalA, 0.0f);
        ASSERT_TRUE(Frame());
    }
    const CLineBlock* CurrentLine()
    {
        CConversationFile* file = Talks().GetCurrentFile();
        return file ? file->GetLine(Talks().GetCurrentLine()) : nullptr;
    }
    static std::string Responses()
    {
        CTextPane* pane = Talks().GetResponsePane();
        return pane ? pane->m_sText.c_str() : "";
    }
    static std::string LineText()
    {
        CTextPane* pane = Talks().GetLinePane();
        return pane ? pane->m_sText.c_str() : "";
    }
    static int32_t GameVar(const char* name)
    {
        const CVariable* var = GetScriptSystem()->GetGameVar(name);
        return var ? var->AsInt() : -1;
    }
};
} // namespace

TEST_F(ConversationGame, AScriptStartsTheFerrymanAndAnAcceptPressChooses)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
    const CLineBlock* root = CurrentLine();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(strstr(root->m_text.c_str(), "Well met"), nullptr);
    EXPECT_EQ(Talks().GetActivator(), GetActivePlayerActor()) << "no activator: the player's hero speaks";
    // The talker stands in its conversation node.
    const CActor* talker = GetActor(GetActivePlayerActor());
    ASSERT_NE(talker, nullptr);
    EXPECT_NEAR(talker->GetConversationStart(), GetGameTime(), 0.05f);
    // The panel: the line with the hero's name, three responses, the first selected.
    EXPECT_NE(LineText().find("Well met, "), std::string::npos) << LineText();
    // The ferryman's name heads his line, with no raw tag left in it.
    EXPECT_NE(LineText().find("The Ferryman"), std::string::npos) << LineText();
    EXPECT_EQ(LineText().find('%'), std::string::npos) << LineText();
    EXPECT_NE(Responses().find("~88Who are you?"), std::string::npos) << Responses();
    EXPECT_NE(Responses().find("~43Tell me of the flood."), std::string::npos);
    EXPECT_NE(Responses().find("~43No"), std::string::npos) << "%NO% shows text 2027";
    // The heroes' sticks are held at rest.
    IController* pad = GetInput().GetController(0);
    ASSERT_NE(pad, nullptr);
    for (int32_t axis = 0; axis < 4; ++axis)
        EXPECT_EQ(pad->GetAxis(axis), 0.0f);
    // A second start while one runs is refused.
    Talks().StartConversation("demo_ferryman", nullptr, nullptr);
    EXPECT_EQ(CurrentLine(), root);

    // Accept is ignored for the first second.
    ASSERT_NO_FATAL_FAILURE(Accept());
    EXPECT_EQ(CurrentLine(), root);
    ASSERT_NO_FATAL_FAILURE(Wait(1.0f));
    ASSERT_NO_FATAL_FAILURE(Accept());
    const CLineBlock* next = CurrentLine();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, root);
    EXPECT_NE(strstr(next->m_text.c_str(), "keeps the boats"), nullptr);
    EXPECT_NE(LineText().find("(More...)"), std::string::npos) << LineText();

    // The ending response ends the conversation at the next update and the camera returns.
    const int32_t returns = Talks().GetCameraReturns();
    Talks().SelectResponse(0);
    EXPECT_TRUE(Talks().IsEndPending());
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Talks().IsActive());
    EXPECT_EQ(Talks().GetCameraReturns(), returns + 1);

    // Too early after the end nothing starts; the run-once start is skipped later on.
    ASSERT_NO_FATAL_FAILURE(Wait(0.5f));
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
    const CLineBlock* again = CurrentLine();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(strstr(again->m_text.c_str(), "Back again"), nullptr) << "the run-once start ran";
    // "%CORVAN%" shows the active hero's name and a line break.
    const CActor* hero = GetActor(GetActivePlayerActor());
    ASSERT_TRUE(hero && hero->GetStatRecord());
    const std::string name = hero->GetStatRecord()->GetDisplayName(hero);
    EXPECT_NE(LineText().find(name + "\n"), std::string::npos) << LineText();
    Talks().EndConversation();
}

TEST_F(ConversationGame, ATagJumpAChosenScriptAndTheZonesChosenMarks)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
    // Down once wraps back from the last; up from the first wraps to the last.
    Talks().SelectResponse(1);
    const CLineBlock* flood = CurrentLine();
    ASSERT_NE(flood, nullptr);
    EXPECT_STREQ(flood->m_tagIndex.c_str(), "flood") << "the tag jump lands on its line";
    EXPECT_EQ(GameVar("ferry_flood"), 1) << "the chosen script ran";
    // The long line scrolls in rows of 16 pixels within its rows.
    ASSERT_TRUE(Frame());
    ASSERT_GT(Talks().GetPageLineCount(), Talks().GetVisiblePageLines());
    const float overflow = float(Talks().GetPageLineCount() - Talks().GetVisiblePageLines()) * 16.0f;
    Talks().SetScrollOffset(-1000.0f);
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(Talks().GetScrollOffset(), -overflow);
    Talks().SetScrollOffset(50.0f);
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(Talks().GetScrollOffset(), 0.0f);
    EXPECT_STRNE(Talks().GetPrompt(), "") << "the scroll hint";
    Talks().SelectResponse(0);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Talks().IsActive());

    // The zone keeps the chosen mark across a fresh reload (the side-mission stack emptied:
    // with the arrival checkpoint's record on it the reload would keep the zone as it was
    // left, the run-once start spent).
    CConversationFile* file = Talks().FindFile("demo_ferryman");
    ASSERT_NE(file, nullptr);
    CLineBlock* root =
        file->GetLine(file->m_apStartConditions[0]->m_participants.Find("default")->m_uRootLine);
    ASSERT_NE(root, nullptr);
    const int32_t slot = file->m_responsePool.Slot(root->m_auChildren[1]);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(Exec("clearsidemissions"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    file = Talks().FindFile("demo_ferryman");
    ASSERT_NE(file, nullptr);
    const CResponseBlock* response = file->GetResponse(file->m_responsePool.HandleAt(slot));
    ASSERT_NE(response, nullptr);
    EXPECT_TRUE(response->m_uResponseState & CBlock::kChosen);
    EXPECT_EQ(GameVar("ferry_flood"), 1) << "a game variable outlives the zone";
    // The panel marks it chosen; the first response not chosen is selected.
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
    EXPECT_NE(Responses().find("~88Who are you?"), std::string::npos) << Responses();
    EXPECT_NE(Responses().find("~42Tell me of the flood."), std::string::npos) << Responses();
    Talks().SelectResponse(1);
    ASSERT_TRUE(Frame());
    Talks().EndConversation();
}

TEST_F(ConversationGame, TheGameHoldsStillWhileAConversationRuns)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CActor* hero = GetActor(GetActivePlayerActor());
    ASSERT_NE(hero, nullptr);
    // The ferryman's post acted by the hero starts his conversation with the hero.
    ASSERT_NE(GetWorld()->FindEntityByName("ferry_post"), nullptr);
    ASSERT_TRUE(Exec("runscript act(\"ferry_post\",\"_HERO1_\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
    EXPECT_EQ(Talks().GetActivator(), hero->GetHandle());
    EXPECT_FALSE(Talks().IsAIEnabled());
    // A dead hero is not resurrected while the conversation runs.
    hero->Kill();
    hero->ScheduleResurrection(0.0f, 0, 1.0f, 0, nullptr, true);
    ASSERT_NO_FATAL_FAILURE(Wait(0.3f));
    EXPECT_FALSE(hero->IsAlive());
    // The party light follows the screen dim's speaker.
    GetGameObject().StartScreenDim(hero->GetHandle());
    EXPECT_EQ(*Talks().GetCameraTarget(), hero->GetHandle());
    GetGameObject().EndScreenDim();
    EXPECT_EQ(*Talks().GetCameraTarget(), 0u);
    // Every response withdrawn: the line shows none and ends at the next update.
    Talks().EndConversation();
    EXPECT_FALSE(Talks().IsActive());
    EXPECT_EQ(GetScriptSystem()->FindNative("getConversationActive")->m_pHandler(nullptr)->AsInt(), 0);
}

// Co-op: the second player, dropped in by presses, steps up to the ferry post; the
// conversation's speaker is that player's hero and its owner the post. A run kept through
// a wait keeps its own activator, whatever the next run is handed.
TEST_F(ConversationGame, TheSecondHeroActingTheFerryPostSpeaksAndARunKeepsItsActivator)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    Gap::Display::igInputDevice* pad1 = Gap::Display::igGetNullInputBackend().getPad(1);
    ASSERT_NE(pad1, nullptr);
    auto press = [&](int32_t signal)
    {
        pad1->setSignal(signal, 1.0f);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        pad1->setSignal(signal, 0.0f);
        ASSERT_TRUE(Frame());
    };
    constexpr int32_t kSignalDpadDown = 1, kSignalStart = 18;
    ASSERT_NO_FATAL_FAILURE(press(kSignalStart));
    CPopupDialog& popup = GetPopupDialog();
    for (int32_t i = 0; i < 600 && !(popup.IsLayerOpen(0) && !popup.IsLayerOpen(1)); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(popup.GetAnsweringPlayer(0), 1) << "the join prompt asks pad 1";
    ASSERT_NO_FATAL_FAILURE(press(kSignalDpadDown));
    ASSERT_NO_FATAL_FAILURE(press(kSignalA));
    ASSERT_TRUE(Frame());
    CActor* first = GetActor(GetPlayerActor(0));
    CActor* second = GetActor(GetPlayerActor(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "player 1 took a hero";
    ASSERT_NE(first, second);
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    int32_t index = -1;
    for (int32_t i = 0; i < count; ++i)
        if (heroes[i] == second->GetHandle()) index = i;
    ASSERT_GE(index, 0);
    const std::string alias = "_HERO" + std::to_string(index + 1) + "_";
    CEntity* post = GetWorld()->FindEntityByName("ferry_post");
    ASSERT_NE(post, nullptr);

    const std::string act = "runscript act(\"ferry_post\",\"" + alias + "\")";
    ASSERT_TRUE(Exec(act.c_str()));
    for (int32_t i = 0; i < 5 && !Talks().IsActive(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
    EXPECT_EQ(Talks().GetActivator(), second->GetHandle()) << "the second hero speaks";
    EXPECT_EQ(Talks().GetLastStartedActivator(), second->GetHandle());
    EXPECT_EQ(Talks().GetLastStartedOwner(), post->GetHandle()) << "the post owns the talk";
    Talks().EndConversation();
    ASSERT_TRUE(Frame());

    // A run handed the post and the second hero waits; the next run is handed the first
    // hero; after the wait the run's follower and dialog still go by the second hero.
    CActor* grub = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_NE(grub, nullptr);
    CPythonGameInterface& game = GetPythonGameInterface();
    const uint32_t postId = post->GetHandle(), secondId = second->GetHandle(), firstId = first->GetHandle();
    game.SetOwner(&postId);
    game.SetActivator(&secondId);
    // Inline script text separates its lines with the four characters "\n\r".
    ASSERT_TRUE(game.RunScript("waittimed(0.2)\\n\\rsetFollowingHero(\"grub_scout_1\",\"TRUE\")\\n\\r"
                               "createPopupDialogXml('demo_platforms')",
                               true));
    game.SetActivator(&firstId);
    for (int32_t i = 0; i < 120 && !popup.IsLayerOpen(0); ++i)
        ASSERT_TRUE(Frame());
    game.ClearOwner();
    game.ClearActivator();
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_EQ(popup.GetAnsweringPlayer(0), 1) << "the second player answers the run's dialog";
    const CActorAIDecision* brain = GetAiSystem().FindBrain(grub->GetBrain());
    ASSERT_NE(brain, nullptr);
    EXPECT_TRUE(GetAi().IsBrainFollowingHero(grub->GetBrain()));
    EXPECT_EQ(brain->mTarget, secondId) << "the grub follows the run's activator";
    popup.CloseAll();
}

// The ferryman's file brings a talker who can walk to the ferry landing's gate there; a
// talker behind the middle wall, whose straight way crosses it, stays where it stands.
TEST_F(ConversationGame, TheFerrymansWarpPlacesOnlyATalkerWithAClearWay)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CActor* hero = GetActor(GetActivePlayerActor());
    ASSERT_NE(hero, nullptr);
    const struct
    {
        SVec3 m_start;
        bool m_bWarped;
    } cases[] = {{{0.0f, -400.0f, 0.0f}, true}, {{0.0f, 400.0f, 0.0f}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_start.y);
        hero->SetOrigin(c.m_start);
        ASSERT_TRUE(Frame());
        const SVec3 before = hero->GetOrigin();
        ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
        ASSERT_TRUE(Talks().IsActive());
        const SVec3 at = hero->GetOrigin();
        if (c.m_bWarped)
        {
            EXPECT_NEAR(at.x, -300.0f, 40.0f) << "on the grid cell by the gate";
            EXPECT_NEAR(at.y, -440.0f, 40.0f);
        }
        else
        {
            EXPECT_EQ(at.x, before.x) << "the middle wall stands in the way";
            EXPECT_EQ(at.y, before.y);
        }
        Talks().EndConversation();
        ASSERT_TRUE(Frame());
    }
}

TEST_F(ConversationGame, TheConversationVariableZoneAndTimerFunctions)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CConversationSystem& talks = Talks();
    EXPECT_EQ(Call("getConversationActive", {}), "0");

    // Withdrawing the response being offered: bits 0 and 33 do nothing, a missing variable
    // withdraws, a set bit keeps it; a game variable hides a zone variable of its name.
    const struct
    {
        const char* m_pName;
        const char* m_pBit;
        bool m_bAllowed;
    } withdraw[] = {{"conv_bits", "0", true},  {"conv_bits", "33", true}, {"no_such_var", "1", false},
                    {"conv_bits", "2", true},  {"conv_bits", "1", false}, {"conv_zone", "3", true},
                    {"conv_shade", "3", false}};
    GetScriptSystem()->SetGameVar("conv_bits", 2);
    GetScriptSystem()->SetZoneVar("conv_zone", 4);
    GetScriptSystem()->SetGameVar("conv_shade", 0);
    GetScriptSystem()->SetZoneVar("conv_shade", 4);
    for (const auto& c : withdraw)
    {
        SCOPED_TRACE(std::string(c.m_pName) + " " + c.m_pBit);
        talks.SetResponseAllowed(true);
        Call("disallowResponseOnVar", {c.m_pName, c.m_pBit});
        EXPECT_EQ(talks.IsResponseAllowed(), c.m_bAllowed);
    }

    // Game variable bits.
    Call("setGameFlag", {"conv_gf", "3", "1"});
    Call("setGameFlag", {"conv_gf", "5", "1"});
    EXPECT_EQ(Call("getGameFlag", {"conv_gf", "3"}), "1");
    EXPECT_EQ(Call("getGameFlag", {"conv_gf", "4"}), "0");
    EXPECT_EQ(Call("getGameVarBitCount", {"conv_gf"}), "2");
    EXPECT_EQ(Call("getGameVarBitCount", {"conv_none"}), "0");
    talks.SetResponseAllowed(true);
    Call("allowResponseOnGameVarCount", {"conv_gf", "3"});
    EXPECT_FALSE(talks.IsResponseAllowed()) << "two bits are fewer than three";
    talks.SetResponseAllowed(true);
    Call("allowResponseOnGameVarCount", {"conv_none", "3"});
    EXPECT_TRUE(talks.IsResponseAllowed()) << "no such game variable";

    // Zone flags: 32 is the top bit, 0 sets it too.
    Call("setZoneVar", {"conv_flags", "0"});
    Call("setZoneFlag", {"conv_flags", "32", "1"});
    EXPECT_EQ(Call("getZoneFlag", {"conv_flags", "32"}), "1");
    Call("setZoneFlag", {"conv_flags", "32", "0"});
    Call("setZoneFlag", {"conv_flags", "0", "1"});
    EXPECT_EQ(Call("getZoneFlag", {"conv_flags", "32"}), "1");
    EXPECT_EQ(Call("getZoneFlag", {"conv_flags", "33"}), "0");

    // The mission timer.
    CGame& game = GetGameObject();
    Call("timerStart", {"30", "0", "act1/timeout"});
    EXPECT_TRUE(game.IsMissionTimerRunning());
    EXPECT_FLOAT_EQ(std::stof(Call("getTimeRemaining", {})), 30.0f);
    Call("timerStart", {"0", "0", ""});
    EXPECT_FALSE(game.IsMissionTimerRunning());
    Call("timerAdd", {"10"});
    EXPECT_TRUE(game.IsMissionTimerRunning());

    // A character in the team picks the hero's conversation.
    Call("startCharConversation", {"demo_no_file", "_HERO1_", "demo_ferryman"});
    EXPECT_STREQ(talks.GetLastStarted(), "demo_ferryman");
    EXPECT_TRUE(talks.IsActive());
    EXPECT_EQ(Call("getConversationActive", {}), "1");
    talks.EndConversation();

    // The zone is fresh on a first visit and kept after it was left; its record keeps the
    // run-once starts of its conversations.
    EXPECT_EQ(Call("getZoneReset", {}), "1");
    const int32_t once = 10 * talks.GetFileIndex(talks.FindFile("demo_ferryman"));
    EXPECT_EQ((talks.GetRunOnceBits()[once >> 3] >> (once & 7)) & 1, 1) << "the ferryman's first start ran";
    ASSERT_TRUE(Exec("loadextraction demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_EQ(talks.GetRunOnceBits()[once >> 3], 0) << "each zone load clears them";
    ASSERT_TRUE(Exec("loadextraction demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    EXPECT_EQ(Call("getZoneReset", {}), "0");
    EXPECT_EQ((talks.GetRunOnceBits()[once >> 3] >> (once & 7)) & 1, 1) << "back from the zone's record";
}

namespace
{
// Loads the XML text into the running game's conversation system as the named file.
void LoadCrafted(const char* name, const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory(name, bytes.data(), int32_t(bytes.size())));
    GetConversationSystem().LoadFileFrom(name, document);
}
} // namespace

TEST_F(ConversationGame, RuntimeCasesOnCraftedFiles)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CConversationSystem& talks = Talks();
    // Three responses: the selection wraps both ways; a response with a sound is carried
    // out one update later.
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_wrap", R"(<c><startCondition><participant name="default">
        <line text="Pick"><response text="a"/><response text="b"/>
          <response text="c" soundToPlay="char/brannoc_v/victory"><line text="After c"><response text="%BLANK%"/>
          <response text="%CONTINUE%" conversationEnd="true"/></line></response>
        </line></participant></startCondition></c>)"));
    talks.StartConversation("crafted_wrap", nullptr, nullptr);
    ASSERT_TRUE(talks.IsActive());
    ASSERT_EQ(talks.GetShownCount(), 3);
    const uint32_t pick = talks.GetCurrentLine();
    talks.SelectResponse(2);
    EXPECT_NE(talks.GetPendingChoice(), 0u) << "the sound plays first";
    EXPECT_EQ(talks.GetCurrentLine(), pick);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(talks.GetPendingChoice(), 0u);
    EXPECT_NE(talks.GetCurrentLine(), pick);
    ASSERT_TRUE(Frame());
    // "%BLANK%" and "%CONTINUE%" show the same text (502).
    const std::string rows = Responses();
    const size_t first = rows.find("(Go on.)");
    ASSERT_NE(first, std::string::npos) << rows;
    EXPECT_NE(rows.find("(Go on.)", first + 1), std::string::npos) << rows;
    talks.EndConversation();

    // A new line's voice stops the one that still plays; responses of six rows leave the
    // line no page row.
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_voice", R"(<c><startCondition><participant name="default">
        <line text="First" soundToPlay="char/brannoc_v/victory"><response text="on">
          <line text="Second" soundToPlay="char/brannoc_v/victory">
            <response text="1"/><response text="2"/><response text="3"/><response text="4"/>
            <response text="5"/><response text="6"/></line></response></line>
        </participant></startCondition></c>)"));
    ASSERT_NO_FATAL_FAILURE(Wait(0.1f));
    FMOD::Null::ClearPlays();
    talks.StartConversation("crafted_voice", nullptr, nullptr);
    ASSERT_TRUE(talks.IsActive());
    ASSERT_GE(talks.GetVoice(), 0);
    ASSERT_EQ(FMOD::Null::CountPlays(), 1);
    talks.SelectResponse(0);
    ASSERT_EQ(FMOD::Null::CountPlays(), 2);
    FMOD::Null::SPlay play;
    ASSERT_TRUE(FMOD::Null::GetPlay(0, play));
    EXPECT_TRUE(play.m_bStopped) << "the first voice is stopped, not lost";
    ASSERT_TRUE(FMOD::Null::GetPlay(1, play));
    EXPECT_TRUE(play.m_bPlaying);
    EXPECT_EQ(talks.GetShownCount(), 6);
    EXPECT_EQ(talks.GetVisiblePageLines(), 0);
    talks.EndConversation();

    // Every response withdrawn: none shows and the conversation ends at the next update.
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_none", R"X(<c><startCondition><participant name="default">
        <line text="Nothing to say"><response text="x" scriptCommand="disallowResponse()"/></line>
        </participant></startCondition></c>)X"));
    ASSERT_NO_FATAL_FAILURE(Wait(0.1f));
    talks.StartConversation("crafted_none", nullptr, nullptr);
    EXPECT_EQ(talks.GetShownCount(), 0);
    EXPECT_TRUE(talks.IsEndPending());
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(talks.IsActive());

    // Run-once starts of two files keep their own bits: start condition 4 of one file and
    // start condition 0 of the next.
    std::string five = "<c>";
    for (int32_t i = 0; i < 5; ++i)
        five += "<startCondition runOnce=\"true\"><participant name=\"default\"><line text=\"s" +
                std::to_string(i) + "\"/></participant></startCondition>";
    five += "</c>";
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_once_a", five));
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_once_b", five));
    const int32_t a = talks.GetFileIndex(talks.FindFile("crafted_once_a"));
    const int32_t b = talks.GetFileIndex(talks.FindFile("crafted_once_b"));
    ASSERT_EQ(b, a + 1);
    for (int32_t i = 0; i < 5; ++i)
    {
        ASSERT_NO_FATAL_FAILURE(Wait(0.1f));
        talks.StartConversation("crafted_once_a", nullptr, nullptr);
        talks.EndConversation();
    }
    auto bit = [&](int32_t n) { return (talks.GetRunOnceBits()[n >> 3] >> (n & 7)) & 1; };
    EXPECT_EQ(bit(4 + 10 * a), 1);
    EXPECT_EQ(bit(0 + 10 * b), 0) << "the next file's first start is its own";
    ASSERT_NO_FATAL_FAILURE(Wait(0.1f));
    talks.StartConversation("crafted_once_b", nullptr, nullptr);
    EXPECT_TRUE(talks.IsActive()) << "the next file's first start still runs";
    talks.EndConversation();
}

TEST_F(ConversationGame, LockedConversationControlsAndAStartConditionByName)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CConversationSystem& talks = Talks();
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(talks.IsActive());
    const CLineBlock* root = CurrentLine();
    ASSERT_NE(root, nullptr);
    ASSERT_NO_FATAL_FAILURE(Wait(1.2f));
    // Locked, an accept press chooses nothing; unlocked again, the same press chooses.
    ASSERT_TRUE(Exec("runscript lockConversationControls(\"TRUE\")"));
    ASSERT_TRUE(Frame());
    ASSERT_NO_FATAL_FAILURE(Accept());
    EXPECT_EQ(CurrentLine(), root);
    ASSERT_TRUE(talks.IsActive());
    ASSERT_TRUE(Exec("runscript lockConversationControls(\"false\")"));
    ASSERT_TRUE(Frame());
    ASSERT_NO_FATAL_FAILURE(Accept());
    EXPECT_NE(CurrentLine(), root);
    talks.EndConversation();

    // The name test: the entity must exist and carry the text as its name, byte for byte.
    const struct
    {
        const char* m_pEntity;
        const char* m_pName;
        bool m_bAllowed;
    } names[] = {{"ferry_post", "ferry_post", true},
                 {"ferry_post", "Ferry_Post", false},
                 {"ferry_post", "ferry_pos", false},
                 {"nobody_here", "nobody_here", false},
                 {"", "", false}};
    for (const auto& c : names)
    {
        SCOPED_TRACE(std::string(c.m_pEntity) + " / " + c.m_pName);
        talks.SetStartAllowed(!c.m_bAllowed);
        Call("allowConvIfName", {c.m_pEntity, c.m_pName});
        EXPECT_EQ(talks.IsStartAllowed(), c.m_bAllowed);
    }
    // A start condition whose script tests a name the zone does not have is passed over:
    // the stage guard's condition, here on the demo zone without the guard.
    ASSERT_NO_FATAL_FAILURE(Wait(0.5f));
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_by_name", R"(<c>
        <startCondition conditionScriptFile="demo_stage_guard_condition"><participant name="default">
          <line text="Guard here"><response text="a" conversationEnd="true"/></line></participant></startCondition>
        <startCondition><participant name="default">
          <line text="No guard"><response text="b" conversationEnd="true"/></line></participant></startCondition>
        </c>)"));
    talks.StartConversation("crafted_by_name", nullptr, nullptr);
    ASSERT_TRUE(talks.IsActive());
    ASSERT_NE(CurrentLine(), nullptr);
    EXPECT_STREQ(CurrentLine()->m_text.c_str(), "No guard");
    talks.EndConversation();
}

TEST_F(ConversationGame, AnObjectivesStateWithdrawsAResponseAndADisplayNameIsInsertedOnce)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CConversationSystem& talks = Talks();
    // Withdrawn when the objective's completion is the switch; an unknown objective keeps it.
    ASSERT_NE(GetMissionMgr().FindObjective("stage_cue"), nullptr);
    const struct
    {
        const char* m_pObjective;
        const char* m_pSwitch;
        bool m_bAllowed;
    } open[] = {{"stage_cue", "FALSE", false}, {"stage_cue", "TRUE", true}, {"no_such_goal", "FALSE", true}};
    for (const auto& c : open)
    {
        SCOPED_TRACE(std::string(c.m_pObjective) + " " + c.m_pSwitch);
        talks.SetResponseAllowed(true);
        Call("disallowResponseOnObjective", {c.m_pObjective, c.m_pSwitch});
        EXPECT_EQ(talks.IsResponseAllowed(), c.m_bAllowed);
    }
    ASSERT_TRUE(Exec("runscript objective(\"stage_cue\",\"EOBJCMD_COMPLETE\")"));
    ASSERT_TRUE(GetMissionMgr().IsObjectiveComplete(*GetMissionMgr().FindObjective("stage_cue")));
    talks.SetResponseAllowed(true);
    Call("disallowResponseOnObjective", {"stage_cue", "TRUE"});
    EXPECT_FALSE(talks.IsResponseAllowed()) << "complete, as the switch asks";
    talks.SetResponseAllowed(true);
    Call("disallowResponseOnObjective", {"stage_cue", "FALSE"});
    EXPECT_TRUE(talks.IsResponseAllowed());
    talks.SetResponseAllowed(true);

    // A hero whose name holds the token itself: each token takes the name once.
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* hero = GetActor(heroes[i]); hero && hero->GetStatRecord())
            hero->GetStatRecord()->m_alternateName.assign("Ann %PLAYER%");
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_names", R"(<c><startCondition><participant name="default">
        <line text="Hi %PLAYER%, bye %PLAYER%."><response text="ok" conversationEnd="true"/></line>
        </participant></startCondition></c>)"));
    talks.StartConversation("crafted_names", nullptr, nullptr);
    ASSERT_TRUE(talks.IsActive());
    const std::string shown = LineText();
    auto countOf = [&](const std::string& what)
    {
        int32_t n = 0;
        for (size_t at = shown.find(what); at != std::string::npos; at = shown.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(countOf("Ann %PLAYER%"), 2) << shown;
    EXPECT_EQ(countOf("%PLAYER%"), 2) << shown;
    EXPECT_NE(shown.find("bye Ann %PLAYER%"), std::string::npos) << shown;
    talks.EndConversation();
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* hero = GetActor(heroes[i]); hero && hero->GetStatRecord())
            hero->GetStatRecord()->m_alternateName.assign("");
}

TEST_F(ConversationGame, ThePanelHangsItsModelsInTheHudAndDrawsItsPrompt)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CConversationSystem& talks = Talks();
    IModel* background = talks.GetBackgroundModel();
    IModel* selection = talks.GetSelectionModel();
    ASSERT_NE(background, nullptr) << "the zone load made the panel's background";
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(talks.GetLinePane() && talks.GetResponsePane());
    EXPECT_TRUE(talks.GetLinePane()->GetTextModel()->IsPlaced()) << "the panes hang in the HUD";
    EXPECT_TRUE(talks.GetResponsePane()->GetTextModel()->IsPlaced());
    EXPECT_FALSE(background->IsPlaced()) << "no conversation: no background";
    auto at = [](IModel* model, float x, float depth, float y, float scale)
    {
        const Gap::Math::igMatrix44f m = ModelMatrixOf(model);
        EXPECT_FLOAT_EQ(m.m[3][0], x);
        EXPECT_FLOAT_EQ(m.m[3][1], depth);
        EXPECT_FLOAT_EQ(m.m[3][2], y);
        EXPECT_FLOAT_EQ(m.m[0][0], scale);
    };
    auto drawn = [](const char* text)
    {
        for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
            if (strstr(GetDrawnTextString(i)->text, text)) return true;
        return false;
    };

    // A running conversation shows the background; one player and a short line need no
    // prompt strip.
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(talks.IsActive());
    EXPECT_TRUE(background->IsPlaced());
    at(background, 255.0f, 0.0f, 110.0f, 1.0f);
    EXPECT_FALSE(selection->IsPlaced());
    EXPECT_STREQ(talks.GetPlayerTag(), "") << "one player has no tag";
    // The long line's scroll hint is drawn on the HUD's text layer over the prompt strip.
    talks.SelectResponse(1);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(selection->IsPlaced());
    EXPECT_TRUE(drawn("Scroll for more")) << "text 1066 on the HUD";
    talks.SelectResponse(0);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(talks.IsActive());
    EXPECT_FALSE(background->IsPlaced());
    EXPECT_FALSE(selection->IsPlaced());
    // The HUD's conversation states 2 and 3 keep the background without a conversation.
    for (const int32_t mode : {2, 3, 1, 0})
    {
        SCOPED_TRACE(mode);
        GetHud().SetFakeMode(mode);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(background->IsPlaced(), mode == 2 || mode == 3);
    }

    // The speaker's portrait: the guard has a model, the hero's own instance none; the
    // end of the conversation releases it.
    ASSERT_NO_FATAL_FAILURE(Wait(0.5f));
    ASSERT_NO_FATAL_FAILURE(LoadCrafted("crafted_portrait", R"(<c><startCondition><participant name="default">
        <line text="%stage_guard%: Halt."><response text="a"><line text="%PLAYER%, go on.">
          <response text="b" conversationEnd="true"/></line></response></line>
        </participant></startCondition></c>)"));
    talks.StartConversation("crafted_portrait", nullptr, nullptr);
    ASSERT_TRUE(talks.IsActive());
    IModel* portrait = talks.GetPortraitModel();
    ASSERT_NE(portrait, nullptr) << "models/stage_guard";
    EXPECT_TRUE(portrait->IsPlaced());
    at(portrait, 41.0f, -30.0f, 180.0f, 1.6f);
    talks.EndConversation();
    EXPECT_EQ(talks.GetPortraitModel(), nullptr);
    talks.StartConversation("crafted_portrait", nullptr, nullptr);
    ASSERT_NE(talks.GetPortraitModel(), nullptr);
    talks.SelectResponse(0);
    ASSERT_TRUE(talks.IsActive());
    EXPECT_EQ(talks.GetPortraitModel(), nullptr) << "the hero's instance has no model";
    talks.EndConversation();
}

TEST_F(ConversationGame, AnOnlineClientWaitsForTheHostsChoice)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CConversationSystem& talks = Talks();
    auto glyph = []
    {
        const CProcText& text = Talks().GetLinePane()->m_text;
        for (int32_t i = 0; i < text.GetStringCount(); ++i)
            if (text.GetString(i) && strstr(text.GetString(i)->text, "$MENU_ACCEPT")) return true;
        return false;
    };
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    talks.SelectResponse(1);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(talks.IsActive());
    // The panes are drawn and emptied with each rendered frame: the updates below are read
    // before the next one.
    talks.Update(GameSeconds());
    EXPECT_TRUE(glyph()) << "this machine chooses: the accept glyph";
    EXPECT_STREQ(talks.GetPrompt(), "\tScroll for more");

    // A client of a session with a host: no glyph, no scroll hint, the host's turn shown.
    CNetPlayManager& net = GetNetPlayManager();
    ASSERT_TRUE(net.StartSession());
    CNetPlayer* host = net.AddPlayer(0);
    CNetPlayer* local = net.AddPlayer(1);
    ASSERT_TRUE(host && local);
    host->SetFlags(CNetPlayer::kFlagHost);
    local->SetFlags(CNetPlayer::kFlagLocal);
    talks.Update(GameSeconds() + 2.0f);
    EXPECT_FALSE(glyph());
    EXPECT_STREQ(talks.GetPrompt(), "\t[The host chooses]");
    EXPECT_TRUE(talks.GetLinePane()->m_bEnabled && talks.GetResponsePane()->m_bEnabled);
    EXPECT_TRUE(talks.IsSelectionShown());
    // The host itself chooses as alone.
    net.EndSession(false, false);
    ASSERT_TRUE(net.StartSession());
    host = net.AddPlayer(0);
    local = net.AddPlayer(1);
    ASSERT_TRUE(host && local);
    host->SetFlags(CNetPlayer::kFlagHost | CNetPlayer::kFlagLocal);
    talks.Update(GameSeconds() + 2.0f);
    EXPECT_TRUE(glyph());
    EXPECT_STREQ(talks.GetPrompt(), "\tScroll for more");
    net.EndSession(false, false);
    talks.EndConversation();
}

// A speaker tag that names no character stays in the line as it was written, so the player
// would read "%Name%" on the panel: every tag the demo's conversations open a line with
// names a character row with a name (herostat.xml or npcstat.xml), or is one of the tokens
// the panel replaces.
TEST_F(ConversationGame, EveryDemoSpeakerTagNamesACharacter)
{
    const std::string data = std::string(QZT_SOURCE_DIR) + "/data/";
    const std::string rows = ReadWholeFile(data + "data/herostat.xml") + ReadWholeFile(data + "data/npcstat.xml");
    auto named = [&](const std::string& name) {
        const size_t row = rows.find("name=\"" + name + "\"");
        if (row == std::string::npos) return false;
        const size_t end = rows.find("/>", row), shown = rows.find("charactername=\"", row);
        return shown != std::string::npos && shown < end;
    };
    const char* files[] = {"causeway_hermit", "crypt_sexton", "demo_ferryman", "demo_reedcutter", "demo_stage_guard",
                           "hall_steward", "keep_keeper", "tower_watchman", "warden_taunt"};
    const std::string tokens = " PLAYER CORVAN ACTIVE_HERO END MORE CONTINUE BLANK YES NO NULL ";
    for (const char* file : files)
    {
        const std::string text = ReadWholeFile(data + "conversations/" + file + ".xml");
        ASSERT_FALSE(text.empty()) << file;
        for (size_t at = text.find("text=\"%"); at != std::string::npos; at = text.find("text=\"%", at + 1))
        {
            const size_t start = at + 7, end = text.find('%', start);
            ASSERT_NE(end, std::string::npos) << file;
            const std::string name = text.substr(start, end - start);
            if (tokens.find(" " + name + " ") != std::string::npos) continue;
            EXPECT_TRUE(named(name)) << file << ": \"%" << name << "%\" names no character";
        }
    }
}
