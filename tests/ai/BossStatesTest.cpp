// The boss machinery: entering a boss state names the boss and puts the brain into boss
// mode, the states' first updates, the per-think dispatch after a zone reset with its
// surrounded power and crowd points, and the boss sound's gap and unknown names.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Sound/GameSound.h"
#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/states/BossRecord.h"
#include "Engine/Sound/SoundSystem.h"
#include "ui/hud/Hud.h"

namespace
{
class CNamedSounds final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        return name && std::strcmp(name, "boss_roar") == 0 ? 7 : -1;
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        m_iLast = id;
        ++m_iPlays;
    }
    int32_t m_iLast = -1;
    int m_iPlays = 0;
};

class BossStatesTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        ResetBossRecord();
    }
    bool BossStep()
    {
        m_control = SActorControl();
        return m_pBrain->BossStep(&m_control);
    }
};
} // namespace

TEST_F(BossStatesTest, EnteringABossStateNamesTheBossAndTheFirstUpdateLeavesForIdle)
{
    const struct
    {
        uint32_t m_uState;
        int32_t m_iBoss;
        bool m_bStays;
    } cases[] = {{43, 5, false}, {39, 9, false}, {35, 2, false}, {48, 15, false}, {34, 1, true},
                 {36, 3, true}, {37, 4, false}, {38, 6, false}, {42, 7, false}, {44, 8, false},
                 {40, 11, false}, {47, 14, false}, {49, 16, false}, {46, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uState);
        ResetBossRecord();
        m_pBrain->mFlagsH = 0;
        ASSERT_TRUE(m_pBrain->SetState(c.m_uState));
        EXPECT_EQ(gBossId, c.m_iBoss);
        EXPECT_TRUE(m_pBrain->mFlagsH & (1u << 5));
        m_pBrain->GetMachine().GetState(int32_t(c.m_uState))->Update(&m_control);
        EXPECT_EQ(m_pBrain->mState == c.m_uState, c.m_bStays);
        m_pBrain->SetState(1);
    }
    // The quellan names itself only on its first update, and keeps its actor in W2.
    ResetBossRecord();
    ASSERT_TRUE(m_pBrain->SetState(45));
    EXPECT_EQ(gBossId, 0);
    EXPECT_EQ(gBossWords[2], m_pActor->GetHandle());
    m_pBrain->GetMachine().GetState(45)->Update(&m_control);
    EXPECT_EQ(gBossId, 12);
    EXPECT_EQ(m_pBrain->mState, 1u);
}

TEST_F(BossStatesTest, AfterAZoneResetOnlyTheSurroundedPowerRemains)
{
    ASSERT_TRUE(m_pBrain->SetState(43));
    GetAi().ResetForZone();
    EXPECT_EQ(gBossId, 0);
    EXPECT_TRUE(m_pBrain->mFlagsH & (1u << 5));
    m_queries.Chain(5);
    CActor* player = PlayerHero(0, {150.0f, 100.0f, 0.0f});
    CActor* ai = PlayerHero(1, {100.0f, 150.0f, 0.0f});
    ASSERT_NE(player, nullptr);
    ASSERT_NE(ai, nullptr);
    player->SetAiControlled(false);
    ai->SetAiControlled(true);
    // Without the surrounded-power flag nothing happens.
    EXPECT_FALSE(BossStep());
    m_pBrain->mFlagsF = uint8_t(m_pBrain->mFlagsF | (1u << 4));
    // A player-controlled (2) and an AI hero (1) make three points.
    EXPECT_TRUE(m_pBrain->CountCrowd(100.0f));
    EXPECT_TRUE(BossStep());
    EXPECT_EQ(m_control.m_uPressed & ((1u << 7) | (1u << 5)), (1u << 7) | (1u << 5));
    EXPECT_FLOAT_EQ(gBossNextPower, 14.0f);
    // Not again before 4 s have passed.
    EXPECT_FALSE(BossStep());
    // Two AI heroes are two points; a hero 40 above counts nothing.
    player->SetAiControlled(true);
    EXPECT_FALSE(m_pBrain->CountCrowd(100.0f));
    player->SetAiControlled(false);
    player->TeleportTo({150.0f, 100.0f, 40.0f}, {0, 0, 0});
    EXPECT_FALSE(m_pBrain->CountCrowd(100.0f));
    player->TeleportTo({150.0f, 100.0f, 35.0f}, {0, 0, 0});
    EXPECT_TRUE(m_pBrain->CountCrowd(100.0f));
}

