// Cover, flight and line tests: the cover table from the zone's cover waypoints, forced and
// held points with their reservations, object cover by the object's height, the arrival
// at cover, the shared line-test budget and the flight search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "ai/AiTestSupport.h"
#include "ai/CoverPoints.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFactory.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/WaypointEnt.h"

namespace
{
class CoverTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        GetEntityDefinitions()->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
    }
    // Cover waypoints 1, 3, 7 and 12 on walkable cells, 5 off the grid.
    void PlaceCoverWaypoints()
    {
        const struct
        {
            const char* name;
            int x, y;
        } points[] = {{"wp_cover01", 6, 6}, {"wp_cover03", 6, 1}, {"wp_cover05", 9, 9},
                      {"wp_cover07", 1, 6}, {"wp_cover12", 5, 5}};
        for (const auto& p : points)
            ASSERT_NE(SpawnEntity("wp", p.name, At(p.x, p.y), {0, 0, 0}, -1), nullptr);
        CActorAIDecision::BuildCoverPoints();
    }
    // A physical object marked for object cover (flag 25), of the "crate" definition.
    CPhysicalEntity* Crate(const char* name, SVec3 at)
    {
        LinkEntityFactories();
        GetEntityDefinitions()->AddCharacterDef("crate", "physent", "", 12, "none", true, nullptr);
        CPhysicalEntity* crate = AsPhysicalEntity(SpawnEntity("crate", name, at, {0, 0, 0}, -1));
        if (!crate) return nullptr;
        SEntityFlags flags = crate->GetFlags();
        flags.Set(25);
        crate->SetFlagWords(flags);
        return crate;
    }
    CActorAIDecision* Walker(SVec3 at)
    {
        CActorAIDecision* b = BrainOf(Spawn("walker", "", at));
        if (b) b->mTimeNow = 10.0f;
        return b;
    }
};
} // namespace

TEST(CoverNames, NamesAreWrittenAsTheTwoDigitFormatWritesThem)
{
    for (uint32_t n : {0u, 1u, 7u, 9u, 10u, 30u, 99u, 100u, 999u, 12345u, 4294967295u})
    {
        char expected[24], name[24];
        std::snprintf(expected, sizeof(expected), "wp_cover%02u", unsigned(n));
        CoverWaypointName(n, name);
        EXPECT_STREQ(name, expected) << n;
    }
}

TEST_F(CoverTest, TheTableTakesTheWalkableCoverWaypointsInNumberOrder)
{
    char name[24];
    CoverWaypointName(7, name);
    EXPECT_STREQ(name, "wp_cover07");
    CoverWaypointName(12, name);
    EXPECT_STREQ(name, "wp_cover12");
    GetAiSystem().AddThreat(At(2, 2), 30, 50.0f, 5.0f, 0, 1);
    EXPECT_EQ(AIThreatEvents.m_uDirty, 1u);
    EXPECT_EQ(AIThreatEvents.m_aEvents[0].m_uTeam, 30u);
    PlaceCoverWaypoints();
    ASSERT_EQ(AICoverPoints.m_iCount, 4);
    EXPECT_EQ(GetAiSystem().GetCoverPointCount(), 4);
    const char* expected[] = {"wp_cover01", "wp_cover03", "wp_cover07", "wp_cover12"};
    for (int32_t i = 0; i < 4; ++i)
    {
        CWaypointEntity* w = CActorAIDecision::GetCoverWaypoint(i);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->GetName().c_str(), expected[i]);
    }
    EXPECT_EQ(CActorAIDecision::GetCoverWaypoint(-1), nullptr);
    EXPECT_EQ(CActorAIDecision::GetCoverWaypoint(4), nullptr);
    // The process-wide threat table is emptied with it, its dirty byte too.
    EXPECT_EQ(GetAiSystem().GetThreatEvents(), AIThreatEvents.m_aEvents);
    EXPECT_EQ(AIThreatEvents.m_uDirty, 0u);
    for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
    {
        EXPECT_EQ(AIThreatEvents.m_aEvents[i].m_uTeam, 28u);
        EXPECT_EQ(AIThreatEvents.m_aEvents[i].m_fRadiusSq, 0.0f);
    }
}

