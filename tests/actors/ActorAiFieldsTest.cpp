// The fields the brain keeps on an actor: each actor has its own, a new actor in a freed
// world slot starts with none of its predecessor's, and the derived tests (held by a
// carrier, stealthed by its stat cache) read the states they are built on.
#include <gtest/gtest.h>

#include "actors/ActorTestSupport.h"
#include "entities/World.h"
#include "powerups/StatCache.h"

namespace
{
class ActorAiFieldsTest : public ActorTest
{
  protected:
    // Every field set to something other than its default.
    static void Fill(CActor* actor, uint32_t marker)
    {
        actor->SetAiBit(CActor::kAiTrailFollow, true);
        actor->SetAiBit(CActor::kAiLock, true);
        actor->SetAiThinkTime(5.0f);
        actor->SetFearTime(2.0f);
        actor->SetEffectMarker(marker);
        actor->SetNodeMode(3);
        actor->SetHoldState(CActor::kHoldStateHolding);
        actor->SetLookAtRequest({1.0f, 2.0f, 3.0f});
        actor->SetDashRequest({4.0f, 5.0f, 6.0f});
        actor->NotifyCamera({7.0f, 8.0f, 9.0f}, 39.0f);
    }
    static bool IsFresh(const CActor* actor)
    {
        SVec3 point;
        float radius = 0.0f;
        return !actor->TestAiBit(CActor::kAiTrailFollow) && !actor->TestAiBit(CActor::kAiLock) &&
               actor->GetAiThinkTime() == 0.0f && actor->GetFearTime() == 0.0f && actor->GetEffectMarker() == 0u &&
               actor->GetNodeMode() == 0 && actor->GetHoldState() == 0 && !actor->GetLookAtRequest(point) &&
               !actor->GetDashRequest(point) && !actor->GetCameraGoal(point, radius);
    }
};
} // namespace

TEST_F(ActorAiFieldsTest, EachActorKeepsItsOwnFieldsAndASlotsNextActorStartsWithout)
{
    CActor* first = Spawn({{"character", "ash_grunt"}});
    CActor* second = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(IsFresh(first));
    Fill(first, second->GetHandle());
    EXPECT_TRUE(IsFresh(second));
    EXPECT_TRUE(first->HasValidEffectMarker());
    SVec3 goal;
    float radius = 0.0f;
    ASSERT_TRUE(first->GetCameraGoal(goal, radius));
    EXPECT_FLOAT_EQ(goal.y, 8.0f);
    EXPECT_FLOAT_EQ(radius, 39.0f);
    first->ClearDashRequest();
    EXPECT_FALSE(first->GetDashRequest(goal));
    // The marker goes stale with the entity it names.
    GetWorld()->RemoveEntity(second->GetHandle());
    EXPECT_FALSE(first->HasValidEffectMarker());

    // The next actor in the freed slot reads none of the old actor's fields.
    const uint32_t slot = first->GetHandle() & CWorld::kIndexMask;
    Fill(first, 0u);
    GetWorld()->RemoveEntity(first->GetHandle());
    CActor* next = nullptr;
    // Free slots are handed out in turn: take and give back the others until it comes round.
    for (int32_t i = 0; i < CWorld::kSlots && !next; ++i)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        if ((actor->GetHandle() & CWorld::kIndexMask) == slot)
            next = actor;
        else
            GetWorld()->RemoveEntity(actor->GetHandle());
    }
    ASSERT_NE(next, nullptr) << "the freed slot was not reused";
    EXPECT_TRUE(IsFresh(next));
}

TEST_F(ActorAiFieldsTest, CarriedAndStealthedReadTheHolderAndTheStatCache)
{
    CActor* held = Spawn({{"character", "ash_grunt"}});
    CActor* holder = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(held && holder);
    // Carried: the owner holds the actor and carries it.
    const struct
    {
        bool owner, holds, carrying, carried;
    } cases[] = {{true, true, true, true},
                 {true, true, false, false},
                 {true, false, true, false},
                 {false, true, true, false}};
    for (const auto& c : cases)
    {
        held->SetOwner(c.owner ? holder->GetHandle() : 0u);
        holder->SetHeldEntity(c.holds ? held->GetHandle() : 0u);
        holder->SetAiBit(CActor::kAiCarrying, c.carrying);
        EXPECT_EQ(held->IsHeldByCarrier(), c.carried) << c.owner << c.holds << c.carrying;
    }
    // Stealthed: the stat cache's invisible state.
    StatCache* cache = held->GetStatCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_FALSE(held->HasInvisibleAffect());
    cache->stateFlags |= StatCache::kStateInvisible;
    EXPECT_TRUE(held->HasInvisibleAffect());
}
