// The hexer road (powerups3.txt) played in the program from the start screen as `--input`
// plays it: the grub hexer's curses, laid when the lead steps into its nook, and what they
// change on the hexer and on the lead, and the chains south of the nook that the lead strikes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "app/engine/InputScript.h"
#include "entities/World.h"
#include "entities/kinds/PowerTriggerEnt.h"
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
CPowerTriggerEntity* PowerTrigger(CEntity* entity)
{
    return entity && std::string(entity->GetTypeName()) == "powertriggerent" ? static_cast<CPowerTriggerEntity*>(entity)
                                                                               : nullptr;
}

// The attached powerup of the actor whose definition bears the name, or none.
IAttachedPowerup* AttachedNamed(CActor* actor, const char* name)
{
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get())
            if (std::string(definition->GetName()->c_str()) == name) return at.Get();
    return nullptr;
}

// Whether the named powerup of the actor runs its effects now, on any bolt slot.
bool ShowsEffects(CActor* actor, const char* name)
{
    IAttachedPowerup* powerup = AttachedNamed(actor, name);
    for (int32_t slot = -1; powerup && slot < 64; ++slot)
        if (powerup->HasSlotEffects(slot)) return true;
    return false;
}

std::set<std::string> ClassesOf(CActor* actor)
{
    std::set<std::string> classes;
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get()) classes.insert(definition->GetClassName()->c_str());
    return classes;
}

// A stat of the stat cache as a curse changes it: the field, and the value it takes.
struct SStat
{
    const char* m_pszName;
    float StatCache::*m_pField;
    float m_fValue;
};
// The hexer's hide on the hexer.
const SStat kHideStats[] = {
    {"strength", &StatCache::strengthBonus, 2.0f},     {"body", &StatCache::bodyScale, 1.2f},
    {"mind", &StatCache::mindBonus, 1.0f},             {"move_attack", &StatCache::moveAttackBonus, 0.1f},
    {"move_attack_melee", &StatCache::moveAttackMeleeScale, 1.1f},
    {"maxenergy", &StatCache::maxEnergyBonus, 10.0f},  {"min_damage", &StatCache::minDamageBonus, 1.0f},
    {"max_damage", &StatCache::maxDamageBonus, 2.0f},  {"def_pain", &StatCache::painDefScale, 0.8f},
    {"def_critical", &StatCache::criticalDefScale, 0.5f}, {"critical", &StatCache::criticalBonus, 0.1f},
    {"jump", &StatCache::jumpBonus, 5.0f},
};
// The weight of curses on the lead.
const SStat kWeightStats[] = {
    {"power_cost", &StatCache::powerCostScale, 1.5f},     {"extra_money", &StatCache::extraMoneyScale, 0.5f},
    {"extra_potions", &StatCache::extraPotionsScale, 0.5f}, {"traits", &StatCache::traitsBonus, -1.0f},
    {"def_finisher", &StatCache::finisherDefScale, 1.5f},
};

template <size_t N> void Note(const StatCache& cache, const SStat (&stats)[N], std::set<std::string>& seen)
{
    for (const SStat& stat : stats)
        if (std::fabs(cache.*stat.m_pField - stat.m_fValue) < 0.001f) seen.insert(stat.m_pszName);
}

template <size_t N> void ExpectAllSeen(const SStat (&stats)[N], const std::set<std::string>& seen, const char* whose)
{
    for (const SStat& stat : stats)
        EXPECT_TRUE(seen.count(stat.m_pszName)) << whose << " never showed its " << stat.m_pszName << " of " << stat.m_fValue;
}

class PowerupsHexerRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        ASSERT_TRUE(PlayWholeRoad(*this, "powerups3.txt", [&](uint32_t) { Watch(); }));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        if (!world) return;
        CActor* hexer = AsActor(world->FindEntityByName("grub_hexer_1"));
        CActor* lead = GetActor(GetGameObject().GetHero(0));
        if (hexer)
        {
            const std::set<std::string> classes = ClassesOf(hexer);
            m_hexerClasses.insert(classes.begin(), classes.end());
            if (hexer->GetScaleRate() > 0.0f) m_hexerSwelled = true;
            m_steadyShown |= ShowsEffects(hexer, "demo_glow_steady");
            if (IAttachedPowerup* shield = AttachedNamed(hexer, "demo_shield_ward"))
            {
                const TPowerupRef definition = shield->GetDefinition();
                m_shieldHung |= definition.IsValid() && shield->HasBoltOnFrom(definition.Get()->GetBoltOns());
            }
            if (const StatCache* cache = hexer->GetStatCache()) Note(*cache, kHideStats, m_hideSeen);
        }
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (CActor* hero = GetActor(game.GetHero(i)))
            {
                const std::set<std::string> classes = ClassesOf(hero);
                m_heroClasses.insert(classes.begin(), classes.end());
            }
        if (auto* chains = PowerTrigger(world->FindEntityByName("hexer_chains")))
        {
            if (m_chainsMost == 0.0f) m_chainsMost = chains->GetHealth();
            if (chains->GetHealth() < m_chainsLeast) m_chainsLeast = chains->GetHealth();
            char text[128] = {};
            if (chains->GetMessageHandle() &&
                GetHud().GetMessageText(int32_t(chains->GetMessageHandle()), text, int32_t(sizeof(text))))
                m_chainsText = text;
            if (m_chainsLeast < m_chainsMost && lead && m_chainsStruckCursed == 0)
                m_chainsStruckCursed = AttachedNamed(lead, "hexer_weight") ? 2 : 1;
        }
        if (lead && hexer && hexer->IsAlive() && ClassesOf(hexer).count("add_attack"))
        {
            const SVec3 a = lead->GetOrigin(), b = hexer->GetOrigin();
            const float dx = a.x - b.x, dy = a.y - b.y;
            if (m_leadHealth > 0.0f && lead->GetHealth() < m_leadHealth && dx * dx + dy * dy < 100.0f * 100.0f)
                m_bittenHard |= m_leadHealth - lead->GetHealth() > 3.0f;
        }
        if (lead)
        {
            m_leadHealth = lead->GetHealth();
            if (GetHud().GetSenseMode()) m_senseShown = true;
            if (const StatCache* cache = lead->GetStatCache()) Note(*cache, kWeightStats, m_weightSeen);
            if (m_heroClasses.count("delayed_damage") && m_woundHealth == 0.0f) m_woundHealth = lead->GetHealth();
            if (m_woundHealth > 0.0f && lead->GetHealth() < m_woundHealth) m_woundBit = true;
        }
    }

    std::set<std::string> m_hexerClasses, m_heroClasses;
    bool m_steadyShown = false;
    float m_leadHealth = 0.0f;
    bool m_bittenHard = false; // a blow of the gnashing hexer took more than its bite's most
    bool m_shieldHung = false;
    std::set<std::string> m_hideSeen, m_weightSeen;
    bool m_hexerSwelled = false;
    bool m_senseShown = false, m_woundBit = false;
    float m_woundHealth = 0.0f;
    float m_chainsMost = 0.0f, m_chainsLeast = 1.0e9f;
    std::string m_chainsText;
    int32_t m_chainsStruckCursed = 0; // 0 never struck, 1 struck without the curse, 2 with it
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
    // The hexer's bite is small, but the gnash it took adds a cold blow to it and its sudden
    // blow a share of the lead's health: together they take more than a bite's most.
    EXPECT_TRUE(m_bittenHard) << "no blow of the gnashing hexer took more than its bite's most";
    // Its steady glow shows in its hand and the shield hangs on its forearm.
    EXPECT_TRUE(m_steadyShown) << "the steady glow never showed";
    EXPECT_TRUE(m_shieldHung) << "the shield never hung on the hexer";
    EXPECT_TRUE(m_hexerSwelled) << "the swelling never set the hexer's scale rate";
    ExpectAllSeen(kHideStats, m_hideSeen, "the hexer's stat cache");
    EXPECT_TRUE(m_senseShown) << "the sense of foes never showed on the HUD";
    ExpectAllSeen(kWeightStats, m_weightSeen, "the lead's stat cache");
    EXPECT_TRUE(m_woundBit) << "the lingering wound never hurt the lead";
    // South of the nook the lead strikes the hexer's chains with plain blows: the curse that
    // dulls only fire blows leaves them their bite, so the chains wear down, and the chains,
    // which only a special power frees, tell him so.
    EXPECT_LT(m_chainsLeast, m_chainsMost) << "the lead's blows never wore the chains down";
    EXPECT_EQ(m_chainsStruckCursed, 2) << "the chains were not struck while the lead bore the curse";
    EXPECT_EQ(m_chainsText, "Only a special power breaks the hexer's chains");
}
