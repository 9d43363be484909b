// Cover in the headless game: the demo zone's cover waypoints fill the cover table at the
// zone start, a ranged enemy sent for cover takes a free one and reserves it, a second
// enemy is sent elsewhere, and the shared line test answers for the zone's open ground.
#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/CoverPoints.h"
#include "core/Random.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/GameFixture.h"

class AiCoverGame : public GameTest
{
};

TEST_F(AiCoverGame, RangedEnemiesTakeTheZonesCoverWaypoints)
{
    ASSERT_TRUE(Frame());
    SeedRandom(20261219u, true);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    CAi& ai = GetAiSystem();
    ASSERT_EQ(ai.GetCoverPointCount(), 3);
    const char* names[] = {"wp_cover01", "wp_cover02", "wp_cover03"};
    for (int32_t i = 0; i < 3; ++i)
    {
        CWaypointEntity* w = CActorAIDecision::GetCoverWaypoint(i);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->GetName().c_str(), names[i]);
    }
    CActorAIDecision* first = nullptr;
    CActorAIDecision* second = nullptr;
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
    {
        CActor* foe = AsActor(GetWorld()->FindEntityByName(name));
        ASSERT_NE(foe, nullptr);
        (first ? second : first) = GetActorAIDecision(foe->GetBrain());
    }
    ASSERT_TRUE(first && second);
    // Forced to the third point, then the second brain to the same: it waits for it.
    first->mTimeNow = second->mTimeNow = GameSeconds();
    first->mCoverGoto = 3;
    first->mAggressionFlags = uint8_t(first->mAggressionFlags & ~((1u << 5) | (1u << 6)));
    second->mAggressionFlags = first->mAggressionFlags;
    SVec3 out;
    ASSERT_TRUE(first->FindCover(out, -1));
    EXPECT_EQ(first->mCoverPoint, 2);
    EXPECT_FLOAT_EQ(out.x, 340.0f);
    EXPECT_FLOAT_EQ(AICoverPoints.m_aPoints[2].m_fReservedUntil, GameSeconds() + 4.0f);
    second->mCoverGoto = 3;
    second->FindCover(out, -1);
    EXPECT_EQ(second->mCoverGoto, 3u);
    EXPECT_NE(second->mCoverPoint, 2);
    // The line test over the zone: two brains are served in one game time value.
    SVec3 hit;
    uint8_t blocked = 9;
    const SVec3 a = {380.0f, 60.0f, 40.0f}, b = {380.0f, 120.0f, 40.0f};
    AITraceBudget = SAITraceBudget{};
    EXPECT_TRUE(first->TraceLine(a, b, {2, 2, 2}, hit, 1, blocked, true, 0));
    EXPECT_TRUE(second->TraceLine(a, b, {2, 2, 2}, hit, 1, blocked, true, 0));
}
