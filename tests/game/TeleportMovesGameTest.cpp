// The teleporting moves in the running game on the demo zone: the demo hero's dash start
// goes straight into the frenzy, which passes through foes with one of its power motions
// until it ends; the stomp hangs the hero in the air and continues with the strike's
// pending node, giving gravity back.
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "entities/Entity.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}
} // namespace

class TeleportMovesGameTest : public GameTest
{
  protected:
    CActor* StartHero()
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
        if (hero)
        {
            hero->SetVelocity({0.0f, 0.0f, 0.0f});
            hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        }
        return hero;
    }
    // Runs frames until the hero plays the node; false after two seconds.
    bool RunUntilNode(CActor* hero, const char* name)
    {
        for (int32_t i = 0; i < 120; ++i)
        {
            if (NodeName(hero) == name) return true;
            if (!Frame()) return false;
        }
        return NodeName(hero) == name;
    }
};

TEST_F(TeleportMovesGameTest, TheDashFrenzyAndStompPlayAndGiveTheHeroBack)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));

    CCombatNode* start = hero->FindNode("teleport_dash_start");
    ASSERT_NE(start, nullptr);
    hero->ChangeNode(start, true, -1);
    hero->SetCounter(0);
    ASSERT_TRUE(RunUntilNode(hero, "teleport_frenzy")) << NodeName(hero);
    EXPECT_TRUE(hero->TestFlag(kFlagNoCollide)) << "the frenzy passes through foes";
    const int32_t anim = hero->GetLastAnimEnum();
    EXPECT_TRUE(anim == 124 || anim == 126 || anim == 129) << anim;
    // A hit or a script taking the hero out of the frenzy gives its collisions back.
    hero->ChangeNode(hero->FindNode("idle"), true, -1);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(hero->TestFlag(kFlagNoCollide));

    // The stomp hangs the hero until it continues with the strike's pending node.
    CCombatNode* stomp = hero->FindNode("teleportstomp");
    ASSERT_NE(stomp, nullptr);
    hero->TeleportTo({0.0f, -460.0f, 80.0f}, {0.0f, 0.0f, 0.0f});
    hero->SetVelocity({0.0f, 0.0f, 0.0f});
    GetTeleportMark(hero).pResumeNode = hero->FindNode("postteleport");
    hero->ChangeNode(stomp, true, -1);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_EQ(NodeName(hero), "teleportstomp");
    EXPECT_TRUE(hero->TestFlag(kFlagNoGravity));
    EXPECT_FLOAT_EQ(hero->GetBaseGravityScale(), 0.0f);
    EXPECT_GT(hero->GetOrigin().z, 70.0f) << "the stomp hangs the hero in the air";
    ASSERT_TRUE(RunUntilNode(hero, "postteleport")) << NodeName(hero);
    EXPECT_FALSE(hero->TestFlag(kFlagNoGravity));
    EXPECT_FLOAT_EQ(hero->GetBaseGravityScale(), 1.0f);
    EXPECT_EQ(GetTeleportMark(hero).pResumeNode, nullptr);
}
