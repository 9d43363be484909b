// Hero following: the facing quadrants, the formation places and the follow points.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"

namespace
{
class FollowingTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        m_game.m_fTime = 10.0f;
        for (uint32_t& entry : AIFormation)
            entry = 0;
    }
    CActor* Hero(int32_t slot, SVec3 at, bool player)
    {
        CActor* hero = Spawn("hero", "", at);
        if (!hero) return nullptr;
        hero->SetPlayerIndex(slot);
        hero->SetAiControlled(!player);
        return hero;
    }
};
} // namespace

TEST_F(FollowingTest, FacingQuadrantsSplitAtFortyFiveDegrees)
{
    struct
    {
        float yaw;
        int32_t quadrant;
    } cases[] = {{0.0f, 0}, {44.0f, 0}, {45.0f, 1}, {134.9f, 1}, {135.0f, 3}, {225.0f, 2},
                 {314.9f, 2}, {315.0f, 0}, {360.0f, 0}, {-90.0f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(FormationQuadrant(c.yaw), c.quadrant) << c.yaw;
}

TEST_F(FollowingTest, FollowersTakeFreePlacesAndAFourthGetsNone)
{
    CActor* lead = Hero(0, At(3, 3), true);
    CActor* f[4] = {Hero(1, At(3, 4), false), Hero(2, At(4, 3), false), Hero(3, At(4, 4), false),
                    Hero(3, At(2, 3), false)};
    ASSERT_TRUE(lead);
    for (int32_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(f[i]);
        EXPECT_EQ(BrainOf(f[i])->TakeFormationPlace(lead, f[i]), i < 3 ? i + 1 : 0) << i;
    }
    // A place once taken is kept.
    EXPECT_EQ(BrainOf(f[1])->TakeFormationPlace(lead, f[1]), 2);
    // An actor without a player slot has no place.
    CActor* stranger = Hero(-1, At(2, 2), false);
    EXPECT_EQ(BrainOf(stranger)->TakeFormationPlace(lead, stranger), 0);
    // A new lead hero empties the followers.
    EXPECT_EQ(BrainOf(f[3])->TakeFormationPlace(f[0], f[3]), 1);
    EXPECT_EQ(AIFormation[0], f[0]->GetHandle());
}

TEST_F(FollowingTest, FollowPointsSitBehindTheLeadHeroInItsFacing)
{
    CActor* lead = Hero(0, At(3, 3), true);
    CActor* follower = Hero(1, At(3, 4), false);
    ASSERT_TRUE(lead && follower);
    CActorAIDecision* b = BrainOf(follower);
    const float c = GetPathGrid().GetCellSize();
    const SVec3 p = lead->GetOrigin();
    SVec3 out;
    // Standing, facing quadrant A: place 3 lies two cells back along x.
    ASSERT_EQ(b->TakeFormationPlace(lead, follower), 1);
    ASSERT_TRUE(b->GetFollowPoint(lead, 3, out));
    EXPECT_NEAR(out.x, p.x - 2.0f * c, 0.5f);
    EXPECT_NEAR(out.y, p.y, 0.5f);
    // Moving: place 1 is the lead hero's own position.
    lead->SetVelocity({10.0f, 0.0f, 0.0f});
    ASSERT_TRUE(b->GetFollowPoint(lead, 1, out));
    EXPECT_NEAR(out.x, p.x, 0.5f);
    EXPECT_NEAR(out.y, p.y, 0.5f);
    // Place 3 of a moving lead hero facing quadrant B lies one cell back along y.
    lead->SetAngles({0.0f, 0.0f, 1.5708f});
    ASSERT_TRUE(b->GetFollowPoint(lead, 3, out));
    EXPECT_NEAR(out.x, p.x, 0.5f);
    EXPECT_NEAR(out.y, p.y - c, 0.5f);
    lead->SetAngles({0.0f, 0.0f, 0.0f});
    // A lead hero missing from the formation counts from place 0 for a follower with a slot.
    for (uint32_t& entry : AIFormation)
        entry = 0;
    lead->SetOrigin(p);
    ASSERT_TRUE(b->GetFollowPoint(lead, 3, out));
    EXPECT_NEAR(out.x, p.x - c, 0.5f);
}
