// The third boss trials' road played in process as a player starts it, from the start screen,
// one frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the third boss trials (down eleven on the course list) and fights the five
// echoes the third trial yard brings in one after another. The test records the boss states
// each enters and what its tactic does: Ghorrat's landing on its deck at the landing mark with
// its landing blow, its blows from the deck and its rise off it again; Haldrun's aim and leap
// and its blows after; Brasko's circling and its weakened spin; Krogath's runs to its two target
// props, each smashed until it broke; Quellan's three power sets, one per phase, and the moves
// of its last; and that every echo fell before the trials' summary opened.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTacticSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/BossRoadSeen.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Bosses3RoadGameTest : public StartingGameTest
{
};

} // namespace

TEST_F(Bosses3RoadGameTest, TheThirdTrialsBringFiveMoreBossesWhoseStatesAndTacticsPlayOutUntilEachFalls)
{
    static const char* const kBosses[] = {"trial3_ghorrat", "trial3_haldrun", "trial3_brasko", "trial3_krogath", "trial3_quellan"};
    std::set<std::string> zones;
    std::map<std::string, SBossSeen> seen;
    SFallWatch fall;
    bool summary = false, summaryBeforeAllFell = false;
    bool ghorratOnDeck = false, ghorratAtLanding = false, ghorratOffDeckAgain = false;
    bool haldrunAimed = false, braskoWeak = false;
    // Krogath's echo's target props: standing when it came in, and broken while it stood by.
    static const char* const kTargets[] = {"krogath_target01", "krogath_target02"};
    std::set<std::string> targetsSeen, targetsBrokenByKrogath;
    std::set<std::string> quellanFirstPowers; // its first power's name through the fight
    const auto look = [&](uint32_t)
    {
        if (!summary && std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary")
        {
            summary = true;
            summaryBeforeAllFell = fall.m_fell.size() < 5;
        }
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_trials3") return;
        fall.Look("trial3_");
        LookAtBosses(kBosses, seen);
        // Ghorrat's echo: on its deck it stands at the landing mark; its deck phase ends and it
        // fights off the deck again.
        if (CActor* ghorrat = Named("trial3_ghorrat"); ghorrat && gBossId == 9)
        {
            if (gBossWords[1] == 1)
            {
                ghorratOnDeck = true;
                if (const CEntity* land = GetWorld()->FindEntityByName("wp_deckland");
                    land && FlatDistance(ghorrat->GetOrigin(), land->GetOrigin()) < 1.0f)
                    ghorratAtLanding = true;
            }
            else if (ghorratOnDeck)
                ghorratOffDeckAgain = true;
        }
        // Haldrun's echo takes aim (its aim time set) before it strikes.
        if (Named("trial3_haldrun") && gBossId == 6 && GetBossFloat(4) > 0.0f) haldrunAimed = true;
        if (Named("trial3_brasko") && gBossId == 1 && gBossWords[3] == 1) braskoWeak = true;
        if (CActor* quellan = Named("trial3_quellan"); quellan && gBossId == 12)
            quellanFirstPowers.insert(bosstactic::GetPowerNameOf(quellan, 0));
        if (CActor* krogath = Named("trial3_krogath"))
            for (const char* name : kTargets)
            {
                // The props' places, fixed in the yard.
                static const std::map<std::string, SVec3> kAt = {{"krogath_target01", {250.0f, 150.0f, 0.0f}},
                                                                 {"krogath_target02", {-250.0f, 150.0f, 0.0f}}};
                if (GetWorld()->FindEntityByName(name))
                    targetsSeen.insert(name);
                else if (targetsSeen.count(name) && FlatDistance(krogath->GetOrigin(), kAt.at(name)) < 200.0f)
                    targetsBrokenByKrogath.insert(name);
            }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "bosses3.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_trials3"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    static const struct
    {
        const char* m_pName;
        int32_t m_iState, m_iBoss; // Krogath's and Quellan's states leave for Idle in the think they
                                   // are entered: 0 there, the boss id tells it ran
        std::set<std::string> m_nodes; // moves its tactic presses
    } kStates[] = {{"trial3_ghorrat", 39, 9, {"deck_land", "deck_rise", "flier_burn", "flier_slam"}},
                   {"trial3_haldrun", 38, 6, {"boss_leap", "boss_sweep", "boss_quake", "boss_stamp"}},
                   {"trial3_brasko", 34, 1, {"flying", "airspin"}},
                   {"trial3_krogath", 0, 2, {"run", "boss_quake"}},
                   {"trial3_quellan", 0, 12, {"power6", "power7", "power8"}}};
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
    EXPECT_TRUE(ghorratOnDeck) << "Ghorrat's echo never went onto its deck";
    EXPECT_TRUE(ghorratAtLanding) << "Ghorrat's echo never came down at its deck's landing mark";
    EXPECT_TRUE(ghorratOffDeckAgain) << "Ghorrat's echo never left its deck";
    EXPECT_TRUE(haldrunAimed) << "Haldrun's echo never took aim";
    EXPECT_TRUE(braskoWeak) << "Brasko's echo was never weakened";
    for (const char* power : {"power1", "power4", "power6"})
        EXPECT_TRUE(quellanFirstPowers.count(power)) << "Quellan's echo never had its power set led by " << power;
    for (const char* name : kTargets)
        EXPECT_TRUE(targetsBrokenByKrogath.count(name)) << "Krogath's echo never smashed " << name;
    EXPECT_TRUE(summary) << "the trials' summary never opened";
    EXPECT_FALSE(summaryBeforeAllFell) << "the trials' summary opened before every echo fell";
}
