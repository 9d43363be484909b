// The second boss trials' road played in process as a player starts it, from the start screen,
// one frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the second boss trials (down ten on the course list) and fights the three echoes
// the second trial yard brings in one after another. The test records the boss states each
// enters and what its tactic does: Nhollow's challenge, which turns it to its smash prop and
// sets the prop off; Umbrath's shots at the blast props it names and its pound; Zarquil's
// shield, raised and lowered, and its heal of its fallen ally; and that every echo fell before
// the trials' summary opened.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/BossRoadSeen.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Bosses2RoadGameTest : public StartingGameTest
{
};

// Whether the actor faces the entity (within the tactics' turn threshold).
bool Faces(const CActor* actor, const CEntity* what)
{
    const SVec3 &a = actor->GetOrigin(), &b = what->GetOrigin();
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length <= 0.0f) return false;
    const float yaw = actor->GetAngles().z;
    return (std::cos(yaw) * dx + std::sin(yaw) * dy) / length >= 0.96f;
}
} // namespace

TEST_F(Bosses2RoadGameTest, TheSecondTrialsBringThreeMoreBossesWhoseStatesAndTacticsPlayOutUntilEachFalls)
{
    static const char* const kBosses[] = {"trial2_nhollow", "trial2_umbrath", "trial2_zarquil"};
    std::set<std::string> zones;
    std::map<std::string, SBossSeen> seen;
    SFallWatch fall, ally;
    bool summary = false;
    bool nhollowChallenged = false, nhollowSetOffItsProp = false, nhollowTurned = false;
    uint32_t lastChallenge = 0;
    float nhollowYaw = -100.0f;
    std::set<uint32_t> umbrathShots, umbrathStages;
    bool umbrathTargetedAProp = false;
    bool zarquilShielded = false, zarquilShieldLowered = false, allyHealed = false;
    float allyHealth = -1.0f;
    const auto look = [&](uint32_t)
    {
        summary = summary || std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary";
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_trials2") return;
        fall.Look("trial2_");
        ally.Look("dead_hero");
        IWorld* world = GetWorld();
        LookAtBosses(kBosses, seen);
        // Nhollow's echo turns on the spot; challenged, it turns to its smash prop and, facing
        // it, sets it off and answers the challenge.
        if (CActor* nhollow = Named("trial2_nhollow"); nhollow && gBossId == 7)
        {
            if (nhollowYaw > -100.0f && std::fabs(nhollow->GetAngles().z - nhollowYaw) > 1e-4f)
                nhollowTurned = true;
            nhollowYaw = nhollow->GetAngles().z;
            const CEntity* prop = world->FindEntityByName("nhollow_smash");
            nhollowChallenged = nhollowChallenged || gBossWords[1] == 1;
            if (lastChallenge == 1 && gBossWords[1] == 0 && prop && Faces(nhollow, prop))
                nhollowSetOffItsProp = true;
            lastChallenge = gBossWords[1];
        }
        // Umbrath's echo: its shots name the props it targets.
        if (CActor* umbrath = Named("trial2_umbrath"); umbrath && gBossId == 8)
        {
            umbrathShots.insert(gBossWords[9]);
            umbrathStages.insert(gBossWords[1]);
            const CActorAIDecision* brain = GetActorAIDecision(umbrath->GetBrain());
            for (const char* prop : {"blastme01", "blastme04"})
                if (const CEntity* p = world->FindEntityByName(prop);
                    p &&
                    (umbrath->GetTarget() == p->GetHandle() || (brain && brain->mTarget == p->GetHandle())))
                    umbrathTargetedAProp = true;
        }
        // Zarquil's echo raises its shield (nothing harms it) and lowers it again; it heals its
        // fallen ally once the heroes have worn the ally down.
        if (CActor* zarquil = Named("trial2_zarquil"); zarquil && gBossId == 16)
        {
            if (zarquil->IsInvulnerable() && gBossWords[4] == 2) zarquilShielded = true;
            if (zarquilShielded && !zarquil->IsInvulnerable()) zarquilShieldLowered = true;
            if (CActor* fallen = Named("dead_hero"))
            {
                allyHealed = allyHealed ||
                             (gBossWords[5] != 0 && allyHealth > 0.0f && fallen->GetHealth() > allyHealth);
                allyHealth = fallen->GetHealth();
            }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "bosses2.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_trials2"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    static const struct
    {
        const char* m_pName;
        int32_t m_iState, m_iBoss;
    } kStates[] = {{"trial2_nhollow", 42, 7}, {"trial2_umbrath", 44, 8}, {"trial2_zarquil", 49, 16}};
    for (const auto& b : kStates)
    {
        const SBossSeen& s = seen[b.m_pName];
        EXPECT_TRUE(s.m_states.count(b.m_iState)) << b.m_pName << " never entered boss state " << b.m_iState;
        EXPECT_TRUE(s.m_bossIds.count(b.m_iBoss)) << b.m_pName << " never ran as boss " << b.m_iBoss;
        EXPECT_TRUE(fall.m_fell.count(b.m_pName)) << b.m_pName << " still stands";
    }
    EXPECT_TRUE(ally.m_woke.count("dead_hero")) << "Zarquil's fallen ally never came";

    EXPECT_TRUE(nhollowTurned) << "Nhollow's echo never turned";
    EXPECT_TRUE(nhollowChallenged) << "Nhollow's echo was never challenged";
    EXPECT_TRUE(nhollowSetOffItsProp) << "Nhollow's echo never set off its smash prop facing it";
    EXPECT_TRUE(seen["trial2_nhollow"].m_nodes.count("boss_stamp"))
        << "Nhollow's echo never stamped at its prop";

    EXPECT_TRUE(umbrathShots.count(1) && umbrathShots.count(4)) << "Umbrath's echo never took both its shots";
    EXPECT_TRUE(umbrathTargetedAProp) << "Umbrath's echo never targeted a blast prop";
    EXPECT_TRUE(umbrathStages.count(3)) << "Umbrath's echo never pounded";

    EXPECT_TRUE(zarquilShielded) << "Zarquil's echo never raised its shield";
    EXPECT_TRUE(zarquilShieldLowered) << "Zarquil's echo never lowered its shield";
    EXPECT_TRUE(allyHealed) << "Zarquil's echo never healed its fallen ally";
    EXPECT_TRUE(summary) << "the trials' summary never opened";
}
