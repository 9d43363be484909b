// Challenge entities: the button text parser, the timing keys, the record pool, and the
// start, isolation and outcome of a challenge, also when the entity goes away mid-way.
#include <string>

#include "KindsTestSupport.h"
#include "ai/Ai.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/Percent16.h"
#include "game/session/GameObject.h"

namespace
{
// Each test drives a spawned challenge entity directly through Act, Win, Fail or Remove, then
// reads the effect from the game object, the AI system and the flags of nearby actors.
class Challenge : public KindsFixture
{
  protected:
    // Challenge mode, the input lock and the no-target switches live outside the entities, and a
    // failed ASSERT can leave a test in mid-challenge. Clearing them here keeps one test's state
    // from reaching the next.
    void TearDown() override
    {
        GetGameObject().SetChallengeMode(false);
        GetGameObject().SetChallengeInputLock(false);
        GetAiSystem().SetNoTargetSwitches(false, false);
        KindsFixture::TearDown();
    }
    // The keys are appended to the interaction key in definition syntax, so an empty string gives
    // a challenge with default settings.
    CChallengeEntity* Make(const std::string& keys)
    {
        return Spawn<CChallengeEntity>("challengeent", "interaction=\"fs_challenge\" " + keys);
    }
};

struct SStep
{
    // Zero ends the expected list: the steps a table row leaves out are zero-filled, and the
    // comparing loop stops at the first of them.
    uint32_t m_uAction;
    float m_fStart;
    float m_fEnd;
};
} // namespace

TEST_F(Challenge, ButtonTextsAsOneTable)
{
    // Fifty groups of six characters make exactly 300, far more buttons than the five steps a
    // sequence keeps. The string has to outlive the table, which stores only a pointer to its
    // characters.
    const std::string longText = [] {
        std::string text;
        while (text.size() < 300)
            text += "A_1_2_";
        return text;
    }();
    const struct
    {
        const char* m_text;
        uint32_t m_type;
        // The full number of parsed steps, which can exceed the steps listed in m_expect; a
        // five-step row compares just its first step in detail.
        int32_t m_steps;
        SStep m_expect[3];
        // The time of the whole sequence, 3.5 unless the text sets it. In a tap or loop text the
        // number after the button is this time, not a step's start: "X_4" gives 4.0 and leaves the
        // step at 0.3 to 1.3.
        float m_sequenceTime;
    } cases[] = {
        {"A_0.5_1.2_B_2_3", SButtonSequence::kSequence, 2, {{4, 0.5f, 1.2f}, {5, 2.0f, 3.0f}}, 3.5f},
        {"A B X", SButtonSequence::kSequence, 3, {{4, 0.3f, 1.3f}, {5, 1.6f, 2.6f}, {8, 2.9f, 3.9f}}, 3.5f},
        {"X_4", SButtonSequence::kTap, 1, {{8, 0.3f, 1.3f}}, 4.0f},
        {"b-y", SButtonSequence::kLoop, 2, {{5, 0.3f, 1.3f}, {6, 1.6f, 2.6f}}, 3.5f},
        {"Y_2.5", SButtonSequence::kLoop, 1, {{6, 0.3f, 1.3f}}, 2.5f},
        {"A B X", SButtonSequence::kHold, 1, {{4, 0.0f, 0.0f}}, 3.5f},
        {"R", SButtonSequence::kSequence, 1, {{12, 0.3f, 1.3f}}, 3.5f},
        {"A B Q X", SButtonSequence::kSequence, 2, {{4, 0.3f, 1.3f}, {5, 1.6f, 2.6f}}, 3.5f},
        {"A B X Y A B", SButtonSequence::kSequence, 5, {{4, 0.3f, 1.3f}}, 3.5f},
        {longText.c_str(), SButtonSequence::kSequence, 5, {{4, 1.0f, 2.0f}}, 3.5f},
        {"", SButtonSequence::kSequence, 0, {}, 3.5f},
    };
    // Without times in the text, a step opens 0.3 after the previous one closes and lasts 1.0,
    // giving 0.3-1.3, 1.6-2.6 and 2.9-3.9. An unknown letter ends the parse, so "A B Q X" yields
    // two steps and its X is not read.
    for (const auto& c : cases)
    {
        SButtonSequence seq;
        ParseButtonSequence(c.m_text, seq, c.m_type);
        int32_t steps = 0;
        // The bound is tested first because a full sequence has no kNoButton entry to stop at.
        while (steps < SButtonSequence::kSteps && seq.m_aButtons[steps].m_uAction != SButtonSequence::kNoButton)
            ++steps;
        EXPECT_EQ(steps, c.m_steps) << c.m_text;
        for (int32_t i = 0; i < c.m_steps && i < 3 && c.m_expect[i].m_uAction; ++i)
        {
            EXPECT_EQ(seq.m_aButtons[i].m_uAction, c.m_expect[i].m_uAction) << c.m_text << " step " << i;
            // Packed times move in steps of about 0.0015, so a tolerance of 0.002 allows for the
            // truncation but not for a wrong time.
            EXPECT_NEAR(UnpackPercent16(seq.m_aButtons[i].m_uStart), c.m_expect[i].m_fStart, 2e-3f) << c.m_text;
            EXPECT_NEAR(UnpackPercent16(seq.m_aButtons[i].m_uEnd), c.m_expect[i].m_fEnd, 2e-3f) << c.m_text;
        }
        EXPECT_NEAR(UnpackPercent16(seq.m_uSequenceTime), c.m_sequenceTime, 2e-3f) << c.m_text;
    }
    // The sixth button of "A B X Y A B" is ignored: the fifth is the last.
    SButtonSequence six;
    ParseButtonSequence("A B X Y A B", six, SButtonSequence::kSequence);
    EXPECT_EQ(six.m_aButtons[4].m_uAction, 4u);
    // Four earlier steps, each taking 1.3 with its gap, put the fifth start at 0.3 + 5.2 = 5.5.
    EXPECT_NEAR(UnpackPercent16(six.m_aButtons[4].m_uStart), 0.3f + 1.3f * 4, 2e-3f);
}

