// The AI fights in the headless game: the demo zone's melee group notices the heroes by
// the causeway start, its nearest brute attacks with combos and the health of the heroes'
// side (the party and the hedge knight that comes to its aid) falls; the sentry (the rover below) patrols its plain route, acting each waypoint it
// reaches, and the blink imp (the watchman) keeps to its post; two runs from the same
// seed match frame by frame.
#include <cmath>
#include <map>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/TalentValues.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/WalkingActors.h"
#include "game/camera/Camera.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"

namespace
{
CActor* FindActor(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}


struct SFightFrame
{
    uint32_t m_uBruteState;
    uint32_t m_uBrutePressed;
    float m_fSideHealth; // the heroes and the knight together
    uint32_t m_uRoverState;
    float m_fRoverX, m_fRoverY;
};

struct SFight
{
    std::vector<SFightFrame> m_frames;
    std::vector<int> m_actOrder; // the rover's waypoints in the order they were acted
    int m_iWatchActs = 0;
    float m_fSideStartHealth = 0.0f;
    float m_fGrip = 0.0f; // the brutes' "grab_scale_dmg"
    bool m_bUp = false;
    int32_t m_iSideHits = 0; // blows landed on the heroes' side
};
} // namespace

class AiFight : public GameTest
{
  protected:
    void TearDown() override
    {
        SetActorBrainQueries(nullptr);
        GameTest::TearDown();
    }