TEST_F(BossStatesTest, BossSoundsKeepTheirGapAndIgnoreUnknownNames)
{
    CNamedSounds sounds;
    SetSoundSystem(&sounds);
    GetGameSound().StartMusic(false);
    CActor* hero = PlayerHero(0, {150.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    uint32_t listener = 0;
    EXPECT_TRUE(PlayBossSound("boss_roar", 1.0f, listener, 2.0f));
    EXPECT_EQ(listener, hero->GetHandle());
    // The line goes to the voice slot, which takes nothing while play input is off (no zone
    // plays here; GameSoundGameTest plays one on the demo zone).
    EXPECT_EQ(GetGameSound().GetCurrentVoice(), -1);
    EXPECT_FALSE(PlayBossSound("boss_roar", 1.0f, listener, 2.0f));
    m_game.m_fTime = 12.5f;
    EXPECT_FALSE(PlayBossSound("no_such_sound", 1.0f, listener, 2.0f));
    m_game.m_fTime = 15.0f;
    EXPECT_TRUE(PlayBossSound("boss_roar", 1.0f, listener, 2.0f));
    SetSoundSystem(nullptr);
}

TEST_F(BossStatesTest, TheRageMeterIsCappedAndSpentOnlyByItsPower)
{
    ASSERT_TRUE(m_pBrain->SetState(43));
    gBossWords[1] = 1; // the destroy phase ("vesk_destroy")
    SetBossFloat(3, 25.0f);
    // Without its power's chain the full meter waits, capped at 20.
    EXPECT_FALSE(BossStep());
    EXPECT_FLOAT_EQ(GetBossFloat(3), 20.0f);
    SetBossFloat(3, 12.0f);
    m_queries.Chain(8);
    EXPECT_FALSE(BossStep());
    EXPECT_FLOAT_EQ(GetBossFloat(3), 12.0f);
    EXPECT_FLOAT_EQ(GetHud().GetOverlayLevel(), 0.6f) << "the meter shows rage x 0.05";
    SetBossFloat(3, 20.0f);
    EXPECT_TRUE(BossStep());
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 6));
    EXPECT_EQ(GetBossFloat(3), 0.0f);
    // A gesture whose magic prop is missing skips the prop and ends the gesture.
    gBossWords[1] = 0;
    gBossWords[0] = 1;
    m_queries.Chain(7);
    EXPECT_TRUE(BossStep());
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 8));
    EXPECT_EQ(gBossWords[0], 0u);
}

TEST_F(BossStatesTest, TheChargerStandsThroughItsStageThenChargesACrowd)
{
    CActor* player = PlayerHero(0, {150.0f, 100.0f, 0.0f});
    CActor* ai = PlayerHero(1, {100.0f, 150.0f, 0.0f});
    ASSERT_NE(player, nullptr);
    ASSERT_NE(ai, nullptr);
    player->SetAiControlled(false);
    ai->SetAiControlled(true);
    ASSERT_TRUE(m_pBrain->SetState(48));
    EXPECT_EQ(gBossId, 15);
    EXPECT_EQ(m_pBrain->FindNearestHero(nullptr, 999999.0f), player);
    gBossWords[1] = 1; // "bstill"
    EXPECT_TRUE(BossStep());
    EXPECT_EQ(gBossWords[1], 2u);
    m_queries.Chain(5);
    EXPECT_TRUE(BossStep());
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 5));
    m_pBrain->mTimeNow = 20.5f;
    BossStep();
    EXPECT_EQ(gBossWords[1], 3u);
    m_queries.Chain(6);
    EXPECT_FALSE(BossStep());
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 4));
    EXPECT_EQ(m_pBrain->mTarget, player->GetHandle());
}
