// The kit held road (kit_held.txt) played in process from the start screen as `--input`
// plays it: the trial stone's button sequence let slip, the sluice valve turned by tapping,
// the drill of a slam missed, and the lead's held power moves off the unrolled ball: the
// gliding leap into the stance that faces the foes, and the teleporting dash.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "ui/hud/Hud.h"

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
    // challenges went through, how long the drill lasted and how the power moves went.
    void PlayRoad()
    {
        float drillFrom = -1.0f;
        const auto look = [&](uint32_t frame)
        {
            IWorld* world = GetWorld();
            const CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            if (!world || !node) return;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            m_moves.insert(move);
            const float now = float(frame) / 120.0f;

            for (const char* name : {"trial_stone", "sluice_valve"})
                if (const CChallengeEntity* stone = AsChallenge(world->FindEntityByName(name));
                    stone && stone->IsRunning())
                    m_running.insert(name);
            if (move == "power_tavi_strike_leap")
            {
                if (m_leapFrom < 0.0f) m_leapFrom = lead->GetOrigin().z;
                m_leapTop = std::max(m_leapTop, lead->GetOrigin().z - m_leapFrom);
            }
            if (move == "power_tavi_strike_lock") m_lockFrames++;
            // The HUD's button hint the stance asks for: drawn from the lead's own record.
            const CHudEvent* hint = GetHud().FindEvent(int32_t(lead->GetButtonHintHandle()));
            const bool hinted = hint && hint->IsActive() && hint->params[0] == lead->GetHandle();
            if (move == "power_tavi_strike_lock" && hinted && lead->GetButtonHintButton() == 4 &&
                lead->GetButtonHintStyle() == 0)
                m_lockHintFrames++;
            if (m_lockHintFrames > 0 && !hinted) m_lockHintEnded = true;
            if (move == "teleport_frenzy" && lead->TestFlag(kFlagNoCollide)) m_frenzyPassesThrough = true;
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
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_held.txt", look));
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }
    static const CChallengeEntity* AsChallenge(CEntity* entity)
    {
        return entity && std::string(entity->GetTypeName()) == "challengeent" ? static_cast<CChallengeEntity*>(entity)
                                                                              : nullptr;
    }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_moves, m_running;
    bool m_frenzyPassesThrough = false;
    float m_leapFrom = -1.0f, m_leapTop = 0.0f;
    uint32_t m_lockFrames = 0, m_lockHintFrames = 0;
    bool m_lockHintEnded = false;
    float m_drillSeconds = -1.0f, m_drillHealth = 0.0f, m_drillHealthAfter = 0.0f;
};
} // namespace

TEST_F(KitHeldRoadGameTest, TheLeadSlipsAtTheStoneTurnsTheValveMissesTheDrillAndHoldsItsPowerMoves)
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
    EXPECT_EQ(GameVar("sluice_slip"), -1);

    // A jump, the air stance and SMASH held slam into the drill; no button pressed in its
    // first window ends it early, with none of the winner's health.
    EXPECT_TRUE(m_moves.count("jumpsmash"));
    ASSERT_GE(m_drillSeconds, 0.0f) << "the lead never entered the drill";
    EXPECT_LT(m_drillSeconds, 1.0f) << "the missed drill ran on toward its win";
    EXPECT_LE(m_drillHealthAfter, m_drillHealth);

    // Off the unrolled ball, POWER and ATTACK held spring the leap, which leaves the ground,
    // and land into the stance, which lasts while they stay held (over a second).
    EXPECT_TRUE(m_moves.count("bounceunroll"));
    for (const char* handler : {"ch_hold_leap", "ch_lock_strafe"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_GT(m_leapTop, 20.0f) << "the leap never left the ground";
    EXPECT_GT(m_lockFrames, 120u) << "the stance let go while the power was held";
    // Through the stance the HUD shows the held power's button (ATTACK) over the lead's
    // frame, and takes it away after.
    EXPECT_GT(m_lockHintFrames, m_lockFrames / 2);
    EXPECT_TRUE(m_lockHintEnded);
    // POWER and SMASH off the ball: the dash start goes straight into the frenzy, which
    // passes through what it meets.
    for (const char* handler : {"ch_teleport_dash_start", "ch_teleport_frenzy_dash"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_TRUE(m_frenzyPassesThrough);
}
