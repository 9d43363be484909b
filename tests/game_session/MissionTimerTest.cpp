// The mission timer's fields, trivia bits and their refusals, the button-combo mask and
// check, the Vorkan chain and the Vorkan and screen-dim starts.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/Random.h"
#include "game/session/GameObject.h"

namespace
{
// Players whose actors and pressed actions the test sets; callbacks recorded.
class CFakeComboHost final : public IButtonComboHost
{
  public:
    // The slot indexes the four-element arrays directly, so it must lie in 0..3. An actor of 0
    // stands for a player who is not ready, and slots start that way until a test sets them.
    uint32_t GetReadyPlayerActor(int32_t slot) override { return m_auActors[slot]; }
    uint32_t GetActionMask(int32_t slot) override { return m_auMasks[slot]; }
    // A set keeps each action once, however many updates ask for its prompt, so its size is the
    // number of different buttons shown.
    void ShowPrompt(int32_t action) override { m_prompts.insert(action); }
    void OnComboSuccess(uint32_t entity, uint32_t actor) override { m_successes.push_back({entity, actor}); }
    void OnComboFailure(uint32_t entity) override { m_failures.push_back(entity); }

    uint32_t m_auActors[4] = {};
    uint32_t m_auMasks[4] = {};
    std::set<int32_t> m_prompts;
    std::vector<std::pair<uint32_t, uint32_t>> m_successes;
    std::vector<uint32_t> m_failures;
};

// The host is registered before each test body and cleared after it, because the registered
// pointer refers to a member that dies with the fixture.
class Session : public ::testing::Test
{
  protected:
    void SetUp() override { SetButtonComboHost(&m_host); }
    void TearDown() override { SetButtonComboHost(nullptr); }
    CFakeComboHost m_host;
    CGame m_game;
};
} // namespace

TEST_F(Session, MissionTimerFields)
{
    m_game.StartMissionTimer(90.0f, 13.5f, "");
    EXPECT_TRUE(m_game.AddMissionTimer(30.0f));
    float remaining = 0, second = 0;
    // Starts at 7 so that the 0 expected below proves the call wrote it.
    uint32_t third = 7;
    EXPECT_EQ(m_game.GetMissionTimer(&remaining, &second, &third), 1u);
    EXPECT_FLOAT_EQ(remaining, 120.0f);
    EXPECT_FLOAT_EQ(second, 13.5f);
    EXPECT_EQ(third, 0u);
    // The added 30 s raise the remaining time but not the total: 120 / 90 = 1.3333, so the
    // fraction can exceed 1.
    EXPECT_NEAR(m_game.GetMissionTimerFraction(), 1.3333f, 1e-3f);
    EXPECT_FLOAT_EQ(m_game.GetSavedState()->fTimerTotal, 90.0f);

    // Pausing keeps the times; absent out pointers are skipped.
    m_game.PauseMissionTimer();
    EXPECT_EQ(m_game.GetMissionTimer(nullptr, nullptr, nullptr), 0u);
    m_game.ResumeMissionTimer();
    EXPECT_EQ(m_game.GetMissionTimer(&remaining, nullptr, nullptr), 1u);
    EXPECT_FLOAT_EQ(remaining, 120.0f);

    // A total of 0 must give the fraction 0 instead of a division by zero.
    m_game.StartMissionTimer(0.0f, 0.0f, "x");
    EXPECT_EQ(m_game.GetMissionTimerFraction(), 0.0f);
}