TEST_F(CoverTest, AForcedPointIsHandedOutOnceItsReservationHasRunOut)
{
    PlaceCoverWaypoints();
    AICoverPoints.m_aPoints[2].m_fReservedUntil = 10.0f; // wp_cover07, until exactly now
    m_pBrain->mCoverGoto = 7;
    SVec3 out;
    ASSERT_TRUE(m_pBrain->FindCover(out, -1));
    EXPECT_EQ(m_pBrain->mCoverPoint, 2);
    EXPECT_EQ(m_pBrain->mCoverGoto, 0u);
    EXPECT_FLOAT_EQ(out.x, At(1, 6).x);
    EXPECT_FLOAT_EQ(AICoverPoints.m_aPoints[2].m_fReservedUntil, 14.0f);
    EXPECT_FLOAT_EQ(m_pBrain->mSpeedScale, 1.0f);
    // Another brain forced to the reserved point keeps asking for it.
    CActorAIDecision* other = Walker(At(2, 3));
    ASSERT_NE(other, nullptr);
    other->mCoverGoto = 7;
    other->FindCover(out, -1);
    EXPECT_EQ(other->mCoverGoto, 7u);
    EXPECT_NE(other->mCoverPoint, 2);
    // Number 12 names "wp_cover12".
    other->mCoverGoto = 12;
    AICoverPoints.m_aPoints[3].m_fReservedUntil = 0.0f;
    ASSERT_TRUE(other->FindCover(out, -1));
    EXPECT_EQ(other->mCoverPoint, 3);
}

TEST_F(CoverTest, AHeldPointStaysWhileNoHeroExposesIt)
{
    PlaceCoverWaypoints();
    CWaypointEntity* w = CActorAIDecision::GetCoverWaypoint(0);
    ASSERT_NE(w, nullptr);
    CActor* hero = PlayerHero(0, At(0, 0));
    ASSERT_NE(hero, nullptr);
    m_pActor->SetOrigin(At(6, 6));
    m_pBrain->mCoverPoint = 0;
    SVec3 out;
    ASSERT_TRUE(m_pBrain->FindCover(out, 0));
    EXPECT_EQ(m_pBrain->mCoverPoint, 0);
    EXPECT_FLOAT_EQ(AICoverPoints.m_aPoints[0].m_fReservedUntil, 13.0f);
    // A hero within the change distance exposes it: another point is chosen.
    hero->SetOrigin(At(5, 6));
    ASSERT_TRUE(m_pBrain->FindCover(out, 0));
    EXPECT_NE(m_pBrain->mCoverPoint, 0);
    // A brain that never takes cover finds none.
    m_pBrain->mAggressionFlags |= 1u << 6;
    EXPECT_FALSE(m_pBrain->FindCover(out, -1));
}

TEST_F(CoverTest, ArrivingAtCoverWithATargetStartsTheAttack)
{
    PlaceCoverWaypoints();
    CActor* hero = PlayerHero(0, At(0, 0));
    ASSERT_NE(hero, nullptr);
    m_pBrain->mCoverPoint = 1;
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->mAggressionFlags |= (1u << 1) | (1u << 2);
    m_pBrain->ArriveAtCover();
    EXPECT_EQ(m_pBrain->mState, 5u);
    EXPECT_GE(m_pBrain->mWaitUntil, 10.0f);
    EXPECT_LT(m_pBrain->mWaitUntil, 10.2f);
    EXPECT_EQ(m_pBrain->mAggressionFlags & ((1u << 1) | (1u << 2)), 0u);
    m_pBrain->mTarget = 0;
    m_pBrain->ArriveAtCover();
    EXPECT_EQ(m_pBrain->mState, 1u);
}

