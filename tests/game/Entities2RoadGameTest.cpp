// The fen's mud pits (entities2.txt) past the crank: working it calls the sluice keeper out of
// its door by the west wall as the reed-cutter hails the party (A, A answer him). The keeper
// sets down a mud sentry that finds the nearest hero, steps nearer while it is out of reach,
// turns to face it and spits gobs of mud at the event's speed that curve after the keeper's
// foe.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
float Heading(const SVec3& v)
{
    return std::atan2(v.y, v.x);
}
float AngleBetween(float a, float b)
{
    return std::fabs(std::remainder(a - b, 6.2831853f));
}

class Entities2RoadGameTest : public StartingGameTest
{
  protected:
    struct SGob
    {
        SVec3 m_firstVelocity = {}, m_lastVelocity = {};
        uint32_t m_uOwner = 0;
        bool m_bFacedAHero = false;
    };

    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look("");
            if (m_watch.m_zone == "demo_fen") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "entities2.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        if (!world) return;
        CGame& game = GetGameObject();
        if (const CActor* lead = game.GetHeroCount() ? GetActor(game.GetHero(0)) : nullptr)
            if (const CCombatNode* node = lead->GetCurrentNode(); node && !m_bCranked)
                m_bCranked = std::string(node->GetName()->c_str()) == "lever_pull";
        const CEntity* sentry = nullptr;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            const std::string name = entity->GetName().c_str();
            if (name == "fen_sluice_keeper_foe")
            {
                if (!m_uKeeper) m_bKeeperBeforeCrank = !m_bCranked;
                m_uKeeper = entity->GetHandle();
            }
            if (name == "fen_mud_sentry")
            {
                sentry = entity;
                m_uSentryOwner = GetGameEntity(entity->GetHandle())->GetOwner();
                if (m_sentryAt.x == 0.0f) m_sentryAt = entity->GetOrigin();
                const SVec3& at = entity->GetOrigin();
                const float walked = std::hypot(at.x - m_sentryAt.x, at.y - m_sentryAt.y);
                if (walked > m_fSentryWalked) m_fSentryWalked = walked;
            }
        }
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity || std::string(entity->GetName().c_str()) != "fen_homing_gob") continue;
            const CGameEntity* gob = GetGameEntity(entity->GetHandle());
            const bool fresh = !m_gobs.count(entity->GetHandle());
            SGob& g = m_gobs[entity->GetHandle()];
            g.m_uOwner = gob->GetOwner();
            g.m_lastVelocity = gob->GetVelocity();
            if (!fresh) continue;
            g.m_firstVelocity = gob->GetVelocity();
            // The sentry faces a hero as it fires.
            if (sentry)
                for (int32_t h = 0; h < game.GetHeroCount(); ++h)
                    if (const CActor* hero = GetActor(game.GetHero(h)))
                    {
                        const SVec3& at = hero->GetOrigin();
                        const SVec3& from = sentry->GetOrigin();
                        const float toward = std::atan2(at.y - from.y, at.x - from.x);
                        if (AngleBetween(toward, sentry->GetAngles().z) < 0.1f) g.m_bFacedAHero = true;
                    }
        }
    }

    SCourseWatch m_watch;
    std::map<uint32_t, SGob> m_gobs;
    uint32_t m_uKeeper = 0, m_uSentryOwner = 0;
    SVec3 m_sentryAt = {};
    float m_fSentryWalked = 0.0f;
    bool m_bCranked = false, m_bKeeperBeforeCrank = false;
};

TEST_F(Entities2RoadGameTest, TheCrankCallsTheSluiceKeeperWhoseSentryTurnsToTheHeroesAndSpitsHomingGobs)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // The keeper comes out only once the crank is worked, and its sentry is its own.
    ASSERT_TRUE(m_bCranked);
    ASSERT_NE(m_uKeeper, 0u);
    EXPECT_FALSE(m_bKeeperBeforeCrank);
    EXPECT_EQ(m_uSentryOwner, m_uKeeper);
    // A hero beyond the sentry's reach draws it a step (its move speed over a think) nearer.
    EXPECT_GT(m_fSentryWalked, 30.0f);
    // Several gobs, each the keeper's, fired with the sentry facing a hero, flying at the
    // event's speed (not left lying where the sentry stands).
    ASSERT_GE(m_gobs.size(), 3u);
    int32_t faced = 0, curved = 0;
    for (const auto& [handle, gob] : m_gobs)
    {
        EXPECT_EQ(gob.m_uOwner, m_uKeeper);
        const SVec3& v = gob.m_firstVelocity;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 160.0f, 2.0f);
        if (gob.m_bFacedAHero) ++faced;
        // A gob that homes on the keeper's foe turns off its first heading in flight.
        if (AngleBetween(Heading(gob.m_firstVelocity), Heading(gob.m_lastVelocity)) > 0.2f) ++curved;
    }
    EXPECT_GE(faced, 2);
    EXPECT_GE(curved, 1);
    // The road ends in play in the fen.
    EXPECT_EQ(m_watch.m_zone, "demo_fen");
}
} // namespace
