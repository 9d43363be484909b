// The entity types in the running game: the demo zone's entities carry the class indices
// of the game's type table, and a kind not built yet is created by class name with its
// own class bits.
#include <cstring>

#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "game/GameFixture.h"

TEST_F(GameTest, TheDemoZoneUsesTheFixedEntityTypes)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_GE(GetEntityFactoryCount(), 39);
    EXPECT_EQ(GetClassBitsEnd(), 2 * GetEntityFactoryCount() + 36); // linked by the game

    CEntity* world = GetWorld()->FindEntityByName("world");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetFactory()->GetClassIndex(), 37);
    EXPECT_EQ(world->GetFactory()->GetParentClassIndex(), 8);

    CEntity* link = CreateEntityByClassName("zonelinkent", "demo_link", nullptr, {0, 0, 0}, {0, 0, 0});
    ASSERT_NE(link, nullptr);
    const IEntityFactory* factory = link->GetFactory();
    EXPECT_STREQ(factory->GetTypeName().c_str(), "zonelinkent");
    EXPECT_EQ(factory->GetClassIndex(), 38);
    const int slot = static_cast<int>(link->GetHandle() & 255);
    EXPECT_TRUE(GetWorld()->GetFlagSet(factory->GetIsABit()).Test(slot));
    EXPECT_TRUE(GetWorld()->GetFlagSet(FindEntityFactory("gameent")->GetIsABit()).Test(slot));
    EXPECT_TRUE(link->TestFlag(GetFirstExactClassBit() + 38));
    ASSERT_TRUE(Frame());
}
