// The mouse's fight at the demo zone's start (actors4.txt) played in the program from the
// start screen as `--input` plays it, the keyboard and mouse the first player's: a click on
// a marsh brute sends Tavi running up to it and striking it until it falls, the right
// button held on the second brute walks her up to smash it, a click on the causeway's lever
// walks her to it, where E pulls it and the gate opens; C held with an arrow gives the team
// its orders, P held turns her toward the pointer, and the left button held on the ground
// walks her toward it until it is let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorMouse.h"
#include "ai/IAI.h"
#include "collision/MouseCast.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"

namespace
{
using S = SActorMouseState;

// What the road's look saw of one marsh brute the mouse sent Tavi at.
struct SBruteWatch
{
    float m_fFirstDistance = -1.0f, m_fNearest = 1e9f;
    bool m_bStruck = false, m_bFell = false;
};

class Actors4RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        ASSERT_TRUE(PlayWholeRoad(*this, "actors4.txt", [&](uint32_t frame) { Look(frame); }));
    }

    void Look(uint32_t frame)
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!world || !hero || PlayingZone() != "demo_zone") return;
        const S& mouse = GetActorMouseState(*hero);
        // The click on the first brute (frame 2800) and the right button held on the second
        // (frames 3180 to 3300), each followed until the brute falls.
        if (frame >= 2800 && frame < 3180) WatchBrute(AsActor(world->FindEntityByName("marsh_brute_1")), hero, m_first);
        if (frame >= 3180 && frame < 3510) WatchBrute(AsActor(world->FindEntityByName("marsh_brute_2")), hero, m_second);
        if (frame >= 2800 && frame < 3180 && !m_first.m_bFell) m_firstStates |= 1u << mouse.m_iState;
        if (frame >= 3180 && frame < 3510 && !m_second.m_bFell) m_secondStates |= 1u << mouse.m_iState;

        // A click on the lever (frame 3510) walks her up to it; E (frame 4040) pulls it.
        CEntity* lever = world->FindEntityByName("gate_lever_1");
        CDoorEntity* gate = AsDoorEntity(world->FindEntityByName("causeway_gate"));
        if (frame == 3505 && gate) m_gateShutBefore = !gate->IsOpen();
        if (frame >= 3510 && frame < 3640 && lever)
        {
            if (mouse.m_iState == S::kWalkToGoal) m_walkedToLever = true;
            if (frame == 3510) m_leverFirst = FlatDistance(hero->GetOrigin(), lever->GetOrigin());
            if (frame == 3635) m_leverStood = FlatDistance(hero->GetOrigin(), lever->GetOrigin());
        }
        if (frame == 3790 && gate) m_gateOpenAfter = gate->IsOpen();

        // C held with up, right and down: the team's order on the frame of each press (the
        // call held with C thinks for her each frame after and sets the kind back).
        uint8_t order = 0;
        const bool ordered = GetAi().GetTeamOrderFlag(hero, order);
        if (frame == 3920) m_orders[0] = ordered ? order : -1;
        if (frame == 4080) m_orders[1] = ordered ? order : -1;
        if (frame == 4240) m_orders[2] = ordered ? order : -1;

        // P held (frames 4650 to 4790) turns her to the pointer's ground point.
        if (frame == 4645)
        {
            m_yawBefore = hero->GetAngles().z;
            m_originBefore = hero->GetOrigin();
        }
        if (frame == 4785)
        {
            const SVec3 pointer = PointerGround();
            m_facingBefore = Facing(m_yawBefore, m_originBefore, pointer);
            m_facingAfter = Facing(hero->GetAngles().z, hero->GetOrigin(), pointer);
        }
        // The left button held on the ground (frames 4810 to 4930) walks her toward the
        // pointer while it is held; let go, she stops.
        if (frame == 4805) m_heldFrom = hero->GetOrigin();
        if (frame > 4810 && frame < 4930 && mouse.m_iState == S::kWalkHeld) m_walkedHeld = true;
        if (frame == 4930) m_heldTo = hero->GetOrigin();
        if (frame == 4970) m_stoppedAt = hero->GetOrigin();
        if (frame == 4999) m_stoppedEnd = hero->GetOrigin();
        // A click far off (frame 5010) walks her toward it; W (frames 5050 to 5060) takes
        // the move back, and she stands short of the click.
        if (frame > 5010 && frame < 5050 && mouse.m_iState == S::kWalkToGoal)
        {
            m_clickWalked = true;
            m_clickGoal = mouse.m_vGoal;
        }
        if (frame >= 5050 && mouse.m_iState != S::kIdle) m_clickKept = true;
        if (frame == 5200) m_clickEnd = hero->GetOrigin();
    }

    static void WatchBrute(CActor* brute, CActor* hero, SBruteWatch& watch)
    {
        if (watch.m_bFell || !brute) return;
        if (!brute->IsAlive())
        {
            watch.m_bFell = true;
            return;
        }
        const float d = FlatDistance(hero->GetOrigin(), brute->GetOrigin());
        if (watch.m_fFirstDistance < 0.0f) watch.m_fFirstDistance = d;
        watch.m_fNearest = std::min(watch.m_fNearest, d);
        if (InNode(hero, "attack1") || InNode(hero, "attack2")) watch.m_bStruck = true;
    }

    static SVec3 PointerGround()
    {
        SVec3 at{0.0f, 0.0f, 0.0f};
        GetMouseCastResult().GetPosition(at);
        return at;
    }

    // The cosine between the hero's facing and the way to the point, over the ground.
    static float Facing(float yaw, const SVec3& from, const SVec3& point)
    {
        const float dx = point.x - from.x, dy = point.y - from.y;
        const float l = std::hypot(dx, dy);
        return l > 1e-3f ? (std::cos(yaw) * dx + std::sin(yaw) * dy) / l : 1.0f;
    }

    SBruteWatch m_first, m_second;
    uint32_t m_firstStates = 0, m_secondStates = 0;
    bool m_gateShutBefore = false, m_gateOpenAfter = false, m_walkedToLever = false;
    float m_leverFirst = -1.0f, m_leverStood = -1.0f;
    int32_t m_orders[3] = {-2, -2, -2};
    float m_yawBefore = 0.0f, m_facingBefore = 1.0f, m_facingAfter = -1.0f;
    SVec3 m_originBefore{0.0f, 0.0f, 0.0f};
    bool m_walkedHeld = false;
    SVec3 m_heldFrom{}, m_heldTo{}, m_stoppedAt{}, m_stoppedEnd{};
    bool m_clickWalked = false, m_clickKept = false;
    SVec3 m_clickGoal{}, m_clickEnd{};
};

