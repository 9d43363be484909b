// A new game started the way a player starts one: "newgame 1" resets the game, runs the
// difficulty's script call and the first mission, which seats the start heroes in the demo
// zone with player 0 on one of them; player 0's pad walks that hero and its ATTACK plays a
// blow whose attack event fires; "builddefaultteam" before "loadmap" seats the same team;
// "resetgame" takes the zone and the heroes away again.
#include <cmath>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "characters/CharInfoSystem.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int32_t kSignalA = 5;

int32_t StartHeroCount()
{
    ICharInfoSystem::SStartHeroes start;
    GetCharInfoSystem().GetStartHeroes(start);
    return start.m_iCount;
}

std::string NodeName(const CActor* hero)
{
    const CCombatNode* node = hero ? hero->GetCurrentNode() : nullptr;
    return node ? node->GetName()->c_str() : "";
}

class NewGameFlowGameTest : public GameTest
{
  protected:
    // "newgame 1" and the frames until the first mission's zone stands with its heroes.
    void StartNewGame()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    }
    Gap::Display::igInputDevice* Pad0() { return Gap::Display::igGetNullInputBackend().getPad(0); }
};
} // namespace

TEST_F(NewGameFlowGameTest, ANewGameSeatsTheStartHeroesWithPlayerZeroOnOne)
{
    StartNewGame();
    EXPECT_EQ(GetGameObject().GetDifficulty(), 1u);
    ASSERT_EQ(StartHeroCount(), 4);
    EXPECT_EQ(CountHeroActors(), 4);
    CActor* lead = GetActor(GetPlayerActor(0));
    ASSERT_NE(lead, nullptr);
    EXPECT_FALSE(lead->IsAiControlled());
    uint32_t heroes[CGame::kPlayers];
    int32_t ai = 0;
    for (int32_t i = 0, n = GetGameObject().GetHeroes(heroes, -1); i < n; ++i)
        ai += GetActor(heroes[i])->IsAiControlled();
    EXPECT_EQ(ai, 3);
}

TEST_F(NewGameFlowGameTest, PlayerZerosStickWalksItsHeroBothWaysAndAttackFiresTheBlowsEvent)
{
    // At once, before the brutes by the start reach player 0's hero: as soon as the hero,
    // placed a little above its start, has dropped onto the floor (walking off in the air
    // gathers speed slowly).
    StartNewGame();
    CActor* hero = GetActor(GetPlayerActor(0));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(Pad0(), nullptr);
    const float landBy = GameSeconds() + 2.0f;
    while (!hero->GetSupport() && GameSeconds() < landBy) ASSERT_TRUE(Frame());
    ASSERT_NE(hero->GetSupport(), 0u) << "the hero stands on the floor";

    // The stick held one way, then the other: the hero walks off and back again.
    const auto walk = [&](float x)
    {
        const SVec3 from = hero->GetOrigin();
        Pad0()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, x);
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.5f));
        Pad0()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 0.0f);
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.2f));
        const SVec3 to = hero->GetOrigin();
        return SVec3{to.x - from.x, to.y - from.y, 0.0f};
    };
    const SVec3 right = walk(1.0f);
    const SVec3 left = walk(-1.0f);
    EXPECT_GT(std::hypot(right.x, right.y), 20.0f);
    EXPECT_GT(std::hypot(left.x, left.y), 20.0f);
    EXPECT_LT(right.x * left.x + right.y * left.y, 0.0f) << "the two pushes walk opposite ways";

    // ATTACK plays the first blow; its attack event takes the play's attack ids.
    const uint32_t attackIds = hero->GetNodeAttackId();
    Pad0()->setSignal(kSignalA, 1.0f);
    ASSERT_TRUE(Frame());
    Pad0()->setSignal(kSignalA, 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(NodeName(hero), "attack1");
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_NE(hero->GetNodeAttackId(), attackIds);
}

