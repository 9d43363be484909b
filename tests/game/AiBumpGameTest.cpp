// The bump reaction in the headless game: the player's hero, steered by the pad's stick,
// walks into a brute; the brute's brain hears who pushes it and starts the half second of
// contact after which it gives way.
#include <cmath>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}
} // namespace

class AiBumpGame : public GameTest
{
  protected:
    // Holds the stick so that the hero heads along the world direction (x, y) for a frame.
    void Steer(float x, float y)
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
            sx *= 0.6f / l;
            sy *= 0.6f / l;
        }
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, sx);
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, sy);
    }
};

TEST_F(AiBumpGame, AHeroWalkingIntoABruteIsHeardByItsBrain)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    // Bodies in place of the model bounds the headless game has none of; the brute stands
    // west of the causeway, the hero 60 west of it.
    hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
    hero->TeleportTo({-780.0f, -100.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_2"));
    ASSERT_NE(brute, nullptr);
    brute->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    brute->TeleportTo({-720.0f, -100.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    // The brute picks no target, so that it does not grab the hero walking into it.
    GetAiSystem().SetBrainCanTarget(brute->GetBrain(), false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    CActorAIDecision* b = GetActorAIDecision(brute->GetBrain());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->mBumper, hero->GetHandle());

    // East into the brute until its brain has heard the push.
    float firstPush = -1.0f;
    const float end = GameSeconds() + 2.0f;
    while (GameSeconds() < end && firstPush < 0.0f)
    {
        Steer(1.0f, 0.0f);
        ASSERT_TRUE(Frame());
        if (b->mBumper == hero->GetHandle()) firstPush = GameSeconds();
    }
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 0.0f);
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    ASSERT_GE(firstPush, 0.0f) << "the hero at " << hero->GetOrigin().x << ", the brute at " << brute->GetOrigin().x;
    // The brute gives way only after half a second of pushing.
    EXPECT_NEAR(b->mBumpReactTime, firstPush + 0.5f, 0.05f);
}
