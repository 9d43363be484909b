// The mission manager over small mission files: counted objectives with their rewards and
// messages, major parents, the scan's numbering with unreadable files and too many
// objectives, and the load order of an act.
#include <gtest/gtest.h>

#include <string>

#include "characters/Characters.h"
#include "characters/PartyRewards.h"
#include "core/data/Strings.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "support/SessionTestSupport.h"
#include "ui/hud/Hud.h"

namespace
{
using sessiontest::WriteCompiled;

// The name and the extra attributes go into the XML as they are, so they must not contain
// characters that need escaping.
std::string Objective(const std::string& name, const std::string& extra = "")
{
    return "<OBJECTIVE name=\"" + name + "\" " + extra + "/>";
}

// The file is named after the mission, which is how an entry written by WriteList finds it.
void WriteMission(const std::string& name, const std::string& body, int act = 1)
{
    WriteCompiled("data/missions/" + name + ".xmlb",
                  "<MISSION act=\"" + std::to_string(act) + "\">" + body + "</MISSION>");
}

void WriteList(const std::string& missions)
{
    WriteCompiled("data/missions/missions.xmlb", "<MISSIONS>" + missions + "</MISSIONS>");
}

class MissionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetPartyRewards().Reset();
        // One hero in the roster gains the objectives' experience.
        WriteCompiled("data/herostat.xmlb", "<characters><stats name=\"tester\" team=\"hero\"/></characters>");
        // Old records are dropped before loading, so the hero starts without experience and the
        // tests can compare totals.
        GetCharacters().ReleaseAllRecords();
        GetCharacters().LoadEntries("data/herostat.xmlb", false, false, true);
        // On difficulty 1 experience is paid as written in the mission, which lets the first test
        // expect 107. Difficulty 2 is tried separately below.
        GetGameObject().SetDifficulty(1);
        m.ResetObjectiveStates();
    }
    // Status words are taken from the string table, so the checks do not depend on their wording.
    static std::string Status(uint16_t id) { return GetStrings().Get(id); }
    static uint32_t Experience()
    {
        const SCharacterRecord* hero = GetCharacters().GetRecordByName("tester", -1);
        return hero ? hero->GetExperience() : 0;
    }
    // Popping empties the queue, so a call returns just the messages since the one before. Calling
    // it without using the result throws old messages away.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        char text[160];
        while (m.PopMessage(text, int32_t(sizeof(text))))
            out.push_back(text);
        return out;
    }
    // The manager is shared by all tests; SetUp resets its objective states, and each test loads
    // its own missions.
    CMissionMgr& m = GetMissionMgr();
};
} // namespace

