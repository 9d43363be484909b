// The options as the rest of the game meets them: the settings locked while the network
// menu flow runs, the hand-over to sound and input, the user-interface variables, the
// outfit achievements and the player display names.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "core/UIHandler.h"
#include "game/options/GraphicsOptions.h"
#include "game/options/Options.h"
#include "game/options/OutfitAchievements.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/session/NetPlayManager.h"
#include "online/ProfileInfo.h"
#include "support/PlatformAwards.h"

namespace
{
// Stands in for the sound system and keeps the last volumes handed to it. They start at -1, which
// is no volume, so a value that was never set stands out.
class CVolumeRecorder final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return -1; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    void SetSfxVolume(float v) override { m_fEffects = v; }
    void SetMusicVolume(float v) override { m_fMusic = v; }
    float m_fEffects = -1.0f;
    float m_fMusic = -1.0f;
};

// Reads a setting through the handler, as a menu would. The value starts at zero, so a variable
// that writes nothing reads as 0.
int32_t UIGet(const char* name)
{
    SUIVarValue value{};
    GetUIHandler().Get(name, value);
    return value.m_iValue;
}

void UIStep(const char* name, uint32_t operation)
{
    // The value stays zero because a step works from the current setting and does not need one.
    SUIVarValue value{};
    GetUIHandler().Set(name, operation, value);
}

class OptionsSystems : public ::testing::Test
{
  protected:
    // The fixture works on global objects, so each test first brings them to a known state:
    // variables registered, options at their defaults and the network menu flow at state 0, where
    // nothing is locked.
    void SetUp() override
    {
        GetInput().Initialize();
        GetOptions().RegisterUIVariables();
        GetOptions().RestoreDefaults();
        GetNetPlayManager().SetStateForTest(0);
    }
    void TearDown() override
    {
        GetNetPlayManager().SetStateForTest(0);
        // The recorder and the party are locals of a test and are gone by now, so the global
        // pointers to them must not stay.
        SetSoundSystem(nullptr);
        SetOutfitParty(nullptr);
    }
};
} // namespace

TEST_F(OptionsSystems, NetworkMenuFlowLocksSharedSettings)
{
    COptions& o = GetOptions();
    // Switched off before the lock, so the 1 read below comes from the lock and not from the
    // stored value.
    o.SetSwitch(COptions::kMusic, false);
    o.SetSwitch(COptions::kSubtitles, false);
    GetNetPlayManager().SetStateForTest(4);
    EXPECT_EQ(UIGet("music"), 1); // locked settings read 1
    UIStep("music", kUIVarStepUp);
    UIStep("subtitles", kUIVarStepUp); // not locked
    // View shake is locked too: the call is ignored and the setting is still on afterwards.
    o.SetViewShake(false);
    GetNetPlayManager().SetStateForTest(0);
    // Once the lock is gone the stored 0 shows again, so the step made under the lock was dropped
    // and not put off.
    EXPECT_EQ(UIGet("music"), 0);
    EXPECT_EQ(UIGet("subtitles"), 1);
    EXPECT_TRUE(o.GetViewShake());
    // Loading tips: the setter is locked, the getter reads 1 only when asked so.
    GetNetPlayManager().SetStateForTest(4);
    // This call is ignored, so the tips stay on and both getters below answer true.
    o.SetSwitch(COptions::kShowTips, false);
    EXPECT_TRUE(o.GetLoadingTips(true));
    EXPECT_TRUE(o.GetLoadingTips(false));
}

TEST_F(OptionsSystems, ApplyHandsSettingsToSoundAndInput)
{
    CVolumeRecorder sound;
    SetSoundSystem(&sound);
    COptions& o = GetOptions();
    o.SetEffectsVolume(0.3f);
    o.SetMusicVolume(0.6f);
    o.SetSwitch(COptions::kVibration, false);
    o.SetMouseMove(false);
    o.ApplyAll();
    EXPECT_NEAR(sound.m_fEffects, 0.3f, 1e-5f);
    EXPECT_NEAR(sound.m_fMusic, 0.6f, 1e-5f);
    EXPECT_FALSE(GetInput().IsRumbleEnabled());
    // Turning mouse movement off sets the bit of value 2 in the input mode.
    EXPECT_TRUE(GetInput().GetInputModeBits() & 2);
    EXPECT_FALSE(o.IsChanged());

    // The volume variable steps by a tenth and applies at once; gamma clamps.
    UIStep("sfxvolume", kUIVarStepUp);
    // 0.3 plus a tenth arrives at the recorder without another ApplyAll.
    EXPECT_NEAR(sound.m_fEffects, 0.4f, 1e-5f);
    SUIVarValue value{};
    value.m_fValue = 7.0f;
    GetUIHandler().Set("gammavolume", kUIVarSet, value);
    EXPECT_NEAR(o.GetGamma(), 1.0f, 1e-5f);
}

