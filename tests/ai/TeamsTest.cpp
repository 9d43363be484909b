// AI teams: joining by distance and side, dissolving and freeing, help requests, the hero
// help posts, the pack's melee turns, the team threat and follow point, the orbit spread,
// the team call, the team command and the path conflict test.
#include <cmath>

#include <gtest/gtest.h>

#include "ai/AITeam.h"
#include "ai/AiTestSupport.h"
#include "ai/FakeActorQueries.h"
#include "ai/handlers/AttackHandlers.h"
#include "entities/World.h"
#include "ui/hud/Hud.h"

namespace
{
// Each test starts at game time 10 with an empty slot table installed. The helpers spawn actors
// with 100 of 100 health and hand back their brains. Spawning may already put a brain into a team,
// so a test spawns its actors first, then calls DropAllTeams and builds the teams it wants with
// Join.
class TeamsTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        SetActorPlayerSlots(&m_slots);
        // Expected times in the tests count from this 10: an attack order of five seconds ends at
        // 15, and a team joined now is past its five lone seconds at 15.01.
        m_game.m_fTime = 10.0f;
    }
    void TearDown() override
    {
        // The table is a member of this fixture and was installed by address, so the pointer is
        // taken back before the fixture goes away.
        SetActorPlayerSlots(nullptr);
        AiFixture::TearDown();
    }
    // Returns null when the spawn fails or the actor has no brain, so callers assert on the
    // result. The brain's clock is set by hand because the tests call team functions without
    // running a think first.
    CActorAIDecision* Walker(SVec3 at)
    {
        CActor* actor = Spawn("walker", "", at);
        if (!actor) return nullptr;
        actor->SetMaxHealth(100.0f);
        actor->SetHealth(100.0f);
        CActorAIDecision* b = BrainOf(actor);
        if (b) b->mTimeNow = m_game.m_fTime;
        return b;
    }
    // The slot and the player flag are independent: slot 1 with player false is a computer-run
    // companion that still holds a player slot. A slot of -1 leaves the actor without a player
    // index and out of the slot table; any other value must be a valid index into that table.
    CActorAIDecision* Hero(int32_t slot, SVec3 at, bool player)
    {
        CActor* hero = Spawn("hero", "", at);
        if (!hero) return nullptr;
        hero->SetMaxHealth(100.0f);
        hero->SetHealth(100.0f);
        if (slot >= 0)
        {
            hero->SetPlayerIndex(slot);
            m_slots.m_auHero[slot] = hero->GetHandle();
        }
        hero->SetAiControlled(!player);
        CActorAIDecision* b = BrainOf(hero);
        if (b) b->mTimeNow = m_game.m_fTime;
        return b;
    }
    // Teams store these brain handles as their members, not pointers to brains, so the tests
    // compare members against this value.
    AIBrainHandle H(CActorAIDecision* b) { return b->mActor->GetBrain(); }
    // Puts the brain into a fresh team of its own, whatever it joined at spawn.
    AITeamHandle Join(CActorAIDecision* b)
    {
        // JoinTeam returns the handle of the team the brain ended up in, which may be one that
        // another brain already joined; comparing two results tells whether they share it. The
        // handle is stored in the brain here, replacing any left over from an earlier team.
        b->mTeam = GetAiSystem().JoinTeam(H(b), 0);
        return b->mTeam;
    }
    void DropAllTeams()
    {
        // This helper does not itself reset the mTeam of any brain. A brain that is not joined
        // again afterwards may go on holding the handle of a freed team.
        GetAiSystem().GetTeamPool().FreeAll();
    }

    CAi& Ai() { return GetAiSystem(); }
    CTestPlayerSlots m_slots;
};
} // namespace

TEST_F(TeamsTest, EnemiesShareATeamOnlyWithinTheJoiningDistance)
{
    const SVec3 o = At(1, 1);
    // One distance on each side of the limit of 550: at 549 both joins must give the same handle,
    // at 551 two different ones.
    for (const float apart : {549.0f, 551.0f})
    {
        DropAllTeams();
        CActorAIDecision* a = Walker(o);
        CActorAIDecision* b = Walker({o.x + apart, o.y, o.z});
        ASSERT_TRUE(a && b);
        // The second drop removes whatever the two walkers joined while spawning, so the two joins
        // below start from an empty pool and their order is known.
        DropAllTeams();
        const AITeamHandle ta = Join(a);
        const AITeamHandle tb = Join(b);
        ASSERT_NE(ta, 0u);
        ASSERT_NE(tb, 0u);
        EXPECT_EQ(ta == tb, apart < 550.0f) << apart;
        // Without this the first pair would still be standing at the same spot when the second
        // distance is tried.
        GetWorld()->Clear();
    }
}