TEST_F(MissionTest, ACountedObjectiveCompletesOnItsGoalPaysOnceAndCompletesItsMajorParent)
{
    WriteList("<MISSION name=\"road\"/>");
    WriteMission("road", Objective("top", "major=\"true\" xp=\"7\"") +
                             Objective("gather", "parentname=\"top\" count=\"3\" xp=\"100\" "
                                                 "descname=\"found %d of %d\" major=\"true\"") +
                             Objective("other", "parentname=\"top\" optional=\"true\""));
    m.Load();
    m.LoadAct(1);
    // Names are found whatever their case: the file says "gather".
    SObjective* gather = m.FindObjective("GATHER");
    SObjective* top = m.FindObjective("top");
    ASSERT_TRUE(gather && top);
    EXPECT_FALSE(gather->IsMajor()); // a child never keeps the major flag
    EXPECT_TRUE(top->IsMajor());
    // Passing a command changes the objective. With the optional sibling done first, gather is the
    // one child still open, and the call below drops the sibling's message so that the next three
    // are those of gather.
    m.GetObjectiveText("other", kObjComplete);
    Messages();

    // The goal is a count of 3, so the third increment completes the objective and with it the
    // parent.
    for (int i = 0; i < 3; ++i)
        m.GetObjectiveText("gather", kObjIncrement);
    EXPECT_TRUE(m.IsObjectiveComplete(*gather));
    EXPECT_EQ(m.GetObjectiveCount(*gather), 3);
    EXPECT_EQ(Experience(), 107); // the child's and then the parent's
    EXPECT_TRUE(m.IsObjectiveComplete(*top));
    const std::vector<std::string> messages = Messages(); // the major parent shows none
    ASSERT_EQ(messages.size(), 3u);
    const std::string progress = Status(CMissionMgr::kTextProgress);
    const std::string done = Status(CMissionMgr::kTextCompleted);
    // The two %d of the description are filled with the count and the goal, and the status follows
    // the text.
    EXPECT_NE(messages[0].find("found 1 of 3 " + progress), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("found 2 of 3 " + progress), std::string::npos);
    EXPECT_NE(messages[2].find("found 3 of 3 " + done), std::string::npos) << messages[2];
    // The step that reaches the goal reports completion in place of progress, not both.
    EXPECT_EQ(messages[2].find(progress), std::string::npos);

    // A fourth increment keeps the count, reports completion again and pays nothing.
    m.GetObjectiveText("gather", kObjIncrement);
    EXPECT_EQ(m.GetObjectiveCount(*gather), 3);
    EXPECT_EQ(Experience(), 107);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(MissionTest, CommandsReportWhatChangedAndTheQueueKeepsTheNewestFour)
{
    WriteList("<MISSION name=\"road\"/>");
    WriteMission("road", Objective("a", "enabled=\"false\" descname=\"A\"") + Objective("b", "xp=\"100\""));
    m.Load();
    m.LoadAct(1);
    SObjective* a = m.FindObjective("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(m.IsObjectiveHidden(*a)); // "enabled" false starts hidden
    // The objective is hidden already, so the command changes nothing and no message may appear.
    m.GetObjectiveText("a", kObjHide);
    EXPECT_TRUE(Messages().empty());
    ScriptObjective("a", "bogus"); // acts as show: a message without a status
    EXPECT_FALSE(m.IsObjectiveHidden(*a));
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    // The message ends with the description itself. A status word would have come after it.
    EXPECT_EQ(shown[0].substr(shown[0].size() - 2), " A");

    // The commands alternate, starting and ending with complete, so all five change the state. One
    // message more than the queue holds is made, and the objective is complete afterwards.
    for (int i = 0; i < 5; ++i)
        m.GetObjectiveText("a", i % 2 ? kObjIncomplete : kObjComplete);
    EXPECT_EQ(Messages().size(), 4u);
    EXPECT_EQ(ScriptGetObjective("a", "complete"), 1);
    // An unknown objective answers 0 and is not an error.
    EXPECT_EQ(ScriptGetObjective("nobody", "COUNT"), 0);

    GetGameObject().SetDifficulty(2);
    // The frame adds up rewards, so the value before is subtracted.
    const int32_t shownBefore = GetHud().GetFrames().heroes[0].reward;
    m.GetObjectiveText("b", kObjComplete);
    // On difficulty 2 the hero gains 250 for an objective worth 100, while the frame below still
    // shows 100.
    EXPECT_EQ(Experience(), 250);
    // The HUD's hero frames show the objective's own experience.
    EXPECT_EQ(GetHud().GetFrames().heroes[0].reward - shownBefore, 100);
}

TEST_F(MissionTest, AnUnreadableMissionKeepsTheListsAlignedAndNumberingGoesOn)
{
    // The entry without a name is left out, but the one whose file is missing keeps its place: the
    // missions are first = 0, missing = 1 and third = 2.
    WriteList("<MISSION name=\"first\"/><MISSION name=\"missing\"/><MISSION/><MISSION name=\"third\"/>");
    // A file left over from another test would make this mission readable.
    sessiontest::RemoveFile("data/missions/missing.xmlb");
    // The objective without a name gets no number. f1 and f2 take 0 and 1, so the third mission
    // starts at 2.
    WriteMission("first", Objective("f1") + Objective("f2") + "<OBJECTIVE/>");
    WriteMission("third", Objective("t1") + Objective("t2"), 2);
    m.Load();
    ASSERT_EQ(m.GetMissionCount(), 3);
    EXPECT_EQ(m.FindMission("THIRD"), 2);
    // A mission that could not be read has no first objective, shown as -1.
    EXPECT_EQ(m.GetMissionFirst(1), -1);
    EXPECT_EQ(m.GetMissionFirst(2), 2); // not restarted at 0
    EXPECT_EQ(m.GetMissionAct(2), 2);
    m.LoadAct(2);
    // Loading the act brings in just its own two objectives, yet they keep the numbers from the
    // scan and do not start again at 0.
    ASSERT_EQ(m.GetObjectiveCount(), 2);
    EXPECT_EQ(m.FindObjective("t1")->uNumber, 2);
    EXPECT_EQ(m.FindObjective("t2")->uNumber, 3);
}

TEST_F(MissionTest, ObjectivesPastTheTableAreRefusedAndTheActSortsBySignedOrder)
{
    std::string many;
    for (int i = 0; i < 260; ++i)
        many += Objective("o" + std::to_string(i));
    // The order matters: the 260 objectives of the first mission use up the numbers before the
    // second one is scanned.
    WriteList("<MISSION name=\"big\"/><MISSION name=\"after\"/>");
    WriteMission("big", many, 3);
    WriteMission("after", Objective("late", "order=\"200\"") + Objective("early"), 1);
    m.Load();
    m.LoadAct(3);
    EXPECT_EQ(m.GetObjectiveCount(), CMissionMgr::kMaxObjectives); // the pool holds 75
    m.LoadAct(1);
    // The second mission would number past 253: it gets no objectives, nothing aliases.
    EXPECT_EQ(m.GetObjectiveCount(), 0);

    WriteList("<MISSION name=\"after\"/>");
    // Without the big mission in front numbering starts low again, so the same file that got no
    // objectives above now gives both of its own.
    m.ResetObjectiveStates();
    m.Load();
    m.LoadAct(1);
    ASSERT_EQ(m.GetObjectiveCount(), 2);
    // The order is kept in a signed byte, so 200 becomes 200 - 256 = -56 and sorts to the front.
    EXPECT_STREQ(m.GetObjective(0)->acName, "late"); // order 200 is -56
}
