// The game object in the headless game: started by the application, its variables
// registered, and the new-game reset clearing the session.
#include <cstring>

#include "app/Cheats.h"
#include "characters/items/InventorySystem.h"
#include "core/UIHandler.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "online/net/NetManager.h"
#include "ui/menus/PopupDialog.h"

TEST_F(StartingGameTest, TheGameObjectIsStartedAndPublished)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    EXPECT_EQ(GetGame(), &game);
    EXPECT_TRUE(game.IsInitialised());
    EXPECT_EQ(game.GetCurrentAct(), 1);
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "none");
    EXPECT_GT(game.GetUpdateCount(), 0u);
}

TEST_F(GameTest, FriendlyFireTogglesOnlyOnBit0Or1)
{
    ASSERT_TRUE(Frame());
    UIVarSetterFn set = GetUIHandler().GetSetter("friendlyfire");
    UIVarGetterFn get = GetUIHandler().GetGetter("friendlyfire");
    ASSERT_TRUE(set && get);
    SUIVarValue value;
    get(value);
    EXPECT_EQ(value.m_iValue, 0);
    set(4, value);
    get(value);
    EXPECT_EQ(value.m_iValue, 0);
    set(1, value);
    get(value);
    EXPECT_EQ(value.m_iValue, 1);
    set(1, value);
    get(value);
    EXPECT_EQ(value.m_iValue, 0);
}

TEST_F(GameTest, ResettingTheGameClearsTheSession)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.SetSavedWord(77);
    game.SetDifficulty(2);
    game.PushCheckpoint();
    game.SetPlayerTeamHandle(12);
    game.TakeItemSerial();
    game.TakeItemSerial();
    GetMap().SetPreviousZoneName("act1/town");
    GetMap().SetLinkName("gate");

    // The console command, as menus and the start-up step run it.
    EXPECT_TRUE(Exec("resetgame"));
    EXPECT_EQ(game.GetSavedWord(), 0u);
    EXPECT_EQ(game.GetDifficulty(), 1u);
    EXPECT_EQ(game.GetCheckpointCount(), 0);
    EXPECT_EQ(game.GetPlayerTeamHandle(), 0u);
    EXPECT_STREQ(GetMap().GetPreviousZoneName(), "");
    EXPECT_STREQ(GetMap().GetLinkName(), "");
    // Serials start again at 1; the new game's inventory takes the first ones.
    EXPECT_EQ(uint32_t(game.TakeItemSerial()), GetInventorySystem().GetHighestSerial() + 1);
    ASSERT_TRUE(Frame());
}

TEST_F(GameTest, GameOverUsesItsStoredTextOnce)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.SetGameOverText("The keep has fallen");
    game.GameOver(2);
    EXPECT_EQ(game.GetGameOverReason(), 2);
    EXPECT_TRUE(game.GetStateFlag0());
    EXPECT_TRUE(GetPopupDialog().IsOpen());
    EXPECT_STREQ(GetPopupDialog().GetText(), "The keep has fallen");
    EXPECT_EQ(GetPopupDialog().GetOptionCount(), 3);
    EXPECT_TRUE(GetPopupDialog().GetFlag7());
    EXPECT_FALSE(GetPopupDialog().GetAutoHide());
    GetPopupDialog().CloseAll();

    // With the network core's online flag at 1 the dialog offers no load.
    GetNetManager().SetFlag(1);
    game.GameOver(0);
    GetNetManager().SetFlag(0);
    EXPECT_STRNE(GetPopupDialog().GetText(), "The keep has fallen");
    EXPECT_STREQ(game.GetGameOverText(), "");
    EXPECT_EQ(GetPopupDialog().GetOptionCount(), 2);
    GetPopupDialog().CloseAll();
}

TEST_F(GameTest, TheCheatDialogAnswersThroughItsScriptFunction)
{
    ASSERT_TRUE(Frame());
    // A stray answer with no matched sequence is accepted and changes nothing.
    EXPECT_TRUE(Exec("cheatDialog 1"));
    EXPECT_FALSE(GetCheats().WereCheatsUsed());
    EXPECT_EQ(GetCheats().GetState(), CCheats::kWaiting);
}