TEST_F(CoverTest, TwoLineTestsRunPerGameTimeAndARefusedBrainIsServedFirstNext)
{
    CActorAIDecision* a = m_pBrain;
    CActorAIDecision* b = Walker(At(4, 4));
    CActorAIDecision* c = Walker(At(5, 4));
    ASSERT_TRUE(b && c);
    AITraceBudget = SAITraceBudget{};
    const SVec3 from = At(1, 1), to = At(6, 6), box = {2, 2, 2};
    SVec3 hit;
    uint8_t blocked = 9;
    EXPECT_TRUE(a->TraceLine(from, to, box, hit, 1, blocked, true, 0));
    EXPECT_EQ(blocked, 0);
    EXPECT_TRUE(b->TraceLine(from, to, box, hit, 1, blocked, true, 0));
    blocked = 9;
    EXPECT_FALSE(c->TraceLine(from, to, box, hit, 1, blocked, true, 0));
    EXPECT_EQ(blocked, 9); // unchanged when refused
    // The brain traced last is answered from the cache.
    EXPECT_TRUE(b->TraceLine(from, to, box, hit, 0, blocked, true, 0));
    // Next game time: the first asker runs, then c, whose priority has grown, before b.
    for (CActorAIDecision* brain : {a, b, c})
        brain->mTimeNow = 10.5f;
    EXPECT_TRUE(a->TraceLine(from, to, box, hit, 1, blocked, true, 0));
    EXPECT_FALSE(b->TraceLine(from, to, box, hit, 1, blocked, true, 0));
    EXPECT_TRUE(c->TraceLine(from, to, box, hit, 1, blocked, true, 0));
    EXPECT_EQ(c->mTracePriority, 0);
    // A clear line lets a brain see an entity.
    for (CActorAIDecision* brain : {a, b, c})
        brain->mTimeNow = 11.0f;
    EXPECT_TRUE(a->CanSeeEntity(b->mActor->GetHandle()));
}

TEST_F(CoverTest, AFlightTakesTheStraightLineWhenItIsLongEnough)
{
    // From cell (3, 3) away from (2, 3): four walkable steps east, so no other direction is
    // tried (a turn of one radian would reach five steps).
    m_pActor->SetOrigin(At(3, 3));
    CActor* hero = PlayerHero(0, At(2, 3));
    ASSERT_NE(hero, nullptr);
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->mRunTime = 4.0f;
    SVec3 out;
    ASSERT_TRUE(m_pBrain->FleeFrom(At(2, 3), out, 8, true));
    EXPECT_NEAR(out.x, At(3, 3).x + 160.0f, 0.01f);
    EXPECT_NEAR(out.y, At(3, 3).y, 0.01f);
    EXPECT_EQ(m_pBrain->mState, 6u); // on its way there
    EXPECT_FLOAT_EQ(m_pBrain->mMoveGoal.x, out.x);
    EXPECT_FLOAT_EQ(m_pBrain->mFleeUntil, 14.0f);
    EXPECT_EQ(m_pBrain->mTarget, 0u);
    EXPECT_EQ(m_pBrain->mCommandTarget, hero->GetHandle());
}

TEST_F(CoverTest, AFlightThatCannotGetAwayChangesNothing)
{
    // Cell (10, 4) stands alone; and a threat at the actor's own place gives no direction.
    m_pActor->SetOrigin(At(10, 4));
    m_pBrain->mTarget = 0;
    const uint32_t state = m_pBrain->mState;
    SVec3 out = {1, 2, 3};
    EXPECT_FALSE(m_pBrain->FleeFrom(At(9, 4), out, 8, true));
    EXPECT_FALSE(m_pBrain->FleeFrom(At(10, 4), out, 8, true));
    EXPECT_EQ(m_pBrain->mState, state);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(m_pBrain->mFleeUntil, 0.0f);
}

