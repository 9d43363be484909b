// The push and telekinesis moves in the headless game on the demo zone, driven by player
// 0's pad: the hero takes hold of the push block and, while GUARD is held, the stick pushes
// it along the world x axis with the hero behind it as one couple; letting go of GUARD
// ends the push. Then the hero's telekinesis lifts the light crate, the stick steers it and
// releasing the power throws it. Under water a hero that stands on the ground walks on,
// and only one afloat is left to drift.
#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/InteractEnt.h"
#include "PadHeroGame.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalGuard = 6, kSignalSmash = 7, kSignalPower = 11;

class InteractionHandlersGame : public PadHeroGame
{
  protected:
    // The stick along the world direction (x, y) at the magnitude, as the camera steers it.
    static void Stick(float x, float y, float magnitude)
    {
        SVec3 f, r, u;
        GetCamera().GetPosition(f, r, u);
        const float fx = f.z < -0.01f ? u.x : f.x, fy = f.z < -0.01f ? u.y : f.y;
        const float det = r.x * fy - fx * r.y;
        float sx = 0.0f, sy = 0.0f;
        if (std::fabs(det) > 1e-4f)
        {
            sx = (x * fy - fx * y) / det;
            sy = (r.x * y - x * r.y) / det;
        }
        const float l = std::sqrt(sx * sx + sy * sy);
        if (l > 0.0f)
        {
            sx *= magnitude / l;
            sy *= magnitude / l;
        }
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, sx);
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, sy);
    }
};
} // namespace

TEST_F(InteractionHandlersGame, TheHeroPushesTheBlockAndThrowsTheCrateByTelekinesis)
{
    CActor* hero = StartHero({-140.0f, 650.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CInteractEntity* block = AsInteractEntity(GetWorld()->FindEntityByName("push_block"));
    ASSERT_NE(block, nullptr);
    const SVec3 blockStart = block->GetOrigin();

    // The hero takes hold of the block and, with GUARD held, locks on to it.
    block->OnUse(hero);
    ASSERT_EQ(hero->GetHeldEntity(), block->GetHandle());
    Pad()->setSignal(kSignalGuard, 1.0f);
    hero->ChangeNode(hero->FindNode("pushpull_begin"), true, -1);
    // It steps to the block's face first.
    const float until = GameSeconds() + 2.0f;
    while (NodeName(hero) != "pushpull_hold" && GameSeconds() < until)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(NodeName(hero), "pushpull_hold");
    Wait(0.1f);
    const float gap = block->GetOrigin().x - hero->GetOrigin().x;

    // The stick pushes the couple along +x at 40 a second; the block leads.
    Stick(1.0f, 0.0f, 1.0f);
    Wait(1.0f);
    EXPECT_EQ(NodeName(hero), "pushpull_push");
    const float pushed = block->GetOrigin().x - blockStart.x;
    EXPECT_GT(pushed, 25.0f);
    EXPECT_LT(pushed, 50.0f);
    EXPECT_NEAR(block->GetOrigin().y, blockStart.y, 0.5f);
    EXPECT_NEAR(block->GetOrigin().x - hero->GetOrigin().x, gap, 2.0f);

    // Letting go of GUARD ends the push: the block stays where it is.
    Stick(0.0f, 0.0f, 0.0f);
    Pad()->setSignal(kSignalGuard, 0.0f);
    Wait(0.3f);
    for (const char* moving :
         {"pushpull_hold", "pushpull_push", "pushpull_pull", "pushpull_left", "pushpull_right"})
        EXPECT_NE(NodeName(hero), moving);
    const float rested = block->GetOrigin().x;
    Wait(0.5f);
    EXPECT_FLOAT_EQ(block->GetOrigin().x, rested);
    hero->SetHeldEntity(0);

    // Telekinesis: facing the light crate, POWER and SMASH held (its power slot "power_smash"), the hero
    // lifts it.
    CPhysicalEntity* crate = GetPhysicalEntity(GetWorld()->FindEntityByName("tk_crate")->GetHandle());
    ASSERT_NE(crate, nullptr);
    // A body for the crate, which has no model bounds here.
    crate->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 32.0f});
    hero->TeleportTo({-180.0f, 650.0f, 0.0f}, {0.0f, 0.0f, 1.5707963f});
    Wait(0.1f);
    Pad()->setSignal(kSignalPower, 1.0f);
    Pad()->setSignal(kSignalSmash, 1.0f);
    hero->ChangeNode(hero->FindNode("power_smash_lift"), true, -1);
    Wait(0.5f);
    EXPECT_EQ(hero->GetVictim(), crate->GetHandle());
    EXPECT_TRUE(crate->TestFlag(kFlagNoGravity));
    EXPECT_GT(crate->GetOrigin().z, 20.0f);
    const SVec3 lifted = crate->GetOrigin();

    // The stick steers it along +x while the power is held.
    Stick(1.0f, 0.0f, 1.0f);
    Wait(0.5f);
    EXPECT_GT(crate->GetOrigin().x - lifted.x, 20.0f);
    Stick(1.0f, 0.0f, 1.0f);

    // Releasing the power throws it along the stick.
    Pad()->setSignal(kSignalPower, 0.0f);
    Pad()->setSignal(kSignalSmash, 0.0f);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_NE(hero->GetVictim(), crate->GetHandle());
    EXPECT_FALSE(crate->TestFlag(kFlagNoGravity));
    EXPECT_GT(crate->GetVelocity().x, 100.0f);
    Stick(0.0f, 0.0f, 0.0f);
}

TEST_F(InteractionHandlersGame, UnderWaterAHeroOnTheGroundWalksOnAndOneAfloatOnlyDrifts)
{
    CActor* hero = StartHero({-140.0f, 650.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    Wait(0.3f);
    Stick(1.0f, 0.0f, 1.0f);
    Wait(0.5f);
    ASSERT_TRUE(Exec("runscript setUnderWater(1)"));
    const float wet = hero->GetOrigin().x;
    Wait(1.0f);
    // Coasting to a stop would carry it some 30 units.
    EXPECT_GT(hero->GetOrigin().x - wet, 100.0f) << "the hero on the pool's floor stopped dead";

    // Off the ground the stick moves nobody: the swimmer floats where it is.
    Stick(0.0f, 0.0f, 0.0f);
    Wait(0.5f);
    const SVec3 at = hero->GetOrigin();
    hero->TeleportTo({at.x, at.y, at.z + 80.0f}, hero->GetAngles());
    hero->SetVelocity({0.0f, 0.0f, 0.0f});
    Stick(1.0f, 0.0f, 1.0f);
    Wait(0.3f);
    EXPECT_LT(std::fabs(hero->GetOrigin().x - at.x), 5.0f);
    Stick(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Exec("runscript setUnderWater(0)"));
}
