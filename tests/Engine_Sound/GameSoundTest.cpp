// The game sound's music over game time, its fades and held ids, the debounce, and the
// surface materials' tables, over a sound system that records what it is asked.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "core/Clock.h"
#include "game/options/Options.h"

namespace
{
// Knows the names it is given; counts references; records music, cue plays and fades.
class CRecordedSound final : public ISoundSystem
{
  public:
    explicit CRecordedSound(std::vector<std::string> names) : m_names(std::move(names)) {}
    bool HasSound(const char* name) override { return Find(name) >= 0; }
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        const int32_t id = Find(name);
        if (id >= 0) ++m_refs[id];
        return id;
    }
    bool ReleaseSound(int32_t id) override
    {
        if (m_refs[id] <= 0) return false;
        --m_refs[id];
        return true;
    }
    int32_t SetMusicState(int32_t id, bool) override
    {
        m_music.push_back(id == -1 ? "-" : m_names[size_t(id)]);
        m_iMusicId = id;
        return id == -1 ? -1 : ++m_iHandle;
    }
    bool PlayMusic2D(int32_t id) override
    {
        if (id != -1) m_cues.push_back(m_names[size_t(id)]);
        return false;
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        if (id != -1) m_plays.push_back(m_names[size_t(id)]);
    }
    bool IsPlaying(int32_t handle) override { return handle != -1 && handle == m_iHandle; }
    // The zone's "_c" track is the layered one.
    bool IsChannelMix(int32_t handle) override
    {
        return IsPlaying(handle) && m_iMusicId >= 0 && m_names[size_t(m_iMusicId)].size() > 2 &&
               m_names[size_t(m_iMusicId)].compare(m_names[size_t(m_iMusicId)].size() - 2, 2, "_c") == 0;
    }
    void AdjustInstance(int32_t, float a, float b) override
    {
        m_fA = a;
        m_fB = b;
    }
    int32_t Find(const char* name) const
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return int32_t(i);
        return -1;
    }
    int32_t Refs(const char* name) { return m_refs[Find(name)]; }

    std::vector<std::string> m_names;
    std::map<int32_t, int32_t> m_refs;
    std::vector<std::string> m_music, m_cues, m_plays;
    int32_t m_iHandle = 0;
    int32_t m_iMusicId = -1;
    float m_fA = -1.0f, m_fB = -1.0f;
};

const std::vector<std::string> kZoneSounds = {
    "music/zone_c", "music/zone_a",          "music/cues/in",          "music/cues/out",
    "music/theme",  "common/game/combo_vo1", "common/game/s_combo_vo1"};

class GameSoundTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetClock().SetFixedRate(120.0f);
        At(10.0f);
        SetSoundSystem(&m_sound);
        GetOptions().SetSwitch(COptions::kMusic, true);
    }
    void TearDown() override
    {
        GetGameSound().StopAll();
        SetSoundSystem(nullptr);
        GetClock().ClearFixedRate();
    }
    void At(float seconds)
    {
        m_fNow = seconds;
        GetClock().SetTime(seconds, true);
    }
    // Updates the game sound at each tenth of a second up to the time.
    void RunTo(float seconds)
    {
        while (m_fNow + 0.05f < seconds)
        {
            At(m_fNow + 0.1f);
            GetGameSound().Update();
        }
    }
    CRecordedSound m_sound{kZoneSounds};
    float m_fNow = 0.0f;
};
} // namespace

