// The trivia quiz in the running game on the demo questions, answered through the null
// pad: the points of an act, a right first answer paid to the roster, a repeated question
// paying nothing, the wrap to the act's first question, two right answers, and the
// answer counters.
#include <cstring>
#include <string>
#include <vector>

#include "MenuScreensFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/data/XmlbDocument.h"
#include "game/session/GameObject.h"
#include "online/platform/ProfileInfo.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuTrivia.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class TriviaGameTest : public MenuScreenGameTest
{
  protected:
    void SetUp() override
    {
        MenuScreenGameTest::SetUp();
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        m_pHero = GetActor(GetPlayerActor(0));
        ASSERT_NE(m_pHero, nullptr);
    }
    uint32_t Experience() const
    {
        const SCharacterRecord* record = m_pHero->GetStatRecord();
        return record && record->m_pStats ? record->m_pStats->GetExperience() : 0u;
    }
    CMenuTrivia* OpenQuiz() { return static_cast<CMenuTrivia*>(OpenMenu("trivia")); }
    static CMenuItemList* Answers(CMenu* menu) { return menu->FindItem("answers")->AsList(); }
    static const char* TextOf(CMenu* menu, const char* item)
    {
        return static_cast<CMenuItemText*>(menu->FindItem(item))->GetText();
    }
    // Selects the row (down presses from the first) and accepts it, then waits out the reveal.
    void AnswerRow(CMenu* menu, int32_t row)
    {
        Answers(menu)->SetSelectedIndex(row);
        Accept();
    }
    void EndReveal() { Wait(CMenuTrivia::kRevealSeconds + 0.2f); }
    CActor* m_pHero = nullptr;
};
} // namespace

TEST(TriviaPointsTest, PointsGrowWithTheActSquared)
{
    for (const auto& [act, points] : {std::pair{1, 50}, {2, 200}, {3, 450}, {4, 800}, {5, 1250}})
        EXPECT_EQ(CMenuTrivia::PointsForAct(act), points) << act;
}

TEST_F(TriviaGameTest, ARightFirstAnswerPaysOnceAndTheActWrapsToItsFirstQuestion)
{
    GetGameObject().SetCurrentAct(1, false);
    CMenuTrivia* quiz = OpenQuiz();
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->GetPoints(), 50);
    EXPECT_STREQ(TextOf(quiz, "question"), "What burns in the causeway's brazier?");
    ASSERT_EQ(Answers(quiz)->GetCount(), 3);
    const uint32_t before = Experience();

    // Right: the roster gets the act's points, the mark shows, the reveal runs.
    AnswerRow(quiz, 0);
    EXPECT_EQ(Experience(), before + 50);
    EXPECT_STREQ(TextOf(quiz, "answer_correct"), "Right!");
    EXPECT_NE(std::strstr(TextOf(quiz, "xp"), "50"), nullptr);
    EXPECT_GT(quiz->GetRevealDeadline(), 0.0f);
    EXPECT_FALSE(Answers(quiz)->IsEnabled());
    // Accept during the reveal does nothing.
    Accept();
    EXPECT_EQ(Experience(), before + 50);
    EndReveal();
    EXPECT_STREQ(TextOf(quiz, "question"), "Which way does the ferry cross the causeway?");

    // Wrong on the second question: nothing paid; the act's index runs past its last
    // question, so the next one is the first again, asked before: it pays nothing.
    AnswerRow(quiz, 1);
    EXPECT_STREQ(TextOf(quiz, "answer_incorrect"), "Wrong!");
    EndReveal();
    EXPECT_STREQ(TextOf(quiz, "question"), "What burns in the causeway's brazier?");
    EXPECT_NE(std::strstr(TextOf(quiz, "xp"), ": 0"), nullptr);
    AnswerRow(quiz, 0);
    EXPECT_EQ(Experience(), before + 50);
    EXPECT_STREQ(TextOf(quiz, "answer_correct"), "Right!");
}

