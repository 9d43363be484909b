// The hexer road (powerups3.txt) played in the program from the start screen as `--input`
// plays it: the grub hexer's curses, laid when the lead steps into its nook, and what they
// change on the hexer and on the lead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "app/engine/InputScript.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/StatCache.h"
#include "ui/hud/Hud.h"

namespace
{
std::set<std::string> ClassesOf(CActor* actor)
{
    std::set<std::string> classes;
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get()) classes.insert(definition->GetClassName()->c_str());
    return classes;
}

class PowerupsHexerRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("powerups3.txt", script, frames, &why)) << why;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
            Watch(frame);
        }
    }

    void Watch(uint32_t frame)
    {
        IWorld* world = GetWorld();
        if (!world) return;
        CActor* hexer = AsActor(world->FindEntityByName("grub_hexer_1"));
        CActor* lead = GetActor(GetGameObject().GetHero(0));
        if (getenv("HEXER_TRACE") && frame % 120 == 0 && lead)
            std::printf("%u lead %.0f %.0f hp %.0f hexer %s\n", frame, lead->GetOrigin().x, lead->GetOrigin().y,
                        lead->GetHealth(), hexer ? "yes" : "no");
        if (hexer)
        {
            const std::set<std::string> classes = ClassesOf(hexer);
            m_hexerClasses.insert(classes.begin(), classes.end());
            if (hexer->GetScaleRate() > 0.0f) m_hexerSwelled = true;
            if (const StatCache* cache = hexer->GetStatCache())
            {
                if (cache->strengthBonus > 0.0f) m_hexerStronger = true;
                if (cache->jumpBonus > 0.0f) m_hexerLeaps = true;
            }
        }
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = GetActor(game.GetHero(i)))
            {
                const std::set<std::string> classes = ClassesOf(hero);
                m_heroClasses.insert(classes.begin(), classes.end());
            }
        if (lead)
        {
            if (GetHud().GetSenseMode()) m_senseShown = true;
            if (const StatCache* cache = lead->GetStatCache())
                if (cache->powerCostScale > 1.0f) m_leadPowersDearer = true;
            if (m_heroClasses.count("delayed_damage") && m_woundHealth == 0.0f) m_woundHealth = lead->GetHealth();
            if (m_woundHealth > 0.0f && lead->GetHealth() < m_woundHealth) m_woundBit = true;
        }
    }

    std::set<std::string> m_hexerClasses, m_heroClasses;
    bool m_hexerSwelled = false, m_hexerStronger = false, m_hexerLeaps = false;
    bool m_senseShown = false, m_leadPowersDearer = false, m_woundBit = false;
    float m_woundHealth = 0.0f;
};
} // namespace

// The lead steps into the hexer's nook in the landing: the hexer comes up and takes its own
// curses (each a class no other foe carries) and swells and hardens; the lead carries the ones it lays on him: the
// sense of foes shows on the HUD, his powers cost more, and the lingering wound bites once
// it lets go of him.
TEST_F(PowerupsHexerRoadGameTest, TheHexersNookLaysItsCursesOnItAndOnTheLead)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
    for (const char* keyword : {"scale_actor", "add_attack", "atk_instant_pct", "feral_rage", "boost_when_shared",
                                "force_field", "borg_defense", "change_finisher", "possession"})
        EXPECT_TRUE(m_hexerClasses.count(keyword)) << "the hexer never carried a " << keyword << " powerup";
    for (const char* keyword : {"sense", "skillincrease", "delayed_damage"})
        EXPECT_TRUE(m_heroClasses.count(keyword)) << "no hero carried a " << keyword << " powerup";
    EXPECT_TRUE(m_hexerSwelled) << "the swelling never set the hexer's scale rate";
    EXPECT_TRUE(m_hexerStronger) << "its hide never raised its strength in its stat cache";
    EXPECT_TRUE(m_hexerLeaps) << "its hide never raised its jump in its stat cache";
    EXPECT_TRUE(m_senseShown) << "the sense of foes never showed on the HUD";
    EXPECT_TRUE(m_leadPowersDearer) << "the weight of curses never raised the lead's power cost";
    EXPECT_TRUE(m_woundBit) << "the lingering wound never hurt the lead";
}
