// The sound library layer's null backend: sounds read from our sound files with their
// sub-sounds, a one-shot's channel that ends once its length has passed on the layer's clock
// and then refuses every call, a looping one that lasts until stopped, and the records of
// plays, groups, the listener and the debug level; the sound file reader refuses damaged
// files with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmodex/Fmod.h"
#include "fmodex/SoundFile.h"
#include "sndpack/SoundPack.h"
#include "support/ScratchFolder.h"

namespace
{
double g_dNow = 100.0;
double TestClock()
{
    return g_dNow;
}

// Sound files of one tenth of a second per sub-sound in a scratch folder.
class CSoundFiles
{
  public:
    CSoundFiles() : m_scratch("qzt-fmod")
    {
        std::vector<sndpack::SSub> subs;
        for (int i = 0; i < 3; ++i)
            subs.push_back(sndpack::MakeSub("tone", 440.0, 0.1 * (i + 1), 0.5, 10000, 1, 0.0, 0.0));
        const std::vector<uint8_t> three = sndpack::WriteSoundFile(subs);
        m_scratch.Write("a.fsb", std::string(three.begin(), three.end()));
        m_scratch.Write("b.fsb", std::string(three.begin(), three.end()));
        m_scratch.Write("bad.fsb", "QFSB\1\0\0\0");
    }
    std::string Path(const char* name) const { return m_scratch.Path(name); }
    CScratchFolder m_scratch;
};
} // namespace

TEST(FmodNull, ChannelsEndByUpdateOrStopAndAreRecorded)
{
    CSoundFiles files;
    const std::string aPath = files.Path("a.fsb"), bPath = files.Path("b.fsb");
    FMOD::Null::SetClock(TestClock);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    FMOD::ChannelGroup* music = nullptr;
    ASSERT_EQ(system->createChannelGroup("music", &music), FMOD_OK);
    FMOD::Sound* shot = nullptr;
    FMOD::Sound* loop = nullptr;
    FMOD_CREATESOUNDEXINFO info = {};
    EXPECT_EQ(system->createSound(aPath.c_str(), FMOD_3D, &info, &shot), FMOD_ERR_INVALID_PARAM)
        << "the record's size must be set";
    info.cbsize = int32_t(sizeof(info));
    EXPECT_EQ(system->createSound(files.Path("none.fsb").c_str(), FMOD_3D, &info, &shot),
              FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(system->createSound(files.Path("bad.fsb").c_str(), FMOD_3D, &info, &shot), FMOD_ERR_FORMAT);
    EXPECT_NE(std::string(FMOD::Null::GetLastFileError()).find("shorter than its header"), std::string::npos);
    ASSERT_EQ(system->createSound(aPath.c_str(), FMOD_3D, &info, &shot), FMOD_OK);
    ASSERT_EQ(system->createSound(bPath.c_str(), FMOD_3D | FMOD_LOOP_NORMAL, nullptr, &loop), FMOD_OK);
    int32_t subs = 0;
    EXPECT_EQ(shot->getNumSubSounds(&subs), FMOD_OK);
    EXPECT_EQ(subs, 3);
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
    g_dNow += 0.09;
    system->update();
    EXPECT_EQ(a->isPlaying(&playing), FMOD_OK) << "its first sub-sound lasts 0.1 s";
    g_dNow += 0.02;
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
    EXPECT_EQ(first.m_szSound, aPath);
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
    // A sub-sound plays for its own length and is recorded by its index.
    FMOD::Sound* third = nullptr;
    ASSERT_EQ(shot->getSubSound(2, &third), FMOD_OK);
    EXPECT_EQ(shot->getSubSound(3, &third), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(shot->getSubSound(2, &third), FMOD_OK);
    FMOD::Null::ClearPlays();
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, third, false, &a), FMOD_OK);
    float mix[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(a->setInputChannelMix(mix, 4), FMOD_OK);
    g_dNow += 0.25;
    system->update();
    EXPECT_EQ(a->isPlaying(&playing), FMOD_OK) << "the third lasts 0.3 s";
    g_dNow += 0.06;
    system->update();
    EXPECT_EQ(a->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    ASSERT_TRUE(FMOD::Null::GetPlay(0, first));
    EXPECT_EQ(first.m_iSubSound, 2);
    EXPECT_EQ(first.m_iMixes, 1);
    EXPECT_FLOAT_EQ(first.m_afMix[3], 0.4f);
    // A refused play leaves no channel.
    FMOD::Null::RefuseNextPlays(1);
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, shot, false, &a), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(a, nullptr);
    shot->release();
    music->release();
    FMOD::Null::SetClock(nullptr);
}

// The groups' volumes and parents, the listener and the debug level are recorded.
TEST(FmodNull, RecordsGroupsListenerAndDebugLevel)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    FMOD::ChannelGroup* sfx = nullptr;
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->createChannelGroup("sfx", &sfx), FMOD_OK);
    ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(master->addGroup(sfx), FMOD_OK);
    sfx->setVolume(0.25f);
    float volume = 0.0f;
    const char* parent = nullptr;
    ASSERT_TRUE(FMOD::Null::GetGroup("sfx", volume, parent));
    EXPECT_FLOAT_EQ(volume, 0.25f);
    EXPECT_STREQ(parent, "master");
    const FMOD_VECTOR at = {1, 2, 3}, still = {0, 0, 0}, forward = {1, 0, 0}, up = {0, 0, 1};
    EXPECT_EQ(system->set3DListenerAttributes(1, &at, &still, &forward, &up), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(system->set3DListenerAttributes(0, &at, &still, &forward, &up), FMOD_OK);
    EXPECT_FLOAT_EQ(FMOD::Null::GetListener().m_vPosition.z, 3.0f);
    EXPECT_EQ(FMOD::Null::GetListener().m_iSets, 1);
    FMOD_Debug_SetLevel(0x1401);
    EXPECT_EQ(FMOD::Null::GetDebugLevel(), 0x1401u);
    const int32_t released = FMOD::Null::CountGroupReleases();
    EXPECT_EQ(sfx->release(), FMOD_OK);
    EXPECT_EQ(FMOD::Null::CountGroupReleases(), released + 1);
    EXPECT_FALSE(FMOD::Null::GetGroup("sfx", volume, parent));
    system->release();
    EXPECT_FALSE(FMOD::Null::IsSystemMade());
}