TEST_F(GameSoundTest, ZoneMusicStartsCalmAndTheOverrideComesAndGoes)
{
    CGameSound& game = GetGameSound();
    game.Init();
    ASSERT_TRUE(game.PlayMusic("zone"));
    EXPECT_TRUE(game.StartMusic(false));
    game.Update();
    ASSERT_EQ(m_sound.m_music, std::vector<std::string>{"music/zone_c"});
    EXPECT_EQ(game.GetMusicTarget(), CGameSound::kStateCalm);
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateNone);
    // Halfway through the start the layered track has the calm pair half up, combat silent.
    RunTo(m_fNow + 1.0f);
    EXPECT_NEAR(m_sound.m_fA, 0.5f, 0.06f);
    EXPECT_EQ(m_sound.m_fB, 0.0f);
    RunTo(m_fNow + 1.2f);
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateCalm);

    // An override with the cue out; cleared, it fades, is given back, and the zone's music
    // comes back in calm.
    ASSERT_TRUE(game.SetMusic("music/theme", 1.0f));
    EXPECT_EQ(m_sound.m_music.back(), "music/theme");
    EXPECT_EQ(m_sound.m_cues, std::vector<std::string>{"music/cues/out"});
    RunTo(m_fNow + 1.2f);
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateOverride);
    // Stopped while the override plays, the music brings the override back when started.
    game.StopMusic();
    EXPECT_TRUE(game.StartMusic(false));
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateOverride);
    EXPECT_EQ(m_sound.m_music.back(), "music/theme");
    ASSERT_TRUE(game.SetMusic(nullptr, 1.0f));
    RunTo(m_fNow + 1.2f);
    EXPECT_EQ(game.GetOverrideTrack(), -1);
    EXPECT_EQ(m_sound.Refs("music/theme"), 0);
    RunTo(m_fNow + 2.5f);
    EXPECT_EQ(m_sound.m_music.back(), "music/zone_c");
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateCalm);
    EXPECT_FALSE(game.SetMusic(nullptr, 1.0f)) << "no override to clear";
    EXPECT_FALSE(game.SetMusic("music/none", 1.0f)) << "an unknown track";
}

TEST_F(GameSoundTest, WithTheMusicSettingOffTheAmbientTrackPlays)
{
    GetOptions().SetSwitch(COptions::kMusic, false);
    CGameSound& game = GetGameSound();
    ASSERT_TRUE(game.PlayMusic("music/zone"));
    game.StartMusic(false);
    RunTo(m_fNow + 3.0f);
    EXPECT_EQ(m_sound.m_music, std::vector<std::string>{"music/zone_a"});
    EXPECT_TRUE(m_sound.m_cues.empty()) << "no combat cue";
}

TEST_F(GameSoundTest, PlayingTheMusicAgainKeepsOneReferenceOnEachTrack)
{
    CGameSound& game = GetGameSound();
    ASSERT_TRUE(game.PlayMusic("zone"));
    ASSERT_TRUE(game.PlayMusic("zone"));
    EXPECT_EQ(m_sound.Refs("music/zone_c"), 1);
    EXPECT_EQ(m_sound.Refs("music/zone_a"), 1);
    EXPECT_FALSE(game.PlayMusic("other")) << "both tracks must exist";
    game.StopAll();
    EXPECT_EQ(m_sound.Refs("music/zone_c"), 0);
    // Cues and combo voices are taken at zone start and given back by StopAll.
    game.Init();
    EXPECT_EQ(m_sound.Refs("music/cues/in"), 1);
    game.PlayCue(1, 25.0f);
    game.PlayCue(2, 0.0f);
    EXPECT_EQ(m_sound.m_plays, std::vector<std::string>{"common/game/s_combo_vo1"});
    game.StopAll();
    EXPECT_EQ(m_sound.Refs("music/cues/in"), 0);
    EXPECT_EQ(m_sound.Refs("common/game/combo_vo1"), 0);
}