TEST_F(Challenge, TimingKeysAndTheirCodes)
{
    CChallengeEntity* tap = Make("challengetype=\"tap\" starttime=\"1\" failtime=\"5\" buttonseq=\"X_4\"");
    ASSERT_NE(tap->GetChallenge(), nullptr);
    const SButtonSequence& seq = tap->GetChallenge()->m_sequence;
    EXPECT_EQ(seq.m_uType, SButtonSequence::kTap);
    // On the scale checked below, 458 is about 0.7, while 5 would pack to 3276: a tap challenge
    // does not store its failtime key unchanged.
    EXPECT_EQ(seq.m_uFailTime, 458);
    EXPECT_EQ(seq.m_uStartTime, 655);
    // No wintime key is given, so this is the default: 2 packs to 1310.
    EXPECT_EQ(seq.m_uWinTime, 1310);
    // The scale is 655.33 per unit and the fraction is dropped: 0.5 gives 327.67, stored as 327.
    // Code comparing packed times must expect this rounding down.
    EXPECT_EQ(PackPercent16(100.0f), 65533);
    EXPECT_EQ(PackPercent16(0.5f), 327);
    // A sequence challenge starts at 0 unless told; a time above 100 is held at 100.
    CChallengeEntity* sequence = Make("wintime=\"250\" failtime=\"7\"");
    EXPECT_EQ(sequence->GetChallenge()->m_sequence.m_uStartTime, 0);
    EXPECT_EQ(sequence->GetChallenge()->m_sequence.m_uWinTime, 65533);
    EXPECT_EQ(sequence->GetChallenge()->m_sequence.m_uFailTime, PackPercent16(7.0f));
    // Unknown animation names keep -1; unknown types are sequences.
    CChallengeEntity* named = Make("heroanim=\"no_such_anim\" failanim=\"nor_this\" challengetype=\"mash\"");
    EXPECT_EQ(named->GetChallenge()->m_iHeroAnim, -1);
    // The fail animation is unsigned, so its "not found" value is the same -1 seen as all bits
    // set.
    EXPECT_EQ(named->GetChallenge()->m_uFailAnim, 0xFFFFFFFFu);
    EXPECT_EQ(named->GetChallenge()->m_sequence.m_uType, SButtonSequence::kSequence);
    // Usable only when the definition asks for it.
    EXPECT_FALSE(named->TestFlag(kFlagActOnUse));
    EXPECT_TRUE(Make("actonuse=\"true\"")->TestFlag(kFlagActOnUse));
}

TEST_F(Challenge, ASeventhChallengeHasNoRecord)
{
    // The count is shared by all challenge entities, so a record left in use would make one of the
    // six spawns below fail for the wrong reason.
    ASSERT_EQ(ChallengeRecordPool::CountInUse(), 0);
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_NE(Make("")->GetChallenge(), nullptr);
    CChallengeEntity* seventh = Make("actonuse=\"true\"");
    EXPECT_EQ(seventh->GetChallenge(), nullptr);
    CActor* hero = SpawnHero(0, {10, 0, 0});
    // The entity still spawns without a record, so Act has to refuse by itself, and do so before
    // it switches any global state.
    EXPECT_FALSE(seventh->Act(hero, false, nullptr));
    EXPECT_FALSE(GetGameObject().IsChallengeMode());
}