// Damaged sound files are refused with a reason and never read past their bytes.
TEST(SoundFile, RefusesDamagedFiles)
{
    std::vector<sndpack::SSub> subs = {sndpack::MakeSub("noise", 0.0, 0.01, 0.5, 8000, 2, 0.0, 0.0)};
    const std::vector<uint8_t> good = sndpack::WriteSoundFile(subs);
    static FMOD::File::SSoundFile s_file;
    char error[128];
    ASSERT_TRUE(FMOD::File::ReadSoundFile(good.data(), good.size(), s_file, error, sizeof(error))) << error;
    EXPECT_EQ(s_file.m_uSubSounds, 1u);
    EXPECT_EQ(s_file.m_aSub[0].m_uChannels, 2u);
    EXPECT_EQ(s_file.m_aSub[0].m_uFrames, 80u);
    struct SCase
    {
        const char* m_pWhat;
        size_t m_uOffset; // a byte set to the value, or the size when m_bCut
        uint8_t m_uValue;
        bool m_bCut;
        const char* m_pReason;
    };
    const SCase cases[] = {
        {"another magic", 0, 'X', false, "not a sound file"},
        {"another version", 4, 2, false, "version"},
        {"no sub-sounds", 8, 0, false, "sub-sound count"},
        {"too many sub-sounds", 9, 2, false, "sub-sound count"},
        {"a rate of 0", 13, 0, false, "sample rate"},
        {"nine channels", 16, 9, false, "channel count"},
        {"more frames than bytes", 22, 1, false, "cut short"},
        {"a truncated header", 11, 0, true, "shorter than its header"},
        {"a cut sub-sound header", 20, 0, true, "cut short"},
        {"a cut sample", good.size() - 1, 0, true, "cut short"},
    };
    for (const SCase& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        if (c.m_bCut)
            bytes.resize(c.m_uOffset);
        else
            bytes[c.m_uOffset] = c.m_uValue;
        // An exact-size copy, so that a read past the end is a fault the sanitizer sees.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        EXPECT_FALSE(FMOD::File::ReadSoundFile(exact.data(), exact.size(), s_file, error, sizeof(error)))
            << c.m_pWhat;
        EXPECT_NE(std::string(error).find(c.m_pReason), std::string::npos) << c.m_pWhat << ": " << error;
        EXPECT_EQ(s_file.m_uSubSounds, 0u);
    }
    std::vector<uint8_t> extra = good;
    extra.push_back(0);
    EXPECT_FALSE(FMOD::File::ReadSoundFile(extra.data(), extra.size(), s_file, error, sizeof(error)));
    EXPECT_NE(std::string(error).find("follow"), std::string::npos);
}

// A sound given back leaves its slot to the next sound before any slot never used, and the
// fixed slots run out with a refusal, as many as there are whatever was given back.
TEST(FmodNull, SoundSlotsAreReusedLowestFirstAndRunOut)
{
    CSoundFiles files;
    const std::string path = files.Path("a.fsb");
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    FMOD::Sound* a = nullptr;
    FMOD::Sound* b = nullptr;
    FMOD::Sound* c = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_3D, nullptr, &a), FMOD_OK);
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_3D, nullptr, &b), FMOD_OK);
    ASSERT_EQ(a->release(), FMOD_OK);
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_3D, nullptr, &c), FMOD_OK);
    EXPECT_EQ(c, a) << "the slot given back comes first";
    FMOD_MODE mode = 0;
    EXPECT_EQ(b->getMode(&mode), FMOD_OK) << "the other sound is untouched";

    std::vector<FMOD::Sound*> made = {b, c};
    for (;;)
    {
        FMOD::Sound* next = nullptr;
        const FMOD_RESULT result = system->createSound(path.c_str(), FMOD_3D, nullptr, &next);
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
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_3D, nullptr, &again), FMOD_OK);
    EXPECT_EQ(again, made[capacity / 2]);
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_3D, nullptr, &again), FMOD_ERR_MEMORY);
    for (FMOD::Sound* sound : made)
        EXPECT_EQ(sound->release(), FMOD_OK);
    // With every slot free the same count fits again.
    std::vector<FMOD::Sound*> refill;
    FMOD::Sound* next = nullptr;
    while (system->createSound(path.c_str(), FMOD_3D, nullptr, &next) == FMOD_OK)
        refill.push_back(next);
    EXPECT_EQ(refill.size(), capacity);
    for (FMOD::Sound* sound : refill)
        sound->release();
}
