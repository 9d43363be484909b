// The demo's launch pad and the demo hero hanging on the stone wall: an actor in the
// climbing interaction style is not pushed unless the volume applies to climbers.
#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/nodes/FightStyle.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/InteractEnt.h"
#include "entities/kinds/PushEnt.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

// No frame runs between the three CanPush checks, so their answers differ through the hero's
// override style and not through elapsed time.
TEST_F(GameTest, AClimbingHeroIsNotLaunchedByThePad)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    // The wait is skipped when the clock already stands at 6 s or later.
    if (GameSeconds() < 6.0f)
    {
        ASSERT_TRUE(RunUntil(6.0f));
    }
    CGame& game = GetGameObject();
    game.ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({680.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.5f});
    hero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    // These 0.3 s pass before the pad is spawned on the hero's own spot, so it cannot launch the
    // hero meanwhile.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));

    auto* pad = static_cast<CPushEntity*>(SpawnEntity("launch_pad", "launch_pad", {680.0f, -760.0f, 0.0f},
                                                      {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(pad, nullptr);
    // With this flag set the pad would push climbers too, and the check on the wall would prove
    // nothing.
    ASSERT_FALSE(pad->GetPushFlags() & CPushEntity::kApplyClimb);
    EXPECT_TRUE(pad->CanPush(*hero)) << "standing, the hero is launched";

    auto* wall = static_cast<CInteractEntity*>(
        SpawnEntity("climb_wall", "climb_wall", {700.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->BeginInteraction(hero->GetHandle(), -1, true));
    const CFightStyle* style = hero->GetOverrideStyle();
    ASSERT_NE(style, nullptr);
    ASSERT_STREQ(style->GetPathName()->c_str(), "data/fightstyles/interact_climbing");
    EXPECT_FALSE(pad->CanPush(*hero)) << "hanging on the wall, it is not";

    // Only the style is taken off here; the test does not end the wall interaction, so the last
    // check ties the refusal to the style.
    hero->RemoveOverrideStyle(*style->GetPathName());
    EXPECT_TRUE(pad->CanPush(*hero));
}
