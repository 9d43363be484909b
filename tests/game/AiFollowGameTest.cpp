// A chase in the running game: the chase makes the hero the demo brute's follow entity, so
// each think the brute's own move request points at where the hero is now, also right
// after the hero moves away, before its brain plans anew.
#include <cmath>

#include "game/LoneHeroGame.h"
#include "actors/Actor.h"
#include "actors/ActorPathFollow.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

TEST_F(LoneHeroGame, AChasingBruteKeepsItsMoveRequestOnTheHero)
{
    ASSERT_NO_FATAL_FAILURE(StartByTheBrute());
    CActor* brute = m_pBrute;
    CActor* hero = m_pHero;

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