TEST_F(TeamsTest, HeroesJoinAtAnyDistanceButNeverWithEnemies)
{
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    // 5000 is far beyond the 550 that separates enemies, while the enemy below stands in the cell
    // next to the lead. A shared team for the first and none for the second therefore cannot come
    // from distance.
    CActorAIDecision* far = Hero(1, {5000.0f, 0.0f, 0.0f}, false);
    CActorAIDecision* enemy = Walker(At(1, 2));
    ASSERT_TRUE(lead && far && enemy);
    DropAllTeams();
    const AITeamHandle heroes = Join(lead);
    EXPECT_EQ(Join(far), heroes);
    EXPECT_NE(Join(enemy), heroes);
    // Lead and companion only; the enemy's join must not have added it here as well.
    EXPECT_EQ(Ai().GetTeam(heroes)->mMemberCount, 2);
}

TEST_F(TeamsTest, LoneMembersDissolveAfterFiveSecondsAndALoneHeroKeepsItsStaleHandle)
{
    CActorAIDecision* enemy = Walker(At(1, 1));
    ASSERT_TRUE(enemy);
    DropAllTeams();
    const AITeamHandle team = Join(enemy);
    // At the time of joining a lone member is still within its five seconds, so this update must
    // leave the team alone.
    Ai().UpdateTeams();
    EXPECT_NE(Ai().GetTeam(team), nullptr);
    m_game.m_fTime = 15.01f;
    Ai().UpdateTeams();
    EXPECT_EQ(Ai().GetTeam(team), nullptr);
    // For an enemy the dissolving also clears the handle in the brain, unlike for the hero below.
    EXPECT_EQ(enemy->mTeam, 0u);

    CActorAIDecision* hero = Hero(0, At(2, 2), true);
    ASSERT_TRUE(hero);
    DropAllTeams();
    const AITeamHandle heroes = Join(hero);
    // The hero joined at 15.01, so 5.99 seconds have passed, again more than five.
    m_game.m_fTime = 21.0f;
    Ai().UpdateTeams();
    EXPECT_EQ(Ai().GetTeam(heroes), nullptr);
    // The handle stays nonzero although the team is gone. Code that holds a team handle must
    // therefore resolve it through GetTeam and check for null; a nonzero handle alone proves
    // nothing.
    EXPECT_EQ(hero->mTeam, heroes);
    // The next think finds no team behind the handle and joins again.
    hero->UpdateBrain(nullptr);
    EXPECT_NE(hero->mTeam, heroes);
    EXPECT_NE(Ai().GetTeam(hero->mTeam), nullptr);
}

TEST_F(TeamsTest, TheLastMemberLeavingFreesTheTeamAndStaleFreesChangeNothing)
{
    CActorAIDecision* a = Walker(At(1, 1));
    CActorAIDecision* b = Walker(At(1, 2));
    ASSERT_TRUE(a && b);
    DropAllTeams();
    const AITeamHandle team = Join(a);
    ASSERT_EQ(Join(b), team);
    Ai().LeaveTeam(team, H(a));
    ASSERT_NE(Ai().GetTeam(team), nullptr);
    // The remaining member moves up into entry 0 when the first one leaves, so the list has no gap
    // at its front.
    EXPECT_EQ(Ai().GetTeam(team)->mMembers[0], H(b));
    Ai().LeaveTeam(team, H(b));
    EXPECT_EQ(Ai().GetTeam(team), nullptr);
    // A new team in the same slot survives a repeated free of the old handle.
    AITeamHandle next = 0;
    // The low two bits of a handle name the slot. Each new walker stands 2000 from the last, too
    // far to share a team, so each join takes another slot; within four joins the freed slot must
    // come round again.
    for (int32_t i = 0; i < 4 && (next == 0 || (next & 3u) != (team & 3u)); ++i)
    {
        CActorAIDecision* far = Walker({2000.0f * float(i + 1), 0.0f, 0.0f});
        ASSERT_TRUE(far);
        next = Join(far);
        ASSERT_NE(next, 0u);
    }
    ASSERT_EQ(next & 3u, team & 3u);
    // Same slot but a different handle: the bits above the slot number tell the new use from the
    // old one. This is what lets the stale free below be recognised and ignored.
    ASSERT_NE(next, team);
    ASSERT_NE(Ai().GetTeam(next), nullptr);
    Ai().FreeTeam(team);
    EXPECT_NE(Ai().GetTeam(next), nullptr);
}

