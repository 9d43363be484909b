// The null sound system keeps at most 25 limited instances; a stop frees one, and a sound
// it does not know starts none.
#include <gtest/gtest.h>

#include "Engine/Sound/SoundSystem.h"

TEST(NullSound, AtMost25LimitedInstances)
{
    ISoundSystem* sound = GetNullSoundSystem();
    ASSERT_EQ(CountNullSoundLimitedInstances(), 0);
    EXPECT_EQ(sound->PlayAtLimited(-1, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    int32_t instances[kMaxLimitedSoundInstances];
    for (int32_t& instance : instances)
    {
        instance = sound->PlayAtLimited(3, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false);
        EXPECT_GE(instance, 0);
    }
    EXPECT_EQ(CountNullSoundLimitedInstances(), 25);
    EXPECT_EQ(sound->PlayAtLimited(3, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    sound->StopInstance(instances[7]);
    sound->StopInstance(instances[7]);
    sound->StopInstance(99);
    EXPECT_EQ(CountNullSoundLimitedInstances(), 24);
    EXPECT_EQ(sound->PlayAtLimited(4, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), instances[7]);
    for (int32_t instance : instances)
        sound->StopInstance(instance);
    EXPECT_EQ(CountNullSoundLimitedInstances(), 0);
}

// Without a bank the null layer knows no sound; the plays it is asked for are recorded
// with their positions, the oldest dropped beyond its record, and plays of no sound never.
TEST(NullSound, RecordsPlaysAndKnowsOnlyItsBanks)
{
    ISoundSystem* sound = GetNullSoundSystem();
    EXPECT_EQ(sound->GetSoundId("char/nobody_m/pain", 0, 0), -1);
    EXPECT_FALSE(sound->HasSound("char/nobody_m/pain"));
    EXPECT_FALSE(sound->LoadBank("../outside"));
    ClearNullSoundPlays();
    sound->Play3D(-1, {1, 2, 3}, 1.0f, 0.0f, 1300.0f, 150.0f);
    EXPECT_EQ(CountNullSoundPlays(), 0);
    for (int32_t i = 0; i < kNullSoundPlays + 2; ++i)
        sound->Play3D(3, {float(i), 2, 3}, 1.0f, 0.0f, 1300.0f, 150.0f);
    EXPECT_EQ(CountNullSoundPlays(), kNullSoundPlays + 2);
    SNullSoundPlay play;
    ASSERT_TRUE(GetNullSoundPlay(0, play));
    EXPECT_EQ(play.m_iId, 3);
    EXPECT_FLOAT_EQ(play.m_vPosition.x, 2.0f);
    EXPECT_FALSE(GetNullSoundPlay(kNullSoundPlays, play));
    ClearNullSoundPlays();
}
