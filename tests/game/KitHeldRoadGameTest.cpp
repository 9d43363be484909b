// The kit held road (kit_held.txt) played in process from the start screen as `--input`
// plays it: the trial stone's button sequence let slip, the sluice valve turned by tapping,
// the stone lift ridden up and stepped off, and the drill of a slam missed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

namespace
{
int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

class KitHeldRoadGameTest : public StartingGameTest
{
  protected:
    // Plays the road to its end, recording the lead hero's handlers and moves, what the
    // challenges and the lift went through and how long the drill lasted.
    void PlayRoad()
    {
        static Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("kit_held.txt", script, frames, &why)) << why;
        float drillFrom = -1.0f;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
            IWorld* world = GetWorld();
            const CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            if (!world || !node) continue;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            m_moves.insert(move);
            const float now = float(frame) / 120.0f;

            for (const char* name : {"trial_stone", "sluice_valve"})
                if (const CChallengeEntity* stone = AsChallenge(world->FindEntityByName(name));
                    stone && stone->IsRunning())
                    m_running.insert(name);
            if (CEntity* lift = world->FindEntityByName("stone_lift"))
            {
                const SVec3 at = lift->GetOrigin(), hero = lead->GetOrigin();
                const bool over = std::abs(hero.x - at.x) < 45.0f && std::abs(hero.y - at.y) < 45.0f;
                if (over && at.z > 40.0f && hero.z > at.z) m_rode = true;
                if (m_rode && !over && hero.z < 5.0f) m_steppedOff = true;
            }
            if (move == "drill_buttons" && drillFrom < 0.0f)
            {
                drillFrom = now;
                m_drillHealth = lead->GetHealth();
            }
            else if (move != "drill_buttons" && drillFrom >= 0.0f && m_drillSeconds < 0.0f)
            {
                m_drillSeconds = now - drillFrom;
                m_drillHealthAfter = lead->GetHealth();
            }
        }
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }
    static const CChallengeEntity* AsChallenge(CEntity* entity)
    {
        return entity && std::string(entity->GetTypeName()) == "challengeent" ? static_cast<CChallengeEntity*>(entity)
                                                                              : nullptr;
    }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_moves, m_running;
    bool m_rode = false, m_steppedOff = false;
    float m_drillSeconds = -1.0f, m_drillHealth = 0.0f, m_drillHealthAfter = 0.0f;
};
} // namespace

TEST_F(KitHeldRoadGameTest, TheLeadSlipsAtTheStoneTurnsTheValveRidesTheLiftAndMissesTheDrill)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    EXPECT_TRUE(Ran("ch_button_tap_sequence"));

    // GUARD at the trial stone starts its sequence; no button in the first window lets it
    // slip: the stone's fail script runs, its win script never does.
    EXPECT_TRUE(m_running.count("trial_stone")) << "the trial stone never took the hero";
    EXPECT_EQ(GameVar("trial_fail"), 1);
    EXPECT_EQ(GameVar("trial_won"), -1);

    // GUARD at the sluice valve, then ATTACK tapped ten times a second, turns it open.
    EXPECT_TRUE(m_running.count("sluice_valve")) << "the valve never took the hero";
    EXPECT_EQ(GameVar("sluice_open"), 1);
    EXPECT_EQ(GameVar("sluice_alarm"), -1);

    // Stepping on the stone lift raises it with the hero standing on it; stepping off
    // brings the hero down to the ground beside it.
    EXPECT_EQ(GameVar("lift_ridden"), 1);
    EXPECT_TRUE(m_rode) << "the lift never carried the hero up";
    EXPECT_TRUE(m_steppedOff);

    // A jump, the air stance and SMASH held slam into the drill; no button pressed in its
    // first window ends it early, with none of the winner's health.
    EXPECT_TRUE(m_moves.count("jumpsmash"));
    ASSERT_GE(m_drillSeconds, 0.0f) << "the lead never entered the drill";
    EXPECT_LT(m_drillSeconds, 1.0f) << "the missed drill ran on toward its win";
    EXPECT_LE(m_drillHealthAfter, m_drillHealth);
}