TEST_F(TeamsTest, HelpRequestsRunFromStartToEndAndFillTwentyEntries)
{
    CActorAIDecision* a = Walker(At(1, 1));
    ASSERT_TRUE(a);
    const uint32_t self = a->mActor->GetHandle();
    // A team outside the pool is enough here, as the request list needs nothing but the team
    // itself and a live requester.
    CAITeam team;
    int32_t index = -1;
    team.AddHelpRequest(1, self, 10, 0, 0.0f, 10.0f);
    // With a duration of 0 the request starts and ends at 10, so even a lookup at that very moment
    // finds nothing.
    EXPECT_EQ(team.FindHelpRequest(1, 10.0f, index), nullptr);
    team.AddHelpRequest(16, self, -1, 0, 5.0f, 10.0f);
    // A priority of -1 yields no usable request, although its five seconds would still be running.
    EXPECT_EQ(team.FindHelpRequest(16, 10.0f, index), nullptr);
    team.AddHelpRequest(16 | 64, self, 20, 0, 1.0f, 10.0f);
    // A lookup matches when it shares a bit with the entry: 64 is part of 16 | 64. The request
    // runs from 10 to 11, so 10.5 lies inside it.
    ASSERT_NE(team.FindHelpRequest(64, 10.5f, index), nullptr);
    EXPECT_EQ(index, 1);
    // The end is exclusive: at exactly 11 the request is over.
    EXPECT_EQ(team.FindHelpRequest(64, 11.0f, index), nullptr);
    EXPECT_EQ(team.FindHelpRequest(1, 10.5f, index), nullptr);
    // An attack order keeps the entry open; afterwards it closes.
    team.mOrderUntil = 12.0f;
    // The order runs until 12, so closing at 10.5 is refused. At 12 the order has ended and the
    // close takes effect, which a lookup back at 10.5 confirms, since the entry would otherwise
    // still be running then.
    team.CloseHelpRequest(1, 10.5f);
    EXPECT_NE(team.FindHelpRequest(64, 10.5f, index), nullptr);
    team.CloseHelpRequest(1, 12.0f);
    EXPECT_EQ(team.FindHelpRequest(64, 10.5f, index), nullptr);
    for (int32_t i = 0; i < 25; ++i)
        team.AddHelpRequest(2, self, i, 0, 5.0f, 10.0f);
    // Entry 0 still holds the live requester's empty request; the rest fill from 1 on.
    EXPECT_EQ(team.mHelpRequests[1].m_iPriority, 0);
    // Entries 1 to 19 take the priorities 0 to 18. The remaining six requests find no free entry
    // and must not overwrite the ones checked here, even though their priorities are higher.
    EXPECT_EQ(team.mHelpRequests[19].m_iPriority, 18);
}

