// A chase in the running game: the chase makes the hero the demo brute's follow entity, so
// each think the brute's own move request points at where the hero is now, also right
// after the hero moves away, before its brain plans anew.
#include <cmath>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPathFollow.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

namespace
{
float FlatDistance(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST_F(GameTest, AChasingBruteKeepsItsMoveRequestOnTheHero)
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
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    CActor* hero = AsActor(GetEntity(game.GetHero(0)));
    CActor* knight = AsActor(GetWorld()->FindEntityByName("hedge_knight_1"));
    ASSERT_TRUE(brute && hero && knight);
    knight->TeleportTo({900.0f, 900.0f, 0.0f}, knight->GetAngles());
    const SVec3 start = hero->GetOrigin();
    {
        const SVec3 b = brute->GetOrigin();
        const float d = FlatDistance(b, start);
        ASSERT_GT(d, 0.0f);
        brute->TeleportTo({b.x + (b.x - start.x) / d * 120.0f, b.y + (b.y - start.y) / d * 120.0f, b.z},
                          brute->GetAngles());
    }

    // Runs until the brute follows the hero with a move request on it.
    auto followsTheHero = [&]()
    {
        return brute->GetFollowEntity() == hero->GetHandle() && brute->HasMoveRequest() &&
               FlatDistance(brute->PathState().m_vTarget, hero->GetOrigin()) < 1.0f;
    };
    float end = GameSeconds() + 4.0f;
    while (GameSeconds() < end && !followsTheHero())
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(followsTheHero()) << "the chase follows the hero itself";

    // The hero steps 150 units further off: the brute's next think re-aims its request
    // at the hero's new place.
    const SVec3 from = brute->GetOrigin(), at = hero->GetOrigin();
    const float away = FlatDistance(from, at);
    ASSERT_GT(away, 0.0f);
    const SVec3 moved = {at.x + (at.x - from.x) / away * 150.0f, at.y + (at.y - from.y) / away * 150.0f, at.z};
    hero->TeleportTo(moved, hero->GetAngles());
    const uint32_t thinks = brute->GetThinkCount();
    end = GameSeconds() + 1.0f;
    while (GameSeconds() < end && brute->GetThinkCount() < thinks + 2)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(brute->GetFollowEntity(), hero->GetHandle());
    EXPECT_LT(FlatDistance(brute->PathState().m_vTarget, hero->GetOrigin()), 1.0f);
}
