// Doors and movers: keys, poses, swinging away from the opener, trips out and back,
// riders, saves in mid-trip and zero durations.
#include <cmath>

#include "KindsTestSupport.h"
#include "entities/EntityState.h"
#include "entities/kinds/DoorEnt.h"
#include "entities/kinds/MoverEnt.h"

namespace
{
// A game entity that records, when its support moves, its own height and the support's.
class CRider final : public CGameEntity
{
  public:
    // The definition after the class registers this type under "test_rider" with "gameent" as its
    // base, which is the name the rider test later creates it by.
    static CEntityFactory<CRider, CGameEntity> s_factory;
    using CGameEntity::CGameEntity;
    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "test_rider"; }
    void OnSupportMoved(CEntity* support) override
    {
        // The post-increment makes only the first call store the height, while later calls just
        // count. The stored value therefore shows whether the support had already moved when the
        // rider was first told.
        if (m_iMoves++ == 0) m_fSupportZAtFirstMove = support->GetOrigin().z;
    }
    int m_iMoves = 0;
    float m_fSupportZAtFirstMove = 0.0f;
};
CEntityFactory<CRider, CGameEntity> CRider::s_factory("test_rider", "gameent");
} // namespace

class DoorMover : public KindsFixture
{
  protected:
    // The box is 10 by 10 and 100 high. The sliding test's expected distances are fractions of
    // these sizes, so changing the box changes those numbers too.
    CDoorEntity* Door(const std::string& keys, SVec3 origin = {0, 0, 0})
    {
        return Spawn<CDoorEntity>("doorent", keys, origin, {0, 0, 0}, {-5, -5, 0}, {5, 5, 100});
    }
    CMoverEntity* Mover(const std::string& keys)
    {
        return Spawn<CMoverEntity>("moverent", keys, {0, 0, 0}, {0, 0, 0}, {-40, -40, -4}, {40, 40, 0});
    }
    // Steps until the trip ends, but for at most 400 steps of 0.01, so a mover that never arrives
    // fails the caller's checks and does not hang the test. The caller has to check IsOnTrip
    // itself, as nothing here reports that the limit was reached.
    void RunTrip(CMoverEntity* mover)
    {
        for (int i = 0; i < 400 && mover->IsOnTrip(); ++i)
            RunFor(0.01f);
        RunFor(1.1f);
    }
};

TEST_F(DoorMover, DoorKeys)
{
    CDoorEntity* slow = Door("openduration=\"100\" autoclosedelay=\"3\"");
    // The stored code and the duration read back from it are checked apart: 65533 must give
    // exactly 100, while the auto-close delay is only compared within 0.01.
    EXPECT_EQ(slow->GetOpenDurationCode(), 65533);
    EXPECT_EQ(slow->GetOpenDuration(), 100.0f);
    EXPECT_NEAR(slow->GetAutoCloseDelay(), 3.0f, 0.01f);
    EXPECT_EQ(Door("openduration=\"0\"")->GetOpenDuration(), 0.0f);
    EXPECT_EQ(Door("")->GetOpenDurationCode(), 327);
    // "openposition" alone makes a sliding door, an added "openangle" takes precedence and makes
    // it swing, and with neither key the door is animated.
    EXPECT_EQ(Door("openposition=\"1\"")->GetDoorKind(), CDoorEntity::kSliding);
    EXPECT_EQ(Door("openposition=\"1\" openangle=\"90\"")->GetDoorKind(), CDoorEntity::kSwinging);
    CDoorEntity* door = Door("");
    EXPECT_EQ(door->GetDoorKind(), CDoorEntity::kAnimated);
    EXPECT_FALSE(door->IsOpen());
    EXPECT_FALSE(door->TestFlag(kFlagActOnTouch));
    EXPECT_TRUE(door->TestFlag(kFlagNoGravity));
}