TEST_F(Session, TriviaBitsAndRefusedQuestions)
{
    m_game.SetCurrentAct(3, false);
    // Each act owns 50 bits, counted from act 1: (5 - 1) * 50 + 49 = 249, which is bit 1 of byte
    // 31 and the highest index in use.
    m_game.MarkTriviaAnswered(5, 49);
    EXPECT_TRUE(m_game.IsTriviaAnswered(5, 49));
    EXPECT_EQ(m_game.GetSavedState()->auTriviaBits[249 / 8], 1u << (249 % 8));

    // Question 50 of act 1 would be question 0 of act 2: it is refused, as are acts and
    // questions outside their ranges.
    struct SCase
    {
        // By the same formula 1/50 gives bit 50, 5/50 and 6/0 give 250, 0/10 gives -40 and 1/-1
        // gives -1. The act and the question therefore need separate range checks, as the index of
        // 1/50 alone looks valid.
        int32_t m_iAct, m_iQuestion;
    } refused[] = {{1, 50}, {0, 10}, {5, 50}, {6, 0}, {1, -1}, {2, 1000}};
    for (const SCase& c : refused)
    {
        m_game.MarkTriviaAnswered(c.m_iAct, c.m_iQuestion);
        EXPECT_FALSE(m_game.IsTriviaAnswered(c.m_iAct, c.m_iQuestion)) << c.m_iAct << "/" << c.m_iQuestion;
    }
    EXPECT_FALSE(m_game.IsTriviaAnswered(2, 0));
    // Counting over the whole array shows that no refused call set a stray bit elsewhere; the one
    // left is 5/49.
    int32_t set = 0;
    for (uint8_t byte : m_game.GetSavedState()->auTriviaBits)
        set += __builtin_popcount(byte);
    EXPECT_EQ(set, 1);

    EXPECT_EQ(m_game.SetTriviaValue(2, 9), 2);
    // The index is handed back even when it is refused, so the return value does not tell whether
    // the value was stored; reading index 6 gives 0.
    EXPECT_EQ(m_game.SetTriviaValue(6, 9), 6);
    EXPECT_EQ(m_game.GetTriviaValue(2), 9);
    EXPECT_EQ(m_game.GetTriviaValue(6), 0);
    EXPECT_EQ(m_game.GetTriviaValue(0), 0);

    EXPECT_EQ(m_game.ClearTrivia(), 0);
    EXPECT_FALSE(m_game.IsTriviaAnswered(5, 49));
    EXPECT_EQ(m_game.GetTriviaValue(2), 0);
    // Clearing the trivia leaves the act set at the start of the test alone.
    EXPECT_EQ(m_game.GetCurrentAct(), 3);
}

TEST_F(Session, ComboMasksComeFromTheSynchronisedStream)
{
    // The four single-button masks; together they are 16 + 32 + 64 + 256 = 368 = 0x170.
    const std::set<uint32_t> singles = {16, 32, 64, 256};
    for (uint32_t seed : {1u, 8675309u, 123456789u, 2000000000u})
    {
        for (int32_t n = 1; n <= 4; ++n)
        {
            SeedRandom(seed, true);
            // The local stream gets 77 here and 99 in the second run, so a mask drawn from it
            // would be likely to differ between the two.
            SeedRandom(77, false);
            m_game.StartButtonComboChallenge(n, 5.0f, 1, 2);
            const uint16_t mask = m_game.GetButtonCombo().m_uMask;
            EXPECT_EQ(__builtin_popcount(mask), n);
            EXPECT_EQ(mask & ~SButtonCombo::kComboActions, 0);
            if (n == 1)
            {
                EXPECT_TRUE(singles.count(mask));
            }
            if (n == 4)
            {
                EXPECT_EQ(mask, 0x170);
            }
            // The same seed gives the same mask, whatever the local stream holds.
            SeedRandom(seed, true);
            SeedRandom(99, false);
            m_game.StartButtonComboChallenge(n, 5.0f, 1, 2);
            EXPECT_EQ(m_game.GetButtonCombo().m_uMask, mask);
            // Exactly one synchronised draw per button. A different number would shift every later
            // draw from that stream.
            EXPECT_EQ(GetSyncedRandomDraws(), uint32_t(n));
        }
    }
    // Counts outside 1..4 start nothing.
    m_game.StartButtonComboChallenge(1, 5.0f, 1, 2);
    // A copy, so that the refused calls below can be compared with the challenge that was running
    // before them.
    const SButtonCombo before = m_game.GetButtonCombo();
    for (int32_t n : {0, 5, -1})
    {
        m_game.StartButtonComboChallenge(n, 9.0f, 3, 4);
        EXPECT_EQ(m_game.GetButtonCombo().m_uMask, before.m_uMask);
        EXPECT_EQ(m_game.GetButtonCombo().m_uSuccess, 1u);
    }
}

