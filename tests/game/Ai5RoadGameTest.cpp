// The warder's rounds' road (ai5.txt) played in process as a player starts it, from the
// start screen: Tavi goes from the causeway to the landing's training room and starts the
// warder's rounds in the lift yard. The play is recorded once and each test reads what it
// saw there: the warder walked its pattern's rounds between its two posts, heedless of her,
// until her power strike from afar made it break them off at the next post and fight; the
// carrier lifted the crate by the rail, carried it towards her and threw it from a distance;
// both fell to her, which won the course.
#include <algorithm>
#include <cstring>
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
// The brain states the road looks for.
constexpr uint32_t kStateIdle = 1, kStateThrowing = 13;
// The warder's pattern: its rounds are sequence 0, the fight sequence 1.
constexpr int32_t kRounds = 0, kFight = 1;
// Standing at a post: within a cell of it.
constexpr float kAtPost = 45.0f;
// The start of a hero's move threatens its target only from beyond arm's reach.
constexpr float kArmsReach = 90.0f;

class Ai5RoadGameTest : public StartingGameTest
{
  protected:
    static void SetUpTestSuite() { s_pPlay = nullptr; }

    struct SPlay
    {
        SCourseWatch m_watch;
        std::set<std::string> m_zones;
        uint32_t m_uTavi = 0;
        // The warder: the posts it stood at on its rounds (in order of arrival), the nearest
        // Tavi came to it there, and whether it ever had a target on them.
        uint32_t m_uWarder = 0;
        std::vector<std::string> m_postsOnRounds;
        float m_fNearestOnRounds = 1e9f;
        bool m_bTargetOnRounds = false;
        // Her power strike: the frame it started and how far the warder stood then.
        int32_t m_iStrike = -1;
        float m_fStrikeDistance = 0.0f;
        // The frame the warder left its rounds, the post it stood at then, and the first
        // frame its brain had her as its target.
        int32_t m_iLeftRounds = -1, m_iTookTavi = -1;
        std::string m_leftAt;
        bool m_bWarderFell = false;
        uint32_t m_uWarderStruckBy = 0;
        // The carrier: the crate overhead as it walked, the throw (its state, its node, how
        // far from her), the crate broken after it.
        uint32_t m_uCarrier = 0;
        bool m_bCarried = false, m_bThrowState = false, m_bThrowSwung = false, m_bCrateGone = false;
        float m_fThrowDistance = 0.0f;
        bool m_bCarrierFell = false;
        uint32_t m_uCarrierStruckBy = 0;
    };

    static CActor* FindByCharacter(IWorld* world, const char* character)
    {
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
            if (CActor* actor = AsActor(world->GetEntityByIndex(i)))
                if (std::strcmp(actor->GetCharacter().c_str(), character) == 0) return actor;
        return nullptr;
    }

    static void WatchWarder(SPlay& p, IWorld* world, CActor* tavi, int32_t frame)
    {
        CActor* warder = FindByCharacter(world, "yard_warder");
        if (!warder) return;
        p.m_uWarder = warder->GetHandle();
        if (!warder->IsAlive())
        {
            if (!p.m_bWarderFell) p.m_uWarderStruckBy = warder->GetLastAttackerHandle();
            p.m_bWarderFell = true;
            return;
        }
        const CActorAIDecision* brain = GetActorAIDecision(warder->GetBrain());
        if (!brain) return;
        const float toTavi = FlatDistance(warder->GetOrigin(), tavi->GetOrigin());
        if (p.m_iStrike < 0 && InNode(tavi, "power_tavi_strike"))
        {
            p.m_iStrike = frame;
            p.m_fStrikeDistance = toTavi;
        }
        std::string post;
        for (const char* name : {"lift_round_east", "lift_round_west"})
            if (CEntity* e = world->FindEntityByName(name); e && FlatDistance(e->GetOrigin(), warder->GetOrigin()) < kAtPost)
                post = name;
        if (brain->mPatternSequence == kRounds)
        {
            if (!post.empty() && brain->mState == kStateIdle &&
                (p.m_postsOnRounds.empty() || p.m_postsOnRounds.back() != post))
                p.m_postsOnRounds.push_back(post);
            p.m_fNearestOnRounds = std::min(p.m_fNearestOnRounds, toTavi);
            if (GetActor(brain->mTarget)) p.m_bTargetOnRounds = true;
        }
        else if (brain->mPatternSequence == kFight && p.m_iLeftRounds < 0)
        {
            p.m_iLeftRounds = frame;
            p.m_leftAt = post;
        }
        if (p.m_iTookTavi < 0 && brain->mTarget == tavi->GetHandle()) p.m_iTookTavi = frame;
    }

