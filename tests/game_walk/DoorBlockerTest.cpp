// The demo zone's doors as the navigation sees them: a door while closed, no obstacle once
// open, and a door again when closed; an auto-closing door counts as an object while its
// closing is pending.
#include "collision/NavHooks.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

TEST_F(GameTest, TheDemoDoorBlocksItsCellsOnlyWhileClosed)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CEntity* entity = GetWorld()->FindEntityByName("sliding_gate");
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(IsEntityOfClass(entity, CDoorEntity::s_factory));
    auto* door = static_cast<CDoorEntity*>(entity);
    INavWorld& nav = GetNavWorld();
    // A cell beside the door where it stands now.
    auto cellBeside = [door]()
    {
        SVec3 cell;
        door->GetCenter(cell);
        cell.x += 20.0f;
        return cell;
    };
    EXPECT_EQ(nav.ClassifyBlocker(*door, cellBeside()), INavWorld::kBlockerDoor);

    ASSERT_TRUE(door->Act(nullptr, false, nullptr));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_TRUE(door->IsOpen());
    EXPECT_TRUE(door->TestFlag(kFlagNoCollide));
    EXPECT_EQ(nav.ClassifyBlocker(*door, cellBeside()), INavWorld::kBlockerNone);

    ASSERT_TRUE(door->Act(nullptr, false, nullptr));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_FALSE(door->IsOpen());
    EXPECT_FALSE(door->TestFlag(kFlagNoCollide));
    EXPECT_EQ(nav.ClassifyBlocker(*door, cellBeside()), INavWorld::kBlockerDoor);

    // The swinging door's "autoclosedelay" of 4 s closes it again by itself.
    auto* swing = static_cast<CDoorEntity*>(GetWorld()->FindEntityByName("swing_door"));
    ASSERT_TRUE(swing && IsEntityOfClass(swing, CDoorEntity::s_factory));
    SVec3 swingCell;
    swing->GetCenter(swingCell);
    ASSERT_TRUE(swing->Act(nullptr, false, nullptr));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_TRUE(swing->IsOpen());
    EXPECT_EQ(nav.ClassifyBlocker(*swing, swingCell), INavWorld::kBlockerObject);
    ASSERT_TRUE(RunUntil(GameSeconds() + 4.5f));
    EXPECT_FALSE(swing->IsOpen());
    EXPECT_EQ(nav.ClassifyBlocker(*swing, swingCell), INavWorld::kBlockerDoor);
}
