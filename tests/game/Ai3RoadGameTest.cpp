// The ledge lift's road (ai3.txt) played in process as a player starts it, from the start
// screen, one frame of its script at a time: the party goes from the causeway to the
// landing's training room and starts the ledge lift in the lift yard. The test records what
// the party and the runner did there: the lead walked straight onto the lift, and the
// companion that was not on its way behind her was sent to its own place on the lift and
// walked onto it from across the yard; the runner ran its posts in straight lines, one post
// after the other in the route's order; and the lead's blows felled it, which won the course.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Ai3RoadGameTest : public StartingGameTest
{
};

constexpr uint32_t kStateBeeline = 27;
// The lift's centre and its half width, and the places round it that a call onto it gives.
constexpr float kLiftX = -320.0f, kLiftY = -580.0f, kLiftHalf = 40.0f;
const SVec3 kLiftPlaces[3] = {{-300.0f, -560.0f, 0.0f}, {-340.0f, -560.0f, 0.0f}, {-340.0f, -600.0f, 0.0f}};
// The runner's posts, in its route's order.
const SVec3 kPosts[4] = {
    {260.0f, -260.0f, 0.0f}, {520.0f, -260.0f, 0.0f}, {520.0f, -500.0f, 0.0f}, {260.0f, -500.0f, 0.0f}};

float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// How far p lies from the straight line through a and b.
float OffLine(const SVec3& p, const SVec3& a, const SVec3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    return l <= 0.0f ? Flat(p, a) : std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l;
}

// What the road saw of a companion while the lead stood on the lift.
struct SCompanionSeen
{
    int32_t m_place = -1;         // the lift place its brain was sent to
    float m_closest = 1e9f;       // its least distance from that place afterwards
    bool m_fartherAtCall = false; // it stood more than 100 away from the lift when called
};
} // namespace

TEST_F(Ai3RoadGameTest, TheLiftGathersTheCompanionsAndTheRunnerBeelinesRoundItsPosts)
{
    std::set<std::string> zones;
    SCourseWatch course;
    std::map<std::string, SCompanionSeen> companions;
    bool leadOnLift = false;
    // The runner's legs while it beelines: where each began, and the posts it reached.
    std::vector<int32_t> postsReached;
    int32_t leg = -1;
    SVec3 legStart = {};
    float worstOffLine = 0.0f;
    int32_t beelineFrames = 0;
    uint32_t runnerHandle = 0, runnerStruckBy = 0;
    bool runnerFell = false;
    const auto look = [&](uint32_t)
    {
        course.Look(GetMenuMgr().GetLiveMenuName());
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_lift") return;
        IWorld* world = GetWorld();
        CActor* lead = GetActor(GetPlayerActor(0));
        if (!world || !lead) return;
        const SVec3 at = lead->GetOrigin();
        const bool onLift =
            std::fabs(at.x - kLiftX) <= kLiftHalf && std::fabs(at.y - kLiftY) <= kLiftHalf && at.z > 4.0f;
        leadOnLift = leadOnLift || onLift;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor || actor == lead) continue;
            CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
            if (!brain) continue;
            if (std::string(actor->GetName().c_str()) == "ledge_runner")
            {
                runnerHandle = actor->GetHandle();
                if (!actor->IsAlive())
                {
                    if (!runnerFell) runnerStruckBy = actor->GetLastAttackerHandle();
                    runnerFell = true;
                    continue;
                }
                if (brain->mState != kStateBeeline)
                {
                    leg = -1;
                    continue;
                }
                ++beelineFrames;
                const int32_t post = brain->mWaypointIndex;
                if (post < 0 || post > 3) continue;
                if (post != leg)
                {
                    if (leg != -1) postsReached.push_back(leg);
                    leg = post;
                    legStart = actor->GetOrigin();
                }
                worstOffLine = std::max(worstOffLine, OffLine(actor->GetOrigin(), legStart, kPosts[post]));
                continue;
            }
            if (actor->GetTeam() != kFlagTeamHero || !actor->IsAiControlled() || !onLift) continue;
            SCompanionSeen& c = companions[actor->GetName().c_str()];
            if (c.m_place < 0)
                for (int32_t p = 0; p < 3; ++p)
                    if (Flat(brain->mMoveGoal, kLiftPlaces[p]) < 0.5f)
                    {
                        c.m_place = p;
                        c.m_fartherAtCall = Flat(actor->GetOrigin(), {kLiftX, kLiftY, 0.0f}) > 100.0f;
                    }
            if (c.m_place >= 0)
                c.m_closest = std::min(c.m_closest, Flat(actor->GetOrigin(), kLiftPlaces[c.m_place]));
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ai3.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_lift"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;

    // The lead's step onto the lift called a companion from across the yard to its own place
    // on the lift, and it walked there.
    EXPECT_TRUE(leadOnLift) << "the lead never stood on the lift";
    std::set<int32_t> places;
    for (const auto& [name, c] : companions)
    {
        if (c.m_place < 0) continue;
        places.insert(c.m_place);
        EXPECT_TRUE(c.m_fartherAtCall) << name << " was at the lift already when called";
        EXPECT_LE(c.m_closest, 60.0f) << name << " never walked to its place on the lift";
    }
    EXPECT_GE(places.size(), 1u) << "the lift called no companion to its place on it";

    // The runner beelined: straight lines from post to post, the posts in the route's order.
    EXPECT_GT(beelineFrames, 120 * 5) << "the runner hardly ran its route";
    EXPECT_LE(worstOffLine, 25.0f) << "the runner left the straight line to its post";
    ASSERT_GE(postsReached.size(), 3u) << "the runner did not go round its posts";
    for (size_t i = 1; i < postsReached.size(); ++i)
        EXPECT_EQ(postsReached[i], (postsReached[i - 1] + 1) % 4) << "the runner skipped a post";

    // The lead's blows felled it and won the course.
    EXPECT_TRUE(runnerFell) << "the runner still stands";
    EXPECT_EQ(runnerStruckBy, GetPlayerActor(0)) << "the runner fell to another's blow";
    EXPECT_NE(runnerHandle, 0u);
    course.ExpectWonAndLeftFor("ledge_lift", "demo_sim_lift");
}
