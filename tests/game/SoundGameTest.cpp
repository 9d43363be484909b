// The sound system in the headless game on the demo data: start-up makes the two groups
// under the master group and loads the common banks, the demo zone's sound file puts its
// music and voice banks into the zone slots, its bell plays once in 3D where it stands and
// its brazier holds a looping limited instance, and the game's update keeps the listener
// 180 units behind the camera's look-at point.
#include <cmath>

#include "Engine/Sound/FModSoundSystem.h"
#include "core/Clock.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "fmodex/Fmod.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "gap/Math.h"

namespace
{
CSoundSystem& Sound()
{
    return *static_cast<CSoundSystem*>(GetDefaultSoundSystem());
}

bool EndsWith(const char* text, const char* end)
{
    const size_t n = std::strlen(text), m = std::strlen(end);
    return n >= m && std::strcmp(text + n - m, end) == 0;
}

// The plays of the sound file whose path ends so, and the last of them.
int32_t CountPlays(const char* end, FMOD::Null::SPlay* last = nullptr)
{
    int32_t n = 0;
    FMOD::Null::SPlay play;
    for (int32_t i = 0; FMOD::Null::GetPlay(i, play); ++i)
        if (EndsWith(play.m_szSound, end))
        {
            ++n;
            if (last) *last = play;
        }
    return n;
}
} // namespace

TEST_F(StartingGameTest, StartUpMakesTheGroupsAndLoadsTheCommonBanks)
{
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Sound().IsEnabled());
    float volume = 0.0f;
    const char* parent = nullptr;
    ASSERT_TRUE(FMOD::Null::GetGroup("sfx", volume, parent));
    EXPECT_STREQ(parent, "master");
    ASSERT_TRUE(FMOD::Null::GetGroup("music", volume, parent));
    EXPECT_STREQ(parent, "master");
    ASSERT_TRUE(FMOD::Null::GetGroup("master", volume, parent));
    EXPECT_FLOAT_EQ(volume, 0.3f);
    EXPECT_GE(Sound().FindBankId("sounds/eng/x/_/x_common.pak"), 1);
    EXPECT_GE(Sound().FindBankId("sounds/eng/x/_/x_voice.pak"), 1);
    const FMOD::Null::SListener listener = FMOD::Null::GetListener();
    EXPECT_FLOAT_EQ(listener.m_vFirstPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(listener.m_vFirstPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(listener.m_vFirstPosition.z, 0.0f);
    EXPECT_FLOAT_EQ(listener.m_vFirstForward.x, 1.0f);
    EXPECT_FLOAT_EQ(listener.m_vFirstForward.y, 0.0f);
}

TEST_F(GameTest, TheDemoZoneLoadsItsBanksAndPlaysItsEntitySounds)
{
    FMOD::Null::ClearPlays();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_STREQ(Sound().GetZoneBankName(0), "demo_zone_m");
    EXPECT_STREQ(Sound().GetZoneBankName(1), "demo_zone_v");
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));

    CEntity* bell = GetWorld()->FindEntityByName("sound_bell_1");
    ASSERT_NE(bell, nullptr);
    FMOD::Null::SPlay toll = {};
    EXPECT_EQ(CountPlays("x_common.pak/demo.bell_toll.fsb", &toll), 1);
    EXPECT_FLOAT_EQ(toll.m_vPosition.x, bell->GetOrigin().x);
    EXPECT_FLOAT_EQ(toll.m_vPosition.y, bell->GetOrigin().y);
    EXPECT_FLOAT_EQ(toll.m_vPosition.z, bell->GetOrigin().z);

    FMOD::Null::SPlay crackle = {};
    ASSERT_EQ(CountPlays("x_common.pak/demo.brazier_crackle.fsb", &crackle), 1);
    EXPECT_TRUE(crackle.m_bLooping);
    EXPECT_GE(CountLimitedSoundInstances(), 1);
    const float at = GameSeconds();
    ASSERT_TRUE(RunUntil(at + 1.0f));
    EXPECT_EQ(CountPlays("x_common.pak/demo.brazier_crackle.fsb", &crackle), 1);
    EXPECT_TRUE(crackle.m_bPlaying) << "the brazier still crackles a second later";
    EXPECT_GE(Sound().GetInstanceCount(), 1);
    EXPECT_FALSE(toll.m_bStopped);

    // The game's update puts the listener 180 units behind the look-at point.
    ASSERT_TRUE(Frame());
    const SVec3* lookAt = GetCamera().GetLookAt();
    ASSERT_NE(lookAt, nullptr);
    const FMOD::Null::SListener listener = FMOD::Null::GetListener();
    const float dx = lookAt->x - listener.m_vPosition.x, dy = lookAt->y - listener.m_vPosition.y,
                dz = lookAt->z - listener.m_vPosition.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 180.0f, 0.05f);
    EXPECT_NEAR(dx / 180.0f, listener.m_vForward.x, 1e-3f);
    EXPECT_NEAR(dy / 180.0f, listener.m_vForward.y, 1e-3f);
    EXPECT_NEAR(dz / 180.0f, listener.m_vForward.z, 1e-3f);
}

TEST_F(GameTest, AZoneChangeStopsTheZoneSoundsWithoutWaitingOnTheRealClock)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    FMOD::Null::SPlay crackle = {};
    ASSERT_EQ(CountPlays("x_common.pak/demo.brazier_crackle.fsb", &crackle), 1);
    ASSERT_TRUE(crackle.m_bPlaying);
    // The departing zone's fade-out: under the game's fixed step it holds the main thread for
    // no pump of real time, and still ends the zone's looping instance.
    const float before = GetClock().GetSeconds(false);
    GetSoundSystem()->FadeOutAll(0.0f);
    EXPECT_LT(GetClock().GetSeconds(false) - before, 0.08f);
    CountPlays("x_common.pak/demo.brazier_crackle.fsb", &crackle);
    EXPECT_FALSE(crackle.m_bPlaying);
    EXPECT_TRUE(crackle.m_bStopped);

    // A zone change goes through the same fade and reset: the brazier started again by the
    // new game's zone is stopped by the change.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_GE(CountPlays("x_common.pak/demo.brazier_crackle.fsb", &crackle), 1);
    ASSERT_TRUE(crackle.m_bPlaying);
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    CountPlays("x_common.pak/demo.brazier_crackle.fsb", &crackle);
    EXPECT_FALSE(crackle.m_bPlaying);
}
