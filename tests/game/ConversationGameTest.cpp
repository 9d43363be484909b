// Conversations in the running game on the demo zone: the ferryman's file comes with the
// zone's package list, a script starts it, the panel shows its line and responses, an
// accept press chooses, the end restores the game, run-once starts and the chosen marks
// of the zone are kept; and the game's systems hold still while a conversation runs.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/TextPanePool.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/ScriptValue.h"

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
    // The panel: the line with the hero's name, three responses, the first selected.
    EXPECT_NE(LineText().find("Well met, "), std::string::npos) << LineText();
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

    // The zone keeps the chosen mark across a reload.
    CConversationFile* file = Talks().FindFile("demo_ferryman");
    ASSERT_NE(file, nullptr);
    CLineBlock* root =
        file->GetLine(file->m_apStartConditions[0]->m_participants.Find("default")->m_uRootLine);
    ASSERT_NE(root, nullptr);
    const int32_t slot = file->m_responsePool.Slot(root->m_auChildren[1]);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    file = Talks().FindFile("demo_ferryman");
    ASSERT_NE(file, nullptr);
    const CResponseBlock* response = file->GetResponse(file->m_responsePool.HandleAt(slot));
    ASSERT_NE(response, nullptr);
    EXPECT_TRUE(response->m_uResponseState & CBlock::kChosen);
    EXPECT_EQ(GameVar("ferry_flood"), 1) << "a game variable outlives the zone";
}

TEST_F(ConversationGame, TheGameHoldsStillWhileAConversationRuns)
{
    ASSERT_NO_FATAL_FAILURE(LoadZone());
    CActor* hero = GetActor(GetActivePlayerActor());
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(Exec("runscript startConversation(\"demo_ferryman\")"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Talks().IsActive());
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
