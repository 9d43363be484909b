// The camera in the headless game on the demo zone: placed behind a hero after the zone
// loads, it follows the hero when the hero is moved and settles behind it again.
#include <cmath>

#include "actors/ActorPlayerControl.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

namespace
{
float Distance(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

TEST_F(GameTest, CameraFollowsAMovedHeroAndSettles)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    // The hero: the zone's first hero when the load made one, else a stand-in entity.
    CEntity* hero = GetEntity(game.GetHero(0));
    if (!hero)
    {
        IEntityFactory* type = FindEntityFactory("ent");
        ASSERT_NE(type, nullptr);
        hero = type->Create("camera_test_hero", nullptr, {-500, -500, 0}, {0, 0, 1.5707963f});
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(game.AddHero(hero->GetHandle()));
    }
    // The camera follows the player's actor.
    SetPlayerActor(0, hero->GetHandle());
    CZephraCamera& camera = GetCamera();
    if (camera.IsSuspended()) camera.PlaceBehindEntity(hero);
    ASSERT_FALSE(camera.IsSuspended());

    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const SVec3 target{-300, -400, 0};
    hero->SetOrigin(target);
    ASSERT_TRUE(RunUntil(GameSeconds() + 6.0f));

    const SVec3 party{target.x, target.y, target.z + 45.0f};
    EXPECT_NEAR(Distance(*camera.GetLookAt(), party), 0.0f, 1.0f);
    EXPECT_NEAR(Distance(*camera.GetEye(), party), 350.0f, 2.0f);
    EXPECT_NEAR(std::asin((camera.GetEye()->z - party.z) / 350.0f), 0.785398f, 0.02f);
}
