// The sound library layer's null backend: a one-shot's channel ends at the next update and
// then refuses every call, a looping one lasts until stopped, and the record keeps what was
// set on each play and how it ended.
#include <gtest/gtest.h>

#include "fmodex/Fmod.h"

TEST(FmodNull, ChannelsEndByUpdateOrStopAndAreRecorded)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    FMOD::ChannelGroup* music = nullptr;
    ASSERT_EQ(system->createChannelGroup("music", &music), FMOD_OK);
    FMOD::Sound* shot = nullptr;
    FMOD::Sound* loop = nullptr;
    FMOD_CREATESOUNDEXINFO info = {};
    EXPECT_EQ(system->createSound("sounds/a.fsb", FMOD_3D, &info, &shot), FMOD_ERR_INVALID_PARAM)
        << "the record's size must be set";
    info.cbsize = int32_t(sizeof(info));
    ASSERT_EQ(system->createSound("sounds/a.fsb", FMOD_3D, &info, &shot), FMOD_OK);
    ASSERT_EQ(system->createSound("sounds/b.fsb", FMOD_3D | FMOD_LOOP_NORMAL, nullptr, &loop), FMOD_OK);
    FMOD::Null::ClearPlays();

    FMOD::Channel* a = nullptr;
    FMOD::Channel* b = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, shot, true, &a), FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, loop, false, &b), FMOD_OK);
    const FMOD_VECTOR at = {1, 2, 3};
    a->set3DAttributes(&at, nullptr);
    a->setChannelGroup(music);
    system->update();
    bool playing = false;
    EXPECT_EQ(a->isPlaying(&playing), FMOD_OK) << "a paused channel waits";
    a->setPaused(false);
    system->update();
    EXPECT_EQ(a->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    EXPECT_EQ(a->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(b->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(b->stop(), FMOD_OK);

    FMOD::Null::SPlay first, second;
    ASSERT_TRUE(FMOD::Null::GetPlay(0, first));
    ASSERT_TRUE(FMOD::Null::GetPlay(1, second));
    EXPECT_STREQ(first.m_szSound, "sounds/a.fsb");
    EXPECT_FLOAT_EQ(first.m_vPosition.z, 3.0f);
    EXPECT_TRUE(first.m_bMusic);
    EXPECT_FALSE(first.m_bStopped);
    EXPECT_TRUE(second.m_bLooping);
    EXPECT_TRUE(second.m_bStopped);
    EXPECT_FALSE(second.m_bPlaying);
    EXPECT_EQ(FMOD::Null::CountStops(), 1);

    // A released sound stops what plays of it; a released sound plays no more.
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, loop, false, &b), FMOD_OK);
    EXPECT_EQ(loop->release(), FMOD_OK);
    EXPECT_EQ(FMOD::Null::CountPlayingChannels(), 0);
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, loop, false, &b), FMOD_ERR_INVALID_PARAM);
    shot->release();
    music->release();
}