TEST_F(DoorMover, ASwingingDoorSwingsAwayFromItsOpener)
{
    struct SCase
    {
        const char* m_pszWho;
        // When false, Act gets a null opener. The actor is still spawned at m_vAt but plays no
        // part, and the door must swing the same way as for an opener behind it.
        bool m_bActivator;
        SVec3 m_vAt;
        float m_fYaw;
    };
    const float angle = kPi / 2.0f;
    // The door faces +x: an opener at -x stands in front of it.
    const SCase cases[] = {
        {"front", true, {-100, 0, 0}, -angle},
        {"behind", true, {100, 0, 0}, angle},
        {"script", false, {0, 0, 0}, angle},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWho);
        CDoorEntity* door = Door("openangle=\"90\" openduration=\"0.5\"");
        CActor* opener = SpawnActor(c.m_vAt);
        ASSERT_TRUE(door->Act(c.m_bActivator ? opener : nullptr, false, nullptr));
        EXPECT_TRUE(door->IsOpen());
        EXPECT_TRUE(door->TestFlag(kFlagNoCollide));
        EXPECT_TRUE(door->TestFlag(kFlagNoClip));
        EXPECT_NEAR(door->GetTargetAngles().z, c.m_fYaw, 1e-5);
        // Refused while it moves.
        EXPECT_FALSE(door->Act(nullptr, false, nullptr));
        // 0.6 outlasts the 0.5 duration, so the door is at rest when its pose and velocity are
        // read. Stopping clears kFlagNoClip; kFlagNoCollide is expected to be clear only after
        // closing.
        RunFor(0.6f);
        EXPECT_NEAR(door->GetAngles().z, c.m_fYaw, 1e-5);
        EXPECT_FALSE(door->TestFlag(kFlagNoClip));
        EXPECT_EQ(door->GetAngularVelocity().z, 0.0f);
        // Closing goes back to the closed yaw and collides again.
        ASSERT_TRUE(door->Act(nullptr, false, nullptr));
        RunFor(0.6f);
        EXPECT_NEAR(door->GetAngles().z, 0.0f, 1e-5);
        EXPECT_FALSE(door->TestFlag(kFlagNoCollide));
    }
}

TEST_F(DoorMover, ASlidingDoorSlidesByItsSizeAndAutoCloses)
{
    CDoorEntity* door = Door("openposition=\"2\" openduration=\"0.5\" autoclosedelay=\"1\"", {0, 100, 0});
    ASSERT_TRUE(door->Act(nullptr, false, nullptr));
    // Sideways along -y by the 10 units of its width, twice.
    EXPECT_NEAR(door->GetTargetOrigin().y, 80.0f, 1e-4);
    RunFor(0.6f);
    EXPECT_NEAR(door->GetOrigin().y, 80.0f, 1e-4);
    EXPECT_TRUE(door->IsOpen());
    // This ends 1.8 after the Act. With a closing as long as the opening, a delay counted from the
    // end of the opening would need 0.5 + 1 + 0.5 = 2, so the delay has to start earlier for the
    // door to be back at 100.
    RunFor(1.2f);
    EXPECT_FALSE(door->IsOpen());
    EXPECT_NEAR(door->GetOrigin().y, 100.0f, 1e-4);

    // Half of the box's height of 100 gives 50, and with "openupdown" a positive position leads
    // downward.
    CDoorEntity* lift = Door("openposition=\"0.5\" openupdown=\"true\" openduration=\"0\"", {0, 0, 0});
    ASSERT_TRUE(lift->Act(nullptr, false, nullptr));
    // No duration: at the pose at once, with nothing left moving.
    EXPECT_NEAR(lift->GetOrigin().z, -50.0f, 1e-4);
    EXPECT_FALSE(lift->TestFlag(kFlagNoClip));
    EXPECT_EQ(lift->GetVelocity().z, 0.0f);
}

TEST_F(DoorMover, AMoverAlternatesBetweenItsTwoPoses)
{
    CMoverEntity* mover = Mover("move=\"0 0 64\" rotate=\"0 0 90\" moveduration=\"0.5\"");
    ASSERT_NE(mover, nullptr);
    // The third trip must end like the first. If each trip added the move again, the heights would
    // be 64, 128 and 192.
    const float ends[] = {64.0f, 0.0f, 64.0f};
    const float yaws[] = {kPi / 2.0f, 0.0f, kPi / 2.0f};
    for (int trip = 0; trip < 3; ++trip)
    {
        SCOPED_TRACE(trip);
        ASSERT_TRUE(mover->Act(nullptr, false, nullptr));
        EXPECT_TRUE(mover->IsOnTrip());
        // An Act during a trip is refused and must not turn the mover round either, which the end
        // pose below would show.
        EXPECT_FALSE(mover->Act(nullptr, false, nullptr));
        RunTrip(mover);
        EXPECT_FALSE(mover->IsOnTrip());
        EXPECT_NEAR(mover->GetOrigin().z, ends[trip], 1e-4);
        EXPECT_NEAR(mover->GetAngles().z, yaws[trip], 1e-4);
    }
    // With zero duration the whole trip happens inside Act, so the pose is checked without running
    // any time.
    CMoverEntity* instant = Mover("move=\"100 0 0\" moveduration=\"0\"");
    ASSERT_TRUE(instant->Act(nullptr, false, nullptr));
    EXPECT_FALSE(instant->IsOnTrip());
    EXPECT_NEAR(instant->GetOrigin().x, 100.0f, 1e-4);
}

