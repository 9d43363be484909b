// The fen's mud pits (entities.txt) played in the program from the start screen as `--input`
// plays it: the party steps into the fen's south-west corner, the spouts in the west wall
// wake and lob balls of mud across it; each ball arcs up from the spout, bounces on the mud,
// slides along it and bursts on a hero it meets or ends when its time runs out. The same
// step swings the two sluice gates by the south wall: the west one turns its quarter turn
// over a paving stone out of its way, the east one is held shut by a block in its swing.
// Then the lead works the crank on the west wall, facing the wall, and the west gate shuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
class EntitiesRoadGameTest : public StartingGameTest
{
  protected:
    struct SBall
    {
        float m_fHighest = 0.0f, m_fLastVz = 0.0f;
        bool m_bSkim = false, m_bFell = false, m_bBounced = false, m_bSlid = false;
        SVec3 m_at = {};
    };

    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look("");
            if (m_watch.m_zone == "demo_fen") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "entities.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        if (!world) return;
        std::map<uint32_t, SBall> live;
        std::map<uint32_t, float> heroes;
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (const CActor* hero = GetActor(game.GetHero(i))) heroes[hero->GetHandle()] = hero->GetHealth();
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            const std::string name = entity->GetName().c_str();
            if (name == "fen_sluice")
            {
                const float yaw = entity->GetAngles().z;
                if (!m_bSawSluice) m_fSluiceFirstYaw = yaw;
                m_bSawSluice = true;
                m_fSluiceYaw = yaw;
                m_fSluiceWidest = std::max(m_fSluiceWidest, yaw);
            }
            if (name == "tile_mossstone_AAA_F_A0") m_stoneAt = entity->GetOrigin();
            if (name == "fen_sluice_jammed") m_fJammedYaw = std::max(m_fJammedYaw, std::fabs(entity->GetAngles().z));
            if (name == "tile_mossstone_AAC_W_A0") m_blockAt = entity->GetOrigin();
            if (name != "fen_mud_ball" && name != "fen_mud_skim") continue;
            const CGameEntity* ball = GetGameEntity(entity->GetHandle());
            if (!ball) continue;
            SBall& b = m_balls[entity->GetHandle()];
            b.m_bSkim = name == "fen_mud_skim";
            const SVec3& at = ball->GetOrigin();
            const float vz = ball->GetVelocity().z;
            b.m_fHighest = std::max(b.m_fHighest, at.z);
            if (vz < 0.0f) b.m_bFell = true;
            // Coming down and then going up again: a bounce off the mud.
            if (b.m_bFell && b.m_fLastVz < 0.0f && vz > 0.0f) b.m_bBounced = true;
            if (b.m_bSkim && b.m_bFell && at.z < 8.0f && std::hypot(ball->GetVelocity().x, ball->GetVelocity().y) > 1.0f &&
                std::fabs(vz) < 1.0f)
                b.m_bSlid = true;
            b.m_fLastVz = vz;
            b.m_at = at;
            live[entity->GetHandle()] = b;
        }
        // The lead working the crank, and which way it faces then.
        if (const CActor* lead = game.GetHeroCount() ? GetActor(game.GetHero(0)) : nullptr)
        {
            const CCombatNode* node = lead->GetCurrentNode();
            if (node && std::string(node->GetName()->c_str()) == "lever_pull")
            {
                m_bCranked = true;
                m_fCrankYaw = lead->GetAngles().z;
            }
            else if (!m_bCranked)
                m_leadAt = lead->GetOrigin();
        }
        // A ball that goes beside a hero within a few frames of the hero's loss of health
        // burst on that hero (the hit comes a frame before the ball is taken away).
        ++m_uFrame;
        for (const auto& [handle, ball] : m_live)
            if (!live.count(handle)) m_gone.push_back({ball.m_at, m_uFrame});
        for (const auto& [hero, health] : heroes)
            if (m_heroes.count(hero) && health < m_heroes[hero])
                m_hurts.push_back({GetEntity(hero)->GetOrigin(), m_uFrame});
        for (const auto& [ballAt, goneFrame] : m_gone)
            for (const auto& [heroAt, hurtFrame] : m_hurts)
                if (goneFrame + 10 > hurtFrame && hurtFrame + 10 > goneFrame && FlatDistance(ballAt, heroAt) < 80.0f)
                    m_bBurstOnHero = true;
        m_live = live;
        m_heroes = heroes;
    }

    SCourseWatch m_watch;
    std::map<uint32_t, SBall> m_balls, m_live;
    std::map<uint32_t, float> m_heroes;
    std::vector<std::pair<SVec3, uint32_t>> m_gone, m_hurts;
    uint32_t m_uFrame = 0;
    bool m_bBurstOnHero = false;
    bool m_bSawSluice = false;
    float m_fSluiceFirstYaw = 0.0f, m_fSluiceYaw = 0.0f;
    float m_fJammedYaw = 0.0f, m_fSluiceWidest = 0.0f, m_fCrankYaw = 0.0f;
    bool m_bCranked = false;
    SVec3 m_leadAt = {};
    SVec3 m_stoneAt = {}, m_blockAt = {};
};

TEST_F(EntitiesRoadGameTest, TheMudPitsSpoutsLobBallsThatArcBounceSlideAndBurstAndTheSluicesSwingJamAndShutByTheCrank)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // Both spouts fire, and again after their pause.
    EXPECT_GE(m_balls.size(), 4u);
    int32_t arcs = 0, bounces = 0, slides = 0;
    for (const auto& [handle, ball] : m_balls)
    {
        // Out of the spout 20 above the mud, up and down again.
        if (ball.m_fHighest > 25.0f && ball.m_bFell) ++arcs;
        if (ball.m_bBounced) ++bounces;
        if (ball.m_bSlid) ++slides;
    }
    EXPECT_GT(arcs, 0);
    EXPECT_GT(bounces, 0);
    EXPECT_GT(slides, 0);
    EXPECT_TRUE(m_bBurstOnHero);
    // The sluice gate stands shut until the spouts wake, then swings its quarter turn whole:
    // the paving stone inside its reach is out of its way and stays where it lies.
    ASSERT_TRUE(m_bSawSluice);
    EXPECT_NEAR(m_fSluiceFirstYaw, 0.0f, 1e-4f);
    EXPECT_NEAR(m_fSluiceWidest, 1.5707963f, 0.02f);
    EXPECT_NEAR(FlatDistance(m_stoneAt, {-435.0f, -950.0f, 0.0f}), 0.0f, 0.5f);
    // The block against the east gate's hinge holds it shut, and the gate never shoves it.
    EXPECT_LT(m_fJammedYaw, 0.05f);
    EXPECT_NEAR(FlatDistance(m_blockAt, {-274.0f, -950.0f, 0.0f}), 0.0f, 0.5f);
    // The crank on the west wall: the lead, come up to it from the south, works it
    // facing the wall (west), not the crank's middle; the west gate swings back shut.
    ASSERT_TRUE(m_bCranked);
    const float towardCrank = std::atan2(-920.0f - m_leadAt.y, -484.0f - m_leadAt.x);
    EXPECT_GT(std::fabs(std::remainder(towardCrank - 3.1415927f, 6.2831853f)), 0.3f);
    EXPECT_NEAR(std::fabs(m_fCrankYaw), 3.1415927f, 0.05f);
    EXPECT_NEAR(m_fSluiceYaw, 0.0f, 0.02f);
    // The road ends in play in the fen.
    EXPECT_EQ(m_watch.m_zone, "demo_fen");
}
} // namespace
