// Path following in the running game: on the demo zone a hero driven by the AI and sent
// across the zone behind the middle wall has its control record point at its path
// follower's next waypoint on each think whose path step walks on; one sent through the
// east door presses use on the way and the door opens. A demo brute that notices the hero
// walks its own path toward it in its walk and run nodes. The zone's foes stand 2 above
// the floor as soon as "loadmap" has placed them.
#include <cmath>

#include "GameFixture.h"
#include "LoneHeroGame.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/session/GameObject.h"

TEST_F(GameTest, AnAiDrivenHeroSteersAtItsPathsNextWaypoint)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CPathGrid& grid = GetPathGrid();
    ASSERT_GT(grid.GetWidth(), 0);
    CActor* hero = GetGameObject().CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(-1);
    ASSERT_TRUE(hero->IsAiControlled());
    const SVec3 start = grid.NodePosition(1), goal = grid.NodePosition(7);
    hero->TeleportTo(start, {0.0f, 0.0f, 0.0f});
    GetAi().SetBrainCanMove(hero->GetBrain(), true);

    int steered = 0;
    for (int frame = 0; frame < 240; ++frame)
    {
        // The brain may choose other moves; the request is renewed as a script would.
        hero->MoveTo(goal, handle_str<3>(), 900.0f);
        SActorControl control;
        hero->ReadAIControl(control);
        CPath* path = hero->GetPathFollower();
        ASSERT_NE(path, nullptr);
        if (path->GetStatus() == kPathFound && path->GetWaypointCount() > 0)
        {
            const SVec3 next = path->GetNextWaypoint();
            const SVec3& at = hero->GetOrigin();
            const float dx = next.x - at.x, dy = next.y - at.y, d = std::sqrt(dx * dx + dy * dy);
            if (d * d >= 2.0f)
            {
                EXPECT_NEAR(control.m_vMoveDir.x * d, dx, 1e-2f * d) << frame;
                EXPECT_NEAR(control.m_vMoveDir.y * d, dy, 1e-2f * d) << frame;
                ++steered;
            }
        }
        ASSERT_TRUE(Frame());
    }
    EXPECT_GT(steered, 60);
}

TEST_F(GameTest, AnAiHeroOnAUseLinkPressesUseBeforeTheClosedDoor)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    auto* door = static_cast<CDoorEntity*>(GetWorld()->FindEntityByName("use_door_1"));
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->IsOpen());
    // The door's cell is a door cell of the grid: the path through it is a use link.
    CActor* hero = GetGameObject().CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(-1);
    const SVec3 start = {700.0f, -360.0f, 0.0f}, goal = {700.0f, -240.0f, 0.0f};
    hero->TeleportTo(start, {0.0f, 0.0f, 0.0f});
    GetAi().SetBrainCanMove(hero->GetBrain(), true);
    int useLinks = 0, pressed = 0;
    for (int frame = 0; frame < 240 && !pressed; ++frame)
    {
        hero->MoveTo(goal, handle_str<3>(), 100.0f);
        SActorControl control;
        hero->ReadAIControl(control);
        CPath* path = hero->GetPathFollower();
        ASSERT_NE(path, nullptr);
        if (path->GetStatus() == kPathFound && path->GetNextMoveCode() == kMoveDoor) ++useLinks;
        if (control.m_uPressed & 0x100)
        {
            ++pressed;
            EXPECT_LT(std::fabs(hero->GetOrigin().y - door->GetOrigin().y), 72.0f) << "pressed near the door";
        }
        ASSERT_TRUE(Frame());
    }
    EXPECT_GT(useLinks, 0);
    EXPECT_EQ(pressed, 1);
    bool opened = false;
    for (int frame = 0; frame < 120 && !opened; ++frame)
    {
        ASSERT_TRUE(Frame());
        opened = door->IsOpen();
    }
    EXPECT_TRUE(opened) << "the hero's own think uses the door it pressed for";
}

class BruteWalk : public LoneHeroGame
{
};

// The brute runs its own think, node and physics; nothing stands in for its path follower.
// Its motion set gives it walk and run speeds, so the path follower's stick chooses its
// walk or run node and it closes on the hero until it is near enough to strike or grab.
TEST_F(BruteWalk, TheBruteWalksItsPathTowardTheHeroInItsWalkOrRunNode)
{
    ASSERT_NO_FATAL_FAILURE(StartByTheBrute());
    CActor* brute = m_pBrute;
    EXPECT_GT(brute->GetAnimTableParam(0), 0.0f) << "walk speed";
    EXPECT_GT(brute->GetAnimTableParam(1), brute->GetAnimTableParam(0)) << "run speed";
    const CCombatNode* walk = brute->FindNode("walk");
    const CCombatNode* run = brute->FindNode("run");
    const CCombatNode* sprint = brute->FindNode("sprint");
    ASSERT_TRUE(walk && run);
    const SVec3 hero = m_pHero->GetOrigin();
    const float start = FlatDistance(brute->GetOrigin(), hero);
    ASSERT_GT(start, 150.0f);

    bool followed = false, walked = false, ran = false;
    SVec3 last = brute->GetOrigin();
    float previous = start;
    const float end = GameSeconds() + 4.0f;
    while (GameSeconds() < end && Frame() && previous > 126.0f)
    {
        followed = followed || (brute->HasMoveRequest() && brute->GetPathFollower() &&
                                brute->GetPathFollower()->GetStatus() == kPathFound);
        const SVec3& at = brute->GetOrigin();
        const CCombatNode* node = brute->GetCurrentNode();
        walked = walked || node == walk;
        ran = ran || node == run;
        if (FlatDistance(at, last) > 0.01f)
        {
            EXPECT_TRUE(node == walk || node == run || (sprint && node == sprint))
                << "moving in node " << (node ? node->GetName()->c_str() : "none");
        }
        const float d = FlatDistance(at, hero);
        EXPECT_LE(d, previous + 0.5f) << "it heads toward the hero";
        previous = d;
        last = at;
    }
    EXPECT_TRUE(followed) << "its path follower found a path";
    EXPECT_TRUE(walked || ran);
    EXPECT_LE(previous, 126.0f) << "it reached the hero within four seconds";
}

TEST_F(GameTest, LoadmapStandsTheZonesFoesOnTheFloor)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CPathGrid& grid = GetPathGrid();
    for (const char* name : {"grunt_1", "grunt_2", "warden_1"})
    {
        CActor* actor = AsActor(GetWorld()->FindEntityByName(name));
        ASSERT_NE(actor, nullptr) << name;
        const SVec3 at = actor->GetOrigin();
        SVec3 cell;
        ASSERT_TRUE(grid.SnapToGrid(at, cell, 0, false)) << name;
        EXPECT_FLOAT_EQ(at.x, cell.x) << name;
        EXPECT_FLOAT_EQ(at.y, cell.y) << name;
        SCollisionHit* hit = nullptr;
        ASSERT_TRUE(TraceOneShot(actor->GetHandle(), {at.x, at.y, at.z + 30.0f}, {at.x, at.y, at.z - 200.0f},
                                 {0.0f, 0.0f, 0.0f}, hit))
            << name;
        EXPECT_NEAR(at.z, hit->m_vPoint.z + 2.0f, 0.01f) << name;
    }
}
