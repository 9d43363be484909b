// The fen's east reeds (entities3.txt): the lead runs north-east from the fen's gate and a
// step east into the reeds above the pilferer's ground, which call the bog spinner up out of
// the mud. Its orbit power spins two mud bolts about its centre and hurls them one by one at
// the nearest hero; its reed ward circles it at the ward's inner leash; its chill freezes the
// heroes near it, and a blow on a frozen hero shatters the ice before the chill's time is up;
// its reed sickle, laid down at rest, flies back to it. The reed screen between the camera and
// the lead fades while it hides her.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
constexpr float kPi = 3.14159265f;

float Bearing(const SVec3& from, const SVec3& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}
float Turn(float from, float to)
{
    return std::fabs(std::remainder(to - from, 2.0f * kPi));
}
float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class Entities3RoadGameTest : public StartingGameTest
{
  protected:
    // Something that circles the spinner: the frames it spent on its circle and the angle it
    // swept there.
    struct SCircler
    {
        uint32_t m_uOwner = 0;
        int32_t m_iOnCircle = 0, m_iOffCircle = 0;
        float m_fSwept = 0.0f, m_fLastBearing = 0.0f;
        bool m_bHadBearing = false, m_bLaunchedAtAHero = false;
    };
    struct SSickle
    {
        float m_fFirst = -1.0f, m_fNearest = 1e9f;
        bool m_bHomeward = false;
    };
    struct SFreeze
    {
        uint32_t m_uFrozenAt = 0;
        float m_fHealth = 0.0f;
    };

    void PlayRoad()
    {
        const auto look = [&](uint32_t frame)
        {
            m_watch.Look("");
            if (m_watch.m_zone == "demo_fen") Watch(frame);
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "entities3.txt", look));
    }

    void Circle(SCircler& c, const SVec3& at, const SVec3& centre, float radius, bool vertical)
    {
        const bool on =
            std::fabs(Flat(at, centre) - radius) < 2.0f && (!vertical || std::fabs(at.z - centre.z) < 2.0f);
        if (!on)
        {
            ++c.m_iOffCircle;
            c.m_bHadBearing = false;
            return;
        }
        ++c.m_iOnCircle;
        const float b = Bearing(centre, at);
        if (c.m_bHadBearing) c.m_fSwept += Turn(c.m_fLastBearing, b);
        c.m_fLastBearing = b;
        c.m_bHadBearing = true;
    }

    void Watch(uint32_t frame)
    {
        IWorld* world = GetWorld();
        if (!world) return;
        CGame& game = GetGameObject();
        // The reed screen between the camera and the lead: its fade before the reeds wake and
        // the lowest it reaches.
        if (CEntity* screen = world->FindEntityByName("fen_reed_screen"))
        {
            const float fade = GetGameEntity(screen->GetHandle())->GetFadeFactor();
            if (!world->FindEntityByName("fen_bog_spinner_foe") && fade < m_fScreenBefore)
                m_fScreenBefore = fade;
            if (fade < m_fScreenLowest) m_fScreenLowest = fade;
        }
        CActor* spinner = nullptr;
        for (int32_t i = 0; i < CWorld::kSlots && !spinner; ++i)
            if (CEntity* entity = world->GetEntityByIndex(i);
                entity && std::string(entity->GetName().c_str()) == "fen_bog_spinner_foe")
                spinner = GetActor(entity->GetHandle());
        if (spinner && !m_uSpinner) m_uSpinner = spinner->GetHandle();
        SVec3 centre = {};
        if (spinner) spinner->GetCenter(centre);
        for (int32_t i = 0; spinner && i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            const std::string name = entity->GetName().c_str();
            const CGameEntity* body = GetGameEntity(entity->GetHandle());
            if (name == "fen_spin_bolt")
            {
                SCircler& bolt = m_bolts[entity->GetHandle()];
                bolt.m_uOwner = body->GetOwner();
                SVec3 at;
                entity->GetCenter(at);
                const bool wasOrbiting = bolt.m_bHadBearing;
                Circle(bolt, at, centre, 40.0f, true);
                // Off its circle after orbiting: its flight heads for a hero's centre.
                if (wasOrbiting && !bolt.m_bHadBearing)
                    for (int32_t h = 0; h < game.GetHeroCount(); ++h)
                        if (CActor* hero = GetActor(game.GetHero(h)))
                        {
                            SVec3 to;
                            hero->GetCenter(to);
                            const SVec3& v = body->GetVelocity();
                            const SVec3 d = {to.x - at.x, to.y - at.y, to.z - at.z};
                            const float dv = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                            const float dd = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                            if (dv > 0.0f && dd > 0.0f &&
                                (v.x * d.x + v.y * d.y + v.z * d.z) / (dv * dd) > 0.95f)
                                bolt.m_bLaunchedAtAHero = true;
                        }
            }
            if (name == "fen_reed_sickle")
            {
                SSickle& sickle = m_sickles[entity->GetHandle()];
                SVec3 at;
                entity->GetCenter(at);
                const float d = Flat(at, centre);
                if (sickle.m_fFirst < 0.0f) sickle.m_fFirst = d;
                if (d < sickle.m_fNearest) sickle.m_fNearest = d;
                // Flying at its return pace straight at the spinner's centre.
                const SVec3& v = body->GetVelocity();
                const float speed = std::hypot(v.x, v.y);
                if (speed > 100.0f && d > 1.0f &&
                    (v.x * (centre.x - at.x) + v.y * (centre.y - at.y)) / (speed * d) > 0.9f)
                    sickle.m_bHomeward = true;
            }
            if (name == "fen_reed_ward")
            {
                m_ward.m_uOwner = body->GetOwner();
                Circle(m_ward, entity->GetOrigin(), centre, 50.0f, false);
            }
        }
        for (int32_t h = 0; h < game.GetHeroCount(); ++h)
        {
            CActor* hero = GetActor(game.GetHero(h));
            if (!hero) continue;
            const uint32_t handle = hero->GetHandle();
            auto it = m_frozen.find(handle);
            if (hero->IsFrozen() && it == m_frozen.end())
            {
                m_frozen[handle] = {frame, hero->GetHealth()};
                ++m_iFreezes;
            }
            else if (it != m_frozen.end())
            {
                // A frozen hero that thaws in the frame a blow lands, well before the chill's
                // six seconds, was shattered by it.
                const bool struck = hero->GetHealth() < it->second.m_fHealth;
                if (!hero->IsFrozen())
                {
                    if (struck && frame - it->second.m_uFrozenAt < 600) ++m_iShattered;
                    m_frozen.erase(it);
                }
                else
                    it->second.m_fHealth = hero->GetHealth();
            }
        }
    }

    SCourseWatch m_watch;
    uint32_t m_uSpinner = 0;
    std::map<uint32_t, SCircler> m_bolts;
    SCircler m_ward;
    std::map<uint32_t, SSickle> m_sickles;
    std::map<uint32_t, SFreeze> m_frozen;
    int32_t m_iFreezes = 0, m_iShattered = 0;
    float m_fScreenBefore = 1.0f, m_fScreenLowest = 1.0f;
};