TEST_F(Session, ComboAcceptsTheRightPressAndFailsAtTheDeadline)
{
    SeedRandom(4242, true);
    m_game.StartButtonComboChallenge(2, 1.0f, 0x51, 0x52);
    const uint32_t mask = m_game.GetButtonCombo().m_uMask;

    // A wrong press: one of the buttons missing, or an extra combo button held.
    uint32_t extra = 0;
    // Two of the four buttons are outside the mask, so this finds one; the last such button wins.
    for (uint32_t button : {16u, 32u, 64u, 256u})
        if (!(mask & button)) extra = button;
    // Keeps only the lowest set bit, for example 0x30 & -0x30 = 0x10, which is one of the two
    // required buttons.
    const uint32_t one = mask & (0u - mask);
    for (uint32_t pressed : {one, mask | extra, 0u})
    {
        m_host.m_auActors[1] = 0x77;
        m_host.m_auMasks[1] = pressed;
        m_game.UpdateButtonCombo();
        EXPECT_TRUE(m_host.m_successes.empty()) << pressed;
        // A wrong press does not end the challenge: the mask stays, and the player may try again
        // until the deadline.
        EXPECT_EQ(m_game.GetButtonCombo().m_uMask, mask);
    }
    EXPECT_EQ(m_host.m_prompts.size(), 2u);

    // A player whose actor is not ready does not count; other actions do not matter.
    m_host.m_auActors[0] = 0;
    // Slot 0 holds the right buttons but has no actor, so the success must name 0x77 from slot 1.
    m_host.m_auMasks[0] = mask;
    // The bits 0x3 lie outside the combo actions 0x170 and are ignored in the comparison.
    m_host.m_auMasks[1] = mask | 0x3;
    m_game.UpdateButtonCombo();
    ASSERT_EQ(m_host.m_successes.size(), 1u);
    EXPECT_EQ(m_host.m_successes[0], std::make_pair(0x51u, 0x77u));
    // A mask of 0 means that no challenge is running.
    EXPECT_EQ(m_game.GetButtonCombo().m_uMask, 0);
    EXPECT_TRUE(m_host.m_failures.empty());

    // Once the deadline has passed, the failure entity is told once.
    m_game.StartButtonComboChallenge(3, 1.0f, 0x51, 0x52);
    // Nothing is pressed any more, so only the passing of time can end this challenge.
    m_host.m_auMasks[1] = 0;
    m_game.SetGameTime(m_game.GetGameTime() + 1.5f);
    m_game.UpdateButtonCombo();
    // The second update finds the challenge already ended and must not report the failure again.
    m_game.UpdateButtonCombo();
    EXPECT_EQ(m_host.m_failures, std::vector<uint32_t>{0x52u});
    EXPECT_EQ(m_host.m_successes.size(), 1u);
}

