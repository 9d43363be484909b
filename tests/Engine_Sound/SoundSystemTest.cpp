// The game's sound system over the sound library's null backend: sounds known from banks,
// plays that reach the library with their positions, instances kept under handles that are
// never reused, at most 25 limited ones, loops that last until stopped and one-shots that
// end at the next update, and the surface materials' footstep and liquid sounds and
// their step effects.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "fmodex/Fmod.h"
#include "fx/FxManager.h"
#include "support/DataFolder.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// The common bank, written before the first test (the sound system reads it on first use).
class CBankFolder : public CDataFolderEnvironment
{
  public:
    CBankFolder() : CDataFolderEnvironment("qzt-sound") {}
    void SetUp() override
    {
        CDataFolderEnvironment::SetUp();
        Write("data/sounds/x_common.xmlb", R"(<SOUNDBANK folder="">
            <sound name="hum" loop="true"/><sound name="clang"/>
            <sound name="material/footstep/fs_default"/><sound name="material/footstep/fs_wood"/>
            <sound name="material/hit/hit_liquid"/></SOUNDBANK>)");
        Write("data/sounds/odd_m.xmlb", R"(<SOUNDBANK><sound name="pain"/><sound/>
            <sound name="../../../etc/x"/><sound name="a\b"/></SOUNDBANK>)");
        Write("data/sounds/out_m.xmlb", R"(<SOUNDBANK folder="../"><sound name="x"/></SOUNDBANK>)");
        Write("data/sounds/bad_m.xmlb", "not a document");
    }
    void Write(const std::string& path, const std::string& xml)
    {
        std::vector<char> bytes;
        std::string error;
        if (xml.front() == '<')
            ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        else
            bytes.assign(xml.begin(), xml.end());
        ASSERT_TRUE(m_scratch.Write(path, std::string(bytes.begin(), bytes.end())));
    }
};
::testing::Environment* const g_pBanks = ::testing::AddGlobalTestEnvironment(new CBankFolder);

std::vector<FMOD::Null::SPlay> Plays()
{
    std::vector<FMOD::Null::SPlay> out;
    FMOD::Null::SPlay play;
    for (int32_t i = 0; FMOD::Null::GetPlay(i, play); ++i)
        out.push_back(play);
    return out;
}

class SoundSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override { FMOD::Null::ClearPlays(); }
    void TearDown() override { m_sound->FadeOutAll(0.0f); }
    ISoundSystem* m_sound = GetDefaultSoundSystem();
};
} // namespace

TEST_F(SoundSystemTest, KnowsTheSoundsOfItsBanksOnly)
{
    EXPECT_GE(m_sound->GetSoundId("HUM", 0, 0), 1) << "names compare without case";
    EXPECT_EQ(m_sound->GetSoundId("char/nobody_m/pain", 0, 0), -1);
    EXPECT_GE(m_sound->GetSoundId("char/odd_m/pain", 0, 0), 1) << "a character bank is read on first ask";
    EXPECT_EQ(m_sound->GetSoundId("char/bad_m/pain", 0, 0), -1) << "a damaged bank adds nothing";
    // Names and folders that would lead the sound's file out of the sounds are refused.
    EXPECT_EQ(m_sound->GetSoundId("char/odd_m/../../../etc/x", 0, 0), -1);
    EXPECT_EQ(m_sound->GetSoundId("char/odd_m/a\\b", 0, 0), -1);
    EXPECT_FALSE(m_sound->LoadBank("out_m"));
    EXPECT_EQ(m_sound->GetSoundId("../x", 0, 0), -1);
    EXPECT_FALSE(m_sound->LoadBank("../outside"));
    EXPECT_FALSE(m_sound->LoadBank("a/b"));
    EXPECT_STREQ(GetDefaultSoundName(m_sound->GetSoundId("clang", 0, 0)), "clang");
    m_sound->Play3D(-1, {1, 2, 3}, 1.0f, 0.0f, 1300.0f, 150.0f);
    m_sound->Play3D(999, {1, 2, 3}, 1.0f, 0.0f, 1300.0f, 150.0f);
    EXPECT_EQ(FMOD::Null::CountPlays(), 0) << "no sound, no play";
}