// Object cover behind a crate (flag 25) between the brain and its target: a crate lower than
// 36 is used from straight behind and the brain crouches, one of 36 to 60 from behind
// standing, and one taller than 60 only from a side whose muzzle line reaches the target;
// a marked entity without height, nearer to the brain, is passed over.
TEST_F(CoverTest, ObjectCoverDependsOnTheObjectsHeight)
{
    CActor* hero = PlayerHero(0, At(7, 7));
    CActorAIDecision* b = Walker(At(1, 7));
    ASSERT_TRUE(hero && b);
    b->mTarget = hero->GetHandle();
    const SVec3 o = At(3, 7);
    CPhysicalEntity* crate = Crate("crate_1", o);
    ASSERT_NE(crate, nullptr);
    const struct
    {
        float m_fHeight;
        bool m_bCrouch;
    } behind[] = {{30.0f, true}, {35.9f, true}, {36.0f, false}, {60.0f, false}};
    // A flag-25 entity without height (as a waypoint is) nearer to the brain hides nothing.
    CPhysicalEntity* marker = Crate("marker_1", At(2, 7));
    ASSERT_NE(marker, nullptr);
    marker->SetBounds({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    GetWorld()->Regrid(marker->GetHandle());
    for (const auto& c : behind)
    {
        SCOPED_TRACE(c.m_fHeight);
        crate->SetBounds({-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, c.m_fHeight});
        GetWorld()->Regrid(crate->GetHandle());
        b->mCoverState = 0;
        SVec3 out = {};
        ASSERT_TRUE(b->FindCover(out, -1));
        EXPECT_EQ(b->mCoverState, crate->GetHandle());
        EXPECT_LT(out.x, o.x) << "behind the crate, away from the target";
        EXPECT_NEAR(out.y, o.y, 1.0f);
        EXPECT_EQ((b->mFlagsH >> 4) & 1u, c.m_bCrouch ? 1u : 0u);
    }
    // Taller than 60: only a side point whose muzzle line reaches the target. The +y side
    // lies off the grid, the -y side sees the target, from straight behind the crate
    // itself stops the line and the +x side is nearer the target than the crate.
    crate->SetBounds({-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, 80.0f});
    SEntityFlags stops = crate->GetFlags();
    stops.Set(kFlagStopProjectile);
    crate->SetFlagWords(stops);
    GetWorld()->Regrid(crate->GetHandle());
    b->mCoverState = 0;
    b->mCoverSide = 0;
    SVec3 out = {};
    AITraceBudget = SAITraceBudget{};
    ASSERT_TRUE(b->FindCover(out, -1));
    EXPECT_LT(out.y, o.y);
    EXPECT_NEAR(out.x, o.x, 1.0f);
    EXPECT_EQ((b->mFlagsH >> 4) & 1u, 0u);
    // A wall between the target and the -y side's muzzle leaves no side: no object cover.
    CPhysicalEntity* wall = AsPhysicalEntity(SpawnEntity("crate", "wall_1", At(6, 7), {0, 0, 0}, -1));
    ASSERT_NE(wall, nullptr);
    wall->SetBounds({-4.0f, -60.0f, 0.0f}, {4.0f, -4.0f, 100.0f});
    wall->SetFlagWords(stops);
    GetWorld()->Regrid(wall->GetHandle());
    b->mCoverState = 0;
    b->mCoverSide = 0;
    b->mTimeNow += 1.0f;
    EXPECT_FALSE(b->FindCover(out, -1));
    EXPECT_NE(b->mCoverSide, 0) << "the next search starts from another side";
}

// The point behind the crate lies on a ledge 50 above it, so the crate is used from a side:
// each side point's own height decides, and the level one beside the crate is taken.
TEST_F(CoverTest, ASidePointBesideACrateIsTakenWhenTheGroundBehindItIsRaised)
{
    LoadGrid("ledge");
    CActor* hero = PlayerHero(0, At(7, 6));
    CActorAIDecision* b = Walker(At(0, 6));
    ASSERT_TRUE(hero && b);
    b->mTarget = hero->GetHandle();
    const SVec3 o = At(3, 6);
    CPhysicalEntity* crate = Crate("crate_1", o);
    ASSERT_NE(crate, nullptr);
    crate->SetBounds({-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, 40.0f});
    GetWorld()->Regrid(crate->GetHandle());
    b->mCoverSide = 0;
    SVec3 out = {};
    ASSERT_TRUE(b->FindCover(out, -1));
    EXPECT_EQ(b->mCoverState, crate->GetHandle());
    EXPECT_NEAR(out.x, o.x, 1.0f) << "beside the crate, not on the ledge behind it";
    EXPECT_NEAR(out.z, o.z, 1.0f);
    EXPECT_EQ((b->mFlagsH >> 4) & 1u, 0u);
}
