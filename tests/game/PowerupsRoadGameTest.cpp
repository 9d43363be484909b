// The charm road (powerups.txt) played in the program from the start screen as `--input`
// plays it: the Scout's Charm from the grub scouts' chest, and what its powers do to the
// hero who wears it, which no status line shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/StatsData.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/ItemInstance.h"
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
// The class keywords and the names of the powerups attached to the actor.
void AttachedOf(CActor* actor, std::set<std::string>& classes, std::set<std::string>& names)
{
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get())
        {
            classes.insert(definition->GetClassName()->c_str());
            names.insert(definition->GetName()->c_str());
        }
}

// The type name of the item the actor wears in its armour place, "" when none.
std::string WornArmour(CActor* actor)
{
    SCharacterRecord* record = actor ? GetCharacterRecordOf(actor) : nullptr;
    if (!record || !record->m_pStats) return "";
    for (int32_t category = 0; category < 3; ++category)
    {
        IItemInstance* item = record->m_pStats->FindEquippedByCategory(category).Get();
        if (item && item->GetItemType()) return item->GetItemType()->GetName().c_str();
    }
    return "";
}

class PowerupsRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t frame)
        {
            CActor* hero = GetActor(GetPlayerActor(0));
            if (!hero || !hero->IsAlive()) return;
            // One charm: the companions neither wear it nor carry its powers.
            CGame& game = GetGameObject();
            for (int32_t i = 0; i < game.GetHeroCount(); ++i)
                if (CActor* other = GetActor(game.GetHero(i)); other && other != hero)
                {
                    std::set<std::string> classes, names;
                    AttachedOf(other, classes, names);
                    if (WornArmour(other) == "grub_scout" || classes.count("health_trigger"))
                        m_companionWithCharm = other->GetCharacter().c_str();
                }
            if (m_worn.empty() && WornArmour(hero) == "grub_scout") m_worn = hero->GetCharacter().c_str();
            std::set<std::string> classes, names;
            AttachedOf(hero, classes, names);
            m_classes.insert(classes.begin(), classes.end());
            const float health = hero->GetHealth(), most = hero->GetMaxHealth();
            const bool cry = names.count("demo_battlecry") != 0;
            // The battle cry raises the hero's most health by half while it lasts: its first
            // time, from the hero's most health just before it to the most with it and after
            // it, each read a quarter second on (the stats follow a change at the next tick).
            m_iCryFrames = cry == m_bCry ? m_iCryFrames + 1 : 0;
            m_bCry = cry;
            if (!cry && m_mostWithCry == 0.0f)
                m_mostBeforeCry = most;
            else if (cry && m_iCryFrames == 30 && m_mostWithCry == 0.0f)
                m_mostWithCry = most;
            else if (!cry && m_iCryFrames == 30 && m_mostWithCry > 0.0f && m_mostAfterCry == 0.0f)
                m_mostAfterCry = most;
            const bool fury = names.count("charm_fury") != 0;
            // The fury comes at half health; the 0.1 s powerup tick may lag the health by a frame or
            // so, hence the samples every quarter second.
            if (frame % 30 == 0)
            {
                FindBurningFoes();
                if (fury && health <= most * 0.5f) m_furyAtHalf = true;
                if (!fury && health <= most * 0.5f - 1.0f && classes.count("health_trigger")) m_lowWithoutFury = true;
                if (m_furyAtHalf && !fury && health > most * 0.5f) m_furyGoneWhenMended = true;
            }
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "powerups.txt", look));
    }
    // Whether a foe carries the fury's burn (a "harming" powerup), and whether one loses
    // health after it caught fire.
    void FindBurningFoes()
    {
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* foe = AsActor(world->GetEntityByIndex(i));
            if (!foe || foe->GetTeam() != kFlagTeamEnemy) continue;
            TAttachedRef burn;
            const bool burning = FindPowerupByName(foe, "demo_burn", &burn) && burn.IsValid();
            const auto was = m_burning.find(foe->GetHandle());
            if (burning && was == m_burning.end())
                m_burning[foe->GetHandle()] = foe->GetHealth();
            else if (was != m_burning.end() && foe->GetHealth() < was->second)
                m_burnHurt = true;
            if (burning && std::string(burn.Get()->GetDefinition().Get()->GetClassName()->c_str()) == "harming")
                m_burnIsHarming = true;
        }
    }
    std::map<uint32_t, float> m_burning;
    bool m_burnHurt = false, m_burnIsHarming = false;
    std::string m_worn, m_companionWithCharm;
    std::set<std::string> m_classes;
    float m_mostBeforeCry = 0.0f, m_mostWithCry = 0.0f, m_mostAfterCry = 0.0f;
    bool m_bCry = false;
    int32_t m_iCryFrames = 0;
    bool m_furyAtHalf = false, m_lowWithoutFury = false, m_furyGoneWhenMended = false;
};
} // namespace

// The hero who opens the grub scouts' chest wears the charm that is its last loot, and his
// companions do not; the charm's thorns, mending, last stand and battle cry come onto him,
// the last stand's fury is his at half health and leaves once he is mended, a foe his fury
// strikes burns, and the battle cry raises his most health by half while it lasts.
TEST_F(PowerupsRoadGameTest, TheScoutsCharmFromTheChestLendsItsPowersToItsWearer)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    EXPECT_EQ(m_worn, "tavi") << "the chest's last loot comes to the party and its finder puts it on";
    EXPECT_EQ(m_companionWithCharm, "") << "one charm, worn by its finder alone";
    for (const char* keyword : {"hurt_attacker", "absorb", "health_trigger", "apply_in_combat", "add_harming"})
        EXPECT_TRUE(m_classes.count(keyword)) << keyword;
    EXPECT_TRUE(m_furyAtHalf) << "the last stand's fury at half health";
    EXPECT_FALSE(m_lowWithoutFury) << "below half health the fury stays";
    EXPECT_TRUE(m_furyGoneWhenMended) << "mended above half, the fury leaves";
    EXPECT_TRUE(m_burnIsHarming) << "a foe the fury struck burns";
    EXPECT_TRUE(m_burnHurt) << "and loses health";
    ASSERT_GT(m_mostWithCry, 0.0f) << "the battle cry came";
    ASSERT_GT(m_mostAfterCry, 0.0f) << "and went";
    EXPECT_NEAR(m_mostWithCry, m_mostBeforeCry * 1.5f, 1.0f);
    EXPECT_NEAR(m_mostAfterCry, m_mostBeforeCry, 1.0f) << "it ends with the cry";
}