TEST_F(TriviaGameTest, EitherOfTwoRightAnswersCountsAndTheRevealShowsTheLater)
{
    GetGameObject().SetCurrentAct(2, false);
    GetGameObject().SetTriviaValue(2, 1);
    CMenuTrivia* quiz = OpenQuiz();
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->GetPoints(), 200);
    ASSERT_EQ(Answers(quiz)->GetCount(), 3);
    const uint32_t before = Experience();
    AnswerRow(quiz, 0);
    EXPECT_EQ(Experience(), before + 200);
    EXPECT_EQ(Answers(quiz)->GetSelectedIndex(), 1);
}

TEST_F(TriviaGameTest, CountersGrowOnRightFirstAnswersAndAWrongAnswerResetsTheRun)
{
    CProfileInfo& profiles = GetProfileInfo();
    for (int32_t slot = 0; slot < 4; ++slot)
        profiles.SetPlayerFloat(slot, 1, 7.0f);
    const float correct0 = profiles.GetPlayerFloat(0, 0);
    GetGameObject().SetCurrentAct(1, false);
    CMenuTrivia* quiz = OpenQuiz();
    ASSERT_NE(quiz, nullptr);
    AnswerRow(quiz, 0);
    if (profiles.IsSignedIn(0))
    {
        EXPECT_EQ(profiles.GetPlayerFloat(0, 0), correct0 + 1.0f);
        EXPECT_EQ(profiles.GetPlayerFloat(0, 1), 8.0f);
    }
    EndReveal();
    AnswerRow(quiz, 1);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(profiles.GetPlayerFloat(slot, 1), 0.0f) << slot;
    // The act wraps to its first question, asked before: a right answer counts nothing.
    EndReveal();
    const float correctBefore = profiles.GetPlayerFloat(0, 0);
    AnswerRow(quiz, 0);
    EXPECT_EQ(profiles.GetPlayerFloat(0, 0), correctBefore);
    EXPECT_EQ(profiles.GetPlayerFloat(0, 1), 0.0f);
}

TEST_F(TriviaGameTest, AwardsAreAskedAtEveryAnswerPastAThreshold)
{
    struct
    {
        float correct, inRow;
        std::vector<std::string> awards;
    } const cases[] = {
        {14.0f, 19.0f, {}},
        {15.0f, 1.0f, {"trivia_total15"}},
        {16.0f, 20.0f, {"trivia_total15", "trivia_consecutive20"}},
        {151.0f, 25.0f, {"trivia_total15", "trivia_total150", "trivia_consecutive20"}},
    };
    for (const auto& c : cases)
    {
        const char* names[3] = {};
        const int32_t n = CMenuTrivia::AwardsFor(c.correct, c.inRow, names);
        ASSERT_EQ(size_t(n), c.awards.size()) << c.correct;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(names[i], c.awards[size_t(i)]);
    }
}

TEST_F(TriviaGameTest, AnActNeverAsksPastItsFiftiethQuestion)
{
    // 51 questions of act 1: the index wraps at 50 as at the act's end, so the 51st
    // question (whose asked bit would be the next act's first) is never shown.
    std::string xml = "<trivia>";
    for (int i = 0; i < 51; ++i)
        xml += "<question act=\"1\" text=\"q" + std::to_string(i) + "\"><answer text=\"a\" correct=\"true\"/></question>";
    xml += "</trivia>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    GetGameObject().SetCurrentAct(1, false);
    GetGameObject().SetTriviaValue(1, 50);
    CMenuTrivia* quiz = OpenQuiz();
    ASSERT_NE(quiz, nullptr);
    ASSERT_TRUE(quiz->LoadQuestions("trivia.xmlb", bytes.data(), int32_t(bytes.size())));
    quiz->NextQuestion();
    EXPECT_STREQ(TextOf(quiz, "question"), "q0");
    EXPECT_EQ(GetGameObject().GetTriviaValue(1), 0);
    GetGameObject().SetTriviaValue(1, 49);
    quiz->NextQuestion();
    EXPECT_STREQ(TextOf(quiz, "question"), "q49");
}
