// The brain's own bookkeeping and orders: waypoint routes, the bounded order queue, forced
// targets, the alert hold, the per-think counters, collisions and the approach step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"

namespace
{
// Kept at namespace scope because the error sink is a plain function with no object to write to.
// The fixture's set-up empties it, so the messages of one test never count in the next.
std::vector<std::string> g_errors;
void Collect(const char* message)
{
    g_errors.emplace_back(message);
}

// Gives each test a loaded grid, one enemy walker in cell (1, 1) and that walker's brain. The
// tests write the brain's fields directly and call its methods themselves, so within a test
// whatever one case leaves on the brain is the starting point of the next.
class BrainUpdateTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        LoadGrid("grid");
        Record("walker_char");
        Define("walker", "walker_char", "enemy");
        IEntityDefinitions* defs = GetEntityDefinitions();
        defs->AddCharacterDef("prop", "gameent", "", 12, "none", true, nullptr);
        defs->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
        defs->AddCharacterDef("wp_beeline", "waypointent", "", 12, "none", true, nullptr);
        // The two waypoint definitions differ in this key alone, so a route can be given a beeline
        // start just by the definition its first waypoint is spawned from.
        ASSERT_TRUE(defs->SetValue("wp_beeline", "beeline", "true"));
        m_pActor = Spawn("walker", "walker_1", At(1, 1));
        ASSERT_NE(m_pActor, nullptr);
        m_pBrain = BrainOf(m_pActor);
        ASSERT_NE(m_pBrain, nullptr);
        // Emptied last, just before the sink goes in, so a test sees only messages raised by its
        // own body.
        g_errors.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        // Taken out before the base class tears down, so nothing reported from there on lands in
        // the list.
        core::SetErrorSink(nullptr);
        AiFixture::TearDown();
    }
    // Waypoints "wp_" + route + 01.. at the given numbers, 40 apart along x.
    void Route(const char* route, std::initializer_list<int> numbers, bool beelineFirst = false)
    {
        for (int n : numbers)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "wp_%s%02d", route, n);
            const char* def = beelineFirst && n == *numbers.begin() ? "wp_beeline" : "wp";
            // Waypoint n stands at x = 40 + 10n, so number 1 is at 50 and number 20 at 240. The
            // beeline test compares with the first number of the list, which lets a route begin at
            // any number.
            ASSERT_NE(SpawnEntity(def, name, {40.0f + 10.0f * float(n), 60.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
        }
    }
    // Lists the queued order kinds from the oldest on. The queue is a ring of ten slots: with the
    // read position at 8 and three orders, slots 8, 9 and 0 are read.
    std::vector<uint32_t> Kinds() const
    {
        std::vector<uint32_t> kinds;
        const SAIOrderQueue& q = m_pBrain->mCommands;
        for (uint32_t i = 0, at = q.m_uRead; i < m_pBrain->mOrderCount; ++i, at = (at + 1) % 10)
            kinds.push_back(q.m_aEntries[at].m_uKind);
        return kinds;
    }
    CActor* m_pActor = nullptr;
    CActorAIDecision* m_pBrain = nullptr;
};
} // namespace

