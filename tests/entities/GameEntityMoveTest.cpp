// Game entity movement: friction and the scheduling of the move step, the kill height,
// boxes that fit for spinning and move targets.
#include <cmath>

#include "GameEntityTestSupport.h"
#include "entities/PhysicalEntity.h"
#include "game/map/Map.h"

namespace
{
// A game with a kill height.
class CKillZGame final : public IGame
{
  public:
    float GetGameTime() override { return m_fTime; }
    float GetFrameTime() override { return 0.0f; }
    bool IsMapLoading() override { return false; }
    float GetReviveValue() const override { return m_fKillZ; }
    float m_fTime = 1.0f;
    float m_fKillZ = -1e30f;
};

// Sets gravity to zero for each test, so an entity moves only by the velocity or offset the test
// gives it. The map's gravity and air friction are saved first and put back afterwards, which lets
// a test change them freely.
class GameEntityMove : public GameEntityFixture
{
  protected:
    void SetUp() override
    {
        GameEntityFixture::SetUp();
        // The three components are copied out because the getter hands back a pointer, and the
        // SetGravity call below may change what it points at.
        const float* g = GetMap().GetGravityVector();
        m_afGravity[0] = g[0];
        m_afGravity[1] = g[1];
        m_afGravity[2] = g[2];
        m_fFriction = GetMap().GetAirFriction();
        const float none[3] = {0.0f, 0.0f, 0.0f};
        GetMap().SetGravity(none);
    }
    void TearDown() override
    {
        GetMap().SetGravity(m_afGravity);
        GetMap().SetAirFriction(&m_fFriction);
        GameEntityFixture::TearDown();
    }
    float m_afGravity[3] = {};
    float m_fFriction = 0.0f;
};
} // namespace

TEST_F(GameEntityMove, FrictionTakesItsShareEachStep)
{
    struct SCase
    {
        float m_fSpeed, m_fFriction, m_fAfter;
    };
    // max(speed, 50) x f x 0.05 comes off the speed; never below zero.
    const SCase cases[] = {
        {100.0f, 1.0f, 95.0f}, {20.0f, 1.0f, 17.5f}, {1.0f, 1.0f, 0.0f}, {300.0f, 0.0f, 300.0f}};
    // Slow bodies lose speed as if they moved at 50: speed 20 loses 50 x 1 x 0.05 = 2.5 and ends
    // at 17.5, while speed 1 would lose the same 2.5 and is held at 0. Speed 100 loses 5, worked
    // out from its own value.
    for (const SCase& c : cases)
    {
        SVec3 out;
        ApplyFriction(out, {c.m_fSpeed, 0.0f, 0.0f}, c.m_fFriction, 50.0f, 0.05f);
        EXPECT_NEAR(out.x, c.m_fAfter, 1e-4f) << c.m_fSpeed;
    }
    // The move step applies it before moving, to an entity that falls.
    const float friction = 1.0f;
    GetMap().SetAirFriction(&friction);
    Run(1.0f);
    CGameEntity* e = SpawnWith("extent=\"-5 -5 0 5 5 10\" nostep=\"true\"", {0.0f, 0.0f, 50.0f}, "physent");
    e->SetVelocity({100.0f, 0.0f, 0.0f});
    ASSERT_TRUE(e->TimedUpdate(0.05f, false));
    // The step is due at 1.05 s, and the run goes just past that so rounding can't leave it
    // waiting.
    Run(1.0501f);
    EXPECT_NEAR(e->GetVelocity().x, 95.0f, 0.02f);
    // The distance matches the speed before friction: 100 x 0.05 = 5, while 95 x 0.05 = 4.75 would
    // fall outside the tolerance.
    EXPECT_NEAR(e->GetOrigin().x, 5.0f, 0.02f);
}

