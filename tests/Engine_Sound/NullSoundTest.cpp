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