TEST_F(BrainUpdateTest, WaypointRoutes)
{
    // Each route covers one loading rule. "r" fills the limit of 20 exactly; "s" has one waypoint
    // more, so 20 are loaded and followed but the result is -1. "t" has no number 01 and loads
    // nothing. "u" begins with a beeline waypoint and ends in state 27 instead of 1.
    Route("r", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    Route("s", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, true);
    Route("t", {2, 3});
    Route("u", {1, 2, 3}, true);
    Route("v", {1, 2, 3});
    const SVec3 from = m_pActor->GetOrigin();
    auto distanceTo = [&](const char* name)
    {
        const SVec3 p = GetWorld()->FindEntityByName(name)->GetOrigin();
        return std::sqrt((p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y) +
                         (p.z - from.z) * (p.z - from.z));
    };
    const struct
    {
        // The start number counts from 1 while the index counts from 0: start 2 on "v" gives index
        // 1. Start 0, and a start past the end such as 4 or 9 on a route of three, falls back to
        // index 0.
        const char* m_pszRoute;
        int32_t m_iStart;
        float m_fResult; // < -0.5: -1.0; else the distance to the start waypoint checked below
        int32_t m_iCount;
        int32_t m_iIndex;
        uint32_t m_uState;
        bool m_bOnRoute;
    } cases[] = {
        {"r", 0, 0.0f, 20, 0, 1, true},   {"s", 5, -1.0f, 20, 0, 1, true},   {"t", 0, -1.0f, 0, 0, 1, false},
        {"v", 0, 0.0f, 3, 0, 1, true},    {"v", 1, 0.0f, 3, 0, 1, true},     {"v", 2, 0.0f, 3, 1, 1, true},
        {"v", 4, 0.0f, 3, 0, 1, true},    {"v", 9, 0.0f, 3, 0, 1, true},     {"u", 0, 0.0f, 3, 0, 27, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszRoute) + " from " + std::to_string(c.m_iStart));
        // A state that no case expects, so the 1 or 27 checked below must come from the call.
        // Count and route bit are deliberately not reset: "t" runs after "s" and so also shows
        // that a failed load wipes the 20 waypoints of the previous route.
        m_pBrain->mState = 5;
        const float result = m_pBrain->SetWaypointPath(c.m_pszRoute, c.m_iStart);
        EXPECT_EQ(m_pBrain->mWaypointCount, c.m_iCount);
        EXPECT_EQ(m_pBrain->mWaypointIndex, c.m_iIndex);
        EXPECT_EQ(m_pBrain->mState, c.m_uState);
        EXPECT_EQ((m_pBrain->mFlagsC & 0x80) != 0, c.m_bOnRoute);
        if (c.m_fResult < -0.5f)
            EXPECT_FLOAT_EQ(result, -1.0f);
        else
        {
            char first[16];
            std::snprintf(first, sizeof(first), "wp_%s%02d", c.m_pszRoute, int(c.m_iIndex + 1));
            EXPECT_FLOAT_EQ(result, distanceTo(first));
        }
    }
    EXPECT_EQ(m_pBrain->mTarget, 0u);
}

TEST_F(BrainUpdateTest, ARouteNameTooLongToBuildLoadsNothing)
{
    // 3 + 62 + 2 characters do not fit the 63 of a name; the cut-short name would be that
    // of another waypoint.
    const std::string route(62, 'q');
    // "wp_" and 60 of the 62 letters. A waypoint really exists under this name, so a lookup with a
    // cut-short name would find it and the count below would not be 0.
    const std::string cut = ("wp_" + route).substr(0, 63);
    ASSERT_NE(SpawnEntity("wp", cut.c_str(), {100, 60, 0}, {0, 0, 0}, -1), nullptr);
    ASSERT_NE(GetWorld()->FindEntityByName(cut.c_str()), nullptr);
    EXPECT_FLOAT_EQ(m_pBrain->SetWaypointPath(route.c_str(), 0), -1.0f);
    EXPECT_EQ(m_pBrain->mWaypointCount, 0);
    EXPECT_EQ(m_pBrain->mFlagsC & 0x80, 0);
    EXPECT_FALSE(g_errors.empty());
}

