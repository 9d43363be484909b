// The game sound on the demo data: the demo zone's layered music on the music group with
// its calm pair up after the start, the zone's own surface sounds and material 0's for the
// rest, one voice slot shared by a hero's line and a boss line, and a second load of the
// zone that gives its music back before taking it anew.
#include <string>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/states/BossRecord.h"
#include "entities/World.h"
#include "fmodex/Fmod.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
// The last play of a file whose path ends so, and how many there were.
int32_t FindPlay(const char* file, FMOD::Null::SPlay& last)
{
    int32_t n = 0;
    FMOD::Null::SPlay play;
    const std::string end = file;
    for (int32_t i = 0; FMOD::Null::GetPlay(i, play); ++i)
    {
        const std::string sound = play.m_szSound;
        if (sound.size() >= end.size() && sound.compare(sound.size() - end.size(), end.size(), end) == 0)
        {
            ++n;
            last = play;
        }
    }
    return n;
}

std::string SoundName(int32_t id)
{
    const char* name = GetDefaultSoundName(id);
    return name ? name : "";
}
} // namespace

TEST_F(GameTest, TheDemoZonePlaysItsLayeredMusicSurfaceSoundsAndOneVoiceAtATime)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    CGameSound& game = GetGameSound();
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateCalm);
    const int32_t instances = GetSoundSystem()->GetInstanceCount();
    FMOD::Null::SPlay music = {};
    ASSERT_EQ(FindPlay("/demo_zone_m.pak/music.demo_zone_c.fsb", music), 1);
    EXPECT_TRUE(music.m_bMusic) << "on the music group";
    EXPECT_TRUE(music.m_bLooping);
    ASSERT_GT(music.m_iMixes, 0);
    const float volume = GetSoundSystem()->GetMusicVolume();
    EXPECT_FLOAT_EQ(music.m_afMix[0], volume) << "the calm pair";
    EXPECT_FLOAT_EQ(music.m_afMix[1], volume);
    EXPECT_EQ(music.m_afMix[2], 0.0f) << "the combat pair";
    EXPECT_EQ(music.m_afMix[3], 0.0f);

    // The zone's own wooden step, the common metal step, and material 0's step for grass.
    EXPECT_EQ(SoundName(GetMaterialFootstepSoundId(3)), "demo_zone/material/footstep/fs_wood");
    EXPECT_EQ(SoundName(GetMaterialFootstepSoundId(1)), "material/footstep/fs_solid_metal");
    EXPECT_EQ(SoundName(GetMaterialFootstepSoundId(5)), "material/footstep/fs_default");
    EXPECT_EQ(SoundName(GetDefaultHitSoundId()), "material/hit/hit_liquid");

    // A hero's line holds the voice slot at its origin; a boss line of lower priority waits
    // for it and starts once the slot is free.
    CActor* hero = AsActor(GetEntity(GetGameObject().GetHero(0)));
    ASSERT_NE(hero, nullptr);
    ISoundSystem* sound = GetSoundSystem();
    const int32_t line = sound->GetSoundId("char/tavi_v/victory", 0, 0);
    const int32_t taunt = sound->GetSoundId("char/tavi_v/boss_taunt", 0, 0);
    ASSERT_TRUE(line != -1 && taunt != -1);
    FMOD::Null::ClearPlays();
    game.PlayEntitySound(hero->GetHandle(), line, 2);
    EXPECT_EQ(game.GetCurrentVoice(), line);
    FMOD::Null::SPlay voice = {};
    ASSERT_EQ(FindPlay("char.tavi_v.victory.fsb", voice), 1);
    EXPECT_EQ(voice.m_fMaxDistance, 3900.0f);
    EXPECT_EQ(voice.m_fMinDistance, 450.0f);
    uint32_t listener = hero->GetHandle();
    ASSERT_TRUE(PlayBossSound("char/tavi_v/boss_taunt", 1.0f, listener, 0.0f));
    EXPECT_EQ(game.GetCurrentVoice(), line) << "the boss line waits";
    EXPECT_EQ(game.GetVoiceSlot().m_iPendingSound, taunt);
    game.StopCurrent();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(game.GetCurrentVoice(), taunt);
    EXPECT_EQ(FindPlay("char.tavi_v.boss_taunt.fsb", voice), 1);

    // Entity sounds: a repeating one plays at the hero's origin now and at each interval; a
    // start of a running key only moves its end; fifteen keys fill the table.
    const int32_t step = sound->GetSoundId("material/footstep/fs_default", 0, 0);
    FMOD::Null::ClearPlays();
    ASSERT_TRUE(game.StartEntitySound(hero->GetHandle(), step, 1.0f, 0.25f));
    FMOD::Null::SPlay repeat = {};
    ASSERT_EQ(FindPlay("material.footstep.fs_default.fsb", repeat), 1);
    EXPECT_EQ(repeat.m_fMaxDistance, 1300.0f);
    EXPECT_EQ(repeat.m_fMinDistance, 150.0f);
    EXPECT_FLOAT_EQ(repeat.m_vPosition.x, hero->GetOrigin().x);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    EXPECT_EQ(FindPlay("material.footstep.fs_default.fsb", repeat), 3);
    const float end = game.GetEntitySoundEnd(hero->GetHandle(), step);
    ASSERT_TRUE(game.StartEntitySound(hero->GetHandle(), step, 2.0f, 0.25f));
    EXPECT_GT(game.GetEntitySoundEnd(hero->GetHandle(), step), end);
    EXPECT_EQ(FindPlay("material.footstep.fs_default.fsb", repeat), 3) << "no play for a running key";
    for (int32_t id = 1; game.CountEntitySounds() < CGameSound::kMaxEntitySounds; ++id)
        ASSERT_TRUE(game.StartEntitySound(hero->GetHandle(), step + 1000 * id, 5.0f, 1.0f));
    EXPECT_FALSE(game.StartEntitySound(hero->GetHandle(), step + 99999, 5.0f, 1.0f)) << "a 16th key";
    EXPECT_FALSE(game.StartEntitySound(0xFFFFFFF0u, step, 5.0f, 1.0f)) << "no entity";
    ASSERT_TRUE(game.StopEntitySound(hero->GetHandle(), step));
    EXPECT_FALSE(game.StopEntitySound(hero->GetHandle(), step));
    ASSERT_TRUE(RunUntil(GameSeconds() + 5.5f));
    EXPECT_EQ(game.CountEntitySounds(), 0) << "their ends passed";

    // The zone again: its music is given back and taken anew, one reference as before.
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    EXPECT_EQ(sound->GetInstanceCount(), instances) << "as many held as after the first load";
    EXPECT_EQ(game.GetMusicState(), CGameSound::kStateCalm);
    EXPECT_EQ(SoundName(GetMaterialFootstepSoundId(3)), "demo_zone/material/footstep/fs_wood");
}

