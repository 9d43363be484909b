// The brawler road (powerups2.txt) played in the program from the start screen as `--input`
// plays it: the grub brawler's two hexes, worked when the lead steps into its lair, and
// what they put on the brawler and on the heroes beside it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"

namespace
{
// The class keywords of the powerups attached to the actor.
std::set<std::string> ClassesOf(CActor* actor)
{
    std::set<std::string> classes;
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get()) classes.insert(definition->GetClassName()->c_str());
    return classes;
}

class PowerupsBrawlerRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        ASSERT_TRUE(PlayWholeRoad(*this, "powerups2.txt", [&](uint32_t) { Watch(); }));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        if (!world) return;
        CActor* brawler = AsActor(world->FindEntityByName("grub_brawler_1"));
        if (brawler)
        {
            const std::set<std::string> classes = ClassesOf(brawler);
            m_brawlerClasses.insert(classes.begin(), classes.end());
            if (m_brawlerMost == 0.0f) m_brawlerMost = brawler->GetHealth();
            if (brawler->GetHealth() < m_brawlerLeast) m_brawlerLeast = brawler->GetHealth();
            if (brawler->GetHealth() <= 0.0f) m_brawlerDown = true;
            if (m_brawlerDown && brawler->GetHealth() > 0.0f && m_brawlerRoseAt == 0.0f)
                m_brawlerRoseAt = brawler->GetHealth() / brawler->GetMaxHealth();
        }
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = GetActor(game.GetHero(i)))
            {
                const std::set<std::string> classes = ClassesOf(hero);
                m_heroClasses.insert(classes.begin(), classes.end());
            }
    }

    std::set<std::string> m_brawlerClasses, m_heroClasses;
    float m_brawlerMost = 0.0f, m_brawlerLeast = 1.0e9f;
    bool m_brawlerDown = false;
    float m_brawlerRoseAt = 0.0f; // the share of its most health it stood up with after it fell
};
} // namespace

// The party that steps into the brawler's lair meets its hexes: its volley puts a bleed, an
// absorbing shield, a tether, both rider seats and a freeze on it, and its boons every other
// power of the demo's foes, each a class of its own. The lead's blows wear it down until it
// falls, and its second wind raises it at half health. The lead, who steps in beside it,
// carries its curses: the cinder brand that bursts on its bearer, a stun, a suspension, a
// vacuum and an oath that holds only while he is strong.
TEST_F(PowerupsBrawlerRoadGameTest, TheBrawlersLairPutsItsHexesOnItAndItsCursesOnTheLead)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    for (const char* keyword :
         {"harming", "absorb", "tethered", "rider_bottom", "freeze", "add_harming", "apply_in_combat", "button_tap_cnt",
          "callevents", "chance_of_new_powerup", "charged", "health_trigger", "hurt_attacker", "interaction", "invisible",
          "on_critical", "remove_on_events", "resurrect", "sound", "time_bomb", "touch_damage", "trail_replace",
          "vulnerable_while_attacking", "weapon_powerup", "invulnerable", "berserker_rage", "carry_actor_as_weapon",
          "rider_top"})
        EXPECT_TRUE(m_brawlerClasses.count(keyword)) << "the brawler never carried a " << keyword << " powerup";
    EXPECT_LT(m_brawlerLeast, m_brawlerMost) << "the heroes' blows never hurt the brawler";
    ASSERT_TRUE(m_brawlerDown) << "the brawler never fell";
    EXPECT_NEAR(m_brawlerRoseAt, 0.5f, 0.06f) << "its second wind raises it at half health";
    // The lead steps in beside the brawler: its curses reach him.
    for (const char* keyword : {"time_bomb", "stunned", "suspend", "vacuum", "requirements"})
        EXPECT_TRUE(m_heroClasses.count(keyword)) << "no hero carried a " << keyword << " powerup";
}