TEST_F(BrainUpdateTest, ThrowSequencesAndAFullQueue)
{
    SpawnEntity("prop", "crate", {60, 60, 0}, {0, 0, 0}, -1);
    CActor* foe = Spawn("walker", "foe", At(3, 3));
    ASSERT_NE(foe, nullptr);
    m_pBrain->PickUpAndThrowAt("crate", "foe");
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{6, 14, 13, 1, 6, 14, 13, 1}));
    const uint32_t crate = GetWorld()->FindEntityByName("crate")->GetHandle();
    EXPECT_EQ(m_pBrain->mPickupTarget, crate);
    // The queue was empty and filled from slot 0, so slot 2 holds the first order of kind 13, the
    // one that must carry the foe's handle.
    EXPECT_EQ(m_pBrain->mCommands.m_aEntries[2].m_uEntity, foe->GetHandle());

    // Carried already: no go-to or pick-up.
    m_pBrain->ResetOrders();
    m_pActor->SetHeldEntity(crate);
    m_pBrain->PickUpAndThrowAt("crate", "foe");
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{13, 1, 13, 1}));

    // Three orders queued: eight more do not fit and nothing is overwritten.
    m_pActor->SetHeldEntity(0);
    // This replaces the four orders left from the carried case instead of adding to them: only its
    // own three remain, again from slot 0. The sums below rest on that, hence the assert.
    m_pBrain->MoveToEntity("foe");
    ASSERT_EQ(Kinds(), (std::vector<uint32_t>{6, 25, 1}));
    g_errors.clear();
    m_pBrain->PickUpAndThrowAt("crate", "foe");
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{6, 25, 1}));
    // One bit for each occupied slot: 0x7 is slots 0 to 2. The refused batch of eight (3 + 8 = 11,
    // over ten) took no slot and raised a single error, not one per order.
    EXPECT_EQ(m_pBrain->mCommands.m_uInUse, 0x7u);
    EXPECT_EQ(g_errors.size(), 1u);
    // What still fits goes in: 3 + 4 + 2 = 9, then one more order of two does not.
    m_pBrain->PickUpAndThrow("crate");
    m_pBrain->PickUpEntity("crate");
    EXPECT_EQ(m_pBrain->mOrderCount, 9u);
    // One slot is still free, but a pair is never split: the count stays at 9 and does not go to
    // 10.
    m_pBrain->PickUpEntity("crate");
    EXPECT_EQ(m_pBrain->mOrderCount, 9u);
}

