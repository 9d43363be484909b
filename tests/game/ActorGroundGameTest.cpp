// Actors on the demo's first zone as the physics step keeps them: a grown actor's world box
// stands on its origin like any other's, so its sweeps and ground probe meet the floor it
// was placed on, and a shoved hero standing on it gathers no falling speed.
#include <algorithm>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "entities/World.h"

namespace
{
CActor* Named(const char* name)
{
    CEntity* entity = GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr;
    return entity ? AsActor(entity) : nullptr;
}
} // namespace

TEST_F(GameTest, AGrownWardenStandsOnTheFloorItWasPlacedOn)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* warden = Named("warden_1");
    ASSERT_NE(warden, nullptr);
    ASSERT_GT(warden->GetScale(), 1.5f) << "the fixture needs a grown actor";
    const float placed = warden->GetOrigin().z;
    // Its box carries its scale: the world box's floor is the origin, its height the box's.
    SVec3 half;
    warden->GetHalfExtents(half);
    EXPECT_NEAR(warden->GetBounds()->m_vMin.z, placed, 0.01f);
    EXPECT_NEAR(warden->GetBounds()->m_vMax.z - warden->GetBounds()->m_vMin.z, 2.0f * half.z, 0.01f);
    // Its thinks (every 0.1 s) run the physics step over two seconds: it stays on the floor.
    float lowest = placed;
    const float end = GameSeconds() + 2.0f;
    while (GameSeconds() < end)
    {
        ASSERT_TRUE(Frame());
        lowest = std::min(lowest, warden->GetOrigin().z);
    }
    EXPECT_GT(lowest, placed - 2.0f) << "fell through the floor";
    EXPECT_TRUE(warden->IsOnGround());
    EXPECT_LT(warden->GetHeightAboveGround(), 1.0f);
}

// A shove asks for the actor's physics update; the hero standing on the floor keeps a still
// vertical velocity afterwards, with nothing left stepping it and adding gravity behind its
// control pass.
TEST_F(GameTest, AShovedHeroStandingOnTheFloorGathersNoFallingSpeed)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    ASSERT_NE(hero, nullptr);
    const float settle = GameSeconds() + 1.0f;
    while (GameSeconds() < settle) ASSERT_TRUE(Frame());
    EXPECT_TRUE(hero->IsOnGround()) << "settled";
    // As a big actor's bump shoves it.
    hero->SetVelocity({100.0f, 0.0f, 0.0f});
    hero->TimedUpdate(-1.0f, false);
    float lowest = 0.0f;
    const float end = GameSeconds() + 1.5f;
    while (GameSeconds() < end)
    {
        ASSERT_TRUE(Frame());
        lowest = std::min(lowest, hero->GetVelocity().z);
    }
    EXPECT_GT(lowest, -1.0f);
    EXPECT_TRUE(hero->IsOnGround());
}
