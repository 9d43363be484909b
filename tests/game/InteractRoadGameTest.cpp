// The landing's east side as its pressed road (interact.txt) plays it in process, as a
// player starts it from the start screen, one frame of its script at a time: the lead
// pushes and pulls the stone block, climbs the wall to its top, swims in the pool (the zone
// is under water only while the lead is in it) and lifts the light crate by telekinesis,
// steers it and lets it drop.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "input/Input.h"

namespace
{
class InteractRoadGameTest : public StartingGameTest
{
};

std::string NodeOf(const CActor& actor)
{
    const CCombatNode* node = actor.GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

// The distance between two points on the ground plane.
float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool WearsStyle(const CActor& actor, const char* path)
{
    const CFightStyle* style = actor.GetOverrideStyle();
    return style && style->GetPathName() && std::strcmp(style->GetPathName()->c_str(), path) == 0;
}
} // namespace

TEST_F(InteractRoadGameTest, TheLeadPushesTheBlockClimbsTheWallSwimsThePoolAndLiftsTheCrate)
{
    std::set<std::string> zones, nodes;
    std::set<const CCombatNodeHandler*> handlers;
    const SVec3 kBlockStart = {250.0f, 170.0f, 0.0f}, kCrateStart = {250.0f, 100.0f, 0.0f};
    float blockFarthest = 0.0f, pulledBack = 0.0f, climbTop = 0.0f, crateTop = 0.0f, crateSteered = 0.0f;
    float swimFarthest = 0.0f;
    SVec3 swimStart = {};
    bool swam = false, dryAfterwards = false, climbStyled = true, liftedAsVictim = false;
    const auto look = [&](uint32_t)
    {
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_zone2") return;
        const CActor* lead = GetActor(GetPlayerActor(0));
        IWorld* world = GetWorld();
        if (!lead || !world) return;
        const std::string node = NodeOf(*lead);
        nodes.insert(node);
        if (const CCombatNode* current = lead->GetCurrentNode()) handlers.insert(current->GetHandler());
        const SVec3 at = lead->GetOrigin();

        // The block: pushed ahead of the lead, then pulled back toward it.
        if (const CEntity* block = world->FindEntityByName("landing_block"))
        {
            const float moved = Flat(block->GetOrigin(), kBlockStart);
            blockFarthest = std::max(blockFarthest, moved);
            if (node == "pushpull_pull") pulledBack = std::max(pulledBack, blockFarthest - moved);
        }
        // The wall: the hanging lead rises up its face in the climbing style.
        if (node == "climb_hang")
        {
            climbTop = std::max(climbTop, at.z);
            climbStyled = climbStyled && WearsStyle(*lead, "data/fightstyles/interact_climbing");
        }
        // The pool: the zone is under water while the lead is in it, the lead wears the
        // swimming moves and the lunge that SMASH winds up carries it along.
        if (GetMap().IsUnderwater())
        {
            if (!swam) swimStart = at;
            swam = swam || WearsStyle(*lead, "data/fightstyles/interact_swimming");
            swimFarthest = std::max(swimFarthest, Flat(at, swimStart));
        }
        else if (swam)
            dryAfterwards = !WearsStyle(*lead, "data/fightstyles/interact_swimming");
        // The crate: lifted by the lead's power, which holds it as its victim, and steered.
        if (const CEntity* crate = world->FindEntityByName("landing_crate"))
        {
            crateTop = std::max(crateTop, crate->GetOrigin().z);
            if (lead->GetVictim() == crate->GetHandle())
            {
                liftedAsVictim = true;
                crateSteered = std::max(crateSteered, Flat(crate->GetOrigin(), kCrateStart));
            }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "interact.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    ASSERT_TRUE(GetMap().IsZoneActive());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
    // Each move ran through the handler its style names.
    static const char* const kHandlers[] = {"ch_pushpull_begin", "ch_pushpull_lockon", "ch_pushpull_moving",
                                            "ch_pushpull_end",   "ch_climbing",        "ch_swim",
                                            "ch_move_swim",      "ch_swim_hold_smash", "ch_swim_charge",
                                            "ch_telekinesis"};
    for (const char* handler : kHandlers)
        EXPECT_TRUE(handlers.count(GetCombatNodeHandler(handler))) << "the lead never ran " << handler;
    for (const char* node : {"pushpull_push", "pushpull_pull", "climb_over", "swim_stroke", "swim_smash",
                             "swim_charge", "power_smash_lift_hold"})
        EXPECT_TRUE(nodes.count(node)) << "the lead never entered " << node;

    // The push moved the block south at 40 units a second for over half a second, along
    // the world axis; the pull brought it part of the way back, and it stays where it was
    // left.
    EXPECT_GT(blockFarthest, 20.0f);
    EXPECT_GT(pulledBack, 0.5f);
    const CEntity* block = GetWorld()->FindEntityByName("landing_block");
    ASSERT_NE(block, nullptr);
    EXPECT_LT(block->GetOrigin().y, kBlockStart.y - 10.0f);
    EXPECT_NEAR(block->GetOrigin().x, kBlockStart.x, 1.0f);

    // Up the wall (120 high) until the head cleared its top, in the climbing style.
    EXPECT_GT(climbTop, 40.0f);
    EXPECT_TRUE(climbStyled);

    EXPECT_TRUE(swam) << "the lead never swam";
    EXPECT_GT(swimFarthest, 30.0f) << "the lunge did not carry the swimmer";
    EXPECT_TRUE(dryAfterwards) << "the swimming moves stayed on out of the pool";
    EXPECT_FALSE(GetMap().IsUnderwater());

    // Lifted some 66 units, steered and dropped back to the ground, no longer held.
    EXPECT_TRUE(liftedAsVictim);
    EXPECT_GT(crateTop, 50.0f);
    EXPECT_GT(crateSteered, 15.0f);
    const CEntity* crate = GetWorld()->FindEntityByName("landing_crate");
    ASSERT_NE(crate, nullptr) << "the dropped crate is gone";
    EXPECT_LT(crate->GetOrigin().z, 5.0f);
    const CActor* lead = GetActor(GetPlayerActor(0));
    ASSERT_NE(lead, nullptr);
    EXPECT_NE(lead->GetVictim(), crate->GetHandle());
    EXPECT_TRUE(lead->IsAlive());
}