TEST_F(Session, VorkanChainMembers)
{
    m_game.SetGameTime(3.0f);
    // The first argument is a rank: lower ranks stand nearer the lead, and equal ranks keep the
    // order in which they were added. B therefore leads C, and both stand before A.
    m_game.AddToVorkanChain(2, 0xA);
    m_game.SetGameTime(4.0f);
    m_game.AddToVorkanChain(1, 0xB);
    m_game.AddToVorkanChain(1, 0xC);
    // A repeated add does not change the rank either; with rank 0 A would otherwise take the lead
    // from B.
    m_game.AddToVorkanChain(0, 0xA); // already a member
    EXPECT_EQ(m_game.GetVorkanChainCount(), 3);
    EXPECT_EQ(m_game.GetVorkanChainLead(0xFF), 0xBu);
    EXPECT_FLOAT_EQ(m_game.GetVorkanChainStartTime(), 3.0f);

    m_game.AddToVorkanChain(5, 0xD);
    // The chain holds four members. E would lead with rank 0, so the unchanged lead shows that it
    // was turned away.
    m_game.AddToVorkanChain(0, 0xE); // a fifth member
    EXPECT_EQ(m_game.GetVorkanChainCount(), 4);
    EXPECT_EQ(m_game.GetVorkanChainLead(0xFF), 0xBu);

    m_game.RemoveFromVorkanChain(0xB);
    EXPECT_EQ(m_game.GetVorkanChainLead(0xFF), 0xCu);
    m_game.AddToVorkanChain(0, 0xE); // a freed node is reused
    EXPECT_EQ(m_game.GetVorkanChainLead(0xFF), 0xEu);
    for (uint32_t h : {0xAu, 0xCu, 0xDu})
        m_game.RemoveFromVorkanChain(h);
    EXPECT_EQ(m_game.GetVorkanChainCount(), 1);
    // The time belongs to the chain and not to a member: A, which started it at 3.0, is gone, and
    // only emptying the chain sets it back to 0.
    EXPECT_FLOAT_EQ(m_game.GetVorkanChainStartTime(), 3.0f);
    m_game.RemoveFromVorkanChain(0xE);
    EXPECT_EQ(m_game.GetVorkanChainCount(), 0);
    // The argument is the answer for an empty chain.
    EXPECT_EQ(m_game.GetVorkanChainLead(0xFF), 0xFFu);
    EXPECT_FLOAT_EQ(m_game.GetVorkanChainStartTime(), 0.0f);
    EXPECT_EQ(m_game.GetVorkanChain().m_iFreeCount, 4);
}

TEST_F(Session, VorkanModeAndScreenDimStarts)
{
    struct SCase
    {
        // Both spans are scaled by the factor: 1 s * 0.25 = 0.25 and 4 s * 0.25 = 1.0 for the
        // mode, and 0.5 * 0.25 = 0.125 for the fade.
        float m_fFactor, m_fDuration;
        bool m_bStarts;
        float m_fModeSpan, m_fFadeSpan;
    } cases[] = {
        {0.25f, 0.5f, true, 0.25f, 0.125f}, // a duration below 1 s runs for 1 s
        {0.25f, -3.0f, true, 1.0f, 0.125f}, // a negative one for 4 s
        {0.25f, 0.0f, false, 0, 0},
        {0.0005f, 2.0f, false, 0, 0},
    };
    for (const SCase& c : cases)
    {
        // A new game for each case, so that a mode started by one case cannot affect the next.
        CGame game;
        game.SetGameTime(10.0f);
        game.StartVorkanMode(c.m_fFactor, c.m_fDuration);
        EXPECT_EQ(game.IsStateFlag3(), c.m_bStarts) << c.m_fDuration;
        if (!c.m_bStarts) continue;
        EXPECT_FLOAT_EQ(game.GetVorkanModeEnd(), 10.0f + c.m_fModeSpan);
        EXPECT_FLOAT_EQ(game.GetFadeEnd(), 10.0f + c.m_fFadeSpan);
        EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), c.m_fFactor);

        // No screen dim while the Vorkan mode runs.
        game.StartScreenDim(5);
        EXPECT_FALSE(game.IsScreenDimOn());
    }
    m_game.SetGameTime(2.0f);
    m_game.StartScreenDim(5);
    EXPECT_TRUE(m_game.IsScreenDimOn());
    // The fade ends half a second after the start: 2.0 + 0.5.
    EXPECT_FLOAT_EQ(m_game.GetFadeEnd(), 2.5f);
    EXPECT_FLOAT_EQ(m_game.GetFadeIntensity(), 1.0f);
}
