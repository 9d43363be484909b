// The entity kinds the campaign's zones place where the party meets them, each met in a new
// game: the lamp by the landing's causeway gate lights with the landing's tale; on the stage the
// orbs float to the heroes and are taken, and the chest opens and its lamp lights as the
// party stands at its start.
#include <cstring>

#include "actors/Actor.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/LightEnt.h"
#include "entities/kinds/OrbEnt.h"
#include "entities/kinds/TreasureEnt.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"

namespace
{
template <class T> T* Find(const char* name)
{
    CEntity* entity = GetWorld()->FindEntityByName(name);
    return entity && IsEntityOfClass(entity, T::s_factory) ? static_cast<T*>(entity) : nullptr;
}

// Whether the named orb has been taken: collected, or gone from the world.
bool OrbTaken(const char* name)
{
    COrbEntity* orb = Find<COrbEntity>(name);
    return !orb || orb->IsCollected();
}
} // namespace

TEST_F(GameTest, TheLandingsTaleLightsTheLampByTheCausewayGate)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    CLightEntity* lamp = Find<CLightEntity>("landing_lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_NE(lamp->GetLightBits() & CLightEntity::kOn, 0);
}

// The stage's pieces as its show plays (the guard's parley answered as a player would),
// until the show takes the party on to the landing.
TEST_F(GameTest, TheStagesPiecesMeetTheParty)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
    CTreasureEntity* chest = Find<CTreasureEntity>("stage_chest");
    CLightEntity* lamp = Find<CLightEntity>("stage_lamp");
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(Find<COrbEntity>("stage_health_orb"), nullptr);
    ASSERT_NE(Find<COrbEntity>("stage_energy_orb"), nullptr);
    EXPECT_FALSE(chest->IsOpened());
    EXPECT_EQ(lamp->GetLightBits() & CLightEntity::kOn, 0);
    bool opened = false, lit = false, healthOrb = false, energyOrb = false;
    for (const float end = GameSeconds() + 10.0f; GameSeconds() < end;)
    {
        if (GetConversationSystem().IsActive()) GetConversationSystem().EndConversation();
        ASSERT_TRUE(Frame());
        if (std::strcmp(GetMap().GetCurrentZoneName(), "demo_stage") != 0) break;
        opened = opened || chest->IsOpened();
        lit = lit || (lamp->GetLightBits() & CLightEntity::kOn) != 0;
        healthOrb = healthOrb || OrbTaken("stage_health_orb");
        energyOrb = energyOrb || OrbTaken("stage_energy_orb");
    }
    EXPECT_TRUE(opened) << "the step at the start opens the chest";
    EXPECT_TRUE(lit) << "and lights its lamp";
    EXPECT_TRUE(healthOrb) << "the health orb is taken";
    EXPECT_TRUE(energyOrb) << "the energy orb is taken";
}
