// The kit handlers road (kit_handlers.txt) played in process from the start screen as
// `--input` plays it: the kit stone's riding stance with its lock-on ray, its guard and the
// step out of it toward the sparring grub, the skate that hovers into the grub, carries it
// and stops on what it meets, the bumper the stick pushes, the spinning top that bounces off
// the walls, and the flight that the lead cannot keep, which ends the stance.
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
            IWorld* world = GetWorld();
            if (!node || !world) return;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            m_moves.insert(move);
            const SVec3 o = lead->GetOrigin();
            const CActor* grub = AsActor(world->FindEntityByName("grub_scout_1"));
            if (move == "kit_block_step" && previous != move && grub)
            {
                const SVec3 g = grub->GetOrigin();
                m_stepOff = std::remainder(lead->GetAngles().z - std::atan2(g.y - o.y, g.x - o.x), 6.2831853f);
            }
            if (move == "kit_block_step") m_stepFrames++;
            if (move == "kit_skate")
            {
                if (grub && previous != move) m_grubBefore = grub->GetHealth();
                m_skateWeightless = m_skateWeightless || lead->TestFlag(kFlagNoGravity);
            }
            if (move == "kit_skate_stop" && lead->TestFlag(kFlagNoGravity)) m_weightlessAfterSkate = true;
            if (move == "kit_skate_carry" && grub) m_grubCarried = grub->GetHealth();
            if (move == "kit_bumper")
            {
                if (m_bumperFrom.z < -1e8f) m_bumperFrom = o;
                m_bumperRode = std::max(m_bumperRode, std::hypot(o.x - m_bumperFrom.x, o.y - m_bumperFrom.y));
            }
            if (move == "kit_top")
            {
                // The top's heading turns when it bounces off what it meets.
                const float heading = std::atan2(lead->GetVelocity().y, lead->GetVelocity().x);
                if (m_topHeadings.empty() || std::fabs(std::remainder(heading - m_topHeadings.back(), 6.2831853f)) > 0.5f)
                    m_topHeadings.push_back(heading);
                m_topFrames++;
            }
            if (previous == "kit_lockon" && move != previous) m_afterLockOn = move;
            if (previous == "kit_stand2" && move == "idle") m_landedIntoIdle = true;
            previous = move;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_handlers.txt", look));
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_moves;
    std::string m_afterLockOn;
    float m_stepOff = 10.0f,  m_grubBefore = -1.0f, m_grubCarried = -1.0f;
    SVec3 m_bumperFrom{0.0f, 0.0f, -1e9f};
    float m_bumperRode = 0.0f;
    std::vector<float> m_topHeadings;
    uint32_t m_topFrames = 0, m_stepFrames = 0;
    bool m_landedIntoIdle = false, m_skateWeightless = false, m_weightlessAfterSkate = false;
};
} // namespace

TEST_F(KitHandlersRoadGameTest, TheLeadRidesTheStanceLocksOnSkatesAFoeAlongBumpsSpinsAndComesDown)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    for (const char* handler :
         {"ch_lockon", "ch_block", "ch_pellora_stick", "ch_skating", "ch_charge_move", "ch_trip", "ch_bumper_move",
         "ch_morwick_spinning_top"})
        EXPECT_TRUE(Ran(handler)) << handler;

    // The lock-on ray meets nothing along the facing: the cast plays out into the stance.
    EXPECT_EQ(m_afterLockOn, "kit_stand2");

    // BLOCK let go at once with the stick pushed steps the way the stick leans, toward the
    // grub; held longer and let go, the guard goes back to the riding side.
    ASSERT_TRUE(m_moves.count("kit_block_step"));
    EXPECT_LT(std::fabs(m_stepOff), 0.2f) << "the step did not turn to the stick";
    // The stick still pushed as the step ends steps on once more (two steps' time), and
    // let go, the rider stands.
    EXPECT_GT(m_stepFrames, 180u) << "the step did not step on while the stick stayed pushed";
    EXPECT_LT(m_stepFrames, 300u) << "the step went on with the stick let go";

    // The skate hovers free of gravity, runs into the grub, carries it along (hurting it)
    // and stops on what it meets, where the rider's weight comes back.
    EXPECT_TRUE(m_skateWeightless) << "the skate never hovered";
    EXPECT_FALSE(m_weightlessAfterSkate) << "the rider kept hovering after the skate";
    ASSERT_GT(m_grubBefore, 0.0f) << "the skate found no grub to run into";
    EXPECT_LT(m_grubCarried, m_grubBefore) << "the skate did not strike the grub it carried";
    EXPECT_TRUE(m_moves.count("kit_skate_stop")) << "the carry never stopped on what it met";

    // The stick pushes the bumper along.
    EXPECT_GT(m_bumperRode, 40.0f) << "the stick never pushed the bumper";

    // The top spins for its 2.5 s, bouncing off the walls (its heading turns), and moves on.
    EXPECT_GE(m_topFrames, 290u);
    EXPECT_LE(m_topFrames, 310u);
    EXPECT_GE(m_topHeadings.size(), 2u) << "the top never bounced";

    // SMASH takes to the air; without the gift of flight the lead comes down at once into
    // its own idle, which drops the stance.
    EXPECT_TRUE(m_landedIntoIdle);
    CActor* lead = GetActor(GetPlayerActor(0));
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->FindNode("kit_stand"), nullptr) << "the stance outlived the landing";
}
