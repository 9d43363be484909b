// The physics step on the demo zone's hull: kerbs, ground tolerance, wall slides, falls
// and landings, fall damage and the move-target slide.
#include <cmath>

#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "collision/CollisionHit.h"

namespace
{
class ActorPhysicsTest : public ActorTest
{
  protected:
    CActor* Actor(const char* character, const SVec3& at)
    {
        CActor* actor = Spawn({{"character", character}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // Steps the physics alone with the velocity held, n passes of dt.
    static void Step(CActor* actor, const SVec3& velocity, int32_t n, float dt = 0.05f)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            actor->SetVelocity(velocity);
            SActorControl control;
            control.m_fDt = dt;
            actor->ExecuteControl(control, true);
        }
    }
};
} // namespace

TEST_F(ActorPhysicsTest, TheProbeFindsTheFloor)
{
    CActor* actor = Actor("ash_grunt", {-400.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    SVec3 allowed;
    SCollisionHit hit = {};
    EXPECT_TRUE(actor->SweepMove(actor->GetOrigin(), {0.0f, 0.0f, -200.0f}, true, allowed, &hit));
    EXPECT_NEAR(allowed.z, 0.0f, 0.5f);
    Step(actor, {0.0f, 0.0f, 0.0f}, 3);
    EXPECT_TRUE(actor->IsOnGround());
    EXPECT_NEAR(actor->GetOrigin().z, 0.0f, 0.5f);
}
