// The game's navigation world in the running game: it answers the zone and game time,
// counts a resting crate as an obstacle and a moving one as none, and lists no actors
// while the party is empty.
#include "actors/Actor.h"
#include "collision/NavHooks.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

TEST_F(GameTest, TheGameAnswersTheNavigationLayer)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    INavWorld& nav = GetNavWorld();
    EXPECT_STREQ(nav.GetZoneName(), "demo_zone");
    EXPECT_FLOAT_EQ(nav.GetGameTime(), GetGameObject().GetGameTime());

    CEntity* crate = GetWorld()->FindEntityByName("demo_crate");
    ASSERT_NE(crate, nullptr);
    auto* body = static_cast<CGameEntity*>(crate);
    body->SetVelocity({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(nav.ClassifyBlocker(*crate, crate->GetOrigin()), INavWorld::kBlockerObject);
    body->SetVelocity({50.0f, 0.0f, 0.0f});
    EXPECT_EQ(nav.ClassifyBlocker(*crate, crate->GetOrigin()), INavWorld::kBlockerNone);
    body->SetVelocity({0.0f, 0.0f, 0.0f});

    // Every actor of the zone without "nocollide", at most as many as asked.
    int32_t expected = 0;
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
        if (CEntity* entity = GetWorld()->GetEntityByIndex(slot))
            if (AsActor(entity) && !entity->TestFlag(kFlagNoCollide)) ++expected;
    SNavActor actors[4];
    EXPECT_EQ(nav.GetActors(actors, 4), expected < 4 ? expected : 4);
}
