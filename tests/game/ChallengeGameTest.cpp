// Button challenges and holds in the running game: the demo hero turns the demo valve by
// tapping ATTACK at the rate it asks, and lets it slip back when the taps stop; the demo
// brawler's leap hold that a hero breaks by tapping, and the brawler's club made of a
// grabbed actor.
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "combat/CombatHandlerData.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "app/engine/InputContext.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/HoldPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;

std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    return node ? node->GetName()->c_str() : "";
}

int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}
} // namespace

class ChallengeGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        // Past the start-up screen, whose end resets the game state once.
        if (GameSeconds() < 6.0f)
        {
            ASSERT_TRUE(RunUntil(6.0f));
        }
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        m_pHero->TeleportTo({-200.0f, -600.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pHero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
    void TearDown() override
    {
        Pad()->setSignal(kSignalA, 0.0f);
        GameTest::TearDown();
    }
    template <class T> T* Spawn(const char* def, const SVec3& at)
    {
        return static_cast<T*>(SpawnEntity(def, def, at, {0.0f, 0.0f, 0.0f}, -1));
    }
    // The hero starts turning the valve: its challenge node, whose event hands it the
    // valve's tap challenge.
    CButtonTapData* TurnValve(CChallengeEntity* valve)
    {
        CCombatNode* node = m_pHero->FindNode("valve_turn");
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        m_pHero->ChangeNode(node, true, -1);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_TRUE(Frame());
        EXPECT_EQ(NodeName(m_pHero), "valve_turn");
        CButtonTapData* data = g_buttonTapData.Find(m_pHero->GetHandle());
        EXPECT_NE(data, nullptr);
        if (data)
        {
            EXPECT_EQ(data->uChallengeEntity, valve->GetHandle());
        }
        EXPECT_TRUE(valve->IsRunning());
        return data;
    }
    // Frames with a tap of ATTACK every period frames while tapping, until the record is
    // done or the seconds have passed.
    void Tap(const CButtonTapData* data, int32_t period, float seconds)
    {
        const float end = GameSeconds() + seconds;
        for (int32_t frame = 0; GameSeconds() < end && !(data->uFlags & CButtonTapData::kDone); ++frame)
        {
            Pad()->setSignal(kSignalA, period > 0 && frame % period == 0 ? 1.0f : 0.0f);
            ASSERT_TRUE(Frame());
        }
        Pad()->setSignal(kSignalA, 0.0f);
    }

    CActor* m_pHero = nullptr;
};

TEST_F(ChallengeGameTest, TheValveIsTurnedByTappingAndSlipsBackWhenTheTapsStop)
{
    CChallengeEntity* valve = Spawn<CChallengeEntity>("demo_valve", {-150.0f, -600.0f, 0.0f});
    ASSERT_NE(valve, nullptr);
    CActionEntity* sluice = Spawn<CActionEntity>("valve_sluice", {-150.0f, -500.0f, 0.0f});
    CActionEntity* alarm = Spawn<CActionEntity>("valve_alarm", {-100.0f, -500.0f, 0.0f});
    ASSERT_TRUE(sluice && alarm);
    const SChallengeRecord* challenge = valve->GetChallenge();
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(challenge->m_sequence.m_uType, uint32_t(SButtonSequence::kTap));

    // Taps every sixth frame (ten a second) keep ahead of what the valve asks: won.
    m_pHero->SetHealth(20.0f);
    CButtonTapData* data = TurnValve(valve);
    ASSERT_NE(data, nullptr);
    Tap(data, 6, 4.0f);
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FALSE(valve->IsRunning()) << "the valve was told";
    EXPECT_EQ(sluice->GetActCount(), 1);
    EXPECT_EQ(alarm->GetActCount(), 0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), 21.0f) << "event 200 heals the hero by 1";
    EXPECT_NE(NodeName(m_pHero), "valve_turn") << "the node ends";
    // The hero lets go of the valve, which is free for the next turn.
    m_pHero->SetHeldEntity(0);

    // Again, with taps that stop once it has started: the animation plays back until the
    // challenge fails and the alarm goes.
    data = TurnValve(valve);
    ASSERT_NE(data, nullptr);
    Tap(data, 6, 0.6f);
    ASSERT_FALSE(data->uFlags & CButtonTapData::kDone);
    ASSERT_TRUE(data->uFlags & CButtonTapData::kStarted);
    bool backward = false;
    const float end = GameSeconds() + 5.0f;
    while (GameSeconds() < end && !(data->uFlags & CButtonTapData::kDone))
    {
        ASSERT_TRUE(Frame());
        backward |= m_pHero->GetAnimRate() < 0.0f;
    }
    EXPECT_TRUE(backward) << "the animation ran back";
    EXPECT_TRUE(data->uFlags & CButtonTapData::kDone);
    EXPECT_FALSE(valve->IsRunning());
    EXPECT_EQ(alarm->GetActCount(), 1) << "the fail targets";
    EXPECT_EQ(sluice->GetActCount(), 1);
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), 21.0f) << "no second turn";
}

