// The demo zone's fen wisp in a new game: standing until a hero comes near, it takes off
// when its brain sends it at the heroes, flies to them at its hover height over the ground
// (the flight steering holds it there) and stays in the air.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "collision/PathGrid.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
float HeightOverGround(const CActor& actor)
{
    SVec3 ground;
    GetPathGrid().ClampToWalkable(ground, actor.GetOrigin());
    return actor.GetOrigin().z - ground.z;
}

float FlatTo(const CActor& a, uint32_t other)
{
    const CActor* b = GetActor(other);
    return b ? std::hypot(b->GetOrigin().x - a.GetOrigin().x, b->GetOrigin().y - a.GetOrigin().y) : -1.0f;
}
} // namespace

TEST_F(GameTest, TheWispFliesToTheHeroesAtItsHoverHeight)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CGame& game = GetGameObject();
    CActor* wisp = AsActor(GetWorld()->FindEntityByName("fen_wisp_1"));
    ASSERT_NE(wisp, nullptr);
    EXPECT_FALSE(wisp->IsFlying()) << "it waits on the ground";
    EXPECT_LT(HeightOverGround(*wisp), 10.0f);
    // The lead hero steps up within the wisp's alert range, far enough off that the wisp,
    // which stops to shoot once its target is within its attack range, climbs to its hover
    // height on the way.
    CActor* lead = AsActor(GetEntity(game.GetLeadHero()));
    ASSERT_NE(lead, nullptr);
    lead->TeleportTo({wisp->GetOrigin().x - 200.0f, wisp->GetOrigin().y - 200.0f, wisp->GetOrigin().z},
                     lead->GetAngles());

    bool tookOff = false, flewToPoint = false, atHeight = false;
    float startDistance = -1.0f, closest = 1e9f, lowest = 1e9f, highest = -1e9f;
    uint32_t target = 0;
    const float end = GameSeconds() + 8.0f;
    while (GameSeconds() < end && wisp->IsAlive())
    {
        ASSERT_TRUE(Frame());
        const CActorAIDecision* brain = GetActorAIDecision(wisp->GetBrain());
        ASSERT_NE(brain, nullptr);
        if (!wisp->IsFlying())
        {
            EXPECT_FALSE(tookOff) << "once up, it stays in the air (t=" << GameSeconds() << ")";
            continue;
        }
        if (!tookOff)
        {
            tookOff = true;
            const CCombatNode* node = wisp->GetCurrentNode();
            ASSERT_NE(node, nullptr);
            const char* name = node->GetName()->c_str();
            EXPECT_TRUE(!std::strcmp(name, "flying") || !std::strcmp(name, "flymove")) << name;
            target = brain->mTarget;
            startDistance = FlatTo(*wisp, target);
        }
        flewToPoint = flewToPoint || brain->mState == 16;
        if (target && brain->mTarget == target) closest = std::fmin(closest, FlatTo(*wisp, target));
        const float h = HeightOverGround(*wisp);
        // Once the climb has brought it to its height, the steering keeps it there.
        if (!atHeight && h > 40.0f) atHeight = true;
        if (atHeight)
        {
            lowest = std::fmin(lowest, h);
            highest = std::fmax(highest, h);
        }
    }
    ASSERT_TRUE(tookOff) << "its brain takes it into the air";
    EXPECT_TRUE(flewToPoint) << "it flies to a point by the heroes";
    ASSERT_NE(target, 0u);
    EXPECT_NE(GetActor(target), nullptr);
    EXPECT_EQ(GetActor(target)->GetTeam(), lead->GetTeam()) << "its target is a hero";
    EXPECT_LT(closest, startDistance - 100.0f) << "it closes on its hero from " << startDistance;
    const CActorAIDecision* brain = GetActorAIDecision(wisp->GetBrain());
    ASSERT_NE(brain, nullptr);
    EXPECT_LE(closest, brain->mAttackRange) << "it comes within its attack range";
    ASSERT_TRUE(atHeight);
    EXPECT_GT(lowest, 30.0f) << "it never sinks to the ground";
    EXPECT_LT(highest, 66.0f) << "nor climbs past its hover height";
}