TEST_F(TeamsTest, AWoundedHeroPostsHealthAndRescueEverySecondOrQuarterSecond)
{
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    CActorAIDecision* buddy = Hero(1, At(1, 2), false);
    ASSERT_TRUE(lead && buddy);
    DropAllTeams();
    const AITeamHandle team = Join(lead);
    ASSERT_EQ(Join(buddy), team);
    lead->mActor->SetHealth(10.0f);
    struct
    {
        bool fast;
        float interval;
    } cases[] = {{false, 1.0f}, {true, 0.25f}};
    for (const auto& c : cases)
    {
        Ai().GetTeam(team)->mHelpRequests[0] = {};
        // Needed for the second case: the first leaves the next help time at 31, which would block
        // a post at 30.
        lead->mNextHelpTime = 0.0f;
        lead->mTimeNow = 30.0f;
        lead->PostTeamHelp(c.fast);
        const SAITeamHelpRequest& entry = Ai().GetTeam(team)->mHelpRequests[0];
        // 129 is 128 | 1, so both kinds travel in a single entry instead of taking two.
        EXPECT_EQ(entry.m_uKindMask, 129u);
        EXPECT_EQ(entry.m_iPriority, 100);
        EXPECT_EQ(entry.m_uRequester, lead->mActor->GetHandle());
        EXPECT_FLOAT_EQ(lead->mNextHelpTime, 30.0f + c.interval);
        // Nothing more until the interval has passed.
        Ai().GetTeam(team)->mHelpRequests[0] = {};
        // Half the interval, 30.5 or 30.125, is too early for another post. The entry was emptied
        // just before, so a requester of 0 shows that nothing was written.
        lead->mTimeNow = 30.0f + c.interval * 0.5f;
        lead->PostTeamHelp(c.fast);
        EXPECT_EQ(Ai().GetTeam(team)->mHelpRequests[0].m_uRequester, 0u);
    }
}

TEST_F(TeamsTest, APackTakesTurnsAtTheHeroAndReleasesTheOldestWaiter)
{
    CActorAIDecision* hero = Hero(0, At(3, 3), true);
    CActorAIDecision* pack[3] = {Walker(At(1, 1)), Walker(At(1, 2)), Walker(At(2, 1))};
    ASSERT_TRUE(hero && pack[0] && pack[1] && pack[2]);
    DropAllTeams();
    const AITeamHandle team = Join(pack[0]);
    for (CActorAIDecision* b : pack)
    {
        ASSERT_EQ(Join(b), team);
        ASSERT_NE(b->GetAttackHandler(), nullptr);
        // The turns are for melee attackers, so the pack is first checked to have handlers that
        // are not ranged.
        ASSERT_EQ(b->GetAttackHandler()->IsRanged(), 0);
        b->mTarget = hero->mActor->GetHandle();
    }
    Ai().EnemyTactics(*Ai().GetTeam(team));
    int32_t active = 0;
    for (CActorAIDecision* b : pack)
        active += !b->GetAttackHandler()->IsWaiting();
    // An upper bound: the pass may let one of the three attack or hold all of them back.
    EXPECT_LE(active, 1);
    // The same game time runs no second pass.
    for (CActorAIDecision* b : pack)
        b->GetAttackHandler()->SetWaiting(false);
    // The waiting flags were cleared by hand and the time is still 10. If this call ran a full
    // pass, it would make members wait again.
    Ai().EnemyTactics(*Ai().GetTeam(team));
    EXPECT_FALSE(pack[2]->GetAttackHandler()->IsWaiting());

    // Everyone waits: the one that waited longest goes next.
    for (int32_t i = 0; i < 3; ++i)
    {
        pack[i]->GetAttackHandler()->SetWaiting(true);
        // The waits start at 5, 4 and 3, so the last of the pack has waited longest.
        pack[i]->mWaitStartTime = 5.0f - float(i);
    }
    // The time has to move on, or the next call would be skipped as a repeat within the same game
    // time.
    m_game.m_fTime = 11.0f;
    Ai().EnemyTactics(*Ai().GetTeam(team));
    EXPECT_TRUE(pack[0]->GetAttackHandler()->IsWaiting());
    EXPECT_TRUE(pack[1]->GetAttackHandler()->IsWaiting());
    EXPECT_FALSE(pack[2]->GetAttackHandler()->IsWaiting());
}

