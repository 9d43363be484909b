// The hexer road (powerups3.txt) played in the program from the start screen as `--input`
// plays it: the grub hexer's curses, laid when the lead steps into its nook, and what they
// change on the hexer and on the lead, and the chains south of the nook that the lead strikes.
#include <gtest/gtest.h>

#include <algorithm>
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

// The hexer's marks on the hexer: each a stat kind of the cache and whether it shows.
struct SMark
{
    const char* m_pszName;
    bool (*m_pShows)(const StatCache&);
};
const SMark kMarks[] = {
    // Its own miasma clouds its learning as it clouds the heroes'.
    {"xp", [](const StatCache& c) { return c.xpBonus == 5 && std::fabs(c.xpScale - 0.9f) < 0.001f; }},
    {"combo_xp", [](const StatCache& c) { return c.comboXpBonus == 2 && std::fabs(c.comboXpScale - 1.5f) < 0.001f; }},
    {"per_kill", [](const StatCache& c) { return c.healthPerKill == 2 && c.energyPerKill == 3; }},
    // Fire alone, and physical held at the cap though its own and the all-round points
    // come to 100; the other four take the all-round points.
    {"resist_fire", [](const StatCache& c) { return c.resistances[7] == 30; }},
    {"resist_capped", [](const StatCache& c) { return c.resistances[0] == 85; }},
    {"resist_all", [](const StatCache& c) { return c.resistances[1] == 40 && c.resistances[4] == 40; }},
    {"def_knockback", [](const StatCache& c) { return std::fabs(c.knockbackDefScale - 0.5f) < 0.001f; }},
    {"def_stunfreeze", [](const StatCache& c) { return std::fabs(c.stunFreezeDefScale - 0.5f) < 0.001f; }},
    {"def_mind_control", [](const StatCache& c) { return std::fabs(c.mindControlBonus - 0.2f) < 0.001f; }},
    {"defense_rating_scale", [](const StatCache& c) { return std::fabs(c.defenseRatingScale - 1.2f) < 0.001f; }},
    {"damageLevel", [](const StatCache& c) { return std::fabs(c.damageLevel - 1.0f) < 0.001f; }},
    {"drain_time", [](const StatCache& c) { return std::fabs(c.drainTimeBonus - 1.0f) < 0.001f; }},
    {"energy_drain", [](const StatCache& c) { return std::fabs(c.energyDrain - 0.5f) < 0.001f; }},
    {"health_regen_cap", [](const StatCache& c) { return std::fabs(c.healthRegenCap - 0.5f) < 0.001f; }},
    {"health_regen_pct", [](const StatCache& c) { return c.healthRegen > 0.0f; }},
    {"energy_regen_floor", [](const StatCache& c) { return std::fabs(c.energyRegenFloor + 0.5f) < 0.001f; }},
    {"structure", [](const StatCache& c) { return c.structure >= 1.0f; }},
    {"gravity", [](const StatCache& c) { return std::fabs(c.gravityScale - 1.25f) < 0.001f; }},
    {"move_limit", [](const StatCache& c) { return std::fabs(c.moveLimit - 2.0f) < 0.001f; }},
    {"states",
     [](const StatCache& c)
     {
         const uint8_t want = StatCache::kStateNoGrab | StatCache::kStateReflectPain | StatCache::kStateNoPickup;
         return (c.stateFlags & want) == want;
     }},
    {"status",
     [](const StatCache& c)
     {
         const uint8_t want = StatCache::kStatusNoIceShell | StatCache::kStatusBypassEnemyDr |
                              StatCache::kStatusSlowImmune | StatCache::kStatusRevealHidden;
         return (c.statusFlags & want) == want;
     }},
    {"might_structure", [](const StatCache& c) { return c.mightStructure != 0; }},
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
        ASSERT_TRUE(PlayWholeRoad(*this, "powerups3.txt", [&](uint32_t frame) { Watch(frame); }));
    }

    void Watch(uint32_t frame)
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
            if (const StatCache* cache = hexer->GetStatCache())
            {
                Note(*cache, kHideStats, m_hideSeen);
                for (const SMark& mark : kMarks)
                    if (mark.m_pShows(*cache)) m_marksSeen.insert(mark.m_pszName);
            }
            m_hexerCannotBePicked |= hexer->TestFlag(kFlagNoPickup);
            m_miasmaGlows |= ShowsEffects(hexer, "hexer_miasma");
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
            if (IAttachedPowerup* miasma = AttachedNamed(lead, "hexer_miasma"))
                if (miasma->IsSharedCopy() && lead->GetStatCache() &&
                    std::fabs(lead->GetStatCache()->xpScale - 0.9f) < 0.001f)
                    m_miasmaBreathed = true;
            if (AttachedNamed(lead, "hexer_leech"))
            {
                if (!m_leechFirst) m_leechFirst = frame;
                m_leechLast = frame;
            }
            const bool doomed = AttachedNamed(lead, "hexer_doom") != nullptr;
            if (doomed && !m_doomFrame) m_doomFrame = frame;
            // Burst by a blow well before its ten seconds ran out.
            if (!doomed && m_doomFrame && !m_doomBurstFrame) m_doomBurstFrame = frame;
            if (m_doomBurstFrame && frame <= m_doomBurstFrame + 60 && m_leadHealth > lead->GetHealth())
                m_doomBlow = std::max(m_doomBlow, m_leadHealth - lead->GetHealth());
            // The mercy gives energy back in whole points at once, far more than a frame's regain.
            if (m_leadEnergy >= 0.0f && lead->GetEnergy() >= m_leadEnergy + 1.0f)
                m_mostGivenBack = std::max(m_mostGivenBack, lead->GetEnergy() - m_leadEnergy);
            m_leadEnergy = lead->GetEnergy();
            m_leadHealth = lead->GetHealth();
            if (GetHud().GetSenseMode()) m_senseShown = true;
            if (const StatCache* cache = lead->GetStatCache()) Note(*cache, kWeightStats, m_weightSeen);
            if (m_heroClasses.count("delayed_damage") && m_woundHealth == 0.0f) m_woundHealth = lead->GetHealth();
            if (m_woundHealth > 0.0f && lead->GetHealth() < m_woundHealth) m_woundBit = true;
        }
    }

    std::set<std::string> m_hexerClasses, m_heroClasses, m_marksSeen;
    bool m_hexerCannotBePicked = false, m_miasmaBreathed = false, m_miasmaGlows = false;
    float m_leadEnergy = -1.0f, m_mostGivenBack = 0.0f, m_doomBlow = 0.0f;
    uint32_t m_doomFrame = 0, m_doomBurstFrame = 0, m_leechFirst = 0, m_leechLast = 0;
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

