// The flicker's feints (events3.txt) played in the program from the start screen as `--input`
// plays it: the camera turns to the flicker while it gathers; its long flick out past the
// yard's wall finds no ground, so it stays in the yard; it flicks in beside Tavi with a
// bite, and now and then lands on her head and stamps her.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Events3RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "flicker_feints") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "events3.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!world || !hero) return;
        const bool heroHurt = m_fHeroHealth > 0.0f && hero->GetHealth() < m_fHeroHealth;
        m_fHeroHealth = hero->GetHealth();
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (actor && std::string(actor->GetCharacter().c_str()) == "grub_flicker") WatchFlicker(actor, hero, heroHurt);
        }
    }

    void WatchFlicker(CActor* flicker, CActor* hero, bool heroHurt)
    {
        const SVec3 at = flicker->GetOrigin(), her = hero->GetOrigin();
        m_bFlickerSeen = true;
        m_fFarthest = std::max(m_fFarthest, FlatDistance(at, her));
        m_fLowest = std::min(m_fLowest, at.z);
        SVec3 eye;
        GetCamera().GetFocus(eye);
        if (InNode(flicker, "flick_gather"))
        {
            if (!m_bGathering)
            {
                m_gatherAt = at;
                m_fGatherEyeGap = Distance3(eye, at);
            }
            m_bGathering = true;
            ++m_iGatherFrames;
            // The long flick finds no ground past the wall: it stays where it gathered.
            m_fGatherDrift = std::max(m_fGatherDrift, FlatDistance(at, m_gatherAt));
            // The camera is drawn toward it (she stands still, so without it the view holds).
            m_fEyeDrawn = std::max(m_fEyeDrawn, m_fGatherEyeGap - Distance3(eye, at));
        }
        else
            m_bGathering = false;
        if (InNode(flicker, "flick_strike") || InNode(flicker, "flick_strike2") || InNode(flicker, "flick_strike3"))
        {
            if (!m_bStriking) m_strikeFrom = at;
            m_bStriking = true;
            // In beside her from elsewhere, with a bite.
            const float gap = FlatDistance(at, her);
            if (gap > 25.0f && gap < 50.0f && FlatDistance(at, m_strikeFrom) > 40.0f) m_bBeside = true;
            if (m_bBeside && heroHurt) m_bBitten = true;
        }
        else
            m_bStriking = false;
        if (InNode(flicker, "teleportstomp"))
        {
            // On her head: above her, right over her.
            if (FlatDistance(at, her) < 10.0f && at.z > her.z + 50.0f) m_bOnHerHead = true;
            if (m_bOnHerHead && heroHurt) m_bStamped = true;
        }
    }

    static float Distance3(const SVec3& a, const SVec3& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    SCourseWatch m_watch;
    float m_fHeroHealth = 0.0f;
    bool m_bFlickerSeen = false;
    float m_fFarthest = 0.0f, m_fLowest = 1e9f;
    // Its gathers.
    SVec3 m_gatherAt = {};
    bool m_bGathering = false;
    int32_t m_iGatherFrames = 0;
    float m_fGatherDrift = 0.0f, m_fGatherEyeGap = 0.0f, m_fEyeDrawn = 0.0f;
    // Its flicks in beside her and onto her head.
    SVec3 m_strikeFrom = {};
    bool m_bStriking = false, m_bBeside = false, m_bBitten = false, m_bOnHerHead = false, m_bStamped = false;
};

TEST_F(Events3RoadGameTest, TheFlickerDrawsTheCameraStaysInTheYardFlicksInBesideTaviAndStampsHer)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    ASSERT_TRUE(m_bFlickerSeen);
    // It gathers and the camera turns to it; the long flick past the wall
    // leaves it where it stood, in the yard and on its floor.
    EXPECT_GT(m_iGatherFrames, 0);
    EXPECT_GT(m_fEyeDrawn, 15.0f);
    EXPECT_LT(m_fGatherDrift, 2.0f);
    EXPECT_LT(m_fFarthest, 200.0f);
    EXPECT_GT(m_fLowest, -20.0f);
    // It flicks in beside her and bites; it lands on her head and stamps her.
    EXPECT_TRUE(m_bBeside);
    EXPECT_TRUE(m_bBitten);
    EXPECT_TRUE(m_bOnHerHead);
    EXPECT_TRUE(m_bStamped);
    m_watch.ExpectWonAndLeftFor("flicker_feints", "demo_zone2");
}
} // namespace
