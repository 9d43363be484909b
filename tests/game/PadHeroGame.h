// Game tests that drive player 0's "tavi" on the demo zone through the null pad: the start
// (zone loaded, control locks and menus cleared, the hero given a body and placed), pad
// presses and waits.
#pragma once
#include <string>

#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

// The name of the node the actor plays, empty for none.
inline std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

inline Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

class PadHeroGame : public GameTest
{
  protected:
    CActor* StartHero(const SVec3& at, float yaw)
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        if (!hero) return nullptr;
        // A body in place of the model bounds the headless game has none of.
        hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        hero->TeleportTo(at, {0.0f, 0.0f, yaw});
        // Its first think now rather than at its spread time stamp (up to half a second
        // away, drawn from the stream that what the zone places moves).
        hero->ScheduleThink(0.0f);
        return hero;
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    void Press(int32_t signal)
    {
        Pad()->setSignal(signal, 1.0f);
        Frame();
        Pad()->setSignal(signal, 0.0f);
    }
};
