// The boss trials' road played in process as a player starts it, from the start screen, one frame
// of its script at a time: the party goes from the causeway to the landing's training room, starts
// the boss trials (the course list's last) and fights the five bosses' echoes the trial yard
// brings in one after another (Vantrok's twice). Each echo runs its own boss state and tactic: the
// test records the boss states each enters, what its tactic does in the yard (Umbrath's leap,
// Vantrok's lightning and collapse, Sylquine's heals of its partner, Ghorrat's coming in at its
// marks, Skellow's flight and its slams from the air), the yard's props their tactics move
// (Umbrath's snap mark, Ghorrat's deck gun held at its rest), Vantrok's second coming with its
// shield raised, which of them struck the party, and that every one fell before the trials'
// summary opened.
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
#include "entities/kinds/WaypointEnt.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class BossesRoadGameTest : public StartingGameTest
{
};

// What the road saw of one boss's echo.
struct SBossSeen
{
    std::set<int32_t> m_states; // the brain states it was in
    std::set<int32_t> m_bossIds; // the running boss named while it stood
    std::set<std::string> m_nodes;
    bool m_flew = false;
    bool m_struck = false; // a hero lost health while it was the only trial foe standing
    bool m_struckFromTheAir = false;
};

// The heroes' summed health.
float PartyHealth()
{
    CGame& game = GetGameObject();
    float sum = 0.0f;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (const CActor* hero = GetActor(game.GetHero(i))) sum += std::fmax(hero->GetHealth(), 0.0f);
    return sum;
}

bool AtAMark(const SVec3& at)
{
    IWorld* world = GetWorld();
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
    {
        const CWaypointEntity* mark = AsWaypoint(world->GetEntityByIndex(i));
        if (!mark || std::string(mark->GetName().c_str()).rfind("wp_ghorrat", 0) != 0) continue;
        const SVec3& m = mark->GetOrigin();
        if (std::hypot(at.x - m.x, at.y - m.y) < 1.0f) return true;
    }
    return false;
}
} // namespace

