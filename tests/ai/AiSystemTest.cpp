// The AI system: brain and team handles, the answers on no brain, the saved brain byte,
// the tuning cycles and the zone start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/Ai.h"
#include "ai/AiTestSupport.h"
#include "core/Report.h"
#include "core/UIHandler.h"

namespace
{
struct SNothing
{
};
} // namespace

TEST(AiHandles, PoolHandlesGenerationsAndFrees)
{
    auto ai = std::make_unique<CAi>();
    // A fresh pool: brains 32..63, teams 4..7.
    for (int32_t i = 0; i < CAi::kBrains; ++i)
        EXPECT_EQ(ai->GetBrainPool().HandleAt(i), uint32_t(32 + i));
    for (int32_t i = 0; i < CAi::kTeams; ++i)
        EXPECT_EQ(ai->GetTeamPool().HandleAt(i), uint32_t(4 + i));

    const AIBrainHandle first = ai->CreateBrain(nullptr, nullptr);
    EXPECT_EQ(first, 32u);
    ASSERT_NE(ai->FindBrain(first), nullptr);

    // Freed, the handle is stale, also once the slot holds a new brain.
    ai->FreeBrain(first);
    EXPECT_EQ(ai->FindBrain(first), nullptr);
    AIBrainHandle handles[CAi::kBrains];
    for (AIBrainHandle& handle : handles)
        handle = ai->CreateBrain(nullptr, nullptr);
    // Slots 1..31 come first (the ring), then slot 0 again one generation on.
    EXPECT_EQ(handles[0], 33u);
    EXPECT_EQ(handles[CAi::kBrains - 1], 32u + 32u);
    EXPECT_EQ(ai->FindBrain(first), nullptr);
    EXPECT_NE(ai->FindBrain(handles[CAi::kBrains - 1]), nullptr);

    // A full pool answers 0.
    EXPECT_EQ(ai->CreateBrain(nullptr, nullptr), 0u);

    // A double or stale free changes nothing: the slot is queued once.
    ai->FreeBrain(handles[3]);
    const int32_t used = ai->GetBrainPool().GetUsedCount();
    ai->FreeBrain(handles[3]);
    ai->FreeBrain(first);
    EXPECT_EQ(ai->GetBrainPool().GetUsedCount(), used);
    const AIBrainHandle again = ai->CreateBrain(nullptr, nullptr);
    EXPECT_EQ(again, handles[3] + 32u);
    EXPECT_EQ(ai->CreateBrain(nullptr, nullptr), 0u);
}

TEST(AiHandles, GenerationWrapsToOneNeverZero)
{
    // The brain pool's handle scheme, on a slot type that is cheap to cycle: with every
    // other slot taken, slot 0 is freed and taken again 2^26 times.
    auto pool = std::make_unique<CHandlePool<SNothing, 32, kBrainRecordSize, 16>>();
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(pool->Take(), i);
    bool backToOne = false;
    for (uint32_t cycle = 0; cycle < (1u << 26); ++cycle)
    {
        pool->Release(0);
        ASSERT_EQ(pool->Take(), 0);
        const uint32_t handle = pool->HandleAt(0);
        ASSERT_EQ(handle & 0x80000000u, 0u);
        ASSERT_NE(handle >> 5, 0u);
        if (handle == 32u) backToOne = true;
    }
    EXPECT_TRUE(backToOne);
}

namespace
{
std::vector<std::string> g_reported;
void CollectReport(const char* message)
{
    g_reported.emplace_back(message);
}
} // namespace

TEST(AiHandles, AFullPoolReportsItsRefusalOnceUntilABrainIsFreed)
{
    auto ai = std::make_unique<CAi>();
    g_reported.clear();
    core::SetErrorSink(CollectReport);
    AIBrainHandle all[CAi::kBrains];
    for (AIBrainHandle& handle : all)
        handle = ai->CreateBrain(nullptr, nullptr);
    EXPECT_TRUE(g_reported.empty());
    EXPECT_EQ(ai->CreateBrain(nullptr, nullptr), 0u);
    EXPECT_EQ(ai->CreateBrain(nullptr, nullptr), 0u);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_NE(g_reported[0].find("no brain left"), std::string::npos) << g_reported[0];
    // Room again, then full again: a new refusal is reported.
    ai->FreeBrain(all[5]);
    all[5] = ai->CreateBrain(nullptr, nullptr);
    EXPECT_NE(all[5], 0u);
    EXPECT_EQ(ai->CreateBrain(nullptr, nullptr), 0u);
    EXPECT_EQ(g_reported.size(), 2u);
    core::SetErrorSink(nullptr);
}

