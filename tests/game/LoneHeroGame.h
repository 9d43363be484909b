// The chase game tests' start: the demo zone with a party of one (player 0's "tavi") at the
// causeway start, the hedge knight on the heroes' side out of the way and the nearest
// brute stepped 120 units further off from its place in the zone file.
#pragma once
#include <cmath>

#include "actors/Actor.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

class LoneHeroGame : public GameTest
{
  protected:
    static float FlatDistance(const SVec3& a, const SVec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

    void StartByTheBrute()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
        CGame& game = GetGameObject();
        game.ClearHeroes();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        game.SpawnHeroes(true, false);
        ASSERT_TRUE(game.CreateHero("tavi", 0));
        ASSERT_EQ(game.PlaceHeroesAtStart("", ""), 1);
        GetCamera().RequestSnap();
        ASSERT_TRUE(Frame());
        m_pBrute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
        m_pHero = AsActor(GetEntity(game.GetHero(0)));
        CActor* knight = AsActor(GetWorld()->FindEntityByName("hedge_knight_1"));
        ASSERT_TRUE(m_pBrute && m_pHero && knight);
        knight->TeleportTo({900.0f, 900.0f, 0.0f}, knight->GetAngles());
        const SVec3 start = m_pHero->GetOrigin();
        // From the brute's place in the zone file, not its spawned one (the centre of its path
        // grid cell): stepped off from there the brute ends with the hero 44 degrees to its
        // side and takes no target, where from the written place the hero lies 22 degrees off.
        const SVec3 b = {-110.0f, -360.0f, m_pBrute->GetOrigin().z};
        const float d = FlatDistance(b, start);
        ASSERT_GT(d, 0.0f);
        m_pBrute->TeleportTo({b.x + (b.x - start.x) / d * 120.0f, b.y + (b.y - start.y) / d * 120.0f, b.z},
                             m_pBrute->GetAngles());
    }

    CActor* m_pHero = nullptr;
    CActor* m_pBrute = nullptr;
};