// A script's boss sound plays on the active player's actor with the row's level; a second
// call within its gap plays nothing, and after the gap an unknown name plays nothing.
TEST_F(GameTest, AScriptsBossSoundPlaysOnTheActivePlayerOncePerGap)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    CGameSound& game = GetGameSound();
    const int32_t taunt = GetSoundSystem()->GetSoundId("char/tavi_v/boss_taunt", 0, 0);
    ASSERT_NE(taunt, -1);
    const uint32_t hero = GetActivePlayerActor();
    ASSERT_NE(hero, 0u);
    const int32_t before = game.GetEntitySoundCount();
    ASSERT_TRUE(Exec("runscript playBossSound(\"char/tavi_v/boss_taunt\", 3, 2.0)"));
    EXPECT_EQ(game.GetEntitySoundCount(), before + 1);
    EXPECT_EQ(game.GetLastEntitySound(), taunt);
    EXPECT_EQ(game.GetLastSoundEntity(), hero);
    EXPECT_EQ(game.GetLastSoundPriority(), 3) << "the row's level";
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("runscript playBossSound(\"char/tavi_v/boss_taunt\", 3, 2.0)"));
    EXPECT_EQ(game.GetEntitySoundCount(), before + 1) << "within the gap";
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    ASSERT_TRUE(Exec("runscript playBossSound(\"no/such/sound\", 3, 2.0)"));
    EXPECT_EQ(game.GetEntitySoundCount(), before + 1) << "an unknown name";
}
