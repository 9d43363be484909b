// The ember powers road (powers.txt) played in the program from the start screen as
// `--input` plays it: the demo hero earns level 2 by the start, learns the ember powers on
// the team menu's skills page, puts them on his power slots there and uses each in the
// first zone's fight; what each does shows in the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentSystem.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "input/Input.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"

namespace
{
float Distance2D(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool HasPowerupClass(CActor* actor, const char* keyword)
{
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get())
            if (std::string(definition->GetClassName()->c_str()) == keyword) return true;
    return false;
}

// What one use of a power did: the foes it hurt (with how often) and the hero's way.
struct SUse
{
    std::map<std::string, int32_t> m_hurt;
    SVec3 m_start{}, m_end{};
    float m_fFarthest = 0.0f;
};

class PowersRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        ASSERT_TRUE(PlayWholeRoad(*this, "powers.txt", [&](uint32_t) { Look(); }));
    }

    void Look()
    {
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero || hero->GetCharacter() != handle_str<0>("tavi")) return;
        if (SCharacterRecord* record = GetCharacterRecordOf(hero))
            for (int32_t slot = 0; slot < 2; ++slot)
                m_slotted.insert(record->GetPowerName(slot));
        const SVec3 at = *hero->GetOriginRef();
        CCombatNode* node = hero->GetCurrentNode();
        const std::string name = node ? node->GetName()->c_str() : "";
        if (name != m_node)
        {
            if (m_pUse) m_pUse->m_end = at;
            m_pUse = nullptr;
            if (name.compare(0, 6, "ember_") == 0 || name == "boomerang_throw")
            {
                m_uses[name].push_back(SUse{});
                m_pUse = &m_uses[name].back();
                m_pUse->m_start = at;
            }
            m_node = name;
        }
        if (m_pUse) m_pUse->m_fFarthest = std::max(m_pUse->m_fFarthest, Distance2D(at, m_pUse->m_start));
        if (HasPowerupClass(hero, "orbiting_projectiles")) m_bOrbiting = true;

        IWorld* world = GetWorld();
        std::vector<CEntity*> bolts;
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            const std::string def = entity->GetDefName().c_str();
            if (def == "ember_bolt") bolts.push_back(entity);
            if (!m_seen.insert(entity->GetHandle()).second) continue;
            // What came into the world, and during which of the hero's powers.
            const SVec3 where = *entity->GetOriginRef();
            m_born[def].push_back(m_node);
            if (def == "ember_sentry") m_sentryAt.push_back(where);
            // The orbit's bolts come up about the hero; the sentry's by the sentry.
            if (def == "ember_bolt" && m_node == "ember_orbit" && Distance2D(where, at) < 60.0f &&
                std::none_of(m_sentryAt.begin(), m_sentryAt.end(),
                             [&](const SVec3& sentry) { return Distance2D(where, sentry) < 20.0f; }))
                ++m_orbitBolts;
            if (def == "ember_bolt")
                for (const SVec3& sentry : m_sentryAt)
                    if (Distance2D(where, sentry) < 20.0f) ++m_sentryShots;
            if (CActor* actor = AsActor(entity))
                if (const SCharacterRecord* record = actor->GetStatRecord())
                    if (std::string(record->m_name.c_str()) == "hedge_knight" &&
                        std::string(actor->GetName().c_str()) != "hedge_knight_1")
                        m_summoned.push_back(actor->GetHandle());
            if (std::string(entity->GetName().c_str()) == "Hero_tavi_minion") m_minion = entity->GetHandle();
        }
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* foe = AsActor(world->GetEntityByIndex(i));
            if (!foe || foe->GetTeam() != kFlagTeamEnemy) continue;
            const auto was = m_health.find(foe->GetHandle());
            const float health = foe->GetHealth();
            if (was != m_health.end() && health < was->second - 0.01f)
            {
                if (m_pUse) ++m_pUse->m_hurt[foe->GetName().c_str()];
                if (m_bOrbiting)
                    for (CEntity* bolt : bolts)
                        if (Distance2D(*bolt->GetOriginRef(), *foe->GetOriginRef()) < 60.0f) m_bOrbitHurt = true;
            }
            m_health[foe->GetHandle()] = health;
        }
        // The boomerang: how far it flew from the hero and where it was last seen.
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity || std::string(entity->GetDefName().c_str()) != "demo_boomerang") continue;
            const float away = Distance2D(*entity->GetOriginRef(), at);
            m_fBoomerangFarthest = std::max(m_fBoomerangFarthest, away);
            m_fBoomerangLast = away;
            m_bBoomerangSeen = true;
        }
    }

    // The foes one use hurt; the use that hurt the most when the power was used more than once.
    const SUse* Use(const char* power) const
    {
        const auto it = m_uses.find(power);
        if (it == m_uses.end() || it->second.empty()) return nullptr;
        const SUse* best = &it->second.front();
        for (const SUse& use : it->second)
            if (use.m_hurt.size() > best->m_hurt.size()) best = &use;
        return best;
    }
    int32_t BornDuring(const char* def, const char* power) const
    {
        const auto it = m_born.find(def);
        int32_t n = 0;
        for (size_t i = 0; it != m_born.end() && i < it->second.size(); ++i)
            n += it->second[i] == power ? 1 : 0;
        return n;
    }

    std::string m_node;
    std::map<std::string, std::vector<SUse>> m_uses;
    SUse* m_pUse = nullptr;
    std::set<std::string> m_slotted;
    std::set<uint32_t> m_seen;
    std::map<std::string, std::vector<std::string>> m_born;
    std::map<uint32_t, float> m_health;
    std::vector<SVec3> m_sentryAt;
    int32_t m_sentryShots = 0;
    int32_t m_orbitBolts = 0;
    std::vector<uint32_t> m_summoned;
    uint32_t m_minion = 0;
    bool m_bOrbiting = false, m_bOrbitHurt = false;
    bool m_bBoomerangSeen = false;
    float m_fBoomerangFarthest = 0.0f, m_fBoomerangLast = 0.0f;
};
} // namespace

