// The OpenAL Soft output heard through its wave-file device (ALSOFT_CONF names the test's
// configuration): each case plays in a child process of its own, which writes its own WAV
// file, and the file is measured: tone levels against a reference play, both sides of the
// listener, what is still there after a sound's length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fmodex/Fmod.h"
#include "fmodex/Output.h"
#include "sndpack/SoundPack.h"
#include "support/ScratchFolder.h"
#include "support/WaveFile.h"

namespace
{
struct SCase
{
    const char* m_pszName;
    const char* m_pszSound; // in the scratch folder, or "demo" for the data's bell
    FMOD_MODE m_uMode;
    float m_fSfxVolume;
    FMOD_VECTOR m_vPosition; // 3D plays; the listener stands at 0 facing +z
    int32_t m_iMixes;        // levels of a four-channel mix set (0: none)
    float m_afMix[4];
    double m_dSeconds;        // how long the child plays
    uint32_t m_uStreamBuffer; // raw bytes set as the stream buffer before the play (0: none)
    int32_t m_iChunks;        // chunks a stream reads by the end (0: not counted)
};

constexpr float kMin = 5.0f, kMax = 20.0f;

// Plays the case into the WAV file and ends the process: 0 when every call succeeded.
[[noreturn]] void PlayCase(const SCase& c, const std::string& folder, const std::string& wave)
{
    setenv("QZT_WAVE_FILE", wave.c_str(), 1);
    std::freopen((wave + ".err").c_str(), "w", stderr);
    const std::string sound =
        c.m_pszSound == std::string("demo")
            ? std::string(QZT_DATA_DIR "/sounds/eng/x/_/x_common.pak/demo.bell_toll.fsb")
            : folder + "/" + c.m_pszSound;
    FMOD::System* system = nullptr;
    FMOD::ChannelGroup *sfx = nullptr, *master = nullptr;
    FMOD::Sound* s = nullptr;
    FMOD::Channel* channel = nullptr;
    int failed = !FMOD::SelectOutput("openal");
    failed |= FMOD::System_Create(&system) != FMOD_OK;
    failed |= std::string(FMOD::GetOutputName()) != "openal";
    failed |= system->createChannelGroup("sfx", &sfx) != FMOD_OK;
    failed |= system->getMasterChannelGroup(&master) != FMOD_OK;
    failed |= master->addGroup(sfx) != FMOD_OK;
    failed |= sfx->setVolume(c.m_fSfxVolume) != FMOD_OK;
    const FMOD_VECTOR origin = {0, 0, 0}, forward = {0, 0, 1}, up = {0, 1, 0};
    failed |= system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up) != FMOD_OK;
    if (c.m_uStreamBuffer)
        failed |= system->setStreamBufferSize(c.m_uStreamBuffer, FMOD_TIMEUNIT_RAWBYTES) != FMOD_OK;
    failed |= system->createSound(sound.c_str(), c.m_uMode, nullptr, &s) != FMOD_OK;
    if (!failed) failed |= system->playSound(FMOD_CHANNEL_FREE, s, true, &channel) != FMOD_OK;
    if (!failed)
    {
        failed |= channel->setChannelGroup(sfx) != FMOD_OK;
        if (c.m_uMode & FMOD_3D)
        {
            failed |= channel->set3DAttributes(&c.m_vPosition, nullptr) != FMOD_OK;
            failed |= channel->set3DMinMaxDistance(kMin, kMax) != FMOD_OK;
        }
        if (c.m_iMixes) failed |= channel->setInputChannelMix(const_cast<float*>(c.m_afMix), 4) != FMOD_OK;
        failed |= channel->setPaused(false) != FMOD_OK;
    }
    for (int i = 0; i < int(c.m_dSeconds * 100.0); ++i)
    {
        system->update();
        usleep(10000);
    }
    // As without a device: the play is recorded, and a short one (0.3 s, every run is
    // longer) has ended unless it loops.
    bool playing = false;
    if (channel) channel->isPlaying(&playing);
    if (c.m_pszSound == std::string("short.fsb")) failed |= playing != ((c.m_uMode & FMOD_LOOP_NORMAL) != 0);
    failed |= FMOD::Null::CountPlays() != 1;
    if (c.m_iChunks) failed |= FMOD::Output::CountStreamChunks() != c.m_iChunks;
    system->release();
    std::fflush(stderr);
    _exit(failed);
}

struct SResult
{
    SWave m_wave;
    int m_iExit = -1;
};

// Runs the cases side by side, each in its own process.
std::vector<SResult> PlayAll(const std::vector<SCase>& cases, const CScratchFolder& folder)
{
    std::vector<pid_t> children;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const pid_t pid = fork();
        if (pid == 0) PlayCase(cases[i], folder.Path(), folder.Path(std::to_string(i) + ".wav"));
        children.push_back(pid);
    }
    std::vector<SResult> results(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        int status = 0;
        if (children[i] > 0 && waitpid(children[i], &status, 0) == children[i] && WIFEXITED(status))
            results[i].m_iExit = WEXITSTATUS(status);
        ReadWave(folder.Path(std::to_string(i) + ".wav"), results[i].m_wave);
    }
    return results;
}