TEST_F(BossesRoadGameTest, TheTrialsBringEachBossInTurnWhoseStateAndTacticPlayOutUntilItFalls)
{
    static const char* const kBosses[] = {"trial_umbrath", "trial_vantrok", "trial_sylquine", "trial_ghorrat",
                                          "trial_skellow"};
    std::set<std::string> zones;
    std::map<std::string, SBossSeen> seen;
    SFallWatch fall, partner;
    std::set<uint32_t> vantrokModes;
    bool ghorratAtAMark = false, marrockHealed = false, summary = false;
    bool snapFollowedUmbrath = false, gunHeldAtRest = false, shieldFedByNoMachine = false;
    std::set<uint32_t> vantrokEchoes;
    float marrockHealth = -1.0f, partyHealth = -1.0f;
    const auto look = [&](uint32_t)
    {
        summary = summary || std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary";
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_trials") return;
        fall.Look("trial_");
        partner.Look("Marrock");
        IWorld* world = GetWorld();
        // The trial foes standing now: one boss's echo at a time (Sylquine's with Marrock).
        const char* standing = nullptr;
        int32_t count = 0;
        for (const char* name : kBosses)
        {
            CActor* boss = AsActor(world->FindEntityByName(name));
            if (!boss || !boss->IsAlive()) continue;
            standing = name;
            ++count;
            SBossSeen& s = seen[name];
            if (CActorAIDecision* brain = GetActorAIDecision(boss->GetBrain()))
                s.m_states.insert(brain->GetMachine().GetCurrentId());
            s.m_bossIds.insert(gBossId);
            if (const CCombatNode* node = boss->GetCurrentNode()) s.m_nodes.insert(node->GetName()->c_str());
            s.m_flew = s.m_flew || boss->IsFlying();
            if (gBossId == 14) vantrokModes.insert(gBossWords[2]);
            if (std::string(name) == "trial_ghorrat") ghorratAtAMark = ghorratAtAMark || AtAMark(boss->GetOrigin());
        }
        // The props the tactics move: Umbrath's snap mark goes with it, and Ghorrat's deck
        // gun is held level at its rest (it was set down tilted beside it).
        const CActor* umbrath = AsActor(world->FindEntityByName("trial_umbrath"));
        const CEntity* snap = world->FindEntityByName("umbrath_snap");
        if (umbrath && umbrath->IsAlive() && snap && gBossId == 8)
        {
            const SVec3 &a = umbrath->GetOrigin(), &b = snap->GetOrigin();
            snapFollowedUmbrath = snapFollowedUmbrath || (std::hypot(a.x - b.x, a.y - b.y) < 1.0f);
        }
        // Vantrok's echo comes twice; the second time its shield stands in the yard and its
        // tactic counts the machines that feed it: none.
        const CActor* vantrok = AsActor(world->FindEntityByName("trial_vantrok"));
        if (vantrok && vantrok->IsAlive())
        {
            vantrokEchoes.insert(vantrok->GetHandle());
            shieldFedByNoMachine = shieldFedByNoMachine ||
                                   (gBossId == 14 && world->FindEntityByName("vantrok_shield") && gBossWords[3] == 0);
        }
        const CActor* ghorrat = AsActor(world->FindEntityByName("trial_ghorrat"));
        const CEntity* gun = world->FindEntityByName("the_gun");
        const CEntity* rest = world->FindEntityByName("gun_reset_pos");
        if (ghorrat && ghorrat->IsAlive() && gun && rest)
        {
            const SVec3 &g = gun->GetOrigin(), &r = rest->GetOrigin();
            gunHeldAtRest = gunHeldAtRest ||
                            (std::hypot(g.x - r.x, g.y - r.y) < 1.0f && std::fabs(gun->GetAngles().x) < 0.001f);
        }
        if (CActor* marrock = AsActor(world->FindEntityByName("Marrock")); marrock && marrock->IsAlive())
        {
            marrockHealed = marrockHealed || (marrockHealth > 0.0f && marrock->GetHealth() > marrockHealth);
            marrockHealth = marrock->GetHealth();
        }
        const float health = PartyHealth();
        if (count == 1 && partyHealth > 0.0f && health < partyHealth)
        {
            SBossSeen& s = seen[standing];
            s.m_struck = true;
            if (const CActor* boss = AsActor(world->FindEntityByName(standing)); boss && boss->IsFlying())
                s.m_struckFromTheAir = true;
        }
        partyHealth = health;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "bosses.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_trials"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    // Each echo entered its own boss state (the brain's state and the running boss it names)
    // and fell.
    static const struct
    {
        const char* m_pName;
        int32_t m_iState, m_iBoss;
    } kStates[] = {{"trial_umbrath", 44, 8},
                   {"trial_vantrok", 47, 14},
                   {"trial_sylquine", 37, 4},
                   {"trial_ghorrat", 39, 9},
                   {"trial_skellow", 36, 3}};
    for (const auto& b : kStates)
    {
        const SBossSeen& s = seen[b.m_pName];
        EXPECT_TRUE(s.m_states.count(b.m_iState)) << b.m_pName << " never entered boss state " << b.m_iState;
        EXPECT_TRUE(s.m_bossIds.count(b.m_iBoss)) << b.m_pName << " never ran as boss " << b.m_iBoss;
        EXPECT_TRUE(fall.m_fell.count(b.m_pName)) << b.m_pName << " still stands";
    }
    EXPECT_TRUE(partner.m_fell.count("Marrock")) << "Sylquine's partner still stands";
    // What their tactics do in the yard.
    EXPECT_TRUE(seen["trial_umbrath"].m_nodes.count("boss_leap")) << "Umbrath's echo never leapt";
    EXPECT_TRUE(vantrokModes.count(2)) << "Vantrok's echo never called its lightning";
    EXPECT_TRUE(vantrokModes.count(3)) << "Vantrok's echo never brought its structure down";
    EXPECT_TRUE(marrockHealed) << "Sylquine's echo never healed Marrock";
    EXPECT_TRUE(ghorratAtAMark) << "Ghorrat's echo never came in at one of the yard's marks";
    EXPECT_TRUE(snapFollowedUmbrath) << "Umbrath's snap mark never followed its echo";
    EXPECT_TRUE(gunHeldAtRest) << "Ghorrat's echo never held its deck gun level at its rest";
    EXPECT_EQ(vantrokEchoes.size(), 2u) << "Vantrok's echo did not come back after Skellow's fell";
    EXPECT_TRUE(shieldFedByNoMachine) << "Vantrok's second echo never counted its shield's machines";
    EXPECT_TRUE(seen["trial_skellow"].m_flew) << "Skellow's echo never took to the air";
    EXPECT_TRUE(seen["trial_skellow"].m_nodes.count("flier_slam")) << "Skellow's echo never slammed";
    // The blows the party took, each while one echo stood alone (Sylquine's beside Marrock).
    for (const char* name : {"trial_umbrath", "trial_sylquine", "trial_skellow"})
        EXPECT_TRUE(seen[name].m_struck) << name << " never struck the party";
    EXPECT_TRUE(seen["trial_skellow"].m_struckFromTheAir) << "Skellow's echo never struck from the air";
    EXPECT_TRUE(summary) << "the trials' summary never opened";
}
