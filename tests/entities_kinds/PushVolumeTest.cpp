// Push volumes: launch speeds, the target direction, the black hole's fixed direction near
// its target and the level push that pushes on every other pass.
#include <cmath>

#include "KindsTestSupport.h"
#include "entities/kinds/PushEnt.h"
#include "game/map/Map.h"

// Tests the speed and direction a push volume works out and whom it pushes. Push spawns a volume
// from its keys; one with a target gets its direction only some time after spawning, so those
// tests let 0.3 s pass before reading it. The volume's methods are then called directly on an
// actor, and the results show in what they return or in the actor's velocity, support and pusher.
// No time runs between those calls, so the changes come from them alone.
class PushVolume : public KindsFixture
{
  protected:
    CPushEntity* Push(const std::string& keys) { return Spawn<CPushEntity>("pushent", keys); }
};

TEST_F(PushVolume, SpeedsAndDirections)
{
    EXPECT_EQ(Push("")->GetPushSpeed(), 450.0f);
    EXPECT_EQ(Push("pushspeed=\"300\" pushheight=\"0\"")->GetPushSpeed(), 300.0f);
    const float g = GetMap().GetGravityStrength();
    if (g > 0.0f)
    {
        // The speed that just reaches a height of 100 under gravity g: with g at 800 it would be
        // sqrt(160000), or 400. Without gravity the formula gives 0, hence the condition.
        EXPECT_NEAR(Push("pushheight=\"100\"")->GetPushSpeed(), std::sqrt(2.0f * 100.0f * g), 1e-2);
    }
    const uint8_t flags = Push("")->GetPushFlags();
    EXPECT_EQ(flags, CPushEntity::kApplyOnGround | CPushEntity::kApplyFly | CPushEntity::kApplyJump);

    // The direction toward the target is set up 0.2 s after spawning; a target standing on
    // the volume's origin leaves it straight up.
    LoadDefinitionsXml("<entity name=\"sink_d\" classname=\"gameent\"/>");
    ASSERT_NE(SpawnEntity("sink_d", "sink_d", {0, 300, 0}, {0, 0, 0}, 0), nullptr);
    ASSERT_NE(SpawnEntity("sink_d", "sink_here", {0, 0, 0}, {0, 0, 0}, 0), nullptr);
    CPushEntity* toward = Push("targetent=\"sink_d\" pushheight=\"500\"");
    CPushEntity* onOrigin = Push("targetent=\"sink_here\"");
    // With a target, the height is not turned into a speed: 500 is given and the default 450
    // remains.
    EXPECT_EQ(toward->GetPushSpeed(), 450.0f);
    RunFor(0.3f);
    EXPECT_NEAR(toward->GetDirection().y, 1.0f, 1e-5);
    // Two equal origins differ by a zero vector, which cannot be normalised, so the upward
    // direction has to be kept.
    EXPECT_EQ(onOrigin->GetDirection().z, 1.0f);
    EXPECT_EQ(onOrigin->GetDirection().x, 0.0f);
}

TEST_F(PushVolume, ABlackHoleNearItsTargetPushesAlongItsDirection)
{
    LoadDefinitionsXml("<entity name=\"hole_e\" classname=\"gameent\"/>");
    ASSERT_NE(SpawnEntity("hole_e", "hole_e", {100, 0, 0}, {0, 0, 0}, 0), nullptr);
    CPushEntity* hole = Push("blackhole=\"true\" targetent=\"hole_e\" pushspeed=\"200\"");
    RunFor(0.3f);
    CActor* far = SpawnActor({-100, 0, 0});
    // Half a unit beyond the target, where a pull toward it would point to -x. The volume's own
    // direction is expected instead.
    CActor* close = SpawnActor({100.5f, 0, 0});
    const SVec3 pull = hole->GetPushVector(*far, 200.0f);
    EXPECT_NEAR(pull.x, 200.0f, 1e-3);
    const SVec3 fixed = hole->GetPushVector(*close, 200.0f);
    EXPECT_NEAR(fixed.x, hole->GetDirection().x * 200.0f, 1e-3);
    EXPECT_NEAR(fixed.z, hole->GetDirection().z * 200.0f, 1e-3);
}