TEST_F(DoorMover, RidersMoveBeforeAMoverGoingUpAndAfterOneGoingDown)
{
    CMoverEntity* mover = Mover("move=\"0 0 64\" moveduration=\"0.5\"");
    for (int trip = 0; trip < 2; ++trip)
    {
        SCOPED_TRACE(trip);
        // Each trip gets a new rider at the mover's present height, 0 and then 64, because
        // m_iMoves and the stored height only capture a rider's first notice.
        CRider* rider =
            static_cast<CRider*>(CreateEntityByClassName("test_rider", ("r" + std::to_string(trip)).c_str(),
                                                         nullptr, {0, 0, mover->GetOrigin().z}, {0, 0, 0}));
        ASSERT_NE(rider, nullptr);
        rider->SetSupport(mover->GetHandle());
        const float start = mover->GetOrigin().z;
        const float riderStart = rider->GetOrigin().z;
        ASSERT_TRUE(mover->Act(nullptr, false, nullptr));
        RunTrip(mover);
        ASSERT_GT(rider->m_iMoves, 0);
        // Going up, the rider is told while the mover still stands exactly at its start, hence the
        // exact comparison. Going down, the mover has already dropped when the rider hears of it.
        if (trip == 0)
            EXPECT_EQ(rider->m_fSupportZAtFirstMove, start);
        else
            EXPECT_LT(rider->m_fSupportZAtFirstMove, start);
        EXPECT_NEAR(rider->GetOrigin().z - riderStart, trip == 0 ? 64.0f : -64.0f, 1e-3);
        // Detached so that the first rider takes no part in the second trip.
        rider->SetSupport(0);
    }
}

// A trigger volume about a lift collides with nothing: the lift rises through it to the
// end of its trip. A solid entity in the way that will not be pushed holds it back.
TEST_F(DoorMover, AMoverPassesWhatCollidesWithNothingAndStopsAtWhatWillNotMove)
{
    struct SCase
    {
        const char* m_keys;
        float m_end;
    };
    // The mover's top is at 0 and the volume's underside at 10, so a blocked lift can rise about
    // 10 of its 64 units. The tolerance of 1.5 allows for it stopping a little off the contact
    // height.
    for (const SCase& c : {SCase{"nocollide=\"true\"", 64.0f}, SCase{"nopush=\"true\"", 10.0f}})
    {
        SCOPED_TRACE(c.m_keys);
        CMoverEntity* mover = Mover("move=\"0 0 64\" moveduration=\"0.5\"");
        CEntity* volume = Spawn<CEntity>("scripttriggerent", std::string("stopnothing=\"true\" ") + c.m_keys,
                                         {0, 0, 0}, {0, 0, 0}, {-30, -30, 10}, {30, 30, 120});
        ASSERT_TRUE(mover && volume);
        ASSERT_TRUE(mover->Act(nullptr, false, nullptr));
        for (int i = 0; i < 200; ++i)
            RunFor(0.01f);
        EXPECT_NEAR(mover->GetOrigin().z, c.m_end, 1.5f);
        // Both cases use the same place, so the volume and mover must be gone before the next pair
        // spawns.
        volume->Remove(nullptr, 0.0f, true);
        mover->Remove(nullptr, 0.0f, true);
        RunFor(0.05f);
    }
}

TEST_F(DoorMover, ASaveInMidTripHoldsTheTripsEnd)
{
    struct SCase
    {
        const char* m_pszKeys;
        SVec3 m_vEnd;
    };
    // The last two cases cover no ground, and the last does not turn either, so a direction or
    // speed divided by a zero distance would show up as a non-finite angle below.
    const SCase cases[] = {
        {"move=\"0 200 0\" moveduration=\"2\"", {0, 200, 0}},
        {"rotate=\"0 0 90\" moveduration=\"2\"", {0, 0, 0}},
        {"moveduration=\"2\"", {0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        CMoverEntity* mover = Mover(c.m_pszKeys);
        ASSERT_TRUE(mover->Act(nullptr, false, nullptr));
        // Only 0.3 of the 2 has passed, so the first mover is still far from y = 200. Finding 200
        // in the record shows that the end was saved, not the present position.
        RunFor(0.3f);
        EntityStateRecord record = EntityStateRecord::Fresh();
        ASSERT_TRUE(mover->SaveState(record));
        // Saving also finishes the trip on the live entity: it is off its trip and stands at the
        // end pose straight after SaveState.
        EXPECT_FALSE(mover->IsOnTrip());
        SVec3 saved;
        EntityStateRecord::GetPosition(record, saved);
        EXPECT_EQ(saved.y, c.m_vEnd.y);
        EXPECT_TRUE(std::isfinite(mover->GetAngles().z));
        EXPECT_NEAR(mover->GetOrigin().y, c.m_vEnd.y, 1e-4);
    }
}
