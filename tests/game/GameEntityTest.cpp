// Game entities in the running game: the demo zone's game entities with their keys, a
// lamp with a model, tint and use hint whose icon goes when it is used, and a banner that
// turns by its angular velocity and is shown by the visibility pass.
#include <cmath>

#include "entities/GameEntity.h"
#include "entities/RenderEffects.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "render/Model.h"

namespace
{
CGameEntity* Named(const char* name)
{
    return ToGameEntity(GetWorld()->FindEntityByName(name));
}
} // namespace

TEST_F(GameTest, DemoZoneGameEntitiesCarryTheirKeys)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGameEntity* waystone = Named("waystone_west");
    ASSERT_NE(waystone, nullptr);
    EXPECT_STREQ(waystone->GetDescription().c_str(), "A carved waystone");
    EXPECT_STREQ(waystone->GetTypeName(), "gameent");
    // Distance-culled: the visibility pass shows it only near the camera.
    EXPECT_TRUE(waystone->TestFlag(kFlagDistanceCull));
    // The highlight tints come from the demo's data file.
    EXPECT_FLOAT_EQ(GetHighlightTints().m_vEnemy.x, 0.7f);
    EXPECT_FLOAT_EQ(GetHighlightTints().m_vUsable.y, 0.45f);
}

// Needs the demo zone to place "glow_lamp_1" (glow_lamp) and "banner_1" (spinning_banner).
TEST_F(GameTest, LampHintAndSpinningBanner)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    CGameEntity* lamp = Named("glow_lamp_1");
    CGameEntity* banner = Named("banner_1");
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(banner, nullptr);

    ASSERT_TRUE(lamp->HasModel());
    EXPECT_EQ(lamp->GetTint(), 0x0080FFu);
    SNullModelState state = {};
    ASSERT_TRUE(GetNullModelState(lamp->GetModel(), state));
    EXPECT_NEAR(state.m_afRGBA[1], 128.0f / 255.0f, 1e-5f);
    EXPECT_EQ(lamp->GetHintType(), 1);
    const int32_t markers = GetGameObject().GetHintMarkers().GetCount();
    EXPECT_GE(markers, 2);
    // Using the lamp clears its one-shot hint and its marker.
    ASSERT_TRUE(lamp->Act(nullptr, false, nullptr));
    EXPECT_EQ(lamp->GetHintType(), 0);
    EXPECT_EQ(GetGameObject().GetHintMarkers().GetCount(), markers - 1);

    // The banner near the camera is shown, and turns a quarter each second.
    EXPECT_TRUE(banner->TestFlag(kFlagInView));
    EXPECT_TRUE(banner->HasModel());
    EXPECT_EQ(banner->GetTint(), 0xFFA040u);
    const float yaw = banner->GetAngles().z;
    const SVec3 origin = banner->GetOrigin();
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 1.0f));
    EXPECT_NEAR(banner->GetAngles().z - yaw, (kPi / 2.0f) * (GameSeconds() - start), 0.05f);
    // It turns where it stands, resting on the ground it found.
    EXPECT_EQ(banner->GetOrigin().x, origin.x);
    EXPECT_EQ(banner->GetOrigin().z, origin.z);
    EXPECT_NE(banner->GetSupport(), 0u);
    EXPECT_TRUE(banner->OnlyTurnsInPlace({0.0f, 0.0f, 0.0f}));
}