// An unloaded bank's rows keep their ids and name nothing; read again, its sounds come
// under new ids, found by any case of their names.
TEST_F(SoundSystemTest, AnUnloadedBanksNamesAreGoneUntilItIsReadAgain)
{
    const int32_t id = m_sound->GetSoundId("char/odd_m/pain", 0, 0);
    ASSERT_GE(id, 1);
    m_sound->UnloadBank("odd_m");
    EXPECT_EQ(m_sound->GetSoundId("CHAR/ODD_M/PAIN", 0, 0), -1);
    ASSERT_TRUE(m_sound->LoadBank("odd_m"));
    const int32_t again = m_sound->GetSoundId("Char/Odd_M/Pain", 0, 0);
    EXPECT_GE(again, 1);
    EXPECT_NE(again, id);
}

TEST_F(SoundSystemTest, PlaysReachTheLibraryWithPositionVolumeAndDistances)
{
    const int32_t clang = m_sound->GetSoundId("clang", 0, 0);
    m_sound->Play3D(clang, {1, 2, 3}, 0.5f, 7.0f, 1300.0f, 150.0f);
    m_sound->PlaySfx2D(clang);
    const std::vector<FMOD::Null::SPlay> plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_STREQ(plays[0].m_szSound, "sounds/clang.fsb");
    EXPECT_FLOAT_EQ(plays[0].m_vPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(plays[0].m_fVolume, 0.5f);
    EXPECT_FLOAT_EQ(plays[0].m_fMinDistance, 150.0f);
    EXPECT_FLOAT_EQ(plays[0].m_fMaxDistance, 1300.0f);
    EXPECT_FALSE(plays[0].m_bLooping);
    EXPECT_FLOAT_EQ(plays[1].m_fMinDistance, 1.0f) << "a 2D play keeps the library's distances";
    EXPECT_EQ(FMOD::Null::CountPlayingChannels(), 2);
    m_sound->Tick(0, 0.016f);
    EXPECT_EQ(FMOD::Null::CountPlayingChannels(), 0) << "one-shots end at the update";
    EXPECT_FALSE(Plays()[0].m_bStopped) << "ended, not stopped";
}

TEST_F(SoundSystemTest, LimitedLoopsLastUntilStoppedUnderHandlesNeverReused)
{
    const int32_t hum = m_sound->GetSoundId("hum", 1, 0);
    ASSERT_EQ(CountLimitedSoundInstances(), 0);
    EXPECT_EQ(m_sound->PlayAtLimited(-1, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    int32_t instances[kMaxLimitedSoundInstances];
    for (int32_t& instance : instances)
    {
        instance = m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false);
        EXPECT_GE(instance, 1);
    }
    EXPECT_EQ(CountLimitedSoundInstances(), 25);
    EXPECT_EQ(m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false), -1);
    for (int32_t i = 0; i < 4; ++i)
        m_sound->Tick(0, 0.016f);
    EXPECT_TRUE(m_sound->IsPlaying(instances[7])) << "a loop outlasts the updates";
    EXPECT_EQ(FMOD::Null::CountLoopingChannels(), 25);
    m_sound->StopInstance(instances[7]);
    m_sound->StopInstance(instances[7]);
    m_sound->StopInstance(99999);
    EXPECT_EQ(FMOD::Null::CountStops(), 1);
    EXPECT_EQ(CountLimitedSoundInstances(), 24);
    EXPECT_FALSE(m_sound->IsPlaying(instances[7]));
    const int32_t next = m_sound->PlayAtLimited(hum, {0, 0, 0}, 1.0f, 0.0f, 1300.0f, 150.0f, false);
    EXPECT_GT(next, instances[24]) << "a new handle";
    EXPECT_TRUE(Plays()[7].m_bStopped);
    EXPECT_TRUE(Plays()[7].m_bLooping);
}

TEST_F(SoundSystemTest, AKeptOneShotIsLetGoOnTheSecondUpdateAfterItEnds)
{
    const int32_t clang = m_sound->GetSoundId("clang", 0, 0);
    m_sound->PlayAt(clang, {0, 0, 0}, 1.0f, 0.0f, 3900.0f, 450.0f, false);
    const int32_t music = m_sound->PlayMusic(clang, false);
    ASSERT_GE(music, 1);
    EXPECT_TRUE(Plays()[1].m_bMusic);
    // The sweep runs on every second update; which one depends on the updates before.
    m_sound->Tick(0, 0.016f);
    m_sound->Tick(0, 0.016f);
    EXPECT_FALSE(m_sound->IsPlaying(music));
    EXPECT_EQ(m_sound->PlayMusic(-1, true), -1);
}

TEST_F(SoundSystemTest, FootstepsAndSplashesTakeTheMaterialsSounds)
{
    struct SCase
    {
        uint8_t m_uMaterial;
        const char* m_pszSound;
    };
    // Wood has its own; grass takes the default; an id past the table has no name.
    for (const SCase& c : {SCase{3, "sounds/material/footstep/fs_wood.fsb"},
                           SCase{5, "sounds/material/footstep/fs_default.fsb"},
                           SCase{40, "sounds/material/footstep/fs_default.fsb"}})
    {
        FMOD::Null::ClearPlays();
        m_sound->PlayFootstepSound(c.m_uMaterial, {4, 5, 6}, 0.25f, 1300.0f);
        const std::vector<FMOD::Null::SPlay> plays = Plays();
        ASSERT_EQ(plays.size(), 1u) << int(c.m_uMaterial);
        EXPECT_STREQ(plays[0].m_szSound, c.m_pszSound);
        EXPECT_FLOAT_EQ(plays[0].m_fVolume, 0.25f);
    }
    FMOD::Null::ClearPlays();
    m_sound->PlayLiquidHitSound({0, 0, 0}, 1.0f, 1300.0f);
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_STREQ(Plays()[0].m_szSound, "sounds/material/hit/hit_liquid.fsb");
}

// Knows one loaded step effect, "fs_default", and keeps what plays.
class CStepEffects final : public IFxManager
{
  public:
    uint32_t PlayEffect(const SFxRequest& request) override
    {
        m_played.push_back(request);
        return 0;
    }
    uint32_t AllocPrimitive(const SFxRequest& request) override { return PlayEffect(request); }
    bool IsEffectLoaded(const char* name, uint32_t group) override
    {
        return m_bLoaded && group == 12 && std::string(name) == "base/material/footstep/fs_default";
    }
    uint32_t GetEffectId(const char* name, uint32_t group) override
    {
        return IsEffectLoaded(name, group) ? 77 : 0;
    }
    std::vector<SFxRequest> m_played;
    bool m_bLoaded = true;
};

TEST_F(SoundSystemTest, AStepEffectIsTheMaterialsOrMaterialZerosWhenTheZoneLoadedIt)
{
    CStepEffects effects;
    SetFxManager(&effects);
    m_sound->PlayFootstepEffect(3, {1, 2, 3}, {0, 1, 0});
    ASSERT_EQ(effects.m_played.size(), 1u) << "wood has none of its own";
    EXPECT_EQ(effects.m_played[0].m_uTemplateId, 77u);
    EXPECT_FLOAT_EQ(effects.m_played[0].m_vPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(effects.m_played[0].m_vDirection.y, 1.0f);
    effects.m_bLoaded = false;
    m_sound->PlayFootstepEffect(0, {1, 2, 3}, {0, 1, 0});
    m_sound->PlayFootstepEffect(3, {1, 2, 3}, {0, 1, 0});
    EXPECT_EQ(effects.m_played.size(), 1u) << "nothing loaded, nothing plays";
    SetFxManager(nullptr);
}
