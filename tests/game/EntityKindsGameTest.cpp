// Zone mechanisms in the headless game on the demo zone: the placed shot hits the crate and
// detonates; a crate falling onto the plate
// sends the lift up with the crate on it, and an actor walking into the trigger volume
// opens the sliding gate, which closes again once the actor has left.
#include "actors/Actor.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "entities/kinds/MoverEnt.h"
#include "entities/kinds/PressurePlateEnt.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/kinds/HoldEnt.h"
#include "game/GameFixture.h"

namespace
{
template <class T> T* Find(const char* name)
{
    CEntity* entity = GetWorld()->FindEntityByName(name);
    EXPECT_NE(entity, nullptr) << name;
    return entity && IsEntityOfClass(entity, T::s_factory) ? static_cast<T*>(entity) : nullptr;
}
} // namespace

TEST_F(GameTest, ZoneMechanismsOfTheDemoZone)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CPressurePlateEntity* plate = Find<CPressurePlateEntity>("plate_north");
    CMoverEntity* lift = Find<CMoverEntity>("crate_lift");
    CEntity* liftCrate = GetWorld()->FindEntityByName("lift_crate");
    CScriptTriggerEntity* trigger = Find<CScriptTriggerEntity>("gate_trigger");
    CDoorEntity* gate = Find<CDoorEntity>("sliding_gate");
    ASSERT_TRUE(plate && lift && liftCrate && trigger && gate);
    CProjectileEntity* shot = Find<CProjectileEntity>("demo_shot");
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("target_crate"));
    ASSERT_TRUE(shot && crate);
    ASSERT_TRUE(shot->HasAttackInfo());
    const uint32_t shotHandle = shot->GetHandle();
    const uint32_t shotRecord = shot->GetDataHandle();
    EXPECT_FLOAT_EQ(crate->GetHealth(), 20.0f);
    EXPECT_STREQ(GetWorld()->FindEntityByName("swing_door")->GetTypeName(), "doorent");
    EXPECT_STREQ(GetWorld()->FindEntityByName("companion_hold")->GetTypeName(), "holdent");
    EXPECT_STREQ(GetWorld()->FindEntityByName("gate_relay")->GetTypeName(), "enabletargetent");
    EXPECT_STREQ(GetWorld()->FindEntityByName("black_hole")->GetTypeName(), "pushent");

    // The placed shot flies at the crate, hits it and detonates.
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_FLOAT_EQ(crate->GetHealth(), 14.0f);
    EXPECT_FALSE(IsEntityHandleValid(shotHandle));
    EXPECT_FALSE(ProjectileDataPool::IsValid(shotRecord));

    // The crate falls onto the plate, the plate sends the lift up, and the lift's crate rides.
    ASSERT_TRUE(RunUntil(GameSeconds() + 4.0f));
    EXPECT_TRUE(plate->IsPressed());
    EXPECT_EQ(plate->GetPresser(), GetWorld()->FindEntityByName("plate_crate")->GetHandle());
    EXPECT_FALSE(lift->IsOnTrip());
    EXPECT_NEAR(lift->GetOrigin().z, 80.0f, 0.01f);
    EXPECT_NEAR(liftCrate->GetOrigin().z, lift->GetOrigin().z + 8.0f, 1.0f);

    // An actor walks into the trigger volume: the gate slides open. Actor movement does not
    // report touches yet, so the test touches the volume for it.
    CActor* walker = AsActor(CreateEntityByClassName("actor", "walker", nullptr, {-400, -400, 0}, {0, 0, 0}));
    ASSERT_NE(walker, nullptr);
    walker->Enable(true);
    const float closedY = gate->GetOrigin().y;
    trigger->OnTouch(walker);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_TRUE(gate->IsOpen());
    EXPECT_NEAR(gate->GetOrigin().y, closedY - 120.0f, 0.01f);
    // It leaves: the gate closes behind it.
    walker->TeleportTo({-400, -200, 0}, {0, 0, 0});
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_FALSE(gate->IsOpen());
    EXPECT_NEAR(gate->GetOrigin().y, closedY, 0.01f);
}
