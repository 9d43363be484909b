// The cover drill's road played in process as a player starts it, from the start screen, one
// frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the cover drill (thirteen up from the course list's end) and walks up to the
// ledge yard's rail while the drill's shooters come in beyond it. The test records each
// shooter's attack handler and the cover points its brain took from the yard's cover table
// (kept apart from the other courses' grunts by its cover group), and that the drill was won
// when its time was up and its summary opened.
#include <map>
#include <set>
#include <string>
#include <typeinfo>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlers.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Ranged2RoadGameTest : public StartingGameTest
{
};

// What the road saw of one kind of shooter.
struct SShooterSeen
{
    bool m_ranged = false;      // its brain fought with the ranged handler
    std::set<int32_t> m_covers; // the cover points it took
    int32_t m_group = -1;       // its actor's cover group
};
} // namespace

TEST_F(Ranged2RoadGameTest, ShootersTakeTheirGroupsCoverPointsUntilTheDrillIsWon)
{
    std::map<std::string, SShooterSeen> seen;
    std::set<std::string> zones;
    int32_t coverPoints = 0;
    SCourseWatch course;
    const auto look = [&](uint32_t)
    {
        course.Look(GetMenuMgr().GetLiveMenuName());
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_ledge") return;
        coverPoints = GetAiSystem().GetCoverPointCount();
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* foe = AsActor(world->GetEntityByIndex(i));
            if (!foe || !foe->IsAlive()) continue;
            const std::string name = foe->GetName().c_str();
            if (name.rfind("cd_", 0) != 0) continue;
            SShooterSeen& s = seen[name];
            s.m_group = foe->GetCoverGroup();
            CActorAIDecision* brain = GetActorAIDecision(foe->GetBrain());
            if (!brain) continue;
            const IAIAttackHandler* handler = brain->GetAttackHandler();
            s.m_ranged = s.m_ranged || (handler && typeid(*handler) == typeid(CAIRangedAttackHandler));
            if (CActorAIDecision::GetCoverWaypoint(brain->mCoverPoint)) s.m_covers.insert(brain->mCoverPoint);
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ranged2.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_ledge"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    EXPECT_EQ(coverPoints, 4) << "the yard's cover table";
    for (const char* name : {"cd_archer", "cd_bowman"})
    {
        ASSERT_TRUE(seen.count(name)) << name << " never came in";
        EXPECT_TRUE(seen[name].m_ranged) << name;
        EXPECT_EQ(seen[name].m_group, 1) << name;
        EXPECT_FALSE(seen[name].m_covers.empty()) << name << " never took a cover point";
    }
    EXPECT_EQ(course.m_course, "cover_drill");
    course.ExpectWonAndLeftFor("cover_drill", "demo_sim_ledge");
}
