// The demo hero's moves through the game's own effect manager and sound system in the
// headless game on the demo zone: running steps sound and puff on the floor's material, and the
// blade attack's trail and spark resolve to the templates of their effect files and play,
// while its hum loops in the sound library until the swing ends (recorded by the null
// backends).
#include <string>

#include "Engine/Sound/GameSound.h"
#include "app/engine/InputContext.h"
#include "PadHeroGame.h"
#include "fmodex/Fmod.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "FxPlayRecorder.h"

namespace
{
constexpr int32_t kSignalA = 5;

// The plays of the named sound file (the end of its path) since the last clear.
int32_t CountSoundPlays(const char* file, FMOD::Null::SPlay* last = nullptr)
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
            if (last) *last = play;
        }
    }
    return n;
}

// The plays of effects whose template's first element is of the type, and the last one.
int32_t CountEffectPlays(const CFxPlayRecorder& plays, uint32_t type, SFxPlayParams* last = nullptr)
{
    int32_t n = 0;
    for (const SFxPlayParams& play : plays.m_plays)
    {
        const SFxTemplate* effect = GetFxTemplateManager().GetTemplate(play.m_uTemplateId);
        if (effect && effect->elements && effect->elements->type == type)
        {
            ++n;
            if (last) *last = play;
        }
    }
    return n;
}
} // namespace

class MoveEffectsGameTest : public PadHeroGame
{
};

TEST_F(MoveEffectsGameTest, StepsSoundOnTheFloorAndTheBladeAttackPlaysItsEffectFilesAndHum)
{
    CActor* hero = StartHero({0.0f, -460.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CFxPlayRecorder recorder;
    Wait(0.6f);

    FMOD::Null::ClearPlays();
    recorder.m_plays.clear();
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 1.0f);
    Wait(1.2f);
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    EXPECT_EQ(NodeName(hero), "run");
    EXPECT_GT(CountSoundPlays("/x_common.pak/material.footstep.fs_solid_metal.fsb"), 0)
        << "the floor's material";
    EXPECT_GT(CountEffectPlays(recorder, kFxSprite), 0) << "the material's step effect";
    EXPECT_TRUE(GetFxTemplateManager().IsLoaded("base/material/footstep/fs_solid_metal", 12))
        << "the zone's package loaded it";
    Wait(0.5f);

    FMOD::Null::ClearPlays();
    recorder.m_plays.clear();
    Pad()->setSignal(kSignalA, 1.0f);
    Wait(0.12f);
    Pad()->setSignal(kSignalA, 0.0f);
    ASSERT_EQ(NodeName(hero), "attack1");
    Wait(0.3f);
    SFxPlayParams trail = {}, spark = {};
    EXPECT_EQ(CountEffectPlays(recorder, kFxTrail, &trail), 1);
    EXPECT_EQ(CountEffectPlays(recorder, kFxSpark, &spark), 1);
    ASSERT_NE(trail.m_uTemplateId, 0u);
    EXPECT_TRUE(GetFxTemplateManager().IsLoaded(
        "effects/ash_trail", GetFxTemplateManager().GetTemplate(trail.m_uTemplateId)->group));
    // The trail stretches from the hand to the forearm of the hero.
    EXPECT_EQ(trail.m_uFirstEntity, hero->GetHandle());
    EXPECT_EQ(trail.m_uSecondEntity, hero->GetHandle());
    EXPECT_NE(int32_t(trail.m_uFirstBone), -1);
    EXPECT_NE(trail.m_iSecondBone, -1);
    EXPECT_NE(trail.m_iSecondBone, int32_t(trail.m_uFirstBone));
    const SFxTemplate* sparkTemplate = GetFxTemplateManager().GetTemplate(spark.m_uTemplateId);
    ASSERT_NE(sparkTemplate, nullptr);
    ASSERT_NE(sparkTemplate->elements->next, nullptr);
    EXPECT_EQ(sparkTemplate->elements->next->type, uint32_t(kFxLight));
    EXPECT_EQ(sparkTemplate->elements->next->next, nullptr) << "the sprite is for another platform";

    FMOD::Null::SPlay hum = {};
    EXPECT_EQ(CountSoundPlays("/x_common.pak/ashblade_hum.fsb", &hum), 1);
    EXPECT_TRUE(hum.m_bLooping);
    EXPECT_TRUE(hum.m_bPlaying) << "the hum lasts through the swing";
    Wait(0.8f);
    EXPECT_EQ(CountSoundPlays("/x_common.pak/ashblade_hum.fsb", &hum), 1);
    EXPECT_TRUE(hum.m_bStopped) << "the hum stops at the end of the swing";
    EXPECT_EQ(GetGameSound().CountEntitySounds(), 0);
    EXPECT_EQ(FMOD::Null::CountLoopingChannels(), 2) << "only the zone's brazier and its music loop on";
}
