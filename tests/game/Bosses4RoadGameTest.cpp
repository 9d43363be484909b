// The fourth boss trials' road played in process as a player starts it, from the start screen,
// one frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the fourth boss trials (down twelve on the course list) and fights the four
// echoes the fourth trial yard brings in one after another. The test records the boss states
// each enters and what its tactic does: Vesk's two gestures, each setting off its own magic
// prop, its rage filling the HUD's overlay to the full and bursting out in its power; the
// Jevvet engine's still stage, quaking where it stands, and its charge after; Skellow's dive,
// which leaves it cornered, its slams and its weakened spin; Thessiq's run at the lead in the
// flow; and that every echo fell before the trials' summary opened.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/BossRoadSeen.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Bosses4RoadGameTest : public StartingGameTest
{
};

int32_t ActCount(const char* name)
{
    const CActionEntity* prop = AsActionEntity(GetWorld()->FindEntityByName(name));
    return prop ? prop->GetActCount() : -1;
}
} // namespace

TEST_F(Bosses4RoadGameTest, TheFourthTrialsBringFourMoreBossesWhoseStatesAndTacticsPlayOutUntilEachFalls)
{
    static const char* const kBosses[] = {"trial4_vesk", "trial4_jevvetbot", "trial4_skellow", "trial4_thessiq"};
    std::set<std::string> zones;
    std::map<std::string, SBossSeen> seen;
    SFallWatch fall;
    bool summary = false, summaryBeforeAllFell = false;
    // Vesk's echo: the props each gesture set off, and its rage.
    int32_t magicBefore[2] = {-1, -1};
    bool magicSetOff[2] = {false, false};
    bool rageFull = false, rageSpent = false;
    // The Jevvet engine's stages; Skellow's dive and what came after it; Thessiq's flow.
    std::set<uint32_t> jevvetStages;
    bool skellowDived = false, skellowCorneredAfterDive = false, skellowWeak = false;
    bool thessiqInFlow = false, thessiqCameInFlow = false;
    float thessiqFlowStart = -1.0f;
    const auto look = [&](uint32_t)
    {
        if (!summary && std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary")
        {
            summary = true;
            summaryBeforeAllFell = fall.m_fell.size() < 4;
        }
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_trials4") return;
        fall.Look("trial4_");
        LookAtBosses(kBosses, seen);
        if (Named("trial4_vesk") && gBossId == 5)
        {
            static const char* const kMagic[2] = {"veskmagic", "veskmagic2"};
            for (int32_t i = 0; i < 2; ++i)
            {
                const int32_t count = ActCount(kMagic[i]);
                if (magicBefore[i] < 0)
                    magicBefore[i] = count;
                else if (count > magicBefore[i])
                    magicSetOff[i] = true;
            }
            if (gBossWords[1] != 0)
            {
                // The rage shows on the HUD's overlay meter: the think that finds it full (20)
                // fills the meter, and spends the rage when the echo's power is free.
                if (GetHud().GetOverlayLevel() >= 1.0f)
                {
                    rageFull = true;
                    if (GetBossFloat(3) < 1.0f) rageSpent = true;
                }
            }
        }
        if (Named("trial4_jevvetbot") && gBossId == 15) jevvetStages.insert(gBossWords[1]);
        if (CActor* skellow = Named("trial4_skellow"); skellow && gBossId == 3)
        {
            const CCombatNode* node = skellow->GetCurrentNode();
            if (node && std::string(node->GetName()->c_str()) == "flier_dive") skellowDived = true;
            if (skellowDived && gBossWords[1] == 1) skellowCorneredAfterDive = true;
            if (gBossWords[3] == 1) skellowWeak = true;
        }
        // Thessiq's echo in the flow comes straight at the lead: nearer to her than when the
        // flow began.
        if (CActor* thessiq = Named("trial4_thessiq"); thessiq && gBossId == 11 && GetBossByte(kBossInflowWord, 2) != 0)
        {
            const CActor* lead = GetPlayerHero(0);
            const float away = lead ? FlatDistance(thessiq->GetOrigin(), lead->GetOrigin()) : -1.0f;
            if (!thessiqInFlow) thessiqFlowStart = away;
            thessiqInFlow = true;
            if (away >= 0.0f && away < thessiqFlowStart - 100.0f) thessiqCameInFlow = true;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "bosses4.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_trials4"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    static const struct
    {
        const char* m_pName;
        int32_t m_iState, m_iBoss; // Vesk's and the engine's states leave for Idle in the think
                                   // they are entered: 0 there, the boss id tells it ran
        std::set<std::string> m_nodes; // moves its tactic presses
    } kStates[] = {{"trial4_vesk", 0, 5, {"boss_leap", "boss_stamp"}},
                   {"trial4_jevvetbot", 0, 15, {"boss_quake"}},
                   {"trial4_skellow", 36, 3, {"flier_dive", "flier_slam", "airspin"}},
                   {"trial4_thessiq", 0, 11, {}}};
    for (const auto& b : kStates)
    {
        const SBossSeen& s = seen[b.m_pName];
        if (b.m_iState != 0)
        {
            EXPECT_TRUE(s.m_states.count(b.m_iState)) << b.m_pName << " never entered boss state " << b.m_iState;
        }
        EXPECT_TRUE(s.m_bossIds.count(b.m_iBoss)) << b.m_pName << " never ran as boss " << b.m_iBoss;
        for (const std::string& node : b.m_nodes)
            EXPECT_TRUE(s.m_nodes.count(node)) << b.m_pName << " never went into " << node;
        EXPECT_TRUE(fall.m_fell.count(b.m_pName)) << b.m_pName << " still stands";
    }
    EXPECT_TRUE(magicSetOff[0]) << "Vesk's echo's first gesture never set off veskmagic";
    EXPECT_TRUE(magicSetOff[1]) << "Vesk's echo's second gesture never set off veskmagic2";
    EXPECT_TRUE(rageFull) << "Vesk's echo's rage never filled the HUD's meter";
    EXPECT_TRUE(rageSpent) << "Vesk's echo's full rage was never spent";
    for (uint32_t stage : {2u, 3u})
        EXPECT_TRUE(jevvetStages.count(stage)) << "the Jevvet engine's echo never reached stage " << stage;
    EXPECT_TRUE(skellowDived) << "Skellow's echo never dived";
    EXPECT_TRUE(skellowCorneredAfterDive) << "Skellow's echo's dive never left it cornered";
    EXPECT_TRUE(skellowWeak) << "Skellow's echo was never weakened";
    EXPECT_TRUE(thessiqInFlow) << "Thessiq's echo never went into the flow";
    EXPECT_TRUE(thessiqCameInFlow) << "Thessiq's echo never came at the lead in the flow";
    EXPECT_TRUE(summary) << "the trials' summary never opened";
    EXPECT_FALSE(summaryBeforeAllFell) << "the trials' summary opened before every echo fell";
}
