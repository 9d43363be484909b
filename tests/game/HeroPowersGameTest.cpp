// The heroes' powers and the causeway's road in a new game: the player's POWER with ATTACK
// from standing starts the lead hero's first power; and the leader who walks onto the
// causeway's north end sees its cut scene, which marks the way up to the landing.
#include <string>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr int32_t kSignalAttack = 5, kSignalPower = 11;

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

// The power of the hero's slots whose node the hero stands in, or "".
std::string SlotPowerInUse(const CActor* hero)
{
    const CCombatNode* node = hero->GetCurrentNode();
    const SCharacterRecord* record = hero->GetStatRecord();
    if (!node || !record || !node->IsPower()) return "";
    const char* name = node->GetName()->c_str();
    return record->FindPowerSlot(name) < 4u ? name : "";
}

class HeroPowersGame : public GameTest
{
  protected:
    void TearDown() override
    {
        Pad()->setSignal(kSignalPower, 0.0f);
        Pad()->setSignal(kSignalAttack, 0.0f);
        Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
        GameTest::TearDown();
    }
    void NewGame()
    {
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        m_pLead = AsActor(GetEntity(GetGameObject().GetLeadHero()));
        ASSERT_NE(m_pLead, nullptr);
    }
    // The zone's foes (enemy teams 30 and 31) put out of the way.
    static void ClearFoes()
    {
        for (int32_t slot = 0; slot < 256; ++slot)
            if (CActor* foe = AsActor(GetWorld()->GetEntityByIndex(slot));
                foe && foe->IsAlive() && (foe->GetTeam() == 30 || foe->GetTeam() == 31))
            {
                foe->SetHealth(-1.0f);
                foe->Die(0, true);
            }
    }
    CActor* m_pLead = nullptr;
};
} // namespace

TEST_F(HeroPowersGame, PowerWithAttackFromStandingStartsTheLeadHerosFirstPower)
{
    ASSERT_NO_FATAL_FAILURE(NewGame());
    ClearFoes();
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const SCharacterRecord* record = m_pLead->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const std::string first = record->GetPowerName(0);
    ASSERT_NE(m_pLead->FindNode(first.c_str()), nullptr) << first << " names a move of the hero";
    const float energy = m_pLead->GetEnergy();
    Pad()->setSignal(kSignalPower, 1.0f);
    ASSERT_TRUE(Frame());
    Pad()->setSignal(kSignalAttack, 1.0f);
    std::string used;
    for (int32_t i = 0; i < 30 && used.empty(); ++i)
    {
        ASSERT_TRUE(Frame());
        used = SlotPowerInUse(m_pLead);
    }
    EXPECT_EQ(used, first);
    EXPECT_LT(m_pLead->GetEnergy(), energy) << "the power costs energy";
}

// Every power an AI hero's brain chooses in the first fight starts: a choice made while the
// hero's move takes no input would be lost with its cool-down spent.
TEST_F(HeroPowersGame, EveryPowerAnAiHeroChoosesStarts)
{
    ASSERT_NO_FATAL_FAILURE(NewGame());
    m_pLead->SetAiControlled(true);
    CGame& game = GetGameObject();
    struct SWatch
    {
        CActor* m_pHero;
        float m_fReady;
        float m_fChosenAt;
    } watch[4] = {};
    for (int32_t i = 0; i < game.GetHeroCount() && i < 4; ++i)
        watch[i].m_pHero = GetActor(game.GetHero(i));
    int32_t chosen = 0, started = 0;
    const float end = GameSeconds() + 30.0f;
    while (GameSeconds() < end)
    {
        ASSERT_TRUE(Frame());
        for (SWatch& w : watch)
        {
            const CActorAIDecision* brain = w.m_pHero ? GetActorAIDecision(w.m_pHero->GetBrain()) : nullptr;
            if (!brain || !w.m_pHero->IsAlive()) continue;
            if (brain->mPowerReadyTime[0] > w.m_fReady + 0.01f && w.m_fChosenAt <= 0.0f)
            {
                ++chosen;
                w.m_fChosenAt = GameSeconds();
            }
            w.m_fReady = brain->mPowerReadyTime[0];
            if (w.m_fChosenAt <= 0.0f) continue;
            if (!SlotPowerInUse(w.m_pHero).empty())
            {
                ++started;
                w.m_fChosenAt = 0.0f;
            }
            else if (GameSeconds() - w.m_fChosenAt > 1.0f)
            {
                ADD_FAILURE() << w.m_pHero->GetCharacter().c_str() << " chose its power at " << w.m_fChosenAt
                              << " s and never started it";
                w.m_fChosenAt = 0.0f;
            }
        }
    }
    EXPECT_GE(chosen, 1);
    EXPECT_GE(started, 1);
}

TEST_F(HeroPowersGame, TheLeaderOnTheCausewaysNorthEndSeesItsCutScene)
{
    ASSERT_NO_FATAL_FAILURE(NewGame());
    ClearFoes();
    CEntity* way = GetWorld()->FindEntityByName("link_to_landing");
    ASSERT_NE(way, nullptr);
    // The leader stands on the causeway short of its north end and walks on up the road.
    m_pLead->TeleportTo({0.0f, 680.0f, 0.0f}, m_pLead->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    CHud& hud = GetHud();
    ASSERT_FALSE(hud.IsCutScene());
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 1.0f);
    bool scene = false;
    const float end = GameSeconds() + 4.0f;
    while (GameSeconds() < end && !scene)
    {
        ASSERT_TRUE(Frame());
        scene = hud.IsCutScene();
    }
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    ASSERT_TRUE(scene) << "the leader reached y " << m_pLead->GetOrigin().y;
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.5f));
    EXPECT_FALSE(hud.IsCutScene());
    EXPECT_LT(hud.GetFade().currentAlpha, 0.05f);
    EXPECT_EQ(hud.GetIndicator(8).GetEntity(), way->GetHandle()) << "the way up is the goal";
}