    static void WatchCarrier(SPlay& p, IWorld* world, CActor* tavi)
    {
        CActor* carrier = FindByCharacter(world, "yard_carrier");
        if (!carrier) return;
        p.m_uCarrier = carrier->GetHandle();
        if (!carrier->IsAlive())
        {
            if (!p.m_bCarrierFell) p.m_uCarrierStruckBy = carrier->GetLastAttackerHandle();
            p.m_bCarrierFell = true;
            return;
        }
        const CActorAIDecision* brain = GetActorAIDecision(carrier->GetBrain());
        CEntity* crate = world->FindEntityByName("lift_crate_1");
        if (crate && InNode(carrier, "pickup_walk") && crate->GetOrigin().z > carrier->GetOrigin().z + 40.0f)
            p.m_bCarried = true;
        if (p.m_bCarried && brain && brain->mState == kStateThrowing && !p.m_bThrowState)
        {
            p.m_bThrowState = true;
            p.m_fThrowDistance = FlatDistance(carrier->GetOrigin(), tavi->GetOrigin());
        }
        if (p.m_bThrowState && InNode(carrier, "pickup_throw")) p.m_bThrowSwung = true;
        if (p.m_bThrowSwung && !crate) p.m_bCrateGone = true;
    }

    const SPlay& Play()
    {
        if (s_pPlay) return *s_pPlay;
        static SPlay play;
        s_pPlay = &play;
        const auto look = [&](uint32_t frame)
        {
            play.m_watch.Look(GetMenuMgr().GetLiveMenuName());
            const std::string zone = PlayingZone();
            if (zone.empty()) return;
            play.m_zones.insert(zone);
            IWorld* world = GetWorld();
            CActor* tavi = GetActor(GetPlayerActor(0));
            if (zone != "demo_sim_lift" || !world || !tavi) return;
            play.m_uTavi = tavi->GetHandle();
            WatchWarder(play, world, tavi, int32_t(frame));
            WatchCarrier(play, world, tavi);
        };
        EXPECT_TRUE(PlayWholeRoad(*this, "ai5.txt", look));
        return play;
    }

    static SPlay* s_pPlay;
};
Ai5RoadGameTest::SPlay* Ai5RoadGameTest::s_pPlay = nullptr;
} // namespace

TEST_F(Ai5RoadGameTest, TheWarderKeepsItsRoundsUntilStruckAtAndTheCarrierThrowsFromAfar)
{
    const SPlay& p = Play();
    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_lift"})
        EXPECT_TRUE(p.m_zones.count(zone)) << "the road never reached " << zone;
    ASSERT_NE(p.m_uWarder, 0u) << "the warder never came in";
    // Round and round: it stood at each post in turn, and at each more than once.
    const auto stops = [&](const char* post) { return std::count(p.m_postsOnRounds.begin(), p.m_postsOnRounds.end(), post); };
    EXPECT_GE(stops("lift_round_east"), 2) << "the warder did not walk its rounds";
    EXPECT_GE(stops("lift_round_west"), 2) << "the warder did not walk its rounds";
    // Heedless: she came well within its notice while it walked them, and it took no target.
    EXPECT_LT(p.m_fNearestOnRounds, 300.0f);
    EXPECT_FALSE(p.m_bTargetOnRounds) << "the warder heeded someone on its rounds";
    // Her power strike from beyond arm's reach was noticed, but acted on only at the next
    // post: it walked on, stood there, then left its rounds and came for her.
    ASSERT_GE(p.m_iStrike, 0) << "Tavi never struck at the warder";
    EXPECT_GT(p.m_fStrikeDistance, kArmsReach);
    ASSERT_GT(p.m_iLeftRounds, p.m_iStrike + 60) << "the warder broke off at once, not at its post";
    EXPECT_EQ(p.m_leftAt, "lift_round_east");
    EXPECT_GE(p.m_iTookTavi, p.m_iLeftRounds);
    EXPECT_TRUE(p.m_bWarderFell) << "the warder still stands";
    EXPECT_EQ(p.m_uWarderStruckBy, p.m_uTavi);

    // The carrier.
    ASSERT_NE(p.m_uCarrier, 0u) << "the carrier never came in";
    EXPECT_TRUE(p.m_bCarried) << "the carrier never carried the crate overhead";
    // Carrying it, the carrier threw once she was near enough, not when it reached her.
    ASSERT_TRUE(p.m_bThrowState) << "the carrier never decided to throw";
    EXPECT_GT(p.m_fThrowDistance, 150.0f);
    EXPECT_LT(p.m_fThrowDistance, 250.0f);
    EXPECT_TRUE(p.m_bThrowSwung) << "the carrier never swung the throw";
    EXPECT_TRUE(p.m_bCrateGone) << "the thrown crate never broke";
    EXPECT_TRUE(p.m_bCarrierFell) << "the carrier still stands";
    EXPECT_EQ(p.m_uCarrierStruckBy, p.m_uTavi);
    p.m_watch.ExpectWonAndLeftFor("warder_rounds", "demo_zone2");
}
