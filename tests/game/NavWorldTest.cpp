// The game's navigation world in the running game: it answers the zone and game time,
// counts a resting crate as an obstacle and a moving one as none, a trigger volume that
// stops no walker as none, and lists no actors while the party is empty.
#include "actors/Actor.h"
#include "collision/NavHooks.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

#include <vector>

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

    // A trigger volume that stops no walker is no obstacle; one that stops walkers, and a
    // harm area (which stops nobody), still are.
    const struct
    {
        const char* m_pszName;
        INavWorld::EBlocker m_eKind;
    } volumes[] = {{"brawler_lair", INavWorld::kBlockerNone},
                   {"demo_checkpoint", INavWorld::kBlockerObject},
                   {"timed_fire", INavWorld::kBlockerObject}};
    for (const auto& volume : volumes)
    {
        CEntity* entity = GetWorld()->FindEntityByName(volume.m_pszName);
        ASSERT_NE(entity, nullptr) << volume.m_pszName;
        EXPECT_EQ(nav.ClassifyBlocker(*entity, entity->GetOrigin()), volume.m_eKind) << volume.m_pszName;
    }

    // Every actor of the zone without "nocollide", in slot order, at most as many as asked.
    std::vector<uint32_t> expected;
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
        if (CEntity* entity = GetWorld()->GetEntityByIndex(slot))
            if (AsActor(entity) && !entity->TestFlag(kFlagNoCollide)) expected.push_back(entity->GetHandle());
    ASSERT_FALSE(expected.empty());
    SNavActor actors[64];
    const int32_t all = nav.GetActors(actors, 64);
    ASSERT_EQ(all, int32_t(expected.size()));
    for (int32_t i = 0; i < all; ++i)
        EXPECT_EQ(actors[i].m_uHandle, expected[size_t(i)]) << i;
    const int32_t few = int32_t(expected.size()) < 4 ? int32_t(expected.size()) : 4;
    EXPECT_EQ(nav.GetActors(actors, 4), few);
}
