// The demo hero in the headless game, driven by player 0's pad: the stick walks it over the
// 14-unit kerb by the south wall and the 15-unit kerb and the wall stop it, off the ledge it
// falls into "jumploop" and lands; by the east lever the use prompt shows and GUARD plays
// the guard decision, whose use event pulls the lever; an attack turns the hero to the
// enemy in front of it and takes that enemy as its target.
#include <algorithm>
#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorUse.h"
#include "app/engine/InputContext.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "PadHeroGame.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "game/camera/Camera.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalAttack = 5, kSignalGuard = 6;

class ActorLocomotionGame : public PadHeroGame
{
  protected:
    // Holds the stick so that the hero heads along the world direction (x, y), as a player
    // steers by the camera's view, for the seconds; calls the check after every frame.
    template <class F> void Walk(float x, float y, float magnitude, float seconds, F&& check)
    {
        const float end = GameSeconds() + seconds;
        while (GameSeconds() < end)
        {
            SVec3 f, r, u;
            GetCamera().GetPosition(f, r, u);
            float fx = f.z < -0.01f ? u.x : f.x, fy = f.z < -0.01f ? u.y : f.y;
            const float rx = r.x, ry = r.y;
            // The stick (sx, sy) moves along r * sx + f * sy: solve for the direction.
            const float det = rx * fy - fx * ry;
            float sx = 0.0f, sy = 0.0f;
            if (std::fabs(det) > 1e-4f)
            {
                sx = (x * fy - fx * y) / det;
                sy = (rx * y - x * ry) / det;
            }
            const float l = std::sqrt(sx * sx + sy * sy);
            if (l > 0.0f)
            {
                sx *= magnitude / l;
                sy *= magnitude / l;
            }
            Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, sx);
            Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, sy);
            if (!Frame()) break;
            check();
        }
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 0.0f);
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    }
};
} // namespace

TEST_F(ActorLocomotionGame, TheStickWalksTheHeroOverKerbsOffTheLedgeAndToTheLever)
{
    // West of the kerbs, clear of the pond.
    CActor* hero = StartHero({-680.0f, -930.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(Pad(), nullptr);
    Wait(0.6f); // its first think comes within half a second
    EXPECT_NEAR(hero->GetOrigin().z, 1.0f, 0.5f) << "on the floor";
    uint32_t world = 0;
    GetWorld()->GetWorldEntityHandle(world);
    EXPECT_EQ(hero->GetSupport(), world);

    // East along the south wall: up the 14-unit kerb, down again, stopped by the 15.
    float highest = 0.0f;
    Walk(1.0f, 0.0f, 0.6f, 3.0f, [&] { highest = std::max(highest, hero->GetOrigin().z); });
    EXPECT_NEAR(highest, 15.0f, 1.0f) << "on top of the 14-unit kerb";
    const SVec3 stopped = hero->GetOrigin();
    EXPECT_GT(stopped.x, -600.0f);
    EXPECT_LT(stopped.x, -500.0f) << "the 15-unit kerb stops it";
    EXPECT_NEAR(stopped.z, 1.0f, 0.5f);
    EXPECT_EQ(hero->GetHealth(), hero->GetMaxHealth()) << "a step down does no harm";
    // South into the wall: it stops at the wall's face.
    Walk(0.0f, -1.0f, 0.6f, 1.5f, [] {});
    EXPECT_GT(hero->GetOrigin().y, -980.0f);
    EXPECT_LT(hero->GetOrigin().y, -950.0f);

    // Off the ledge, 100 high: "jumploop", then it lands on the floor below.
    hero->TeleportTo({-340.0f, -940.0f, 101.0f}, {0.0f, 0.0f, 0.0f});
    Wait(0.2f);
    EXPECT_NEAR(hero->GetOrigin().z, 101.0f, 0.5f) << "standing on the ledge";
    bool fell = false, landed = false;
    Walk(1.0f, 0.0f, 0.6f, 2.0f,
         [&]
         {
             fell = fell || NodeName(hero) == "jumploop";
             landed = landed || (fell && hero->IsOnGround() && hero->GetOrigin().z < 2.0f);
         });
    EXPECT_TRUE(fell);
    EXPECT_TRUE(landed);
    Wait(1.0f);
    EXPECT_NE(NodeName(hero), "jumploop");

    // By the east lever the prompt names it; GUARD enters the guard decision, which pulls
    // the lever.
    CActionEntity* lever = AsActionEntity(GetWorld()->FindEntityByName("use_lever_1"));
    ASSERT_NE(lever, nullptr);
    hero->TeleportTo({765.0f, -200.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    Wait(0.5f);
    ASSERT_EQ(NodeName(hero), "idle");
    EXPECT_EQ(hero->GetUseTarget(), lever->GetHandle());
    EXPECT_EQ(std::string(GetHud().GetNewestMessageText()), " $GUARD the east lever");
    EXPECT_EQ(GetUsePromptRow(0)->m_uTarget, lever->GetHandle());
    const uint8_t acts = lever->GetActCount();
    Press(kSignalGuard);
    Wait(0.05f);
    EXPECT_EQ(NodeName(hero), "use_decide");
    Wait(0.5f);
    EXPECT_EQ(lever->GetActCount(), acts + 1);
    // A second pull within its second of rest does nothing.
    Wait(0.3f);
    Press(kSignalGuard);
    Wait(0.5f);
    EXPECT_EQ(lever->GetActCount(), acts + 1);
}

TEST_F(ActorLocomotionGame, AnAttackTurnsTheHeroToTheEnemyInFrontOfIt)
{
    CActor* hero = StartHero({-700.0f, -700.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    ASSERT_NE(brute, nullptr);
    Wait(0.3f);
    // The brute 40 units away, 40 degrees off the hero's facing.
    const SVec3 at = brute->GetOrigin();
    const float off = 0.7f;
    hero->TeleportTo({at.x - 40.0f * std::cos(off), at.y - 40.0f * std::sin(off), at.z}, {0.0f, 0.0f, 0.0f});
    Wait(0.1f);
    EXPECT_EQ(hero->GetTarget(), 0u);
    Press(kSignalAttack);
    Wait(0.05f);
    EXPECT_EQ(NodeName(hero), "attack1");
    EXPECT_EQ(hero->GetTarget(), brute->GetHandle());
    const SVec3 d = {brute->GetOrigin().x - hero->GetOrigin().x, brute->GetOrigin().y - hero->GetOrigin().y, 0.0f};
    EXPECT_NEAR(hero->GetAngles().z, std::atan2(d.y, d.x), 0.1f) << "turned to the brute";
}