TEST_F(Actors4RoadGameTest, TheMouseWalksTaviToBrutesAndTheLeverTheCallKeyOrdersTheTeamAndPowerTurnsHer)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // A click on the first brute walks her up to it and, once there, blows go on by
    // themselves until it falls. The right button held on the second walks her up to
    // smash it, and her blows fell it too.
    EXPECT_TRUE(m_firstStates & (1u << S::kWalkToAttack));
    EXPECT_TRUE(m_firstStates & (1u << S::kAttack));
    EXPECT_GT(m_first.m_fFirstDistance, 50.0f);
    EXPECT_LT(m_first.m_fNearest, 40.0f);
    EXPECT_TRUE(m_first.m_bStruck);
    EXPECT_TRUE(m_first.m_bFell);

    EXPECT_TRUE(m_secondStates & (1u << S::kWalkToSmash));
    EXPECT_GT(m_second.m_fFirstDistance, 50.0f);
    EXPECT_LT(m_second.m_fNearest, 40.0f);
    EXPECT_TRUE(m_second.m_bStruck);
    EXPECT_TRUE(m_second.m_bFell);

    // A click on the lever walks her up to it, where she stops; E pulls it there: the gate
    // that stood shut sinks open.
    EXPECT_TRUE(m_walkedToLever);
    EXPECT_GT(m_leverFirst, 80.0f);
    EXPECT_LT(m_leverStood, 40.0f);
    EXPECT_TRUE(m_gateShutBefore);
    EXPECT_TRUE(m_gateOpenAfter);

    // C (the team's call) held with up, right and down orders the team: attack (3),
    // regroup (2) and defend (1), each press past the last one's second of cooldown.
    EXPECT_EQ(m_orders[0], 3);
    EXPECT_EQ(m_orders[1], 2);
    EXPECT_EQ(m_orders[2], 1);

    // P held after a click on the ground (which leaves the mouse no target) turns her from
    // facing away to face where the pointer meets the ground.
    EXPECT_LT(m_facingBefore, 0.5f);
    EXPECT_GT(m_facingAfter, 0.98f);

    // The left button held on the ground walks her toward the pointer for as long as it is
    // held; let go, she stands.
    EXPECT_TRUE(m_walkedHeld);
    EXPECT_GT(FlatDistance(m_heldFrom, m_heldTo), 150.0f);
    EXPECT_LT(FlatDistance(m_stoppedAt, m_stoppedEnd), 2.0f);

    // A click far off walks her there until W, the keyboard's own stick, takes the move
    // back: she stands well short of it.
    EXPECT_TRUE(m_clickWalked);
    EXPECT_FALSE(m_clickKept);
    EXPECT_GT(FlatDistance(m_clickEnd, m_clickGoal), 150.0f);
}
} // namespace