TEST_F(PushVolume, ALevelPushPushesOnEveryOtherPass)
{
    CActor* actor = SpawnActor({0, 0, 0});
    actor->SetVelocity({0, 0, 0});
    // Passes 1, 3 and 5 add 100 each and passes 2 and 4 add nothing, so five passes give 300.
    const float expected[] = {100.0f, 100.0f, 200.0f, 200.0f, 300.0f};
    // Sideways, toward a target east of it: a level push, not a launch pad.
    LoadDefinitionsXml("<entity name=\"east_f\" classname=\"gameent\"/>");
    ASSERT_NE(SpawnEntity("east_f", "east_f", {500, 0, 0}, {0, 0, 0}, 0), nullptr);
    CPushEntity* level = Push("pushspeed=\"100\" targetent=\"east_f\"");
    RunFor(0.3f);
    ASSERT_NEAR(level->GetDirection().x, 1.0f, 1e-5);
    for (float v : expected)
    {
        level->OnEntityInside(actor->GetHandle());
        EXPECT_NEAR(actor->GetVelocity().x, v, 1e-3);
    }
    // Leaving clears the actor's pusher.
    level->OnEntityOutside(actor->GetHandle());
    EXPECT_EQ(actor->GetPusher(), 0u);
}

TEST_F(PushVolume, ALaunchPadFiresOnlyForAnActorStandingOnSomething)
{
    CPushEntity* pad = Push("pushspeed=\"600\"");
    CActor* actor = SpawnActor({0, 0, 0});
    actor->SetVelocity({0, 0, 0});
    // Starts as true, so the check below passes only if the call itself writes false.
    bool continuous = true;
    // In the air: no launch.
    EXPECT_FALSE(pad->PushOnce(actor->GetHandle(), continuous));
    EXPECT_FALSE(continuous);
    EXPECT_EQ(actor->GetVelocity().z, 0.0f);
    // Standing on a crate: launched and taken off its support.
    CGameEntity* crate = SpawnWith("");
    actor->SetSupport(crate->GetHandle());
    EXPECT_TRUE(pad->PushOnce(actor->GetHandle(), continuous));
    EXPECT_NEAR(actor->GetVelocity().z, 600.0f, 1e-3);
    // The support must be cleared, or the actor would still count as standing on the crate while
    // it flies up.
    EXPECT_EQ(actor->GetSupport(), 0u);
    EXPECT_EQ(actor->GetPusher(), pad->GetHandle());
}

TEST_F(PushVolume, WhoIsPushedByMovementState)
{
    CActor* actor = SpawnActor({0, 0, 0});
    ASSERT_NE(actor, nullptr);
    // Standing needs a live support, flying the actor's flying bit.
    const struct
    {
        const char* m_keys;
        bool m_bGround, m_bFly, m_bJump;
    } volumes[] = {{"", true, true, true},
                   {"applytoonground=\"false\"", false, true, true},
                   {"applytofly=\"false\"", true, false, true},
                   {"applytojump=\"false\"", true, true, false}};
    LoadDefinitionsXml("<entity name=\"floor_d\" classname=\"gameent\"/>");
    CEntity* floor = SpawnEntity("floor_d", "floor_d", {0, 0, -10}, {0, 0, 0}, 0);
    ASSERT_NE(floor, nullptr);
    for (const auto& v : volumes)
    {
        CPushEntity* push = Push(v.m_keys);
        actor->SetFlying(false);
        actor->SetSupport(floor->GetHandle());
        EXPECT_EQ(push->CanPush(*actor), v.m_bGround) << v.m_keys;
        // The support is still set here, yet the answer follows the fly key: flying is judged
        // before standing.
        actor->SetFlying(true);
        EXPECT_EQ(push->CanPush(*actor), v.m_bFly) << v.m_keys << " flying";
        actor->SetFlying(false);
        actor->SetSupport(0);
        EXPECT_EQ(push->CanPush(*actor), v.m_bJump) << v.m_keys << " jumping";
    }
}
