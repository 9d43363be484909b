// The kit more road (kit_more.txt) played in process from the start screen as `--input`
// plays it: the lead hero's bounce roll with its dash and the fury it bursts out in, a
// light crate lifted, carried and thrown, and the marsh club taken from the ground,
// swung at a foe and dropped again.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "input/Input.h"

namespace
{
class KitMoreRoadGameTest : public StartingGameTest
{
  protected:
    // Plays the road to its end, recording the lead hero's handlers, the foes each of its
    // moves hurt, what the crate and the club went through and what the hero held.
    void PlayRoad()
    {
        static Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("kit_more.txt", script, frames, &why)) << why;
        std::map<uint32_t, float> health;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
            IWorld* world = GetWorld();
            const CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            if (!world || !node) continue;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            m_moves.insert(move);

            const int32_t club = GetWeapons().FindWeapon("marsh_club");
            if (club >= 0 && lead->GetCurrentWeapon() == club)
            {
                m_armed = true;
                m_clubName = lead->GetWeaponDisplayName();
                if (lead->GetBoltOnModel(CActor::kWeaponSlot)) m_clubInHand = true;
            }
            else if (m_armed && lead->GetCurrentWeapon() == -1)
                m_dropped = true;
            if (CEntity* crate = world->FindEntityByName("kit_crate"))
            {
                m_crateSeen = true;
                if (move == "pickup_walk" && crate->GetOrigin().z > lead->GetOrigin().z + 40.0f) m_crateCarried = true;
            }
            else if (m_crateSeen)
                m_crateGone = true;
            if (CEntity* lying = world->FindEntityByName("kit_club"); lying && AsPickupWeapon(lying))
                m_clubLying = true;
            else if (m_clubLying)
                m_clubTaken = true;

            for (int32_t i = 0; i < CWorld::kSlots; ++i)
            {
                CEntity* entity = world->GetEntityByIndex(i);
                if (m_dropped && entity && AsPickupWeapon(entity) && AsPickupWeapon(entity)->GetWeapon() == club)
                    m_clubOnGround = true;
                const CActor* foe = AsActor(entity);
                if (!foe || foe->GetTeam() != kFlagTeamEnemy) continue;
                const auto seen = health.find(foe->GetHandle());
                if (seen != health.end() && foe->GetHealth() < seen->second)
                    m_hurtBy[m_armed && !m_dropped ? "club" : move].insert(foe->GetHandle());
                health[foe->GetHandle()] = foe->GetHealth();
            }
        }
    }
    bool Ran(const char* handler) const { return m_handlers.count(GetCombatNodeHandler(handler)) != 0; }
    size_t Hurt(const char* move) const
    {
        const auto found = m_hurtBy.find(move);
        return found == m_hurtBy.end() ? 0u : found->second.size();
    }

    std::set<const CCombatNodeHandler*> m_handlers;
    std::set<std::string> m_moves;
    std::map<std::string, std::set<uint32_t>> m_hurtBy;
    std::string m_clubName;
    bool m_armed = false, m_clubInHand = false, m_dropped = false, m_clubOnGround = false;
    bool m_crateSeen = false, m_crateCarried = false, m_crateGone = false;
    bool m_clubLying = false, m_clubTaken = false;
};
} // namespace

TEST_F(KitMoreRoadGameTest, TheLeadRollsCarriesAndThrowsACrateAndFightsWithAClubFromTheGround)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");

    // BLOCK held rolls the hero up; the ball strikes what it rolls into, ATTACK dashes it,
    // SMASH late in the roll bursts into the fury.
    for (const char* handler : {"ch_bounce_roll", "ch_bounce_dash", "ch_ombral_fury"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_GE(Hurt("bounceroll") + Hurt("bouncedash"), 1u) << "the ball hit no foe";

    // GUARD facing the light crate lifts it; it rides above the walking hero until ATTACK
    // throws it, and the thrown crate breaks on what it meets.
    for (const char* handler : {"ch_pickup_grab", "ch_pickup", "ch_pickup_idle", "ch_pickup_walk", "ch_pickup_throw"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_TRUE(m_crateCarried) << "the crate was never carried over the hero's head";
    EXPECT_TRUE(m_crateGone) << "the thrown crate is still in the zone";

    // GUARD by the club takes it off the ground into the hero's hand; its blows hurt a
    // foe; GUARD with nothing ahead lays it down as a pickup again.
    EXPECT_TRUE(m_clubTaken) << "the club still lies where it was";
    EXPECT_TRUE(m_armed);
    EXPECT_TRUE(m_clubInHand) << "no club model in the hero's hand";
    EXPECT_EQ(m_clubName, "Marsh Club");
    EXPECT_GE(Hurt("club"), 1u) << "the club hurt no foe";
    EXPECT_TRUE(m_dropped);
    EXPECT_TRUE(m_clubOnGround) << "the dropped club is no pickup on the ground";
}
