// The sound library layer's null backend: a one-shot's channel ends at the next update and
// then refuses every call, a looping one lasts until stopped, and the record keeps what was
// set on each play and how it ended.
#include <gtest/gtest.h>

#include <vector>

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

// A sound given back leaves its slot to the next sound before any slot never used, and the
// fixed slots run out with a refusal, as many as there are whatever was given back.
TEST(FmodNull, SoundSlotsAreReusedLowestFirstAndRunOut)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    FMOD::Sound* a = nullptr;
    FMOD::Sound* b = nullptr;
    FMOD::Sound* c = nullptr;
    ASSERT_EQ(system->createSound("sounds/a.fsb", FMOD_3D, nullptr, &a), FMOD_OK);
    ASSERT_EQ(system->createSound("sounds/b.fsb", FMOD_3D, nullptr, &b), FMOD_OK);
    ASSERT_EQ(a->release(), FMOD_OK);
    ASSERT_EQ(system->createSound("sounds/c.fsb", FMOD_3D, nullptr, &c), FMOD_OK);
    EXPECT_EQ(c, a) << "the slot given back comes first";
    FMOD_MODE mode = 0;
    EXPECT_EQ(b->getMode(&mode), FMOD_OK) << "the other sound is untouched";

    std::vector<FMOD::Sound*> made = {b, c};
    for (;;)
    {
        FMOD::Sound* next = nullptr;
        const FMOD_RESULT result = system->createSound("sounds/n.fsb", FMOD_3D, nullptr, &next);
        if (result != FMOD_OK)
        {
            EXPECT_EQ(result, FMOD_ERR_MEMORY);
            EXPECT_EQ(next, nullptr);
            break;
        }
        ASSERT_LT(made.size(), 4096u);
        made.push_back(next);
    }
    const size_t capacity = made.size();
    // Freed in the middle, a slot is found again below the slots used; then it is full again.
    ASSERT_EQ(made[capacity / 2]->release(), FMOD_OK);
    FMOD::Sound* again = nullptr;
    ASSERT_EQ(system->createSound("sounds/d.fsb", FMOD_3D, nullptr, &again), FMOD_OK);
    EXPECT_EQ(again, made[capacity / 2]);
    EXPECT_EQ(system->createSound("sounds/e.fsb", FMOD_3D, nullptr, &again), FMOD_ERR_MEMORY);
    for (FMOD::Sound* sound : made)
        EXPECT_EQ(sound->release(), FMOD_OK);
    // With every slot free the same count fits again.
    std::vector<FMOD::Sound*> refill;
    FMOD::Sound* next = nullptr;
    while (system->createSound("sounds/r.fsb", FMOD_3D, nullptr, &next) == FMOD_OK)
        refill.push_back(next);
    EXPECT_EQ(refill.size(), capacity);
    for (FMOD::Sound* sound : refill)
        sound->release();
}