TEST_F(GameEntityMove, TimedUpdateKeepsTheEarlierStep)
{
    Run(1.0f);
    CGameEntity* a = SpawnWith("nostep=\"true\"", {0.0f, 0.0f, 50.0f});
    CGameEntity* b = SpawnWith("nostep=\"true\"", {100.0f, 0.0f, 50.0f});
    for (CGameEntity* e : {a, b})
        e->SetVelocity({10.0f, 0.0f, 0.0f});
    // The return value tells whether the request set the due time. For a, 1.5 s gives way to the
    // earlier 1.1 s, so both calls return true; for b, 1.5 s comes after the 1.1 s already set and
    // is refused.
    EXPECT_TRUE(a->TimedUpdate(0.5f, false));
    EXPECT_TRUE(a->TimedUpdate(0.1f, false));
    EXPECT_TRUE(b->TimedUpdate(0.1f, false));
    EXPECT_FALSE(b->TimedUpdate(0.5f, false));
    // Both steps are due at 1.1: nothing moves before, both move then.
    Run(1.09f);
    EXPECT_FLOAT_EQ(a->GetOrigin().x, 0.0f);
    EXPECT_FLOAT_EQ(b->GetOrigin().x, 100.0f);
    Run(1.1001f);
    EXPECT_GT(a->GetOrigin().x, 0.0f);
    EXPECT_GT(b->GetOrigin().x, 100.0f);
    // A resting entity without gravity schedules nothing.
    CGameEntity* still = SpawnWith("nogravity=\"true\" nostep=\"true\"");
    EXPECT_FALSE(still->TimedUpdate(0.1f, false));
    // With true as the second argument, a step is scheduled even for a body at rest.
    EXPECT_TRUE(still->TimedUpdate(0.1f, true));
}

TEST_F(GameEntityMove, KillHeightClampsAndKills)
{
    CKillZGame game;
    PublishGame(&game);
    CPhysicalEntity* faller =
        AsPhysicalEntity(SpawnWith("health=\"30\" nostep=\"true\"", {0, 0, 0}, "physent"));
    CPhysicalEntity* shallow =
        AsPhysicalEntity(SpawnWith("health=\"30\" nostep=\"true\"", {0, 0, 0}, "physent"));
    CGameEntity* exempt = SpawnWith("nokillz=\"true\" nostep=\"true\"");
    ASSERT_TRUE(faller && shallow && exempt);
    // Without a zone value the kill height is far below anything.
    EXPECT_FLOAT_EQ(GetKillZ(), -1e30f);
    game.m_fKillZ = -100.0f;
    faller->SetVelocity({0.0f, 0.0f, -900.0f});
    faller->SetOrigin({5.0f, 0.0f, -1000.0f});
    // The fall is cut off at -460, which is 360 below the kill height of -100. The clamped move
    // keeps the old x of 0 instead of the 5 asked for, and the fall speed is cleared.
    EXPECT_FLOAT_EQ(faller->GetOrigin().z, -460.0f);
    EXPECT_FLOAT_EQ(faller->GetOrigin().x, 0.0f);
    EXPECT_FLOAT_EQ(faller->GetVelocity().z, 0.0f);
    EXPECT_LE(faller->GetHealth(), 0.0f);
    // Just below the kill height: killed where it is.
    shallow->SetOrigin({0.0f, 0.0f, -150.0f});
    EXPECT_FLOAT_EQ(shallow->GetOrigin().z, -150.0f);
    EXPECT_LE(shallow->GetHealth(), 0.0f);
    exempt->SetOrigin({0.0f, 0.0f, -1000.0f});
    EXPECT_FLOAT_EQ(exempt->GetOrigin().z, -1000.0f);
    // The local game is about to go out of scope, so the fixture's own game is published in its
    // place.
    PublishGame(&m_hints);
}

