// The millyard's lever and spike plate in the headless game: the lead walks through the
// companions' hold volume to its place at the lever unhurt and lets go of the lever once
// the pull is over; the spike plate hurts the hero that steps on it, and not one that
// stops just short of it; a blow struck from inside the mill's walk-in threshold lands on
// the foe before the striker.
#include "actors/Actor.h"
#include "ai/IAI.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
#include "entities/kinds/InteractEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
class YardDevicesGameTest : public GameTest
{
  protected:
    CActor* LeadInTheYard()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_yard"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        return game.CreateHero("tavi", 0);
    }
};
} // namespace

TEST_F(YardDevicesGameTest, TheLeverPullWalksTheLeadThroughTheHoldVolumeToItsPlaceUnhurt)
{
    CActor* lead = LeadInTheYard();
    ASSERT_NE(lead, nullptr);
    auto* lever = static_cast<CInteractEntity*>(GetWorld()->FindEntityByName("yard_lever"));
    CEntity* hold = GetWorld()->FindEntityByName("yard_lever_hold");
    ASSERT_TRUE(lever && hold);
    // At the east edge of the hold volume, within the lever's reach: the lever's place lies inside the
    // volume, 40 units south of the lever.
    lead->TeleportTo({0.0f, 78.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    const float health = lead->GetHealth();
    lever->OnUse(lead);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.4f));
    EXPECT_EQ(lead->GetHeldEntity(), lever->GetHandle());
    EXPECT_NEAR(lead->GetOrigin().x, -50.0f, 2.0f);
    EXPECT_NEAR(lead->GetOrigin().y, 42.0f, 2.0f);
    EXPECT_EQ(lead->GetHealth(), health) << "the walk to the lever hurt the lead";
}

TEST_F(YardDevicesGameTest, TheLeadLetsGoOfTheLeverWhenThePullIsOver)
{
    CActor* lead = LeadInTheYard();
    ASSERT_NE(lead, nullptr);
    auto* lever = static_cast<CInteractEntity*>(GetWorld()->FindEntityByName("yard_lever"));
    ASSERT_NE(lever, nullptr);
    lead->TeleportTo({-50.0f, 42.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    lever->OnUse(lead);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    ASSERT_EQ(lead->GetHeldEntity(), lever->GetHandle());
    EXPECT_FALSE(lever->IsAvailable()) << "another hero may pull the lever the lead is pulling";
    // The pull plays out and the lead is back at idle, its hands free and the lever free
    // for the next pull.
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    ASSERT_NE(lead->GetCurrentNode(), nullptr);
    EXPECT_EQ(lead->GetHeldEntity(), 0u);
    EXPECT_TRUE(lever->IsAvailable());
}

TEST_F(YardDevicesGameTest, TheSpikePlateHurtsTheHeroThatStepsOnItNotOneThatStopsShort)
{
    CActor* lead = LeadInTheYard();
    ASSERT_NE(lead, nullptr);
    // The plate spans y -290 to -230 across the road; the lead's box reaches 15 units
    // ahead of its origin.
    lead->TeleportTo({0.0f, -330.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    const float health = lead->GetHealth();
    // Stopped half a unit short: the plate is not set off.
    lead->SetMoveTarget({0.0f, 330.0f - 305.5f, 0.0f}, 0.2f, 0, 0.0f, false, false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_NEAR(lead->GetOrigin().y, -305.5f, 0.2f);
    EXPECT_NE(GetWorld()->FindEntityByName("yard_spikes"), nullptr);
    EXPECT_EQ(lead->GetHealth(), health);
    // Three units on it: the plate strikes once and is gone.
    lead->SetMoveTarget({0.0f, 3.5f, 0.0f}, 0.1f, 0, 0.0f, false, false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_EQ(GetWorld()->FindEntityByName("yard_spikes"), nullptr);
    EXPECT_LT(lead->GetHealth(), health) << "the plate hurt nobody";
}

TEST_F(YardDevicesGameTest, ABlowFromInsideTheMillsThresholdLandsOnTheFoeBeforeTheLead)
{
    CActor* lead = LeadInTheYard();
    ASSERT_NE(lead, nullptr);
    CActor* grub = AsActor(GetWorld()->FindEntityByName("yard_patrol_1"));
    ASSERT_NE(grub, nullptr);
    grub->SetAiControlled(false);
    GetAi().SetBrainCanMove(grub->GetBrain(), false);
    // The threshold spans y 620 to 660 across the yard and stops no walker: the lead
    // standing in it faces the grub 32 units north.
    lead->TeleportTo({0.0f, 630.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    grub->TeleportTo({0.0f, 662.0f, 0.0f}, {0.0f, 0.0f, -1.5707964f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    const float health = grub->GetHealth();
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadDown, 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.12f));
    pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadDown, 0.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_LT(grub->GetHealth(), health) << "the threshold took the blow";
}
