// The demo hero's special moves in the running game on the demo zone: the decision takes
// a friendly player standing ahead along and otherwise goes solo; the bolt-ons drive the
// hero forward and mend it with their three closing events when it is taken out of them;
// the fury plays one of its power motions; the lunge stands still for 0.4 s, then rushes.
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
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

class HeroSpecialsGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        game.ChangeActivatingHero(1, handle_str<0>("sela"));
        m_pHero = game.CreateHero("tavi", 0);
        m_pFriend = game.CreateHero("sela", 1);
        ASSERT_TRUE(m_pHero && m_pFriend);
        for (CActor* hero : {m_pHero, m_pFriend})
        {
            hero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
            hero->SetVelocity({0.0f, 0.0f, 0.0f});
        }
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pFriend->TeleportTo({300.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    }
    // Starts the node as a script or a chain would and runs frames until the hero plays
    // the named one; false after two seconds.
    bool Start(const char* node, const char* expected)
    {
        CCombatNode* start = m_pHero->FindNode(node);
        if (!start) return false;
        m_pHero->ChangeNode(start, true, -1);
        for (int32_t i = 0; i < 120; ++i)
        {
            // The change takes place at the hero's next think.
            if (!Frame()) return false;
            if (NodeName(m_pHero) == expected) return true;
        }
        return NodeName(m_pHero) == expected;
    }
    void BackToIdle()
    {
        m_pHero->ChangeNode(m_pHero->FindNode("idle"), true, -1);
        ASSERT_TRUE(Frame());
        m_pHero->SetVictim(0);
    }

    CActor* m_pHero = nullptr;
    CActor* m_pFriend = nullptr;
};

TEST_F(HeroSpecialsGameTest, TheDecisionTakesAFriendAheadAlongAndTheBoltOnsCloseWithTheirEvents)
{
    ASSERT_GE(m_pFriend->GetPlayerIndex(), 0);
    ASSERT_EQ(m_pFriend->GetTeam(), m_pHero->GetTeam());
    ASSERT_TRUE(Start("special_decide", "special_solo")) << "alone: " << NodeName(m_pHero);
    BackToIdle();
    m_pFriend->TeleportTo({30.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Start("special_decide", "special_together")) << "with a friend: " << NodeName(m_pHero);
    EXPECT_EQ(m_pHero->GetVictim(), m_pFriend->GetHandle());
    BackToIdle();
    m_pFriend->TeleportTo({300.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});

    // The bolt-ons push the hero along its facing; taken out of them it is mended by 1, 2
    // and 4 as the three closing events fire.
    m_pHero->SetMaxHealth(200.0f);
    m_pHero->SetHealth(100.0f);
    ASSERT_TRUE(Start("special_bolts", "special_bolts"));
    const float x = m_pHero->GetOrigin().x;
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.25f));
    ASSERT_EQ(NodeName(m_pHero), "special_bolts");
    EXPECT_GT(m_pHero->GetOrigin().x, x + 15.0f) << "about 120 units a second";
    EXPECT_LT(m_pHero->GetOrigin().x, x + 45.0f);
    BackToIdle();
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), 107.0f);
}

TEST_F(HeroSpecialsGameTest, TheFuryPlaysAPowerMotionAndTheLungeWaitsBeforeItRushes)
{
    ASSERT_TRUE(Start("special_fury", "special_fury"));
    const int32_t anim = m_pHero->GetLastAnimEnum();
    EXPECT_TRUE(anim == 126 || anim == 131 || anim == 132) << anim;
    BackToIdle();

    ASSERT_TRUE(Start("special_lunge", "special_lunge"));
    const float x = m_pHero->GetOrigin().x;
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_NEAR(m_pHero->GetOrigin().x, x, 1.0f) << "still in the first 0.4 s";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.25f));
    EXPECT_GT(m_pHero->GetOrigin().x, x + 20.0f) << "the rush has begun";
}
