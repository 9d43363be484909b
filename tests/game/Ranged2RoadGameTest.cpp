// The cover drill's road played in process as a player starts it, from the start screen, one
// frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the cover drill (thirteen up from the course list's end) and walks up to the
// ledge yard's rail while the drill's shooters come in beyond it; then the lead jumps the rail
// and strikes the archer in the middle until it is badly hurt, then runs to the bowman by the
// west wall and strikes it. The test records what each shooter's brain and body did: its
// attack handler, the cover points it walked to, the shell its cover point armed as it settled
// there, the moves it made (the shot, the lob, the mend), its health and its flights from the
// lead; and that the drill was won when its time was up and its summary opened.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Ranged2RoadGameTest : public StartingGameTest
{
};

// What the road saw of one shooter.
struct SShooterSeen
{
    std::string m_name;
    bool m_ranged = false;          // its brain fought with the ranged handler
    bool m_armed = false;           // its cover point armed the shell over its cover
    std::set<std::string> m_covers; // the cover points it stood at
    std::set<std::string> m_moves;  // the moves it made
    int32_t m_group = -1;           // its actor's cover group
    float m_lowest = 1.0f;          // its lowest health fraction
    float m_last = 1.0f;            // its health fraction when last seen
    bool m_mendedWhenLow = false;   // it mended while below half health
    bool m_rose = false;            // its health rose again after falling below half
    std::set<float> m_fleeUntil;    // the ends of the flights it took
    float m_fledAt = -1.0f;         // its clock when its first flight began
    float m_fleeNear = 0.0f;        // the lead's distance from it then
    float m_fleeFar = 0.0f;         // the lead's farthest distance in the 3 s after
    int32_t m_hitsFleeing = 0;      // the hits it took while it fled
};
} // namespace

TEST_F(Ranged2RoadGameTest, ShootersTakeCoverThrowShootAndMendWhenHurtUntilTheDrillIsWon)
{
    std::map<uint32_t, SShooterSeen> seen;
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
            SShooterSeen& s = seen[foe->GetHandle()];
            s.m_name = name;
            s.m_group = foe->GetCoverGroup();
            const float health = foe->GetHealthFraction();
            CActorAIDecision* brain = GetActorAIDecision(foe->GetBrain());
            if (!brain) continue;
            // Its flights from the lead: when each began, how far it got from her, and the
            // hits it took on the way.
            if (CActor* lead = GetPlayerHero(0))
            {
                const SVec3 a = lead->GetOrigin(), b = foe->GetOrigin();
                const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
                const bool fleeing = brain->mTimeNow < brain->mFleeUntil;
                if (fleeing && s.m_fleeUntil.insert(brain->mFleeUntil).second && s.m_fledAt < 0.0f)
                {
                    s.m_fledAt = brain->mTimeNow;
                    s.m_fleeNear = d;
                }
                if (s.m_fledAt >= 0.0f && brain->mTimeNow < s.m_fledAt + 3.0f) s.m_fleeFar = std::max(s.m_fleeFar, d);
                if (fleeing && health < s.m_last) ++s.m_hitsFleeing;
            }
            if (s.m_lowest < 0.5f && health > s.m_last) s.m_rose = true;
            s.m_lowest = std::min(s.m_lowest, health);
            s.m_last = health;
            if (const CCombatNode* node = foe->GetCurrentNode())
            {
                const std::string move = node->GetName()->c_str();
                if (move.rfind("cover_", 0) == 0) s.m_moves.insert(move);
                if (move == "cover_mend" && health < 0.5f) s.m_mendedWhenLow = true;
            }
            const IAIAttackHandler* handler = brain->GetAttackHandler();
            if (const auto* ranged = dynamic_cast<const CAIRangedAttackHandler*>(handler))
            {
                s.m_ranged = true;
                s.m_armed = s.m_armed || ranged->IsPowerShotArmed();
            }
            // A cover point counts once the shooter stands at it.
            if (const CWaypointEntity* cover = CActorAIDecision::GetCoverWaypoint(brain->mCoverPoint))
            {
                const SVec3 a = cover->GetOrigin(), b = foe->GetOrigin();
                if ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) < 60.0f * 60.0f)
                    s.m_covers.insert(cover->GetName().c_str());
            }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ranged2.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_ledge"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    EXPECT_EQ(coverPoints, 3) << "the yard's cover table";

    // Two archers and a bowman, each at a cover point of its own group, no two at one.
    std::map<std::string, int32_t> count;
    std::map<std::string, std::string> holder;
    std::set<std::string> moves;
    const SShooterSeen* mender = nullptr;
    for (const auto& [handle, s] : seen)
    {
        ++count[s.m_name];
        EXPECT_TRUE(s.m_ranged) << s.m_name;
        EXPECT_EQ(s.m_group, s.m_name == "cd_bowman" ? 2 : 1) << s.m_name;
        EXPECT_FALSE(s.m_covers.empty()) << s.m_name << " never stood at a cover point";
        for (const std::string& cover : s.m_covers)
        {
            EXPECT_TRUE(holder.emplace(cover, s.m_name).second) << cover << " held by two shooters";
            EXPECT_EQ(cover == "wp_cover03", s.m_name == "cd_bowman") << s.m_name << " at " << cover;
        }
        EXPECT_TRUE(s.m_armed) << s.m_name << ": settling at its cover armed no shell";
        moves.insert(s.m_moves.begin(), s.m_moves.end());
        if (s.m_mendedWhenLow) mender = &s;
    }
    EXPECT_EQ(count["cd_archer"], 2);
    EXPECT_EQ(count["cd_bowman"], 1);
    for (const char* move : {"cover_shot", "cover_lob"})
        EXPECT_TRUE(moves.count(move)) << "no shooter made " << move;

    // The archer the lead struck mended itself once below half health, and rose again.
    ASSERT_NE(mender, nullptr) << "no shooter mended while badly hurt";
    EXPECT_EQ(mender->m_name, "cd_archer");
    EXPECT_LT(mender->m_lowest, 0.5f);
    EXPECT_TRUE(mender->m_rose);
    for (const auto& [handle, s] : seen)
    {
        if (s.m_lowest >= 0.5f)
        {
            EXPECT_FALSE(s.m_moves.count("cover_mend")) << s.m_name << " mended unhurt";
        }
    }

    // The bowman is timid: struck by the lead at its cover, it runs from her, and the blows
    // that catch it on the way do not send it off again; the archers stand and fight.
    for (const auto& [handle, s] : seen)
    {
        if (s.m_name != "cd_bowman")
        {
            EXPECT_TRUE(s.m_fleeUntil.empty()) << s.m_name << " fled";
            continue;
        }
        ASSERT_EQ(s.m_fleeUntil.size(), 1u) << "the bowman's flights";
        EXPECT_LT(s.m_lowest, 1.0f) << "the lead never struck the bowman";
        EXPECT_LT(s.m_fleeNear, 100.0f) << "the bowman fled from afar";
        EXPECT_GT(s.m_fleeFar - s.m_fleeNear, 150.0f) << "the bowman never got away from the lead";
        EXPECT_GE(s.m_hitsFleeing, 1) << "no blow caught the bowman as it fled";
    }

    EXPECT_EQ(course.m_course, "cover_drill");
    course.ExpectWonAndLeftFor("cover_drill", "demo_sim_ledge");
}
