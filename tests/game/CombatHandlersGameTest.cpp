// The handlers choosing the demo hero's moves in the running game: an untouched hero goes
// bored after 30 to 40 s and fidgets, the stick runs and walks it through the move
// handler, a jump press takes off, and "resetgame" leaves every handler-data table empty.
#include <string>

#include "ActorModelRoom.h"
#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/IdleHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::string NodeName(const CActor* hero)
{
    const CCombatNode* node = hero->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}
} // namespace

class CombatHandlersGameTest : public GameTest
{
  protected:
    CActor* StartHero()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        // The zone's foes would walk up to the waiting hero and fight it.
        EXPECT_TRUE(RemoveZoneFoes(*this));
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        if (hero) hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    // Steps until the hero plays the node, at most the seconds; the game time it took.
    float WaitForNode(CActor* hero, const char* name, float seconds)
    {
        const float start = GameSeconds();
        while (NodeName(hero) != name && GameSeconds() - start < seconds)
            if (!Frame()) break;
        return GameSeconds() - start;
    }
};

TEST_F(CombatHandlersGameTest, TheDemoHeroGoesBoredRunsAndWalksThroughItsHandlers)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(Pad(), nullptr);
    Wait(0.6f);
    ASSERT_EQ(NodeName(hero), "idle");
    CCombatNode* idle = hero->GetCurrentNode();
    EXPECT_EQ(idle->GetHandler(), GetCombatNodeHandler("ch_idle"));
    EXPECT_FLOAT_EQ(hero->GetAnimTableParam(0), 100.0f);
    EXPECT_FLOAT_EQ(hero->GetAnimTableParam(1), 300.0f);
    EXPECT_FLOAT_EQ(hero->GetAnimTableParam(2), 400.0f);

    // Untouched, the hero goes bored 30 to 40 s after it last acted, then fidgets.
    const float entered = GameSeconds() - 0.6f;
    const float waited = WaitForNode(hero, "boredgeneric", 45.0f);
    EXPECT_EQ(NodeName(hero), "boredgeneric");
    EXPECT_GE(entered + waited, 29.5f);
    EXPECT_LE(waited, 40.5f);
    EXPECT_LT(WaitForNode(hero, "boredloop", 3.0f), 3.0f) << "the fidget returns to the loop";
    EXPECT_LT(WaitForNode(hero, "boredgeneric", 11.0f), 11.0f) << "the loop plays a fidget";

    // The stick: 0.9 runs (once the fidget's chain lock has passed), 0.5 walks.
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.9f);
    EXPECT_LT(WaitForNode(hero, "run", 2.0f), 2.0f);
    Wait(0.3f);
    EXPECT_EQ(NodeName(hero), "run");
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.5f);
    Wait(0.5f);
    EXPECT_EQ(NodeName(hero), "walk");
    EXPECT_EQ(hero->GetCurrentNode()->GetHandler(), GetCombatNodeHandler("ch_move"));
    // Released, it stands again; its boredom deadline has passed, so idle goes straight
    // on to the bored loop.
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    Wait(0.5f);
    EXPECT_TRUE(NodeName(hero) == "idle" || NodeName(hero) == "boredloop") << NodeName(hero);

    // A jump press takes off through the take-off handler, upward.
    Wait(1.0f);
    Pad()->setSignal(4, 1.0f);
    ASSERT_TRUE(Frame());
    Pad()->setSignal(4, 0.0f);
    EXPECT_LT(WaitForNode(hero, "jumpstart", 0.5f), 0.5f);
    EXPECT_EQ(hero->GetCurrentNode()->GetHandler(), GetCombatNodeHandler("ch_move_jump"));
    EXPECT_GT(hero->GetVelocity().z, 200.0f);
    EXPECT_EQ(hero->GetSupport(), 0u);

    // "resetgame" leaves every handler-data table empty.
    CButtonTapData* record = g_buttonTapData.Get(hero->GetHandle());
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(g_buttonTapData.GetCount(), 1);
    ASSERT_TRUE(Exec("resetgame"));
    CCombatHandlerDataSystem& system = GetCombatHandlerDataSystem();
    for (int32_t i = 0; i < system.GetTableCount(); ++i)
        EXPECT_EQ(system.GetTable(i)->GetCount(), 0) << i;
}