TEST_F(GameSoundTest, DebounceRefusesARepeatWithinItsWindow)
{
    CSoundDebounce debounce;
    EXPECT_TRUE(debounce.MayPlay(5));
    At(m_fNow + 0.05f);
    EXPECT_FALSE(debounce.MayPlay(5));
    EXPECT_TRUE(debounce.MayPlay(6)) << "another id";
    At(m_fNow + 0.1f);
    EXPECT_TRUE(debounce.MayPlay(5)) << "past the window";
    // Every entry taken within the window: a new id plays and is not remembered.
    At(m_fNow + 1.0f);
    for (int32_t id = 100; id < 132; ++id)
        EXPECT_TRUE(debounce.MayPlay(id));
    EXPECT_TRUE(debounce.MayPlay(200));
    EXPECT_TRUE(debounce.MayPlay(200));
    EXPECT_FALSE(debounce.MayPlay(131));
}

TEST_F(GameSoundTest, MaterialTablesFallBackAndGiveBackWhatTheyTook)
{
    CRecordedSound sound({"z2/material/footstep/fs_wood", "material/footstep/fs_default",
                          "material/footstep/fs_solid_metal", "material/hit/hit_default",
                          "material/hit/hit_liquid"});
    SetSoundSystem(&sound);
    struct
    {
        const char* m_pName;
        uint8_t m_uId;
    } kNames[] = {{"Solid_Metal", 1}, {"wood", 3}, {"TREE", 20}, {"unknown", 0}, {"", 0}};
    for (const auto& c : kNames)
        EXPECT_EQ(MaterialFromName(c.m_pName), c.m_uId) << c.m_pName;
    EXPECT_EQ(GetMaterialPhysicsValue1(21), 0.5f);
    EXPECT_EQ(GetMaterialPhysicsValue2(21), 0.4f);
    EXPECT_STREQ(GetMaterialName(21), "");

    // Another holder keeps its own reference on the default step.
    sound.GetSoundId("material/footstep/fs_default", 0, 0);
    ASSERT_TRUE(LoadMaterialSounds("z2"));
    const auto step = [&](uint32_t id) { return sound.m_names[size_t(GetMaterialFootstepSoundId(id))]; };
    EXPECT_EQ(step(3), "z2/material/footstep/fs_wood");
    EXPECT_EQ(step(1), "material/footstep/fs_solid_metal");
    EXPECT_EQ(step(5), "material/footstep/fs_default") << "grass has none of its own";
    EXPECT_EQ(GetMaterialFootstepSoundId(21), -1);
    // Physical damage (category 0) hits with the material's or material 0's sound; damage of
    // category 5 plays none.
    constexpr uint32_t kPhysical = 0x80, kCategory5 = 0x10000000;
    EXPECT_NE(GetMaterialHitSoundId(1, kPhysical), -1);
    EXPECT_EQ(GetMaterialHitSoundId(1, kCategory5), -1);
    EXPECT_EQ(GetMaterialDamageEffectId(1, kCategory5), 0u);
    PlayMaterialHitSound(4, kCategory5, {0, 0, 0}, 1.0f, 1300.0f);
    PlayMaterialHitSound(4, kPhysical, {0, 0, 0}, 1.0f, 1300.0f);
    PlayDefaultHitSound({0, 0, 0}, 1.0f, 1300.0f);
    EXPECT_EQ(sound.m_plays,
              (std::vector<std::string>{"material/hit/hit_default", "material/hit/hit_liquid"}));
    ResetMaterials();
    EXPECT_EQ(sound.Refs("material/footstep/fs_default"), 1) << "the other holder's";
    EXPECT_EQ(sound.Refs("z2/material/footstep/fs_wood"), 0);
    EXPECT_EQ(sound.Refs("material/hit/hit_liquid"), 0);

    // Without a default step no material lacking its own has one.
    CRecordedSound bare({"material/footstep/fs_wood"});
    SetSoundSystem(&bare);
    ASSERT_TRUE(LoadMaterialSounds(nullptr));
    EXPECT_NE(GetMaterialFootstepSoundId(3), -1);
    EXPECT_EQ(GetMaterialFootstepSoundId(0), -1);
    EXPECT_EQ(GetMaterialFootstepSoundId(5), -1);
    ResetMaterials();
    SetSoundSystem(&m_sound);
}