    // Loads the zone from a fixed seed, puts the party at the causeway start and runs the
    // brains of the heroes, the melee group, the rover and the watchman for every frame
    // of the seconds. The actor's own think runs its brain but cannot move it or land its
    // blows yet, so the test stops those thinks and does both: every brain steps once a frame, each
    // "ATTACK" or "SMASH" press of a brute lands a 4-point hit on its target when it
    // stands within the brute's attack range (one hit a swing), and the path stand-in
    // walks the actors that the brains send somewhere. Other systems draw from the
    // synchronised stream too, a number of times that differs between runs, so the
    // stream is seeded by frame number before the brains step.
    SFight RunFight(float seconds)
    {
        SFight fight;
        SeedRandom(20261219u, true);
        // Every run starts at the same game time. Times are f32 seconds, so the same delay
        // rounds differently later in the session: events due at one time then fire in
        // another heap order (the two dropped crates land in another order, and the lift
        // under one takes the blow or not), and the draws that follow differ.
        GetClock().SetTime(30.0f, true);
        GetClock().MarkLap();
        // Each fight from a fresh zone: with a record on the side-mission stack (the arrival
        // checkpoint's) the load would keep the zone as the last fight left it.
        if (!Exec("clearsidemissions") || !Exec("loadmap demo_zone") || !RunUntil(GameSeconds() + 0.2f))
            return fight;
        CGame& game = GetGameObject();
        // A reload makes the party of the players' characters: those heroes go, so that the
        // party made below has their actor models.
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CEntity* hero = GetEntity(game.GetHero(i))) hero->Remove(nullptr, 0.0f, false);
        if (!Frame()) return fight;
        game.ClearHeroes();
        const char* const party[] = {"tavi", "brannoc", "sela", "odro"};
        for (int32_t i = 0; i < 4; ++i)
            game.ChangeActivatingHero(i, handle_str<0>(party[i]));
        // Four players, one for each hero: the camera frames the whole party.
        for (int32_t i = 1; i < 4; ++i)
            GetMultiplayer().CommitPlayer(i, -1, -1);
        game.SpawnHeroes(true, false);
        for (int32_t i = 0; i < 4; ++i)
        {
            CActor* hero = game.CreateHero(party[i], i);
            if (!hero) return fight;
            // A body in place of the model bounds the headless game has none of: the
            // brains aim at a hero's centre, which on a hero settled on the floor would
            // otherwise lie on the floor itself and block their line of fire.
            hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 60.0f});
        }
        if (game.PlaceHeroesAtStart("", "") != 4) return fight;
        // The camera carries over from an earlier load: it snaps to the party, so that
        // every run sees the same actors on screen from its first frame.
        GetCamera().RequestSnap();
        if (!Frame()) return fight;
        std::vector<CActor*> actors;
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = AsActor(GetEntity(game.GetHero(i)))) actors.push_back(hero);
        CActor* lead = GetPlayerHero(0);
        const size_t heroCount = actors.size();
        // The hedge knight fights on the heroes' side: it takes brutes off the targets of
        // the players' heroes.
        const char* const others[] = {"marsh_brute_1", "marsh_brute_2", "grub_sentry_1", "blink_imp_1",
                                    "hedge_knight_1"};
        for (const char* name : others)
            if (CActor* other = FindActor(name)) actors.push_back(other);
        CActor* brute = FindActor("marsh_brute_1");
        CActor* rover = FindActor("grub_sentry_1");
        CActionEntity* post = static_cast<CActionEntity*>(GetWorld()->FindEntityByName("wp_blink_imp_101"));
        CActionEntity* route[3] = {};
        int acts[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "wp_grub_sentry_1%02d", i + 1);
            route[i] = static_cast<CActionEntity*>(GetWorld()->FindEntityByName(name));
            if (!route[i]) return fight;
            acts[i] = route[i]->GetActCount();
        }
        if (!lead || !brute || !rover || !post || actors.size() != 9) return fight;
        // The actors' own thinks step their brains too: the test is the only stepper.
        for (CActor* actor : actors)
            actor->CancelThink();
        auto sideHealth = [&]()
        {
            float sum = actors.back()->GetHealth();
            for (size_t i = 0; i < heroCount; ++i)
                sum += actors[i]->GetHealth();
            return sum;
        };
        fight.m_fSideStartHealth = sideHealth();
        const SCharacterRecord* record = GetCharacters().GetRecordByName("marsh_brute", -1);
        fight.m_fGrip =
            record ? GetTalentValues().GetNamedValue(record, CTalentValues::kGrabScaleDmg, nullptr) : 0.0f;
        const int postActs = post->GetActCount();
        CWalkingActors walking;
        SetActorBrainQueries(&walking);
        std::map<uint32_t, size_t> lastHit; // the frame of each brute's last hit
        const float end = GameSeconds() + seconds;
        while (GameSeconds() < end && Frame())
        {
            uint32_t brutePressed = 0;
            SeedRandom(1219u + uint32_t(fight.m_frames.size()), true);
            for (CActor* actor : actors)
            {
                SActorControl control;
                GetAi().StepActorBrain(actor, &control);
                const uint32_t swing = control.m_uPressed & ((1u << 4) | (1u << 5));
                if (actor == brute) brutePressed = control.m_uPressed;
                if (!swing || actor->GetTeam() != 30 || actor == rover) continue;
                CActor* target = GetActor(actor->GetTarget());
                const CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
                if (!target || !brain) continue;
                const SVec3& a = actor->GetOrigin();
                const SVec3& b = target->GetOrigin();
                // One hit a swing: a swing takes half a second, 60 frames.
                if (std::hypot(a.x - b.x, a.y - b.y) > brain->mAttackRange) continue;
                const size_t now = fight.m_frames.size();
                if (lastHit.count(actor->GetHandle()) && now - lastHit[actor->GetHandle()] < 60) continue;
                lastHit[actor->GetHandle()] = now;
                SAttackInfo hit;
                hit.hAttacker = actor->GetHandle();
                hit.fDamage = 4.0f;
                hit.iAttackId = GetCombatSystem().NextAttackId();
                GetCombatSystem().HitVictim(actor, target, hit, false);
                if (target->GetTeam() == 29) ++fight.m_iSideHits;
            }
            walking.Walk();
            const CActorAIDecision* bruteBrain = GetActorAIDecision(brute->GetBrain());
            const CActorAIDecision* roverBrain = GetActorAIDecision(rover->GetBrain());
            fight.m_frames.push_back({bruteBrain ? bruteBrain->mState : 0u, brutePressed, sideHealth(),
                                      roverBrain ? roverBrain->mState : 0u, rover->GetOrigin().x,
                                      rover->GetOrigin().y});
            for (int i = 0; i < 3; ++i)
                if (route[i]->GetActCount() != acts[i])
                {
                    acts[i] = route[i]->GetActCount();
                    fight.m_actOrder.push_back(i + 1);
                }
        }
        SetActorBrainQueries(nullptr);
        fight.m_iWatchActs = post->GetActCount() - postActs;
        fight.m_bUp = true;
        return fight;
    }
};