TEST_F(BrainUpdateTest, ForceTarget)
{
    CActor* foe = Spawn("walker", "foe", At(3, 3));
    CActor* other = Spawn("walker", "other", At(4, 4));
    ASSERT_TRUE(foe && other);
    // Without force the call returns false and leaves the target as it was, yet asking for the
    // target already held still moves the brain to state 2. Only force replaces the target and
    // records it as the forced one.
    const struct
    {
        const char* m_pszName;
        uint32_t m_uTarget; // before
        uint32_t m_uAsked;
        bool m_bForce;
        bool m_bResult;
        uint32_t m_uState;
        uint32_t m_uTargetAfter;
        uint32_t m_uForcedAfter;
    } cases[] = {
        {"same live target", foe->GetHandle(), foe->GetHandle(), false, false, 2, foe->GetHandle(), 0},
        {"other live target", foe->GetHandle(), other->GetHandle(), false, false, 1, foe->GetHandle(), 0},
        {"no live target", 0, foe->GetHandle(), false, false, 1, 0, 0},
        {"forced", 0, foe->GetHandle(), true, true, 2, foe->GetHandle(), foe->GetHandle()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_game.m_fTime += 1.0f;
        // No think runs here to bring the brain's clock up to the game's, so it is set by hand.
        m_pBrain->mTimeNow = m_game.m_fTime;
        m_pBrain->SetState(1);
        m_pBrain->mTarget = c.m_uTarget;
        m_pBrain->mForcedTarget = 0;
        EXPECT_EQ(m_pBrain->ForceTarget(c.m_uAsked, c.m_bForce), c.m_bResult);
        EXPECT_EQ(m_pBrain->mState, c.m_uState);
        EXPECT_EQ(m_pBrain->mTarget, c.m_uTargetAfter);
        EXPECT_EQ(m_pBrain->mForcedTarget, c.m_uForcedAfter);
        // The 30 s limit is renewed even when the request is refused. As the clock moves on by 1 s
        // per case, a limit left over from the case before would be 1 s short and fail.
        EXPECT_FLOAT_EQ(m_pBrain->mForcedTargetUntil, m_game.m_fTime + 30.0f);
    }
}

TEST_F(BrainUpdateTest, AlertHoldAndPerThinkCounters)
{
    CAi& ai = GetAiSystem();
    // Threat 0.01 sets the bit but holds nothing; above it holds for 2 s; nothing clears.
    ai.ApplyThreatAlert(0.01f, 10.0f);
    EXPECT_EQ(ai.GetAlertFlags(), CAi::kAlertThreat);
    EXPECT_FLOAT_EQ(ai.GetAlertHoldTime(), 0.0f);
    ai.ApplyThreatAlert(0.0f, 10.5f);
    EXPECT_EQ(ai.GetAlertFlags(), 0u);
    ai.ApplyThreatAlert(0.5f, 11.0f);
    EXPECT_FLOAT_EQ(ai.GetAlertHoldTime(), 13.0f);
    // The hold includes its last moment: 11 + 2 = 13, so at 13.0 the flag is still up and at 13.1
    // it is gone.
    ai.ApplyThreatAlert(0.0f, 13.0f);
    EXPECT_EQ(ai.GetAlertFlags(), CAi::kAlertThreat);
    ai.ApplyThreatAlert(0.0f, 13.1f);
    EXPECT_EQ(ai.GetAlertFlags(), 0u);

    // The action counter falls by one a think; passed attacker entries of live entities clear,
    // those of vanished entities keep their handle.
    CActor* foe = Spawn("walker", "foe", At(3, 3));
    m_game.m_fTime = 5.0f;
    m_pBrain->mActionCounter = 2;
    // Each entry is a handle and a time. At time 5 the entry for 4 has passed and the one for 6
    // has not. The third has passed too, but its handle belongs to no entity.
    m_pBrain->mAttackers[0] = {foe->GetHandle(), 4.0f};
    m_pBrain->mAttackers[1] = {foe->GetHandle(), 6.0f};
    m_pBrain->mAttackers[2] = {0x7fff0u, 1.0f};
    m_pBrain->UpdateBrain(nullptr);
    EXPECT_FLOAT_EQ(m_pBrain->mTimeNow, 5.0f);
    EXPECT_EQ(m_pBrain->mActionCounter, 1);
    EXPECT_EQ(m_pBrain->mAttackers[0].m_uEntity, 0u);
    EXPECT_EQ(m_pBrain->mAttackers[1].m_uEntity, foe->GetHandle());
    EXPECT_EQ(m_pBrain->mAttackers[2].m_uEntity, 0x7fff0u);
    // Two more thinks after the count reached 1: the first brings it to 0, the second shows that
    // it stops there and does not go negative.
    m_pBrain->UpdateBrain(nullptr);
    m_pBrain->UpdateBrain(nullptr);
    EXPECT_EQ(m_pBrain->mActionCounter, 0);
}

TEST_F(BrainUpdateTest, CollisionStepsAFlyer)
{
    m_pActor->SetFlying(true);
    CActor* foe = Spawn("walker", "foe", {At(1, 1).x, At(1, 1).y, 30.0f});
    // Heights are measured from the walkable ground under the actor. At 10 the flyer is left
    // alone; a prop at 30 gives a jump direction of 5 and one at 2 gives -5, both with bit 0x40
    // set.
    const struct
    {
        float m_fHeight;
        int32_t m_iJump;
        bool m_bStep;
    } cases[] = {{10.0f, 0, false}, {30.0f, 5, true}, {2.0f, -5, true}};
    SVec3 ground;
    ASSERT_TRUE(Grid().IsWalkable(m_pActor->GetOrigin()));
    Grid().ClampToWalkable(ground, m_pActor->GetOrigin());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fHeight);
        CEntity* prop =
            SpawnEntity("prop", "", {At(1, 1).x + 10.0f, At(1, 1).y, ground.z + c.m_fHeight}, {0, 0, 0}, -1);
        ASSERT_NE(prop, nullptr);
        // Both results are cleared before each touch, as the brain would otherwise carry the step
        // of the previous case into the next.
        m_pBrain->mJumpDir = 0;
        m_pBrain->mFlagsD = uint8_t(m_pBrain->mFlagsD & ~0x40);
        EXPECT_FALSE(m_pBrain->OnCollide(prop->GetHandle()));
        EXPECT_EQ(m_pBrain->mJumpDir, c.m_iJump);
        EXPECT_EQ((m_pBrain->mFlagsD & 0x40) != 0, c.m_bStep);
    }
    // Touching an actor changes nothing, even the pick-up target.
    m_pBrain->mJumpDir = 0;
    // Being the pick-up target is what sends a walker to state 14 further down, so the unchanged
    // state here shows that the touched entity being an actor outweighs it.
    m_pBrain->mPickupTarget = foe->GetHandle();
    EXPECT_FALSE(m_pBrain->OnCollide(foe->GetHandle()));
    EXPECT_EQ(m_pBrain->mJumpDir, 0);
    EXPECT_EQ(m_pBrain->mState, 1u);
    // A walker touching its pick-up target goes to pick it up.
    m_pActor->SetFlying(false);
    CEntity* crate = SpawnEntity("prop", "crate", At(2, 1), {0, 0, 0}, -1);
    m_pBrain->mPickupTarget = crate->GetHandle();
    m_pBrain->OnCollide(crate->GetHandle());
    EXPECT_EQ(m_pBrain->mState, 14u);
}

