// Breakable crates in the headless game on the demo zone: a hit through the combat
// system breaks the demo crate, its death spawn appears and its random pickups drop.
#include <cstring>

#include "characters/items/InventorySystem.h"
#include "combat/CombatSystem.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
int CountOfDefinition(const char* name)
{
    int n = 0;
    for (int32_t i = 0; i < 256; ++i)
        if (CEntity* e = GetWorld()->GetEntityByIndex(i))
            n += e->GetDefName().value() && std::strcmp(e->GetDefName().c_str(), name) == 0;
    return n;
}
} // namespace

TEST_F(GameTest, AHitBreaksTheDemoCrateAndItDrops)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_NE(crate, nullptr);
    const uint32_t handle = crate->GetHandle();
    EXPECT_FLOAT_EQ(crate->GetHealth(), 20.0f);
    CPhysicalEntity* barrel = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_barrel"));
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->GetHeaviness(), 2);

    const int tonics = CountOfDefinition("moss_tonic");
    SeedRandom(8675309, true);
    // A blow that does not break it only takes health off.
    SAttackInfo tap;
    tap.fDamage = 5.0f;
    GetCombatSystem().HitVictim(nullptr, crate, tap, false);
    EXPECT_FLOAT_EQ(crate->GetHealth(), 15.0f);
    EXPECT_EQ(CountOfDefinition("moss_tonic"), tonics);

    SAttackInfo blow;
    blow.fDamage = 40.0f;
    blow.iAttackId = 5;
    const uint32_t draws = GetSyncedRandomDraws();
    GetCombatSystem().HitVictim(nullptr, crate, blow, false);
    EXPECT_TRUE(crate->IsDead());
    EXPECT_EQ(CountOfDefinition("moss_tonic"), tonics + 1);
    // Five random pickups always draw a drop.
    EXPECT_GT(GetSyncedRandomDraws(), draws);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(IsEntityHandleValid(handle));
    // The drop rests on nothing the crate owned: it stays when the crate is gone.
    EXPECT_EQ(CountOfDefinition("moss_tonic"), tonics + 1);
}
