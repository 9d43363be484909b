// The trick stone road (kit_handlers2.txt) played in process from the start screen as
// `--input` plays it: the stone's step that brings the guard grub to stand as a sparring
// dummy, the trick stance's hover board that glides at a board's pace a little over the
// ground, its kick that throws the dummy up into the air, the leap and the flying ram that
// strikes the dummy down (the kick and the ram a chain of finishers), the hop off the board
// when ATTACK is let go, the ram over empty ground that lands into the stance, the spin that
// runs out, carries into a kick or leaps out by what stays held, the board run into a wall
// that the lead pushes off and springs away from, the cannonball that the wall throws back,
// and the step off the board that ends the stance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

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
class KitHandlers2RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        std::string previous, dummyPrevious;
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
            const CActor* dummy = AsActor(world->FindEntityByName("grub_guard_1"));
            const CCombatNode* dummyNode = dummy ? dummy->GetCurrentNode() : nullptr;
            const std::string dummyMove = dummyNode ? dummyNode->GetName()->c_str() : "";
            if (move == "kit2_stand" && previous != move && m_dummyAtStance.z < -1e8f && dummy)
                m_dummyAtStance = dummy->GetOrigin();
            if (move == "kit2_board")
            {
                const SVec3 v = lead->GetVelocity();
                m_boardSpeedLow = std::min(m_boardSpeedLow, std::hypot(v.x, v.y));
                m_boardSpeedHigh = std::max(m_boardSpeedHigh, std::hypot(v.x, v.y));
                m_boardHeight = std::max(m_boardHeight, o.z);
                if (dummy && previous != move && m_dummyBeforeKick < 0.0f) m_dummyBeforeKick = dummy->GetHealth();
            }
            if (dummyMove == "popupstart")
            {
                m_dummyHeight = std::max(m_dummyHeight, dummy->GetOrigin().z);
                m_dummyAfterKick = dummy->GetHealth();
            }
            if (dummyPrevious == "popupstart" && dummyMove != dummyPrevious) m_dummyAfterPopup = dummyMove;
            if (m_moves.count("kit2_ram_hit") && (!dummy || dummy->GetHealth() <= 0.0f)) m_dummyDown = true;
            if (previous == "kit2_board" && move != previous) m_afterBoard.insert(move);
            if (previous == "attackknockback2" && move == "kit2_ram_land") m_ramLandHeight = o.z;
            if (previous == "kit2_ram_land" && move == "kit2_stand") m_backFromRamLand = true;
            if (previous == "kit2_spin" && move != previous) m_afterSpin.insert(move);
            if (move == "kit2_spin")
            {
                if (previous != move) m_spinFrames = 0;
                ++m_spinFrames;
                if (m_spinFrames > m_longestSpin) m_longestSpin = m_spinFrames;
            }
            if (move == "kit2_wall_push" && previous != move) m_pushYaw = lead->GetAngles().z;
            if (previous == "kit2_wall_push" && move == "kit2_wall_spring")
            {
                m_springYaw = lead->GetAngles().z;
                m_springFrom = o;
            }
            if (previous == "kit2_wall_spring" && move != previous) m_springTo = o;
            if (move == "kit2_cannonball")
            {
                const SVec3 v = lead->GetVelocity();
                m_cannonSpeed = std::max(m_cannonSpeed, std::hypot(v.x, v.y));
                m_cannonHeading = std::atan2(v.y, v.x);
            }
            if (previous == "kit2_cannonball" && move == "kit2_cannon_bounce")
                m_cannonBack = std::atan2(lead->GetVelocity().y, lead->GetVelocity().x);
            // The special meter's rise over the board's kick and over the ram, both finishers.
            const float meter = lead->GetSpecialMeter();
            if (move == "popupattack2") m_meterAtKick = std::max(m_meterAtKick, meter - m_meterBefore);
            else if (move == "attackknockback2" || move == "kit2_ram_hit")
                m_meterAtRam = std::max(m_meterAtRam, meter - m_meterBefore);
            else
                m_meterBefore = meter;
            previous = move;
            dummyPrevious = dummyMove;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_handlers2.txt", look));
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_moves, m_afterBoard, m_afterSpin;
    uint32_t m_spinFrames = 0, m_longestSpin = 0;
    float m_pushYaw = 10.0f, m_springYaw = 10.0f, m_cannonSpeed = 0.0f, m_cannonHeading = 0.0f, m_cannonBack = 10.0f;
    SVec3 m_springFrom{0.0f, 0.0f, -1e9f}, m_springTo{0.0f, 0.0f, -1e9f};
    std::string m_dummyAfterPopup;
    SVec3 m_dummyAtStance{0.0f, 0.0f, -1e9f};
    float m_boardSpeedLow = 1e9f, m_boardSpeedHigh = 0.0f, m_boardHeight = -1e9f;
    float m_dummyBeforeKick = -1.0f, m_dummyAfterKick = -1.0f, m_dummyHeight = -1e9f;
    float m_ramLandHeight = -1e9f, m_meterBefore = 0.0f, m_meterAtKick = 0.0f, m_meterAtRam = 0.0f;
    bool m_dummyDown = false, m_backFromRamLand = false;
};
} // namespace

