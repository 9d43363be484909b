// Cover in the headless game: the demo zone's cover waypoints fill the cover table at the
// zone start, a ranged enemy sent for cover takes a free one and reserves it, a second
// enemy is sent elsewhere, and the shared line test answers for the zone's open ground;
// the far pair's cover group takes its one waypoint while the crate it names stands, and
// behind the other low crate once that one is gone.
#include "game/ActorModelRoom.h"
#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/CoverPoints.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/AiPartyFixture.h"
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
    ASSERT_EQ(ai.GetCoverPointCount(), 4);
    const char* names[] = {"wp_cover01", "wp_cover02", "wp_cover03", "wp_cover04"};
    for (int32_t i = 0; i < 4; ++i)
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

class AiFarCoverGame : public AiPartyGame
{
};

TEST_F(AiFarCoverGame, TheCrateWaypointServesWhileItsCrateStandsThenTheOtherCrateHides)
{
    ASSERT_NO_FATAL_FAILURE(StartParty());
    CAi& ai = GetAiSystem();
    ASSERT_EQ(ai.GetCoverPointCount(), 4);
    ASSERT_TRUE(RemoveZoneActors(*this, {"demo_gunner"}));
    // One of the far pair, north of the crates; the lead hero south of them.
    CActor* brute = AsActor(SpawnEntity("far_brute", "far_brute_1", {700.0f, 720.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(brute, nullptr);
    m_pLead->TeleportTo({770.0f, 420.0f, 0.0f}, m_pLead->GetAngles());
    ASSERT_TRUE(Frame());
    ASSERT_EQ(brute->GetCoverGroup(), 1);
    CActorAIDecision* b = GetActorAIDecision(brute->GetBrain());
    ASSERT_NE(b, nullptr);
    CEntity* crate = GetWorld()->FindEntityByName("cover_crate_1");
    CEntity* other = GetWorld()->FindEntityByName("cover_crate_2");
    ASSERT_TRUE(crate && other);
    b->mTarget = m_pLead->GetHandle();
    b->mAggressionFlags = uint8_t(b->mAggressionFlags & ~((1u << 2) | (1u << 5) | (1u << 6)));
    b->mTimeNow = GameSeconds();
    SVec3 out;
    ASSERT_TRUE(b->FindCover(out, -1));
    EXPECT_EQ(b->mCoverPoint, 3) << "the group's one waypoint";
    EXPECT_FLOAT_EQ(out.x, 700.0f);
    EXPECT_FLOAT_EQ(out.y, 660.0f);

    // The crate goes: its waypoint is no cover any more, and the pair takes the other low
    // crate, crouching behind it on the side away from the hero.
    crate->Remove(nullptr, 0.0f, false);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(GetWorld()->FindEntityByName("cover_crate_1"), nullptr);
    b->mTimeNow = GameSeconds() + 5.0f;
    b->mCoverPoint = -1;
    b->mCoverState = 0;
    ASSERT_TRUE(b->FindCover(out, -1));
    EXPECT_EQ(b->mCoverPoint, ai.GetCoverPointCount()) << "object cover";
    EXPECT_EQ(b->mCoverState, other->GetHandle()) << (GetEntity(b->mCoverState) ? GetEntity(b->mCoverState)->GetName().c_str() : "-");
    EXPECT_GT(out.y, 620.0f);
    EXPECT_NE(b->mFlagsH & (1u << 4), 0u) << "a crate of 30 makes the brute crouch";
}