// Every ember power is learned on the skills page, the ones the road uses go onto the
// hero's A and B slots by the page's drop action or the D-pad in play, and each shows what
// it does: the bolts burst into burning ground, the sentry shoots, the lance splits to a
// second foe, the flurry strikes on each press, the pot and the scorch set fires, the blink
// lands beside a foe and comes back, the dash runs through foes, the orbit's bolts strike,
// the shade and the hedge knight come to fight, the boomerang flies out and back, the bog
// shot fires its shells, the twirl strikes the wisp about the hero and the burst goes off
// beside it as it falls.
TEST_F(PowersRoadGameTest, TheEmberPowersAreLearnedSlottedAndUsedInTheFight)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");

    CActor* tavi = AsActor(GetWorld()->FindEntityByName("Hero_tavi"));
    ASSERT_NE(tavi, nullptr);
    const SCharacterRecord* record = GetCharacterRecordOf(tavi);
    ASSERT_NE(record, nullptr);
    EXPECT_GE(record->m_attributes.GetLevel(), 2) << "the level the ember powers ask for was earned in play";
    const char* const powers[] = {"ember_bolts",   "ember_sentry", "ember_lance",   "ember_pot",    "ember_scorch",
                                  "ember_blink",   "ember_dash",   "ember_orbit",   "ember_summon", "ember_minion",
                                  "ember_gunshot", "boomerang_throw", "ember_flurry", "ember_twirl", "ember_tether",
                                  "ember_burst",   "ember_potion"};
    for (const char* power : powers)
    {
        const uint16_t id = GetTalentSystem().FindTalentByName(power);
        EXPECT_GE(record->m_attributes.GetTalentLevel(id), 1) << power << " learned on the skills page";
    }
    for (const char* power : {"ember_bolts", "ember_flurry", "ember_sentry", "ember_orbit", "ember_minion",
                              "ember_summon", "boomerang_throw", "ember_gunshot", "ember_twirl", "ember_burst"})
        EXPECT_TRUE(m_slotted.count(power)) << power << " on a power slot";
    for (const char* power : {"ember_bolts", "ember_sentry", "ember_lance", "ember_flurry", "ember_pot", "ember_scorch",
                              "ember_blink", "ember_dash", "ember_orbit", "ember_minion", "ember_summon",
                              "boomerang_throw", "ember_gunshot", "ember_twirl", "ember_burst"})
        EXPECT_TRUE(Use(power)) << power << " used in the fight";

    // Bolts: a foe hurt, and the burning ground where a bolt burst.
    ASSERT_TRUE(Use("ember_bolts"));
    EXPECT_FALSE(Use("ember_bolts")->m_hurt.empty()) << "a bolt hits";
    EXPECT_GE(BornDuring("ember_scorch", "ember_bolts"), 1) << "the bolt bursts into burning ground";
    // The sentry stands and shoots bolts of its own.
    EXPECT_EQ(BornDuring("ember_sentry", "ember_sentry"), 1);
    EXPECT_GE(m_sentryShots, 2) << "the sentry fires";
    // The lance splits at its first foe toward another.
    ASSERT_TRUE(Use("ember_lance"));
    EXPECT_GE(Use("ember_lance")->m_hurt.size(), 2u) << "the beam and its split";
    // The flurry strikes again on every press.
    ASSERT_TRUE(Use("ember_flurry"));
    int32_t most = 0;
    for (const auto& [foe, hits] : Use("ember_flurry")->m_hurt)
        most = std::max(most, hits);
    EXPECT_GE(most, 3) << "one foe struck by press after press";
    // The pot flies; the scorch lays burning ground at the foes about.
    EXPECT_EQ(BornDuring("ember_grenade", "ember_pot"), 1);
    EXPECT_GE(BornDuring("ember_scorch", "ember_scorch"), 1);
    // The blink strikes beside a foe and brings the hero back to his mark.
    ASSERT_TRUE(Use("ember_blink"));
    EXPECT_FALSE(Use("ember_blink")->m_hurt.empty()) << "the strike lands";
    EXPECT_GT(Use("ember_blink")->m_fFarthest, 40.0f) << "the hero was set down by the foe";
    EXPECT_LT(Distance2D(Use("ember_blink")->m_end, Use("ember_blink")->m_start), 25.0f) << "and came back";
    // The dash runs through a foe.
    ASSERT_TRUE(Use("ember_dash"));
    EXPECT_FALSE(Use("ember_dash")->m_hurt.empty());
    // The orbit puts bolts round the hero that strike the foes.
    EXPECT_TRUE(m_bOrbiting) << "the orbiting projectiles powerup";
    EXPECT_EQ(m_orbitBolts, 2) << "the move's copy of the orbit fires its two bolts by the hero";
    EXPECT_TRUE(m_bOrbitHurt) << "an orbiting bolt strikes a foe";
    // The shade and the hedge knight come to fight beside the hero.
    EXPECT_NE(m_minion, 0u) << "the shade of the hero";
    EXPECT_EQ(m_summoned.size(), 1u) << "one hedge knight answers the call";
    for (uint32_t handle : m_summoned)
    {
        const CActor* knight = GetActor(handle);
        if (knight)
        {
            EXPECT_EQ(knight->GetTeam(), kFlagTeamHero) << "on the hero's side";
        }
    }
    // The boomerang flies out and comes back to the hand.
    EXPECT_TRUE(m_bBoomerangSeen);
    EXPECT_GT(m_fBoomerangFarthest, 100.0f) << "out";
    EXPECT_LT(m_fBoomerangLast, 60.0f) << "and back";
    // The bog shot fires the rifle's three shells.
    EXPECT_EQ(BornDuring("demo_gun_shell", "ember_gunshot"), 3);
    // The twirl strikes about the hero while the stick turns.
    ASSERT_TRUE(Use("ember_twirl"));
    EXPECT_FALSE(Use("ember_twirl")->m_hurt.empty());
    // The burst goes off in the fight: the wisp beside it falls meanwhile.
    ASSERT_TRUE(Use("ember_burst"));
    EXPECT_FALSE(Use("ember_burst")->m_hurt.empty());
}
