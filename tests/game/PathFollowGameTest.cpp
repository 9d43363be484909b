// Path following in the running game: on the demo zone a hero driven by the AI and sent
// across the zone behind the middle wall has its control record point at its path
// follower's next waypoint on each think whose path step walks on; one sent through the
// east door presses use on the way and the door opens.
#include <cmath>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/IAI.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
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
