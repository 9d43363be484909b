// The kit2 road (kit2.txt) played in process from the start screen as `--input` plays it:
// the kit stone's standing side takes to the surf, which hovers and climbs while MOVE is
// held, the stick steers it at the sparring grub, and SMASH kicks off the board into the
// grub, after which the kicker has its weight again and drops back to the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "actors/Actor.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"

namespace
{
class Kit2RoadGameTest : public StartingGameTest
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
            const SVec3 o = lead->GetOrigin();
            const CActor* grub = AsActor(world->FindEntityByName("grub_scout_1"));
            if (move == "kit_surf")
            {
                if (previous != move)
                {
                    m_surfFrom = o.z;
                    m_grubBefore = grub ? grub->GetHealth() : -1.0f;
                }
                m_surfRan = m_surfRan || node->GetHandler() == GetCombatNodeHandler("ch_surfing");
                m_surfWeightless = m_surfWeightless || lead->TestFlag(kFlagNoGravity);
                m_surfTop = std::max(m_surfTop, o.z - m_surfFrom);
            }
            if (move == "kit_surf_kick")
            {
                if (previous != move) m_kickFrom = o.z - m_surfFrom;
                m_kickWeightless = m_kickWeightless || lead->TestFlag(kFlagNoGravity);
                m_kickLow = std::min(m_kickLow, o.z - m_surfFrom);
                if (grub)
                {
                    m_grubAfter = grub->GetHealth();
                    const CCombatNode* reaction = grub->GetCurrentNode();
                    m_grubReeled = m_grubReeled || (reaction && std::string(reaction->GetName()->c_str()) == "pain");
                }
            }
            if (previous == "kit_surf_kick" && move != previous) m_afterKick = move;
            previous = move;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit2.txt", look));
    }

    std::string m_afterKick;
    float m_surfFrom = 0.0f, m_surfTop = 0.0f, m_kickFrom = 0.0f, m_kickLow = 1e9f;
    float m_grubBefore = -1.0f, m_grubAfter = -1.0f;
    bool m_surfRan = false, m_surfWeightless = false, m_kickWeightless = false, m_grubReeled = false;
};
} // namespace

TEST_F(Kit2RoadGameTest, TheLeadSurfsAtTheGrubKicksItOffTheBoardAndDropsBackDown)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");

    // ATTACK on the standing side surfs: weightless, climbing while MOVE is held.
    EXPECT_TRUE(m_surfRan) << "the surf never ran";
    EXPECT_TRUE(m_surfWeightless) << "the surf never hovered";
    EXPECT_GT(m_surfTop, 12.0f) << "MOVE held did not climb";

    // SMASH leaves the board by its chain: the kicker's weight comes back at once and it
    // falls from where it surfed to the ground, while the kick strikes the grub.
    EXPECT_GT(m_kickFrom, 12.0f) << "the kick did not start in the air";
    EXPECT_FALSE(m_kickWeightless) << "the kicker stayed weightless after leaving the surf";
    EXPECT_LT(m_kickLow, 3.0f) << "the kicker never came down";
    ASSERT_GT(m_grubBefore, 0.0f) << "no grub sparred at the stone";
    EXPECT_LT(m_grubAfter, m_grubBefore) << "the kick missed the grub";
    EXPECT_TRUE(m_grubReeled) << "the grub did not reel from the kick";
    EXPECT_EQ(m_afterKick, "kit_stand2");
}
