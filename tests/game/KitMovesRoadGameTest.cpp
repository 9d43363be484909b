// The kit moves road (kit_moves.txt) played in process from the start screen as `--input`
// plays it: the lead hero's moves in the air from its air stance, the drill of timed buttons
// that a charged slam opens, its rush, and the arc of chain lightning held on into the storm.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "input/Input.h"

namespace
{
class KitMovesRoadGameTest : public StartingGameTest
{
  protected:
    // Plays the road to its end, recording the handlers of the lead hero's moves, the moves
    // it entered in the air, the foes each move hurt and how far the drill went.
    void PlayRoad()
    {
        SHurtWatch hurt;
        std::string last;
        const auto look = [&](uint32_t)
        {
            const CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            if (!node) return;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            if (move != last && lead->GetSupport() == 0 && !lead->TestFlag(2)) m_airMoves.insert(move);
            last = move;
            if (move == "drill_buttons")
                if (const CButtonTapData* drill = g_buttonTapData.Find(lead->GetHandle()))
                {
                    m_drillFlags |= drill->uFlags & (CButtonTapData::kPromptShown | CButtonTapData::kDone);
                    const int32_t step = drill->uFlags & CButtonTapData::kStepMask;
                    if (step > m_drillSteps) m_drillSteps = step;
                }
            hurt.Look([&](uint32_t foe) { m_hurtBy[move].insert(foe); });
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_moves.txt", look));
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }
    size_t Hurt(const char* move) const
    {
        const auto found = m_hurtBy.find(move);
        return found == m_hurtBy.end() ? 0u : found->second.size();
    }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_airMoves;
    std::map<std::string, std::set<uint32_t>> m_hurtBy;
    uint8_t m_drillFlags = 0;
    int32_t m_drillSteps = 0;
};
} // namespace

TEST_F(KitMovesRoadGameTest, TheLeadDivesSlamsPassesTheDrillRushesAndChainsLightningThroughTheFoes)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");

    // GUARD at a jump's top takes the air stance; its four moves start in the air.
    for (const char* move : {"divekick_prep", "divekick", "jumpattackloop", "jumpsmash", "jumpslam", "jumppunch"})
        EXPECT_TRUE(m_airMoves.count(move)) << move << " never began in the air";
    for (const char* handler : {"ch_dive_kick_prep", "ch_dive_kick", "ch_jump_attack", "ch_jump_smash",
                                "ch_jump_smash_release", "ch_jump_punch"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_GE(Hurt("jumpattackloop"), 1u) << "the diving attack strikes what it dives into";

    // The charged slam lands into the drill: its prompt over the hero, and the three buttons
    // pressed each in its window win it.
    EXPECT_TRUE(Ran("ch_button_tap_sequence"));
    EXPECT_TRUE(m_drillFlags & CButtonTapData::kPromptShown) << "no prompt shown";
    EXPECT_EQ(m_drillSteps, 3) << "steps passed";
    EXPECT_TRUE(m_drillFlags & CButtonTapData::kDone);

    // The rush waits, then lunges into the grub guard.
    EXPECT_TRUE(Ran("ch_grivak_lunge"));
    EXPECT_GE(Hurt("power_tavi_rush"), 1u);

    // The arc strikes the foes it links at each tap; held on, the storm shocks three.
    EXPECT_TRUE(Ran("ch_brannoc_lightning"));
    EXPECT_TRUE(Ran("ch_calvane_chain_lightning"));
    EXPECT_GE(Hurt("power_boost_arc"), 3u);
    EXPECT_GE(Hurt("power_boost_storm"), 3u);
}
