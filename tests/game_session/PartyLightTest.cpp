// The party light in the zone's light table: placed over the party once a colour is set,
// on the conversation's speaker as a small white light, left alone without a colour,
// withdrawn by the pick-target reset, and absent while the table is full.
#include <cmath>
#include <gtest/gtest.h>

#include "game/session/GameObject.h"
#include "render/ZonePlayfield.h"
#include "script/ConversationSystem.h"

namespace
{
class PartyLight : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        game.ResetPickTargets();
        {
            const uint32_t none = 0;
            GetConversationSystem().SetCameraTarget(&none);
        }
        for (int32_t index : m_aiFillers)
            if (index >= 0) GetZoneExtension().RemoveOmniLight(index);
    }
    SZoneLight Light() const
    {
        SZoneLight light = {};
        EXPECT_TRUE(GetZoneExtension().GetOmniLight(game.GetPartyLightIndex(), light));
        return light;
    }
    CGame game;
    int32_t m_aiFillers[IZoneExtension::kMaxOmniLights] = {};
};
} // namespace

TEST_F(PartyLight, NoColourLeavesTheTableAloneAndAColourPlacesTheLight)
{
    game.SetPartyLightColor(0.0f, 0.0f, 0.0f, 0.0f);
    game.UpdatePartyLight();
    EXPECT_EQ(game.GetPartyLightIndex(), -1);

    // A boss colour without a boss or default target keeps the light over the party.
    game.SetBossPartyLightColor(1.0f, 0.0f, 0.0f);
    game.SetBossPartyLightEntity(0x7FFF1234u);
    game.SetPartyLightColor(0.9f, 0.8f, 0.6f, 0.0f);
    game.UpdatePartyLight();
    ASSERT_GE(game.GetPartyLightIndex(), 0);
    const SZoneLight light = Light();
    EXPECT_EQ(light.bEnabled, 1);
    EXPECT_FLOAT_EQ(light.vColor[0], 0.9f);
    EXPECT_FLOAT_EQ(light.vColor[2], 0.6f);
    // One player: the party radius of 230 itself.
    EXPECT_NEAR(light.vAttenuation.z, 1.0f / (0.5f * 230.0f * 230.0f), 1e-9f);
    // With nothing overhead the light hangs at the full height over the party's centre.
    EXPECT_NEAR(light.vPosition.z, 80.0f, 1e-3f);
}

TEST_F(PartyLight, AGoneSpeakerOnlyKeepsTheLightEnabledAndTheResetWithdrawsIt)
{
    game.SetPartyLightColor(0.2f, 0.4f, 0.6f, 0.0f);
    // A speaker that is not a live entity gives no position and no offset: the light is
    // enabled where it is and not moved, and the smoothing starts over.
    const uint32_t speaker = 0x7FFF4321u;
    GetConversationSystem().SetCameraTarget(&speaker);
    game.UpdatePartyLight();
    ASSERT_GE(game.GetPartyLightIndex(), 0);
    const SZoneLight light = Light();
    EXPECT_EQ(light.bEnabled, 1);
    EXPECT_FLOAT_EQ(light.vColor[0], 0.0f);
    // Never given an attenuation: the registry takes 5e-5 for it, so its range is finite.
    EXPECT_FLOAT_EQ(light.vAttenuation.z, 5e-5f);
    EXPECT_TRUE(std::isfinite(light.fRadius));
    EXPECT_LT(game.GetSmoothingMark(), 0.0f);

    const int32_t before = GetZonePlayfieldObject().GetOmniLightCount();
    game.ResetPickTargets();
    EXPECT_EQ(game.GetPartyLightIndex(), -1);
    EXPECT_EQ(GetZonePlayfieldObject().GetOmniLightCount(), before - 1);
}

TEST_F(PartyLight, AFullLightTableLeavesThePartyLightWithoutAnIndex)
{
    IZoneExtension& zone = GetZoneExtension();
    for (int32_t& index : m_aiFillers)
        index = zone.AddOmniLight(SZoneLight{});
    game.SetPartyLightColor(1.0f, 1.0f, 1.0f, 0.0f);
    game.UpdatePartyLight();
    EXPECT_EQ(game.GetPartyLightIndex(), -1);
}