TEST_F(Entities3RoadGameTest, TheBogSpinnersBoltsAndWardCircleItAndItsChillBreaksUnderABlow)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    ASSERT_NE(m_uSpinner, 0u);
    // The bolts are the spinner's: several of them ride a circle of their orbit distance
    // level with its centre, sweep round it, and leave it flying straight at a hero.
    ASSERT_GE(m_bolts.size(), 4u);
    int32_t circled = 0, launched = 0;
    for (const auto& [handle, bolt] : m_bolts)
    {
        EXPECT_EQ(bolt.m_uOwner, m_uSpinner);
        if (bolt.m_iOnCircle >= 10 && bolt.m_fSwept > kPi / 2.0f) ++circled;
        if (bolt.m_bLaunchedAtAHero) ++launched;
    }
    EXPECT_GE(circled, 2);
    EXPECT_GE(launched, 2);
    // The ward is the spinner's and circles it at its inner leash, round and round.
    EXPECT_EQ(m_ward.m_uOwner, m_uSpinner);
    EXPECT_GE(m_ward.m_iOnCircle, 20);
    EXPECT_GT(m_ward.m_fSwept, 2.0f * kPi);
    // Each reed sickle is laid down at rest a stride behind the spinner and comes straight
    // back to its claw.
    int32_t called = 0;
    for (const auto& [handle, sickle] : m_sickles)
        if (sickle.m_fFirst > 50.0f && sickle.m_fNearest < 30.0f && sickle.m_bHomeward) ++called;
    EXPECT_GE(called, 2);
    // The chill freezes heroes, and a blow on a frozen hero thaws it long before its time.
    EXPECT_GE(m_iFreezes, 2);
    EXPECT_GE(m_iShattered, 1);
    // The reed screen stands whole until the lead comes up behind it, then the camera fades
    // it down to its occluder alpha.
    EXPECT_EQ(m_fScreenBefore, 1.0f);
    EXPECT_NEAR(m_fScreenLowest, 0.4f, 0.02f);
    EXPECT_EQ(m_watch.m_zone, "demo_fen");
}
} // namespace