TEST_F(GameEntityMove, BoxesThatFitForSpinning)
{
    struct SCase
    {
        SVec3 m_vMin, m_vMax;
        bool m_bFits, m_bSpinPossible;
    };
    const float inf = INFINITY;
    const SCase cases[] = {
        {{-20, -20, 0}, {20, 20, 40}, true, true},  // a 40-unit crate
        {{-50, -5, 0}, {50, 5, 10}, false, false},  // a plank 100 long
        {{-36, -36, 0}, {36, 36, 72}, true, true},  // 72 is still allowed
        {{-30, -30, 0}, {30, 30, 2}, false, false}, // a flat tile: one face is most of the area
        {{10, -5, 0}, {-10, 5, 10}, false, false},  // inverted
        {{-5, -5, 0}, {5, 5, inf}, false, false},   // not finite
    };
    // The tile's three face sizes are 60 x 60, 60 x 2 and 60 x 2, so the large one holds 3600 of
    // 3840, against 1600 of 4800 for the crate. Each case takes a new entity, so no state bit
    // carries over.
    for (const SCase& c : cases)
    {
        CGameEntity* e = SpawnWith("");
        e->SetLocalBox(c.m_vMin, c.m_vMax);
        EXPECT_EQ((e->GetState2() & CGameEntity::kS2SpinFits) != 0, c.m_bFits) << c.m_vMax.x;
        EXPECT_EQ((e->GetState2() & CGameEntity::kS2SpinPossible) != 0, c.m_bSpinPossible) << c.m_vMax.x;
    }
    CGameEntity* bad = SpawnWith("");
    bad->SetLocalBox({1, 1, 1}, {0, 0, 0});
    // An inverted box isn't stored as given: the min reads back as 1e28, not the 1 passed in.
    EXPECT_FLOAT_EQ(bad->GetLocalBounds().m_vMin.x, 1e28f);
}

TEST_F(GameEntityMove, MoveTargets)
{
    Run(1.0f);
    CGameEntity* e = SpawnWith("extent=\"-5 -5 0 5 5 10\" nostep=\"true\" nogravity=\"true\"", {0, 0, 50});
    // Both tolerances 0: never reached.
    EXPECT_FALSE(e->HasReachedMoveTarget());
    // Position tolerance 0 with an angle tolerance: within 100 units counts.
    e->MoveToPose({90.0f, 0.0f, 50.0f}, {0, 0, 0}, "", 0.0f, 0.5f);
    EXPECT_TRUE(e->HasReachedMoveTarget());
    // From x = 0 the first target is 90 away and this one 110, on either side of the 100-unit
    // limit; the height already matches.
    e->MoveToPose({110.0f, 0.0f, 50.0f}, {0, 0, 0}, "", 0.0f, 0.5f);
    EXPECT_FALSE(e->HasReachedMoveTarget());

    // Over time: the velocity carries it there and the halt stops it.
    e->MoveOverTime({20.0f, 0.0f, 50.0f}, 1.0f, "", 1.0f);
    EXPECT_FLOAT_EQ(e->GetVelocity().x, 20.0f);
    // A duration of 0 or less moves there at once instead of dividing by it.
    for (float duration : {0.0f, -1.0f})
    {
        CGameEntity* now = SpawnWith("nostep=\"true\" nogravity=\"true\"", {0, 0, 50});
        now->MoveOverTime({40.0f, 10.0f, 50.0f}, duration, "", 1.0f);
        EXPECT_FLOAT_EQ(now->GetOrigin().x, 40.0f);
        // Dividing 40 by a duration of 0 would leave an infinite velocity. For -1 the quotient is
        // finite, so there the origin check above is the one that counts.
        EXPECT_TRUE(std::isfinite(now->GetVelocity().x));
        EXPECT_FALSE(now->HasMoveTarget());
        now->TurnOverTime({0.0f, 0.0f, 1.0f}, duration, "", 0.1f);
        EXPECT_FLOAT_EQ(now->GetAngles().z, 1.0f);
        now->MoveToPoseOverTime({0.0f, 0.0f, 50.0f}, {0, 0, 0}, duration, "", 1.0f, 0.1f);
        EXPECT_FLOAT_EQ(now->GetOrigin().x, 0.0f);
        EXPECT_TRUE(std::isfinite(now->GetAngularVelocity().z));
    }
}