TEST_F(TeamsTest, AnAttackOrderHoldsTheThreatAtOneHundredSoNoFollowPoint)
{
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    CActorAIDecision* enemy = Walker(At(2, 2));
    ASSERT_TRUE(lead && enemy);
    DropAllTeams();
    CAITeam* team = Ai().GetTeam(Join(lead));
    SVec3 point;
    EXPECT_FLOAT_EQ(Ai().TeamThreatLevel(*team), 0.0f);
    EXPECT_TRUE(Ai().FollowPoint(*team, point));
    // The enemy attacks the lead: its danger rating counts, halved health halves it.
    lead->mAttackers[0] = {enemy->mActor->GetHandle(), 100.0f};
    enemy->mDangerRating = 8.0f;
    // One attacker with a rating of 8 and full health contributes exactly its rating.
    EXPECT_FLOAT_EQ(Ai().TeamThreatLevel(*team), 8.0f);
    enemy->mActor->SetHealth(25.0f);
    GetCharacters().GetRecordByName("walker_char", -1)->m_fDangerRating = 10.0f;
    EXPECT_FLOAT_EQ(Ai().TeamThreatLevel(*team), 4.0f);
    team->mOrderUntil = m_game.m_fTime + 5.0f;
    // While the order runs, the level is a fixed 100 whatever the attackers add up to, and
    // FollowPoint refuses to give a point.
    EXPECT_FLOAT_EQ(Ai().TeamThreatLevel(*team), 100.0f);
    EXPECT_FALSE(Ai().FollowPoint(*team, point));
    // The time is now exactly the order's end, which already counts as over. The enemy still
    // attacks the lead, but its share alone does not suppress the follow point.
    m_game.m_fTime += 5.0f;
    EXPECT_TRUE(Ai().FollowPoint(*team, point));
}

TEST_F(TeamsTest, TheFollowPointSwingsOutAtMostItsFullReachAfterALongGap)
{
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    ASSERT_TRUE(lead);
    DropAllTeams();
    CAITeam* team = Ai().GetTeam(Join(lead));
    ASSERT_TRUE(team);
    team->mSwingProgress = 0.0f;
    // A negative time marks a formation that has not stepped yet, so the first call has no elapsed
    // time to work with and must leave the progress at 0.
    team->mFormationTime = -1.0f;
    Ai().FollowFormation(*team, lead->mActor);
    EXPECT_FLOAT_EQ(team->mSwingProgress, 0.0f) << "the first step starts the clock";
    // A minute without a formation step (a zone load): one step swings out to the full
    // reach, 300 ahead, and no further.
    m_game.m_fTime += 60.0f;
    Ai().FollowFormation(*team, lead->mActor);
    EXPECT_FLOAT_EQ(team->mSwingProgress, 1.0f);
    const SVec3& p = lead->mActor->GetOrigin();
    const SVec3& f = team->mFollowPoint[0];
    // Checked as an upper bound in the ground plane only: the point may lie at most 488.5 from the
    // lead.
    EXPECT_LE(std::hypot(f.x - p.x, f.y - p.y), 300.0f + 187.5f + 1.0f);
}

TEST_F(TeamsTest, OrbitDirectionsSpreadAttackersAndKeepThemAtEqualYaw)
{
    struct
    {
        float reference, other, step;
        int32_t keep, expected;
    } cases[] = {
        {90.0f, 90.0f, 180.0f, -1, -1}, {90.0f, 90.0f, 180.0f, 1, 1}, {200.0f, 10.0f, 180.0f, 0, 1},
        {100.0f, 10.0f, 180.0f, 0, -1}, {10.0f, 100.0f, 180.0f, 0, 1}, {10.0f, 200.0f, 180.0f, 0, -1},
        {10.0f, 100.0f, 120.0f, 0, 1},  {100.0f, 10.0f, 120.0f, 0, -1},
    };
    // The answer is the sign of the shorter turn from the reference to the other. From 200 to 10
    // is -190, which wraps to 170 and gives 1; from 10 to 200 is 190, which wraps to -170 and
    // gives -1. At equal yaw there is no sign to take, so the direction passed as keep comes back.
    for (const auto& c : cases)
        EXPECT_EQ(OrbitDirection(c.reference, c.other, c.step, c.keep), c.expected)
            << c.reference << " " << c.other << " " << c.step;

    // Two attackers on one side of the target: the nearer to its facing is the reference.
    CActorAIDecision* hero = Hero(0, At(3, 3), true);
    CActorAIDecision* a = Walker(At(1, 3));
    // Both stand on the same spot and so see the target at equal yaw, which is the case where the
    // current direction is kept.
    CActorAIDecision* b = Walker(At(1, 3));
    ASSERT_TRUE(hero && a && b);
    DropAllTeams();
    const AITeamHandle team = Join(a);
    ASSERT_EQ(Join(b), team);
    a->mActor->SetTarget(hero->mActor->GetHandle());
    b->mActor->SetTarget(hero->mActor->GetHandle());
    // Opposite starting values make the outcome readable: the reference loses its direction and
    // drops to 0, while the other keeps its -1.
    a->mOrbitDir = 1;
    b->mOrbitDir = -1;
    Ai().OrbitSpread(*Ai().GetTeam(team), hero->mActor->GetHandle());
    EXPECT_EQ(a->mOrbitDir, 0);
    EXPECT_EQ(b->mOrbitDir, -1);
    EXPECT_EQ(b->bOrbitSet, 1);
}

