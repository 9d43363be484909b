// The second weapons road (kit_weapons2.txt) played in the program from the start screen:
// the throwing stick taken up at the landing, thrown, bending onto the grub, striking it,
// coming back and caught.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "entities/kinds/ReturningProjectileEnt.h"

namespace
{
class KitWeapons2RoadGameTest : public StartingGameTest
{
};

float Heading(float x, float y)
{
    return std::atan2(y, x);
}

float AngleBetween(float a, float b)
{
    float d = std::fabs(a - b);
    while (d > 3.14159265f) d = std::fabs(d - 6.28318531f);
    return d;
}
} // namespace

TEST_F(KitWeapons2RoadGameTest, TheStickIsThrownAtTheGrubStrikesItAndIsCaught)
{
    bool held = false;            // the stick's style over the hero's own, a weapon in hand
    float fastest = 0.0f;         // the shot's greatest speed on its way out
    float launchOff = -1.0f;      // how far the first heading is from the grub
    float closestOff = 10.0f;     // how close the heading came to the grub before the strike
    float grubStart = -1.0f, grubLeast = 1e9f;
    float returningFarthest = 0.0f; // the farthest from the hero the shot flew back
    bool caughtInFlight = false;  // the catch node entered while the shot was still flying
    bool caughtAfter = false;     // the catch node entered once the shot had gone
    bool shotSeen = false;
    const auto look = [&](uint32_t)
    {
        if (PlayingZone() != "demo_zone2") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        IWorld* world = GetWorld();
        if (!hero || !world) return;
        const CFightStyle* style = hero->GetOverrideStyle();
        if (style && std::string(style->GetPathName()->c_str()).find("stick_throw") != std::string::npos &&
            hero->GetCurrentWeapon() >= 0)
            held = true;
        const CActor* grub = AsActor(world->FindEntityByName("stick_grub_1"));
        if (grub)
        {
            if (grubStart < 0.0f) grubStart = grub->GetHealth();
            if (grub->GetHealth() < grubLeast) grubLeast = grub->GetHealth();
        }
        CReturningProjectileEntity* shot = nullptr;
        for (int32_t i = 0; i < CWorld::kSlots && !shot; ++i)
        {
            CEntity* e = world->GetEntityByIndex(i);
            if (e && IsEntityOfClass(e, CReturningProjectileEntity::s_factory) &&
                static_cast<CReturningProjectileEntity*>(e)->GetOwner() == hero->GetHandle())
                shot = static_cast<CReturningProjectileEntity*>(e);
        }
        const CCombatNode* node = hero->GetCurrentNode();
        const bool catching = node && std::string(node->GetName()->c_str()) == "stick_catch";
        if (catching && shot) caughtInFlight = true;
        if (catching && !shot && shotSeen && !caughtInFlight) caughtAfter = true;
        if (!shot) return;
        shotSeen = true;
        const SVec3 v = shot->GetVelocity();
        const SVec3 p = shot->GetOrigin();
        const float speed = std::sqrt(v.x * v.x + v.y * v.y);
        if (!shot->IsReturning())
        {
            if (speed > fastest) fastest = speed;
            if (grub && speed > 1.0f && grubLeast >= grubStart)
            {
                const float off = AngleBetween(Heading(v.x, v.y),
                                               Heading(grub->GetOrigin().x - p.x, grub->GetOrigin().y - p.y));
                if (launchOff < 0.0f) launchOff = off;
                if (off < closestOff) closestOff = off;
            }
        }
        else
        {
            const SVec3 h = hero->GetOrigin();
            const float away = std::sqrt((p.x - h.x) * (p.x - h.x) + (p.y - h.y) * (p.y - h.y));
            if (away > returningFarthest) returningFarthest = away;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "kit_weapons2.txt", look));
    EXPECT_TRUE(held) << "the stick was not taken up";
    ASSERT_TRUE(shotSeen) << "no stick flew";
    EXPECT_NEAR(fastest, 450.0f, 5.0f);
    // Thrown along the hero's facing, a quarter turn off the grub, it bends onto it.
    EXPECT_GT(launchOff, 0.15f);
    EXPECT_LT(closestOff, 0.08f);
    ASSERT_GT(grubStart, 0.0f);
    EXPECT_LT(grubLeast, grubStart) << "the stick never struck the grub";
    EXPECT_GT(returningFarthest, 150.0f) << "the stick did not fly back";
    EXPECT_TRUE(caughtInFlight) << (caughtAfter ? "the catch came only after the stick had gone" : "no catch");
}
