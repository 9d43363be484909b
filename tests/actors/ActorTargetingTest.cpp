// Targeting: the choice among candidates, the sort orders' keys as the actor code ranks
// with them, and the per-think upkeep of a player's and an AI actor's target.
#include <cmath>

#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "ai/IAI.h"
#include "core/data/Values.h"
#include "collision/SortedResults.h"
#include "game/session/GameObject.h"

namespace
{
class ActorTargetingTest : public ActorTest
{
  protected:
    CActor* Actor(const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        actor->SetInvisible(true); // shown
        return actor;
    }
};
} // namespace

TEST_F(ActorTargetingTest, TheChoiceAmongCandidates)
{
    CActor* current = Actor({-400.0f, -700.0f, 0.0f});
    ASSERT_NE(current, nullptr);
    const uint32_t c = current->GetHandle();
    const struct
    {
        const char* m_sWhat;
        STargetCandidate m_a, m_b;
        uint32_t m_uCurrent, m_uChosen;
    } kCases[] = {
        {"current best, 13 nearer within 0.15", {c, 0.9f, 100.0f}, {7, 0.76f, 87.0f}, c, 7},
        {"current best, 12 nearer", {c, 0.9f, 100.0f}, {7, 0.76f, 88.0f}, c, c},
        {"current best, dot 0.16 apart", {c, 0.9f, 100.0f}, {7, 0.74f, 50.0f}, c, c},
        {"no current: any nearer within 0.2", {5, 0.9f, 100.0f}, {7, 0.71f, 99.9f}, 0, 7},
        {"no current: not within 0.2", {5, 0.9f, 100.0f}, {7, 0.69f, 10.0f}, 0, 5},
        {"no current: farther", {5, 0.9f, 100.0f}, {7, 0.85f, 100.0f}, 0, 5},
        {"a ready power trigger needs 120", {5, 0.9f, 200.0f}, {7, 0.85f, 100.0f, true}, 0, 5},
    };
    for (const auto& k : kCases)
    {
        const STargetCandidate candidates[] = {k.m_a, k.m_b};
        EXPECT_EQ(ChooseTarget(candidates, 2, k.m_uCurrent), k.m_uChosen) << k.m_sWhat;
    }
    EXPECT_EQ(ChooseTarget(nullptr, 0, c), 0u);
}

