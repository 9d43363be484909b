// Hero following: the facing quadrants, the formation places, the follow points, the switch
// that drops targets and move requests, the halt in place and the lead-hero choice.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"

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

TEST_F(FollowingTest, FollowingAHeroDropsTargetsAndEndingItGivesThemBack)
{
    CActor* lead = Hero(0, At(1, 1), true);
    CActor* mate = Hero(1, At(2, 1), false);
    ASSERT_TRUE(lead && mate);
    CActorAIDecision* b = BrainOf(mate);
    ASSERT_NE(b, nullptr);
    b->mAllowFlags = 0xff;
    b->mModeFlags = 1;
    b->SetFollowingHero(true, lead);
    EXPECT_EQ(b->mAllowFlags, 0x41);
    EXPECT_EQ(b->mModeFlags & 3u, 2u);
    EXPECT_EQ(b->mFlagsH & 5u, 5u);
    EXPECT_EQ(b->mTarget, lead->GetHandle());
    EXPECT_EQ(b->mState, 1u);
    // The own actor is no hero to follow.
    b->SetFollowingHero(true, mate);
    EXPECT_NE(b->mTarget, mate->GetHandle());
    // Ending it also drops the actor's move request; so does a halt in place.
    mate->MoveTo(At(5, 5), handle_str<3>(), 400.0f);
    ASSERT_TRUE(mate->HasMoveRequest());
    b->SetFollowingHero(false, nullptr);
    EXPECT_FALSE(mate->HasMoveRequest());
    EXPECT_EQ(b->mAllowFlags, 0xff);
    EXPECT_EQ(b->mModeFlags & 3u, 1u);
    EXPECT_EQ(b->mFlagsH & 5u, 0u);
    EXPECT_EQ(b->mTarget, 0u);
    mate->MoveTo(At(5, 5), handle_str<3>(), 400.0f);
    b->HaltInPlace();
    EXPECT_FALSE(mate->HasMoveRequest());
    EXPECT_EQ(b->mState, 1u);
}

TEST_F(FollowingTest, TheLeadHeroIsTheOneWithTheLowestAIClass)
{
    CGame& game = GetGameObject();
    game.ClearHeroes();
    EXPECT_EQ(GetAiSystem().ChooseLeadHero(), nullptr);
    EXPECT_EQ(AILeadHero, 0u);
    const int32_t controller = GetMultiplayer().GetPrimaryController();
    CActor* heroes[3] = {Hero(controller, At(1, 1), true), Hero(controller, At(2, 1), false),
                         Hero(controller, At(3, 1), false)};
    const uint32_t classes[3] = {6, 2, 4};
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(heroes[i], nullptr);
        BrainOf(heroes[i])->mAIClass = classes[i];
        ASSERT_TRUE(game.AddHero(heroes[i]->GetHandle()));
    }
    EXPECT_EQ(GetAiSystem().ChooseLeadHero(), heroes[1]);
    EXPECT_EQ(AILeadHero, heroes[1]->GetHandle());
    EXPECT_EQ(AILeadPartner, heroes[2]->GetHandle());
    EXPECT_STREQ(GetAiSystem().GetLeadHeroName(), heroes[1]->GetName().c_str());
    game.ClearHeroes();
}