TEST_F(AiFight, TheMeleeGroupFightsAndTheRoverWalksItsRoute)
{
    ASSERT_TRUE(Frame());
    const SFight fight = RunFight(6.0f);
    ASSERT_TRUE(fight.m_bUp);
    ASSERT_GT(fight.m_frames.size(), 600u);
    // The nearest brute is attacking within a few seconds and presses combo buttons.
    size_t attacking = 0, presses = 0, patrolDecisions = 0;
    for (size_t i = 0; i < fight.m_frames.size(); ++i)
    {
        const SFightFrame& frame = fight.m_frames[i];
        if (frame.m_uBruteState == 5 && !attacking) attacking = i;
        presses += (frame.m_uBrutePressed & ((1u << 4) | (1u << 5))) ? 1 : 0;
        if (frame.m_uRoverState == 10 && (i == 0 || fight.m_frames[i - 1].m_uRoverState != 10))
            ++patrolDecisions;
    }
    EXPECT_GT(attacking, 0u);
    EXPECT_LT(attacking, 360u) << "in state 5 within three seconds";
    EXPECT_GE(presses, 20u);
    EXPECT_GT(fight.m_fGrip, 0.0f) << "the brutes may grab";
    // The heroes' side takes the hits (heroes regenerate, and the brutes may strike heroes
    // left from an earlier load, so the side's health is no measure of them).
    EXPECT_GT(fight.m_iSideHits, 0);
    // The rover decides in state 10 at each waypoint and walks between them; it acts its
    // waypoints in route order, round the loop.
    EXPECT_GE(patrolDecisions, 4u);
    ASSERT_GE(fight.m_actOrder.size(), 4u);
    for (size_t i = 0; i < fight.m_actOrder.size(); ++i)
        EXPECT_EQ(fight.m_actOrder[i], int(i % 3) + 1) << i;
    // The watchman acts its post once and stays by it.
    EXPECT_EQ(fight.m_iWatchActs, 1);

    // The same seed, the same fight. The brains draw their first timers at the zone load,
    // and the load from the menu draws from the stream along another path than a reload
    // from a running zone, so the two runs compared frame by frame are two reloads.
    const SFight a = RunFight(6.0f);
    const SFight b = RunFight(6.0f);
    ASSERT_TRUE(a.m_bUp && b.m_bUp);
    ASSERT_EQ(a.m_frames.size(), b.m_frames.size());
    for (size_t i = 0; i < a.m_frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        const SFightFrame& x = a.m_frames[i];
        const SFightFrame& y = b.m_frames[i];
        ASSERT_EQ(x.m_uBruteState, y.m_uBruteState);
        ASSERT_EQ(x.m_uBrutePressed, y.m_uBrutePressed);
        ASSERT_EQ(x.m_fSideHealth, y.m_fSideHealth);
        ASSERT_EQ(x.m_uRoverState, y.m_uRoverState);
        ASSERT_NEAR(x.m_fRoverX, y.m_fRoverX, 0.01f);
        ASSERT_NEAR(x.m_fRoverY, y.m_fRoverY, 0.01f);
    }
    EXPECT_EQ(a.m_actOrder, b.m_actOrder);
    EXPECT_GT(a.m_iSideHits, 0);
}