TEST_F(NewGameFlowGameTest, BuildDefaultTeamThenLoadmapSeatsTheTeamAndResetGameTakesItAway)
{
    ASSERT_TRUE(Frame());
    // The optional number is read only when it is one: the line's next command still runs.
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    EXPECT_EQ(CountHeroActors(), 4);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));

    ASSERT_TRUE(Exec("resetgame"));
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMap().IsZoneActive());
    EXPECT_EQ(CountHeroActors(), 0);
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
        EXPECT_TRUE(GetGameObject().GetPlayerCharacter(player).empty()) << player;
    EXPECT_EQ(GetPlayerActor(0), 0u);
    int32_t actors = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        actors += AsActor(GetWorld()->GetEntityByIndex(i)) != nullptr;
    EXPECT_EQ(actors, 0);
}

TEST_F(NewGameFlowGameTest, TheDifficultyDialogOffersHardDisabledUntilItIsUnlocked)
{
    ASSERT_TRUE(Frame());
    GetOptions().SetHardDifficultyUnlocked(false);
    ASSERT_TRUE(Exec("startgamedialog"));
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsLayerOpen(1));
    const SDialogInfo& dialog = popup.GetRecord(1);
    ASSERT_EQ(popup.GetOptionCount(), 3);
    EXPECT_STREQ(popup.GetOptionCommand(2), "setDifficultyLevel(2)");
    EXPECT_EQ(dialog.m_uOptionEnabled & 7u, 3u) << "hard is there but disabled";
    EXPECT_EQ(dialog.m_uOptionAutoHide & 4u, 0u) << "and not auto-hidden";
    EXPECT_EQ(popup.GetSelection(), int32_t(GetGameObject().GetDifficulty()));
    popup.CloseAll();

    GetOptions().SetHardDifficultyUnlocked(true);
    ASSERT_TRUE(Exec("startgamedialog"));
    EXPECT_EQ(popup.GetRecord(1).m_uOptionEnabled & 7u, 7u);
    EXPECT_EQ(popup.GetRecord(1).m_uOptionAutoHide & 4u, 4u);
    popup.CloseAll();
    GetOptions().SetHardDifficultyUnlocked(false);
}

TEST_F(NewGameFlowGameTest, MainMenuExitAsksFirstThenLeavesForTheStartOrTheMainMenu)
{
    ASSERT_TRUE(Frame());
    CPopupDialog& popup = GetPopupDialog();
    // A zone load closes every popup, so the game runs before the question is asked.
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(Exec("mainmenuexit"));
    ASSERT_TRUE(popup.IsLayerOpen(1));
    EXPECT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(1), "mainMenuExit()");
    // Its "leave" answer comes back through the command with a mode: the game resets and
    // the main menu is asked for, and opens from its menu file at the next update.
    ASSERT_TRUE(popup.Choose(1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMap().IsZoneActive());
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("main")) << GetMenuMgr().GetLiveMenuName();
    GetMenuMgr().CloseAllMenus();
    popup.CloseAll();

    // Leaving resets the game: a zone played before is gone.
    const struct
    {
        const char* m_pszLine;
        const char* m_pszMenu;
    } cases[] = {
        {"mainmenuexit start", "start"}, {"mainmenuexit noboot", "main"}, {"mainmenuexit other", "main"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszLine);
        ASSERT_TRUE(Exec("builddefaultteam 0;loadmap demo_zone"));
        ASSERT_EQ(CountHeroActors(), 4) << "builddefaultteam 0 seats the team as 1 does";
        ASSERT_TRUE(Exec(c.m_pszLine));
        EXPECT_STREQ(GetMenuMgr().GetRequestedMenuName(), c.m_pszMenu);
        EXPECT_FALSE(GetMap().IsZoneActive());
        EXPECT_EQ(CountHeroActors(), 0);
        GetMenuMgr().CloseAllMenus();
    }
}