TEST_F(GameEntityMove, TurningInPlaceSkipsTheSweepAndTheGroundProbe)
{
    Run(1.0f);
    CGameEntity* floor = SpawnWith("extent=\"-200 -200 -20 200 200 0\" boxcollision=\"true\" nostep=\"true\"",
                                   {0.0f, 0.0f, 0.0f}, "physent");
    CGameEntity* e = SpawnWith("extent=\"-5 -5 0 5 5 10\" nostep=\"true\"", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(e->ProbeGround());
    ASSERT_EQ(e->GetSupport(), floor->GetHandle());

    struct SCase
    {
        const char* m_what;
        SVec3 m_offset;
        bool m_bRemoveFloor;
        bool m_bProbes;
    };
    // The floor is not put back, so the case that removes it has to come last.
    const SCase cases[] = {
        {"only a turn", {0.0f, 0.0f, 0.0f}, false, false},
        {"a turn and a move", {1.0f, 0.0f, 0.0f}, false, true},
        {"a turn after the support went", {0.0f, 0.0f, 0.0f}, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        if (c.m_bRemoveFloor)
        {
            floor->Remove(nullptr, 0.0f, false);
            // The run lets the removal, asked for with no delay, take place before the move.
            Run(2.0f);
        }
        // A ground reading that a probe would overwrite shows whether one ran.
        e->SetGroundInfo(3.0f, {0.0f, 0.0f, 1.0f}, nullptr);
        const SVec3 origin = e->GetOrigin();
        const float yaw = e->GetAngles().z;
        e->MoveWithGravity(c.m_offset, {0.0f, 0.0f, 0.25f}, 0.05f);
        EXPECT_FLOAT_EQ(e->GetAngles().z, yaw + 0.25f);
        EXPECT_FLOAT_EQ(e->GetOrigin().x, origin.x + c.m_offset.x);
        EXPECT_FLOAT_EQ(e->GetOrigin().z, origin.z);
        // With the floor there, the gap a probe would find is about 0, far enough from 3 to tell
        // the two apart.
        EXPECT_EQ(e->GetHeightAboveGround() != 3.0f, c.m_bProbes) << e->GetHeightAboveGround();
        EXPECT_EQ(e->GetSupport() != 0, !c.m_bRemoveFloor);
    }
}

TEST_F(GameEntityMove, SteppingClearOfAnotherEntitysBounds)
{
    CGameEntity* other = SpawnWith("nogravity=\"true\" nostep=\"true\"", {0.0f, 0.0f, 50.0f});
    CGameEntity* mover = SpawnWith("nogravity=\"true\" nostep=\"true\"", {6.0f, 0.0f, 50.0f});
    other->SetLocalBox({-10, -10, 0}, {10, 10, 20});
    mover->SetLocalBox({-5, -5, 0}, {5, 5, 10});
    // The mover spans x from 1 to 11 and the other from -10 to 10. As the mover's y range lies
    // inside the other's, getting clear along x takes an origin of at least 15.
    ASSERT_TRUE(mover->MoveClearOf(other));
    const SBox& a = *mover->GetBounds();
    const SBox& b = *other->GetBounds();
    // Only x and y count: being above or below wouldn't pass as clear, and the height must stay at
    // 50.
    EXPECT_TRUE(a.m_vMin.x >= b.m_vMax.x || a.m_vMax.x <= b.m_vMin.x || a.m_vMin.y >= b.m_vMax.y ||
                a.m_vMax.y <= b.m_vMin.y)
        << "no longer overlapping";
    EXPECT_GT(mover->GetOrigin().x, 6.0f) << "straight away from the other";
    EXPECT_FLOAT_EQ(mover->GetOrigin().z, 50.0f);
    // Already clear: nothing moves.
    const SVec3 at = mover->GetOrigin();
    EXPECT_TRUE(mover->MoveClearOf(other));
    EXPECT_FLOAT_EQ(mover->GetOrigin().x, at.x);
    EXPECT_FALSE(mover->MoveClearOf(mover));
}
