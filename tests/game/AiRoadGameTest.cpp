// The ledge drill's road played in process as a player starts it, from the start screen, one
// frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the ledge drill and fights its grunts in the ledge yard, a walled yard cut
// across by a low rail whose path grid only jump links cross, from north to south. The test
// records what each grunt's brain did there: the leapers jumped the rail to reach the heroes,
// the hoverer, whose record names the flier that keeps off the path grid, flew over it and
// fought by that handler, the patroller took to its route and the sentry kept its post until
// the fight drew them in, the lifter went for a crate on its way to the heroes, lifted it and
// threw it; that the lead's companions fought the grunts that came south without ever trying
// to jump north; and that each grunt fell and the drill's summary opened.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class AiRoadGameTest : public StartingGameTest
{
};

// The brain states the test names.
constexpr int32_t kStateAttack = 5, kStatePathToPoint = 6, kStatePatrol = 10, kStateGuarding = 11,
                  kStateFlyingToPoint = 16, kStateNavJumping = 20;
// The rail runs east to west between these lines; its top stands this high.
constexpr float kRailSouth = 90.0f, kRailNorth = 110.0f, kRailTop = 20.0f;

// What the road saw of one grunt.
struct SGruntSeen
{
    std::set<int32_t> m_states;
    std::set<std::string> m_nodes;
    int32_t m_routeLength = 0; // the waypoints of its route, as its brain found them
    bool m_jumpedRail = false;  // over the rail's top in its nav jump
    bool m_overRail = false;    // over the rail at all
    bool m_flyNoNav = false;    // its attack handler is the one of the flier without navigation
    bool m_keptPost = false;    // stood at its post in its guarding state
    bool m_carriedCrate = false; // the lifter's crate above its head as it walked
};

float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