TEST_F(OptionsSystems, SwitchVariablesAndTheirSideEffects)
{
    COptions& o = GetOptions();
    o.SetSwitch(COptions::kVibration, false);
    GetInput().SetRumbleEnabled(false);
    // The primary pad has seen input, so a rumble can start on it.
    GetInput().SetPrimaryController(0);
    CController* pad = GetInput().GetGamepad(0);
    pad->SetFromValues(1u << 4, nullptr);
    // The motor must be still beforehand, or the check after the step would prove nothing.
    ASSERT_FALSE(pad->IsMotorRunning(0));
    UIStep("vibration", kUIVarStepUp); // on: one test rumble, then the switch applies
    EXPECT_TRUE(pad->IsMotorRunning(0));
    const float end = pad->GetMotorEndTime(0);
    UIStep("vibration", kUIVarStepUp); // off: none
    // Another rumble would move the end time, so an unchanged time shows that switching off
    // started none.
    EXPECT_EQ(pad->GetMotorEndTime(0), end);

    // A step up on a switch that is on turns it off, as with vibration above.
    UIStep("tilt", kUIVarStepUp);
    EXPECT_EQ(UIGet("tilt"), 0);

    CGraphicsOptions& g = GetGraphicsOptions();
    g.m_iQuality = 2;
    UIStep("graphics_quality", kUIVarStepUp);
    EXPECT_EQ(UIGet("graphics_quality"), 0);
    UIStep("graphics_quality", kUIVarStepDown);
    EXPECT_EQ(UIGet("graphics_quality"), 2);
    EXPECT_TRUE(o.IsChanged()); // the graphics settings changed
    // The graphics settings are global and count toward IsChanged, so a flag left set would reach
    // the tests that follow.
    g.m_bChanged = false;
}

TEST_F(OptionsSystems, OutfitAchievements)
{
    struct CParty final : IOutfitParty
    {
        int32_t GetPartyCount() override { return 3; }
        bool GetPartyMember(int32_t i, SOutfitPartyMember& out) override
        {
            // The second number acts as the count of outfits, with outfit 0 needing no unlock:
            // character 1 with 3 is complete after outfits 1 and 2, character 2 with 2 after
            // outfit 1.
            const SOutfitPartyMember members[3] = {
                {1, 3, false, false, nullptr},       // counts toward all outfits
                {2, 2, true, false, "lyra_outfits"}, // has its own achievement
                {3, 4, false, true, nullptr},        // excluded
            };
            out = members[i];
            return true;
        }
    } party;
    SetOutfitParty(&party);
    COptions& o = GetOptions();
    CPlatformAwards platform;
    ASSERT_TRUE(platform.Start("<achievements><achieve id='1' cmd='lyra_outfits'/>"
                               "<achieve id='2' cmd='unlocked_outfits'/></achievements>"));

    o.SetOutfitUnlocked(1, 1, true);
    EXPECT_EQ(CPlatformAwards::Unlocks("lyra_outfits") + CPlatformAwards::Unlocks("unlocked_outfits"), 0);
    // outfit 2 of character 1 is still locked
    o.SetOutfitUnlocked(2, 1, true);
    // Character 2 is complete with this one outfit, and its own achievement does not wait for
    // character 1.
    EXPECT_EQ(CPlatformAwards::Unlocks("lyra_outfits"), 1);
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 0);
    o.SetOutfitUnlocked(1, 2, true);
    // This was the last outfit missing. Character 3 has none unlocked but is excluded, so it does
    // not hold the achievement back.
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 1);

    // Sets the unlock counts back, so the zero below speaks only for the two calls in between.
    SteamNullUserStats_Reset();
    o.SetOutfitUnlocked(11, 3, true); // no check for this outfit
    o.SetOutfitUnlocked(37, 1, true); // refused
    EXPECT_EQ(CPlatformAwards::Unlocks("lyra_outfits") + CPlatformAwards::Unlocks("unlocked_outfits"), 0);
    SetOutfitParty(nullptr);
}

TEST_F(OptionsSystems, PlayerDisplayNames)
{
    char name[64];
    GetProfileInfo().SetName(0, "Mira");
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kOnline);
    GetOptions().GetPlayerDisplayName(0, name, sizeof(name));
    EXPECT_STREQ(name, "Mira");
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kSignedOut);
    // The buffer still holds "Mira", so the empty text shows that the call writes its result even
    // for a player number with no name.
    GetOptions().GetPlayerDisplayName(7, name, sizeof(name));
    EXPECT_STREQ(name, "");
    GetProfileInfo().SetName(0, "");
}

TEST_F(OptionsSystems, BindingsGoToInput)
{
    COptions& o = GetOptions();
    o.SetKeyBinding(0, 4, 1, 65);
    o.SetKeyBinding(0, 5, 0, -1);
    // Put into the input directly, so that pushing the empty binding (-1) would be seen to
    // overwrite the 70.
    GetInput().SetKeyBinding(0, 5, 0, 70);
    o.SetKeyboardLayout(1);
    o.PushBindingsToInput();
    // The keyboard layout goes along with the bindings and becomes the input's binding set.
    EXPECT_EQ(GetInput().GetKeyBindingSet(), 1);
    EXPECT_EQ(GetInput().GetKeyBinding(0, 4, 1), 65);
    EXPECT_EQ(GetInput().GetKeyBinding(0, 5, 0), 70); // an empty binding is not pushed
    // The input object is global, so the default set is selected again for later tests.
    GetInput().SetKeyBindingSet(0);
}

TEST_F(OptionsSystems, ProfileEventReplacesAnInvalidRecord)
{
    COptions& o = GetOptions();
    o.UnlockCharacter(4);
    o.OnProfileEvent(); // valid: kept
    EXPECT_TRUE(o.IsCharacterUnlocked(4, false));
    // Overwriting the first word makes the record invalid.
    o.GetRecord().m_au[0] = 6;
    o.OnProfileEvent();
    EXPECT_FALSE(o.IsRecordInvalid());
    // The record is replaced as a whole and not repaired, so the character unlocked above is
    // locked again.
    EXPECT_FALSE(o.IsCharacterUnlocked(4, false));
}