TEST_F(Challenge, IsolationStartsAndEndsWithTheChallenge)
{
    const struct
    {
        const char* m_keys;
        bool m_win;
        // Whether isolation outlasts the outcome. Each key covers only its own outcome: with
        // noresetisolateonwin, a Fail still undoes everything.
        bool m_keptAfter;
    } cases[] = {{"", true, false},
                 {"", false, false},
                 {"noresetisolateonwin=\"true\"", true, true},
                 {"noresetisolateonwin=\"true\"", false, false},
                 {"noresetisolateonlose=\"true\"", false, true}};
    CActor* hero = SpawnHero(0, {30, 0, 0});
    CActor* friendHero = SpawnHero(1, {-30, 0, 0});
    CActor* enemy = SpawnActor({0, 200, 0});
    for (const auto& c : cases)
    {
        CChallengeEntity* challenge = Make(c.m_keys);
        // Act makes the challenge the hero's owner. Clearing what the previous case left ensures
        // that the owner check below sees this case's Act.
        hero->SetOwner(0);
        // Act must leave the acting hero's visibility as it was, so the value is taken beforehand
        // instead of being assumed.
        const bool heroShown = hero->TestFlag(kFlagInView);
        ASSERT_TRUE(challenge->Act(hero, false, nullptr));
        EXPECT_TRUE(challenge->IsRunning());
        EXPECT_TRUE(GetGameObject().IsChallengeMode());
        EXPECT_TRUE(GetGameObject().IsChallengeInputLocked());
        EXPECT_TRUE(GetAiSystem().GetHeroNoTarget());
        EXPECT_FALSE(enemy->TestFlag(kFlagInView));
        EXPECT_TRUE(enemy->TestFlag(kFlagNoCollide));
        // The other hero is hidden like the enemy but also made invulnerable, as nobody can play
        // him meanwhile.
        EXPECT_FALSE(friendHero->TestFlag(kFlagInView));
        EXPECT_EQ(hero->TestFlag(kFlagInView), heroShown);
        EXPECT_TRUE(hero->IsInvulnerable());
        EXPECT_TRUE(friendHero->IsInvulnerable());
        EXPECT_EQ(hero->GetOwner(), challenge->GetHandle());
        if (c.m_win)
            challenge->Win();
        else
            challenge->Fail();
        EXPECT_FALSE(challenge->IsRunning()) << c.m_keys;
        // Challenge mode ends with either outcome; only the input lock and the isolation of the
        // actors can be kept.
        EXPECT_FALSE(GetGameObject().IsChallengeMode()) << c.m_keys;
        EXPECT_EQ(GetGameObject().IsChallengeInputLocked(), c.m_keptAfter) << c.m_keys;
        EXPECT_EQ(enemy->TestFlag(kFlagInView), !c.m_keptAfter) << c.m_keys;
        EXPECT_EQ(enemy->TestFlag(kFlagNoCollide), c.m_keptAfter) << c.m_keys;
        EXPECT_EQ(hero->IsInvulnerable(), c.m_keptAfter) << c.m_keys;
        // Clean up what a kept isolation left for the next case.
        challenge->Isolate(false, hero);
        GetGameObject().SetChallengeInputLock(false);
        // The time run afterwards lets the removal take effect before the next case spawns its own
        // challenge.
        challenge->Remove(nullptr, 0.0f, true);
        RunFor(0.05f);
    }
}

TEST_F(Challenge, TheOutcomeRunsItsScriptAndTargets)
{
    LoadDefinitionsXml("<entity name=\"won_door\" classname=\"actionent\"/>");
    // The entity bears the name given in wintargets, which is how the win finds it.
    CEntity* door = SpawnEntity("won_door", "won_door", {0, 300, 0}, {0, 0, 0}, 0);
    ASSERT_NE(door, nullptr);
    CChallengeEntity* challenge = Make("winscript=\"on_win()\" failscript=\"on_fail()\" wintargets=\"won_door\"");
    CActor* hero = SpawnHero(0, {30, 0, 0});
    ASSERT_TRUE(challenge->Act(hero, false, nullptr));
    challenge->Win();
    RunFor(0.05f);
    EXPECT_EQ(AsActionEntity(door)->GetActCount(), 1);
    bool ranWin = false;
    // The script text is searched among all recorded runs, so other scripts or text around the
    // call do not matter.
    for (const std::string& run : m_script.m_runs)
        ranWin = ranWin || run.find("on_win") != std::string::npos;
    EXPECT_TRUE(ranWin);
}

TEST_F(Challenge, RemovingTheEntityMidChallengeUndoesIt)
{
    // The fail script is set so that its absence from the recorded runs proves something.
    CChallengeEntity* challenge = Make("failscript=\"on_fail()\"");
    CActor* hero = SpawnHero(0, {30, 0, 0});
    CActor* enemy = SpawnActor({0, 200, 0});
    ASSERT_TRUE(challenge->Act(hero, false, nullptr));
    // Without this the later visibility check would also pass if the enemy had never been hidden.
    ASSERT_FALSE(enemy->TestFlag(kFlagInView));
    // Neither Win nor Fail is called: removal alone has to release the mode, the lock, the AI
    // switch and the actors, since no entity remains to do it later.
    challenge->Remove(nullptr, 0.0f, true);
    RunFor(0.05f);
    EXPECT_FALSE(GetGameObject().IsChallengeMode());
    EXPECT_FALSE(GetGameObject().IsChallengeInputLocked());
    EXPECT_FALSE(GetAiSystem().GetHeroNoTarget());
    EXPECT_TRUE(enemy->TestFlag(kFlagInView));
    EXPECT_FALSE(enemy->TestFlag(kFlagNoCollide));
    EXPECT_FALSE(hero->IsInvulnerable());
    // Quietly: the fail script does not run.
    for (const std::string& run : m_script.m_runs)
        EXPECT_EQ(run.find("on_fail"), std::string::npos);
}