TEST(AiSpeed, AnOffScreenBrainTakesItsScaleAndAnOnScreenOneRampsTowardIt)
{
    auto ai = std::make_unique<CAi>();
    const AIBrainHandle handle = ai->CreateBrain(nullptr, nullptr);
    CActorAIDecision* brain = ai->FindBrain(handle);
    ASSERT_NE(brain, nullptr);
    brain->mSpeedScale = 0.9f;
    brain->mSpeedWantedMax = 2.0f;
    // Off screen: the wanted speed is the scale at once.
    brain->mOnScreen = 0;
    brain->mSpeedWanted = 0.3f;
    EXPECT_FLOAT_EQ(ai->UpdateBrainSpeed(handle), 0.9f);
    EXPECT_FLOAT_EQ(brain->mSpeedWanted, 0.9f);
    // On screen: from 0.3 it grows toward the scale (by the frame time over 0.65), never past it.
    brain->mOnScreen = 1;
    brain->mSpeedWanted = 0.3f;
    const float first = ai->UpdateBrainSpeed(handle);
    EXPECT_GE(first, 0.3f);
    EXPECT_LE(first, 0.9f);
    // Above the scale it drops to it; below 0.22 it starts at 0.23.
    brain->mSpeedWanted = 1.5f;
    EXPECT_FLOAT_EQ(ai->UpdateBrainSpeed(handle), 0.9f);
    brain->mSpeedWanted = 0.1f;
    EXPECT_FLOAT_EQ(ai->UpdateBrainSpeed(handle), 0.23f);
}

TEST(AiDefaults, OperationsOnNoBrainAnswerTheirDefaults)
{
    auto ai = std::make_unique<CAi>();
    const AIBrainHandle stale = ai->CreateBrain(nullptr, nullptr);
    ai->FreeBrain(stale);
    for (AIBrainHandle brain : {0u, stale, 31u, 0xffffffffu})
    {
        SCOPED_TRACE(brain);
        EXPECT_EQ(ai->GetBrainAttackRange(brain), 0.0f);
        EXPECT_EQ(ai->GetBrainAIClass(brain), 12u);
        EXPECT_EQ(ai->GetBrainThreatLevel(brain), -1.0f);
        EXPECT_EQ(ai->FindBrainThreat(brain), -1.0f);
        EXPECT_EQ(ai->SetBrainWaypointPath(brain, "path", 0), -1.0f);
        const SVec3* goal = ai->GetBrainMoveGoal(brain);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->x, 0.0f);
        EXPECT_EQ(goal->y, 0.0f);
        EXPECT_EQ(goal->z, 0.0f);
        ASSERT_NE(ai->GetBrainHomePosition(brain), nullptr);
        EXPECT_EQ(ai->UpdateBrainSpeed(brain), 1.0f);
        EXPECT_EQ(ai->GetBrainRangeB(brain), 0.0f);
        EXPECT_FALSE(ai->CanBrainMove(brain));
        EXPECT_EQ(ai->GetBrainTarget(brain), 0u);
        EXPECT_EQ(ai->GetBrainTeam(brain), nullptr);
        EXPECT_FALSE(ai->NotifyBrainEmpty(brain, nullptr));
    }
    AIBrainHandle all[CAi::kBrains];
    for (AIBrainHandle& handle : all)
        handle = ai->CreateBrain(nullptr, nullptr);
    EXPECT_EQ(ai->CreateBrain(nullptr, nullptr), 0u);
}

TEST(AiSavedState, BrainByteKeepsPermissionAndModeBits)
{
    auto ai = std::make_unique<CAi>();
    const AIBrainHandle brain = ai->CreateBrain(nullptr, nullptr);
    CActorAIDecision* b = ai->FindBrain(brain);
    ASSERT_NE(b, nullptr);
    // Saved byte bits 0..6 are permissions 0, 1, 4, 6, 7 and mode bits 0, 1.
    const struct
    {
        uint8_t m_uAllow, m_uMode, m_uByte;
    } cases[] = {
        {0x00, 0x00, 0x00}, {0x01, 0x00, 0x01}, {0x02, 0x00, 0x02}, {0x10, 0x00, 0x04}, {0x40, 0x00, 0x08},
        {0x80, 0x00, 0x10}, {0x00, 0x01, 0x20}, {0xd3, 0x01, 0x3f}, {0x2c, 0x04, 0x00}, {0xff, 0x07, 0x7f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.m_uByte));
        uint8_t record[16];
        std::memset(record, 0xee, sizeof(record));
        b->mAllowFlags = c.m_uAllow;
        b->mModeFlags = c.m_uMode;
        ai->SaveBrainState(brain, record);
        EXPECT_EQ(record[10], c.m_uByte);
        EXPECT_EQ(record[9], 0xee);
        EXPECT_EQ(record[11], 0xee);
        EXPECT_EQ(record[10] & 0x80, 0);

        // Loading over other bits restores the saved ones and keeps throw, chase, guard,
        // long range and every other flag byte as they are.
        b->mAllowFlags = uint8_t(~c.m_uAllow);
        b->mModeFlags = uint8_t(~c.m_uMode & 0x05);
        const uint8_t flagsD = b->mFlagsD, flagsE = b->mFlagsE, flagsI = b->mFlagsI;
        const uint8_t kept = uint8_t(b->mAllowFlags & 0x2c);
        const uint8_t keptMode = uint8_t(b->mModeFlags & 0x04);
        ai->LoadBrainState(brain, record);
        if (c.m_uMode & 2u)
        {
            // A following brain enters hero following again: it may move and re-engage
            // its kept target, and does not engage on its own.
            EXPECT_EQ(b->mAllowFlags, (c.m_uAllow & 1u) | 0x40u);
            EXPECT_EQ(b->mModeFlags & 0x03, 0x02);
        }
        else
        {
            EXPECT_EQ(b->mAllowFlags & 0xd3, c.m_uAllow & 0xd3);
            EXPECT_EQ(b->mAllowFlags & 0x2c, kept);
            EXPECT_EQ(b->mModeFlags & 0x03, c.m_uMode & 0x03);
        }
        EXPECT_EQ(b->mModeFlags & 0x04, keptMode);
        EXPECT_EQ(b->mFlagsD, flagsD);
        EXPECT_EQ(b->mFlagsE, flagsE);
        EXPECT_EQ(b->mFlagsI, flagsI);
    }
    // A new brain has every permission.
    const AIBrainHandle fresh = ai->CreateBrain(nullptr, nullptr);
    EXPECT_TRUE(ai->CanBrainThrow(fresh) && ai->CanBrainChase(fresh) && ai->CanBrainGuard(fresh));
}

