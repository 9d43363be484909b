// The node-started notice in the headless game: the player's hero punches a brute in front
// of it three times with the same move; the brute's brain counters (a roll or a block, with
// its warning to its side) on the third start only, and with node notice B on it also
// breaks off into its "idle" node.
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalAttack = 5;

// Whether a warning of a counter (a threat of kind 2) from the source is still running.
bool CounterWarned(uint32_t source, float now)
{
    const CAi::SThreatEvent* events = GetAiSystem().GetThreatEvents();
    for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
        if (events[i].m_uKind == 2 && events[i].m_uSource == source && events[i].m_fExpiry > now) return true;
    return false;
}
} // namespace

class AiNoticeGame : public GameTest
{
  protected:
    // The hero and the brute 40 ahead of it, facing it and standing still.
    void SetUpFight()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        m_pHero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pBrute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
        ASSERT_NE(m_pBrute, nullptr);
        m_pBrute->SetAiControlled(false);
        m_pBrute->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
        m_pBrute->SetHealth(1000.0f);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    }
    // One punch at the brute, which waits in the node named (none: its own); the move the
    // hero started, whether a counter was warned of, and the brute's node then.
    void Punch(const char* bruteNode, std::string& move, bool& warned, std::string& bruteAfter)
    {
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        ASSERT_NE(pad, nullptr);
        m_pHero->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pBrute->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pBrute->TeleportTo({40.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
        m_pHero->SetTarget(m_pBrute->GetHandle());
        ASSERT_TRUE(Frame());
        if (bruteNode) m_pBrute->ChangeNode(m_pBrute->FindNode(bruteNode), true, -1);
        const CCombatNode* before = m_pHero->GetCurrentNode();
        warned = false;
        move.clear();
        bruteAfter.clear();
        pad->setSignal(kSignalAttack, 1.0f);
        const float end = GameSeconds() + 0.3f;
        while (GameSeconds() < end && Frame())
        {
            pad->setSignal(kSignalAttack, 0.0f);
            if (move.empty() && m_pHero->GetCurrentNode() != before && m_pHero->GetCurrentNode())
            {
                move = m_pHero->GetCurrentNode()->GetName()->c_str();
                const CCombatNode* node = m_pBrute->GetCurrentNode();
                bruteAfter = node ? node->GetName()->c_str() : "";
            }
            warned = warned || CounterWarned(m_pHero->GetHandle(), GameSeconds());
        }
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    }
    CActor* m_pHero = nullptr;
    CActor* m_pBrute = nullptr;
};

TEST_F(AiNoticeGame, TheThirdPunchOfOneMoveIsCountered)
{
    ASSERT_NO_FATAL_FAILURE(SetUpFight());
    std::vector<std::string> moves;
    std::vector<bool> countered;
    for (int32_t punch = 0; punch < 3; ++punch)
    {
        std::string move, after;
        bool warned = false;
        ASSERT_NO_FATAL_FAILURE(Punch(nullptr, move, warned, after));
        moves.push_back(move);
        countered.push_back(warned);
    }
    ASSERT_FALSE(moves[0].empty());
    EXPECT_EQ(moves[1], moves[0]);
    EXPECT_EQ(moves[2], moves[0]);
    EXPECT_EQ(countered, (std::vector<bool>{false, false, true}));
}

// With node notice B on, the countering brute also breaks off into its "idle" node: caught
// in "pain" when the third punch starts, it is idle at once.
TEST_F(AiNoticeGame, WithTheNoticeOnTheCounteringBruteBreaksToIdle)
{
    ASSERT_NO_FATAL_FAILURE(SetUpFight());
    ASSERT_NE(m_pBrute->FindNode("pain"), nullptr);
    GetAiSystem().ToggleNodeNoticeB();
    ASSERT_TRUE(GetAiSystem().GetNodeNoticeB());
    std::vector<std::string> after;
    std::vector<bool> countered;
    for (int32_t punch = 0; punch < 3; ++punch)
    {
        std::string move, node;
        bool warned = false;
        ASSERT_NO_FATAL_FAILURE(Punch("pain", move, warned, node));
        after.push_back(node);
        countered.push_back(warned);
    }
    GetAiSystem().ToggleNodeNoticeB();
    EXPECT_EQ(countered, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(after, (std::vector<std::string>{"pain", "pain", "idle"}));
}
