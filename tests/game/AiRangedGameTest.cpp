// The demo gunner (a reed gunner holding the bog rifle) in the running game: with the party
// 250 units off, its brain takes a hero as its target, enters the attack state and uses its
// first power, a volley of the bog rifle's shells, and the shells reach a hero and hurt it.
#include <vector>

#include "actors/Actor.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/kinds/SentryEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

TEST_F(GameTest, TheDemoRiflemanShootsTheHeroesWithItsShells)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    ASSERT_NE(gunner, nullptr);
    CGame& game = GetGameObject();
    ASSERT_EQ(game.GetHeroCount(), 4);
    // The party stands in a row 250 to 340 units west of the rifleman, in its line of fire.
    const SVec3 at = gunner->GetOrigin();
    std::vector<CActor*> heroes;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        CActor* hero = AsActor(GetEntity(game.GetHero(i)));
        ASSERT_NE(hero, nullptr);
        hero->TeleportTo({at.x - 250.0f - 30.0f * float(i), at.y + 20.0f * float(i), at.z},
                         {0.0f, 0.0f, 0.0f});
        heroes.push_back(hero);
    }
    bool shellSeen = false, heroShot = false, sentrySeen = false;
    const float end = GameSeconds() + 6.0f;
    while (GameSeconds() < end && !(shellSeen && heroShot && sentrySeen))
    {
        ASSERT_TRUE(Frame());
        // The gunner's second power leaves a sentry of its own.
        for (int32_t i = 0; i < SEntitySet::kBits; ++i)
            if (CEntity* e = GetWorld()->GetEntityByIndex(i))
                if (IsEntityOfClass(e, CSentryEntity::s_factory))
                    sentrySeen =
                        sentrySeen || static_cast<CSentryEntity*>(e)->GetOwner() == gunner->GetHandle();
        for (int32_t i = 0; i < SEntitySet::kBits; ++i)
            if (CProjectileEntity* shot = AsProjectileEntity(GetWorld()->GetEntityByIndex(i)))
                shellSeen = shellSeen || shot->GetOwner() == gunner->GetHandle();
        for (CActor* hero : heroes)
        {
            // Hurt by the rifleman from beyond the reach of its rifle butt.
            const float dx = hero->GetOrigin().x - gunner->GetOrigin().x;
            const float dy = hero->GetOrigin().y - gunner->GetOrigin().y;
            heroShot =
                heroShot || (hero->GetLastAttackerHandle() == gunner->GetHandle() &&
                             hero->GetHealth() < hero->GetMaxHealth() && dx * dx + dy * dy > 100.0f * 100.0f);
        }
    }
    EXPECT_TRUE(shellSeen) << "the rifleman's volley makes shells";
    EXPECT_TRUE(heroShot) << "a shell of the rifleman hurts a hero";
    EXPECT_TRUE(sentrySeen) << "the gunner's sentry stands beside it";
}
