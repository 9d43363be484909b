// The party of a new game in the running game: the AI-driven heroes join the lead hero's
// fight with the marsh brutes that come at it (they take a brute as their brains' target
// and their blows fell one), and once the fight is over they follow the lead hero when it
// walks off.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST_F(GameTest, TheAiHeroesJoinTheLeadHerosFightAndFollowItAfterwards)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CGame& game = GetGameObject();
    ASSERT_EQ(game.GetHeroCount(), 4);
    CActor* lead = AsActor(GetEntity(game.GetLeadHero()));
    ASSERT_NE(lead, nullptr);
    // The lead hero stands idle through the fight, and the walking foes come at it: it must
    // outlive the fight to be followed afterwards.
    lead->SetUndyingFlag(true);
    std::vector<CActor*> companions;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = AsActor(GetEntity(game.GetHero(i))); hero && hero != lead && hero->IsAiControlled())
            companions.push_back(hero);
    ASSERT_EQ(companions.size(), 3u);
    // Handles, not pointers: a fallen brute's body is taken out of the world in time.
    std::vector<uint32_t> brutes;
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
        if (CActor* brute = AsActor(GetWorld()->FindEntityByName(name))) brutes.push_back(brute->GetHandle());
    ASSERT_EQ(brutes.size(), 2u);

    // The fight: some companion's brain takes a brute as its target, and a companion's
    // blow fells a brute.
    bool targeted = false, felled = false;
    auto gone = [](uint32_t handle)
    {
        const CActor* brute = AsActor(GetEntity(handle));
        return !brute || brute->IsDead();
    };
    const float fightEnd = GameSeconds() + 60.0f;
    while (GameSeconds() < fightEnd && !(targeted && felled && gone(brutes[0]) && gone(brutes[1])))
    {
        ASSERT_TRUE(Frame());
        for (CActor* hero : companions)
            for (const uint32_t handle : brutes)
            {
                const CActor* brute = AsActor(GetEntity(handle));
                if (!brute) continue;
                const CActorAIDecision* brain = GetActorAIDecision(hero->GetBrain());
                targeted = targeted || (brain && brain->mTarget == handle && brute->IsAlive());
                felled = felled || (brute->IsDead() && brute->GetLastAttackerHandle() == hero->GetHandle());
            }
    }
    EXPECT_TRUE(targeted) << "a companion takes on a brute";
    EXPECT_TRUE(felled) << "a companion's blow fells a brute";

    // The zone's other foes (enemy teams 30 and 31) are put out of the fight, so that nothing but the lead
    // hero draws the companions (which foe comes on next depends on the whole fight).
    for (int32_t slot = 0; slot < 256; ++slot)
        if (CActor* foe = AsActor(GetWorld()->GetEntityByIndex(slot));
            foe && foe->IsAlive() && (foe->GetTeam() == 30 || foe->GetTeam() == 31))
        {
            foe->SetHealth(-1.0f);
            foe->Die(0, true);
        }
    // The lead hero steps off 350 units: the living companions come after it.
    std::vector<CActor*> living;
    for (CActor* hero : companions)
        if (hero->IsAlive()) living.push_back(hero);
    ASSERT_FALSE(living.empty());
    // Of the four diagonal steps, the one that leaves the companions farthest behind.
    SVec3 to = lead->GetOrigin();
    float farthest = -1.0f;
    for (const float dx : {-250.0f, 250.0f})
        for (const float dy : {-250.0f, 250.0f})
        {
            const SVec3 at = {lead->GetOrigin().x + dx, lead->GetOrigin().y + dy, lead->GetOrigin().z};
            float nearest = 1e9f;
            for (CActor* hero : living)
                nearest = std::min(nearest, Flat(hero->GetOrigin(), at));
            if (nearest > farthest)
            {
                farthest = nearest;
                to = at;
            }
        }
    lead->TeleportTo(to, lead->GetAngles());
    std::vector<float> before;
    for (CActor* hero : living)
        before.push_back(Flat(hero->GetOrigin(), to));
    ASSERT_TRUE(RunUntil(GameSeconds() + 8.0f));
    for (size_t i = 0; i < living.size(); ++i)
    {
        SCOPED_TRACE(living[i]->GetName().c_str());
        const float after = Flat(living[i]->GetOrigin(), to);
        // It closes on the lead (a follower stops at its place in the formation, so one that
        // began near stops short of a fixed gain) and ends within reach of it.
        EXPECT_LT(after, before[i] - 50.0f) << "from " << before[i];
        EXPECT_LT(after, 200.0f);
    }
}

// The lead hero falls while a brute is on it: the player takes another hero, which becomes
// the lead hero, and the brute takes a living hero as its next target.
TEST_F(GameTest, WhenTheLeadHeroFallsTheBruteTakesTheNextHero)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CGame& game = GetGameObject();
    CActor* lead = AsActor(GetEntity(game.GetLeadHero()));
    ASSERT_NE(lead, nullptr);
    // Until a brute's brain is on the lead hero.
    CActor* brute = nullptr;
    const float by = GameSeconds() + 20.0f;
    while (GameSeconds() < by && !brute)
    {
        ASSERT_TRUE(Frame());
        for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
            if (CActor* b = AsActor(GetWorld()->FindEntityByName(name)); b && b->IsAlive())
                if (const CActorAIDecision* brain = GetActorAIDecision(b->GetBrain()))
                    if (brain->mTarget == lead->GetHandle()) brute = b;
    }
    ASSERT_NE(brute, nullptr) << "a brute goes for the lead hero";
    brute->SetMaxHealth(10000.0f);
    brute->SetHealth(10000.0f);
    const int32_t slot = lead->GetPlayerIndex();
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 4);
    lead->SetHealth(-1.0f);
    lead->Die(0, true);
    CActor* next = AsActor(GetEntity(game.GetLeadHero()));
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, lead);
    EXPECT_TRUE(next->IsAlive());
    EXPECT_FALSE(next->IsAiControlled()) << "the player took it";
    // The AI remembers the new lead and the refresh ran for it: the player's slot has a
    // living AI-driven hero as its partner, neither the fallen hero nor the new lead (which
    // may have been the partner until the player took it).
    EXPECT_EQ(GetAi().GetRememberedLeadHero(), next->GetHandle());
    CActor* partner = AsActor(GetEntityChecked(AIPartners[slot]));
    ASSERT_NE(partner, nullptr) << "the refresh gave the player a partner";
    EXPECT_NE(partner, lead);
    EXPECT_NE(partner, next);
    EXPECT_TRUE(partner->IsAlive());
    EXPECT_TRUE(partner->IsAiControlled());
    // The brute's brain lets the fallen hero go and takes a living hero.
    bool retargeted = false;
    const float until = GameSeconds() + 10.0f;
    while (GameSeconds() < until && !retargeted)
    {
        ASSERT_TRUE(Frame());
        const CActorAIDecision* brain = GetActorAIDecision(brute->GetBrain());
        const CActor* target = brain ? AsActor(GetEntity(brain->mTarget)) : nullptr;
        retargeted = target && target != lead && target->IsAlive() && target->GetTeam() == lead->GetTeam();
    }
    EXPECT_TRUE(retargeted);
}