TEST_F(BrainUpdateTest, ApproachTarget)
{
    const SVec3 at = m_pActor->GetOrigin();
    // Distance alone does not decide: 120 along x counts as arrived with speed 0, while 120 along
    // y does not and gets full speed. Along y, the nearer target at 80 halves the speed to 0.5.
    const struct
    {
        SVec3 m_vOffset;
        float m_fSpeed;
        bool m_bArrived;
        bool m_bWritesControl;
    } cases[] = {
        {{120.0f, 0.0f, 0.0f}, 0.0f, true, false},
        {{160.0f, 0.0f, 0.0f}, 1.0f, false, false},
        {{0.0f, 80.0f, 0.0f}, 0.5f, false, true},
        {{0.0f, 120.0f, 0.0f}, 1.0f, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_vOffset.x + c.m_vOffset.y);
        CActor* foe = Spawn("walker", "", {at.x + c.m_vOffset.x, at.y + c.m_vOffset.y, at.z});
        m_pBrain->mTarget = foe->GetHandle();
        // A new control for each case, so a stick of 0 afterwards means that the call did not
        // write it. The direction is filled in even then, as a vector of length 1.
        SActorControl control;
        SVec3 direction = {0, 0, 0};
        EXPECT_EQ(m_pBrain->ApproachTarget(direction, &control), c.m_bArrived);
        EXPECT_FLOAT_EQ(m_pBrain->mSpeedScale, c.m_fSpeed);
        EXPECT_NEAR(direction.x, c.m_vOffset.x > 0.0f ? 1.0f : 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(control.m_fStick, c.m_bWritesControl ? c.m_fSpeed : 0.0f);
        EXPECT_NEAR(control.m_vMoveDir.y, c.m_bWritesControl ? 1.0f : 0.0f, 1e-5f);
        foe->Kill();
    }
    // A target straight above keeps the posture point as the direction.
    CActor* above = Spawn("walker", "", {at.x, at.y, at.z + 50.0f});
    // With no horizontal offset there is nothing to take a direction from. The posture point is
    // set to y = -1, which the zeroed direction could not show by itself; the call also has to
    // work without a control.
    m_pBrain->mTarget = above->GetHandle();
    m_pBrain->mPosturePoint = {0.0f, -1.0f, 0.0f};
    SVec3 direction = {0, 0, 0};
    EXPECT_FALSE(m_pBrain->ApproachTarget(direction, nullptr));
    EXPECT_FLOAT_EQ(direction.y, -1.0f);
}