TEST_F(KitHandlers2RoadGameTest, TheLeadRidesTheBoardKicksTheDummyUpRamsItDownAndStepsOff)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    for (const char* handler : {"ch_tavrin_surfing", "ch_jump", "ch_fly_charge", "ch_popup_attack", "ch_wall_lunge",
                                "ch_fastball"})
        EXPECT_TRUE(Ran(handler)) << handler;

    // The stone's step brought the guard grub to stand east of the stone.
    EXPECT_LT(FlatDistance(m_dummyAtStance, {400.0f, -925.0f, 0.0f}), 20.0f) << "the dummy never came to the stone";

    // The board glides at its own pace of 200, held a little over the ground.
    EXPECT_GT(m_boardSpeedLow, 180.0f);
    EXPECT_LT(m_boardSpeedHigh, 220.0f) << "the board ran at a skate's pace";
    EXPECT_GT(m_boardHeight, 15.0f) << "the board never rose off the ground";

    // SMASH on the board kicks the dummy up into the air; it floats and comes down on its
    // back.
    ASSERT_GT(m_dummyBeforeKick, 0.0f);
    EXPECT_LT(m_dummyAfterKick, m_dummyBeforeKick) << "the kick did not strike the dummy";
    EXPECT_GT(m_dummyHeight, 20.0f) << "the dummy never rose";
    EXPECT_EQ(m_dummyAfterPopup, "popupland");

    // The ram from the leap strikes the dummy down and drops back.
    EXPECT_TRUE(m_moves.count("kit2_ram_hit")) << "the ram never met the dummy";
    EXPECT_TRUE(m_dummyDown) << "the ram did not strike the dummy down";

    // Both are finishers: the kick starts the lead's chain of them, and the ram, the
    // second in the chain, fills the special meter four times as much as a first one.
    EXPECT_GT(m_meterAtKick, 0.0f);
    EXPECT_GT(m_meterAtRam, 2.0f * m_meterAtKick) << "the ram did not follow the kick in a chain of finishers";

    // ATTACK let go hops off the board, GUARD held steps off it into the lead's own idle.
    EXPECT_TRUE(m_afterBoard.count("kit2_board_off"));
    EXPECT_TRUE(m_afterBoard.count("popupattack2"));
    EXPECT_TRUE(m_afterBoard.count("idle"));

    // The ram over empty ground comes down on it and lands into the stance, rather than
    // hanging in the ram.
    EXPECT_LT(m_ramLandHeight, 3.0f) << "the ram never came down on the ground";
    EXPECT_TRUE(m_backFromRamLand);

    // The spin tapped runs out into the stance after its 0.8 s; SMASH still held carries it
    // into the kick and MOVE held leaps out of it.
    EXPECT_TRUE(m_afterSpin.count("kit2_stand"));
    EXPECT_TRUE(m_afterSpin.count("kit2_spin_kick"));
    EXPECT_TRUE(m_afterSpin.count("kit2_leap"));
    EXPECT_GE(m_longestSpin, 96u) << "the spin ran out before its 0.8 s";

    // The board run head-on into the south wall pushes off it: the lead turns its back to
    // the wall and springs away north.
    EXPECT_LT(std::fabs(std::remainder(m_pushYaw + 1.5707964f, 6.2831853f)), 0.2f) << "the board met no wall";
    EXPECT_LT(std::fabs(std::remainder(m_springYaw - 1.5707964f, 6.2831853f)), 0.2f)
        << "the push did not turn the lead from the wall";
    EXPECT_GT(m_springTo.y - m_springFrom.y, 100.0f) << "the lead never sprang off the wall";

    // The cannonball flies fast at the wall, which throws it back.
    EXPECT_GT(m_cannonSpeed, 550.0f);
    EXPECT_GT(std::fabs(std::remainder(m_cannonBack - m_cannonHeading, 6.2831853f)), 2.5f)
        << "the wall did not throw the cannonball back";

    // Stepped off the board, the lead has left the stance.
    CActor* lead = GetActor(GetPlayerActor(0));
    ASSERT_NE(lead, nullptr);
    EXPECT_TRUE(InNode(lead, "idle"));
    EXPECT_EQ(lead->FindNode("kit2_stand"), nullptr) << "the stance outlived the step off the board";
}