std::string Bytes(const std::vector<sndpack::SSub>& subs)
{
    const std::vector<uint8_t> bytes = sndpack::WriteSoundFile(subs);
    return std::string(bytes.begin(), bytes.end());
}

class OpenAlOutput : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        ASSERT_NE(std::getenv("ALSOFT_CONF"), nullptr) << "the test's OpenAL configuration is not set";
        // A short tone, a long one to stream, and a layered track: 440 Hz on its first pair
        // of channels, 660 Hz on its second.
        ASSERT_TRUE(
            m_scratch.Write("short.fsb", Bytes({sndpack::MakeSub("tone", 440, 0.3, 0.5, 22050, 1, 0, 0)})));
        ASSERT_TRUE(
            m_scratch.Write("long.fsb", Bytes({sndpack::MakeSub("tone", 440, 1.5, 0.5, 22050, 1, 0, 0)})));
        ASSERT_TRUE(
            m_scratch.Write("stereo.fsb", Bytes({sndpack::MakeSub("tone", 440, 0.3, 0.5, 22050, 2, 0, 0)})));
        ASSERT_TRUE(
            m_scratch.Write("quad.fsb", Bytes({sndpack::MakeSub("tone", 440, 0.3, 0.5, 22050, 4, 0, 0)})));
        sndpack::SSub layered = sndpack::MakeSub("tone", 440, 1.0, 0.5, 22050, 4, 0, 0);
        const sndpack::SSub high = sndpack::MakeSub("tone", 660, 1.0, 0.5, 22050, 1, 0, 0);
        for (size_t f = 0; f < high.m_samples.size(); ++f)
            layered.m_samples[f * 4 + 2] = layered.m_samples[f * 4 + 3] = high.m_samples[f];
        ASSERT_TRUE(m_scratch.Write("layered.fsb", Bytes({layered})));
    }
    CScratchFolder m_scratch{"qzt-openal"};
};
} // namespace

