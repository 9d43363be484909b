// The hunter's pack's road (ai4.txt) played in process as a player starts it, from the start
// screen, one frame of its script at a time: Tavi goes from the causeway to the landing's
// training room and starts the hunter's pack in the lift yard. The test records what the pack
// did there: the hounds lay by the runner's post, too far from her to notice her, until the
// hunter sighted her; on that sighting they came for her with it, and her blows felled all
// three, which won the course.
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Ai4RoadGameTest : public StartingGameTest
{
};

// The hounds' own notice: their alert range (aggression level 1) with a brawler's reach.
constexpr float kHoundNotice = 100.0f * 1.25f;

// What the road saw of one of the pack.
struct SPackSeen
{
    std::string m_character;
    int32_t m_firstOnTavi = -1;  // the first frame its brain had Tavi as its target
    float m_distanceThen = 0.0f; // how far from her it stood then
    std::set<uint32_t> m_targets;
    bool m_fell = false;
    uint32_t m_struckBy = 0;
};
} // namespace

TEST_F(Ai4RoadGameTest, TheHunterSightsTaviAndItsHoundsComeForHerWithIt)
{
    std::set<std::string> zones;
    SCourseWatch course;
    std::map<uint32_t, SPackSeen> pack;
    uint32_t taviHandle = 0;
    const auto look = [&](uint32_t frame)
    {
        course.Look(GetMenuMgr().GetLiveMenuName());
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_lift") return;
        IWorld* world = GetWorld();
        CActor* tavi = GetActor(GetPlayerActor(0));
        if (!world || !tavi) return;
        taviHandle = tavi->GetHandle();
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string character = actor->GetCharacter().c_str();
            if (character != "yard_hunter" && character != "yard_hound") continue;
            SPackSeen& seen = pack[actor->GetHandle()];
            seen.m_character = character;
            if (!actor->IsAlive())
            {
                if (!seen.m_fell) seen.m_struckBy = actor->GetLastAttackerHandle();
                seen.m_fell = true;
                continue;
            }
            const CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
            const uint32_t target = brain ? brain->mTarget : 0u;
            if (!GetActor(target)) continue;
            seen.m_targets.insert(target);
            if (target == taviHandle && seen.m_firstOnTavi < 0)
            {
                seen.m_firstOnTavi = int32_t(frame);
                seen.m_distanceThen = FlatDistance(actor->GetOrigin(), tavi->GetOrigin());
            }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ai4.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_lift"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    ASSERT_NE(taviHandle, 0u);

    int32_t hounds = 0, sighted = -1;
    for (const auto& [handle, seen] : pack)
        if (seen.m_character == "yard_hunter") sighted = seen.m_firstOnTavi;
    ASSERT_GE(sighted, 0) << "the hunter never sighted Tavi";
    for (const auto& [handle, seen] : pack)
    {
        // Each of the pack fought Tavi alone and fell to her blows.
        EXPECT_EQ(seen.m_targets, std::set<uint32_t>{taviHandle}) << seen.m_character << " " << handle;
        EXPECT_TRUE(seen.m_fell) << seen.m_character << " " << handle << " still stands";
        EXPECT_EQ(seen.m_struckBy, taviHandle) << seen.m_character << " " << handle;
        if (seen.m_character != "yard_hound") continue;
        ++hounds;
        // A hound took her on the hunter's sighting, from beyond its own notice.
        EXPECT_EQ(seen.m_firstOnTavi, sighted) << "hound " << handle << " did not come on the sighting";
        EXPECT_GT(seen.m_distanceThen, kHoundNotice)
            << "hound " << handle << " was near enough to notice her";
    }
    EXPECT_EQ(hounds, 2);
    course.ExpectWonAndLeftFor("hunter_pack", "demo_zone2");
}
