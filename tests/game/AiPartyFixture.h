// The AI game tests' start: the demo zone loaded with a fixed seed and the four-hero party
// at its start, the lead hero player slot 0's and its companions the AI's.
#pragma once
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "core/Random.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

class AiPartyGame : public GameTest
{
  protected:
    void StartParty()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
        // Seeded once the zone stands, so that what the zone places does not move the
        // draws of the party and the fight.
        SeedRandom(20261219u, true);
        CGame& game = GetGameObject();
        game.ClearHeroes();
        const char* const party[] = {"tavi", "brannoc", "sela", "odro"};
        for (int32_t i = 0; i < 4; ++i)
            game.ChangeActivatingHero(i, handle_str<0>(party[i]));
        game.SpawnHeroes(true, false);
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_TRUE(game.CreateHero(party[i], i));
        ASSERT_EQ(game.PlaceHeroesAtStart("", ""), 4);
        GetCamera().RequestSnap();
        ASSERT_TRUE(Frame());
        m_pLead = GetPlayerHero(0);
        ASSERT_NE(m_pLead, nullptr);
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = AsActor(GetEntity(game.GetHero(i)))) m_heroes.push_back(hero);
        ASSERT_EQ(m_heroes.size(), 4u);
        // The player drives the lead hero; its companions are the AI's (nothing in the game
        // hands them to the AI yet: that comes with the player take-over code).
        for (CActor* hero : m_heroes)
            hero->SetAiControlled(hero != m_pLead);
    }

    // Runs the game for the time, stepping every hero's and enemy's brain once a frame and
    // the team update from the lead hero's, the first enemy (made to see the lead hero
    // first) sharing its sighting with its pack as a hunter's does; counts the frames with
    // more than one enemy on the lead hero and the most of them pressing home (not waiting)
    // in one. An enemy counts once it was on the lead hero the frame before: the frame it
    // turns to the lead, its attack handler has not yet heard the team's turn.
    void RunPackOnLead(const std::vector<CActor*>& enemies, float seconds, int32_t& engagedFrames,
                       int32_t& mostActive)
    {
        CAi& ai = GetAiSystem();
        ai.ForceBrainTarget(enemies[0]->GetBrain(), m_pLead->GetHandle(), true);
        std::vector<bool> wasOnLead(enemies.size(), false);
        const float end = GameSeconds() + seconds;
        while (GameSeconds() < end && Frame())
        {
            const std::vector<CActor*>* groups[] = {&m_heroes, &enemies};
            for (const std::vector<CActor*>* group : groups)
                for (CActor* actor : *group)
                {
                    SActorControl control;
                    ai.StepActorBrain(actor, &control);
                }
            const CActorAIDecision* first = GetActorAIDecision(enemies[0]->GetBrain());
            if (first && first->mTarget == m_pLead->GetHandle())
                ai.TeamForEach(first->mTeam, m_pLead->GetHandle(), enemies[0]->GetHandle());
            ai.RunTeamUpdate(m_pLead->GetBrain());
            int32_t active = 0, engaged = 0;
            for (size_t i = 0; i < enemies.size(); ++i)
            {
                const CActorAIDecision* b = GetActorAIDecision(enemies[i]->GetBrain());
                const bool onLead = b && b->mTarget == m_pLead->GetHandle() && b->GetAttackHandler();
                const bool counted = onLead && wasOnLead[i];
                wasOnLead[i] = onLead;
                if (!counted) continue;
                ++engaged;
                active += b->GetAttackHandler()->IsWaiting() ? 0 : 1;
            }
            if (engaged > 1) ++engagedFrames;
            if (engaged > 1 && active > mostActive) mostActive = active;
        }
    }

    CActor* m_pLead = nullptr;
    std::vector<CActor*> m_heroes;
};