TEST_F(TeamsTest, ATeamCallThatOnlyChecksSetsTheOrderTimeAndGivesNoOrders)
{
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    CActorAIDecision* buddy = Hero(1, At(1, 2), false);
    CActorAIDecision* enemy = Walker(At(3, 3));
    ASSERT_TRUE(lead && buddy && enemy);
    DropAllTeams();
    const AITeamHandle team = Join(lead);
    ASSERT_EQ(Join(buddy), team);
    enemy->mOnScreen = 1;
    enemy->mDangerRating = 5.0f;
    lead->mTarget = enemy->mActor->GetHandle();
    lead->mActor->SetTarget(enemy->mActor->GetHandle());
    // The order shows in the hero frames: the record of the caller's player takes it.
    SHudHeroRecord* frame = nullptr;
    for (SHudHeroRecord& hero : GetHud().GetFrames().heroes)
        hero.commandTime = -1.0f;
    // A commandTime other than -1 means that the record has taken an order since the reset above.
    // Null means that no record has.
    auto Ordered = [&]() -> SHudHeroRecord*
    {
        for (SHudHeroRecord& hero : GetHud().GetFrames().heroes)
            if (hero.commandTime != -1.0f) return &hero;
        return nullptr;
    };
    // The mode query answers what the call would do and does none of it.
    EXPECT_EQ(Ai().GetTeamCallMode(lead->mActor), kTeamCallAttack);
    EXPECT_FLOAT_EQ(Ai().GetTeam(team)->mOrderUntil, 0.0f);
    EXPECT_EQ(Ai().GetAlertFlags() & 4u, 0u);
    // With the second argument true the call returns the same mode as the query, but unlike the
    // query it leaves traces: the order time becomes 10 + 5 = 15 and alert flag 4 is set. It posts
    // no request and gives the companion no target.
    EXPECT_EQ(Ai().ThinkForActor(lead->mActor, true), kTeamCallAttack);
    EXPECT_EQ(Ordered(), nullptr) << "a check shows no prompt";
    CAITeam* t = Ai().GetTeam(team);
    EXPECT_FLOAT_EQ(t->mOrderUntil, 15.0f);
    int32_t index = -1;
    EXPECT_EQ(t->FindHelpRequest(119, 10.0f, index), nullptr);
    EXPECT_EQ(buddy->mTarget, 0u);
    EXPECT_EQ(Ai().GetAlertFlags() & 4u, 4u);
    // The call proper posts the attack order and sends the companion at the target.
    EXPECT_EQ(Ai().ThinkForActor(lead->mActor, false), kTeamCallAttack);
    const SAITeamHelpRequest* order = t->FindHelpRequest(119, 10.0f, index);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->m_iPriority, 1000);
    EXPECT_EQ(buddy->mTarget, enemy->mActor->GetHandle());
    SVec3 dash;
    ASSERT_TRUE(buddy->mActor->GetDashRequest(dash)) << "the companion dashes at the target";
    EXPECT_FLOAT_EQ(dash.x, enemy->mActor->GetOrigin().x);
    EXPECT_FLOAT_EQ(dash.y, enemy->mActor->GetOrigin().y);
    // The record is kept, as the regroup call further down must write its prompt into this same
    // one.
    frame = Ordered();
    ASSERT_NE(frame, nullptr) << "the attack prompt over the caller";
    EXPECT_EQ(frame->command, 2);
    // Starting from 9 shows that the call really writes the kind, and did not just return true.
    uint8_t kind = 9;
    EXPECT_TRUE(Ai().GetTeamOrderFlag(lead->mActor, kind));
    EXPECT_EQ(kind, 0u);
    // Without a target the call regroups the team at the caller, with prompt 1.
    lead->mTarget = 0;
    lead->mActor->SetTarget(0);
    EXPECT_EQ(Ai().GetTeamCallMode(lead->mActor), kTeamCallRegroup);
    EXPECT_EQ(Ai().ThinkForActor(lead->mActor, false), kTeamCallRegroup);
    EXPECT_GT(t->mRegroupUntil, 10.0f);
    EXPECT_EQ(frame->command, 1);
    // An actor outside every team has no call.
    EXPECT_EQ(Ai().ThinkForActor(enemy->mActor, true), kTeamCallNone);
    EXPECT_EQ(Ai().GetTeamCallMode(enemy->mActor), kTeamCallNone);
}