TEST(OpenAlOutputLevel, FullWithinTheMinimumSilentBeyondTheMaximumLinearBetween)
{
    const struct
    {
        float m_fDistance, m_fLevel;
    } cases[] = {{0.0f, 1.0f}, {5.0f, 1.0f}, {12.5f, 0.5f}, {20.0f, 0.0f}, {1e6f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(FMOD::Output::DistanceLevel(c.m_fDistance, kMin, kMax), c.m_fLevel) << c.m_fDistance;
    // Equal or crossed distances: full up to the minimum, silent past it.
    EXPECT_FLOAT_EQ(FMOD::Output::DistanceLevel(4.0f, 5.0f, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(FMOD::Output::DistanceLevel(6.0f, 5.0f, 3.0f), 0.0f);
}

TEST_F(OpenAlOutput, WhatIsPlayedIsWhatTheFileHolds)
{
    const FMOD_VECTOR none = {0, 0, 0};
    // The long tone is 33,075 frames: streamed in the output's own 8,192-frame chunks it takes
    // 5 reads, under a stream buffer of 12,288 bytes (6,144 mono frames over three chunks) 17.
    const std::vector<SCase> cases = {
        {"demo tone, sfx at 1", "demo", FMOD_DEFAULT, 1.0f, none, 0, {}, 1.5, 0, 0},
        {"demo tone, sfx at 0.4", "demo", FMOD_DEFAULT, 0.4f, none, 0, {}, 1.5, 0, 0},
        {"2D tone", "short.fsb", FMOD_DEFAULT, 1.0f, none, 0, {}, 0.6, 0, 0},
        {"3D within the minimum", "short.fsb", FMOD_3D, 1.0f, {0, 0, 3}, 0, {}, 0.6, 0, 0},
        {"3D half way", "short.fsb", FMOD_3D, 1.0f, {0, 0, 12.5f}, 0, {}, 0.6, 0, 0},
        {"3D beyond the maximum", "short.fsb", FMOD_3D, 1.0f, {0, 0, 25}, 0, {}, 0.6, 0, 0},
        {"3D on the right", "short.fsb", FMOD_3D, 1.0f, {3, 0, 0}, 0, {}, 0.6, 0, 0},
        {"layered (1,1,0,0)", "layered.fsb", FMOD_DEFAULT, 1.0f, none, 1, {1, 1, 0, 0}, 0.8, 0, 0},
        {"looping", "short.fsb", FMOD_LOOP_NORMAL, 1.0f, none, 0, {}, 1.3, 0, 0},
        {"plain", "short.fsb", FMOD_DEFAULT, 1.0f, none, 0, {}, 1.3, 0, 0},
        {"streamed", "long.fsb", FMOD_CREATESTREAM, 1.0f, none, 0, {}, 1.8, 0, 5},
        {"stereo 3D on the right", "stereo.fsb", FMOD_3D, 1.0f, {3, 0, 0}, 0, {}, 0.6, 0, 0},
        {"stereo 3D on the left", "stereo.fsb", FMOD_3D, 1.0f, {-3, 0, 0}, 0, {}, 0.6, 0, 0},
        {"four-channel 3D on the right", "quad.fsb", FMOD_3D, 1.0f, {3, 0, 0}, 0, {}, 0.6, 0, 0},
        {"streamed, small buffer", "long.fsb", FMOD_CREATESTREAM, 1.0f, none, 0, {}, 1.8, 12288, 17},
    };
    const std::vector<SResult> r = PlayAll(cases, m_scratch);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(r[i].m_iExit, 0) << cases[i].m_pszName;
        EXPECT_EQ(r[i].m_wave.m_uChannels, 2u) << cases[i].m_pszName;
    }
    // Both ears at once, timed from where the play is first heard (a silent file gives
    // nothing), in the stretch where every short play sounds.
    auto ear = [&](size_t i, uint32_t channel, double hz, double from, double to)
    {
        const double onset = Onset(r[i].m_wave);
        return ToneLevel(r[i].m_wave, channel, hz, onset + from, onset + to);
    };
    auto level = [&](size_t i, double hz = 440, double from = 0.05, double to = 0.2)
    { return ear(i, 0, hz, from, to) + ear(i, 1, hz, from, to); };
    const double demo = level(0, 440, 0.05, 0.45), tone = level(2);
    ASSERT_GT(demo, 0.1);
    ASSERT_GT(tone, 0.1);
    EXPECT_NEAR(level(1, 440, 0.05, 0.45) / demo, 0.4, 0.03) << "the sfx group's volume";
    EXPECT_NEAR(level(3) / tone, 1.0, 0.03) << "3D within the minimum distance";
    EXPECT_NEAR(level(4) / tone, 0.5, 0.05) << "3D half way between the distances";
    EXPECT_LT(level(5) / tone, 0.01) << "3D beyond the maximum distance";
    EXPECT_GT(ear(6, 1, 440, 0.05, 0.2), 2.0 * ear(6, 0, 440, 0.05, 0.2))
        << "a sound on the listener's right";
    EXPECT_GT(level(7), 0.5 * tone) << "the first pair of the layered track";
    EXPECT_LT(level(7, 660), 0.01 * level(7)) << "the second pair of the layered track";
    EXPECT_GT(level(8, 440, 0.7, 1.0), 0.5 * tone) << "a looping sound after its length";
    EXPECT_LT(level(9, 440, 0.7, 1.0), 0.01 * tone) << "a plain sound after its length";
    EXPECT_GT(level(10, 440, 0.8, 1.1), 0.5 * tone) << "a streamed sound past its first chunks";
    // A 3D sound of more than one channel is panned like a mono one.
    const struct
    {
        size_t m_uCase;
        uint32_t m_uNear, m_uFar;
    } panned[] = {{11, 1, 0}, {12, 0, 1}, {13, 1, 0}};
    for (const auto& p : panned)
        EXPECT_GT(ear(p.m_uCase, p.m_uNear, 440, 0.05, 0.2), 2.0 * ear(p.m_uCase, p.m_uFar, 440, 0.05, 0.2))
            << cases[p.m_uCase].m_pszName;
    EXPECT_GT(level(14, 440, 0.8, 1.1), 0.5 * tone) << "a stream in small chunks plays on";
    EXPECT_GT(level(14, 440, 1.3, 1.45), 0.5 * tone) << "a stream in small chunks plays to its end";
}

// A device that cannot open (its file cannot be made) is reported once; the null output
// stands in and the layer goes on recording what is played.
TEST_F(OpenAlOutput, AMissingDeviceFallsBackToNull)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("QZT_WAVE_FILE", "/nonexistent/folder/out.wav", 1);
        std::freopen(m_scratch.Path("err.txt").c_str(), "w", stderr);
        FMOD::System* system = nullptr;
        int failed = !FMOD::SelectOutput("openal");
        for (int i = 0; i < 2; ++i)
        {
            failed |= FMOD::System_Create(&system) != FMOD_OK;
            failed |= std::string(FMOD::GetOutputName()) != "null";
            FMOD::Sound* s = nullptr;
            FMOD::Channel* channel = nullptr;
            failed |= system->createSound(m_scratch.Path("short.fsb").c_str(), FMOD_DEFAULT, nullptr, &s) !=
                      FMOD_OK;
            failed |= system->playSound(FMOD_CHANNEL_FREE, s, false, &channel) != FMOD_OK;
            failed |= system->update() != FMOD_OK;
            failed |= FMOD::Null::CountPlays() != i + 1;
            system->release();
            FMOD::SelectOutput("openal");
        }
        std::fflush(stderr);
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string err;
    std::vector<uint8_t> bytes;
    sndpack::ReadBytes(m_scratch.Path("err.txt"), bytes);
    err.assign(bytes.begin(), bytes.end());
    EXPECT_EQ(err.find("qzt: sound: "), 0u) << err;
    EXPECT_EQ(err.find("qzt:", 1), std::string::npos) << "reported once: " << err;
    EXPECT_NE(err.find("\"null\""), std::string::npos) << err;
}