TEST_F(AiRoadGameTest, EachGruntFightsByItsStatesUntilItFalls)
{
    std::set<std::string> zones;
    std::map<std::string, SGruntSeen> seen;
    std::map<std::string, std::set<int32_t>> companionStates;
    std::set<std::string> companionsStriking; // companions that attacked a grunt
    SFallWatch fall;
    bool summary = false;
    bool throwSwung = false, crateThrown = false;
    const auto look = [&](uint32_t)
    {
        summary = summary || std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary";
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_ledge") return;
        fall.Look("ledge_");
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* grunt = AsActor(world->GetEntityByIndex(i));
            if (!grunt || !grunt->IsAlive()) continue;
            const std::string name = grunt->GetName().c_str();
            CActorAIDecision* brain = GetActorAIDecision(grunt->GetBrain());
            if (!brain) continue;
            if (grunt->GetTeam() == kFlagTeamHero && grunt->IsAiControlled())
            {
                companionStates[name].insert(int32_t(brain->mState));
                const CActor* target = GetActor(brain->mTarget);
                if (brain->mState == uint32_t(kStateAttack) && target &&
                    std::string(target->GetName().c_str()).rfind("ledge_", 0) == 0)
                    companionsStriking.insert(name);
                continue;
            }
            if (name.rfind("ledge_", 0) != 0) continue;
            SGruntSeen& s = seen[name];
            const int32_t state = int32_t(brain->mState);
            s.m_states.insert(state);
            const CCombatNode* node = grunt->GetCurrentNode();
            const std::string nodeName = node ? node->GetName()->c_str() : "";
            if (!nodeName.empty()) s.m_nodes.insert(nodeName);
            const SVec3 at = grunt->GetOrigin();
            const bool overRail = at.y >= kRailSouth && at.y <= kRailNorth && at.z > kRailTop;
            if (overRail) s.m_overRail = true;
            if (state == kStateNavJumping && overRail) s.m_jumpedRail = true;
            if (const IAIAttackHandler* handler = brain->GetAttackHandler())
                s.m_flyNoNav = typeid(*handler) == typeid(CAIFlyNoNavAttackHandler);
            if (brain->mWaypointCount > s.m_routeLength) s.m_routeLength = brain->mWaypointCount;
            if (CEntity* post = world->FindEntityByName("wp_ledge_sentry01");
                post && state == kStateGuarding && Flat(at, post->GetOrigin()) <= 72.0f)
                s.m_keptPost = true;
            // The crate rides above the lifter's head while it carries it.
            CEntity* crate = world->FindEntityByName("ledge_crate_1");
            if (crate && nodeName == "pickup_walk" && crate->GetOrigin().z > at.z + 40.0f) s.m_carriedCrate = true;
            if (s.m_carriedCrate && nodeName == "pickup_throw") throwSwung = true;
        }
        // Thrown, the crate breaks where it lands.
        if (throwSwung && world && !world->FindEntityByName("ledge_crate_1")) crateThrown = true;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ai.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_ledge"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    for (const char* name : {"ledge_leaper", "ledge_patroller", "ledge_sentry", "ledge_lifter", "ledge_hoverer"})
        EXPECT_TRUE(fall.m_fell.count(name)) << name << " still stands";

    // The leapers came in north of the rail and went for the heroes south of it by its jump links.
    const SGruntSeen& leaper = seen["ledge_leaper"];
    EXPECT_TRUE(leaper.m_states.count(kStateNavJumping)) << "the leaper never took a jump link";
    EXPECT_TRUE(leaper.m_jumpedRail) << "the leaper never cleared the rail in its jump";

    // The hoverer fought as the flier without navigation: it flew over the rail to her and
    // attacked from the air.
    const SGruntSeen& hoverer = seen["ledge_hoverer"];
    EXPECT_TRUE(hoverer.m_flyNoNav) << "the hoverer was not given the flier's handler";
    EXPECT_TRUE(hoverer.m_states.count(kStateFlyingToPoint)) << "the hoverer never flew to its target";
    EXPECT_TRUE(hoverer.m_overRail) << "the hoverer never crossed the rail";
    EXPECT_TRUE(hoverer.m_states.count(kStateAttack)) << "the hoverer never attacked";
    EXPECT_FALSE(hoverer.m_states.count(kStateNavJumping)) << "the hoverer took a jump link";

    // The patroller took to its route (its waypoints carry its name) until the drill's fight
    // drew it in.
    const SGruntSeen& patroller = seen["ledge_patroller"];
    EXPECT_TRUE(patroller.m_states.count(kStatePatrol)) << "the patroller never patrolled";
    EXPECT_EQ(patroller.m_routeLength, 3) << "the patroller's route was not its three waypoints";

    // The sentry, whose route is one waypoint, walked to it and kept it as its post.
    const SGruntSeen& sentry = seen["ledge_sentry"];
    EXPECT_TRUE(sentry.m_states.count(kStateGuarding)) << "the sentry never guarded its post";
    EXPECT_TRUE(sentry.m_keptPost) << "the sentry never stood at its post";

    // The lifter turned aside on its way to the heroes for the crate, lifted it and threw it.
    const SGruntSeen& lifter = seen["ledge_lifter"];
    EXPECT_TRUE(lifter.m_states.count(kStatePathToPoint)) << "the lifter never went for the crate";
    for (const char* move : {"pickup_grab", "pickup_lift"})
        EXPECT_TRUE(lifter.m_nodes.count(move)) << "the lifter never played " << move;
    EXPECT_TRUE(lifter.m_carriedCrate) << "the lifter never carried the crate";
    EXPECT_TRUE(throwSwung) << "the lifter never threw the crate";
    EXPECT_TRUE(crateThrown) << "the thrown crate never broke";

    // The companions fought the grunts on their side of the rail; with no link north they
    // never tried to jump it.
    EXPECT_EQ(companionStates.size(), 3u) << "the lead's companions were not in the yard";
    for (const auto& [name, states] : companionStates)
        EXPECT_FALSE(states.count(kStateNavJumping)) << name << " tried to jump the rail";
    EXPECT_GE(companionsStriking.size(), 2u) << "the companions hardly fought";

    EXPECT_TRUE(summary) << "the drill's summary never opened";
}
