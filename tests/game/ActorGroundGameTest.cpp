// Actors on the demo's first zone as the physics step keeps them: a grown actor's world box
// stands on its origin like any other's, so its sweeps and ground probe meet the floor it
// was placed on, a shoved hero standing on it gathers no falling speed, and a hero standing
// still drops when what it stands on goes.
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

// A hero standing still on a crate: when the crate is taken from under it, the support's
// move asks for the hero's physics pass, and the hero, with no stick to move it, drops to
// the floor instead of hanging where the crate's top was.
TEST_F(GameTest, AHeroStandingStillOnACrateDropsWhenTheCrateGoes)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    CEntity* crate = GetWorld()->FindEntityByName("target_crate");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(crate, nullptr);
    const SVec3 at = crate->GetOrigin();
    const float floor = at.z;
    const float top = crate->GetBounds()->m_vMax.z;
    hero->TeleportTo({at.x, at.y, top + 1.0f}, hero->GetAngles());
    const float settle = GameSeconds() + 1.0f;
    while (GameSeconds() < settle) ASSERT_TRUE(Frame());
    ASSERT_EQ(hero->GetSupport(), crate->GetHandle()) << "the hero stands on the crate";
    ASSERT_GT(hero->GetOrigin().z, top - 1.0f);

    crate->SetOrigin({at.x, at.y - 300.0f, at.z});
    const float end = GameSeconds() + 1.5f;
    while (GameSeconds() < end) ASSERT_TRUE(Frame());
    EXPECT_LT(hero->GetOrigin().z, floor + 2.0f) << "it hangs in the air";
    EXPECT_NE(hero->GetSupport(), crate->GetHandle());
}
