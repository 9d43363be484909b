// An action entity of the demo zone acting in the running game: the lever, used, acts
// after its delay through the scheduler and activates the gate it names.
#include "entities/ActionEntity.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/GameFixture.h"
#include "PadHeroGame.h"

namespace
{
CActionEntity* FindActionEntity(const char* name)
{
    CEntity* entity = GetWorld()->FindEntityByName(name);
    return entity && IsEntityOfClass(entity, CActionEntity::s_factory) ? static_cast<CActionEntity*>(entity)
                                                                       : nullptr;
}
} // namespace

TEST_F(GameTest, TheDemoLeverActsAfterItsDelayAndActivatesTheGate)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CActionEntity* lever = FindActionEntity("gate_lever_1");
    CActionEntity* gate = FindActionEntity("causeway_gate");
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(gate, nullptr);
    const uint8_t gateActs = gate->GetActCount();

    const float usedAt = GameSeconds();
    lever->OnActivate(nullptr, false, nullptr);
    // The act waits for the lever's "actdelay" of 0.5 s.
    ASSERT_TRUE(RunUntil(usedAt + 0.3f));
    EXPECT_EQ(lever->GetActCount(), 0);
    ASSERT_TRUE(RunUntil(usedAt + 1.0f));
    EXPECT_EQ(lever->GetActCount(), 1);
    EXPECT_GE(lever->GetLastActTime(), usedAt + 0.45f);
    EXPECT_GT(gate->GetActCount(), gateActs);
}

constexpr int32_t kSignalGuard = 6; // the pad signal of X

// The player's hero beside the lever presses use: the lever acts and the causeway's gate
// sinks into the ground, out of the way.
TEST_F(PadHeroGame, TheHeroPullsTheCausewayLeverAndTheGateSinks)
{
    CActor* hero = StartHero({0.0f, -240.0f, 1.0f}, 1.5707964f);
    ASSERT_NE(hero, nullptr);
    CActionEntity* lever = FindActionEntity("gate_lever_1");
    CActionEntity* gateEntity = FindActionEntity("causeway_gate");
    ASSERT_TRUE(lever && gateEntity);
    ASSERT_TRUE(IsEntityOfClass(gateEntity, CDoorEntity::s_factory));
    CDoorEntity* gate = static_cast<CDoorEntity*>(gateEntity);
    ASSERT_FALSE(gate->IsOpen());
    const float closedZ = gate->GetOrigin().z;
    // The hero's first use search comes a second after it is handed to the player.
    Wait(1.2f);
    EXPECT_EQ(hero->GetUseTarget(), lever->GetHandle());
    ASSERT_NO_FATAL_FAILURE(Press(kSignalGuard));
    Wait(2.5f);
    EXPECT_EQ(lever->GetActCount(), 1);
    EXPECT_TRUE(gate->IsOpen());
    EXPECT_NEAR(gate->GetOrigin().z, closedZ - 60.0f, 0.5f);
    EXPECT_TRUE(gate->TestFlag(kFlagNoCollide));
}