// The hexer's other curses on the same road: its marks show in its stat cache (a resistance
// held at its cap), its mercy gives the lead back a share of the blows he takes, its miasma
// reaches the lead as a shared aura and glows, its leech holds a second longer for the
// hexer's drain time, and the doom it lays on the lead bursts at the next cold blow he takes
// into a blow three times as hard.
TEST_F(PowerupsHexerRoadGameTest, TheHexersMarksMercyMiasmaAndDoom)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    for (const SMark& mark : kMarks)
        EXPECT_TRUE(m_marksSeen.count(mark.m_pszName)) << "the hexer's stat cache never showed its " << mark.m_pszName;
    EXPECT_TRUE(m_hexerCannotBePicked) << "the mark against pick-ups never reached the hexer's flags";
    for (const char* keyword : {"absorb", "remove_on_events"})
        EXPECT_TRUE(m_hexerClasses.count(keyword) || m_heroClasses.count(keyword)) << "no one carried a " << keyword;
    // Its mercy gives the lead (the hero it knows, facing it, bearing its weight) half of a
    // blow back as energy; the deeper one, ten times a blow, holds only for a hero lying
    // stunned and frozen with his guard up: no blow in the nook takes ten, so nothing came
    // back near that.
    EXPECT_GE(m_mostGivenBack, 1.0f) << "the hexer's mercy never gave the lead energy";
    EXPECT_LT(m_mostGivenBack, 10.0f) << "the deeper mercy held for a hero standing";
    EXPECT_TRUE(m_miasmaBreathed) << "the lead never breathed the hexer's miasma";
    EXPECT_TRUE(m_miasmaGlows) << "the miasma never glowed about the hexer's head";
    // The leech's three seconds on the lead, one longer for the hexer's drain time.
    EXPECT_NEAR(float(m_leechLast - m_leechFirst) / 120.0f, 4.0f, 0.1f) << "the leech held for another time";
    ASSERT_GT(m_doomFrame, 0u) << "the doom never lay on the lead";
    ASSERT_GT(m_doomBurstFrame, m_doomFrame) << "the doom never burst";
    EXPECT_LT(m_doomBurstFrame - m_doomFrame, 1150u) << "the doom only ran out";
    // The wound's cold blow of 3 that burst it falls again three times as hard.
    EXPECT_GT(m_doomBlow, 6.0f) << "the doom's burst never hurt the lead three times a blow";
}