// A companion with more than a quarter of its energy answers the call with a power on the
// target: the press waits in a press thought for its next think. With a quarter or less it
// only takes the target.
TEST_F(TeamsTest, ACompanionWithEnergyAnswersTheTeamCallWithAPower)
{
    CFakeBrainQueries queries;
    queries.m_abPowerMoves[0] = true;
    SetActorBrainQueries(&queries);
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    CActorAIDecision* buddy = Hero(1, At(1, 2), false);
    CActorAIDecision* enemy = Walker(At(3, 3));
    ASSERT_TRUE(lead && buddy && enemy);
    DropAllTeams();
    const AITeamHandle team = Join(lead);
    ASSERT_EQ(Join(buddy), team);
    enemy->mOnScreen = 1;
    enemy->mDangerRating = 5.0f;
    lead->mTarget = enemy->mActor->GetHandle();
    lead->mActor->SetTarget(enemy->mActor->GetHandle());
    // Power slot 0: a "multipleman" attack, usable at any distance up to 500.
    auto arm = [&](float energy)
    {
        buddy->mPowerKind[0] = 16;
        buddy->mPowerFlags[0] = 4;
        buddy->mPowerReadyTime[0] = 0.0f;
        buddy->mNextThinkTime = 0.0f;
        buddy->mFlagsE = uint8_t(buddy->mFlagsE & ~2u);
        buddy->mFlagsH = uint8_t(buddy->mFlagsH & ~(1u << 6));
        buddy->mActor->SetMaxEnergy(100.0f);
        buddy->mActor->SetEnergy(energy);
        for (CAIThought& thought : buddy->mThoughts)
            thought = CAIThought();
    };
    // Counts pending presses of action 4 together with action 7, the attack and the power key. A
    // thought without a positive due time is treated as empty.
    auto pressThoughts = [&]()
    {
        int32_t n = 0;
        for (const CAIThought& thought : buddy->mThoughts)
            if (thought.m_uKind == kThoughtPress && thought.m_fDueTime > 0.0f &&
                thought.m_auPayload[0] == 4u && thought.m_auPayload[1] == 7u)
                ++n;
        return n;
    };
    // 25 of 100 is exactly a quarter, and the rule asks for more, so the companion takes the
    // target and queues no press.
    arm(25.0f);
    EXPECT_EQ(Ai().ThinkForActor(lead->mActor, false), kTeamCallAttack);
    EXPECT_EQ(buddy->mTarget, enemy->mActor->GetHandle());
    EXPECT_EQ(pressThoughts(), 0) << "a quarter of its energy is not enough";
    // Moves well past the first call's order, so the second is judged afresh. The companion's own
    // clock must follow, as no think updates it here.
    m_game.m_fTime += 30.0f;
    buddy->mTimeNow = m_game.m_fTime;
    arm(60.0f);
    EXPECT_EQ(Ai().ThinkForActor(lead->mActor, false), kTeamCallAttack);
    EXPECT_EQ(pressThoughts(), 1) << "POWER with ATTACK for slot 0";
    // The fake is local to this test and was installed by address, so it is taken out before it
    // goes out of scope.
    SetActorBrainQueries(nullptr);
}