TEST_F(ActorTargetingTest, SortKeysOfPointsDirectionsAndMasks)
{
    CActor* e = Actor({30.0f, 40.0f, 120.0f});
    ASSERT_NE(e, nullptr);
    const SVec3 p = {0.0f, 0.0f, 0.0f};
    const struct
    {
        SVec3 m_vPoint, m_vDirection;
        uint32_t m_uAxes;
        bool m_bFlatten, m_bDot;
        float m_fKey;
    } kCases[] = {
        // Distance: all axes, and x-y (the masked coordinate counts as 0).
        {p, {}, 7u, false, false, 30.0f * 30.0f + 40.0f * 40.0f + 120.0f * 120.0f},
        {p, {}, 3u, false, false, 2500.0f},
        {{0.0f, 0.0f, 50.0f}, {}, 3u, false, false, 2500.0f + 2500.0f},
        // Dot products: normalized in full, or over x and y only as the actors rank.
        {p, {1.0f, 0.0f, 0.0f}, 7u, false, true, 30.0f / 130.0f},
        {p, {1.0f, 0.0f, 0.0f}, 3u, false, true, 30.0f / 130.0f},
        {p, {1.0f, 0.0f, 0.0f}, 3u, true, true, 0.6f},
        {p, {0.0f, 1.0f, 5.0f}, 3u, true, true, 0.8f},
        // At the point itself: the unit x direction.
        {{30.0f, 40.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 3u, true, true, 1.0f},
    };
    for (const auto& c : kCases)
    {
        float key;
        if (c.m_bDot)
        {
            CSortByDotProduct sort(c.m_vPoint, c.m_vDirection, c.m_uAxes);
            sort.m_bFlatten = c.m_bFlatten;
            key = sort.GetKey(e);
        }
        else
            key = CSortByOriginDistance(c.m_vPoint, c.m_uAxes).GetKey(e);
        EXPECT_NEAR(key, c.m_fKey, 1e-3f) << c.m_uAxes << " " << c.m_bFlatten;
    }
    // The two dot rules rank differently: straight ahead but high up against level and
    // to the side.
    CActor* side = Actor({30.0f, 30.0f, 0.0f});
    CActor* high = Actor({30.0f, 0.0f, 200.0f});
    ASSERT_TRUE(side && high);
    CSortByDotProduct full(p, {1.0f, 0.0f, 0.0f}, 3u), flat(p, {1.0f, 0.0f, 0.0f}, 3u);
    flat.m_bFlatten = true;
    EXPECT_GT(full.GetKey(side), full.GetKey(high));
    EXPECT_LT(flat.GetKey(side), flat.GetKey(high));
}

TEST_F(ActorTargetingTest, TheUpkeepOfPlayerAndAiTargets)
{
    CActor* actor = Actor({-400.0f, -700.0f, 0.0f});
    CActor* foe = Actor({-300.0f, -700.0f, 0.0f});
    ASSERT_TRUE(actor && foe);
    // A player's target 359 away is kept, 360 away dropped.
    actor->SetPlayerIndex(0);
    const struct
    {
        float m_fX;
        bool m_bKept;
    } kRanges[] = {{-41.0f, true}, {-40.0f, false}};
    for (const auto& r : kRanges)
    {
        foe->TeleportTo({r.m_fX, -700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        actor->SetTargetHandle(foe->GetHandle());
        actor->UpdateTarget(SActorControl());
        EXPECT_EQ(actor->GetTarget() == foe->GetHandle(), r.m_bKept) << r.m_fX;
    }
    // An AI actor keeps its target for 0.15 s after letting go of TARGET_LOCK.
    actor->SetPlayerIndex(-1);
    foe->TeleportTo({-300.0f, -700.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    actor->SetTargetHandle(foe->GetHandle());
    SActorControl lock;
    lock.m_uHeld = 1u << 11;
    actor->UpdateTarget(lock);
    ASSERT_TRUE(RunFor(0.1f));
    actor->UpdateTarget(SActorControl());
    EXPECT_EQ(actor->GetTarget(), foe->GetHandle());
    ASSERT_TRUE(RunFor(0.1f));
    actor->UpdateTarget(SActorControl());
    EXPECT_EQ(actor->GetTarget(), 0u);
}

TEST_F(ActorTargetingTest, TheSearchAheadFollowsTeamsAndVisibility)
{
    CActor* actor = Actor({-400.0f, -700.0f, 0.0f});
    CActor* ally = Actor({-360.0f, -700.0f, 0.0f});
    ASSERT_TRUE(actor && ally);
    actor->SetPlayerIndex(0);
    for (CActor* a : {actor, ally})
    {
        SEntityFlags flags = a->GetFlags();
        flags.Set(kFlagTeamHero);
        flags.Set(kFlagTargetLockable);
        flags.Set(kFlagInView);
        a->SetFlagWords(flags);
    }
    // The same team only with "friendlyfire" on.
    const bool was = GetGameSwitches().bFriendlyFire;
    for (bool friendly : {false, true})
    {
        GetGameSwitches().bFriendlyFire = friendly;
        actor->AcquireTarget(0.6087614f, 60.0f, false, false, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false);
        EXPECT_EQ(actor->GetAcquiredTarget() == ally->GetHandle(), friendly);
        // The player's brain learns the acquired target.
        EXPECT_EQ(GetAi().GetBrainTarget(actor->GetBrain()), actor->GetAcquiredTarget());
    }
    EXPECT_NE(GetAi().GetBrainTarget(actor->GetBrain()), 0u);
    // An actor whose model is not placed is never acquired.
    SEntityFlags flags = ally->GetFlags();
    flags.Clear(kFlagInView);
    ally->SetFlagWords(flags);
    actor->AcquireTarget(0.6087614f, 60.0f, false, false, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(actor->GetAcquiredTarget(), 0u);
    GetGameSwitches().bFriendlyFire = was;
}

TEST_F(ActorTargetingTest, TheDamagePreviewOfATuningValueTakesItsWholeNumbers)
{
    CActor* actor = Actor({0.0f, 0.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    const int32_t index = GetValues().FindIndex("DMGS2");
    ASSERT_GE(index, 0);
    float high = 0.0f;
    const float low = actor->PreviewAttackDamage(index, "", &high);
    // The same attack record for each number, from the actor: its damage scale applies
    // to both alike, and the preview draws nothing from the synchronised stream.
    ASSERT_GT(low, 0.0f);
    EXPECT_NEAR(high / low, 12.0f / 8.0f, 0.01f);
    EXPECT_EQ(actor->PreviewAttackDamage(index, "dmg_physical", nullptr), low);
}

TEST_F(ActorTargetingTest, TheAimPointIsTheCentreOrJustAboveTheFeetOfABodyOnTheGround)
{
    CActor* actor = Actor({-400.0f, -700.0f, 10.0f});
    ASSERT_NE(actor, nullptr);
    SVec3 centre;
    actor->GetCenter(centre);
    ASSERT_GT(centre.z, 10.0f + 1.0f) << "the centre stands above the feet";
    const SVec3 standing = actor->GetAimPoint();
    EXPECT_FLOAT_EQ(standing.x, centre.x);
    EXPECT_FLOAT_EQ(standing.z, centre.z);
    for (const uint8_t pose : {uint8_t(1), uint8_t(3)})
    {
        actor->SetGroundPose(pose);
        const SVec3 lying = actor->GetAimPoint();
        EXPECT_FLOAT_EQ(lying.x, -400.0f) << int(pose);
        EXPECT_FLOAT_EQ(lying.y, -700.0f) << int(pose);
        EXPECT_NEAR(lying.z, 10.0f + (centre.z - 10.0f) * 0.2f, 1e-3f) << int(pose);
    }
}
