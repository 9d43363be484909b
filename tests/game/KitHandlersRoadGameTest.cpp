// The kit handlers road (kit_handlers.txt) played in process from the start screen as
// `--input` plays it: the kit stone's riding stance, its guard and the step out of it, the
// skate that hovers into the south wall and stops there, the bumper the stick pushes, the
// spinning top that bounces off the wall, and the step off the stance into the lead's idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"

namespace
{
class KitHandlersRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        std::string previous;
        const auto look = [&](uint32_t)
        {
            CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            if (!node) return;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            m_moves.insert(move);
            const SVec3 o = lead->GetOrigin();
            const float yaw = lead->GetAngles().z;
            if (move == "kit_block_step" && previous != move) m_stepYaw = yaw;
            if (move == "kit_skate")
            {
                m_skateTop = std::max(m_skateTop, o.z);
                m_skateSouth = std::min(m_skateSouth, o.y);
            }
            if (move == "kit_bumper")
            {
                if (m_bumperFrom.z < -1e8f) m_bumperFrom = o;
                m_bumperRode = std::max(m_bumperRode, std::hypot(o.x - m_bumperFrom.x, o.y - m_bumperFrom.y));
            }
            if (move == "kit_top")
            {
                // The top's heading turns when it bounces off what it meets.
                const float heading = std::atan2(lead->GetVelocity().y, lead->GetVelocity().x);
                if (m_topHeadings.empty() || std::fabs(heading - m_topHeadings.back()) > 0.5f)
                    m_topHeadings.push_back(heading);
                m_topFrames++;
            }
            if (move == "idle" && previous == "kit_stand")
                m_styleKeptAtIdle = lead->FindNode("kit_stand") != nullptr;
            previous = move;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_handlers.txt", look));
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_moves;
    float m_stepYaw = 0.0f, m_skateTop = -1e9f, m_skateSouth = 1e9f;
    std::vector<float> m_topHeadings;
    uint32_t m_topFrames = 0;
    SVec3 m_bumperFrom{0.0f, 0.0f, -1e9f};
    float m_bumperRode = 0.0f;
    bool m_styleKeptAtIdle = true;
};
} // namespace

TEST_F(KitHandlersRoadGameTest, TheLeadRidesTheStanceBlocksSkatesIntoTheWallBumpsSpinsAndStepsOff)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    for (const char* handler : {"ch_block", "ch_skating", "ch_bumper_move", "ch_morwick_spinning_top"})
        EXPECT_TRUE(Ran(handler)) << handler;

    // BLOCK let go at once with the stick pushed steps the way the stick leans (south);
    // held longer and let go, the guard goes back to the stance.
    ASSERT_TRUE(m_moves.count("kit_block_step"));
    EXPECT_NEAR(m_stepYaw, -1.5708f, 0.1f) << "the step did not turn to the stick";

    // The skate hovers off the ground, runs south to the wall and stops on it.
    EXPECT_GT(m_skateTop, 15.0f) << "the skate never hovered";
    EXPECT_LT(m_skateSouth, -950.0f) << "the skate never reached the south wall";
    EXPECT_TRUE(m_moves.count("kit_skate_stop")) << "the skate did not stop on the wall";

    // The stick pushes the bumper along.
    EXPECT_GT(m_bumperRode, 40.0f) << "the stick never pushed the bumper";

    // The top spins for its 2.5 s, bouncing off the wall (its heading turns), and moves on.
    EXPECT_GE(m_topFrames, 290u);
    EXPECT_LE(m_topFrames, 310u);
    EXPECT_GE(m_topHeadings.size(), 2u) << "the top never bounced";

    // GUARD steps off: the lead's own idle drops the stance.
    EXPECT_TRUE(m_moves.count("idle"));
    EXPECT_FALSE(m_styleKeptAtIdle) << "the stance outlived the step off";
}