TEST_F(TeamsTest, TheTeamCommandSendsOnlyAsManyMembersAsTheTableHasPlaces)
{
    CActorAIDecision* lead = Hero(0, At(1, 1), true);
    // Slot -1 keeps these four out of the player slots. They are one more than the three places
    // available.
    CActorAIDecision* others[4] = {Hero(-1, At(1, 2), false), Hero(-1, At(2, 1), false), Hero(-1, At(2, 2), false),
                                   Hero(-1, At(2, 3), false)};
    CActor* lift = Spawn("walker", "elevator", At(4, 4));
    ASSERT_TRUE(lead && lift);
    DropAllTeams();
    const AITeamHandle team = Join(lead);
    for (CActorAIDecision* b : others)
    {
        ASSERT_TRUE(b);
        ASSERT_EQ(Join(b), team);
        // A known starting kind, so that a member that was not sent can be told from one that was:
        // sent members change to 4, the rest stay at 2.
        b->mBehaviourKind = 2;
    }
    Ai().TeamCommand(team, 0, int32_t(H(lead)), lift->GetHandle());
    // Places go by order of joining, so the fourth companion is the one left out.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(others[i]->mBehaviourKind, i < 3 ? 4u : 2u) << i;
}

TEST_F(TeamsTest, PathPointsConflictOnlyWhenCloseOnBothAxes)
{
    struct
    {
        SVec3 a, b;
        bool conflict;
    } cases[] = {
        {{0, 0, 0}, {10, 5, 0}, true},
        {{0, 0, 0}, {-10, 9, 0}, true},
        {{0, 0, 0}, {200, -300, 0}, false},
        {{0, 0, 0}, {0, -500, 0}, false},
        {{0, 0, 0}, {15, 5, 0}, false},
    };
    // Both differences are taken by size, not sign: -10 and 9 still conflict, while -300 or -500
    // must not pass as being below the limit. Being level on one axis is not enough, as (0, -500)
    // shows, and 15 on the first axis is already too far.
    for (const auto& c : cases)
        EXPECT_EQ(PathPointsConflict(c.a, c.b), c.conflict) << c.b.x << " " << c.b.y;
}

TEST_F(TeamsTest, TheEffectMarkerHoldsBackTheDebuffAndTheComputerHeroBitLetsAnEnemyPost)
{
    CActorAIDecision* hero = Hero(0, At(1, 1), true);
    CActorAIDecision* enemy = Walker(At(1, 3));
    ASSERT_TRUE(hero && enemy);
    DropAllTeams();
    const AITeamHandle team = Join(hero);
    // Half health: distress 1/3, above the fast requests' threshold.
    hero->mActor->SetHealth(50.0f);
    hero->mActor->SetTargetHandle(enemy->mActor->GetHandle());
    // The mask is compared whole, so 64 and 16 must each have an entry of their own; one entry
    // with both bits would not count.
    auto posted = [&](uint32_t mask)
    {
        for (const SAITeamHelpRequest& entry : Ai().GetTeam(team)->mHelpRequests)
            if (entry.m_uKindMask == mask && entry.m_uRequester == hero->mActor->GetHandle()) return true;
        return false;
    };
    for (bool marker : {false, true})
    {
        // Requests of the previous pass would otherwise still be found and satisfy the checks
        // without a new post.
        for (SAITeamHelpRequest& entry : Ai().GetTeam(team)->mHelpRequests)
            entry = {};
        hero->mActor->SetEffectMarker(marker ? enemy->mActor->GetHandle() : 0u);
        hero->mNextHelpTime = 0.0f;
        hero->PostTeamHelp(true);
        // The marker names the very enemy the hero targets, which holds back request 64. Request
        // 16 does not depend on the marker.
        EXPECT_EQ(posted(64u), !marker) << marker;
        EXPECT_TRUE(posted(16u)) << marker;
    }
    // A marker naming no entity is no marker.
    hero->mActor->SetEffectMarker(0x7FFFFFu);
    // Validity means that the handle resolves to an entity, so being nonzero is not enough.
    EXPECT_FALSE(hero->mActor->HasValidEffectMarker());

    // An enemy posts only with the computer-hero bit.
    const AITeamHandle own = Join(enemy);
    enemy->mActor->SetHealth(10.0f);
    for (bool computer : {false, true})
    {
        // The enemy is alone in its own team, so a post would land in entry 0. With the bit off
        // the requester must stay 0 even at 10 of 100 health.
        Ai().GetTeam(own)->mHelpRequests[0] = {};
        enemy->mActor->SetAiBit(CActor::kAiComputerHero, computer);
        enemy->mNextHelpTime = 0.0f;
        enemy->PostTeamHelp(false);
        EXPECT_EQ(Ai().GetTeam(own)->mHelpRequests[0].m_uRequester != 0u, computer) << computer;
    }
}