TEST(AiTuning, CyclesAndAggressionBias)
{
    auto ai = std::make_unique<CAi>();
    ai->Init();
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.25f};
    EXPECT_EQ(ai->GetAggressionBias(), -0.25f);
    for (float value : expected)
    {
        ai->StepAggressionBias();
        EXPECT_FLOAT_EQ(ai->GetAggressionBias(), value);
    }
    const int32_t modeC[] = {1, 2, 3, 4, -1, 1};
    for (int32_t value : modeC)
    {
        ai->CycleDebugModeC();
        EXPECT_EQ(ai->GetDebugModeC(), value);
    }
    for (int32_t i = 1; i <= 8; ++i)
    {
        ai->CycleAggressionOverride();
        EXPECT_EQ(ai->GetAggressionOverride(), i % 8);
    }
    for (int32_t i = 1; i <= 5; ++i)
    {
        ai->CycleDebugModeA();
        EXPECT_EQ(ai->GetDebugModeA(), i % 5);
    }
}

TEST(AiTuning, TeamHelpVariableAnswersTheValueItSets)
{
    auto ai = std::make_unique<CAi>();
    ai->CreateBrain(nullptr, nullptr);
    ai->CreateBrain(nullptr, nullptr);
    GetAiSystem().Init();
    SUIVarValue value;
    GetUIHandler().Get("AITeamHelp", value);
    EXPECT_EQ(value.m_iValue, 25);
    EXPECT_STREQ(value.m_text.c_str(), "25");
    value.m_text.assign("40");
    GetUIHandler().Set("AITeamHelp", kUIVarSet, value);
    EXPECT_EQ(GetAiSystem().GetTeamHelpValue(), 40);
    SUIVarValue read;
    GetUIHandler().Get("AITeamHelp", read);
    EXPECT_EQ(read.m_iValue, 40);
    GetAiSystem().Init();
}

TEST(AiZoneStart, StaleTeamsEmptyTrailsTuningBackBrainsKept)
{
    auto ai = std::make_unique<CAi>();
    const AIBrainHandle brain = ai->CreateBrain(nullptr, nullptr);
    CActorAIDecision* b = ai->FindBrain(brain);
    const int32_t slot = ai->GetTeamPool().Take();
    ASSERT_GE(slot, 0);
    new (ai->GetTeamPool().Slot(slot)) CAITeam();
    b->mTeam = ai->GetTeamPool().HandleAt(slot);
    ASSERT_NE(ai->GetBrainTeam(brain), nullptr);
    b->mAttackRange = 123.0f;
    ai->GetTrail(2).m_aSamples[4] = {{1.0f, 2.0f, 3.0f}, 1};
    ai->GetTrail(2).m_iWrite = 5;
    ai->StepAggressionBias();
    ai->CycleAggressionOverride();
    ai->CycleDebugModeB();
    ai->CycleDebugModeC();
    ai->SetPromptState(7);

    ai->ResetForZone();
    EXPECT_EQ(ai->GetBrainTeam(brain), nullptr);
    EXPECT_EQ(ai->GetTeam(b->mTeam), nullptr);
    for (int32_t i = 0; i < CAi::kTrails; ++i)
    {
        EXPECT_EQ(ai->GetTrail(i).CountValid(), 0);
        EXPECT_EQ(ai->GetTrail(i).m_iWrite, 0);
    }
    EXPECT_EQ(ai->GetAggressionBias(), -0.25f);
    EXPECT_EQ(ai->GetAggressionOverride(), 0);
    EXPECT_EQ(ai->GetDebugModeB(), 0);
    EXPECT_EQ(ai->GetDebugModeC(), -1);
    EXPECT_EQ(ai->GetPromptState(), 2);
    EXPECT_EQ(ai->GetPromptLapse(), -1.0f);
    EXPECT_EQ(ai->GetOnScreenBudget(), 2);
    ASSERT_EQ(ai->FindBrain(brain), b);
    EXPECT_EQ(b->mAttackRange, 123.0f);
}
