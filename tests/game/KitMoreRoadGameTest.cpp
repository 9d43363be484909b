// The kit more road (kit_more.txt) played in process from the start screen as `--input`
// plays it: the lead hero's bounce roll with its dash, the fury it bursts out in and the
// special moves strung from it, the rising blow of a jump, a light crate lifted, carried
// and thrown, and a blade taken from the ground, swung at the foes and dropped again.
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
    // moves hurt, what the crate and the blade went through and what the hero held.
    void PlayRoad()
    {
        SHurtWatch hurt;
        const auto look = [&](uint32_t)
        {
            IWorld* world = GetWorld();
            const CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            if (!world || !node) return;
            const std::string move = node->GetName()->c_str();
            m_handlers.insert(node->GetHandler());
            m_moves.insert(move);

            const int32_t blade = GetWeapons().FindWeapon("rusty_blade");
            if (blade >= 0 && lead->GetCurrentWeapon() == blade)
            {
                m_armed = true;
                m_bladeName = lead->GetWeaponDisplayName();
                if (lead->GetBoltOnModel(CActor::kWeaponSlot)) m_bladeInHand = true;
            }
            else if (m_armed && lead->GetCurrentWeapon() == -1)
                m_dropped = true;
            if (CEntity* crate = world->FindEntityByName("blast_crate_1"))
            {
                m_crateSeen = true;
                if (move == "pickup_walk" && crate->GetOrigin().z > lead->GetOrigin().z + 40.0f) m_crateCarried = true;
            }
            else if (m_crateSeen)
                m_crateGone = true;
            if (CEntity* lying = world->FindEntityByName("rusty_blade"); lying && AsPickupWeapon(lying))
                m_bladeLying = true;
            else if (m_bladeLying)
                m_bladeTaken = true;

            // The dropped blade: a pick-up of the blade other than the spare one, which lies on.
            for (int32_t i = 0; m_dropped && i < CWorld::kSlots; ++i)
                if (CPickupWeaponEntity* lying = AsPickupWeapon(world->GetEntityByIndex(i));
                    lying && lying->GetWeapon() == blade && std::string(lying->GetName().c_str()) != "spare_blade")
                    m_bladeOnGround = true;
            hurt.Look([&](uint32_t foe) { m_hurtBy[m_armed && !m_dropped ? "blade" : move].insert(foe); });
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_more.txt", look));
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
    std::string m_bladeName;
    bool m_armed = false, m_bladeInHand = false, m_dropped = false, m_bladeOnGround = false;
    bool m_crateSeen = false, m_crateCarried = false, m_crateGone = false;
    bool m_bladeLying = false, m_bladeTaken = false;
};
} // namespace

TEST_F(KitMoreRoadGameTest, TheLeadRollsIntoItsSpecialMovesThrowsACrateAndFightsWithABladeFromTheGround)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");

    // BLOCK held rolls the hero up; the ball strikes what it rolls into, ATTACK dashes it,
    // SMASH late in the roll bursts into the fury.
    for (const char* handler : {"ch_bounce_roll", "ch_bounce_dash", "ch_ombral_fury"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_GE(Hurt("bounceroll"), 1u) << "the ball hit no foe";
    EXPECT_GE(Hurt("bouncedash"), 1u) << "the dash hit no foe";
    // GUARD unrolls the ball, and the hero gets up.
    EXPECT_TRUE(m_moves.count("bounceunroll"));

    // ATTACK late in the fury strings the special moves: the decision sends the hero, with
    // no friend ahead, to its solo blow, then the bolt-ons, the frenzy and the sling; MOVE
    // after the solo blow wall-jumps, and held on it zips. SMASH in a jump is the rising blow.
    for (const char* move : {"special_solo", "special_bolts", "special_frenzy", "special_sling", "special_wall_jump",
                             "special_zip", "jumpliftattack"})
        EXPECT_TRUE(m_moves.count(move)) << "the lead never entered " << move;
    for (const char* handler : {"ch_vaskelmovingboltons", "ch_grivak_frenzy", "ch_arlox_sling_forward",
                                "ch_arlox_move_jump", "ch_arlox_web_zip", "ch_jump_lift_attack"})
        EXPECT_TRUE(Ran(handler)) << handler;
    // SMASH after the solo blow charges; the foe it runs into is carried into the blow.
    EXPECT_TRUE(Ran("ch_charge_move"));
    EXPECT_GE(Hurt("charge_blow"), 1u) << "the charge carried no foe into its blow";

    // GUARD facing the scout's light crate lifts it; it rides above the walking hero until
    // ATTACK throws it, and the thrown crate breaks on what it meets.
    for (const char* handler : {"ch_pickup_grab", "ch_pickup", "ch_pickup_idle", "ch_pickup_walk", "ch_pickup_throw"})
        EXPECT_TRUE(Ran(handler)) << handler;
    EXPECT_TRUE(m_crateCarried) << "the crate was never carried over the hero's head";
    EXPECT_TRUE(m_crateGone) << "the thrown crate is still in the zone";

    // GUARD by the puzzle's blade takes it off the ground into the hero's hand; its blows
    // hurt the foes; GUARD again lays it down as a pickup.
    EXPECT_TRUE(m_bladeTaken) << "the blade still lies where it was";
    EXPECT_TRUE(m_armed);
    EXPECT_TRUE(m_bladeInHand) << "no blade model in the hero's hand";
    EXPECT_EQ(m_bladeName, "Rusty Blade");
    EXPECT_GE(Hurt("blade"), 2u) << "the blade hurt fewer than two foes";
    EXPECT_TRUE(m_dropped);
    EXPECT_TRUE(m_bladeOnGround) << "the dropped blade is no pickup on the ground";
}
