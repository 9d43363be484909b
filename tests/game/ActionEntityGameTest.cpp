// An action entity of the demo zone acting in the running game: the lever, used, acts
// after its delay through the scheduler and activates the gate it names.
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"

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
